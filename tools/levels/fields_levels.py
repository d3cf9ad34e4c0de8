"""The levels of the tubes, teleports and force fields (read by make_levels.py after
mechanics_levels.py). Each mechanic is met first in an easy level of its own, then again with
another one. Chunks are in the chunk's own coordinates (see make_levels.py); a tap on a mechanic is a
stroke {"tap": (x, y)}."""

import math

from make_levels import (Border, add_chunk, level, wall, anchor, side_walls, out_funnel, r3,
                         EDGE_ANCHOR, HALF, SIDE_X)
from mechanics_levels import edge

# ---------------------------------------------------------------- mechanic pieces

T = "Templates/Mechanics/"
LEFT = SIDE_X["Left"]


def placed(tpl, name, x, y, rotation=0.0, overrides=None):
    obj = {"template": T + tpl, "name": name, "position": [r3(x), r3(y), 0]}
    if rotation:
        obj["rotation"] = r3(rotation)
    if overrides:
        obj["overrides"] = overrides
    return obj


def _unit(dx, dy):
    n = math.hypot(dx, dy)
    return (dx / n, dy / n)


def _up_angle(dx, dy):
    """The z rotation that turns the local up axis to (dx, dy)."""
    return math.degrees(math.atan2(dy, dx)) - 90.0


def tube(name, points, mouth=4.6, splitter=None):
    """A tube through five points (chunk coordinates, top end first); `mouth`: the openings' width.
    A splitter gets `splitter` = two branches of two points each (after the last point)."""
    assert len(points) == 5
    ox, oy = points[2]
    loc = [(x - ox, y - oy) for x, y in points]
    ends = {"Top": (loc[0], _unit(loc[0][0] - loc[1][0], loc[0][1] - loc[1][1])),
            "Bottom": (loc[-1], _unit(loc[-1][0] - loc[-2][0], loc[-1][1] - loc[-2][1]))}
    ov = {}
    for i, p in enumerate(loc):
        ov[f"Path/P{i}"] = {"position": [r3(p[0]), r3(p[1]), 0]}
    ov["Path/P0"]["rotation"] = [0, 0, r3(_up_angle(*ends["Top"][1]))]
    ov["Path/P4"]["rotation"] = [0, 0, r3(_up_angle(*ends["Bottom"][1]))]
    # The solid body stops 2.5 short of each end, so a ball leaving an end is clear of it.
    (t0, tu), (b0, bu) = ends["Top"], ends["Bottom"]
    body = [(t0[0] - tu[0] * 2.5, t0[1] - tu[1] * 2.5)] + loc[1:-1] + [(b0[0] - bu[0] * 2.5, b0[1] - bu[1] * 2.5)]
    ov["Body"] = {"EdgeCollider2D": {"points": [[r3(x), r3(y)] for x, y in body]}}
    ov["Glass"] = {"LineRenderer": {"positions": [[r3(x), r3(y), 0] for x, y in loc]}}
    for side, s in (("RimL", -1), ("RimR", 1)):
        rim = []
        for i, (x, y) in enumerate(loc):
            a = loc[max(i - 1, 0)]
            b = loc[min(i + 1, 4)]
            tx, ty = _unit(b[0] - a[0], b[1] - a[1])
            rim.append([r3(x + s * ty * 2.1), r3(y - s * tx * 2.1), 0])
        ov[side] = {"LineRenderer": {"positions": rim}}
    h = mouth / 2
    for end, (p, u) in ends.items():
        ang = r3(_up_angle(*u))
        ov[end] = {"position": [r3(p[0]), r3(p[1]), 0], "rotation": [0, 0, ang],
                   "PolygonCollider2D": {"points": [[-h, 0], [0, 0], [h, 0], [h, 2.5], [0, 2.5], [-h, 2.5]]}}
        ov[end + "/Mouth"] = {"scale": [r3(mouth + 0.2), 0.35, 1.0]}
        ov[end + "Connector"] = {"position": [r3(p[0] + u[0] * 0.2), r3(p[1] + u[1] * 0.2), 0], "rotation": [0, 0, ang]}
    if splitter:
        for side, pts in zip(("L", "R"), splitter):
            for i, (x, y) in enumerate(pts):
                ov[f"Branches/{side}{i}"] = {"position": [r3(x - ox), r3(y - oy), 0]}
    return placed("TubeSplitter" if splitter else "Tube", name, ox, oy, 0.0, ov)


def teleport(name, x, y, exit_at, exit_degrees=0.0, force=4.0):
    """A teleport at (x, y); balls come out at `exit_at` (chunk coordinates), shot along the exit's
    arrow (down when `exit_degrees` is 0, turned counter-clockwise by it)."""
    return placed("Teleport", name, x, y, 0.0, {
        "Exit": {"position": [r3(exit_at[0] - x), r3(exit_at[1] - y), 0], "rotation": [0, 0, r3(exit_degrees)]},
        ".": {"Teleport": {"ShootForce": force}}})


def fan(name, x, y, degrees=0.0, height=10.0, force=10.0):
    """A fan whose foot lies at (x, y), blowing along its up axis turned by `degrees`."""
    return placed("Fan", name, x, y, degrees, {
        ".": {"Fan": {"force": force}},
        "Design": {"BoxCollider2D": {"size": [8.6, r3(height)], "offset": [0, r3(height / 2 - 0.6)]}}})


def magnet(name, x, y, radius=5.0, pulling=True, force=60.0):
    return placed("Magnet", name, x, y, 0.0, {
        ".": {"Magnet": {"isMagnetic": pulling, "force": force}, "CircleCollider2D": {"radius": r3(radius)}},
        "Field": {"scale": [r3(radius), r3(radius), 1]}})


def beam(name, x, y, length, degrees=0.0, to_left=True, force=10.0, button=(0.0, -2.6)):
    return placed("MagnetBalk", name, x, y, degrees, {
        ".": {"MagnetBalk": {"isMagnetic": to_left, "force": force}, "BoxCollider2D": {"size": [r3(length), 3.0]}},
        "Beam": {"scale": [r3(length), 3.0, 0.2]},
        **{f"Magnet/Chevron{i}": {"position": [r3(-length / 2 + length * (i + 0.5) / 4), 0, 0]} for i in range(4)},
        "Button": {"position": [r3(button[0]), r3(button[1]), -0.8]}})


def accelerator(name, x, y, length, degrees=0.0, to_left=False, force=20.0):
    return placed("Accelerator", name, x, y, degrees, {
        ".": {"Accelerator": {"isClockwise": to_left, "force": force}, "BoxCollider2D": {"size": [r3(length), 0.6]}},
        "Strip": {"scale": [r3(length), 0.6, 1.2]}})


def bumper(name, x, y, degrees=0.0, force=15.0):
    return placed("Bumper", name, x, y, degrees, {".": {"Bumper": {"force": force}}})


def suction(name, x, y, radius=4.0, force=4.0):
    return placed("SuctionZone", name, x, y, 0.0, {
        ".": {"SuctionZone": {"suctionForce": force}, "CircleCollider2D": {"radius": r3(radius)}},
        "Look": {"scale": [r3(radius), r3(radius), 1]}})


def bubbles(name, x, y, w, h):
    return placed("BubbleZone", name, x, y, 0.0, {
        ".": {"BoxCollider2D": {"size": [r3(w), r3(h)]}}, "Look": {"scale": [r3(w), r3(h), 1]},
        "Rising": {"position": [0, r3(-h / 2), 0.8]}})


def popper(name, x, y, degrees=0.0):
    return placed("BubblePopper", name, x, y, degrees)


def black_hole(name, x, y, radius=3.0):
    return placed("BlackHole", name, x, y, 0.0, {
        ".": {"CircleCollider2D": {"radius": r3(radius)}}, "Look": {"scale": [r3(radius), r3(radius), 1]}})


def tap(x, y):
    return {"tap": (x, y)}


def guide(x, top=24.0, half_top=4.6, half_bottom=2.4, bottom=20.8, name="Guide"):
    """Two short walls under an inlet that narrow the stream onto x."""
    return [wall((x - half_top, top), (x - half_bottom, bottom), 0.5, name + "L"),
            wall((x + half_top, top), (x + half_bottom, bottom), 0.5, name + "R")]


# ---------------------------------------------------------------- the chunks

# TU1: the first tube. The balls fall into its mouth under the inlet and ride it down and out to
# the left, far from the cup; the line between the anchors brings them back to it.
add_chunk(Border("TU1", "Center", "Center", 1, side_walls() + guide(0.0) + [
    tube("Tube", [(0.0, 17.5), (0.0, 13.5), (-2.0, 10.2), (-5.0, 8.4), (-7.6, 7.2)]),
    anchor(-11.6, 3.4, name="AnchorA"), anchor(-3.4, -0.8, name="AnchorB"),
    *out_funnel("Center"),
], [[(-11.6, 3.4), (-3.4, -0.8)]],
    note="Tubes: a ball falling into the blue mouth rides the tube and is shot out of its far end. The line between the anchors brings the balls from the tube's end to the cup."))

level("", ["TU1"])

# TP1: the first teleport. The balls roll into the cyan ring under the inlet and come out of the
# orange one in the middle, shot to the right, over nothing; the line leads them to the cup.
add_chunk(Border("TP1", "Left", "Right", 1, side_walls() + [
    wall((LEFT - 3.1, 21.0), (LEFT, 17.4), 0.5, "VL"), wall((LEFT + 3.1, 21.0), (LEFT, 17.4), 0.5, "VR"),
    teleport("Teleport", LEFT, 18.4, (-2.0, 12.0), exit_degrees=90.0),
    anchor(-4.0, 8.2, name="AnchorA"), anchor(7.6, 2.4, name="AnchorB"),
    *out_funnel("Right"),
], [[(-4.0, 8.2), (7.6, 2.4)]],
    note="Teleports: a ball in the cyan ring comes out of the orange one, shot the way its arrow shows. The line leads the balls from there to the cup."))

# F1: the first fan. Its air blows across the balls' way and throws them to the left, past the
# cup; a line between the anchors held across the air stops it there, and the balls fall straight.
add_chunk(Border("F1", "Center", "Center", 1, side_walls() + guide(0.0) + [
    fan("Fan", 11.4, 10.0, degrees=90.0, height=17.0),
    anchor(4.4, 15.4, name="AnchorA"), anchor(4.4, 4.6, name="AnchorB"),
    *out_funnel("Center"),
], [[(4.4, 15.4), (4.4, 4.6)]],
    note="Fans blow the balls in their air. A line held across the air ends it there: here it keeps the fan from blowing the balls away from the cup."))

# MG1: the first magnet. As placed it pulls the balls in and holds them; a tap turns it blue, and
# it pushes them to the right, onto the line to the cup.
add_chunk(Border("MG1", "Center", "Right", 1, side_walls() + guide(0.0) + [
    magnet("Magnet", -5.6, 12.4, radius=5.8),
    anchor(-1.4, 8.2, name="AnchorA"), anchor(7.8, 3.2, name="AnchorB"),
    *out_funnel("Right"),
], [tap(-5.6, 12.4), [(-1.4, 8.2), (7.8, 3.2)]],
    note="Magnets: red pulls the balls in its circle to its centre, blue pushes them out; a tap on the magnet flips it. Blue, it throws the balls towards the cup."))

level("", ["TP1"])
level("", ["F1"])
level("", ["MG1"])

# BM1: the first magnetic beam. Balls falling into it stop and drift along it, the way its
# chevrons point: to the left wall as placed; a tap on its button sends them right, onto the line.
add_chunk(Border("BM1", "Left", "Right", 1, side_walls() + [
    beam("Beam", -1.0, 15.0, 24.0, to_left=True, force=28.0, button=(-3.0, -2.8)),
    anchor(-10.2, 11.4, name="AnchorA"), anchor(8.4, 5.2, name="AnchorB"),
    *out_funnel("Right"),
], [tap(-4.0, 12.2), [(-10.2, 11.4), (8.4, 5.2)]],
    note="Magnetic beams: a ball falling into the beam stops dead, then drifts along it the way its chevrons point. A tap on its button (before the balls fall) flips the way."))

def back_and_strip():
    """Under the right inlet: an accelerator throwing the balls to the left, and a wall behind it
    that keeps the crowd landing on it off the side wall (it stands clear of the screen's edge)."""
    return [wall((HALF - 0.25, 23.6), (HALF - 0.25, 16.6), 0.5, "Back"),
            accelerator("Strip", 7.7, 16.0, 8.0, degrees=186.0)]


# AC1: the first accelerator. The orange strip under the inlet throws the balls far to the left;
# the line between the anchors catches them and brings them back to the cup.
add_chunk(Border("AC1", "Right", "Center", 1, side_walls() + [
    *back_and_strip(),
    anchor(-EDGE_ANCHOR, 7.0, name="AnchorA"), anchor(-3.6, 2.6, name="AnchorB"),
    *out_funnel("Center"),
], [[(-EDGE_ANCHOR, 7.0), (-3.6, 2.6)]],
    note="Accelerators drive the balls rolling on them along their chevrons: this one throws them far to the left. The line catches them and brings them back to the cup."))

# BU1: the first bumper. The pink pad under the inlet kicks the balls up and to the right; the
# line between the anchors leads them from the right wall back to the cup on the left.
add_chunk(Border("BU1", "Center", "Left", 1, side_walls() + guide(0.0) + [
    bumper("Bumper", 0.0, 12.0, degrees=-24.0, force=12.0),
    anchor(EDGE_ANCHOR, 6.0, name="AnchorA"), anchor(-3.0, 0.8, name="AnchorB"),
    *out_funnel("Left"),
], [[(EDGE_ANCHOR, 6.0), (-3.0, 0.8)]],
    note="Bumpers kick every ball hitting them away. This one throws the balls to the right; the line leads them back to the cup."))

level("", ["BM1"])
level("", ["AC1"])
level("", ["BU1"])

# BH1: the first black hole, right on the balls' way to the cup; a line over it leads them round.
add_chunk(Border("BH1", "Center", "Right", 1, side_walls() + guide(0.0) + [
    black_hole("Hole", -0.4, 7.0, radius=3.0),
    anchor(-4.6, 14.4, name="AnchorA"), anchor(5.0, 11.0, name="AnchorB"),
    *out_funnel("Right"),
], [[(-4.6, 14.4), (5.0, 11.0)]],
    note="Black holes swallow every ball that comes near. The line over it leads the balls past it to the cup."))

# SU1: the first suction zone. It pulls the balls falling past it into its middle and holds them
# there; the line between the anchors keeps them out of its reach on the way to the cup.
add_chunk(Border("SU1", "Center", "Right", 1, side_walls() + guide(0.0) + [
    suction("Suction", -2.0, 8.0, radius=5.0, force=24.0),
    anchor(-3.0, 16.4, name="AnchorA"), anchor(8.2, 12.0, name="AnchorB"),
    *out_funnel("Right"),
], [[(-3.0, 16.4), (8.2, 12.0)]],
    note="Suction zones pull the balls inside them to their middle and hold them. The line keeps the balls out of its reach."))

# BB1: the first bubble zone. The balls roll into the light-blue water and float up in bubbles,
# through the balls still coming; the line between the anchors leads the bubbles to the popper over
# the cup, where they pop and the balls fall in.
add_chunk(Border("BB1", "Left", "Right", 1, side_walls() + [
    wall(*edge((-13.6, 8.0), (-4.6, 2.6)), 0.5, "Slope"),
    wall((-4.8, -1.2), (3.0, -1.2), 0.5, "Floor"),
    wall((3.0, -1.2), (3.0, 3.0), 0.5, "Lip"),
    bubbles("Water", -0.9, 1.6, 7.4, 5.0),
    anchor(-4.6, 9.0, name="AnchorA"), anchor(5.0, 15.0, name="AnchorB"),
    {**popper("Popper", 8.6, 19.4), "scale": [1.5, 1, 1]},
    *out_funnel("Right"),
], [[(-4.6, 9.0), (5.0, 15.0)]],
    note="Bubble zones: a ball in the water floats up in a bubble, through other balls, until it touches a popper. The line leads the rising bubbles to the popper over the cup."))

level("", ["BH1"])
level("", ["SU1"])
level("", ["BB1"])

# ---------------------------------------------------------------- each again, with another

# TT: a tube into a teleport. The tube under the inlet shoots the balls out to the right, into the
# teleport there; they come out on the left over nothing, and the line leads them to the cup.
add_chunk(Border("TT", "Center", "Left", 1, side_walls() + guide(0.0) + [
    tube("Tube", [(0.0, 17.5), (0.0, 14.0), (2.5, 11.0), (5.5, 9.4), (8.4, 8.4)]),
    wall(*reversed(edge((13.6, 0.2), (6.4, 3.6))), 0.5, "Floor"),
    teleport("Teleport", 10.6, 2.6, (-3.0, 9.6), exit_degrees=-90.0),
    anchor(-0.6, 5.6, name="AnchorA"), anchor(-8.4, 1.6, name="AnchorB"),
    *out_funnel("Left"),
], [[(-0.6, 5.6), (-8.4, 1.6)]],
    note="A tube and a teleport: the tube shoots the balls into the teleport; they come out over nothing, and the line leads them to the cup."))

# AB: an accelerator into a magnetic beam. The strip throws the balls far to the left; the beam
# there stops each one dead and lets it drift down to the left, where the line takes it to the cup.
add_chunk(Border("AB", "Right", "Center", 1, side_walls() + [
    *back_and_strip(),
    beam("Beam", -7.6, 12.0, 11.0, to_left=True, force=8.0, button=(0.0, 2.4)),
    anchor(-EDGE_ANCHOR, 6.4, name="AnchorA"), anchor(-3.6, 2.2, name="AnchorB"),
    *out_funnel("Center"),
], [[(-EDGE_ANCHOR, 6.4), (-3.6, 2.2)]],
    note="An accelerator and a magnetic beam: the strip throws the balls; the beam stops them dead and lets them drift to the left, onto the line to the cup."))

level("", ["TT"])
level("", ["AB"])

# BS: bubbles past a suction zone. The balls rise in bubbles through the violet suction zone,
# which cannot hold a ball in a bubble, along the line to the popper over the cup.
add_chunk(Border("BS", "Left", "Right", 1, side_walls() + [
    wall(*edge((-13.6, 8.0), (-4.6, 2.6)), 0.5, "Slope"),
    wall((-4.8, -1.2), (3.0, -1.2), 0.5, "Floor"),
    wall((3.0, -1.2), (3.0, 3.0), 0.5, "Lip"),
    bubbles("Water", -0.9, 1.6, 7.4, 5.0),
    suction("Suction", -0.6, 8.0, radius=2.6, force=24.0),
    anchor(-4.6, 11.0, name="AnchorA"), anchor(5.0, 16.2, name="AnchorB"),
    {**popper("Popper", 8.6, 20.4), "scale": [1.5, 1, 1]},
    *out_funnel("Right"),
], [[(-4.6, 11.0), (5.0, 16.2)]],
    note="A ball in a bubble passes a suction zone: the bubbles rise through it and along the line to the popper over the cup."))

# FH: a fan blows the balls over a black hole. They fall from the right inlet towards the hole;
# the fan's air throws them to the left, and the line leads them from there to the cup.
add_chunk(Border("FH", "Right", "Center", 1, side_walls() + [
    black_hole("Hole", 9.4, 4.0, radius=3.0),
    fan("Fan", 11.4, 15.0, degrees=90.0, height=15.0, force=17.0),
    anchor(-EDGE_ANCHOR, 8.0, name="AnchorA"), anchor(-3.6, 3.4, name="AnchorB"),
    *out_funnel("Center"),
], [[(-EDGE_ANCHOR, 8.0), (-3.6, 3.4)]],
    note="A fan blows the balls over a black hole: they would fall into it; the air throws them to the left, where the line leads them to the cup."))

# MB: a bumper and a magnet. The bumper kicks the balls up to the right, into a red magnet that
# would hold them; a tap turns it blue, it throws them down, and the line takes them to the cup.
add_chunk(Border("MB", "Center", "Left", 1, side_walls() + guide(0.0) + [
    bumper("Bumper", 0.0, 11.0, degrees=-24.0, force=12.0),
    magnet("Magnet", 9.0, 14.6, radius=4.4),
    anchor(EDGE_ANCHOR, 6.0, name="AnchorA"), anchor(-3.0, 0.8, name="AnchorB"),
    *out_funnel("Left"),
], [tap(9.0, 14.6), [(EDGE_ANCHOR, 6.0), (-3.0, 0.8)]],
    note="A bumper kicks the balls into a magnet: red, it holds them; a tap turns it blue and it throws them down, onto the line to the cup."))

level("", ["BS"])
level("", ["FH"])
level("", ["MB"])
