#pragma once
// A fixture for the tests of the PGN import: the book fixture, an import of a
// text run in the test's process with its standard output captured, and the
// moves the importer made in its validation pass, per game (through the
// importer's test hook).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "book/book_position.h"
#include "book/pgn_import.h"
#include "game/command_line.h"
#include "tests/book/book_checker.h"
#include "tests/book/book_fixture.h"

struct seen_move {
    std::string text;           // the coordinate text the importer made
    book_position after;        // the book position after it
};

class PgnTest : public BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        seen().clear();
        pgn_move_hook = record_move;
        saved_depth = pgn_depth;
    }
    void TearDown() override {
        pgn_move_hook = nullptr;
        pgn_depth = saved_depth;
        BookTest::TearDown();
    }

    // The moves of each game number, in the order made.
    static std::map<int, std::vector<seen_move>>& seen() {
        static std::map<int, std::vector<seen_move>> moves;
        return moves;
    }
    static void record_move(int game, const char* move, const book_position& after) {
        seen()[game].push_back({move, after});
    }
    // The texts of one game's moves, blank-separated.
    static std::string moves_of(int game) {
        std::string s;
        for (const seen_move& m : seen()[game]) s += (s.empty() ? "" : " ") + m.text;
        return s;
    }

    // Imports the text at the depth into the book in the test's directory
    // (opening it when needed) and returns parse_pgn_file's result; the
    // standard output goes to *out.
    int import(const std::string& text, int depth = 16, std::string* out = nullptr) {
        if (idx_file == nullptr && open_book() != 0) return -100;
        pgn_depth = depth;
        book_position p;
        ::testing::internal::CaptureStdout();
        const int result = parse_pgn_file(p, text.c_str());
        const std::string printed = ::testing::internal::GetCapturedStdout();
        if (out != nullptr) *out = printed;
        return result;
    }
    // Closes the book and checks it.
    std::string closed_book_fault() {
        close_files();
        return check_book_files(path("idx"), path("dat"));
    }

    int saved_depth = 16;
};

// A game as PGN with the seven tags and the movetext as given.
inline std::string pgn_game(const std::string& result, const std::string& movetext, const std::string& event = "?") {
    return "[Event \"" + event + "\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"?\"]\n"
           "[Black \"?\"]\n[Result \"" + result + "\"]\n\n" + movetext + "\n\n";
}
