// The book follows the game that the executor's commands make: "new", moves
// in force mode, "undo" and "remove", the end of edit mode, "load" and
// "result"; the per-move driver's book step stands in as ask_book.

#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "book/book_layout.h"
#include "game/edit_position.h"
#include "tests/book/book_play_fixture.h"
#include "tests/game/command_fixture.h"

namespace test_book_commands {

namespace {

class BookCommands : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ctl_accept_moves.store(1);
        reset_book_probe();
        ASSERT_EQ(open_files(dir.c_str(), dir.c_str()), 0);
        ASSERT_TRUE(add_line(0, {"e2e4", "e7e5", "g1f3"}));
        ASSERT_TRUE(add_line(0, {"e2e4", "c7c5"}));
        ASSERT_TRUE(add_line(0, {"d2d4"}));
        seed_book_choice(1);
        run("new");
    }
    void TearDown() override {
        close_files();
        reset_book_probe();
        CommandTest::TearDown();
    }

    void play_forced(std::initializer_list<const char*> moves) {
        ctl_force = 1;
        for (const char* m : moves) {
            run(m);
            ASSERT_EQ(command_is_pending(), 0) << m;
        }
    }

    // The book is at the position after the moves, on a stack as deep as the
    // game.
    ::testing::AssertionResult book_after(std::initializer_list<const char*> moves) {
        const book_position p = book_position_after(moves);
        if (opn_position.key != p.key || opn_position.flags != p.flags)
            return ::testing::AssertionFailure() << "the book is elsewhere";
        if (stack_depth() != static_cast<int>(moves.size()) + 1)
            return ::testing::AssertionFailure() << "stack depth " << stack_depth();
        return ::testing::AssertionSuccess();
    }

    // The book is at pos as the engine holds it, with a new stack.
    ::testing::AssertionResult book_at_pos() {
        if (opn_state != OPN_ST_POSITION_SET) return ::testing::AssertionFailure() << "state " << opn_state;
        if (opn_position.key != pos.hk1) return ::testing::AssertionFailure() << "key";
        if (opn_position.flags != ((pos.stm == BLK ? F_stm : 0u) | (pos.flags & F_CASTLING_BITS)))
            return ::testing::AssertionFailure() << "flags " << opn_position.flags;
        if (stack_depth() != 1) return ::testing::AssertionFailure() << "stack depth " << stack_depth();
        return ::testing::AssertionSuccess();
    }

    std::vector<std::string> traces() const { return logged_traces(dir); }
};

bool one_of(const std::string& text, std::initializer_list<const char*> texts) {
    for (const char* t : texts)
        if (text == t) return true;
    return false;
}

}  // namespace

TEST_F(BookCommands, MovesAndTakeBacksMoveTheBookAlong) {
    EXPECT_EQ(opn_state, OPN_ST_NEW_GAME);
    EXPECT_TRUE(book_after({}));
    play_forced({"e2e4", "e7e5"});
    EXPECT_EQ(opn_state, OPN_ST_MOVE_MADE);
    EXPECT_TRUE(book_after({"e2e4", "e7e5"}));
    EXPECT_EQ(ask_book().text, "g1f3");

    run("undo");
    EXPECT_EQ(opn_state, OPN_ST_MOVE_TAKEN_BACK);
    EXPECT_TRUE(book_after({"e2e4"}));
    const book_answer a = ask_book();
    EXPECT_EQ(a.result, 0);
    EXPECT_TRUE(one_of(a.text, {"e7e5", "c7c5"})) << a.text;

    play_forced({"c7c5", "g1f3"});
    run("remove");
    EXPECT_TRUE(book_after({"e2e4"}));
    run("new");
    EXPECT_TRUE(book_after({}));
    EXPECT_TRUE(traces().empty());
}

TEST_F(BookCommands, ResultWritesTheHeaderAndEndsTheBooksGame) {
    play_forced({"e2e4"});
    const std::string before = read_file(dir + "/idx").substr(0, IDX_HEADER_SIZE);
    run("result 1-0");
    EXPECT_EQ(opn_state, OPN_ST_CLOSED);
    unsigned char header[IDX_HEADER_SIZE];
    encode_idx_header(idx_hdr, header);
    const std::string after = read_file(dir + "/idx").substr(0, IDX_HEADER_SIZE);
    EXPECT_NE(before, after);  // a new book's file counts no entry until its header is written
    EXPECT_EQ(after, std::string(reinterpret_cast<const char*>(header), IDX_HEADER_SIZE));
    EXPECT_EQ(idx_hdr.count, 6);

    // The game is over for the book until the next one starts.
    EXPECT_EQ(ask_book().result, -1);
    play_forced({"e7e5"});
    EXPECT_EQ(opn_state, OPN_ST_ERROR);
    EXPECT_EQ(traces(), (std::vector<std::string>{"opening_request() 10 - OPN_NEXT_MOVE!\n",
                                                  "opening_request() 02 - OPN_MAKE_MOVE!\n"}));
    run("new");
    const book_answer a = ask_book();
    EXPECT_EQ(a.result, 0);
    EXPECT_TRUE(one_of(a.text, {"e2e4", "d2d4"})) << a.text;
}

TEST_F(BookCommands, AnEditedPositionIsTheBooksNewRoot) {
    play_forced({"a2a3"});
    std::memset(edit_board, 0, sizeof edit_board);
    edit_board[EDIT_KING][0] = sqbit[sq("e1")];
    edit_board[EDIT_KING][1] = sqbit[sq("e8")];
    edit_board[EDIT_ROOK][0] = sqbit[sq("h1")];
    post_command([](void*) { command_code = CMD_EDIT_DONE; return 1; }, nullptr, POST_TRY);
    check_input();
    ASSERT_EQ(pos.stm, BLK);
    EXPECT_TRUE(book_at_pos());
    // Not in the book.
    EXPECT_EQ(ask_book().result, -1);
    EXPECT_EQ(opn_state, OPN_ST_OUT_OF_BOOK);

    // A position that cannot be played starts a new game, for the book too.
    std::memset(edit_board, 0, sizeof edit_board);
    edit_board[EDIT_KING][0] = sqbit[sq("e1")];
    post_command([](void*) { command_code = CMD_EDIT_DONE; return 1; }, nullptr, POST_TRY);
    testing::internal::CaptureStdout();
    check_input();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(opn_state, OPN_ST_NEW_GAME);
    EXPECT_TRUE(book_after({}));
}

// After "load" the book answers for the loaded position, not for the game
// played before it.
TEST_F(BookCommands, ALoadedPositionIsTheBooksNewRoot) {
    play_forced({"e2e4", "e7e5"});
    run("load 27");
    ASSERT_EQ(take_go_command(), 1);
    EXPECT_TRUE(book_at_pos());
    EXPECT_EQ(opn_position.key, book_position_after({}).key);
    EXPECT_EQ(opn_position.flags, 0u);
    const book_answer a = ask_book();
    EXPECT_EQ(a.result, 0);
    EXPECT_TRUE(one_of(a.text, {"e2e4", "d2d4"})) << a.text;
    EXPECT_NE(find_move_by_text(a.text.c_str()), 0u);

    ctl_force = 1;
    run("load \"FEN:4k3/8/8/8/8/8/8/R3K3 b - - 0 1\"");
    ASSERT_EQ(take_go_command(), 1);
    EXPECT_TRUE(book_at_pos());
    EXPECT_EQ(opn_position.flags & F_stm, F_stm);
    EXPECT_EQ(ask_book().result, -1);
    EXPECT_EQ(opn_state, OPN_ST_OUT_OF_BOOK);

    // An empty slot: a new game.
    ctl_force = 1;
    EXPECT_NE(run("load 14"), "");
    EXPECT_EQ(opn_state, OPN_ST_NEW_GAME);
    EXPECT_TRUE(book_after({}));
    EXPECT_TRUE(traces().empty());
}

}  // namespace test_book_commands
