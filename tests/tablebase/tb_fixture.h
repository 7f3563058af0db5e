#pragma once
// The tables that the CTest fixture generates for these tests (KQK, KRK,
// KBK, KNK, KPK, KBNK in the build tree's tb-fixture folder), opened
// through the kit with a block cache and the tests' piece lists.

#include <cstdint>
#include <string>

#include "platform/tb_classes.h"

// Opens the fixture's tables (again) and answers tb_init's men count.
int tb_fixture_open();

// The class number of a class name such as "KQK".
int tb_fixture_class(const char* name);

// The FEN of an entry's position (first side White, the side to move as
// given), for the engine's set-up.
std::string tb_entry_fen(const tb_class_info& c, uint64_t index, int side);

// The defender's move of pos against the tables: the legal move after which
// the winner is farthest from mate (a draw, when one is there, beats every
// loss); the first such move in the generator's order. 0 when pos has no
// legal move or a move leads to a position without a value.
uint32_t tb_longest_defence();

// pos is checkmate: no legal move, the side to move in check.
bool tb_is_checkmate();
