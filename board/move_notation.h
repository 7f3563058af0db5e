#pragma once
// Move words as text. move2coord gives the protocol's coordinate notation
// ("e2e4", "g7h8n", "e1g1"): every move sent to the interface, looked up
// among the root moves, or exchanged with the book. move2str gives the
// engine's own long notation with piece letters (S G W H K, none for a pawn;
// "-" for a move, ":" for a capture, a promotion letter after the squares),
// padded to 8 characters, for thinking lines, iteration reports and the flow
// log; move2str_num numbers it for the root move list of a report.
//
// Pure functions of the move word writing into the caller's buffer, never
// past `size` (a text that does not fit is cut): the input thread and the
// main thread both call them, each with its own buffer.
#include <cstddef>
#include <cstdint>

// Room for every text of the three routines (the longest, a numbered entry,
// is 17 characters while the counter and kind stay below 100).
constexpr size_t MOVE_TEXT_SIZE = 32;

// From-square, to-square and the promotion letter (q r b n); the castling
// texts follow from the kind and the Black bit alone; "0000" for kind 0 and
// kinds 60-63. Returns buf.
char* move2coord(uint32_t move, char* buf, size_t size);

// The long notation: 8 characters ("Sg1-f3  ", " e4:d5  ", " e7-e8H ",
// "0 - 0   ", "  BRAK  " for kind 0), or "NULL MOVE", or the principal
// variation's end codes "HT", "NM", "RP", "BT0", "BT1", "BT2", "??".
// Returns the length of the text written plus 1.
int move2str(uint32_t move, char* buf, size_t size);

// Raises *counter by one, then writes "%2u(%2u) " with the new counter and
// the move's kind, followed by the move2str text.
void move2str_num(uint32_t move, char* buf, size_t size, unsigned* counter);
