// The thinking lines, the iteration report and the kibitz line: golden
// texts with the counters, the principal variation and the clock fixed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "board/release.h"
#include "board/tables.h"
#include "eval/eval_hash.h"
#include "eval/evaluate.h"
#include "game/command_executor.h"
#include "game/command_line.h"
#include "game/command_parser.h"
#include "game/thinking_output.h"
#include "platform/clock.h"
#include "search/hash_tables.h"
#include "search/history.h"
#include "search/pv_table.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/transposition_table.h"
#include "tests/support.h"
#include "tests/temp_files.h"

namespace test_thinking_output {

namespace {

const uint32_t e2e4 = named_move(MK_PUSH, "e2e4", WHT);
const uint32_t e7e5 = named_move(MK_PUSH, "e7e5", BLK);
const uint32_t g1f3 = named_move(MK_S, "g1f3", WHT);
const uint32_t b8c6 = named_move(MK_S, "b8c6", BLK);
const uint32_t f1b5 = named_move(MK_G, "f1b5", WHT);
const uint32_t a7a6 = named_move(MK_PUSH, "a7a6", BLK);
const uint32_t b5c6 = named_move(MK_GxS, "b5c6", WHT);
const uint32_t d7c6 = named_move(MK_PxG, "d7c6", BLK);
const uint32_t b5a4 = named_move(MK_G, "b5a4", WHT);
const uint32_t g8f6 = named_move(MK_S, "g8f6", BLK);

// Base of the fixed clock: SetUp puts think_start_ms here, so elapsed(ms) places the time the
// printers read exactly ms after the search start.
constexpr int64_t START_MS = 1000000;
// The clock lives in this file-wide value; fixed_clock reads it, so a test moves time by calling
// elapsed and never touches the hook again.
int64_t fixed_now_ms = START_MS;
int64_t fixed_clock() { return fixed_now_ms; }

// Matches the stamp line the report logs before the numbered line: "===> ", eight digits or
// colons, a dot, one to three digits, " <===" and a newline.
const char* const stamp_pattern = "===> [0-9:]{8}\\.[0-9]{1,3} <===\n";

// Logs in a fresh directory, the clock at think_start_ms + `elapsed`, every
// counter zero, an empty pv, console mode with "post" on, release 1.58.
class ThinkingOutput : public ::testing::Test {
protected:
    // Every global changed here goes through keep first, so TearDown can put it back.
    void SetUp() override {
        dir = make_temp_dir("thinking");
        ASSERT_FALSE(dir.empty());
        // The strdup copy is freed by reset_command_line_options in TearDown, so log_dir must not
        // point into dir's own buffer.
        log_dir = strdup(dir.c_str());  // owned like a -fe value
        for (int* value : {&pos.stm, &ht_entries, &pht_entries, &lps, &iid_counter, &iter_depth, &ply_limit,
                           &prev_score_neg, &kibitz_on_ics})
            keep(*value);
        keep(think_start_ms);
        default_modes();
        kibitz_on_ics = 0;
        prev_score_neg = 0;
        ply_limit = 35;
        iter_depth = 7;
        think_start_ms = START_MS;
        thinking_clock_ms = fixed_clock;
        // fixed_now_ms outlives each test, so it is reset here in case a previous test moved it.
        elapsed(0);
        pos.stm = WHT;
    }
    void TearDown() override {
        // The control flags and the pv are set back before the kept values are restored, so no
        // mode leaks into the next test.
        default_modes();
        thinking_clock_ms = time_ms;
        // Restores run newest first, so a value kept twice ends at the value saved first.
        for (auto restore = restores.rbegin(); restore != restores.rend(); ++restore) (*restore)();
        reset_command_line_options();  // frees log_dir
        std::filesystem::remove_all(dir);
    }

    // Console mode with "post" on, not pondering, no server, release 1.58;
    // no counts, no line, no kibitz.
    static void default_modes() {
        set_release(REL_158);
        ctl_xboard.store(0);
        ctl_pondering.store(0);
        ctl_ics.store(0);
        ctl_post = 1;
        clear_search_stats();
        std::memset(pv, 0, sizeof pv);
        reset_kibitz_text();
    }

    // The value goes back to what it is now when the test ends.
    template <typename T>
    void keep(T& value) {
        // The global is captured by reference and its present value by copy, so the lambda writes
        // back the value from the moment keep was called.
        restores.push_back([&value, old = value] { value = old; });
    }

    static void elapsed(int64_t ms) { fixed_now_ms = START_MS + ms; }
    static void line(std::initializer_list<uint32_t> moves) {
        // Zeroing pv[1] first leaves a zero word after the last move, and a zero word ends the
        // printed line.
        std::memset(pv[1], 0, sizeof pv[1]);
        int i = 0;
        for (uint32_t m : moves) pv[1][i++] = static_cast<int>(m);
    }
    static void nodes(uint32_t top, uint32_t mid, uint32_t qsce) {
        // The three counters add up to the printed node count, e.g. 1000 + 11000 + 40000 = 52000.
        stats.top_nodes = top;
        stats.mid_nodes = mid;
        stats.qsce_nodes = qsce;
    }

    // What a full thinking line sends to standard output.
    static std::string full_line(int score, int flip = 0) {
        // The counter starts non-zero to show that a full line (second argument 1, no move) resets
        // it to zero.
        int counter = 5;
        testing::internal::CaptureStdout();
        print_pv(score, 1, 0, &counter, flip);
        EXPECT_EQ(counter, 0);
        return testing::internal::GetCapturedStdout();
    }
    static std::string report(int score, int64_t iter_ms, int64_t total_ms, uint32_t all_nodes) {
        testing::internal::CaptureStdout();
        print_iteration_info(score, iter_ms, total_ms, all_nodes);
        return testing::internal::GetCapturedStdout();
    }

    // Reads a file from the test's log directory, e.g. "stdout.1".
    std::string log(const char* name) const { return read_file(dir + "/" + name); }

    std::string dir;
    std::vector<std::function<void()>> restores;
};

}  // namespace

// The score is halved and shown from White's side: -61 with White to move gives -30 (integer
// division), Black to move gives 30, and flip turns it once more; 1300 ms shows as 130
// centiseconds.
TEST_F(ThinkingOutput, XboardLineScoreFromWhitesSideAndFlip) {
    ctl_xboard.store(1);
    nodes(1000, 11000, 40000);
    elapsed(1300);
    line({e2e4, e7e5, g1f3, b8c6});
    const std::string moves = "  e2-e4    e7-e5   Sg1-f3   Sb8-c6  \n";
    const struct {
        int stm;
        int score;
        int flip;
        const char* head;
    } cases[] = {
        {WHT, -61, 0, " 7 -30 130 52000"},
        {BLK, -61, 0, " 7 30 130 52000"},
        {WHT, -61, 1, " 7 30 130 52000"},
        {BLK, -61, 1, " 7 -30 130 52000"},
        {WHT, 61, 0, " 7 30 130 52000"},
        {WHT, -1, 0, " 7 0 130 52000"},
    };
    for (const auto& c : cases) {
        pos.stm = c.stm;
        EXPECT_EQ(full_line(c.score, c.flip), c.head + moves) << c.stm << " " << c.score << " " << c.flip;
    }
}

// The pv line ends at whichever comes first: iter_depth + 4 moves, a zero word, or a code word.
TEST_F(ThinkingOutput, XboardLineMovesEndAtDepthPlusFourOrAZeroWordOrACode) {
    ctl_xboard.store(1);
    elapsed(9);  // under a centisecond
    iter_depth = 1;
    line({e2e4, e7e5, g1f3, b8c6, f1b5, a7a6, b5c6, d7c6});
    // Eight moves are given but only five print, because iter_depth 1 + 4 = 5.
    EXPECT_EQ(full_line(0), " 1 0 0 0  e2-e4    e7-e5   Sg1-f3   Sb8-c6   Gf1-b5  \n");

    iter_depth = 12;
    // PV_HT prints as "HT" and ends the line, so e7-e5 after the zero word never shows.
    line({e2e4, PV_HT, 0, e7e5});
    EXPECT_EQ(full_line(0), " 12 0 0 0  e2-e4   HT\n");
    line({});
    EXPECT_EQ(full_line(0), " 12 0 0 0\n");
}

// With "post" off a full line prints nothing; progress calls (second argument 0, a move given)
// print nothing in xboard mode but still count.
TEST_F(ThinkingOutput, XboardNopostSendsNothingAndProgressCallsOnlyCount) {
    ctl_xboard.store(1);
    line({e2e4});
    ctl_post = 0;
    EXPECT_EQ(full_line(100), "");
    ctl_post = 1;
    int counter = 0;
    testing::internal::CaptureStdout();
    print_pv(0, 0, e2e4, &counter, 0);
    print_pv(0, 0, e7e5, &counter, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(counter, 2);
}

// Console mode halves 100 to 50 and truncates 5999 ms to 0:05; the golden text fixes where the
// move numbers fall and the wrap after six moves.
TEST_F(ThinkingOutput, ConsoleLineWhiteToMove) {
    iter_depth = 3;
    nodes(2000, 10000, 40000);
    elapsed(5999);  // seconds are truncated: 0:05
    line({e2e4, e7e5, g1f3, b8c6, f1b5, a7a6, b5c6, d7c6});
    EXPECT_EQ(full_line(100),
              "\n\n   3     50   0:05      52000"
              "\n    Principal variation:\n"
              "     1.  e2-e4    2.  e7-e5   Sg1-f3    3. Sb8-c6   Gf1-b5    4.  a7-a6   \n"
              "    Gb5:c6    5.  d7:c6   \n");
}

// With Black to move the score 100 shows as -50, the first slot is the "......" placeholder, and
// 75000 ms prints as 1:15.
TEST_F(ThinkingOutput, ConsoleLineBlackToMove) {
    pos.stm = BLK;
    iter_depth = 11;
    nodes(2000, 10000, 40000);
    elapsed(75000);
    line({e7e5, g1f3, b8c6, f1b5, a7a6, b5a4, g8f6});
    EXPECT_EQ(full_line(100),
              "\n\n  11    -50   1:15      52000"
              "\n    Principal variation:\n"
              "     1. ......    e7-e5    2. Sg1-f3   Sb8-c6    3. Gf1-b5    a7-a6   \n"
              "     4. Gb5-a4   Sg8-f6   \n");
}

TEST_F(ThinkingOutput, ConsoleLineClockAndMoveLimit) {
    iter_depth = 1;
    // At depth 1 twelve moves are given; each printed move contains "-e" once, so counting "-e"
    // counts the moves.
    elapsed(600000 + 10000);  // ten minutes and ten seconds
    for (int i = 0; i < 12; ++i) pv[1][i] = static_cast<int>(i % 2 == 0 ? e2e4 : e7e5);
    // -400000 is halved to -200000, and 610000 ms shows as 10:10.
    const std::string text = full_line(-400000);
    EXPECT_EQ(text.substr(0, 32), "\n\n   1 -200000  10:10          0");
    // iter_depth + 9 moves: ten.
    size_t count = 0;
    for (size_t at = text.find("-e"); at != std::string::npos; at = text.find("-e", at + 1)) ++count;
    EXPECT_EQ(count, 10u);
}

TEST_F(ThinkingOutput, ConsoleProgressEntriesSevenToALine) {
    // Progress entries start on a fresh indented line, and every seventh entry ends it; the
    // counter counts all nine calls.
    const uint32_t moves[] = {e2e4, g1f3, f1b5, b5c6, b5a4, e2e4, g1f3, f1b5, b5c6};
    int counter = 0;
    testing::internal::CaptureStdout();
    for (uint32_t m : moves) print_pv(0, 0, m, &counter, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n                e2-e4  Sg1-f3  Gf1-b5  Gb5:c6  Gb5-a4   e2-e4  Sg1-f3  "
              "\n               Gf1-b5  Gb5:c6  ");
    EXPECT_EQ(counter, 9);
    // A full line starts the list afresh.
    line({e2e4});
    // The full line sets the counter to zero, so the next entry opens a new progress line.
    full_line(0);
    testing::internal::CaptureStdout();
    counter = 0;
    print_pv(0, 0, g1f3, &counter, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n               Sg1-f3  ");
}

// While pondering the console gets nothing, but the full line still goes to the log, with score 80
// halved to 40 at the depth 7 set in SetUp.
TEST_F(ThinkingOutput, ConsoleWhilePonderingWritesOnlyTheLog) {
    ctl_pondering.store(1);
    line({e2e4});
    int counter = 0;
    testing::internal::CaptureStdout();
    print_pv(0, 0, e2e4, &counter, 0);
    print_pv(80, 1, 0, &counter, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(log("stdout.1"),
              "\n\n   7     40   0:00          0\n    Principal variation:\n     1.  e2-e4   \n");
}

namespace {

// Counters that show every rule of the report; pv e2-e4 e7-e5 Sg1-f3.
void report_fixture() {
    iter_depth = 9;
    // The three node counters add up to 5000000, which the report prints as iter-nodes: top
    // 1000000 of them is 20.0%.
    stats.top_nodes = 1000000;
    stats.mid_nodes = 1500000;
    stats.qsce_nodes = 2500000;
    stats.re_search = 12;
    stats.cut_mid_top = 345;
    stats.cut_qsce = 678;
    stats.cut_ht = 3;
    stats.ht_score_tests = 7;
    // The report also shows cut-ht 3 of 7 tests as 42% (integer), fut-moves 1 of 3 as 33.3%, and
    // fut-qsce-moves 2 of 3 as 66.7%.
    stats.ht_moves = 5;  // of no tries: a base of 0 counts as 1
    stats.fut_pos = 9;
    stats.fut_moves = 1;
    stats.fut_candidates = 3;
    stats.fut_qsce_moves = 2;
    stats.qsce_moves = 3;
    eval_stats.et_hits = 1;
    // One hit in eight probes prints as et_hits=1(12.5%); 30 pht hits of 40 true evaluations print
    // as 75.0%; 40 + 10 + 1 gives ev-call=51.
    eval_stats.eht_probes = 8;
    eval_stats.pht_hit = 30;
    eval_stats.ev_true = 40;
    eval_stats.ev_fast = 10;
    stats.leaf_ply_sum = 705;  // 7.05 plies a leaf
    stats.leaf_count = 99;
    stats.hist_w_max = 100;
    stats.hist_w_avg = 20;
    stats.hist_b_max = 300;
    stats.hist_b_avg = 40;
    stats.pht_usage = 10;
    // pht_usage 10 of 1000 entries shows as 1.0%; the four ht age counters add to 10, which is
    // 25.0% of 40 entries.
    pht_entries = 1000;
    stats.ht_current = 1;
    stats.ht_old = 2;
    stats.ht_older = 3;
    stats.ht_oldest = 4;
    ht_entries = 40;
    // Each collision count is a share of the 200 probes, e.g. ht_col0=1 shows as 0.5%.
    stats.ht_probes = 200;
    stats.ht_col0 = 1;
    stats.ht_col1 = 2;
    stats.ht_col2 = 3;
    stats.egtb_tries = 1;
    stats.egtb_probes = 2;
    stats.egtb_exact = 3;
    stats.egtb_search = 4;
    eval_stats.egtb_eval_tries = 5;
    eval_stats.egtb_eval_hits = 6;
    eval_stats.eval_static_promo = 7;
    iid_counter = 0;
    lps = 125;
}

// The report prints this line only for some releases: 1.58 and 1.56 do, while 1.47 and 1.42c do
// not.
const char* const egtb_eval_line = " egtb_eval_tries=5 egtb_eval_hits=6 eval_static_promo=7\n";

// The report of report_fixture after 2000 ms of 3050, 6000000 nodes in all.
std::string depth9_report(bool with_egtb_eval) {
    // Worked rates: 5000000 iteration nodes in 2000 ms give 2500000 nps, and 6000000 nodes in 3050
    // ms give 1967213 nps (integer division).
    return std::string("\n =============================== Iteration info ( 9)===========================\n"
                       " top-nodes=1000000(20.0%)  mid-nodes=1500000(30.0%)\n"
                       " qsce-nodes=2500000(50.0%)  re-search=12\n"
                       " cut-mid&top=345  cut-qsce=678\n"
                       " cut-ht=3(42%)  cut-null=0(0.0%)\n"
                       " ht-moves=5(500.0%)  fut-pos=9  fut-moves=1(33.3%)\n"
                       " fut-qsce-moves=2(66.7%)  et_hits=1(12.5%)  pht-hit=30(75.0%)\n"
                       " ev-call=51  ev-fast=10  ev-true=40  avg-depth=7.5\n"
                       " hist_w_max=100  hist_w_avg=20  hist_b_max=300  hist_b_avg=40\n"
                       " pht_usage=10(1.0%)  ht_usage=10(25.0%)\n"
                       " ht_col0=1(0.5%)  ht_col1=2(1.0%) ht_col2=3(1.5%)\n"
                       " ht_current=1  ht_old=2  ht_older=3  ht_oldest=4\n"
                       " egtb_tries=1 egtb_probes=2 egtb_exact=3 egtb_search=4\n") +
           (with_egtb_eval ? egtb_eval_line : "") +
           " iter-nodes=5000000  iter-time=2.0s  iter-nps=2500000\n"
           " all-nodes=6000000  all-time=3.5s  all-nps=1967213\n"
           " iid_counter=0, lps=125 \n"
           " ==============================================================================\n";
}

// The numbered line of e2-e4 e7-e5 Sg1-f3 and its score.
std::string numbered_line(int search_top_score) {
    // Each logged ply has its number, a bracketed value, the move text and the decimal move word;
    // the search score ends the block.
    return " 2(54)  e2-e4   " + std::to_string(e2e4) + "\n" + " 3(54)  e7-e5   " + std::to_string(e7e5) + "\n" +
           " 4(55) Sg1-f3   " + std::to_string(g1f3) + "\n" + "Score : " + std::to_string(search_top_score) +
           "\n";
}

}  // namespace

TEST_F(ThinkingOutput, ReportAtDepthNine) {
    report_fixture();
    line({e2e4, e7e5, g1f3});
    const std::string expected = depth9_report(true);
    // The report is given score 40 and logs "Score : -40", so the logged score is the negation of
    // the argument.
    EXPECT_EQ(report(40, 2000, 3050, 6000000), expected);
    // stdout.1: the block without a stamp, then the numbered line with one.
    const std::string logged = log("stdout.1");
    ASSERT_EQ(logged.substr(0, expected.size()), expected);
    // Brackets in the numbered line are escaped ("$&" puts back the matched bracket), so the line
    // matches literally after the stamp pattern.
    EXPECT_TRUE(std::regex_match(logged.substr(expected.size()),
                                 std::regex(std::string(stamp_pattern) + std::regex_replace(numbered_line(-40),
                                                                                            std::regex("[()]"),
                                                                                            "\\$&"))))
        << logged.substr(expected.size());
}

TEST_F(ThinkingOutput, ReportAtDepthTenAndItsTimes) {
    report_fixture();
    iter_depth = 10;
    // The header's depth takes two places, so 10 fills the field that showed " 9"; 5000000 nodes
    // in 1050 ms give 4761904 nps.
    const std::string text = report(0, 1050, 1500, 6000000);
    EXPECT_EQ(text.rfind("\n =============================== Iteration info (10)===========================\n", 0),
              0u);
    EXPECT_NE(text.find("\n iter-nodes=5000000  iter-time=1.5s  iter-nps=4761904\n"), std::string::npos);
    EXPECT_NE(text.find("\n all-nodes=6000000  all-time=1.50s  all-nps=4000000\n"), std::string::npos);
}

TEST_F(ThinkingOutput, ReportOfReleaseOneFortySevenHasNoTablebaseEvaluationLine) {
    report_fixture();
    for (release_t r : {REL_147, REL_142C}) {
        set_release(r);
        EXPECT_EQ(report(40, 2000, 3050, 6000000), depth9_report(false)) << r;
    }
    set_release(REL_156);
    EXPECT_EQ(report(40, 2000, 3050, 6000000), depth9_report(true));
}

TEST_F(ThinkingOutput, ReportOfAnEmptyIterationDividesByNothing) {
    // With all counters zero and 1 ms of time, every share prints as 0 and every rate as 0, with
    // no division by zero.
    const std::string text = report(0, 1, 1, 0);
    EXPECT_NE(text.find(" top-nodes=0(0.0%)  mid-nodes=0(0.0%)\n"), std::string::npos);
    EXPECT_NE(text.find(" cut-ht=0(0%)  cut-null=0(0.0%)\n"), std::string::npos);
    EXPECT_NE(text.find("avg-depth=0.0\n"), std::string::npos);
    EXPECT_NE(text.find(" iter-nodes=0  iter-time=0.0s  iter-nps=0\n"), std::string::npos);
}

// Counts of a long search: every product that passes 32 bits is taken in 64.
TEST_F(ThinkingOutput, ReportOfALongSearchDoesNotWrap) {
    nodes(0, 1000000000, 3000000000u);
    // Counts like these would overflow 32-bit products: 50000000 × 100 must still come out as 50%.
    stats.cut_ht = 50000000;
    stats.ht_score_tests = 100000000;
    stats.leaf_ply_sum = 900000000;
    stats.leaf_count = 99999999;
    // 4000000000 nodes in 1000000 ms gives 4000000 nps; the node count itself needs the full
    // unsigned range.
    const std::string text = report(0, 1000000, 1000000, 4000000000u);
    EXPECT_NE(text.find(" cut-ht=50000000(50%)"), std::string::npos);
    EXPECT_NE(text.find("avg-depth=9.0\n"), std::string::npos);
    EXPECT_NE(text.find(" iter-nodes=4000000000  iter-time=1000.0s  iter-nps=4000000\n"), std::string::npos);
    EXPECT_NE(text.find(" all-nodes=4000000000  all-time=1000.0s  all-nps=4000000\n"), std::string::npos);
}

TEST_F(ThinkingOutput, ReportReachesTheConsoleOnlyInConsoleModeWhenNotPondering) {
    report_fixture();
    line({e2e4, e7e5, g1f3});
    ctl_pondering.store(1);
    // While pondering, or in xboard mode, nothing reaches the console, but the log gets the block
    // both times; the two finds below look for both copies.
    EXPECT_EQ(report(40, 2000, 3050, 6000000), "");
    ctl_pondering.store(0);
    ctl_xboard.store(1);
    EXPECT_EQ(report(40, 2000, 3050, 6000000), "");
    // Both still reach the log.
    const std::string logged = log("stdout.1");
    const std::string block = depth9_report(true);
    const size_t first = logged.find(block);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(logged.find(block, first + 1), std::string::npos);
}

TEST_F(ThinkingOutput, NumberedLineStopsAtThePlyLimit) {
    line({e2e4, e7e5, g1f3, b8c6});
    // With ply_limit 2 only the plies numbered 2 and 3 are logged; score -17 is logged as 17.
    ply_limit = 2;
    report(-17, 1, 1, 0);
    const std::string logged = log("stdout.1");
    const std::string tail = " 2(54)  e2-e4   " + std::to_string(e2e4) + "\n" + " 3(54)  e7-e5   " +
                             std::to_string(e7e5) + "\n" + "Score : 17\n";
    ASSERT_GE(logged.size(), tail.size());
    EXPECT_EQ(logged.substr(logged.size() - tail.size()), tail);
}

TEST_F(ThinkingOutput, KibitzTexts) {
    report_fixture();
    line({e2e4, e7e5, g1f3});
    ctl_xboard.store(1);
    ctl_ics.store(1);

    // Without -k nothing is prepared.
    report(80, 2000, 3050, 6000000);
    // Without kibitz_on_ics only the no-information text is prepared, even with a server and
    // xboard on.
    EXPECT_STREQ(kibitz_text, "tellall no kibitz info (opening book/mate)\n");

    kibitz_on_ics = 1;
    const char* const tail =
        " time=(2.00,<3.05>) nodes=(5000000,<6000000>) nps=(2500000,<1967213>) pv=  e2-e4    e7-e5   Sg1-f3  \n";
    // With White to move, the argument 80 shows as -0.40: halved to 40, then in hundredths with
    // the sign turned.
    report(80, 2000, 3050, 6000000);
    EXPECT_EQ(std::string(kibitz_text), std::string("tellall depth=(9) score=(-0.40)") + tail);

    // A stopped iteration (32767 either way round) shows the previous score.
    pos.stm = BLK;
    prev_score_neg = 50;
    // A stopped search, with either sign of SEARCH_STOPPED, shows prev_score_neg instead: 50
    // halved is 0.25.
    report(-SEARCH_STOPPED, 2000, 3050, 6000000);
    EXPECT_EQ(std::string(kibitz_text), std::string("tellall depth=(9) score=(0.25)") + tail);
    report(SEARCH_STOPPED, 2000, 3050, 6000000);
    EXPECT_EQ(std::string(kibitz_text), std::string("tellall depth=(9) score=(0.25)") + tail);

    ctl_pondering.store(1);
    // Pondering adds the "(pondering)" prefix; -90 with Black to move shows as -0.45.
    report(-90, 2000, 3050, 6000000);
    EXPECT_EQ(std::string(kibitz_text), std::string("tellall (pondering) depth=(9) score=(-0.45)") + tail);

    // Resetting puts back KIBITZ_NO_INFO, the same text shown above when kibitz is off.
    reset_kibitz_text();
    EXPECT_STREQ(kibitz_text, KIBITZ_NO_INFO);
}

TEST_F(ThinkingOutput, KibitzMovesEndAtDepthPlusSix) {
    ctl_xboard.store(1);
    ctl_ics.store(1);
    kibitz_on_ics = 1;
    iter_depth = 1;
    line({e2e4, e7e5, g1f3, b8c6, f1b5, a7a6, b5c6, d7c6});
    // At depth 1 the kibitz pv keeps seven of the eight moves, iter_depth + 6, while the thinking
    // line would keep five.
    report(0, 1, 1, 0);
    EXPECT_EQ(std::string(kibitz_text),
              "tellall depth=(1) score=(0.00) time=(0.00,<0.00>) nodes=(0,<0>) nps=(0,<0>) pv="
              "  e2-e4    e7-e5   Sg1-f3   Sb8-c6   Gf1-b5    a7-a6   Gb5:c6  \n");
}

}  // namespace test_thinking_output
