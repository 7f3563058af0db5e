#pragma once
// The book's own compact position and its move maker.
//
// The book does not use `pos`: it follows games on a book_position, reached
// from the start position through make_move on coordinate texts ("e2e4",
// "e7e8Q", castling as the king's move "e1g1"). The key and flags made here
// are what the book files store, so every rule below is part of the file
// format, the irregular ones included:
//   - after a promotion the key holds the promoted piece's term at the
//     from-square and no term at the to-square;
//   - after White's en-passant capture the capturing pawn's term stays at its
//     from-square; after Black's, two White-knight terms (to and from) are
//     XORed in.
// So the key equals compute_hashkey (and the engine's hk1) only along games
// without promotions and en-passant captures.
//
// make_move tests no legality: callers hand it moves of games that were
// played (the probe), stored book moves and PGN moves the importer resolved.
// Main thread only.
#include <cstdint>

struct position;

// Flags word: side to move, the castling history bits of the engine's flags
// word (F_Ke1 .. B_000, board/position.h), and the en-passant square.
constexpr uint32_t F_stm = 0x1;              // Black to move
constexpr uint32_t F_CASTLING_BITS = 0x7FE;  // F_Ke1 .. B_000
constexpr int F_EP_SHIFT = 26;
constexpr uint32_t F_ep = 0xFC000000u;       // square of the pawn that has just double-stepped, else 0

inline int book_ep_square(uint32_t flags) { return static_cast<int>(flags >> F_EP_SHIFT); }

struct book_position {
    uint64_t key;           // XOR of zobrist[colour][class][square] over the pieces
    uint64_t boards[2][6];  // [White, Black][king, queen, rook, bishop, knight, pawn]
    uint32_t flags;
};

// Board slot of a piece class (P 0 .. K 5) within a colour: K Q R B N P.
inline constexpr int book_board(int cls) { return 5 - cls; }

// The start position, flags 0, key from scratch.
void set_start_position(book_position& p);
// key from the twelve boards.
void compute_hashkey(book_position& p);

// Makes a coordinate move. 0, or negative after a failure: text errors and a
// missing piece (-1, traces "make_move() 01" to "05") leave the record
// unchanged; a failed key update (a captured king or empty square, an unknown
// promotion letter) restores the record whole, writes "make_move() 50" and
// returns the sum of the key routines' results.
int make_move(book_position& p, const char* text);

// The engine's position into a book position: key hk1, the boards, F_stm
// and the castling history; never F_ep. Only adds bits to flags (the caller
// passes flags 0). nullptr fails with "pos2pos() 01".
int pos2pos(book_position& p, const position* engine);

// Promotion letters (English or Polish, either case) to a piece class; -1
// with "c2fig() 01" for any other letter.
int c2fig(char letter);

// The key steps of make_move, by the side to move (F_stm).
void update_move_hashkey(book_position& p, int cls, int from, int to);
// Removes the term of the opponent's piece on sq (pawn, knight, bishop, rook,
// queen tried in turn); a king or an empty square fails (-1, trace 01 with
// White to move, 02 with Black).
int update_cap_hashkey(book_position& p, int sq);
// Replaces the mover's pawn term at sq by the letter's piece term.
int update_promotion_hashkey(book_position& p, int sq, char letter);

// Board edits: set a piece (classes outside 0..5 change nothing), clear a
// square in all twelve boards.
void set_piece_bit(book_position& p, int colour, int cls, int sq);
void clear_square(book_position& p, int sq);

// The lowest set square of b, which is cleared in b; 0 for an empty board.
int pop_lowest_bit(uint64_t& b);
