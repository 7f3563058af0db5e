#pragma once
// Perft: counts the leaf nodes of the legal move tree below `pos`, walking it
// with the engine's own legal-move routine (gen_legal_moves, exchange margin
// 0: evasions counted as generated, other moves after the legality test) and
// make/unmake. A test and benchmark helper, not an engine command.
//
// Header-only so that the benchmark can use it without the test support.

#include <cstdint>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/legal_moves.h"

// Called at every node of a checked walk (leaves included) once the node's
// attack record and check information are built, before its moves are
// generated. Returning false stops the walk.
typedef bool (*perft_visit_fn)(void* ctx);

namespace perft_detail {

// Set when a visit failed or make/unmake did not restore the board.
inline bool stopped = false;
inline const char* failure = nullptr;

// What a make/unmake pair must give back.
struct snapshot {
    uint64_t hk1, brd, brd45r, brd45l, brd90l, white, black;
    uint32_t hk2, phk, flags;
    int32_t material, ply, stm, ksq_w, ksq_b;
    uint16_t fifty;

    static snapshot take() {
        return {pos.hk1,        pos.brd,       pos.brd45r,     pos.brd45l,   pos.brd90l,
                pos.brdBC[WHT], pos.brdBC[BLK], pos.hk2,       pos.phk,      pos.flags,
                pos.material,   pos.ply,       pos.stm,        pos.ksq[WHT], pos.ksq[BLK],
                pos.fifty};
    }
    bool operator==(const snapshot& o) const {
        return hk1 == o.hk1 && brd == o.brd && brd45r == o.brd45r && brd45l == o.brd45l &&
               brd90l == o.brd90l && white == o.white && black == o.black && hk2 == o.hk2 &&
               phk == o.phk && flags == o.flags && material == o.material && ply == o.ply &&
               stm == o.stm && ksq_w == o.ksq_w && ksq_b == o.ksq_b && fifty == o.fifty;
    }
};

}  // namespace perft_detail

// Every legal move at the current ply, under-promotions included, in list
// order (CP1, CP2, NCP); the ply's attack record, check information and
// lists are rebuilt for it.
inline std::vector<uint32_t> perft_legal_moves() {
    gen_legal_moves(0);
    const movlist_t& ml = pos.movlist[pos.ply];
    std::vector<uint32_t> moves;
    const movent* lists[3] = {ml.CP1, ml.CP2, ml.NCP};
    const int counts[3] = {ml.cp1_cnt, ml.cp2_cnt, ml.ncp_cnt};
    for (int l = 0; l < 3; ++l)
        for (int i = 0; i < counts[l]; ++i) moves.push_back(lists[l][i].mv);
    return moves;
}

// Leaf nodes `depth` plies below pos. With `visit`, every node is made and
// visited (leaves too) and every make/unmake pair is checked.
inline uint64_t perft(int depth, perft_visit_fn visit = nullptr, void* ctx = nullptr) {
    using namespace perft_detail;
    if (visit) {
        build_node_attacks();
        if (!visit(ctx)) {
            stopped = true;
            return 0;
        }
    }
    if (depth <= 0) return 1;
    // A visit may have filled the ply's lists with its own generators, so
    // the moves to walk are generated after it.
    const int count = gen_legal_moves(0);
    if (depth == 1 && !visit) return static_cast<uint64_t>(count);

    movlist_t& ml = pos.movlist[pos.ply];
    const struct {
        const movent* list;
        int32_t count;
    } lists[3] = {{ml.CP1, ml.cp1_cnt}, {ml.CP2, ml.cp2_cnt}, {ml.NCP, ml.ncp_cnt}};

    uint64_t nodes = 0;
    for (const auto& l : lists) {
        for (int i = 0; i < l.count; ++i) {
            const uint32_t m = l.list[i].mv;
            const uint32_t kind = m & MV_KIND;
            if (visit) {
                const snapshot before = snapshot::take();
                make_tab[kind](m);
                nodes += perft(depth - 1, visit, ctx);
                unmake_tab[kind]();
                if (!(snapshot::take() == before) && !stopped) {
                    stopped = true;
                    failure = "make/unmake did not restore the board state";
                }
            } else {
                make_tab[kind](m);
                nodes += perft(depth - 1);
                unmake_tab[kind]();
            }
            if (stopped) return nodes;
        }
    }
    return nodes;
}

// ---- Test-side helpers (tests/movegen/perft.cpp) ------------------------------------

#include <string>

// The six public perft positions: the start position, Kiwipete, and
// positions 3 to 6 of the usual list.
extern const char* const public_positions[6];

// Sets `pos` up from a FEN text the way the engine loads one: fen2pos into
// the FEN slot, then load_position. Returns "" or what went wrong.
std::string perft_setup(const char* fen);

// perft(depth) on the position set up. In debug and sanitizer builds every
// node is visited and checked from scratch (keys, rotated boards, counters,
// the mover's king not left attacked, the check word against an independent
// attack test) and every make/unmake pair is compared; optimized builds
// count only. After a failed check the count is incomplete and
// perft_failure() says what failed.
uint64_t perft_run(int depth);
std::string perft_failure();

// perft(depth, visit, ctx) with no earlier stop standing: a test's own
// checks at every node. perft_detail::stopped and failure tell afterwards
// whether the walk was cut short.
uint64_t perft_visit(int depth, perft_visit_fn visit, void* ctx);

// True when perft_run checks every node.
bool perft_checks_nodes();
