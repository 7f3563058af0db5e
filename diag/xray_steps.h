#pragma once
// The x-ray step of the static exchange evaluation as three stand-alone
// routines over their own attacker record, for trying exchange variants at a
// debugger: after a capturer has left square s for destination t, the first
// slider behind s on the line through t and s that the caller still counts
// as hidden joins its side's attackers. The engine's own exchange
// evaluation (movegen/see.h) keeps its private copy of the step.
// Main thread only (they read pos); nothing in the engine calls them.
#include <cstdint>

// Attackers of one destination square by side [WHT, BLK]: one board per
// class (pawn, knight, bishop, rook, queen, king) and their union, and the
// least class that may still hold an attacker of the side.
constexpr int XRAY_UNION = 6;
struct xray_record {
    uint64_t atk[2][7];  // [side][class P S G W H K, then XRAY_UNION]
    int32_t next[2];     // least class that may still hold an attacker
};

// Along the line that joins t and s: a rank or file with the rook-line
// mask, a diagonal with the bishop-line mask; nothing off those lines. A
// bishop joins as a bishop, a rook as a rook, anything else as a queen.
void xray_line_attackers(int t, int s, uint64_t* hidden, uint64_t rook_mask, uint64_t bishop_mask,
                         xray_record* rec);
// Along the file when t and s share one, else along the rank; a rook joins
// as a rook, anything else as a queen.
void xray_rook_attackers(int t, int s, uint64_t* hidden, uint64_t mask, xray_record* rec);
// Along the a1-h8 diagonal when t and s share one, else the a8-h1 diagonal;
// a bishop joins as a bishop, anything else as a queen.
void xray_bishop_attackers(int t, int s, uint64_t* hidden, uint64_t mask, xray_record* rec);
