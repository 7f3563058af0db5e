/*
 * Wraps libgaviotatb for the tests. gaviota_open first checks that one known table file is present
 * in dir, then builds the library's path list, starts it on CP4 files with a 16 MiB cache, and
 * gives up when it reports no tables. gaviota_probe turns the caller's -1-ended square and piece
 * lists into the library's arrays ended by its no-square and no-piece markers. gaviota_close shuts
 * the cache, the library and the path list down in that order. Without VARNOTH_GAVIOTA_TABLES,
 * open only sets the reason and probe answers false.
 */
#include "tests/tablebase/gaviota_probe.h"

#ifdef VARNOTH_GAVIOTA_TABLES

#include <gtb-probe.h>

#include <cstdio>

namespace {
// The library's path list; nullptr means the tables are closed, so gaviota_close does nothing on a
// second call or before any open.
const char** paths = nullptr;
}

bool gaviota_open(const char* dir, std::string* why) {
    char probe_name[1024];
    std::snprintf(probe_name, sizeof probe_name, "%s/kqk.gtb.cp4", dir);
    // Opening one known file before the library is started gives a plain reason when the directory
    // has no tables.
    if (FILE* f = std::fopen(probe_name, "rb")) {
        std::fclose(f);
    } else {
        *why = std::string("no gaviotatb tables in ") + dir;
        return false;
    }
    paths = tbpaths_init();
    paths = tbpaths_add(paths, dir);
    tb_init(0, tb_CP4, paths);
    tbcache_init(16 << 20, 0);
    if (tb_availability() == 0) {
        *why = "libgaviotatb found no tables";
        // The library was already started here and paths is set, so close undoes the set-up.
        gaviota_close();
        return false;
    }
    return true;
}

void gaviota_close() {
    if (paths == nullptr) return;
    tbcache_done();
    tb_done();
    paths = tbpaths_done(paths);
    paths = nullptr;
}

bool gaviota_probe(int stm, const int* white_sq, const int* white_pc, const int* black_sq,
                   const int* black_pc, int* result, int* plies) {
    // Room for seven men per side plus the end marker.
    unsigned ws[8], bs[8];
    unsigned char wp[8], bp[8];
    int n = 0;
    for (; white_sq[n] >= 0; ++n) {
        ws[n] = static_cast<unsigned>(white_sq[n]);
        wp[n] = static_cast<unsigned char>(white_pc[n]);
    }
    ws[n] = tb_NOSQUARE;
    wp[n] = tb_NOPIECE;
    n = 0;
    for (; black_sq[n] >= 0; ++n) {
        bs[n] = static_cast<unsigned>(black_sq[n]);
        bp[n] = static_cast<unsigned char>(black_pc[n]);
    }
    bs[n] = tb_NOSQUARE;
    bp[n] = tb_NOPIECE;
    unsigned info = 0, pl = 0;
    const int ok = tb_probe_hard(stm == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, tb_NOSQUARE, tb_NOCASTLE, ws,
                                 bs, wp, bp, &info, &pl);
    if (!ok) return false;
    *result = info == tb_DRAW ? 0 : info == tb_WMATE ? 1 : info == tb_BMATE ? 2 : -1;
    *plies = static_cast<int>(pl);
    // Any other answer, such as an unknown value, maps to -1 and makes the probe answer false.
    return *result >= 0;
}

#else

bool gaviota_open(const char*, std::string* why) {
    *why = "libgaviotatb-dev was not found when the tests were built";
    return false;
}
void gaviota_close() {}
bool gaviota_probe(int, const int*, const int*, const int*, const int*, int*, int*) { return false; }

#endif
