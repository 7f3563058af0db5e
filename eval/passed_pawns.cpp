#include "eval/passed_pawns.h"

#include <cstdlib>

#include "board/bitops.h"
#include "board/position.h"
#include "board/release.h"
#include "board/tables.h"
#include "eval/egtb_eval.h"
#include "eval/eval_stats.h"
#include "eval/eval_tables.h"

// 20 values, then 11.
const uint8_t passer_outside_bonus[ENEMY_MATERIAL_STEPS] = {
    96, 49, 49, 49, 45, 42, 40, 40, 36, 35, 32, 32, 28, 27, 24, 24,  // 0
    20, 19, 16, 16, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 16
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 32
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 48
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 64
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 80
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 96
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 112
};

// 20 values, 11 for 20 to 31, then 9.
const uint8_t candidate_bonus[ENEMY_MATERIAL_STEPS] = {
    72, 37, 37, 37, 35, 32, 31, 31, 28, 28, 25, 25, 22, 22, 19, 19,  // 0
    16, 16, 13, 13, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 16
    9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,   // 32
    9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,   // 48
    9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,   // 64
    9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,   // 80
    9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,   // 96
    9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,   // 112
};

const uint8_t passer_free_factor[19] = {10, 10, 10, 9, 9, 9, 8, 8, 7, 7, 6, 6, 6, 5, 5, 5, 4, 4, 4};
const uint8_t king_support_bonus[8] = {0, 0, 0, 0, 0, 12, 60, 100};
const uint8_t blocked_passer_penalty[8] = {0, 0, 8, 17, 24, 33, 40, 49};
const uint8_t connected_passer_bonus[8] = {0, 0, 0, 0, 6, 12, 18, 24};
const float race_factor[10] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.67f, 0.5f, 0.33f, 0.23f, 0.2f};

namespace {

// The free-path factor applies while the enemy's pieces are below this.
constexpr int FREE_PATH_MATERIAL = 3800;
// A pair on the sixth and seventh ranks: unstoppable, hard to stop, held.
constexpr int PAIR_UNSTOPPABLE = 425;
constexpr int PAIR_RUNNING = 125;
constexpr int PAIR_HELD = 25;
constexpr int PAIR_UNSTOPPABLE_MATERIAL = 901;  // the enemy has at most a rook
constexpr int PAIR_RUNNING_MATERIAL = 1800;     // the enemy has less than a queen
// The outside bonus of a side with passers on one file when each side has
// just a bishop, White's on a dark square and Black's on a light one (the
// other way round the full bonus stays): half the bonus at that material.
constexpr int OUTSIDE_BISHOPS_HOLD = 24;
constexpr int ROOK = 900;

// An index by the enemy's piece material, cut at the tables' last entry.
inline int material_step(int pcmat) {
    const int i = pcmat / 200;
    return i < ENEMY_MATERIAL_STEPS ? i : ENEMY_MATERIAL_STEPS - 1;
}

inline int files_of(uint8_t mask) { return popcnt16[mask]; }

constexpr uint64_t FILE_A = 0x0101010101010101ull;
inline uint64_t file_squares(int f) { return FILE_A << f; }

// The files of a bitboard's men, as a byte (bit f = file f).
inline uint8_t files_held(uint64_t b) {
    b |= b >> 32;
    b |= b >> 16;
    b |= b >> 8;
    return static_cast<uint8_t>(b);
}

// The entry's passer files of `side` that hold a pawn of that side. The
// entry is made from the same pawns unless two pawn keys collide in their
// 32 bits; a file without a pawn is then passed over, as the piece terms do,
// rather than looked for a pawn that is not there.
inline uint8_t passers_on_board(int side, uint8_t files) {
    return files & files_held(pos.brdP[side]);
}

// The most advanced pawn of `side` on file f (a pawn must stand there).
inline int leading_pawn(int side, int f) {
    const uint64_t on_file = pos.brdP[side] & file_squares(f);
    return side == WHT ? lowest_sq(on_file) : highest_sq(on_file);
}

// A pawn's rank counted from its owner's side, 2..7.
inline int owner_rank(int side, int sq) { return side == WHT ? 8 - sq_row(sq) : sq_row(sq) + 1; }

// The squares ahead of a pawn of `side` on its file.
inline uint64_t ahead_of(int side, int sq) { return side == WHT ? file_above[sq] : file_below[sq]; }

// a8 and h1 are light, a1 and h8 dark.
inline bool is_dark(int sq) { return ((sq_row(sq) + sq_file(sq)) & 1) != 0; }

// Both sides with one minor, a bishop each, White's on a dark square and
// Black's on a light one.
bool bishops_hold_outside_passers() {
    if (pos.pcmat_w != 600 || pos.pcmat_b != 600) return false;
    if (pos.brdG[WHT] == 0 || pos.brdG[BLK] == 0) return false;
    return is_dark(lowest_sq(pos.brdG[WHT])) && !is_dark(lowest_sq(pos.brdG[BLK]));
}

// The value of one side's passed pawns and connected pairs, from that side's
// view. A template over the side, so that the tests of the side fold away.
template <int side> int side_passers(uint8_t files) {
    constexpr int enemy = side ^ 1;
    const int enemy_pcmat = side == WHT ? pos.pcmat_b : pos.pcmat_w;
    const bool free_path = enemy_pcmat < FREE_PATH_MATERIAL;
    const int factor = free_path ? passer_free_factor[enemy_pcmat / 200] : 0;
    const int king = pos.ksq[side];
    const uint64_t enemy_men = pos.brdBC[enemy];
    int v = 0;

    for (unsigned left = files; left; left &= left - 1) {
        const int f = __builtin_ctz(left);
        const int p = leading_pawn(side, f);
        const int k = owner_rank(side, p);
        const bool king_level_or_ahead = side == WHT ? sq_row(king) <= sq_row(p) : sq_row(king) >= sq_row(p);
        if (std::abs(sq_file(king) - f) == 1 && king_level_or_ahead) v += king_support_bonus[k];
        const int stop = side == WHT ? p - 8 : p + 8;
        if (enemy_men & sqbit[stop]) {
            v -= blocked_passer_penalty[k];
            if (free_path) v += (k - 1) * factor / 2;
        } else if (free_path) {
            v += (k - 1) * factor;
        }
    }

    // Pairs from the a-side: three passer files in a row make two pairs.
    // Bit f of `pairs` stands for the files f and f + 1.
    const unsigned pairs = files & (files >> 1);
    for (unsigned left = pairs; left; left &= left - 1) {
        const int f = __builtin_ctz(left);
        const int p1 = leading_pawn(side, f);
        const int p2 = leading_pawn(side, f + 1);
        const int k1 = owner_rank(side, p1);
        const int k2 = owner_rank(side, p2);
        v += connected_passer_bonus[k1 > k2 ? k1 : k2];
        if (k1 < 6 || k2 < 6) continue;
        // Any enemy man ahead on either file, its king included, stands in
        // the pair's way.
        const bool open_run = !(enemy_men & (ahead_of(side, p1) | ahead_of(side, p2)));
        // The enemy king against the rule of the square; which pawns it must
        // miss goes by the side to move alone, for Black's pairs as for
        // White's: with White to move both squares, with Black to move one.
        const uint64_t* square = pawn_square_mask[side][pos.stm];
        const uint64_t enemy_king = sqbit[pos.ksq[enemy]];
        const bool out1 = !(square[p1] & enemy_king);
        const bool out2 = !(square[p2] & enemy_king);
        const bool outside = pos.stm == WHT ? out1 && out2 : out1 || out2;
        if (enemy_pcmat < PAIR_UNSTOPPABLE_MATERIAL && open_run && outside)
            v += PAIR_UNSTOPPABLE;
        else if (enemy_pcmat < PAIR_RUNNING_MATERIAL && open_run)
            v += PAIR_RUNNING;
        else
            v += PAIR_HELD;
    }
    return v;
}

// A rook each and a single pawn of `side` on the board, which the enemy king
// holds in front of it or its own king cannot escort.
bool rook_ending_held(int side) {
    const int enemy = side ^ 1;
    if (pos.pcmat_w != ROOK || pos.pcmat_b != ROOK) return false;
    if (pos.brdP[enemy] != 0 || popcnt64(pos.brdP[side]) != 1) return false;
    const int p = lowest_sq(pos.brdP[side]);
    const int own = pos.ksq[side];
    const int defender = pos.ksq[enemy];
    const bool defender_ahead = side == WHT ? sq_row(defender) < sq_row(p) : sq_row(defender) > sq_row(p);
    if (std::abs(sq_file(defender) - sq_file(p)) <= 1 && defender_ahead) return true;
    const bool own_behind = side == WHT ? sq_row(own) > sq_row(p) : sq_row(own) < sq_row(p);
    if (own_behind) return true;
    return std::abs(sq_file(own) - sq_file(p)) > 1;
}

// The pawn a side offers to the tablebases: gathered from the h-file toward
// the a-file, the first one, the most advanced of its file (files: not
// empty, each holding a pawn of the side).
inline uint64_t offered_pawn(int side, uint8_t files) {
    return sqbit[leading_pawn(side, highest_sq(files))];
}

inline bool release_has_pawn_endings() {
    return release() != REL_147 && release() != REL_142C;
}

}  // namespace

int eval_passed_pawns() {
    const pht_entry e = pht_read(pos.pht_slot);
    if (rook_ending_held(WHT) || rook_ending_held(BLK)) return 0;
    return side_passers<WHT>(passers_on_board(WHT, e.passers[WHT])) -
           side_passers<BLK>(passers_on_board(BLK, e.passers[BLK]));
}

int eval_pawn_ending(const pht_entry& e) {
    const int men = popcnt64(pos.brd);
    const int v = static_cast<int>(race_factor[men < 9 ? men : 9] * 200);
    ++eval_stats.egtb_eval_tries;
    // A side whose passer files all lack a pawn (colliding keys) has nothing
    // to offer: nothing is asked.
    const uint8_t white = passers_on_board(WHT, e.passers[WHT]);
    const uint8_t black = passers_on_board(BLK, e.passers[BLK]);
    int distance = 0;
    if (egtb_enabled && white != 0 && black != 0 &&
        egtb_probe_eval(&distance, pos.stm, pos.brdK[WHT], pos.brdK[BLK], offered_pawn(WHT, white),
                        offered_pawn(BLK, black), 1)) {
        ++eval_stats.egtb_eval_hits;
        if (distance == 0) return 0;
        const bool white_wins = (distance > 0) == (pos.stm == WHT);
        return white_wins ? v : -v;
    }
    ++eval_stats.eval_static_promo;
    return 0;
}

int eval_passer_terms() {
    const pht_entry e = pht_read(pos.pht_slot);
    const int w_step = material_step(pos.pcmat_w);  // Black's passers face White's pieces
    const int b_step = material_step(pos.pcmat_b);
    int s = 0;

    if (e.passers[WHT] | e.passers[BLK]) {
        int p = eval_passed_pawns();
        if (e.passer_flags & PF_WHITE_PASSER) {
            if (files_of(e.passers[WHT]) <= 1 && bishops_hold_outside_passers())
                p += OUTSIDE_BISHOPS_HOLD;
            else
                p += passer_outside_bonus[b_step];
        }
        if (e.passer_flags & PF_BLACK_PASSER) {
            if (files_of(e.passers[BLK]) <= 1 && bishops_hold_outside_passers())
                p -= OUTSIDE_BISHOPS_HOLD;
            else
                p -= passer_outside_bonus[w_step];
        }
        if (pos.pcmat_w == 0 && pos.pcmat_b == 0 && e.passers[WHT] && e.passers[BLK] && release_has_pawn_endings())
            p += eval_pawn_ending(e);
        s += p * 95 / 100;
    }

    // Candidates and widely split pawns count with or without passers.
    if ((e.passer_flags & (PF_WHITE_CANDIDATES | PF_WHITE_PASSER)) == PF_WHITE_CANDIDATES)
        s += candidate_bonus[b_step];
    if ((e.passer_flags & (PF_BLACK_CANDIDATES | PF_BLACK_PASSER)) == PF_BLACK_CANDIDATES)
        s -= candidate_bonus[w_step];
    if (mask_gap[e.candidate_files[WHT] | e.passers[WHT]] > 1) s += passer_outside_bonus[b_step] / 2;
    if (mask_gap[e.candidate_files[BLK] | e.passers[BLK]] > 1) s -= passer_outside_bonus[w_step] / 2;
    return s;
}
