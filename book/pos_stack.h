#pragma once
// The probe's stack of the game's book positions (its top is the current
// position) and the list node of the probe's candidate moves.
// Main thread only. Every node is allocated by put_pos_on_stack and freed by
// get_pos_from_stack or pop_position.
#include <cstdint>

#include "book/book_position.h"

struct pos_stack_node {
    book_position position;
    pos_stack_node* next;  // the node below
};

// The top of the stack, nullptr when empty.
extern pos_stack_node* pos_stack;

// Pushes a copy; a failed allocation writes "put_pos_on_stack() 01" when the
// stack was empty, "02" otherwise, and returns -1.
int put_pos_on_stack(const book_position& p);
// Drops the top and copies the new top into p. An empty stack fails with
// trace 01; a stack that the drop empties fails with trace 02 and leaves p
// unchanged.
int get_pos_from_stack(book_position& p);
// Drops the top: 0 while nodes remain, -1 when the stack was or now is empty.
int pop_position();

// Test hook: while set, put_pos_on_stack behaves as if the allocation failed.
extern int pos_stack_refuse_alloc;

// A candidate book move with the counters of the position it leads to.
struct move_node {
    char move[8];        // coordinate text, NUL-terminated
    move_node* next;
    int32_t white_wins;
    int32_t black_wins;
    int32_t draws;
    int32_t reserved[3];
    double weight;
};
