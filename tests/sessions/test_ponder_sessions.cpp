// Pondering through the real program under a clock: the engine plays White
// in xboard mode with a short budget ("level 1000 5 0": 40 cs a move) and a
// clock long enough to ponder (300 s). Each step first reads from flow.1
// whether the engine ponders after its move: a line that ended in a hash
// cut has no reply to ponder on, so a game that gets no pondering where it
// needs it is started again, a few times at most.

#include <regex>
#include <string>

#include "platform/clock.h"
#include "tests/sessions/session.h"

namespace test_ponder_sessions {

namespace {

constexpr int GAME_ATTEMPTS = 4;
const char* const PONDER_LINE = "       rozpoczynam pondering (";
const char* const WAIT_LINE = "       nie rozpoczynam pondering'u - czekam na ruch przeciwnika\n";

// The interface's lines before each of its moves.
void send_clock(engine_session& s) {
    s.send("time 30000");
    s.send("otim 30000");
}

// A new game with the engine as White; "hard" or "easy".
void start_game(engine_session& s, const char* ponder) {
    for (const char* line : {"new", ponder, "nopost", "level 1000 5 0"}) s.send(line);
    send_clock(s);
    s.send("go");
}

void reply(engine_session& s, const std::string& move) {
    send_clock(s);
    s.send(move);
}

// The engine's move line; a failure when none comes.
bool engine_moves(engine_session& s) {
    const auto moved = s.expect_line("move [a-h][1-8][a-h][1-8][qrbn]?");
    EXPECT_TRUE(moved);
    return static_cast<bool>(moved);
}

// Follows what flow.1 says after each of the engine's moves.
class ponder_watch {
public:
    explicit ponder_watch(engine_session& s) : s_(s) {}

    // Waits for flow.1 to say whether the engine ponders after its latest
    // move; true when it does, with the guessed reply in coordinates.
    bool ponders(std::string* guess) {
        const int seen = said_;
        const auto said = [seen](const std::string& flow) {
            return count_in(flow, PONDER_LINE) + count_in(flow, WAIT_LINE) > seen;
        };
        EXPECT_TRUE(s_.wait_for_log("flow.1", said));
        const std::string flow = s_.log("flow.1");
        said_ = count_in(flow, PONDER_LINE) + count_in(flow, WAIT_LINE);
        const size_t ponder_at = flow.rfind(PONDER_LINE);
        const size_t wait_at = flow.rfind(WAIT_LINE);
        if (ponder_at == std::string::npos || (wait_at != std::string::npos && wait_at > ponder_at)) return false;
        // The long notation, as "( e7-e5  )" or "( Ng8-f6 )": the two squares.
        static const std::regex squares("\\(.?([a-h][1-8])[-:]([a-h][1-8])");
        std::smatch m;
        const std::string line = flow.substr(ponder_at);
        if (!std::regex_search(line, m, squares)) {
            ADD_FAILURE() << "no squares in the pondering line: " << line.substr(0, line.find('\n'));
            return false;
        }
        *guess = m[1].str() + m[2].str();
        return true;
    }

private:
    engine_session& s_;
    int said_ = 0;
};

int flow_count(const engine_session& s, const std::string& part) {
    return count_in(s.log("flow.1"), part);
}

// Starts games in xboard mode until `steps` gets through, a few at most.
// `steps` takes the watch and the guess after the engine's first move and
// returns false where the engine did not ponder when it needed it.
template <typename Steps>
void in_a_pondering_game(engine_session& s, Steps steps) {
    s.send("xboard");
    ponder_watch watch(s);
    for (int attempt = 0; attempt < GAME_ATTEMPTS; ++attempt) {
        SCOPED_TRACE(attempt);
        start_game(s, "hard");
        if (!engine_moves(s)) return;
        std::string guess;
        if (watch.ponders(&guess) && steps(watch, guess)) return;
    }
    ADD_FAILURE() << "the engine never pondered where the session needed it";
}

// The end of input, perhaps while the engine ponders.
void end_session(engine_session& s) {
    s.close_input();
    EXPECT_EQ(s.wait_exit(SEARCH_POLL_MS), 0);
    EXPECT_EQ(s.error_output(), "");
}

}  // namespace

// A reply other than the guess stops the ponder search and the engine
// thinks afresh; the guess continues the search. "force" while the engine
// ponders again takes the guess back: two "undo"s then leave the board
// where the interface's is, before the second reply.
TEST(DriverSession, PonderingOnBothKindsOfReply) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    in_a_pondering_game(s, [&s](ponder_watch& watch, std::string guess) {
        // Both stay legal after any first move of White's.
        const std::string other = guess == "a7a6" ? "h7h6" : "a7a6";
        const int stopped = flow_count(s, "       przerwany pondering\n");
        reply(s, other);
        if (!engine_moves(s)) return true;
        std::string flow = s.log("flow.1");
        EXPECT_EQ(count_in(flow, "       przerwany pondering\n"), stopped + 1) << flow;
        // The search for the real position starts afresh.
        EXPECT_NE(flow.find("Marker_", flow.rfind("       przerwany pondering\n")), std::string::npos) << flow;
        if (!watch.ponders(&guess)) return false;

        const std::string expected = guess;
        const int continued = flow_count(s, "kontynuacja szukania");
        reply(s, expected);
        if (!engine_moves(s)) return true;
        flow = s.log("flow.1");
        EXPECT_EQ(count_in(flow, "      wykonano przewidzany ruch - kontynuacja szukania a)\n") +
                      count_in(flow, "       przewidziany ruch - kontynuacja szukania\n"),
                  continued + 1)
            << flow;
        if (!watch.ponders(&guess)) return false;

        s.send("force");
        s.send("undo");
        s.send("undo");
        EXPECT_TRUE(s.expect_played(expected));
        return true;
    });
    end_session(s);
}

// "new" while pondering: no move goes out, and the new game's board takes
// the first move in force mode.
TEST(DriverSession, NewWhilePondering) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    in_a_pondering_game(s, [&s](ponder_watch&, const std::string&) {
        s.send("new");
        s.send("force");
        EXPECT_TRUE(s.expect_played("e2e4"));
        return true;
    });
    EXPECT_NE(s.log("flow.1").find("       wyjscie do glownej petli\n"), std::string::npos);
    end_session(s);
}

// The budget of "level 1000 5 0" with 300 s on the clock is 40 cs: the move
// comes quickly and flow.1 tells the time used. Under "easy" the engine
// waits for the opponent's move instead of pondering.
TEST(DriverSession, ShortBudgetAndEasy) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    s.send("xboard");
    const int64_t start = time_ms();
    start_game(s, "easy");
    if (!engine_moves(s)) return;
    EXPECT_LT(time_ms() - start, 10000);
    ponder_watch watch(s);
    std::string guess;
    EXPECT_FALSE(watch.ponders(&guess));
    const std::string flow = s.log("flow.1");
    EXPECT_NE(flow.find(" Czas szukania: "), std::string::npos) << flow;
    EXPECT_EQ(flow.find(PONDER_LINE), std::string::npos);
    end_session(s);
}

}  // namespace test_ponder_sessions
