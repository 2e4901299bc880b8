#!/usr/bin/env python3
"""Processor time and resident memory of the game in the sdl host.

Runs the game under Xvfb (sound to SDL's dummy driver, which takes the
samples at the device's pace) once per renderer given, ends the intro with
Esc, measures the menu, starts a game with Enter and measures the game,
then leaves with Esc twice. Keys go to the window through the X server's
test extension (libXtst, loaded with ctypes), so nothing in the game knows
it is measured.

  tests/bench/sdl_host_cost.py build/game/knuffix [--seconds 10] \
      [--renderers accelerated,software] [--perf DIR]

Prints one line per renderer and phase: processor time over wall time
(all threads, user and system, from /proc), resident memory, and the
largest libraries mapped (GL drivers show up here).
"""
import argparse
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """Time on the processor of all the process's threads, from the
    scheduler's own count (exact, where utime and stime are sampled at the
    kernel's tick, which a program woken by timers tends to meet)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended just now
    return total / 1e9


def status_kb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def resident_libraries(pid, count=3):
    """The libraries with the most resident memory, summed over their mappings."""
    sizes, name = {}, None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if "-" in parts[0] and len(parts) >= 5:
                name = os.path.basename(parts[5]) if len(parts) > 5 else None
            elif parts[0] == "Rss:" and name and ".so" in name:
                sizes[name] = sizes.get(name, 0) + int(parts[1])
    top = sorted(sizes.items(), key=lambda kv: -kv[1])[:count]
    return ", ".join(f"{n} {kb / 1024:.1f} MB" for n, kb in top)


class XKeys:
    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.t = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.d = self.x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError(f"cannot open display {display}")

    def pointer(self, x, y):
        self.t.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        self.x.XFlush(self.d)

    def key(self, name):
        code = self.x.XKeysymToKeycode(self.d, self.x.XStringToKeysym(name.encode()))
        for down in (1, 0):
            self.t.XTestFakeKeyEvent(self.d, code, down, 0)
            self.x.XFlush(self.d)
            time.sleep(0.05)


def measure(pid, seconds, profile=None):
    """The process's share of a core over `seconds`; with `profile`, perf records it meanwhile."""
    recorder = None
    if profile:
        recorder = subprocess.Popen(["perf", "record", "-q", "-g", "-o", profile, "-p", str(pid)],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cpu0, wall0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    if recorder:
        recorder.send_signal(2)
        recorder.wait()
    cpu1, wall1 = cpu_seconds(pid), time.monotonic()
    return 100 * (cpu1 - cpu0) / (wall1 - wall0)


def run(binary, renderer, seconds, keys, display, profile):
    tree = os.path.dirname(os.path.abspath(binary))
    with tempfile.TemporaryDirectory() as home:
        for d in ("GRAPHICS", "SOUNDS", "MOVIE"):
            os.symlink(os.path.join(tree, d), os.path.join(home, d))
        env = dict(os.environ, DISPLAY=display, KNUFFIX_HOST="sdl", KNUFFIX_RENDERER=renderer,
                   SDL_AUDIODRIVER="dummy", KNUFFIX_DRIVES=f"C={home}", HOME=home)
        game = subprocess.Popen([os.path.abspath(binary)], cwd=home, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            time.sleep(2)
            keys.pointer(640, 512)  # over the window, which the keys then go to
            keys.key("Escape")  # the intro ends
            time.sleep(1.5)
            menu = measure(game.pid, seconds, profile and f"{profile}/{renderer}-menu.data")
            menu_rss = status_kb(game.pid, "VmRSS")
            keys.key("Return")  # a game starts
            time.sleep(1)
            play = measure(game.pid, seconds, profile and f"{profile}/{renderer}-game.data")
            play_rss = status_kb(game.pid, "VmRSS")
            peak = status_kb(game.pid, "VmHWM")
            libs = resident_libraries(game.pid)
            keys.key("Escape")
            time.sleep(1)
            keys.key("Escape")
            game.wait(timeout=10)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
        err = game.stderr.read().decode(errors="replace").strip()
        print(f"{renderer:12} menu {menu:5.1f} % of a core, {menu_rss / 1024:5.1f} MB resident")
        print(f"{renderer:12} game {play:5.1f} % of a core, {play_rss / 1024:5.1f} MB resident"
              f" (peak {peak / 1024:.1f} MB); largest libraries: {libs}")
        print(f"{renderer:12} exit code {game.returncode}" + (f"; stderr: {err}" if err else ""))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--renderers", default="accelerated,software")
    ap.add_argument("--display", default=":93")
    ap.add_argument("--perf", metavar="DIR", help="record each phase with perf into DIR")
    args = ap.parse_args()
    if not shutil.which("Xvfb"):
        sys.exit("Xvfb is needed")
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        keys = XKeys(args.display)
        for renderer in args.renderers.split(","):
            run(args.binary, renderer, args.seconds, keys, args.display, args.perf)
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
