"""One think of an engine build at the console, for the scripts that
compare builds (same_trees.py, mate_depths.py)."""
import os
import re
import shutil
import subprocess
import tempfile
import threading

# An iteration's report in stdout.1: its depth and its counters.
REPORT = re.compile(r"Iteration info \(\s*(\d+)\)=+\n(.*?)\n =+\n", re.S)


def think_at_console(engine, fen, seconds, prefix):
    """Lets ENGINE, run with -nts (so that no root move is put first by the
    time it took), think SECONDS on FEN in a folder of its own, and returns
    its console lines up to its move and its stdout.1. A build that overruns
    its time by far is ended, so that one position cannot hold up a record:
    what it printed still counts."""
    folder = tempfile.mkdtemp(prefix=prefix)
    try:
        p = subprocess.Popen([engine, "-ht", "64", "-nts"], cwd=folder, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        p.stdin.write('st %d\nforce\nload "FEN:%s"\ngo\n' % (seconds, fen))
        p.stdin.flush()
        watchdog = threading.Timer(2 * seconds + 30, p.kill)
        watchdog.start()
        console = []
        for line in p.stdout:
            console.append(line)
            if line.startswith("move ") or line.startswith("resign"):
                break
        try:
            p.stdin.write("quit\n")
            p.stdin.flush()
        except OSError:
            pass
        p.communicate(timeout=60)
        watchdog.cancel()
        with open(os.path.join(folder, "stdout.1")) as f:
            log = f.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return console, log
