"""The hints of the levels that teach (read by make_levels.py once every chunk is defined): each
chunk that brings a new idea shows it the first time, with a hand tracing the very stroke its
stored solution draws, a tap hint on the mechanic the solution taps first, a warning on a danger.
The hints follow the chunks' own strokes, so moving a wall or an anchor moves its hint too; only
the words are placed by hand, where they read clear of walls, paths and balls."""

import math

from tutorial_hints import tutor, danger, tap_hint, delayed_hint

# How many points of a loop the hand traces: enough for a round path, few enough to edit.
LOOP_POINTS = 13


def strokes(c):
    """The points of the chunk's drawn strokes, in the order the solution draws them."""
    out = []
    for s in c.strokes:
        if isinstance(s, dict):
            continue
        out.append(list(s[0] if isinstance(s, tuple) else s))
    return out


def taps(c):
    return [s["tap"] for s in c.strokes if isinstance(s, dict) and "tap" in s]


def thin(points, n=LOOP_POINTS):
    """`n` points spread evenly along a drawn path, its ends kept (a closed loop stays closed)."""
    if len(points) <= n:
        return points
    step = (len(points) - 1) / (n - 1)
    return [points[round(i * step)] for i in range(n)]


def midpoint(points):
    return ((points[0][0] + points[-1][0]) / 2, (points[0][1] + points[-1][1]) / 2)


def below(points, dy):
    """A place `dy` below the middle of a straight stroke (the words under the hand's path)."""
    x, y = midpoint(points)
    return (x, y - dy)


def line_hint(c, key, text=None, text_at=None, index=0, **kw):
    pts = strokes(c)[index]
    return tutor(pts, text, text_at or below(pts, 2.2), key, **kw)


def tap_then_line(c, mechanic, key, text="tutor_tap", text_at=None, line_text=None, line_text_at=None):
    """A hand pressing the mechanic the solution taps first, then, once it is touched, a hand
    tracing the line."""
    t = taps(c)[0]
    at = text_at or (t[0], t[1] + 2.4)
    return [tap_hint(t, mechanic, text, at, key),
            line_hint(c, key, line_text, line_text_at, prev="TapHint", name="LineTutor")]


def loop_hint(c, key, text=None, text_at=(0.0, 9.0), **kw):
    return tutor(thin(strokes(c)[0]), text, text_at, key, lasso=True, seconds=4.0, **kw)


def _hints():
    return {
        # Level 1: one line over the gap.
        "B1": lambda c: [line_hint(c, "line", "tutor_draw_line", (-4.0, 5.0, 12.0), seconds=2.4)],
        # Level 2: two lines; the hand of the second starts once the first is drawn.
        "B2": lambda c: [line_hint(c, "lines", "tutor_draw_lines", (6.8, 6.0, 10.0), name="First"),
                         line_hint(c, "lines", index=1, name="Second", prev="First")],
        # Level 3: from ring to ring.
        "B3": lambda c: [line_hint(c, "anchors", "tutor_anchors", (-5.0, 6.0, 10.0), seconds=3.0)],
        # Level 4: the first loop.
        "L1": lambda c: [loop_hint(c, "lasso", "tutor_draw_loop")],
        # Level 5: the lasso again, with a hint only for a player who waits; then a chunk below it.
        "L2": lambda c: [delayed_hint(thin(strokes(c)[0]), trace=4.0)],
        "B11": lambda c: [line_hint(c, "next_part", "tutor_next_part", (-0.5, 8.0, 8.0), seconds=3.0)],
        # Level 6: a green gate.
        "G1": lambda c: [line_hint(c, "gate", "tutor_gate", (8.3, 15.0, 7.4), seconds=3.0)],
        # Level 7: a rotator, tapped before the line.
        "R1": lambda c: tap_then_line(c, "Turner/Rotator", "rotator", text_at=(-7.5, 14.2, 8.0)),
        # Level 8: one anchor and a peg.
        "B4": lambda c: [line_hint(c, "hang", "tutor_anchor_hang", (4.5, 5.5, 10.0), seconds=3.0)],
        # Level 9: a spike the loop must not touch, then a red area.
        "L3": lambda c: [danger(_find(c, "Spike"), "tutor_danger_spike", (0.0, 9.5), "spike", lasso=True, size=2.8),
                         loop_hint(c, "spike", name="LoopAbove")],
        "B5": lambda c: [line_hint(c, "nodraw", "tutor_no_draw", (-8.0, 15.0, 7.5), seconds=3.0)],
        # Level 10: glass.
        "B6": lambda c: [line_hint(c, "glass", "tutor_glass", (-5.0, 10.5, 10.0), seconds=3.0)],
        # The first level of each mechanic further on.
        "S1": lambda c: [line_hint(c, "red_gate", "tutor_red_gate", (7.5, 15.0, 8.0), seconds=3.0)],
        "P1": lambda c: tap_then_line(c, "Pin", "pin", text_at=(9.0, 17.8, 6.0)),
        "M1": lambda c: tap_then_line(c, "Bridge", "button_mover"),
        "PB1": lambda c: [line_hint(c, "floor_button", seconds=3.0)],
        "O1": lambda c: [line_hint(c, "patrol", seconds=3.0)],
        "TU1": lambda c: [line_hint(c, "tube", seconds=3.0)],
        "TP1": lambda c: [line_hint(c, "teleport", seconds=3.0)],
        "F1": lambda c: [line_hint(c, "fan", seconds=3.0)],
        "MG1": lambda c: [line_hint(c, "magnet", seconds=3.0)],
        "BM1": lambda c: tap_then_line(c, "Beam", "beam", text_at=(3.5, 11.0, 8.0)),
        "AC1": lambda c: [line_hint(c, "accelerator", seconds=3.0)],
        "BU1": lambda c: [line_hint(c, "bumper", seconds=3.0)],
        "BH1": lambda c: [line_hint(c, "black_hole", seconds=3.0)],
        "SU1": lambda c: [line_hint(c, "suction", seconds=3.0)],
        "BB1": lambda c: [line_hint(c, "bubbles", seconds=3.0)],
        # The first level of each hazard: the line that keeps the balls from it, and a ring round a
        # danger that sits where the balls go.
        "H1": lambda c: [line_hint(c, "laser", seconds=2.4)],
        "H2": lambda c: [line_hint(c, "spikes", seconds=3.0)],
        "H3": lambda c: [danger(_find(c, "Saw"), None, None, "saw", size=3.4), line_hint(c, "saw", seconds=3.0)],
        "H4": lambda c: [line_hint(c, "flame", seconds=3.0)],
        "H5": lambda c: [danger(_find(c, "Bomb"), None, None, "bomb", size=3.0), line_hint(c, "bomb", seconds=3.0)],
        "H6": lambda c: [line_hint(c, "rocket", seconds=2.4)],
        "H7": lambda c: [line_hint(c, "cracked_balk", seconds=3.0)],
        "H8": lambda c: [line_hint(c, "bricks", seconds=3.0)],
    }


def _find(c, name):
    for o in c.objects:
        if o.get("name") == name:
            return (o["position"][0], o["position"][1])
    raise KeyError(f"{c.name}: no object {name}")


def place(chunks):
    """Adds the hints to the chunks that have them (a chunk not shipped is left out)."""
    for name, make in _hints().items():
        if name in chunks:
            chunks[name].objects += make(chunks[name])
