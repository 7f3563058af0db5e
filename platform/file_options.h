#pragma once
// The folders and files the command line names: the book's index and record
// folders (-fi, -fd), the log folder (-fe), and the PGN file to add to the
// book with its depth in moves (-a, -d). parse_command_line sets them at
// start-up; the logs, the book and the PGN import read them. They sit on the
// ground floor so that those need nothing of the command line.

// Each folder is "." until the command line names another.
extern char* idx_dir;
extern char* dat_dir;
extern char* log_dir;
// The PGN file of -a (none: nullptr) and the depth of -d (16).
extern char* pgn_file;
extern int pgn_depth;

// True for a folder that still points at its initial ".", which is not
// freed.
bool is_default_dir(const char* p);

// Frees what the command line stored and puts every value back to its
// initial one.
void reset_file_options();
