#pragma once
// The undo entry that each make saves at its ply; unmake copies it back.

#include <cstdint>

struct undo {
    uint64_t hk1;             // keys before the move
    uint32_t hk2;
    uint32_t flags;           // flags word before the move (entry 1: the root's)
    uint32_t phk;             // written only by kinds that change the pawn key
    uint8_t king_from;        // king square before a king move or castling
    uint16_t fifty;           // halfmove counter before the move
    uint64_t brd;             // occupancy boards before the move (not by the null move)
    uint64_t brd45r;
    uint64_t brd45l;
    uint64_t brd90l;
    uint64_t saved_boards[5]; // piece/colour boards the move changes, per kind's order
};
