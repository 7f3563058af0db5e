#pragma once
// Per-ply attack picture: the attack record, the check-square record and the
// bit layout of the check word.

#include <cstdint>

constexpr int MAX_CLASS_PIECES = 10;  // two originals plus eight promoted pawns

// Every attack set of both sides, piece by piece; indexed [WHT, BLK].
struct btbat_t {
    int32_t done;                    // 1 = describes the position now at this ply
    uint8_t cntS[2], cntG[2], cntW[2], cntH[2];
    uint8_t fldS[2][MAX_CLASS_PIECES];
    uint8_t fldG[2][MAX_CLASS_PIECES];
    uint8_t fldW[2][MAX_CLASS_PIECES];
    uint8_t fldH[2][MAX_CLASS_PIECES];
    uint8_t fldK[2];
    uint64_t atkAll[2];              // every attack of the side
    uint64_t atkP[2];                // atklP | atkrP
    uint64_t atkSall[2], atkGall[2], atkWall[2], atkHall[2];
    uint64_t atklP[2];               // pawn captures at distance 9
    uint64_t atkrP[2];               // pawn captures at distance 7
    uint64_t movP1[2];               // single-push destinations
    uint64_t movP2[2];               // double-push destinations
    uint64_t atkS[2][MAX_CLASS_PIECES];
    uint64_t atkG[2][MAX_CLASS_PIECES];
    uint64_t atkW[2][MAX_CLASS_PIECES];
    uint64_t atkH[2][MAX_CLASS_PIECES];
    uint64_t atkK[2];
};

// The squares from which each enemy piece class would attack a target square.
struct trgtk_t {
    int32_t valid;      // 1 = filled
    uint64_t brdchkP;
    uint64_t brdchkS;
    uint64_t brdchkG;   // diagonals from the target
    uint64_t brdchkW;   // rank and file from the target
    uint64_t brdchkAll;
};

// Check word (incheck[ply]); 0 = not in check.
constexpr uint32_t IC_CHECK = 0x1;
constexpr uint32_t IC_DOUBLE = 0x2;
constexpr uint32_t IC_KIND1 = 0x1C;       // class of the first checker
constexpr int IC_KIND1_SHIFT = 2;
constexpr uint32_t IC_SQ1 = 0x7E0;        // square of the first checker
constexpr int IC_SQ1_SHIFT = 5;
constexpr uint32_t IC_KIND2 = 0x3800;     // class of the second checker
constexpr int IC_KIND2_SHIFT = 11;
constexpr uint32_t IC_SQ2 = 0xFC000;      // square of the second checker
constexpr int IC_SQ2_SHIFT = 14;

// The fields of a check word.
inline int ic_kind1(uint32_t w) { return static_cast<int>((w & IC_KIND1) >> IC_KIND1_SHIFT); }
inline int ic_sq1(uint32_t w) { return static_cast<int>((w & IC_SQ1) >> IC_SQ1_SHIFT); }
inline int ic_kind2(uint32_t w) { return static_cast<int>((w & IC_KIND2) >> IC_KIND2_SHIFT); }
inline int ic_sq2(uint32_t w) { return static_cast<int>((w & IC_SQ2) >> IC_SQ2_SHIFT); }
