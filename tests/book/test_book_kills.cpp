// A book whose maintenance run is killed: `-a` killed at every write of a
// small import in turn, and `-s` killed at every write of the sort. The run
// goes on in a child process that the book's write counter ends with SIGKILL
// right after the chosen write reached the file; the test then carries on
// with the book as a user would.

#include <signal.h>
#include <stdio_ext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "book/add_games.h"
#include "book/book_files.h"
#include "book/index_sorter.h"
#include "book/pgn_import.h"
#include "game/command_line.h"
#include "tests/book/book_checker.h"
#include "tests/book/book_fixture.h"
#include "tests/book/book_walk.h"

namespace test_book_kills {

namespace {

// Three first moves (a continuation record at the root), transpositions, a
// promotion and both castlings; every game shorter than the import depth,
// so that every position of it reaches the book.
const char* const games = R"([Event "1"]
[Result "1-0"]

1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 1-0

[Event "2"]
[Result "0-1"]

1. d4 d5 2. Nf3 Nf6 3. c4 e6 4. Nc3 Be7 0-1

[Event "3"]
[Result "1/2-1/2"]

1. Nf3 Nf6 2. d4 d5 3. c4 c6 1/2-1/2

[Event "4"]
[Result "1-0"]

1. c4 e5 2. Nc3 Nf6 3. g3 d5 4. cxd5 Nxd5 1-0

[Event "5"]
[Result "0-1"]

1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 4. d4 c6 5. Bd2 Bf5 6. Qf3 e6 7. O-O-O Nd7 0-1

[Event "6"]
[Result "1-0"]

1. b4 e5 2. b5 a6 3. bxa6 Nc6 4. axb7 Nf6 5. bxa8=Q d5 1-0
)";

using position_key = std::tuple<uint64_t, uint32_t>;

// Every position the games reach with the moves played from it, collected
// through the importer's hook.
std::map<position_key, std::set<std::string>> game_moves;
std::map<position_key, book_position> game_positions;
int hook_game = 0;
book_position hook_before;

position_key key_of(const book_position& p) {
    return {p.key, p.flags};
}

void collect_move(int game, const char* move, const book_position& after) {
    if (game != hook_game) {
        hook_game = game;
        set_start_position(hook_before);
    }
    game_moves[key_of(hook_before)].insert(move);
    game_positions[key_of(hook_before)] = hook_before;
    game_positions[key_of(after)] = after;
    hook_before = after;
}

int64_t armed_write = 0;

// Under the sanitizers every third write is enough to run the same paths.
#ifdef VARNOTH_SANITIZED
constexpr int64_t KILL_STRIDE = 3;
#else
constexpr int64_t KILL_STRIDE = 1;
#endif

// Bytes of either book stream still in the process when a write is counted.
size_t left_in_buffers = 0;
void note_pending(int64_t) {
    left_in_buffers += (idx_file != nullptr ? __fpending(idx_file) : 0) + (dat_file != nullptr ? __fpending(dat_file) : 0);
}

void kill_at_armed_write(int64_t count) {
    if (count == armed_write) raise(SIGKILL);
}

// What a child did: killed at its armed write, or ended (with its code).
struct child_end {
    bool killed;
    int code;
};

class BookKills : public BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        saved_idx_dir = idx_dir;
        saved_dat_dir = dat_dir;
        saved_pgn_file = pgn_file;
        saved_depth = pgn_depth;
        idx_dir = dat_dir = dir.data();
        pgn_name = path("games.pgn");
        pgn_file = pgn_name.data();
        pgn_depth = 16;
        put("games.pgn", games);
    }
    void TearDown() override {
        pgn_move_hook = nullptr;
        book_write_hook = nullptr;
        idx_dir = saved_idx_dir;
        dat_dir = saved_dat_dir;
        pgn_file = saved_pgn_file;
        pgn_depth = saved_depth;
        BookTest::TearDown();
    }

    // Runs job in a child whose book writes are counted from 0 and which is
    // killed right after write n has reached its file.
    template <class Job>
    child_end run_child(int64_t n, Job job) {
        fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // The importer's progress would only clutter the test's output.
            if (freopen("/dev/null", "w", stdout) == nullptr) _exit(125);
            book_writes = 0;
            armed_write = n;
            book_write_hook = kill_at_armed_write;
            _exit(job());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) return {WTERMSIG(status) == SIGKILL, -WTERMSIG(status)};
        return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    // `-a` as main runs it: open, import, close.
    static int import_run() {
        if (init_opening() != 0) return 3;
        const int r = add_pgn_file();
        close_opening();
        return r == 0 ? 0 : 4;
    }

    // `-s` as main runs it.
    static int sort_run() {
        if (init_opening() != 0) return 3;
        const int r = merge_do(idx_file);
        close_opening();
        return r == 0 ? 0 : 4;
    }

    void remove_book() const {
        std::filesystem::remove(path("idx"));
        std::filesystem::remove(path("dat"));
        std::filesystem::remove(path("idx.sort"));
    }

    // Imports the games cleanly, collecting their positions and moves.
    void collect_game_positions() {
        game_moves.clear();
        game_positions.clear();
        hook_game = 0;
        pgn_move_hook = collect_move;
        ASSERT_EQ(import_run(), 0);
        pgn_move_hook = nullptr;
        ASSERT_GT(game_moves.size(), 40u);
    }

    // With the book open: every game position the book holds lists only
    // moves the games played from it; with `complete`, the book holds every
    // position with every move played from it.
    void probe_positions(bool complete, const std::string& when) {
        std::vector<std::string> moves;
        ASSERT_GE(book_probe_walk(20), complete ? 1 : 0) << when;
        for (const auto& [key, p] : game_positions) {
            const int found = book_moves_of(p, &moves);
            ASSERT_GE(found, 0) << when;
            if (complete) {
                ASSERT_EQ(found, 1) << when;
            }
            const auto played = game_moves.find(key);
            for (const std::string& m : moves)
                ASSERT_TRUE(played != game_moves.end() && played->second.count(m)) << when << ": book move " << m;
            if (complete && played != game_moves.end()) {
                ASSERT_EQ(std::set<std::string>(moves.begin(), moves.end()), played->second) << when;
            }
        }
    }

    // A sorted index with the entries of `before`, whose header reads
    // {count, 16, 0, count}.
    static ::testing::AssertionResult sorted_from(const std::string& after, const std::string& before) {
        if (after.size() != before.size() || after.size() < IDX_HEADER_SIZE)
            return ::testing::AssertionFailure() << "size " << after.size() << ", before " << before.size();
        const auto entries = [](const std::string& f) {
            std::vector<std::string> e;
            for (size_t at = IDX_HEADER_SIZE; at + IDX_ENTRY_SIZE <= f.size(); at += IDX_ENTRY_SIZE)
                e.push_back(f.substr(at, IDX_ENTRY_SIZE));
            return e;
        };
        const std::vector<std::string> now = entries(after);
        std::vector<std::string> was = entries(before);
        const idx_header h = decode_idx_header(reinterpret_cast<const unsigned char*>(after.data()));
        const int32_t count = static_cast<int32_t>(now.size());
        if (h.count != count || h.first_offset != 16 || h.sorted_begin != 0 || h.sorted_count != count)
            return ::testing::AssertionFailure() << "header " << h.count << " " << h.first_offset << " " << h.sorted_begin
                                                 << " " << h.sorted_count << " for " << count << " entries";
        for (size_t i = 1; i < now.size(); ++i) {
            const idx_entry a = decode_idx_entry(reinterpret_cast<const unsigned char*>(now[i - 1].data()));
            const idx_entry b = decode_idx_entry(reinterpret_cast<const unsigned char*>(now[i].data()));
            if (compare_idx_entries(a, b) > 0) return ::testing::AssertionFailure() << "entries " << i - 1 << " and " << i << " out of order";
        }
        std::vector<std::string> sorted_now = now;
        std::sort(sorted_now.begin(), sorted_now.end());
        std::sort(was.begin(), was.end());
        if (sorted_now != was) return ::testing::AssertionFailure() << "the entries differ from those before the sort";
        return ::testing::AssertionSuccess();
    }

    std::string pgn_name;
    char* saved_idx_dir = nullptr;
    char* saved_dat_dir = nullptr;
    char* saved_pgn_file = nullptr;
    int saved_depth = 16;
};

}  // namespace

// The order of the writes protects a killed run only if each write has left
// the process before the next one is made, whichever stream it went to.
TEST_F(BookKills, EveryWriteHasLeftTheProcessWhenTheNextBegins) {
    left_in_buffers = 0;
    book_writes = 0;
    book_write_hook = note_pending;
    ASSERT_EQ(import_run(), 0);
    ASSERT_EQ(sort_run(), 0);
    book_write_hook = nullptr;
    EXPECT_GT(book_writes, static_cast<int64_t>(100));
    EXPECT_EQ(left_in_buffers, 0u);
}

TEST_F(BookKills, ImportKilledAtEveryWriteLeavesABookToGoOnWith) {
    collect_game_positions();

    int64_t kills = 0;
    for (int64_t n = 1;; n += KILL_STRIDE) {
        remove_book();
        clear_log();
        const child_end end = run_child(n, import_run);
        if (!end.killed) {
            ASSERT_EQ(end.code, 0) << "the import ended otherwise than killed, at write " << n;
            break;
        }
        ++kills;
        const std::string at = "killed after write " + std::to_string(n);

        // The book opens; once the engine has opened and closed it, it passes
        // the checker (the header counts every entry written).
        ASSERT_EQ(open_book(), 0) << at;
        close_files();
        ASSERT_EQ(check_book_files(path("idx"), path("dat"), BOOK_AFTER_KILL), "") << at;

        // It answers probes with what the games played.
        ASSERT_EQ(open_book(), 0) << at;
        probe_positions(false, at);
        close_files();

        // It sorts.
        ASSERT_EQ(sort_run(), 0) << at;
        ASSERT_EQ(check_book_files(path("idx"), path("dat"), BOOK_AFTER_KILL), "") << at;
        const std::string idx_sorted = bytes("idx");
        ASSERT_TRUE(sorted_from(idx_sorted, idx_sorted)) << at;

        // Importing the file again completes and finds every position.
        ASSERT_EQ(import_run(), 0) << at;
        ASSERT_EQ(check_book_files(path("idx"), path("dat"), BOOK_AFTER_KILL), "") << at;
        ASSERT_EQ(open_book(), 0) << at;
        probe_positions(true, at);
        close_files();
    }
    // Every record, index entry and header write of the import was a place
    // to die at.
    EXPECT_GT(kills * KILL_STRIDE, static_cast<int64_t>(game_positions.size()));
}

TEST_F(BookKills, SortKilledAtEveryWriteLeavesTheIndexAsItWasOrWhollySorted) {
    ASSERT_EQ(import_run(), 0);
    const std::string idx_before = bytes("idx");
    const std::string dat_before = bytes("dat");
    {
        // The import leaves an unsorted tail: the sort has work to do.
        const idx_header h = decode_idx_header(reinterpret_cast<const unsigned char*>(idx_before.data()));
        ASSERT_LT(h.sorted_count, h.count);
    }

    int untouched = 0, sorted = 0;
    for (int64_t n = 1;; ++n) {
        put("idx", idx_before);
        put("dat", dat_before);
        std::filesystem::remove(path("idx.sort"));
        const child_end end = run_child(n, sort_run);
        const std::string after = bytes("idx");
        EXPECT_EQ(bytes("dat"), dat_before);
        if (!end.killed) {
            ASSERT_EQ(end.code, 0);
            ASSERT_TRUE(sorted_from(after, idx_before));
            break;
        }
        if (after == idx_before) {
            ++untouched;
        } else {
            ASSERT_TRUE(sorted_from(after, idx_before)) << "killed after write " << n;
            ++sorted;
        }
        // Either way the book opens and finds its root.
        ASSERT_EQ(open_book(), 0);
        ASSERT_GE(book_probe_walk(4), 1);
        close_files();
    }
    // The kills fell before and after the sorted index took the old one's place.
    EXPECT_GT(untouched, 0);
    EXPECT_GT(sorted, 0);
}

}  // namespace test_book_kills
