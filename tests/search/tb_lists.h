#pragma once
// The tests' way into the tablebase kit from `pos`: piece lists laid out as
// the engine's glue lays them out (king (square << 16) | 0xfffa, then pawns,
// knights, bishops, rooks, queens, each (square << 16) | (0x10000 - type),
// highest engine square first within a type, then -1; kit square = engine
// square ^ 56), the two accessors the kit reads them through, and a probe
// of the current position that turns the kit's code into the signed
// distance. Built apart from the engine's glue (search/egtb_probe.h) so
// that the kit's tests, and the tests of the glue, do not rest on it.

#include <cstdint>

struct tb_test_lists {
    int32_t list[2][16];  // by colour
    int counts[10];       // White P N B R Q, then Black's
};

// Builds the lists and counts of pos.
void tb_test_lists_from_pos(tb_test_lists& out);

// The accessors, registered with tb_set_accessors by tb_test_use_lists.
int tb_test_take_king(int32_t* list);
int tb_test_take_piece(int32_t* list, int type);
void tb_test_use_lists();

// The signed distance of pos (d > 0: the side to move mates with its d-th
// move; d < 0: it is mated with the opponent's (-d - 1)-th move; 0 draw),
// probed as the glue does without en passant. Two kings alone are a draw.
// False when the kit has no value.
bool tb_test_distance(int* d);

// The signed distance of a kit code (code != 32767).
int tb_distance_of_code(int code);
