#pragma once
// What the fuzz targets share. The engine is global state: each target sets
// up once what the engine keeps for the process's life (fuzz_init, from
// LLVMFuzzerInitialize) and resets per input only what it touches, so that a
// leak report means a leak.
//
// A target reports a broken rule through fuzz_fail, which aborts: libFuzzer
// then keeps the input as a crash artifact.
#include <cstddef>
#include <cstdint>
#include <string>

// The board and evaluation tables, the stored positions, small hash tables,
// and a fresh temporary directory for the logs (log_dir) and the target's
// own files. The directory is removed when the process ends normally.
void fuzz_init(const char* tag);
const std::string& fuzz_dir();
// dir/name.
std::string fuzz_path(const char* name);

// Removes the four logs: a long run must not fill the disk.
void fuzz_clear_logs();

// Writes the bytes to the file (replacing it); aborts when it cannot.
void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size);

// Prints what failed and aborts.
[[noreturn]] void fuzz_fail(const char* what, const std::string& detail);

// The rules for a game position in pos: its board state equals the values
// computed from scratch, and root_list holds exactly the legal moves (each
// made and taken back on pos gives the board state back and leaves the
// mover's king unattacked; the engine's own legal-move count agrees). pos is
// restored whole afterwards. "" or the first broken rule.
std::string check_game_root();
