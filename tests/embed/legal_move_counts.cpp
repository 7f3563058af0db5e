// Counts the legal moves of a few public positions through the engine's
// core library, the way a program outside the engine would: build the
// tables, parse a FEN text (before any position was ever loaded), load it,
// ask for the legal moves. Prints one line per position; exits with 1 when
// a count is wrong.

#include <cstdio>

#include "board/fen.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "eval/eval_tables.h"
#include "game/root_setup.h"
#include "movegen/legal_moves.h"

int main() {
    init_tables();
    init_eval_tables();
    const struct {
        const char* fen;
        int moves;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 44},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 46},
    };
    int wrong = 0;
    for (const auto& c : cases) {
        int moves = -1;
        if (fen2pos(c.fen) == 0 && load_position(POS_FEN) == 1) moves = gen_legal_moves(0);
        std::printf("%-75s %3d legal moves%s\n", c.fen, moves, moves == c.moves ? "" : " (wrong)");
        if (moves != c.moves) ++wrong;
    }
    return wrong == 0 ? 0 : 1;
}
