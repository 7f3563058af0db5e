/*
 * Holds the book positions as a singly linked stack of heap nodes whose top is pos_stack. Pushing
 * copies a position into a new node. Dropping frees the top node, and get_pos_from_stack then
 * copies out the node below it, never the one just pushed.
 */
#include "book/pos_stack.h"

#include <cstdlib>

#include "platform/log_files.h"

pos_stack_node* pos_stack = nullptr;
int pos_stack_refuse_alloc = 0;

namespace {

// Requires a non-empty stack, and both callers test for it first.
void drop_top() {
    pos_stack_node* top = pos_stack;
    pos_stack = top->next;
    free(top);
}

}  // namespace

int put_pos_on_stack(const book_position& p) {
    pos_stack_node* node =
        pos_stack_refuse_alloc ? nullptr : static_cast<pos_stack_node*>(malloc(sizeof(pos_stack_node)));
    if (node == nullptr) {
        log_error(pos_stack == nullptr ? "put_pos_on_stack() 01\n" : "put_pos_on_stack() 02\n", 1);
        return -1;
    }
    node->position = p;
    node->next = pos_stack;
    pos_stack = node;
    return 0;
}

int get_pos_from_stack(book_position& p) {
    if (pos_stack == nullptr) {
        log_error("get_pos_from_stack() 01\n", 1);
        return -1;
    }
    drop_top();
    if (pos_stack == nullptr) {
        log_error("get_pos_from_stack() 02\n", 1);
        return -1;
    }
    p = pos_stack->position;
    return 0;
}

int pop_position() {
    if (pos_stack == nullptr) return -1;
    drop_top();
    // The position below the dropped one is not copied anywhere.
    return pos_stack == nullptr ? -1 : 0;
}
