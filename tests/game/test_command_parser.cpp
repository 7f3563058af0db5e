// The pre-parser: command words, bare moves, arguments, the lines it answers
// itself, edit mode, the tokenizers and the line reader.

#include <cstdio>
#include <regex>
#include <utility>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "board/move_notation.h"
#include "board/tables.h"
#include "game/edit_position.h"
#include "game/input_thread.h"
#include "game/root_setup.h"
#include "movegen/root_lists.h"
#include "tests/game/command_fixture.h"

namespace test_command_parser {

namespace {

// Inherits CommandTest's setup, so each test starts with ctl_accept_moves at 0 and bare moves are
// refused until a test sets it.
class PreParser : public CommandTest {
protected:
    // Pre-parses the line: its answer, what it sent, and the entry is freed
    // again for the next line.
    int parse(const std::string& line, std::string* out = nullptr) {
        int posted = -2;
        const std::string sent = post(line, &posted);
        if (out != nullptr) *out = sent;
        // Frees the mailbox entry so the next line can be posted; command_code, command_move and
        // command_args keep what the parse left, and the tests read them after this.
        end_command();
        return posted;
    }

    std::string coord(uint32_t move) {
        char buf[MOVE_TEXT_SIZE];
        // The result is copied into the returned string while buf is still in scope.
        return move2coord(move, buf, sizeof buf);
    }
};

// The reply for a line that matches no command word and is not taken as a move; the line is echoed
// as given.
const std::string unknown(const std::string& line) {
    return "telluser <<*>> Error (unknown command): " + line + " <<*>>\n";
}

}  // namespace

// The table fixes the expected code of each word; "newx" gives the same 1 as "new".
TEST_F(PreParser, FirstWordInCodeOrderGivesTheCode) {
    const struct {
        const char* line;
        int code;
    } cases[] = {
        {"xboard", 0}, {"newx", 1}, {"new", 1}, {"quit", 3}, {"force", 5}, {"sd 4", 10}, {"go", 13},
        {"drawclaim", 15}, {"draw", 16}, {"edit", 18}, {"undo", 21}, {"remove", 22}, {"hard", 23},
        {"post", 25}, {"nopost", 26}, {"name x", 29}, {"computer", 31}, {"autotune", 36}, {"lapuce2", 37},
        {"alive", 38}, {"?", 39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parse(c.line), 1);
        EXPECT_EQ(command_code, c.code);
        // Needed because "edit" sets ctl_edit, and while it is set the next line is read as an
        // edit-mode line rather than a command.
        ctl_edit.store(0);
    }
    // Lines dealt with here: nothing for the main thread.
    for (const char* line : {"ics -", "rejected x", "accepted"}) EXPECT_EQ(parse(line), 0) << line;

    // Without "alive" the older releases give "?" the code 38, and "alive"
    // is no command.
    set_release(REL_147);
    EXPECT_EQ(parse("?"), 1);
    EXPECT_EQ(command_code, 38);
    std::string out;
    EXPECT_EQ(parse("alive", &out), 0);
    EXPECT_EQ(out, unknown("alive"));
    // Once moves are accepted, an unknown word is tried as a move, so the same line gets the
    // illegal-move reply instead.
    ctl_accept_moves.store(1);
    EXPECT_EQ(parse("alive", &out), 0);
    EXPECT_EQ(out, "Illegal move:alive\n");
}

TEST_F(PreParser, BareMovesAreLookedUpAsTheWholeLine) {
    std::string out;
    // Before "new", "force", "white" or "black" a move is no command.
    EXPECT_EQ(parse("e2e4", &out), 0);
    EXPECT_EQ(out, unknown("e2e4"));

    ctl_accept_moves.store(1);
    EXPECT_EQ(parse("e2e4", &out), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(command_code, CMD_MOVE);
    EXPECT_EQ(coord(command_move), "e2e4");
    EXPECT_EQ(command_move & ~MV_IDENT, 0u);

    const struct {
        const char* line;
        const char* reply;
    } refused[] = {
        {"e2e5", "Illegal move:e2e5\n"},
        {"move e2e4", "Illegal move:move e2e4\n"},  // the word "move" is not skipped
        {"", "Illegal move:\n"},
        {"e2e4qq", "telluser <<*>> Error (unknown command): e2e4qq <<*>>\n"},  // 6 characters
    };
    // Every refused line returns 0 and posts nothing. With moves accepted, even an empty line
    // counts as a move attempt, while a six-character line falls back to the unknown-command
    // reply.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parse(c.line, &out), 0);
        EXPECT_EQ(out, c.reply);
    }
    // Replies are also written to stdout.1 in the test's directory.
    EXPECT_NE(log("stdout.1").find("Illegal move:move e2e4\n"), std::string::npos);

    // A promotion carries its letter.
    ASSERT_EQ(fen2pos("4k3/P7/8/8/8/8/8/4K3 w - - 0 1"), 0);
    // The position comes from the FEN and becomes the game, so the promotion lines below are
    // looked up on it. ASSERT stops the test if either step fails.
    ASSERT_EQ(load_position(POS_FEN), 1);
    EXPECT_EQ(parse("a7a8n", &out), 1);
    EXPECT_EQ(coord(command_move), "a7a8n");
    // Without its letter, the pawn's move to the last rank matches no legal move.
    EXPECT_EQ(parse("a7a8", &out), 0);
    EXPECT_EQ(out, "Illegal move:a7a8\n");
}

TEST_F(PreParser, PonderingLooksTheMoveUpBeforeTheGuessedReply) {
    // The engine played e2e4 and put its guess e7e5 on the board: the
    // opponent's real reply is looked up in the position before the guess.
    ASSERT_NE(find_move_by_text("e2e4"), 0u);
    playmove(find_move_by_text("e2e4"), 1, 1);
    const uint32_t guess = find_move_by_text("e7e5");
    ASSERT_NE(guess, 0u);
    playmove(guess, 1, 0);
    // Not pondering: the lookup runs after the guess, with White to move, so a Black move is not
    // found.
    EXPECT_EQ(find_move_by_text("d7d5"), 0u);
    ctl_pondering.store(1);
    // Pondering: the lookup runs in the position before the guess, with Black to move, so d7d5 is
    // found and White's g1f3 is not.
    EXPECT_NE(find_move_by_text("d7d5"), 0u);
    EXPECT_EQ(find_move_by_text("g1f3"), 0u);
}

// In the table, a clock written "m:s" puts its seconds in the fourth slot: "level 0 2:30 12" gives
// {0, 2, 12, 30}. Numbers that overflow clamp to int's range, so 99999999999 reads 2147483647.
TEST_F(PreParser, NumbersOfLevelAndTheClockCommands) {
    const struct {
        const char* line;
        int posted;
        int args[4];
    } cases[] = {
        {"level 40 5 0", 1, {40, 5, 0, 0}},
        {"level 0 2:30 12", 1, {0, 2, 12, 30}},
        {"level 0 0:20 0.2", 1, {0, 0, 0, 20}},  // "0.2" reads 0
        {"level  40   5  0", 1, {40, 5, 0, 0}},   // empty tokens skipped
        {"level 1 2 3 4 5", 1, {1, 2, 4, 3}},     // the first four count
        {"level -40 +5 0", 1, {-40, 5, 0, 0}},
        {"level 99999999999 5 0", 1, {2147483647, 5, 0, 0}},
        {"level 40", 0, {}},
        {"level 40 5", 0, {}},
        {"level 40 x 0", 0, {}},
        {"level", 0, {}},
        {"st 5", 1, {5}},
        {"sd 12 34", 1, {12}},
        {"time 30000", 1, {30000}},
        {"otim -150", 1, {-150}},
        {"time -99999999999", 1, {-2147483647 - 1}},
        {"time", 0, {}},
        {"time ", 0, {}},
        {"st x", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Cleared for each case so that a slot the line leaves alone reads 0, as the table
        // expects.
        std::memset(command_args, 0, sizeof command_args);
        std::string out;
        // A line with missing or unreadable numbers is refused silently: it returns 0 and sends
        // nothing.
        EXPECT_EQ(parse(c.line, &out), c.posted);
        EXPECT_EQ(out, "");
        if (c.posted != 1) continue;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(command_args[i], c.args[i]) << i;
    }
}

// From the table: "1/2-1/2" reads 0, "1-0" reads 1, and "0-1" and "-1" both read -1. A "*"
// anywhere, even inside the braces, refuses the line with no reply.
TEST_F(PreParser, ResultTakesTheCharacterBeforeTheFirstDash) {
    const struct {
        const char* line;
        int posted;
        int result;
    } cases[] = {
        {"result 1/2-1/2 {x}", 1, 0},
        {"result 1-0 {White mates}", 1, 1},
        {"result 0-1", 1, -1},
        {"result -1", 1, -1},  // the separator decides
        {"result *", 0, 0},
        {"result 1-0 {*}", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string out;
        EXPECT_EQ(parse(c.line, &out), c.posted);
        EXPECT_EQ(out, "");
        if (c.posted == 1) {
            EXPECT_EQ(command_args[0], c.result);
        }
    }
    std::string out;
    // A "*" is refused with no reply, but "x" is answered with the bad-parameters line.
    EXPECT_EQ(parse("result x", &out), 0);
    EXPECT_EQ(out, "telluser <<*>> Error (bad parameters in command): result x <<*>>\n");
}

// The quoted FEN goes to slot POS_FEN and args[0] names that slot. The board's first 8 characters
// are the eighth rank, "4k3" spread to one character a square.
TEST_F(PreParser, LoadTakesAStoredNumberOrAQuotedFen) {
    const std::string fen = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
    EXPECT_EQ(parse("load \"FEN:" + fen + "\""), 1);
    EXPECT_EQ(command_code, CMD_LOAD);
    EXPECT_EQ(command_args[0], POS_FEN);
    EXPECT_EQ(std::string(stored_positions[POS_FEN].board, 8), "    k   ");
    // The line stays whole for the log.
    EXPECT_EQ(std::string(command_text), "load \"FEN:" + fen + "\"");
    // Without quotes the whole rest is the token.
    EXPECT_EQ(parse("load FEN:" + fen), 1);
    EXPECT_EQ(command_args[0], POS_FEN);

    const struct {
        const char* line;
        int posted;
        int slot;
    } cases[] = {
        {"load 13", 1, 13},  {"load \"2\"", 1, 2}, {"load 65", 1, 65}, {"load 66", 0, 0},
        {"load 99999999999", 0, 0}, {"load 0", 0, 0}, {"load -3", 0, 0}, {"load x", 0, 0},
        {"load", 0, 0}, {"load \"\"", 0, 0}, {"load FEN:nonsense", 0, 0},
    };
    // Slots 1 to 65 are accepted. 0, 66, -3 and an overflowing number are refused, as are an empty
    // quote and a FEN that does not parse.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Seeded with -7, so a posted case shows the parse wrote the slot and did not keep the
        // value from the previous case.
        command_args[0] = -7;
        EXPECT_EQ(parse(c.line), c.posted);
        if (c.posted == 1) {
            EXPECT_EQ(command_args[0], c.slot);
        }
    }

    // xboard sets positions its own way: "load" is no command there.
    ctl_xboard.store(1);
    EXPECT_EQ(parse("load 13"), 0);
    EXPECT_EQ(parse("load \"FEN:" + fen + "\""), 0);
    ctl_xboard.store(0);
    // 1.42c reads only numbers.
    set_release(REL_142C);
    EXPECT_EQ(parse("load \"FEN:" + fen + "\""), 0);
    EXPECT_EQ(parse("load 13"), 1);
}

// The protover reply names the release chosen by set_release. The version field is padded so every
// line has the same width: two spaces after "1.58", one after "1.42c".
TEST_F(PreParser, RepliesOfProtoverAndAccepted) {
    const struct {
        release_t release;
        const char* line;
    } features[] = {
        {REL_158, "feature myname=\"Varnoth ver 1.58  \" ics=1\n"},
        {REL_156, "feature myname=\"Varnoth ver 1.56  \" ics=1\n"},
        {REL_147, "feature myname=\"Varnoth ver 1.47  \" ics=1\n"},
        {REL_142C, "feature myname=\"Varnoth ver 1.42c \" ics=1\n"},
    };
    for (const auto& f : features) {
        set_release(f.release);
        std::string out;
        EXPECT_EQ(parse("protover 2", &out), 0);
        EXPECT_EQ(out, f.line);
    }

    // "accepted" with "ics" or with nothing leaves ctl_ics at 0 and writes nothing to flow.1.
    EXPECT_EQ(parse("accepted ics"), 0);
    EXPECT_EQ(ctl_ics.load(), 0);
    EXPECT_EQ(parse("accepted"), 0);
    EXPECT_EQ(ctl_ics.load(), 0);
    EXPECT_EQ(log("flow.1"), "");
    // Any other feature marks play on a server (as the engine always did).
    EXPECT_EQ(parse("accepted myname"), 0);
    EXPECT_EQ(ctl_ics.load(), 1);
    // flow.1 must hold exactly one stamped line, which also shows the earlier "accepted" lines
    // logged nothing.
    const std::regex stamped("===> [0-9:.]+ <===\nctl_ics=1\n");
    EXPECT_TRUE(std::regex_match(log("flow.1"), stamped)) << log("flow.1");
}

TEST_F(PreParser, EditModeBuildsTheEditBoard) {
    std::memset(edit_board, 0xff, sizeof edit_board);  // "edit" leaves the board alone
    EXPECT_EQ(parse("edit"), 1);
    EXPECT_EQ(ctl_edit.load(), 1);
    std::memset(edit_board, 0, sizeof edit_board);
    edit_colour = 1;
    EXPECT_EQ(parse("edit"), 0);  // an edit line now: longer than 3 characters
    ctl_edit.store(0);
    EXPECT_EQ(parse("edit"), 1);
    // A fresh "edit" puts edit_colour back to 0, the colour whose pieces go in each kind's slot
    // [0].
    EXPECT_EQ(edit_colour, 0);
    // Cleared so the log check at the end sees the edit lines only.
    clear_log("stdout.1");

    const struct {
        const char* line;
        const char* reply;
    } lines[] = {
        {"Pa2", ""}, {"c", ""}, {"Pa7", ""}, {"Ka7", ""}, {"xa2", ""},
        {"Za2", "telluser <<*>> Error (unknown command): Za2 <<*>>\n"},
        {"Pz9", ""}, {"P", ""}, {"", ""}, {"a2a3", ""}, {"Qd1", ""},
        {"Rook", "telluser <<*>> Error (unknown command): Rook <<*>>\n"},
    };
    // Every edit line returns 0: edit mode handles it in the pre-parser and posts nothing.
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        std::string out;
        EXPECT_EQ(parse(l.line, &out), 0);
        EXPECT_EQ(out, l.reply);
    }
    // Traced through the table: Pa2 places a pawn, c switches colour for Pa7 and Ka7, and xa2
    // empties a2. Pz9, P and the empty line change nothing, and a2a3 comes before Qd1.
    EXPECT_EQ(edit_board[EDIT_PAWN][0], 0u);                       // a2 emptied
    EXPECT_EQ(edit_board[EDIT_PAWN][1], sqbit[sq("a7")]);
    EXPECT_EQ(edit_board[EDIT_KING][1], sqbit[sq("a7")]);          // placed beside the pawn
    EXPECT_EQ(edit_board[EDIT_QUEEN][0], sqbit[sq("d1")]);         // "a2a3": White again
    // Clears both colours of every piece kind, so the loop finds no bit set.
    EXPECT_EQ(parse("#"), 0);
    for (const auto& kind : edit_board) EXPECT_EQ(kind[0] | kind[1], 0u);

    // "." ends edit mode. It is the only edit line that posts, with CMD_EDIT_DONE for the
    // executor.
    EXPECT_EQ(parse("."), 1);
    EXPECT_EQ(command_code, CMD_EDIT_DONE);
    EXPECT_EQ(ctl_edit.load(), 0);

    // Ignored lines, and "Rook" with its unknown-command reply, are logged with no note and no
    // line end, so the next stamp follows at once.
    const std::string expected =
        "@Xboard (edit mode): Pa2 - put piece\n"
        "@Xboard (edit mode): c - change color\n"
        "@Xboard (edit mode): Pa7 - put piece\n"
        "@Xboard (edit mode): Ka7 - put piece\n"
        "@Xboard (edit mode): xa2 - put piece\n"
        "@Xboard (edit mode): Za2 - error\n"
        "@Xboard (edit mode): Pz9"
        "@Xboard (edit mode): P"
        "@Xboard (edit mode): "
        "@Xboard (edit mode): a2a3"
        "@Xboard (edit mode): Qd1 - put piece\n"
        "@Xboard (edit mode): Rook"
        "@Xboard (edit mode): # - clear board\n"
        "@Xboard (edit mode): .\n";
    // Time stamps vary, so each one is replaced by "@" before comparing.
    const std::regex stamp("===> [0-9:.]+ <===\n");
    EXPECT_EQ(std::regex_replace(log("stdout.1"), stamp, "@"), expected);
}

// next_token removes the quote marks and keeps the spaces inside them. The first call takes the
// buffer and later calls pass nullptr to go on. A buffer of quote marks only yields no token.
TEST_F(PreParser, TokenizersCutInPlace) {
    char quoted[] = "\"\"one two\"three\"";
    EXPECT_STREQ(next_token(quoted), "one two");
    EXPECT_STREQ(next_token(nullptr), "three");
    EXPECT_EQ(next_token(nullptr), nullptr);
    char empty[] = "\"\"";
    EXPECT_EQ(next_token(empty), nullptr);

    // split_token gives an empty token between two adjacent separators and sets the cursor to
    // nullptr after the last token; once the cursor is nullptr, it returns nullptr.
    char text[] = "0 2::30";
    char* cursor = text;
    std::vector<std::string> tokens;
    while (cursor != nullptr) tokens.push_back(split_token(&cursor, " :"));
    EXPECT_EQ(tokens, (std::vector<std::string>{"0", "2", "", "30"}));
    EXPECT_EQ(split_token(&cursor, " :"), nullptr);
}

namespace {

// Each line of the input as read_input_line gives it, and whether it was cut.
std::vector<std::pair<std::string, bool>> input_lines(const std::string& input) {
    std::vector<std::pair<std::string, bool>> lines;
    // fmemopen lets read_input_line read the test string as a stream. If it fails, the empty
    // result makes the caller's comparison fail.
    FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    if (in == nullptr) return lines;
    char line[INPUT_LINE_SIZE];
    bool cut = false;
    while (read_input_line(in, line, &cut)) lines.emplace_back(line, cut);
    fclose(in);
    return lines;
}

}  // namespace

// The 150-character line fits. The 300-character line is cut to COMMAND_LINE_ROOM with cut set,
// and its rest is dropped, not read as a next line. A line of exactly the room ending in "\r\n"
// fits and loses the "\r". One character more is cut and its "g" dropped. The final empty line
// comes back as an empty string, not as the end of input.
TEST_F(PreParser, LinesAreReadWholeAndALongOneIsCutToTheRoom) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
    const std::string fits(COMMAND_LINE_ROOM, 'f');
    const std::string input = text.substr(0, 150) + "\n" + text + "\n" + fits + "\r\n" + fits + "g\nshort\r\nx\n\n";
    const std::vector<std::pair<std::string, bool>> expected = {
        {text.substr(0, 150), false}, {text.substr(0, COMMAND_LINE_ROOM), true}, {fits, false}, {fits, true},
        {"short", false}, {"x", false}, {"", false},
    };
    EXPECT_EQ(input_lines(input), expected);
}

// The input's last line may come without a line end: it is read whole, and a
// lone carriage return (a CRLF cut before its LF) ends it as a line end would.
TEST_F(PreParser, TheLastLineWithoutALineEndIsReadWhole) {
    const std::string fits(COMMAND_LINE_ROOM, 'f');
    const struct {
        std::string last;
        std::string line;
        bool cut;
    } cases[] = {
        {"e7e5", "e7e5", false},
        {"protover 2", "protover 2", false},
        {"x", "x", false},
        {"quit\r", "quit", false},
        {fits, fits, false},
        {fits + "g", fits, true},
        {fits + "gh", fits, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last.substr(0, 20));
        // "new\n" comes first so the last line is read after a complete one. The room plus one or
        // two characters with no line end is still cut to the room.
        const std::vector<std::pair<std::string, bool>> expected = {{"new", false}, {c.line, c.cut}};
        EXPECT_EQ(input_lines("new\n" + c.last), expected);
    }
}

}  // namespace test_command_parser
