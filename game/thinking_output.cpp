#include "game/thinking_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/move.h"
#include "board/move_notation.h"
#include "board/position.h"
#include "board/release.h"
#include "board/tables.h"
#include "eval/eval_hash.h"
#include "eval/eval_stats.h"
#include "eval/evaluate.h"
#include "game/command_executor.h"
#include "game/command_line.h"
#include "game/command_parser.h"
#include "platform/clock.h"
#include "platform/log_files.h"
#include "platform/output.h"
#include "search/hash_tables.h"
#include "search/history.h"
#include "search/pv_table.h"
#include "search/search_control.h"
#include "search/search_stats.h"
#include "search/transposition_table.h"

int64_t (*thinking_clock_ms)() = time_ms;

const char KIBITZ_NO_INFO[] = "tellall no kibitz info (opening book/mate)\n";
char kibitz_text[KIBITZ_TEXT_SIZE] = "tellall no kibitz info (opening book/mate)\n";

void reset_kibitz_text() {
    snprintf(kibitz_text, sizeof kibitz_text, "%s", KIBITZ_NO_INFO);
}

namespace {

// Moves of pv row 1 each text shows beyond the iteration's depth.
constexpr int XBOARD_EXTRA_MOVES = 4;
constexpr int KIBITZ_EXTRA_MOVES = 6;
constexpr int CONSOLE_EXTRA_MOVES = 9;
// Progress entries on one console line.
constexpr int ENTRIES_PER_LINE = 7;
// Moves on one line of the console's principal variation.
constexpr int MOVES_PER_LINE = 6;

// Appends one formatted piece (every piece is far shorter than the buffer).
void append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& text, const char* format, ...) {
    char piece[256];
    va_list ap;
    va_start(ap, format);
    const int n = vsnprintf(piece, sizeof piece, format, ap);
    va_end(ap);
    if (n > 0) text.append(piece, static_cast<size_t>(n) < sizeof piece ? static_cast<size_t>(n) : sizeof piece - 1);
}

// The long notation of a move.
struct move_text {
    char buf[MOVE_TEXT_SIZE];
    explicit move_text(uint32_t move) { move2str(move, buf, sizeof buf); }
};

// How many words of pv row 1 a text may show: the line ends at a 0 word
// and after `limit` moves, and never runs past the row.
int line_length(int limit) {
    const int cap = limit < PV_WORDS ? limit : PV_WORDS;
    int n = 0;
    while (n < cap && pv[1][n] != 0) ++n;
    return n;
}

uint32_t pv_move(int i) { return static_cast<uint32_t>(pv[1][i]); }

// " %s" with each move's text: the move list of the xboard and kibitz lines.
void append_moves(std::string& text, int limit) {
    const int n = line_length(limit);
    for (int i = 0; i < n; ++i) append(text, " %s", move_text(pv_move(i)).buf);
}

uint32_t nodes_of_iteration() { return stats.top_nodes + stats.mid_nodes + stats.qsce_nodes; }

int64_t ms_since_think_start() { return thinking_clock_ms() - think_start_ms; }

bool white_to_move() { return pos.stm == WHT; }

// The side to move's view of the root search's score as the user reads it:
// half of it (a pawn is 100), from White's side unless flipped.
int printed_score(int score, int flip) {
    int s = score / 2;
    if (!white_to_move()) s = -s;
    if (flip != 0) s = -s;
    return s;
}

void send_xboard_line(int score) {
    if (ctl_post == 0) return;
    std::string text;
    append(text, " %u", static_cast<unsigned>(iter_depth));
    append(text, " %d", score);
    append(text, " %u", static_cast<unsigned>(ms_since_think_start() / 10));
    append(text, " %u", nodes_of_iteration());
    append_moves(text, iter_depth + XBOARD_EXTRA_MOVES);
    text += "\n";
    send_line(text.c_str());
}

// The root move about to be searched, as entry `counter` of the console's
// running list.
void send_progress_entry(uint32_t move, int counter) {
    char entry[MOVE_TEXT_SIZE + 20];
    const char* line_start = counter % ENTRIES_PER_LINE == 0 ? "\n               " : "";
    snprintf(entry, sizeof entry, "%s%s", line_start, move_text(move).buf);
    send_line(entry);
}

// The console's line: depth, score, time, nodes, then the principal
// variation numbered from the root's side to move.
void send_console_line(int score) {
    std::string text = "\n\n ";
    append(text, " %2u", static_cast<unsigned>(iter_depth));
    append(text, " %6d", score);
    const unsigned seconds = static_cast<unsigned>(ms_since_think_start() / 1000);
    if (seconds % 60 < 10)
        append(text, " %3u:0%1u", seconds / 60, seconds % 60);
    else
        append(text, " %3u:%2u", seconds / 60, seconds % 60);
    append(text, " %10u", nodes_of_iteration());
    text += "\n    Principal variation:\n";

    const bool white = white_to_move();
    append(text, white ? "     %d. " : "     %d. ......   ", 1);
    const int n = line_length(iter_depth + CONSOLE_EXTRA_MOVES);
    int number = 2;
    for (int i = 1; i <= n; ++i) {
        const uint32_t move = pv_move(i - 1);
        const int mover = (move & MV_BLACK) != 0 ? BLK : WHT;
        if (i > 1 && mover != pos.stm) append(text, " %d. ", number++);
        append(text, "%s ", move_text(move).buf);
        if ((white ? i : i + 1) % MOVES_PER_LINE == 0) text += "\n    ";
    }
    text += "\n";

    if (ctl_pondering.load() != 0)
        log_stdout(text.c_str(), 0);
    else
        send_line(text.c_str());
}

// value as a percentage of base; a base of 0 counts as 1.
double share(uint32_t value, uint32_t base) {
    return value * 100.0 / (base == 0 ? 1u : base);
}

// Whole units and hundredths (truncated) of a value given in hundredths:
// printed as "%d.%d", so 7.05 shows as "7.5".
struct hundredths {
    int whole;
    int part;
};
hundredths split_hundredths(uint64_t value_x100) {
    return {static_cast<int>(value_x100 / 100), static_cast<int>(value_x100 % 100)};
}
// Milliseconds as seconds and hundredths.
hundredths seconds_of(int64_t ms) { return split_hundredths(static_cast<uint64_t>(ms) / 10); }

// Nodes per second over ms milliseconds. The product needs 64 bits: 32 bits
// overflow from about 4.3 million nodes.
uint32_t nodes_per_second(uint32_t nodes, int64_t ms) {
    return static_cast<uint32_t>(static_cast<uint64_t>(nodes) * 1000 / static_cast<uint64_t>(ms));
}

void append_statistics(std::string& text, int64_t iter_ms, int64_t total_ms, uint32_t all_nodes) {
    const search_counters_t& s = stats;
    const eval_counters_t& e = eval_stats;
    const uint32_t n = nodes_of_iteration();

    append(text,
           iter_depth <= 9
               ? "\n =============================== Iteration info ( %d)===========================\n"
               : "\n =============================== Iteration info (%d)===========================\n",
           iter_depth);
    append(text, " top-nodes=%u(%.1f%%)  mid-nodes=%u(%.1f%%)\n", s.top_nodes, share(s.top_nodes, n),
           s.mid_nodes, share(s.mid_nodes, n));
    append(text, " qsce-nodes=%u(%.1f%%)  re-search=%u\n", s.qsce_nodes, share(s.qsce_nodes, n), s.re_search);
    append(text, " cut-mid&top=%u  cut-qsce=%u\n", s.cut_mid_top, s.cut_qsce);
    // An integer percentage; 64 bits keep cut_ht * 100 from wrapping.
    const uint64_t ht_tests = s.ht_score_tests == 0 ? 1u : s.ht_score_tests;
    append(text, " cut-ht=%u(%u%%)  cut-null=%u(%.1f%%)\n", s.cut_ht,
           static_cast<unsigned>(uint64_t{s.cut_ht} * 100 / ht_tests), s.cut_null, share(s.cut_null, s.null_tries));
    append(text, " ht-moves=%u(%.1f%%)  fut-pos=%u  fut-moves=%u(%.1f%%)\n", s.ht_moves,
           share(s.ht_moves, s.ht_move_tries), s.fut_pos, s.fut_moves, share(s.fut_moves, s.fut_candidates));
    append(text, " fut-qsce-moves=%u(%.1f%%)  et_hits=%u(%.1f%%)  pht-hit=%u(%.1f%%)\n", s.fut_qsce_moves,
           share(s.fut_qsce_moves, s.qsce_moves), e.et_hits, share(e.et_hits, e.eht_probes), e.pht_hit,
           share(e.pht_hit, e.ev_true));
    // In integers: a difference of doubles turns 7.05 into 7.04.
    const hundredths depth = split_hundredths(uint64_t{s.leaf_ply_sum} * 100 / (uint64_t{s.leaf_count} + 1));
    append(text, " ev-call=%u  ev-fast=%u  ev-true=%u  avg-depth=%d.%d\n", e.ev_fast + e.et_hits + e.ev_true,
           e.ev_fast, e.ev_true, depth.whole, depth.part);
    append(text, " hist_w_max=%u  hist_w_avg=%u  hist_b_max=%u  hist_b_avg=%u\n", s.hist_w_max, s.hist_w_avg,
           s.hist_b_max, s.hist_b_avg);
    const uint32_t ht_usage = s.ht_current + s.ht_old + s.ht_older + s.ht_oldest;
    append(text, " pht_usage=%u(%.1f%%)  ht_usage=%u(%.1f%%)\n", s.pht_usage,
           share(s.pht_usage, static_cast<uint32_t>(pht_entries)), ht_usage,
           share(ht_usage, static_cast<uint32_t>(ht_entries)));
    append(text, " ht_col0=%u(%.1f%%)  ht_col1=%u(%.1f%%) ht_col2=%u(%.1f%%)\n", s.ht_col0,
           share(s.ht_col0, s.ht_probes), s.ht_col1, share(s.ht_col1, s.ht_probes), s.ht_col2,
           share(s.ht_col2, s.ht_probes));
    append(text, " ht_current=%u  ht_old=%u  ht_older=%u  ht_oldest=%u\n", s.ht_current, s.ht_old, s.ht_older,
           s.ht_oldest);
    append(text, " egtb_tries=%d egtb_probes=%d egtb_exact=%d egtb_search=%d\n", static_cast<int>(s.egtb_tries),
           static_cast<int>(s.egtb_probes), static_cast<int>(s.egtb_exact), static_cast<int>(s.egtb_search));
    if (release() != REL_147 && release() != REL_142C)
        append(text, " egtb_eval_tries=%d egtb_eval_hits=%d eval_static_promo=%d\n",
               static_cast<int>(e.egtb_eval_tries), static_cast<int>(e.egtb_eval_hits),
               static_cast<int>(e.eval_static_promo));
    const hundredths iter_time = seconds_of(iter_ms);
    append(text, " iter-nodes=%u  iter-time=%d.%ds  iter-nps=%u\n", n, iter_time.whole, iter_time.part,
           nodes_per_second(n, iter_ms));
    const hundredths all_time = seconds_of(total_ms);
    append(text, " all-nodes=%u  all-time=%d.%ds  all-nps=%u\n", all_nodes, all_time.whole, all_time.part,
           nodes_per_second(all_nodes, total_ms));
    append(text, " iid_counter=%d, lps=%d \n", iid_counter, lps);
    text += " ==============================================================================\n";
}

// kibitz_text = "tellall " and the iteration's summary from White's side.
void build_kibitz(int score, int64_t iter_ms, int64_t total_ms, uint32_t all_nodes) {
    // A stopped iteration has no score of its own: the previous one stands.
    int s = (score == SEARCH_STOPPED || score == -SEARCH_STOPPED) ? prev_score_neg : score;
    if (white_to_move()) s = -s;
    const uint32_t n = nodes_of_iteration();
    std::string text;
    append(text,
           ctl_pondering.load() != 0
               ? "(pondering) depth=(%d) score=(%.2f) time=(%.2f,<%.2f>) nodes=(%d,<%d>) nps=(%d,<%d>)"
               : "depth=(%d) score=(%.2f) time=(%.2f,<%.2f>) nodes=(%d,<%d>) nps=(%d,<%d>)",
           iter_depth, s / 200.0, iter_ms / 1000.0, total_ms / 1000.0, static_cast<int>(n),
           static_cast<int>(all_nodes), static_cast<int>(nodes_per_second(n, iter_ms)),
           static_cast<int>(nodes_per_second(all_nodes, total_ms)));
    text += " pv=";
    append_moves(text, iter_depth + KIBITZ_EXTRA_MOVES);
    text += "\n";
    snprintf(kibitz_text, sizeof kibitz_text, "tellall %s", text.c_str());
}

// The line again for the log: numbered entries with the raw move words, and
// search_top's own score.
void log_numbered_line(int score) {
    std::string text;
    unsigned counter = 1;
    const int n = line_length(ply_limit);
    for (int i = 0; i < n; ++i) {
        char entry[MOVE_TEXT_SIZE];
        move2str_num(pv_move(i), entry, sizeof entry, &counter);
        append(text, "%s %u\n", entry, pv_move(i));
    }
    append(text, "Score : %d\n", -score);
    log_stdout(text.c_str(), 1);
}

}  // namespace

void print_pv(int score, int full, uint32_t move, int* counter, int flip) {
    if (full == 0) {
        if (ctl_xboard.load() == 0 && ctl_pondering.load() == 0) send_progress_entry(move, *counter);
        ++*counter;
        return;
    }
    *counter = 0;
    const int printed = printed_score(score, flip);
    if (ctl_xboard.load() != 0)
        send_xboard_line(printed);
    else
        send_console_line(printed);
}

void print_iteration_info(int score, int64_t iter_ms, int64_t total_ms, uint32_t all_nodes) {
    // The callers add 1 to every time; a time of 0 still must not divide.
    if (iter_ms < 1) iter_ms = 1;
    if (total_ms < 1) total_ms = 1;

    std::string text;
    text.reserve(2048);
    append_statistics(text, iter_ms, total_ms, all_nodes);
    const bool xboard = ctl_xboard.load() != 0;
    if (xboard && ctl_ics.load() != 0 && kibitz_on_ics != 0) build_kibitz(score, iter_ms, total_ms, all_nodes);
    if (!xboard && ctl_pondering.load() == 0) send_line(text.c_str());
    log_stdout(text.c_str(), 0);

    log_numbered_line(score);
}
