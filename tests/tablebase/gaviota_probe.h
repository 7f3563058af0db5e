#pragma once
// Debian's gaviotatb tables (three men, distance to mate in plies) read
// through libgaviotatb, kept in one file of its own: the library's names
// (tb_init, ...) are C names beside the kit's.

#include <string>

// Opens the tables in dir; false when the library or the tables are missing
// (why says which).
bool gaviota_open(const char* dir, std::string* why);
void gaviota_close();

// Probes a position: squares a1 = 0, pieces 1 pawn .. 5 queen, 6 king, each
// side's list ending with a square of -1; stm 0 White. Answers false when
// the library has no value; else result 0 draw, 1 White mates, 2 Black
// mates, with the plies to mate.
bool gaviota_probe(int stm, const int* white_sq, const int* white_pc, const int* black_sq,
                   const int* black_pc, int* result, int* plies);
