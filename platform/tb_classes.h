#pragma once
// The material classes the table files cover (every class of three and four
// men) and their index scheme, shared by the kit's file backend and the
// table generator.
//
// A class is stored for one colour orientation: its first side holds the
// stronger pieces (the name lists the first side's pieces after the first K,
// strongest first). The colour-swapped material finds the class through
// tb_find_file_class's negative answer.
//
// Squares are given in slot order: the first side's king, the second side's
// king, the first side's pieces type by type (pawns, knights, bishops,
// rooks, queens), then the second side's likewise; a1 = 0.
//
// Index scheme, folded by the board's symmetries:
//   without pawns  the first king is brought into the a1-d1-d4 triangle by
//                  the board's eight symmetries (10 places), the other men
//                  64 places each;
//   with pawns     the first king is brought onto files a-d (32 places),
//                  pawns have 48 places (ranks 2 to 7), other men 64.
// Every position has one entry: with the first king on the a1-h8 diagonal,
// the first other man off that diagonal is brought below it. The entries of
// the other reflection are never given by tb_class_index; they hold no value.
#include <cstdint>

constexpr int TB_FILE_CLASSES = 35;  // numbered 1..35 in build order

struct tb_class_info {
    char name[8];        // "KQK", "KBNK", "KQKP", ...
    int counts[10];      // first side P N B R Q, second side P N B R Q
    int men;             // kings included
    int pawns;           // both sides
    int slot_type[8];    // by slot: 6 king, 1 pawn .. 5 queen
    int slot_side[8];    // by slot: 0 first side, 1 second side
    uint64_t size;       // entries for each side to move
};

// Class n = 1..TB_FILE_CLASSES, in an order where every class comes after
// the classes its captures and promotions lead to; nullptr for others.
const tb_class_info* tb_file_class(int n);

// +n for the class of this material, -n when class n holds the colour-
// swapped material, 0 when no file class has it. counts as in tb_class_id.
int tb_find_file_class(const int* counts);

// The class number of a name such as "KBNK" (case ignored), else 0.
int tb_file_class_by_name(const char* name);

// The entry of a position (squares in slot order), or TB_NO_INDEX when a
// square is outside the board or a pawn stands on the first or last rank.
uint64_t tb_class_index(const tb_class_info& c, const int* squares);

// The squares (slot order) of the position an entry stands for; index must
// be below c.size. tb_class_index gives the entry back unless the entry is
// one that holds no value (a reflection of another entry's position).
void tb_class_squares(const tb_class_info& c, uint64_t index, int* squares);
