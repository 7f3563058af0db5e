#include "search/egtb_probe.h"

#include <algorithm>
#include <cmath>

#include "board/bitops.h"
#include "board/move.h"
#include "board/position.h"
#include "board/release.h"
#include "board/tables.h"
#include "eval/egtb_eval.h"
#include "movegen/attacks.h"
#include "movegen/legality.h"
#include "platform/tb_kit.h"
#include "search/egtb_movegen.h"
#include "search/egtb_verify.h"
#include "search/history.h"
#include "search/search_control.h"
#include "search/search_stats.h"

int egtb_exact_mode = 0;
int egtb_max_men = 0;
int egtb_counts[10];
int32_t tb_piece_list[2][EGTB_LIST_SIZE];

namespace {

constexpr int32_t LIST_END = -1;
constexpr uint32_t KING_CODE = 0xfffa;
constexpr int KIT_NO_VALUE = 32767;
// How far the verification search's window reaches beyond the node's.
constexpr int VERIFY_MARGIN = 600;
constexpr int VERIFY_MIN_DEPTH = 2;
constexpr int SCORE_LIMIT = 32000;
// Entries a part of a split table holds, in bytes.
constexpr uint64_t PART_BYTES = 1ull << 31;

// What mode 0 found for mode 1.
struct probe_state {
    int cls;        // positive
    int side;       // the table's side to move
    int invert;     // the class holds the colour-swapped material
    int32_t* first;
    int32_t* second;
    int ep;         // kit numbering, TB_NO_EP for none
    uint64_t index; // the last index computed
};
probe_state state;

// The kit's square of an engine square (a8 = 0 there, a1 = 0 in the kit).
inline uint32_t kit_square(int sq) {
    return static_cast<uint32_t>(sq ^ 56);
}

// King first, then the pieces type by type (highest square first within a
// type), then the end mark; each type's count into counts.
void build_list(int32_t* list, int* counts, uint64_t king, const uint64_t* by_type) {
    int n = 0;
    list[n++] = static_cast<int32_t>((kit_square(highest_sq(king)) << 16) | KING_CODE);
    for (int type = 1; type <= 5; ++type) {
        uint64_t set = by_type[type - 1];
        counts[type - 1] = 0;
        while (set != 0 && n < EGTB_LIST_SIZE - 1) {
            const int sq = pop_first_bit(set);
            list[n++] = static_cast<int32_t>((kit_square(sq) << 16) | static_cast<uint32_t>(0x10000 - type));
            ++counts[type - 1];
        }
    }
    list[n] = LIST_END;
}

// The class of the counts in the table's terms, into cls, side, invert
// and the list order; false when the kit has no such table.
bool find_class(probe_state& s, const int* counts, int stm, int32_t* white_list, int32_t* black_list) {
    const int id = tb_class_id(counts);
    if (id == 0) return false;
    if (id > 0) {
        s.cls = id;
        s.side = stm;
        s.invert = 0;
        s.first = white_list;
        s.second = black_list;
    } else {
        s.cls = -id;
        s.side = 1 - stm;
        s.invert = 1;
        s.first = black_list;
        s.second = white_list;
    }
    return true;
}

// Is one of the parts the side's table needs available? A split table has
// one part per 2^31 bytes; one set of parts may serve both sides.
bool parts_available(const tb_desc& d, int side) {
    int n = 1;
    if (d.flags & TB_FLAG_SPLIT) {
        const uint64_t bytes = d.size[side] * ((d.flags & TB_FLAG_TWO_BYTE) ? 2 : 1);
        // The descriptor has room for TB_MAX_PARTS markers: never read past them.
        n = static_cast<int>(std::min<uint64_t>(bytes / PART_BYTES + 1, TB_MAX_PARTS));
    }
    const int* markers = d.part_available[(d.flags & TB_FLAG_ONE_SET) ? 0 : side];
    for (int k = 0; k < n; ++k)
        if (markers[k] != 0) return true;
    return false;
}

// The kit's code of the remembered state's position: 1 with the signed
// distance, 0 for no value.
int lookup(probe_state& s, int& distance) {
    const tb_desc* d = tb_descriptor(s.cls);
    if (d == nullptr || d->index[s.side] == nullptr) return 0;
    s.index = d->index[s.side](s.first, s.second, s.ep, s.invert);
    const int code = tb_probe(s.cls, s.side, s.index);
    if (code == 0) {
        distance = 0;
        return 1;
    }
    if (code == KIT_NO_VALUE) return 0;
    distance = code > 0 ? KIT_NO_VALUE - code : -KIT_NO_VALUE - code;
    return 1;
}

void clear_ply_records(int ply) {
    pos.movlist[ply].ncp_next = 0;
    pos.movlist[ply].ncp_cnt = 0;
    pos.incheck[ply] = 0;
    pos.btbat[ply].done = 0;
}

// After a double push: the square the pawn passed over, in kit numbering,
// when a legal en-passant capture of it exists and the side to move is not
// in check; else TB_NO_EP.
int en_passant_square() {
    const int ply = pos.ply;
    int ep = TB_NO_EP;
    clear_ply_records(ply);
    build_btbat();
    const bool in_check = check_info(1) != 0;
    if (in_check)
        egtb_gen_evasions();
    else
        egtb_gen_captures(pos.btbat[ply], 0, 0);
    const movlist_t& ml = pos.movlist[ply];
    for (int i = 0; i < ml.ncp_cnt && !in_check; ++i) {
        const uint32_t m = ml.NCP[i].mv;
        if (mv_kind(m) != MK_EP || !is_move_legal(m)) continue;
        const int pushed_to = static_cast<int>(mv_to(pos.crntmv[ply - 1]));
        ep = static_cast<int>(kit_square(pos.stm == BLK ? pushed_to + 8 : pushed_to - 8));
        break;
    }
    clear_ply_records(ply);
    return ep;
}

// The distance curve of the verified score: large for quick mates, flat
// from 55 moves on.
double distance_weight(int n) {
    const bool old = release() == REL_147;
    if (n <= 25) {
        const double t = 25 - n;
        return old ? 7.5 * (t * t) + 900 : 0.35 * (t * t) + 400;
    }
    const double x = n <= 55 ? (n - 25) / 12.89575 : 2.326347827772716;
    const double bell = std::exp(-0.5 * (x * x));
    return old ? bell : 200 * (1 + bell);
}

}  // namespace

int int_abs(int x) {
    return x < 0 ? -x : x;
}

int tb_take_king(int32_t* list) {
    const int sq = static_cast<int>(static_cast<uint32_t>(list[0]) >> 16);
    list[0] = 0;
    return sq;
}

int tb_take_piece(int32_t* list, int type) {
    const uint32_t code = static_cast<uint32_t>(0x10000 - type);
    // The end mark's low half equals the pawn's code: the search stops there.
    for (int i = 1; list[i] != LIST_END; ++i) {
        const uint32_t e = static_cast<uint32_t>(list[i]);
        if (e != 0 && (e & 0xffff) == code) {
            list[i] = 0;
            return static_cast<int>(e >> 16);
        }
    }
    return 0;
}

void tb_lists_board() {
    for (int c = WHT; c <= BLK; ++c) {
        const uint64_t by_type[5] = {pos.brdP[c], pos.brdS[c], pos.brdG[c], pos.brdW[c], pos.brdH[c]};
        build_list(tb_piece_list[c], &egtb_counts[c * 5], pos.brdK[c], by_type);
    }
}

void tb_lists_kp(int32_t (&lists)[2][EGTB_LIST_SIZE], int (&counts)[10], uint64_t white_king,
                 uint64_t black_king, uint64_t white_pawns, uint64_t black_pawns) {
    const uint64_t white[5] = {white_pawns, 0, 0, 0, 0};
    const uint64_t black[5] = {black_pawns, 0, 0, 0, 0};
    build_list(lists[WHT], &counts[0], white_king, white);
    build_list(lists[BLK], &counts[5], black_king, black);
}

int egtb_probe(int& distance, int mode) {
    if (mode == EGTB_LOOKUP) return lookup(state, distance);

    tb_lists_board();
    if (!find_class(state, egtb_counts, pos.stm, tb_piece_list[WHT], tb_piece_list[BLK])) return 0;
    const tb_desc* d = tb_descriptor(state.cls);
    if (d == nullptr || !parts_available(*d, state.side)) return 0;
    state.ep = (pos.flags & F_Pawn2) ? en_passant_square() : TB_NO_EP;
    return -1;
}

int egtb_probe_kp(int* result, int side, uint64_t white_king, uint64_t black_king, uint64_t white_pawns,
                  uint64_t black_pawns) {
    int32_t lists[2][EGTB_LIST_SIZE];
    int counts[10];
    tb_lists_kp(lists, counts, white_king, black_king, white_pawns, black_pawns);
    probe_state s{};
    if (!find_class(s, counts, side, lists[WHT], lists[BLK])) return 0;
    const tb_desc* d = tb_descriptor(s.cls);
    if (d == nullptr || !parts_available(*d, s.side)) return 0;
    s.ep = TB_NO_EP;
    return lookup(s, *result);
}

int egtb_exact_score(int d, int ply) {
    if (d > 0) return SCORE_LIMIT - 2 * d - ply;
    if (d < 0) return ply - 2 * d - SCORE_LIMIT;
    return 0;
}

int egtb_verified_score(int v, int d, int ply) {
    if (d == 0) {
        if (v < 0) return std::max(v / 6 - ply, v);
        if (v > 0) return std::min(v / 6 + ply, v);
        return 0;
    }
    const double f = distance_weight(int_abs(d));
    return static_cast<int>(d > 0 ? v + f : v - f);
}

int egtb_probe_search(int& score, int forced, int alpha, int beta) {
    // The cheap gates first: search asks at every node.
    if (egtb_enabled != 1 || ctl_time_elapsed != 0 || ctl_stopnow != 0) return 0;
    const int ply = pos.ply;
    if (!forced && !(pos.crntmv[ply - 1] & MV_CAPT)) return 0;
    if (!egtb_exact_mode && ply >= iter_depth) return 0;
    const int men = popcnt64(pos.brd);
    if (men < 3 || men > egtb_max_men) return 0;

    ++stats.egtb_tries;
    int d = 0;
    if (egtb_probe(d, EGTB_EXAMINE) == 0) return 0;
    ++stats.egtb_probes;

    if (egtb_exact_mode) {
        ++stats.egtb_exact;
        if (!egtb_probe(d, EGTB_LOOKUP)) return 0;
        score = egtb_exact_score(d, ply);
        return 1;
    }

    ++stats.egtb_search;
    const int depth = std::max(iter_depth - ply, VERIFY_MIN_DEPTH);
    const int lo = std::max(alpha - VERIFY_MARGIN, -SCORE_LIMIT);
    const int hi = std::min(beta + VERIFY_MARGIN, SCORE_LIMIT);
    const int v = egtb_verify_search(lo, hi, depth);
    if (int_abs(v) == EGTB_STOPPED || v <= lo || v >= hi) return 0;
    if (!egtb_probe(d, EGTB_LOOKUP)) return 0;
    score = egtb_verified_score(v, d, ply);
    return 1;
}
