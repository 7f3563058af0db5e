#pragma once
// The ext_flags word: the reasons for extensions and window changes already
// given on the search path. A node passes its own word ORed with the bits it
// adds (child_flags) to its children, so each bit tells a node what its
// ancestors did. Read and written by search, search_top and extensions.
#include <cstdint>

// ---- bits the search node sets itself ----
constexpr uint32_t EXT_PV_MIDDLE = 0x1;        // first move at the middle ply of a PV path
constexpr uint32_t EXT_THREAT_MOVE = 0x1000;   // a threatening quiet move beyond the horizon got a full search
constexpr uint32_t EXT_IMBALANCE = 0x2000;     // the material-imbalance extension was given
constexpr uint32_t EXT_NARROWED = 0x8000;      // the hash narrowed the window to width 2 or less

// ---- check and recapture ladders: the first, second, third (or later) ----
constexpr uint32_t EXT_CHECK_1 = 0x2;
constexpr uint32_t EXT_CHECK_2 = 0x4;
constexpr uint32_t EXT_CHECK_3 = 0x8;
constexpr uint32_t EXT_CHECK_BITS = EXT_CHECK_1 | EXT_CHECK_2 | EXT_CHECK_3;
constexpr uint32_t EXT_RECAP_1 = 0x80;
constexpr uint32_t EXT_RECAP_2 = 0x100;
constexpr uint32_t EXT_RECAP_3 = 0x200;
constexpr uint32_t EXT_RECAP_BITS = EXT_RECAP_1 | EXT_RECAP_2 | EXT_RECAP_3;

// ---- ages: a recapture or check extension one, two, three plies up; the
// bit moves one place per ply and falls off after the third ----
constexpr uint32_t EXT_RECAP_AGE_1 = 0x10000;
constexpr uint32_t EXT_RECAP_AGE_2 = 0x20000;
constexpr uint32_t EXT_RECAP_AGE_3 = 0x40000;
constexpr uint32_t EXT_RECAP_AGE = EXT_RECAP_AGE_1 | EXT_RECAP_AGE_2 | EXT_RECAP_AGE_3;
constexpr uint32_t EXT_CHECK_AGE_1 = 0x80000;
constexpr uint32_t EXT_CHECK_AGE_2 = 0x100000;
constexpr uint32_t EXT_CHECK_AGE_3 = 0x200000;
constexpr uint32_t EXT_CHECK_AGE = EXT_CHECK_AGE_1 | EXT_CHECK_AGE_2 | EXT_CHECK_AGE_3;

// ---- material swing near the root, and the rarer extensions ----
constexpr uint32_t EXT_SWING_SEEN = 0x800000;  // a material swing was found at ply 3
constexpr uint32_t EXT_FORK = 0x2000000;       // the fork extension was given
constexpr uint32_t EXT_SWING = 0x4000000;      // that swing was large (class 2): pruning
                                               // uses nominal capture gains
constexpr uint32_t EXT_HORIZON = 0x8000000;    // the PV horizon extension was given
