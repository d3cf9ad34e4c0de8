"""The levels of the mechanics (read by make_levels.py after levels_data.py): gates, rotators,
pins, button movers, obstacle movers and floor buttons. Each mechanic is met first in an easy level
of its own, then again with another one. Chunks are in the chunk's own coordinates (see
make_levels.py); a tap on a mechanic is a stroke {"tap": (x, y)}."""

import math

from make_levels import (HALF, EDGE_ANCHOR, Border, add_chunk, level, wall, anchor, side_walls, out_funnel, r3)

# ---------------------------------------------------------------- mechanic pieces


def gate(name, x, y, n, kind="Multiplier", wide=False, rotation=0.0):
    """A math gate: kind "Multiplier" (xn) or "Subtraction" (-n); 6 wide, or 10 when wide."""
    tpl = f"Templates/Mechanics/{kind}Gate" + ("Wide" if wide else "")
    comp = "ComponentMultiplier" if kind == "Multiplier" else "ComponentSubtraction"
    field = "multiplier" if kind == "Multiplier" else "value"
    obj = {"template": tpl, "name": name, "position": [r3(x), r3(y), 0], "overrides": {".": {comp: {field: n}}}}
    if rotation:
        obj["rotation"] = r3(rotation)
    return obj


def rotator(name, x, y, length, angle, kind="Infinity", side="Right"):
    """A balk `length` long at `angle` degrees, turned a quarter turn per tap on its button."""
    return {"template": "Templates/Mechanics/RotatorBalk", "name": name, "position": [r3(x), r3(y), 0],
            "rotation": r3(angle),
            "overrides": {"Bar": {"scale": [r3(length), 0.7, 1.6]},
                          "Rotator": {"MechanicsRotator": {"currentType": kind, "currentSide": side}}}}


def pin(name, x, y, length, head="Right", shift=None, rotation=0.0):
    """A pin `length` long centred at (x, y); a tap on its head (at the `head` end) slides it out
    towards the head by `shift` (its length and a bit by default)."""
    left = head == "Left"
    tpl = "Templates/Mechanics/InteractPinLeft" if left else "Templates/Mechanics/InteractPin"
    hx = (-1 if left else 1) * (length / 2 + 0.5)
    obj = {"template": tpl, "name": name, "position": [r3(x), r3(y), 0],
           "overrides": {"Pin/Rod": {"scale": [r3(length), 0.36, 1.0]}, "Pin/Head": {"position": [r3(hx), 0, -0.6]},
                         ".": {"InteractPin": {"deltaShift": r3(shift if shift is not None else length + 1.5)}}}}
    if rotation:
        obj["rotation"] = r3(rotation)
    return obj


def pin_head(x, y, length, head="Right"):
    """Where to tap a pin made by pin()."""
    return (x + (-1 if head == "Left" else 1) * (length / 2 + 0.5), y)


def button_mover(name, x, y, path, button, speed=7.0, block=3.0):
    """A block carried along `path` (points relative to (x, y)) on a tap of its button at
    `button` (relative too)."""
    return {"template": "Templates/Mechanics/ObstacleMoverByButton", "name": name, "position": [r3(x), r3(y), 0],
            "overrides": {".": {"CurvePath": {"points": [[r3(a), r3(b)] for a, b in path]},
                                "ObstacleMoverByButton": {"speed": speed}},
                          "Button": {"position": [r3(button[0]), r3(button[1]), -0.8]},
                          "Block": {"scale": [r3(block), 0.6, 1.4]},
                          "DrivenObject": {"BoxCollider2D": {"size": [r3(block + 0.3), 0.9]}}}}


def patrol(name, x, y, path, speed=3.0, block=3.0):
    """A block running to and fro along `path` (relative to (x, y)) while its chunk's balls fall."""
    return {"template": "Templates/Mechanics/ObstacleMover", "name": name, "position": [r3(x), r3(y), 0],
            "overrides": {".": {"CurvePath": {"points": [[r3(a), r3(b)] for a, b in path]},
                                "ObstacleMover": {"speed": speed}},
                          "Block": {"scale": [r3(block), 0.6, 1.4]},
                          "DrivenObject": {"BoxCollider2D": {"size": [r3(block + 0.3), 0.9]}}}}


def floor_button(name, x, y, bars, rotation=0.0):
    obj = {"template": "Templates/Mechanics/PhysicButton", "name": name, "position": [r3(x), r3(y), 0],
           "overrides": {".": {"PhysicButton": {"physicButtonDownTriggers": ["../" + b for b in bars]}}}}
    if rotation:
        obj["rotation"] = r3(rotation)
    return obj


def drop_bar(name, x, y, length, rotation=0.0):
    """A red bar centred at (x, y), hinged at its left end, held at its right end until its button
    is pressed."""
    half = length / 2 - 0.1
    obj = {"template": "Templates/Mechanics/DropBar", "name": name, "position": [r3(x), r3(y), 0],
           "overrides": {"Bar": {"scale": [r3(length), 0.6, 1.4]}, "Holder": {"position": [r3(half), 0, -0.4]},
                         "Hinge": {"position": [r3(-half), 0, -0.4]}}}
    if rotation:
        obj["rotation"] = r3(rotation)
    return obj


def edge(a, b):
    """The wall from `a` to `b`, its end `a` moved along it onto the side wall's face when past it."""
    if abs(a[0]) <= HALF:
        return a, b
    x = HALF if a[0] > 0 else -HALF
    return (x, a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0])), b


def tap(x, y):
    return {"tap": (x, y)}


# ---------------------------------------------------------------- the chunks

# G1: the first gate. The slope sends the balls off to the left, past the cup; the line between
# the anchors brings them back, and they fall through the x2 gate on the way to the cup. The
# chunk asks for half as many balls again as came in, so the gate is needed.
add_chunk(Border("G1", "Center", "Center", 1, side_walls() + [
    wall((4.5, 17.5), (-6.0, 12.02), 0.5, "Slope"),  # 6 short of the wall: a crowd jams a narrower pocket
    wall((4.5, 17.5), (4.5, 22.0), 0.5, "Back"),
    anchor(-EDGE_ANCHOR, 9.0, name="AnchorA"), anchor(-2.4, 2.6, name="AnchorB"),
    gate("Gate", 0.0, 0.4, 2),
    wall((5.0, -2.6), (5.0, 8.0), 0.5, "Backboard"),
    *out_funnel("Center"),
], [[(-EDGE_ANCHOR, 9.0), (-2.4, 2.6)]], multiplier=1.5,
    note="Gates: the green x2 gate doubles every ball that falls through it. The line between the anchors leads the balls through it; the chunk needs more balls than came in."))

# G1 and R1 are played among the first levels, which teach (levels_data.py).

# S1: the first red gate. The slope throws the balls off to the right, where they would fall
# through a -60 gate on their way to the cup; a line between the anchors carries them over it.
add_chunk(Border("S1", "Center", "Center", 1, side_walls() + [
    wall((-4.5, 17.5), (6.0, 12.02), 0.5, "Slope"),  # 6 short of the wall: a crowd jams a narrower pocket
    wall((-4.5, 17.5), (-4.5, 22.0), 0.5, "Back"),
    gate("Gate", 8.9, 4.6, 60, kind="Subtraction"),
    wall(*edge((13.6, 1.6), (4.2, -1.6)), 0.5, "Lower"),
    anchor(EDGE_ANCHOR, 9.6, name="AnchorA"), anchor(2.4, 3.2, name="AnchorB"),
    wall((-5.0, -2.6), (-5.0, 8.0), 0.5, "Backboard"),
    *out_funnel("Center"),
], [[(EDGE_ANCHOR, 9.6), (2.4, 3.2)]],
    note="Red gates take balls away: the -60 gate under the slope's end would leave too few. The line carries the balls over it to the cup."))

# R1: the first rotator. The yellow balk under the inlet tips the balls to the left, where
# nothing catches them; a tap turns it a quarter turn and they run right, onto the line to the cup.
add_chunk(Border("R1", "Center", "Right", 1, side_walls() + [
    rotator("Turner", 0.0, 15.0, 8.0, 45.0),
    wall((-3.9, 17.4), (-3.9, 23.5), 0.5, "GuardL"),
    wall((6.8, 14.0), (6.8, 22.0), 0.5, "GuardR"),
    wall((7.4, 1.8), (-4.0, -1.6), 0.5, "Spill"),
    anchor(3.4, 9.2, name="AnchorA"), anchor(8.6, 6.29, name="AnchorB"),
    *out_funnel("Right"),
], [tap(0.0, 15.0), [(3.4, 9.2), (8.6, 6.29)]],
    note="Rotators: a tap on the yellow balk's button turns it a quarter turn the way its arrow shows. Turned, it sends the balls right, onto the line to the cup."))

# P1: the first pin. The funnel under the inlet is closed by a pin; a tap on its orange head
# pulls it out, and the line brings the balls back from the right to the cup on the left.
add_chunk(Border("P1", "Center", "Left", 1, side_walls() + [
    wall((-7.0, 21.5), (-2.7, 17.0), 0.5, "FunnelTopL"),
    wall((7.0, 21.5), (2.7, 17.0), 0.5, "FunnelTopR"),
    pin("Pin", 0.0, 16.6, 6.6),
    anchor(4.6, 10.2, name="AnchorA"), anchor(-5.0, 3.0, name="AnchorB"),
    wall((6.2, 8.5), (6.2, 15.5), 0.5, "Back"),
    *out_funnel("Left"),
], [tap(*pin_head(0.0, 16.6, 6.6)), [(4.6, 10.2), (-5.0, 3.0)]],
    note="Pins: the pin under the funnel holds the balls up; a tap on its orange head pulls it out. The line then leads the balls to the cup."))

level("", ["S1"])
level("", ["P1"])


def placed(origin, degrees, local):
    """Where a point given in a turned object's own coordinates lies in the chunk."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return (origin[0] + local[0] * c - local[1] * s, origin[1] + local[0] * s + local[1] * c)


def on_line(a, b, x):
    return a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0])


# M1: the first button mover. The slide has a gap; a tap on the teal button runs the violet block
# up into it. The line between the anchors catches the balls at the slide's end and leads them to
# the cup; whatever falls through the gap lands on the spill and is thrown away.
M0, M1_ = edge((-13.6, 22.5), (6.0, 10.2))
LM = lambda x: on_line(M0, M1_, x)
SLIDE_DEG = math.degrees(math.atan2(M1_[1] - M0[1], M1_[0] - M0[0]))
add_chunk(Border("M1", "Left", "Right", 1, side_walls() + [
    wall(M0, (-3.4, LM(-3.4)), 0.5, "SlideA"),
    wall((1.4, LM(1.4)), M1_, 0.5, "SlideB"),
    {**button_mover("Bridge", -1.0, LM(-1.0), [(-6.2, -1.8), (0.0, 0.0)], (1.5, -5.2), block=4.9),
     "rotation": r3(SLIDE_DEG)},
    wall((9.0, 4.0), (-9.0, -1.0), 0.5, "Spill"),
    anchor(4.8, 8.9, name="AnchorA"), anchor(8.6, 6.84, name="AnchorB"),
    *out_funnel("Right"),
], [tap(*placed((-1.0, LM(-1.0)), SLIDE_DEG, (1.5, -5.2))), [(4.8, 8.9), (8.6, 6.84)]],
    note="Button movers: a tap on the teal button runs the violet block along its dotted path, here up into the gap of the slide. The line then leads the balls from the slide's end to the cup."))

# PB1: the first floor button. The slope drops the balls to the right of the tray; the line brings
# them into it, they roll down its red doors onto the red button, and the doors open to the cup.
add_chunk(Border("PB1", "Right", "Left", 1, side_walls() + [
    wall(*edge((13.6, 19.0), (6.6, 15.0)), 0.5, "Slope"),
    wall((HALF, 19.0), (HALF, 23.0), 0.5, "Back"),
    anchor(7.4, 12.6, name="AnchorA"), anchor(-2.6, 7.6, name="AnchorB"),
    # The tray's walls stand on its doors' hinges, clear of the doors themselves.
    wall((-11.55, 3.1), (-11.55, 13.0), 0.5, "TrayL"),
    wall((-1.25, 3.1), (-1.25, 6.4), 0.5, "TrayR"),
    drop_bar("DoorL", -9.85, 1.9, 3.4, -17.0),
    drop_bar("DoorR", -2.95, 1.9, 3.4, 197.0),
    floor_button("Button", -6.4, 0.95, ["DoorL", "DoorR"]),
    # Under the tray: a funnel as wide as the tray, down to the cup.
    wall(*edge((-13.6, -3.0), (-12.05, -7.0)), 0.5, "FunnelL"),
    wall((-0.6, -1.2), (-6.95, -7.0), 0.5, "FunnelR"),
], [[(7.4, 12.6), (-2.6, 7.6)]],
    note="Floor buttons: the first ball on the red button opens the red doors of the tray. The line brings the balls into the tray; they roll to the button and fall through to the cup."))

# O1: the first patrolling block. It runs to and fro under the stream while the balls fall and
# throws them off; a line between the anchors across its way keeps it on the far side.
add_chunk(Border("O1", "Right", "Center", 1, side_walls() + [
    wall(*edge((13.6, 17.5), (3.2, 12.0)), 0.5, "Slope"),
    wall((HALF, 17.5), (HALF, 23.0), 0.5, "Back"),
    patrol("Patrol", 0.0, 2.2, [(9.0, 0.0), (-9.0, 0.0)], speed=5.0, block=5.0),
    anchor(5.2, 0.0, name="AnchorA"), anchor(5.2, 4.6, name="AnchorB"),
    wall((-4.6, 5.0), (-4.6, 16.0), 0.5, "Backboard"),
    *out_funnel("Center", spread=5.2),
], [[(5.2, 4.6), (5.2, 0.0)]],
    note="Patrolling blocks run to and fro while the balls fall. A line between two anchors across a block's way turns it back: this one keeps it away from the stream."))

level("", ["M1"])
level("", ["PB1"])
level("", ["O1"])

# RG: a rotator chooses the gate. As placed, the balk tips the balls right, through the red -40;
# turned, it sends them left, through the green x2, and the line leads them on to the cup.
add_chunk(Border("RG", "Center", "Center", 1, side_walls() + [
    rotator("Turner", 0.0, 15.5, 8.0, -45.0),
    wall((-3.9, 18.0), (-3.9, 23.5), 0.5, "GuardL"),
    wall((3.9, 18.0), (3.9, 23.5), 0.5, "GuardR"),
    gate("Double", -7.6, 7.6, 2),
    gate("Minus", 7.6, 7.6, 40, kind="Subtraction"),
    wall(*edge((13.6, 4.8), (4.6, 0.6)), 0.5, "RampR"),
    anchor(-EDGE_ANCHOR, 5.2, name="AnchorA"), anchor(-3.8, 1.0, name="AnchorB"),
    *out_funnel("Center"),
], [tap(0.0, 15.5), [(-EDGE_ANCHOR, 5.2), (-3.8, 1.0)]], multiplier=1.3,
    note="A rotator picks the gate: the balk as placed sends the balls through the red -40; turned, through the green x2. The chunk asks for more balls than came in."))

# PS: two pins, two ways. The balls land in a tray floored by two pins that slope to its middle.
# The right pin opens the way through a red -50 gate; the left one the way over the ledge, where
# the line takes the balls to the cup.
add_chunk(Border("PS", "Center", "Center", 1, side_walls() + [
    wall((-7.0, 16.6), (-7.0, 23.5), 0.5, "TrayL"),
    wall((7.0, 16.6), (7.0, 23.5), 0.5, "TrayR"),
    pin("PinL", -3.45, 15.95, 6.8, head="Left", rotation=-20.0),
    pin("PinR", 3.45, 15.95, 6.8, head="Right", rotation=20.0),
    wall((0.6, 12.8), (-5.4, 9.4), 0.5, "Ledge"),
    wall((-11.0, 5.6), (-11.0, 14.0), 0.5, "Backstop"),  # 5.6 from the ledge: a crowd jams a narrower pocket
    gate("Minus", 4.2, 10.6, 50, kind="Subtraction"),
    anchor(-9.4, 6.2, name="AnchorA"), anchor(-2.6, 0.4, name="AnchorB"),
    *out_funnel("Center", spread=5.0),
], [tap(*placed((-3.45, 15.95), -20.0, (-3.9, 0.0))), [(-9.4, 6.2), (-2.6, 0.4)]],
    note="Two pins, two ways: the balls lie on two pins; the right pin lets them through the red -50, the left one onto the ledge, where a line between the anchors brings them to the cup."))

# MM: a button mover carries a gate. The slope throws the balls off to the right; a tap on the teal
# button slides the x2 gate under them, and the line leads what comes out of it to the cup. The
# chunk asks for more balls than came in.
add_chunk(Border("MM", "Center", "Center", 1, side_walls() + [
    wall((-4.5, 17.5), (7.0, 11.5), 0.5, "Slope"),
    wall((-4.5, 17.5), (-4.5, 22.0), 0.5, "Back"),
    gate("Double", -2.2, 6.6, 2),
    {**button_mover("Carrier", 8.6, 6.6, [(-10.8, 0.0), (0.0, 0.0)], (-8.2, 4.6), speed=9.0, block=6.0),
     "overrides": {**button_mover("Carrier", 0, 0, [(-10.8, 0.0), (0.0, 0.0)], (-8.2, 4.6), speed=9.0,
                                  block=6.0)["overrides"],
                   ".": {"CurvePath": {"points": [[-10.8, 0.0], [0.0, 0.0]]},
                         "ObstacleMoverByButton": {"speed": 9.0, "movableObstacle": "../Double"}},
                   "Block": {"active": False}}},
    anchor(11.4, 3.4, name="AnchorA"), anchor(2.6, -0.6, name="AnchorB"),
    wall((-4.6, -2.6), (-4.6, 4.0), 0.5, "Backboard"),
    *out_funnel("Center"),
], [tap(8.6 - 8.2, 6.6 + 4.6), [(11.4, 3.4), (2.6, -0.6)]], multiplier=1.4,
    note="A button mover can carry a mechanic: a tap on the teal button slides the x2 gate under the balls thrown off the slope; the line leads them on to the cup. The chunk asks for more balls than came in."))

# RR: two rotators, one of each kind. The upper one tips the balls left, where nothing catches
# them; turned once (clockwise, as its arrow shows) it sends them right, onto the lower one, a
# Reverse rotator whose arrow shows it turns the other way; turned, it sends them on to the exit.
add_chunk(Border("RR", "Center", "Right", 1, side_walls() + [
    rotator("TurnerA", 0.0, 16.0, 7.0, 45.0),
    wall((-3.6, 18.6), (-3.6, 23.5), 0.5, "GuardL"),
    rotator("TurnerB", 5.8, 8.6, 7.6, 45.0, kind="Reverse", side="Right"),
    wall((3.0, 4.3), (-2.0, 2.6), 0.5, "Pit"),
    wall((12.2, 6.0), (12.2, 19.0), 0.5, "Stop"),
    anchor(-EDGE_ANCHOR, 4.0, name="AnchorA"), anchor(-8.4, 2.0, name="AnchorB"),
    *out_funnel("Right"),
], [tap(0.0, 16.0), tap(5.8, 8.6), [(-EDGE_ANCHOR, 4.0), (-8.4, 2.0)]],
    note="Two rotators: the upper one turns clockwise, as its arrow shows; the lower one is a Reverse rotator, and its arrow shows it turns the other way. Both turned, the balls reach the exit."))

# P2: a pin shelf. The balls roll onto a shelf held by a pin; pulled, they drop onto the line,
# which leads them to the cup; without the line they land on the pit slope and are lost.
add_chunk(Border("P2", "Right", "Left", 1, side_walls() + [
    wall(*edge((13.6, 19.5), (5.0, 15.0)), 0.5, "Slope"),
    wall((HALF, 19.5), (HALF, 23.0), 0.5, "Back"),
    pin("Pin", 1.8, 14.0, 5.4, head="Left"),
    wall((-2.0, 14.5), (-2.0, 18.0), 0.5, "Stop"),
    wall(*reversed(edge((13.6, 5.0), (6.0, 8.0))), 0.5, "Pit"),
    anchor(4.6, 9.6, name="AnchorA"), anchor(-7.4, 4.6, name="AnchorB"),
    *out_funnel("Left"),
], [tap(*pin_head(1.8, 14.0, 5.4, "Left")), [(4.6, 9.6), (-7.4, 4.6)]],
    note="A pin holds the balls on the shelf; pulled, they drop onto the line, which leads them to the cup."))

# PO: a floor button and a patrolling block. The tray's doors open when the first ball presses
# its button; below, a block patrols the cup's mouth unless a line keeps it to the side.
add_chunk(Border("PO", "Center", "Center", 1, side_walls() + [
    wall((-5.3, 9.1), (-5.3, 21.5), 0.5, "TrayL"),
    wall((5.3, 9.1), (5.3, 21.5), 0.5, "TrayR"),
    drop_bar("DoorL", -3.4, 7.9, 3.6, -17.0),
    drop_bar("DoorR", 3.4, 7.9, 3.6, 197.0),
    floor_button("Button", 0.0, 6.95, ["DoorL", "DoorR"]),
    patrol("Patrol", 0.0, 1.6, [(-9.0, 0.0), (9.0, 0.0)], speed=5.0, block=5.0),
    anchor(-5.4, -0.6, name="AnchorA"), anchor(-5.4, 4.0, name="AnchorB"),
    *out_funnel("Center", spread=5.6),
], [[(-5.4, 4.0), (-5.4, -0.6)]],
    note="The first ball on the red button opens the tray's red doors; under them a block patrols the cup's mouth, unless a line between the anchors keeps it to the side."))

level("", ["RG"])
level("", ["PS"])
level("", ["MM"])
level("", ["RR", "P2"])
level("", ["PO"])
