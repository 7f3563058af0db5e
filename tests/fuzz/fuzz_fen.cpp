// FEN and set-up strings: the bytes as the text a console "load" hands to
// the FEN reader. An accepted text is loaded as the engine loads it; the
// board it left in the FEN slot (accepted or not) is also placed through
// edit mode's board and validated there. Every position that passes
// validation must equal its from-scratch rebuild, list only and all of its
// legal moves at the root, and give pos back bit for bit after each move is
// made and taken back (two plies deep).

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "board/stored_positions.h"
#include "game/edit_position.h"
#include "game/game_record.h"
#include "game/root_setup.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/movegen/perft.h"

namespace {

// Longer texts add nothing: the reader stops at the en-passant field.
constexpr size_t MAX_TEXT = 256;

void check_loaded(const char* where) {
    const std::string fault = check_game_root();
    if (!fault.empty()) fuzz_fail(where, fault);
    perft_run(2);
    const std::string walk = perft_failure();
    if (!walk.empty()) fuzz_fail(where, "two plies from the root: " + walk);
}

// The FEN slot's board as edit mode would have placed it.
void place_slot_on_edit_board() {
    static const char letters[] = "HWGSPK";  // edit_board's kinds: queen .. king
    memset(edit_board, 0, sizeof edit_board);
    const stored_pos& slot = stored_positions[POS_FEN];
    for (int sq = 0; sq < 64; ++sq) {
        const char c = slot.board[sq];
        const bool black = c >= 'a' && c <= 'z';
        const char upper = black ? static_cast<char>(c - 'a' + 'A') : c;
        const char* kind = upper != '\0' ? strchr(letters, upper) : nullptr;
        if (kind != nullptr) edit_board[kind - letters][black ? 1 : 0] |= 1ull << sq;
    }
    pos.stm = slot.side == 1 ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_init("fuzz_fen");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char text[MAX_TEXT + 1];
    const size_t n = size < MAX_TEXT ? size : MAX_TEXT;
    memcpy(text, data, n);
    text[n] = '\0';

    if (fen2pos(text) == 0 && load_position(POS_FEN) == 1) check_loaded("loaded FEN position");

    place_slot_on_edit_board();
    setup_position();
    if (check_edited_pos() == 1) {
        set_castling_flags();
        free_game_history();
        initialize_edited_pos();
        check_loaded("edited position");
    }
    fuzz_clear_logs();
    return 0;
}
