// The tablebase kit on its own: codes, class numbers, the index operations'
// calls and mirroring (in-memory backend), the cache hand-over, the file
// backend over small hand-made files, and the files it must refuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/tb_classes.h"
#include "platform/tb_files.h"
#include "platform/tb_kit.h"
#include "platform/tb_memory.h"
#include "tests/support.h"
#include "tests/search/tb_lists.h"
#include "tests/temp_files.h"

namespace test_tb_kit {

namespace {

// counts[] of a material written as "KRKN": White's pieces after the first
// K, Black's after the second.
std::vector<int> material(const char* name) {
    // Slots 0..4 count White's P N B R Q and slots 5..9 count Black's. side starts at -1, so the
    // first K selects White. For example, "KRKN" adds one at counts[3] for the rook and one at
    // counts[5 + 1] = counts[6] for the knight. The name must begin with K.
    std::vector<int> counts(10, 0);
    int side = -1;
    for (const char* p = name; *p; ++p) {
        if (*p == 'K') {
            ++side;
            continue;
        }
        const std::string order = "PNBRQ";
        ++counts[side * 5 + static_cast<int>(order.find(*p))];
    }
    return counts;
}

// Each side is 1000 entries long, and only part 0 is marked available. Every other field stays
// zero until a test sets it.
tb_mem_class mem_class(const char* name) {
    tb_mem_class spec{};
    const std::vector<int> counts = material(name);
    for (int i = 0; i < 10; ++i) spec.counts[i] = counts[i];
    spec.size[0] = spec.size[1] = 1000;
    spec.part_available[0][0] = spec.part_available[1][0] = 1;
    return spec;
}

class TbKit : public ::testing::Test {
protected:
    // Each test starts with empty in-memory classes, the cache accepted and the test lists in use.
    void SetUp() override {
        init_test_tables();
        tb_mem_clear();
        tb_test_refuse_cache(0);
        tb_test_use_lists();
    }
    // Memory classes are cleared before tb_init(""), so the kit left for the next test holds
    // neither these classes nor files from this test's directory.
    void TearDown() override {
        tb_mem_clear();
        tb_init("");
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::string dir;
};

uint64_t last_index_seen = 0;
// The probed index is recorded so a test can check that it arrived unchanged. The code returned
// depends only on the side: 32767 - 3 for side 0 and -32766 + 2 otherwise.
int value_by_index(int side, uint64_t index) {
    last_index_seen = index;
    return side == 0 ? 32767 - 3 : -32766 + 2;
}

// Entry bytes of a hand-made table: every kind of value, spread so that
// neighbouring blocks differ.
uint8_t pattern(uint64_t i, int side) {
    static const uint8_t kinds[] = {TB_BYTE_DRAW, 1, 7, 127, TB_BYTE_LOSS, TB_BYTE_LOSS + 9, 254 - 1, TB_BYTE_NONE};
    // The sum of the scrambled index, side * 3 and the block number i / TB_BLOCK picks one of the
    // eight kinds mod 8. Adding the block number shifts the choice from one block to the next. For
    // example, i = 0 gives kinds[0] for side 0 and kinds[3] = 127 for side 1.
    return kinds[(i * 2654435761u + static_cast<uint64_t>(side) * 3 + i / TB_BLOCK) % 8];
}

std::vector<uint8_t> pattern_table(int cls, int side) {
    // One byte is made for each entry of the class's size; the same pattern later tells what a
    // probe must return.
    std::vector<uint8_t> t(tb_file_class(cls)->size);
    for (uint64_t i = 0; i < t.size(); ++i) t[i] = pattern(i, side);
    return t;
}

std::string table_path(const std::string& dir, int cls, int side) {
    char name[32];
    // EXPECT_TRUE marks the test failed if tb_file_name returns false, but a path is still built.
    EXPECT_TRUE(tb_file_name(name, sizeof name, cls, side));
    return dir + "/" + name;
}

void write_table(const std::string& dir, int cls, int side) {
    const std::vector<uint8_t> t = pattern_table(cls, side);
    // ASSERT_TRUE here leaves only write_table on failure; the calling test goes on.
    ASSERT_TRUE(tb_write_table_file(table_path(dir, cls, side).c_str(), cls, side, t.data(), t.size()));
}

}  // namespace

TEST(TbCodes, EntryBytesGiveTheCodesOfTheGlue) {
    const struct {
        uint8_t byte;
        int code, d;
    } rows[] = {
        {TB_BYTE_DRAW, 0, 0},
        {1, 32766, 1},                      // mates with its first move
        {10, 32757, 10},
        {TB_BYTE_LOSS, -32766, -1},         // checkmated now
        {TB_BYTE_LOSS + 10, -32756, -11},   // mated with the opponent's 10th move
    };
    // Win bytes count moves to mate, so byte 10 gives 32767 - 10 = 32757 with distance 10. Loss
    // bytes count from TB_BYTE_LOSS, so TB_BYTE_LOSS + 10 gives -32766 + 10 = -32756 with distance
    // -11.
    for (const auto& r : rows) {
        EXPECT_EQ(tb_code_of_byte(r.byte), r.code) << int(r.byte);
        EXPECT_EQ(tb_distance_of_code(r.code), r.d) << int(r.byte);
    }
    EXPECT_EQ(tb_code_of_byte(TB_BYTE_NONE), TB_CODE_NONE);
    // No byte from 0 to 254 may give ±32767; byte 255 is outside the loop.
    for (int b = 0; b < 255; ++b) {
        EXPECT_NE(tb_code_of_byte(static_cast<uint8_t>(b)), 32767) << b;
        EXPECT_NE(tb_code_of_byte(static_cast<uint8_t>(b)), -32767) << b;
    }
}

TEST(TbClasses, EveryClassOfThreeAndFourMenOnceInOneOrientation) {
    int three = 0, four = 0;
    uint64_t bytes = 0;
    // Every class must be found by its counts, by its name, and with colours exchanged as -n,
    // unless the exchange gives the same counts.
    for (int n = 1; n <= TB_FILE_CLASSES; ++n) {
        const tb_class_info& c = *tb_file_class(n);
        (c.men == 3 ? three : four) += 1;
        bytes += 2 * c.size;
        EXPECT_EQ(tb_find_file_class(c.counts), n) << c.name;
        int swapped[10];
        // Rotating the ten counts by five exchanges White's and Black's pieces.
        for (int i = 0; i < 10; ++i) swapped[i] = c.counts[(i + 5) % 10];
        const bool symmetric = std::equal(swapped, swapped + 10, c.counts);
        EXPECT_EQ(tb_find_file_class(swapped), symmetric ? n : -n) << c.name;
        EXPECT_EQ(tb_file_class_by_name(c.name), n);
    }
    EXPECT_EQ(three, 5);
    EXPECT_EQ(four, 30);
    // A five-man material has no file class and gives 0.
    EXPECT_EQ(tb_find_file_class(material("KQRKN").data()), 0);
    // The whole set stays at a few hundred megabytes.
    EXPECT_LT(bytes, 300u << 20);
}

TEST(TbClasses, IndexFoldsTheBoardsSymmetries) {
    std::mt19937 rng(38);
    for (const char* name : {"KBNK", "KRKP", "KPPK"}) {
        const tb_class_info& c = *tb_file_class(tb_file_class_by_name(name));
        // Without pawns all eight combinations of file flip, rank flip and diagonal swap are
        // tried. With pawns, transforms is 2, so only the file flip (t = 1) is tried.
        const int transforms = c.pawns ? 2 : 8;
        for (int trial = 0; trial < 2000; ++trial) {
            int sq[TB_MAX_MEN];
            for (int j = 0; j < c.men; ++j)
                sq[j] = c.slot_type[j] == 1 ? 8 + static_cast<int>(rng() % 48) : static_cast<int>(rng() % 64);
            const uint64_t index = tb_class_index(c, sq);
            ASSERT_LT(index, c.size);
            int back[TB_MAX_MEN];
            tb_class_squares(c, index, back);
            EXPECT_EQ(tb_class_index(c, back), index);
            for (int t = 1; t < transforms; ++t) {
                int image[TB_MAX_MEN];
                for (int j = 0; j < c.men; ++j) {
                    int f = sq[j] & 7, r = sq[j] >> 3;
                    if (t & 1) f = 7 - f;
                    if (t & 2) r = 7 - r;
                    if (t & 4) std::swap(f, r);
                    image[j] = r * 8 + f;
                }
                EXPECT_EQ(tb_class_index(c, image), index) << name << " transform " << t;
            }
        }
        // Kings go on 0 and 63 and the other slots on distinct squares. Only slot 2 is made
        // invalid, so the whole placement must be refused.
        int bad[TB_MAX_MEN] = {0, 63, 1, 2, 3, 4, 5, 6};
        bad[2] = c.slot_type[2] == 1 ? 60 : 64;  // a pawn on the last rank, or off the board
        EXPECT_EQ(tb_class_index(c, bad), TB_NO_INDEX) << name;
    }
}

TEST_F(TbKit, ClassNumbersFollowTheMaterialsOrientation) {
    // Classes are numbered in the order they are added, which makes knkn the last number used.
    const int krkn = tb_mem_add_class(mem_class("KRKN"));
    const int knkn = tb_mem_add_class(mem_class("KNKN"));
    ASSERT_NE(krkn, 0);
    dir = make_temp_dir("tbkit");
    // tb_init returns 4, the men of the largest class with an available part; the temporary
    // directory is empty.
    EXPECT_EQ(tb_init(dir.c_str()), 4);
    EXPECT_EQ(tb_class_id(material("KRKN").data()), krkn);
    // With colours exchanged the same class is found with its sign flipped.
    EXPECT_EQ(tb_class_id(material("KNKR").data()), -krkn);
    EXPECT_EQ(tb_class_id(material("KNKN").data()), knkn);
    EXPECT_EQ(tb_class_id(material("KQK").data()), 0);  // no file for it
    EXPECT_EQ(tb_descriptor(0), nullptr);
    // Numbers past the last class have no descriptor, and probing one gives TB_CODE_NONE.
    EXPECT_EQ(tb_descriptor(knkn + 1), nullptr);
    EXPECT_EQ(tb_probe(knkn + 1, 0, 0), TB_CODE_NONE);
}

TEST_F(TbKit, IndexOperationTakesKingsThenPiecesByTypeAndMirrorsOnInvert) {
    tb_mem_class spec = mem_class("KBNKRR");
    // The offset lies above 2^40, so the index must carry it past 32 bits.
    spec.index_offset = 5ull << 40;
    const int cls = tb_mem_add_class(spec);
    tb_init("");
    SET_FEN("8/2r3r1/8/3k4/8/8/1N2B3/4K3 w - - 0 1");  // kit squares: e1 4, d5 35, b2 9, e2 12, c7 50, g7 54
    tb_test_lists l;
    tb_test_lists_from_pos(l);
    ASSERT_EQ(tb_class_id(l.counts), cls);
    const tb_desc* d = tb_descriptor(cls);

    const uint64_t index = d->index[1](l.list[0], l.list[1], TB_NO_EP, 0);
    const tb_mem_call* call = tb_mem_last_call();
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->side, 1);
    EXPECT_EQ(call->first, l.list[0]);
    EXPECT_EQ(call->second, l.list[1]);
    // Kings, then White's knight before its bishop, then Black's rooks,
    // highest engine square (lowest rank first in kit terms) first.
    const std::vector<int> want = {4, 35, 9, 12, 54, 50};
    EXPECT_EQ(std::vector<int>(call->squares, call->squares + call->men), want);
    uint64_t expect = 0;
    // Slot 0 is the lowest base-64 digit. For example, 4 + 35 * 64 is the value of the first two
    // squares, and the offset is added on top.
    for (int j = call->men - 1; j >= 0; --j) expect = expect * 64 + static_cast<uint64_t>(want[j]);
    EXPECT_EQ(index, expect + (5ull << 40));
    for (const auto& list : l.list)
        for (int i = 0; list[i] != -1; ++i) EXPECT_EQ(list[i], 0) << "every entry is taken";

    // Black's list first with invert: every square and the en-passant
    // square seen mirrored; the call records what was passed.
    tb_test_lists_from_pos(l);
    // Black's list comes first with invert 1. XOR with 56 flips the rank, so Black's king on 35 is
    // recorded first as 27.
    d->index[0](l.list[1], l.list[0], 20, 1);
    call = tb_mem_last_call();
    EXPECT_EQ(call->first, l.list[1]);
    EXPECT_EQ(call->ep, 20);
    EXPECT_EQ(call->invert, 1);
    EXPECT_EQ(call->squares[0], 35 ^ 56);
    EXPECT_EQ(call->squares[1], 4 ^ 56);
    EXPECT_EQ(tb_mem_index_calls(), 2);
}

TEST_F(TbKit, DescriptorsCarryFlagsSizesAndPartMarkers) {
    tb_mem_class big = mem_class("KQRKR");
    big.flags = TB_FLAG_SPLIT | TB_FLAG_TWO_BYTE;
    // Both sizes go beyond 32 bits, so they test that the descriptor keeps 64-bit sizes.
    big.size[0] = (3ull << 31) + 5;
    big.size[1] = 1ull << 33;
    big.part_available[0][0] = 0;
    big.part_available[0][2] = 1;
    big.part_available[1][0] = 0;
    big.part_available[1][17] = 1;
    big.value_fn = value_by_index;
    tb_mem_class unmarked = mem_class("KQQRKR");
    unmarked.part_available[0][0] = unmarked.part_available[1][0] = 0;
    static const int values[3] = {0, 32767 - 1, -32766};
    tb_mem_class listed = mem_class("KRK");
    listed.values[1] = values;
    listed.value_count[1] = 3;

    const int b = tb_mem_add_class(big);
    const int u = tb_mem_add_class(unmarked);
    const int v = tb_mem_add_class(listed);
    // tb_init returns 5, the men of KQRKR; KQQRKR has six men but no available part.
    EXPECT_EQ(tb_init(""), 5) << "a class without an available part does not count";
    EXPECT_NE(tb_class_id(material("KQQRKR").data()), 0) << "but it is found";

    const tb_desc* d = tb_descriptor(b);
    EXPECT_EQ(d->flags, TB_FLAG_SPLIT | TB_FLAG_TWO_BYTE);
    EXPECT_EQ(d->size[0], (3ull << 31) + 5);
    EXPECT_EQ(d->size[1], 1ull << 33);
    EXPECT_EQ(d->part_available[0][0], 0);
    EXPECT_NE(d->part_available[0][2], 0);
    EXPECT_NE(d->part_available[1][17], 0);
    // The index 7 << 32 reaches value_fn whole.
    EXPECT_EQ(tb_probe(b, 0, 7ull << 32), 32767 - 3);
    EXPECT_EQ(last_index_seen, 7ull << 32);
    EXPECT_EQ(tb_probe(b, 1, 1), -32766 + 2);
    EXPECT_EQ(tb_probe(u, 0, 1), TB_CODE_NONE);
    // The listed class answers from its side-1 list, so index 1 gives values[1]. Index 3 equals
    // the count, side 0 has no list, and side 2 is no side; all three give TB_CODE_NONE.
    EXPECT_EQ(tb_probe(v, 1, 1), 32767 - 1);
    EXPECT_EQ(tb_probe(v, 1, 3), TB_CODE_NONE);
    EXPECT_EQ(tb_probe(v, 0, 1), TB_CODE_NONE);
    EXPECT_EQ(tb_probe(v, 2, 1), TB_CODE_NONE);
    // Seven probes are made above; the memory backend counts six of them.
    EXPECT_EQ(tb_mem_probe_calls(), 6);
}

TEST_F(TbKit, CacheBelowOneBlockIsRefused) {
    // The buffer is static, so it stays valid after the kit is given it.
    static unsigned char buffer[2 * TB_CACHE_MIN];
    EXPECT_EQ(tb_set_cache(nullptr, sizeof buffer), 0);
    EXPECT_EQ(tb_set_cache(buffer, TB_CACHE_MIN - 1), 0);
    EXPECT_NE(tb_set_cache(buffer, TB_CACHE_MIN), 0);
    // The test switch makes the kit refuse a valid buffer; SetUp turns it off for every test.
    tb_test_refuse_cache(1);
    EXPECT_EQ(tb_set_cache(buffer, sizeof buffer), 0);
    tb_test_refuse_cache(0);
    EXPECT_NE(tb_set_cache(buffer, sizeof buffer), 0);
}

TEST_F(TbKit, FileTablesAreReadBlockByBlockThroughTheCache) {
    dir = make_temp_dir("tbkit");
    const int cls = tb_file_class_by_name("KQK");
    write_table(dir, cls, 0);
    write_table(dir, cls, 1);
    // A missing directory and an empty entry in the ';'-separated list do not stop the files from
    // being found; 3 is the men of KQK.
    EXPECT_EQ(tb_init(("/no/such/dir;;" + dir).c_str()), 3);
    const tb_desc* d = tb_descriptor(cls);
    EXPECT_EQ(d->flags, 0);
    EXPECT_EQ(d->size[0], tb_file_class(cls)->size);
    EXPECT_NE(d->part_available[0][0], 0);
    EXPECT_NE(d->part_available[1][0], 0);
    // Only part 0 exists for a file class.
    EXPECT_EQ(d->part_available[0][1], 0);

    static unsigned char one_block[TB_CACHE_MIN];
    static unsigned char many_blocks[64 * TB_CACHE_MIN];
    std::mt19937 rng(37);
    // With one block of cache nearly every probe must reload; with 64 blocks many probes hit
    // blocks already loaded. Both must give the pattern byte's code.
    for (auto cache : {std::make_pair(one_block, sizeof one_block), std::make_pair(many_blocks, sizeof many_blocks)}) {
        ASSERT_NE(tb_set_cache(cache.first, cache.second), 0);
        for (int k = 0; k < 20000; ++k) {
            const int side = static_cast<int>(rng() % 2);
            const uint64_t i = rng() % tb_file_class(cls)->size;
            ASSERT_EQ(tb_probe(cls, side, i), tb_code_of_byte(pattern(i, side))) << "side " << side << " entry " << i;
        }
    }
    // The first index past the end, and TB_NO_INDEX, both give TB_CODE_NONE.
    EXPECT_EQ(tb_probe(cls, 0, tb_file_class(cls)->size), TB_CODE_NONE);
    EXPECT_EQ(tb_probe(cls, 0, TB_NO_INDEX), TB_CODE_NONE);

    // The index operation of a file class: en passant has no entry.
    SET_FEN("8/8/8/5k2/8/8/1Q6/K7 w - - 0 1");
    tb_test_lists l;
    tb_test_lists_from_pos(l);
    EXPECT_LT(d->index[0](l.list[0], l.list[1], TB_NO_EP, 0), tb_file_class(cls)->size);
    tb_test_lists_from_pos(l);
    // Any en-passant square makes the file class's index operation return TB_NO_INDEX.
    EXPECT_EQ(d->index[0](l.list[0], l.list[1], 20, 0), TB_NO_INDEX);
}

TEST_F(TbKit, FilesThatDisagreeAreNotAvailable) {
    const int kqk = tb_file_class_by_name("KQK");
    const int krk = tb_file_class_by_name("KRK");
    const uint64_t size = tb_file_class(kqk)->size;
    // The whole file is read, changed in memory and written back over the old one.
    auto rewrite = [](const std::string& path, auto change) {
        std::string bytes = read_file(path);
        change(bytes);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    const struct {
        const char* what;
        std::function<void(const std::string& dir, const std::string& path)> spoil;
    } rows[] = {
        {"an entry changed", [&](const std::string&, const std::string& p) { rewrite(p, [&](std::string& b) { b[TB_HEADER_SIZE + size / 2] ^= 1; }); }},
        {"truncated", [&](const std::string&, const std::string& p) { rewrite(p, [](std::string& b) { b.pop_back(); }); }},
        {"a byte too many", [&](const std::string&, const std::string& p) { rewrite(p, [](std::string& b) { b.push_back(0); }); }},
        {"header only", [&](const std::string&, const std::string& p) { rewrite(p, [](std::string& b) { b.resize(TB_HEADER_SIZE); }); }},
        {"empty", [&](const std::string&, const std::string& p) { rewrite(p, [](std::string& b) { b.clear(); }); }},
        {"magic", [&](const std::string&, const std::string& p) { rewrite(p, [](std::string& b) { b[0] = 'X'; }); }},
        {"version", [&](const std::string&, const std::string& p) { rewrite(p, [](std::string& b) { b[8] = 2; }); }},
        {"checksum", [&](const std::string&, const std::string& p) { rewrite(p, [](std::string& b) { b[33] ^= 0x40; }); }},
        {"another class's file",
         [&](const std::string& d, const std::string& p) {
             // A valid KRK file is renamed onto the KQK side-0 name.
             write_table(d, krk, 0);
             std::filesystem::rename(table_path(d, krk, 0), p);
         }},
        {"the other side's file",
         [&](const std::string& d, const std::string& p) {
             // The side-1 file is copied under the side-0 name.
             std::filesystem::copy_file(table_path(d, kqk, 1), p, std::filesystem::copy_options::overwrite_existing);
         }},
        {"a directory",
         [&](const std::string&, const std::string& p) {
             // The file is replaced by a directory of the same name.
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         }},
    };
    static unsigned char cache[8 * TB_CACHE_MIN];
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        dir = make_temp_dir("tbkit");
        write_table(dir, kqk, 0);
        write_table(dir, kqk, 1);
        r.spoil(dir, table_path(dir, kqk, 0));
        EXPECT_EQ(tb_init(dir.c_str()), 3) << "the other side stays";
        ASSERT_NE(tb_set_cache(cache, sizeof cache), 0);
        // The class stays known while its side-1 file is good.
        EXPECT_EQ(tb_class_id(material("KQK").data()), kqk);
        EXPECT_EQ(tb_descriptor(kqk)->part_available[0][0], 0);
        EXPECT_EQ(tb_probe(kqk, 0, 1), TB_CODE_NONE);
        EXPECT_EQ(tb_probe(kqk, 1, 1), tb_code_of_byte(pattern(1, 1)));
        std::filesystem::remove_all(table_path(dir, kqk, 1));
        // With neither side's file usable, tb_init finds nothing and the class is no longer known.
        EXPECT_EQ(tb_init(dir.c_str()), 0);
        EXPECT_EQ(tb_class_id(material("KQK").data()), 0);
        std::filesystem::remove_all(dir);
    }
    // Each pass has already removed its own directory, so TearDown must not remove it again.
    dir.clear();
}

}  // namespace test_tb_kit
