#!/usr/bin/env python3
"""Writes the data of the level's goal and connector pieces: the cup meshes (body, face with its
blend shapes, gloss, cat ears), the cup templates and materials, the cup sets, the four finish
templates and the twelve connector templates.

    python3 tools/cups/make_finish_pieces.py [data-dir]

The face's blend shapes, by index: 0 happy, 1 blinking, 2 eye bounce, 3 eyes up/down (the base
mesh looks down, weight 50 looks ahead), 4 eyes to the cup's left (screen right), 5 eyes to the
cup's right (screen left).
"""
import json
import math
import os
import sys

DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
TAU = 2.0 * math.pi


def r4(v):
    return round(v + 0.0, 4)


def write(rel, obj, compact=False):
    path = os.path.join(DATA, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if compact:
            f.write(json.dumps(obj, separators=(",", ":")))
        else:
            json.dump(obj, f, indent=2)
        f.write("\n")


# ---------------------------------------------------------------- meshes


class MeshBuilder:
    """Vertices, sub-meshes and blend-shape deltas of one mesh."""

    SHAPES = ["Happy", "Blinking", "EyeBounce", "EyeVertical", "EyeToLeft", "EyeToRight"]

    def __init__(self, shapes=True, normal=(0.0, 0.0, -1.0)):
        self.v, self.n, self.subs = [], [], {}
        self.shapes = {s: [] for s in (self.SHAPES if shapes else [])}
        self.normal = normal

    def add(self, p, sub, deltas=None, normal=None):
        self.v.append(p)
        self.n.append(normal or self.normal)
        for name, lst in self.shapes.items():
            d = (deltas or {}).get(name, (0.0, 0.0, 0.0))
            lst.append(tuple(d) + (0.0,) * (3 - len(d)))
        self.subs.setdefault(sub, [])
        return len(self.v) - 1

    def tri(self, sub, a, b, c):
        self.subs.setdefault(sub, []).extend([a, b, c])

    def json(self, sub_order):
        out = {
            "vertices": [[r4(x) for x in p] for p in self.v],
            "normals": [[r4(x) for x in p] for p in self.n],
            "subMeshes": [self.subs.get(s, []) for s in sub_order],
        }
        if self.shapes:
            out["blendShapes"] = [
                {"name": name, "deltaVertices": [[r4(x) for x in d] for d in self.shapes[name]]} for name in self.SHAPES
            ]
        return out


def disc(m, sub, c, rx, ry, z, n=28, deltas_at=None):
    """A filled ellipse; deltas_at(point, is_centre) gives the blend deltas of each vertex."""
    centre = m.add((c[0], c[1], z), sub, deltas_at((c[0], c[1]), True) if deltas_at else None)
    ring = []
    for i in range(n):
        a = TAU * i / n
        p = (c[0] + math.cos(a) * rx, c[1] + math.sin(a) * ry)
        ring.append(m.add((p[0], p[1], z), sub, deltas_at(p, False) if deltas_at else None))
    for i in range(n):
        m.tri(sub, centre, ring[(i + 1) % n], ring[i])


def strip(m, sub, top, bottom, z, top_d=None, bottom_d=None):
    """A band between two polylines of equal length; *_d give per-point deltas."""
    t = [m.add((p[0], p[1], z), sub, top_d[i] if top_d else None) for i, p in enumerate(top)]
    b = [m.add((p[0], p[1], z), sub, bottom_d[i] if bottom_d else None) for i, p in enumerate(bottom)]
    for i in range(len(top) - 1):
        m.tri(sub, t[i], t[i + 1], b[i])
        m.tri(sub, b[i], t[i + 1], b[i + 1])


def sub3(a, b):
    return (a[0] - b[0], a[1] - b[1], 0.0)


def face_mesh(cat=False):
    """The face, flat in its x-y plane, facing -z (the camera)."""
    m = MeshBuilder()
    eye_y = 0.32
    eyes = [(-0.92, eye_y), (0.92, eye_y)]
    rx, ry = (0.56, 0.7) if cat else (0.6, 0.66)
    ring = 0.08
    pupil = (0.24, 0.44) if cat else (0.36, 0.38)
    look = 0.22  # how far the pupils travel each way
    bounce = 0.12  # eye bounce: how far the eyes hop up

    def closed_y(c, x, R):
        # A shut eye is a soft downward curve.
        u = max(-1.0, min(1.0, (x - c[0]) / R))
        return c[1] - 0.1 - 0.12 * (1 - u * u)

    def arch_y(c, x, R):
        # The cat's eyes close onto an arch: a slow blink lowers the top onto it, contentment
        # raises the bottom onto it, both together leave a "^".
        u = max(-1.0, min(1.0, (x - c[0]) / R))
        return c[1] + 0.02 + 0.3 * (1 - u * u)

    def part_deltas(c, R, p, look_part, edge):
        """Deltas of an eye vertex; `edge` is how far a rim vertex sits outside the closing line."""
        d = {"EyeBounce": (0.0, bounce, 0.0)}
        if look_part:
            d["EyeVertical"] = (0.0, 2.0 * look, 0.0)
            d["EyeToLeft"] = (look, 0.0, 0.0)
            d["EyeToRight"] = (-look, 0.0, 0.0)
        if cat:
            a = arch_y(c, p[0], R)
            if p[1] >= a:
                d["Blinking"] = (0.0, a + edge - p[1], 0.0)
            else:
                d["Happy"] = (0.0, a - edge - p[1], 0.0)
        return d

    for c in eyes:
        R = rx + ring

        def ring_d(p, centre, c=c):
            d = part_deltas(c, R, p, False, 0.0 if centre else 0.05)
            if not cat:
                top = p[1] >= c[1] and not centre
                target = closed_y(c, p[0], R) + (0.05 if top else (0.0 if centre else -0.05))
                d["Blinking"] = (0.0, target - p[1], 0.0)
            return d
        disc(m, "dark", c, R, ry + ring, -0.01, 40, ring_d)

        def sclera_d(p, centre, c=c):
            d = part_deltas(c, R, p, False, 0.0)
            if not cat:
                d["Blinking"] = (0.0, closed_y(c, p[0], R) - p[1], 0.0)
            return d
        disc(m, "sclera", c, rx, ry, -0.02, 40, sclera_d)

        pc = (c[0], c[1] - look)
        for part, centre_at, size, z, n in (("pupil", (pc[0], pc[1] + look), pupil, -0.03, 28),
                                            ("sparkle", (pc[0] + 0.13, pc[1] + look + 0.15), (0.12, 0.12), -0.04, 16),
                                            ("sparkle", (pc[0] - 0.1, pc[1] + look - 0.14), (0.055, 0.055), -0.04, 12)):
            # Built where it sits when looking ahead, then moved down to the base (looking down).
            def small_d(p, centre, c=c, o=centre_at):
                d = part_deltas(c, R, p, True, 0.0)
                if not cat:
                    # Shrinks to its own centre, wherever the gaze has moved it.
                    d["Blinking"] = (o[0] - p[0], o[1] - p[1], 0.0)
                return d
            start = len(m.v)
            disc(m, part, centre_at, size[0], size[1], z, n, small_d)
            for i in range(start, len(m.v)):
                x, y, zz = m.v[i]
                m.v[i] = (x, y - look, zz)

    # Rosy cheeks that bloom as the cup fills.
    for cx in (-1.55, 1.55):
        c = (cx, -0.32)
        disc(m, "cheek", c, 0.3, 0.19, -0.005, 24,
             lambda p, ctr, c=c: {"Happy": ((p[0] - c[0]) * 0.45, (p[1] - c[1]) * 0.45, 0.0)})

    # Mouth: a smiling line that opens into a wide laugh (Happy).
    k = 24
    mouth_y = -0.56 if not cat else -0.62
    half = 0.42 if not cat else 0.34
    top, bot, top_d, bot_d = [], [], [], []
    for i in range(k + 1):
        u = -1.0 + 2.0 * i / k
        x = u * half
        if cat:
            # The cat's "w": two small bumps under the nose.
            base = mouth_y + 0.13 * abs(math.sin(u * math.pi)) - 0.02
        else:
            base = mouth_y + 0.16 * u * u
        t = (x, base + 0.045)
        b = (x, base - 0.045)
        hx = u * half * 1.45
        htop = mouth_y + 0.14 + 0.1 * u * u if not cat else mouth_y + 0.08 + 0.08 * u * u
        hbot = htop - (0.62 if not cat else 0.5) * math.sqrt(max(0.0, 1 - u * u))
        top.append(t)
        bot.append(b)
        top_d.append({"Happy": (hx - t[0], htop - t[1], 0.0)})
        bot_d.append({"Happy": (hx - b[0], min(hbot, htop - 0.06) - b[1], 0.0)})
    strip(m, "mouth", top, bot, -0.02, top_d, bot_d)
    # Tongue: hidden at the bottom of the closed mouth, a pink curve in the open one.
    tc = (0.0, mouth_y - 0.05)
    open_c = (0.0, mouth_y - (0.36 if not cat else 0.28))
    disc(m, "tongue", tc, 0.001, 0.001, -0.03, 20,
         lambda p, ctr: {"Happy": (open_c[0] - tc[0] + (0 if ctr else (p[0] - tc[0]) / 0.001 * 0.26),
                                   open_c[1] - tc[1] + (0 if ctr else (p[1] - tc[1]) / 0.001 * 0.13), 0.0)})
    if cat:
        # Nose and whiskers.
        nose = m.add((0.0, -0.3, -0.03), "nose")
        a = m.add((-0.17, -0.14, -0.03), "nose")
        b = m.add((0.17, -0.14, -0.03), "nose")
        m.tri("nose", nose, a, b)
        for side in (-1, 1):
            for dy, tilt in ((0.02, 0.12), (-0.14, 0.0), (-0.3, -0.12)):
                x0, x1 = side * 1.2, side * 2.15
                y0 = -0.3 + dy
                y1 = y0 + tilt * 2.0
                strip(m, "dark", [(x0, y0 + 0.025), (x1, y1 + 0.02)], [(x0, y0 - 0.025), (x1, y1 - 0.02)], -0.015)
    return m.json(FACE_SUBS), FACE_SUBS


FACE_SUBS = ["cheek", "dark", "sclera", "pupil", "sparkle", "mouth", "tongue", "nose"]


PROFILE = [  # (radius, height) of the cup body: a round pot, outside then inside, bottom at 0
    (0.0, 0.0), (1.6, 0.0), (2.3, 0.12), (2.85, 0.45), (3.3, 1.05), (3.56, 1.8), (3.62, 2.5), (3.52, 3.25),
    (3.3, 3.9), (3.12, 4.35), (3.18, 4.62), (3.1, 4.8), (2.95, 4.78), (2.86, 4.56), (2.88, 4.2), (3.08, 3.6),
    (3.3, 2.6), (3.22, 1.7), (2.85, 1.05), (2.1, 0.62), (0.0, 0.55)]


def body_mesh():
    seg = 64
    v, n, t = [], [], []
    rows = len(PROFILE)
    for (r, y) in PROFILE:
        for s in range(seg + 1):
            a = TAU * s / seg
            v.append((math.cos(a) * r, y, math.sin(a) * r))
    # Smooth normals from the profile tangent.
    for i, (r, y) in enumerate(PROFILE):
        p0 = PROFILE[max(i - 1, 0)]
        p1 = PROFILE[min(i + 1, rows - 1)]
        dr, dy = p1[0] - p0[0], p1[1] - p0[1]
        ln = math.hypot(dr, dy) or 1.0
        nr, ny = dy / ln, -dr / ln
        for s in range(seg + 1):
            a = TAU * s / seg
            n.append((math.cos(a) * nr, ny, math.sin(a) * nr))
    row = seg + 1
    for i in range(rows - 1):
        for s in range(seg):
            a, b, c, d = i * row + s, i * row + s + 1, (i + 1) * row + s, (i + 1) * row + s + 1
            t += [a, c, b, b, c, d]
    return {"vertices": [[r4(x) for x in p] for p in v], "normals": [[r4(x) for x in p] for p in n], "triangles": t}


def gloss_mesh():
    """Highlights on the upper left of the belly and a glint on the rim, flat, facing the camera."""
    m = MeshBuilder(shapes=False)
    arc = []
    for i in range(13):
        a = math.radians(150 + 45 * i / 12)
        arc.append((math.cos(a), math.sin(a)))
    top = [(2.95 * c, 2.45 + 2.1 * s) for c, s in arc]
    bot = [(2.62 * c, 2.45 + 1.85 * s) for c, s in arc]
    # Taper both ends.
    for i in (0, len(top) - 1):
        mid = ((top[i][0] + bot[i][0]) / 2, (top[i][1] + bot[i][1]) / 2)
        top[i] = bot[i] = mid
    strip(m, "gloss", top, bot, 0.0)
    disc(m, "gloss", (-2.2, 1.25), 0.16, 0.22, 0.0, 16)
    disc(m, "gloss", (1.9, 4.48), 0.5, 0.07, 0.0, 16)
    return m.json(["gloss"])


def ears_mesh():
    m = MeshBuilder(shapes=False)
    for side in (-1, 1):
        base_in, base_out, tip = (side * 0.9, 0.0), (side * 2.6, -0.35), (side * 2.15, 1.55)
        a = m.add((*base_in, 0.0), "ear")
        b = m.add((*base_out, 0.0), "ear")
        c = m.add((*tip, 0.0), "ear")
        m.tri("ear", a, b, c)
        inner = [(side * 1.3, 0.12), (side * 2.3, -0.12), (side * 2.08, 1.1)]
        ids = [m.add((p[0], p[1], -0.02), "inner") for p in inner]
        m.tri("inner", *ids)
    return m.json(["ear", "inner"])


def round_ears_mesh(tall=False):
    """A bear's round ears, or a bunny's tall ones: an outer ellipse with a pink inner one."""
    m = MeshBuilder(shapes=False)
    for side in (-1, 1):
        if tall:
            c, rx, ry, tilt = (side * 1.6, 1.8), 0.62, 1.75, 0
        else:
            c, rx, ry, tilt = (side * 1.95, 0.45), 0.95, 0.9, 0
        disc(m, "ear", c, rx, ry, 0.0)
        disc(m, "inner", (c[0], c[1] + (0.1 if tall else -0.02)), rx * 0.55, ry * (0.72 if tall else 0.55), -0.02)
    return m.json(["ear", "inner"])


# ---------------------------------------------------------------- materials

def toon(light, shadow=None, **extra):
    d = {"shader": "Toon", "colors": {"_LightColor": light, "_ShadowColor": shadow or light}}
    d.update(extra)
    return d


CUPS = {
    # name: (body light, body shadow, fill, fill shadow, face variant)
    "Cup": ("#F5F7FC", "#B9C3DD", "#FFC94D", "#EE9A31", "round"),
    "PinkCup": ("#FFB3CF", "#DE7FA6", "#8E7BFF", "#6251D9", "round"),
    "MintCup": ("#A8F0D8", "#62C2A6", "#FF8A5C", "#E0603A", "round"),
    "CatCup": ("#FFB870", "#E08446", "#FFF1C7", "#F2C98A", "cat"),
    "BearCup": ("#C99366", "#8E5F3E", "#FFE08A", "#F0B54A", "bear"),
    "BunnyCup": ("#EDE6FF", "#B3A6DE", "#FF9EC2", "#E2739E", "bunny"),
}
# Cups with ears of their own kind: (ears mesh, position on the body).
EARS = {"bear": ("BearEars", [0, 4.5, -0.4]), "bunny": ("BunnyEars", [0, 4.2, -0.4])}


def write_materials():
    for name, (light, shadow, fill, fill_shadow, _) in CUPS.items():
        write(f"Materials/Cups/{name}Body.json", {
            "// ": "The cup's body: two-tone toon with the fill colour rising from the bottom (_FillAmount 0 to 1).",
            "shader": "CupFill",
            "colors": {"_LightColor": light, "_ShadowColor": shadow, "_FillColor": fill, "_FillShadowColor": fill_shadow},
            "floats": {"_FillAmount": 0, "_FillEdge": 0.05}})
    write("Materials/Cups/FaceWhite.json", toon("#FFFFFF", cull="Off"))
    write("Materials/Cups/FaceDark.json", toon("#2A2440", cull="Off"))
    write("Materials/Cups/FacePupil.json", toon("#2E2550", cull="Off"))
    write("Materials/Cups/FaceMouth.json", toon("#6E2240", cull="Off"))
    write("Materials/Cups/FaceTongue.json", toon("#FF7C97", cull="Off"))
    write("Materials/Cups/FaceCheek.json", toon("#FF9DB4", cull="Off"))
    write("Materials/Cups/FaceNose.json", toon("#FF6F91", cull="Off"))
    write("Materials/Cups/Gloss.json", {"// ": "Highlights painted on the cup: soft white.",
                                        "shader": "Unlit", "colors": {"_Color": "#FFFFFFB8"}, "blend": "Alpha",
                                        "zWrite": False, "renderQueue": 3000, "cull": "Off"})
    write("Materials/Cups/CatEar.json", toon(CUPS["CatCup"][0], CUPS["CatCup"][1], cull="Off"))
    write("Materials/Cups/CatEarInner.json", toon("#FF9DB4", cull="Off"))
    for name, (light, shadow, _, _, variant) in CUPS.items():
        if variant in EARS:
            write(f"Materials/Cups/{name}Ear.json", toon(light, shadow, cull="Off"))
    write("Materials/Cups/BearEarInner.json", toon("#F2C7A5", cull="Off"))
    write("Materials/Cups/BunnyEarInner.json", toon("#FFB3CF", cull="Off"))
    write("Materials/Cups/StarParticles.json", {"shader": "Particles", "floats": {"_Round": 1}})
    write("Materials/Connectors/Wall.json", {
        "// ": "Connector walls: the pale two-tone of the level's pieces.",
        "shader": "Toon", "colors": {"_LightColor": "#E9EDF7", "_ShadowColor": "#8F9BBE"}})
    write("Materials/Connectors/Latch.json", {
        "// ": "The latch that holds the balls until the chunk below has its lines.",
        "shader": "Toon", "colors": {"_LightColor": "#FF7A59", "_ShadowColor": "#C24A3A", "_SpecularColor": "#FFFFFF"},
        "floats": {"_Glossiness": 0.5}})


# ---------------------------------------------------------------- templates

FACE_Z = -3.78  # in front of the belly (radius 3.62), in body space
FACE_Y = 2.35


def cup_template(name, variant):
    cat = variant == "cat"
    subs = FACE_SUBS
    mats = {"cheek": "FaceCheek", "dark": "FaceDark", "sclera": "FaceWhite", "pupil": "FacePupil",
            "sparkle": "FaceWhite", "mouth": "FaceMouth", "tongue": "FaceTongue", "nose": "FaceNose"}
    body_children = [
        {"name": "Face", "position": [0, FACE_Y, FACE_Z], "scale": 1.32,
         "components": [{"type": "SkinnedMeshRenderer",
                         "mesh": "Meshes/Cups/" + ("CatFace" if cat else "CupFace"),
                         "materials": ["Materials/Cups/" + mats[s] for s in subs],
                         "blendShapeWeights": [0, 0, 0, 50, 0, 0]}]},
        {"name": "Gloss", "position": [0, 0, -3.8],
         "components": [{"type": "MeshFilter", "mesh": "Meshes/Cups/CupGloss"},
                        {"type": "MeshRenderer", "material": "Materials/Cups/Gloss"}]},
        {"template": "Templates/Cups/GoalText"},  # the balls still needed, written on the cup
    ]
    if cat:
        body_children.append({"name": "Ears", "position": [0, 4.45, -0.4],
                              "components": [{"type": "MeshFilter", "mesh": "Meshes/Cups/CatEars"},
                                             {"type": "MeshRenderer",
                                              "materials": ["Materials/Cups/CatEar", "Materials/Cups/CatEarInner"]}]})
    if variant in EARS:
        mesh, pos = EARS[variant]
        inner = "BearEarInner" if variant == "bear" else "BunnyEarInner"
        body_children.append({"name": "Ears", "position": pos,
                              "components": [{"type": "MeshFilter", "mesh": "Meshes/Cups/" + mesh},
                                             {"type": "MeshRenderer",
                                              "materials": [f"Materials/Cups/{name}Ear", f"Materials/Cups/{inner}"]}]})

    def wall(nm, pos, size, rot=0):
        return {"name": nm, "position": pos, "rotation": rot,
                "components": [{"type": "BoxCollider2D", "size": size, "friction": 0.3, "bounciness": 0.05}]}

    return {
        "// ": ("The goal cup" + {"cat": ", a cat", "bear": ", a bear", "bunny": ", a bunny"}.get(variant, "") + ": a body that fills, a face with blend shapes "
                "(happy, blinking, eye bounce, eyes vertical, left, right), walls and a catch area. Its origin is "
                "the middle of its bottom."),
        "name": name,
        "components": [{"type": "FinishCupCat" if cat else "FinishCup", "collisionDetector": "CatchArea",
                        "cupRendererHolder": "Holder", "cupRenderer": "Holder/Body",
                        "skinnedMeshRenderer": "Holder/Body/Face", "ballsCounterText": "Templates/Cups/BallsCounterText"}],
        "children": [
            {"name": "Holder", "children": [
                {"name": "Body", "rotation": [-16, 0, 0],
                 "components": [{"type": "MeshFilter", "mesh": "Meshes/Cups/CupBody"},
                                {"type": "MeshRenderer", "material": f"Materials/Cups/{name}Body"}],
                 "children": body_children}]},
            {"name": "CatchArea", "position": [0, 2.0, 0],
             "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [5.2, 2.6]},
                            {"type": "CollisionDetectorOnlyEnter"}]},
            {"name": "Walls", "children": [
                wall("Left", [-2.95, 2.45, 0], [0.42, 4.6], 7.8),
                wall("Right", [2.95, 2.45, 0], [0.42, 4.6], -7.8),
                wall("Bottom", [0, 0.28, 0], [5.4, 0.56])]},
        ]}


def write_cups():
    face, _ = face_mesh(False)
    write("Meshes/Cups/CupFace.json", face, compact=True)
    face, _ = face_mesh(True)
    write("Meshes/Cups/CatFace.json", face, compact=True)
    write("Meshes/Cups/CupBody.json", body_mesh(), compact=True)
    write("Meshes/Cups/CupGloss.json", gloss_mesh(), compact=True)
    write("Meshes/Cups/CatEars.json", ears_mesh(), compact=True)
    write("Meshes/Cups/BearEars.json", round_ears_mesh(False), compact=True)
    write("Meshes/Cups/BunnyEars.json", round_ears_mesh(True), compact=True)
    for name, (_, _, _, _, variant) in CUPS.items():
        write(f"Templates/Cups/{name}.json", cup_template(name, variant))
    write("Templates/Cups/BallsCounterText.json", {
        "// ": "The floating number of balls still missing, over the cup and over connectors.",
        "name": "BallsCounterText", "position": [0, 5.6, -4.2],
        "components": [{"type": "TextMesh", "material": "Materials/TextOutlined", "text": "0", "fontSize": 1.9,
                        "color": "#FFFFFF"}]})
    write("Configuration/Cups.json", {"// ": "The cup collection: the position in the list is the cup's id; cup 0 is every player's first cup.",
                                      "cups": [{"cup": "Templates/Cups/Cup"}, {"cup": "Templates/Cups/CatCup"},
                                               {"cup": "Templates/Cups/PinkCup"}, {"cup": "Templates/Cups/MintCup"},
                                               {"cup": "Templates/Cups/BearCup"}, {"cup": "Templates/Cups/BunnyCup"}]})
    write("Configuration/NewCups.json", {"// ": "The new cup collection (remote switch newCups).",
                                         "cups": [{"cup": "Templates/Cups/Cup"}, {"cup": "Templates/Cups/BunnyCup"},
                                                  {"cup": "Templates/Cups/CatCup"}, {"cup": "Templates/Cups/MintCup"},
                                                  {"cup": "Templates/Cups/BearCup"}, {"cup": "Templates/Cups/PinkCup"}]})


# What a player must see stays 4 % of a 9:16 screen's width (1.08) inside its edges. The side walls'
# faces stand 1.5 inside, since a crowd presses its outer balls up to 0.3 into a wall; a side cup
# (its walls lean out to 3.5 from its centre) and the chute above it stand at 8.6 (the crowd waiting on a latch presses its outer balls
# up to 0.6 into the chute's wall).
SIDES = {"Left": -8.6, "Center": 0.0, "Right": 8.6}
HALF_WIDTH = 12.0  # the side walls' inner faces
CHUTE = 3.0  # half the inner width of the chute
WALL = 0.5


def box(name, a, b, thickness, material="Materials/Connectors/Wall", trigger=False, extend=0.0):
    ax, ay = a
    bx, by = b
    length = math.hypot(bx - ax, by - ay) + 2 * extend
    angle = math.degrees(math.atan2(by - ay, bx - ax))
    obj = {"name": name, "position": [r4((ax + bx) / 2), r4((ay + by) / 2), 0.5], "rotation": r4(angle),
           "scale": [r4(length), thickness, 2.4],
           "components": [{"type": "BoxCollider2D", "size": [1, 1], "friction": 0.2, "bounciness": 0.05}]}
    if material:
        obj["components"] += [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": material}]
    return obj


def offset_polyline(pts, d):
    """The polyline moved sideways by d (left of the direction of travel), mitred at joints."""
    out = []
    for i, p in enumerate(pts):
        normals = []
        for j in (i - 1, i):
            if 0 <= j < len(pts) - 1:
                dx, dy = pts[j + 1][0] - pts[j][0], pts[j + 1][1] - pts[j][1]
                ln = math.hypot(dx, dy)
                normals.append((-dy / ln, dx / ln))
        nx = sum(n[0] for n in normals) / len(normals)
        ny = sum(n[1] for n in normals) / len(normals)
        ln = math.hypot(nx, ny)
        nx, ny = nx / ln, ny / ln
        cos = nx * normals[0][0] + ny * normals[0][1]
        out.append((p[0] + nx * d / cos, p[1] + ny * d / cos))
    return out


def clamp_x(x):
    return max(-HALF_WIDTH, min(HALF_WIDTH, x))


def connector_template(name, xo, xi, lasso):
    path = [(xo, -0.8), (xo, -2.5), (xi, -9.0), (xi, -12.8)] if xo != xi else [(xo, -0.8), (xo, -12.8)]
    walls = []
    for side, d in (("L", CHUTE + WALL / 2), ("R", -(CHUTE + WALL / 2))):
        line = offset_polyline(path, d)
        for i in range(len(line) - 1):
            walls.append(box(f"Chute{side}{i}", line[i], line[i + 1], WALL, extend=WALL / 2))
    # Lips: short slopes that lead into the mouth.
    for side, s in (("L", -1), ("R", 1)):
        outer = (xo + s * 6.6, 2.6)
        inner = (xo + s * (CHUTE + WALL / 2), -0.8)
        if abs(inner[0]) >= HALF_WIDTH - WALL / 2:
            continue  # a side chute's outer wall meets the chunk's side wall, which comes down to it
        if abs(outer[0]) > HALF_WIDTH:
            t = (HALF_WIDTH * s - inner[0]) / (outer[0] - inner[0])
            outer = (HALF_WIDTH * s, inner[1] + (outer[1] - inner[1]) * t)
        walls.append(box(f"Lip{side}", outer, inner, WALL, extend=WALL / 2))

    # Dead zone: the space outside the lips, where whatever misses the mouth ends up.
    zones = []
    for side, s in (("Left", -1), ("Right", 1)):
        top_x = xo + s * 6.9
        if abs(top_x) >= HALF_WIDTH - 0.8:
            continue
        pts = [(s * HALF_WIDTH, 3.0), (top_x, 3.0), (xo + s * 3.6, -1.25), (xo + s * 3.6, -2.4), (s * HALF_WIDTH, -2.4)]
        zones.append({"name": side, "components": [{"type": "PolygonCollider2D", "isTrigger": True,
                                                    "points": [[r4(x - 0), r4(y)] for x, y in pts]}]})
    safe = []
    for side, s in (("L", -1), ("R", 1)):
        x = xo + s * (CHUTE + WALL / 2 + 0.05)
        safe.append(box(f"Safe{side}", (x, -0.6), (x, 23.0), WALL))
    latch_y = -10.9
    latch = {"name": "Latch", "position": [xi, latch_y, 0.5], "scale": [2 * CHUTE + 0.4, 0.42, 2.2],
             "components": [{"type": "BoxCollider2D", "size": [1, 1], "friction": 0.3},
                            {"type": "MeshFilter", "mesh": "Cube"},
                            {"type": "MeshRenderer", "material": "Materials/Connectors/Latch"}]}
    return {
        "// ": (f"Connector {name}: balls enter the mouth at x {xo}, are counted at the intake, wait on the latch and "
                f"leave the outlet at x {xi}. Its origin is {27.2} above the stage of the chunk below."),
        "name": name,
        "components": [{"type": "ChunkConnector", "ballsLatch": "Latch", "deadZone": "DeadZone",
                        "entranceDetector": "Intake", "exitDetector": "Outlet",
                        "ballsCounterText": "Templates/Cups/BallsCounterText", "counterParent": "CounterPoint",
                        "safeTopColliders": "SafeTopColliders"}],
        "children": [
            {"name": "Walls", "children": walls},
            latch,
            {"name": "Intake", "position": [xo, -1.7, 0],
             "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [2 * CHUTE, 0.7]},
                            {"type": "CollisionDetector"}]},
            {"name": "Outlet", "position": [xi, -12.6, 0],
             "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [2 * CHUTE, 0.7]},
                            {"type": "CollisionDetector"}]},
            {"name": "DeadZone", "active": False,
             # One static body for both areas, so that their events reach the zone's component.
             "components": [{"type": "Body2D", "bodyType": "Static"}, {"type": "ConnectorDeadZone"}],
             "children": zones},
            {"name": "SafeTopColliders", "active": False, "children": safe},
            {"name": "CounterPoint", "position": [xo, 1.5, 0]},
        ]}


def write_connectors():
    for side, x in SIDES.items():
        write(f"Templates/Connectors/Lasso{side}.json", connector_template(f"Lasso{side}", x, x, True))
    for out, xo in SIDES.items():
        for inp, xi in SIDES.items():
            write(f"Templates/Connectors/Border{out}{inp}.json", connector_template(f"Border{out}{inp}", xo, xi, False))


def finish_template(name, x, y):
    return {
        "// ": f"The goal of a level's last chunk, its cup at x {x}. The cup placed here is replaced by the player's selected cup.",
        "name": name, "position": [x, y, 0],
        "components": [{"type": "FinishTrigger", "finishCup": "Cup"}],
        "children": [
            {"template": "Templates/Cups/Cup", "name": "Cup"},
            # Where the balls drop into the cup: the level's chest key, when it is due one.
            {"template": "Templates/Meta/ChestKey", "name": "ChestKey", "position": [0, 6.5, 0]},
            {"name": "FinalParticles", "children": [
                {"name": "StarParticles", "position": [0, 4.6, -4.5],
                 "components": [{"type": "ParticleSystem", "material": "Materials/Cups/StarParticles",
                                 "loop": False, "playOnAwake": False, "duration": 1.2, "rateOverTime": 0,
                                 "bursts": [{"time": 0, "count": 70}, {"time": 0.18, "count": 40}],
                                 "startLifetime": [0.9, 1.6], "startSpeed": [5, 11], "startSize": [0.22, 0.55],
                                 "startColor": {"min": "#FFD23F", "max": "#FF5FA2"}, "gravityModifier": 0.9,
                                 "drag": 0.6, "shape": {"type": "Cone", "radius": 1.6, "angle": 38},
                                 "endColor": [1, 1, 1, 0], "endSize": 0.4, "simulationSpace": "World",
                                 "maxParticles": 160}]}]},
        ]}


def write_finishes():
    for side, x in SIDES.items():
        write(f"Templates/Finishes/{side}Finish.json", finish_template(f"{side}Finish", x, 0.0))
    write("Templates/Finishes/LassoCenterFinish.json", finish_template("LassoCenterFinish", 0.0, -5.0))


if __name__ == "__main__":
    write_materials()
    write_cups()
    write_connectors()
    write_finishes()
    print("written under", os.path.abspath(DATA))
