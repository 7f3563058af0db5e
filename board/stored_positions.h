#pragma once
// The table of stored positions: the start position, the test positions and
// the slot that a FEN text fills; and building `pos` from one of them.

#include <cstdint>

// One stored position. The board holds squares a8 .. h1 in square order:
// "PSGWHK" for White's pawn .. king, the same letters in lower case for Black,
// a blank (or any other character) for an empty square.
struct stored_pos {
    char board[65];        // 64 squares and a NUL
    int32_t side;          // side to move: 0 White, 1 Black
    uint32_t last_move;    // move word that led to the position (becomes crntmv[0])
    uint32_t check_word;   // becomes incheck[0]
    uint32_t flags;        // flags word; 0 = castling bits to be derived from the board
    int32_t castling_explicit;  // 1: a FEN castling field gave the rights; never derived
};

constexpr int NUM_STORED_POS = 66;
constexpr int POS_FEN = 26;     // filled by fen2pos
constexpr int POS_START = 27;   // the start position

extern stored_pos stored_positions[NUM_STORED_POS];
extern int32_t positions_ready;

// Fills the table once: returns 0 after filling it, -1 (doing nothing) when
// it is already filled.
int init_positions();

// The record of slot n, or nullptr when n lies outside 0..65: a slot number
// from outside is never used as an index unchecked.
const stored_pos* stored_position(int n);

// Clears `pos` and builds its board state from the record: piece boards and
// king squares, occupancy and rotated boards, keys, ply 1, side to move (also
// root_stm), incheck[0], crntmv[0], flags, material and counters.
void set_position(const stored_pos& rec);

// Turns the placement field of a FEN text (up to the first blank) into a
// stored board. Returns the position of that blank, or nullptr when the
// placement is rejected: an unknown character, the end of the text, a rank
// of more than 8 squares or more than 64 squares in all. Squares left
// unfilled stay blank. `board` must hold 64 characters.
const char* fen_placement_to_board(const char* text, char* board);
