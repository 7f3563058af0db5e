#pragma once
// King safety and the castling terms that evaluate adds before its second
// lazy exit. eval_king_safety also leaves the danger indices of both kings in
// pos.eval_kings for the king attack. Main thread only; centipawns from
// White's view.
//
// "At the root" means the flags word saved in undo_stack[1] (the root's,
// whatever has been made since); "now" means pos.flags. The side the engine
// plays (pos.root_stm) pays more for castling rights lost inside the search
// than its opponent does.

// Castling and development of White, then of Black: undeveloped minor pieces
// once the queen has moved, blocked centre pawns, and the castling rights
// kept or lost. Each adds nothing once its side has castled.
int eval_development_white();
int eval_development_black();

// The castling term of a side whose rights were lost below the root while
// the engine plays Black, from the development value R and q = 2 with an
// enemy queen on the board, else 1: R - 20 q - 24 for White, R + 40 q + 24
// for Black. Used while the side has not castled.
int eval_castling_white(int R, int q);
int eval_castling_black(int R, int q);

// The kings' shelter and open files through the king-danger curves, with a
// share of the king tables in the middlegame. Writes both danger indices of
// pos.eval_kings and moves a king_sq there from the a- to the b-file and
// from the h- to the g-file when the king is castled or has moved (its
// distances count from there; where it stands is still pos.ksq). Reads the
// pawn-hash entry at pos.pht_slot. Outside the endgame only.
int eval_king_safety();
