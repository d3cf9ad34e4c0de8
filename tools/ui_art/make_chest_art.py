#!/usr/bin/env python3
"""Draws the images of the chest room, the key counter and the in-level shop into data/Textures/UI/.

    tools/ui_art/make_chest_art.py            write every image
    tools/ui_art/make_chest_art.py --check    fail when a written image differs from what it would draw

Same signed-distance drawing as make_ui_art.py (whose helpers it uses): smooth edges at any size,
standard library only.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_ui_art import coverage, draw, hex_colour, mix, polygon_sdf, rgba, write_images  # noqa: E402


def box_sdf(px, py, cx, cy, hw, hh, r):
    """A rounded rectangle centred at (cx, cy), half sizes hw, hh, corner radius r."""
    qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def layer(colour, sd, under):
    """`colour` painted with coverage of `sd` over `under` (rgb, alpha)."""
    a = coverage(sd)
    rgb = mix(under[0], colour, a)
    return rgb, max(under[1], a)


def chest(size, opened):
    s = size / 256.0
    wood_hi, wood_lo, wood_dark = hex_colour("#C9803F"), hex_colour("#8A4B22"), hex_colour("#4E2710")
    gold, gold_lo = hex_colour("#FFD65A"), hex_colour("#D68E1E")
    glow = hex_colour("#FFF4B0")
    body_top, body_bottom = 128 * s, 224 * s

    def shade(x, y):
        px = (0.0, 0.0, 0.0)
        out = (px, 0.0)
        if opened:
            # The lid thrown back: a slanted slab behind the body, and light from inside.
            lid = polygon_sdf(x, y, [(40 * s, 118 * s), (216 * s, 118 * s), (200 * s, 40 * s), (56 * s, 40 * s)]) - 6 * s
            out = layer(mix(wood_lo, wood_dark, 0.4), lid + 6 * s, out)
            out = layer(mix(wood_hi, wood_lo, (y - 40 * s) / (80 * s)), lid + 12 * s, out)
            inner = box_sdf(x, y, 128 * s, 126 * s, 84 * s, 10 * s, 6 * s)
            out = layer(glow, inner, out)
            beam = max(0.0, 1.0 - math.hypot((x - 128 * s) / (90 * s), (y - 110 * s) / (60 * s)))
            out = (mix(out[0], glow, 0.6 * beam * beam), max(out[1], 0.85 * beam * beam))
        else:
            # The domed lid.
            dome = max(box_sdf(x, y, 128 * s, 104 * s, 96 * s, 40 * s, 34 * s), y - 130 * s)
            out = layer(wood_dark, dome - 5 * s, out)
            out = layer(mix(wood_hi, wood_lo, (y - 64 * s) / (70 * s)), dome + 2 * s, out)
            lid_band = max(abs(x - 128 * s) - 14 * s, dome)
            out = layer(mix(gold, gold_lo, (y - 64 * s) / (70 * s)), lid_band + 1 * s, out)
        body = box_sdf(x, y, 128 * s, (body_top + body_bottom) / 2, 100 * s, (body_bottom - body_top) / 2, 14 * s)
        out = layer(wood_dark, body - 5 * s, out)
        out = layer(mix(wood_hi, wood_lo, (y - body_top) / (body_bottom - body_top)), body + 2 * s, out)
        # Planks, gold corner bands and the lock plate.
        plank = abs(((y - body_top) % (32 * s)) - 16 * s) - 15 * s
        out = (mix(out[0], wood_dark, 0.35 * coverage(-plank) * coverage(body + 4 * s)), out[1])
        for bx in (40 * s, 216 * s):
            band = max(abs(x - bx) - 10 * s, body + 1 * s)
            out = layer(mix(gold, gold_lo, (y - body_top) / (100 * s)), band, out)
        plate = box_sdf(x, y, 128 * s, 150 * s, 22 * s, 28 * s, 8 * s)
        out = layer(gold_lo, plate, out)
        out = layer(gold, plate + 3 * s, out)
        hole = min(math.hypot(x - 128 * s, y - 144 * s) - 6 * s, box_sdf(x, y, 128 * s, 156 * s, 3 * s, 9 * s, 2 * s))
        out = layer(wood_dark, hole, out)
        return rgba(out[0], out[1])

    return draw(size, shade)


def key(size, fill, rim, hole_alpha=0.0):
    s = size / 128.0
    fill, rim = hex_colour(fill), hex_colour(rim)

    def sd_at(x, y):
        bow = math.hypot(x - 38 * s, y - 64 * s) - 26 * s
        shaft = box_sdf(x, y, 80 * s, 64 * s, 38 * s, 7 * s, 3 * s)
        tooth1 = box_sdf(x, y, 104 * s, 78 * s, 6 * s, 12 * s, 2 * s)
        tooth2 = box_sdf(x, y, 88 * s, 76 * s, 5 * s, 9 * s, 2 * s)
        shape = min(bow, shaft, tooth1, tooth2)
        hole = math.hypot(x - 38 * s, y - 64 * s) - 11 * s
        return max(shape, -hole)

    def shade(x, y):
        sd = sd_at(x, y)
        shine = max(0.0, min(1.0, (70 * s - y) / (40 * s)))
        colour = mix(fill, (1, 1, 1), 0.35 * shine)
        colour = mix(colour, rim, max(0.0, min(1.0, sd + 4 * s + 0.5)))
        return rgba(colour, coverage(sd))

    return draw(size, shade)


def rays(size, count=12):
    c = size / 2

    def shade(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy) / c
        a = math.atan2(dy, dx) * count / (2 * math.pi)
        wedge = max(0.0, 1.0 - abs((a % 1.0) - 0.5) * 4.0)
        fade = max(0.0, 1.0 - r) ** 1.2
        return (1.0, 0.97, 0.8, min(1.0, wedge * fade * 1.4 + 0.35 * fade * fade))

    return draw(size, shade)


def ball(size):
    """A white ball with a soft shine and shadow; tinted by the image colour."""
    c = size / 2

    def shade(x, y):
        r = math.hypot(x - c, y - c)
        sd = r - size * 0.46
        light = max(0.0, 1.0 - math.hypot(x - c * 0.72, y - c * 0.7) / (size * 0.62))
        tone = 0.62 + 0.38 * light
        shine = max(0.0, 1.0 - math.hypot(x - c * 0.7, y - c * 0.62) / (size * 0.13)) ** 2
        v = min(1.0, tone + shine * 0.6)
        return (v, v, v, coverage(sd))

    return draw(size, shade)


def cup(size):
    """A glass goal cup seen from the front: a translucent bowl with a bright rim, open at the top."""
    s = size / 256.0
    outline = [(36 * s, 60 * s), (220 * s, 60 * s), (188 * s, 236 * s), (68 * s, 236 * s)]
    glass, rim = hex_colour("#BFE4FF"), hex_colour("#FFFFFF")

    def shade(x, y):
        sd = polygon_sdf(x, y, outline) - 8 * s
        wall = max(0.0, min(1.0, sd + 12 * s + 0.5))  # the band just inside the edge
        alpha = coverage(sd) * (0.28 + 0.62 * wall)
        colour = mix(glass, rim, wall)
        lip = box_sdf(x, y, 128 * s, 60 * s, 100 * s, 9 * s, 9 * s)
        if lip < 0.5:
            colour, alpha = mix(colour, rim, coverage(lip)), max(alpha, coverage(lip))
        shine = max(0.0, 1.0 - abs(x - 70 * s - (y - 80 * s) * 0.18) / (9 * s)) * coverage(sd + 16 * s)
        return rgba(mix(colour, rim, shine), max(alpha, 0.6 * shine))

    return draw(size, shade)


IMAGES = {
    "Chest.png": lambda: chest(256, False),
    "ChestOpen.png": lambda: chest(256, True),
    "Key.png": lambda: key(128, "#FFD24A", "#B8741B"),
    "KeySlot.png": lambda: key(128, "#2B3A78", "#46559A"),
    "Rays.png": lambda: rays(256),
    "Ball.png": lambda: ball(128),
    "Cup.png": lambda: cup(256),
}


def main():
    return write_images(IMAGES, "tools/ui_art/make_chest_art.py", __doc__)


if __name__ == "__main__":
    sys.exit(main())
