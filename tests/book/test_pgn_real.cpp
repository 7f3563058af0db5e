// The PGN import on real game scores: three famous games typed from their
// public scores, and random legal games written in standard notation from
// the engine's own move lists. pgn-extract, an independent PGN reader,
// checks both: the importer's coordinate texts must equal its UCI output
// and the book's boards after each move its FEN placements. Also an import
// long enough to sort the index on the way.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_files.h"
#include "tests/book/book_golden.h"
#include "tests/book/pgn_fixture.h"
#include "tests/random_games.h"
#include "tests/support.h"

namespace test_pgn_real {

namespace {

using PgnReal = PgnTest;

// ---- pgn-extract -------------------------------------------------------------
std::string pgn_extract_path() {
    if (access("/usr/games/pgn-extract", X_OK) == 0) return "/usr/games/pgn-extract";
    if (system("command -v pgn-extract > /dev/null 2>&1") == 0) return "pgn-extract";
    return "";
}

// Skips the test when pgn-extract is missing, unless the CI variable is set:
// there the tool must be installed (.ci/run installs it), so its absence fails.
#define REQUIRE_PGN_EXTRACT(tool)                                                             \
    const std::string tool = pgn_extract_path();                                             \
    if (tool.empty()) {                                                                      \
        const char* ci = getenv("CI");                                                        \
        if (ci != nullptr && *ci != '\0') FAIL() << "pgn-extract is missing (Debian package pgn-extract)"; \
        GTEST_SKIP() << "pgn-extract not found (Debian package pgn-extract): the check against it is skipped"; \
    }

struct extracted_game {
    std::vector<std::string> uci;
    std::vector<std::string> placements;  // after each move
};

// Each game of the file as pgn-extract reads it: its moves in UCI notation
// and the FEN placement after each.
std::vector<extracted_game> extract(const std::string& tool, const std::string& in, const std::string& dir) {
    const std::string out = dir + "/extracted.pgn";
    const std::string cmd = tool + " -s -Wuci --fencomments -o " + out + " " + in + " 2> " + dir + "/extract.log";
    std::vector<extracted_game> games;
    if (system(cmd.c_str()) != 0) return games;
    std::istringstream text(read_file(out));
    std::string line;
    std::string movetext;
    const auto flush = [&]() {
        if (movetext.empty()) return;
        extracted_game g;
        std::istringstream words(movetext);
        std::string w;
        bool comment = false, first_in_comment = false;
        while (words >> w) {
            if (w == "{") {
                comment = first_in_comment = true;
            } else if (w == "}") {
                comment = false;
            } else if (comment) {
                if (first_in_comment) g.placements.push_back(w);
                first_in_comment = false;
            } else if (w.size() >= 4 && isalpha(static_cast<unsigned char>(w[0]))) {
                g.uci.push_back(w);
            }
        }
        games.push_back(g);
        movetext.clear();
    };
    while (std::getline(text, line)) {
        if (!line.empty() && line[0] == '[') {
            flush();
            continue;
        }
        movetext += line + " ";
    }
    flush();
    return games;
}

// ---- Book positions ------------------------------------------------------------
std::string placement_of(const book_position& p) {
    static const char letters[2][7] = {"KQRBNP", "kqrbnp"};
    char squares[64] = {};
    for (int sq = 0; sq < 64; ++sq)
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 6; ++b)
                if (p.boards[c][b] & sqbit[sq]) squares[sq] = letters[c][b];
    const std::string fen = board_fen(squares, 0);
    return fen.substr(0, fen.find(' '));
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// "" when the importer's moves of a game are pgn-extract's, else the first
// difference.
std::string compare_game(const std::vector<seen_move>& got, const extracted_game& want) {
    for (size_t i = 0; i < want.uci.size(); ++i) {
        if (i >= got.size()) return "stops after " + std::to_string(i) + " moves";
        if (lower(got[i].text) != lower(want.uci[i]))
            return "move " + std::to_string(i + 1) + ": " + got[i].text + " for " + want.uci[i];
        if (i < want.placements.size() && placement_of(got[i].after) != want.placements[i])
            return "board after move " + std::to_string(i + 1) + ": " + placement_of(got[i].after);
    }
    if (got.size() != want.uci.size()) return "more moves than the score";
    return "";
}

// Random games as one PGN text; limits[i] for game i + 1.
std::string random_games_text(uint64_t seed, int games, int max_plies, std::vector<random_game>* out) {
    std::string text;
    for (int i = 0; i < games; ++i) {
        out->push_back(play_random_game(seed + static_cast<uint64_t>(i), max_plies));
        text += pgn_text(out->back(), i + 1);
    }
    return text;
}

const char* const OPERA_MOVES =
    "e2e4 e7e5 g1f3 d7d6 d2d4 c8g4 d4e5 g4f3 d1f3 d6e5 f1c4 g8f6 f3b3 d8e7 b1c3 c7c6 c1g5 b7b5 c3b5 c6b5 c4b5 b8d7 "
    "e1c1 a8d8 d1d7 d8d7 h1d1 e7e6 b5d7 f6d7 b3b8 d7b8 d1d8";

}  // namespace

// The 1858 opera-box game, with the Immortal and the Evergreen game.
TEST_F(PgnReal, FamousGamesResolveAsTheirScores) {
    const std::string file = (std::filesystem::path(VARNOTH_SOURCE_DIR) / "tests" / "pgn" / "classic_games.pgn").string();
    char* text = nullptr;
    ASSERT_EQ(load_pgn_file(file.c_str(), &text), 0);
    std::string out;
    const int result = import(text, 16, &out);
    free(text);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(out.find("Skipping"), std::string::npos);
    EXPECT_EQ(moves_of(1), OPERA_MOVES);

    // Sixteen full moves of the game are in the book, the seventeenth not;
    // each position counts the games that reached it.
    const auto games_through = [](size_t plies) {
        int n = 0;
        for (int g = 1; g <= 3; ++g) {
            bool same = seen()[g].size() >= plies;
            for (size_t i = 0; same && i < plies; ++i) same = seen()[g][i].text == seen()[1][i].text;
            n += same;
        }
        return n;
    };
    book_position p;
    set_start_position(p);
    ASSERT_EQ(load_root(dat_file), 0);
    std::istringstream moves(OPERA_MOVES);
    std::string m;
    for (int ply = 0; moves >> m; ++ply) {
        int slot = -1;
        EXPECT_EQ(find_move_in_position(dat_file, m.c_str(), &slot), ply < 32 ? 1 : 0) << m;
        if (ply == 32) break;
        ASSERT_EQ(make_move(p, m.c_str()), 0);
        const int32_t at = find_position(idx_file, static_cast<uint32_t>(p.key), static_cast<uint32_t>(p.key >> 32), p.flags);
        ASSERT_GE(at, 0);
        ASSERT_NE(at, POSITION_ABSENT) << m;
        ASSERT_EQ(read_dat_entry(dat_file, at, &cur_dat), 0);
        cur_dat_index = at;
        EXPECT_EQ(cur_dat.white_wins, games_through(static_cast<size_t>(ply) + 1)) << m;
    }
    EXPECT_EQ(closed_book_fault(), "");
    EXPECT_TRUE(traces().empty());

    REQUIRE_PGN_EXTRACT(tool);
    const std::vector<extracted_game> extracted = extract(tool, file, dir);
    ASSERT_EQ(extracted.size(), 3u);
    for (int g = 1; g <= 3; ++g) EXPECT_EQ(compare_game(seen()[g], extracted[static_cast<size_t>(g - 1)]), "") << "game " << g;
}

// Random legal games with disambiguations, en passant, under-promotions,
// checks and wrapped lines. Only games that meet one of the resolver's two
// limits may differ or be skipped; the test names them.
TEST_F(PgnReal, RandomGamesReadAsAnIndependentReaderReadsThem) {
    init_positions();
    std::vector<random_game> games;
#ifdef VARNOTH_SANITIZED
    constexpr int count = 120;  // the same checks on fewer games
#else
    constexpr int count = 300;
#endif
    const std::string text = random_games_text(1, count, 240, &games);
    put("random.pgn", text);

    // What the games hold, so that a change of the generator cannot quietly
    // drop a feature.
    int en_passant = 0, under_promotions = 0, disambiguations = 0, checks = 0;
    for (const random_game& g : games) {
        en_passant += g.en_passant;
        under_promotions += g.under_promotions;
        disambiguations += g.disambiguations;
        checks += g.checks;
    }
    EXPECT_GT(en_passant, 0);
    EXPECT_GT(under_promotions, 0);
    EXPECT_GT(disambiguations, 20);
    EXPECT_GT(checks, 100);

    std::string out;
    ASSERT_EQ(import(text, 16, &out), 0);

    std::vector<std::string> named;
    for (size_t i = 0; i < games.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        if (!games[i].limit.empty()) continue;
        // Each game against the generator's own record.
        extracted_game own = {games[i].uci, games[i].placements};
        EXPECT_EQ(compare_game(seen()[number], own), "") << "random game " << number;
    }
    EXPECT_EQ(closed_book_fault(), "");

    REQUIRE_PGN_EXTRACT(tool);
    const std::vector<extracted_game> extracted = extract(tool, path("random.pgn"), dir);
    ASSERT_EQ(extracted.size(), games.size()) << read_file(path("extract.log"));
    for (size_t i = 0; i < games.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string difference = compare_game(seen()[number], extracted[i]);
        if (games[i].limit.empty()) {
            EXPECT_EQ(difference, "") << "random game " << number;
        } else {
            named.push_back("random game " + std::to_string(number) + " (" + games[i].limit + "): " +
                            (difference.empty() ? "read as written" : difference));
        }
    }
    std::printf("%zu random games, %zu meeting a resolver limit\n", games.size(), named.size());
    for (const std::string& n : named) std::printf("resolver limit: %s\n", n.c_str());
}

// About a thousand games cross the 25000-entry tail: the index is sorted on
// the way and every position added is found afterwards.
TEST_F(PgnReal, ALongImportSortsTheIndexAndFindsEveryPosition) {
#ifdef VARNOTH_SANITIZED
    GTEST_SKIP() << "the linear tail scans of 25000 entries are too slow under the sanitizers: the optimised run imports";
#endif
    init_positions();
    std::vector<random_game> games;
    const std::string text = random_games_text(5000, 1000, 40, &games);
    std::string out;
    ASSERT_EQ(import(text, 16, &out), 0);
    EXPECT_NE(out.find("\nSorting index "), std::string::npos);
    EXPECT_GT(idx_hdr.sorted_count, PGN_SORT_THRESHOLD);
    EXPECT_LE(idx_hdr.count - idx_hdr.sorted_count, PGN_SORT_THRESHOLD);

    int64_t found = 0;
    for (const random_game& g : games) {
        if (!g.limit.empty()) continue;
        book_position p;
        set_start_position(p);
        for (size_t i = 0; i < g.uci.size() && i < 32; ++i) {
            std::string m = g.uci[i];
            if (m.size() == 5) m[4] = static_cast<char>(toupper(static_cast<unsigned char>(m[4])));
            ASSERT_EQ(make_move(p, m.c_str()), 0);
            const int32_t at = find_position(idx_file, static_cast<uint32_t>(p.key), static_cast<uint32_t>(p.key >> 32), p.flags);
            ASSERT_GE(at, 0);
            ASSERT_NE(at, POSITION_ABSENT) << m;
            ++found;
        }
    }
    EXPECT_GT(found, 25000);
    EXPECT_EQ(closed_book_fault(), "");
    EXPECT_TRUE(traces().empty());
}

}  // namespace test_pgn_real
