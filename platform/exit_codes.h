#pragma once
// The process's exit codes, for whoever starts the engine from a script or
// an interface: a failure never ends with 0. The README lists them.

// "quit", the end of standard input, -h, a maintenance mode (-a, -s) that
// did its work.
constexpr int EXIT_DONE = 0;
// The engine could not start or go on: an option error, no -ht, memory that
// could not be had (the hash tables, an option's copy, a game record), a
// board found corrupt by a position dump.
constexpr int EXIT_FAILED = 1;
// The opening book could not be opened or created.
constexpr int EXIT_NO_BOOK = 2;
// A maintenance mode failed: the PGN file could not be read, holds no game
// (nothing to import, an empty file too) or its import ended early (-a), or
// the index could not be sorted (-s).
constexpr int EXIT_MAINTENANCE_FAILED = 3;
