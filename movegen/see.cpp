// Static exchange evaluation.
//
// The exchange is played out on attacker sets held in local bitboards: the
// side to capture takes with its least valuable attacker (within a class the
// one on the highest square), sliders hidden behind a capturer join as it
// leaves, and each side is free to stop. The result is always from White's
// side.
//
// The balances are kept from the mover's side, so that one code path serves
// both colours, and the list of balances is never stored: each side's best
// stopping point is followed as the entries come (see the resolution below).

#include "movegen/see.h"

#include <climits>

#include "board/bitops.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"

uint32_t see_calls;

namespace {

constexpr int PINNED_MOVER = 3600;

// The lines along which a piece of each class, leaving its square, can
// uncover a slider behind it (line_kind bits): pawns and bishops the
// diagonals, rooks the rank and file, queens all four; knights and kings
// none. A pawn that only pushes also looks along its file (and rank).
constexpr uint8_t DIAGONALS = LINE_DIAG_L | LINE_DIAG_R;
constexpr uint8_t STRAIGHTS = LINE_RANK | LINE_FILE;
constexpr uint8_t xray_lines[6] = {DIAGONALS, 0, DIAGONALS, STRAIGHTS, DIAGONALS | STRAIGHTS, 0};

// The exchange's state: one set of the pieces of both sides that bear on
// the destination, each piece's side and class read from the piece boards
// when it is its turn.
struct exchange {
    uint64_t attackers;   // pieces still to capture, both sides
    uint64_t hidden;      // squares not yet counted as attackers
    uint64_t straight;    // rooks and queens of both sides
    uint64_t diagonal;    // bishops and queens of both sides
    // A piece of the mover's side on the move's from-square that is not of
    // the mover's class (only a made-up move, such as the threat test's,
    // has one): it still captures, but its side counts as out of attackers
    // when it is the last one left. 0 for every move a generator gives.
    uint64_t stray;
};

// The piece boards of each class, for the mover.
constexpr uint64_t (position::*class_board[6])[2] = {
    &position::brdP, &position::brdS, &position::brdG,
    &position::brdW, &position::brdH, &position::brdK};

// A piece that may uncover along `lines` has just left `s`: the slider
// behind it on the line toward `to`, if any and not yet counted, joins the
// attackers. Only the first piece beyond s on that line can be one; square
// numbers run one way along a line, so it is the lowest occupied square
// beyond s when s is above `to` and the highest when s is below.
inline __attribute__((always_inline)) void add_xray(exchange& ex, int to, int s, unsigned lines) {
    if (!lines) return;
    const unsigned lk = line_kind[to][s];
    if (!(lk & lines)) return;
    const uint64_t beyond = line_beyond[to][s];
    // Mostly no slider of the line's kind stands anywhere beyond s: then no
    // square needs to be scanned.
    const uint64_t sliders = beyond & ((lk & STRAIGHTS) ? ex.straight : ex.diagonal);
    if (!sliders) return;
    const uint64_t ray = beyond & pos.brd;
    const uint64_t first = s > to ? ray & (0 - ray) : sqbit[highest_sq(ray)];
    const uint64_t found = first & sliders & ex.hidden;
    ex.hidden &= ~found;
    ex.attackers |= found;
}

// Has `side` an attacker left that counts (see exchange::stray)?
inline bool has_attackers(const exchange& ex, int side) {
    return (ex.attackers & pos.brdBC[side] & ~ex.stray) != 0;
}

// Takes `side`'s next capturer off the attackers: the least valuable,
// within a class the one on the highest square. Only the side to move has
// pins on record; its pinned pieces capture only along their pin line,
// beyond themselves, and are passed over otherwise. Returns the class, or
// -1 when the side has no capturer left.
inline __attribute__((always_inline)) int next_capturer(exchange& ex, int side, int to, int king,
                                                        uint64_t pinned, int& sq) {
    for (;;) {
        if (!has_attackers(ex, side)) return -1;
        const uint64_t mine = ex.attackers & pos.brdBC[side];
        uint64_t b;
        int cls;
        if ((b = mine & pos.brdP[side]))
            cls = PAWN;
        else if ((b = mine & pos.brdS[side]))
            cls = KNIGHT;
        else if ((b = mine & pos.brdG[side]))
            cls = BISHOP;
        else if ((b = mine & pos.brdW[side]))
            cls = ROOK;
        else if ((b = mine & pos.brdH[side]))
            cls = QUEEN;
        else
            b = mine, cls = KING;
        sq = highest_sq(b);
        ex.attackers ^= uint64_t{1} << sq;
        if (__builtin_expect(((pinned >> sq) & 1) != 0, 0) &&
            (line_seg[to][sq] & ~line_seg[to][king]))
            continue;
        return cls;
    }
}

// The two best stopping points of the list so far, from the mover's side.
struct stops {
    int low;          // the first lowest odd entry (entry 1 to start with)
    int high;         // the first highest even entry
    bool low_later;   // low stands at a later index than high
    void odd(int v) {
        if (v < low) low = v, low_later = true;
    }
    void even(int v) {
        if (v > high) high = v, low_later = false;
    }
};

}  // namespace

int see(uint32_t move) {
    ++see_calls;

    const int kind = static_cast<int>(move & MV_KIND);
    const int from = static_cast<int>(mv_from(move));
    const int to = static_cast<int>(mv_to(move));
    const int stm = pos.stm;
    const int opp = stm ^ 1;
    const int king = pos.ksq[stm];
    const uint64_t pinned = pos.bindbrd[pos.ply];

    // A pinned piece that does not stay on the far side of itself on its pin
    // line is priced as a loss too large for any search to play, even when
    // it moves toward its own king.
    if ((pinned & sqbit[from]) && (line_seg[to][from] & ~line_seg[to][king]))
        return stm == WHT ? -PINNED_MOVER : PINNED_MOVER;

    // What the move itself wins. A plain promotion carries the capture bit
    // but takes nothing.
    int gain = 0;
    if (move & MV_CAPT) {
        const int victim = victim_class[kind];
        if (victim <= QUEEN) gain = piece_value[victim];
    }

    // King moves and castling are never answered: a king only goes where it
    // is not attacked. (The null move and the empty kinds have no mover.)
    const int mover = kind_class[kind];
    if (mover >= KING) return stm == WHT ? gain : -gain;

    exchange ex;
    const uint64_t straight_lines = rank_attacks(to, pos.brd) | file_attacks(to, pos.brd90l);
    const uint64_t diagonal_lines = diag45r_attacks(to, pos.brd45r) | diag45l_attacks(to, pos.brd45l);
    const uint64_t queens = pos.brdH[WHT] | pos.brdH[BLK];
    ex.straight = pos.brdW[WHT] | pos.brdW[BLK] | queens;
    ex.diagonal = pos.brdG[WHT] | pos.brdG[BLK] | queens;
    ex.attackers = (pos.brdP[WHT] & pawn_atk_b2[to]) | (pos.brdP[BLK] & pawn_atk_w2[to]) |
                   ((pos.brdS[WHT] | pos.brdS[BLK]) & knight_atk[to]) |
                   (ex.diagonal & diagonal_lines) | (ex.straight & straight_lines) |
                   ((pos.brdK[WHT] | pos.brdK[BLK]) & king_atk[to]);
    ex.hidden = ~ex.attackers;

    // The mover now stands on the destination; what it leaves behind may
    // uncover a slider. A pawn that only pushes may uncover one on its file.
    const uint64_t from_bit = sqbit[from] & ex.attackers & pos.brdBC[stm];
    if ((pos.*class_board[mover])[stm] & from_bit)
        ex.attackers &= ~from_bit;
    ex.stray = ex.attackers & from_bit;
    unsigned lines = xray_lines[mover];
    if (mover == PAWN && victim_class[kind] > QUEEN) lines |= STRAIGHTS;
    add_xray(ex, to, from, lines);

    // The balances form a list: entry 1 after the move, entry k after k
    // captures, the mover's opponent capturing into the even entries. Each
    // side may stop: the opponent after any of the mover's captures (odd
    // entries), the mover after any reply (even entries). The first lowest
    // odd entry and the first highest even entry are the two best stopping
    // points, and the earlier of them decides: the one not improved last.
    // The last entry also stands at the next index, of the other parity.
    stops st{gain, INT_MIN, true};
    int at_risk = piece_value[mover];
    int sq = 0;
    for (;;) {
        int cls = next_capturer(ex, opp, to, king, pinned, sq);
        if (cls < 0) {
            st.even(gain);
            break;
        }
        // A king takes only when nothing can take it back.
        if (cls == KING) {
            if (has_attackers(ex, stm)) {
                st.even(gain);
            } else {
                gain -= at_risk;
                st.even(gain);
                st.odd(gain);
            }
            break;
        }
        gain -= at_risk;
        at_risk = piece_value[cls];
        add_xray(ex, to, sq, xray_lines[cls]);
        st.even(gain);

        cls = next_capturer(ex, stm, to, king, pinned, sq);
        if (cls < 0) {
            st.odd(gain);
            break;
        }
        if (cls == KING) {
            if (has_attackers(ex, opp)) {
                st.odd(gain);
            } else {
                gain += at_risk;
                st.odd(gain);
                st.even(gain);
            }
            break;
        }
        gain += at_risk;
        at_risk = piece_value[cls];
        add_xray(ex, to, sq, xray_lines[cls]);
        st.odd(gain);
    }
    const int result = st.low_later ? st.high : st.low;
    return stm == WHT ? result : -result;
}
