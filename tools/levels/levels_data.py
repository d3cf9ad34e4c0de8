"""The shipped chunks and levels (read by make_levels.py)."""
import math

from make_levels import (FALLBACKS, HALF, EDGE_ANCHOR, SIDE_X, r3, Border, Lasso, add_chunk, level, wall, walls, no_draw, anchor, peg, inactive_group,
                         big_inactive, big_ball, side_walls, lasso_funnel, out_funnel)


def on_line(a, b, x):
    return a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0])


def bridge_slide(a, b, gap0, gap1, ridge_x, name):
    """A straight slide from a to b with a gap from x gap0 to gap1, and a small ridge at ridge_x that
    stops a line dropped over the gap from sliding down off it."""
    L = lambda x: on_line(a, b, x)
    lo, hi = sorted((gap0, gap1))
    first, last = (a, b) if a[0] < b[0] else (b, a)
    return [wall(first, (lo, L(lo)), 0.5, name + "A"), wall((hi, L(hi)), last, 0.5, name + "B"),
            wall((ridge_x, L(ridge_x) + 0.2), (ridge_x, L(ridge_x) + 1.1), 0.4, name + "Ridge")]


# Lines laid over a gap in a slide. The band of a line ends square, and a ball that gets up the
# slide past a line's upper end wedges for good between that end and a wall above it, unless the
# two meet. So the foot of the wall above a line's upper end (the back wall, or the step the first
# of two lines rests on) is glass at a right angle to the slide: a line may start right against
# it, and then its square end lies flat on it. A line drawn higher drops, slides down to the ridge
# that holds its lower end and may leave a gap above it. The ridge is solid (a line drawn
# down the slide stops at it) and no higher than the line, so that the balls roll on over it. The
# solutions draw the line just above the slide from the glass, a whole number of 0.6 steps long
# (a stroke's remainder under one step is not drawn, so the stroke goes a little further), and the
# ridge stands just past its end.
LINE_TOP = 1.05  # across the slide from its centre line: 0.25 of slide, then the line's 0.8
# How far short of the ridge a laid line ends: the drawing looks 1.1 steps ahead, so a ridge
# nearer than that to the last step would refuse it.
RIDGE_CLEAR = 0.08


class Slide:
    """A straight slide from `top` down to `bottom`, in its own frame: s runs down the slide from
    `top`, t across it (up); the slide's centre line is t = 0, its surface t = 0.25."""

    def __init__(self, top, bottom):
        self.top = top
        dx, dy = bottom[0] - top[0], bottom[1] - top[1]
        n = math.hypot(dx, dy)
        self.u = (dx / n, dy / n)
        self.n = (-self.u[1], self.u[0]) if self.u[0] > 0 else (self.u[1], -self.u[0])
        self.length = n

    def at(self, s, t=0.0):
        return (self.top[0] + s * self.u[0] + t * self.n[0], self.top[1] + s * self.u[1] + t * self.n[1])

    def box(self, s0, s1, t0, t1, name, glass=False):
        """A wall filling s0..s1 along the slide and t0..t1 across it."""
        cx, cy = self.at((s0 + s1) / 2, (t0 + t1) / 2)
        return {"template": "Levels/Pieces/" + ("GlassWall" if glass else "Wall"), "name": name,
                "position": [r3(cx), r3(cy), 0.5], "rotation": r3(math.degrees(math.atan2(self.u[1], self.u[0]))),
                "scale": [r3(s1 - s0), r3(t1 - t0), 2.4]}

    def wall(self, s0, s1, name):
        return self.box(s0, s1, -0.25, 0.25, name)

    def ridge(self, face_s, name):
        return self.box(face_s, face_s + 0.4, 0.25, LINE_TOP, name)

    def line(self, s0, steps):
        """The stroke of a line drawn just above the slide from s0 down, `steps` steps of 0.6 (it
        drops 0.3 and slides down to the ridge); and where it ends."""
        s1 = s0 + 0.6 * steps
        return [self.at(s0, 0.95), self.at(s1 + 0.1, 0.95)], s1


def back_wall(slide, top_y, name="Back"):
    """The wall above the top of a slide: a glass foot across the slide, higher than a ball lying
    on a line (a ball against a wall that leans over the line's end would wedge), and a plain
    wall above it."""
    foot = 2.0
    corner = slide.at(0.5, foot)
    x = corner[0] - 0.25 if slide.u[0] > 0 else corner[0] + 0.25
    return [slide.box(0.0, 0.5, 0.0, foot, name + "Foot", glass=True),
            wall((x, top_y), (x, corner[1]), 0.5, name)]


# B1: one line over a gap in a slide under the inlet; the back wall stands left of the inlet.
B1 = Slide((-4.3, on_line((-5.5, 18.5), (8.3, 10.5), -4.3)), (8.3, 10.5))
B1_LINE, b1_end = B1.line(0.5 + 0.02, 9)
add_chunk(Border("B1", "Center", "Right", 1, side_walls() + back_wall(B1, 23.5) + [
    B1.wall(0.5, 2.3, "SlideA"),
    B1.wall(4.9, B1.length, "SlideB"),
    B1.ridge(b1_end + RIDGE_CLEAR, "SlideRidge"),
    wall((6.6, on_line((-5.5, 18.5), (8.3, 10.5), 6.6) - 0.5), (6.6, -3.2), 0.5, "Divider"),
    *out_funnel("Right"),
], [B1_LINE],
    note="One line: balls fall through a gap in the slide; a line laid over it closes it (the ridge keeps it from sliding off)."))

# B2: two lines, two gaps in one long slide; whatever falls through a gap lands on a spill slope
# that throws it away from the cup. The back wall stands right of the inlet; the first line rests
# against a step across the slide (solid, with a glass face below), and the second line starts
# from the step's glass face, so that the balls roll from one line onto the next.
# The slide ends well clear of the side wall: the crowd that leaves its lower end must not jam there.
B2 = Slide((4.3, on_line((5.5, 21.0), (-9.6, 12.3), 4.3)), (-8.0, on_line((5.5, 21.0), (-9.6, 12.3), -8.0)))
B2_LINE1, b2_end1 = B2.line(0.5 + 0.02, 8)
B2_STEP = b2_end1 + RIDGE_CLEAR  # 0.2 solid, then 0.45 glass
B2_LINE2, b2_end2 = B2.line(B2_STEP + 0.65 + 0.02, 8)
add_chunk(Border("B2", "Center", "Left", 2, side_walls() + back_wall(B2, 25.5) + [
    B2.wall(0.5, 1.6, "SlideC"),
    B2.wall(4.0, B2_STEP + 1.9, "SlideB"),
    B2.box(B2_STEP, B2_STEP + 0.2, 0.25, LINE_TOP, "Step"),
    B2.box(B2_STEP + 0.2, B2_STEP + 0.65, 0.25, LINE_TOP, "StepGlass", glass=True),
    B2.wall(B2_STEP + 4.3, B2.length, "SlideA"),
    B2.ridge(b2_end2 + RIDGE_CLEAR, "Ridge"),
    wall((-8.3, 8.2), (3.0, 2.6), 0.5, "Spill"),
    *out_funnel("Left"),
], [B2_LINE1, B2_LINE2],
    note="Two lines: the slide has two gaps; a line laid over each closes it. What falls through is thrown away from the cup."))

# B3: anchors. A line between two anchors stays where it is drawn.
P0, P1 = (-4.5, 17.0), (7.2, 7.0)
add_chunk(Border("B3", "Center", "Right", 1, side_walls() + [
    wall((-5.25, 15.6), (-5.25, 22.0), 0.5, "Back"),
    anchor(*P0, name="AnchorA"), anchor(*P1, name="AnchorB"),
    *out_funnel("Right", top=1.0, spread=7.5),
], [[P0, P1]], note="Anchors: a line from anchor to anchor stays fixed; this one carries the balls to the cup."))

# B4: a line that hangs from one anchor comes to rest on a peg.
add_chunk(Border("B4", "Right", "Center", 1, side_walls() + [
    anchor(EDGE_ANCHOR, 18.0, name="Anchor"),
    wall((0.4, 11.65), (1.6, 11.65), 0.8, "Peg"),
    wall((-5.6, -2.4), (-5.6, 24.0), 0.5, "Backboard"),
    *out_funnel("Center"),
], [[(EDGE_ANCHOR, 18.0), (-1.0, 11.5)]],
    note="One anchor: a line from it hangs on a hinge; drawn over the peg it rests there as a ramp to the centre."))

# B5: no drawing under the inlet: the balls are caught lower down.
add_chunk(Border("B5", "Left", "Right", 1, side_walls() + [
    no_draw(-HALF, 7.5, -4.0, 22.5, "NoDrawUnderInlet"),
    wall((-HALF, on_line((-13.6, 6.0), (-6.2, 2.4), -HALF)), (-6.2, 2.4), 0.5, "Shelf"),
    anchor(-5.2, 1.9, name="AnchorA"), anchor(5.6, -2.6, name="AnchorB"),
    *out_funnel("Right"),
], [[(-5.2, 1.9), (5.6, -2.6)]],
    note="A red area under the inlet refuses lines; the shelf below it hands the balls to a line between the anchors."))

# B6: a glass shelf: lines may be drawn across it, so one can start at the anchor at its tip.
add_chunk(Border("B6", "Right", "Left", 1, side_walls() + [
    wall((HALF, on_line((13.6, 14.0), (3.5, 9.0), HALF)), (3.5, 9.0), 0.5, "GlassShelf", glass=True),
    anchor(3.6, 9.05, name="AnchorA"), anchor(-7.2, 2.0, name="AnchorB"),
    *out_funnel("Left"),
], [[(3.6, 9.05), (-7.2, 2.0)]],
    note="Glass can be drawn across: the line starts at the anchor on the shelf's tip and carries the balls left."))

# B7: grey balls wait in the air until an active ball touches them.
add_chunk(Border("B7", "Left", "Center", 1, side_walls() + [
    inactive_group(0.0, 8.0, 5, 4, name="Waiting"),
    wall((7.4, 21.0), (6.6, -2.7), 0.5, "Backboard"),
    wall((-6.8, -2.7), (-6.8, 7.0), 0.5, "Guard"),
    anchor(-EDGE_ANCHOR, 16.1, name="AnchorA"), anchor(-1.2, 11.0, name="AnchorB"),
    *out_funnel("Center"),
], [[(-EDGE_ANCHOR, 16.1), (-1.2, 11.0)]],
    note="Twenty grey balls wait in the air; the balls that touch them wake them, and they count for the cup too."))

# B8: a big grey ball bursts into forty balls when a ball touches it.
add_chunk(Border("B8", "Center", "Center", 1, side_walls() + [
    wall((-4.5, 19.0), (5.0, 13.5), 0.5, "Slope"),
    wall((-4.5, 19.0), (-4.5, 23.5), 0.5, "Back"),
    big_inactive(-9.6, 1.6, 40, name="BigWaiting"),
    wall((-HALF, on_line((-13.6, 9.0), (-7.4, 6.8), -HALF)), (-7.4, 6.8), 0.5, "BayRoof"),
    wall((-HALF, on_line((-13.6, 0.2), (-6.7, -3.3), -HALF)), (-6.7, -3.3), 0.5, "BayFloor"),
    anchor(EDGE_ANCHOR, 11.0, name="AnchorA"), anchor(-5.2, 3.2, name="AnchorB"),
    *out_funnel("Center"),
], [[(EDGE_ANCHOR, 11.0), (-5.2, 3.2)]],
    note="A big grey ball in a bay: the slope sends the balls away, the line turns them back into the bay, and the grey ball bursts into forty more."))

# B9: a peg board scatters the balls; one line gathers them. Some always bounce away, so this
# chunk asks for a smaller share of its balls.
pegs = []
for r in range(5):
    for c in range(7 - (r % 2)):
        pegs.append(peg(-7.2 + 2.4 * c + (1.2 if r % 2 else 0.0), 15.0 - 2.1 * r, 0.7, f"Peg{r}_{c}"))
add_chunk(Border("B9", "Right", "Right", 1, side_walls() + pegs + [
    wall((HALF, on_line((13.6, 21.5), (4.0, 17.8), HALF)), (4.0, 17.8), 0.5, "Slope"),
    anchor(-EDGE_ANCHOR, 4.4, name="AnchorA"), anchor(3.4, -2.2, name="AnchorB"),
    *out_funnel("Right"),
], [[(-EDGE_ANCHOR, 4.4), (3.4, -2.2)]], multiplier=0.75,
    note="A peg board scatters the balls; a line between the anchors gathers them. Some always bounce away, so the chunk asks for three quarters of its usual share."))

# B10: two lines that each hang from an anchor and rest on a peg: a zig-zag of ramps.
add_chunk(Border("B10", "Left", "Left", 2, side_walls() + [
    anchor(-EDGE_ANCHOR, 17.0, name="AnchorA"), wall((-2.1, 10.6), (-0.9, 10.6), 0.8, "PegA"),
    anchor(EDGE_ANCHOR, 7.5, name="AnchorB"), wall((-1.6, 1.1), (-0.4, 1.1), 0.8, "PegB"),
    wall((5.6, 9.0), (5.6, 22.0), 0.5, "Stop"),
    *out_funnel("Left"),
], [[(-EDGE_ANCHOR, 17.0), (1.5, 10.0)], [(EDGE_ANCHOR, 7.5), (-4.6, 0.5)]],
    note="Two lines, each hanging from its anchor and resting on a peg: the first carries the balls right, the second back to the left cup."))

# B11: the balls run off to the right; a line between the anchors brings them back.
add_chunk(Border("B11", "Center", "Center", 1, side_walls() + [
    # The slope ends 6 short of the side wall: a narrower opening lets the crowd jam in it.
    wall((-4.5, 17.5), (HALF - 6.0, on_line((-4.5, 17.5), (7.0, 11.5), HALF - 6.0)), 0.5, "Slope"),
    wall((-4.5, 17.5), (-4.5, 22.0), 0.5, "Back"),
    anchor(EDGE_ANCHOR, 9.0, name="AnchorA"), anchor(2.4, 2.6, name="AnchorB"),
    wall((-5.0, -2.6), (-5.0, 8.0), 0.5, "Backboard"),
    *out_funnel("Center"),
], [[(EDGE_ANCHOR, 9.0), (2.4, 2.6)]],
    note="The slope sends the balls off to the right; a line between the anchors brings them back to the cup."))


def loop(cx, cy, rx, ry, start_deg=-90.0, n=48):
    """A closed loop around (cx, cy), starting (and ending) at the angle start_deg."""
    pts = []
    for i in range(n + 1):
        a = math.radians(start_deg + 360.0 * i / n)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


def floating(x, y, scale=3.2, name="Big"):
    return big_ball(x, y, scale, name)


add_chunk(Lasso("L1", [floating(-2.1, 18.5, name="Big0"), floating(2.1, 17.5, name="Big1")] + lasso_funnel(0.0),
                [(loop(0, 18, 6.5, 6.5), {})],
                note="Two big balls side by side: the first loop a player draws. Big balls float (no gravity) until the lasso bursts them; the funnel below leads the small balls to the middle."))
add_chunk(Lasso("L2", [floating(-3.2, 16, name="Big0"), floating(3.2, 16, name="Big1"), floating(0, 21, name="Big2")]
                + lasso_funnel(0.0), [(loop(0, 17.5, 8.0, 8.0), {})],
                note="Three big balls in a triangle, over a funnel to the middle (a solo lasso level's cup sits there)."))
add_chunk(Lasso("L3", [floating(-3.4, 20, name="Big0"), floating(3.4, 20, name="Big1"),
                       {"template": "Templates/Obstacles/Spike", "name": "Spike", "position": [0, 13, 0]}]
                + lasso_funnel(SIDE_X["Left"]), [(loop(0, 20.5, 7.5, 5.5, start_deg=90.0), {})], side="Left",
                note="Two big balls over a spiked mine: a loop started below them pulls them onto the spike; one started above lifts them clear. The funnel leads to the left."))
add_chunk(Lasso("L4", [floating(-3.0, 19, name="Big0"), floating(3.0, 19, name="Big1"), floating(0, 23.5, 2.6, name="Big2"),
                       {"template": "Templates/Lasso/LassoStartPoint", "name": "StartPoint", "position": [0, 10, 0]}]
                + lasso_funnel(SIDE_X["Right"]), [(loop(0, 19.5, 7.5, 7.5), {})], side="Right",
                note="Three big balls and the start point's face below them: with the start point switched on every loop starts at the face (it is hidden when the switch is off). The funnel leads to the right."))
add_chunk(Lasso("L5", [floating(-4.2, 14.5, 2.6, "Big0"), floating(0, 13.5, 2.6, "Big1"), floating(4.2, 14.5, 2.6, "Big2"),
                       floating(-4.2, 20.5, name="Big3"), floating(0, 22, name="Big4"), floating(4.2, 20.5, name="Big5")]
                + lasso_funnel(0.0), [(loop(0, 18, 9.0, 8.5), {})],
                note="Six big balls of two sizes in a loose ring: one long loop, squeezed at five to seven points."))

# The stand-ins for a chunk that is missing or broken: they must play whatever comes before or
# after them, so they catch balls from every side and need no particular line.
FALLBACKS.append(Border("FallbackBorderChunk", "Center", "Center", 1, side_walls() + [
    wall((-HALF, 12.0), (-2.6, -7.0), 0.5, "FunnelL"), wall((HALF, 12.0), (2.6, -7.0), 0.5, "FunnelR")], [],
    note="Stands in for a border chunk that is missing or broken: a wide funnel takes the balls from any side to the middle; any one line opens the latch."))
FALLBACKS.append(Lasso("FallbackLassoChunk", [floating(0.0, 18.0, name="Big0")] + lasso_funnel(0.0), [],
                       note="Stands in for a lasso chunk that is missing or broken, and for an empty level list entry: one big ball over a funnel to the middle."))

# The levels, in play order. The first ten teach one idea each, with a hint the first time
# (tutorial_levels.py): one line, two lines, anchors, the lasso, a lasso and a chunk below it, a
# gate, a rotator, a line hung on a peg, a spike and a red area, glass. A connector between two
# chunks holds about two hundred squeezed balls, so no level sends more than that into a chunk that
# has another below it.
level("", ["B1"])
level("", ["B2"])
level("", ["B3"])
level("L1", [])
level("L2", ["B11"])
level("", ["G1"])
level("", ["R1"])
level("", ["B4", "B7"])
level("L3", ["B5"])
level("", ["B6", "B10"])
level("L4", ["B9", "B8"])
level("", ["B10", "B4", "B2"])
level("L2", ["B3", "B2", "B7"])
level("", ["B9", "B6", "B8"])
level("L2", ["B11", "B4"])
level("L5", ["B8"])
level("", ["B11", "B9", "B5"])
