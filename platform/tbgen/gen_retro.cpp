#include "platform/tbgen/gen_retro.h"

#include <cstdio>
#include <cstdlib>

#include "platform/tb_files.h"
#include "platform/tb_kit.h"

// How a class is solved. Level L counts plies to mate: a win in N is level
// 2N - 1, a loss in N level 2N. Level L settles exactly the positions whose
// distance is L, using only values known below L (a child's value counts
// from level plies + 1 on, captures and promotions included), so a level
// never reads what it settles itself: odd levels settle wins, even levels
// losses. A position is looked at on level L when
//   - a move of it led to a position settled on level L - 1 (marked by
//     walking that position's moves backwards), or
//   - its captures and promotions alone make level L its earliest chance
//     (the trigger found when the class is set up), or
//   - it has a double step that the opponent may take en passant (the
//     child's value then depends on the capture too: looked at on every
//     level; such positions are few).
// Positions still open when no level settles anything are draws. A final
// pass checks every entry against the best of its moves.

namespace {

constexpr uint8_t OPEN = 254;      // not settled yet
constexpr uint8_t NO_TRIGGER = 255;
constexpr uint8_t EVERY_LEVEL = 4;  // flag: look at it on every level

bool is_win(uint8_t b) { return b >= 1 && b < TB_BYTE_LOSS; }
bool is_loss(uint8_t b) { return b >= TB_BYTE_LOSS && b < OPEN; }

int plies(uint8_t b) {
    if (is_win(b)) return 2 * b - 1;
    if (is_loss(b)) return 2 * (b - TB_BYTE_LOSS);
    return 0;
}

// Order of values for the side to move: short wins first, long losses
// before short ones.
int merit(uint8_t b) {
    if (is_win(b)) return 1000 - b;
    if (is_loss(b)) return -1000 + (b - TB_BYTE_LOSS);
    return 0;
}

uint8_t better(uint8_t a, uint8_t b) { return merit(a) >= merit(b) ? a : b; }

// The value of a position for the side that moved into it, given the value
// for the side to move there.
uint8_t one_ply_back(uint8_t b) {
    if (is_loss(b)) {
        const int n = b - TB_BYTE_LOSS + 1;
        if (n > TB_MAX_WIN) {
            std::fprintf(stderr, "tbgen: a mate beyond %d moves\n", TB_MAX_WIN);
            std::exit(1);
        }
        return static_cast<uint8_t>(n);
    }
    if (is_win(b)) {
        if (b > TB_MAX_LOSS - 2) {
            std::fprintf(stderr, "tbgen: a mate beyond %d moves\n", TB_MAX_LOSS - 2);
            std::exit(1);
        }
        return static_cast<uint8_t>(TB_BYTE_LOSS + b);
    }
    return TB_BYTE_DRAW;
}

// Known before level L?
bool known(uint8_t b, int level) {
    return b != OPEN && b != TB_BYTE_NONE && (b == TB_BYTE_DRAW || plies(b) <= level - 1);
}

struct builder {
    int cls;
    const tb_class_info& c;
    gen_tables& tables;
    std::vector<uint8_t> val[2];
    std::vector<uint8_t> flag[2];
    std::vector<uint8_t> trig[2];
    int last_trigger = 0;

    gen_pos decode(int side, uint64_t index) const {
        int sq[TB_MAX_MEN];
        tb_class_squares(c, index, sq);
        gen_pos p;
        p.men = c.men;
        p.stm = side;
        for (int j = 0; j < c.men; ++j) p.man[j] = gen_man{c.slot_type[j], c.slot_side[j], sq[j]};
        return p;
    }

    // The entry of a position of this class whose men keep the slot order.
    uint64_t entry(const gen_pos& p) const {
        int sq[TB_MAX_MEN];
        for (int j = 0; j < p.men; ++j) sq[j] = p.man[j].sq;
        return tb_class_index(c, sq);
    }

    // The best value the side to move in child (after a double step in it
    // by man `pushed`) gets from en passant; OPEN when it cannot take.
    uint8_t en_passant_value(const gen_pos& child, int pushed) const {
        uint8_t best = OPEN;
        gen_for_each_en_passant(child, pushed, [&](const gen_pos& after) {
            const uint8_t v = one_ply_back(gen_lookup(tables, after));
            best = best == OPEN ? v : better(best, v);
        });
        return best;
    }

    // The value of a move's child for its side to move as known before
    // level L (OPEN when not known yet); level 0 asks for final values.
    uint8_t child_value(const gen_pos& child, gen_move_kind kind, int moved, int level) const {
        if (kind == GEN_CAPTURE || kind == GEN_PROMOTION) {
            const uint8_t b = gen_lookup(tables, child);
            return level == 0 || known(b, level) ? b : OPEN;
        }
        const uint8_t stored = val[child.stm][entry(child)];
        if (kind == GEN_DOUBLE_PUSH) {
            const uint8_t alt = en_passant_value(child, moved);
            if (alt != OPEN) {
                if (level == 0) return better(stored, alt);
                if (stored == OPEN) return is_win(alt) && known(alt, level) ? alt : OPEN;
                const uint8_t e = better(stored, alt);
                return known(e, level) ? e : OPEN;
            }
        }
        return level == 0 || known(stored, level) ? stored : OPEN;
    }

    void set_up(int side, uint64_t index) {
        const gen_pos p = decode(side, index);
        if (!gen_is_legal(p) || entry(p) != index) {
            val[side][index] = TB_BYTE_NONE;
            return;
        }
        int moves = 0, win_level = 1000, loss_level = -1;
        bool exit_draw = false, exit_loss = false, every_level = false;
        gen_for_each_move(p, [&](const gen_pos& child, gen_move_kind kind, int moved) {
            ++moves;
            if (kind == GEN_CAPTURE || kind == GEN_PROMOTION) {
                const uint8_t b = gen_lookup(tables, child);
                if (b == TB_BYTE_DRAW) exit_draw = true;
                if (is_loss(b) && plies(b) + 1 < win_level) win_level = plies(b) + 1;
                if (is_loss(b)) exit_loss = true;
                if (is_win(b) && plies(b) + 1 > loss_level) loss_level = plies(b) + 1;
            } else if (kind == GEN_DOUBLE_PUSH) {
                const uint8_t alt = en_passant_value(child, moved);
                if (alt != OPEN) {
                    every_level = true;
                    if (plies(alt) + 2 > last_trigger) last_trigger = plies(alt) + 2;
                }
            }
            return true;
        });
        if (moves == 0) {
            val[side][index] = gen_in_check(p) ? TB_BYTE_LOSS : TB_BYTE_DRAW;
            return;
        }
        val[side][index] = OPEN;
        int t = -1;
        if (exit_loss)
            t = win_level;
        else if (!exit_draw && loss_level >= 0)
            t = loss_level;
        if (t >= 0) {
            trig[side][index] = static_cast<uint8_t>(t);
            if (t > last_trigger) last_trigger = t;
        }
        if (every_level) flag[side][index] |= EVERY_LEVEL;
    }

    // The value of an open position settled on level L, else OPEN.
    uint8_t settle(int side, uint64_t index, int level) const {
        const gen_pos p = decode(side, index);
        if (level & 1) {
            bool win = false;
            gen_for_each_move(p, [&](const gen_pos& child, gen_move_kind kind, int moved) {
                win = is_loss(child_value(child, kind, moved, level));
                return !win;
            });
            return win ? static_cast<uint8_t>((level + 1) / 2) : OPEN;
        }
        bool all_lost = true;
        gen_for_each_move(p, [&](const gen_pos& child, gen_move_kind kind, int moved) {
            all_lost = is_win(child_value(child, kind, moved, level));
            return all_lost;
        });
        return all_lost ? static_cast<uint8_t>(TB_BYTE_LOSS + level / 2) : OPEN;
    }

    void mark_predecessors(int side, uint64_t index, int next_level) {
        const uint8_t bit = static_cast<uint8_t>(1 << (next_level & 1));
        gen_for_each_unmove(decode(side, index), [&](const gen_pos& pred) {
            const uint64_t q = entry(pred);
            if (q != TB_NO_INDEX && val[pred.stm][q] == OPEN) flag[pred.stm][q] |= bit;
        });
    }

    void solve() {
        for (int side = 0; side < 2; ++side) {
            val[side].assign(c.size, OPEN);
            flag[side].assign(c.size, 0);
            trig[side].assign(c.size, NO_TRIGGER);
        }
        for (int side = 0; side < 2; ++side)
            for (uint64_t i = 0; i < c.size; ++i) set_up(side, i);
        for (int side = 0; side < 2; ++side)
            for (uint64_t i = 0; i < c.size; ++i)
                if (val[side][i] == TB_BYTE_LOSS) mark_predecessors(side, i, 1);

        int quiet = 0;
        for (int level = 1; level < 2 * TB_MAX_LOSS; ++level) {
            const uint8_t bit = static_cast<uint8_t>(1 << (level & 1));
            int settled = 0;
            for (int side = 0; side < 2; ++side)
                for (uint64_t i = 0; i < c.size; ++i) {
                    if (val[side][i] != OPEN) continue;
                    uint8_t& f = flag[side][i];
                    if (!(f & (bit | EVERY_LEVEL)) && trig[side][i] != level) continue;
                    f = static_cast<uint8_t>(f & ~bit);
                    const uint8_t v = settle(side, i, level);
                    if (v == OPEN) continue;
                    val[side][i] = v;
                    ++settled;
                    mark_predecessors(side, i, level + 1);
                }
            quiet = settled ? 0 : quiet + 1;
            if (quiet >= 2 && level > last_trigger) break;
        }
        for (int side = 0; side < 2; ++side)
            for (auto& b : val[side])
                if (b == OPEN) b = TB_BYTE_DRAW;
    }

    // Every entry must equal the best of its moves; answers the mismatches.
    long check() const {
        long bad = 0;
        for (int side = 0; side < 2; ++side)
            for (uint64_t i = 0; i < c.size; ++i) {
                if (val[side][i] == TB_BYTE_NONE) continue;
                const gen_pos p = decode(side, i);
                uint8_t best = OPEN;
                gen_for_each_move(p, [&](const gen_pos& child, gen_move_kind kind, int moved) {
                    const uint8_t v = one_ply_back(child_value(child, kind, moved, 0));
                    best = best == OPEN ? v : better(best, v);
                    return true;
                });
                if (best == OPEN) best = gen_in_check(p) ? TB_BYTE_LOSS : TB_BYTE_DRAW;
                if (best != val[side][i] && bad++ < 5)
                    std::fprintf(stderr, "tbgen: %s side %d entry %llu holds %d, its moves give %d\n", c.name,
                                 side, static_cast<unsigned long long>(i), val[side][i], best);
            }
        return bad;
    }
};

// Adds the file class of a material (either orientation) to out.
void add_class_of(const int* counts, std::vector<int>& out) {
    int men = 2;
    for (int i = 0; i < 10; ++i) men += counts[i];
    if (men <= 2) return;
    const int n = tb_find_file_class(counts);
    const int cls = n < 0 ? -n : n;
    for (int d : out)
        if (d == cls) return;
    if (cls != 0) out.push_back(cls);
}

}  // namespace

uint8_t gen_lookup(const gen_tables& tables, const gen_pos& p) {
    int counts[10] = {};
    for (int k = 0; k < p.men; ++k)
        if (p.man[k].type != GEN_KING) ++counts[p.man[k].colour * 5 + p.man[k].type - 1];
    if (p.men == 2) return TB_BYTE_DRAW;
    const int n = tb_find_file_class(counts);
    const int cls = n < 0 ? -n : n;
    const tb_class_info* c = tb_file_class(cls);
    const int swap = n < 0 ? 1 : 0;
    const int side = p.stm ^ swap;
    if (c == nullptr || tables.table[cls][side].size() != c->size) {
        std::fprintf(stderr, "tbgen: a class needed for a look-up has not been built\n");
        std::exit(1);
    }
    int sq[TB_MAX_MEN];
    unsigned used = 0;
    for (int j = 0; j < c->men; ++j)
        for (int k = 0; k < p.men; ++k) {
            const gen_man& m = p.man[k];
            if ((used >> k & 1) || m.type != c->slot_type[j] || m.colour != (c->slot_side[j] ^ swap)) continue;
            used |= 1u << k;
            sq[j] = swap ? m.sq ^ 56 : m.sq;
            break;
        }
    return tables.table[cls][side][tb_class_index(*c, sq)];
}

std::vector<int> gen_dependencies(int cls) {
    std::vector<int> out;
    const tb_class_info* c = tb_file_class(cls);
    if (c == nullptr) return out;
    // A capture (any man but a king), a promotion of either side's pawn, or
    // a promotion that captures a man of the other side.
    for (int taken = -1; taken < 10; ++taken)
        for (int pawn_side = -1; pawn_side < 2; ++pawn_side)
            for (int piece = 1; piece <= 4; ++piece) {
                if (taken < 0 && pawn_side < 0) continue;
                if (pawn_side < 0 && piece > 1) continue;
                if (taken >= 0 && pawn_side >= 0 && taken / 5 == pawn_side) continue;
                int counts[10];
                for (int k = 0; k < 10; ++k) counts[k] = c->counts[k];
                if (taken >= 0 && counts[taken]-- == 0) continue;
                if (pawn_side >= 0) {
                    if (counts[pawn_side * 5]-- == 0) continue;
                    ++counts[pawn_side * 5 + piece];
                }
                add_class_of(counts, out);
            }
    return out;
}

void gen_build_class(int cls, gen_tables& tables) {
    const tb_class_info* c = tb_file_class(cls);
    builder b{cls, *c, tables, {}, {}, {}};
    b.solve();
    if (b.check() != 0) {
        std::fprintf(stderr, "tbgen: %s failed its check\n", c->name);
        std::exit(1);
    }
    for (int side = 0; side < 2; ++side) tables.table[cls][side].swap(b.val[side]);
}
