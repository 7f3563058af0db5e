#pragma once
// Retrograde analysis of one class: every entry's distance to mate, worked
// out level by level (plies to mate) from the checkmates, with captures and
// promotions looked up in the classes built before it.
#include <cstdint>
#include <vector>

#include "platform/tb_classes.h"
#include "platform/tbgen/gen_board.h"

// Entry bytes as the files store them (platform/tb_files.h).
struct gen_tables {
    std::vector<uint8_t> table[TB_FILE_CLASSES + 1][2];  // by class and side to move
};

// The stored byte of a position (from its side to move's view) in the
// tables built so far; a lone pair of kings is a draw. Stops the program
// when the class has not been built: the build order guarantees it has.
uint8_t gen_lookup(const gen_tables& tables, const gen_pos& p);

// The classes whose tables class cls looks up (captures and promotions).
std::vector<int> gen_dependencies(int cls);

// Builds both sides of class cls into tables.table[cls]. Every class of
// gen_dependencies(cls) must be built already; the caller keeps them
// unchanged meanwhile.
void gen_build_class(int cls, gen_tables& tables);
