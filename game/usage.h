#pragma once
// The usage box.
#include <cstddef>

// Formats the whole box into buf (size bytes; USAGE_TEXT_SIZE always holds
// it) for the current release and speed_index.
constexpr size_t USAGE_TEXT_SIZE = 4096;
void format_usage(char* buf, size_t size);

// Prints the box to standard output.
void print_usage();
