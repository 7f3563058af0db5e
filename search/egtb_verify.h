#pragma once
// The tablebase verification search: a small full-width alpha-beta search
// of its own, with its own quiescence, that measures the position with the
// ordinary evaluation before a table's distance adjusts the value. It uses
// its own generators (search/egtb_movegen.h) and neither the transposition
// table, killers, history, extensions nor the principal-variation table,
// and it never probes the tables.
//
// Called by the tablebase probe with the position on the board at the
// probing node's ply; needs ply_limit set for the iteration and the
// evaluation's tables. Each node rebuilds its ply's attack record and check
// information itself, so nothing carries over from other searches at the
// same plies; its lists live in the ply's NCP area. Main thread only; the
// clock poll may run the input poll nested inside.
//
// Scores are from the side to move's view, fail-hard within alpha..beta: a
// mated side scores 2 x ply - 32000. A stop (ctl_stopnow or
// ctl_time_elapsed) makes every node return 32767 at once, which travels up
// unchanged.

#include "search/search_control.h"

// Stopped search: every node returns this at once.
constexpr int EGTB_STOPPED = SEARCH_STOPPED;

// Fail-hard alpha-beta value of the position, `depth` more full-width plies
// (depth 0 still searches every move), then egtb_quiesce. Counts mid-nodes.
int egtb_verify_search(int alpha, int beta, int depth);

// The captures-only search below it: stand-pat from evaluate, captures
// limited by what the last move took or by how far the static value lies
// below alpha, doubtful captures tested by exchange, evasions in check.
// Counts qsce-nodes.
int egtb_quiesce(int alpha, int beta);
