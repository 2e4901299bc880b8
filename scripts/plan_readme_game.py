#!/usr/bin/env python3
"""Plans the game that README shows in motion (docs/readme_game.txt).

The headless board starts its clock at 0 and the game seeds its rats from
it, so a script always plays the same game; but every hit draws a pain cry
at random and so changes the rats that follow. The plan is therefore made
blow by blow: the game is played headless with a capture every frame, the
blow goes to the rat that would sink first, and a second run keeps it only
when the hole shows more blood than without it. Twice the hammer rests
until several rats are up at once and the scythe-man sweeps them away
(with a charge the kills earned, or the code when there is none); at the
end the script looks at the result screen, reads its numbers and quits.

Usage: scripts/plan_readme_game.py [OUT]   (default docs/readme_game.txt)
Needs the game built (build/game/knuffix), python3 and ffmpeg; takes about
a minute. Then: scripts/video.sh docs/readme_game.txt docs/screenshots/game.gif
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME = os.path.join(ROOT, "build", "game")

# The menu: Esc cuts the intro short; GESCHWINDIGKEIT to SCHNELL (50
# frames a second, a game of about 20 s); ANZAHL RATTEN to 5 of 18;
# START. The video starts as the game fades in.
PRELUDE = [
    "100 key esc",
    "1400 move 160 56", "1500 press left", "1550 release left",
    "1800 move 319 56", "1900 press left", "1950 release left",
    "2200 move 160 85", "2300 press left", "2350 release left",
    "2600 move 81 85", "2700 press left", "2750 release left",
    "3000 move 160 27", "3100 press left", "3150 release left",
    "3300 capture video",
]
FRAME_MS = 20          # a capture a frame (36 ticks of 1820 a second: 19.8 ms)
SWING_MS = 170         # a swing takes eight frames; then the hammer is free
PARK = (300, 60)       # the hammer away from the holes and the counter

# The nine holes (x1, y1, x2, y2) of the field.
HOLES = [(142, 99, 192, 117), (91, 113, 141, 132), (181, 118, 231, 136), (41, 128, 90, 146),
         (131, 133, 180, 150), (221, 137, 270, 155), (80, 147, 130, 165), (170, 151, 220, 170),
         (119, 166, 169, 184)]


class Picture:
    """An RGB capture (320 x 200) of the game."""

    def __init__(self, rgb):
        self.rgb = rgb

    def at(self, x, y):
        i = 3 * (320 * y + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def share(self, test, x1, y1, x2, y2):
        """The share of pixels in the inclusive rectangle that pass test."""
        hits = total = 0
        for y in range(max(0, y1), min(199, y2) + 1):
            for x in range(max(0, x1), min(319, x2) + 1):
                total += 1
                hits += test(*self.at(x, y))
        return hits / total if total else 0.0


def is_blood(r, g, b):
    return r > 150 and g < 80 and b < 80


def is_time_bar_red(r, g, b):
    return r > 120 and g * 5 <= r + 30 and b * 5 <= r + 30


def inner(h):
    """The pixels of a hole's dark middle, where a rat shows."""
    return [(x, y) for y in range(h[1] + 2, h[3] - 1) for x in range(h[0] + 8, h[2] - 7)]


EMPTY = []                 # per hole, the colour of each inner pixel when the hole is empty


def learn_empty_holes(start):
    """The empty holes: each pixel's most frequent colour over a game
    without blows (a hole is empty most of the time)."""
    times = list(range(start + 500, start + 17000, 100))
    pics = play(PRELUDE, times)
    for h in HOLES:
        colours = []
        for x, y in inner(h):
            seen = {}
            for t in times:
                c = pics[t].at(x, y)
                seen[c] = seen.get(c, 0) + 1
            colours.append(max(seen, key=seen.get))
        EMPTY.append(colours)


def rat_in(pic, hole):
    """The share of a hole's middle that shows something besides the empty
    hole and its blood: a rat (or the hammer swinging over it)."""
    points, empty = inner(HOLES[hole]), EMPTY[hole]
    other = 0
    for (x, y), e in zip(points, empty):
        r, g, b = pic.at(x, y)
        if max(abs(r - e[0]), abs(g - e[1]), abs(b - e[2])) > 24 and not g * 3 < r:
            other += 1
    return other / len(points)


RAT_SHARE = 0.12           # of a hole's middle: a rat is there


def blood_at(pic, h):
    return pic.share(is_blood, h[0] - 8, h[1] - 10, h[2], h[3])


def middle(h):
    return (h[0] + h[2]) // 2, (h[1] + h[3]) // 2


def play(lines, captures):
    """Plays the script headless with a capture at each time (ms); returns
    {time: Picture}."""
    with tempfile.TemporaryDirectory() as work:
        for d in ("GRAPHICS", "SOUNDS", "MOVIE"):
            os.symlink(os.path.join(GAME, d), os.path.join(work, d))
        script = [l for l in lines if "capture video" not in l]
        script += ["%d capture c%05d" % (t, i) for i, t in enumerate(captures)] + ["%d quit" % (max(captures) + 100)]
        with open(os.path.join(work, "script.txt"), "w") as f:
            f.write("\n".join(sorted(script, key=lambda l: float(l.split()[0]))) + "\n")
        env = dict(os.environ, KNUFFIX_HOST="headless", KNUFFIX_INPUT="script.txt", KNUFFIX_CAPTURE="cap",
                   KNUFFIX_LIMIT="60")
        env.pop("BLASTER", None)
        env.pop("KNUFFIX_MACHINE", None)
        subprocess.run([os.path.join(GAME, "knuffix")], cwd=work, env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        # All captures at once through ffmpeg, as raw RGB.
        raw = subprocess.run(["ffmpeg", "-v", "error", "-start_number", "0", "-i", os.path.join(work, "cap", "c%05d.png"),
                              "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], stdout=subprocess.PIPE, check=True).stdout
        size = 320 * 200 * 3
        if len(raw) != size * len(captures):
            sys.exit("plan_readme_game.py: the game made %d of %d captures" % (len(raw) // size, len(captures)))
        return {t: Picture(raw[i * size:(i + 1) * size]) for i, t in enumerate(captures)}


class Plan:
    """The script so far and where the hammer is."""

    def __init__(self):
        self.lines = list(PRELUDE)
        self.mouse = (160, 27)     # where the click on START left it
        self.free_at = 0           # the hammer's next swing may start here (ms)
        self.kills = 0
        self.notes = []            # what the game shows, for the script's header

    def glide(self, t, to, since):
        """Moves the mouse to `to` by t, in steps of a frame from `since` on."""
        steps = max(1, min(4, (t - since) // FRAME_MS))
        x0, y0 = self.mouse
        moves = []
        for k in range(1, steps + 1):
            x, y = x0 + (to[0] - x0) * k // steps, y0 + (to[1] - y0) * k // steps
            moves.append("%d move %d %d" % (t - (steps - k) * FRAME_MS, x, y))
        self.mouse = to
        return moves

    def with_blow(self, t, hole):
        """The script with a blow on `hole` pressed at t (the mouse glides
        there over the frames before)."""
        mouse = self.mouse
        lines = self.lines + self.glide(t, middle(HOLES[hole]), self.free_at - SWING_MS + 2 * FRAME_MS) + [
            "%d press left" % (t + 1), "%d release left" % (t + 41)]
        self.mouse = mouse
        return lines


def find_game_start():
    """The first frame of the game: the time bar red across."""
    times = list(range(3000, 5000, FRAME_MS))
    pics = play(PRELUDE, times)
    for t in times:
        if pics[t].share(is_time_bar_red, 2, 2, 300, 12) > 0.9:
            return t
    sys.exit("plan_readme_game.py: no game started")


def visits(pics, times, hole):
    """The rats seen in a hole: (first, last) capture time of each run of
    captures with a rat in it (a shorter run is the hammer swinging by)."""
    runs, start, last = [], None, None
    for t in times:
        if rat_in(pics[t], hole) >= RAT_SHARE:
            if start is None:
                start = t
            last = t
        elif start is not None and t - last > FRAME_MS:   # one capture may miss it
            runs.append((start, last))
            start = None
    if start is not None:
        runs.append((start, times[-1]))
    return [(a, b) for a, b in runs if b - a >= 100 or b == times[-1]]


def look(plan, start, length):
    """Plays the plan with the mouse parked after its last blow (the hammer
    then hides no hole) and captures a frame every 20 ms from `start`."""
    times = list(range(start, start + length, FRAME_MS))
    return times, play(plan.lines + ["%d move %d %d" % (plan.free_at - SWING_MS + 60, *PARK)], times)


RAT_HITTABLE_MS = 700      # a rat can be hit from its first sight for this long at least
LANDS_MS = 100             # from the press to the blow landing


def next_target(plan, t, end, squashed):
    """(press time, hole) of the next blow from t on, or None: of the rats
    up, the one that sinks first; else the next to show."""
    times, pics = look(plan, max(0, t - 800), 800 + 1500)
    best = None
    for hole in range(9):
        for first, last in visits(pics, times, hole):
            press = max(t, first)
            if last < t or press + LANDS_MS > first + RAT_HITTABLE_MS or press > end:
                continue
            if first <= squashed.get(hole, -1000) + 400:  # the rat killed there, squashed
                continue
            key = (press, first)
            if best is None or key < best[0]:
                best = (key, hole)
    return None if best is None else (best[0][0], best[1])


def confirmed(plan, lines, press, hole):
    """Whether the blow of `lines` on `hole` pressed at `press` killed: once
    the squashed rat is gone, the hole shows more blood than it would
    without the blow (a miss changes nothing on the field)."""
    check = press + 360
    park = ["%d move %d %d" % (press + 60, *PARK)]
    without = play(plan.lines + park, [check])[check]
    with_blow = play(lines + park, [check])[check]
    return blood_at(with_blow, HOLES[hole]) > blood_at(without, HOLES[hole])


def hammer(plan, start, end, log):
    """Blows, one after the other, on the rat that would sink first, from
    start to end (ms); each kept once a run shows its blood."""
    t = max(start, plan.free_at)
    squashed = {}                  # hole: the press that killed its last rat
    while t < end:
        target = next_target(plan, t, end, squashed)
        if target is None:
            t += 1500
            continue
        press, hole = target
        lines = plan.with_blow(press, hole)
        if confirmed(plan, lines, press, hole):
            plan.lines = lines
            plan.mouse = middle(HOLES[hole])
            plan.free_at = press + SWING_MS
            plan.kills += 1
            squashed[hole] = press
            log("%6d: a kill in hole %d (%d so far)" % (press, hole, plan.kills))
            t = plan.free_at
        else:
            squashed[hole] = press  # that rat got away; look for another
            log("%6d: hole %d missed, tried again elsewhere" % (press, hole))


def charge_shown(pic):
    """The scythe's charge icon at the bottom right (on grass otherwise)."""
    return pic.share(is_grass, 256, 160, 290, 195) < 0.95


def sweep(plan, start, length, log):
    """The scythe-man, called once in [start, start + length) where the most
    rats will be up as his scythe comes by; with the code typed first when
    no charge has been earned (and the code not typed before)."""
    times, pics = look(plan, start, length + 400)
    lines, charge = [], "an earned charge"
    if not charge_shown(pics[start]) and not any("qumzt" in l for l in plan.lines):
        lines.append('%d text "qumzt"' % (start - 300))
        charge = "the code typed"
    elif not charge_shown(pics[start]):
        charge = "the code"

    def up(t):
        return len([h for h in range(9) if rat_in(pics[t], h) >= RAT_SHARE])
    best = max((t for t in times if t < start + length), key=lambda t: (up(t + 240), -t))
    plan.lines += lines + ["%d move %d %d" % (best - 40, *PARK), "%d press right" % best,
                           "%d release right" % (best + 40)]
    plan.mouse = PARK
    plan.free_at = best + 18 * FRAME_MS + 20
    plan.notes.append("at %d ms the scythe-man over %d rats (%s)" % (best, up(best + 240), charge))
    log("%6d: the scythe, %d rats up, %s" % (best, up(best + 240), charge))


def text_line(y, text):
    """The pixels of a line in the game's text font, centred at y as the
    result screen draws it."""
    with open(os.path.join(GAME, "GRAPHICS", "versuch.fnt"), "rb") as f:
        font = f.read()
    width, height, rows = font[5], font[6], font[7:]
    pixels, x = set(), (319 - len(text) * width) // 2
    for c in text.encode("cp437"):
        for j in range(height):
            at = (c * height + j) * 2
            word = rows[at] | rows[at + 1] << 8
            pixels |= {(x + k, y + j) for k in range(min(width, 14) + 1) if word & (1 << (14 - k))}
        x += width
    return pixels, height


def shows_line(pic, y, text):
    """Whether the text colour's pixels in the line's rows are that line."""
    pixels, height = text_line(y, text)
    colour = pic.at(*min(pixels))
    return all((pic.at(x, yy) == colour) == ((x, yy) in pixels) for yy in range(y, y + height) for x in range(320))


def read_result(pic):
    """The result screen's numbers: (rats in all, per cent hit, won)."""
    total = next((n for n in range(1000) if shows_line(pic, 70, "RATTEN INSGESAMT: %d" % n)), None)
    percent = next((n for n in range(-1000, 101) if shows_line(pic, 90, "DAVON PLATTGEHAUEN: %d%%" % n)), None)
    return total, percent, shows_line(pic, 145, "MANN, BIST DU EIN HELD!")


def finish(plan, game_start, log):
    """The result screen: found in the captures and read, looked at for a
    while, then the end of the run."""
    times, pics = look(plan, game_start + 19000, 2000)
    shown = next((t for t in times if pics[t].share(is_tinted, 0, 160, 319, 199) > 0.95), None)
    if shown is None:
        sys.exit("plan_readme_game.py: no result screen")
    total, percent, won = read_result(play(plan.lines, [shown + 500])[shown + 500])
    plan.lines += ["%d capture result" % (shown + 500), "%d quit" % (shown + 2000)]
    plan.notes.append("at %d ms the result screen, %s: %s rats, %s %% hit (captured as result.png)"
                      % (shown, "GEWONNEN!" if won else "VERLOREN!", total, percent))
    log("%6d: the result screen, %s rats, %s %% hit, %s" % (shown, total, percent, "won" if won else "lost"))
    return won


def is_grass(r, g, b):
    return g > r + 20 and g > b + 20


def is_tinted(r, g, b):
    """Red through the result screen's tint (the 100/12/12 tint)."""
    return g * 5 <= r + 30 and b * 5 <= r + 30


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "readme_game.txt")
    if not os.access(os.path.join(GAME, "knuffix"), os.X_OK):
        sys.exit("plan_readme_game.py: build first (cmake --build build): no build/game/knuffix")
    log = lambda text: print(text, flush=True)
    start = find_game_start()
    log("%6d: the game starts" % start)
    learn_empty_holes(start)
    plan = Plan()
    plan.lines = [l.replace("3300 capture video", "%d capture video" % (start - 40)) for l in plan.lines]
    hammer(plan, start, start + 6500, log)
    sweep(plan, start + 7000, 1500, log)
    hammer(plan, plan.free_at, start + 13000, log)
    sweep(plan, start + 13500, 1500, log)
    hammer(plan, plan.free_at, start + 19300, log)
    won = finish(plan, start, log)
    notes = ["from %d ms a game: %d kills with the hammer" % (start, plan.kills)] + plan.notes
    with open(out, "w") as f:
        f.write(HEADER + "".join("#   %s;\n" % n for n in notes[:-1]) + "#   %s.\n" % notes[-1])
        f.write("\n".join(sorted(plan.lines, key=lambda l: float(l.split()[0]))) + "\n")
    log("%s: %d kills with the hammer" % (out, plan.kills))
    if not won:
        sys.exit("plan_readme_game.py: the game planned is lost")


HEADER = """\
# The game in motion for README.md, planned by scripts/plan_readme_game.py
# (which plays the game headless blow by blow and keeps each blow that
# kills) and turned into the GIF with
#   scripts/video.sh docs/readme_game.txt docs/screenshots/game.gif
# The intro cut short; in the menu GESCHWINDIGKEIT set to SCHNELL and
# ANZAHL RATTEN to 5 of 18; then (three kills within a second earn a
# charge of the scythe-man)
"""

if __name__ == "__main__":
    main()
