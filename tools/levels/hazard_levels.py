"""The levels of the hazards (read by make_levels.py after the earlier levels): each brings chunks of
its own and teaches or tests one idea. The hazards' templates are data/Templates/Mechanics/ (made
by tools/mechanics/make_hazards.py).

Everything a player must see or touch stays inside the side walls' faces (x -12.0 .. 12.0, within
4 % of a 9:16 screen's width of its edges): anchors by a wall at EDGE_ANCHOR, lasers and guns
mounted on the walls' faces, not behind them. Wherever the
balls pass between a line's end and a side wall, 4 units or more are left, so that they never
wedge there."""
from make_levels import (Border, add_chunk, level, wall, anchor, no_draw, side_walls, out_funnel, r3,
                         HALF, EDGE_ANCHOR)
from mechanics_levels import edge

M = "Templates/Mechanics/"


def hz(template, name, x, y, rotation=0.0, scale=None, overrides=None, z=0.0):
    obj = {"template": M + template, "name": name, "position": [r3(x), r3(y), z]}
    if rotation:
        obj["rotation"] = r3(rotation)
    if scale is not None:
        obj["scale"] = scale
    if overrides:
        obj["overrides"] = overrides
    return obj


def still(body_type="Static"):
    return {".": {"Body2D": {"bodyType": body_type}}}


# H1: a laser beam across the whole way down; a line right in front of its lens stops the beam.
add_chunk(Border("H1", "Center", "Center", 1, side_walls() + [
    hz("Laser", "Laser", -HALF, 10.0),
    anchor(-7.6, 8.3, name="AnchorA"), anchor(-7.6, 11.7, name="AnchorB"),
    *out_funnel("Center", top=6.0, spread=14.0),
], [[(-7.6, 8.3), (-7.6, 11.7)]],
    note="A laser: its beam burns every ball that falls through it. A line drawn in front of its lens stops the beam."))


# H2: a floor of spikes under the inlet; a line between the anchors bridges it.
add_chunk(Border("H2", "Left", "Right", 1, side_walls() + [
    hz("Spikes", "SpikesFloor", -4.0, 1.4, scale=[16.8, 1, 1]),
    anchor(-EDGE_ANCHOR, 14.5, name="AnchorA"), anchor(7.4, 4.0, name="AnchorB"),
    *out_funnel("Right", top=1.0, spread=7.0),
], [[(-EDGE_ANCHOR, 14.5), (7.4, 4.0)]],
    note="Spikes pop every ball that lands on their points. A line between the anchors bridges them."))

# H3: a saw under the way down. A line to the lower anchor would touch it and be cut once the balls
# fall (dropping them onto spikes); the one to the upper anchor passes clear over it.
add_chunk(Border("H3", "Center", "Right", 1, side_walls() + [
    wall((-3.0, 16.0), (-3.0, 24.6), 0.5, "Back"),
    hz("Saw", "Saw", 5.0, 7.5),
    anchor(-3.0, 15.5, name="AnchorA"), anchor(8.4, 9.0, name="AnchorB"), anchor(8.0, 3.2, name="AnchorC"),
    hz("Spikes", "SpikesFloor", -3.1, -4.5, scale=[18.6, 1, 1]),
    *out_funnel("Right", top=1.0, spread=4.1),
], [[(-3.0, 15.5), (8.4, 9.0)]],
    note="A saw pops the balls it touches and cuts any line that touches it once the balls fall. Draw to the anchor clear of it."))

# H4: a flame right under the inlet; a line across it smothers it and carries the balls away.
add_chunk(Border("H4", "Right", "Center", 1, side_walls() + [
    hz("Flamethrower", "Flame", 9.5, -1.0),
    anchor(EDGE_ANCHOR, 6.3, name="AnchorA"), anchor(2.6, -0.2, name="AnchorB"),
    wall((-7.6, -2.2), (-7.6, 8.0), 0.5, "Backboard"),
    *out_funnel("Center", top=-2.0, spread=8.0),
], [[(EDGE_ANCHOR, 6.3), (2.6, -0.2)]],
    note="A flamethrower burns every ball that falls into its flame. A line across the flame smothers it down to the line."))

# H5: a bomb lies by the chute's foot; the first balls to spill onto it light it, and its blast meets
# the crowd on its way into the cup. A line from the chute's foot keeps them off it and shields them.
add_chunk(Border("H5", "Center", "Center", 1, side_walls() + [
    wall((-3.2, 24.6), (-3.2, 2.0), 0.5, "ChuteL"), wall((3.2, 24.6), (3.2, 2.0), 0.5, "ChuteR"),
    hz("Bomb", "Bomb", 6.0, -1.9, overrides=still()),
    anchor(3.5, 1.6, name="AnchorA"), anchor(3.7, -5.2, name="AnchorB"),
    *out_funnel("Center", top=6.0, spread=14.0),
], [[(3.5, 1.6), (3.7, -5.2)]],
    note="A bomb: a ball that touches it lights it; 1.6 s later it blasts every ball within the ring that no wall or line shields. A line between the anchors keeps the balls off it and shields them."))

# H6: a rocket gun fires across the slope the balls roll down, its dots show where; a line across
# their path catches the rockets.
add_chunk(Border("H6", "Center", "Right", 1, side_walls() + [
    wall((-HALF, 15.0), (8.0, 3.5), 0.5, "Slope"),
    hz("RocketGun", "Gun", 11.5, 13.0, rotation=90.0, overrides={".": {"RocketGun": {"cooldown": 0.5}}}),
    anchor(5.0, 15.6, name="AnchorA"), anchor(5.0, 10.6, name="AnchorB"),
    *out_funnel("Right", top=0.5, spread=6.0),
], [[(5.0, 15.6), (5.0, 10.6)]],
    note="A rocket gun fires along its dots; a rocket bursts at the first thing it meets and pops the balls near it. A line across the dots catches the rockets."))

# H7: a cracked balk carries the balls over spikes, until eight hits break it; a line laid over it
# carries them instead.
add_chunk(Border("H7", "Center", "Right", 1, side_walls() + [
    wall((-5.4, 18.0), (0.8, 14.6), 0.5, "Slide"), wall((-5.4, 18.0), (-5.4, 24.6), 0.5, "Back"),
    hz("BrokenBalk", "Balk", 4.1, 12.9, rotation=-28.0, overrides={".": {"BrokenBalk": {"maxCollisionCount": 8}}}),
    anchor(0.8, 15.6, name="AnchorA"), anchor(8.2, 11.6, name="AnchorB"),
    hz("Spikes", "SpikesFloor", 3.2, 4.0, scale=[8.0, 1, 1]),
    *out_funnel("Right", top=3.0, spread=4.6),
], [[(0.8, 15.6), (8.2, 11.6)]],
    note="A cracked balk holds until it has taken the hits written on it, then breaks. A line laid over it carries the balls instead."))

# H8: the cup lies under a roof of bricks; the slope sends the balls away, a line turns them back
# onto the bricks, which wear out under them.
add_chunk(Border("H8", "Center", "Center", 1, side_walls() + [
    wall((-4.0, 18.0), (6.0, 13.217), 0.5, "Slope"), wall((-4.0, 18.0), (-4.0, 24.6), 0.5, "Back"),
    hz("Brick", "Brick0", -2.05, -1.0, overrides={".": {"BrickElement": {"collisionCount": 10}}}),
    hz("Brick", "Brick1", 0.0, -1.0, overrides={".": {"BrickElement": {"collisionCount": 10}}}),
    hz("Brick", "Brick2", 2.05, -1.0, overrides={".": {"BrickElement": {"collisionCount": 10}}}),
    wall((-3.4, -1.6), (-3.4, 5.0), 0.5, "PostL"), wall((3.4, -1.6), (3.4, 3.0), 0.5, "PostR"),
    anchor(EDGE_ANCHOR, 9.6, name="AnchorA"), anchor(3.9, 4.6, name="AnchorB"),
    *out_funnel("Center", top=-1.2, spread=7.0),
], [[(EDGE_ANCHOR, 9.6), (3.9, 4.6)]],
    note="Bricks throw back the balls that hit them and wear out: each goes at its tenth hit. A line between the anchors sends the balls onto them."))


# H9: a laser beam low across the chunk and a flame rising through it; one bent line smothers the
# flame with its slope and stops the beam with its end.
add_chunk(Border("H9", "Left", "Right", 1, side_walls() + [
    hz("Laser", "Laser", -HALF, 2.5),
    hz("Flamethrower", "Flame", -3.0, 1.6),
    anchor(-EDGE_ANCHOR, 13.0, name="AnchorA"), anchor(5.6, 0.4, name="AnchorB"),
    *out_funnel("Right", top=0.0, spread=6.0),
], [[(-EDGE_ANCHOR, 13.0), (5.6, 4.6), (5.6, 0.4)]],
    note="A flame and a laser beam: one line can do for both. Its slope smothers the flame and its end stops the beam."))

# H10: rockets fly low across the cup's brick roof while the balls hammer it; the line goes right
# beside the roof: the rockets burst on it, and their blast does not pass it either.
add_chunk(Border("H10", "Center", "Center", 1, side_walls() + [
    hz("RocketGun", "Gun", 11.5, 2.3, rotation=90.0),
    *[hz("Brick", f"Brick{i}", -2.05 + 2.05 * i, -1.0, overrides={".": {"BrickElement": {"collisionCount": 8}}})
      for i in range(3)],
    wall((-3.4, -1.6), (-3.4, 7.5), 0.5, "PostL"), wall((3.4, -1.6), (3.4, 1.0), 0.5, "PostR"),
    wall((-3.4, 24.6), (-3.4, 7.5), 0.5, "GuideL"), wall((4.5, 24.6), (4.5, 7.2), 0.5, "GuideR"),
    anchor(4.8, 0.0, name="AnchorA"), anchor(4.8, 6.5, name="AnchorB"),
    *out_funnel("Center", top=-1.2, spread=7.0),
], [[(4.8, 0.0), (4.8, 6.5)]],
    note="A rocket bursts on the first thing it meets; a line shields whatever is behind it from the burst as well. Here it must stand right by the roof of bricks the balls wear down."))

# H11: a saw sits between the two anchors; only a line bent round it stays whole.
add_chunk(Border("H11", "Right", "Left", 1, side_walls() + [
    wall((EDGE_ANCHOR, 18.1), (EDGE_ANCHOR, 23.9), 0.5, "Back"),
    hz("Saw", "Saw", 1.0, 10.66, scale=0.8),
    anchor(EDGE_ANCHOR, 17.5, name="AnchorA"), anchor(-8.6, 5.0, name="AnchorB"),
    hz("Spikes", "SpikesFloor", 2.7, -4.5, scale=[19.0, 1, 1]),
    *out_funnel("Left", top=1.0, spread=4.1),
], [[(EDGE_ANCHOR, 17.5), (4.5, 13.6), (1.0, 13.0), (-2.5, 12.2), (-8.6, 5.0)]],
    note="The saw sits right where the straight line would go: bend the line over it, clear of its teeth."))

# H12: a bomb waits under a cracked balk; if the balls break the balk they drop onto the bomb. A
# line carries them past both.
add_chunk(Border("H12", "Left", "Right", 1, side_walls() + [
    wall(*edge((-12.4, 14.5), (-4.0, 11.0)), 0.5, "Slide"),
    hz("BrokenBalkShort", "Balk", -2.1, 10.2, rotation=-22.6, overrides={".": {"BrokenBalk": {"maxCollisionCount": 15}}}),
    wall((-0.3, 9.5), (6.0, 6.8), 0.5, "Slide2"),
    wall((-5.0, 3.0), (1.0, 3.0), 0.5, "Shelf"),
    hz("Bomb", "Bomb", -2.0, 4.15, overrides=still()),
    anchor(-4.6, 12.2, name="AnchorA"), anchor(0.4, 10.2, name="AnchorB"),
    *out_funnel("Right", top=3.0, spread=9.0),
], [[(-4.6, 12.2), (0.4, 10.2)]],
    note="Under the cracked balk waits a bomb: the balls that break through light it. A short line over the balk carries them past both."))


# The levels, after the earlier ones, in play order.
level("", ["H1"])
level("", ["H2"])
level("", ["H3"])
level("", ["H4"])
level("", ["H5"])
level("", ["H6"])
level("", ["H7"])
level("", ["H8"])
level("", ["H9"])
level("", ["H10"])
level("", ["H11"])
level("", ["H12"])
