#pragma once
// The endgame tablebase kit: material classes of three and four men, their
// index operations and the probe of a stored value. The engine's tablebase
// glue is its only caller (main thread only); nothing here knows the
// engine's board, it sees a position only through the glue's piece lists.
//
// Squares are numbered a1 = 0 ... h8 = 63 (the glue converts with ^ 56).
//
// Sequence for the glue:
//   tb_set_accessors(take_king, take_piece);   once, before any index call
//   men = tb_init("dir1;dir2");                 scans the directories
//   tb_set_cache(buffer, bytes);                non-zero: accepted
//   cls = tb_class_id(counts);                  0 / class / -(class)
//   d = tb_descriptor(|cls|);                   flags, index ops, sizes, parts
//   index = d->index[side](first, second, ep, invert);
//   code = tb_probe(|cls|, side, index);
//
// Codes of tb_probe:
//   0                 draw
//   32767 - N         the side to move mates with its N-th move (N >= 1)
//   -32766 + N        the opponent mates with its N-th move (N = 0: the side
//                     to move is checkmated)
//   32767             no value: no such class or side, an index outside the
//                     table, an illegal position, an en-passant square other
//                     than 64 (tables hold no en-passant right), a file that
//                     is missing or was refused, a read that failed.
// A decided position never answers +-32767. The glue's signed distance is
// 32767 - c for c > 0 and -32767 - c for c < 0: a win in N is d = N and a
// loss in N is d = -(N + 1), so a win in N always has a move to d = -N.
//
// The kit reports every failure through these answers: it never ends the
// process and never prints.
#include <cstdint>

constexpr int TB_CODE_NONE = 32767;  // no value
constexpr int TB_CODE_WIN_BASE = 32767;   // win in N: 32767 - N
constexpr int TB_CODE_LOSS_BASE = -32766; // loss in N: -32766 + N

constexpr int TB_NO_EP = 64;             // en-passant square: none
constexpr uint64_t TB_NO_INDEX = ~0ull;  // an index that never holds a value
constexpr int TB_MAX_PARTS = 18;         // file parts per side to move
constexpr int TB_MAX_MEN = 8;            // kings included

// Descriptor flags.
constexpr int TB_FLAG_ONE_SET = 1;   // one set of parts serves both sides (side 0's)
constexpr int TB_FLAG_TWO_BYTE = 2;  // two-byte entries
constexpr int TB_FLAG_SPLIT = 4;     // the table is split into parts

// ---- The glue's accessors --------------------------------------------------
// A piece list is the glue's array of 32-bit entries (king first, pieces
// grouped by type, -1 at the end). The kit reads it only through these two
// routines, which answer a square (a1 = 0) and clear the entry they took:
//   take_king(list)        the list's king
//   take_piece(list, type) the next piece of the type: 1 pawn, 2 knight,
//                          3 bishop, 4 rook, 5 queen
typedef int (*tb_take_king_fn)(int32_t* list);
typedef int (*tb_take_piece_fn)(int32_t* list, int type);

// Registers the glue's accessors; until then every index operation answers
// TB_NO_INDEX.
void tb_set_accessors(tb_take_king_fn take_king, tb_take_piece_fn take_piece);

// ---- Index operations ------------------------------------------------------
// An index operation of a class for one side to move. It makes these calls,
// in this order, and no others:
//   1. take_king(first)
//   2. take_king(second)
//   3. take_piece(first, t) for t = 1 pawn .. 5 queen, as often as the class
//      gives the first side pieces of type t (counts[t - 1])
//   4. take_piece(second, t) likewise for the second side (counts[4 + t])
// The first list plays the class's first side. With invert set, every square
// taken and the en-passant square are mirrored rank-wise (^ 56) before use:
// the glue passes Black's list first when the class matched the colour-
// swapped material. ep is the square an en-passant capture would land on,
// TB_NO_EP for none.
typedef uint64_t (*tb_index_fn)(int32_t* first, int32_t* second, int ep, int invert);

struct tb_desc {
    int flags;                               // TB_FLAG_*
    tb_index_fn index[2];                    // by side to move
    uint64_t size[2];                        // entries by side to move
    int part_available[2][TB_MAX_PARTS];     // non-zero: the part can be read
};

// ---- Kit operations --------------------------------------------------------

// Scans the ';'-separated directory list (empty items are skipped) for the
// table files of every class, dropping what an earlier call had found, and
// answers the largest number of men (kings included) among the classes that
// have a valid table for at least one side to move; 0 when there is none.
// A file whose header, length or checksum disagrees is not available.
int tb_init(const char* dirs);

// Hands the kit a buffer for its block cache (four-way sets of blocks read
// on demand); the kit keeps using it until the next accepted call, so it
// must stay valid until then (the glue keeps it for the process's life).
// Answers non-zero when accepted, 0 when refused (nullptr, smaller than
// TB_CACHE_MIN, or the test hook). The caller owns the buffer. Without an
// accepted buffer, file classes answer 32767.
constexpr uint64_t TB_BLOCK = 4096;              // bytes of a cached block
constexpr uint64_t TB_CACHE_MIN = TB_BLOCK + 8;  // one block and its tag
int tb_set_cache(void* buffer, uint64_t bytes);

// The class of a material: counts[10] = the number of White's pawns,
// knights, bishops, rooks and queens, then Black's (kings not counted).
// Answers the class number, or its negation when the class is stored for the
// colour-swapped material, or 0 when there is no table (and always 0 before
// tb_init).
int tb_class_id(const int* counts);

// The descriptor of a class number (> 0), or nullptr for no such class.
const tb_desc* tb_descriptor(int cls);

// The stored value of an index, as a code (see above).
int tb_probe(int cls, int side, uint64_t index);

// Test hook: while set, tb_set_cache refuses every buffer.
void tb_test_refuse_cache(int on);
