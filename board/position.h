#pragma once
// The position record: one global instance, `pos`, holding the position being
// searched (the root position with the moves made down to the current ply),
// followed by the per-ply records of move generation and search, the undo
// stack and the repetition table. It is plain data: set-up clears it whole
// with one memset and game control copies parts of it.

#include <cstdint>

#include "board/rep_table.h"
#include "board/undo.h"
#include "eval/eval_scratch.h"
#include "movegen/attack_record.h"
#include "movegen/movlist.h"
#include "search/ply_records.h"

constexpr int MAX_PLY = 48;  // entries of every per-ply array (plies 0..47)

// ---- Flags word ----------------------------------------------------------------
constexpr uint32_t F_Ke1 = 0x2;      // White king has left e1 / is not on e1
constexpr uint32_t F_Ke8 = 0x4;      // Black king has left e8
constexpr uint32_t F_Wa1 = 0x8;      // a1 rook moved, captured or absent
constexpr uint32_t F_Wa8 = 0x10;     // a8 rook
constexpr uint32_t F_Wh1 = 0x20;     // h1 rook
constexpr uint32_t F_Wh8 = 0x40;     // h8 rook
constexpr uint32_t W_00 = 0x80;      // White has castled king side
constexpr uint32_t B_00 = 0x100;
constexpr uint32_t W_000 = 0x200;
constexpr uint32_t B_000 = 0x400;
constexpr uint32_t F_Pawn2 = 0x800;  // last move was a pawn double step
constexpr uint32_t F_capt = 0x1000;  // last move was a capture
constexpr uint32_t F_null = 0x2000;  // a null move on the path, not yet cleared
constexpr uint32_t F_opening = 0x4000;
constexpr uint32_t F_middlegame = 0x8000;
constexpr uint32_t F_endgame = 0x10000;
constexpr uint32_t F_rep = 0x100000; // the position repeats

constexpr uint32_t F_CASTLE_HISTORY = 0x7E;  // the six king/rook bits
constexpr uint32_t F_PHASE = F_opening | F_middlegame | F_endgame;

// Board orders. Three orders of the six piece kinds exist and must never be
// mapped onto each other by index:
//   piece_class      P S G W H K   (0..5; class numbers everywhere)
//   position boards  K H W G S P   (brdK .. brdP below)
//   edit board       Q R B N P K   (edited positions)
// class_boards() is the one mapping from a class number to the pos board.

struct position {
    // ---- board state ----
    uint64_t hk1;              // Zobrist key over the pieces
    uint32_t hk2;              // second key (hash tables, repetitions)
    uint32_t phk;              // pawn key
    int32_t material;          // White minus Black, kings excluded
    int32_t ply;               // 1 at the root
    int32_t stm;               // side to move
    uint32_t flags;
    unsigned char* pht_slot;   // pawn-hash entry of the current evaluation
    int32_t root_stm;          // side to move at the root
    int32_t ksq[2];            // king squares
    uint16_t fifty;            // halfmove counter
    int32_t below_root_visited;
    uint64_t brdK[2];          // kings
    uint64_t brdH[2];          // queens
    uint64_t brdW[2];          // rooks
    uint64_t brdG[2];          // bishops
    uint64_t brdS[2];          // knights
    uint64_t brdP[2];          // pawns
    uint64_t brdBC[2];         // all pieces of each side
    uint64_t brd;              // all occupied squares
    uint64_t brd45r;           // brd through rot45r_map
    uint64_t brd45l;           // brd through rot45l_map
    uint64_t brd90l;           // brd through rot90_map
    int32_t root_material;
    // the eight material counters, in this order (copied as one block)
    int32_t pcmat_b;
    int32_t pcmat_w;
    int32_t pawnmat_b;
    int32_t pawnmat_w;
    int32_t minors_w;
    int32_t minors_b;
    int32_t heavies_w;
    int32_t heavies_b;
    uint32_t crntmv[MAX_PLY];  // move made at each ply; [0] led to the root

    // ---- per-ply records ----
    int32_t move_see[MAX_PLY];
    uint8_t node_type[MAX_PLY];          // 0 search_top, 1 search, 2 Quiescence
    uint32_t incheck[MAX_PLY + 1];       // check word
    uint64_t coverbrd[MAX_PLY];          // evasion mask
    uint64_t bindbrd[MAX_PLY];           // pinned pieces
    int32_t moves_searched[MAX_PLY];
    int32_t reduction[MAX_PLY];          // in 1/128 ply
    unsigned char* ht_entry_ptr[MAX_PLY];
    attack_summary_t attack_summary[MAX_PLY];
    moved_masks_t moved_masks[MAX_PLY + 1];  // read at ply + 1 up to ply 47
    movlist_t movlist[MAX_PLY];
    btbat_t btbat[MAX_PLY];
    trgtk_t TrgtK[MAX_PLY];
    eval_kings_t eval_kings;
    undo undo_stack[MAX_PLY];
    rep_table_t rep_table;
};

extern position pos;

// Piece boards [WHT, BLK] of a piece class (P 0 .. K 5).
inline uint64_t* class_boards(position& p, int cls) {
    switch (cls) {
        case 0: return p.brdP;
        case 1: return p.brdS;
        case 2: return p.brdG;
        case 3: return p.brdW;
        case 4: return p.brdH;
        default: return p.brdK;
    }
}
inline const uint64_t* class_boards(const position& p, int cls) {
    return class_boards(const_cast<position&>(p), cls);
}

// Clears the whole record (every field and array zero).
void clear_position(position& p);

// From-scratch computations; used only when a position is set up.
void calc_hk1(position& p);
void calc_hk2(position& p);
void calc_phk(position& p);
uint64_t make_brd45r(uint64_t occupancy);
uint64_t make_brd45l(uint64_t occupancy);
uint64_t make_brd90l(uint64_t occupancy);
// brdBC and brd from the twelve piece boards.
void calc_occupancy(position& p);
// material and the eight counters from the piece boards.
void calc_material(position& p);
// The full rebuild of the derived board state, in its fixed order: brdBC and
// brd, brd45r, brd45l, brd90l, hk1, hk2, phk, material and counters.
void rebuild_board_state(position& p);
