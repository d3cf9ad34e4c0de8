#!/usr/bin/env python3
"""Draws the images of the star and coin widgets into data/Textures/UI/ (PNG, RGBA).

    tools/ui_art/make_ui_art.py            write every image
    tools/ui_art/make_ui_art.py --check    fail when a written image differs from what it would draw

Each shape is a signed distance field (negative inside), so edges are smooth at any size the UI
draws them at; only the Python standard library is used. Transparent pixels keep the colour of the
nearest edge, so that filtering never brings in a dark fringe.
"""
import argparse
import math
import os
import struct
import sys
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "data", "Textures", "UI")


def png(width, height, rgba):
    """A PNG file's bytes for rows of (r, g, b, a) floats in 0..1, top row first."""
    raw = bytearray()
    for row in rgba:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(max(0, min(255, int(round(c * 255)))) for c in (r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def polygon_sdf(px, py, pts):
    d = min(segment_distance(px, py, *pts[i], *pts[(i + 1) % len(pts)]) for i in range(len(pts)))
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return -d if inside else d


def star_points(cx, cy, outer, inner, points=5):
    pts = []
    for k in range(points * 2):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def hex_colour(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def coverage(sd):
    return max(0.0, min(1.0, 0.5 - sd))


def draw(size, shade):
    """Rows of RGBA for `shade(x, y)` -> (rgb, alpha), sampled at pixel centres."""
    return [[shade(x + 0.5, y + 0.5) for x in range(size)] for y in range(size)]


def rgba(colour, alpha):
    return (colour[0], colour[1], colour[2], alpha)


def star(size, top, bottom, rim, rim_width, highlight):
    s = size / 256.0
    round_by = 14 * s
    pts = star_points(size / 2, size / 2 + 8 * s, 118 * s - round_by, 52 * s - round_by * 0.45)
    top, bottom, rim = hex_colour(top), hex_colour(bottom), hex_colour(rim)

    def shade(x, y):
        sd = polygon_sdf(x, y, pts) - round_by
        fill = mix(top, bottom, max(0.0, min(1.0, (y - 20 * s) / (200 * s))))
        if highlight:
            # A soft shine over the upper left arm.
            hx, hy = x - 100 * s, y - 95 * s
            shine = max(0.0, 1.0 - math.hypot(hx, hy * 1.4) / (55 * s))
            fill = mix(fill, (1, 1, 1), 0.45 * shine * shine)
        colour = mix(fill, rim, max(0.0, min(1.0, sd + rim_width + 0.5)))
        return rgba(colour, coverage(sd))

    return draw(size, shade)


def coin(size):
    s = size / 128.0
    c = size / 2
    outer = 60 * s
    gold_hi, gold_lo, rim, emboss = (hex_colour(h) for h in ("#FFE27A", "#F2A126", "#B8621B", "#FFF3B8"))
    pts = star_points(c, c + 2 * s, 30 * s, 13 * s)

    def shade(x, y):
        r = math.hypot(x - c, y - c)
        sd = r - outer
        face = mix(gold_hi, gold_lo, max(0.0, min(1.0, (y - 8 * s) / (112 * s))))
        # The raised rim, a darker ring inside the edge.
        ring = max(0.0, min(1.0, 1.0 - abs(r - 47 * s) / (3 * s)))
        face = mix(face, mix(gold_lo, rim, 0.6), 0.7 * ring)
        st = polygon_sdf(x, y, pts) - 2 * s
        face = mix(face, emboss, coverage(st) * 0.85)
        colour = mix(face, rim, max(0.0, min(1.0, sd + 5 * s + 0.5)))
        return rgba(colour, coverage(sd))

    return draw(size, shade)


def spark(size):
    c = size / 2

    def shade(x, y):
        dx, dy = abs(x - c) / c, abs(y - c) / c
        # A four-pointed twinkle over a soft glow.
        arms = max(0.0, 1.0 - (dx * 6 + dy) ** 0.9) + max(0.0, 1.0 - (dy * 6 + dx) ** 0.9)
        glow = max(0.0, 1.0 - math.hypot(dx, dy) * 1.6) ** 2
        return (1.0, 1.0, 1.0, min(1.0, arms + glow))

    return draw(size, shade)


def ring(size):
    """A loader: three quarters of a ring, fading toward its tail."""
    c = size / 2
    outer, width = size * 0.44, size * 0.12

    def shade(x, y):
        r = math.hypot(x - c, y - c)
        sd = abs(r - (outer - width / 2)) - width / 2
        angle = (math.atan2(y - c, x - c) + math.pi / 2) % (2 * math.pi)
        along = angle / (2 * math.pi)
        alpha = coverage(sd) * (0.0 if along > 0.78 else 0.25 + 0.75 * (1 - along / 0.78))
        return (1.0, 1.0, 1.0, alpha)

    return draw(size, shade)


IMAGES = {
    "Star.png": lambda: star(256, "#FFE066", "#F5A023", "#A8521A", 9, True),
    "StarSlot.png": lambda: star(256, "#2B3A78", "#202C60", "#46559A", 7, False),
    "Coin.png": lambda: coin(128),
    "Spark.png": lambda: spark(64),
    "LoaderRing.png": lambda: ring(96),
}


def write_images(images, script, doc):
    """Writes (or with --check compares) every image of `images` under OUT; the exit status."""
    ap = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    os.makedirs(OUT, exist_ok=True)
    stale = []
    for name, make in images.items():
        rows = make()
        data = png(len(rows[0]), len(rows), rows)
        path = os.path.join(OUT, name)
        if args.check:
            if not os.path.exists(path) or open(path, "rb").read() != data:
                stale.append(name)
            continue
        with open(path, "wb") as f:
            f.write(data)
        print(path)
    if stale:
        print("out of date: " + ", ".join(stale) + " (run " + script + ")")
        return 1
    return 0


def main():
    return write_images(IMAGES, "tools/ui_art/make_ui_art.py", __doc__)


if __name__ == "__main__":
    sys.exit(main())
