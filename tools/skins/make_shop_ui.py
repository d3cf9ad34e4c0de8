#!/usr/bin/env python3
"""Writes the skins shop's screen and tile templates and their small pictures (the tile's rounded
back and frame, the lock), and the cup gauge of the win panel.

    python3 tools/skins/make_shop_ui.py [data-dir]

The grid is four tiles to a column, columns 235 units apart (ShopScreen's constants); the card
shows four columns and scrolls sideways.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import make_skins  # noqa: E402  (its PNG writer)

DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
make_skins.DATA = DATA


def rect(size=None, pos=(0, 0), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def image(color="#FFFFFF", sprite=None, raycast=False, **extra):
    d = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        d["sprite"] = sprite
    d.update(extra)
    return d


def text(value, size, color="#FFFFFF", key=None, align="MiddleCenter"):
    comps = [{"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": color, "wrap": False}]
    if key:
        comps.append({"type": "LocalizedText", "key": key})
    return comps


def obj(name, comps, children=None, active=None):
    o = {"name": name, "components": comps}
    if children:
        o["children"] = children
    if active is not None:
        o["active"] = active
    return o


def write(rel, o):
    path = os.path.join(DATA, rel + ".json")
    with open(path, "w") as f:
        f.write(json.dumps(o, indent=2) + "\n")


# ---- pictures ----

def rounded(w, h, r, border=None):
    """A white rounded rectangle (or only its border `border` pixels wide), anti-aliased."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            cx = min(max(x + 0.5, r), w - r)
            cy = min(max(y + 0.5, r), h - r)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - r  # < 0 inside
            a = max(0.0, min(1.0, 0.5 - d))
            if border:
                a *= max(0.0, min(1.0, d + border + 0.5))
            row.append((255, 255, 255, 255 * a))
        rows.append(row)
    return rows


def lock(n=96):
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            u, v = (x + 0.5) / n, (y + 0.5) / n
            c = (0, 0, 0, 0)
            # shackle: a ring's upper half
            d = math.hypot(u - 0.5, v - 0.42)
            if v < 0.45 and 0.16 < d < 0.25:
                c = (150, 158, 190, 255)
            # body
            if 0.22 < u < 0.78 and 0.42 < v < 0.86:
                c = (120, 128, 168, 255)
                if math.hypot(u - 0.5, v - 0.6) < 0.06 or (abs(u - 0.5) < 0.025 and 0.6 < v < 0.74):
                    c = (60, 64, 96, 255)
            row.append(c)
        rows.append(row)
    return rows


def glow(n=128):
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            d = math.hypot((x + 0.5) / n - 0.5, (y + 0.5) / n - 0.5) * 2
            a = max(0.0, 1 - d) ** 1.6
            t = math.atan2(y - n / 2, x - n / 2)
            ray = 0.6 + 0.4 * max(0.0, math.cos(t * 8))
            row.append((255, 240, 170, 255 * a * ray))
        rows.append(row)
    return rows


def write_pictures():
    make_skins.write_png("Textures/UI/TileBack", 128, 128, rounded(128, 128, 26))
    make_skins.write_png("Textures/UI/TileFrame", 128, 128, rounded(128, 128, 26, border=9))
    make_skins.write_png("Textures/UI/Lock", 96, 96, lock())
    make_skins.write_png("Textures/UI/Glow", 128, 128, glow())


# ---- the shop ----

def button(name, size, pos, color, label, key=None, amin=(0.5, 0), pivot=(0.5, 0), extra_children=None):
    content = [obj("Label", [rect(stretch=True)] + text(label, 56, key=key))]
    if extra_children:
        content = extra_children
    return obj(name, [rect(size, pos, amin, pivot=pivot), image(color, raycast=True),
                      {"type": "ButtonWithPressedContentOffset", "content": "Content"}],
               [obj("Content", [rect(stretch=True)], content)])


def write_tile():
    write("Templates/UI/ShopTile", obj("ShopTile", [
        rect((215, 215)),
        image("#EEF0FB", "Textures/UI/TileBack", raycast=True),
        {"type": "Button"},
        {"type": "ShopProductPanel", "button": ".", "backgroundImage": ".", "closeIconImage": "Lock",
         "selectFrame": "Frame", "productView": "View"},
    ], [
        obj("View", [rect((172, 172)), image("#FFFFFF", preserveAspect=True)]),
        obj("Lock", [rect((92, 92)), image("#FFFFFF", "Textures/UI/Lock")]),
        obj("Frame", [rect(stretch=True), image("#3FBF6F", "Textures/UI/TileFrame")]),
    ]))


def write_shop():
    grid_w = 4 * 235
    card = obj("Card", [rect((1000, 1560)), image("#FFFFFF", raycast=True)], [
        obj("Title", [rect((900, 150), (0, -30), (0.5, 1), pivot=(0.5, 1))] +
            text("", 84, "#2B3A8C", key="shop_title")),
        obj("CoinsPlace", [rect((10, 10), (-330, -105), (0.5, 1))]),
        obj("Viewport", [rect((grid_w, 4 * 235), (0, -200), (0.5, 1), pivot=(0.5, 1)), {"type": "RectMask"},
                         image("#00000000", raycast=True),
                         {"type": "ScrollView", "content": "Grid", "horizontal": True, "vertical": False}], [
            obj("Grid", [rect((grid_w, 4 * 235), (0, 0), (0, 1), pivot=(0, 1))]),
        ]),
        button("UnlockRandom", (640, 150), (0, 210), "#FF9A3C", "", extra_children=[
            obj("Label", [rect((380, 150), (-70, 0))] + text("", 52, key="shop_unlock_random")),
            obj("Coin", [rect((70, 70), (175, 0)), image("#FFFFFF", "Textures/UI/Coin")]),
            obj("Price", [rect((130, 150), (265, 0))] + text("30", 60)),
        ]),
        button("Close", (420, 130), (0, 50), "#3FBF6F", "", key="button_close"),
    ])
    write("Templates/UI/ShopScreen", obj("ShopScreen", [
        rect(stretch=True), {"type": "CanvasGroup"},
        {"type": "Animator", "controller": "Animations/UI/Panel", "unscaledTime": True},
        {"type": "ShopScreen", "closeButton": "Card/Close", "productPanelTemplate": "Templates/UI/ShopTile",
         "productsContentParent": "Card/Viewport/Grid", "elements": ["Card/Title"],
         "unlockRandomButton": "Card/UnlockRandom", "unlockRandomPrice": "Card/UnlockRandom/Content/Price",
         "coinsPlace": "Card/CoinsPlace"},
    ], [obj("Dim", [rect(stretch=True), image("#10163AB0", raycast=True)]), card], active=False))


if __name__ == "__main__":
    write_pictures()
    write_tile()
    write_shop()
    print("shop screen and tile written")


# ---- the cup gauge ----
# The gauge draws a cup flat: the empty cup with its ears, the fill (cropped to the belly, so that
# an image filled from the bottom shows the fill's share of the belly), and a face on top.
GS = 256
BELLY_TOP, BELLY_BOTTOM = 0.34, 0.95   # of the picture's height, from the top
EAR_KINDS = {"CatCup": "cat", "BearCup": "bear", "BunnyCup": "bunny"}


def belly(u, v):
    """Inside the cup's belly: a rounded pot, widest a little below its middle."""
    if v < BELLY_TOP or v > BELLY_BOTTOM:
        return False
    t = (v - BELLY_TOP) / (BELLY_BOTTOM - BELLY_TOP)
    half = 0.40 + 0.06 * math.sin(t * math.pi * 0.95) - 0.10 * t ** 6
    return abs(u - 0.5) < half


def ears(kind, u, v):
    if kind == "cat":
        for s in (-1, 1):
            # a triangle leaning out
            bx = 0.5 + s * 0.27
            if 0.13 < v < 0.37:
                w = (v - 0.13) / 0.24 * 0.11
                cx = bx + s * 0.06 * (1 - (v - 0.13) / 0.24)
                if abs(u - cx) < w:
                    return "inner" if abs(u - cx) < w * 0.5 and v > 0.2 else "ear"
    if kind == "bear":
        for s in (-1, 1):
            d = math.hypot(u - (0.5 + s * 0.31), v - 0.31)
            if d < 0.10:
                return "inner" if d < 0.055 else "ear"
    if kind == "bunny":
        for s in (-1, 1):
            e = ((u - (0.5 + s * 0.16)) / 0.07) ** 2 + ((v - 0.17) / 0.17) ** 2
            if e < 1:
                return "inner" if e < 0.45 else "ear"
    return None


def cup_colors(name):
    with open(os.path.join(DATA, "Materials/Cups", name + "Body.json")) as f:
        c = json.load(f)["colors"]
    h = make_skins.hexc
    return h(c["_LightColor"]), h(c["_ShadowColor"]), h(c["_FillColor"]), h(c["_FillShadowColor"])


def cup_pictures(name):
    light, shadow, fill, fill_shadow = cup_colors(name)
    kind = EAR_KINDS.get(name)
    inner_col = (255, 170, 190) if kind in ("cat", "bunny") else (242, 199, 165)
    body, fill_rows = [], []
    y0, y1 = int(BELLY_TOP * GS), int(BELLY_BOTTOM * GS)
    for py in range(GS):
        row, frow = [], []
        for px in range(GS):
            u, v = (px + 0.5) / GS, (py + 0.5) / GS
            c = (0, 0, 0, 0)
            e = ears(kind, u, v) if kind else None
            if e:
                c = (inner_col if e == "inner" else light) + (255,)
            if belly(u, v):
                # toon shading: the right side in shadow, a soft rim at the edge
                t = (v - BELLY_TOP) / (BELLY_BOTTOM - BELLY_TOP)
                half = 0.40 + 0.06 * math.sin(t * math.pi * 0.95) - 0.10 * t ** 6
                x = (u - 0.5) / half
                base = make_skins.mix(light, shadow, make_skins.smooth(0.35, 0.6, x))
                fcol = make_skins.mix(fill, fill_shadow, make_skins.smooth(0.35, 0.6, x))
                if abs(x) > 0.93:
                    base = make_skins.mix(base, shadow, 0.6)
                    fcol = make_skins.mix(fcol, fill_shadow, 0.6)
                c = base + (255,)
                # a highlight stripe on the left
                if -0.78 < x < -0.62 and 0.15 < t < 0.55:
                    c = make_skins.mix(base, (255, 255, 255), 0.55) + (255,)
                if y0 <= py < y1:
                    frow_c = fcol + (255,)
                    if -0.78 < x < -0.62 and 0.15 < t < 0.55:
                        frow_c = make_skins.mix(fcol, (255, 255, 255), 0.45) + (255,)
            # the opening: a darker ellipse on top of the belly
            if ((u - 0.5) / 0.40) ** 2 + ((v - BELLY_TOP) / 0.055) ** 2 < 1:
                c = make_skins.mix(shadow, (40, 30, 60), 0.35) + (255,)
            if ((u - 0.5) / 0.43) ** 2 + ((v - BELLY_TOP) / 0.07) ** 2 < 1 and not (
                    ((u - 0.5) / 0.37) ** 2 + ((v - BELLY_TOP) / 0.045) ** 2 < 1):
                c = make_skins.mix(light, (255, 255, 255), 0.3) + (255,)
            row.append(c)
            if y0 <= py < y1:
                frow.append(frow_c if belly(u, v) else (0, 0, 0, 0))
                frow_c = (0, 0, 0, 0)
        body.append(row)
        if y0 <= py < y1:
            fill_rows.append(frow)
    make_skins.write_png("Textures/Cups/Gauge/" + name, GS, GS, body)
    make_skins.write_png("Textures/Cups/Gauge/" + name + "Fill", GS, y1 - y0, fill_rows)


def face_pictures():
    # two eyes with pupils and a glint, 160 x 64
    w, h = 160, 64
    rows = []
    for py in range(h):
        row = []
        for px in range(w):
            c = (0, 0, 0, 0)
            for ex in (38, 122):
                d = ((px + 0.5 - ex) / 30) ** 2 + ((py + 0.5 - 32) / 30) ** 2
                if d < 1:
                    c = (255, 255, 255, 255)
                    if d > 0.82:
                        c = (42, 36, 64, 255)
                    pd = ((px + 0.5 - ex) / 17) ** 2 + ((py + 0.5 - 36) / 19) ** 2
                    if pd < 1:
                        c = (46, 37, 80, 255)
                        if ((px + 0.5 - ex + 6) / 5) ** 2 + ((py + 0.5 - 29) / 5) ** 2 < 1:
                            c = (255, 255, 255, 255)
            row.append(c)
        rows.append(row)
    make_skins.write_png("Textures/Cups/Gauge/Eyes", w, h, rows)
    # an open smile with a tongue, 96 x 56
    w, h = 96, 56
    rows = []
    for py in range(h):
        row = []
        for px in range(w):
            x, y = (px + 0.5 - 48) / 44, (py + 0.5 - 6) / 48
            c = (0, 0, 0, 0)
            if x * x + y * y < 1 and y > 0:
                c = (110, 34, 64, 255)
                if (x / 0.55) ** 2 + ((y - 0.78) / 0.3) ** 2 < 1:
                    c = (255, 124, 151, 255)
            row.append(c)
        rows.append(row)
    make_skins.write_png("Textures/Cups/Gauge/Mouth", w, h, rows)


def write_gauge():
    names = set()
    for rel in ("Configuration/Cups", "Configuration/NewCups"):
        with open(os.path.join(DATA, rel + ".json")) as f:
            names.update(c["cup"].rsplit("/", 1)[1] for c in json.load(f)["cups"])
    for n in sorted(names):
        cup_pictures(n)
    face_pictures()
    belly_h = (BELLY_BOTTOM - BELLY_TOP) * 300
    belly_mid = (0.5 - (BELLY_TOP + BELLY_BOTTOM) / 2) * 300
    gauge = obj("CupGauge", [
        rect((720, 340)),
        {"type": "LayoutElement", "preferredWidth": 720, "preferredHeight": 340},
        {"type": "CupMetaUIPanel", "cupSpawnPoint": "Cup", "bodyImage": "Cup/Body", "fillImage": "Cup/Fill",
         "eyesImage": "Cup/Eyes", "mouthImage": "Cup/Mouth", "currentPercentText": "Percent", "glowImage": "Glow"},
    ], [
        obj("Glow", [rect((420, 420), (-130, 0)), image("#FFFFFF", "Textures/UI/Glow")], active=False),
        obj("Cup", [rect((300, 300), (-130, 0))], [
            obj("Body", [rect(stretch=True), image("#FFFFFF")]),
            obj("Fill", [rect((300, belly_h), (0, belly_mid)), image("#FFFFFF")]),
            obj("Eyes", [rect((112, 45), (0, belly_mid + 22)), image("#FFFFFF", "Textures/Cups/Gauge/Eyes")]),
            obj("Mouth", [rect((56, 33), (0, belly_mid - 30), pivot=(0.5, 1)), image("#FFFFFF", "Textures/Cups/Gauge/Mouth")]),
        ]),
        obj("Percent", [rect((300, 160), (190, 0))] + text("0%", 110, "#2B3A8C")),
    ], active=False)
    p = os.path.join(DATA, "Templates/UI/WinPanel.json")
    with open(p) as f:
        panel = json.load(f)

    def replace(o):
        for i, c in enumerate(o.get("children", [])):
            if c.get("name") == "CupGauge":
                o["children"][i] = gauge
                return True
            if replace(c):
                return True
        return False
    replace(panel)
    with open(p, "w") as f:
        f.write(json.dumps(panel, indent=2) + "\n")


if __name__ == "__main__":
    write_gauge()
    print("cup gauge written")
