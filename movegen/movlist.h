#pragma once
// The per-ply move-list record: generation state, the search's fields for the
// ply, and the three move lists.

#include <cstdint>

#include "board/move.h"  // move word and its ordering bits (MV_BAD ... MV_SCORE)

// A generated move: the move word with its ordering bits and score, and a
// secondary key (history counter of a quiet move; 0 otherwise).
struct movent {
    uint32_t mv;
    uint32_t key;
};

// Capacities. Legal positions have up to 218 moves, so every list has room
// for any position that set-up accepts; generators append through a bounded
// helper all the same.
constexpr int CP1_CAP = 128;
constexpr int CP2_CAP = 128;
constexpr int NCP_CAP = 256;

// Picker stage codes.
constexpr uint32_t STAGE_NONE = 0x100000;
constexpr uint32_t STAGE_START = 0x200000;
constexpr uint32_t STAGE_HASH = 0x400000;
constexpr uint32_t STAGE_KILLERS = 0x800000;
constexpr uint32_t STAGE_CAPS = 0x1000000;
constexpr uint32_t STAGE_QUIETS = 0x2000000;
constexpr uint32_t STAGE_CP1 = 0x4000000;
constexpr uint32_t STAGE_CP2 = 0x8000000;
constexpr uint32_t STAGE_EVASIONS = 0x20000000;
constexpr uint32_t STAGE_END = 0x40000000;

// Node kinds, kept in the list record and in transposition entries.
constexpr int32_t NODE_PV = 0x100;
constexpr int32_t NODE_NULL = 0x200;
constexpr int32_t NODE_SCOUT = 0x400;
constexpr int32_t NODE_IID = 0x800;

// "Not computed" marker of static_eval.
constexpr int32_t EVAL_NONE = 64000;
// "None" markers of the threat fields.
constexpr int32_t NO_SQUARE = 65;
constexpr int32_t NO_THREAT_CLASS = 7;

struct movlist_t {
    // generation state
    int32_t cp_done;    // CP1/CP2 generated (captures or evasions)
    int32_t ncp_done;   // NCP generated
    int32_t cp1_next;
    int32_t cp1_cnt;
    int32_t cp2_next;
    int32_t cp2_cnt;
    int32_t ncp_next;
    int32_t ncp_cnt;

    // the search's fields for this ply
    uint32_t hash_move;        // hash move handed out here (0 none)
    uint32_t killer_tried[3];  // killers handed out, in order tried
    uint32_t stage;            // STAGE_* where the picker stands
    uint32_t last_stage;       // STAGE_* of the list the last move came from
    int32_t futility_node;
    int32_t qs_see_mode;
    int32_t node_alpha;
    int32_t node_beta;
    int32_t full_eval;
    int32_t threats_done;
    int32_t threat_sq;         // NO_SQUARE = none
    int32_t threat_value;
    int32_t threatened_sq;     // NO_SQUARE = none
    int32_t threatened_class;  // NO_THREAT_CLASS = none
    uint64_t threat_attackers;
    uint64_t threat_blocks;
    uint64_t en_prise_set;
    int32_t attacker_class;
    int32_t beyond_horizon;
    int32_t ncp_handed;
    int32_t qs_checks;
    int32_t static_eval;       // EVAL_NONE = not computed
    uint8_t ncp_unsorted;
    uint8_t killer_state;
    int8_t killer_idx;
    uint32_t killer_copy[3];
    int32_t node_kind;         // NODE_*
    int32_t depth_left;

    // the lists
    movent CP1[CP1_CAP];  // good captures, promotions, evasions, quiescence moves
    movent CP2[CP2_CAP];  // losing captures, rook/bishop under-promotions
    movent NCP[NCP_CAP];  // quiet moves and castling
};

// Appends one entry at the list's count and raises the count. A full list
// keeps its entries and drops the new one instead of writing past its end.
// Every generator appends through here.
template <int N>
inline void append_move(movent (&list)[N], int32_t& count, uint32_t mv, uint32_t key) {
    if (count >= 0 && count < N) {
        list[count].mv = mv;
        list[count].key = key;
        ++count;
    }
}

// The moves of a record's lists in list order (CP1, CP2, NCP), each count
// held to its list's room, handed to visit(move word) until it returns
// true. The word visit stopped at, or 0. For whole lists kept between
// searches (the root lists), whose counts another generation may have left
// anywhere; no hot path walks its lists this way.
template <typename Visit>
inline uint32_t find_listed_move(const movlist_t& ml, Visit visit) {
    const struct {
        const movent* moves;
        int32_t count;
        int32_t room;
    } lists[3] = {{ml.CP1, ml.cp1_cnt, CP1_CAP}, {ml.CP2, ml.cp2_cnt, CP2_CAP}, {ml.NCP, ml.ncp_cnt, NCP_CAP}};
    for (const auto& l : lists) {
        const int32_t n = l.count < 0 ? 0 : l.count > l.room ? l.room : l.count;
        for (int32_t i = 0; i < n; ++i)
            if (visit(l.moves[i].mv)) return l.moves[i].mv;
    }
    return 0;
}
