#!/usr/bin/env python3
"""An xboard engine that misbehaves on purpose, so that the soak and match
runners can be shown to catch each fault in a real xboard session:

    illegal   answers each "go" or move with an illegal move
    silent    never moves (loses on time)
    crash     ends its process instead of moving
    refuse    answers the opponent's first move "Illegal move"

The mode comes from the variable FAULTY_ENGINE (the runners put their own
options on the command line, which this program ignores); it plays nothing
else.
"""
import os
import re
import sys

mode = os.environ.get("FAULTY_ENGINE", "illegal")
move_line = re.compile(r"^(usermove )?[a-h][1-8][a-h][1-8][qrbn]?$")


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def act(white_to_move):
    if mode == "illegal":
        say("move e2e5" if white_to_move else "move e7e4")
    elif mode == "crash":
        sys.exit(3)


white_to_move = True
refused = False
for line in sys.stdin:
    line = line.strip()
    if line == "protover 2":
        say("feature myname=\"Faulty\" sigint=0 sigterm=0 usermove=0 done=1")
    elif line == "quit":
        break
    elif line == "new":
        white_to_move = True
    elif line == "go":
        if mode == "refuse" and white_to_move and not refused:
            say("move g1f3")
            white_to_move = False
        else:
            act(white_to_move)
    elif move_line.match(line):
        if mode == "refuse" and not refused:
            refused = True
            say("Illegal move: " + line)
            continue
        white_to_move = not white_to_move
        act(white_to_move)
