// Protocol sessions through the real program for the commands the other
// sessions leave out: the commands taken without a reply, "remove", the
// features the engine does not announce, move texts that are no legal move
// and the special moves that are, "white"/"black" before "go", and the end
// of input in every state of the engine.

#include <string>

#include "tests/sessions/session.h"

namespace test_command_sessions {

namespace {

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A game on a clock the engine ponders on (above 240 s) as xboard starts it.
void start_clocked_game(engine_session& s) {
    for (const char* line : {"xboard", "new", "level 1000 5 0", "time 30000", "otim 30000"}) s.send(line);
}

// Waits until the engine, after its last move, ponders (true) or waits for
// the opponent's move (false).
bool ponders_after_its_move(engine_session& s) {
    const std::string pondering = "       rozpoczynam pondering (";
    const std::string waiting = "       nie rozpoczynam pondering'u - czekam na ruch przeciwnika\n";
    for (int tries = 0; tries < SESSION_LINE_MS / 50; ++tries) {
        const std::string flow = s.log("flow.1");
        const size_t moved = flow.rfind(" Czas szukania: ");
        if (moved != std::string::npos) {
            if (flow.find(pondering, moved) != std::string::npos) return true;
            if (flow.find(waiting, moved) != std::string::npos) return false;
        }
        s.expect_no_line(50);
    }
    return false;
}

// The engine's move, passing over its thinking lines.
::testing::AssertionResult expect_move(engine_session& s, std::string* move = nullptr) {
    return s.expect_line("move [a-h][1-8][a-h][1-8][qrbn]?", SESSION_LINE_MS, move);
}

// Ends the session by closing its input while the engine is in some state:
// code 0 within 2 s, and no move after the input ended.
void end_input_now(engine_session& s) {
    s.close_input();
    EXPECT_EQ(s.wait_exit(2000), 0);
    std::string line;
    while (s.next_line(&line, 0)) EXPECT_NE(line.rfind("move ", 0), 0u) << line;
    EXPECT_EQ(s.error_output(), "");
}

}  // namespace

TEST(CommandSession, CommandsWithoutAReplyKeepTheInputOpen) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    s.send("xboard");
    s.send("protover 2");
    EXPECT_TRUE(s.expect_line("feature .*"));
    s.send("new");
    for (const char* line : {"random", "computer", "name X", "rating 2100 2000", "bk", "analyze", "draw", "sd 5",
                             "otim 100", "ics -", "rejected x", "hard", "easy", "post", "nopost", "result 1-0 {x}",
                             "result *"}) {
        s.send(line);
        EXPECT_TRUE(s.expect_quiet()) << line;
    }
    const std::string flow = s.log("flow.1");
    const size_t joined = flow.find("Dolaczam gre do ksiazki otwarc.\n");
    EXPECT_NE(joined, std::string::npos) << flow;
    EXPECT_EQ(flow.find("Dolaczam gre do ksiazki otwarc.\n", joined + 1), std::string::npos) << "result * logged";
    // Force mode still works after all of them.
    s.send("force");
    EXPECT_TRUE(s.expect_played("e2e4"));
    end_input_now(s);
}

TEST(CommandSession, FeaturesNotAnnouncedAreUnknownCommands) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "new", "force"}) s.send(line);
    for (const char* line :
         {"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "usermove e2e4", "ping 1"}) {
        s.send(line);
        EXPECT_TRUE(s.expect_exact(std::string("telluser <<*>> Error (unknown command): ") + line + " <<*>>"));
    }
    // The board is still the start position: nothing was played.
    EXPECT_TRUE(s.expect_played("e2e4"));
    end_input_now(s);
}

TEST(CommandSession, MoveTextsAreLegalCoordinateMovesOnly) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "new", "force"}) s.send(line);
    for (const char* line : {"e2e5", "E2E4", "O-O"}) {
        s.send(line);
        EXPECT_TRUE(s.expect_exact(std::string("Illegal move:") + line));
    }

    // En passant is the pawn's move to the empty square, castling the king's
    // move.
    for (const char* move : {"e2e4", "a7a6", "e4e5", "d7d5"}) s.send(move);
    EXPECT_TRUE(s.expect_played("e5d6"));
    s.send("d5d4");  // the pawn taken en passant is gone
    EXPECT_TRUE(s.expect_exact("Illegal move:d5d4"));
    for (const char* move : {"c7d6", "g1f3", "b8c6", "f1e2", "g8f6"}) s.send(move);
    EXPECT_TRUE(s.expect_played("e1g1"));
    s.send("h1f1");  // the rook moved with the king
    EXPECT_TRUE(s.expect_exact("Illegal move:h1f1"));

    // A promotion needs its letter, in lower case.
    set_up_position(s, false, {"Ke1", "Pa7"}, {"Kh8"});
    for (const char* line : {"a7a8", "a7a8Q"}) {
        s.send(line);
        EXPECT_TRUE(s.expect_exact(std::string("Illegal move:") + line));
    }
    EXPECT_TRUE(s.expect_played("a7a8n"));

    // An under-promotion that takes the checking rook.
    set_up_position(s, false, {"Kc8", "Pe7"}, {"Rf8", "Kd1"});
    EXPECT_TRUE(s.expect_played("e7f8n"));
    end_input_now(s);
}

TEST(CommandSession, RemoveTakesTwoPliesBack) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "new", "force", "e2e4", "e7e5", "remove"}) s.send(line);
    s.send("e7e5");
    EXPECT_TRUE(s.expect_exact("Illegal move:e7e5"));
    EXPECT_TRUE(s.expect_played("d2d4"));
    end_input_now(s);
}

// xboard's "remove" while the engine ponders on its second move: the guess
// and the two plies go, and Black's first move is to be played again.
TEST(CommandSession, RemoveWhilePonderingTakesTheGuessAndTwoPliesBack) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    start_clocked_game(s);
    s.send("hard");
    s.send("go");
    ASSERT_TRUE(expect_move(s));
    s.send("e7e5");
    ASSERT_TRUE(expect_move(s));
    ASSERT_TRUE(ponders_after_its_move(s));
    s.send("remove");
    s.send("e7e5");
    EXPECT_TRUE(expect_move(s));
    EXPECT_FALSE(has(s.log("stdout.1"), "Illegal move:e7e5"));
    end_input_now(s);
}

TEST(CommandSession, WhiteOrBlackThenGoPlaysTheSideToMove) {
    const struct {
        const char* colour;
        bool black_to_move;
        std::initializer_list<const char*> white, black;
        const char* move;
    } cases[] = {
        {"black", false, {"Ra1", "Kg6"}, {"Kh8"}, "move a1a8"},
        {"white", true, {"Kh1"}, {"Ra8", "Kg3"}, "move a8a1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        engine_session s(VARNOTH_BIN);
        ASSERT_TRUE(s.started());
        set_up_position(s, c.black_to_move, c.white, c.black);
        s.send(c.colour);
        EXPECT_TRUE(s.expect_quiet());
        s.send("go");
        EXPECT_TRUE(s.expect_line(c.move));
        end_input_now(s);
    }
}

TEST(CommandSession, EndOfInputEndsTheEngineInEveryState) {
    {
        SCOPED_TRACE("edit mode");
        engine_session s(VARNOTH_BIN);
        ASSERT_TRUE(s.started());
        for (const char* line : {"xboard", "new", "edit", "#", "Ke1"}) s.send(line);
        EXPECT_TRUE(s.expect_in_log("stdout.1", "Ke1 - put piece"));
        end_input_now(s);
    }
    {
        SCOPED_TRACE("thinking without a clock");
        engine_session s(VARNOTH_BIN);
        ASSERT_TRUE(s.started());
        for (const char* line : {"xboard", "new", "go"}) s.send(line);
        EXPECT_TRUE(s.expect_in_log("flow.1", "       zapisano PV  5\n"));
        end_input_now(s);
    }
    {
        SCOPED_TRACE("pondering");
        engine_session s(VARNOTH_BIN);
        ASSERT_TRUE(s.started());
        start_clocked_game(s);
        s.send("hard");
        s.send("go");
        EXPECT_TRUE(expect_move(s));
        EXPECT_TRUE(ponders_after_its_move(s));
        end_input_now(s);
    }
    {
        SCOPED_TRACE("waiting");
        engine_session s(VARNOTH_BIN);
        ASSERT_TRUE(s.started());
        start_clocked_game(s);
        s.send("easy");
        s.send("go");
        EXPECT_TRUE(expect_move(s));
        EXPECT_FALSE(ponders_after_its_move(s));
        EXPECT_TRUE(has(s.log("flow.1"), "       nie rozpoczynam pondering'u - czekam na ruch przeciwnika\n"));
        end_input_now(s);
    }
}

}  // namespace test_command_sessions
