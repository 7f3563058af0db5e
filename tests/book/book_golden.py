#!/usr/bin/env python3
"""Writes tests/book/book_golden.h: the bytes and keys the book must produce.

Written from the file formats and the book position's rules alone, without
the engine's code: the Zobrist generator from its seed words and lags, a
board of 64 squares with the book's key and flag rules, the two file
layouts packed field by field, and the walk that adds a game's moves to the
record chains and the index. Run it from anywhere:

    python3 tests/book/book_golden.py            # rewrites tests/book/book_golden.h
    python3 tests/book/book_golden.py OUT        # writes OUT instead

The test suite checks that the committed header is what this script writes
(when python3 is at hand).
"""
import os
import struct
import sys

# ---------------------------------------------------------------- Zobrist keys
SEED = [
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92,
    0xC1E618AC, 0xD003926A, 0x171FA3B3, 0x9AD12101, 0x762172C1,
    0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA,
    0x56BA8FBE, 0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92,
    0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA, 0x4EC55DB5,
    0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9,
    0xA8561FEB, 0xDED13435, 0xD03E7513, 0xDAE66BC2, 0x01C20BE1,
    0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,
    0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589,
    0x74DCB7D4, 0x12D0FC03, 0x474A16E8, 0x2FF5717C, 0x54BDED92,
    0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15,
]


def zobrist_table():
    """x(n) = x(n-55) + x(n-24) mod 2^32, the state walked from index 54 down."""
    state = list(SEED)
    j, k = 23, 54
    draws = []
    for _ in range(2 * 6 * 64 * 2):
        state[k] = (state[k] + state[j]) & 0xFFFFFFFF
        draws.append(state[k])
        j = 54 if j == 0 else j - 1
        k = 54 if k == 0 else k - 1
    z = {}
    n = 0
    for side in (0, 1):
        for cls in range(6):
            for sq in range(64):
                z[side, cls, sq] = draws[n] | (draws[n + 1] << 32)
                n += 2
    return z


Z = zobrist_table()

# --------------------------------------------------------------- book position
P, N, B, R, Q, K = range(6)          # piece classes
WHITE, BLACK = 0, 1
STM = 0x1
KE1, KE8, WA1, WA8, WH1, WH8 = 0x2, 0x4, 0x8, 0x10, 0x20, 0x40
W00, B00, W000, B000 = 0x80, 0x100, 0x200, 0x400
LETTERS = {'B': B, 'G': B, 'H': Q, 'Q': Q, 'N': N, 'S': N, 'R': R, 'W': R}


def square(name):
    """a8 = 0 ... h1 = 63."""
    return (ord(name[0]) - ord('a')) + 8 * (8 - int(name[1]))


class Book:
    def __init__(self):
        self.board = [None] * 64          # (colour, class) per square
        order = [R, N, B, Q, K, B, N, R]
        for f in range(8):
            self.board[56 + f] = (WHITE, order[f])
            self.board[48 + f] = (WHITE, P)
            self.board[f] = (BLACK, order[f])
            self.board[8 + f] = (BLACK, P)
        self.flags = 0
        self.key = self.scratch_key()

    def scratch_key(self):
        key = 0
        for sq, piece in enumerate(self.board):
            if piece:
                key ^= Z[piece[0], piece[1], sq]
        return key

    def boards(self):
        """[White K Q R B N P, Black K Q R B N P] as 64-bit masks."""
        out = []
        for colour in (WHITE, BLACK):
            for cls in (K, Q, R, B, N, P):
                out.append(sum(1 << sq for sq, pc in enumerate(self.board) if pc == (colour, cls)))
        return out

    def move(self, text):
        """The book's move maker on a legal-looking move (no failure cases)."""
        frm, to = square(text[0:2]), square(text[2:4])
        me = BLACK if self.flags & STM else WHITE
        him = 1 - me
        cls = self.board[frm][1]
        ep = self.flags >> 26
        self.flags &= 0x03FFFFFF
        target = self.board[to]
        taken = target is not None and target[0] == him
        if cls != P:
            self.key ^= Z[me, cls, frm] ^ Z[me, cls, to]
            castle = {
                (WHITE, 'e1g1'): ('h1', 'f1', W00 | WH1), (WHITE, 'e1c1'): ('a1', 'd1', W000 | WA1),
                (BLACK, 'e8g8'): ('h8', 'f8', B00 | WH8), (BLACK, 'e8c8'): ('a8', 'd8', B000 | WA8),
            }
            if cls == K:
                self.flags |= KE1 if me == WHITE else KE8
                c = castle.get((me, text[:4]))
                if c:
                    rf, rt = square(c[0]), square(c[1])
                    self.key ^= Z[me, R, rf] ^ Z[me, R, rt]
                    self.flags |= c[2]
                    for s in (frm, to, rf, rt):
                        self.board[s] = None
                    self.board[to] = (me, K)
                    self.board[rt] = (me, R)
                    self.flags ^= STM
                    return
            if taken:
                self.key ^= Z[him, target[1], to]
            if cls == R:
                corner = {(WHITE, 'a1'): WA1, (WHITE, 'h1'): WH1, (BLACK, 'a8'): WA8, (BLACK, 'h8'): WH8}
                self.flags |= corner.get((me, text[0:2]), 0)
            self.board[frm] = None
            self.board[to] = (me, cls)
        elif len(text) > 4:
            # The promoted piece's term at the from-square, none at the to-square.
            promoted = LETTERS[text[4].upper()]
            if taken:
                self.key ^= Z[him, target[1], to]
            self.key ^= Z[me, P, frm] ^ Z[me, promoted, frm]
            self.board[frm] = None
            self.board[to] = (me, promoted)
        elif taken:
            self.key ^= Z[him, target[1], to] ^ Z[me, P, frm] ^ Z[me, P, to]
            self.board[frm] = None
            self.board[to] = (me, P)
        elif frm % 8 != to % 8:
            # En passant: White's pawn keeps its from-square term; Black's
            # capture adds two White-knight terms.
            if me == WHITE:
                self.key ^= Z[BLACK, P, ep]
            else:
                self.key ^= Z[WHITE, P, ep] ^ Z[BLACK, P, frm] ^ Z[BLACK, P, to]
                self.key ^= Z[WHITE, N, to] ^ Z[WHITE, N, frm]
            self.board[ep] = None
            self.board[frm] = None
            self.board[to] = (me, P)
        else:
            if abs(to - frm) == 16:
                self.flags |= to << 26
            self.key ^= Z[me, P, frm] ^ Z[me, P, to]
            self.board[frm] = None
            self.board[to] = (me, P)
        self.flags ^= STM


def copy_book(pos):
    other = Book.__new__(Book)
    other.board = list(pos.board)
    other.flags = pos.flags
    other.key = pos.key
    return other


class BookFiles:
    """Both files as the adding of games leaves them: an index of entries
    (dat_index, flags, key) in creation order and the records, each a dict
    of key, flags, the counters w, b, d, reserved words and three slots."""

    def __init__(self):
        self.entries = [(0, 0, START_KEY)]
        self.records = [self.record(START_KEY, 0, None)]

    @staticmethod
    def record(key, flags, result):
        return {'key': key, 'flags': flags, 'w': int(result == 1), 'b': int(result == -1),
                'd': int(result == 0), 'reserved': (0, 0, 0), 'slots': [b'', b'', b'']}

    def find(self, key, flags):
        for dat_index, f, k in self.entries:
            if (k, f) == (key, flags):
                return dat_index
        return None

    def count(self, n, result):
        rec = self.records[n]
        rec[{1: 'w', -1: 'b', 0: 'd'}[result]] += 1

    def walk(self, cur, pos, move, result):
        """One added move from the position whose first record is cur; the
        first record of the position after it."""
        child = copy_book(pos)
        child.move(move)
        text = move.encode()
        # Along the slot chain: the record holding the move, or the last
        # record and its first free slot.
        found = False
        while True:
            slots = self.records[cur]['slots']
            if text in slots[:2]:
                found = True
                break
            if slots[2].startswith(b'!'):
                cur = struct.unpack('<I', slots[2][1:5])[0]
                continue
            free = slots.index(b'')
            break
        at = self.find(child.key, child.flags)
        if not found:
            if free == 2:
                new = len(self.records)
                cont = self.record(pos.key, pos.flags, result)
                parent = self.records[cur]
                for field in ('w', 'b', 'd', 'reserved'):
                    cont[field] = parent[field]
                cont['slots'][0] = text
                self.records.append(cont)
                parent['slots'][2] = link(new)
            else:
                self.records[cur]['slots'][free] = text
        if at is None:
            at = len(self.records)
            self.records.append(self.record(child.key, child.flags, result))
            self.entries.append((at, child.flags, child.key))
        else:
            self.count(at, result)
        return at

    def add_game(self, moves, result, depth=16):
        """The adding pass: the first depth full moves."""
        cur, pos = 0, Book()
        for m in moves.split()[:2 * depth]:
            cur = self.walk(cur, pos, m, result)
            pos.move(m)

    def idx_bytes(self):
        """The index after close: the header counts every entry."""
        return idx_header(len(self.entries), 16, 0, 0) + b''.join(idx_entry(*e) for e in self.entries)

    def dat_bytes(self):
        return b''.join(dat_record(r['key'], r['flags'], r['w'], r['b'], r['d'], r['reserved'], r['slots'])
                        for r in self.records)


START_KEY = Book().key
assert START_KEY == 0x7D25D2D2B6540D81, hex(START_KEY)

# Move lines from the start position: each ends in a checked key, flags and boards.
LINES = [
    ('double step', 'e2e4'),
    ('double step reply', 'e2e4 e7e5'),
    ('knight clears F_ep', 'e2e4 g8f6'),
    ('white en passant', 'e2e4 a7a6 e4e5 d7d5 e5d6'),
    ('black en passant', 'g1f3 d7d5 f3g1 d5d4 e2e4 d4e3'),
    ('promotion with capture', 'a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8Q'),
    ('promotion with capture, polish letter', 'a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8S'),
    ('promotion without capture', 'h2h4 g7g5 h4g5 g8f6 g5g6 e7e6 g6g7 e8e7 g7g8N'),
    ('promotion, small letter', 'h2h4 g7g5 h4g5 g8f6 g5g6 e7e6 g6g7 e8e7 g7g8q'),
    ('black promotion', 'g1f3 h7h5 a2a3 h5h4 a3a4 h4h3 a4a5 h3g2 a5a6 g2g1W'),
    ('black promotion with capture', 'g1f3 h7h5 a2a3 h5h4 a3a4 h4h3 a4a5 h3g2 a5a6 g2h1Q'),
    ('white short castling', 'e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1'),
    ('black short castling', 'e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3 e8g8'),
    ('white long castling', 'd2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1'),
    ('black long castling', 'd2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1 e8c8'),
    ('plain king move', 'e2e4 e7e5 e1e2'),
    ('rook leaves a1', 'a2a4 b7b5 a1a3'),
    ('rook leaves h8', 'a2a4 h7h5 a4a5 h8h6'),
    ('rook taken on a8', 'g2g3 b7b6 f1g2 e7e6 g2a8'),
]


# The five-game fixture as coordinate moves, with the results.
FIVE_GAMES = [
    ('e2e4 e7e5 g1f3 b8c6', 0),
    ('d2d4 d7d5 g1f3 g8f6', 0),
    ('g1f3 d7d5 d2d4 g8f6', 0),
    ('c2c4 e7e5', -1),
    ('e2e4 c7c5', 1),
]


def hexbytes(data):
    rows = [', '.join('0x%02x' % b for b in data[i:i + 16]) for i in range(0, len(data), 16)]
    return '\n    ' + ',\n    '.join(rows) + ',\n'


def idx_header(count, first, sorted_begin, sorted_count):
    return struct.pack('<iiii', count, first, sorted_begin, sorted_count)


def idx_entry(dat_index, flags, key):
    return struct.pack('<iIII', dat_index, flags, key & 0xFFFFFFFF, key >> 32)


def dat_record(key, flags, w=0, b=0, d=0, reserved=(0, 0, 0), slots=(b'', b'', b'')):
    out = struct.pack('<IIIiii', key & 0xFFFFFFFF, key >> 32, flags, w, b, d)
    out += struct.pack('<iii', *reserved)
    for s in slots:
        out += s.ljust(6, b'\0')
    out += b'\0\0'
    assert len(out) == 56
    return out


def link(n):
    return b'!' + struct.pack('<I', n)


def after(moves):
    pos = Book()
    for m in moves.split():
        pos.move(m)
    return pos


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'book_golden.h')
    e4 = after('e2e4')
    e4e5 = after('e2e4 e7e5')
    assert (e4.key, e4.flags) == (0x0EE43724E584789E, 0x90000001)
    assert (e4e5.key, e4e5.flags) == (0xAED18D917B01CDB7, 0x70000000)

    new_idx = idx_header(0, 16, 0, 0) + idx_entry(0, 0, START_KEY)
    new_dat = dat_record(START_KEY, 0)
    closed_header = idx_header(1, 16, 0, 0)

    entries = [(0, 0, START_KEY), (1, e4.flags, e4.key), (2, e4e5.flags, e4e5.key)]
    e4e5_idx = idx_header(3, 16, 0, 0) + b''.join(idx_entry(*e) for e in entries)
    ordered = sorted(entries, key=lambda e: (e[2] >> 32, e[2] & 0xFFFFFFFF, e[1]))
    e4e5_sorted = idx_header(3, 16, 0, 3) + b''.join(idx_entry(*e) for e in ordered)
    e4e5_dat = (dat_record(START_KEY, 0, slots=(b'e2e4', b'', b'')) +
                dat_record(e4.key, e4.flags, w=1, slots=(b'e7e5', b'', b'')) +
                dat_record(e4e5.key, e4e5.flags, w=1))
    # The walk gives the same one-game book.
    one = BookFiles()
    one.add_game('e2e4 e7e5', 1)
    assert (one.idx_bytes(), one.dat_bytes()) == (e4e5_idx, e4e5_dat)

    five = BookFiles()
    for moves, result in FIVE_GAMES:
        five.add_game(moves, result)
    assert (len(five.entries), len(five.records)) == (15, 16)
    assert five.records[0]['slots'] == [b'e2e4', b'd2d4', link(9)]
    assert five.records[9]['slots'][:2] == [b'g1f3', b'c2c4'] and five.records[9]['key'] == START_KEY
    assert five.records[7]['key'] == five.records[12]['key'] == 0x43FBB615DFF73137
    assert (five.records[7]['flags'], five.records[12]['flags']) == (0x1, 0x8C000001)
    assert five.records[8]['d'] == 2 and (five.records[1]['w'], five.records[1]['d']) == (1, 1)
    five_idx, five_dat = five.idx_bytes(), five.dat_bytes()

    sample = dat_record(e4.key, e4.flags, 1, 2, 3, (4, 5, -6), (b'e7e5', b'e7e8Q', link(7)))

    lines = []
    for name, moves in LINES:
        pos = after(moves)
        boards = ', '.join('0x%016xull' % b for b in pos.boards())
        lines.append('    {"%s", "%s", 0x%016xull, 0x%08xu, %s, {%s}},' %
                     (name, moves, pos.key, pos.flags, 'true' if pos.key == pos.scratch_key() else 'false', boards))

    text = f'''#pragma once
// Generated by tests/book/book_golden.py from the book's formats; do not edit.
#include <cstdint>

constexpr uint64_t GOLDEN_START_KEY = 0x{START_KEY:016x}ull;

// A new book: the header still reading count 0, the root's entry; the root record.
constexpr unsigned char GOLDEN_NEW_IDX[{len(new_idx)}] = {{{hexbytes(new_idx)}}};
constexpr unsigned char GOLDEN_NEW_DAT[{len(new_dat)}] = {{{hexbytes(new_dat)}}};
// The header after the first close.
constexpr unsigned char GOLDEN_CLOSED_HEADER[{len(closed_header)}] = {{{hexbytes(closed_header)}}};

// The book of the single game 1.e4 e5 (1-0) as an import leaves it, and its
// index after sorting.
constexpr unsigned char GOLDEN_E4E5_IDX[{len(e4e5_idx)}] = {{{hexbytes(e4e5_idx)}}};
constexpr unsigned char GOLDEN_E4E5_IDX_SORTED[{len(e4e5_sorted)}] = {{{hexbytes(e4e5_sorted)}}};
constexpr unsigned char GOLDEN_E4E5_DAT[{len(e4e5_dat)}] = {{{hexbytes(e4e5_dat)}}};

// The five games 1.e4 e5 2.Nf3 Nc6, 1.d4 d5 2.Nf3 Nf6, 1.Nf3 d5 2.d4 Nf6 (all
// drawn), 1.c4 e5 (0-1) and 1.e4 c5 (1-0) imported into a new book, after
// the book is closed: a continuation of the root (record 9), a transposition
// (record 8) and the two positions that differ only in F_ep (records 7, 12).
constexpr unsigned char GOLDEN_FIVE_IDX[{len(five_idx)}] = {{{hexbytes(five_idx)}}};
constexpr unsigned char GOLDEN_FIVE_DAT[{len(five_dat)}] = {{{hexbytes(five_dat)}}};

// One record with every field set: key 0x{e4.key:016x}, flags 0x{e4.flags:08x}, counters
// 1, 2, 3, reserved 4, 5, -6, slots "e7e5", "e7e8Q" and a link to record 7.
constexpr unsigned char GOLDEN_RECORD[{len(sample)}] = {{{hexbytes(sample)}}};

// Move lines from the start position and the book position they end in.
struct golden_line {{
    const char* name;
    const char* moves;          // coordinate moves, blank-separated
    uint64_t key;
    uint32_t flags;
    bool key_from_scratch;      // the key equals the one computed from the boards
    uint64_t boards[12];        // White K Q R B N P, then Black
}};
constexpr golden_line GOLDEN_LINES[] = {{
{chr(10).join(lines)}
}};
'''
    with open(out_path, 'w') as f:
        f.write(text)


if __name__ == '__main__':
    main()
