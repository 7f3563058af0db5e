/*
 * Keeps the folder and PGN options in globals; each folder points at its own writable static "."
 * until the command line gives it heap memory, which reset_file_options frees.
 */
#include "platform/file_options.h"

#include <cstdlib>
#include <cstring>

namespace {

// The initial folders; writable, since the command line's trim edits a value
// in place.
char default_idx_dir[] = ".";
char default_dat_dir[] = ".";
char default_log_dir[] = ".";

}  // namespace

char* idx_dir = default_idx_dir;
char* dat_dir = default_dat_dir;
char* log_dir = default_log_dir;
char* pgn_file = nullptr;
int pgn_depth = 16;

bool is_default_dir(const char* p) {
    return p == default_idx_dir || p == default_dat_dir || p == default_log_dir;
}

void reset_file_options() {
    if (pgn_file != nullptr) free(pgn_file);
    // Only heap copies are freed; a folder still aimed at its static array is left alone.
    if (!is_default_dir(idx_dir)) free(idx_dir);
    if (!is_default_dir(dat_dir)) free(dat_dir);
    if (!is_default_dir(log_dir)) free(log_dir);
    // The arrays are written back too, since an in-place edit may have changed them.
    strcpy(default_idx_dir, ".");
    strcpy(default_dat_dir, ".");
    strcpy(default_log_dir, ".");
    pgn_file = nullptr;
    pgn_depth = 16;
    idx_dir = default_idx_dir;
    dat_dir = default_dat_dir;
    log_dir = default_log_dir;
}
