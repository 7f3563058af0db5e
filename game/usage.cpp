/*
 * Builds the usage box as one NUL-terminated text and prints it. format_usage appends, in order,
 * the top border, a title line carrying the release's version text, the contact line, the help
 * lines, a speed-index line (or a blank box line when speed_index is 0) and the bottom border.
 * Each piece goes through append, which never writes past the buffer and silently cuts the text
 * short when it is full. print_usage formats into a stack buffer and sends it as one line.
 */
#include "game/usage.h"

#include <cstdio>
#include <cstring>

#include "board/release.h"
#include "game/speed_index.h"
#include "platform/output.h"

namespace {

// The version and date of each release, padded to one width so that the
// title line keeps the width of the box.
const char* release_version_text() {
    switch (release()) {
    case REL_156: return "ver 1.56   (15-V-2005)   ";
    case REL_147: return "ver 1.47   (25-VI-2004)  ";
    case REL_142C: return "ver 1.42c  (17-IX-2003)  ";
    // REL_158, and any release value not listed, leaves the switch and gets the text returned
    // below.
    case REL_158: break;
    }
    return "ver 1.58   (14-VIII-2006)";
}

// The first border line starts with a newline, so the box begins on a fresh output line.
const char* const box_top[] = {
    "\n**************************************************************************\n",
    "*                                                                        *\n",
    "*                                                                        *\n",
};

const char* const box_middle[] = {
    "*                                                                        *\n",
    "*                                                                        *\n",
    "* Usage:                                                                 *\n",
    "* === playing ===                                                        *\n",
    "*  winboard -fcp \"engine_executable -ht [size]\" -fd \"path_2_engine\"      *\n",
    "*                                                                        *\n",
    "* Options                                                                *\n",
    "*                                                                        *\n",
    "*  -ht [size] - [size] specifies (megabytes) size of hashtables          *\n",
    "*     recommended values : 9,24,38,62,67,91,105,120,129,166,225,262,325  *\n",
    "*  -k  - forces sending kibitz info when playing on ICS                  *\n",
    "*  -egtb [size] - enables EGTB usage. [size] specifies cache size for    *\n",
    "*                 EGTB. There should also exist an environment variable  *\n",
    "*                 EGTB4VARNOTH, which contains path to EGTB files.       *\n",
    "*                                                                        *\n",
    "* === book building ===                                                  *\n",
    "*  engine_executable -ht 1 -a [filename] -d [n]                          *\n",
    "*                                                                        *\n",
    "* Options                                                                *\n",
    "*                                                                        *\n",
    "*  a - add PGN file to opening book,                                     *\n",
    "*      filename - name of PGN file                                       *\n",
    "*  d - scannig games maximum n moves deep                                *\n",
    "*      (if -d option omitted n=16 by dafault)                            *\n",
    "*                                                                        *\n",
    "* === sort index file ===                                                *\n",
    "*  engine_executable -ht 1 -s                                            *\n",
    "*                                                                        *\n",
    "* === help info ===                                                      *\n",
    "*  engine_executable -h                                                  *\n",
    "*                                                                        *\n",
    "*                                                                        *\n",
};

const char* const box_bottom[] = {
    "*                                                                        *\n",
    "**************************************************************************\n",
};

// The contact line, centred between the borders.
const char contact_line[] =
    "*                  Varnoth engine - varnoth@example.org                  *\n";

// snprintf returns the full length of text even when it is cut, so used grows by at most the bytes
// that fit and stops at size - 1, on the terminating NUL. Example: size 10, used 6, a 6-character
// text gives used 9; every later append then has one byte of room, writes only the NUL and adds
// nothing. This needs used < size on entry.
void append(char* buf, size_t size, size_t* used, const char* text) {
    const int n = snprintf(buf + *used, size - *used, "%s", text);
    if (n > 0) *used += static_cast<size_t>(n) < size - *used ? static_cast<size_t>(n) : size - *used - 1;
}

}  // namespace

void format_usage(char* buf, size_t size) {
    // An empty buffer gets nothing, not even a terminator, since writing buf[0] would overrun it.
    if (size == 0) return;
    buf[0] = '\0';
    size_t used = 0;
    char line[128];
    for (const char* l : box_top) append(buf, size, &used, l);
    // The version text has a fixed width, so this line is as wide as the other box lines.
    snprintf(line, sizeof line, "*          Chess engine Lorvane (Varnoth) %s      *\n", release_version_text());
    append(buf, size, &used, line);
    append(buf, size, &used, contact_line);
    for (const char* l : box_middle) append(buf, size, &used, l);
    // %10d pads the index to ten places to keep the border aligned; with no index a blank box line
    // is appended instead, so the box has the same number of lines either way.
    if (speed_index != 0) {
        snprintf(line, sizeof line, "*  Machine speed index %10d                                        *\n", speed_index);
        append(buf, size, &used, line);
    } else {
        append(buf, size, &used, "*                                                                        *\n");
    }
    for (const char* l : box_bottom) append(buf, size, &used, l);
}

void print_usage() {
    // The header states that USAGE_TEXT_SIZE holds the whole box; with a smaller buffer append
    // would cut the text short rather than overflow.
    char buf[USAGE_TEXT_SIZE];
    format_usage(buf, sizeof buf);
    send_line(buf);
}
