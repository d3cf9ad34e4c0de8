#!/usr/bin/env python3
"""Plays the game the way a hostile tester does and counts how it copes.

    python3 tools/hostile/hostile_runs.py CUPFALL [--data DIR] [--jobs N] [--timeout S]
                                          [--only replays,data,kills,stores] [--list]

CUPFALL is the cupfall program (build/<preset>/apps/cupfall/cupfall; an asan build also catches
undefined behaviour). Four sets of cases:

  replays  hostile replay files: strokes of 1 k to 300 k px, points at 1e30 and beyond the float
           range, odd screens, and malformed values of every field of the format
  data     corrupted copies of the data folder, each checked with `validate` and played with `run`
  kills    runs killed at random moments; the next start must find an undamaged store and no
           temporary folders left behind
  stores   damaged and foreign settings stores, and stored level indexes out of range

Each case ends in one of:
  crash     killed by a signal or a sanitizer report
  hang      still running after --timeout seconds
  error     refused with a clear error (exit 2 for run, 1 for validate) or a logged repair that
            names what was wrong
  unclear   refused, but the message does not name the field or file at fault
  played    valid but extreme input, played to an ordinary end (win, fail or timeout) in time
  silent    bad input accepted without a word, or a fault left behind (a damaged store, a line
            drawn off screen that counts)
The table gives the figures per set; --list prints every case that was not as it should be.
"""
import argparse
import hashlib
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
ap.add_argument("cupfall")
ap.add_argument("--data", default=os.path.join(ROOT, "data"))
ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
ap.add_argument("--timeout", type=float, default=30.0, help="wall seconds before a case counts as a hang")
ap.add_argument("--only", default="replays,data,kills,stores")
ap.add_argument("--kills", type=int, default=160)
ap.add_argument("--list", action="store_true", help="print every case that crashed, hung or was accepted silently")
ap.add_argument("--seed", type=int, default=7)
a = ap.parse_args()

EXE = os.path.abspath(a.cupfall)
WORK = tempfile.mkdtemp(prefix="cupfall-hostile-")
ENV = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", CUPFALL_AUDIO="off",
           ASAN_OPTIONS="detect_leaks=0", TMPDIR=os.path.join(WORK, "tmp"))
os.makedirs(ENV["TMPDIR"])
rng = random.Random(a.seed)
SANITIZER = ("runtime error:", "AddressSanitizer", "UndefinedBehaviorSanitizer", "LeakSanitizer")


class Run:
    def __init__(self, rc, out, err, seconds, hung):
        self.rc, self.out, self.err, self.seconds, self.hung = rc, out, err, seconds, hung

    @property
    def crashed(self):
        return (not self.hung) and (self.rc < 0 or self.rc >= 128 or any(s in self.err for s in SANITIZER))

    @property
    def text(self):
        return self.out + self.err

    def result(self):
        for line in reversed(self.out.strip().splitlines()):
            try:
                return json.loads(line)
            except ValueError:
                continue
        return {}


def call(args, timeout=None, env=None):
    t0 = time.time()
    p = subprocess.Popen([EXE] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         env=env or ENV, start_new_session=True, errors="replace")
    try:
        out, err = p.communicate(timeout=timeout or a.timeout)
        return Run(p.returncode, out, err, time.time() - t0, False)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        out, err = p.communicate()
        return Run(p.returncode, out, err, time.time() - t0, True)


def first_fault(r):
    if r.hung:
        return "hang"
    if r.crashed:
        return "crash"
    return None


# ---------------------------------------------------------------- replays

REPLAY_FRAME = 200  # the first border chunk of level 0 is drawable well before this frame


DEFAULT_EVENTS = object()  # a stroke of two events; None stands for JSON null


def replay_text(level=0, seed=1, screen=(540, 960), events=DEFAULT_EVENTS, version=1, extra=None):
    j = {"version": version, "level": level, "seed": seed, "screen": list(screen) if isinstance(screen, tuple) else screen,
         "events": events if events is not DEFAULT_EVENTS else [[REPLAY_FRAME, 0, 270, 480], [REPLAY_FRAME + 1, 2, 300, 480]]}
    if extra:
        j.update(extra)
    return json.dumps(j)


def replay_cases():
    cases = []
    # Strokes: one jump (a 3-event replay) and a zigzag of one drag per frame, in four directions.
    for px in (1000, 3000, 10000, 30000, 100000, 300000):
        for name, (dx, dy) in {"down": (0, -1), "up": (0, 1), "left": (-1, 0), "right": (1, 0)}.items():
            end = [270 + dx * px, 480 + dy * px]
            ev = [[REPLAY_FRAME, 0, 270, 480], [REPLAY_FRAME + 1, 1] + end, [REPLAY_FRAME + 2, 2] + end]
            cases.append(("stroke jump %d px %s" % (px, name), replay_text(events=ev), "play"))
        # Inside the screen: back and forth across it, 40 px per frame.
        ev, x, f, step = [[REPLAY_FRAME, 0, 60, 300]], 60.0, REPLAY_FRAME, 40.0
        left = px
        while left > 0:
            f += 1
            x += step
            if x > 480 or x < 60:
                step = -step
                x += 2 * step
            ev.append([f, 1, x, 300 + (f % 7)])
            left -= abs(step)
        ev.append([f + 1, 2, x, 300])
        cases.append(("stroke zigzag %d px on screen" % px, replay_text(events=ev), "play"))
        # Many drags within one frame.
        ev = [[REPLAY_FRAME, 0, 60, 300]] + [[REPLAY_FRAME + 1, 1, 60 + (i % 2) * 400, 300] for i in range(px // 400)]
        ev.append([REPLAY_FRAME + 2, 2, 60, 300])
        cases.append(("stroke %d px in one frame" % px, replay_text(events=ev), "play"))
    # Lines wholly off screen must not count (the level then waits for a line: timeout, nothing collected).
    for name, (x0, y0, x1, y1) in {
        "above": (270, 1200, 400, 1300), "below": (270, -300, 400, -400), "left": (-300, 480, -400, 600),
        "right": (900, 480, 1000, 600), "far": (1e6, 1e6, 1e6 + 500, 1e6)}.items():
        ev = [[REPLAY_FRAME, 0, x0, y0]] + [[REPLAY_FRAME + i, 1, x0 + (x1 - x0) * i / 20, y0 + (y1 - y0) * i / 20]
                                             for i in range(1, 21)] + [[REPLAY_FRAME + 21, 2, x1, y1]]
        cases.append(("line wholly off screen, %s" % name, replay_text(events=ev), "noline"))
    # Coordinates: finite but huge (played) and beyond the float range (refused).
    def raw(events_text):
        return '{"version": 1, "level": 0, "seed": 1, "screen": [540, 960], "events": %s}' % events_text

    for bad, exp in (("1e30", "play"), ("-1e30", "play"), ("3.0e38", "play"), ("1e-40", "play"), ("-0.0", "play"),
                     ("1e39", "refuse:events[%d]"), ("-1e39", "refuse:events[%d]"), ("1e300", "refuse:events[%d]"),
                     ("1.8e308", "refuse:events[%d]")):
        for at in range(3):
            ev = ", ".join("[%d, %d, %s, %s]" % (REPLAY_FRAME + i, i, bad if i == at else "270", bad if i == at else "480")
                           for i in range(3))
            cases.append(("point %s in event %d" % (bad, at), raw("[" + ev + "]"), exp.replace("%d", str(at))))
    # Screens.
    for scr, exp in (((1, 8192), "refuse:screen"), ((8192, 1), "refuse:screen"), ((1, 1), "refuse:screen"),
                     ((0, 0), "refuse:screen"), ((-5, 960), "refuse:screen"), ((8193, 960), "refuse:screen"),
                     ((16, 16), "play"), ((16, 8192), "play"), ((8192, 16), "play"), ((8192, 8192), "play"),
                     ((540.5, 960), "refuse:screen"), (("540", 960), "refuse:screen"), ([540], "refuse:screen"),
                     ([540, 960, 1], "refuse:screen"), (None, "refuse:screen"), (True, "refuse:screen"),
                     ((4294967836, 960), "refuse:screen"), ((1e30, 960), "refuse:screen")):
        s = list(scr) if isinstance(scr, tuple) else scr
        ev = [[REPLAY_FRAME, 0, 10, 10], [REPLAY_FRAME + 1, 1, 5000, 5000], [REPLAY_FRAME + 2, 2, 9000, 9000]]
        cases.append(("screen %s" % json.dumps(s), replay_text(screen=s, events=ev), exp))
    # Level, seed and version values.
    for lv, exp in ((-1, "refuse:level"), (-5, "refuse:level"), (2147483647, "refuse:level"),
                    (4294967299, "refuse:level"), (1e30, "refuse:level"), (3.5, "refuse:level"),
                    ("3", "refuse:level"), (True, "refuse:level"), (None, "refuse:level"), ([3], "refuse:level"),
                    (3.0, "refuse:level"), (15, "play"), (1000, "play"), (1000001, "refuse:level")):
        cases.append(("level %s" % json.dumps(lv), replay_text(level=lv), exp))
    for sd, exp in ((-1, "refuse:seed"), (1.5, "refuse:seed"), ("7", "refuse:seed"), (True, "refuse:seed"),
                    (18446744073709551615, "play"), (18446744073709551616, "refuse:seed"), (None, "refuse:seed"),
                    (0, "play")):
        cases.append(("seed %s" % json.dumps(sd), replay_text(seed=sd), exp))
    for ver in (0, 2, 1.5, "1", True, None, -1, 1.0):
        cases.append(("version %s" % json.dumps(ver), replay_text(version=ver), "refuse:version"))
    # The events list and its items.
    F = REPLAY_FRAME
    bad_events = [
        ("events null", None, "events"), ("events an object", {}, "events"), ("events a string", "x", "events"),
        ("event not an array", [5], "events[0]"), ("event too short", [[F, 0, 1]], "events[0]"),
        ("event too long", [[F, 0, 1, 1, 9]], "events[0]"), ("kind 4", [[F, 4, 1, 1]], "events[0]"),
        ("kind -1", [[F, -1, 1, 1]], "events[0]"), ("kind 1.5", [[F, 1.5, 1, 1]], "events[0]"),
        ("kind true", [[F, True, 1, 1]], "events[0]"), ("kind \"down\"", [[F, "down", 1, 1]], "events[0]"),
        ("kind 4294967296", [[F, 4294967296, 1, 1]], "events[0]"), ("frame -1", [[-1, 0, 1, 1]], "events[0]"),
        ("frame 1.5", [[1.5, 0, 1, 1]], "events[0]"), ("frame \"5\"", [["5", 0, 1, 1]], "events[0]"),
        ("frame true", [[True, 0, 1, 1]], "events[0]"), ("frame 1e30", [[1e30, 0, 1, 1]], "events[0]"),
        ("frame 2^63", [[9223372036854775808, 0, 1, 1]], "events[0]"),
        ("frames out of order", [[F + 5, 0, 1, 1], [F, 2, 1, 1]], "events[1]"),
        ("x a string", [[F, 0, "1", 1]], "events[0]"), ("y null", [[F, 0, 1, None]], "events[0]"),
        ("x true", [[F, 0, True, 1]], "events[0]"), ("x an array", [[F, 0, [1], 1]], "events[0]"),
    ]
    for name, ev, field in bad_events:
        cases.append((name, replay_text(events=ev), "refuse:" + field))
    cases.append(("events missing", json.dumps({"version": 1, "level": 0, "screen": [540, 960]}), "refuse:events"))
    cases.append(("level missing", json.dumps({"version": 1, "screen": [540, 960], "events": []}), "refuse:level"))
    cases.append(("screen missing", json.dumps({"version": 1, "level": 0, "events": []}), "refuse:screen"))
    cases.append(("version missing", json.dumps({"level": 0, "screen": [540, 960], "events": []}), "refuse:version"))
    cases.append(("unknown key", replay_text(extra={"evnets": []}), "refuse:evnets"))
    cases.append(("top level an array", "[1, 2]", "refuse:replay"))
    cases.append(("top level null", "null", "refuse:replay"))
    cases.append(("empty file", "", "refuse:replay"))
    cases.append(("truncated", replay_text()[:40], "refuse:replay"))
    cases.append(("not JSON", "\x00\x01garbage", "refuse:replay"))
    cases.append(("duplicate key (the last one counts)", '{"version":1,"level":3,"level":0,"screen":[540,960],"events":[]}', "play"))
    cases.append(("deeply nested", '{"version":1,"level":0,"screen":[540,960],"events":' + "[" * 100000 + "]" * 100000 + "}",
                  "refuse:events"))
    # Odd but well-formed event streams.
    cases.append(("no events", replay_text(events=[]), "play"))
    cases.append(("up without down", replay_text(events=[[F, 2, 270, 480]]), "play"))
    cases.append(("drag without down", replay_text(events=[[F, 1, 270, 480], [F + 1, 1, 300, 400]]), "play"))
    cases.append(("down without up", replay_text(events=[[F, 0, 270, 480], [F + 1, 1, 300, 300]]), "play"))
    cases.append(("1000 downs in a frame", replay_text(events=[[F, 0, 100 + i % 300, 480] for i in range(1000)]), "play"))
    cases.append(("100000 events", replay_text(events=[[F + i // 50, i % 3, 100 + i % 300, 300 + i % 400]
                                                        for i in range(100000)]), "play"))
    cases.append(("event at frame 2^62 (past the 2^53 a double holds exactly)", replay_text(events=[[2 ** 62, 0, 1, 1]]),
                  "refuse:events[0]"))
    cases.append(("kind 3 (a tap)", replay_text(events=[[F, 3, 270, 480]]), "play"))
    return cases


def check_replay(case):
    name, text, exp = case
    path = os.path.join(WORK, "r-%s.replay" % hashlib.md5(name.encode()).hexdigest())
    with open(path, "w") as f:
        f.write(text)
    r = call(["run", "--replay", path, "--data", a.data, "--max-seconds", "25"])
    os.unlink(path)
    return judge(r, exp)


def judge(r, exp, validate=False):
    fault = first_fault(r)
    if fault:
        return fault, r
    if exp == "play":
        return ("played" if r.rc in (0, 1, 3) else "silent"), r
    if exp == "noline":
        res = r.result()
        return ("error" if r.rc == 3 and res.get("collected", 1) == 0 else "silent"), r
    if exp.startswith("refuse:"):
        needle = exp.split(":", 1)[1]
        want = 1 if validate else 2
        if r.rc != want:
            return "silent", r
        return ("error" if needle.lower() in r.text.lower() else "unclear"), r
    if exp.startswith("log:"):
        needle = exp.split(":", 1)[1]
        return ("error" if needle.lower() in r.text.lower() else "silent"), r
    raise ValueError(exp)


# ---------------------------------------------------------------- data sets

def data_copy(tag):
    d = os.path.join(WORK, "data-" + hashlib.md5(tag.encode()).hexdigest())
    shutil.copytree(a.data, d, symlinks=True)
    return d


def jload(d, rel):
    with open(os.path.join(d, rel)) as f:
        return json.load(f)


def jsave(d, rel, j):
    p = os.path.join(d, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "w") as f:
        json.dump(j, f)


def write(d, rel, text):
    p = os.path.join(d, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "w") as f:
        f.write(text)


B1 = "Levels/Chunked/Border/B1.json"


def add_child(child):
    def f(d):
        j = jload(d, B1)
        j.setdefault("children", []).append(child)
        jsave(d, B1, j)
    return f


def chunk_component(**fields):
    def f(d):
        j = jload(d, B1)
        j["components"][0].update(fields)
        jsave(d, B1, j)
    return f


def body(name, **fields):
    comp = {"type": "Body2D", "bodyType": "Dynamic"}
    comp.update(fields)
    return add_child({"name": name, "position": [0, 30], "components": [comp, {"type": "CircleCollider2D", "radius": 0.5}]})


def collider(name, comp):
    return add_child({"name": name, "position": [0, 30], "components": [comp]})


def setting(key, raw):
    def f(d):
        p = os.path.join(d, "Kit/config.json")
        j = json.load(open(p))
        j["game_settings"][key] = "@@RAW@@"
        text = json.dumps(j).replace('"@@RAW@@"', raw)
        write(d, "Kit/config.json", text)
    return f


def levels(levels_json):
    return setting("levelsConfig", json.dumps(levels_json))


def solution(level, j):
    def f(d):
        write(d, "Solutions/%d.json" % level, j if isinstance(j, str) else json.dumps(j))
    return f


def remove(rel):
    def f(d):
        p = os.path.join(d, rel)
        shutil.rmtree(p) if os.path.isdir(p) else os.unlink(p)
    return f


def truncate(rel, keep=0.5):
    def f(d):
        p = os.path.join(d, rel)
        text = open(p, "rb").read()
        open(p, "wb").write(text[: int(len(text) * keep)])
    return f


def replace_text(rel, old, new):
    def f(d):
        p = os.path.join(d, rel)
        text = open(p).read()
        assert old in text, (rel, old)
        open(p, "w").write(text.replace(old, new, 1))
    return f


def template_bomb(d):
    # 30 templates, each holding the next twice: 2^30 objects once expanded.
    for i in range(30):
        kids = [] if i == 29 else [{"template": "Templates/Bomb/T%d" % (i + 1)}, {"template": "Templates/Bomb/T%d" % (i + 1)}]
        jsave(d, "Templates/Bomb/T%d.json" % i, {"name": "T%d" % i, "children": kids})
    add_child({"template": "Templates/Bomb/T0"})(d)


def template_chain(depth):
    def f(d):
        for i in range(depth):
            kids = [] if i == depth - 1 else [{"template": "Templates/Chain/C%d" % (i + 1)}]
            jsave(d, "Templates/Chain/C%d.json" % i, {"name": "C%d" % i, "children": kids})
        add_child({"template": "Templates/Chain/C0"})(d)
    return f


def nested_children(depth):
    def f(d):
        text = '{"name":"N","children":[' * depth + '{"name":"Leaf"}' + "]}" * depth
        write(d, "Templates/Deep.json", text)
        add_child({"template": "Templates/Deep"})(d)
    return f


def many_children(n):
    return add_child({"name": "Crowd", "children": [{"name": "P%d" % i, "position": [0, 30 + (i % 50) * 0.01],
                                                      "components": [{"type": "CircleCollider2D", "radius": 0.1}]}
                                                     for i in range(n)]})


def symlink(rel, target):
    def f(d):
        os.symlink(target, os.path.join(d, rel))
    return f


def fifo(rel):
    def f(d):
        p = os.path.join(d, rel)
        os.unlink(p)
        os.mkfifo(p)
    return f


def level0(j):
    return levels({"levels": [j]})


def data_cases():
    big_poly = lambda pts: collider("Poly", {"type": "PolygonCollider2D", "points": pts})
    cases = [
        # Chunk templates.
        ("empty {} chunk", lambda d: write(d, B1, "{}"), "B1.json"),
        ("chunk without its BorderChunk", lambda d: jsave(d, B1, dict(jload(d, B1), components=[])), "BorderChunk"),
        ("lasso chunk without LassoChunk", lambda d: jsave(d, "Levels/Chunked/Lasso/L1.json", dict(jload(d, "Levels/Chunked/Lasso/L1.json"), components=[])), "LassoChunk"),
        ("linesCount -5", chunk_component(linesCount=-5), "linesCount"),
        ("linesCount 0", chunk_component(linesCount=0), "linesCount"),
        ("linesCount 2147483647", chunk_component(linesCount=2147483647), "linesCount"),
        ("linesCount \"abc\"", chunk_component(linesCount="abc"), "linesCount"),
        ("linesCount 1.5", chunk_component(linesCount=1.5), "linesCount"),
        ("ballsTargetMultiplier -1", chunk_component(useBallsTargetMultiplier=True, ballsTargetMultiplier=-1), "ballsTargetMultiplier"),
        ("ballsTargetMultiplier 1e30", chunk_component(useBallsTargetMultiplier=True, ballsTargetMultiplier=1e30), "ballsTargetMultiplier"),
        ("chunk input \"Up\"", chunk_component(input="Up"), "input"),
        ("chunk output 7", chunk_component(output=7), "output"),
        # Bodies and shapes.
        ("gravityScale 1e30", body("G", gravityScale=1e30), "gravityScale"),
        ("gravityScale -1e30", body("G", gravityScale=-1e30), "gravityScale"),
        ("mass 0", body("M", mass=0), "mass"),
        ("mass -1", body("M", mass=-1), "mass"),
        ("mass 1e30", body("M", mass=1e30), "mass"),
        ("linearDamping -1", body("D", linearDamping=-1), "linearDamping"),
        ("angularDamping 1e30", body("D", angularDamping=1e30), "angularDamping"),
        ("velocity 1e30", body("V", velocity=[1e30, 0]), "velocity"),
        ("angularVelocity 1e30", body("V", angularVelocity=1e30), "angularVelocity"),
        ("circle radius 0", collider("C", {"type": "CircleCollider2D", "radius": 0}), "radius"),
        ("circle radius -1", collider("C", {"type": "CircleCollider2D", "radius": -1}), "radius"),
        ("static circle radius 1e30", collider("C", {"type": "CircleCollider2D", "radius": 1e30}), "radius"),
        ("box size 0", collider("Bx", {"type": "BoxCollider2D", "size": [0, 0]}), "size"),
        ("box size negative", collider("Bx", {"type": "BoxCollider2D", "size": [-1, 2]}), "size"),
        ("box size 1e30", collider("Bx", {"type": "BoxCollider2D", "size": [1e30, 1]}), "size"),
        ("box edgeRadius -1", collider("Bx", {"type": "BoxCollider2D", "size": [1, 1], "edgeRadius": -1}), "edgeRadius"),
        ("friction -1", collider("F", {"type": "CircleCollider2D", "radius": 1, "friction": -1}), "friction"),
        ("bounciness 5", collider("F", {"type": "CircleCollider2D", "radius": 1, "bounciness": 5}), "bounciness"),
        ("density -1", collider("F", {"type": "CircleCollider2D", "radius": 1, "density": -1}), "density"),
        ("polygon of 2 points", big_poly([[0, 0], [1, 0]]), "points"),
        ("polygon collinear", big_poly([[0, 0], [1, 0], [2, 0]]), "points"),
        ("polygon repeated point", big_poly([[0, 0], [0, 0], [0, 0]]), "points"),
        ("polygon at 1e30", big_poly([[0, 0], [1e30, 0], [0, 1]]), "points"),
        ("polygon of 10000 points", big_poly([[round(5 * __import__("math").cos(i / 1591.5), 4), round(5 * __import__("math").sin(i / 1591.5), 4)] for i in range(10000)]), "points"),
        ("edge of 1 point", collider("E", {"type": "EdgeCollider2D", "points": [[0, 0]]}), "points"),
        ("position 1e30", add_child({"name": "P", "position": [1e30, 0]}), "position"),
        ("position beyond float", lambda d: write(d, B1, open(os.path.join(d, B1)).read().replace('"name": "B1"', '"name": "B1", "position": [1e39, 0]', 1)), "position"),
        # A zero scale hides an object (and it may be animated in): valid data.
        ("scale 0", add_child({"template": "Levels/Pieces/Wall", "scale": [0, 0, 0], "position": [0, 30]}), None),
        ("scale 1e30", add_child({"template": "Levels/Pieces/Wall", "scale": [1e30, 1, 1], "position": [0, 30]}), "scale"),
        # Any finite angle is an angle.
        ("rotation 1e30", add_child({"template": "Levels/Pieces/Wall", "rotation": 1e30, "position": [0, 30]}), None),
        # Balls.
        ("ballsAmount -1", add_child({"template": "Templates/Balls/BigInactiveBall", "position": [0, 30], "overrides": {".": {"BigInactiveBall": {"ballsAmount": -1}}}}), "ballsAmount"),
        ("ballsAmount 2147483647", add_child({"template": "Templates/Balls/BigInactiveBall", "position": [0, 30], "overrides": {".": {"BigInactiveBall": {"ballsAmount": 2147483647}}}}), "ballsAmount"),
        ("ballsAmount \"abc\"", add_child({"template": "Templates/Balls/BigInactiveBall", "position": [0, 30], "overrides": {".": {"BigInactiveBall": {"ballsAmount": "abc"}}}}), "ballsAmount"),
        # Templates and their expansion.
        ("30 templates that hold the next twice", template_bomb, "Templates/Bomb"),
        ("template chain 300 deep", template_chain(300), "Templates/Chain"),
        ("children nested 100000 deep", nested_children(100000), "Templates/Deep"),
        ("children nested 2000 deep", nested_children(2000), "Templates/Deep"),
        ("a chunk of 50000 objects", many_children(50000), "B1.json"),
        ("template includes itself", lambda d: (jsave(d, "Templates/Self.json", {"name": "S", "children": [{"template": "Templates/Self"}]}), add_child({"template": "Templates/Self"})(d)), "Templates/Self"),
        ("template path with ..", add_child({"template": "../../etc/passwd"}), "etc/passwd"),
        ("template path absolute", add_child({"template": "/etc/passwd"}), "/etc/passwd"),
        ("template that is a scene", add_child({"template": "Scenes/Game"}), "Scenes/Game"),
        ("unknown component type", add_child({"name": "U", "components": [{"type": "NoSuchType"}]}), "NoSuchType"),
        ("unknown field", add_child({"name": "U", "components": [{"type": "CircleCollider2D", "radiu": 1}]}), "radiu"),
        ("reference that does not resolve", chunk_component(finishTrigger="Nowhere"), "Nowhere"),
        ("chunk template malformed", truncate(B1), "B1.json"),
        ("chunk template is a FIFO", fifo(B1), "B1"),
        ("chunk template is a folder", lambda d: (os.unlink(os.path.join(d, B1)), os.mkdir(os.path.join(d, B1))), "B1"),
        # Levels list.
        ("10000 border chunks in a level", level0({"lasso": "", "borders": ["B1"] * 10000}), "borders"),
        ("levels list empty", levels({"levels": []}), "levels"),
        ("levels not an array", levels({"levels": {}}), "levels"),
        ("level with neither lasso nor borders", level0({"lasso": "", "borders": []}), "levels[0]"),
        ("level names a missing chunk", level0({"lasso": "", "borders": ["NoSuchChunk"]}), "NoSuchChunk"),
        ("level names a chunk by ..", level0({"lasso": "", "borders": ["../../Scenes/Game"]}), "borders[0]"),
        ("level names a lasso chunk as border", level0({"lasso": "", "borders": ["../Lasso/L1"]}), "borders[0]"),
        ("borders not strings", level0({"lasso": "", "borders": [1, 2]}), "borders"),
        ("levelsConfig malformed", setting("levelsConfig", json.dumps('{"levels": [')), "levelsConfig"),
        ("levelsConfig not a string", setting("levelsConfig", "5"), "levelsConfig"),
        # Remote settings.
        ("firstStarCoeff -1", setting("firstStarCoeff", "-1"), "firstStarCoeff"),
        ("firstStarCoeff 1e30", setting("firstStarCoeff", "1e30"), "firstStarCoeff"),
        ("firstStarCoeff \"abc\"", setting("firstStarCoeff", '"abc"'), "firstStarCoeff"),
        ("firstStarCoeff 0", setting("firstStarCoeff", "0"), "firstStarCoeff"),
        ("thirdStarCoeff 2", setting("thirdStarCoeff", "2"), "thirdStarCoeff"),
        ("borderSnapToAnchorRadiusMultiplier 1e30", setting("borderSnapToAnchorRadiusMultiplier", "1e30"), "borderSnapToAnchorRadiusMultiplier"),
        ("borderSnapToAnchorRadiusMultiplier -1", setting("borderSnapToAnchorRadiusMultiplier", "-1"), "borderSnapToAnchorRadiusMultiplier"),
        ("disabledLineCancelThreshold -1", setting("disabledLineCancelThreshold", "-1"), "disabledLineCancelThreshold"),
        ("winScreenMaxDelay 1e30", setting("winScreenMaxDelay", "1e30"), "winScreenMaxDelay"),
        ("showSkipButtonAfterFailsAmount \"x\"", setting("showSkipButtonAfterFailsAmount", '"x"'), "showSkipButtonAfterFailsAmount"),
        ("useFinishSpeedUp [1]", setting("useFinishSpeedUp", "[1]"), "useFinishSpeedUp"),
        ("config.json truncated", truncate("Kit/config.json"), "Kit/config.json"),
        ("config.json missing", remove("Kit/config.json"), "Kit/config.json"),
        ("config.json not an object", lambda d: write(d, "Kit/config.json", "[]"), "Kit/config.json"),
        ("game_settings missing", lambda d: jsave(d, "Kit/config.json", {k: v for k, v in jload(d, "Kit/config.json").items() if k != "game_settings"}), "game_settings"),
        ("strings.en.json malformed", truncate("Kit/strings.en.json"), "strings.en.json"),
        # Scenes and configuration.
        ("Scenes/Game.json missing", remove("Scenes/Game.json"), "Scenes/Game.json"),
        ("Scenes/Loader.json missing", remove("Scenes/Loader.json"), "Scenes/Loader.json"),
        ("Scenes/Game.json malformed", truncate("Scenes/Game.json"), "Scenes/Game.json"),
        ("Scenes/Build.json malformed", truncate("Scenes/Build.json"), "Scenes/Build.json"),
        ("Physics.json malformed", truncate("Configuration/Physics.json"), "Configuration/Physics.json"),
        ("Physics.json missing", remove("Configuration/Physics.json"), "Configuration/Physics.json"),
        ("Physics.json layers not strings", replace_text("Configuration/Physics.json", '"Default",', '7,'), "Configuration/Physics.json"),
        ("Physics.json gravity 1e30", replace_text("Configuration/Physics.json", '"gravity": [0, -8]', '"gravity": [0, -1e30]'), "gravity"),
        ("Physics.json positionIterations -1", replace_text("Configuration/Physics.json", '"positionIterations": 3', '"positionIterations": -1'), "positionIterations"),
        ("BallStyles.json malformed", truncate("Configuration/BallStyles.json"), "BallStyles.json"),
        ("a material malformed", truncate("Materials/Levels/Wall.json"), "Materials/Levels/Wall.json"),
        ("Cups.json malformed", truncate("Configuration/Cups.json"), "Configuration/Cups.json"),
        # Solutions.
        ("solution stroke for chunk 99", solution(0, {"level": 0, "strokes": [{"chunk": 99, "points": [[0, 0], [1, 1]]}]}), "chunk"),
        ("solution point 1e30", solution(0, {"level": 0, "strokes": [{"chunk": 0, "points": [[-5, 21.7], [1e30, 18]]}]}), "points"),
        ("solution point beyond float", solution(0, '{"level": 0, "strokes": [{"chunk": 0, "points": [[-5, 21.7], [1e39, 18]]}]}'), "points"),
        ("solution step 0.02 over 1e6", solution(0, {"level": 0, "strokes": [{"chunk": 0, "step": 0.02, "points": [[-5, 21.7], [1e6, 18]]}]}), "points"),
        ("solution hold 1e30", solution(0, {"level": 0, "strokes": [{"chunk": 0, "hold": 1e30, "points": [[-5, 21.7], [1.4, 18]]}]}), "hold"),
        ("solution level mismatch", solution(0, {"level": 1, "strokes": [{"chunk": 0, "points": [[0, 0], [1, 1]]}]}), "level"),
        ("solution level 2147483647", solution(0, {"level": 2147483647, "strokes": [{"chunk": 0, "points": [[0, 0], [1, 1]]}]}), "level"),
        ("solution missing", remove("Solutions/0.json"), "Solutions/0.json"),
        ("solution malformed", truncate("Solutions/0.json"), "Solutions/0.json"),
        # The folder itself.
        ("symlink loop in Levels", lambda d: (symlink("Levels/loopA.json", "loopB.json")(d), symlink("Levels/loopB.json", "loopA.json")(d)), "loop"),
        ("symlink to itself in Templates", symlink("Templates/Balls/self", "self"), "self"),
        ("symlink to a parent folder", symlink("Levels/up", ".."), "up"),
        ("dangling symlink", symlink("Levels/Chunked/Border/Zz.json", "/nonexistent/Zz.json"), "Zz"),
        ("symlink out of the data folder", symlink("Templates/Outside.json", "/etc/hostname"), "Outside"),
    ]
    return cases


def check_data(case):
    name, mutate, needle = case
    d = data_copy(name)
    try:
        mutate(d)
        v = call(["validate", "--data", d])
        if needle is None:  # valid, if odd, data: validate takes it
            outcome = first_fault(v) or ("played" if v.rc == 0 else "silent")
        else:
            outcome, _ = judge(v, "refuse:" + needle, validate=True)
        r = call(["run", "--level", "0", "--solution", "--data", d, "--max-seconds", "40"])
        run_fault = first_fault(r)
        return outcome, v, run_fault, r
    finally:
        shutil.rmtree(d, ignore_errors=True)


# ---------------------------------------------------------------- kills and stores

def check_kill(i):
    tmp = os.path.join(WORK, "kt%d" % i)
    os.makedirs(tmp)
    env = dict(ENV, TMPDIR=tmp)
    profile = os.path.join(WORK, "kp%d" % i) if i % 2 == 0 else None
    args = ["run", "--level", str(i % 15), "--solution", "--data", a.data]
    if profile:
        args += ["--profile", profile]
        call(["run", "--level", "1", "--solution", "--data", a.data, "--profile", profile], env=env)
    p = subprocess.Popen([EXE] + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, start_new_session=True)
    time.sleep(rng.uniform(0.02, 0.6))
    os.killpg(p.pid, signal.SIGKILL)
    p.wait()
    after = ["run", "--level", "0", "--solution", "--data", a.data, "--max-seconds", "2"] + (["--profile", profile] if profile else [])
    r = call(after, env=env)
    fault = first_fault(r)
    left = [n for n in os.listdir(tmp) if n.startswith("cupfall-run-")]
    damaged = "damaged" in r.text or (profile and any(".damaged" in n for n in os.listdir(profile)))
    shutil.rmtree(tmp, ignore_errors=True)
    if profile:
        shutil.rmtree(profile, ignore_errors=True)
    if fault:
        return fault, r
    if damaged or left:
        r.err += "\n[hostile] %s" % ("damaged store" if damaged else "left %d temporary folders" % len(left))
        return "silent", r
    return "played", r


def make_store(path, rows, schema="CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID"):
    con = sqlite3.connect(path)
    con.execute(schema)
    for k, v in rows:
        con.execute("INSERT INTO prefs VALUES (?, ?)", (k, v))
    con.commit()
    con.close()


def store_cases():
    def real(profile):
        call(["run", "--level", "2", "--solution", "--data", a.data, "--profile", profile])

    def garbage(n):
        return lambda p: open(os.path.join(p, "settings.db"), "wb").write(bytes(rng.randrange(256) for _ in range(n)))

    def truncated(p):
        real(p)
        db = os.path.join(p, "settings.db")
        data = open(db, "rb").read()
        open(db, "wb").write(data[:1000])

    def header(p):
        real(p)
        db = os.path.join(p, "settings.db")
        data = bytearray(open(db, "rb").read())
        data[0:16] = b"not a database!!"
        open(db, "wb").write(bytes(data))

    def page(p):
        real(p)
        db = os.path.join(p, "settings.db")
        data = bytearray(open(db, "rb").read())
        for i in range(100, min(len(data), 4096)):
            data[i] = 0xA5
        open(db, "wb").write(bytes(data))

    def foreign_columns(p):
        con = sqlite3.connect(os.path.join(p, "settings.db"))
        con.execute("CREATE TABLE prefs (a, b, c)")
        con.execute("INSERT INTO prefs VALUES (1, 2, 3)")
        con.commit()
        con.close()

    def foreign_tables(p):
        con = sqlite3.connect(os.path.join(p, "settings.db"))
        con.execute("CREATE TABLE users (name TEXT, mail TEXT)")
        con.execute("INSERT INTO users VALUES ('a', 'b')")
        con.commit()
        con.close()

    def wal(p):
        real(p)
        open(os.path.join(p, "settings.db-wal"), "wb").write(b"\x13garbage" * 512)

    def shm(p):
        real(p)
        open(os.path.join(p, "settings.db-shm"), "wb").write(b"\x13garbage" * 512)

    def folder(p):
        os.makedirs(os.path.join(p, "settings.db"))

    def stored(value):
        return lambda p: make_store(os.path.join(p, "settings.db"), [("LevelIndex", value)])

    def locked(p):
        real(p)

    return [
        ("zero-length store", lambda p: open(os.path.join(p, "settings.db"), "wb").close(), "run", "log:empty"),
        ("garbage store", garbage(5000), "run", "log:moved it aside"),
        ("truncated store", truncated, "run", "log:moved it aside"),
        ("store with a broken header", header, "run", "log:moved it aside"),
        ("store with a broken page", page, "run", "log:moved it aside"),
        ("store with a foreign prefs table", foreign_columns, "run", "log:moved it aside"),
        ("store of another program", foreign_tables, "run", "log:moved it aside"),
        ("garbage -wal journal", wal, "run", "log:-wal"),
        ("garbage -shm file", shm, "run", "play"),
        ("store is a folder", folder, "run", "log:settings.db"),
        ("stored level index -5", stored(-5), "play", "log:LevelIndex"),
        ("stored level index \"abc\"", stored("abc"), "play", "log:LevelIndex"),
        ("stored level index 2147483647", stored(2147483647), "play", "log:LevelIndex"),
        ("stored level index 3.7", stored(3.7), "play", "log:LevelIndex"),
        ("stored level index 2^40", stored(2 ** 40), "play", "log:LevelIndex"),
        ("store locked by another program", locked, "locked", "log:settings"),
    ]


def check_store(case):
    name, setup, how, exp = case
    profile = os.path.join(WORK, "s-" + hashlib.md5(name.encode()).hexdigest())
    os.makedirs(profile)
    try:
        setup(profile)
        before = {}
        for n in os.listdir(profile):
            f = os.path.join(profile, n)
            if os.path.isfile(f):
                before[n] = hashlib.md5(open(f, "rb").read()).hexdigest()
        holder = None
        if how == "locked":
            holder = sqlite3.connect(os.path.join(profile, "settings.db"), timeout=0)
            holder.execute("BEGIN EXCLUSIVE")
        if how == "play":
            r = call(["play", "--data", a.data, "--profile", profile], timeout=6)
            # The window runs until it is closed: a case "hangs" only if it did not write the repair.
            r.hung = False
            r.rc = 0
        else:
            r = call(["run", "--level", "0", "--solution", "--data", a.data, "--profile", profile, "--max-seconds", "3"])
        if holder:
            holder.rollback()
            holder.close()
        outcome, r = judge(r, exp)
        # A store moved aside must be the very file that was there, untouched.
        if "moved it aside" in r.text and "settings.db" in before:
            asides = [n for n in os.listdir(profile) if n.startswith("settings.db.damaged") and not n.endswith(("-wal", "-shm"))]
            if not asides or hashlib.md5(open(os.path.join(profile, asides[0]), "rb").read()).hexdigest() != before["settings.db"]:
                r.err += "\n[hostile] the store was changed before it was moved aside"
                outcome = "silent"
        if how == "play" and outcome == "error":
            con = sqlite3.connect(os.path.join(profile, "settings.db"))
            row = con.execute("SELECT value FROM prefs WHERE key = 'LevelIndex'").fetchone()
            con.close()
            if not row or not isinstance(row[0], int) or row[0] < 0 or row[0] > 1000000:
                r.err += "\n[hostile] the stored level index was not repaired: %r" % (row,)
                outcome = "silent"
        return outcome, r
    finally:
        shutil.rmtree(profile, ignore_errors=True)


# ---------------------------------------------------------------- main

OUTCOMES = ("crash", "hang", "error", "unclear", "played", "silent")


def table(rows):
    print("%-34s %6s %6s %6s %7s %8s %7s %7s" % ("set", "cases", "crash", "hang", "errors", "unclear", "played", "silent"))
    for name, counts in rows:
        print("%-34s %6d %6d %6d %7d %8d %7d %7d" % ((name, sum(counts.values())) + tuple(counts[o] for o in OUTCOMES)))


def main():
    only = set(a.only.split(","))
    rows = []
    bad = []
    pool = ThreadPoolExecutor(a.jobs)
    t0 = time.time()
    if "replays" in only:
        cases = replay_cases()
        counts = dict.fromkeys(OUTCOMES, 0)
        for case, (outcome, r) in zip(cases, pool.map(check_replay, cases)):
            counts[outcome] += 1
            if outcome in ("crash", "hang", "silent", "unclear"):
                bad.append(("replay", case[0], outcome, r))
        rows.append(("hostile replays", counts))
    if "data" in only:
        cases = data_cases()
        counts = dict.fromkeys(OUTCOMES, 0)
        run_counts = dict.fromkeys(OUTCOMES, 0)
        for case, (outcome, v, run_fault, r) in zip(cases, pool.map(check_data, cases)):
            counts[outcome] += 1
            run_counts[run_fault or ("error" if r.rc == 2 else "played")] += 1
            if outcome in ("crash", "hang", "silent", "unclear"):
                bad.append(("validate", case[0], outcome, v))
            if run_fault:
                bad.append(("run on data", case[0], run_fault, r))
        rows.append(("corrupted data sets: validate", counts))
        rows.append(("corrupted data sets: run", run_counts))
    if "kills" in only:
        counts = dict.fromkeys(OUTCOMES, 0)
        for i, (outcome, r) in enumerate(pool.map(check_kill, range(a.kills))):
            counts[outcome] += 1
            if outcome != "played":
                bad.append(("kill", "kill %d" % i, outcome, r))
        rows.append(("kills (then a fresh start)", counts))
    if "stores" in only:
        cases = store_cases()
        counts = dict.fromkeys(OUTCOMES, 0)
        for case, (outcome, r) in zip(cases, map(check_store, cases)):
            counts[outcome] += 1
            if outcome in ("crash", "hang", "silent", "unclear"):
                bad.append(("store", case[0], outcome, r))
        rows.append(("damaged stores", counts))
    table(rows)
    print("(%.0f s; 'played' = valid but extreme input played to an ordinary end)" % (time.time() - t0))
    if a.list:
        for kind, name, outcome, r in bad:
            tail = (r.err.strip().splitlines() or [""])[-1][:160]
            print("%-6s %-12s %-44s rc=%s %.1fs  %s" % (outcome, kind, name, r.rc, r.seconds, tail))
    shutil.rmtree(WORK, ignore_errors=True)


main()
