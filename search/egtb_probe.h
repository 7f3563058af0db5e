#pragma once
// The search's tablebase probe: the nodes ask it first thing whether the
// tables settle the position on the board, and take the score it gives.
// search probes at every node (forced 0: only after a capture), search_top
// at ply 3 in exact mode (forced 1, egtb_exact_mode set around the call).
// Main thread only.
//
// Until the tablebase glue is built here, tablebases are off: the probe
// answers 0 for every position, as it does when no tables were found.

// 1 while search_top's own probe runs: a table's distance alone gives the
// score, without the verification search.
extern int egtb_exact_mode;

// 1 with a score in `score` (side to move's view) when the tables settle the
// node, else 0 (`score` then means nothing). `forced` 1 probes whatever the
// last move was; alpha and beta are the node's window, which the
// verification search widens.
int egtb_probe_search(int& score, int forced, int alpha, int beta);
