#!/usr/bin/env python3
"""Records at which iteration a build first reports a mate, and at what cost.

    scripts/mate_depths.py record ENGINE OUT.json [SECONDS] [FEN_FILE]
    scripts/mate_depths.py compare BEFORE.json AFTER.json

`record` lets the engine (run with -nts, so that the trees do not depend on
the clock) think up to SECONDS (10 by default) on each position, three at a
time, and keeps the first thinking line whose score is a mate for either
side: its iteration and the nodes spent up to it (all-nodes of the
iterations before it, from stdout.1, plus the count on the mate's line).
A position whose search reports no mate in the time is kept as null; an
engine still searching long after its time is ended. FEN_FILE holds one
position a line (a leading "N " naming the mate's length is allowed, and so
are EPD operations after the four fields); without it the positions below
are used:
mates in 2 to 4 from played games, and a position whose search once
claimed a mate that a pruned defence refutes (no mate is the right answer).

`compare` prints the positions whose mate came at another iteration (or
came in one record only), and the node counts side by side; it exits with 1
when a mate comes at a different iteration or appears or vanishes.
"""
import concurrent.futures
import json
import os
import re
import sys

from console_think import REPORT, think_at_console

# (moves to mate, or 0 for "no mate", FEN)
POSITIONS = [
    (2, "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 0"),
    (2, "r4br1/3b1kpp/1q1P4/1pp1RP1N/p7/6Q1/PPB3PP/2KR4 w - - 1 0"),
    (2, "3k1r1r/pb3p2/1p4p1/1B2B3/3qn3/6QP/P4RP1/2R3K1 w - - 1 0"),
    (2, "rnb2b1r/p3kBp1/3pNn1p/2pQN3/1p2PP2/4B3/Pq5P/4K3 w - - 1 0"),
    (2, "r1b1kb1r/pp1n1pp1/1qp1p2p/6B1/2PPQ3/3B1N2/P4PPP/R4RK1 w - - 1 0"),
    (2, "r4R2/1b2n1pp/p2Np1k1/1pn5/4pP1P/8/PPP1B1P1/2K4R w - - 1 0"),
    (2, "r1b2rk1/ppppbpp1/7p/4R3/6Qq/2BB4/PPP2PPP/R5K1 w - - 1 0"),
    (2, "Q7/2r2rpk/2p4p/7N/3PpN2/1p2P3/1K4R1/5q2 w - - 1 0"),
    (2, "5b2/R4p1p/1r2kp2/1p2pN2/2r1P3/P1P3P1/1PK4P/3R4 w - - 1 0"),
    (2, "r2r3k/b1qn2pp/1p2Bp2/2p2P2/PP1pQ3/7R/1B3PPP/5RK1 w - - 1 0"),
    (2, "4rk2/pp2N1bQ/5p2/8/2q5/P7/3r2PP/4RR1K w - - 1 0"),
    (2, "8/8/2N1P3/1P6/4Q3/4b2K/4k3/4q3 w - - 1 0"),
    (2, "2r5/2R5/3npkpp/3bN3/p4PP1/4K3/P1B4P/8 w - - 1 0"),
    (2, "r1bq1rkb/ppp2n1p/5n2/4p1NN/5pQ1/1BP5/PP3PPP/R1B1K2R w KQ - 1 0"),
    (2, "6R1/5r1k/p6b/1pB1p2q/1P6/5rQP/5P1K/6R1 w - - 1 0"),
    (2, "3nk1r1/1pq4p/p3PQpB/5p2/2r5/8/P4PPP/3RR1K1 w - - 1 0"),
    (2, "r4rk1/5Rbp/p1qN2p1/P1n1P3/8/1Q3N1P/5PP1/5RK1 w - - 1 0"),
    (2, "7r/3kbp1p/1Q3R2/3p3q/p2P3B/1P5K/P6P/8 w - - 1 0"),
    (2, "3n1k2/5p2/2p1bb2/1p2pN1q/1P2P3/2P3Q1/5PB1/3R2K1 w - - 1 0"),
    (2, "k2r4/ppRn2p1/6p1/1P3p2/3p1B2/6P1/P4PBP/4n1K1 w - - 1 0"),
    (3, "r3k2r/ppp2Npp/1b5n/4p2b/2B1P2q/BQP2P2/P5PP/RN5K w kq - 1 0"),
    (3, "rnb1k2r/ppppbN1p/5n2/7Q/4P3/2N5/PPPP3P/R1B1KB1q w - - 1 0"),
    (3, "r2qkbnr/pppb2pp/5pn1/3Pp3/4Q3/2PBBN2/PP4PP/RN2K2R w - - 1 0"),
    (3, "r1bqkb1r/ppp1n3/3p1nNp/4pp1Q/2B1P3/3P4/PPP2PPP/R1B2RK1 w - - 1 0"),
    (3, "rnbq1b1r/pp4kp/5np1/4p2Q/2BN1R2/4B3/PPPN2PP/R5K1 w - - 1 0"),
    (3, "6qk/4rRn1/1p3NQp/p3P3/8/1P2b2P/PB4PK/3r4 w - - 1 0"),
    (3, "7r/1qr1nNp1/p1k4p/1pB5/4P1Q1/8/PP3PPP/6K1 w - - 1 0"),
    (3, "r5k1/q4ppp/rnR1pb2/1Q1p4/1P1P4/P4N1P/1B3PP1/2R3K1 w - - 1 0"),
    (3, "r1b3r1/1p3p1p/1q2pQ2/1Bk5/4p3/8/P1P3PP/3R3K w - - 1 0"),
    (3, "7r/1Q6/pp1pkPn1/6B1/2qP2P1/3p4/P7/1K4R1 w - - 1 0"),
    (3, "2q1n3/1p1bppkp/p2p2p1/3P4/P2N4/1PQ3PP/4PPB1/6K1 w - - 1 0"),
    (3, "3r4/p4Q1p/1p2P2k/2p3pq/2P2B2/1P2p2P/P5P1/6K1 w - - 1 0"),
    (3, "r2r1b1k/pR6/6pp/5Q2/3qB3/6P1/P3PP1P/6K1 w - - 1 0"),
    (3, "2r3r1/7p/b3P2k/p1bp1p1B/P2N1P2/1P4Q1/2P4P/7K w - - 1 0"),
    (3, "6k1/3q1ppp/p2r4/1p6/4Q3/8/PPP3PP/3R3K w - - 1 0"),
    (3, "3r3k/pp4p1/3qQp1p/P1p5/7R/3rN1PP/1B3P2/6K1 w - - 1 0"),
    (3, "2qr2k1/4rppN/ppnp4/2pR3Q/2P2P2/1P4P1/PB5P/6K1 w - - 1 0"),
    (3, "1r2r2k/5p1p/ppbp1P1B/5PR1/2P3Rp/3n4/PP1N3P/6K1 w - - 1 0"),
    (3, "r3r1k1/7p/2pRR1p1/p7/2P5/qnQ1P1P1/6BP/6K1 w - - 1 0"),
    (3, "2r1k3/3n1p2/6p1/1p1Qb3/1B2N1q1/2P1p3/P4PP1/2KR4 w - - 1 0"),
    (4, "r5rk/2p1Nppp/3p3P/pp2p1P1/4P3/2qnPQK1/8/R6R w - - 1 0"),
    (4, "qr6/1b1p1krQ/p2Pp1p1/4PP2/1p1B1n2/3B4/PP3K1P/2R2R2 w - - 1 0"),
    (4, "r1b2r2/p2p1pk1/1qp1pN1p/3nP1p1/2B4Q/3R4/PPP2PPP/2K4R w - - 1 0"),
    (4, "r2Nqb1r/pQ1bp1pp/1pn1p3/1k1p4/2p2B2/2P5/PPP2PPP/R3KB1R w - - 1 0"),
    (4, "r7/p1n2p1R/qp1p1k2/3Pp3/bPp1P3/2P1BBN1/3Q2K1/8 w - - 1 0"),
    (4, "rq3rk1/1p1bpp1p/3p2pQ/p2N3n/2BnP1P1/5P2/PPP5/2KR3R w - - 1 0"),
    (4, "5r1k/1p1b1p1p/p2ppb2/5P1B/1q6/1Pr3R1/2PQ2PP/5R1K w - - 1 0"),
    (4, "r1b2rk1/p3Rp1p/3q2pQ/2pp2B1/3b4/3B4/PPP2PPP/4R1K1 w - - 1 0"),
    (4, "5k2/ppqrRB2/3r1p2/2p2p2/7P/P1PP2P1/1P2QP2/6K1 w - - 1 0"),
    (4, "6k1/5pb1/3p1n2/q1pP2Q1/2P4p/1r2R2P/5PPB/4R1K1 w - - 1 0"),
    (4, "2Rr1qk1/5ppp/p2N4/P7/5Q2/8/1r4PP/5BK1 w - - 1 0"),
    (4, "r1bqr3/4pkbp/2p1N2B/p2nP1Q1/2pP4/2N2P2/PP4P1/R3K2R w - - 1 0"),
    (4, "r1bkr3/1p3ppp/p1p5/4P3/2B1n3/2P1B3/P1P3PP/R4RK1 w - - 1 0"),
    (4, "3q1rk1/ppr1pp1p/n5pQ/2pP4/4PP1N/PP1n2PB/7P/1R3RK1 w - - 1 0"),
    (4, "R6R/2kr4/1p3pb1/3prN2/6P1/2P2K2/1P6/8 w - - 1 0"),
    (4, "rn3rk1/2qp2pp/p3P3/1p1b4/3b4/3B4/PPP1Q1PP/R1B2R1K w - - 1 0"),
    (4, "4rqk1/1bp2r1p/1p1p2pQ/3P1p2/P1P5/2B3RP/2B3P1/6K1 w - - 1 0"),
    (4, "2rq1rk1/pp4p1/2pb1pN1/n2p3Q/3P4/2N1B3/PPP2PP1/2K4R w - - 1 0"),
    (4, "3r1nQ1/1b4p1/1p3k1p/p1q5/P2N4/5P2/6PP/1B2R2K w - - 1 0"),
    (4, "r1b2r1k/p1n3b1/7p/5q2/2BpN1p1/P5P1/1P1Q1NP1/2K1R2R w - - 1 0"),
    (0, "r3rnk1/1pq2bb1/p4p2/3p1Pp1/3B2P1/1NP4R/P1PQB3/2K4R w - - 0 1"),
]

MATE_FROM = 15900  # a displayed score this far from 0 is a mate
THINKING = re.compile(r"^\s+(\d+)\s+(-?\d+)\s+\d+:\d\d\s+(\d+)")


def read_positions(path):
    positions = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            moves = 0
            if words[0].isdigit():
                moves = int(words.pop(0))
            fen = " ".join(words[:4])
            rest = words[4:6] if len(words) >= 6 and words[4].isdigit() and words[5].isdigit() else ["0", "1"]
            positions.append((moves, fen + " " + " ".join(rest)))
    return positions


def first_mate(engine, fen, seconds):
    console, log = think_at_console(engine, fen, seconds, "mate-depths-")
    found = None
    for line in console:
        m = THINKING.match(line)
        if m and abs(int(m.group(2))) >= MATE_FROM:
            found = {"depth": int(m.group(1)), "score": int(m.group(2)), "line_nodes": int(m.group(3))}
            break
    if found:
        # The iterations before the mate's, as the log counts them, and the
        # mate's own up to its line, as the thinking line counts it.
        before = 0
        for m in REPORT.finditer(log):
            if int(m.group(1)) < found["depth"]:
                before = int(re.search(r"all-nodes=(\d+)", m.group(2)).group(1))
        found["nodes"] = before + found["line_nodes"]
    return {"mate": found}


def record(engine, out, seconds, positions):
    engine = os.path.abspath(engine)
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        runs = list(pool.map(lambda p: first_mate(engine, p[1], seconds), positions))
    result = {fen: dict(run, moves=moves) for (moves, fen), run in zip(positions, runs)}
    with open(out, "w") as f:
        json.dump(result, f, indent=1)
    for (moves, fen), run in zip(positions, runs):
        m = run["mate"]
        print("%-22s %s" % ("iteration %d, %d nodes" % (m["depth"], m["nodes"]) if m else "no mate", fen))


def compare(before_file, after_file):
    with open(before_file) as f:
        before = json.load(f)
    with open(after_file) as f:
        after = json.load(f)
    moved = 0
    for fen, a in before.items():
        b = after.get(fen)
        if b is None:
            continue
        ma, mb = a["mate"], b["mate"]
        da = ma["depth"] if ma else None
        db = mb["depth"] if mb else None
        same = da == db
        if not same:
            moved += 1
        print("%-6s %-16s %-16s %s" % ("same" if same else "MOVED",
                                       "%s/%s" % (da, ma["nodes"]) if ma else "-",
                                       "%s/%s" % (db, mb["nodes"]) if mb else "-", fen))
    print("%d positions, %d with the mate at another iteration (or only in one record)" % (len(before), moved))
    return 1 if moved else 0


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "record":
        seconds = int(sys.argv[4]) if len(sys.argv) > 4 else 10
        positions = read_positions(sys.argv[5]) if len(sys.argv) > 5 else POSITIONS
        record(sys.argv[2], sys.argv[3], seconds, positions)
    elif len(sys.argv) == 4 and sys.argv[1] == "compare":
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
