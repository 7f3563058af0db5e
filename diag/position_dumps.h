#pragma once
// Pictures and texts of a position for a developer at a debugger: a bitboard
// or the position drawn with rank 1 on top and file h on the left, the
// FEN-like placement of `pos`, and the book's compact position on standard
// output. Every text is written into the caller's buffer and cut at its
// size; the sizes below hold the whole text.
//
// Piece letters are the engine's own: K H W G S P (king, queen, rook,
// bishop, knight, pawn) for White, small letters for Black; pos2fen alone
// uses the English K Q R B N P. A set square of a bitboard picture is the
// single byte 0xDB.
// Main thread only; nothing in the engine calls these routines.
#include <cstddef>
#include <cstdint>

struct position;
struct book_position;

// A board picture: 18 lines of 18 characters, 342 characters in all.
constexpr size_t BOARD_TEXT_SIZE = 343;
// The longest placement (64 letters, 7 slashes) and " w - - ".
constexpr size_t FEN_TEXT_SIZE = 79;

// The picture of a bitboard: 0xDB on each set square, a blank elsewhere.
void board2str(uint64_t board, char* out, size_t size);

// The picture of p with piece letters. A square of brd that lies in no piece
// board of its side is a fatal inconsistency: "Fatal error in 'logs'
// (pos2str())" goes to the error log, the book is closed and the process
// ends with code 1.
void pos2str(const position& p, char* out, size_t size);

// The placement of pos from a8 on, then " w - - " or " b - - ".
void pos2fen(char* out, size_t size);

// The book position drawn with ranks labelled 7 (rank 8) down to 0, its
// F_ep square, key and flag bits, on standard output.
void print_book_position(const book_position& p);
