#pragma once
// The dump of one search node for a developer at a debugger: a position
// record at one ply with its keys, material, the moves that led to the node
// and from it, the check word, the flags, the three move lists and the
// pictures of its evasion mask, pinned pieces and board, laid out on the
// text canvas (diag/canvas.h). dump_node adds, by option bit, the occupancy
// boards, the ply's attack record and its check-square record.
//
// The canvas is size + 1 bytes and is cleared first; nothing is written at
// or beyond index size, so a canvas too small for the dump holds its first
// part. Plies outside 1..47 have no node: the canvas is only cleared. List
// and piece counts are taken no larger than the lists hold, so a record
// with wild counts still dumps without reading past its arrays.
//
// Labels are the record's field names ("Struktura" is Polish for record;
// "jest niecostepna" says the check-square record is not filled).
// Main thread only; nothing in the engine calls these routines.
#include <cstddef>
#include <cstdint>

struct position;

// Option bits of dump_node.
constexpr uint32_t DUMP_BOARDS = 0x2;  // brd, brdBC, the rotated boards and the XOR check
constexpr uint32_t DUMP_BTBAT = 0x4;   // the attack record of the ply
constexpr uint32_t DUMP_TRGTK = 0x8;   // the check-square record of the ply

// Lines a full dump can need: the lists at their capacities, ten pieces of
// every class on both sides, every option.
constexpr size_t DUMP_CANVAS_LINES = 680;
constexpr size_t DUMP_CANVAS_SIZE = DUMP_CANVAS_LINES * 80;

void dump_node(size_t size, const position& p, char* canvas, uint32_t options, int ply);
// The keys, moves, flags, lists and the three pictures only.
void dump_node_short(size_t size, const position& p, char* canvas, unsigned ply);
