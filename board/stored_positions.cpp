/*
 * Fills a fixed table of stored positions from FEN placement texts at start-up, and builds the
 * searched position `pos` from one of them. init_positions walks stored_sources once, guarded by
 * positions_ready, and turns each placement into a 64-letter board through stored_letter, which
 * renames FEN piece letters into the board's own letters. set_position reads those letters back
 * into side and piece class, ORs each piece into the matching board of a freshly cleared `pos`,
 * and then derives everything else with rebuild_board_state before setting ply, side, check word,
 * last move and flags.
 */
#include "board/stored_positions.h"

#include <cstring>

#include "board/position.h"
#include "board/tables.h"

// Static storage, so every slot absent from stored_sources stays all zero: its board holds NUL
// characters, which set_position reads as empty squares, with side 0.
stored_pos stored_positions[NUM_STORED_POS];
// Nonzero once init_positions has filled the table; a later call then returns -1 without touching
// any slot.
int32_t positions_ready;

namespace {

// One entry of the built-in list; slot is its index into stored_positions and has to lie within
// 0..65.
struct stored_source {
    int slot;
    const char* fen;       // placement and side to move
    uint32_t flags;
    uint32_t last_move;
};

// Slot 27 is the start position, 26 the FEN slot's initial content; slots 0,
// 14 to 25 and 28 to 30 stay empty. The four last-move words keep their high
// bits as given.
const stored_source stored_sources[] = {
    {1, "8/rr3pk1/8/R7/5N1P/8/5K2/8 w", 0, 0},
    {2, "r4rk1/pp3pp1/7p/8/1q4b1/4PN2/2Q1BPPP/3RK2R w", 0, 0},
    {3, "r7/1kp2Q2/1p1b4/pqnNp3/4P3/2R3PP/1P2bPK1/2R5 w", 0x1FE, 0},
    {4, "1nr5/2rbkppp/p3p3/Np6/2PRPP2/8/PKP1B1PP/3R4 b", 0, 0},
    {5, "3br3/5k1p/1p6/p1pP1p2/2P5/1R2B2P/P4PK1/8 w", 0x1FE, 0xFFF43578},
    {6, "4r2k/3r3p/p2q1p2/np2p1pP/4P1Q1/1PPpB1P1/P2R1P1K/3R4 w", 0x11FE, 0xFFFCB2A3},
    {7, "r3k2r/1b2qp1p/p5p1/2n3P1/1p2p1Q1/6NB/PPP4P/1K1R3R b", 0x20A, 0xFFF39EBB},
    {8, "1r2r1k1/p1P2ppp/7q/2n1p3/4B3/P1PQP1P1/1R3P1P/1R4K1 b", 0x11FE, 0xFFF8A445},
    {9, "q4rk1/1p2p1pp/1rn1Pp2/1p6/3P1N2/2P1R3/6PP/1Q2R1K1 w", 0x1FE, 0},
    {10, "r2r2k1/pb3ppp/1p1bp3/7q/3n2nP/PP1B2P1/1B1N1P2/RQ2NRK1 b", 0x1FE, 0},
    {11, "r2r1k2/pb3ppB/1p1bp3/8/3n2nq/PP4P1/1B1N1P2/RQ2NRK1 w", 0x1FE, 0},
    {12, "1rr4k/6pp/6p1/2n1P3/1B1p4/P2q1P2/1PR2Q1P/1K4R1 b", 0x1FE, 0},
    {13, "1r2r1k1/ppqb3p/2p1p1pQ/P1PpN1P1/1RPPpP2/4P3/7P/1R4K1 w", 0x1FE, 0},
    {26, "r4rk1/pp3ppp/1q3n2/n1b3B1/6b1/2N1PN2/PPQ1BPPP/3RK2R b", 0, 0},
    {27, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 0, 0},
    {31, "r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w", 0, 0},
    {32, "1k1r3r/pp2qpp1/3b1n1p/3pNQ2/2pP1P2/2N1P3/PP4PP/1K1RR3 b", 0, 0},
    {33, "r6k/pp4p1/2p1b3/3pP3/7q/P2B3r/1PP2Q1P/2K1R1R1 w", 0, 0},
    {34, "1nr5/2rbkppp/p3p3/Np6/2PRPP2/8/PKP1B1PP/3R4 b", 0, 0},
    {35, "2r2rk1/1p1bq3/p3p2p/3pPpp1/1P1Q4/P7/2P2PPP/2R1RBK1 b", 0, 0},
    {36, "3r1bk1/p4ppp/Qp2p3/8/1P1B4/Pq2P1P1/2r2P1P/R3R1K1 b", 0, 0},
    {37, "r1b2r1k/pp2q1pp/2p2p2/2p1n2N/4P3/1PNP2QP/1PP2RP1/5RK1 w", 0, 0},
    {38, "r2qrnk1/pp3ppb/3b1n1p/1Pp1p3/2P1P2N/P5P1/1B1NQPBP/R4RK1 w", 0, 0},
    {39, "5nk1/Q4bpp/5p2/8/P1n1PN2/q4P2/6PP/1R4K1 w", 0, 0},
    {40, "r3k2r/3bbp1p/p1nppp2/5P2/1p1NP3/5NP1/PPPK3P/3R1B1R b", 0, 0},
    {41, "bn6/1q4n1/1p1p1kp1/2pPp1pp/1PP1P1P1/3N1P1P/4B1K1/2Q2N2 w", 0, 0},
    {42, "3r2k1/pp2npp1/2rqp2p/8/3PQ3/1BR3P1/PP3P1P/3R2K1 b", 0, 0},
    {43, "1r2r1k1/4ppbp/B5p1/3P4/pp1qPB2/2n2Q1P/P4PP1/4RRK1 b", 0, 0},
    {44, "r2qkb1r/1b3ppp/p3pn2/1p6/1n1P4/1BN2N2/PP2QPPP/R1BR2K1 w", 0, 0},
    {45, "1r4k1/1q2bp2/3p2p1/2pP4/p1N4R/2P2QP1/1P3PK1/8 w", 0, 0},
    {46, "rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w", 0, 0},
    {47, "4r1k1/3b1p2/5qp1/1BPpn2p/7n/r3P1N1/2Q1RPPP/1R3NK1 b", 0, 0},
    {48, "2k2b1r/1pq3p1/2p1pp2/p1n1PnNp/2P2B2/2N4P/PP2QPP1/3R2K1 w", 0, 0},
    {49, "2r2r2/3qbpkp/p3n1p1/2ppP3/6Q1/1P1B3R/PBP3PP/5R1K w", 0, 0},
    {50, "2r1k2r/2pn1pp1/1p3n1p/p3PP2/4q2B/P1P5/2Q1N1PP/R4RK1 w", 0, 0},
    {51, "2rr2k1/1b3ppp/pb2p3/1p2P3/1P2BPnq/P1N3P1/1B2Q2P/R4R1K b", 0, 0},
    {52, "2b1r1k1/r4ppp/p7/2pNP3/4Q3/q6P/2P2PP1/3RR1K1 w", 0, 0},
    {53, "6k1/5p2/3P2p1/7n/3QPP2/7q/r2N3P/6RK b", 0, 0},
    {54, "rq2rbk1/6p1/p2p2Pp/1p1Rn3/4PB2/6Q1/PPP1B3/2K3R1 w", 0, 0},
    {55, "rnbq2k1/p1r2p1p/1p1p1Pp1/1BpPn1N1/P7/2P5/6PP/R1B1QRK1 w", 0, 0},
    {56, "r2qrb1k/1p1b2p1/p2ppn1p/8/3NP3/1BN5/PPP3QP/1K3RR1 w", 0, 0},
    {57, "8/1p3pp1/7p/5P1P/2k3P1/8/2K2P2/8 w", 0, 0},
    {58, "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w", 0, 0},
    {59, "8/3p4/p1bk3p/Pp6/1Kp1PpPp/2P2P1P/2P5/5B2 b", 0, 0},
    {60, "5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b", 0, 0},
    {61, "6k1/6p1/7p/P1N5/1r6/7P/1b3PP1/3bR1K1 w", 0, 0},
    {62, "8/3b4/5k2/2pPnp2/1pP4N/pP1B2P1/P3K3/8 b", 0, 0},
    {63, "6k1/4pp1p/3p2p1/P1pPb3/R7/1r2P1PP/3B1P2/6K1 w", 0, 0},
    {64, "2k5/p7/Pp1p1b2/1P1P1p2/2P2P1p/3K3P/5B2/8 w", 0, 0},
    {65, "8/5Bp1/4P3/6pP/1b1k1P2/5K2/8/8 w", 0, 0},
};

// The stored letter of a FEN piece letter, or 0 when it names no piece.
char stored_letter(char c) {
    // Keeps the side in the letter case and renames the pieces: Q to H, R to W, B to G, N to S,
    // while K and P stay. For example 'n' becomes 's' and 'Q' becomes 'H'.
    switch (c) {
        case 'K': return 'K';
        case 'Q': return 'H';
        case 'R': return 'W';
        case 'B': return 'G';
        case 'N': return 'S';
        case 'P': return 'P';
        case 'k': return 'k';
        case 'q': return 'h';
        case 'r': return 'w';
        case 'b': return 'g';
        case 'n': return 's';
        case 'p': return 'p';
        // Digits also land here, so the caller tests for '1'..'8' before calling.
        default: return 0;
    }
}

}  // namespace

const char* fen_placement_to_board(const char* text, char* board) {
    // sq runs over the whole board in text order, so the first rank read fills squares 0..7
    // (a8..h8).
    int sq = 0;         // next square to fill
    int in_rank = 0;    // squares filled since the last "/"
    const char* p = text;
    for (;; ++p) {
        const char c = *p;
        // The blank ends the placement; the caller finds the side-to-move letter right after the
        // returned pointer.
        if (c == ' ') return p;
        // A slash only restarts the per-rank count; sq keeps running and is not moved to a rank
        // boundary.
        if (c == '/') {
            in_rank = 0;
            continue;
        }
        int n;
        char fill;
        // A digit n writes n blanks, for example '3' fills three squares; '0' and '9' fall through
        // to stored_letter and are rejected.
        if (c >= '1' && c <= '8') {
            n = c - '0';
            fill = ' ';
        } else if ((fill = stored_letter(c)) != 0) {
            n = 1;
        } else {
            // The NUL at the end of a text without a blank lands here as well, so a placement must
            // be followed by a blank to be accepted.
            return nullptr;  // end of text or an unknown character
        }
        // Nothing may be written past the board: a rank of more than eight
        // squares or a placement of more than 64 is rejected.
        if (in_rank + n > 8 || sq + n > 64) return nullptr;
        // Trace of "8/rr3pk1": '8' blanks 0..7, then 'w' at 8 and 9, blanks at 10..12, 'p' at 13,
        // 'k' at 14 and a blank at 15.
        for (int i = 0; i < n; ++i) board[sq++] = fill;
        in_rank += n;
    }
}

int init_positions() {
    // The table is filled at most once; the sources are never read again.
    if (positions_ready) return -1;
    for (const stored_source& s : stored_sources) {
        // Each source overwrites only its own slot; slots not listed keep their zero content.
        stored_pos& rec = stored_positions[s.slot];
        // Zeroing the whole record first leaves castling_explicit at 0 and board[64] as the
        // terminating NUL, since the following memset covers only the 64 squares.
        std::memset(&rec, 0, sizeof(rec));
        std::memset(rec.board, ' ', 64);
        // A rejected placement returns nullptr but keeps whatever squares were written before the
        // rejection.
        const char* blank = fen_placement_to_board(s.fen, rec.board);
        // The character after the blank gives the side: 'b' gives BLK, anything else, including a
        // rejected placement, gives WHT.
        rec.side = (blank && blank[1] == 'b') ? BLK : WHT;
        // Move word and flags are copied as listed; the flags are not derived from the board here.
        rec.last_move = s.last_move;
        rec.check_word = 0;
        rec.flags = s.flags;
    }
    positions_ready = 1;
    return 0;
}

const stored_pos* stored_position(int n) {
    // Negative or too large slot numbers give nullptr rather than an out-of-range index.
    if (n < 0 || n >= NUM_STORED_POS) return nullptr;
    return &stored_positions[n];
}

void set_position(const stored_pos& rec) {
    // Clearing first lets the loop only OR bits into the piece boards and leaves every other field
    // zero until set below.
    clear_position(pos);
    for (int sq = 0; sq < 64; ++sq) {
        // These twelve letters are exactly the ones stored_letter produces; blanks, NULs and any
        // other character leave the square empty.
        const char c = rec.board[sq];
        int side, cls;
        switch (c) {
            case 'P': side = WHT; cls = PAWN; break;
            case 'S': side = WHT; cls = KNIGHT; break;
            case 'G': side = WHT; cls = BISHOP; break;
            case 'W': side = WHT; cls = ROOK; break;
            case 'H': side = WHT; cls = QUEEN; break;
            case 'K': side = WHT; cls = KING; break;
            case 'p': side = BLK; cls = PAWN; break;
            case 's': side = BLK; cls = KNIGHT; break;
            case 'g': side = BLK; cls = BISHOP; break;
            case 'w': side = BLK; cls = ROOK; break;
            case 'h': side = BLK; cls = QUEEN; break;
            case 'k': side = BLK; cls = KING; break;
            default: continue;  // anything else is an empty square
        }
        // class_boards picks the [WHT, BLK] pair of the class in the position's own board order;
        // indexing it by side sets that side's bit.
        class_boards(pos, cls)[side] |= sqbit[sq];
        // With two kings of a side the later square wins; with none, ksq keeps the 0 that
        // clear_position left.
        if (cls == KING) pos.ksq[side] = sq;
    }
    // Runs only after every piece board is set, since occupancy, rotated boards, keys and material
    // are all computed from those boards.
    rebuild_board_state(pos);
    pos.ply = 1;
    // Side to move and root side start equal; ply 1 marks the root.
    pos.stm = pos.root_stm = rec.side;
    // The root's check word and the move that led to it come from the record and go into slot 0 of
    // their arrays.
    pos.incheck[0] = rec.check_word;
    pos.crntmv[0] = rec.last_move;
    pos.flags = rec.flags;
}
