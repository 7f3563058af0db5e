#pragma once
// Between searches: ageing the transposition table, re-marking aux_table,
// shifting and clearing killers, and the whole-table clears. The per-move
// driver ages after every iteration (age_history, age_ht, stale_aux_table,
// clear_killers) and shifts the killers before pondering or waiting; game
// control clears whole tables for a new game, a taken-back move, an edited
// position, a missed reply and after its own move. Main thread only, never
// while a search runs.

// Clears HT_INUSE in every slot and moves each entry one age on; an entry no
// store has renewed for four agings is emptied. Counts the slots by age into
// ht_empty, ht_current, ht_old, ht_older, ht_oldest, then sets pht_usage to
// the number of used pht entries.
void age_ht();

// Re-marks every aux_table entry: the word at bytes 14-15 loses bit 0 and
// gains bit 1; the word at bytes 12-13 becomes 0x8300 with its own bit 0.
void stale_aux_table();

// Clears the killers and killer slots of plies 2 to 47; plies 0 and 1 keep
// theirs.
void clear_killers();

// Moves the killers two plies towards the root (ply p takes ply p + 2's, for
// p = 1 to 45, in rising order), for the search that starts one full move
// later; plies 46 and 47 and every killer slot stay.
void shift_killers();

// ---- whole tables ----
void clear_ht();           // every slot a probe can reach
void clear_aux_table();
void clear_history();
void clear_all_killers();  // the killers and slots of every ply
