// Fingerprints of everything the generators and the attack analysis write,
// taken at every node of perft walks over public positions.
//
// The search's trees follow the move lists word for word (ordering bits,
// scores and history keys included), and the evaluation and pruning read the
// attack records, check information, exchange values and legality answers.
// A change meant only to make these routines faster must leave all of it as
// it was; the digests below were recorded from the routines as first written
// and catch any difference, however small, anywhere in the walk.
//
// At every node of the walk: the board state and keys; the attack record of
// both sides, the check information and the king's check-square record; the
// lists of every generator (captures with and without under-promotions and
// with two exchange margins, both quiet generators, evasions, both
// quiescence generators with the exchange mode); see() of every generated
// move; the legality answer of every generated move; and the stored-move
// tests for the moves of the previous node visited at the same ply (a hash
// or killer move from a sibling), castling and the null move. History
// counters (both banks, many ties) and the moved-piece masks are filled with
// fixed pseudo-random values so that the secondary keys and the path penalty
// take part.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/evasions.h"
#include "movegen/legality.h"
#include "movegen/qgen.h"
#include "movegen/quiets.h"
#include "movegen/quiets_mid.h"
#include "movegen/see.h"
#include "search/history.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"

namespace test_movegen_digest {

namespace {

struct digest {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    void add(uint64_t v) {
        // splitmix64 finaliser over the running value
        uint64_t z = h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        h = z ^ (z >> 31);
    }
    void add_list(const movent* list, int count) {
        add(static_cast<uint64_t>(count));
        for (int i = 0; i < count; ++i) add((static_cast<uint64_t>(list[i].key) << 32) | list[i].mv);
    }
};

uint64_t rng_state;
uint32_t next_rng() {
    rng_state = rng_state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(rng_state >> 33);
}

struct walk_state {
    digest d;
    uint32_t stored[MAX_PLY][64];  // moves of the last node visited at each ply
    int stored_cnt[MAX_PLY];
    uint64_t nodes;
};

void add_board(digest& d) {
    const uint64_t boards[] = {pos.hk1, pos.brd, pos.brd45r, pos.brd45l, pos.brd90l,
                               pos.brdBC[WHT], pos.brdBC[BLK]};
    for (uint64_t b : boards) d.add(b);
    for (int s = WHT; s <= BLK; ++s)
        for (int c = PAWN; c <= KING; ++c) d.add(class_boards(pos, c)[s]);
    const int32_t values[] = {static_cast<int32_t>(pos.hk2), static_cast<int32_t>(pos.phk),
                              pos.material, pos.ply, pos.stm, static_cast<int32_t>(pos.flags),
                              pos.ksq[WHT], pos.ksq[BLK], pos.fifty, pos.pcmat_b, pos.pcmat_w,
                              pos.pawnmat_b, pos.pawnmat_w, pos.minors_w, pos.minors_b,
                              pos.heavies_w, pos.heavies_b};
    for (int32_t v : values) d.add(static_cast<uint32_t>(v));
}

void add_attacks(digest& d) {
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    d.add(static_cast<uint64_t>(bt.done));
    for (int s = WHT; s <= BLK; ++s) {
        const uint8_t counts[4] = {bt.cntS[s], bt.cntG[s], bt.cntW[s], bt.cntH[s]};
        const uint8_t* flds[4] = {bt.fldS[s], bt.fldG[s], bt.fldW[s], bt.fldH[s]};
        const uint64_t* atks[4] = {bt.atkS[s], bt.atkG[s], bt.atkW[s], bt.atkH[s]};
        for (int c = 0; c < 4; ++c) {
            d.add(counts[c]);
            for (int i = 0; i < counts[c] && i < MAX_CLASS_PIECES; ++i) {
                d.add(flds[c][i]);
                d.add(atks[c][i]);
            }
        }
        const uint64_t sets[] = {bt.fldK[s],    bt.atkAll[s],  bt.atkP[s],  bt.atkSall[s],
                                 bt.atkGall[s], bt.atkWall[s], bt.atkHall[s], bt.atklP[s],
                                 bt.atkrP[s],   bt.movP1[s],   bt.movP2[s], bt.atkK[s]};
        for (uint64_t v : sets) d.add(v);
    }
    const trgtk_t& t = pos.TrgtK[ply];
    const uint64_t rec[] = {static_cast<uint64_t>(t.valid), t.brdchkP, t.brdchkS, t.brdchkG,
                            t.brdchkW, t.brdchkAll};
    for (uint64_t v : rec) d.add(v);
    d.add(pos.incheck[ply]);
    d.add(pos.coverbrd[ply]);
    d.add(pos.bindbrd[ply]);
}

void reset_lists(movlist_t& ml) {
    ml.cp1_next = ml.cp1_cnt = ml.cp2_next = ml.cp2_cnt = ml.ncp_next = ml.ncp_cnt = 0;
}

// Every word of CP1, CP2 and NCP, for the exchange and legality checks.
void collect(const movlist_t& ml, std::vector<uint32_t>& out) {
    for (int i = 0; i < ml.cp1_cnt; ++i) out.push_back(ml.CP1[i].mv);
    for (int i = 0; i < ml.cp2_cnt; ++i) out.push_back(ml.CP2[i].mv);
    for (int i = 0; i < ml.ncp_cnt; ++i) out.push_back(ml.NCP[i].mv);
}

bool visit(void* ctx) {
    walk_state& w = *static_cast<walk_state*>(ctx);
    digest& d = w.d;
    ++w.nodes;
    const int ply = pos.ply;
    const int s = pos.stm;
    movlist_t& ml = pos.movlist[ply];
    const bool check = pos.incheck[ply] != 0;

    add_board(d);
    add_attacks(d);
    d.add(static_cast<uint64_t>(in_check()));

    // The stored-move tests, on the moves of a sibling node.
    for (int i = 0; i < w.stored_cnt[ply]; ++i) {
        const uint32_t m = w.stored[ply][i];
        const int valid = is_move_valid(m, pos);
        d.add(static_cast<uint64_t>(valid));
        if (valid) d.add(static_cast<uint64_t>(check ? is_evasion_legal(m) : is_stored_move_legal(m)));
    }
    const uint32_t extra[] = {MV_W_OO, MV_W_OOO, MV_B_OO, MV_B_OOO, MK_NULL | side_bit_of(s)};
    for (uint32_t m : extra) {
        const int valid = is_move_valid(m, pos);
        d.add(static_cast<uint64_t>(valid));
        if (valid) d.add(static_cast<uint64_t>(check ? is_evasion_legal(m) : is_stored_move_legal(m)));
    }
    d.add(static_cast<uint64_t>(is_move_legal(MK_NULL | side_bit_of(s))));

    std::vector<uint32_t> moves;
    if (check) {
        for (int under = 1; under >= 0; --under) {
            reset_lists(ml);
            gen_evasions(under);
            d.add_list(ml.CP1, ml.cp1_cnt);
            d.add_list(ml.CP2, ml.cp2_cnt);
            if (under) collect(ml, moves);
        }
        reset_lists(ml);
        gen_qevasions();
        d.add_list(ml.CP1, ml.cp1_cnt);
    } else {
        reset_lists(ml);
        gen_captures(1, 0);
        d.add_list(ml.CP1, ml.cp1_cnt);
        d.add_list(ml.CP2, ml.cp2_cnt);
        gen_quiets();
        d.add_list(ml.NCP, ml.ncp_cnt);
        collect(ml, moves);

        reset_lists(ml);
        gen_captures(0, 399 / (ply / 2 + 1));
        d.add_list(ml.CP1, ml.cp1_cnt);
        d.add_list(ml.CP2, ml.cp2_cnt);

        trgtk_t enemy_king{};
        fill_trgtk(&enemy_king, pos.ksq[s ^ 1], s ^ 1);
        reset_lists(ml);
        gen_quiets_mid(&enemy_king);
        d.add_list(ml.NCP, ml.ncp_cnt);

        reset_lists(ml);
        gen_qcaptures();
        d.add(static_cast<uint64_t>(ml.qs_see_mode));
        gen_qchecks();
        d.add_list(ml.CP1, ml.cp1_cnt);

        for (uint32_t m : moves) d.add(static_cast<uint64_t>(is_move_legal(m)));
    }
    for (uint32_t m : moves) d.add(static_cast<uint32_t>(see(m)));

    w.stored_cnt[ply] = 0;
    for (uint32_t m : moves)
        if (w.stored_cnt[ply] < 64) w.stored[ply][w.stored_cnt[ply]++] = m;
    return true;
}

struct digest_case {
    const char* name;
    const char* fen;
    int depth;
    uint64_t nodes;    // visited nodes, leaves included
    uint64_t digest;
};

void PrintTo(const digest_case& c, std::ostream* os) { *os << c.name << " depth " << c.depth; }

const digest_case cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 9323, 0xdd18c0079b485c4eull},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 99950, 0x173d66c6c622a067ull},
    {"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 46256, 0xd4329214f89079edull},
    {"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9738, 0xff75a2742e1fcc29ull},
    {"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 63910, 0x64713706a313e1b7ull},
    {"position6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 92016, 0x4e30a13a9300f821ull},
};

class MovegenDigest : public ::testing::TestWithParam<digest_case> {
protected:
    void SetUp() override {
        init_test_tables();
        std::memcpy(saved_history, history, sizeof history);
        saved_iter_depth = iter_depth;
    }
    void TearDown() override {
        std::memcpy(history, saved_history, sizeof history);
        iter_depth = saved_iter_depth;
    }
    uint32_t saved_history[2][2][4096];
    int32_t saved_iter_depth = 0;
};

TEST_P(MovegenDigest, EveryListRecordAndAnswerAsRecorded) {
    const digest_case& c = GetParam();
    ASSERT_EQ(perft_setup(c.fen), "");
    rng_state = 12345;
    for (auto& side : history)
        for (auto& bank : side)
            for (uint32_t& v : bank) v = (next_rng() & 1) ? next_rng() & 7 : next_rng() & 0xFFFFF;
    iter_depth = 4;  // plies 1 and 2 read bank 0, deeper ones bank 1
    for (auto& mm : pos.moved_masks)
        for (auto& side : mm.mask)
            for (uint64_t& m : side) m = (static_cast<uint64_t>(next_rng()) << 32) | next_rng();

    static walk_state w;
    w = walk_state{};
    perft_visit(c.depth, visit, &w);
    EXPECT_EQ(perft_detail::failure, nullptr);
    EXPECT_EQ(w.nodes, c.nodes);
    EXPECT_EQ(w.d.h, c.digest);
}

INSTANTIATE_TEST_SUITE_P(Walks, MovegenDigest, ::testing::ValuesIn(cases));

}  // namespace

}  // namespace test_movegen_digest
