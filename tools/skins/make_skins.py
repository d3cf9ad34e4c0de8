#!/usr/bin/env python3
"""Writes the ball skins: the catalogue (Configuration/BallStyles.json), the skin textures and
materials, and a shop icon for every skin.

    python3 tools/skins/make_skins.py [data-dir]

Textures are equirectangular maps of the ball sphere (u round the equator, v from the bottom pole
to the top; the middle of the front face, towards the camera, is u = 0.75, v = 0.5). Patterns are
bold on purpose: a ball is some fifty pixels across on a phone. Icons are the same maps drawn on a
shaded sphere, so what the shop shows is what the balls wear.

Skin ids are the stored ids of the players' skins: never renumber a shipped skin. Ids the remote
settings name (28, 11, 20 and 32, 33, 35 for the in-level shop, 65, 78, 60, 64 for chest prizes)
must stay, the last seven rare.
"""
import json
import math
import os
import random
import struct
import sys
import zlib

DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
TW, TH = 128, 64   # skin texture size
IC = 96            # icon size
TAU = 2.0 * math.pi


def write_png(rel, w, h, pixels):
    """pixels: rows top to bottom of (r, g, b, a) in 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for p in row:
            raw.extend(bytes(max(0, min(255, int(round(c)))) for c in p))
    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    path = os.path.join(DATA, rel + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def write_json(rel, obj, one_per_line=None):
    path = os.path.join(DATA, rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if one_per_line:
            head = {k: v for k, v in obj.items() if k != one_per_line}
            f.write("{\n")
            for k, v in head.items():
                f.write("  %s: %s,\n" % (json.dumps(k), json.dumps(v)))
            f.write('  "%s": [\n' % one_per_line)
            f.write(",\n".join("    " + json.dumps(e) for e in obj[one_per_line]))
            f.write("\n  ]\n}\n")
        else:
            f.write(json.dumps(obj, indent=2) + "\n")


def hexc(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smooth(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


# ---- sphere geometry helpers: a texel (u, v) and the point of the unit sphere it maps to ----

def to_dir(u, v):
    theta, phi = u * TAU, (1.0 - v) * math.pi
    return (math.sin(phi) * math.cos(theta), math.cos(phi), math.sin(phi) * math.sin(theta))


def front_xy(u, v):
    """The texel as seen on the front face: screen x, y in -1..1 and whether it faces the camera."""
    x, y, z = to_dir(u, v)
    return x, y, z < 0.0


def ang(a, b):
    return math.acos(max(-1.0, min(1.0, sum(p * q for p, q in zip(a, b)))))


def fib_points(n, seed=0):
    pts = []
    for i in range(n):
        yy = 1 - (i + 0.5) * 2 / n
        r = math.sqrt(1 - yy * yy)
        t = i * 2.399963 + seed
        pts.append((r * math.cos(t), yy, r * math.sin(t)))
    return pts


def noise3(seed):
    rnd = random.Random(seed)
    waves = [(tuple(rnd.uniform(-1, 1) for _ in range(3)), rnd.uniform(2, 6), rnd.uniform(0, TAU)) for _ in range(9)]
    def f(d):
        s = 0.0
        for (a, fr, ph) in waves:
            s += math.sin((a[0] * d[0] + a[1] * d[1] + a[2] * d[2]) * fr + ph) / fr
        return s
    return f


# ---- patterns: f(u, v) -> rgb ----

def solid(c):
    c = hexc(c)
    return lambda u, v: c


def bands(colors, count=None, soft=0.04):
    """Latitude bands from top to bottom."""
    cs = [hexc(c) for c in colors]
    n = count or len(cs)
    def f(u, v):
        t = (1 - v) * n
        i = int(t) % len(cs)
        return cs[i]
    return f


def segments(colors, caps=None):
    """Longitude segments (a beach ball), with optional white pole caps."""
    cs = [hexc(c) for c in colors]
    cap = hexc(caps) if caps else None
    def f(u, v):
        if cap and (v > 0.9 or v < 0.1):
            return cap
        return cs[int(u * len(cs)) % len(cs)]
    return f


def dots(base, dot, n=14, radius=0.33, seed=0):
    b, d = hexc(base), hexc(dot)
    pts = fib_points(n, seed)
    def f(u, v):
        p = to_dir(u, v)
        return d if min(ang(p, q) for q in pts) < radius else b
    return f


def swirl(colors, turns=3):
    cs = [hexc(c) for c in colors]
    def f(u, v):
        t = (u * len(cs) + (1 - v) * turns) % len(cs)
        return cs[int(t)]
    return f


def checker(a, b, nu=8, nv=4):
    ca, cb = hexc(a), hexc(b)
    return lambda u, v: ca if (int(u * nu) + int(v * nv)) % 2 == 0 else cb


def noisy(c0, c1, seed, scale=1.0, edge=0.0, sharp=0.15):
    a, b = hexc(c0), hexc(c1)
    n = noise3(seed)
    def f(u, v):
        s = n(tuple(x * scale for x in to_dir(u, v)))
        return mix(a, b, smooth(edge - sharp, edge + sharp, s))
    return f


def gradient(top, bottom):
    a, b = hexc(top), hexc(bottom)
    return lambda u, v: mix(b, a, v)


def over(base, layer):
    """layer(u, v) returns an rgb or None (transparent)."""
    def f(u, v):
        c = layer(u, v)
        return c if c is not None else base(u, v)
    return f


def stars(color, n=40, radius=0.07, seed=3):
    c = hexc(color)
    rnd = random.Random(seed)
    pts = [to_dir(rnd.random(), rnd.uniform(0.15, 0.85)) for _ in range(n)]
    def f(u, v):
        p = to_dir(u, v)
        return c if min(ang(p, q) for q in pts) < radius else None
    return f


def ring_stripe(color, width=0.14):
    c = hexc(color)
    return lambda u, v: c if abs(v - 0.5) < width else None


def face(eye="#2B1B2E", cheek=None, mouth="#2B1B2E", style="smile"):
    """A face on the front of the ball, in front-face screen coordinates."""
    e, m = hexc(eye), hexc(mouth)
    ch = hexc(cheek) if cheek else None
    def f(u, v):
        x, y, front = front_xy(u, v)
        if not front:
            return None
        for ex in (-0.3, 0.3):
            if style == "sleepy":
                if abs(y - 0.12) < 0.05 and abs(x - ex) < 0.15:
                    return e
            elif (x - ex) ** 2 / 0.011 + (y - 0.15) ** 2 / 0.022 < 1:
                # a white glint in each eye
                if (x - ex + 0.03) ** 2 + (y - 0.2) ** 2 < 0.0012:
                    return (255, 255, 255)
                return e
        if ch and ((x + 0.48) ** 2 + (y + 0.1) ** 2 < 0.01 or (x - 0.48) ** 2 + (y + 0.1) ** 2 < 0.01):
            return ch
        r = math.hypot(x, y + 0.02)
        if style in ("smile", "sleepy") and 0.26 < r < 0.34 and y < -0.12:
            return m
        if style == "o" and (x ** 2 + (y + 0.3) ** 2) < 0.009:
            return m
        return None
    return f


def basketball(u, v):
    base, line = hexc("#F08A24"), hexc("#3A1E10")
    x, y, z = to_dir(u, v)
    # the equator, the meridian through the front and back, and two seams bowing out to the sides
    if abs(y) < 0.045 or (abs(x) < 0.045):
        return line
    if abs(abs(x) - (0.62 + 0.3 * y * y)) < 0.045:
        return line
    return base


def tennis(u, v):
    base, seam = hexc("#D7F23A"), hexc("#FFFFFF")
    x, y, z = to_dir(u, v)
    # a seam: the curve y = 0.5 sin(2 theta)
    theta = u * TAU
    c = 0.55 * math.sin(2 * theta)
    return seam if abs(y - c) < 0.07 else base


def watermelon(u, v):
    g, d = hexc("#7BC950"), hexc("#2E7D32")
    w = math.sin(u * TAU * 9 + math.sin(v * 12) * 0.9)
    return d if w > 0.35 else g


def zebra(u, v):
    w = math.sin((1 - v) * 26 + math.sin(u * TAU * 3) * 1.6)
    return hexc("#222222") if w > 0.25 else hexc("#F7F7F2")


def donut(u, v):
    if v < 0.42:
        return hexc("#E3A45C")
    rnd = random.Random(int(u * 40) * 131 + int(v * 20))
    if rnd.random() < 0.18:
        return hexc(rnd.choice(["#FFFFFF", "#4FC3F7", "#FFD54F", "#81C784"]))
    edge = 0.42 + 0.04 * math.sin(u * TAU * 7)
    return hexc("#F48FB1") if v > edge else hexc("#E3A45C")


def soccer(u, v):
    pts = fib_points(12, 0.5)
    p = to_dir(u, v)
    d = min(ang(p, q) for q in pts)
    return hexc("#1F1F24") if d < 0.33 else hexc("#FAFAFA")


def pool(number_color):
    c = hexc(number_color)
    def f(u, v):
        x, y, front = front_xy(u, v)
        if front and x * x + y * y < 0.17:
            return (255, 255, 255)
        return c if abs(v - 0.5) < 0.22 else (255, 255, 255)
    return f


def eightball(u, v):
    x, y, front = front_xy(u, v)
    if front and x * x + y * y < 0.2:
        # an "8": two stacked rings
        r1 = math.hypot(x, y - 0.13)
        r2 = math.hypot(x, y + 0.12)
        if 0.06 < r1 < 0.13 or 0.08 < r2 < 0.15:
            return hexc("#1A1A1A")
        return (255, 255, 255)
    return hexc("#1A1A1A")


def earth(u, v):
    n = noise3(11)
    p = to_dir(u, v)
    s = n(tuple(x * 1.2 for x in p))
    if abs(p[1]) > 0.88:
        return hexc("#F4F8FF")
    return hexc("#5DBB63") if s > 0.25 else hexc("#3A7BD5")


def moon(u, v):
    p = to_dir(u, v)
    rnd = random.Random(5)
    craters = [(to_dir(rnd.random(), rnd.uniform(0.15, 0.85)), rnd.uniform(0.12, 0.3)) for _ in range(16)]
    for q, r in craters:
        a = ang(p, q)
        if a < r:
            return hexc("#8E8E9A") if a > r * 0.7 else hexc("#A7A7B3")
    return hexc("#C9C9D3")


def jupiter(u, v):
    cs = [hexc(c) for c in ["#E8D3B0", "#C98E5A", "#F2E3C6", "#B5713F", "#E8D3B0", "#D9A46C"]]
    t = (1 - v) * 6 + 0.25 * math.sin(u * TAU * 3)
    c = cs[int(t) % len(cs)]
    x, y, front = front_xy(u, v)
    if front and ((x - 0.25) / 0.22) ** 2 + ((y + 0.25) / 0.12) ** 2 < 1:
        return hexc("#C2553A")
    return c


def disco(u, v):
    i, j = int(u * 16), int(v * 8)
    rnd = random.Random(i * 17 + j * 5)
    base = rnd.choice(["#D8DEE9", "#B8C0CC", "#EEF2F7", "#9AA5B1"])
    if (u * 16) % 1 < 0.1 or (v * 8) % 1 < 0.12:
        return hexc("#6B7280")
    if rnd.random() < 0.08:
        return hexc("#FFFFFF")
    return hexc(base)


def galaxy(c0, c1, seed):
    base = noisy(c0, c1, seed, 1.4, 0.0, 0.6)
    return over(base, stars("#FFFFFF", 45, 0.06, seed))


def aurora(u, v):
    s = math.sin(u * TAU * 2 + math.sin(v * 9) * 1.5) * 0.5 + 0.5
    top = mix(hexc("#0B1E3F"), hexc("#1F2B6B"), v)
    glow = mix(hexc("#3DF5A7"), hexc("#A66CFF"), s)
    band = smooth(0.25, 0.55, v) * (1 - smooth(0.6, 0.85, v))
    return mix(top, glow, band)


def magma(u, v):
    n = noise3(21)
    s = n(tuple(x * 1.8 for x in to_dir(u, v)))
    if abs(s) < 0.12:
        return mix(hexc("#FFE066"), hexc("#FF7A1A"), abs(s) / 0.12)
    return hexc("#3B1F1F") if s > 0 else hexc("#5A2323")


def crown(u, v):
    x, y, front = front_xy(u, v)
    gold = mix(hexc("#FFD54A"), hexc("#E0A21B"), 0.5 + 0.5 * math.sin(u * TAU * 8))
    for gx, gy, col in ((0, 0.1, "#E53950"), (-0.42, 0.0, "#3F8CFF"), (0.42, 0.0, "#3FD68C")):
        if front and (x - gx) ** 2 + (y - gy) ** 2 < 0.016:
            return hexc(col)
    if abs(v - 0.5) < 0.03 or abs(v - 0.5) > 0.38 and abs(v - 0.5) < 0.41:
        return hexc("#FFF1B0")
    return gold


def bee(u, v):
    b = bands(["#FFC928", "#2A2112"], 7)(u, v)
    return face("#2A2112", "#FF8A80", "#2A2112")(u, v) or b


def ladybug(u, v):
    x, y, front = front_xy(u, v)
    base = dots("#E53935", "#1B1B1B", 12, 0.26, 2)(u, v)
    if front and abs(x) < 0.03:
        return hexc("#1B1B1B")
    return base


def panda(u, v):
    x, y, front = front_xy(u, v)
    if front:
        for ex in (-0.3, 0.3):
            if ((x - ex) / 0.17) ** 2 + ((y - 0.12) / 0.21) ** 2 < 1:
                if (x - ex) ** 2 + (y - 0.15) ** 2 < 0.004:
                    return (255, 255, 255)
                return hexc("#1E1E1E")
        if (x / 0.09) ** 2 + ((y + 0.1) / 0.06) ** 2 < 1:
            return hexc("#1E1E1E")
    p = to_dir(u, v)
    for ear in ((-0.6, 0.75, -0.3), (0.6, 0.75, -0.3)):
        if ang(p, tuple(c / math.sqrt(sum(k * k for k in ear)) for c in ear)) < 0.3:
            return hexc("#1E1E1E")
    return hexc("#F5F5F0")


def cat(u, v):
    base = hexc("#F6A04D")
    w = math.sin(u * TAU * 10)
    x, y, front = front_xy(u, v)
    c = hexc("#D9772B") if (w > 0.55 and not (front and abs(x) < 0.55 and abs(y) < 0.5)) else base
    if front:
        for ex in (-0.28, 0.28):
            if ((x - ex) / 0.08) ** 2 + ((y - 0.12) / 0.14) ** 2 < 1:
                return hexc("#2F6B2F") if abs(x - ex) > 0.025 else hexc("#111111")
        if (x / 0.07) ** 2 + ((y + 0.05) / 0.045) ** 2 < 1:
            return hexc("#F06292")
        for sx in (-1, 1):
            for k in (-0.06, 0.02):
                if abs(y - (k - 0.08) - 0.15 * sx * x) < 0.012 and 0.3 < abs(x) < 0.62 and x * sx > 0:
                    return hexc("#5A3A20")
    return c


def snow(u, v):
    p = to_dir(u, v)
    pts = fib_points(16, 1.3)
    for q in pts:
        a = ang(p, q)
        if a < 0.17:
            # six-armed flake: arms where the angle round the flake centre is a multiple of 60 degrees
            t = math.atan2(p[1] - q[1], p[0] - q[0] + p[2] - q[2])
            if abs(math.sin(3 * t)) < 0.35 or a < 0.05:
                return hexc("#FFFFFF")
    return hexc("#9AD0F5")


def candy(u, v):
    t = ((1 - v) * 4 + u * 6) % 1.0
    return hexc("#E8344E") if t < 0.5 else hexc("#FFF4F4")


def peach(u, v):
    base = mix(hexc("#FFB38A"), hexc("#FF7F6E"), smooth(0.2, 0.9, v))
    p = to_dir(u, v)
    if abs(math.atan2(p[2], p[0]) + math.pi / 2 - 0.25 * p[1]) < 0.04 and p[1] > -0.2:
        return hexc("#E8684F")
    return base


def mint_chip(u, v):
    rnd = random.Random(int(u * 30) * 97 + int(v * 15) * 13)
    if rnd.random() < 0.16:
        return hexc("#4A2C21")
    return hexc("#A8E6CF")


def camo(u, v):
    a = noise3(31)(tuple(2.0 * x for x in to_dir(u, v)))
    b = noise3(32)(tuple(2.3 * x for x in to_dir(u, v)))
    if a > 0.3:
        return hexc("#3F5E2A")
    if b > 0.25:
        return hexc("#8A7B4F")
    return hexc("#6E8B3D")


def heart(u, v):
    x, y, front = front_xy(u, v)
    if front:
        xx, yy = x / 0.5, (y + 0.05) / 0.5
        if (xx * xx + yy * yy - 1) ** 3 - xx * xx * yy ** 3 < 0:
            return hexc("#FF3D6E")
    return hexc("#FFD6E3")


def gold_leaf(u, v):
    x, y, z = to_dir(u, v)
    t = 0.5 + 0.5 * math.sin(u * TAU * 5 + y * 4)
    c = mix(hexc("#C98B12"), hexc("#FFE37A"), t)
    return c if abs(y - 0.3 * math.sin(u * TAU * 2)) > 0.05 else hexc("#FFF6C8")


def tiger(u, v):
    w = math.sin(u * TAU * 8 + 2.5 * math.sin((1 - v) * 5))
    return hexc("#1E1E1E") if w > 0.6 else hexc("#FF9A1F")


# ---- the skins ----
# (id, name, tier, unlock, kind, payload, main colour, rotation)
#   kind "color": payload = (material, alternative or None), rotation about the view axis
#   kind "tex":   payload = pattern function, textures on their own material
#   kind "model": kept as it is (the ringed planet model of id 17)
ROT_FREE = ([0, 0, 0], [0, 0, 360])
ROT_FACE = ([0, 0, -20], [0, 0, 20])   # faces stay about upright
ROT_NONE = ([0, 0, 0], [0, 0, 0])

COLOR_SKINS = [
    (0, "Yellow", "Common", "UnlockedByDefault", "Yellow", None),
    (1, "Red", "Common", "UnlockedByDefault", "Red", None),
    (2, "Blue", "Common", "UnlockedByDefault", "Blue", None),
    (3, "Green", "Common", "UnlockedByDefault", "Green", None),
    (4, "Orange", "Common", "Coins", "Orange", None),
    (5, "Pink", "Common", "Coins", "Pink", None),
    (6, "Teal", "Common", "Coins", "Teal", None),
    (7, "Purple", "Common", "Coins", "Purple", None),
    (8, "Lime", "Common", "Coins", "Lime", None),
    (9, "Sky", "Common", "Coins", "Sky", None),
    (10, "Magenta", "Common", "Coins", "Magenta", None),
    (11, "Coral", "Common", "Coins", "Coral", None),
    (12, "Mint", "Common", "Coins", "Mint", None),
    (13, "Pearl", "Rare", "Coins", "Pearl", None),
    (14, "Ink", "Rare", "Coins", "Ink", None),
    (16, "CherryPearl", "Rare", "Coins", "Red", "Pearl"),
]

TEX_SKINS = [
    (15, "GoldLeaf", "Rare", gold_leaf, "#F2C230", ROT_FREE),
    (18, "BeachBall", "Common", segments(["#FF4F5E", "#FFFFFF", "#3FA7FF", "#FFFFFF", "#FFD23F", "#FFFFFF"], "#FFFFFF"), "#FF4F5E", ROT_FREE),
    (19, "Candy", "Common", candy, "#E8344E", ROT_FREE),
    (20, "PolkaDots", "Common", dots("#FF7FB0", "#FFFFFF", 16, 0.28, 1), "#FF7FB0", ROT_FREE),
    (21, "Watermelon", "Common", watermelon, "#7BC950", ROT_FREE),
    (22, "Tennis", "Common", tennis, "#D7F23A", ROT_FREE),
    (23, "Basketball", "Common", basketball, "#F08A24", ROT_FREE),
    (24, "Soccer", "Common", soccer, "#FAFAFA", ROT_FREE),
    (25, "PoolNine", "Common", pool("#FFC21A"), "#FFC21A", ROT_FREE),
    (26, "Bee", "Common", bee, "#FFC928", ROT_FACE),
    (27, "Zebra", "Common", zebra, "#F7F7F2", ROT_FREE),
    (28, "MintChip", "Common", mint_chip, "#A8E6CF", ROT_FREE),
    (29, "Ladybug", "Common", ladybug, "#E53935", ROT_FACE),
    (30, "Smiley", "Common", over(solid("#FFD23F"), face("#3B2A1A", "#FF9E80", "#3B2A1A")), "#FFD23F", ROT_FACE),
    (31, "Donut", "Common", donut, "#F48FB1", ROT_NONE),
    (32, "Galaxy", "Rare", galaxy("#1B0F3B", "#7A3FC4", 7), "#7A3FC4", ROT_FREE),
    (33, "Rainbow", "Rare", bands(["#FF4F5E", "#FF9A3C", "#FFD23F", "#5DD879", "#3FA7FF", "#9B6BFF"]), "#FFD23F", ROT_NONE),
    (34, "EightBall", "Common", eightball, "#1A1A1A", ROT_FACE),
    (35, "Disco", "Rare", disco, "#D8DEE9", ROT_FREE),
    (36, "Jupiter", "Common", jupiter, "#C98E5A", ROT_NONE),
    (37, "Moon", "Common", moon, "#C9C9D3", ROT_FREE),
    (38, "Panda", "Rare", panda, "#F5F5F0", ROT_FACE),
    (39, "Kitty", "Rare", cat, "#F6A04D", ROT_FACE),
    (40, "Snowflake", "Common", snow, "#9AD0F5", ROT_FREE),
    (41, "Earth", "Common", earth, "#3A7BD5", ROT_FREE),
    (42, "Peach", "Common", peach, "#FF9A7C", ROT_NONE),
    (43, "Checkers", "Common", checker("#222222", "#F4F4F4"), "#F4F4F4", ROT_FREE),
    (44, "Sleepy", "Common", over(solid("#B9A7FF"), face("#3B2A5A", "#FF9EC4", "#3B2A5A", "sleepy")), "#B9A7FF", ROT_FACE),
    (45, "Camo", "Common", camo, "#6E8B3D", ROT_FREE),
    (46, "Heart", "Common", heart, "#FF3D6E", ROT_FACE),
    (47, "Tiger", "Common", tiger, "#FF9A1F", ROT_FREE),
    (60, "Aurora", "Rare", aurora, "#3DF5A7", ROT_NONE),
    (64, "Magma", "Rare", magma, "#FF7A1A", ROT_FREE),
    (65, "Nebula", "Rare", galaxy("#0E2A3F", "#E0487A", 13), "#E0487A", ROT_FREE),
    (78, "Crown", "Rare", crown, "#FFD54A", ROT_FACE),
]


def material_colors(name):
    with open(os.path.join(DATA, "Materials/Balls", name + ".json")) as f:
        m = json.load(f)
    return hexc(m["colors"]["_LightColor"]), hexc(m["colors"].get("_ShadowColor", m["colors"]["_LightColor"]))


def icon(pattern, shadow_tint=0.62):
    """The pattern on a lit sphere seen from the front, with a soft outline."""
    rows = []
    half = IC / 2.0
    r = half - 4
    lx, ly, lz = -0.45, 0.6, -0.66
    ll = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / ll, ly / ll, lz / ll
    for py in range(IC):
        row = []
        for px in range(IC):
            x = (px + 0.5 - half) / r
            y = (half - py - 0.5) / r
            d = math.hypot(x, y)
            if d > 1.0 + 3.0 / r:
                row.append((0, 0, 0, 0))
                continue
            if d > 1.0:
                a = 255 * (1 - (d - 1.0) * r / 3.0)
                row.append((40, 30, 50, a * 0.55))
                continue
            z = -math.sqrt(max(0.0, 1 - x * x - y * y))
            theta = math.atan2(z, x) % TAU
            phi = math.acos(max(-1.0, min(1.0, y)))
            c = pattern(theta / TAU, 1.0 - phi / math.pi)
            ndl = x * lx + y * ly + z * lz
            lit = smooth(-0.15, 0.15, ndl)
            k = shadow_tint + (1 - shadow_tint) * lit
            c = tuple(ch * k for ch in c)
            # specular glint
            hx, hy, hz = lx, ly, lz - 1
            hl = math.sqrt(hx * hx + hy * hy + hz * hz)
            highlight = max(0.0, (x * hx + y * hy + z * hz) / hl) ** 40
            c = mix(c, (255, 255, 255), smooth(0.4, 0.6, highlight) * 0.8)
            edge = smooth(0.9, 1.0, d)
            c = mix(c, (40, 30, 50), edge * 0.5)
            row.append(c + (255,))
        rows.append(row)
    return rows


def main():
    styles = []
    for sid, name, tier, unlock, mat, alt in COLOR_SKINS:
        light, shadow = material_colors(mat)
        if alt:
            light2, _ = material_colors(alt)
            # half of the balls wear each colour: the icon shows both halves
            pattern = lambda u, v, a=light, b=light2: a if to_dir(u, v)[0] < 0 else b
        else:
            pattern = lambda u, v, a=light: a
        write_png("Textures/Skins/Icons/" + name, IC, IC, icon(pattern))
        s = {"kind": "Colored", "id": sid, "unlockType": unlock, "tier": tier,
             "sprite": "Textures/Skins/Icons/" + name, "rotationMin": ROT_FREE[0], "rotationMax": ROT_FREE[1],
             "colorMaterial": "Materials/Balls/" + mat}
        if alt:
            s["colorMaterialAlternative"] = "Materials/Balls/" + alt
        styles.append(s)
    # The ringed planet keeps its model; its icon is a violet ball with a ring drawn over it.
    planet = lambda u, v: mix(hexc("#B58CFF"), hexc("#7E57C2"), 0.5 + 0.5 * math.sin((1 - v) * 14))
    pic = icon(planet)
    for py in range(IC):
        for px in range(IC):
            x, y = (px - IC / 2) / (IC / 2), (IC / 2 - py) / (IC / 2)
            e = (x / 0.98) ** 2 + ((y + 0.12 * x) / 0.26) ** 2
            if 0.78 < e < 1.0 and not (y + 0.12 * x > 0 and x * x + y * y < 0.85):
                pic[py][px] = hexc("#FFE9A8") + (255,)
    write_png("Textures/Skins/Icons/Planet", IC, IC, pic)
    styles.append({"kind": "Model", "id": 17, "unlockType": "Coins", "tier": "Rare",
                   "sprite": "Textures/Skins/Icons/Planet", "rotationMin": [0, 0, 0], "rotationMax": [0, 0, 0],
                   "model": "Templates/Balls/Models/Planet", "mainColor": "#B58CFF"})

    for sid, name, tier, pattern, main, rot in TEX_SKINS:
        tex = [[pattern((px + 0.5) / TW, 1.0 - (py + 0.5) / TH) + (255,) for px in range(TW)] for py in range(TH)]
        write_png("Materials/Balls/Skins/" + name, TW, TH, tex)
        write_json("Materials/Balls/Skins/" + name, {
            "// ": "Written by tools/skins/make_skins.py: the skin's colours are in its texture.",
            "shader": "Toon",
            "colors": {"_LightColor": "#FFFFFF", "_ShadowColor": "#A9A3C2", "_SpecularColor": "#FFFFFF"},
            "floats": {"_Glossiness": 0.55},
            "vectors": {"_Curvature": [0, 0, 0, 0]},
            "textures": {"_MainTex": "Materials/Balls/Skins/" + name},
        })
        write_png("Textures/Skins/Icons/" + name, IC, IC, icon(pattern))
        styles.append({"kind": "Textured", "id": sid, "unlockType": "Coins", "tier": tier,
                       "sprite": "Textures/Skins/Icons/" + name, "rotationMin": rot[0], "rotationMax": rot[1],
                       "textureMaterial": "Materials/Balls/Skins/" + name, "instancingVariant": "Specular",
                       "mainColor": main})
    styles.sort(key=lambda s: s["id"])
    write_json("Configuration/BallStyles", {
        "// ": "The ball skins, written by tools/skins/make_skins.py (edit it there). Ids are the players' stored skin ids: never renumber one. 0 to 3 are owned and selected on a fresh install.",
        "styles": styles}, one_per_line="styles")
    print("%d skins" % len(styles))


if __name__ == "__main__":
    main()
