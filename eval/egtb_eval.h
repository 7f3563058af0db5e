#pragma once
// The evaluation's door to the endgame tablebases. The pawn-ending term asks
// about a position of the two kings and one pawn of each side; the tablebase
// glue of the search layer owns the real probe (egtb_probe_kp,
// search/egtb_probe.h), which egtb_init (game/egtb_init.h) plugs in here once
// the tables are on, since the evaluation cannot reach up into the search.
// Until something is plugged in, a probe finds nothing and play runs as with
// tablebases off. Tests plug in a fake.
//
// Main thread only; egtb_enabled is written at start-up (and by tests) and
// only read afterwards.

#include <cstdint>

// 1 when the tablebases are initialised and their cache accepted; every
// unforced probe needs it.
extern int egtb_enabled;

// A king-and-pawn probe: kings and pawns as bitboards, `side` to move, no
// en-passant square. Returns 1 with the signed distance in *result
// (positive: the side to move wins; negative: it loses; 0: a draw), 0 when
// the tables hold no value for the position.
typedef int (*egtb_kp_probe_fn)(int* result, int side, uint64_t white_king, uint64_t black_king,
                                uint64_t white_pawns, uint64_t black_pawns);

// Installs the probe behind egtb_probe_eval; nullptr removes it.
void set_egtb_kp_probe(egtb_kp_probe_fn probe);

// The evaluation's probe: when force is not 0 or egtb_enabled is 1, the
// answer of the installed king-and-pawn probe (0 when none is installed);
// otherwise 0 without asking.
int egtb_probe_eval(int* result, int side, uint64_t white_king, uint64_t black_king, uint64_t white_pawns,
                    uint64_t black_pawns, int force);
