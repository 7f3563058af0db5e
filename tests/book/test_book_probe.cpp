// The book during play, in-process: every request in every state, the
// failures and their traces, the loading of the candidates from the record
// chain, the weights and the seeded choice.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "board/stored_positions.h"
#include "book/move_choice.h"
#include "game/root_setup.h"
#include "tests/book/book_play_fixture.h"

namespace test_book_probe {

namespace {

const char* const T02 = "opening_request() 02 - OPN_MAKE_MOVE!\n";
const char* const T05 = "opening_request() 05 - OPN_MAKE_MOVE!\n";
const char* const T08 = "opening_request() 08 - OPN_MAKE_MOVE!\n";
const char* const T10 = "opening_request() 10 - OPN_NEXT_MOVE!\n";
const char* const T11 = "opening_request() 11 - OPN_NEXT_MOVE!\n";
const char* const T12 = "opening_request() 12 - OPN_NEXT_MOVE!\n";
const char* const W13 = "warning : opening_request() 13 - OPN_NEXT_MOVE!\n";
const char* const W14 = "warning : opening_request() 14 - OPN_NEXT_MOVE!\n";
const char* const W15 = "warning : opening_request() 15 - OPN_NEXT_MOVE!\n";
const char* const W16 = "warning : opening_request() 16 - OPN_NEXT_MOVE!\n";
const char* const W17 = "warning : opening_request() 17 - OPN_NEXT_MOVE!\n";
const char* const T18 = "opening_request() 18 - OPN_RESET_GAME!\n";
const char* const T19 = "opening_request() 19 - OPN_BACK_MOVE!\n";
const char* const T21 = "opening_request() 21 - OPN_BACK_MOVE!\n";
const char* const T22 = "opening_request() 22 - OPN_SET_POSITION!\n";
const char* const T23 = "opening_request() 23 - OPN_SET_POSITION!\n";
const char* const T25 = "opening_request() 25 Pliki opening book sa niespojne!\n";

using traces_t = std::vector<std::string>;

// A seed whose first pick does not draw 32767, and one whose first pick does.
constexpr uint32_t SEED = 1;
constexpr uint32_t SEED_TOP_DRAW = 18719;

// The first record of a position, changed by `edit` and written back.
void edit_record(int32_t record, const std::function<void(dat_entry&)>& edit) {
    dat_entry rec;
    ASSERT_EQ(read_dat_entry(dat_file, record, &rec), 0);
    edit(rec);
    ASSERT_EQ(write_dat_entry(dat_file, record, rec), 0);
}

int32_t record_of(const book_position& p) {
    return find_position(idx_file, static_cast<uint32_t>(p.key), static_cast<uint32_t>(p.key >> 32), p.flags);
}

}  // namespace

TEST_F(BookPlay, TheModelsDrawsForTheSeedsUsed) {
    generator_model g{SEED};
    EXPECT_NE(g.pick_draw(), 32767);
    generator_model top{SEED_TOP_DRAW};
    EXPECT_EQ(top.pick_draw(), 32767);
    // The model is the engine's generator.
    rt_srand(77);
    generator_model m{77};
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(rt_rand(), m.next());
}

// Every request in every state, from the position after 1. e4 with the book
// holding 1. e4 e5: the answer, the state after it (0: unchanged) and the
// traces.
TEST_F(BookPlay, EveryRequestInEveryState) {
    ASSERT_TRUE(add_line(0, {"e2e4", "e7e5"}));
    struct cell {
        int result;
        int state;
        std::vector<const char*> traces;
    };
    const cell ok3{0, 3, {}}, ok4{0, 4, {}}, ok7{0, 7, {}}, ok8{0, 8, {}}, ok9{0, 9, {}}, same{0, 0, {}};
    const cell m02{-1, 2, {T02}}, n10{-1, 2, {T10}}, n17{-1, 0, {W17}}, b21{-1, 0, {T21}}, closed{0, 1, {}};
    const struct {
        int code;
        cell cells[9];  // states 1 to 9
    } rows[] = {
        {OPN_MAKE_MOVE, {m02, m02, ok7, ok7, ok7, ok7, ok7, ok7, ok7}},
        {OPN_NEXT_MOVE, {n10, n10, ok3, ok3, n17, n17, ok3, ok3, ok3}},
        {OPN_RESET_GAME, {ok4, ok4, ok4, ok4, ok4, ok4, ok4, ok4, ok4}},
        {OPN_BACK_MOVE, {b21, b21, ok8, ok8, ok8, ok8, ok8, ok8, ok8}},
        {OPN_SET_POSITION, {ok9, ok9, ok9, ok9, ok9, ok9, ok9, ok9, ok9}},
        {6, {same, same, same, same, same, same, same, same, same}},
        {OPN_RECEIVE_RESULT, {same, same, closed, closed, closed, closed, closed, closed, closed}},
        {0, {same, same, same, same, same, same, same, same, same}},
        {8, {same, same, same, same, same, same, same, same, same}},
    };
    for (const auto& row : rows) {
        for (int state = 1; state <= 9; ++state) {
            SCOPED_TRACE("request " + std::to_string(row.code) + " in state " + std::to_string(state));
            const cell& want = row.cells[state - 1];
            new_game();
            ASSERT_TRUE(play_text("e2e4"));
            opn_state = static_cast<opn_state_t>(state);
            seed_book_choice(SEED);
            clear_traces();

            char buf[OPENING_TEXT_SIZE] = "";
            char move[] = "e7e5";
            int result_code = 0;
            void* arg = nullptr;
            if (row.code == OPN_MAKE_MOVE) arg = move;
            if (row.code == OPN_NEXT_MOVE) arg = buf;
            if (row.code == OPN_SET_POSITION) arg = &pos;
            if (row.code == OPN_RECEIVE_RESULT) arg = &result_code;

            EXPECT_EQ(opening_request(row.code, arg), want.result);
            EXPECT_EQ(opn_state, want.state == 0 ? state : want.state);
            EXPECT_EQ(traces(), traces_t(want.traces.begin(), want.traces.end()));
            if (row.code == OPN_NEXT_MOVE && want.result == 0) {
                EXPECT_STREQ(buf, "e7e5");
            }
        }
    }
}

// What each request leaves of the book's picture of the game.
TEST_F(BookPlay, RequestsKeepTheStackWithTheGame) {
    const book_position start = book_position_after({});
    EXPECT_EQ(stack_depth(), 1);
    ASSERT_TRUE(play_text("e2e4"));
    ASSERT_TRUE(play_text("e7e5"));
    EXPECT_EQ(stack_depth(), 3);
    const book_position after = book_position_after({"e2e4", "e7e5"});
    EXPECT_EQ(opn_position.key, after.key);
    EXPECT_EQ(opn_position.flags, after.flags);
    EXPECT_EQ(pos_stack->position.key, after.key);

    backmove();
    EXPECT_EQ(opn_state, OPN_ST_MOVE_TAKEN_BACK);
    EXPECT_EQ(stack_depth(), 2);
    EXPECT_EQ(opn_position.key, book_position_after({"e2e4"}).key);
    EXPECT_EQ(opn_position.flags, book_position_after({"e2e4"}).flags);

    // An engine position with Black to move and an en-passant square: the
    // book takes the side to move and never an en-passant square.
    EXPECT_NE(opn_position.flags & F_ep, 0u);
    EXPECT_EQ(opening_request(OPN_SET_POSITION, &pos), 0);
    EXPECT_EQ(opn_state, OPN_ST_POSITION_SET);
    EXPECT_EQ(opn_position.flags, F_stm);
    EXPECT_EQ(opn_position.key, pos.hk1);
    EXPECT_EQ(stack_depth(), 1);

    new_game();
    EXPECT_EQ(opn_state, OPN_ST_NEW_GAME);
    EXPECT_EQ(stack_depth(), 1);
    EXPECT_EQ(opn_position.key, start.key);
    EXPECT_EQ(opn_position.flags, 0u);
    EXPECT_EQ(memcmp(opn_position.boards, start.boards, sizeof start.boards), 0);
    EXPECT_EQ(traces(), traces_t());
}

// The failures that leave the book without a picture of the game, and the
// result in states that have no game.
TEST_F(BookPlay, FailedRequestsGoToTheErrorState) {
    int result_code = 1;
    const struct {
        const char* name;
        std::function<void()> set_up;
        int code;
        void* arg;
        int result, state, depth;
        traces_t traces;
    } cases[] = {
        {"a move after a reset, the stack full", [] { pos_stack_refuse_alloc = 1; }, OPN_MAKE_MOVE,
         const_cast<char*>("e2e4"), -1, 2, 1, {"put_pos_on_stack() 02\n", T08}},
        {"a later move, the stack full",
         [] {
             ASSERT_TRUE(play_text("e2e4"));
             pos_stack_refuse_alloc = 1;
         },
         OPN_MAKE_MOVE, const_cast<char*>("e7e5"), -1, 2, 2, {"put_pos_on_stack() 02\n", T05}},
        {"a reset, the stack full", [] { pos_stack_refuse_alloc = 1; }, OPN_RESET_GAME, nullptr, -1, 2, 0,
         {"put_pos_on_stack() 01\n", T18}},
        {"a set position, the stack full", [] { pos_stack_refuse_alloc = 1; }, OPN_SET_POSITION, &pos, -1, 2, 0,
         {"put_pos_on_stack() 01\n", T23}},
        {"a set position without a position", [] {}, OPN_SET_POSITION, nullptr, -1, 2, 0, {"pos2pos() 01\n", T22}},
        {"a move taken back right after a reset", [] {}, OPN_BACK_MOVE, nullptr, -1, 2, 0,
         {"get_pos_from_stack() 02\n", T19}},
        {"the result in the error state", [] { opn_state = OPN_ST_ERROR; }, OPN_RECEIVE_RESULT, &result_code, 0, 2,
         1, {}},
        {"the result with the book closed", [] { close_files(); }, OPN_RECEIVE_RESULT, &result_code, -1, 4, 1,
         {T25}},
        {"a book move with the book closed", [] { close_files(); }, OPN_NEXT_MOVE, nullptr, -1, 2, 1, {T11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (idx_file == nullptr) {
            ASSERT_EQ(open_files(dir.c_str(), dir.c_str()), 0);
        }
        pos_stack_refuse_alloc = 0;
        new_game();
        c.set_up();
        clear_traces();
        char buf[OPENING_TEXT_SIZE] = "";
        EXPECT_EQ(opening_request(c.code, c.code == OPN_NEXT_MOVE ? buf : c.arg), c.result);
        EXPECT_EQ(opn_state, c.state);
        EXPECT_EQ(stack_depth(), c.depth);
        EXPECT_EQ(traces(), c.traces);
    }
}

// The first request in a position: the book's answers when it cannot give a
// move, each with its trace.
TEST_F(BookPlay, FirstRequestWithoutAMove) {
    const struct {
        const char* name;
        std::function<void()> set_up;  // the engine is after 1. e4
        int state;
        traces_t traces;
    } cases[] = {
        {"position not in the book", [] {}, 6, {}},
        {"an index read fails", [] { idx_hdr.count += 5; }, 2, {"find_position() 04\n", T11}},
        {"the position's record lies past the file",
         [] {
             const book_position p = book_position_after({"e2e4"});
             ASSERT_EQ(create_idx_entry(idx_file, static_cast<uint32_t>(p.key), static_cast<uint32_t>(p.key >> 32),
                                        p.flags, 999),
                       0);
         },
         2, {"read_dat_entry() 01\n", "load_available_moves() 02\n", T12}},
        {"a link that points back",
         [] {
             ASSERT_TRUE(add_line(0, {"e2e4", "e7e5"}));
             ASSERT_TRUE(add_line(0, {"e2e4", "c7c5"}));
             const int32_t r = record_of(book_position_after({"e2e4"}));
             edit_record(r, [](dat_entry& rec) { set_slot_link(rec, 0); });
         },
         2, {"load_available_moves() 03\n", T12}},
        {"no memory for the first candidate",
         [] {
             ASSERT_TRUE(add_line(0, {"e2e4", "e7e5"}));
             candidate_allocs_left = 0;
         },
         2, {"load_available_moves() 04\n", T12}},
        {"no memory for the second candidate",
         [] {
             ASSERT_TRUE(add_line(0, {"e2e4", "e7e5"}));
             ASSERT_TRUE(add_line(0, {"e2e4", "c7c5"}));
             candidate_allocs_left = 1;
         },
         2, {"load_available_moves() 05\n", T12}},
        {"a candidate's position cannot be looked up",
         [] {
             // The position after e4 is entry 1, found by the scan before
             // the short read; the one after e5 has no entry.
             ASSERT_TRUE(add_line(0, {"e2e4"}));
             const int32_t r = record_of(book_position_after({"e2e4"}));
             edit_record(r, [](dat_entry& rec) { set_slot_move(rec, 0, "e7e5"); });
             idx_hdr.count += 5;
         },
         2, {"find_position() 04\n", "load_available_moves() 06\n", T12}},
        {"a candidate's record lies past the file",
         [] {
             ASSERT_TRUE(add_line(0, {"e2e4", "e7e5"}));
             const book_position p = book_position_after({"e2e4", "c7c5"});
             ASSERT_EQ(create_idx_entry(idx_file, static_cast<uint32_t>(p.key), static_cast<uint32_t>(p.key >> 32),
                                        p.flags, 999),
                       0);
             const int32_t r = record_of(book_position_after({"e2e4"}));
             edit_record(r, [](dat_entry& rec) { set_slot_move(rec, 0, "c7c5"); });
         },
         2, {"read_dat_entry() 01\n", "load_available_moves() 07\n", T12}},
        {"every stored move illegal here",
         [] {
             ASSERT_TRUE(add_line(0, {"e2e4", "e7e4"}));
             ASSERT_TRUE(add_line(0, {"e2e4", "a8a6"}));
         },
         6, {W13}},
        {"every candidate below weight 1",
         [] {
             ASSERT_TRUE(add_line(1, {"e2e4", "e7e5"}));   // Black lost
             ASSERT_TRUE(add_line(1, {"e2e4", "c7c5"}));
         },
         6, {W14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fresh_book());
        ASSERT_TRUE(play_text("e2e4"));
        seed_book_choice(SEED);
        c.set_up();
        clear_traces();
        const book_answer a = ask_book();
        EXPECT_EQ(a.result, -1);
        EXPECT_EQ(opn_state, c.state);
        EXPECT_EQ(traces(), c.traces);
        // Only a list whose every weight is below 1 stays, so that a later
        // request is refused.
        EXPECT_EQ(candidates != nullptr, c.traces == traces_t{W14});
        if (c.traces == traces_t{W14}) {
            EXPECT_EQ(a.text, "");
        }
        // Asked again in the same position.
        if (c.state == 6) {
            clear_traces();
            EXPECT_EQ(ask_book().result, -1);
            EXPECT_EQ(traces(), traces_t{W17});
        }
    }
}

// One usable candidate (a drawn game, weight 100) among two that only lost
// (0.01): it is given, then nothing more, then the position is refused.
TEST_F(BookPlay, OneUsableCandidateThenNoFurtherMove) {
    ASSERT_TRUE(add_line(0, {"e2e4"}));
    ASSERT_TRUE(add_line(-1, {"d2d4"}));
    ASSERT_TRUE(add_line(-1, {"c2c4"}));  // through a continuation record
    seed_book_choice(SEED);
    book_answer a = ask_book();
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.text, "e2e4");
    EXPECT_EQ(opn_state, OPN_ST_MOVE_GIVEN);
    EXPECT_EQ(candidate_texts(), (std::vector<std::string>{"e2e4", "d2d4", "c2c4"}));
    EXPECT_EQ(opn_tried, 1);
    EXPECT_EQ(opn_total, 0);

    a = ask_book();
    EXPECT_EQ(a.result, -1);
    EXPECT_EQ(a.text, "");
    EXPECT_EQ(opn_state, OPN_ST_EXHAUSTED);
    a = ask_book();
    EXPECT_EQ(a.result, -1);
    EXPECT_EQ(opn_state, OPN_ST_EXHAUSTED);
    EXPECT_EQ(traces(), (traces_t{W16, W17}));

    // The next move leaves the refused position.
    ASSERT_TRUE(play_text("e2e4"));
    EXPECT_EQ(opn_state, OPN_ST_MOVE_MADE);
    EXPECT_EQ(candidates, nullptr);

    // A draw of 32767 picks nothing, even the only usable candidate.
    new_game();
    seed_book_choice(SEED_TOP_DRAW);
    clear_traces();
    a = ask_book();
    EXPECT_EQ(a.result, -1);
    EXPECT_EQ(a.text, "");
    EXPECT_EQ(opn_state, OPN_ST_OUT_OF_BOOK);
    EXPECT_EQ(traces(), traces_t{W14});
}

// Two usable candidates are given one after the other; then every candidate
// has been tried.
TEST_F(BookPlay, EveryCandidateGivenThenTheBookIsExhausted) {
    ASSERT_TRUE(add_line(0, {"e2e4", "e7e5"}));
    ASSERT_TRUE(add_line(0, {"e2e4", "c7c5"}));
    ASSERT_TRUE(play_text("e2e4"));
    seed_book_choice(SEED);
    std::vector<std::string> given;
    for (int i = 0; i < 2; ++i) {
        const book_answer a = ask_book();
        EXPECT_EQ(a.result, 0);
        given.push_back(a.text);
    }
    EXPECT_TRUE((given == std::vector<std::string>{"e7e5", "c7c5"}) ||
                (given == std::vector<std::string>{"c7c5", "e7e5"}));
    EXPECT_EQ(opn_tried, 2);
    EXPECT_EQ(ask_book().result, -1);
    EXPECT_EQ(opn_state, OPN_ST_EXHAUSTED);
    EXPECT_EQ(traces(), traces_t{W15});

    // Taking the move back leaves the exhausted position: the root's move is
    // offered again.
    backmove();
    const book_answer a = ask_book();
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.text, "e2e4");
}

// The candidates stand in the chain's order with the counters of the
// positions they lead to; what the engine cannot play, what leads nowhere and
// what a damaged slot hides is not offered.
TEST_F(BookPlay, CandidatesFollowTheRecordChain) {
    struct counters {
        int32_t w, b, d;
    };
    const struct {
        const char* name;
        std::function<void()> set_up;
        std::vector<std::string> texts;
        std::vector<counters> counts;
    } cases[] = {
        {"chain order and the counters after each move",
         [] {
             ASSERT_TRUE(add_line(1, {"d2d4"}));
             ASSERT_TRUE(add_line(0, {"e2e4"}));
             ASSERT_TRUE(add_line(-1, {"g1f3"}));
             ASSERT_TRUE(add_line(0, {"e2e4"}));
             ASSERT_TRUE(add_line(-1, {"d2d4"}));
         },
         {"d2d4", "e2e4", "g1f3"},
         {{1, 1, 0}, {0, 0, 2}, {0, 1, 0}}},
        {"a move the engine cannot play",
         [] {
             ASSERT_TRUE(add_line(0, {"e2e5"}));
             ASSERT_TRUE(add_line(0, {"b1d2"}));
             ASSERT_TRUE(add_line(0, {"e2e4"}));
         },
         {"e2e4"},
         {{0, 0, 1}}},
        {"a move whose position the index lacks",
         [] {
             edit_record(0, [](dat_entry& rec) { set_slot_move(rec, 0, "d2d4"); });
             ASSERT_TRUE(add_line(0, {"e2e4"}));
         },
         {"e2e4"},
         {{0, 0, 1}}},
        {"a malformed slot ends the chain",
         [] {
             ASSERT_TRUE(add_line(0, {"e2e4"}));
             edit_record(0, [](dat_entry& rec) { set_slot_move(rec, 1, "zz"); });
         },
         {"e2e4"},
         {{0, 0, 1}}},
        {"a move in the link slot ends the chain",
         [] {
             ASSERT_TRUE(add_line(0, {"e2e4"}));
             ASSERT_TRUE(add_line(0, {"d2d4"}));
             ASSERT_TRUE(add_line(0, {"c2c4"}));
             edit_record(0, [](dat_entry& rec) { set_slot_move(rec, 2, "c2c4"); });
         },
         {"e2e4", "d2d4"},
         {{0, 0, 1}, {0, 0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fresh_book());
        c.set_up();
        clear_traces();
        book_position start;
        set_start_position(start);
        EXPECT_EQ(load_available_moves(start, 0), 0);
        EXPECT_EQ(candidate_texts(), c.texts);
        std::vector<counters> got;
        for (const move_node* n = candidates; n != nullptr; n = n->next) got.push_back({n->white_wins, n->black_wins, n->draws});
        ASSERT_EQ(got.size(), c.counts.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].w, c.counts[i].w);
            EXPECT_EQ(got[i].b, c.counts[i].b);
            EXPECT_EQ(got[i].d, c.counts[i].d);
        }
        EXPECT_EQ(traces(), traces_t());
        // Loading over a list that is still there is refused.
        if (candidates != nullptr) {
            EXPECT_EQ(load_available_moves(start, 0), -1);
            EXPECT_EQ(traces(), traces_t{"load_available_moves() 01\n"});
        }
        free_candidates();
    }
}

// The importer keeps a promotion's letter as the game wrote it; the book
// offers it as the root lists spell it, and follows the game through it.
TEST_F(BookPlay, ABookPromotionIsOfferedAndPlayed) {
    ASSERT_EQ(fen2pos("7k/4P3/8/8/8/8/8/K7 w - - 0 1"), 0);
    ASSERT_NE(load_position(POS_FEN), 0);
    ASSERT_EQ(opening_request(OPN_SET_POSITION, &pos), 0);
    ASSERT_TRUE(add_line_from(opn_position, 0, {"e7e8Q", "h8h7"}));
    seed_book_choice(SEED);
    const book_answer a = ask_book();
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.text, "e7e8q");
    ASSERT_TRUE(play_text(a.text.c_str()));
    EXPECT_EQ(opn_state, OPN_ST_MOVE_MADE);
    EXPECT_GT(record_of(opn_position), 0);
    EXPECT_NE(record_of(opn_position), POSITION_ABSENT);
    // The book is still on the game's line: the next stored move is offered.
    const book_answer b = ask_book();
    EXPECT_EQ(b.result, 0);
    EXPECT_EQ(b.text, "h8h7");
    EXPECT_EQ(traces(), traces_t());
}

TEST(BookWeights, WeightsFromTheCountersOfTheSideToMove) {
    const struct {
        int32_t w, b, d;
        int black;
        double weight;
    } cases[] = {
        {0, 0, 1, 0, 100.0},
        {1, 0, 0, 0, 200.0},                // only won: twice an even record
        {0, 1, 0, 0, 0.01},                 // only lost
        {0, 1, 0, 1, 200.0},                // the same for Black
        {0, 0, 0, 0, 0.01},                 // no games
        {2, 1, 1, 0, 307.7861033362291},    // 4^0.65 * 125
        {2, 1, 1, 1, 184.67166200173745},   // 4^0.65 * 75
        {2, 0, 1, 0, 340.3906053242252},
        {-5, 0, 0, 0, 0.01},                // a damaged record
    };
    move_node nodes[sizeof cases / sizeof cases[0]] = {};
    for (const auto& c : cases) {
        move_node n = {};
        n.white_wins = c.w;
        n.black_wins = c.b;
        n.draws = c.d;
        candidates = &n;
        compute_weights(c.black);
        EXPECT_NEAR(n.weight, c.weight, 1e-9) << c.w << " " << c.b << " " << c.d << " black " << c.black;
        candidates = nullptr;
    }

    // The sum counts whole weights only, and stops at the largest i32.
    const double weights[] = {100.9, 0.01, 307.79, 0.99};
    for (size_t i = 0; i < 4; ++i) {
        nodes[i].weight = weights[i];
        nodes[i].next = i + 1 < 4 ? &nodes[i + 1] : nullptr;
    }
    candidates = nodes;
    EXPECT_EQ(sum_weights(), 407);
    EXPECT_EQ(count_candidates(), 4);
    for (size_t i = 0; i < 4; ++i) {
        nodes[i].white_wins = nodes[i].black_wins = nodes[i].draws = INT32_MAX;
    }
    compute_weights(0);
    EXPECT_TRUE(std::isfinite(nodes[0].weight));
    EXPECT_GT(nodes[0].weight, 1e8);
    nodes[1].weight = 3e9;
    EXPECT_EQ(sum_weights(), INT32_MAX);
    candidates = nullptr;
}

// Over many games with a fixed seed, every choice is the one the generator's
// draws give with the truncated weights: each pick draws out of the sum left
// by the picks before it in the same position.
TEST_F(BookPlay, SeededChoicesFollowTheTruncatedWeights) {
    ASSERT_TRUE(add_line(0, {"e2e4"}));                                           // 100
    for (int r : {1, 1, 0}) ASSERT_TRUE(add_line(r, {"d2d4"}));                   // 340.39
    for (int r : {-1, 0, 0}) ASSERT_TRUE(add_line(r, {"g1f3"}));                  // 136.16
    ASSERT_TRUE(add_line(-1, {"c2c4"}));                                          // 0.01
    const std::vector<std::string> texts = {"e2e4", "d2d4", "g1f3", "c2c4"};

    const uint32_t seed = 20240;
    seed_book_choice(seed);
    generator_model g{seed};
    std::vector<int> first_picks(texts.size(), 0);
    for (int game = 0; game < 300; ++game) {
        SCOPED_TRACE(game);
        new_game();
        std::vector<int64_t> weights = {100, 340, 136, 0};
        int64_t total = 576;
        for (int request = 0; request < 4; ++request) {
            const int draw = g.pick_draw();
            const int64_t t = static_cast<int64_t>(draw * static_cast<double>(total) / 32767.0);
            int chosen = -1;
            int64_t running = 0;
            for (size_t i = 0; i < weights.size() && chosen < 0; ++i) {
                running += weights[i];
                if (t < running) chosen = static_cast<int>(i);
            }
            const book_answer a = ask_book();
            if (chosen < 0) {
                EXPECT_EQ(a.result, -1);
                EXPECT_EQ(a.text, "");
                break;
            }
            ASSERT_EQ(a.result, 0);
            ASSERT_EQ(a.text, texts[static_cast<size_t>(chosen)]);
            if (request == 0) first_picks[static_cast<size_t>(chosen)] += 1;
            total -= weights[static_cast<size_t>(chosen)];
            weights[static_cast<size_t>(chosen)] = 0;
            EXPECT_EQ(opn_total, total);
        }
    }
    // The weights show in the first picks: 340 : 136 : 100, and never c2c4.
    EXPECT_GT(first_picks[1], first_picks[2]);
    EXPECT_GT(first_picks[2], first_picks[0] / 2);
    EXPECT_GT(first_picks[0], 0);
    EXPECT_EQ(first_picks[3], 0);
}

}  // namespace test_book_probe
