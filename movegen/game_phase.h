#pragma once
// Game phase of the position at the current ply: exactly one of F_opening,
// F_middlegame, F_endgame is left set in pos.flags.

// Decides the phase from the side to move's development, the piece material
// of both sides and the phase two plies back (a search line never returns to
// an earlier phase). Every other bit of flags is kept.
void set_game_phase();
