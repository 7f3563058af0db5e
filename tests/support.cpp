/*
 * Test helpers that set up the engine's global position and tables, build and flip FEN strings,
 * and check the engine's position record against values recomputed from scratch. set_fen loads a
 * FEN into the global pos after init_test_tables has built the tables once. pos_fen and board_fen
 * turn pos back into text. check_position and compare_board_state return an empty string on
 * success, or else a message naming the first field that differs. begin_game_test and
 * end_game_test bracket a game test: the first sets up tables, positions, small hash tables and a
 * temporary log directory, and the second releases them.
 */
#include "tests/support.h"

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "eval/eval_tables.h"
#include "game/command_line.h"
#include "search/hash_tables.h"
#include "tests/temp_files.h"

namespace {

// A second record for the from-scratch values (static: the record is large).
position scratch;

// Labels for messages, indexed by side and by class number.
const char* const side_name[2] = {"WHT", "BLK"};
const char* const class_name[6] = {"P", "S", "G", "W", "H", "K"};

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 512-byte buffer, so longer messages are cut short by vsnprintf.
std::string fmt(const char* f, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

std::string hex64(const char* what, uint64_t have, uint64_t want) {
    return fmt("%s: have 0x%016" PRIX64 ", expected 0x%016" PRIX64, what, have, want);
}

// File masks with a8 as bit 0. Shifted pawn attacks are ANDed with them to drop bits that wrapped
// onto the opposite edge file.
constexpr uint64_t FILE_A = 0x0101010101010101ull;
constexpr uint64_t FILE_H = 0x8080808080808080ull;

}  // namespace

// Builds the tables once per process; later calls do nothing.
void init_test_tables() {
    static bool done = false;
    if (!done) {
        init_tables();
        done = true;
    }
}

::testing::AssertionResult set_fen(const char* fen) {
    init_test_tables();
    if (fen2pos(fen) != 0) return ::testing::AssertionFailure() << "FEN rejected: " << fen;
    set_position(stored_positions[POS_FEN]);
    // Copies the loaded position's flags into undo slot 1 so that it agrees with the position just
    // set.
    pos.undo_stack[1].flags = pos.flags;
    return ::testing::AssertionSuccess();
}

// Row 0 is rank 8, so "a8" gives 0, "h1" gives 63, and "e2" gives (8-2)*8+4 = 52.
int sq(const char* name) {
    return (8 - (name[1] - '0')) * 8 + (name[0] - 'a');
}

// An empty squares string gives from = to = 0. Otherwise the string is read as "e2e4": chars 0-1
// are the from-square and chars 2-3 the to-square.
uint32_t named_move(int kind, const char* squares, int side) {
    const uint32_t from = squares[0] ? sq(squares) : 0;
    const uint32_t to = squares[0] ? sq(squares + 2) : 0;
    return make_move_word(kind, from, to, side);
}

uint32_t stm_move(uint32_t kind, const char* from, const char* to) {
    // A null from stands for castling: MK_OO gives the short castle of the side to move, and any
    // other kind gives the long one.
    if (from == nullptr) {
        if (kind == MK_OO) return pos.stm == WHT ? MV_W_OO : MV_B_OO;
        return pos.stm == WHT ? MV_W_OOO : MV_B_OOO;
    }
    uint32_t m = make_move_word(kind, sq(from), sq(to), pos.stm);
    // Kinds flagged as capture, KF_PSPECIAL or promotion also carry MV_CAPT.
    if (kind_flags[kind] & (KF_CAPT | KF_PSPECIAL | KF_PROMO)) m |= MV_CAPT;
    return m;
}

// Runs of empty squares become a digit, so a row with only a white pawn on e reads "4P3". The tail
// is always " w - - 0 1" or " b - - 0 1", with no castling or en passant.
std::string board_fen(const char board[64], int side) {
    std::string fen;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char ch = board[row * 8 + file];
            if (ch == 0) {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += ch;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (row < 7) fen += '/';
    }
    return fen + (side == 0 ? " w - - 0 1" : " b - - 0 1");
}

std::string pos_fen() {
    static const char letters[] = "PNBRQK";  // by class number
    char board[64] = {};
    for (int cls = 0; cls < 6; ++cls)
        for (int side = 0; side < 2; ++side)
            for (uint64_t b = class_boards(pos, cls)[side]; b; b = clear_lowest(b))
                board[lowest_sq(b)] = side == WHT ? letters[cls] : static_cast<char>(letters[cls] - 'A' + 'a');
    return board_fen(board, pos.stm);
}

std::string colour_flipped(const std::string& fen) {
    const auto swap_case = [](char c) {
        return static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                                                             : std::toupper(c));
    };
    std::istringstream in(fen);
    std::string placement, side, castling, ep, clocks;
    in >> placement >> side >> castling >> ep;
    // getline keeps the leading space of the clocks field, so it can be appended as is.
    std::getline(in, clocks);

    std::vector<std::string> ranks(1);
    for (char c : placement) {
        if (c == '/')
            ranks.emplace_back();
        else
            ranks.back() += swap_case(c);
    }
    std::string out;
    // Ranks are emitted in reverse, so the old rank 1 becomes the new rank 8.
    for (size_t r = ranks.size(); r-- > 0;) out += ranks[r] + (r ? "/" : "");

    std::string rights;
    // Rights are rebuilt in KQkq order from the case-swapped input: "Kq" becomes "Qk".
    for (char want : std::string("KQkq"))
        if (castling.find(swap_case(want)) != std::string::npos) rights += want;
    // The en passant rank is mirrored ('3' becomes '6'); "-" has length 1 and is left alone.
    if (ep.size() == 2) ep[1] = static_cast<char>('9' - (ep[1] - '0'));
    return out + (side == "w" ? " b " : " w ") + (rights.empty() ? "-" : rights) + " " + ep + clocks;
}

std::string colour_flipped_move(const char* text) {
    std::string s(text);
    // Mirrors both rank digits ('2' becomes '7'); the text needs at least four characters.
    s[1] = static_cast<char>('1' + '8' - s[1]);
    s[3] = static_cast<char>('1' + '8' - s[3]);
    return s;
}

std::string check_position(const position& p) {
    // Piece boards pairwise disjoint, colour boards their unions.
    uint64_t seen = 0;
    for (int side = WHT; side <= BLK; ++side) {
        uint64_t uni = 0;
        for (int cls = PAWN; cls <= KING; ++cls) {
            const uint64_t b = class_boards(p, cls)[side];
            if (b & seen)
                return fmt("board %s[%s] overlaps another piece board (squares 0x%016" PRIX64 ")",
                           class_name[cls], side_name[side], b & seen);
            seen |= b;
            uni |= b;
        }
        if (p.brdBC[side] != uni)
            return hex64(fmt("brdBC[%s]", side_name[side]).c_str(), p.brdBC[side], uni);
    }
    if (p.brd != (p.brdBC[WHT] | p.brdBC[BLK])) return hex64("brd", p.brd, p.brdBC[WHT] | p.brdBC[BLK]);
    if (p.brd45r != make_brd45r(p.brd)) return hex64("brd45r", p.brd45r, make_brd45r(p.brd));
    if (p.brd45l != make_brd45l(p.brd)) return hex64("brd45l", p.brd45l, make_brd45l(p.brd));
    if (p.brd90l != make_brd90l(p.brd)) return hex64("brd90l", p.brd90l, make_brd90l(p.brd));

    for (int side = WHT; side <= BLK; ++side) {
        const uint64_t k = p.brdK[side];
        // k & (k-1) is nonzero when more than one bit is set; together with k == 0 this requires
        // exactly one king.
        if (k == 0 || (k & (k - 1)))
            return fmt("brdK[%s] holds %d kings", side_name[side], __builtin_popcountll(k));
        if (p.ksq[side] != lowest_sq(k))
            return fmt("ksq[%s]: have %d, king stands on %d", side_name[side], p.ksq[side], lowest_sq(k));
    }

    // The hash keys and material are recomputed in scratch from the piece boards alone, so stored
    // values that drifted show up as a mismatch.
    for (int cls = PAWN; cls <= KING; ++cls)
        for (int side = WHT; side <= BLK; ++side)
            class_boards(scratch, cls)[side] = class_boards(p, cls)[side];
    calc_hk1(scratch);
    calc_hk2(scratch);
    calc_phk(scratch);
    calc_material(scratch);
    if (p.hk1 != scratch.hk1) return hex64("hk1", p.hk1, scratch.hk1);
    if (p.hk2 != scratch.hk2) return hex64("hk2", p.hk2, scratch.hk2);
    if (p.phk != scratch.phk) return hex64("phk", p.phk, scratch.phk);

    struct { const char* name; int32_t have, want; } counters[] = {
        {"material", p.material, scratch.material},
        {"pcmat_b", p.pcmat_b, scratch.pcmat_b},
        {"pcmat_w", p.pcmat_w, scratch.pcmat_w},
        {"pawnmat_b", p.pawnmat_b, scratch.pawnmat_b},
        {"pawnmat_w", p.pawnmat_w, scratch.pawnmat_w},
        {"minors_w", p.minors_w, scratch.minors_w},
        {"minors_b", p.minors_b, scratch.minors_b},
        {"heavies_w", p.heavies_w, scratch.heavies_w},
        {"heavies_b", p.heavies_b, scratch.heavies_b},
    };
    for (const auto& c : counters)
        if (c.have != c.want) return fmt("%s: have %d, expected %d", c.name, c.have, c.want);

    if (p.stm != WHT && p.stm != BLK) return fmt("stm is %d", p.stm);
    // Ply must lie in [1, MAX_PLY).
    if (p.ply < 1 || p.ply >= MAX_PLY) return fmt("ply is %d", p.ply);
    return "";
}

bool attacks_square(int side, int square) {
    const uint64_t bit = sqbit[square];
    const uint64_t p = pos.brdP[side];
    // With a8 = 0, White pawns attack lower indices: a pawn on s hits s-9 and s-7. The masks
    // remove results that wrapped to the far file.
    const uint64_t pawn_att = side == WHT ? ((p >> 9) & ~FILE_H) | ((p >> 7) & ~FILE_A)
                                          : ((p << 9) & ~FILE_A) | ((p << 7) & ~FILE_H);
    if (pawn_att & bit) return true;
    if (knight_atk[square] & pos.brdS[side]) return true;
    if (king_atk[square] & pos.brdK[side]) return true;
    const uint64_t occ = pos.brd;
    // Slider attacks use rotated boards built fresh from pos.brd rather than the stored ones, so a
    // stale rotated board cannot change the answer.
    const uint64_t lines = rook_attacks(square, occ, make_brd90l(occ));
    if (lines & (pos.brdW[side] | pos.brdH[side])) return true;
    const uint64_t diags = bishop_attacks(square, make_brd45r(occ), make_brd45l(occ));
    return (diags & (pos.brdG[side] | pos.brdH[side])) != 0;
}

// e is the expected record and a the actual one. Messages print the actual value first.
std::string compare_board_state(const position& e, const position& a) {
#define CMP64(f) \
    if (e.f != a.f) return hex64(#f, a.f, e.f)
#define CMP(f) \
    if (e.f != a.f) return fmt("%s: have %lld, expected %lld", #f, (long long)a.f, (long long)e.f)
    CMP64(hk1);
    CMP64(hk2);
    CMP64(phk);
    CMP(material);
    CMP(ply);
    CMP(stm);
    CMP64(flags);
    CMP(root_stm);
    CMP(ksq[WHT]);
    CMP(ksq[BLK]);
    CMP(fifty);
    for (int side = WHT; side <= BLK; ++side)
        for (int cls = PAWN; cls <= KING; ++cls)
            if (class_boards(e, cls)[side] != class_boards(a, cls)[side])
                return hex64(fmt("board %s[%s]", class_name[cls], side_name[side]).c_str(),
                             class_boards(a, cls)[side], class_boards(e, cls)[side]);
    CMP64(brdBC[WHT]);
    CMP64(brdBC[BLK]);
    CMP64(brd);
    CMP64(brd45r);
    CMP64(brd45l);
    CMP64(brd90l);
    CMP(pcmat_b);
    CMP(pcmat_w);
    CMP(pawnmat_b);
    CMP(pawnmat_w);
    CMP(minors_w);
    CMP(minors_b);
    CMP(heavies_w);
    CMP(heavies_b);
#undef CMP
#undef CMP64
    // Move slots are compared only below the expected ply, capped at MAX_PLY.
    for (int i = 0; i < e.ply && i < MAX_PLY; ++i)
        if (e.crntmv[i] != a.crntmv[i])
            return fmt("crntmv[%d]: have 0x%08X, expected 0x%08X", i, a.crntmv[i], e.crntmv[i]);
    // The slot-by-slot walk only to name a difference.
    if (memcmp(e.rep_table, a.rep_table, sizeof e.rep_table) == 0) return "";
    for (int s = 0; s < 2; ++s)
        for (int b = 0; b < REP_BUCKETS; ++b)
            for (int k = 0; k < REP_SLOTS; ++k) {
                const rep_slot& x = e.rep_table[s][b][k];
                const rep_slot& y = a.rep_table[s][b][k];
                if (x.key != y.key || x.count != y.count)
                    return fmt("rep_table[%d][%d][%d]: have key 0x%08X count %u, expected key 0x%08X count %u",
                               s, b, k, y.key, y.count, x.key, x.count);
            }
    return "";
}

// Only the main table's size comes from the caller; the pawn and eval tables get 8 entries and the
// aux table 1024. The size-overflow flag is cleared before allocating.
void alloc_small_hash_tables(int ht_count) {
    ht_entries = ht_count;
    pht_entries = 8;
    eht_entries = 8;
    aux_entries = 1024;
    hash_sizes_too_large = 0;
    alloc_hashtables();
}

// The order is tables, eval tables, positions, hashes, then the log directory. An empty result
// means no directory was made, and log_dir is left as it was.
std::string begin_game_test(const char* tag, int ht_count) {
    init_test_tables();
    init_eval_tables();
    positions_ready = 0;
    init_positions();
    alloc_small_hash_tables(ht_count);
    const std::string dir = make_temp_dir(tag);
    // Owned like a -fe value: reset_command_line_options frees it.
    if (!dir.empty()) log_dir = strdup(dir.c_str());
    return dir;
}

// Pairs with begin_game_test: options are reset (which frees log_dir) before the directory is
// deleted.
void end_game_test(const std::string& dir) {
    reset_command_line_options();
    if (!dir.empty()) std::filesystem::remove_all(dir);
}
