#pragma once
// Parsing a FEN text into the FEN slot of the stored positions.

// Parses `text` (placement, side, castling and en-passant fields; anything
// after them is ignored) into stored_positions[POS_FEN], filling the table
// of stored positions first when that has not happened yet. Returns 0 when
// accepted, -1 when rejected (the slot then holds what was parsed so far).
int fen2pos(const char* text);
