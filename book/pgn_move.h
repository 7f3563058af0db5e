#pragma once
// Reading one move of a PGN game: a word in standard algebraic notation
// turned into the coordinate text the book stores ("Nbd2" -> "b1d2",
// "e8=Q" -> "e7e8Q", "O-O" -> "e1g1"), by finding the moving piece on a
// book position.
//
// Who calls: the PGN importer (book/pgn_import.h), once per word in each of
// its two passes. Main thread only, before the input thread exists.
//
// This is a resolver, not a legality test. The form of the word picks one
// row of a fixed table (the first that matches), the row names the target
// squares' characters and a finder for the candidate origins, and the
// lowest-numbered candidate wins (a8 = 0 .. h1 = 63); only piece moves
// without disambiguation ask whether a candidate is pinned. Two limits
// follow and are kept, because the book built by earlier runs depends on
// them:
//   - a disambiguated piece move ("Nbd2", "R1e2") takes the lowest piece of
//     that kind on the file or rank even when that one is pinned and another
//     piece there is the one that moves;
//   - double disambiguation ("Qh4xe1", "Qh4e1") cannot be read.
// Words whose target is not a file letter and a rank digit, words too short
// for their row, promotions not written with a letter and pawn origins off
// the board are unresolvable before any square is computed.
#include <cstdint>

#include "book/book_position.h"

// Size of the importer's word buffer: 9 characters and the terminating 0.
constexpr int PGN_WORD_SIZE = 10;

// Rewrites the word in place as coordinate text (4 or 5 characters): 0, or
// -1 when the move cannot be resolved (with the row's trace
// "parse_pgn_move() BIND 01a" .. "01h" stamped). Trailing '+' then trailing
// '#' are removed first. The word is NUL-terminated in a buffer of at least
// 6 bytes (the importer's holds PGN_WORD_SIZE).
int parse_pgn_move(const book_position& p, char* word);

// Candidate origins of the side to move (F_stm) for a move to `target`.
uint64_t king_board(const book_position& p, int target);
uint64_t knight_origins(const book_position& p, int target);
// Walking out from the target, the first occupied square of each direction
// when it holds a piece of that class of the side.
uint64_t bishop_origins(const book_position& p, int target);
uint64_t rook_origins(const book_position& p, int target);
uint64_t queen_origins(const book_position& p, int target);
// One rank behind the target when the side's pawn stands there, else two;
// nothing else is tested. Empty when that square is off the board.
uint64_t pawn_push_origin(const book_position& p, int target);
// The squares one rank behind the target and one file to either side;
// nothing is tested.
uint64_t pawn_capture_origins(const book_position& p, int target);

// Nonzero when the side to move's piece on `origin` may not go to `target`
// because it is pinned to its king. A side without a king has no pins.
int is_pinned_origin(const book_position& p, int origin, int target);

// The squares of a file ('a' .. 'h') or a rank ('1' .. '8'); empty for any
// other character.
uint64_t char2mask(char c);
