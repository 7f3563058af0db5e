#pragma once
// Random legal games written in standard algebraic notation, for the tests
// and the benchmark of the PGN import. Each move is drawn from the engine's
// own legal move list of the position (the perft recipe), written the way a
// chess program writes a score: piece letter, file or rank (or both) where
// another piece of that kind could go to the same square, 'x', "=Q" and the
// check and mate marks; castling as O-O and O-O-O. The games are as legal
// as the engine's move lists, so an outside reader (pgn-extract) checks
// both.
//
// Moves are made with the engine's make routines; the position is set up
// afresh from its FEN text before the ply limit, so games may run past it. Header-only, like tests/movegen/perft.h, so that the
// benchmark can use it. Main thread only; it overwrites `pos`.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "board/position.h"
#include "board/stored_positions.h"
#include "board/tables.h"
#include "tests/movegen/perft.h"

struct random_game {
    std::vector<std::string> san;         // with '+' and '#'
    std::vector<std::string> uci;         // coordinate texts, promotions in lower case
    std::vector<std::string> placements;  // FEN placement after each move
    std::string result;                   // "1-0", "0-1" or "1/2-1/2"
    // Empty, or the first move the book's resolver cannot read as written:
    // a double disambiguation, or a disambiguation whose file or rank also
    // holds a lower-numbered piece of that kind (pinned) reaching the target.
    std::string limit;
    // What the game holds.
    int en_passant = 0, under_promotions = 0, disambiguations = 0, checks = 0;
};

namespace random_games_detail {

inline uint64_t next_random(uint64_t& s) {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 2685821657736338717ull;
}

constexpr char FEN_LETTERS[] = "PNBRQK";
constexpr char SAN_LETTERS[] = " NBRQK";

inline int class_on(int square, int* colour) {
    for (int cls = PAWN; cls <= KING; ++cls)
        for (int c = WHT; c <= BLK; ++c)
            if (class_boards(pos, cls)[c] & sqbit[square]) {
                *colour = c;
                return cls;
            }
    return -1;
}

// The placement field of a FEN text from 64 squares a8 .. h1, each a piece
// letter (White upper case) or 0 for an empty square.
inline std::string placement_text(const char* squares) {
    std::string out;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char piece = squares[make_sq(row, file)];
            if (piece == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) out += static_cast<char>('0' + empty);
            empty = 0;
            out += piece;
        }
        if (empty > 0) out += static_cast<char>('0' + empty);
        if (row < 7) out += '/';
    }
    return out;
}

// The placement of the position on the board.
inline std::string placement() {
    char squares[64];
    for (int sq = 0; sq < 64; ++sq) {
        int colour = 0;
        const int cls = class_on(sq, &colour);
        const char letter = cls < 0 ? 0 : FEN_LETTERS[cls];
        squares[sq] = colour == WHT || cls < 0 ? letter : static_cast<char>(letter - 'A' + 'a');
    }
    return placement_text(squares);
}

// Sets pos up from a FEN text at ply 1, as the tests' set_fen does.
inline bool set_up(const std::string& fen) {
    if (fen2pos(fen.c_str()) != 0) return false;
    set_position(stored_positions[POS_FEN]);
    pos.undo_stack[1].flags = pos.flags;
    return true;
}

struct decoded {
    int cls, from, to, promotion;  // promotion: the class, or -1
    bool capture, castle_short, castle_long;
};

inline decoded decode(uint32_t m, int side) {
    const uint32_t kind = mv_kind(m);
    decoded d = {kind_class[kind], static_cast<int>(mv_from(m)), static_cast<int>(mv_to(m)), -1,
                 victim_class[kind] != NO_CLASS, kind == MK_OO, kind == MK_OOO};
    if (d.castle_short || d.castle_long) {
        d.cls = KING;
        d.from = side == WHT ? SQ_E1 : SQ_E8;
        d.to = d.from + (d.castle_short ? 2 : -2);
    }
    for (int k = KNIGHT; k <= QUEEN; ++k) {
        if (promo_kind[k] == kind) d.promotion = k;
        for (int v = PAWN; v <= KING; ++v)
            if (promocap_kind[v][k] == kind && kind != 0) d.promotion = k;
    }
    return d;
}

// The pieces of a class of the side that reach the target, pins ignored.
inline uint64_t reaching(int cls, int side, int target) {
    const uint64_t own = class_boards(pos, cls)[side];
    switch (cls) {
        case KNIGHT: return knight_atk[target] & own;
        case BISHOP: return bishop_attacks(target, pos.brd45r, pos.brd45l) & own;
        case ROOK: return rook_attacks(target, pos.brd, pos.brd90l) & own;
        case QUEEN: return queen_attacks(target, pos.brd, pos.brd90l, pos.brd45r, pos.brd45l) & own;
        default: return own;
    }
}

inline uint64_t file_mask(int sq) { return 0x0101010101010101ull << sq_file(sq); }
inline uint64_t row_mask(int sq) { return 0xFFull << (8 * sq_row(sq)); }

// SAN without the check marks; *limit names a move the resolver misreads.
inline std::string san_of(uint32_t m, const std::vector<uint32_t>& legal, int side, std::string* limit,
                          bool* disambiguated) {
    const decoded d = decode(m, side);
    if (d.castle_short) return "O-O";
    if (d.castle_long) return "O-O-O";
    std::string s;
    if (d.cls == PAWN) {
        if (d.capture) s += static_cast<char>('a' + sq_file(d.from)), s += 'x';
        s += sqname[d.to];
        if (d.promotion > 0) s += '=', s += SAN_LETTERS[d.promotion];
        return s;
    }
    s += SAN_LETTERS[d.cls];
    bool others = false, same_file = false, same_row = false;
    for (uint32_t o : legal) {
        const decoded e = decode(o, side);
        if (e.cls != d.cls || e.to != d.to || e.from == d.from || e.castle_short || e.castle_long) continue;
        others = true;
        same_file |= sq_file(e.from) == sq_file(d.from);
        same_row |= sq_row(e.from) == sq_row(d.from);
    }
    *disambiguated = others;
    if (others) {
        uint64_t line = ~0ull;
        if (!same_file) {
            s += static_cast<char>('a' + sq_file(d.from));
            line = file_mask(d.from);
        } else if (!same_row) {
            s += static_cast<char>('8' - sq_row(d.from));
            line = row_mask(d.from);
        } else {
            s += sqname[d.from];
            if (limit->empty()) *limit = "double disambiguation";
        }
        const uint64_t seen = reaching(d.cls, side, d.to) & line;
        if (line != ~0ull && seen != 0 && lowest_sq(seen) != d.from && limit->empty())
            *limit = "a pinned piece below the mover on its file or rank";
    }
    if (d.capture) s += 'x';
    s += sqname[d.to];
    return s;
}

inline std::string uci_of(uint32_t m, int side) {
    const decoded d = decode(m, side);
    std::string s = std::string(sqname[d.from]) + sqname[d.to];
    if (d.promotion > 0) s += static_cast<char>(FEN_LETTERS[d.promotion] - 'A' + 'a');
    return s;
}

// Castling rights after a move touching these squares.
inline void update_rights(std::string& rights, const decoded& d) {
    const struct {
        int square;
        const char* lost;
    } touches[6] = {{SQ_E1, "KQ"}, {SQ_E8, "kq"}, {SQ_H1, "K"}, {SQ_A1, "Q"}, {SQ_H8, "k"}, {SQ_A8, "q"}};
    for (const auto& t : touches) {
        if (t.square != d.from && t.square != d.to) continue;
        for (const char* c = t.lost; *c; ++c) {
            const size_t at = rights.find(*c);
            if (at != std::string::npos) rights.erase(at, 1);
        }
    }
}

}  // namespace random_games_detail

// A game of at most max_plies moves from the start position; the same seed
// gives the same game. Needs the start-up tables (init_tables).
inline random_game play_random_game(uint64_t seed, int max_plies) {
    using namespace random_games_detail;
    random_game g;
    uint64_t rng = seed * 0x9E3779B97F4A7C15ull + 1;
    std::string board = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
    std::string rights = "KQkq";
    std::string ep = "-";
    int side = WHT;
    for (int ply = 0;; ++ply) {
        // Moves are made on the board as the search makes them; near the
        // last ply the position is set up afresh from its FEN text.
        if (ply == 0 || pos.ply >= MAX_PLY - 2) {
            const std::string fen = board + (side == WHT ? " w " : " b ") + (rights.empty() ? "-" : rights) + " " + ep;
            if (!set_up(fen)) {
                g.result = "*";  // never expected: the caller's checks catch it
                return g;
            }
        }
        const std::vector<uint32_t> legal = perft_legal_moves();
        const bool in_check = pos.incheck[pos.ply] != 0;
        if (!g.san.empty() && in_check) {
            g.san.back() += legal.empty() ? '#' : '+';
            ++g.checks;
        }
        if (legal.empty()) {
            g.result = !in_check ? "1/2-1/2" : side == WHT ? "0-1" : "1-0";
            return g;
        }
        if (ply >= max_plies) {
            static const char* const ends[3] = {"1-0", "0-1", "1/2-1/2"};
            g.result = ends[next_random(rng) % 3];
            return g;
        }
        const uint32_t m = legal[next_random(rng) % legal.size()];
        const decoded d = decode(m, side);
        bool disambiguated = false;
        g.san.push_back(san_of(m, legal, side, &g.limit, &disambiguated));
        g.en_passant += mv_kind(m) == MK_EP;
        g.under_promotions += d.promotion > 0 && d.promotion != QUEEN;
        g.disambiguations += disambiguated;
        g.uci.push_back(uci_of(m, side));
        make_tab[mv_kind(m)](m);
        board = placement();
        g.placements.push_back(board);
        update_rights(rights, d);
        ep = d.cls == PAWN && (d.to - d.from == 16 || d.from - d.to == 16) ? sqname[(d.from + d.to) / 2] : "-";
        side ^= 1;
    }
}

// The game as PGN: the seven tags (no tag after the result tag) and the
// movetext wrapped at 79 columns.
inline std::string pgn_text(const random_game& g, int number) {
    char tags[400];
    snprintf(tags, sizeof tags,
             "[Event \"Random game %d\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"%d\"]\n"
             "[White \"varnoth\"]\n[Black \"varnoth\"]\n[Result \"%s\"]\n\n",
             number, number, g.result.c_str());
    std::string text = tags, line;
    const auto put = [&](const std::string& word) {
        if (!line.empty() && line.size() + 1 + word.size() > 79) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    };
    for (size_t i = 0; i < g.san.size(); ++i) {
        if (i % 2 == 0) put(std::to_string(i / 2 + 1) + ".");
        put(g.san[i]);
    }
    put(g.result);
    return text + line + "\n\n";
}
