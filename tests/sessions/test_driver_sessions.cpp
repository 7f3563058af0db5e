// The per-move driver through the real programs, in xboard mode without a
// clock: positions set up with the interface's edit idiom, then "go".
// Mates, a single legal move, resignation, "force" while thinking (also
// during a short think), and the engine mated right after its move.

#include <stdlib.h>

#include <string>

#include "tests/sessions/session.h"

namespace test_driver_sessions {

namespace {

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void end_session(engine_session& s) {
    s.close_input();
    EXPECT_EQ(s.wait_exit(5000), 0);
    EXPECT_EQ(s.error_output(), "");
}

}  // namespace

TEST(DriverSession, MateInOneEndsTheGame) {
    const struct {
        const char* bin;
        bool black;
        std::initializer_list<const char*> white, black_pieces;
        const char* move;
        const char* result;
        const char* log_line;
    } cases[] = {
        {VARNOTH_BIN, false, {"Ra1", "Kg6"}, {"Kh8"}, "move a1a8", "1-0 {White mates}", "Mat 1-0\n"},
        {VARNOTH_BIN, true, {"Kh1"}, {"Ra8", "Kg3"}, "move a8a1", "0-1 {Black mates}", "Mat 0-1\n"},
        {VARNOTH147_BIN, false, {"Ra1", "Kg6"}, {"Kh8"}, "move a1a8", "result 1-0 {White mates}", "Mat 1-0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        engine_session s(c.bin);
        ASSERT_TRUE(s.started());
        set_up_position(s, c.black, c.white, c.black_pieces);
        s.send("go");
        EXPECT_TRUE(s.expect_exact(c.move));
        EXPECT_TRUE(s.expect_exact(c.result));
        // 1.58 ends a mate with an empty line, 1.47 with its single line end.
        if (c.bin == std::string(VARNOTH_BIN)) {
            EXPECT_TRUE(s.expect_exact(""));
        }
        EXPECT_TRUE(s.expect_quiet());
        const std::string flow = s.log("flow.1");
        EXPECT_TRUE(has(flow, "       zapisano PV  4 (mat)\n")) << flow;
        EXPECT_TRUE(has(flow, c.log_line));
        // A mate score is neither reported nor logged as the iteration's move,
        // and nothing ponders or waits after the game's end.
        EXPECT_FALSE(has(flow, "       zapisano PV  4\n"));
        EXPECT_FALSE(has(flow, std::string(c.move) + "\n"));
        EXPECT_FALSE(has(flow, "pondering"));
        end_session(s);
    }
}

TEST(DriverSession, OneLegalMoveGoesOutAfterDepthEight) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    set_up_position(s, false, {"Kh1", "Ph2"}, {"Kf3", "Ph3"});
    s.send("go");
    EXPECT_TRUE(s.expect_exact("move h1g1"));
    EXPECT_TRUE(s.expect_quiet());
    const std::string flow = s.log("flow.1");
    EXPECT_TRUE(has(flow, "       zapisano PV  8\n")) << flow;
    EXPECT_FALSE(has(flow, "       zapisano PV  9\n"));
    EXPECT_TRUE(has(flow, "       one_move_avail\n"));
    // No clock: no pondering, the engine waits for the opponent.
    EXPECT_TRUE(has(flow, "       nie rozpoczynam pondering'u - czekam na ruch przeciwnika\n"));
    end_session(s);
}

// Black (the engine) is far more than eight pawns down with no mate in
// sight: the pawns lock the board, so White's queen and rook never reach
// Black's king, and depth 10 stays quick in every build.
void set_up_lost_position(engine_session& s) {
    set_up_position(s, true, {"Ka1", "Qc1", "Rd1", "Pa3", "Pc3", "Pe3", "Pg3", "Pb4", "Pd4", "Pf4", "Ph4"},
           {"Kh8", "Pa4", "Pc4", "Pe4", "Pg4", "Pb5", "Pd5", "Pf5", "Ph5"});
}

TEST(DriverSession, ResignsAfterDepthNine) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    set_up_lost_position(s);
    s.send("go");
    EXPECT_TRUE(s.expect_exact("resign"));
    EXPECT_TRUE(s.expect_quiet());
    const std::string flow = s.log("flow.1");
    const size_t depth9 = flow.find("       zapisano PV  9\n");
    ASSERT_NE(depth9, std::string::npos) << flow;
    EXPECT_GT(flow.find("       Poddanie partii.\n"), depth9);
    EXPECT_FALSE(has(flow, "       zapisano PV 10\n"));
    end_session(s);
}

TEST(DriverSession, NeverResignsWhenTheEnvironmentSaysSo) {
    setenv("VARNOTH_WONT_RESIGN", "", 1);
    engine_session s(VARNOTH_BIN);
    unsetenv("VARNOTH_WONT_RESIGN");
    ASSERT_TRUE(s.started());
    set_up_lost_position(s);
    s.send("go");
    EXPECT_TRUE(s.expect_in_log("flow.1", "       zapisano PV 10\n"));
    EXPECT_TRUE(s.expect_no_line(0));
    // "force" ends the thinking without a move.
    s.send("force");
    EXPECT_TRUE(s.expect_quiet());
    EXPECT_TRUE(has(s.log("flow.1"), "       wyjscie do glownej petli\n"));
    end_session(s);
}

TEST(DriverSession, ForceWhileThinkingSendsNoMove) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "new", "nopost", "go"}) s.send(line);
    EXPECT_TRUE(s.expect_in_log("flow.1", "       zapisano PV  5\n"));
    s.send("force");
    EXPECT_TRUE(s.expect_no_line(1000));
    // Force mode on the unchanged start position.
    EXPECT_TRUE(s.expect_played("e2e4"));
    EXPECT_TRUE(s.expect_played("e7e5"));
    end_session(s);
}

// "force" right after "go" or after the opponent's move, during a think of a
// third of a second whose iterations are far shorter than the input's
// 200 ms: it is carried out before the move would go out, so no move comes.
// Ten times, to catch the race.
TEST(DriverSession, ForceDuringAShortThinkSendsNoMove) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "nopost"}) s.send(line);
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        // A budget of 33 cs; White thinks after "go", Black after e2e4.
        for (const char* line : {"new", "level 40 5 0", "time 1000"}) s.send(line);
        s.send_raw(trial % 2 == 0 ? "go\nforce\n" : "e2e4\nforce\n");
        // A move would come before the reply; the lines after it would be out
        // of step.
        ASSERT_TRUE(s.expect_quiet());
    }
    end_session(s);
}

// Mated right after its only move: the engine sends nothing, goes back to
// the main loop and reads the following commands at once.
TEST(DriverSession, MatedAfterItsMoveStaysResponsive) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    set_up_position(s, false, {"Ka1"}, {"Rb8", "Kc2"});
    s.send("go");
    EXPECT_TRUE(s.expect_exact("move a1a2"));
    s.send("b8a8");
    s.send("new");
    s.send("a1a2");
    EXPECT_TRUE(s.expect_exact("Illegal move:a1a2", 2000));
    end_session(s);
}

// The same when the engine idles as the mate comes: after "remove" the
// opponent mates (4.Qxf7#) and the engine, posted its own "go" to answer
// the move, sends nothing.
TEST(DriverSession, MatedWhileIdleAfterARemoveStaysSilent) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "new", "nopost", "force", "e2e4", "e7e5", "d1f3", "b8c6", "f1c4", "d7d6", "a2a3",
                             "level 40 5 0", "time 1000", "go"})
        s.send(line);
    EXPECT_TRUE(s.expect_line("move [a-h][1-8][a-h][1-8]"));
    s.send("remove");
    EXPECT_TRUE(s.expect_played("f3f7"));
    EXPECT_FALSE(has(s.log("flow.1"), "Mat 1-0\n"));
    for (const char* line : {"new", "level 40 5 0", "time 1000", "go"}) s.send(line);
    EXPECT_TRUE(s.expect_line("move [a-h][1-8][a-h][1-8]"));
    end_session(s);
}

// Told to move where it has no legal move, mated or stalemated (edited in
// xboard mode, then "go"; loaded in console mode, which thinks at once), the
// engine ends the game with the line its own mating move would have sent,
// sends no move, and plays the next game.
TEST(DriverSession, NoLegalMoveOnItsTurnEndsTheGame) {
    const struct {
        const char* what;
        bool black;
        std::initializer_list<const char*> white, black_pieces;
        const char* fen;
        const char* result;
        const char* log_line;
    } cases[] = {
        {"White mated", false, {"Kh1"}, {"Qg2", "Kg3"}, "8/8/8/8/8/6k1/6q1/7K w - - 0 1", "0-1 {Black mates}",
         "Mat 0-1\n"},
        {"Black mated", true, {"Qg7", "Kg6"}, {"Kh8"}, "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "1-0 {White mates}",
         "Mat 1-0\n"},
        {"Black stalemated", true, {"Qg6", "Kh6"}, {"Kh8"}, "7k/8/6QK/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}",
         "Pat - 1/2-1/2\n"},
    };
    for (const auto& c : cases) {
        for (bool console : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (console ? ", console load" : ", xboard edit"));
            engine_session s(VARNOTH_BIN);
            ASSERT_TRUE(s.started());
            if (console) {
                for (const char* line : {"new", "force"}) s.send(line);
                s.send(std::string("load FEN:") + c.fen);
            } else {
                set_up_position(s, c.black, c.white, c.black_pieces);
                s.send("go");
            }
            EXPECT_TRUE(s.expect_exact(c.result));
            EXPECT_TRUE(s.expect_exact(""));
            EXPECT_TRUE(s.expect_quiet());
            EXPECT_TRUE(has(s.log("flow.1"), c.log_line));
            for (const char* line : {"new", "level 40 5 0", "time 1000", "go"}) s.send(line);
            EXPECT_TRUE(s.expect_line("move [a-h][1-8][a-h][1-8]"));
            end_session(s);
        }
    }
}

// 1.Rh8+ Bxh8 2.Qxg5+ once looked like a mate at depth 5, which sent
// "move h3h8" at once, but 2...Bg7 holds: depth 5 ends without a mate score
// and the engine thinks on, sending no move until "force" stops it.
TEST(DriverSession, NoMateWhereADefenceWasPruned) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    set_up_position(s, false,
                    {"Kc1", "Qd2", "Rh3", "Rh1", "Bd4", "Be2", "Nb3", "Pa2", "Pc2", "Pc3", "Pg4", "Pf5"},
                    {"Ra8", "Re8", "Nf8", "Kg8", "Pb7", "Qc7", "Bf7", "Bg7", "Pa6", "Pf6", "Pd5", "Pg5"});
    s.send("go");
    EXPECT_TRUE(s.expect_in_log("flow.1", "       zapisano PV  5"));
    const std::string flow = s.log("flow.1");
    EXPECT_TRUE(has(flow, "       zapisano PV  5\n")) << flow;
    EXPECT_FALSE(has(flow, "(mat)")) << flow;
    s.send("force");
    EXPECT_TRUE(s.expect_quiet());
    end_session(s);
}

}  // namespace test_driver_sessions
