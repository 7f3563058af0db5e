// The game record: playing and taking back game moves, new game, edited
// positions, and what each leaves in the root lists, the repetition table,
// the counters, the tables and flow.1.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/make_unmake.h"
#include "board/move.h"
#include "board/move_notation.h"
#include "board/position.h"
#include "board/repetition.h"
#include "board/stored_positions.h"
#include "eval/eval_tables.h"
#include "game/command_line.h"
#include "game/game_record.h"
#include "search/hash_tables.h"
#include "search/history.h"
#include "search/killers.h"
#include "movegen/root_lists.h"
#include "search/search_control.h"
#include "tests/movegen/move_lists.h"
#include "tests/movegen/perft.h"
#include "tests/support.h"
#include "tests/temp_files.h"

namespace test_game_record {

namespace {

// What a take-back must give back: the board state with crntmv[0] and the
// repetition table, both root lists and the two counters.
struct game_snapshot {
    position board;
    movlist_t root;
    movlist_t prev;
    int ply;
    int out_of_book;
};

std::unique_ptr<game_snapshot> take_snapshot() {
    auto s = std::make_unique<game_snapshot>();
    std::memcpy(&s->board, &pos, sizeof(position));
    std::memcpy(&s->root, &root_list, sizeof(movlist_t));
    std::memcpy(&s->prev, &prev_root_list, sizeof(movlist_t));
    s->ply = game_ply;
    s->out_of_book = moves_out_of_book;
    return s;
}

::testing::AssertionResult same_game(const game_snapshot& before) {
    const std::string diff = compare_board_state(before.board, pos);
    if (!diff.empty()) return ::testing::AssertionFailure() << diff;
    if (std::memcmp(&before.root, &root_list, sizeof(movlist_t)) != 0)
        return ::testing::AssertionFailure() << "root_list differs";
    if (std::memcmp(&before.prev, &prev_root_list, sizeof(movlist_t)) != 0)
        return ::testing::AssertionFailure() << "prev_root_list differs";
    if (before.ply != game_ply)
        return ::testing::AssertionFailure() << "game_ply " << game_ply << ", expected " << before.ply;
    if (before.out_of_book != moves_out_of_book)
        return ::testing::AssertionFailure()
               << "moves_out_of_book " << moves_out_of_book << ", expected " << before.out_of_book;
    return ::testing::AssertionSuccess();
}

int root_count() {
    return root_list.cp1_cnt + root_list.cp2_cnt + root_list.ncp_cnt;
}

// The root move whose coordinate text is `text`, as the input thread finds
// it, or 0.
uint32_t root_move(const std::string& text) {
    for (uint32_t m : all_moves(root_list)) {
        char buf[MOVE_TEXT_SIZE];
        if (text == move2coord(m, buf, sizeof buf)) return m;
    }
    return 0;
}

// root_list holds exactly the legal moves of pos: as many as the perft
// helper counts, each distinct, of the side to move, and leaving the mover's
// king unattacked (tested from scratch).
::testing::AssertionResult root_list_is_legal_moves() {
    const std::vector<uint32_t> moves = all_moves(root_list);
    std::vector<uint32_t> seen;
    const int s = pos.stm;
    for (uint32_t m : moves) {
        if (has_move(seen, m)) return ::testing::AssertionFailure() << "listed twice: " << std::hex << m;
        seen.push_back(m);
        if (((m & MV_BLACK) != 0) != (s == BLK))
            return ::testing::AssertionFailure() << "move of the wrong side: " << std::hex << m;
        make_tab[mv_kind(m)](m);
        const bool exposed = attacks_square(s ^ 1, pos.ksq[s]);
        unmake_tab[mv_kind(m)]();
        if (exposed) return ::testing::AssertionFailure() << "illegal: " << std::hex << m;
    }
    const uint64_t legal = perft(1);
    if (legal != moves.size())
        return ::testing::AssertionFailure() << moves.size() << " root moves, " << legal << " legal moves";
    return ::testing::AssertionSuccess();
}

// "e2e4" seen from the other side of the board: "e7e5".
std::string flipped_move(const std::string& text) {
    std::string t = text;
    t[1] = static_cast<char>('9' - (t[1] - '0'));
    t[3] = static_cast<char>('9' - (t[3] - '0'));
    return t;
}

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class GameRecord : public ::testing::Test {
protected:
    void SetUp() override {
        dir = begin_game_test("game_record");
        ASSERT_FALSE(dir.empty());
        free_game_history();
        game_ply = moves_out_of_book = keep_book_count = 0;
        prev_phase = 0;
        ctl_xboard = 0;
    }
    void TearDown() override {
        free_game_history();
        end_game_test(dir);
    }

    std::string flow() const { return read_file(dir + "/flow.1"); }
    void clear_flow() const { std::filesystem::remove(dir + "/flow.1"); }

    // Sets up an edited position as the executor does after edit mode.
    void edit(const std::string& fen) {
        ASSERT_TRUE(set_fen(fen.c_str()));
        initialize_edited_pos();
        rep_add();
    }

    // Plays the root move with coordinate text `text`.
    void play(const std::string& text, int phase_log = 1, int phase_reset = 1) {
        const uint32_t m = root_move(text);
        ASSERT_NE(m, 0u) << text << " is not a root move";
        EXPECT_EQ(playmove(m, phase_log, phase_reset), 1);
    }

    std::string dir;
};

}  // namespace

TEST_F(GameRecord, PlayAndTakeBackRestoresEverything) {
    // The last move of each line is played and taken back; the moves before
    // it set the position up (en passant needs the double step played).
    const struct {
        const char* what;
        const char* fen;
        std::vector<const char*> line;
        int phase_log, phase_reset;
    } cases[] = {
        {"quiet move", START_FEN, {"g1f3"}, 0, 0},
        {"capture", START_FEN, {"e2e4", "d7d5", "e4d5"}, 1, 0},
        {"king-side castling", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", {"e1g1"}, 1, 0},
        {"queen-side castling", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", {"e1c1"}, 0, 0},
        {"en passant", START_FEN, {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6"}, 1, 0},
        {"promotion", "8/4P1k1/8/8/8/8/8/4K3 w - - 0 1", {"e7e8q"}, 1, 0},
        {"capture-promotion", "3r4/4P1k1/8/8/8/8/8/4K3 w - - 0 1", {"e7d8q"}, 1, 0},
        {"under-promotion", "3r4/4P1k1/8/8/8/8/8/4K3 w - - 0 1", {"e7e8n"}, 1, 0},
        {"phase reset", START_FEN, {"e2e4", "c7c5", "g1f3"}, 1, 1},
    };
    for (const auto& c : cases) {
        for (int side = WHT; side <= BLK; ++side) {
            const std::string fen = side == WHT ? c.fen : colour_flipped(c.fen);
            SCOPED_TRACE(std::string(c.what) + ": " + fen);
            edit(fen);
            const size_t last = c.line.size() - 1;
            for (size_t i = 0; i < last; ++i) play(side == WHT ? c.line[i] : flipped_move(c.line[i]), 1, 0);
            const std::string move = side == WHT ? c.line[last] : flipped_move(c.line[last]);
            const auto before = take_snapshot();
            const uint32_t m = root_move(move);
            ASSERT_NE(m, 0u) << move;
            play(move, c.phase_log, c.phase_reset);
            EXPECT_EQ(pos.stm, side ^ 1);
            EXPECT_EQ(pos.crntmv[0], m);
            EXPECT_EQ(game_ply, static_cast<int>(last) + 1);
            EXPECT_EQ(check_position(), "");
            EXPECT_EQ(std::memcmp(&prev_root_list, &before->root, sizeof(movlist_t)), 0);
            EXPECT_TRUE(root_list_is_legal_moves());
            EXPECT_EQ(backmove(), 1);
            EXPECT_TRUE(same_game(*before));
            free_game_history();
        }
    }
}

// The nodes keep their own copies of prev_root_list, so a line comes back
// move by move with both root lists as they were.
TEST_F(GameRecord, LineTakenBackMoveByMove) {
    new_game();
    std::vector<std::unique_ptr<game_snapshot>> seen;
    for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"}) {
        seen.push_back(take_snapshot());
        play(m, 1, 0);
    }
    EXPECT_EQ(game_ply, 6);
    for (int i = 5; i >= 0; --i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(backmove(), 1);
        EXPECT_TRUE(same_game(*seen[i]));
    }
    EXPECT_EQ(game_history, nullptr);
    const auto empty = take_snapshot();
    EXPECT_EQ(backmove(), 0);
    EXPECT_TRUE(same_game(*empty));
}

TEST_F(GameRecord, RootListHoldsExactlyTheLegalMoves) {
    const struct {
        std::vector<const char*> line;
        int moves;
    } cases[] = {
        {{"e2e4"}, 20},
        {{"e2e4", "e7e5"}, 29},
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, 31},
    };
    for (const auto& c : cases) {
        new_game();
        for (const char* m : c.line) {
            play(m, 1, 0);
            EXPECT_TRUE(root_list_is_legal_moves()) << m;
        }
        EXPECT_EQ(root_count(), c.moves);
    }
    EXPECT_EQ(mv_kind(root_move("e5f6")), static_cast<uint32_t>(MK_EP));
}

TEST_F(GameRecord, EditedPositionInCheckGetsItsEvasions) {
    edit("4k3/8/8/b7/8/8/2P5/R3K2R w KQ - 0 1");
    EXPECT_NE(pos.incheck[1], 0u);
    EXPECT_TRUE(root_list_is_legal_moves());
    // Block with the pawn or step aside; castling out of check is not among them.
    EXPECT_NE(root_move("c2c3"), 0u);
    EXPECT_EQ(root_move("e1g1"), 0u);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(pos.crntmv[0], 0u);
    EXPECT_EQ(pos.root_stm, WHT);
    const movlist_t none{};
    EXPECT_EQ(std::memcmp(&prev_root_list, &none, sizeof none), 0);
}

TEST_F(GameRecord, RepetitionOnlyWhileThePositionRepeats) {
    new_game();
    const char* knights[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 8; ++i) {
        play(knights[i % 4]);
        EXPECT_EQ(pos.flags & F_rep, 0u) << "ply " << i + 1;
    }
    play("g1f3");  // the third time this position stands on the board
    EXPECT_NE(pos.flags & F_rep, 0u);
    play("e7e5");  // a new position
    EXPECT_EQ(pos.flags & F_rep, 0u);
    ASSERT_EQ(backmove(), 1);
    EXPECT_NE(pos.flags & F_rep, 0u);
    ASSERT_EQ(backmove(), 1);
    EXPECT_EQ(pos.flags & F_rep, 0u);
    play("g1f3");
    EXPECT_NE(pos.flags & F_rep, 0u);
}

TEST_F(GameRecord, NewGameStartsEmpty) {
    edit("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    play("e2e4");
    pos.rep_table[WHT][5][0] = {0x1234, 1};
    new_game();
    EXPECT_EQ(game_history, nullptr);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(ctl_game_start, 1);
    EXPECT_EQ(root_count(), 20);
    EXPECT_TRUE(root_list_is_legal_moves());
    static const rep_table_t no_positions{};
    EXPECT_EQ(std::memcmp(&pos.rep_table, &no_positions, sizeof(rep_table_t)), 0)
        << "new_game counts no position";
    // ply 1's record keeps the generated moves for the driver's one-move test
    new_game();
    EXPECT_EQ(pos.movlist[1].cp1_cnt + pos.movlist[1].cp2_cnt + pos.movlist[1].ncp_cnt, 20);
    const auto before = take_snapshot();
    EXPECT_EQ(backmove(), 0);
    EXPECT_TRUE(same_game(*before));
}

TEST_F(GameRecord, KeepBookCountIsConsumedByBackmove) {
    new_game();
    moves_out_of_book = 3;
    play("e2e4");
    keep_book_count = 1;
    ASSERT_EQ(backmove(), 1);
    EXPECT_EQ(moves_out_of_book, 3);
    EXPECT_EQ(keep_book_count, 0);
    play("e2e4");
    ASSERT_EQ(backmove(), 1);
    EXPECT_EQ(moves_out_of_book, 2);
    moves_out_of_book = 0;
    play("e2e4");
    ASSERT_EQ(backmove(), 1);
    EXPECT_EQ(moves_out_of_book, 0);
    // An empty record takes nothing back and consumes nothing.
    keep_book_count = 1;
    EXPECT_EQ(backmove(), 0);
    EXPECT_EQ(keep_book_count, 1);
}

TEST_F(GameRecord, GameStartEndsWithTheFirstBlackMove) {
    new_game();
    play("e2e4");
    EXPECT_EQ(ctl_game_start, 1);
    play("e7e5");
    EXPECT_EQ(ctl_game_start, 0);
    new_game();
    EXPECT_EQ(ctl_game_start, 1);
}

// The evaluation reads the root's flags from undo_stack[1]: after a game
// move, a take-back and an edited position it must find this root's flags.
TEST_F(GameRecord, RootFlagsInTheFirstUndoEntry) {
    edit("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    EXPECT_EQ(pos.undo_stack[1].flags, pos.flags);
    const uint32_t before = pos.flags;
    play("e1g1");
    EXPECT_NE(pos.flags & W_00, 0u);
    EXPECT_EQ(pos.undo_stack[1].flags, pos.flags);
    ASSERT_EQ(backmove(), 1);
    EXPECT_EQ(pos.flags, before);
    EXPECT_EQ(pos.undo_stack[1].flags, before);
}

// A move with phase reset clears the evaluation's caches whenever the
// position has a phase; the engine's own move rebuilds nothing; a logged
// move in the phase recorded before the engine's move keeps them.
TEST_F(GameRecord, PhaseTablesAndCachesByHowTheMoveIsPlayed) {
    const auto mark = [] {
        pht[0] = 0x5A;
        pht[static_cast<size_t>(pht_entries + 2) * PHT_ENTRY_SIZE + 15] = 0x5A;
        eht[0] = 0x5A;
        aux_table[0] = 0x5A;
    };
    const auto marked = [] {
        return pht[0] == 0x5A &&
               pht[static_cast<size_t>(pht_entries + 2) * PHT_ENTRY_SIZE + 15] == 0x5A &&
               eht[0] == 0x5A && aux_table[0] == 0x5A;
    };
    const auto cleared = [] {
        return pht[0] == 0 && pht[static_cast<size_t>(pht_entries + 2) * PHT_ENTRY_SIZE + 15] == 0 &&
               eht[0] == 0 && aux_table[0] == 0;
    };

    new_game();
    clear_flow();
    mark();
    play("e2e4", 1, 1);
    EXPECT_TRUE(cleared());
    EXPECT_EQ(prev_phase, 0u);
    EXPECT_EQ(flow().find(" == poprzednia faza"), std::string::npos);
    EXPECT_NE(flow().find(" == nowa faza : otwarcie\nplaymove() : przeliczam tablice zaleznie od fazy gry\n"),
              std::string::npos)
        << flow();
    EXPECT_NE(flow().find("playmove() : czyszczenie pht (pawn hash table) i eht (evaluate hash table)\n"),
              std::string::npos);

    clear_flow();
    mark();
    play("e7e5", 0, 0);
    EXPECT_TRUE(marked());
    EXPECT_EQ(prev_phase, static_cast<uint32_t>(F_opening));
    EXPECT_EQ(flow(), "");

    play("g1f3", 1, 0);
    EXPECT_TRUE(marked());
    EXPECT_EQ(flow(),
              " == poprzednia faza : otwarcie\n == nowa faza : otwarcie\n"
              "playmove() : przeliczam tablice zaleznie od fazy gry\n");
}

TEST_F(GameRecord, TakeBackNewGameAndEditClearEveryTable) {
    const auto mark = [] {
        ht[0] = pht[0] = eht[0] = aux_table[0] = 0x5A;
        killers[1][0] = 0x1234;
        killer_slot[1] = 1;
        history[0][0][100] = 7;
    };
    const auto cleared = [] {
        return ht[0] == 0 && pht[0] == 0 && eht[0] == 0 && aux_table[0] == 0 && killers[1][0] == 0 &&
               killer_slot[1] == 0 && history[0][0][100] == 0;
    };
    new_game();
    play("e2e4");
    mark();
    clear_flow();
    ASSERT_EQ(backmove(), 1);
    EXPECT_TRUE(cleared());
    EXPECT_NE(flow().find("backmove() : przeliczam tablice zaleznie od fazy gry\n"), std::string::npos);
    EXPECT_NE(flow().find("backmove() : czyszczenie ht, eht, pht, history\n"), std::string::npos);
    mark();
    new_game();
    EXPECT_TRUE(cleared());
    mark();
    clear_flow();
    edit("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_TRUE(cleared());
    EXPECT_NE(flow().find(" == nowa faza : koncowka\n"), std::string::npos) << flow();
    EXPECT_NE(flow().find("initialize_edited_pos() : przeliczam tablice zaleznie od fazy gry\n"),
              std::string::npos);
    // playmove clears history alone
    mark();
    play("e1f1", 0, 0);
    EXPECT_EQ(history[0][0][100], 0u);
    EXPECT_EQ(ht[0], 0x5A);
    EXPECT_EQ(killers[1][0], 0x1234u);
}

namespace {

void* no_memory(size_t, size_t) {
    return nullptr;
}

}  // namespace

// Running out of memory for the record ends the program with code 1 after
// saying so: on the error log in console mode, to the interface in xboard
// mode.
TEST_F(GameRecord, FailedNodeAllocationEndsWithCode1) {
    new_game();
    const uint32_t m = root_move("e2e4");
    EXPECT_EXIT(
        {
            game_node_calloc = no_memory;
            playmove(m, 1, 1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_NE(read_file(dir + "/err.1").find("Calloc failed! Terminating.\n"), std::string::npos);

    const std::string out = dir + "/stdout";
    EXPECT_EXIT(
        {
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            ctl_xboard = 1;
            game_node_calloc = no_memory;
            playmove(m, 1, 1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file(out), "telluser <<*>> Error (Calloc failed!): Terminating. <<*>>\n");
}

}  // namespace test_game_record
