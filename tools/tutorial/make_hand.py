#!/usr/bin/env python3
"""Writes the tutorial hand's meshes into data/Meshes/Tutorial/ (run from anywhere).

Hand.json: a cartoon pointing hand built from convex pieces (finger, palm, knuckles, thumb, cuff),
the fingertip at the origin, in world units. Sub-meshes: 0 the dark outline (every piece grown by
OUTLINE, a little further from the camera), 1 the glove, 2 the cuff. Drawn in one colour each, the
overlapping pieces read as one silhouette with one outline.
Ring.json: a flat ring around the origin, the touch mark under the fingertip.
"""
import json
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "data", "Meshes", "Tutorial")
OUTLINE = 0.1
TILT = -18.0  # degrees: the finger leans a little to the left, the hand out of the line's way
BEHIND = 0.04  # the outline's depth behind the glove (the camera looks along +z)


def circle(cx, cy, r, n=24):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]


def capsule(a, b, r, n=12):
    ax, ay = a
    bx, by = b
    ang = math.atan2(by - ay, bx - ax)
    pts = []
    for i in range(n + 1):  # the cap round b, then round a
        t = ang - math.pi / 2 + math.pi * i / n
        pts.append((bx + r * math.cos(t), by + r * math.sin(t)))
    for i in range(n + 1):
        t = ang + math.pi / 2 + math.pi * i / n
        pts.append((ax + r * math.cos(t), ay + r * math.sin(t)))
    return pts


def rounded_rect(cx, cy, w, h, r, n=6):
    pts = []
    corners = [(cx + w / 2 - r, cy + h / 2 - r, 0), (cx - w / 2 + r, cy + h / 2 - r, 90),
               (cx - w / 2 + r, cy - h / 2 + r, 180), (cx + w / 2 - r, cy - h / 2 + r, 270)]
    for x, y, a0 in corners:
        for i in range(n + 1):
            t = math.radians(a0 + 90.0 * i / n)
            pts.append((x + r * math.cos(t), y + r * math.sin(t)))
    return pts


# Each piece: (kind, builder of the polygon grown by g). Fingertip at (0, 0).
GLOVE = [
    lambda g: capsule((0.0, -1.7), (0.0, -0.3), 0.3 + g),
    lambda g: rounded_rect(0.5, -2.15, 1.55 + 2 * g, 1.35 + 2 * g, 0.4 + g),
    lambda g: circle(0.55, -1.6, 0.3 + g),
    lambda g: circle(0.95, -1.68, 0.29 + g),
    lambda g: circle(1.28, -1.86, 0.27 + g),
    lambda g: capsule((-0.05, -2.25), (-0.5, -1.75), 0.24 + g),
]
CUFF = [lambda g: rounded_rect(0.55, -3.0, 1.45 + 2 * g, 0.5 + 2 * g, 0.12 + g)]


def rotate(p):
    a = math.radians(TILT)
    return (p[0] * math.cos(a) - p[1] * math.sin(a), p[0] * math.sin(a) + p[1] * math.cos(a))


class MeshOut:
    def __init__(self):
        self.vertices, self.subs = [], []

    def add_fan(self, sub, poly, z):
        while len(self.subs) <= sub:
            self.subs.append([])
        cx = sum(p[0] for p in poly) / len(poly)
        cy = sum(p[1] for p in poly) / len(poly)
        base = len(self.vertices)
        self.vertices.append([round(cx, 4), round(cy, 4), z])
        for p in poly:
            self.vertices.append([round(p[0], 4), round(p[1], 4), z])
        n = len(poly)
        for i in range(n):
            self.subs[sub] += [base, base + 1 + i, base + 1 + (i + 1) % n]

    def json(self):
        return {"//": "Written by tools/tutorial/make_hand.py.", "vertices": self.vertices,
                "normals": [[0.0, 0.0, -1.0]] * len(self.vertices), "subMeshes": self.subs}


def hand():
    m = MeshOut()
    for piece in GLOVE + CUFF:
        m.add_fan(0, [rotate(p) for p in piece(OUTLINE)], BEHIND)
    for piece in GLOVE:
        m.add_fan(1, [rotate(p) for p in piece(0.0)], 0.0)
    for piece in CUFF:
        m.add_fan(2, [rotate(p) for p in piece(0.0)], -0.01)
    return m.json()


def ring(inner=0.42, outer=0.62, n=32):
    v, t = [], []
    for i in range(n):
        a = 2 * math.pi * i / n
        v.append([round(inner * math.cos(a), 4), round(inner * math.sin(a), 4), 0.0])
        v.append([round(outer * math.cos(a), 4), round(outer * math.sin(a), 4), 0.0])
    for i in range(n):
        a, b, c, d = 2 * i, 2 * i + 1, (2 * i + 2) % (2 * n), (2 * i + 3) % (2 * n)
        t += [a, b, c, b, d, c]
    return {"//": "Written by tools/tutorial/make_hand.py.", "vertices": v, "normals": [[0.0, 0.0, -1.0]] * len(v),
            "triangles": t}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, mesh in (("Hand", hand()), ("Ring", ring())):
        with open(os.path.join(OUT, name + ".json"), "w") as fh:
            json.dump(mesh, fh, separators=(",", ":"))
            fh.write("\n")


if __name__ == "__main__":
    main()
