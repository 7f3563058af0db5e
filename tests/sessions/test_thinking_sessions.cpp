// The thinking output through the real program: xboard's thinking lines
// under "post" and "nopost", the console's principal variation and the move
// line after it, and the kibitz line on a chess server (-k with "accepted").

#include <regex>
#include <string>
#include <vector>

#include "tests/sessions/session.h"

namespace test_thinking_sessions {

namespace {

const char* const MOVE_LINE = "move [a-h][1-8][a-h][1-8][qrbn]?";
const char* const REPORT = "=============================== Iteration info";

// The engine plays White on a budget of 40 cs a move and never ponders.
void start_quick_game(engine_session& s) {
    for (const char* line : {"new", "easy", "level 1000 5 0", "time 30000", "otim 30000", "go"}) s.send(line);
}

// Reads the lines up to the engine's move; false when none comes.
bool lines_before_move(engine_session& s, std::vector<std::string>* lines) {
    const std::regex move(MOVE_LINE);
    std::string line;
    while (s.next_line(&line)) {
        if (std::regex_match(line, move)) return true;
        lines->push_back(line);
    }
    return false;
}

void end_session(engine_session& s) {
    s.close_input();
    EXPECT_EQ(s.wait_exit(5000), 0);
    EXPECT_EQ(s.error_output(), "");
}

}  // namespace

// Each move's thinking lines start at depth 4 and never go back a depth;
// "nopost" silences them while stdout.1 still gets each iteration's report.
TEST(Session, ThinkingLinesUnderPostAndNopost) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    s.send("xboard");
    s.send("post");
    start_quick_game(s);
    const std::regex thinking(" \\d+ -?\\d+ \\d+ \\d+( .*)?");
    // Replies that stay legal after any of White's moves.
    for (const char* black : {"", "a7a6"}) {
        SCOPED_TRACE(black);
        if (*black != '\0') {
            s.send("time 30000");
            s.send("otim 30000");
            s.send(black);
        }
        std::vector<std::string> lines;
        ASSERT_TRUE(lines_before_move(s, &lines));
        ASSERT_FALSE(lines.empty());
        int depth = 4;
        EXPECT_EQ(std::stoi(lines[0]), depth) << lines[0];
        for (const auto& line : lines) {
            ASSERT_TRUE(std::regex_match(line, thinking)) << "[" << line << "]";
            EXPECT_GE(std::stoi(line), depth) << line;
            depth = std::stoi(line);
        }
    }

    s.send("nopost");
    const int reports = count_in(s.log("stdout.1"), REPORT);
    s.send("time 30000");
    s.send("otim 30000");
    s.send("h7h6");
    std::vector<std::string> lines;
    ASSERT_TRUE(lines_before_move(s, &lines));
    EXPECT_TRUE(lines.empty()) << lines[0];
    EXPECT_TRUE(s.expect_quiet());
    EXPECT_GT(count_in(s.log("stdout.1"), REPORT), reports);
    end_session(s);
}

// At the console the engine shows its line with move numbers.
TEST(Session, ConsolePrincipalVariation) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    s.send("st 1");
    EXPECT_TRUE(s.expect_exact("Current set - 600s/move"));
    EXPECT_TRUE(s.expect_exact("New set - 1s/move"));
    s.send("new");
    s.send("e2e4");
    EXPECT_TRUE(s.expect_line("    Principal variation:"));
    EXPECT_TRUE(s.expect_line(MOVE_LINE));
    s.send("quit");
    EXPECT_EQ(s.wait_exit(5000), 0);
    EXPECT_EQ(s.error_output(), "");
}

// The console's list of root moves leaves its line open; a mate score ends
// the deepening with no report after it, and the move still starts a line
// of its own.
TEST(Session, ConsoleMoveAfterTheRootMovesStartsALine) {
    engine_session s(VARNOTH_BIN);
    ASSERT_TRUE(s.started());
    for (const char* line : {"new", "force", "edit", "#", "Ra1", "Kg6", "Bb1", "Nb2", "c", "Kh8", "Pa7", ".", "go"})
        s.send(line);
    std::string passed;
    std::string line;
    while (s.next_line(&line) && line.find("move ") == std::string::npos) passed += line + "\n";
    EXPECT_EQ(line, "move a1a7") << passed;
    EXPECT_NE(passed.find("==> New iteration"), std::string::npos) << passed;
    EXPECT_EQ(passed.find(REPORT), std::string::npos) << "no report after a mate score";
    end_session(s);
}

// On a chess server with -k, the move is followed by the kibitz line: the
// last iteration's report, or the fixed text after a mate found.
TEST(Session, KibitzAfterTheMove) {
    engine_session s(VARNOTH_BIN, {"-k"});
    ASSERT_TRUE(s.started());
    for (const char* line : {"xboard", "accepted myname", "nopost", "new", "force", "edit", "#", "Ra1", "Kg6", "c",
                             "Kh8", ".", "go"})
        s.send(line);
    EXPECT_TRUE(s.expect_exact("move a1a8"));
    EXPECT_TRUE(s.expect_exact("tellall no kibitz info (opening book/mate)"));
    EXPECT_TRUE(s.expect_exact("1-0 {White mates}"));
    EXPECT_TRUE(s.expect_exact(""));

    start_quick_game(s);
    std::vector<std::string> lines;
    ASSERT_TRUE(lines_before_move(s, &lines));
    EXPECT_TRUE(lines.empty()) << lines[0];
    std::string kibitz;
    ASSERT_TRUE(s.next_line(&kibitz));
    const std::regex report("tellall depth=\\(\\d+\\) score=\\(-?\\d+\\.\\d\\d\\) time=\\(.*\\) nodes=\\(.*\\) "
                            "nps=\\(.*\\) pv=.*");
    EXPECT_TRUE(std::regex_match(kibitz, report)) << kibitz;
    end_session(s);
}

}  // namespace test_thinking_sessions
