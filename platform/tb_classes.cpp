/*
 * Builds the 35 class descriptions from their names on first use and answers lookups by number,
 * material and name. tb_class_index folds the first king by the board's symmetries into a small
 * place number, then appends each further man in slot order as a mixed-radix digit, 48 for a pawn
 * and 64 otherwise; tb_class_squares peels the digits off in reverse.
 */
#include "platform/tb_classes.h"

#include <cctype>
#include <cstring>

#include "platform/tb_kit.h"

namespace {

// Build order: three men, then four men without pawns, with one pawn, with
// two. Captures lead to fewer men; promotions to fewer pawns.
const char* const class_names[TB_FILE_CLASSES] = {
    "KQK",  "KRK",  "KBK",  "KNK",  "KPK",
    "KQQK", "KQRK", "KQBK", "KQNK", "KRRK", "KRBK", "KRNK", "KBBK", "KBNK", "KNNK",
    "KQKQ", "KQKR", "KQKB", "KQKN", "KRKR", "KRKB", "KRKN", "KBKB", "KBKN", "KNKN",
    "KQPK", "KRPK", "KBPK", "KNPK", "KQKP", "KRKP", "KBKP", "KNKP",
    "KPPK", "KPKP",
};

constexpr int KING = 6;

// Piece type (1 pawn .. 5 queen) of a name letter, 0 for others.
int type_of_letter(char ch) {
    switch (ch) {
        case 'P': return 1;
        case 'N': return 2;
        case 'B': return 3;
        case 'R': return 4;
        case 'Q': return 5;
        default: return 0;
    }
}

// Each K starts the next side (side goes from -1 to 0, then 1) and the letters after it count at
// side*5+type-1, so "KQKP" sets counts[4] and counts[5]. size multiplies the king's 10 or 32
// places by 48 or 64 per further slot: KQK gives 10*64*64 = 40960, KPK 32*64*48 = 98304.
tb_class_info make_class(const char* name) {
    tb_class_info c{};
    std::strncpy(c.name, name, sizeof c.name - 1);
    int side = -1;
    for (const char* p = name; *p; ++p) {
        if (*p == 'K') {
            ++side;
            continue;
        }
        ++c.counts[side * 5 + type_of_letter(*p) - 1];
    }
    c.men = 2;
    c.slot_type[0] = c.slot_type[1] = KING;
    c.slot_side[1] = 1;
    for (int s = 0; s < 2; ++s)
        for (int t = 1; t <= 5; ++t)
            for (int k = 0; k < c.counts[s * 5 + t - 1]; ++k) {
                c.slot_type[c.men] = t;
                c.slot_side[c.men] = s;
                ++c.men;
            }
    c.pawns = c.counts[0] + c.counts[5];
    c.size = c.pawns ? 32 : 10;
    for (int j = 1; j < c.men; ++j) c.size *= c.slot_type[j] == 1 ? 48 : 64;
    return c;
}

struct class_table {
    tb_class_info classes[TB_FILE_CLASSES];
    class_table() {
        for (int i = 0; i < TB_FILE_CLASSES; ++i) classes[i] = make_class(class_names[i]);
    }
};

// A function-local static, built once on the first call; the language makes that construction
// thread-safe.
const class_table& table() {
    static const class_table t;
    return t;
}

// The a1-d1-d4 triangle: place numbers of its squares, and back.
constexpr int TRIANGLE[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};

int triangle_place(int sq) {
    for (int i = 0; i < 10; ++i)
        if (TRIANGLE[i] == sq) return i;
    return -1;
}

// sq^7 mirrors the file, sq^56 the rank, and transpose swaps file and rank: b1 (1) becomes a2 (8).
int flip_file(int sq) { return sq ^ 7; }
int flip_rank(int sq) { return sq ^ 56; }
int transpose(int sq) { return ((sq & 7) << 3) | (sq >> 3); }

// With the first king in the a1-d4 quadrant: does the a1-h8 reflection bring
// the position into its one canonical form? The king must end below the
// diagonal; on it, the first other man off the diagonal decides.
bool needs_transpose(const int* sq, int men) {
    // Scans from the first king: the first man with rank above file asks for the transpose, one
    // below refuses it, and a position wholly on the diagonal keeps its form.
    for (int j = 0; j < men; ++j) {
        const int f = sq[j] & 7, r = sq[j] >> 3;
        if (r != f) return r > f;
    }
    return false;
}
}  // namespace

const tb_class_info* tb_file_class(int n) {
    if (n < 1 || n > TB_FILE_CLASSES) return nullptr;
    return &table().classes[n - 1];
}

// The colour swap compares entry i with entry (i+5)%10. A class symmetric in colours, such as
// KQKQ, matches both ways and gets +n because same is tested first.
int tb_find_file_class(const int* counts) {
    for (int n = 1; n <= TB_FILE_CLASSES; ++n) {
        const int* c = table().classes[n - 1].counts;
        bool same = true, swapped = true;
        for (int i = 0; i < 10; ++i) {
            same = same && c[i] == counts[i];
            swapped = swapped && c[i] == counts[(i + 5) % 10];
        }
        if (same) return n;
        if (swapped) return -n;
    }
    return 0;
}

// The input is uppercased letter by letter and must end where the stored name ends: "kbnk" gives
// 14.
int tb_file_class_by_name(const char* name) {
    for (int n = 1; n <= TB_FILE_CLASSES; ++n) {
        const char* a = table().classes[n - 1].name;
        size_t i = 0;
        while (a[i] && name[i] && a[i] == std::toupper(static_cast<unsigned char>(name[i]))) ++i;
        if (a[i] == 0 && name[i] == 0) return n;
    }
    return 0;
}

// Example, KQK with kings on g2 (14) and h8 (63) and the queen on a1 (0): the file mirror gives 9,
// 56, 7; the king is on the diagonal and a8 lies above it, so the transpose gives 9, 7, 56; index
// = 4 (b2's place in TRIANGLE), then 4*64+7 = 263, then 263*64+56 = 16888.
uint64_t tb_class_index(const tb_class_info& c, const int* squares) {
    int sq[TB_MAX_MEN] = {};
    for (int j = 0; j < c.men; ++j) {
        if (squares[j] < 0 || squares[j] > 63) return TB_NO_INDEX;
        sq[j] = squares[j];
    }
    uint64_t index;
    if (c.pawns == 0) {
        const bool ff = (sq[0] & 7) > 3;
        const bool fr = (sq[0] >> 3) > 3;
        for (int j = 0; j < c.men; ++j) {
            if (ff) sq[j] = flip_file(sq[j]);
            if (fr) sq[j] = flip_rank(sq[j]);
        }
        if (needs_transpose(sq, c.men))
            for (int j = 0; j < c.men; ++j) sq[j] = transpose(sq[j]);
        index = static_cast<uint64_t>(triangle_place(sq[0]));
    } else {
        // With pawns only the file mirror applies; the king's place is rank*4+file, 0 to 31.
        if ((sq[0] & 7) > 3)
            for (int j = 0; j < c.men; ++j) sq[j] = flip_file(sq[j]);
        index = static_cast<uint64_t>((sq[0] >> 3) * 4 + (sq[0] & 7));
    }
    for (int j = 1; j < c.men; ++j) {
        if (c.slot_type[j] == 1) {
            if (sq[j] < 8 || sq[j] > 55) return TB_NO_INDEX;
            index = index * 48 + static_cast<uint64_t>(sq[j] - 8);
        } else {
            index = index * 64 + static_cast<uint64_t>(sq[j]);
        }
    }
    return index;
}

// Decoding 16888 for KQK gives 56 (a8), then 7 (h1), then place 4, so the first king stands on b2
// (9).
void tb_class_squares(const tb_class_info& c, uint64_t index, int* squares) {
    for (int j = c.men - 1; j >= 1; --j) {
        const uint64_t radix = c.slot_type[j] == 1 ? 48 : 64;
        const int place = static_cast<int>(index % radix);
        index /= radix;
        squares[j] = c.slot_type[j] == 1 ? place + 8 : place;
    }
    const int k = static_cast<int>(index);
    squares[0] = c.pawns == 0 ? TRIANGLE[k] : (k / 4) * 8 + (k % 4);
}
