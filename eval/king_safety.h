#pragma once
// King safety and the castling terms that evaluate adds before its second
// lazy exit. eval_king_safety also leaves the danger indices of both kings in
// pos.eval_kings for the king attack. Main thread only; centipawns from
// White's view.

// Castling and development of White, then of Black; each adds nothing once
// its side has castled.
int eval_development_white();
int eval_development_black();

// The kings' shelter and open files through the king-danger curves, with a
// share of the king tables. Outside the endgame only.
int eval_king_safety();
