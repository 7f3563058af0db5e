// The per-move driver: a state loop over RESTART (a fresh deepening),
// CONTINUE (book, set-up), one iteration with its stop rules, END (the
// move), WAIT, STOP (a command or the opponent's move) and LEAVE. Each state
// is one function returning the next.

#include "game/per_move_driver.h"

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/move.h"
#include "board/move_notation.h"
#include "board/position.h"
#include "board/release.h"
#include "board/tables.h"
#include "book/book_probe.h"
#include "eval/eval_hash.h"
#include "game/command_executor.h"
#include "game/command_line.h"
#include "game/command_mailbox.h"
#include "game/command_parser.h"
#include "game/game_record.h"
#include "game/thinking_output.h"
#include "game/time_allocation.h"
#include "platform/clock.h"
#include "platform/log_files.h"
#include "platform/output.h"
#include "search/iteration.h"
#include "search/one_ply_choice.h"
#include "search/pv_table.h"
#include "movegen/root_lists.h"
#include "search/search_control.h"
#include "search/table_upkeep.h"

int best_pv[PV_ROWS][PV_WORDS];

int64_t (*driver_clock_ms)() = time_ms;

namespace {

constexpr int FIRST_DEPTH = 4;
constexpr int DEPTH_END = 30;        // the deepening stops before this depth
constexpr int MATE_SCORE = 31800;    // |score| from here on is a mate
constexpr int STOP_SCORE = 32767;
constexpr int RESIGN_SCORE = 1600;   // eight pawns down
constexpr int RESIGN_DEPTH = 8;      // resign only after deeper iterations
constexpr int ONE_MOVE_DEPTH = 8;
constexpr int SPENT_DEPTH = 5;
constexpr int FIFTY_LIMIT = 100;
constexpr int WAIT_SLEEP_MS = 50;

enum driver_step { RESTART, CONTINUE, ITERATION, END, WAIT, STOP, LEAVE, DONE };

// The locals of one call.
struct driver_call {
    int depth;
    unsigned marker;      // depth steps of the whole call, RESTART included
    uint32_t all_nodes;   // nodes of every iteration of this move
    int score;            // the negation of search_top's result
    int resign;
    int one_move_avail;
    bool lists_held;      // root_lists_mutex is held (once)
    // The interface has seen the game's end, if the board holds one: the
    // opponent's move made it (the call answers that move, or a move of the
    // engine's went out in it).
    bool end_seen;
};

int64_t now_ms() {
    return driver_clock_ms();
}

int64_t now_cs() {
    return driver_clock_ms() / 10;
}

void log_both(const char* text, int stamp) {
    log_flow(text, stamp);
    log_stdout(text, stamp);
}

void log_depth_line(const char* format, int depth) {
    char line[64];
    snprintf(line, sizeof line, format, depth);
    log_flow(line, 1);
}

// ---- the root lists ----

void hold_root_lists(driver_call& c) {
    if (c.lists_held) return;
    root_lists_mutex.lock();
    c.lists_held = true;
}

void release_root_lists(driver_call& c) {
    if (!c.lists_held) return;
    c.lists_held = false;
    root_lists_mutex.unlock();
}

// Legal moves of the game position. Read from root_list, the published
// copy of ply 1's lists: a search leaves its own lists in ply 1's record.
// Only this thread writes root_list, so reading needs no lock.
int root_move_count() {
    return root_list.cp1_cnt + root_list.cp2_cnt + root_list.ncp_cnt;
}

bool in_list(uint32_t move, const movent* list, int32_t count, int capacity) {
    const int n = count < 0 ? 0 : (count > capacity ? capacity : count);
    for (int i = 0; i < n; ++i)
        if (same_move(list[i].mv, move)) return true;
    return false;
}

bool in_root_list(uint32_t move) {
    std::lock_guard<std::recursive_mutex> hold(root_lists_mutex);
    return in_list(move, root_list.CP1, root_list.cp1_cnt, CP1_CAP) ||
           in_list(move, root_list.CP2, root_list.cp2_cnt, CP2_CAP) ||
           in_list(move, root_list.NCP, root_list.ncp_cnt, NCP_CAP);
}

// ---- game ends ----

bool result_prefix_release() {
    return release() == REL_147 || release() == REL_142C;
}

// In console mode the thinking leaves its list of root moves without a line
// end: a line for the interface must start a line of its own. (xboard mode
// shows no such list.)
void start_own_line() {
    if (ctl_xboard.load() == 0) end_open_line();
}

// Sends the game-end line: the older releases write "result " before it and
// end it with one line end; the newer end mates and stalemate with two.
void send_result(const char* result, bool two_ends) {
    char line[64];
    start_own_line();
    if (result_prefix_release())
        snprintf(line, sizeof line, "result %s\n", result);
    else
        snprintf(line, sizeof line, "%s%s", result, two_ends ? "\n\n" : "\n");
    send_line(line);
}

// A draw by repetition or by the fifty-move count after a game move: the
// lines, and true.
bool report_draw() {
    if (pos.fifty >= FIFTY_LIMIT) {
        log_flow("Regula 50 ruchow 1/2-1/2\n", 1);
        send_result("1/2-1/2 {Draw 50 move rule}", false);
        return true;
    }
    if ((pos.flags & F_rep) != 0) {
        log_flow("Trzykrotne powstanie pozycji 1/2-1/2\n", 1);
        send_result("1/2-1/2 {Draw by repetition}", false);
        return true;
    }
    return false;
}

// A mate, a stalemate or a draw on the board ends the game with its line
// (after the engine's move the side to move is the opponent; asked to move
// without a legal move, the engine); true then.
bool report_game_end() {
    if (root_move_count() == 0) {
        if (pos.incheck[1] == 0) {
            log_flow("Pat - 1/2-1/2\n", 1);
            send_result("1/2-1/2 {Stalemate}", true);
        } else if (pos.stm == WHT) {
            log_flow("Mat 0-1\n", 1);
            send_result("0-1 {Black mates}", true);
        } else {
            log_flow("Mat 1-0\n", 1);
            send_result("1-0 {White mates}", true);
        }
        return true;
    }
    return report_draw();
}

// ---- stop rules ----

bool has_one_move_rule() {
    return !result_prefix_release();
}

// Not a stop: a move that has used much of its budget at depth 7 or 8 gets
// a quarter more, once.
void time_bonus_rule(int depth, int64_t now) {
    static const struct {
        int depth;
        double used_share;
        int min_budget;
        const char* line;
    } steps[] = {
        {8, 0.40, 4000, "       Bonus czasowy (8)\n"},
        {7, 0.35, 3500, "       Bonus czasowy (7)\n"},
    };
    if (time_bonus_done != 0 || ctl_thinking == 0 || ctl_clock == 0 || clock_is_long() == 0) return;
    for (const auto& s : steps) {
        if (depth != s.depth) continue;
        const int64_t e = now - move_start_cs;
        if (e > s.used_share * time_budget && time_budget >= s.min_budget) {
            const double grown = time_budget * 1.25;
            time_budget = grown >= INT_MAX ? INT_MAX : static_cast<int>(grown);
            time_bonus_done = 1;
            log_flow(s.line, 0);
        }
    }
}

// Another iteration would not fit: 1.7 times the time used is above the
// budget.
bool spent_time_rule(int depth, int64_t now) {
    if (depth < SPENT_DEPTH || ctl_clock == 0 || ctl_thinking == 0) return false;
    return (now - move_start_cs) * 17 / 10 > static_cast<int64_t>(time_budget);
}

// The rules after an iteration, the first that holds decides; ITERATION
// when none does.
driver_step stop_rules(driver_call& c) {
    if (c.depth > RESIGN_DEPTH && pos.stm != engine_colour && ctl_thinking != 0 && resign_allowed != 0 &&
        prev_score_neg >= RESIGN_SCORE) {
        c.resign = 1;
        return END;
    }
    if (ctl_time_elapsed != 0) {
        log_flow("       ctl_time_elapsed\n", 1);
        return END;
    }
    if (ctl_stopnow != 0) {
        log_flow("       ctl_stopnow\n", 1);
        return STOP;
    }
    if (has_one_move_rule() && c.one_move_avail != 0 && ctl_thinking != 0 && c.depth >= ONE_MOVE_DEPTH) {
        log_flow("       one_move_avail\n", 1);
        return END;
    }
    time_bonus_rule(c.depth, now_cs());
    if (spent_time_rule(c.depth, now_cs())) return END;
    return ITERATION;
}

// ---- states ----

driver_step restart(driver_call& c) {
    clear_eht();
    clear_aux_table();
    char line[32];
    snprintf(line, sizeof line, "Marker_%u\n", c.marker);
    log_both(line, 1);
    think_start_ms = now_ms();
    c.score = 0;
    prev_score_neg = 0;
    c.all_nodes = 0;
    last_depth = 0;
    c.depth = FIRST_DEPTH;
    c.resign = 0;
    std::memset(best_pv, 0, sizeof best_pv);
    // Row 1 holds the last search's line, of another position: a search
    // stopped before its first root move is scored must not pass it on.
    pv_mark(1, 0);
    if (ctl_xboard.load() == 0 && ctl_clock == 0) move_start_cs = now_cs();
    return CONTINUE;
}

// The book's move, when it has one: true with best_pv row 1 set.
bool book_move() {
    char text[MOVE_TEXT_SIZE];
    for (;;) {
        moves_out_of_book = 1;
        std::memset(text, 0, sizeof text);
        if (opening_request(OPN_NEXT_MOVE, text) < 0) {
            log_flow("Kolejny ruch nie zostal znaleziony w ksiazce otwarc.\n", 1);
            ctl_book = 0;
            ctl_game_start = 0;
            return false;
        }
        text[sizeof text - 1] = '\0';
        const uint32_t move = find_move_by_text(text);
        best_pv[1][0] = static_cast<int>(move);
        best_pv[1][1] = 0;
        if (move != 0) {
            log_flow("Ruch pochodzacy z ksiazki otwarc.\n", 1);
            moves_out_of_book = 0;
            return true;
        }
        log_flow("Niepoprawny ruch pochodzacy z ksiazki otwarc.\n", 1);
    }
}

driver_step continue_search(driver_call& c) {
    const int moves = root_move_count();
    c.one_move_avail = moves == 1 ? 1 : 0;
    // Mated or stalemated on its turn: the driver must not stay active (the
    // next command would wait on it). Asked to move there ("go", "load"), it
    // ends the game with the line its own mating move would have sent; after
    // the opponent's move the interface has seen the end already.
    if (ctl_thinking != 0 && moves == 0) {
        if (!c.end_seen) report_game_end();
        return LEAVE;
    }
    if ((ctl_game_start != 0 || ctl_book != 0) && book_move()) return END;
    start_move_search();
    return c.depth >= DEPTH_END ? END : ITERATION;
}

// The move to play when no search of this move has scored a root move (the
// clock ended it first): the best at one ply, with no reply to ponder on.
// Its value for the engine.
int choose_at_one_ply() {
    int value = 0;
    best_pv[1][0] = static_cast<int>(one_ply_choice(root_list, &value));
    best_pv[1][1] = 0;
    return value;
}

driver_step deepen(driver_call& c) {
    const int64_t start_ms = now_ms();
    c.score = search_iteration(c.depth, c.score, c.all_nodes);

    const int size = c.score < 0 ? -c.score : c.score;
    if (size >= MATE_SCORE && size != STOP_SCORE) {
        log_depth_line("       zapisano PV %2d (mat)\n", c.depth);
        std::memcpy(best_pv, pv, sizeof best_pv);
        best_pv[1][1] = 0;  // no pondering after a mate score
        last_depth = c.depth;
        return END;
    }
    if ((pos.moves_searched[1] != 0 || pos.below_root_visited != 0) && pv[1][0] != 0) {
        log_depth_line("       zapisano PV %2d\n", c.depth);
        last_depth = c.depth;
        std::memcpy(best_pv, pv, sizeof best_pv);
    }
    const int64_t now = now_ms();
    log_move(static_cast<uint32_t>(best_pv[1][0]));

    const driver_step next = stop_rules(c);
    // The report gives the score of the move that goes out. When the clock
    // ended the move before any root move was scored, that is the one-ply
    // choice, made now: the stopped search has no score of its own.
    int reported = c.score;
    if (next == END && c.resign == 0 && ctl_pondering.load() == 0 && best_pv[1][0] == 0)
        reported = -choose_at_one_ply();
    print_iteration_info(reported, now - start_ms + 1, now - think_start_ms + 1, c.all_nodes);
    if (next != ITERATION) return next;
    c.depth += 1;
    c.marker += 1;
    return c.depth >= DEPTH_END ? END : ITERATION;
}

// One iteration; when it was the move's last, the counts of the warnings
// its searches repeated go to the error log.
driver_step iteration(driver_call& c) {
    const driver_step next = deepen(c);
    if (next != ITERATION) log_repeated_errors();
    return next;
}

// The expected reply is played and the search goes on in its position.
driver_step start_pondering(driver_call& c, uint32_t reply) {
    playmove(reply, 1, 0);
    if ((pos.flags & F_rep) != 0 || pos.fifty >= FIFTY_LIMIT) {
        keep_book_count = 1;
        backmove();
        return WAIT;
    }
    char text[MOVE_TEXT_SIZE];
    move2str(reply, text, sizeof text);
    ctl_pondering.store(1);
    ctl_thinking = 0;
    release_root_lists(c);
    shift_killers();
    char line[64];
    snprintf(line, sizeof line, "       rozpoczynam pondering (%s)\n", text);
    log_flow(line, 1);
    snprintf(line, sizeof line, "       pondering starts (%s)\n", text);
    log_stdout(line, 0);
    return RESTART;
}

// Polls until a command stops the driver; with the sleep only where asked.
void poll_until_stopped(bool sleep) {
    do {
        if (sleep) wait_for_entry(WAIT_SLEEP_MS);
        check_input();
    } while (ctl_stopnow == 0);
}

driver_step end_move(driver_call& c) {
    char line[96];
    const int64_t now = now_cs();
    snprintf(line, sizeof line, " Czas szukania: %.2fs, wykorzystano: %d %%\n",
             static_cast<double>(now_ms() / 10 - move_start_cs) / 100,
             static_cast<int>((now - move_start_cs) * 100 / (static_cast<int64_t>(time_budget) + 1)));
    log_both(line, 0);

    if (ctl_pondering.load() != 0) {
        log_flow("       zakonczony pondering - oczekiwanie na ruch\n", 1);
        ctl_waiting = 1;
        poll_until_stopped(true);
        return STOP;
    }
    log_flow("       zakonczony thinking\n", 1);
    if (c.resign != 0) {
        log_flow("       Poddanie partii.\n", 1);
        start_own_line();
        send_line("resign\n");
        ctl_time_elapsed = 0;
        return LEAVE;
    }

    ctl_time_elapsed = 0;
    // A command that came during the last iteration ("force", "new", an
    // edited position, ...) is carried out before the move goes out, since
    // such a command while thinking sends no move; the searches let the input
    // in only every 200 ms. A stop request that the searches read while the
    // clock ended the move wins the same way.
    check_input();
    if (ctl_stopnow != 0) return STOP;

    // From here the lists are the engine's until the opponent's move can be
    // looked up in the right one.
    hold_root_lists(c);
    if (best_pv[1][0] == 0) choose_at_one_ply();
    const uint32_t move = static_cast<uint32_t>(best_pv[1][0]);
    assert(move != 0);
    start_own_line();
    send_move(move);
    c.end_seen = true;
    if (moves_out_of_book != 0) moves_out_of_book += 1;
    playmove(move, 0, 0);
    move_start_cs = now_cs();

    if (clear_after_move != 0) {
        log_flow("think_or_ponder() : czyszczenie ht, eht, pht, history, kt po wykonaniu wlasnego ruchu.\n", 0);
        clear_game_tables();
    }
    if (ctl_xboard.load() != 0 && ctl_ics.load() != 0 && kibitz_on_ics != 0) {
        send_line(kibitz_text);
        reset_kibitz_text();
    }
    if (report_game_end()) {
        ctl_time_elapsed = 0;
        return LEAVE;
    }
    const uint32_t reply = static_cast<uint32_t>(best_pv[1][1]);
    return ponder_on_reply(reply) != 0 ? start_pondering(c, reply) : WAIT;
}

driver_step wait_for_move(driver_call& c) {
    shift_killers();
    log_flow("       nie rozpoczynam pondering'u - czekam na ruch przeciwnika\n", 1);
    ctl_waiting = 1;
    ctl_pondering.store(0);
    ctl_thinking = 0;
    release_root_lists(c);
    poll_until_stopped(ctl_ponder == 0);
    return STOP;
}

// The opponent's move is on the board: a draw ends the game, else the
// engine thinks on its reply.
driver_step think_after_reply() {
    if (report_draw()) {
        ctl_waiting = 0;
        return LEAVE;
    }
    ctl_thinking = 1;
    ctl_pondering.store(0);
    ctl_waiting = 0;
    ctl_stopnow = 0;
    end_command();
    return RESTART;
}

// A move while pondering, or once the ponder search has ended.
driver_step ponder_reply() {
    log_flow("       przerwany pondering\n", 1);
    char line[64];
    snprintf(line, sizeof line, "Czas wyjscia z ponderingu %fs\n",
             static_cast<double>(now_ms()) / 1000 - static_cast<double>(ponder_stop_cs) / 100);
    log_both(line, 0);
    log_flow("       sygnal ctl_stopnow\n", 0);
    if (same_move(command_move, pos.crntmv[0])) {
        log_flow("       przewidziany ruch - kontynuacja szukania\n", 1);
        ctl_thinking = 1;
        ctl_waiting = 0;
        ctl_pondering.store(0);
        ctl_stopnow = 0;
        end_command();
        return CONTINUE;
    }
    keep_book_count = 1;
    backmove();
    playmove(command_move, 1, 0);
    return think_after_reply();
}

// A move while waiting without a ponder search.
driver_step waited_reply() {
    if (!same_move(command_move, static_cast<uint32_t>(best_pv[1][1]))) {
        log_flow("think_or_ponder() : missed PV move\n", 0);
        log_flow("think_or_ponder() : czyszczenie ht, eht, pht, history\n", 0);
        clear_ht();
        clear_all_killers();
        clear_aux_table();
        clear_history();
    }
    playmove(command_move, 1, 0);
    return think_after_reply();
}

driver_step stop(driver_call&) {
    const bool move_kept = kept_command_pending() != 0 && command_code == CMD_MOVE;
    if (ctl_exit_to_main != 0 || !move_kept) {
        // Only a command that ends the driver stops it without a move.
        assert(ctl_exit_to_main != 0);
        log_flow("       wyjscie do glownej petli\n", 1);
        ctl_waiting = 0;
        ctl_exit_to_main = 0;
        // The interface's board does not hold the guessed reply.
        if (ctl_pondering.load() != 0) {
            keep_book_count = 1;
            backmove();
        }
        finish_kept_command();
        return LEAVE;
    }
    if (ctl_pondering.load() != 0) return ponder_reply();
    return waited_reply();
}

driver_step leave(driver_call& c) {
    // Only the entry the driver kept is its to end: one posted after its
    // last poll is for the main loop.
    const bool kept = kept_command_pending() != 0;
    if (kept) finish_kept_command();
    ctl_pondering.store(0);
    ctl_stopnow = 0;
    ctl_thinking = 0;
    ctl_waiting = 0;
    ctl_exit_to_main = 0;
    release_root_lists(c);
    if (kept) end_command();
    return DONE;
}

driver_step run_step(driver_step step, driver_call& c) {
    switch (step) {
    case RESTART: return restart(c);
    case CONTINUE: return continue_search(c);
    case ITERATION: return iteration(c);
    case END: return end_move(c);
    case WAIT: return wait_for_move(c);
    case STOP: return stop(c);
    case LEAVE: return leave(c);
    case DONE: break;
    }
    return DONE;
}

}  // namespace

namespace {

// "move <coordinates>\n" in `line`.
void format_move_line(uint32_t move, char* line, size_t size) {
    char text[MOVE_TEXT_SIZE];
    snprintf(line, size, "move %s\n", move2coord(move, text, sizeof text));
}

}  // namespace

void send_move(uint32_t move) {
    char line[MOVE_TEXT_SIZE + 8];
    format_move_line(move, line, sizeof line);
    send_line(line);
}

void log_move(uint32_t move) {
    char line[MOVE_TEXT_SIZE + 8];
    format_move_line(move, line, sizeof line);
    log_flow(line, 0);
}

int ponder_on_reply(uint32_t reply) {
    const uint32_t kind = mv_kind(reply);
    if (kind < 1 || kind > 59 || ctl_ponder == 0 || clock_is_long() == 0) return 0;
    return in_root_list(reply) ? 1 : 0;
}

void think_or_ponder() {
    engine_plays = pos.root_stm;
    if (ctl_xboard.load() != 0 && ctl_ics.load() != 0 && kibitz_on_ics != 0) reset_kibitz_text();
    driver_call c{};
    c.end_seen = go_after_opponents_move != 0;
    go_after_opponents_move = 0;
    c.depth = FIRST_DEPTH;
    driver_step step = RESTART;
    while (step != DONE) step = run_step(step, c);
}
