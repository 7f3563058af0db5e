#include "diag/canvas.h"

#include <cstring>

uint32_t canvas_col;
uint32_t band_top;
uint32_t band_bottom;

void canvas_clear(char* canvas, size_t size) {
    memset(canvas, ' ', size);
    for (size_t end = CANVAS_WIDTH; end < size; end += CANVAS_WIDTH) canvas[end - 1] = '\n';
    canvas[size] = 0;
    canvas_col = 0;
    band_top = 0;
    band_bottom = 0;
}

void text_extent(const char* text, uint32_t* width, uint32_t* lines) {
    uint32_t widest = 0;
    uint32_t count = 0;
    uint32_t run = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            ++count;
            run = 0;
        } else if (++run > widest) {
            widest = run;
        }
    }
    if (run > 0) ++count;
    *width = widest;
    *lines = count;
}

uint32_t canvas_put(char* canvas, size_t size, const char* block) {
    uint32_t width;
    uint32_t lines;
    text_extent(block, &width, &lines);
    if (canvas_col + width > CANVAS_WIDTH) {
        band_top = band_bottom;
        canvas_col = 0;
    }
    if (band_top + lines > band_bottom) band_bottom = band_top + lines;

    // Block line k goes to canvas line band_top + k. A ';' opens a new band
    // and counts as a line of its own; the lines after it are placed from
    // the new band_top on, so the band reserves exactly what remains.
    uint32_t k = 0;
    uint64_t row = band_top;
    uint32_t col = canvas_col;
    bool after_semicolon = false;
    uint32_t run = 0;         // characters after a ';' on the current line
    uint32_t widest_run = 0;  // the most of them on one line
    for (const char* c = block; *c; ++c) {
        if (*c == '\n') {
            ++k;
            ++row;
            col = canvas_col;
            run = 0;
            continue;
        }
        if (*c == ';') {
            ++lines;
            ++k;
            const uint32_t old_bottom = band_bottom;
            band_top = old_bottom;
            if (lines + old_bottom - k > band_bottom) band_bottom = lines + old_bottom - k;
            canvas_col = 0;
            width = 0;
            row = band_top;
            col = 0;
            run = 0;
            after_semicolon = true;
            continue;
        }
        const uint64_t at = row * CANVAS_WIDTH + col;
        if (at < size) canvas[at] = *c;
        ++col;
        if (after_semicolon && ++run > widest_run) widest_run = run;
    }
    if (after_semicolon && run > 0)
        canvas_col = widest_run + 1;
    else
        canvas_col += width;
    return canvas_col;
}
