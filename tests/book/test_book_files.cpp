// The book files: golden bytes of a new book and of each layout, lookups on
// books made with the primitives, the damaged files the book refuses or
// mends, and 64-bit positioning.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "book/book_files.h"
#include "book/book_layout.h"
#include "book/book_position.h"
#include "tests/book/book_checker.h"
#include "tests/book/book_fixture.h"
#include "tests/book/book_golden.h"

namespace test_book_files {

namespace {

using BookFiles = BookTest;

constexpr uint32_t START_LO = static_cast<uint32_t>(GOLDEN_START_KEY);
constexpr uint32_t START_HI = static_cast<uint32_t>(GOLDEN_START_KEY >> 32);

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::string header(int32_t count, int32_t first, int32_t sorted_begin, int32_t sorted_count) {
    return le32(static_cast<uint32_t>(count)) + le32(static_cast<uint32_t>(first)) +
           le32(static_cast<uint32_t>(sorted_begin)) + le32(static_cast<uint32_t>(sorted_count));
}

std::string entry(int32_t dat_index, uint32_t flags, uint32_t lo, uint32_t hi) {
    return le32(static_cast<uint32_t>(dat_index)) + le32(flags) + le32(lo) + le32(hi);
}

// Adds a move to the chain of the position whose first record is `first`,
// as the importer does: into the first free slot, or through a new
// continuation record when slots 0 and 1 are taken.
void add_book_move(int32_t first, const char* move) {
    ASSERT_EQ(read_dat_entry(dat_file, first, &cur_dat), 0);
    cur_dat_index = first;
    int slot = -1;
    ASSERT_EQ(find_move_in_position(dat_file, move, &slot), 0) << move;
    if (slot < 2) {
        set_slot_move(cur_dat, slot, move);
        ASSERT_EQ(write_dat_entry(dat_file, cur_dat_index, cur_dat), 0);
        return;
    }
    const int32_t n = create_dat_entry(dat_file, cur_dat.key_lo, cur_dat.key_hi, cur_dat.flags, 2);
    ASSERT_GT(n, cur_dat_index);
    set_slot_link(cur_dat, n);
    ASSERT_EQ(write_dat_entry(dat_file, cur_dat_index, cur_dat), 0);
    dat_entry c;
    ASSERT_EQ(read_dat_entry(dat_file, n, &c), 0);
    set_slot_move(c, 0, move);
    ASSERT_EQ(write_dat_entry(dat_file, n, c), 0);
}

struct lookup {
    int result, slot;
    int32_t record;
};

lookup look_up(int32_t first, const char* move) {
    lookup l = {-9, -9, -9};
    if (read_dat_entry(dat_file, first, &cur_dat) != 0) return l;
    cur_dat_index = first;
    l.result = find_move_in_position(dat_file, move, &l.slot);
    l.record = cur_dat_index;
    return l;
}

}  // namespace

TEST_F(BookFiles, NewBookHasTheGoldenBytesAndCountsItsRootAtTheFirstClose) {
    const std::string idx_dir_path = path("index");
    const std::string dat_dir_path = path("records");
    std::filesystem::create_directory(idx_dir_path);
    std::filesystem::create_directory(dat_dir_path);
    ASSERT_EQ(open_files(idx_dir_path.c_str(), dat_dir_path.c_str()), 0);
    EXPECT_EQ(idx_hdr.count, 1);
    EXPECT_EQ(cur_dat_index, 0);
    EXPECT_EQ(cur_dat.key_lo, START_LO);
    EXPECT_EQ(cur_dat.key_hi, START_HI);
    flush_book();
    EXPECT_EQ(read_file(idx_dir_path + "/idx"), text(GOLDEN_NEW_IDX));
    EXPECT_EQ(read_file(dat_dir_path + "/dat"), text(GOLDEN_NEW_DAT));
    EXPECT_EQ(close_files(), 0);
    EXPECT_EQ(close_files(), 0);  // a second close does nothing
    const std::string idx = read_file(idx_dir_path + "/idx");
    EXPECT_EQ(idx.substr(0, 16), text(GOLDEN_CLOSED_HEADER));
    EXPECT_EQ(idx.substr(16), text(GOLDEN_NEW_IDX).substr(16));
    EXPECT_EQ(check_book_files(idx_dir_path + "/idx", dat_dir_path + "/dat"), "");

    // It opens again as an existing book, unchanged.
    ASSERT_EQ(open_files(idx_dir_path.c_str(), dat_dir_path.c_str()), 0);
    EXPECT_EQ(idx_hdr.count, 1);
    close_files();
    EXPECT_EQ(read_file(idx_dir_path + "/idx"), idx);
    EXPECT_TRUE(traces().empty());
}

TEST_F(BookFiles, LayoutsWriteTheGoldenBytes) {
    dat_entry d = blank_dat_entry(0xE584789Eu, 0x0EE43724u, 0x90000001u);
    d.white_wins = 1;
    d.black_wins = 2;
    d.draws = 3;
    d.reserved[0] = 4;
    d.reserved[1] = 5;
    d.reserved[2] = -6;
    set_slot_move(d, 0, "e7e5");
    set_slot_move(d, 1, "e7e8Q");
    set_slot_link(d, 7);
    unsigned char b[DAT_ENTRY_SIZE];
    memset(b, 0xEE, sizeof b);
    encode_dat_entry(d, b);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), sizeof b), text(GOLDEN_RECORD));
    const dat_entry back = decode_dat_entry(GOLDEN_RECORD);
    EXPECT_EQ(memcmp(&back, &d, sizeof d), 0);
    EXPECT_EQ(slot_kind(back, 0), SLOT_MOVE);
    EXPECT_EQ(slot_kind(back, 1), SLOT_MOVE);
    EXPECT_EQ(slot_kind(back, 2), SLOT_LINK);
    EXPECT_EQ(slot_link(back), 7u);

    const std::string idx = text(GOLDEN_E4E5_IDX);
    const idx_header h = decode_idx_header(GOLDEN_E4E5_IDX);
    EXPECT_EQ(h.count, 3);
    EXPECT_EQ(h.first_offset, 16);
    unsigned char hb[IDX_HEADER_SIZE];
    encode_idx_header(h, hb);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(hb), sizeof hb), idx.substr(0, 16));
    const idx_entry second = decode_idx_entry(GOLDEN_E4E5_IDX + 32);
    EXPECT_EQ(second.dat_index, 1);
    EXPECT_EQ(second.flags, 0x90000001u);
    EXPECT_EQ(second.key_lo, 0xE584789Eu);
    EXPECT_EQ(second.key_hi, 0x0EE43724u);
    unsigned char eb[IDX_ENTRY_SIZE];
    encode_idx_entry(second, eb);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(eb), sizeof eb), idx.substr(32, 16));
}

// The lookup cases on a book built with the primitives: continuations at the
// third and fifth move, moves compared exactly, a full record without a link.
TEST_F(BookFiles, MovesAreFoundAlongTheSlotChain) {
    ASSERT_EQ(open_book(), 0);
    for (const char* m : {"e2e4", "d2d4", "g1f3", "c2c4", "b2b3"}) add_book_move(0, m);
    // Records 1 and 2 are the root's continuations.
    const int32_t child = create_dat_entry(dat_file, 0xE584789Eu, 0x0EE43724u, 0x90000001u, 1);
    ASSERT_EQ(child, 3);
    ASSERT_EQ(create_idx_entry(idx_file, 0xE584789Eu, 0x0EE43724u, 0x90000001u, child), 0);
    add_book_move(child, "e7e8Q");
    add_book_move(child, "e7e5");

    const struct {
        int32_t first;
        const char* move;
        lookup want;
    } cases[] = {
        {0, "e2e4", {1, 0, 0}},
        {0, "d2d4", {1, 1, 0}},
        {0, "g1f3", {1, 0, 1}},
        {0, "c2c4", {1, 1, 1}},
        {0, "b2b3", {1, 0, 2}},
        {0, "h2h4", {0, 1, 2}},    // the chain's last record, its first free slot
        {child, "e7e8Q", {1, 0, child}},
        {child, "e7e8q", {0, 2, child}},  // exact comparison; two moves, no link: slot 2
        {child, "e7e5", {1, 1, child}},
        {child, "e7e", {0, 2, child}},
    };
    for (const auto& c : cases) {
        const lookup l = look_up(c.first, c.move);
        EXPECT_EQ(l.result, c.want.result) << c.move;
        EXPECT_EQ(l.slot, c.want.slot) << c.move;
        EXPECT_EQ(l.record, c.want.record) << c.move;
    }

    // The root is found with an empty sorted part (probed, then scanned),
    // the child in the tail.
    EXPECT_EQ(idx_hdr.sorted_count, 0);
    EXPECT_EQ(find_position(idx_file, START_LO, START_HI, 0), 0);
    EXPECT_EQ(find_position(idx_file, 0xE584789Eu, 0x0EE43724u, 0x90000001u), child);
    EXPECT_EQ(find_position(idx_file, 0xE584789Eu, 0x0EE43724u, 0x90000000u), POSITION_ABSENT);

    ASSERT_EQ(load_root(dat_file), 0);
    EXPECT_EQ(cur_dat_index, 0);
    EXPECT_STREQ(cur_dat.moves[0], "e2e4");
    close_files();
    EXPECT_EQ(check_book_files(path("idx"), path("dat")), "");
    EXPECT_TRUE(traces().empty());
}

TEST_F(BookFiles, NewRecordsTakeTheirPlaceAndCountersFollowTheResult) {
    ASSERT_EQ(open_book(), 0);
    const struct {
        int32_t result, w, b, d;
    } cases[] = {{1, 1, 0, 0}, {-1, 0, 1, 0}, {0, 0, 0, 1}, {2, 0, 0, 0}, {-7, 0, 0, 0}};
    int32_t expect = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(create_dat_entry(dat_file, 0x11u, 0x22u, 0x33u, c.result), expect);
        dat_entry d;
        ASSERT_EQ(read_dat_entry(dat_file, expect, &d), 0);
        EXPECT_EQ(d.key_lo, 0x11u);
        EXPECT_EQ(d.key_hi, 0x22u);
        EXPECT_EQ(d.flags, 0x33u);
        EXPECT_EQ(d.white_wins, c.w);
        EXPECT_EQ(d.black_wins, c.b);
        EXPECT_EQ(d.draws, c.d);
        ++expect;
    }
    // A partial last record (an unclean end) cannot be read; the next
    // record takes its place and its number.
    close_files();
    const std::string partial = bytes("dat") + std::string(20, 'x');
    put("dat", partial);
    ASSERT_EQ(open_book(), 0);
    dat_entry d;
    EXPECT_EQ(read_dat_entry(dat_file, expect, &d), -1);
    EXPECT_EQ(read_dat_entry(dat_file, -1, &d), -1);
    EXPECT_EQ(create_dat_entry(dat_file, 1, 2, 3, 1), expect);
    close_files();
    EXPECT_EQ(bytes("dat").size(), static_cast<size_t>(56 * (expect + 1)));
    EXPECT_EQ(traces(), (std::vector<std::string>{"read_dat_entry() 01\n", "read_dat_entry() 01\n"}));
}

// The header is trusted only where the file agrees; a damaged index is
// refused (trace 03) and left as it was, or mended in memory.
TEST_F(BookFiles, DamagedIndexHeadersAreRefusedOrMended) {
    const std::string e4e5_dat = text(GOLDEN_E4E5_DAT);
    const std::string entries = text(GOLDEN_E4E5_IDX).substr(16);
    const std::string sorted_entries = text(GOLDEN_E4E5_IDX_SORTED).substr(16);
    const std::string root = entry(0, 0, START_LO, START_HI);
    const std::vector<std::string> refused = {"open_files() 03\n"};
    const std::vector<std::string> counted = {"warning : open_files() 04 - index count corrected\n"};
    const std::vector<std::string> clamped = {"warning : open_files() 05 - sorted count corrected\n"};
    const struct {
        const char* name;
        std::string idx;
        std::string dat;
        int result;
        int32_t count, sorted_count;
        std::vector<std::string> traces;
    } cases[] = {
        {"1 byte", std::string(1, '\0'), e4e5_dat, -1, 0, 0, refused},
        {"15 bytes", header(1, 16, 0, 0).substr(0, 15), e4e5_dat, -1, 0, 0, refused},
        {"header only", header(0, 16, 0, 0), e4e5_dat, -1, 0, 0, {"find_position() 02\n", "open_files() 03\n"}},
        {"count above", header(5, 16, 0, 0) + entries, e4e5_dat, 0, 3, 0, counted},
        {"count below", header(1, 16, 0, 0) + entries, e4e5_dat, 0, 3, 0, counted},
        {"count negative", header(-5, 16, 0, 0) + entries, e4e5_dat, 0, 3, 0, counted},
        {"partial entry", header(3, 16, 0, 0) + entries + "abcdefgh", e4e5_dat, 0, 3, 0, {}},
        {"sorted above count", header(3, 16, 0, 9) + sorted_entries, e4e5_dat, 0, 3, 3, clamped},
        {"sorted negative", header(3, 16, 0, -2) + entries, e4e5_dat, 0, 3, 0, clamped},
        // Claimed sorted but not: the root is not found by bisection.
        {"unsorted claimed sorted", header(3, 16, 0, 9) + entries, e4e5_dat, -1, 0, 0,
         {"warning : open_files() 05 - sorted count corrected\n", "open_files() 03\n"}},
        {"first_offset 20", header(3, 20, 0, 0) + entries, e4e5_dat, -1, 0, 0, refused},
        {"sorted_begin 1", header(3, 16, 1, 0) + entries, e4e5_dat, -1, 0, 0, refused},
        {"root names record 5", header(1, 16, 0, 0) + entry(5, 0, START_LO, START_HI), e4e5_dat, -1, 0, 0, refused},
        {"no root entry", header(1, 16, 0, 0) + entry(0, 1, START_LO, START_HI), e4e5_dat, -1, 0, 0, refused},
        {"empty dat", header(1, 16, 0, 0) + root, "", -1, 0, 0, {"read_dat_entry() 01\n", "open_files() 03\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_log();
        put("idx", c.idx);
        put("dat", c.dat);
        EXPECT_EQ(open_book(), c.result);
        EXPECT_EQ(traces(), c.traces);
        if (c.result == 0) {
            EXPECT_EQ(idx_hdr.count, c.count);
            EXPECT_EQ(idx_hdr.sorted_count, c.sorted_count);
            // Every entry in the file is found, uncounted ones included.
            EXPECT_EQ(find_position(idx_file, 0xE584789Eu, 0x0EE43724u, 0x90000001u), 1);
            EXPECT_EQ(find_position(idx_file, 0x7B01CDB7u, 0xAED18D91u, 0x70000000u), 2);
            close_files();
        } else {
            EXPECT_EQ(idx_file, nullptr);
            EXPECT_EQ(dat_file, nullptr);
            EXPECT_EQ(bytes("idx"), c.idx);  // never rewritten
            EXPECT_EQ(bytes("dat"), c.dat);
        }
    }
}

// Entries an unclean end left uncounted are adopted, and a new entry goes
// after every entry counted, over a partial one: never hidden.
TEST_F(BookFiles, NewEntriesFollowTheCountedEntries) {
    put("idx", header(1, 16, 0, 0) + text(GOLDEN_E4E5_IDX).substr(16) + "partial");
    put("dat", text(GOLDEN_E4E5_DAT));
    ASSERT_EQ(open_book(), 0);
    EXPECT_EQ(idx_hdr.count, 3);
    ASSERT_EQ(create_idx_entry(idx_file, 0xAu, 0xBu, 0xCu, 2), 0);
    EXPECT_EQ(idx_hdr.count, 4);
    EXPECT_EQ(find_position(idx_file, 0xAu, 0xBu, 0xCu), 2);
    close_files();
    const std::string idx = bytes("idx");
    EXPECT_EQ(idx, header(4, 16, 0, 0) + text(GOLDEN_E4E5_IDX).substr(16) + entry(2, 0xC, 0xA, 0xB));
}

// Malformed slots and links are failed reads: no loop, no read past a slot.
TEST_F(BookFiles, MalformedSlotsAndLinksAreFailedReads) {
    const std::string fm = "find_move_in_position() 01\n";
    const struct {
        const char* name;
        int record;      // the record whose slots are set (0 root, 1 or 2 continuations)
        int slot;
        std::string bytes;  // six bytes
        std::vector<std::string> traces;
    } cases[] = {
        {"link to itself", 1, 2, "!" + le32(1) + std::string(1, '\0'), {fm}},
        {"link backwards", 2, 2, "!" + le32(0) + std::string(1, '\0'), {fm}},
        {"link past the file", 2, 2, "!" + le32(99) + std::string(1, '\0'), {"read_dat_entry() 01\n", fm}},
        {"link beyond 2^31", 2, 2, "!" + le32(0x80000000u) + std::string(1, '\0'), {fm}},
        {"slot without its 0", 1, 1, "e2e4xy", {fm}},
        {"3 characters", 1, 0, std::string("e2e") + std::string(3, '\0'), {fm}},
        {"move in slot 2", 2, 2, std::string("e2e4") + std::string(2, '\0'), {fm}},
        {"link in slot 0", 1, 0, "!" + le32(2) + std::string(1, '\0'), {fm}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path("idx"));
        std::filesystem::remove(path("dat"));
        ASSERT_EQ(open_book(), 0);
        for (const char* m : {"e2e4", "d2d4", "g1f3", "c2c4", "b2b3", "g2g3"}) add_book_move(0, m);
        // Records 1 and 2 are full continuations; record 2's slot 2 is free.
        dat_entry d;
        ASSERT_EQ(read_dat_entry(dat_file, c.record, &d), 0);
        memcpy(d.moves[c.slot], c.bytes.data(), MOVE_SLOT_SIZE);
        ASSERT_EQ(write_dat_entry(dat_file, c.record, d), 0);
        clear_log();
        const lookup l = look_up(0, "h2h4");
        EXPECT_EQ(l.result, -1);
        EXPECT_EQ(traces(), c.traces);
        close_files();
    }
}

// Offsets past 2^31 and 2^32 bytes, in sparse files.
TEST_F(BookFiles, PositioningUsesSixtyFourBitOffsets) {
    constexpr int64_t far_record = 50000000;   // byte 2.8e9
    constexpr int32_t entries = 300000000;     // the index ends past byte 4.8e9
    {
        FILE* f = fopen(path("idx").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string h = header(entries, 16, 0, entries);
        fwrite(h.data(), 1, h.size(), f);
        // All-zero entries sort before the root, which stands last.
        ASSERT_EQ(fseeko(f, 16 + 16 * static_cast<off_t>(entries - 1), SEEK_SET), 0);
        const std::string r = entry(0, 0, START_LO, START_HI);
        fwrite(r.data(), 1, r.size(), f);
        fclose(f);
    }
    put("dat", text(GOLDEN_NEW_DAT));
    ASSERT_EQ(open_book(), 0);
    EXPECT_EQ(idx_hdr.count, entries);
    ASSERT_EQ(create_idx_entry(idx_file, 1, 2, 3, 1), 0);
    EXPECT_EQ(find_position(idx_file, 1, 2, 3), 1);  // the tail after 4.8e9 bytes

    dat_entry d = blank_dat_entry(7, 8, 9);
    ASSERT_EQ(write_dat_entry(dat_file, static_cast<int32_t>(far_record), d), 0);
    dat_entry back;
    ASSERT_EQ(read_dat_entry(dat_file, static_cast<int32_t>(far_record), &back), 0);
    EXPECT_EQ(back.key_lo, 7u);
    EXPECT_EQ(back.flags, 9u);
    EXPECT_EQ(create_dat_entry(dat_file, 1, 2, 3, 0), far_record + 1);
    close_files();
    EXPECT_EQ(std::filesystem::file_size(path("idx")), 16 + 16 * (static_cast<uintmax_t>(entries) + 1));
    EXPECT_EQ(std::filesystem::file_size(path("dat")), 56 * static_cast<uintmax_t>(far_record + 2));
    EXPECT_TRUE(traces().empty());
}

TEST_F(BookFiles, OpeningFailuresLeaveNothingOpen) {
    const std::string missing = path("no/such/dir");
    EXPECT_EQ(open_files(missing.c_str(), dir.c_str()), -1);
    EXPECT_EQ(open_files(dir.c_str(), missing.c_str()), -1);
    EXPECT_EQ(idx_file, nullptr);
    EXPECT_EQ(dat_file, nullptr);
    // init_opening reads the command line's directories.
    char* saved = idx_dir;
    idx_dir = const_cast<char*>(missing.c_str());
    EXPECT_EQ(init_opening(), -1);
    idx_dir = saved;
    EXPECT_EQ(traces(), (std::vector<std::string>{"open_files() 01a\n", "open_files() 01b\n", "open_files() 01a\n",
                                                  "init_opening() 01\n"}));
}

// The tail is read in blocks: entries on both sides of a block's end are
// found, the first of two equal entries wins, and an absent one is absent.
TEST_F(BookFiles, TheTailScanCrossesBlocks) {
    ASSERT_EQ(open_book(), 0);
    for (uint32_t i = 1; i <= 2100; ++i) ASSERT_EQ(create_idx_entry(idx_file, i, 0x5A5A5A5Au, 0, static_cast<int32_t>(i)), 0);
    ASSERT_EQ(create_idx_entry(idx_file, 1500, 0x5A5A5A5Au, 0, 9999), 0);
    for (uint32_t i : {1u, 1023u, 1024u, 1025u, 2047u, 2048u, 2100u})
        EXPECT_EQ(find_position(idx_file, i, 0x5A5A5A5Au, 0), static_cast<int32_t>(i)) << i;
    EXPECT_EQ(find_position(idx_file, 1500, 0x5A5A5A5Au, 0), 1500);
    EXPECT_EQ(find_position(idx_file, 2101, 0x5A5A5A5Au, 0), POSITION_ABSENT);
    EXPECT_EQ(find_position(idx_file, START_LO, START_HI, 0), 0);
    EXPECT_TRUE(traces().empty());
}

}  // namespace test_book_files
