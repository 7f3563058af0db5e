#pragma once
// The command line and the option globals it sets.
//
// Options (matched whole, case-sensitively, in this order):
//   -a file   add a PGN file to the book      -d n      book depth in moves (> 0)
//   -fi dir   book index directory            -fd dir   book record directory
//   -fe dir   log directory                   -h        usage text, then end
//   -s        sort the book index             -ht mb    hash memory (required)
//   -k        kibitz on ICS                   -ncl      keep tables after own move
//   -nts      no effort ordering of root quiet moves
//   -egtb mb  tablebase cache (>= 1)
// The first argument that is no option ends the parsing silently.
//
// time_move_choice, which the search reads, is declared with the search's
// settings.

#include "platform/file_options.h"  // the folders and files it names
#include "search/search_control.h"

extern int ht_given;
extern int show_usage;
extern int exit_after_usage;
// Set by an option error (with show_usage and exit_after_usage): the usage
// box then ends the program as a failure, -h alone as a success.
extern int option_failed;
extern int add_pgn_mode;
extern int sort_mode;
extern int kibitz_on_ics;
extern int clear_after_move;
extern int egtb_cache_mb;
extern int resign_allowed;

void parse_command_line(int argc, char** argv);

// Reads a decimal number leniently (leading blanks, a sign, then digits up to
// the first other character; no digits read as 0), saturating instead of
// overflowing.
long long read_decimal(const char* text);
// read_decimal limited to the range of an int.
int read_decimal_int(const char* text);

// Puts every option global back to its initial value (for tests and for a
// second parse in one process); the hash entry counts are left alone.
void reset_command_line_options();
