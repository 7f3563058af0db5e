#pragma once
// Check evasions: the moves that answer a check, written into the ply's CP1
// list (and, for under-promotions, CP2) and ordered by their exchange value.
//
// Pinned pieces, king moves onto attacked squares and king moves along the
// line of a sliding checker are left out, so every move is legal as
// generated and the pickers hand them out without a further test.
#include <cstdint>

// Appends the evasions of the side to move to movlist[ply].CP1 at its count.
// Needs btbat[ply] and incheck/coverbrd/bindbrd of the ply (build_btbat and
// check_info); the caller zeroes cp1_next and cp1_cnt first and sets cp_done
// afterwards.
//
// Single check: piece moves onto the check line, king moves, pawn pushes
// (a push onto the last rank as the queen promotion), pawn captures of the
// checker, en passant of a checking pawn that has just moved two squares;
// each scored 64 + its exchange gain in whole pawns (clamped to -63..63, king
// moves 0), CP1 sorted by move word. Double check: king moves only, scores
// 32 (empty square) or 0 (capture), in ascending order of to-square.
//
// Bit 0 of underpromote adds the under-promotions beside every queen
// promotion (the knight into CP1, the rook and bishop into CP2 with MV_BAD,
// as the capture generator files them; the caller zeroes CP2's count too).
// The search passes 0; the root lists pass 1 so that every legal reply can
// be found in them.
void gen_evasions(int32_t underpromote);

// The quiescence search's evasions: gen_evasions without under-promotions.
void gen_qevasions();

// Does side s's king stand safe once its pawn on `from` has taken the pawn
// on `victim` en passant, landing on `to`? Every slider line through the
// king is looked at on the board as it will be, so a capture that would open
// a rank or a diagonal onto the king is never offered as an evasion. Every
// generator of evasions asks it before offering en passant.
bool ep_leaves_king_safe(int s, int from, int victim, int to);
