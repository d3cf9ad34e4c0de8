"""The levels of the splitting tubes and of the tubes a rotator turns (read by make_levels.py after
the hazard levels). Each brings its own chunk and teaches or tests one idea; the easy one first."""

import json
import math
import os

from make_levels import (Border, add_chunk, level, wall, anchor, side_walls, out_funnel, r3, HALF,
                         EDGE_ANCHOR, SIDE_X)
from fields_levels import tube, guide, tap

LEFT, RIGHT = SIDE_X["Left"], SIDE_X["Right"]


def _rotator_button():
    """The round button with its arrow that a rotator balk carries, as a child object of its own:
    put under a tube, a tap on it turns the tube a quarter turn clockwise."""
    path = os.path.join(os.path.dirname(__file__), "..", "..", "data", "Templates", "Mechanics", "RotatorBalk.json")
    with open(path) as f:
        balk = json.load(f)
    return next(c for c in balk["children"] if c["name"] == "Rotator")


def turned_tube(name, points, button_at=2):
    """A tube through five points given as it lies once turned (top end first, chunk coordinates);
    it is placed a quarter turn counter-clockwise from there about its middle point, with a rotator
    button on point `button_at`. Returns the tube and the button's place as placed."""
    obj = tube(name, points)
    ox, oy = points[2]
    obj["rotation"] = 90.0
    bx, by = points[button_at]
    button = {**_rotator_button(), "position": [r3(bx - ox), r3(by - oy), -0.8]}
    obj["children"] = [button]
    # The button's place once the tube is turned back: a quarter turn counter-clockwise about (ox, oy).
    dx, dy = bx - ox, by - oy
    return obj, (r3(ox - dy), r3(oy + dx))


# ---------------------------------------------------------------- splitting tubes

# SP1: the first splitting tube. It takes the stream under the inlet and sends every ball out of one
# of its two branches: the right half drops into the cup, the line brings the left half to it.
add_chunk(Border("SP1", "Center", "Right", 1, side_walls() + guide(0.0) + [
    tube("Split", [(0.0, 19.0), (0.0, 17.0), (0.0, 15.0), (0.0, 13.0), (0.0, 11.0)],
         splitter=[[(-2.5, 9.5), (-6.5, 8.5)], [(2.5, 9.5), (6.5, 8.5)]]),
    anchor(-EDGE_ANCHOR, 6.2, name="AnchorA"), anchor(2.6, -0.6, name="AnchorB"),
    *out_funnel("Right"),
], [[(-EDGE_ANCHOR, 6.2), (2.6, -0.6)]],
    note="A splitting tube sends each ball out of one of its branches, half of them each way. The right half falls into the cup; the line brings the left half to it."))

# SP2: a splitting tube over the middle, the cup far below it: both halves fly wide, and each needs
# a line of its own to bring it back.
add_chunk(Border("SP2", "Center", "Center", 2, side_walls() + guide(0.0) + [
    tube("Split", [(0.0, 19.0), (0.0, 17.0), (0.0, 15.0), (0.0, 13.0), (0.0, 11.0)],
         splitter=[[(-3.0, 9.0), (-7.5, 8.0)], [(3.0, 9.0), (7.5, 8.0)]]),
    wall((-3.0, 6.0), (3.0, 6.0), 0.5, "Roof"),
    anchor(-10.8, 4.4, name="AnchorA"), anchor(-3.6, 0.2, name="AnchorB"),
    anchor(10.8, 4.4, name="AnchorC"), anchor(3.6, 0.2, name="AnchorD"),
    *out_funnel("Center"),
], [[(-10.8, 4.4), (-3.6, 0.2)], [(10.8, 4.4), (3.6, 0.2)]],
    note="Both halves of a split stream fly wide of the cup: each branch needs a line of its own."))

level("", ["SP1"])
level("", ["SP2"])

# ---------------------------------------------------------------- tubes a rotator turns

# RT1: a wall keeps the stream from the cup; the tube that can carry the balls over it lies on its
# side. A tap on its button turns it a quarter turn: its mouth comes up under the stream, and the
# line leads the balls from its far end to the cup.
_rt1, _rt1_button = turned_tube("Tube", [(LEFT, 17.5), (LEFT, 15.0), (-6.0, 12.8), (-2.5, 12.8), (1.0, 12.0)])
add_chunk(Border("RT1", "Left", "Right", 1, side_walls() + guide(LEFT) + [
    wall((-3.0, -2.0), (-3.0, 10.6), 0.5, "Divider"),
    wall((-HALF, -2.0), (-3.0, -2.0), 0.5, "Floor"),
    _rt1,
    anchor(1.4, 8.6, name="AnchorA"), anchor(8.2, 3.2, name="AnchorB"),
    *out_funnel("Right"),
], [tap(*_rt1_button), [(1.4, 8.6), (8.2, 3.2)]],
    note="Rotators turn tubes too: a tap on the tube's button turns it a quarter turn clockwise, its mouth up under the stream. It carries the balls over the wall; the line leads them to the cup."))

level("", ["RT1"])

# RT2: the tube under the inlet lies the wrong way: as placed it tips the balls to the left, off the
# roof over the cup. A tap turns it upright, its mouth under the stream, and it shoots them to the
# right, where the line brings them back under the roof to the cup.
_rt2, _rt2_button = turned_tube("Tube", [(0.0, 17.5), (0.0, 13.5), (2.0, 10.2), (5.0, 8.4), (7.6, 7.2)])
add_chunk(Border("RT2", "Center", "Center", 1, side_walls() + guide(0.0) + [
    _rt2,
    wall((3.0, 5.6), (-7.0, 4.0), 0.5, "Roof"),
    anchor(EDGE_ANCHOR, 4.4, name="AnchorA"), anchor(3.6, -0.2, name="AnchorB"),
    *out_funnel("Center"),
], [tap(*_rt2_button), [(EDGE_ANCHOR, 4.4), (3.6, -0.2)]],
    note="The tube lies the wrong way: it tips the balls off the roof. Turned by its button, it shoots them to the right, and the line brings them back to the cup."))

level("", ["RT2"])
