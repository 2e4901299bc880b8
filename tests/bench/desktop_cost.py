#!/usr/bin/env python3
"""What a program costs the whole desktop: itself, the X server and the
sound server, as a player's machine would run them.

Starts, in a private runtime folder, a virtual X server (Xvfb) and a real
sound server (PulseAudio with a null sink, which takes the samples at a
sound card's pace), runs each case in it, and reports per case the share
of one core and the wake-ups a second of the program (and of its main
thread apart, where the board runs), of the X server and
of the sound server, from the scheduler's exact per-thread figures
(/proc/PID/task/*/schedstat: time on the processor, and the number of
times each thread was put on a processor).

Cases: the game's option menu left still, a game with blows, the game's
pause screen, the idle editor; the screens of the game that only wait:
the lost screen (a game left alone to its end), the won screen (the code
for an unlimited scythe typed and the right button held through a game),
an open slider of the option menu with the mouse still; the outro's last
frames (it holds no frame: at its end the menu follows); the floor of the sound path (the game's
sound module on a board on the real clock, playing through the sdl host
as the game does, with nothing else of the game: the benchmark
PlaySampleToSoundDevice, given with --bench); the floor of a waiting
screen (`quiet-sound`: soundtest, given with --soundtest, the game's sound
module started on the card and then waiting, playing nothing, in the sdl
host with the sound device open); and, when `dosbox` is installed, the same
desktop running a DOS emulator with a program of a few bytes of our own
that waits for a key (text mode), and one that polls the keyboard in mode
13h, the baseline a player would otherwise run.

  tests/bench/desktop_cost.py build/game [--seconds 10] [--runs 3] [--cases menu,game,...] \
      [--bench build/tests/bench/bench_knuffix] [--soundtest build/tests/soundtest] [--shots DIR] \
      [--audio pulseaudio|dummy]

With --shots, a screenshot of the desktop goes to DIR/CASE-RUN.png as each
measurement starts, to see that the case measured the screen it names.

A benchmark, not a test: figures go to docs/performance.md.
"""
import argparse
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sdl_host_cost import XKeys  # noqa: E402  (the X test-extension driver)

# DOS programs of our own, as .COM bytes.
WAIT_KEY_COM = bytes([0xB4, 0x00, 0xCD, 0x16,  # mov ah,0 ; int 16h  (wait for a key)
                      0xC3])  # ret
POLL_13H_COM = bytes([0xB8, 0x13, 0x00, 0xCD, 0x10,  # mov ax,13h ; int 10h
                      0xB4, 0x01, 0xCD, 0x16, 0x74, 0xFA,  # poll: mov ah,1 ; int 16h ; jz poll
                      0xB8, 0x03, 0x00, 0xCD, 0x10,  # mov ax,3 ; int 10h
                      0xC3])  # ret


# SDL's audio driver for our programs: the sound server, or (--audio dummy)
# SDL's own thread taking the samples at the device's pace, the server idle.
AUDIO_DRIVER = "pulseaudio"


def thread_figures(pid, main_only=False):
    """(nanoseconds on a processor, times put on a processor) over all
    threads, or of the main thread alone (the board's, in our programs)."""
    ns = runs = 0
    try:
        tasks = [str(pid)] if main_only else os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return 0, 0
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                fields = f.read().split()
            ns += int(fields[0])
            runs += int(fields[2])
        except (FileNotFoundError, ProcessLookupError, IndexError):
            pass  # a thread that ended just now
    return ns, runs


def measure(pids, seconds):
    """Per named pid: (% of a core, wake-ups a second) over `seconds`."""
    before = {name: thread_figures(pid, name == "main") for name, pid in pids.items()}
    t0 = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - t0
    after = {name: thread_figures(pid, name == "main") for name, pid in pids.items()}
    return {name: (100 * (after[name][0] - before[name][0]) / 1e9 / wall,
                   (after[name][1] - before[name][1]) / wall) for name in pids}


class Desktop:
    """Xvfb and PulseAudio in a private runtime folder, stopped on exit."""

    def __init__(self, root):
        self.root = root
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(write,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        self.socket = os.path.join(root, "pulse.sock")
        script = os.path.join(root, "server.pa")
        with open(script, "w") as f:
            f.write("load-module module-null-sink sink_name=null\n"
                    "set-default-sink null\n"
                    f"load-module module-native-protocol-unix socket={self.socket} auth-anonymous=1\n")
        env = dict(os.environ, HOME=root, XDG_RUNTIME_DIR=root, PULSE_RUNTIME_PATH=root,
                   PULSE_STATE_PATH=root, XDG_CONFIG_HOME=root)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.pulse = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                       "--use-pid-file=no", "--disallow-exit", "-F", script,
                                       "--log-target=stderr"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(self.socket):
                break
            time.sleep(0.05)
        else:
            self.stop()
            raise RuntimeError("the sound server did not start")
        self.keys = XKeys(self.display)

    def client_env(self, home):
        return dict(os.environ, DISPLAY=self.display, HOME=home, XDG_RUNTIME_DIR=self.root,
                    PULSE_SERVER=f"unix:{self.socket}", XDG_CONFIG_HOME=os.path.join(home, ".config"),
                    XDG_DATA_HOME=os.path.join(home, ".local/share"))

    def stop(self):
        for p in (self.pulse, self.xvfb):
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def click(keys, x, y, button=1):
    keys.pointer(x, y)
    keys.t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    for down in (1, 0):
        keys.t.XTestFakeButtonEvent(keys.d, button, down, 0)
        keys.x.XFlush(keys.d)
        time.sleep(0.03)


def window_point(display, pid, gx, gy):
    """The desktop point over pixel (gx, gy) of the program's 320 x 200
    screen: the window's 4:3 picture, centred, as large as it holds."""
    env = dict(os.environ, DISPLAY=display)
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                         capture_output=True, text=True).stdout.split()
    if not ids:
        raise RuntimeError("no window of the program")
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", ids[-1]], env=env,
                           capture_output=True, text=True).stdout
    g = dict(line.split("=", 1) for line in shell.split())
    x, y, w, h = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    ph = min(h, w * 3 // 4)
    pw = ph * 4 // 3
    return x + (w - pw) // 2 + gx * pw // 320, y + (h - ph) // 2 + gy * ph // 200


def play_to_the_end(desk, won):
    """A game from the menu to its result screen: left alone it is lost; with
    the scythe's code and the right button held every rat dies."""
    desk.keys.key("Return")
    time.sleep(1)
    if won:
        for letter in "qumzt":
            desk.keys.key(letter)
        button(desk.keys, 3, True)
    time.sleep(38)  # 990 frames at 26 a second, and the result screen's guard
    if won:
        button(desk.keys, 3, False)
    time.sleep(1)


def button(keys, number, down):
    keys.t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    keys.t.XTestFakeButtonEvent(keys.d, number, 1 if down else 0, 0)
    keys.x.XFlush(keys.d)
    time.sleep(0.03)


def run_knuffix(desk, tree, case, seconds, shot=None):
    program = "pxfedit" if case == "editor" else "knuffix"
    with tempfile.TemporaryDirectory() as home:
        for d in ("GRAPHICS", "SOUNDS", "MOVIE"):
            os.symlink(os.path.join(tree, d), os.path.join(home, d))
        env = dict(desk.client_env(home), KNUFFIX_HOST="sdl", SDL_AUDIODRIVER=AUDIO_DRIVER,
                   KNUFFIX_DRIVES=f"C={home}")
        proc = subprocess.Popen([os.path.join(tree, program)], cwd=home, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            time.sleep(2)
            desk.keys.pointer(400, 300)  # over the window, which the keys then go to
            if program == "knuffix":
                desk.keys.key("Escape")  # the intro ends
                time.sleep(1.5)
                if case in ("game", "pause"):
                    desk.keys.key("Return")
                    time.sleep(1)
                if case == "pause":
                    desk.keys.key("space")
                    time.sleep(1)
                if case in ("lost", "won", "outro"):
                    play_to_the_end(desk, case != "lost")
                if case == "outro":
                    # The outro plays 84 frames (4.6 s) and ends; its last
                    # 1.5 s change the picture little.
                    desk.keys.key("space")
                    time.sleep(0.55 + 2.6)
                    seconds = min(seconds, 1.5)
                if case == "slider":
                    # The speed, the menu's second item, opens its slider.
                    click(desk.keys, *window_point(desk.display, proc.pid, 160, 62))
                    time.sleep(1)
            if shot:
                subprocess.run(["import", "-display", desk.display, "-window", "root", shot],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            pids = {"program": proc.pid, "main": proc.pid, "X": desk.xvfb.pid, "sound": desk.pulse.pid}
            if case == "game":
                result = measure_with_blows(desk, pids, seconds)
            else:
                result = measure(pids, seconds)
        finally:
            proc.kill()
            proc.wait()
        return result


def measure_with_blows(desk, pids, seconds):
    """A blow on a hole every 0.4 s while measuring, wandering over the field."""
    before = {name: thread_figures(pid, name == "main") for name, pid in pids.items()}
    t0 = time.monotonic()
    spots = [(300, 300), (480, 330), (660, 300), (280, 420), (480, 440), (680, 420), (260, 560),
             (480, 580), (700, 560)]
    i = 0
    while time.monotonic() - t0 < seconds:
        x, y = spots[i % len(spots)]
        click(desk.keys, x, y)
        i += 1
        time.sleep(0.34)
    wall = time.monotonic() - t0
    after = {name: thread_figures(pid, name == "main") for name, pid in pids.items()}
    return {name: (100 * (after[name][0] - before[name][0]) / 1e9 / wall,
                   (after[name][1] - before[name][1]) / wall) for name in pids}


def run_dosbox(desk, case, seconds):
    with tempfile.TemporaryDirectory() as home:
        with open(os.path.join(home, "PROG.COM"), "wb") as f:
            f.write(WAIT_KEY_COM if case == "dosbox-wait" else POLL_13H_COM)
        conf = os.path.join(home, "dosbox.conf")
        with open(conf, "w") as f:
            f.write("[sdl]\noutput=surface\n[mixer]\nnosound=false\n[autoexec]\n"
                    f"mount c {home}\nc:\nPROG.COM\n")
        env = dict(desk.client_env(home), SDL_AUDIODRIVER="pulse")
        return measure_command(desk, ["dosbox", "-conf", conf, "-noconsole"], home, env, seconds)


def run_floor(desk, bench, seconds):
    with tempfile.TemporaryDirectory() as home:
        env = dict(desk.client_env(home), SDL_AUDIODRIVER="pulseaudio",
                   KNUFFIX_AUDIO_SECONDS=str(seconds + 6))
        return measure_command(desk, [bench, "--benchmark_filter=PlaySampleToSoundDevice"], home, env, seconds)


def run_quiet_sound(desk, tree, soundtest, seconds):
    with tempfile.TemporaryDirectory() as home:
        env = dict(desk.client_env(home), KNUFFIX_HOST="sdl", SDL_AUDIODRIVER=AUDIO_DRIVER)
        os.symlink(os.path.join(tree, "SOUNDS", "bok.voc"), os.path.join(home, "bok.voc"))
        argv = [soundtest, "FILE=bok.voc", f"WAIT={int((seconds + 10) * 1000)}"]
        return measure_command(desk, argv, home, env, seconds)


def measure_command(desk, argv, cwd, env, seconds, settle=3):
    """Starts `argv`, lets it settle, measures it with the servers, ends it."""
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        time.sleep(settle)
        return measure({"program": proc.pid, "main": proc.pid, "X": desk.xvfb.pid, "sound": desk.pulse.pid},
                       seconds)
    finally:
        proc.kill()
        proc.wait()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tree", help="the game tree (build/game)")
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--cases", default="menu,game,pause,lost,won,outro,slider,editor,floor,quiet-sound,"
                                       "dosbox-wait,dosbox-poll13h")
    ap.add_argument("--bench", help="bench_knuffix, for the floor of the sound path")
    ap.add_argument("--soundtest", help="soundtest, for the floor of a waiting screen")
    ap.add_argument("--shots", help="a folder for a screenshot of each case")
    ap.add_argument("--audio", default="pulseaudio", choices=("pulseaudio", "dummy"),
                    help="SDL's audio driver for the game, the editor and soundtest")
    args = ap.parse_args()
    global AUDIO_DRIVER
    AUDIO_DRIVER = args.audio
    for tool in ("Xvfb", "pulseaudio"):
        if not shutil.which(tool):
            sys.exit(f"desktop_cost: needs {tool} (Debian packages xvfb, pulseaudio)")
    cases = args.cases.split(",")
    if not shutil.which("dosbox"):
        cases = [c for c in cases if not c.startswith("dosbox")]
        print("desktop_cost: dosbox not installed, no emulator baseline", file=sys.stderr)
    if not args.bench:
        cases = [c for c in cases if c != "floor"]
    if not args.soundtest:
        cases = [c for c in cases if c != "quiet-sound"]
    tree = os.path.abspath(args.tree)
    print(f"{'case':16} {'run':>3}  {'program %':>9} {'wk/s':>6}  {'main %':>6} {'wk/s':>6}  "
          f"{'X %':>6} {'wk/s':>6}  {'sound %':>7} {'wk/s':>6}  {'sum %':>6}")
    for run in range(1, args.runs + 1):
        # A fresh desktop for each round, so no case inherits another's server state.
        with tempfile.TemporaryDirectory() as root:
            desk = Desktop(root)
            try:
                for case in cases:
                    if case.startswith("dosbox"):
                        r = run_dosbox(desk, case, args.seconds)
                    elif case == "floor":
                        r = run_floor(desk, os.path.abspath(args.bench), args.seconds)
                    elif case == "quiet-sound":
                        r = run_quiet_sound(desk, tree, os.path.abspath(args.soundtest), args.seconds)
                    else:
                        shot = os.path.join(args.shots, f"{case}-{run}.png") if args.shots else None
                        r = run_knuffix(desk, tree, case, args.seconds, shot)
                    main = r.pop("main")
                    total = sum(v[0] for v in r.values())
                    print(f"{case:16} {run:3}  {r['program'][0]:9.2f} {r['program'][1]:6.0f}  "
                          f"{main[0]:6.2f} {main[1]:6.0f}  {r['X'][0]:6.2f} {r['X'][1]:6.0f}  {r['sound'][0]:7.2f} {r['sound'][1]:6.0f}  "
                          f"{total:6.2f}", flush=True)
                    time.sleep(1)
            finally:
                desk.stop()


if __name__ == "__main__":
    main()
