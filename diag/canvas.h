#pragma once
// The text canvas the node dumps lay their fields out on: a caller's buffer
// of lines 80 characters long, the last of each (index 79, 159, ...) a line
// end, so 79 usable columns. Blocks of text stand side by side in a band
// until the 80 columns are used up; a ';' inside a block ends the band and
// goes on at column 0 below everything placed so far.
//
// The layout cursor is shared by all canvas routines and survives between
// calls: canvas_clear zeroes it, every canvas_put moves it on.
//
// A canvas of `size` characters is size + 1 bytes: the terminating 0 stands
// at index size. canvas_put drops every character that would land at an
// index at or beyond size, so a block never writes past the canvas.
// Main thread only; nothing in the engine calls these routines.
#include <cstddef>
#include <cstdint>

constexpr uint32_t CANVAS_WIDTH = 80;  // characters per line, the line end included

extern uint32_t canvas_col;   // column where the next block starts
extern uint32_t band_top;     // canvas line where the current band starts
extern uint32_t band_bottom;  // first canvas line below everything placed

// Blanks, a line end at every index 80k - 1 while 80k < size, the 0 at index
// size; zeroes the cursor. The canvas is size + 1 bytes.
void canvas_clear(char* canvas, size_t size);

// Lines of a text (separated by "\n"; a last line without "\n" counts, a
// trailing "\n" adds no empty line) and the length of its longest line.
void text_extent(const char* text, uint32_t* width, uint32_t* lines);

// Places a block at the cursor and returns the new canvas_col. A block that
// would carry canvas_col past 80 starts a new band at column 0 below
// everything placed. After a ';' (not copied) copying goes on at column 0 of
// the new band's first line, and only the characters after it count toward
// the block's width; when the block's last line holds characters after a
// ';', the next block starts one column right of the widest such run.
uint32_t canvas_put(char* canvas, size_t size, const char* block);
