#!/usr/bin/env python3
"""Checks that two builds of the engine search the same trees.

    scripts/same_trees.py record ENGINE OUT.json [SECONDS]
    scripts/same_trees.py compare BEFORE.json AFTER.json

`record` lets the engine (run with -nts, so that no root move is put first
by the time it took) think SECONDS (6 by default) on each of a dozen
positions at the console, three at a time, and keeps for every finished
iteration its report from stdout.1 (nodes of each kind, cuts, hash and
evaluation counters: everything but times and rates) and the console's
thinking lines without their times. The last report of a run is dropped:
the clock may have cut that iteration short. `compare` compares the
iterations both records finished and exits with 1 on any difference. A
faster build finishes more iterations; the common ones must be equal.
"""
import concurrent.futures
import json
import os
import re
import sys

from console_think import REPORT, think_at_console

FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9",
    "2r2rk1/pp3ppp/2n1pn2/3p4/3P4/2N1PN2/PP3PPP/2R2RK1 w - - 0 15",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 7",
    "6k1/5p1p/4p1p1/8/3Q4/6P1/5PKP/3q4 w - - 0 40",
    "r2q1rk1/1b2bppp/p2p1n2/1p1Pp3/4P3/1BN2N1P/PP3PP1/R1BQR1K1 b - - 0 14",
]

THINKING = re.compile(r"^\s+\d+\s+-?\d+\s+\d+:\d\d\s+\d+")


def think(engine, fen, seconds):
    console, log = think_at_console(engine, fen, seconds, "same-trees-")
    reports = {}
    for m in REPORT.finditer(log):
        lines = [l for l in m.group(2).splitlines() if "time" not in l and "lps" not in l]
        reports[int(m.group(1))] = "\n".join(lines)
    if reports:
        del reports[max(reports)]
    thinking = [re.sub(r"\d+:\d\d", "-", l.rstrip()) for l in console if THINKING.match(l)]
    return {"reports": {str(k): v for k, v in reports.items()}, "thinking": thinking}


def record(engine, out, seconds):
    engine = os.path.abspath(engine)
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        runs = dict(zip(FENS, pool.map(lambda fen: think(engine, fen, seconds), FENS)))
    with open(out, "w") as f:
        json.dump(runs, f, indent=1)
    for fen in FENS:
        print("%2d iterations  %s" % (len(runs[fen]["reports"]), fen))


def compare(before_file, after_file):
    with open(before_file) as f:
        before = json.load(f)
    with open(after_file) as f:
        after = json.load(f)
    differences = 0
    compared = 0
    for fen in before:
        a, b = before[fen], after.get(fen, {"reports": {}, "thinking": []})
        common = sorted(set(a["reports"]) & set(b["reports"]), key=int)
        last = int(common[-1]) if common else 0
        same = True
        for depth in common:
            compared += 1
            if a["reports"][depth] != b["reports"][depth]:
                same = False
                print("iteration %s differs: %s\n%s\n----\n%s" % (depth, fen, a["reports"][depth],
                                                                  b["reports"][depth]))
        lines_a = [l for l in a["thinking"] if int(l.split()[0]) <= last]
        lines_b = [l for l in b["thinking"] if int(l.split()[0]) <= last]
        if lines_a != lines_b:
            same = False
            print("thinking lines differ: %s" % fen)
        if not same:
            differences += 1
        print("%-6s iterations %s to %d  %s" % ("same" if same else "DIFFER", common[0] if common else "-",
                                                last, fen))
    print("%d iterations compared, %d positions differ" % (compared, differences))
    return 1 if differences else 0


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "record":
        record(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 6)
    elif len(sys.argv) == 4 and sys.argv[1] == "compare":
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
