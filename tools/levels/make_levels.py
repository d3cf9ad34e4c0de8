#!/usr/bin/env python3
"""Writes the shipped level content: the chunk templates under data/Levels/Chunked/, the levels
list (the "levelsConfig" setting in data/Kit/config.json) and one stored solution per level
under data/Solutions/.

    python3 tools/levels/make_levels.py [data-dir]

Everything here is also plain JSON that can be written by hand (docs/levels.md); this script only
keeps the numbers in one place. Chunk contents are given in the chunk's own coordinates; the
solutions are written in world coordinates, which depend on where the level puts the chunk.

Border chunk coordinates (the chunk's origin lies 9.7 below the camera height of its stage):
  balls enter from the connector above at x = -8.6 / 0 / 8.6 (input Left / Center / Right),
  leaving its outlet at y 24.1, 6 units wide; the latch they wait on is at y 26.0;
  the next chunk's connector mouth is at y -13.9, 6.5 wide, with lips rising to y -10.5 at
  x = side +- 6.6; outside the lips a dead zone pops balls;
  the goal cup of a last chunk stands with its bottom at y -12.3 (rim about 4.8 higher, 5.4 wide);
  a 9:16 screen shows x -13.5 .. 13.5 and y -14.3 .. 33.7. What a player must see or touch stays
  4 % of the width (1.08) inside its edges, within x -12.42 .. 12.42: the side walls' faces are at
  x -12.0 and 12.0 (a crowd presses its outer balls up to 0.3 into a wall), an anchor by a side
  wall stands at EDGE_ANCHOR (its touch circle is 0.5), a side cup at 8.6 (its walls lean out to
  3.5 from its centre).
Lasso chunk coordinates are world coordinates: the camera looks at y 17 (y -7 .. 41 on screen);
the connector under it has its mouth at y -4.6 with lips rising to y -1.2, and a solo lasso
level's cup stands at (0, -5).
"""
import json
import math
import os
import sys

DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")

SIDE_X = {"Left": -8.6, "Center": 0.0, "Right": 8.6}
HALF = 12.0  # the side walls' inner faces
EDGE_ANCHOR = HALF - 0.5  # an anchor by a side wall, just clear of it
INLET_Y = 24.1
MOUTH_Y = -13.9
LIP_TOP_Y = -10.5
CUP_Y = -12.3
CHUNK_BELOW_STAGE = 9.7  # 4.7 + 5.0


def r3(v):
    return round(v + 0.0, 3)


def write_solution(rel, obj):
    # One stroke per line, points on it: short enough to read, and diffs stay small.
    lines = [json.dumps(s, separators=(", ", ": ")) for s in obj["strokes"]]
    text = '{\n  "level": %d,\n  "strokes": [\n    %s\n  ]\n}\n' % (obj["level"], ",\n    ".join(lines))
    path = os.path.join(DATA, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def write(rel, obj):
    path = os.path.join(DATA, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------- pieces


def wall(a, b, thick=0.5, name=None, glass=False):
    """A straight wall from a to b (its ends extend by half its thickness, so walls meet cleanly)."""
    (ax, ay), (bx, by) = a, b
    length = math.hypot(bx - ax, by - ay) + thick
    obj = {"template": "Levels/Pieces/" + ("GlassWall" if glass else "Wall"),
           "position": [r3((ax + bx) / 2), r3((ay + by) / 2), 0.5],
           "rotation": r3(math.degrees(math.atan2(by - ay, bx - ax))),
           "scale": [r3(length), thick, 2.4]}
    if name:
        obj["name"] = name
    return obj


def walls(points, thick=0.5, prefix="Wall", glass=False):
    """A polyline of walls."""
    return [wall(points[i], points[i + 1], thick, f"{prefix}{i}", glass) for i in range(len(points) - 1)]


def no_draw(x0, y0, x1, y1, name="NoDraw"):
    return {"template": "Levels/Pieces/NoDrawZone", "name": name,
            "position": [r3((x0 + x1) / 2), r3((y0 + y1) / 2), 2.0],
            "scale": [r3(abs(x1 - x0)), r3(abs(y1 - y0)), 1]}


def peg(x, y, size=0.7, name="Peg"):
    return {"template": "Levels/Pieces/Peg", "name": name, "position": [r3(x), r3(y), 0.5], "scale": size}


def anchor(x, y, name="Anchor"):
    return {"template": "Templates/Drawing/Anchor", "name": name, "position": [r3(x), r3(y), 0]}


def inactive_group(x0, y0, cols, rows, spacing=1.1, name="Waiting"):
    """A block of waiting grey balls, bottom left ball at (x0, y0)."""
    balls = []
    for r in range(rows):
        for c in range(cols):
            # Every other row shifted by half a ball, so the block settles like a heap when woken.
            dx = 0.5 * spacing if r % 2 else 0.0
            balls.append({"template": "Templates/Balls/SmallBallInactive", "name": f"B{r}_{c}",
                          "position": [r3(x0 + c * spacing + dx), r3(y0 + r * spacing * 0.9), 0]})
    return {"name": name, "components": [{"type": "InactiveBallsGroup"}], "children": balls}


def big_inactive(x, y, amount, name="BigWaiting", scale=None):
    obj = {"template": "Templates/Balls/BigInactiveBall", "name": name, "position": [r3(x), r3(y), 0],
           "overrides": {".": {"BigInactiveBall": {"ballsAmount": amount}}}}
    if scale:
        obj["scale"] = scale
    return obj


def big_ball(x, y, scale=3.2, name="Big"):
    # Container balls hover where the level puts them until the lasso pulls them.
    return {"template": "Templates/Balls/BigBall", "name": name, "position": [r3(x), r3(y), 0], "scale": scale,
            "overrides": {".": {"Body2D": {"gravityScale": 0, "linearDamping": 1.5, "angularDamping": 1}}}}


def finish(side, x=None):
    return {"template": f"Templates/Finishes/{side}Finish", "name": "Finish",
            "position": [SIDE_X[side] if x is None else x, CUP_Y, 0]}


def out_funnel(side, top=-3.0, spread=6.5, half=2.55, bottom=-7.0):
    """Two slanted walls over the exit: whatever falls within `spread` of the exit's x at `top`
    leaves at most `half` from it, just above the goal cup's rim or the next connector's lips."""
    x = SIDE_X[side]
    out = []
    for s, nm in ((-1, "FunnelL"), (1, "FunnelR")):
        a = (x + s * spread, top)
        b = (x + s * half, bottom)
        if abs(a[0]) > HALF:
            t = (s * HALF - b[0]) / (a[0] - b[0])
            a = (s * HALF, b[1] + (a[1] - b[1]) * t)
        out.append(wall(a, b, 0.5, nm))
    return out


def frame(walls):
    """Tags side walls as the level's frame: the heads-up display may stand over them (and over
    the strip outside them), never over anything inside."""
    return [{**w, "tag": "LevelFrame"} for w in walls]


def side_walls(top=33.0, bottom=MOUTH_Y):
    # Near the screen's edges, so that balls that bounce wide stay in play and in sight; down to the
    # connector's mouth, where a side chute's outer wall takes over.
    return frame([wall((-HALF - 0.3, bottom), (-HALF - 0.3, top), 0.6, "SideL"),
                  wall((HALF + 0.3, bottom), (HALF + 0.3, top), 0.6, "SideR")])


# ---------------------------------------------------------------- chunks


class Border:
    def __init__(self, name, inp, out, lines, objects, strokes, finish_side=None, finish_x=None, multiplier=None,
                 note=""):
        self.name, self.inp, self.out, self.lines = name, inp, out, lines
        self.objects, self.finish_side, self.finish_x = objects, finish_side, finish_x
        self.multiplier, self.note = multiplier, note
        self.strokes = strokes  # [[points], ...] or [([points], {extra}), ...] in chunk coordinates

    def json(self):
        comp = {"type": "BorderChunk", "height": 50, "input": self.inp, "output": self.out,
                "linesCount": self.lines}
        children = list(self.objects)
        side = self.finish_side or (self.out if self.out in SIDE_X else "Center")
        children.append(finish(side, self.finish_x))
        comp["finishTrigger"] = "Finish"
        if self.multiplier is not None:
            comp["useBallsTargetMultiplier"] = True
            comp["ballsTargetMultiplier"] = self.multiplier
        obj = {"// ": self.note, "name": self.name, "components": [comp], "children": children}
        if not self.note:
            del obj["// "]
        return obj


class Lasso:
    def __init__(self, name, objects, strokes, note="", side="Center"):
        self.name, self.objects, self.note, self.side = name, objects, note, side
        self.strokes = strokes  # the loop, in world coordinates

    def json(self):
        obj = {"// ": self.note, "name": self.name, "components": [{"type": "LassoChunk", "height": 50}],
               "children": list(self.objects)}
        if not self.note:
            del obj["// "]
        return obj


def lasso_funnel(x, top=8.0):
    """Walls under a lasso chunk that lead the burst balls down to x: into the connector mouth
    there (its lips rise to y -1.2), or into a solo lasso level's cup at (0, -5) (rim at y -0.3).
    The opening is wide (6 units): a crowd of 240 balls must not wedge itself across it."""
    out = []
    for s, nm in ((-1, "FunnelL"), (1, "FunnelR")):
        b = (x + s * 3.0, 0.0)
        if abs(b[0]) > HALF - 1.0:
            continue
        out.append(wall((s * HALF, top + 0.12 * abs(s * HALF - b[0])), b, 0.5, nm))
    # Down past the connector's lips, which a side connector clips at the level's edge.
    out += frame([wall((-HALF - 0.3, -5.0), (-HALF - 0.3, 41), 0.6, "SideL"),
                  wall((HALF + 0.3, -5.0), (HALF + 0.3, 41), 0.6, "SideR")])
    return out


# ---------------------------------------------------------------- levels and solutions


def stage_y(has_lasso, k):
    return (17.0 - 43.0 - 5.0 if has_lasso else 17.0 - 5.0) - 50.0 * k


def chunk_origin_y(has_lasso, k):
    return stage_y(has_lasso, k) - CHUNK_BELOW_STAGE


JITTER = None
CHUNKS = {}
FALLBACKS = []  # stand-ins for missing chunks, under Levels/Fallback/
LEVELS = []  # (lasso name or "", [border names], [strokes in chunk coordinates])


def add_chunk(c):
    assert c.name not in CHUNKS, c.name
    CHUNKS[c.name] = c
    return c.name


def level(lasso, borders):
    LEVELS.append((lasso, borders))


def solution_json(index, lasso, borders):
    """The winning strokes of a level: every chunk's own strokes, moved to where the level puts it."""
    out = []
    chunks = ([CHUNKS[lasso]] if lasso else []) + [CHUNKS[b] for b in borders]
    for ci, c in enumerate(chunks):
        if isinstance(c, Lasso):
            dy = 0.0
        else:
            dy = chunk_origin_y(bool(lasso), ci - (1 if lasso else 0))
        for s in c.strokes:
            if isinstance(s, dict) and "tap" in s:
                # A tap on a mechanic (a rotator, a pin, a button): where the finger comes down and lifts.
                x, y = s["tap"]
                out.append({"chunk": ci, "tap": [r3(x), r3(y + dy)]})
                continue
            pts, extra = (s if isinstance(s, tuple) else (s, {}))
            if JITTER is not None:
                # A design aid: a less exact finger (ends half a unit off to the sides, up to 0.6
                # higher or 0.2 lower, where a line would touch what it is drawn on; another pace).
                pts = [(x + JITTER.uniform(-0.5, 0.5), y + JITTER.uniform(-0.2, 0.6)) for x, y in pts]
                extra = dict(extra, step=round(JITTER.uniform(0.25, 0.6), 2))
            st = {"chunk": ci, "points": [[r3(x), r3(y + dy)] for x, y in pts]}
            st.update(extra)
            out.append(st)
    return {"level": index, "strokes": out}


def check_coverage():
    """The shipped list must use every connector and every kind of level; says what is missing."""
    lasso_conn, border_conn, kinds = set(), set(), set()
    for l, b in LEVELS:
        chunks = [CHUNKS[n] for n in b]
        if chunks:
            lasso_conn.add(chunks[0].inp)
        for prev, nxt in zip(chunks, chunks[1:]):
            assert prev.out in SIDE_X, f"{prev.name}: a chunk with a chunk below it needs a side output"
            border_conn.add(prev.out + nxt.inp)
        kinds.add("solo lasso" if not b else ("lasso + " if l else "") + f"{len(b)} border")
    missing = [f"Lasso{s}" for s in SIDE_X if s not in lasso_conn]
    missing += [f"Border{o}{i}" for o in SIDE_X for i in SIDE_X if o + i not in border_conn]
    print("level kinds:", ", ".join(sorted(kinds)))
    if missing:
        print("connectors no level uses:", ", ".join(missing))
    if len(LEVELS) < 12:
        print(f"only {len(LEVELS)} levels")
    return not missing and len(LEVELS) >= 12


def write_all(solo=False):
    import levels_data  # noqa: F401  (fills CHUNKS and LEVELS)
    import mechanics_levels  # noqa: F401  (the levels of the mechanics, after those)
    import fields_levels  # noqa: F401  (tubes, teleports and force fields, after those)
    import hazard_levels  # noqa: F401  (the levels of the hazards, after those)
    import tube_levels  # noqa: F401  (splitting tubes and tubes a rotator turns, after those)
    import tutorial_levels  # the hints of the chunks that teach, once every chunk is there

    tutorial_levels.place(CHUNKS)

    if not solo and not check_coverage():
        sys.exit(1)
    if solo:
        # A design aid (never shipped): every chunk followed by a plain sink chunk that catches
        # whatever arrives, so that the sink's target tells how many balls the chunk passed on.
        for side in ("Left", "Center", "Right"):
            add_chunk(Border("Sink" + side, side, "Center", 1, side_walls() + [
                wall((-HALF, 12.0), (-2.6, -7.0), 0.5, "L"), wall((HALF, 12.0), (2.6, -7.0), 0.5, "R")],
                [[(8.0, -13.8), (10.0, -13.8)]]))
        mode = os.environ.get("LEVELS_SOLO")
        LEVELS[:] = [(("", [n, "Sink" + c.out]) if mode == "sink" else ("", [n])) if isinstance(c, Border)
                     else (n, ["Sink" + c.side]) for n, c in CHUNKS.items() if not n.startswith("Sink")]
        for i, (l, b) in enumerate(LEVELS):
            print(i, l or b[0])

    for name, c in CHUNKS.items():
        folder = "Border" if isinstance(c, Border) else "Lasso"
        write(f"Levels/Chunked/{folder}/{name}.json", c.json())
    for c in FALLBACKS:
        write(f"Levels/Fallback/{c.name}.json", c.json())
    cfg_path = os.path.join(DATA, "Kit", "config.json")
    with open(cfg_path) as f:
        text = f.read()
    cfg = json.loads(text)
    levels = [{"lasso": l, "borders": b} for l, b in LEVELS]
    new = json.dumps({"levels": levels}, separators=(",", ":"))
    old = cfg["game_settings"]["levelsConfig"]
    # Replace only the value of levelsConfig, leaving the rest of the file as it is written.
    text = text.replace(json.dumps(old), json.dumps(new), 1)
    with open(cfg_path, "w") as f:
        f.write(text)
    os.makedirs(os.path.join(DATA, "Solutions"), exist_ok=True)
    for i, (l, b) in enumerate(LEVELS):
        write_solution(f"Solutions/{i}.json", solution_json(i, l, b))
    print(f"{len(CHUNKS)} chunks, {len(LEVELS)} levels written under {os.path.abspath(DATA)}")


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.modules["make_levels"] = sys.modules[__name__]
    if os.environ.get("LEVELS_JITTER"):
        import random
        JITTER = random.Random(int(os.environ["LEVELS_JITTER"]))
    write_all(solo=bool(os.environ.get("LEVELS_SOLO")))
