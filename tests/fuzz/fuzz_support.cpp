/*
 * Sets up the engine's global tables and a temporary log directory once per fuzzing process. It
 * also gives targets file paths inside that directory, writes inputs to files and aborts when a
 * rule is broken. check_game_root copies the global pos into saved, makes and unmakes each move of
 * root_list, compares pos with that copy each time, then checks the listed set against
 * perft_legal_moves. It copies saved back at the end, so the target's later work sees pos as it
 * was. fuzz_init must run first, because dir stays empty until it does.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "board/move.h"
#include "board/position.h"
#include "board/stored_positions.h"
#include "eval/eval_tables.h"
#include "game/command_line.h"
#include "movegen/root_lists.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"
#include "tests/temp_files.h"

namespace {

// Set by fuzz_init; while it is empty, remove_dir does nothing and fuzz_path gives "/name".
std::string dir;
// A whole copy of pos for putting it back after the checks (static: the
// record is large).
position saved;

// Registered with atexit, so it runs only on a normal exit; abort skips atexit handlers, so after
// fuzz_fail the directory and its logs stay on disk.
void remove_dir() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

std::string say(const char* f, unsigned a, unsigned b = 0) {
    char buf[160];
    // Both numbers are always passed; a format with a single %u ignores b. snprintf cuts longer
    // text at 159 characters.
    snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// Each root move made and taken back on pos.
std::string check_root_moves(const std::vector<uint32_t>& moves) {
    for (const uint32_t m : moves) {
        const int mover = pos.stm;
        const uint32_t kind = mv_kind(m);
        // Kinds outside 1 to 59 are refused before they index make_tab and unmake_tab.
        if (kind < 1 || kind > 59) return say("root move 0x%08X has kind %u", m, kind);
        make_tab[kind](m);
        // Tested between make and unmake: mover is read before the move, and an attack on the
        // mover's king square by the other side (mover ^ 1) makes the move illegal.
        const bool exposed = attacks_square(mover ^ 1, pos.ksq[mover]);
        unmake_tab[kind]();
        if (exposed) return say("root move 0x%08X leaves the mover's king attacked", m);
        // saved was taken before the first move, so every unmake must give back exactly that
        // state, not just the state of the previous move.
        const std::string back = compare_board_state(saved, pos);
        if (!back.empty()) return say("root move 0x%08X: make and unmake differ: ", m) + back;
    }
    return "";
}

}  // namespace

void fuzz_init(const char* tag) {
    init_test_tables();
    init_eval_tables();
    positions_ready = 0;
    init_positions();
    alloc_small_hash_tables(64);
    dir = make_temp_dir(tag);
    if (dir.empty()) fuzz_fail("fuzz_init", "no temporary directory");
    // log_dir gets its own copy of the path, which is not freed here.
    log_dir = strdup(dir.c_str());
    atexit(remove_dir);
}

const std::string& fuzz_dir() {
    return dir;
}

std::string fuzz_path(const char* name) {
    return dir + "/" + name;
}

void fuzz_clear_logs() {
    for (const char* name : {"err.1", "stdin.1", "stdout.1", "flow.1"}) remove(fuzz_path(name).c_str());
}

void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    // An empty input still creates or truncates the file; an open that fails, a short write or a
    // close that fails all abort.
    if (f == nullptr || (size > 0 && fwrite(data, 1, size, f) != size) || fclose(f) != 0)
        fuzz_fail("fuzz_write_file", path);
}

void fuzz_fail(const char* what, const std::string& detail) {
    fprintf(stderr, "\n==== fuzz rule broken: %s: %s\n", what, detail.c_str());
    fflush(stderr);
    abort();
}

std::string check_game_root() {
    std::string fault = check_position(pos);
    if (!fault.empty()) return "pos: " + fault;
    if (pos.ply != 1) return say("pos.ply is %u at the root", static_cast<unsigned>(pos.ply));
    memcpy(&saved, &pos, sizeof pos);

    const std::vector<uint32_t> listed = all_moves(root_list);
    fault = check_root_moves(listed);
    if (fault.empty()) {
        std::set<uint32_t> have, want;
        // Only the MV_IDENT bits are compared. A duplicate shrinks the set: 20 listed moves with
        // one repeated give a set of size 19, and the next check reports it.
        for (const uint32_t m : listed) have.insert(m & MV_IDENT);
        for (const uint32_t m : perft_legal_moves()) want.insert(m & MV_IDENT);
        if (have.size() != listed.size()) fault = "root_list holds a move twice";
        else if (have != want)
            fault = say("root_list holds %u moves, the position has %u legal moves", static_cast<unsigned>(have.size()),
                        static_cast<unsigned>(want.size()));
    }
    // Done whether or not a rule broke, so a failed check never leaves pos changed for the caller.
    memcpy(&pos, &saved, sizeof pos);
    return fault;
}
