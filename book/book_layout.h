#pragma once
// The byte layouts of the two book files. Every field is a 32-bit
// little-endian value (two's complement where signed), read and written one
// field at a time through the offsets below, never as a struct dump: a book
// written on one machine must read the same on any other.
//
//   idx: header (16 bytes), then entries (16 bytes each); entry i at
//        IDX_FIRST_OFFSET + 16 * i.
//   dat: records (56 bytes each), no header; record i at 56 * i; record 0 is
//        the start position.
//
// Note the two orders: an index entry starts with the record number, a
// record starts with the key.
#include <cstdint>
#include <cstring>

// ---- idx header ---------------------------------------------------------------
constexpr int IDX_HEADER_SIZE = 16;
constexpr int IDX_HDR_COUNT = 0;          // i32 entries in the file
constexpr int IDX_HDR_FIRST_OFFSET = 4;   // i32 byte offset of entry 0; always 16
constexpr int IDX_HDR_SORTED_BEGIN = 8;   // i32 first entry of the sorted part; always 0
constexpr int IDX_HDR_SORTED_COUNT = 12;  // i32 entries of the sorted part
static_assert(IDX_HDR_SORTED_COUNT + 4 == IDX_HEADER_SIZE, "the header fields fill 16 bytes");

constexpr int32_t IDX_FIRST_OFFSET = 16;

struct idx_header {
    int32_t count;
    int32_t first_offset;
    int32_t sorted_begin;
    int32_t sorted_count;
};

// ---- idx entry ----------------------------------------------------------------
constexpr int IDX_ENTRY_SIZE = 16;
constexpr int IDX_ENT_DAT_INDEX = 0;  // i32 the position's first record
constexpr int IDX_ENT_FLAGS = 4;      // u32 the position's flags word
constexpr int IDX_ENT_KEY_LO = 8;     // u32 low half of the key
constexpr int IDX_ENT_KEY_HI = 12;    // u32 high half of the key
static_assert(IDX_ENT_KEY_HI + 4 == IDX_ENTRY_SIZE, "the entry fields fill 16 bytes");

struct idx_entry {
    int32_t dat_index;
    uint32_t flags;
    uint32_t key_lo;
    uint32_t key_hi;
};
// The sorter reads whole runs of entries into an array of these and decodes
// them in place, so the struct must have exactly the entry's size.
static_assert(sizeof(idx_entry) == IDX_ENTRY_SIZE, "idx_entry has no padding");

// ---- dat record ---------------------------------------------------------------
constexpr int DAT_ENTRY_SIZE = 56;
constexpr int DAT_KEY_LO = 0;        // u32
constexpr int DAT_KEY_HI = 4;        // u32
constexpr int DAT_FLAGS = 8;         // u32
constexpr int DAT_WHITE_WINS = 12;   // i32
constexpr int DAT_BLACK_WINS = 16;   // i32
constexpr int DAT_DRAWS = 20;        // i32
constexpr int DAT_RESERVED = 24;     // i32[3], copied, never interpreted
constexpr int DAT_MOVES = 36;        // char[3][6] move slots
constexpr int DAT_PADDING = 54;      // 2 bytes, 0
constexpr int DAT_RESERVED_COUNT = 3;
constexpr int MOVE_SLOTS = 3;
constexpr int MOVE_SLOT_SIZE = 6;
static_assert(DAT_RESERVED + 4 * DAT_RESERVED_COUNT == DAT_MOVES, "reserved words end where the slots begin");
static_assert(DAT_MOVES + MOVE_SLOTS * MOVE_SLOT_SIZE == DAT_PADDING, "slots end where the padding begins");
static_assert(DAT_PADDING + 2 == DAT_ENTRY_SIZE, "the record fields fill 56 bytes");

// Slot 2 may hold a continuation link: '!', the next record's number as a
// little-endian u32 in bytes 1-4, then 0.
constexpr int LINK_SLOT = 2;
constexpr char LINK_MARK = '!';

struct dat_entry {
    uint32_t key_lo;
    uint32_t key_hi;
    uint32_t flags;
    int32_t white_wins;
    int32_t black_wins;
    int32_t draws;
    int32_t reserved[DAT_RESERVED_COUNT];
    char moves[MOVE_SLOTS][MOVE_SLOT_SIZE];
};

// ---- little-endian fields ----------------------------------------------------
inline uint32_t load_u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t load_i32(const unsigned char* p) {
    return static_cast<int32_t>(load_u32(p));
}
inline void store_u32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
inline void store_i32(unsigned char* p, int32_t v) {
    store_u32(p, static_cast<uint32_t>(v));
}

// ---- whole layouts -------------------------------------------------------------
inline idx_header decode_idx_header(const unsigned char* b) {
    return {load_i32(b + IDX_HDR_COUNT), load_i32(b + IDX_HDR_FIRST_OFFSET), load_i32(b + IDX_HDR_SORTED_BEGIN),
            load_i32(b + IDX_HDR_SORTED_COUNT)};
}
inline void encode_idx_header(const idx_header& h, unsigned char* b) {
    store_i32(b + IDX_HDR_COUNT, h.count);
    store_i32(b + IDX_HDR_FIRST_OFFSET, h.first_offset);
    store_i32(b + IDX_HDR_SORTED_BEGIN, h.sorted_begin);
    store_i32(b + IDX_HDR_SORTED_COUNT, h.sorted_count);
}

inline idx_entry decode_idx_entry(const unsigned char* b) {
    return {load_i32(b + IDX_ENT_DAT_INDEX), load_u32(b + IDX_ENT_FLAGS), load_u32(b + IDX_ENT_KEY_LO),
            load_u32(b + IDX_ENT_KEY_HI)};
}
inline void encode_idx_entry(const idx_entry& e, unsigned char* b) {
    store_i32(b + IDX_ENT_DAT_INDEX, e.dat_index);
    store_u32(b + IDX_ENT_FLAGS, e.flags);
    store_u32(b + IDX_ENT_KEY_LO, e.key_lo);
    store_u32(b + IDX_ENT_KEY_HI, e.key_hi);
}

inline dat_entry decode_dat_entry(const unsigned char* b) {
    dat_entry d;
    d.key_lo = load_u32(b + DAT_KEY_LO);
    d.key_hi = load_u32(b + DAT_KEY_HI);
    d.flags = load_u32(b + DAT_FLAGS);
    d.white_wins = load_i32(b + DAT_WHITE_WINS);
    d.black_wins = load_i32(b + DAT_BLACK_WINS);
    d.draws = load_i32(b + DAT_DRAWS);
    for (int i = 0; i < DAT_RESERVED_COUNT; ++i) d.reserved[i] = load_i32(b + DAT_RESERVED + 4 * i);
    memcpy(d.moves, b + DAT_MOVES, sizeof d.moves);
    return d;
}
inline void encode_dat_entry(const dat_entry& d, unsigned char* b) {
    store_u32(b + DAT_KEY_LO, d.key_lo);
    store_u32(b + DAT_KEY_HI, d.key_hi);
    store_u32(b + DAT_FLAGS, d.flags);
    store_i32(b + DAT_WHITE_WINS, d.white_wins);
    store_i32(b + DAT_BLACK_WINS, d.black_wins);
    store_i32(b + DAT_DRAWS, d.draws);
    for (int i = 0; i < DAT_RESERVED_COUNT; ++i) store_i32(b + DAT_RESERVED + 4 * i, d.reserved[i]);
    memcpy(b + DAT_MOVES, d.moves, sizeof d.moves);
    b[DAT_PADDING] = 0;
    b[DAT_PADDING + 1] = 0;
}

// An all-zero record with the key and flags.
inline dat_entry blank_dat_entry(uint32_t key_lo, uint32_t key_hi, uint32_t flags) {
    dat_entry d;
    memset(&d, 0, sizeof d);
    d.key_lo = key_lo;
    d.key_hi = key_hi;
    d.flags = flags;
    return d;
}
