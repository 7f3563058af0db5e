#pragma once
// The kit's table files: one file per class and side to move, named from the
// class ("kqk.w.vtb" holds KQK with the first side to move, "kqk.b.vtb" with
// the second), each a 64-byte header followed by one byte per entry:
//
//   offset size
//      0    8   magic "VRNTBL\n\x1a"
//      8    4   format version (1)
//     12    4   class number (tb_classes.h)
//     16    4   side to move (0 first side, 1 second)
//     20    4   entry width in bytes (1)
//     24    8   entry count (the class's size)
//     32    8   checksum of the entries (tb_checksum)
//     40   16   class name, NUL padded
//     56    8   zero
// Integers little-endian.
//
// Entry bytes: 0 draw; 1..127 the side to move mates with its N-th move
// (N = byte); 128 + N the opponent mates with its N-th move (N = 0..126,
// 0: checkmated); 255 no value (an illegal position).
#include <cstddef>
#include <cstdint>

constexpr int TB_HEADER_SIZE = 64;
constexpr uint32_t TB_FORMAT_VERSION = 1;
constexpr uint8_t TB_BYTE_DRAW = 0;
constexpr uint8_t TB_BYTE_LOSS = 128;   // + N
constexpr uint8_t TB_BYTE_NONE = 255;
constexpr int TB_MAX_WIN = 127;
constexpr int TB_MAX_LOSS = 126;

// The kit's code of an entry byte.
inline int tb_code_of_byte(uint8_t b) {
    if (b == TB_BYTE_DRAW) return 0;
    if (b == TB_BYTE_NONE) return 32767;
    if (b < TB_BYTE_LOSS) return 32767 - b;
    return -32766 + (b - TB_BYTE_LOSS);
}

// "kqk.w.vtb" for class KQK and side 0. False when out is too small.
bool tb_file_name(char* out, size_t size, int cls, int side);

// Running checksum over entry bytes: start from TB_CHECKSUM_SEED and feed
// the bytes in order, in pieces of any lengths.
constexpr uint64_t TB_CHECKSUM_SEED = 0xcbf29ce484222325ull;
uint64_t tb_checksum(uint64_t h, const unsigned char* p, size_t n);

// The header of a table, for writers.
void tb_write_header(unsigned char* out, int cls, int side, uint64_t count, uint64_t checksum);

// Writes a whole table file (header and entries) to path, replacing any
// file there through a temporary name, so a reader never sees half a file.
// False on any failure (nothing is left behind then).
bool tb_write_table_file(const char* path, int cls, int side, const unsigned char* entries,
                         uint64_t count);

// Reads the entries of a whole table file into out (count bytes, the
// class's size), checking it as the kit does. False when the file is
// missing or its header, length or checksum disagrees.
bool tb_read_table_file(const char* path, int cls, int side, unsigned char* out, uint64_t count);

// ---- The file backend (used by the kit) ------------------------------------

// Closes every open table file and forgets them.
void tb_files_close();

// Looks for the file of class cls and side in each directory of the
// ';'-separated list, keeping the first one whose header, length and
// checksum agree. True when one was found.
bool tb_files_open(const char* dirs, int cls, int side);

// True when the file of class cls and side is open and valid.
bool tb_files_available(int cls, int side);

// Uses buffer as the block cache (forgetting every cached block).
void tb_files_set_cache(unsigned char* buffer, uint64_t bytes);

// The code stored at index, read through the cache; 32767 when the class
// and side have no file, there is no cache, the index is outside the table
// or the read fails.
int tb_files_probe(int cls, int side, uint64_t index);
