// Test-side perft: set-up through the engine's own loader, and the checks
// made at every node in debug and sanitizer builds.

#include "tests/perft.h"

#include "board/fen.h"
#include "board/root_setup.h"
#include "board/stored_positions.h"
#include "board/tables.h"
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
