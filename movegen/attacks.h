#pragma once
// The attack picture of the position at the current ply: the attack record
// btbat[ply], the check-square records (TrgtK) and the check information
// (incheck, coverbrd, bindbrd). All of it lives in `pos`; nothing here is
// kept in step by make and unmake, each ply builds its own on demand.

#include <cstdint>

#include "board/position.h"
#include "board/tables.h"
#include "movegen/attack_record.h"

// One piece class of one side in an attack record: how many, their squares,
// their attack sets (in the order of the squares) and the union of those.
struct class_list {
    int count;
    const uint8_t* fld;
    const uint64_t* atk;
    uint64_t all;
};

// The side's knights, bishops, rooks or queens in `bt`; any other class
// gives an empty list without arrays.
inline class_list class_list_of(const btbat_t& bt, int side, int cls) {
    switch (cls) {
        case KNIGHT: return {bt.cntS[side], bt.fldS[side], bt.atkS[side], bt.atkSall[side]};
        case BISHOP: return {bt.cntG[side], bt.fldG[side], bt.atkG[side], bt.atkGall[side]};
        case ROOK: return {bt.cntW[side], bt.fldW[side], bt.atkW[side], bt.atkWall[side]};
        case QUEEN: return {bt.cntH[side], bt.fldH[side], bt.atkH[side], bt.atkHall[side]};
        default: return {0, nullptr, nullptr, 0};
    }
}

// The squares a piece of class `cls` (pawn .. king) of `side` on `sq` attacks
// in `p`, sliders through p's occupancy; 0 for a value that is no class.
inline uint64_t piece_attack_set(const position& p, int cls, int sq, int side) {
    switch (cls) {
        case PAWN: return pawn_atk_sq[sq][side];
        case KNIGHT: return knight_atk[sq];
        case BISHOP: return bishop_attacks(sq, p.brd45r, p.brd45l);
        case ROOK: return rook_attacks(sq, p.brd, p.brd90l);
        case QUEEN: return queen_attacks(sq, p.brd, p.brd90l, p.brd45r, p.brd45l);
        case KING: return king_atk[sq];
        default: return 0;
    }
}

// Builds btbat[ply] for both sides (White's pieces of a class from the
// highest square down, Black's from the lowest up) and then decides the game
// phase. Returns at once while btbat[ply].done is 1.
void build_btbat();

// Builds btbat[ply] for one side only, its pieces from the highest square
// down; the other side's fields keep what they held. Sets done, decides no
// phase.
void build_btbat_side(int side);

// Fills `rec` with the squares from which a piece of the side other than
// `target_side` would attack `sq`. Does nothing while rec->valid is 1.
void fill_trgtk(trgtk_t* rec, int sq, int target_side);
// fill_trgtk with the side to move as the target side.
void fill_trgtk_stm(trgtk_t* rec, int sq);
// fill_trgtk_stm for the square of the side to move's king.
void fill_trgtk_king(trgtk_t* rec);

// 1 when the side to move's king is attacked by an enemy bishop, rook, queen,
// knight or pawn (never by the enemy king), else 0. Fills TrgtK[ply] first
// when it is not valid.
int in_check();

// 1 when the side not to move attacks `sq` with any piece, its king
// included, on the board as it stands now, else 0.
int is_attacked(int sq);

// Computes incheck[ply], coverbrd[ply] and bindbrd[ply]; returns 1 when the
// side to move is in check. With `refresh` 1 TrgtK[ply] is rebuilt for the
// own king first; with 0 the caller guarantees it already describes the own
// king in the current position.
int check_info(int refresh);
