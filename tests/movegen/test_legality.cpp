// Legality tests: generated moves, stored (hash and killer) moves and
// evasions, case by case, and the legal move counts of positions where en
// passant would expose the king along its rank.

#include <gtest/gtest.h>

#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/legality.h"
#include "movegen/quiets.h"
#include "tests/movegen/move_lists.h"
#include "tests/support.h"

namespace test_legality {

namespace {

// Marks a column a row leaves untested; CaseTable runs a predicate only when its field differs
// from NA, so each row asks just the questions it sets out.
constexpr int NA = -1;   // test not asked for this move

// One row of the table: a position, a move built from its kind and squares, and the answer
// expected from each of the four predicates, 1 to accept, 0 to refuse, NA to skip.
struct legality_case {
    const char* what;
    const char* fen;
    uint32_t kind;
    const char* from;   // nullptr for castling and the null move
    const char* to;
    int legal;          // is_move_legal
    int valid;          // is_move_valid
    int stored;         // is_stored_move_legal
    int evasion;        // is_evasion_legal
};

// Rows run in order, each from a fresh position. Where legal is 1 and stored is 0 (the king steps
// onto a pawn's attack, the shielded en passant), the rows expect is_stored_move_legal to refuse a
// word that is_move_legal accepts. Castling rows also expect is_move_legal and
// is_stored_move_legal to accept without the checks is_move_valid makes.
const legality_case cases[] = {
    // Pins.
    {"pinned rook toward its king", "4r1k1/8/8/8/4R3/8/8/4K3 w - - 0 1",
     MK_W, "e4", "e2", 1, 1, 1, NA},
    {"pinned rook takes its pinner", "4r1k1/8/8/8/4R3/8/8/4K3 w - - 0 1",
     MK_WxW, "e4", "e8", 1, 1, 1, NA},
    {"pinned rook leaves its line", "4r1k1/8/8/8/4R3/8/8/4K3 w - - 0 1",
     MK_W, "e4", "d4", 0, 1, 0, NA},
    {"pinned bishop takes its pinner", "4k3/8/8/8/8/2b5/3B4/4K3 w - - 0 1",
     MK_GxG, "d2", "c3", 1, 1, 1, NA},
    {"pinned bishop leaves its diagonal", "4k3/8/8/8/8/2b5/3B4/4K3 w - - 0 1",
     MK_G, "d2", "e3", 0, 1, 0, NA},
    {"pinned Black knight", "4k3/4n3/8/8/8/8/8/4RK2 b - - 0 1",
     MK_S, "e7", "c6", 0, 1, 0, NA},

    // En passant.
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
     MK_EP, "e5", "d6", 1, 1, 1, NA},
    {"en passant without a double step", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1",
     MK_EP, "e5", "d6", NA, 0, NA, NA},
    {"Black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1",
     MK_EP, "e4", "d3", 1, 1, 1, NA},
    {"the taken pawn shields the king from a bishop", "4k3/5b2/8/3pP3/8/1K6/8/8 w - d6 0 1",
     MK_EP, "e5", "d6", 0, 1, 0, NA},
    {"the capturing pawn is pinned on its file", "4r1k1/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
     MK_EP, "e5", "d6", 0, 1, 0, NA},
    {"king, taken pawn, capturing pawn, rook on one rank", "8/8/8/KpP4r/8/8/8/7k w - b6 0 1",
     MK_EP, "c5", "b6", 0, 1, 0, NA},
    {"king, capturing pawn, taken pawn, rook on one rank", "8/8/8/KPp4r/8/8/8/7k w - c6 0 1",
     MK_EP, "b5", "c6", 0, 1, 0, NA},
    {"king, gap, capturing pawn, taken pawn, rook", "8/8/8/K2Pp2r/8/8/8/7k w - e6 0 1",
     MK_EP, "d5", "e6", 0, 1, 0, NA},
    {"Black: king, pawns and queen on the fourth rank", "7K/8/8/8/Q2Pp2k/8/8/8 b - d3 0 1",
     MK_EP, "e4", "d3", 0, 1, 0, NA},
    // A stored en passant is refused when a rook stands on the pawn's line
    // with its king, even with a piece between them.
    {"a knight shields the king on the rank", "8/8/8/KNpP3r/8/8/8/7k w - c6 0 1",
     MK_EP, "d5", "c6", 1, 1, 0, NA},
    {"rook on the capturing pawn's file, knight shields the king",
     "2r1k3/8/8/2Pp4/8/2N5/8/2K5 w - d6 0 1", MK_EP, "c5", "d6", 1, 1, 0, NA},

    // Castling, tested by is_move_valid; the other two accept it.
    {"O-O", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", MK_OO, nullptr, nullptr, 1, 1, 1, NA},
    {"O-O without the right", "4k3/8/8/8/8/8/8/4K2R w - - 0 1",
     MK_OO, nullptr, nullptr, NA, 0, NA, NA},
    {"O-O while in check", "4r1k1/8/8/8/8/8/8/4K2R w K - 0 1",
     MK_OO, nullptr, nullptr, NA, 0, NA, NA},
    {"O-O across a pawn's attack", "4k3/8/8/8/8/8/4p3/4K2R w K - 0 1",
     MK_OO, nullptr, nullptr, NA, 0, NA, NA},
    {"O-O onto a knight's attack", "4k3/8/8/8/8/7n/8/4K2R w K - 0 1",
     MK_OO, nullptr, nullptr, NA, 0, NA, NA},
    {"O-O next to the enemy king", "8/8/8/8/8/8/6k1/4K2R w K - 0 1",
     MK_OO, nullptr, nullptr, NA, 0, NA, NA},
    {"O-O through a piece", "4k3/8/8/8/8/8/8/4KB1R w K - 0 1",
     MK_OO, nullptr, nullptr, NA, 0, NA, NA},
    {"O-O-O with only b1 attacked", "1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1",
     MK_OOO, nullptr, nullptr, 1, 1, 1, NA},
    {"O-O-O with c1 attacked", "2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1",
     MK_OOO, nullptr, nullptr, NA, 0, NA, NA},
    {"O-O-O with d1 attacked", "3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1",
     MK_OOO, nullptr, nullptr, NA, 0, NA, NA},
    {"O-O-O with b1 occupied", "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1",
     MK_OOO, nullptr, nullptr, NA, 0, NA, NA},
    {"Black O-O with f8 attacked", "r3k2r/8/8/8/8/B7/8/4K3 b kq - 0 1",
     MK_OO, nullptr, nullptr, NA, 0, NA, NA},
    {"Black O-O-O beside it", "r3k2r/8/8/8/8/B7/8/4K3 b kq - 0 1",
     MK_OOO, nullptr, nullptr, 1, 1, 1, NA},
    {"Black O-O-O with b8 attacked", "r3k3/8/8/8/8/8/8/1R2K3 b q - 0 1",
     MK_OOO, nullptr, nullptr, NA, 1, NA, NA},

    // Stored moves that are no longer moves here.
    {"a stored move of the wrong colour", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     MK_PUSH | MV_BLACK, "e7", "e5", NA, 0, NA, NA},
    {"a White push carrying the Black bit", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     MK_PUSH | MV_BLACK, "e2", "e4", NA, 0, NA, NA},
    {"a knight move whose from-square holds a bishop", "4k3/8/8/8/8/8/8/1B2K3 w - - 0 1",
     MK_S, "b1", "c3", NA, 0, NA, NA},
    {"the same knight move with the knight there", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1",
     MK_S, "b1", "c3", NA, 1, NA, NA},
    {"a double push through a piece", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1",
     MK_PUSH, "e2", "e4", NA, 0, NA, NA},
    {"a double push onto a piece", "4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1",
     MK_PUSH, "e2", "e4", NA, 0, NA, NA},
    {"a single push beside it", "4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1",
     MK_PUSH, "e2", "e3", NA, 1, NA, NA},
    {"a double push from the third rank", "4k3/8/8/8/8/4P3/8/4K3 w - - 0 1",
     MK_PUSH, "e3", "e5", NA, 0, NA, NA},
    {"a slider move through a piece", "4k3/8/8/8/8/8/1P6/B3K3 w - - 0 1",
     MK_G, "a1", "c3", NA, 0, NA, NA},
    {"a capture of the wrong victim", "4k3/8/8/3b4/4P3/8/8/4K3 w - - 0 1",
     MK_PxS, "e4", "d5", NA, 0, NA, NA},
    {"the capture of the right victim", "4k3/8/8/3b4/4P3/8/8/4K3 w - - 0 1",
     MK_PxG, "e4", "d5", NA, 1, NA, NA},
    {"a capture of the own piece", "4k3/8/8/3B4/4P3/8/8/4K3 w - - 0 1",
     MK_PxG, "e4", "d5", NA, 0, NA, NA},
    {"a pawn capture backwards", "4k3/8/8/8/4P3/3b4/8/4K3 w - - 0 1",
     MK_PxG, "e4", "d3", NA, 0, NA, NA},
    {"a promotion onto a piece", "n3k3/P7/8/8/8/8/8/4K3 w - - 0 1",
     MK_PH, "a7", "a8", NA, 0, NA, NA},
    {"a capture-promotion", "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1",
     MK_PHxS, "a7", "b8", 1, 1, 1, NA},
    {"a capture-promotion of the wrong victim", "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1",
     MK_PWxG, "a7", "b8", NA, 0, NA, NA},
    {"a promotion without a pawn", "4k3/N7/8/8/8/8/8/4K3 w - - 0 1",
     MK_PS, "a7", "a8", NA, 0, NA, NA},

    // Stored king moves.
    {"the king steps onto a pawn's attack on the first rank",
     "4k3/8/8/8/8/8/3p4/5K2 w - - 0 1", MK_K, "f1", "e1", 1, 1, 0, NA},
    {"the king steps away from it", "4k3/8/8/8/8/8/3p4/5K2 w - - 0 1",
     MK_K, "f1", "g1", 1, 1, 1, NA},
    {"the king steps onto a rook's rank", "4k3/8/8/8/8/8/r7/5K2 w - - 0 1",
     MK_K, "f1", "f2", 1, 1, 0, NA},
    {"the king steps next to the enemy king", "8/8/8/8/8/8/3k4/5K2 w - - 0 1",
     MK_K, "f1", "e1", 1, 1, 0, NA},
    {"the king takes a defended pawn", "4k3/8/8/8/8/4b3/5p2/5K2 w - - 0 1",
     MK_KxP, "f1", "f2", 1, 1, 0, NA},

    // Evasions: rook check along the first rank.
    {"interposing", "4k3/8/8/8/1b6/1N3B2/3N4/r3K3 w - - 0 1",
     MK_G, "f3", "d1", NA, 1, NA, 1},
    {"taking the checker", "4k3/8/8/8/1b6/1N3B2/3N4/r3K3 w - - 0 1",
     MK_SxW, "b3", "a1", NA, 1, NA, 1},
    {"interposing a pinned knight", "4k3/8/8/8/1b6/1N3B2/3N4/r3K3 w - - 0 1",
     MK_S, "d2", "b1", NA, 1, NA, 0},
    {"a move that does not answer the check", "4k3/8/8/8/1b6/1N3B2/3N4/r3K3 w - - 0 1",
     MK_G, "f3", "e4", NA, 1, NA, 0},
    {"the king steps off the line", "4k3/8/8/8/1b6/1N3B2/3N4/r3K3 w - - 0 1",
     MK_K, "e1", "e2", NA, 1, NA, 1},
    {"the king steps back along the line", "4k3/8/8/8/1b6/1N3B2/3N4/r3K3 w - - 0 1",
     MK_K, "e1", "f1", NA, 1, NA, 0},
    {"the king steps toward the checker", "4k3/8/8/8/1b6/1N3B2/3N4/r3K3 w - - 0 1",
     MK_K, "e1", "d1", NA, 1, NA, 0},
    {"castling in check", "4k3/8/8/8/8/8/8/r3K2R w K - 0 1",
     MK_OO, nullptr, nullptr, NA, 0, NA, 0},
    // Double check by rook and knight.
    {"taking one of two checkers", "4k3/8/8/8/8/5n2/1B6/r3K3 w - - 0 1",
     MK_GxW, "b2", "a1", NA, 1, NA, 0},
    {"the king leaves both lines", "4k3/8/8/8/8/5n2/1B6/r3K3 w - - 0 1",
     MK_K, "e1", "f2", NA, 1, NA, 1},
    {"the king steps onto the knight's attack", "4k3/8/8/8/8/5n2/1B6/r3K3 w - - 0 1",
     MK_K, "e1", "d2", NA, 1, NA, 0},
    {"the king steps along the rook's line", "4k3/8/8/8/8/5n2/1B6/r3K3 w - - 0 1",
     MK_K, "e1", "f1", NA, 1, NA, 0},
    // Pawn check on a diagonal.
    {"en passant takes the checking pawn", "8/8/8/3pP3/4K3/8/8/7k w - d6 0 1",
     MK_EP, "e5", "d6", NA, 1, NA, 0},
    {"the king steps back along the pawn's diagonal", "8/8/8/3pP3/4K3/8/8/7k w - d6 0 1",
     MK_K, "e4", "f3", NA, 1, NA, 0},
    {"the king takes the checking pawn", "8/8/8/3pP3/4K3/8/8/7k w - d6 0 1",
     MK_KxP, "e4", "d5", NA, 1, NA, 1},
    {"the king steps aside", "8/8/8/3pP3/4K3/8/8/7k w - d6 0 1",
     MK_K, "e4", "f4", NA, 1, NA, 1},
};

// The fixture builds the shared tables before each test, since every predicate and generator below
// reads them.
class LegalityTest : public ::testing::Test {
protected:
    void SetUp() override { init_test_tables(); }
};

// For each row: set the FEN, recompute the check state for ply 1, build the move word, then run
// only the predicates the row asks for.
TEST_F(LegalityTest, CaseTable) {
    for (const legality_case& c : cases) {
        SCOPED_TRACE(c.what);
        SET_FEN(c.fen);
        // Recomputes the ply-1 check state of the position just set, before any predicate is asked
        // about it.
        check_info(1);
        // A kind carrying MV_BLACK is rebuilt as a Black word with only its kind bits, whoever is
        // to move; for example, "a White push carrying the Black bit" yields e2-e4 as a Black word
        // in a White-to-move position. Any other row is built for the side to move by stm_move.
        const uint32_t m = c.kind & MV_BLACK   // a word of the wrong colour, as given
                               ? make_move_word(c.kind & MV_KIND, sq(c.from), sq(c.to), BLK)
                               : stm_move(c.kind, c.from, c.to);
        // Each check is guarded by NA and tagged with the predicate's name, so a failure points at
        // one row and one function.
        if (c.legal != NA) {
            EXPECT_EQ(is_move_legal(m), c.legal) << "is_move_legal";
        }
        if (c.valid != NA) {
            EXPECT_EQ(is_move_valid(m, pos), c.valid) << "is_move_valid";
        }
        if (c.stored != NA) {
            EXPECT_EQ(is_stored_move_legal(m), c.stored) << "is_stored_move_legal";
        }
        if (c.evasion != NA) {
            EXPECT_EQ(is_evasion_legal(m), c.evasion) << "is_evasion_legal";
        }
    }
}

// The null move is checked by each predicate in three states: an ordinary position, right after a
// null move (F_null set), and while in check.
TEST_F(LegalityTest, NullMove) {
    const uint32_t null_w = MV_NULL_W;
    SET_FEN("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    check_info(1);
    EXPECT_EQ(is_move_legal(null_w), 1);
    EXPECT_EQ(is_move_valid(null_w, pos), 1);
    EXPECT_EQ(is_stored_move_legal(null_w), 1);

    // Right after a null move.
    pos.flags |= F_null;
    // With F_null set, a second null move in a row is refused by all three predicates.
    EXPECT_EQ(is_move_legal(null_w), 0);
    EXPECT_EQ(is_move_valid(null_w, pos), 0);
    EXPECT_EQ(is_stored_move_legal(null_w), 0);

    // In check: only is_move_valid lets it through, as it tests F_null alone.
    SET_FEN("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    check_info(1);
    EXPECT_EQ(is_move_legal(null_w), 0);
    EXPECT_EQ(is_move_valid(null_w, pos), 1);
    EXPECT_EQ(is_stored_move_legal(null_w), 0);
    EXPECT_EQ(is_evasion_legal(null_w), 0);

    // The null move made on the board.
    SET_FEN("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // Plays White's null move on the board through its make function, then asks whether Black may
    // answer with a null move at once; both predicates refuse.
    make_tab[MK_NULL](null_w);
    check_info(1);
    EXPECT_EQ(is_move_legal(MV_NULL_B), 0);
    EXPECT_EQ(is_move_valid(MV_NULL_B, pos), 0);
}

// The castling flags remember a rook that has moved, even when it is back.
TEST_F(LegalityTest, CastlingAfterTheRookCameBack) {
    // With the K right and a clear f1 and g1, short castling is accepted before any move is made.
    SET_FEN("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    check_info(1);
    EXPECT_EQ(is_move_valid(MV_W_OO, pos), 1);
    // The rook goes h1-h2 and back while Black's king steps out and back, so the pieces return to
    // the starting squares but the right has been lost.
    const uint32_t moves[] = {
        make_move_word(MK_W, SQ_H1, SQ_H2, WHT), make_move_word(MK_K, SQ_E8, SQ_D8, BLK),
        make_move_word(MK_W, SQ_H2, SQ_H1, WHT), make_move_word(MK_K, SQ_D8, SQ_E8, BLK)};
    // Each word is made through the function indexed by its kind bits.
    for (uint32_t m : moves) make_tab[m & MV_KIND](m);
    // Confirms the board matches the start: the White rook set holds h1 alone and the king is on
    // e1, so only the castling state differs.
    ASSERT_EQ(pos.brdW[WHT], sqbit[SQ_H1]);
    ASSERT_EQ(pos.ksq[WHT], SQ_E1);
    check_info(1);
    EXPECT_EQ(is_move_valid(MV_W_OO, pos), 0);
}

// The en-passant move is stored from the double step that allowed it; after
// any other last move the same word is refused.
TEST_F(LegalityTest, EnPassantNeedsTheDoubleStepJustPlayed) {
    // Black's d-pawn double-steps d7-d5 on the board, so e5xd6 en passant becomes valid; the same
    // capture toward f6, where no pawn moved, is refused.
    SET_FEN("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    const uint32_t ep = make_move_word(MK_EP, SQ_E5, SQ_D6, WHT);
    make_tab[MK_PUSH](make_move_word(MK_PUSH, SQ_D7, SQ_D5, BLK));
    check_info(1);
    EXPECT_EQ(is_move_valid(ep, pos), 1);
    EXPECT_EQ(is_move_valid(make_move_word(MK_EP, SQ_E5, SQ_F6, WHT), pos), 0);

    // A single step d6-d5 reaches the same square, but without a double step the same en passant
    // word is refused.
    SET_FEN("4k3/8/3p4/4P3/8/8/8/4K3 b - - 0 1");
    make_tab[MK_PUSH](make_move_word(MK_PUSH, SQ_D6, SQ_D5, BLK));
    check_info(1);
    EXPECT_EQ(is_move_valid(ep, pos), 0);
}

// Generated moves of the side to move accepted by is_move_legal.
int count_legal_moves() {
    // The return value of prepare_ply, which walk treats as "in check", is ignored here, so this
    // helper is used only on positions out of check.
    prepare_ply();
    gen_captures(1, 0);
    gen_quiets();
    int n = 0;
    // Captures (with under-promotions) and quiet moves of the current ply are counted, each one
    // that is_move_legal accepts adding 1.
    for (uint32_t m : all_moves(pos.movlist[pos.ply])) n += is_move_legal(m);
    return n;
}

// The en passant capture would expose the king along its rank in each position, so the expected
// counts exclude it.
TEST_F(LegalityTest, EnPassantAlongTheKingsRankIsNotPlayed) {
    const struct {
        const char* fen;
        int moves;
    } positions[] = {
        {"8/8/8/KpP4r/8/8/8/7k w - b6 0 1", 5},
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 4},
        {"8/8/8/K2Pp2r/8/8/8/7k w - e6 0 1", 6},
    };
    for (const auto& p : positions) {
        SCOPED_TRACE(p.fen);
        SET_FEN(p.fen);
        EXPECT_EQ(count_legal_moves(), p.moves);
    }
}

}  // namespace

namespace {

// Walks the tree of generated moves; at every node out of check compares
// is_move_legal with making the move and looking at the own king, and checks
// that the stored-move tests take every generated move for a move and never
// accept an illegal one. Returns the number of moves compared.
int64_t walk(int depth, int* mismatches) {
    // The ply is saved before making moves: make changes pos.ply, and this node's list must be
    // read while deeper calls fill their own lists.
    const int ply = pos.ply;
    // A nonzero result from prepare_ply means the side to move is in check; such nodes compare
    // nothing and return 0.
    if (prepare_ply()) return 0;   // evasions come from their own generator
    gen_captures(1, 0);
    gen_quiets();

    int64_t compared = 0;
    for (const uint32_t m : all_moves(pos.movlist[ply])) {
        // The mover is saved before make, because make hands the move to the other side and
        // pos.stm changes.
        const int mover = pos.stm;
        const int legal = is_move_legal(m);
        const int valid = is_move_valid(m, pos);
        const int stored = is_stored_move_legal(m);
        make_tab[m & MV_KIND](m);
        // After make, the side to move is the opponent; the move is legal exactly when that side
        // does not attack the mover's king square.
        const int really = attacks_square(pos.stm, pos.ksq[mover]) ? 0 : 1;
        // A mismatch is counted when is_move_legal disagrees with the board, when is_move_valid
        // refuses any generated move, or when is_stored_move_legal accepts an illegal one;
        // refusing a legal move is allowed for the stored test.
        if (legal != really || valid != 1 || (stored && !really)) {
            ++*mismatches;
            ADD_FAILURE() << "move 0x" << std::hex << (m & MV_IDENT) << std::dec << " at ply " << ply
                          << ": is_move_legal " << legal << ", is_move_valid " << valid
                          << ", is_stored_move_legal " << stored << ", legal " << really;
        }
        ++compared;
        // Only legal moves are searched deeper, and deepening stops once five mismatches are
        // found, to keep failure output short.
        if (really && depth > 1 && *mismatches < 5) compared += walk(depth - 1, mismatches);
        // Unmake restores the position; check_info(1) then refreshes the check state the
        // predicates read, since the recursive call left it set for a deeper position, before the
        // next sibling is tested.
        unmake_tab[m & MV_KIND]();
        check_info(1);
    }
    return compared;
}

}  // namespace

// The walk goes to depth 2 when VARNOTH_SANITIZED is defined and to depth 3 otherwise.
TEST_F(LegalityTest, AgreesWithMakingTheMove) {
#ifdef VARNOTH_SANITIZED
    const int depth = 2;
#else
    const int depth = 3;
#endif
    // The first positions are widely used move-generation test positions; the last four are en
    // passant cases from the table above, where the capture would expose the king.
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "8/8/8/KpP4r/8/8/8/7k w - b6 0 1",
        "7K/8/8/8/Q2Pp2k/8/8/8 b - d3 0 1",
        "4k3/5b2/8/3pP3/8/1K6/8/8 w - d6 0 1",
        "4r1k1/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        SET_FEN(fen);
        int mismatches = 0;
        // Every position must yield at least one compared move, so a walk that stops at the root
        // because it is in check fails the test.
        EXPECT_GT(walk(depth, &mismatches), 0);
        // Each make was matched by an unmake, so the walk must return to the root ply.
        EXPECT_EQ(pos.ply, 1);
    }
}

}  // namespace test_legality
