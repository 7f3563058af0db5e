#pragma once
// The table generator's own small board and move rules, independent of the
// engine's generators so that the engine's tests can check the tables
// against them. Squares a1 = 0 .. h8 = 63; colour 0 (White) moves up the
// board. No castling; en passant only where the caller asks for it.
#include <cstdint>

#include "platform/tb_kit.h"

constexpr int GEN_PAWN = 1, GEN_KNIGHT = 2, GEN_BISHOP = 3, GEN_ROOK = 4, GEN_QUEEN = 5, GEN_KING = 6;

struct gen_man {
    int type;    // GEN_PAWN .. GEN_KING
    int colour;  // 0 White, 1 Black
    int sq;
};

struct gen_pos {
    int men;
    int stm;
    gen_man man[TB_MAX_MEN];
};

// What a move did, for the caller's look-up of the child.
enum gen_move_kind {
    GEN_QUIET,        // same men, same types: the child stays in the class
    GEN_DOUBLE_PUSH,  // a quiet pawn double step (child in the class)
    GEN_CAPTURE,      // a man taken (promotion included)
    GEN_PROMOTION,    // a quiet promotion
};

uint64_t gen_occupied(const gen_pos& p);

// Is sq attacked by a man of colour `by`?
bool gen_attacked(const gen_pos& p, uint64_t occupied, int sq, int by);

// The square of colour c's king.
int gen_king_sq(const gen_pos& p, int c);

// Legal as a stored position: men on distinct squares, kings not adjacent,
// the side not to move not in check, pawns off the first and last ranks.
bool gen_is_legal(const gen_pos& p);

// Is the side to move in check?
bool gen_in_check(const gen_pos& p);

// Geometry tables (built on first use).
struct gen_geometry {
    uint64_t king[64];
    uint64_t knight[64];
    uint64_t pawn_attack[2][64];  // squares a pawn of the colour attacks
    int ray_step[8];              // N S E W NE NW SE SW as square steps
    int ray_len[8][64];           // squares to the edge along each ray
};
const gen_geometry& gen_geo();

// The squares a king, knight, bishop, rook or queen on sq reaches over the
// occupied squares (the first occupied square of each line included).
uint64_t gen_reach(int type, int sq, uint64_t occupied);

// Calls visit(child, kind, moved) for every legal move of the side to move
// (the child with the other side to move; moved = the child's index of the
// man that moved), in a fixed order, until visit answers false. Answers
// false when stopped early. Quiet moves keep the men in the parent's order
// (so a class's slot order stays intact); captures drop the taken man;
// promotions change the pawn's type (all four pieces).
template <typename F>
bool gen_for_each_move(const gen_pos& p, F&& visit);

// Calls visit(pred) for every position that a quiet, non-promotion move of
// the side not to move could have come from (a superset: predecessors are
// not tested for legality); pred has that side to move.
template <typename F>
void gen_for_each_unmove(const gen_pos& p, F&& visit);

// After a pawn double step in p (made by the side not to move with its man
// `pushed`), calls visit(child) for every legal en-passant capture of the
// side to move.
template <typename F>
void gen_for_each_en_passant(const gen_pos& p, int pushed, F&& visit);

#include "platform/tbgen/gen_moves.h"
