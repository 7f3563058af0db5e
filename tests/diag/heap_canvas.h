#pragma once
// A dump canvas for the tests: `size` characters in a heap block of exactly
// size + 1 bytes (the canvas's 0 at index size), so that AddressSanitizer
// sees any write past it. Filled with 'x' until a dump clears it.

#include <cstddef>
#include <string>
#include <vector>

struct heap_canvas {
    explicit heap_canvas(size_t n) : size(n), bytes(n + 1, 'x') {}
    char* data() { return bytes.data(); }
    char at(size_t i) const { return bytes[i]; }
    // The canvas's characters, without the final 0.
    std::string text() const { return std::string(bytes.data(), size); }
    // Line `row` of the canvas, without its line end.
    std::string line(size_t row) const { return std::string(bytes.data() + row * 80, 79); }
    size_t size;
    std::vector<char> bytes;
};
