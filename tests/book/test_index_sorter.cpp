// The index sorter: the 1.e4 e5 index against the script's bytes, synthetic
// indexes against an independent sort, the merge levels, and failures that
// must leave the index as it was.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "book/book_files.h"
#include "book/index_sorter.h"
#include "tests/book/book_checker.h"
#include "tests/book/book_fixture.h"
#include "tests/book/book_golden.h"

namespace test_index_sorter {

namespace {

using IndexSorter = BookTest;

constexpr uint32_t START_LO = static_cast<uint32_t>(GOLDEN_START_KEY);
constexpr uint32_t START_HI = static_cast<uint32_t>(GOLDEN_START_KEY >> 32);

std::string idx_bytes(const idx_header& h, const std::vector<idx_entry>& entries) {
    std::string s(16 + 16 * entries.size(), '\0');
    unsigned char* b = reinterpret_cast<unsigned char*>(s.data());
    encode_idx_header(h, b);
    for (size_t i = 0; i < entries.size(); ++i) encode_idx_entry(entries[i], b + 16 + 16 * i);
    return s;
}

bool before(const idx_entry& a, const idx_entry& b) {
    return std::tie(a.key_hi, a.key_lo, a.flags) < std::tie(b.key_hi, b.key_lo, b.flags);
}

// n random entries (distinct with near certainty) with the root among them,
// some sharing key_hi, or key_hi and key_lo, with a neighbour.
std::vector<idx_entry> random_entries(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    const auto rng = [&gen] { return static_cast<uint32_t>(gen()); };
    std::vector<idx_entry> e;
    e.push_back({0, 0, START_LO, START_HI});
    while (e.size() < n) {
        idx_entry x = {static_cast<int32_t>(e.size()), rng(), rng(), rng()};
        const uint32_t r = rng() % 8;
        if (r == 0) x.key_hi = e.back().key_hi;
        if (r == 1) {
            x.key_hi = e.back().key_hi;
            x.key_lo = e.back().key_lo;
        }
        e.push_back(x);
    }
    return e;
}

}  // namespace

TEST_F(IndexSorter, TheOneGameIndexSortsToTheScriptsBytes) {
    put("idx", text(GOLDEN_E4E5_IDX));
    put("dat", text(GOLDEN_E4E5_DAT));
    ASSERT_EQ(open_book(), 0);
    FILE* const stream = idx_file;
    testing::internal::CaptureStdout();
    ASSERT_EQ(merge_do(idx_file), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nSorting index ");
    // dat_index order 1, 0, 2; header {3, 16, 0, 3}; the stream reopened in
    // place and positioned after the last entry.
    EXPECT_EQ(bytes("idx"), text(GOLDEN_E4E5_IDX_SORTED));
    EXPECT_EQ(idx_file, stream);
    EXPECT_EQ(ftello(idx_file), 64);
    EXPECT_EQ(idx_hdr.count, 3);
    EXPECT_EQ(idx_hdr.sorted_begin, 0);
    EXPECT_EQ(idx_hdr.sorted_count, 3);
    EXPECT_EQ(find_position(idx_file, START_LO, START_HI, 0), 0);
    EXPECT_EQ(find_position(idx_file, 0xE584789Eu, 0x0EE43724u, 0x90000001u), 1);
    EXPECT_EQ(find_position(idx_file, 0x7B01CDB7u, 0xAED18D91u, 0x70000000u), 2);
    EXPECT_FALSE(std::filesystem::exists(path("idx.sort")));
    close_files();
    EXPECT_EQ(bytes("idx"), text(GOLDEN_E4E5_IDX_SORTED));
    EXPECT_EQ(check_book_files(path("idx"), path("dat")), "");
    ASSERT_EQ(open_book(), 0);  // still opens
    EXPECT_EQ(idx_hdr.sorted_count, 3);
    EXPECT_TRUE(traces().empty());
}

// Synthetic indexes sort as an independent sort does; a sorted index is
// rewritten unchanged; each merge prints one "o" (none below 655360 entries,
// one at 1000000, three at 1310720: both halves are split again).
TEST_F(IndexSorter, IndexesSortAsAnIndependentSortAndMergesPrintTheirMarks) {
    const struct {
        size_t n;
        const char* marks;
    } cases[] = {
        {5000, ""},
        {655359, ""},
        {1000000, "o"},
        {1310720, "ooo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
#ifdef VARNOTH_SANITIZED
        // One merge level is enough under the sanitizers; the sizes that only
        // count marks take too long there.
        if (c.n == 655359 || c.n == 1310720) continue;
#endif
        std::vector<idx_entry> entries = random_entries(c.n, static_cast<uint32_t>(c.n));
        const int32_t n = static_cast<int32_t>(c.n);
        put("idx", idx_bytes({n, 16, 0, 0}, entries));
        put("dat", text(GOLDEN_NEW_DAT));
        ASSERT_EQ(open_book(), 0);
        testing::internal::CaptureStdout();
        ASSERT_EQ(merge_do(idx_file), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("\nSorting index ") + c.marks);
        close_files();
        std::stable_sort(entries.begin(), entries.end(), before);
        const std::string sorted = idx_bytes({n, 16, 0, n}, entries);
        EXPECT_TRUE(bytes("idx") == sorted);
        if (c.n == 5000) {
            // Sorting again changes nothing; every entry is found by bisection.
            ASSERT_EQ(open_book(), 0);
            testing::internal::CaptureStdout();
            ASSERT_EQ(merge_do(idx_file), 0);
            testing::internal::GetCapturedStdout();
            for (const idx_entry& e : entries)
                ASSERT_EQ(find_position(idx_file, e.key_lo, e.key_hi, e.flags), e.dat_index);
            close_files();
            EXPECT_TRUE(bytes("idx") == sorted);
        }
    }
    EXPECT_TRUE(traces().empty());
}

// Equal entries, which only a damaged index holds, in the order the sort's
// rules give them. The heap sort moves an entry down only below a greater
// one and prefers the left child unless the right is greater: three equal
// entries come out second, third, first; a lower entry before two equal ones
// stays first and the equal ones change places. The merge takes the first
// half's entry of an equal pair first.
TEST_F(IndexSorter, EqualEntries) {
    const idx_entry low{0, 0, 1, 1};
    const struct {
        std::vector<idx_entry> in;
        std::vector<int32_t> out;  // dat_index in the sorted order
    } heaps[] = {
        {{{0, 0, 5, 5}, {1, 0, 5, 5}, {2, 0, 5, 5}}, {1, 2, 0}},
        {{low, {1, 0, 5, 5}, {2, 0, 5, 5}}, {0, 2, 1}},
    };
    for (const auto& h : heaps) {
        std::vector<idx_entry> e(h.in.size() + 1);
        std::copy(h.in.begin(), h.in.end(), e.begin() + 1);
        heap_sort(e.data(), static_cast<int64_t>(h.in.size()));
        std::vector<int32_t> order;
        for (size_t i = 1; i < e.size(); ++i) order.push_back(e[i].dat_index);
        EXPECT_EQ(order, h.out);
    }

    // Each key once in each half, the second half shuffled.
    const size_t half = static_cast<size_t>(SORT_IN_MEMORY / 2);
    std::vector<idx_entry> entries = random_entries(half, 46);
    for (size_t i = 0; i < half; ++i) {
        idx_entry twin = entries[i];
        twin.dat_index = static_cast<int32_t>(half + i);
        entries.push_back(twin);
    }
    std::shuffle(entries.begin() + static_cast<std::ptrdiff_t>(half), entries.end(), std::mt19937(46));
    const int32_t n = static_cast<int32_t>(entries.size());
    put("idx", idx_bytes({n, 16, 0, 0}, entries));
    put("dat", text(GOLDEN_NEW_DAT));
    ASSERT_EQ(open_book(), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(merge_do(idx_file), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nSorting index o");
    close_files();
    std::stable_sort(entries.begin(), entries.end(), before);
    EXPECT_TRUE(bytes("idx") == idx_bytes({n, 16, 0, n}, entries));
    EXPECT_TRUE(traces().empty());
}

// A failure before the rename leaves "idx" byte for byte and the header in
// memory as they were; the book stays usable and a later sort succeeds.
TEST_F(IndexSorter, FailuresBeforeTheRenameLeaveTheIndexUntouched) {
    const std::string original = text(GOLDEN_E4E5_IDX);
    put("idx", original);
    put("dat", text(GOLDEN_E4E5_DAT));
    ASSERT_EQ(open_book(), 0);
    const idx_header kept = idx_hdr;
    const auto unchanged = [&] {
        EXPECT_EQ(bytes("idx"), original);
        EXPECT_EQ(idx_hdr.count, kept.count);
        EXPECT_EQ(idx_hdr.sorted_count, kept.sorted_count);
        EXPECT_EQ(find_position(idx_file, 0x7B01CDB7u, 0xAED18D91u, 0x70000000u), 2);
    };

    // The sibling cannot be created (a directory stands there).
    std::filesystem::create_directory(path("idx.sort"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(merge_do(idx_file), -1);
    testing::internal::GetCapturedStdout();
    unchanged();
    EXPECT_TRUE(std::filesystem::is_directory(path("idx.sort")));
    std::filesystem::remove(path("idx.sort"));

    // The sibling's name leads to a device: no regular file, refused at the
    // open and left as it is.
    std::filesystem::create_symlink("/dev/full", path("idx.sort"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(merge_do(idx_file), -1);
    testing::internal::GetCapturedStdout();
    unchanged();
    EXPECT_TRUE(std::filesystem::is_symlink(path("idx.sort")));
    std::filesystem::remove(path("idx.sort"));

    // An empty range fails at its read.
    idx_hdr.count = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(merge_do(idx_file), -1);
    testing::internal::GetCapturedStdout();
    idx_hdr.count = kept.count;
    unchanged();

    EXPECT_EQ(traces(), (std::vector<std::string>{"merge_do() 02\n", "merge_do() 02\n", "merge_sort() 04\n",
                                                  "merge_do() 01\n"}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(merge_do(idx_file), 0);
    testing::internal::GetCapturedStdout();
    close_files();
    EXPECT_EQ(bytes("idx"), text(GOLDEN_E4E5_IDX_SORTED));
}

// Writing the sibling fails (the process may not write files past a size
// between the sorted entries and the sibling, which adds the header): the
// sibling is removed and the index stays as it was.
TEST_F(IndexSorter, AFailedWriteOfTheSiblingRemovesIt) {
    constexpr int32_t n = 200;
    const std::string original = idx_bytes({n, 16, 0, 0}, random_entries(n, 7));
    put("idx", original);
    put("dat", text(GOLDEN_NEW_DAT));
    ASSERT_EQ(open_book(), 0);

    rlimit kept;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kept), 0);
    rlimit limit = kept;
    limit.rlim_cur = 16 * n + 8;
    void (*const kept_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    testing::internal::CaptureStdout();
    const int result = merge_do(idx_file);
    testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &kept);
    signal(SIGXFSZ, kept_handler);

    EXPECT_EQ(result, -1);
    EXPECT_FALSE(std::filesystem::exists(path("idx.sort")));
    EXPECT_EQ(bytes("idx"), original);
    EXPECT_EQ(idx_hdr.sorted_count, 0);
    EXPECT_EQ(traces(), (std::vector<std::string>{"merge_do() 07\n"}));
}

}  // namespace test_index_sorter
