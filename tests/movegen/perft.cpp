// Test-side perft: set-up through the engine's own loader, and the checks
// made at every node in debug and sanitizer builds.

#include "tests/movegen/perft.h"

#include "board/fen.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "game/root_setup.h"
#include "tests/support.h"

#if defined(VARNOTH_SANITIZED) || !defined(__OPTIMIZE__)
#define PERFT_CHECK_EVERY_NODE 1
#else
#define PERFT_CHECK_EVERY_NODE 0
#endif

namespace {

std::string failure_text;

bool check_node(void*) {
    const std::string s = check_position(pos);
    if (!s.empty()) {
        failure_text = "board state: " + s;
        return false;
    }
    const int stm = pos.stm;
    if (attacks_square(stm, pos.ksq[stm ^ 1])) {
        failure_text = "the side that just moved left its king attacked";
        return false;
    }
    // The check word must agree with an independent test (the enemy king
    // never gives check).
    const uint64_t king = pos.brdK[stm ^ 1];
    pos.brdK[stm ^ 1] = 0;
    const bool attacked = attacks_square(stm ^ 1, pos.ksq[stm]);
    pos.brdK[stm ^ 1] = king;
    if (attacked != (pos.incheck[pos.ply] != 0)) {
        failure_text = "check word disagrees with the position";
        return false;
    }
    return true;
}

}  // namespace

const char* const public_positions[6] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

std::string perft_setup(const char* fen) {
    init_test_tables();
    // The table is filled before any FEN text arrives, as at start-up;
    // filling it later would overwrite the FEN slot.
    init_positions();
    if (fen2pos(fen) != 0) return std::string("FEN rejected: ") + fen;
    if (!load_position(POS_FEN)) return std::string("position rejected: ") + fen;
    return "";
}

bool perft_checks_nodes() {
    return PERFT_CHECK_EVERY_NODE != 0;
}

uint64_t perft_visit(int depth, perft_visit_fn visit, void* ctx) {
    perft_detail::stopped = false;
    perft_detail::failure = nullptr;
    return perft(depth, visit, ctx);
}

uint64_t perft_run(int depth) {
    failure_text.clear();
    const uint64_t nodes = perft_visit(depth, perft_checks_nodes() ? check_node : nullptr, nullptr);
    if (perft_detail::stopped && failure_text.empty() && perft_detail::failure)
        failure_text = perft_detail::failure;
    return nodes;
}

std::string perft_failure() {
    return failure_text;
}
