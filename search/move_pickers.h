#pragma once
// The staged move pickers: they hand out the moves of a node one at a time
// and generate each list only when its stage is reached, so that a cutoff by
// the hash move or a capture costs no quiet-move generation.
//
//   next_move      search's nodes: null move, hash move, good captures,
//                  three killers, quiet moves (sorted lazily), losing captures
//   next_move_top  search_top's nodes and the root queue: the same, with the
//                  quiet moves presorted, losing captures interleaved among
//                  them, and at ply 1 the moves that cost most in the last
//                  iteration first
//   next_qmove     Quiescence: captures (and a few checks) screened by their
//                  exchange and sorted; in check the evasions
// In check next_move and next_move_top hand out the hash move and the
// evasions. Each returns the next move word, or 0 when the node has none
// left. `ml` is movlist[ply] of the node at pos.ply; the picker records in
// it where it stands (`stage`) and which list the last move came from
// (`last_stage`: STAGE_START for the null move, then STAGE_HASH, STAGE_CP1,
// STAGE_KILLERS, STAGE_QUIETS, STAGE_CP2, STAGE_EVASIONS; STAGE_NONE after
// the end), which the search's pruning reads.
//
// The node sets up before the first call: btbat[ply] built and check_info
// run at the ply; the search fields of `ml` reset (reset_search_fields) and
// node_alpha, node_beta, depth_left and futility_node given; killer_copy the
// ply's killers and killer_idx the most recent one's slot; moved_masks[ply +
// 1] updated.
// Quiescence sets up its own nodes. Main thread only.
#include <cstdint>

#include "movegen/attack_record.h"
#include "movegen/movlist.h"

// `result` is the node's probe result (HTR_*): with HTR_MOVE the move in the
// slot ht_entry_ptr[ply] is tried as the hash move, and the slot's bound
// may decide the null-move offer. `enemy_king` is the node's record of the
// enemy king's check squares; the quiet stage fills it when it is not valid.
//
// With `deficit_passed`, the quiet stage of a node in the material-deficit
// mode (ml.futility_node), whose filter keeps only quiet moves that give
// direct check, passes over the whole list at once when none of them does:
// it adds to *deficit_passed the number of moves it would have handed out
// (those not handed out before and legal), hands out none of them and goes
// on to the losing captures. The caller counts them as moves the filter
// pruned, in the order of the list: before the move this call returns.
uint32_t next_move(movlist_t& ml, int result, trgtk_t& enemy_king, int32_t* deficit_passed = nullptr);

// The quiet moves a deficit node's quiet stage passed over, for a node that
// searches them after all once its picker has ended: the next one from
// `cursor` on (0 at the first call), in the order the stage would have
// handed them out, or 0 after the last. Reads only the node's own lists, so
// the moves of its children in between do not disturb it.
uint32_t next_passed_quiet(movlist_t& ml, int32_t& cursor);

// Returns 0 at once, at the end, while ctl_stopnow is set. Moves taken by
// effort at ply 1 may repeat a move handed out earlier (the root queue
// drops repeats) and are handed out without a legality test: they come from
// the same root's list of the previous iteration.
uint32_t next_move_top(movlist_t& ml, int result);

// Quiescence's picker, with in_check the node's check state; generates on
// the first call at the node (cp_done 0) and never hands out an
// under-promotion.
uint32_t next_qmove(trgtk_t& enemy_king, movlist_t& ml, int in_check);

// A new node of `node_kind` in `ml`: stage STAGE_START, last_stage
// STAGE_NONE, threats_done, full_eval, cp_done, ncp_done, hash_move,
// killer_tried and futility_node 0, static_eval EVAL_NONE.
void reset_search_fields(movlist_t& ml, int node_kind);

// Clear (both words) the first entry of NCP or CP2 from the list's cursor on
// that is the same move (bits 0-18) as `move`, so it is never handed out.
void ncp_remove(uint32_t move, movlist_t& ml);
void cp2_remove(uint32_t move, movlist_t& ml);
