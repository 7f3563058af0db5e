#pragma once
// The search's glue to the endgame tablebase kit (platform/tb_kit.h): it
// builds the piece lists the kit reads, finds the material class and the
// side to move in the table's terms, hands the kit the en-passant square,
// and turns the kit's distances into search scores.
//
// Callers: search probes at every node through egtb_probe_search (forced 0:
// only after a capture), search_top at ply 3 in exact mode (forced 1,
// egtb_exact_mode set around the call); the evaluation's pawn-ending term
// reaches egtb_probe_kp through eval/egtb_eval.h, where egtb_init (game/)
// plugs it in. Main thread only; the stop flags are read, never written.
//
// Outside exact mode a table's distance is not trusted alone: the
// verification search (search/egtb_verify.h) measures the position first
// and the distance moves its value up or down.
//
// Two pairs of piece lists exist: the board lists (tb_lists_board, for
// egtb_probe) and the king-and-pawn lists (tb_lists_kp, for the
// evaluation's probes). The evaluation may probe during the verification
// search that egtb_probe_search runs between egtb_probe's mode 0 and mode 1,
// so egtb_probe_kp keeps its class, side and invert flag to itself.

#include <cstdint>

// 1 while search_top's own probe runs: a table's distance alone gives the
// score, without the verification search.
extern int egtb_exact_mode;

// The largest number of men (kings included) of the tables found, at most
// what the piece lists hold (EGTB_LIST_MEN); set once by egtb_init.
extern int egtb_max_men;

// The men a probe's lists may hold, kings included.
constexpr int EGTB_LIST_MEN = 6;

// Pieces of each type, kings not counted: White's pawns, knights, bishops,
// rooks, queens, then Black's; the kit's class lookup reads it.
extern int egtb_counts[10];

// A piece list: the king, every piece of one colour, the end mark -1.
constexpr int EGTB_LIST_SIZE = 1 + 15 + 1;

// The board lists of pos by colour, built by tb_lists_board.
extern int32_t tb_piece_list[2][EGTB_LIST_SIZE];

// 1 with a score in `score` (side to move's view) when the tables settle the
// node, else 0 (`score` then means nothing). `forced` 1 probes whatever the
// last move was; alpha and beta are the node's window, which the
// verification search widens. Counts egtb_tries, egtb_probes, egtb_exact
// and egtb_search (search/search_stats.h).
int egtb_probe_search(int& score, int forced, int alpha, int beta);

// Mode 0 (EGTB_EXAMINE): examines pos and remembers the probe state;
// -1 when a table is available, 0 when not. Mode 1 (EGTB_LOOKUP): probes
// with the state mode 0 remembered (a mode 0 call for the same position must
// come just before, with no other mode 0 call between): 1 with the signed
// distance in `distance` (d > 0: the side to move mates with its d-th move;
// d < 0: the opponent mates with its (-d - 1)-th move; 0: a draw), 0 when
// the kit has no value.
constexpr int EGTB_EXAMINE = 0;
constexpr int EGTB_LOOKUP = 1;
int egtb_probe(int& distance, int mode);

// The king-and-pawn probe of the evaluation: the position of these kings
// and pawns (bitboards, engine squares), `side` to move, no en-passant
// square. As mode 1: 1 with the signed distance in *result, 0 when there is
// no table or value.
int egtb_probe_kp(int* result, int side, uint64_t white_king, uint64_t black_king,
                  uint64_t white_pawns, uint64_t black_pawns);

// The board lists and egtb_counts from pos.
void tb_lists_board();

// The king-and-pawn lists of four bitboards into `lists` (White's, then
// Black's) and their counts (knights to queens 0).
void tb_lists_kp(int32_t (&lists)[2][EGTB_LIST_SIZE], int (&counts)[10], uint64_t white_king,
                 uint64_t black_king, uint64_t white_pawns, uint64_t black_pawns);

// The kit's accessors (registered by egtb_init). tb_take_piece answers the
// square of the first entry left of the type (1 pawn .. 5 queen) and clears
// it, 0 when none is left before the end mark; tb_take_king answers the
// king's square and clears entry 0.
int tb_take_piece(int32_t* list, int type);
int tb_take_king(int32_t* list);

int int_abs(int x);

// The scores of a table's distance d at ply: exact mode's (by distance
// alone), and the verified one (the verification value v moved by the
// distance; a draw pulls v toward 0).
int egtb_exact_score(int d, int ply);
int egtb_verified_score(int v, int d, int ply);
