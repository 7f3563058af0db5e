#pragma once
// The transposition table `ht`: its entry layout, the probe that picks and
// holds a slot for a search node, and the store that fills it.
//
// search_top and search probe once per node (again after an internal
// iterative deepening); the node then stores its result into the slot it got
// or releases it. A slot is held (HT_INUSE) from the probe until then, so a
// node deeper on the same path can neither use nor overwrite it; a node
// stopped by a stop request keeps its mark until age_ht clears every mark
// after the iteration. Game control sizes, clears and ages the table
// (search/hash_tables.h, search/table_upkeep.h). Main thread only.
//
// An entry is 18 bytes, little-endian, at any byte offset: fields are read
// and written through ht_read/ht_write and the accessors below.
#include <cstdint>

#include "platform/packed_fields.h"
#include "search/hash_tables.h"

// ---- entry layout: byte offsets ----
constexpr int HT_KEY_LO = 0;  // u32 low word of hk1
constexpr int HT_KEY_HI = 4;  // u32 high word of hk1
constexpr int HT_CHECK = 8;   // u16 ht_check_word() of the position
constexpr int HT_SCORE = 10;  // i16 the stored bound, side to move's view
constexpr int HT_FLAGS = 12;  // u16 the bits below; 0 = an empty slot
constexpr int HT_MOVE = 14;   // u32 move bits 0-23, IID level 24-26, ply 27-31
static_assert(HT_MOVE + 4 == HT_ENTRY_SIZE, "the fields fill the entry");

// ---- entry flags ----
constexpr uint16_t HT_UPPER = 0x0001;        // the score is an upper bound
constexpr uint16_t HT_LOWER = 0x0002;        // ... a lower bound
constexpr uint16_t HT_EXACT = 0x0004;        // ... exact
constexpr uint16_t HT_NULL_FAILED = 0x0008;  // the node's null move failed: a threat exists
constexpr uint16_t HT_AGE_1 = 0x0010;        // ages set in turn by age_ht: 0x10, 0x30,
constexpr uint16_t HT_AGE_2 = 0x0020;        // 0x70, and the fourth ageing empties
constexpr uint16_t HT_AGE_3 = 0x0040;        // the slot; a store starts afresh
constexpr uint16_t HT_INUSE = 0x0080;        // held by a node on the current path
constexpr uint16_t HT_NODE_KINDS = 0x0F00;   // node_kind of the storing node (NODE_*)
constexpr uint16_t HT_ALL_LOW = 0x1000;      // no move of the storing node raised alpha

// ---- move word fields ----
constexpr uint32_t HT_MOVE_BITS = 0xFFFFFF;  // the move with its ordering bits, no score
constexpr int HT_IID_SHIFT = 24;             // 3 bits: iid_counter when stored
constexpr int HT_PLY_SHIFT = 27;             // 5 bits: min(ply, 31) when stored

// ---- probe result bits (not the decision table's) ----
constexpr int HTR_MOVE = 0x01;         // the slot's move may be tried as the hash move
constexpr int HTR_STORE = 0x02;        // the node may overwrite the slot; else it only releases it
constexpr int HTR_SCORE = 0x04;        // the stored score may cut off or change the window
constexpr int HTR_NULL_FAILED = 0x08;  // added by the node: its null move failed
constexpr int HTR_HELD = 0x10;         // the slot was marked HT_INUSE for this node
constexpr int HTR_NARROW = 0x20;       // the window may be narrowed around the stored score
constexpr int HTR_PV_ROW = 0x40;       // a hash cutoff writes the pv row {move, PV_HT, 0}
constexpr int HTR_ALL_LOW = 0x80;      // the slot has HT_ALL_LOW; at store time: nothing raised alpha

// A probe looks at four consecutive slots from hk2 mod ht_entries.
constexpr int HT_BUCKET = 4;

// The slots a probe can reach: ht_entries and the three behind the last
// index. Clearing and ageing must cover all of them, or a mark left in a
// trailing slot would block its bucket for good.
inline int ht_slots() { return ht_entries + HT_BUCKET - 1; }

// Nesting depth of the running internal iterative deepening searches (0
// outside them); the search raises and lowers it around each one.
extern int iid_counter;

// The replacement and usability rules, indexed by the relation between slot
// and node (see ht_probe); read-only.
extern const uint8_t ht_decision[128];

// One entry as plain values.
struct ht_entry {
    uint32_t key_lo;
    uint32_t key_hi;
    uint16_t check;
    int16_t score;
    uint16_t flags;
    uint32_t move;
};

inline unsigned char* ht_slot(uint32_t index) {
    return ht + static_cast<size_t>(index) * HT_ENTRY_SIZE;
}

inline ht_entry ht_read(const unsigned char* slot) {
    ht_entry e;
    e.key_lo = load_u32(slot + HT_KEY_LO);
    e.key_hi = load_u32(slot + HT_KEY_HI);
    e.check = load_u16(slot + HT_CHECK);
    e.score = static_cast<int16_t>(load_u16(slot + HT_SCORE));
    e.flags = load_u16(slot + HT_FLAGS);
    e.move = load_u32(slot + HT_MOVE);
    return e;
}

inline void ht_write(unsigned char* slot, const ht_entry& e) {
    store_u32(slot + HT_KEY_LO, e.key_lo);
    store_u32(slot + HT_KEY_HI, e.key_hi);
    store_u16(slot + HT_CHECK, e.check);
    store_u16(slot + HT_SCORE, static_cast<uint16_t>(e.score));
    store_u16(slot + HT_FLAGS, e.flags);
    store_u32(slot + HT_MOVE, e.move);
}

inline uint16_t ht_flags(const unsigned char* slot) { return load_u16(slot + HT_FLAGS); }
inline void ht_set_flags(unsigned char* slot, uint16_t flags) { store_u16(slot + HT_FLAGS, flags); }

// The slot's move without its IID level and ply: the hash move.
inline uint32_t ht_hash_move(const unsigned char* slot) {
    return load_u32(slot + HT_MOVE) & HT_MOVE_BITS;
}
inline int ht_stored_iid(uint32_t move) { return static_cast<int>((move >> HT_IID_SHIFT) & 7); }
inline int ht_stored_ply(uint32_t move) { return static_cast<int>(move >> HT_PLY_SHIFT); }

// The 14-bit check word of pos: the side to move in bit 0, the flag bits
// 1-13 (castling history, F_Pawn2, F_capt, F_null). So a position is the
// same entry only with the same side to move and last-move flags.
uint16_t ht_check_word();

// Whether the slot holds pos: both key halves and the check word agree.
bool ht_holds_position(const unsigned char* slot);

// Writes the level of a finished IID search into bits 24-26 of the slot's
// move word.
void ht_set_iid_level(unsigned char* slot, int level);

// Picks the slot for a node of `node_kind` at pos.ply (ht_entry_ptr[ply]
// follows the scan) and returns it with the HTR_* bits in `result`:
// a slot already held returns at once with result 0; an empty one is held
// and returned with HTR_STORE | HTR_HELD; a matching one, or else the
// fourth slot, is held and judged by ht_decision. Counts ht_probes and the
// mismatches at the first three slots.
unsigned char* ht_probe(int node_kind, int& result);

// Stores the node's result when `result` has HTR_STORE, else releases the
// slot. The flags word is written whole, so the age and HT_INUSE go; the
// bound is judged against the window (alpha, beta) the node was called with.
void ht_store(unsigned char* entry, int node_kind, int score, int result, uint32_t move,
              int alpha, int beta);

// Clears HT_INUSE when `result` has HTR_HELD (a node that ends without
// storing).
void ht_release(unsigned char* entry, int result);

// Zeroes the whole slot when `result` has HTR_STORE, else releases it.
void ht_clear_entry(int result, unsigned char* entry);

// The number of slots marked HT_INUSE: 0 after a finished iteration, since
// every node stores into or releases the slot it held.
int ht_held_slots();
