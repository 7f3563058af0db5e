#include "eval/pawn_structure.h"

#include "board/bitops.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/eval_tables.h"

const uint8_t doubled_penalty[7] = {0, 0, 5, 15, 20, 25, 30};
const uint8_t passer_bonus[8] = {0, 0, 8, 17, 32, 65, 96, 161};
const uint8_t isolated_penalty[9] = {0, 10, 18, 36, 49, 56, 69, 84, 101};
const uint8_t isolated_open_penalty[9] = {0, 5, 10, 16, 21, 26, 31, 36, 41};
const uint8_t shelter_open_file[4] = {0, 8, 13, 16};
const uint8_t shelter_missing_pawn[4] = {0, 3, 7, 9};
const uint8_t shelter_advanced[8] = {0, 1, 2, 3, 4, 5, 6, 7};

namespace {

// The root side with all eight pawns still on the board pays this.
constexpr int ALL_EIGHT_PAWNS = 14;
// A pawn with an own pawn beside it on its rank.
constexpr int DUO_BONUS = 2;
// A backward pawn: its stop square attacked by two more enemy pawns than own
// pawns guard it, or otherwise; more on c3 to f3.
constexpr int BACKWARD_OUTNUMBERED = 15;
constexpr int BACKWARD = 10;
constexpr int BACKWARD_CENTRE = 10;
// Per mobile pawn short of three, when both sides have more than four pawns.
constexpr int MOBILE_PAWNS_WANTED = 3;
constexpr int MOBILITY_MIN_PAWNS = 4;
constexpr int IMMOBILE_PENALTY = 12;
// A root side's king wing facing enemy pawns on d5, e6 and f5.
constexpr int WEDGE = 5;

constexpr uint64_t FILE_A = 0x0101010101010101ull;
constexpr uint64_t FILE_H = FILE_A << 7;
constexpr uint64_t FILES_AD = 0x0F0F0F0F0F0F0F0Full;
constexpr uint64_t FILES_EH = ~FILES_AD;
// Rows of a side's view (row 0 = its promotion rank).
constexpr uint64_t RANK_7 = 0xFF00ull;
constexpr uint64_t RANK_3 = 0xFF0000000000ull;
constexpr uint64_t RANK_2 = 0xFF000000000000ull;

constexpr uint64_t bit(int sq) { return 1ull << sq; }
inline uint64_t file_squares(int f) { return FILE_A << f; }
inline int rank_of(int sq) { return 8 - sq_row(sq); }
inline int count(uint64_t b) { return popcnt64(b); }

// The squares pawns guard, once at least and twice, as two boards: a
// square's number of guards is then two bit tests.
struct cover {
    uint64_t once;
    uint64_t twice;
};
inline int times(const cover& c, int x) { return static_cast<int>(((c.once >> x) & 1) + ((c.twice >> x) & 1)); }

// Pawns moving toward row 0 (White's way) guard the squares diagonally in
// front; pawns moving toward row 7 those diagonally behind, in row terms.
inline cover cover_toward_row_0(uint64_t pawns) {
    const uint64_t a = (pawns & ~FILE_A) >> 9;
    const uint64_t b = (pawns & ~FILE_H) >> 7;
    return {a | b, a & b};
}
inline cover cover_toward_row_7(uint64_t pawns) {
    const uint64_t a = (pawns & ~FILE_H) << 9;
    const uint64_t b = (pawns & ~FILE_A) << 7;
    return {a | b, a & b};
}

// One side's pawns seen from its own side: Black's boards turned over (square
// s becomes s ^ 56), so that every rule reads as White's: forward is toward
// row 0; the own pawns guard a square from below it, the enemy pawns attack
// it from above. Files stay put.
struct pawn_view {
    uint64_t own;
    uint64_t enemy;
    uint64_t pawns;  // both sides'
    uint64_t span;   // squares the own pawns can reach
    cover guarded;        // by the own pawns
    cover attacked;       // by the enemy pawns
    cover span_guarded;   // by own pawns standing anywhere on the span
};

inline uint64_t turned_over(uint64_t b) { return __builtin_bswap64(b); }

pawn_view view_of(int side) {
    pawn_view v;
    v.own = side == WHT ? pos.brdP[WHT] : turned_over(pos.brdP[BLK]);
    v.enemy = side == WHT ? pos.brdP[BLK] : turned_over(pos.brdP[WHT]);
    v.pawns = v.own | v.enemy;
    v.span = 0;
    v.guarded = cover_toward_row_0(v.own);
    v.attacked = cover_toward_row_7(v.enemy);
    v.span_guarded = {0, 0};
    return v;
}

// The own pawns that guard x, the enemy pawns that attack it, and the own
// pawns that could guard it from the span: 0, 1 or 2 each.
inline int guards(const pawn_view& v, int x) { return times(v.guarded, x); }
inline int attackers(const pawn_view& v, int x) { return times(v.attacked, x); }
inline int span_guards(const pawn_view& v, int x) { return times(v.span_guarded, x); }

// The squares each own pawn below rank 7 can walk to: its own square, then
// forward while the next square is empty and not held by two enemy pawns
// against no own guard, up to rank 6.
uint64_t pawn_span(const pawn_view& v) {
    uint64_t span = 0;
    for (uint64_t b = v.own & ~RANK_7; b; b = clear_lowest(b)) {
        for (int x = lowest_sq(b);;) {
            span |= bit(x);
            const int y = x - 8;
            if (v.pawns & bit(y)) break;
            if (attackers(v, y) >= 2 && guards(v, y) == 0) break;
            if (rank_of(y) > 6) break;
            x = y;
        }
    }
    return span;
}

// Equal numbers of pawns on the wing, and no Black pawn one to three squares
// behind a White pawn there (a relation that reads the same for Black).
bool wing_free(uint64_t wing) {
    const uint64_t w = pos.brdP[WHT] & wing;
    const uint64_t b = pos.brdP[BLK] & wing;
    if (count(w) != count(b)) return false;
    return (b & ((w << 8) | (w << 16) | (w << 24))) == 0;
}

// Can the rearmost own pawn on the file beside s (dir -1 or +1) walk up to
// the rank just behind s? Not through a pawn, nor over or from a square an
// enemy pawn attacks.
bool can_come_up(const pawn_view& v, int s, int dir) {
    const uint64_t behind = v.own & file_below[s + dir];
    if (behind == 0) return false;
    const int start = highest_sq(behind);
    for (int q = start; sq_row(q) > sq_row(s); q -= 8) {
        if (q != start && (v.pawns & bit(q))) return false;
        if (attackers(v, q) != 0) return false;
    }
    return true;
}

// A pawn with no enemy pawn in front, no better guarded than attacked, whose
// stop square the enemy holds and no neighbour can come up to guard.
int backward_penalty(const pawn_view& v, int s, bool enemy_in_front) {
    if (enemy_in_front || guards(v, s) > attackers(v, s)) return 0;
    const int stop = s - 8;
    const int b = attackers(v, stop);
    const int a = guards(v, stop);
    if (b < 1 || a > b) return 0;
    const int f = sq_file(s);
    if ((f > 0 && can_come_up(v, s, -1)) || (f < 7 && can_come_up(v, s, 1))) return 0;
    int penalty = b - a == 2 ? BACKWARD_OUTNUMBERED : BACKWARD;
    if (rank_of(s) == 3 && f >= 2 && f <= 5) penalty += BACKWARD_CENTRE;
    return penalty;
}

// A blocked pawn on rank 6 or 7 that a neighbour diagonally behind can free
// by a sacrifice: the neighbour has no enemy pawn in front, nor has the file
// beyond it (beyond < 0: the neighbour stands on the edge file).
bool lever_behind(const pawn_view& v, int helper, int beyond) {
    return (v.own & bit(helper)) && !(v.enemy & file_above[helper]) &&
           (beyond < 0 || !(v.enemy & file_above[beyond]));
}

int breakthrough(const pawn_view& v, int s) {
    const int rank = rank_of(s);
    if (rank < 6) return 0;
    const int front = s - 8;
    if (!(v.enemy & bit(front)) || (v.enemy & passed_mask_w[front])) return 0;
    const int f = sq_file(s);
    const bool toward_h = f < 7 && lever_behind(v, s + 9, f == 6 ? -1 : s + 10);
    const bool toward_a = f > 0 && lever_behind(v, s + 7, f == 1 ? -1 : s + 6);
    return toward_h || toward_a ? passer_bonus[rank] / 2 : 0;
}

// Over up to three squares from s: a square held by two more enemy pawns
// than the span could guard, or the next square blocked, makes the pawn
// immobile; a square attacked at all (and not so held) makes it mobile, and
// so does a walk that gets through or reaches the last rank.
bool mobile(const pawn_view& v, int s) {
    for (int x = s, i = 0; i < 3; ++i) {
        const int d = span_guards(v, x);
        const int t = attackers(v, x);
        if (t - d >= 2) return false;
        if (t >= 1) return true;
        const int next = x - 8;
        if (sq_row(next) == 0) return true;
        if (v.pawns & bit(next)) return false;
        x = next;
    }
    return true;
}

// Walks forward from s while the next square is empty and nothing attacks
// the pawn, up to rank 7. Succeeds when it looked at a square at all, the
// last square looked at is guarded (by the span) at least as often as it is
// attacked, and no enemy pawn can stop the pawn beyond where it got.
bool candidate_walk(const pawn_view& v, int s) {
    bool counted = false;
    int d = 0, t = 0;
    int x = s;
    for (;;) {
        if (v.pawns & bit(x - 8)) break;
        d = span_guards(v, x);
        t = attackers(v, x);
        counted = true;
        if (t >= 1) break;
        x -= 8;
        if (rank_of(x) == 7) break;
    }
    return counted && t <= d && !(v.enemy & passed_mask_w[x - 8]);
}

// The d-pawn with an own e-pawn a rank ahead or behind (dir +1), or the
// e-pawn with a d-pawn (dir -1); the enemy no stronger on the other wing.
bool centre_candidate(const pawn_view& v, int s, int dir) {
    if (rank_of(s) == 7) return false;
    const uint64_t other_wing = dir > 0 ? FILES_EH : FILES_AD;
    return (v.own & (bit(s - 8 + dir) | bit(s + 8 + dir))) && !(v.enemy & file_above[s - dir]) &&
           count(v.enemy & other_wing) <= count(v.own & other_wing) && candidate_walk(v, s);
}

// The b-pawn with an own a-pawn (dir -1), or the g-pawn with an h-pawn
// (dir +1): the most advanced of the two files' own pawns on this file, or
// the two most advanced level, or an enemy pawn on a7 (h7); the enemy with
// fewer than two pawns on the edge file.
bool flank_candidate(const pawn_view& v, int s, int dir) {
    const int f = sq_file(s);
    const uint64_t edge = file_squares(f + dir);
    if ((v.enemy & file_above[s - dir]) || !(v.own & edge)) return false;
    const uint64_t both = v.own & (edge | file_squares(f));
    const int first = lowest_sq(both);  // the least row: the most advanced
    const int second = lowest_sq(clear_lowest(both));
    const bool ahead = sq_file(first) == f || sq_row(first) == sq_row(second) ||
                       (v.enemy & bit(make_sq(1, f + dir)));
    return ahead && count(v.enemy & edge) < 2;
}

// Own pawns on the next two files toward the other wing, the enemy without a
// pawn on this file and on the second and third files that way, and with at
// most two on the first.
bool supported_from_beside(const pawn_view& v, int f) {
    const int dir = f < 4 ? 1 : -1;
    const uint64_t f1 = file_squares(f + dir);
    const uint64_t f2 = file_squares(f + 2 * dir);
    const uint64_t f3 = file_squares(f + 3 * dir);
    return (v.own & f1) && (v.own & f2) && !(v.enemy & (file_squares(f) | f2 | f3)) && count(v.enemy & f1) <= 2;
}

// The candidate tests of a pawn that is not passed; cand holds the bits set
// by the pawns taken before it.
uint8_t candidate_files(const pawn_view& v, int s, bool isolated, bool enemy_in_front, bool wing_free,
                        uint8_t cand) {
    const int f = sq_file(s);
    const bool c = enemy_in_front || isolated || attackers(v, s) != 0 || wing_free;
    if (c) {
        if (!(v.enemy & file_squares(f))) {
            bool found = false;
            if (f == 3) found = centre_candidate(v, s, 1);
            if (f == 4) found = centre_candidate(v, s, -1);
            if (f == 1) found = flank_candidate(v, s, -1);
            if (f == 6) found = flank_candidate(v, s, 1);
            if (found) cand |= static_cast<uint8_t>(1 << f);
        }
    } else if (rank_of(s) != 7 && candidate_walk(v, s)) {
        cand |= static_cast<uint8_t>(1 << f);
    }
    // Bit 0 is the a-file's, whatever file this pawn stands on.
    if (!(cand & 1) && supported_from_beside(v, f)) cand |= static_cast<uint8_t>(1 << f);
    return cand;
}

struct side_terms {
    int score;          // from the side's own view
    int isolated;
    int open_isolated;  // isolated with no enemy pawn in front
    int mobile;
    uint8_t passers;
    uint8_t candidates;
    bool protected_passer;
};

// The per-pawn terms of one side, its pawns taken in the order that decides
// the a-file candidate test: White's by descending square, Black's by
// ascending square.
side_terms score_side(int side, const pawn_view& v, bool qs_free, bool ks_free) {
    side_terms r{};
    const int8_t* pst = side == WHT ? pawn_pst_w : pawn_pst_b;
    const int flip = side == WHT ? 0 : 56;
    for (uint64_t left = pos.brdP[side]; left;) {
        const int real = side == WHT ? highest_sq(left) : lowest_sq(left);
        left &= sqclr[real];
        const int s = real ^ flip;
        const int f = sq_file(s);
        const bool enemy_in_front = (v.enemy & file_above[s]) != 0;
        const bool isolated = (v.own & adjacent_files[s]) == 0;

        r.score += pst[real];
        if (isolated) {
            ++r.isolated;
            if (!enemy_in_front) ++r.open_isolated;
        } else {
            if (v.own & beside[s]) r.score += DUO_BONUS;
            r.score -= backward_penalty(v, s, enemy_in_front);
        }
        const int on_file = count(v.own & file_squares(f));
        if (on_file >= 2) r.score -= doubled_penalty[on_file];
        if ((v.enemy & passed_mask_w[s]) == 0) {
            const int bonus = passer_bonus[rank_of(s)];
            r.score += bonus;
            if (v.own & file_below[s]) r.score -= bonus / 2;
            if (v.own & beside_below[s]) r.protected_passer = true;
            r.passers |= static_cast<uint8_t>(1 << f);
        } else {
            r.candidates = candidate_files(v, s, isolated, enemy_in_front, f < 4 ? qs_free : ks_free, r.candidates);
        }
        r.score += breakthrough(v, s);
        if (mobile(v, s)) ++r.mobile;
    }
    return r;
}

// Shelter weakness of both sides on both wings. A wing's files are taken
// from the edge inward; a file without pawns only counts as open. The third
// file is examined for a side only when that side's counts after the first
// two are not all 0.
void fill_shelter(pht_entry& e, const pawn_view (&v)[2]) {
    static const int wing_files[2][3] = {{7, 6, 5}, {0, 1, 2}};  // KING_SIDE, QUEEN_SIDE
    const uint64_t pawns = pos.brdP[WHT] | pos.brdP[BLK];
    for (int wing = 0; wing < 2; ++wing) {
        const int* files = wing_files[wing];
        int open = 0;
        int missing[2] = {0, 0};  // files without the side's pawns
        int deficit[2] = {0, 0};  // pawns gone from their home ranks
        for (int i = 0; i < 3; ++i) {
            const int f = files[i];
            const uint64_t file = file_squares(f);
            if (!(pawns & file)) {
                ++open;
                continue;
            }
            bool look[2] = {true, true};
            if (i == 2)
                for (int side = 0; side < 2; ++side)
                    look[side] = missing[WHT] || missing[BLK] || deficit[side] || open;
            for (int side = 0; side < 2; ++side) {
                if (!look[side]) continue;
                const uint64_t own = v[side].own & file;
                if (!own) {
                    ++missing[side];
                } else if (!(own & RANK_2)) {
                    deficit[side] += own & RANK_3 ? 1 : 2;
                    if (f == 1 || f == 6) ++deficit[side];
                }
            }
        }
        // Two pawns side by side on the third rank, the middle file's among
        // them, take one off the deficit.
        for (int side = 0; side < 2; ++side) {
            const uint64_t own = v[side].own & RANK_3;
            const bool middle = own & file_squares(files[1]);
            const bool pair = middle && (own & (file_squares(files[0]) | file_squares(files[2])));
            if (deficit[side] > 0 && pair) --deficit[side];
        }
        for (int side = 0; side < 2; ++side)
            e.shelter[side][wing] = static_cast<uint8_t>(
                shelter_missing_pawn[missing[side ^ 1]] / 2 + shelter_advanced[deficit[side]] +
                shelter_missing_pawn[missing[side]] + shelter_open_file[open]);
    }
    // The root side's king wing against an enemy pawn wedge on d5, e6 and f5.
    const int root = pos.root_stm;
    const uint64_t wedge = bit(SQ_D5) | bit(SQ_E6) | bit(SQ_F5);
    if ((v[root].enemy & wedge) == wedge) e.shelter[root][KING_SIDE] += WEDGE;
}

// mine lies at least two files beyond theirs toward h (toward a); always
// when theirs is empty.
inline bool beyond_h(uint8_t mine, uint8_t theirs) {
    return theirs == 0 || msb16[mine] >= msb16[theirs] + 2;
}
inline bool beyond_a(uint8_t mine, uint8_t theirs) {
    return theirs == 0 || lowest_sq(mine) + 2 <= lowest_sq(theirs);
}

inline uint8_t protected_bit(int side) { return side == WHT ? PP_WHITE : PP_BLACK; }

// Flag 1 (2): the side's passers lie outside the enemy's on both wings; or
// on one, with its passer nearest that edge alone on its wing (no enemy pawn
// nearer the edge, some pawn two files or more toward the other wing), unless
// only the enemy has a protected passer.
bool outside_passer(const pht_entry& e, int side) {
    const uint8_t mine = e.passers[side];
    const uint8_t theirs = e.passers[side ^ 1];
    if (!mine) return false;
    const bool h = beyond_h(mine, theirs);
    const bool a = beyond_a(mine, theirs);
    if (popcnt16[mine] >= 2 && h && a) return true;
    if (!h && !a) return false;
    const uint64_t pawns = pos.brdP[WHT] | pos.brdP[BLK];
    const uint64_t enemy = pos.brdP[side ^ 1];
    const int hi = msb16[mine];
    const int lo = lowest_sq(mine);
    const bool alone = (hi >= 4 && (pawns & files_far_a[hi]) && !(enemy & files_toward_h[hi])) ||
                       (lo <= 3 && (pawns & files_far_h[lo]) && !(enemy & files_toward_a[lo]));
    const bool only_enemy_protected = (e.protected_passer & protected_bit(side ^ 1)) &&
                                      !(e.protected_passer & protected_bit(side));
    return alone && !only_enemy_protected;
}

// Flag 4 (8): the side's candidates lie outside the enemy's passers and
// candidates, on both wings with two files or more, or on one wing while the
// enemy has no protected passer.
bool outside_candidates(const pht_entry& e, int side) {
    const uint8_t mine = e.candidate_files[side];
    if (!mine) return false;
    const uint8_t theirs = e.passers[side ^ 1] | e.candidate_files[side ^ 1];
    const bool h = beyond_h(mine, theirs);
    const bool a = beyond_a(mine, theirs);
    return (popcnt16[mine] >= 2 && h && a) || ((h || a) && !(e.protected_passer & protected_bit(side ^ 1)));
}

uint8_t passer_flags(const pht_entry& e) {
    uint8_t flags = 0;
    if (outside_passer(e, WHT)) flags |= PF_WHITE_PASSER;
    if (outside_passer(e, BLK)) flags |= PF_BLACK_PASSER;
    if (outside_candidates(e, WHT)) flags |= PF_WHITE_CANDIDATES;
    if (outside_candidates(e, BLK)) flags |= PF_BLACK_CANDIDATES;
    // Otherwise a protected passer of one side alone.
    if (flags == 0 && e.protected_passer == PP_WHITE) flags = PF_WHITE_PASSER;
    if (flags == 0 && e.protected_passer == PP_BLACK) flags = PF_BLACK_PASSER;
    return flags;
}

}  // namespace

void eval_pawn_structure() {
    pht_entry e{};
    e.key = pos.phk;
    const uint64_t wp = pos.brdP[WHT];
    const uint64_t bp = pos.brdP[BLK];
    const int nw = count(wp);
    const int nb = count(bp);
    const int root = pos.root_stm;

    int score = 0;
    if (root == WHT && nw == 8) score -= ALL_EIGHT_PAWNS;
    if (root == BLK && nb == 8) score += ALL_EIGHT_PAWNS;

    pawn_view v[2] = {view_of(WHT), view_of(BLK)};
    for (pawn_view& side : v) {
        side.span = pawn_span(side);
        side.span_guarded = cover_toward_row_0(side.span);
    }
    const bool qs_free = wing_free(FILES_AD);
    const bool ks_free = wing_free(FILES_EH);

    const side_terms w = score_side(WHT, v[WHT], qs_free, ks_free);
    const side_terms b = score_side(BLK, v[BLK], qs_free, ks_free);
    score += w.score - b.score;
    score += isolated_penalty[b.isolated] - isolated_penalty[w.isolated] +
             isolated_open_penalty[b.open_isolated] - isolated_open_penalty[w.open_isolated];
    if (nw > MOBILITY_MIN_PAWNS && nb > MOBILITY_MIN_PAWNS) {
        if (w.mobile < MOBILE_PAWNS_WANTED) score -= IMMOBILE_PENALTY * (MOBILE_PAWNS_WANTED - w.mobile);
        if (b.mobile < MOBILE_PAWNS_WANTED) score += IMMOBILE_PENALTY * (MOBILE_PAWNS_WANTED - b.mobile);
    }
    // Rams: White pawns with a Black pawn straight in front; the root side pays.
    const int rams = count(wp & (bp << 8));
    score += root == WHT ? -ram_penalty[rams] : ram_penalty[rams];

    e.passers[WHT] = w.passers;
    e.passers[BLK] = b.passers;
    e.candidate_files[WHT] = w.candidates;
    e.candidate_files[BLK] = b.candidates;
    e.protected_passer = static_cast<uint8_t>((w.protected_passer ? PP_WHITE : 0) | (b.protected_passer ? PP_BLACK : 0));
    fill_shelter(e, v);
    e.passer_flags = passer_flags(e);
    e.score = static_cast<int16_t>(score);  // pawn scores stay far inside 16 bits
    pht_write(pos.pht_slot, e);
}
