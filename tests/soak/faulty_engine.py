#!/usr/bin/env python3
"""An xboard engine that misbehaves on purpose, so that the soak and match
runners can be shown to catch each fault in a real xboard session, and to
let true claims in other engines' words stand:

    illegal     answers each "go" or move with an illegal move
    silent      never moves (loses on time)
    crash       ends its process instead of moving
    refuse      answers the opponent's first move "Illegal move"
    repeat      moves a knight out and back and, once a position has stood
                three times, claims the draw as the 1.47 release does:
                "result 1/2-1/2 {Draw by repetition}"; against itself
                (match.sh -s) the repetition comes for certain and the claim
                is true
    falseclaim  sends that claim after its first move, where nothing repeats
    wrongrule   plays as "repeat" but claims the fifty-move rule there:
                "result 1/2-1/2 {Draw 50 move rule}"
    shuffle     plays as "repeat" and claims nothing
    otherwords  plays as "repeat" and claims in Sjeng's words:
                "1/2-1/2 {3 fold repetition}"
    otherfalse  sends that claim after its first move
    wander      moves its knights to positions that have stood least often,
                never a capture or a pawn move, and claims nothing
    fifty       plays as "wander" and claims the fifty-move rule at the
                100th half-move, in HoiChess's words: "1/2-1/2 {50 move rule}"
    nostart     says why it cannot start at xboard's first line and ends
                with code 2, as the engine does when its book's folder is
                not there (xboard takes the "No such file" of that line
                for a program that failed to start)

The claims come after the engine's own move, or after the opponent's move,
whichever makes the third occurrence (the 100th half-move), as the 1.47
release makes them.

The mode comes from a word "mode=NAME" on the command line (the opponent's,
which match.sh -p takes as it stands), else from the variable FAULTY_ENGINE
(the runners put their own options on the engine's command line, which
this program ignores); it plays nothing else.
"""
import copy
import os
import re
import sys

words = sys.argv[1:]
modes = [w[len("mode="):] for w in words if w.startswith("mode=")]
mode = modes[-1] if modes else os.environ.get("FAULTY_ENGINE", "illegal")
move_line = re.compile(r"^(usermove )?([a-h][1-8][a-h][1-8][qrbn]?)$")
# What the mode claims; None: it plays a drawn game and claims nothing.
claims = {
    "repeat": "result 1/2-1/2 {Draw by repetition}",
    "falseclaim": "result 1/2-1/2 {Draw by repetition}",
    "wrongrule": "result 1/2-1/2 {Draw 50 move rule}",
    "shuffle": None,
    "otherwords": "1/2-1/2 {3 fold repetition}",
    "otherfalse": "1/2-1/2 {3 fold repetition}",
    "wander": None,
    "fifty": "1/2-1/2 {50 move rule}",
}
plays_draw = mode in claims
claim = claims.get(mode)
claims_at_once = mode in ("falseclaim", "otherfalse")
wanders = mode in ("wander", "fifty")


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


class Board:
    """Just enough of a game to count a position's occurrences: the pieces,
    the side to move, the castling rights and a capture en passant (only
    when a pawn stands ready to make it, as the replay that checks a claim
    counts it). The moves are xboard's, so legal; no rule is checked."""

    def __init__(self):
        back = "rnbqkbnr"
        self.at = {}
        for i, f in enumerate("abcdefgh"):
            self.at[f + "1"], self.at[f + "2"] = back[i].upper(), "P"
            self.at[f + "8"], self.at[f + "7"] = back[i], "p"
        self.white = True
        self.rights = set("KQkq")
        self.ep = None
        self.fifty = 0
        self.seen = {}
        self.note()

    def key(self):
        ep = None
        if self.ep:
            pawn, rank = ("P", "5") if self.white else ("p", "4")
            if any(self.at.get(chr(ord(self.ep[0]) + d) + rank) == pawn for d in (-1, 1)):
                ep = self.ep
        return (tuple(sorted(self.at.items())), self.white, "".join(sorted(self.rights)), ep)

    def note(self):
        key = self.key()
        self.seen[key] = self.seen.get(key, 0) + 1
        return self.seen[key]

    def play(self, move):
        """Makes the move; returns how often its position has now stood."""
        a, b, promo = move[:2], move[2:4], move[4:]
        piece = self.at.pop(a)
        self.fifty = 0 if piece in "Pp" or b in self.at else self.fifty + 1
        if piece in "Pp" and a[0] != b[0] and b not in self.at:
            del self.at[b[0] + a[1]]
        if piece in "Kk" and abs(ord(a[0]) - ord(b[0])) == 2:
            rook_from, rook_to = ("h", "f") if b[0] == "g" else ("a", "d")
            self.at[rook_to + a[1]] = self.at.pop(rook_from + a[1])
        self.at[b] = (promo.upper() if piece == "P" else promo) if promo else piece
        for sq, lost in (("e1", "KQ"), ("h1", "K"), ("a1", "Q"), ("e8", "kq"), ("h8", "k"), ("a8", "q")):
            if sq in (a, b):
                self.rights -= set(lost)
        double = piece in "Pp" and abs(int(a[1]) - int(b[1])) == 2
        self.ep = a[0] + str((int(a[1]) + int(b[1])) // 2) if double else None
        self.white = not self.white
        return self.note()

    def wander(self):
        """A knight's move to an empty square that checks nobody, to the
        position that has stood least often (the first such in a fixed
        order): no capture, no pawn move, and no threefold repetition for
        as long as fresh positions are left."""
        own, king = ("N", "k") if self.white else ("n", "K")
        target = next(sq for sq, piece in self.at.items() if piece == king)

        def jumps(sq):
            f, r = ord(sq[0]) - ord("a"), int(sq[1]) - 1
            for df, dr in ((1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)):
                if 0 <= f + df < 8 and 0 <= r + dr < 8:
                    yield chr(ord("a") + f + df) + str(r + dr + 1)

        best = None
        for a in sorted(sq for sq, piece in self.at.items() if piece == own):
            for b in sorted(jumps(a)):
                if b in self.at or target in jumps(b):
                    continue
                trial = copy.copy(self)
                trial.at, trial.rights, trial.seen = dict(self.at), set(self.rights), {}
                trial.play(a + b)
                times = self.seen.get(trial.key(), 0)
                if best is None or times < best[0]:
                    best = (times, a + b)
        return best[1]

    def shuffle(self):
        """A knight out and back: g1f3 f3g1 for White, g8f6 f6g8 for Black."""
        home, out = ("g1", "f3") if self.white else ("g8", "f6")
        return home + out if self.at.get(home) in ("N", "n") else out + home


def act(board):
    if mode == "illegal":
        say("move e2e5" if board.white else "move e7e4")
    elif mode == "crash":
        sys.exit(3)
    elif plays_draw:
        move = board.wander() if wanders else board.shuffle()
        times = board.play(move)
        say("move " + move)
        if claim and (claims_at_once or claim_due(board, times)):
            say(claim)


def claim_due(board, times):
    """The claim is true: the third occurrence, or the 100th half-move."""
    return board.fifty >= 100 if wanders else times >= 3


if mode == "nostart":
    sys.stdin.readline()
    say("Cannot open the book folder /no/such/folder: No such file or directory")
    sys.exit(2)
board = Board()
refused = False
forced = False
for line in sys.stdin:
    line = line.strip()
    moved = move_line.match(line)
    if line == "protover 2":
        say("feature myname=\"Faulty\" sigint=0 sigterm=0 usermove=0 done=1")
    elif line == "quit":
        break
    elif line == "new":
        board = Board()
        forced = False
    elif line == "force":
        forced = True
    elif line == "go":
        forced = False
        if mode == "refuse" and board.white and not refused:
            say("move g1f3")
            board.white = False
        else:
            act(board)
    elif moved:
        if mode == "refuse" and not refused:
            refused = True
            say("Illegal move: " + line)
            continue
        if plays_draw:
            times = board.play(moved.group(2))
            if claim and not claims_at_once and claim_due(board, times):
                say(claim)
                continue
        else:
            board.white = not board.white
        # xboard hands the second engine White's first move in force mode,
        # then "go".
        if not forced:
            act(board)
