#include "search/egtb_verify.h"

#include <cassert>
#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/legality.h"
#include "movegen/move_sort.h"
#include "movegen/see.h"
#include "search/clock_poll.h"
#include "search/egtb_movegen.h"
#include "search/search_control.h"
#include "search/search_stats.h"

namespace {

// Bounds of the static evaluation: no window.
constexpr int NO_WINDOW = 32000;
// Above this ply egtb_quiesce returns the static value without generating.
constexpr int QUIESCE_LAST_PLY = 45;
// A quiet node whose static value lies this far below alpha gives up at once.
constexpr int HOPELESS_MARGIN = 2000;

// How far below alpha the static value may lie before egtb_quiesce captures
// only victims of a class or more: stand < alpha - below.
struct margin_row {
    int below;
    int least_class;
};
constexpr margin_row victim_margins[] = {
    {1100, QUEEN},
    {800, ROOK},
    {350, KNIGHT},
};

// The rank before the last of each side's pawns.
constexpr uint64_t RANK_7 = 0xFF00ull;
constexpr uint64_t RANK_2 = 0x00FF000000000000ull;

// Answers of quiet_node_class that end the node instead of naming a class.
constexpr int RETURN_STAND = -1;
constexpr int RETURN_BETA = -2;

// The node's own attack record and check information, whatever an earlier
// node at this ply left. True when the side to move is in check.
bool prepare_node() {
    const int ply = pos.ply;
    pos.incheck[ply] = 0;
    pos.btbat[ply].done = 0;
    build_btbat();
    return check_info(1) != 0;
}

// The squares side x attacks at least twice, as far as its attack record's
// unions tell: both pawn directions; a knight and any other kind; pawns and
// a bishop, rook, queen or the king; two of bishops, rooks, queens and the
// king; the first two listed knights; the first two listed rooks.
uint64_t double_attacks(const btbat_t& bt, int x) {
    const uint64_t S = bt.atkSall[x], G = bt.atkGall[x], W = bt.atkWall[x];
    const uint64_t H = bt.atkHall[x], K = bt.atkK[x], P = bt.atkP[x];
    uint64_t d = bt.atklP[x] & bt.atkrP[x];
    d |= S & (G | W | H | P | K);
    d |= P & (G | W | H | K);
    d |= (G & (W | H | K)) | (W & (H | K)) | (H & K);
    if (bt.cntS[x] >= 2) d |= bt.atkS[x][0] & bt.atkS[x][1];
    if (bt.cntW[x] >= 2) d |= bt.atkW[x][0] & bt.atkW[x][1];
    return d;
}

// One class of the narrowed record: each piece's attack set within `keep`,
// and their union.
void narrow_class(uint8_t count, const uint64_t* atk, uint8_t& out_count, uint64_t* out,
                  uint64_t& out_all, uint64_t keep) {
    const int n = count > MAX_CLASS_PIECES ? MAX_CLASS_PIECES : count;
    uint64_t all = 0;
    for (int i = 0; i < n; ++i) {
        out[i] = atk[i] & keep;
        all |= out[i];
    }
    out_count = count;
    out_all = all;
}

// Fills side's knight, bishop, rook and queen sets of `nr`: what they attack
// among the opponent's `weak` pieces, and besides those any enemy piece of
// at least their own value (knights and bishops take on knights and above).
void narrow_side(const btbat_t& bt, btbat_t& nr, int side, uint64_t weak) {
    const int o = side ^ 1;
    const uint64_t queens = pos.brdH[o];
    const uint64_t rooks_up = pos.brdW[o] | queens;
    const uint64_t minors_up = pos.brdS[o] | pos.brdG[o] | rooks_up;
    narrow_class(bt.cntS[side], bt.atkS[side], nr.cntS[side], nr.atkS[side], nr.atkSall[side],
                 weak | minors_up);
    narrow_class(bt.cntG[side], bt.atkG[side], nr.cntG[side], nr.atkG[side], nr.atkGall[side],
                 weak | minors_up);
    narrow_class(bt.cntW[side], bt.atkW[side], nr.cntW[side], nr.atkW[side], nr.atkWall[side],
                 weak | rooks_up);
    narrow_class(bt.cntH[side], bt.atkH[side], nr.cntH[side], nr.atkH[side], nr.atkHall[side],
                 weak | queens);
}

// The opponent's pieces of class least_class (knight, rook or queen) or more.
uint64_t victims_from(int o, int least_class) {
    uint64_t v = pos.brdH[o];
    if (least_class <= ROOK) v |= pos.brdW[o];
    if (least_class <= KNIGHT) v |= pos.brdS[o] | pos.brdG[o];
    return v;
}

// The side's pawn on its seventh rank may still promote, so a node without
// a target worth taking goes on; unless a square directly behind one of the
// side's pawns is occupied.
bool promotion_keeps_node_alive(int s) {
    const uint64_t pawns = pos.brdP[s];
    if (!(pawns & (s == WHT ? RANK_7 : RANK_2))) return false;
    const uint64_t behind = s == WHT ? pawns << 8 : pawns >> 8;
    return (behind & pos.brd) == 0;
}

// Nothing of the side to move is attacked by an enemy pawn, nothing
// undefended by the enemy king, and none of the opponent's narrowed
// knight, bishop, rook and queen sets holds a target.
bool opponent_threatens_nothing(const btbat_t& bt, const btbat_t& nr, int s) {
    const int o = s ^ 1;
    const uint64_t own = pos.brdBC[s];
    if (own & bt.atkP[o]) return false;
    if (own & bt.atkK[o] & ~bt.atkAll[s]) return false;
    return (nr.atkSall[o] | nr.atkGall[o] | nr.atkWall[o] | nr.atkHall[o]) == 0;
}

// The least victim class of a quiet node that is not in check, from how far
// its static value lies below alpha; or RETURN_STAND / RETURN_BETA when the
// node ends here. Fills the opponent's half of `nr` for the threat test.
int quiet_node_class(int stand, int alpha, int beta, const btbat_t& bt, btbat_t& nr,
                     uint64_t targets) {
    const int s = pos.stm;
    const int o = s ^ 1;
    for (const margin_row& row : victim_margins) {
        if (stand >= alpha - row.below) continue;
        if (row.least_class == QUEEN && stand <= alpha - HOPELESS_MARGIN) return RETURN_STAND;
        if (!(targets & victims_from(o, row.least_class)) && !promotion_keeps_node_alive(s))
            return RETURN_STAND;
        return row.least_class;
    }
    if (stand >= beta) {
        narrow_side(bt, nr, o, pos.brdBC[s] & ~bt.atkAll[s]);
        if (opponent_threatens_nothing(bt, nr, s)) return RETURN_BETA;
    }
    return PAWN;
}

// Does the doubtful capture lose material by exchange, seen from the mover?
bool exchange_loses(uint32_t move) {
    const int balance = see(move);
    return pos.stm == WHT ? balance < 0 : balance > 0;
}

// The move loop of both node types, fail-hard: each move of the list that
// `playable` accepts is made, answered by `child` (the child's value from
// the mover's side) and taken back. A stop ends the loop with the stop
// value, a move at or above beta with beta; otherwise the best value above
// alpha, or alpha itself, once a move was searched, and `no_move` when none
// was.
template <typename Playable, typename Child>
int search_list(const movlist_t& ml, int alpha, int beta, int no_move, Playable playable,
                Child child) {
    int searched = 0;
    for (int i = 0; i < ml.ncp_cnt; ++i) {
        const uint32_t m = ml.NCP[i].mv;
        if (!playable(m)) continue;
        const uint32_t kind = mv_kind(m);
        make_tab[kind](m);
        const int v = child(alpha);
        unmake_tab[kind]();
        ++searched;
        if (v == EGTB_STOPPED || v == -EGTB_STOPPED) return EGTB_STOPPED;
        if (v >= beta) return beta;
        if (v > alpha) alpha = v;
    }
    return searched > 0 ? alpha : no_move;
}

}  // namespace

int egtb_verify_search(int alpha, int beta, int depth) {
    ++stats.mid_nodes;
    if ((stats.mid_nodes & 0xFF) == 0) poll_clock_and_input();
    if (stop_requested()) return EGTB_STOPPED;

    const int ply = pos.ply;
    assert(ply >= 1 && ply < MAX_PLY);
    movlist_t& ml = pos.movlist[ply];
    const bool in_check = prepare_node();

    // Generation comes before the ply limit: the limit's leaf still leaves
    // its list behind as every node does.
    ml.ncp_next = ml.ncp_cnt = 0;
    if (in_check) {
        egtb_gen_evasions();
    } else {
        egtb_gen_captures(pos.btbat[ply], PAWN, 0);
        sort_by_key(ml.NCP, ml.ncp_cnt);
        egtb_gen_quiets();
    }
    if (ply > ply_limit) return evaluate(-NO_WINDOW, NO_WINDOW);

    const int no_move = in_check ? mated_at(ply) : 0;
    if (ml.ncp_cnt == 0) return no_move;

    // Depth 0 still tries every move, with the quiescence below.
    const auto playable = [&](uint32_t m) { return in_check || is_move_legal(m) != 0; };
    const auto child = [&](int a) {
        return depth > 0 ? -egtb_verify_search(-beta, -a, depth - 1) : -egtb_quiesce(-beta, -a);
    };
    return search_list(ml, alpha, beta, no_move, playable, child);
}

int egtb_quiesce(int alpha, int beta) {
    const int ply = pos.ply;
    assert(ply >= 1 && ply < MAX_PLY);
    movlist_t& ml = pos.movlist[ply];
    ++stats.qsce_nodes;
    ml.ncp_next = ml.ncp_cnt = 0;
    if ((stats.qsce_nodes & 0x3FF) == 0) poll_clock_and_input();
    if (stop_requested()) return EGTB_STOPPED;

    const bool in_check = prepare_node();
    const int stand = evaluate(-NO_WINDOW, NO_WINDOW);
    if (ply > QUIESCE_LAST_PLY) return stand;

    if (in_check) {
        egtb_gen_evasions();
    } else {
        const int s = pos.stm;
        const int o = s ^ 1;
        const btbat_t& bt = pos.btbat[ply];

        // What is worth taking: pieces the opponent does not defend, or
        // defends at most once where the side attacks twice, and any piece
        // of at least the attacker's value.
        const uint64_t doubled = double_attacks(bt, s);
        const uint64_t weak = pos.brdBC[o] & (~bt.atkAll[o] | (~double_attacks(bt, o) & doubled));
        btbat_t nr;  // only the knight..queen sets and counts are filled
        narrow_side(bt, nr, s, weak);
        const uint64_t targets = bt.atkK[s] | bt.atkP[s] | nr.atkSall[s] | nr.atkGall[s] |
                                 nr.atkWall[s] | nr.atkHall[s];

        // After a capture only recaptures of its class or more; otherwise
        // the margin below alpha decides.
        const uint32_t last = pos.crntmv[ply - 1];
        int least_class;
        if (last & MV_CAPT) {
            least_class = egtb_recapture_class[mv_kind(last)];
        } else {
            least_class = quiet_node_class(stand, alpha, beta, bt, nr, targets);
            if (least_class == RETURN_STAND) return stand;
            if (least_class == RETURN_BETA) return beta;
        }
        egtb_gen_captures(nr, least_class, doubled);
        sort_by_key(ml.NCP, ml.ncp_cnt);
    }
    if (ml.ncp_cnt == 0) return in_check ? mated_at(ply) : stand;

    // The stand-pat value never raises alpha: a node that searched a move
    // answers from its moves alone.
    const auto playable = [&](uint32_t m) {
        if (in_check) return true;
        if (!is_move_legal(m)) return false;
        return !(m & MV_DOUBT) || !exchange_loses(m);
    };
    const int v = search_list(ml, alpha, beta, stand, playable,
                              [&](int a) { return -egtb_quiesce(-beta, -a); });
    // Out of check the quiet moves were never tried: when the captures all
    // lose to a mate (or alpha already lay that deep), the node does not
    // say it is mated; its static value stands.
    return !in_check && v <= MATED_FROM ? stand : v;
}
