#!/usr/bin/env python3
"""Peak resident memory of the game and the editor in the headless host.

Runs each program once, as BM_WholeGameHeadless does, in a folder of its
own with the game tree's data linked in: the game through start-up, the
intro cut short, the menu, a game lost without a blow and the shutdown;
the editor (the game tree's pxfedit beside the game) started and left.
Prints the peak resident set (the kernel's high-water mark) of each.

  tests/bench/headless_resident.py build/game/knuffix [--machine xms=1024]
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile

GAME_SCRIPT = "100 key esc\n1500 key enter\n41000 key space\n42000 key esc\n"
EDITOR_SCRIPT = "500 key esc\n600 key j\n700 quit\n"


def peak_kb(binary, folder, script, machine):
    with open(os.path.join(folder, "script.txt"), "w") as f:
        f.write(script)
    env = dict(os.environ, KNUFFIX_HOST="headless", KNUFFIX_INPUT="script.txt", KNUFFIX_LIMIT="120")
    env.pop("KNUFFIX_CAPTURE", None)
    if machine:
        env["KNUFFIX_MACHINE"] = machine
    proc = subprocess.Popen([binary], cwd=folder, env=env, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss, code


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("game")
    ap.add_argument("--machine", default="", help="KNUFFIX_MACHINE for both runs")
    args = ap.parse_args()
    game = os.path.abspath(args.game)
    tree = os.path.dirname(game)
    with tempfile.TemporaryDirectory() as folder:
        for d in ("GRAPHICS", "SOUNDS", "MOVIE"):
            os.symlink(os.path.join(tree, d), os.path.join(folder, d))
        for name, binary, script in (("game", game, GAME_SCRIPT),
                                     ("editor", os.path.join(tree, "pxfedit"), EDITOR_SCRIPT)):
            kb, code = peak_kb(binary, folder, script, args.machine)
            print(f"{name:7} {kb / 1024:5.1f} MB peak resident (exit code {code})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
