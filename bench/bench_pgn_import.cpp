// Import speed: the `-a` mode's work (reading the file, the validation and
// adding passes, the walks into a new book) on a file of random legal games
// in standard notation, reported as games and added moves per second. The
// larger file crosses the 25000-entry tail, so its run includes one sort.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "board/stored_positions.h"
#include "board/tables.h"
#include "book/book_files.h"
#include "book/pgn_import.h"
#include "game/command_line.h"
#include "tests/random_games.h"
#include "tests/temp_files.h"

namespace {

constexpr int DEPTH = 16;

struct games_text {
    std::string text;
    int64_t added_moves = 0;  // what the adding pass walks at DEPTH
};

// The file's text, made once per number of games.
const games_text& generated(int games) {
    static std::map<int, games_text> made;
    games_text& g = made[games];
    if (g.text.empty()) {
        init_tables();
        init_positions();
        for (int i = 0; i < games; ++i) {
            const random_game r = play_random_game(static_cast<uint64_t>(7000 + i), 80);
            g.text += pgn_text(r, i + 1);
            g.added_moves += static_cast<int64_t>(r.uci.size() < 2 * DEPTH ? r.uci.size() : 2 * DEPTH);
        }
    }
    return g;
}

void BM_PgnImport(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    const std::string dir = make_temp_dir("bench_pgn");
    if (dir.empty()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const games_text& games_pgn = generated(games);
    const std::string file = dir + "/games.pgn";
    FILE* f = fopen(file.c_str(), "wb");
    if (f == nullptr || fwrite(games_pgn.text.data(), 1, games_pgn.text.size(), f) != games_pgn.text.size()) {
        if (f != nullptr) fclose(f);
        std::filesystem::remove_all(dir);
        state.SkipWithError("cannot write the games");
        return;
    }
    fclose(f);
    char* saved_log_dir = log_dir;
    log_dir = const_cast<char*>(dir.c_str());
    pgn_depth = DEPTH;

    // The progress text goes to /dev/null while the import runs.
    fflush(stdout);
    const int out = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);

    bool failed = false;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string book = dir + "/book";
        std::filesystem::remove_all(book);
        std::filesystem::create_directory(book);
        failed |= open_files(book.c_str(), book.c_str()) != 0;
        state.ResumeTiming();

        char* text = nullptr;
        book_position p;
        failed |= load_pgn_file(file.c_str(), &text) != 0;
        failed |= text == nullptr || parse_pgn_file(p, text) != 0;
        free(text);
        close_files();
    }

    fflush(stdout);
    dup2(out, 1);
    close(out);
    log_dir = saved_log_dir;
    std::filesystem::remove_all(dir);
    if (failed) {
        state.SkipWithError("the import failed");
        return;
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(games_pgn.added_moves), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_PgnImport)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
