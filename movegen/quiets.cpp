#include "movegen/quiets.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "board/bitops.h"
#include "board/move.h"
#include "board/position.h"
#include "board/tables.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/move_sort.h"
#include "movegen/see.h"
#include "movegen/history_bank.h"

namespace {

constexpr uint64_t FILE_A_BITS = 0x0101010101010101ull;
constexpr uint64_t FILE_H_BITS = 0x8080808080808080ull;

constexpr uint64_t bit_of(int sq) { return 1ull << sq; }

// What castling asks of each side: the flags that rule it out, and per wing
// the rook's flag and corner, the squares that must be empty, and those the
// king crosses or reaches, which must not be attacked.
struct castle_rules {
    uint32_t king_moved_or_castled;
    uint32_t k_rook_moved, q_rook_moved;
    uint64_t k_rook, q_rook;
    uint64_t k_empty, q_empty;
    uint64_t k_safe, q_safe;
    uint32_t oo, ooo;
};

constexpr castle_rules castling_by_side[2] = {
    {F_Ke1 | W_00 | W_000, F_Wh1, F_Wa1, bit_of(SQ_H1), bit_of(SQ_A1),
     bit_of(SQ_F1) | bit_of(SQ_G1), bit_of(SQ_B1) | bit_of(SQ_C1) | bit_of(SQ_D1),
     bit_of(SQ_F1) | bit_of(SQ_G1), bit_of(SQ_C1) | bit_of(SQ_D1), MV_W_OO, MV_W_OOO},
    {F_Ke8 | B_00 | B_000, F_Wh8, F_Wa8, bit_of(SQ_H8), bit_of(SQ_A8),
     bit_of(SQ_F8) | bit_of(SQ_G8), bit_of(SQ_B8) | bit_of(SQ_C8) | bit_of(SQ_D8),
     bit_of(SQ_F8) | bit_of(SQ_G8), bit_of(SQ_C8) | bit_of(SQ_D8), MV_B_OO, MV_B_OOO},
};

// Castling goes into the quiet list with its fixed score byte.
static_assert((MV_W_OO >> MV_SCORE_SHIFT) < QUIET_SCORES && (MV_B_OO >> MV_SCORE_SHIFT) < QUIET_SCORES &&
                  (MV_W_OOO >> MV_SCORE_SHIFT) < QUIET_SCORES &&
                  (MV_B_OOO >> MV_SCORE_SHIFT) < QUIET_SCORES,
              "castling scores fit the quiet score range");

// The side's open castling words, king side first; returns how many.
int castling_words(int side, uint32_t flags, uint64_t enemy_attacks, uint32_t words[2]) {
    const castle_rules& c = castling_by_side[side];
    if (flags & c.king_moved_or_castled) return 0;
    const uint64_t rooks = pos.brdW[side];
    int n = 0;
    if (!(flags & c.k_rook_moved) && !(pos.brd & c.k_empty) && (rooks & c.k_rook) &&
        !(enemy_attacks & c.k_safe))
        words[n++] = c.oo;
    // b1 (b8) only has to be empty.
    if (!(flags & c.q_rook_moved) && !(pos.brd & c.q_empty) && (rooks & c.q_rook) &&
        !(enemy_attacks & c.q_safe))
        words[n++] = c.ooo;
    return n;
}

}  // namespace

void add_castling(movlist_t* list, int side, uint32_t flags, uint64_t enemy_attacks,
                  uint32_t key) {
    uint32_t words[2];
    const int n = castling_words(side, flags, enemy_attacks, words);
    for (int i = 0; i < n; ++i) append_move(list->NCP, list->ncp_cnt, words[i], key);
}

// ------------------------------------------------------------- pawn pushes

namespace {

// One row of the push table: mask entry of the to-square, number of enemy
// pawns attacking it (2 = two or more), the condition on Pd (own pawn cover),
// Ea (enemy piece attack), Od (own piece cover) and Xr (own rook or queen
// behind the pawn), and the outcome, which for some rows depends on Xr.
struct push_row {
    int8_t m;
    int8_t n;
    bool (*cond)(bool pd, bool ea, bool od, bool xr);
    push_outcome with_xr;
    push_outcome without_xr;
};

constexpr push_outcome GOOD(int s) { return {MV_GOOD, static_cast<int8_t>(s)}; }
constexpr push_outcome DOUBT(int s) { return {MV_DOUBT, static_cast<int8_t>(s)}; }
constexpr push_outcome BAD(int s) { return {MV_BAD, static_cast<int8_t>(s)}; }

// The first row that matches decides.
constexpr push_row push_table[20] = {
    {0, 0, [](bool pd, bool ea, bool, bool) { return pd || !ea; }, GOOD(-3), GOOD(-3)},
    {0, 0, [](bool, bool ea, bool od, bool) { return ea && od; }, DOUBT(-4), DOUBT(-4)},
    {0, 0, [](bool, bool ea, bool od, bool xr) { return ea && !od && xr; }, DOUBT(-4), DOUBT(-4)},
    {0, 0, [](bool, bool ea, bool od, bool xr) { return ea && !od && !xr; }, BAD(-7), BAD(-7)},
    {0, 1, [](bool pd, bool, bool od, bool) { return !pd && od; }, DOUBT(-4), DOUBT(-4)},
    {0, 1, [](bool pd, bool, bool od, bool) { return !pd && !od; }, DOUBT(-4), BAD(-7)},
    {0, 1, [](bool pd, bool, bool od, bool) { return pd && od; }, DOUBT(-3), DOUBT(-3)},
    {0, 1, [](bool pd, bool, bool od, bool) { return pd && !od; }, DOUBT(-4), DOUBT(-4)},
    {0, 2, [](bool pd, bool, bool, bool) { return pd; }, DOUBT(-7), DOUBT(-7)},
    {0, 2, [](bool pd, bool, bool, bool) { return !pd; }, BAD(-20), BAD(-20)},
    {1, 0, [](bool pd, bool, bool, bool) { return pd; }, GOOD(15), GOOD(15)},
    {1, 0, [](bool pd, bool ea, bool, bool) { return !pd && !ea; }, GOOD(3), GOOD(3)},
    {1, 0, [](bool pd, bool ea, bool od, bool) { return !pd && ea && od; }, DOUBT(-3), DOUBT(-3)},
    {1, 0, [](bool pd, bool ea, bool od, bool) { return !pd && ea && !od; }, DOUBT(-3), BAD(-4)},
    {1, 1, [](bool pd, bool, bool od, bool) { return pd && od; }, DOUBT(3), DOUBT(3)},
    {1, 1, [](bool pd, bool, bool od, bool) { return pd && !od; }, DOUBT(-3), DOUBT(-3)},
    {1, 1, [](bool pd, bool, bool od, bool) { return !pd && od; }, DOUBT(-3), DOUBT(-3)},
    {1, 1, [](bool pd, bool, bool od, bool) { return !pd && !od; }, DOUBT(-3), BAD(-4)},
    {1, 2, [](bool pd, bool, bool, bool) { return pd; }, DOUBT(-4), DOUBT(-4)},
    {1, 2, [](bool pd, bool, bool, bool) { return !pd; }, BAD(-7), BAD(-7)},
};

// The table resolved for every combination (the index of push_lut).
constexpr push_lut resolve_push_table() {
    push_lut lut{};
    for (int i = 0; i < 96; ++i) {
        const int m = i / 48, n = (i / 16) % 3;
        const bool pd = i & 8, ea = i & 4, od = i & 2, xr = i & 1;
        for (const push_row& r : push_table) {
            if (r.m == m && r.n == n && r.cond(pd, ea, od, xr)) {
                lut.e[i] = xr ? r.with_xr : r.without_xr;
                break;
            }
        }
    }
    return lut;
}

constexpr push_lut push_resolved = resolve_push_table();

constexpr bool push_table_complete() {
    for (const push_outcome& o : push_resolved.e)
        if (o.bit == 0) return false;
    return true;
}
static_assert(push_table_complete(), "every pawn push must match a row");

// The push table for a whole set of to-squares at once: the squares of each
// score and those of the GOOD and BAD bits (the rest are DOUBT). Each
// condition is the set of to-squares where it holds; n1 and n2 are the
// squares that one and two enemy pawns attack. Checked against the table for
// every combination below.
constexpr int PUSH_SCORES = 6;
constexpr int push_scores[PUSH_SCORES] = {15, 3, -3, -4, -7, -20};
struct push_classes {
    uint64_t score[PUSH_SCORES];  // in the order of push_scores
    uint64_t good;
    uint64_t bad;
};

constexpr push_classes classify_pushes(uint64_t m, uint64_t n1, uint64_t n2, uint64_t pd,
                                       uint64_t ea, uint64_t od, uint64_t xr) {
    const uint64_t n0 = ~(n1 | n2);
    // No pawn, no piece and no rook or queen behind to back the push.
    const uint64_t alone = ~pd & ~od & ~xr;
    const uint64_t exposed = ((n0 & ea) | n1) & alone;
    const uint64_t backed = ~pd & ea & (od | xr);
    push_classes c{};
    c.score[0] = m & n0 & pd;
    c.score[1] = m & ((n0 & ~pd & ~ea) | (n1 & pd & od));
    c.score[2] = (~m & ((n0 & (pd | ~ea)) | (n1 & pd & od))) |
                 (m & ((n0 & backed) | (n1 & ((pd ^ od) | (~pd & ~od & xr)))));
    c.score[3] = (~m & ((n0 & backed) | (n1 & ((~pd & (od | xr)) | (pd & ~od))))) |
                 (m & (exposed | (n2 & pd)));
    c.score[4] = (~m & (exposed | (n2 & pd))) | (m & n2 & ~pd);
    c.score[5] = ~m & n2 & ~pd;
    c.good = n0 & (pd | ~ea);
    c.bad = exposed | (n2 & ~pd);
    return c;
}

constexpr bool push_classes_match_table() {
    for (int i = 0; i < 96; ++i) {
        const int m = i / 48, n = (i / 16) % 3;
        const push_classes c = classify_pushes(m, n == 1, n == 2, (i >> 3) & 1, (i >> 2) & 1,
                                               (i >> 1) & 1, i & 1);
        int found = -1;
        for (int g = 0; g < PUSH_SCORES; ++g) {
            if (!(c.score[g] & 1)) continue;
            if (found >= 0) return false;
            found = g;
        }
        if (found < 0 || push_scores[found] != push_resolved.e[i].score) return false;
        if ((c.good & 1) && (c.bad & 1)) return false;
        const uint32_t bit = (c.good & 1) ? MV_GOOD : (c.bad & 1) ? MV_BAD : MV_DOUBT;
        if (bit != push_resolved.e[i].bit) return false;
    }
    return true;
}
static_assert(push_classes_match_table(), "the push sets must give the table's outcomes");

}  // namespace

const push_lut pawn_push_lut = push_resolved;

namespace {

inline int bit_at(uint64_t b, int sq) { return static_cast<int>((b >> sq) & 1); }

// The quiet moves as they are generated, with a count per score byte, so
// that one stable counting pass puts them in sort_by_key's order: score byte
// descending, then key descending, ties in generation order. Every quiet
// score byte lies below 128 (seven bits; castling 42 and 37).
//
// That order only fixes the order of moves of one score, so moves may also
// go in as runs of one score, each in generation order (a piece's moves to
// safe squares, the king's moves, the pawn pushes of one score), counted
// once per run.
//
// When the list already holds moves, or when the side's pieces might have
// more quiet moves than NCP takes, the moves go in one by one in generation
// order instead (append_move drops those that no longer fit), and
// sort_by_key puts the list in order.
class quiet_runs {
    // An entry as one 64-bit number in a general register (the move word in
    // the low half, as the entry lies in memory), written and read back
    // whole: built in a vector register, as the compiler does with the
    // struct, the store held up the counting pass's reads of it.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && sizeof(movent) == 8 &&
                      offsetof(movent, key) == 4,
                  "entry layout");
    static uint64_t entry_bits(uint32_t mv, uint32_t key) {
        return static_cast<uint64_t>(key) << 32 | mv;
    }
    static uint32_t entry_score(uint64_t v) {
        return static_cast<uint32_t>(v) >> MV_SCORE_SHIFT;
    }

public:
    quiet_runs(movlist_t& ml, bool one_by_one) : ml_(ml), one_by_one_(one_by_one) {
        // Through the library's fill (a size the compiler cannot see): the
        // string instruction it would put inline for 256 known bytes takes
        // about twice as long to start.
        size_t size = sizeof count_;
        asm("" : "+r"(size));
        std::memset(count_, 0, size);
    }

    bool one_by_one() const { return one_by_one_; }

    // One move.
    void single(uint32_t mv, uint32_t key) {
        if (one_by_one_) {
            append_move(ml_.NCP, ml_.ncp_cnt, mv, key);
            return;
        }
        put(mv, key);
        counted(mv >> MV_SCORE_SHIFT, 1);
    }

    // A move to each square of `to_set`, ascending: `word` with the square
    // as its to-square, keyed by from_keys[64 * to]. Not one by one.
    void set_run(uint64_t to_set, uint32_t word, const uint32_t* from_keys) {
        if (!to_set) return;
        // The run's state in registers while it is written.
        movent* const first = e_ + n_;
        movent* out = first;
        uint32_t key_or = key_or_, key_and = key_and_;
        do {
            const int to = lowest_sq(to_set);
            const uint32_t key = from_keys[64 * to];
            store(out++, word | (static_cast<uint32_t>(to) << MV_TO_SHIFT), key);
            key_or |= key;
            key_and &= key;
            to_set = clear_lowest(to_set);
        } while (to_set);
        const int k = static_cast<int>(out - first);
        n_ += k;
        key_or_ = key_or;
        key_and_ = key_and;
        counted(word >> MV_SCORE_SHIFT, k);
    }

    // The pushes of one score: the double steps of `doubles`, then the
    // single steps of `singles`, each from the highest square down, `back2`
    // and `back1` the steps back to the from-square; `word` holds the colour
    // bit and the score byte, the ordering bit is GOOD on `good`, BAD on
    // `bad`, else DOUBT. Not one by one.
    void push_run(uint64_t doubles, uint64_t singles, uint32_t word, uint64_t good, uint64_t bad,
                  int back2, int back1, const uint32_t* keys) {
        const uint64_t all = doubles | singles;
        if (!all) return;
        const int first = n_;
        // Mostly every push of a score has the same ordering bit. Then the
        // bit is worked out once, by the same formula as per square: all the
        // run's squares lie in `good`, or none does, and likewise `bad`.
        const uint64_t g = all & good, b = all & bad;
        if ((g == 0 || g == all) && (b == 0 || b == all)) {
            const uint32_t bit = (MV_DOUBT << (g != 0 ? 1 : 0)) >> (b != 0 ? 1 : 0);
            pushes<false>(doubles, back2, word | bit, 0, 0, keys);
            pushes<false>(singles, back1, word | bit, 0, 0, keys);
        } else {
            pushes<true>(doubles, back2, word, good, bad, keys);
            pushes<true>(singles, back1, word, good, bad, keys);
        }
        counted(word >> MV_SCORE_SHIFT, n_ - first);
    }

    // Writes the list.
    void finish() {
        if (one_by_one_) {
            sort_by_key(ml_.NCP, ml_.ncp_cnt);
            return;
        }
        movent* const list = ml_.NCP;
        // First slot of each score, the highest score first.
        uint16_t start[QUIET_SCORES];
        int at = 0;
        for (int half = 1; half >= 0; --half) {
            for (uint64_t b = seen_[half]; b; b ^= 1ull << highest_sq(b)) {
                const int sc = 64 * half + highest_sq(b);
                start[sc] = static_cast<uint16_t>(at);
                at += count_[sc];
            }
        }
        for (int i = 0; i < n_; ++i) {
            uint64_t e;
            std::memcpy(&e, &e_[i], sizeof e);
            std::memcpy(&list[start[entry_score(e)]++], &e, sizeof e);
        }
        ml_.ncp_cnt = n_;
        // Within each run of one score, the keys descending; the insertion
        // moves only entries whose key is greater, so ties keep their order.
        if (key_or_ != key_and_) {
            int run = 0;
            for (int i = 1; i < n_; ++i) {
                const movent e = list[i];
                if ((e.mv ^ list[i - 1].mv) >> MV_SCORE_SHIFT) {
                    run = i;
                    continue;
                }
                int j = i;
                while (j > run && list[j - 1].key < e.key) {
                    list[j] = list[j - 1];
                    --j;
                }
                list[j] = e;
            }
        }
    }

private:
    // One store of the whole entry: finish() reads it back whole.
    static void store(movent* at, uint32_t mv, uint32_t key) {
        const uint64_t e = entry_bits(mv, key);
        std::memcpy(at, &e, sizeof e);
    }

    void put(uint32_t mv, uint32_t key) {
        store(e_ + n_, mv, key);
        ++n_;
        key_or_ |= key;
        key_and_ &= key;
    }

    // Every word comes with a score byte from quiet_score_byte or a
    // castling word, both below QUIET_SCORES (checked where they are made).
    void counted(uint32_t sc, int k) {
        assert(sc < QUIET_SCORES);
        count_[sc] = static_cast<uint16_t>(count_[sc] + k);
        seen_[sc >> 6] |= 1ull << (sc & 63);
    }

    // The pushes to `to_set`; with Mixed the ordering bit per square, else
    // `word` holds it.
    template <bool Mixed>
    void pushes(uint64_t to_set, int back, uint32_t word, uint64_t good, uint64_t bad,
                const uint32_t* keys) {
        if (!to_set) return;
        movent* out = e_ + n_;
        uint32_t key_or = key_or_, key_and = key_and_;
        do {
            const int to = highest_sq(to_set);
            const int from = to + back;
            uint32_t mv = move_word(MK_PUSH, from, to) | word;
            if (Mixed) mv |= (MV_DOUBT << bit_at(good, to)) >> bit_at(bad, to);
            const uint32_t key = keys[from + 64 * to];
            store(out++, mv, key);
            key_or |= key;
            key_and &= key;
            to_set ^= 1ull << to;
        } while (to_set);
        n_ = static_cast<int>(out - e_);
        key_or_ = key_or;
        key_and_ = key_and;
    }

    movlist_t& ml_;
    const bool one_by_one_;
    int n_ = 0;
    uint64_t seen_[2] = {0, 0};
    uint32_t key_or_ = 0;
    uint32_t key_and_ = ~0u;
    // Two 64-bit halves of score sets cover the range.
    static_assert(QUIET_SCORES == 2 * 64, "score sets");
    uint16_t count_[QUIET_SCORES];
    movent e_[NCP_CAP];
};

// The most quiet moves one piece of each class has (P S G W H K).
constexpr int most_moves[6] = {2, 8, 13, 14, 27, 8};

// What the piece classes' quiet moves are scored by.
struct quiet_context {
    const btbat_t* bt;
    int s, o;
    uint32_t side_bit;
    uint32_t flags;
    const uint32_t* hist;
    uint64_t empty;
    uint64_t o_all;
    uint64_t o_pawn, o_minor, o_rook;
    uint64_t s_pawn_king;
    uint64_t s_line_movers;   // own rook/queen attacks
    uint64_t s_diag_movers;   // own bishop/queen attacks
    uint64_t o_rooks_queens;
    uint64_t own_rooks_queens, own_bishops_queens;
    int threat;
    int threat_sq;
    trgtk_t* enemy_king;      // filled when the first threat answer asks for it
};

// The quiet moves of the side's pieces of class CLS (knight .. queen).
// Inlined for every class: the compiler left one or two of them out of line,
// and those read the context through memory and pay the call.
template <int CLS>
inline __attribute__((always_inline)) void piece_quiets(quiet_runs& q, const quiet_context& c) {
    static_assert(CLS >= KNIGHT && CLS <= QUEEN, "piece class");
    const btbat_t& bt = *c.bt;
    const int s = c.s;
    const class_list cl = class_list_of(bt, s, CLS);
    if (cl.count == 0) return;
    constexpr int pen = CLS <= BISHOP ? 6 : 4;
    constexpr int ov = order_value[CLS];
    constexpr int half = (16 - pref_weight[CLS]) / 2;
    constexpr int quarter = (16 - pref_weight[CLS]) / 4;
    // Own pieces outside the mover's class, and (A) the squares where the
    // mover stands attacked by a lower piece.
    uint64_t other_defenders = c.s_pawn_king;
    uint64_t lower_attacked = c.o_pawn;
    if constexpr (CLS != KNIGHT) other_defenders |= bt.atkSall[s];
    if constexpr (CLS != BISHOP) other_defenders |= bt.atkGall[s];
    if constexpr (CLS != ROOK) other_defenders |= bt.atkWall[s];
    if constexpr (CLS != QUEEN) other_defenders |= bt.atkHall[s];
    if constexpr (CLS >= ROOK) lower_attacked |= c.o_minor;
    if constexpr (CLS == QUEEN) lower_attacked |= c.o_rook;
    const int count = cl.count > MAX_CLASS_PIECES ? MAX_CLASS_PIECES : cl.count;
    const uint64_t m = pref_piece_squares(CLS, s, c.flags);
    const uint32_t kind = quiet_kind[CLS];
    // Score bytes of the moves to safe squares when nothing is threatened.
    const uint32_t safe_pref = MV_GOOD | quiet_score_byte(half);
    const uint32_t safe_plain = MV_GOOD | quiet_score_byte(-half);
    const uint64_t o_all = c.o_all;

    for (int i = count - 1; i >= 0; --i) {
        const int from = cl.fld[i];
        const uint64_t dests = cl.atk[i] & c.empty;
        if (!dests) continue;
        const int a_adj = bit_at(lower_attacked, from) ? ov / 2 : 0;
        const uint32_t from_word = move_word(kind, from, 0) | c.side_bit;
        const uint32_t* const keys = c.hist + from;
        // Safe moves of an unthreatened side, or of the threatened piece.
        const bool free_to_move = c.threat == 0 || from == c.threat_sq;
        const uint32_t held = MV_BAD | quiet_score_byte(-ov + a_adj);
        const uint64_t hot = dests & o_all;
        const uint64_t safe = dests & ~o_all;
        if (!hot && !q.one_by_one()) {
            if (!free_to_move) {
                q.set_run(safe, from_word | held, keys);
            } else if (safe_pref == safe_plain) {
                q.set_run(safe, from_word | safe_pref, keys);
            } else {
                q.set_run(safe & m, from_word | safe_pref, keys);
                q.set_run(safe & ~m, from_word | safe_plain, keys);
            }
            continue;
        }

        // The destinations the opponent attacks, each scored on its own.
        // X: the piece already attacks something big from where it stands.
        uint64_t x_targets;
        if constexpr (CLS == KNIGHT) x_targets = knight_atk[from] & c.o_rooks_queens;
        else if constexpr (CLS == BISHOP) x_targets = cl.atk[i] & c.o_rooks_queens;
        else if constexpr (CLS == ROOK) x_targets = cl.atk[i] & pos.brdH[c.o];
        else x_targets = cl.atk[i] & pos.brdH[c.o] & ~o_all;
        uint32_t hot_words[most_moves[CLS]];
        int n_hot = 0;
        uint64_t hot_scores[2] = {0, 0};
        for (uint64_t b = hot; b; b = clear_lowest(b)) {
            const int to = lowest_sq(b);
            const uint32_t w = from_word | (static_cast<uint32_t>(to) << MV_TO_SHIFT);
            uint32_t bit;
            int score;
            bool exchange = bit_at(other_defenders, to) != 0;
            if (!exchange) {
                // Undefended but for a slider of the same kind behind the
                // mover, which follows it onto the square.
                const uint8_t lk = line_kind[to][from];
                const uint64_t beyond = line_beyond[to][from];
                if (lk == LINE_RANK || lk == LINE_FILE)
                    exchange = bit_at(c.s_line_movers, from) && (beyond & c.own_rooks_queens);
                else if (lk == LINE_DIAG_L || lk == LINE_DIAG_R)
                    exchange = bit_at(c.s_diag_movers, from) && (beyond & c.own_bishops_queens);
            }
            if (!exchange) {
                bit = MV_BAD;
                score = -pen - ov;
            } else {
                int sx = see(w);
                if (s == BLK) sx = -sx;
                const int d = sx / 200;
                if (sx < 0) {
                    bit = MV_BAD;
                    score = 4 * (d < -5 ? -5 : d);
                    if (c.threat) score += -pen - ov + a_adj;
                } else if (c.threat == 0) {
                    bit = 0;
                    score = bit_at(m, to) ? d + quarter : d - half;
                } else {
                    bool answers = from == c.threat_sq || x_targets;
                    if (!answers) {
                        fill_trgtk(c.enemy_king, pos.ksq[c.o], c.o);
                        answers = gives_check(w, c.enemy_king) != 0;
                    }
                    if (answers) {
                        bit = MV_GOOD;
                        score = d + 5;
                    } else {
                        bit = MV_BAD;
                        score = d - ov - pen + a_adj;
                    }
                }
            }
            const uint32_t word = w | bit | quiet_score_byte(score);
            hot_words[n_hot++] = word;
            assert((word >> MV_SCORE_SHIFT) < QUIET_SCORES);
            hot_scores[word >> 30] |= 1ull << ((word >> MV_SCORE_SHIFT) & 63);
        }

        // The safe destinations' runs go in whole when no destination the
        // opponent attacks shares their score; else every move in order.
        const uint64_t hist_pref = free_to_move ? safe & m : 0;
        const uint64_t hist_plain = free_to_move ? safe & ~m : safe;
        const uint32_t w_pref = from_word | safe_pref;
        const uint32_t w_plain = from_word | (free_to_move ? safe_plain : held);
        const auto meets = [&hot_scores](uint64_t set, uint32_t word) {
            const uint32_t sc = word >> MV_SCORE_SHIFT;
            return set && (hot_scores[sc >> 6] >> (sc & 63) & 1);
        };
        if (!q.one_by_one() && !meets(hist_pref, w_pref) && !meets(hist_plain, w_plain)) {
            if (w_pref == w_plain) {
                q.set_run(safe, w_plain, keys);
            } else {
                q.set_run(hist_pref, w_pref, keys);
                q.set_run(hist_plain, w_plain, keys);
            }
            for (int k = 0; k < n_hot; ++k) {
                const int to = static_cast<int>(mv_to(hot_words[k]));
                q.single(hot_words[k], keys[64 * to]);
            }
            continue;
        }
        int k = 0;
        for (uint64_t b = dests; b; b = clear_lowest(b)) {
            const int to = lowest_sq(b);
            uint32_t word;
            if (bit_at(o_all, to))
                word = hot_words[k++];
            else
                word = (bit_at(hist_pref, to) ? w_pref : w_plain) |
                       (static_cast<uint32_t>(to) << MV_TO_SHIFT);
            q.single(word, keys[64 * to]);
        }
    }
}

}  // namespace

void gen_quiets() {
    restore_pref_masks();

    const int s = pos.stm;
    const int o = s ^ 1;
    const int ply = pos.ply;
    const btbat_t& bt = pos.btbat[ply];
    movlist_t& ml = pos.movlist[ply];
    const uint32_t side_bit = side_bit_of(s);
    const uint32_t* hist = history_bank(s, ply);
    const uint32_t flags = pos.flags;

    trgtk_t enemy_king{};
    quiet_context c;
    c.bt = &bt;
    c.s = s;
    c.o = o;
    c.side_bit = side_bit;
    c.flags = flags;
    c.hist = hist;
    c.empty = ~pos.brd;
    c.o_all = bt.atkAll[o];
    c.o_pawn = bt.atkP[o];
    c.o_minor = bt.atkSall[o] | bt.atkGall[o];
    c.o_rook = bt.atkWall[o];
    c.s_pawn_king = bt.atkP[s] | bt.atkK[s];
    c.s_line_movers = bt.atkWall[s] | bt.atkHall[s];
    c.s_diag_movers = bt.atkGall[s] | bt.atkHall[s];
    c.o_rooks_queens = pos.brdW[o] | pos.brdH[o];
    c.own_rooks_queens = pos.brdW[s] | pos.brdH[s];
    c.own_bishops_queens = pos.brdG[s] | pos.brdH[s];
    c.enemy_king = &enemy_king;

    // Threat against the own pieces: value V and the threatened square Q.
    {
        const uint64_t o_all = c.o_all, s_all = bt.atkAll[s];
        const uint64_t o_pawn = c.o_pawn, o_minor = c.o_minor;
        const uint64_t own_knights = pos.brdS[s], own_bishops = pos.brdG[s];
        const uint64_t own_rooks = pos.brdW[s], own_queens = pos.brdH[s];
        int threat = 0;
        uint64_t hit;
        if ((hit = own_queens & o_all & ~s_all)) {
            threat = 1800;
        } else if ((hit = own_queens & (o_pawn | o_minor | c.o_rook))) {
            if (clear_lowest(hit) || (hit & o_pawn)) threat = 1600;
            else if (hit & o_minor) threat = 1200;
            else threat = 900;
        } else if ((hit = own_rooks & o_all & ~s_all)) {
            threat = 900;
        } else if ((hit = own_rooks & o_pawn)) {
            threat = 700;
        } else if ((hit = (own_knights | own_bishops) & o_all & ~s_all)) {
            threat = 600;
        } else if ((hit = own_knights & o_pawn)) {
            threat = 400;
        } else if ((hit = own_bishops & o_pawn)) {
            threat = 400;
        } else if ((hit = own_rooks & o_minor)) {
            threat = 300;
        }
        c.threat = threat;
        c.threat_sq = threat ? lowest_sq(hit) : 65;
    }

    // The most moves the pieces can have, against what NCP takes.
    const int most = 2 + most_moves[KNIGHT] * bt.cntS[s] + most_moves[BISHOP] * bt.cntG[s] +
                     most_moves[ROOK] * bt.cntW[s] + most_moves[QUEEN] * bt.cntH[s] +
                     most_moves[PAWN] * 8 + most_moves[KING];
    quiet_runs q(ml, ml.ncp_cnt != 0 || most > NCP_CAP);

    {
        uint32_t castling[2];
        const int n = castling_words(s, flags, c.o_all, castling);
        for (int i = 0; i < n; ++i) q.single(castling[i], hist[0]);
    }

    // Knights, bishops, rooks, queens. The masks are read as their start-up
    // contents, which is what the restore above has just put back.
    piece_quiets<KNIGHT>(q, c);
    piece_quiets<BISHOP>(q, c);
    piece_quiets<ROOK>(q, c);
    piece_quiets<QUEEN>(q, c);

    // Pawn pushes: double steps, then single steps (not onto the last rank:
    // promotions come from gen_captures), each from the highest square down.
    // The push table is applied to all to-squares at once (classify_pushes);
    // the pushes of one score are one run. The enemy pawns attacking a
    // square are counted through the two diagonals they attack along.
    {
        const uint64_t m = pref_pawn_squares(s, flags, pos.ksq[s]);
        const uint64_t enemy_pawns = pos.brdP[o];
        const uint64_t pawn_hit_a = s == WHT ? (enemy_pawns << 9) & ~FILE_A_BITS
                                             : (enemy_pawns >> 9) & ~FILE_H_BITS;
        const uint64_t pawn_hit_b = s == WHT ? (enemy_pawns << 7) & ~FILE_H_BITS
                                             : (enemy_pawns >> 7) & ~FILE_A_BITS;
        const uint64_t u_o = bt.atkK[o] | bt.atkSall[o] | bt.atkGall[o] | bt.atkWall[o] |
                             bt.atkHall[o];
        const uint64_t u_s = bt.atkK[s] | bt.atkSall[s] | bt.atkGall[s] | bt.atkWall[s] |
                             bt.atkHall[s];
        const uint64_t doubles = bt.movP2[s];
        const uint64_t singles = bt.movP1[s] & ~promotion_rank(s);
        const int back2 = s == WHT ? 16 : -16;
        const int back1 = s == WHT ? 8 : -8;
        // An own rook or queen bears on the from-square. The two sets never
        // share a to-square: a pawn that steps twice onto a square has no
        // pawn one step behind that square.
        const uint64_t lm = c.s_line_movers;
        const uint64_t behind = s == WHT ? ((lm >> 16) & doubles) | ((lm >> 8) & singles)
                                         : ((lm << 16) & doubles) | ((lm << 8) & singles);
        const push_classes pc = classify_pushes(m, pawn_hit_a ^ pawn_hit_b, pawn_hit_a & pawn_hit_b,
                                                bt.atkP[s], u_o, u_s, behind);
        if (!q.one_by_one()) {
            for (int g = 0; g < PUSH_SCORES; ++g)
                q.push_run(pc.score[g] & doubles, pc.score[g] & singles,
                           side_bit | quiet_score_byte(push_scores[g]), pc.good, pc.bad, back2,
                           back1, hist);
        } else {
            const uint64_t sets[2] = {doubles, singles};
            const int backs[2] = {back2, back1};
            for (int k = 0; k < 2; ++k) {
                for (uint64_t b = sets[k]; b; b ^= 1ull << highest_sq(b)) {
                    const int to = highest_sq(b);
                    const int from = to + backs[k];
                    int g = 0;
                    while (!bit_at(pc.score[g], to)) ++g;
                    const uint32_t bit = (MV_DOUBT << bit_at(pc.good, to)) >> bit_at(pc.bad, to);
                    q.single(move_word(MK_PUSH, from, to) | side_bit | bit |
                                 quiet_score_byte(push_scores[g]),
                             hist[from + 64 * to]);
                }
            }
        }
    }

    // King moves to squares the opponent does not attack.
    {
        static const int king_score[3] = {-20, -9, 5};
        const int phase = (flags & F_endgame) ? 2 : (flags & F_middlegame) ? 1 : 0;
        const int from = pos.ksq[s];
        const uint32_t word = move_word(MK_K, from, 0) | side_bit | MV_GOOD |
                              quiet_score_byte(king_score[phase]);
        const uint64_t dests = bt.atkK[s] & c.empty & ~c.o_all;
        if (!q.one_by_one()) {
            q.set_run(dests, word, hist + from);
        } else {
            for (uint64_t b = dests; b; b = clear_lowest(b)) {
                const int to = lowest_sq(b);
                q.single(word | (static_cast<uint32_t>(to) << MV_TO_SHIFT), hist[from + 64 * to]);
            }
        }
    }

    q.finish();
}
