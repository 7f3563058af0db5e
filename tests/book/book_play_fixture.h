#pragma once
// The book during play, in-process: a new game on small hash tables with the
// book and the logs in a fresh directory (the book open, the probe reset by
// the new game), helpers that write book lines the way the importer does,
// and a model of the run-time generator for the expected draws.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "book/add_games.h"
#include "book/book_files.h"
#include "book/book_position.h"
#include "book/book_probe.h"
#include "book/pos_stack.h"
#include "game/game_record.h"
#include "platform/random.h"
#include "movegen/root_lists.h"
#include "tests/game/err_log.h"
#include "tests/support.h"
#include "tests/temp_files.h"

// The run-time generator (platform/random.cpp) written out again: the draw
// sequence the book's choices are predicted from.
struct generator_model {
    uint32_t state;
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fffu);
    }
    // The draw a pick scales: a first draw r, r & 255 draws passed over, then
    // this one.
    int pick_draw() {
        for (int skip = next() & 255; skip > 0; --skip) next();
        return next();
    }
};

// Seeds the generator as a test wants it and marks it seeded, so that the
// first pick does not seed it from the clock.
inline void seed_book_choice(uint32_t seed) {
    rt_srand(seed);
    rand_seeded = 1;
}

// The position's first record into cur_dat, the position entered into the
// book (as the importer would) when it lacks it.
inline ::testing::AssertionResult enter_position(const book_position& p) {
    const uint32_t lo = static_cast<uint32_t>(p.key);
    const uint32_t hi = static_cast<uint32_t>(p.key >> 32);
    int32_t record = find_position(idx_file, lo, hi, p.flags);
    if (record == POSITION_ABSENT) {
        record = create_dat_entry(dat_file, lo, hi, p.flags, 2);
        if (record < 0 || create_idx_entry(idx_file, lo, hi, p.flags, record) != 0)
            return ::testing::AssertionFailure() << "cannot enter the position";
    }
    if (record < 0 || read_dat_entry(dat_file, record, &cur_dat) != 0)
        return ::testing::AssertionFailure() << "cannot read the position";
    cur_dat_index = record;
    return ::testing::AssertionSuccess();
}

// Adds the moves of a game of `result` (1, -1, 0) from `from` to the book, as
// the importer's adding pass does: each move joins its position's chain and
// the positions after the moves count the result.
inline ::testing::AssertionResult add_line_from(const book_position& from, int32_t result,
                                                std::initializer_list<const char*> moves) {
    ::testing::AssertionResult entered = enter_position(from);
    if (!entered) return entered;
    book_position p = from;
    for (const char* m : moves) {
        if (walk_next_node(idx_file, dat_file, p, m, result) != 0 || make_move(p, m) != 0)
            return ::testing::AssertionFailure() << "cannot add " << m;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult add_line(int32_t result, std::initializer_list<const char*> moves) {
    book_position start;
    set_start_position(start);
    return add_line_from(start, result, moves);
}

// The book position reached from the start by the moves.
inline book_position book_position_after(std::initializer_list<const char*> moves) {
    book_position p;
    set_start_position(p);
    for (const char* m : moves) make_move(p, m);
    return p;
}

// The number of positions on the probe's stack.
inline int stack_depth() {
    int n = 0;
    for (const pos_stack_node* s = pos_stack; s != nullptr; s = s->next) ++n;
    return n;
}

// The answer to OPN_NEXT_MOVE: the result and the buffer's text.
struct book_answer {
    int result;
    std::string text;
};

inline book_answer ask_book() {
    char buf[OPENING_TEXT_SIZE];
    memset(buf, '#', sizeof buf);
    buf[OPENING_TEXT_SIZE - 1] = '\0';
    const int result = opening_request(OPN_NEXT_MOVE, buf);
    return {result, buf};
}

// The texts of the candidates in list order.
inline std::vector<std::string> candidate_texts() {
    std::vector<std::string> texts;
    for (const move_node* c = candidates; c != nullptr; c = c->next) texts.push_back(c->move);
    return texts;
}

// Plays a move of the side to move, given as the root lists spell it, as the
// executor plays the opponent's moves (the book hears of it).
inline ::testing::AssertionResult play_text(const char* text) {
    const uint32_t move = find_move_by_text(text);
    if (move == 0) return ::testing::AssertionFailure() << text << " is not a root move";
    playmove(move, 1, 1);
    return ::testing::AssertionSuccess();
}

// Puts the probe back to its start-up state between tests.
inline void reset_book_probe() {
    free_candidates();
    while (pop_position() == 0) {
    }
    opn_state = OPN_ST_CLOSED;
    opn_tried = opn_total = 0;
    rand_seeded = 0;
    pos_stack_refuse_alloc = 0;
    candidate_allocs_left = -1;
}

class BookPlay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = begin_game_test("bookplay");
        ASSERT_FALSE(dir.empty());
        reset_book_probe();
        ASSERT_EQ(open_files(dir.c_str(), dir.c_str()), 0);
        new_game();
        ASSERT_EQ(opn_state, OPN_ST_NEW_GAME);
    }
    void TearDown() override {
        close_files();
        reset_book_probe();
        free_game_history();
        end_game_test(dir);
    }

    // A new empty book in place of the test's book, and a new game.
    ::testing::AssertionResult fresh_book() {
        close_files();
        std::filesystem::remove(dir + "/idx");
        std::filesystem::remove(dir + "/dat");
        if (open_files(dir.c_str(), dir.c_str()) != 0) return ::testing::AssertionFailure() << "cannot open";
        candidate_allocs_left = -1;
        new_game();
        return ::testing::AssertionSuccess();
    }

    std::vector<std::string> traces() const { return logged_traces(dir); }
    void clear_traces() const { std::filesystem::remove(dir + "/err.1"); }

    std::string dir;
};
