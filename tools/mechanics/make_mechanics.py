#!/usr/bin/env python3
"""Writes the look of the level mechanics: their meshes (data/Meshes/Mechanics/), materials
(data/Materials/Mechanics/), effects and templates (data/Templates/Mechanics/).

    python3 tools/mechanics/make_mechanics.py [data-dir]

The sounds come from tools/sounds/make_mechanic_sounds.py. Everything written is the plain JSON of
docs/levels.md; the script keeps the shapes and colours in one place. Colour code, so that a
player reads a mechanic at once: green glass multiplies, red glass takes away, yellow turns (with
its arrow), teal moves on a tap, orange pins slide out, red floor buttons drop the red bars.
"""
import json
import math
import os
import sys

DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")


def r4(v):
    return round(v + 0.0, 4)


def write(rel, obj, compact=False):
    path = os.path.join(DATA, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if compact:
            json.dump(obj, f, separators=(",", ":"))
        else:
            json.dump(obj, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------- meshes (flat, in the x-y plane)

class Flat:
    def __init__(self):
        self.v, self.t = [], []

    def add(self, x, y):
        self.v.append([r4(x), r4(y), 0.0])
        return len(self.v) - 1

    def tri(self, a, b, c):
        self.t += [a, b, c]

    def json(self):
        return {"vertices": self.v, "normals": [[0.0, 0.0, -1.0]] * len(self.v), "subMeshes": [self.t]}


def rotate_arrow():
    """Three quarters of a ring turning clockwise, with its head at the end: the next turn."""
    m = Flat()
    r, w, a0, a1, n = 0.5, 0.2, 150.0, -100.0, 24
    prev = None
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        o = m.add((r + w / 2) * math.cos(a), (r + w / 2) * math.sin(a))
        k = m.add((r - w / 2) * math.cos(a), (r - w / 2) * math.sin(a))
        if prev:
            m.tri(prev[0], prev[1], o)
            m.tri(prev[1], k, o)
        prev = (o, k)
    a = math.radians(a1)
    tangent = (math.sin(a), -math.cos(a))  # clockwise
    base_o = m.add((r + 0.26) * math.cos(a), (r + 0.26) * math.sin(a))
    base_i = m.add((r - 0.26) * math.cos(a), (r - 0.26) * math.sin(a))
    tip = m.add(r * math.cos(a) + 0.4 * tangent[0], r * math.sin(a) + 0.4 * tangent[1])
    m.tri(base_o, base_i, tip)
    return m.json()


def arrow_pair():
    """Two chevrons pointing apart along x: a mover runs this way and back."""
    m = Flat()
    for s in (-1, 1):
        x0 = 0.12 * s
        a = m.add(x0, 0.28)
        b = m.add(x0, -0.28)
        c = m.add(x0 + 0.34 * s, 0.0)
        m.tri(a, b, c)
    return m.json()


def minus_bar():
    m = Flat()
    a, b, c, d = m.add(-0.3, 0.07), m.add(0.3, 0.07), m.add(0.3, -0.07), m.add(-0.3, -0.07)
    m.tri(a, b, c)
    m.tri(a, c, d)
    return m.json()


# ---------------------------------------------------------------- materials


def toon(light, shadow, alpha=False, **extra):
    mat = {"shader": "Toon", "colors": {"_LightColor": light, "_ShadowColor": shadow}}
    if alpha:
        mat.update({"blend": "Alpha", "zWrite": False, "renderQueue": 3000})
    mat.update(extra)
    return mat


MATERIALS = {
    "GateGlassGreen": toon("#5FE884C8", "#2BA653C8", alpha=True),
    "GateGlassRed": toon("#FF6476C8", "#C2384EC8", alpha=True),
    "GateFrame": toon("#FFFFFF", "#B7B2DC"),
    "GateLabelGreen": {"shader": "Text", "colors": {"_OutlineColor": "#1C6B38FF"}, "floats": {"_OutlineWidth": 0.24}},
    "GateLabelRed": {"shader": "Text", "colors": {"_OutlineColor": "#8A1B30FF"}, "floats": {"_OutlineWidth": 0.24}},
    "Turner": toon("#FFD45C", "#D08A22"),
    "TurnerFace": toon("#FFB52E", "#F09A1A"),
    "Icon": {"shader": "Unlit", "colors": {"_Color": "#FFFFFF"}, "cull": "Off"},
    "IconDark": {"shader": "Unlit", "colors": {"_Color": "#5A3A0A"}, "cull": "Off"},
    "PinRod": toon("#E6EAF5", "#9098B8"),
    "PinHead": toon("#FF8A3D", "#F0702A"),
    "MoverBlock": toon("#A994FF", "#6B52D6"),
    "MoverButton": toon("#45DCCB", "#2CC0AE"),
    "MoverPath": {"shader": "Sprite", "colors": {"_Color": "#FFFFFF66"}},
    "ButtonPlate": toon("#FF5468", "#B9283E"),
    "ButtonPlateUsed": toon("#A3A3BC", "#6E6E88"),
    "ButtonHousing": toon("#6A70A8", "#444A7E"),
    "DropBar": toon("#FF8E9E", "#C94A62"),
    "Bolt": toon("#FFFFFF", "#B7B2DC"),
}


# ---------------------------------------------------------------- effects


def particles(**fields):
    base = {"type": "ParticleSystem", "material": "Materials/Balls/Particles", "loop": False, "playOnAwake": True,
            "rateOverTime": 0, "simulationSpace": "World"}
    base.update(fields)
    return base


EFFECTS = {
    # A new ball from a multiplier gate: a ring of sparks that swell and fade.
    "GateSpawn": {"name": "GateSpawn", "components": [
        particles(duration=0.3, startLifetime=[0.3, 0.4], startSpeed=[2.5, 3.5], startSize=[0.22, 0.32],
                  startColor={"min": "#FFFFFF", "max": "#E8FFF0"}, bursts=[{"time": 0, "count": 7}],
                  shape={"type": "Circle", "radius": 0.25}, endColor=[1, 1, 1, 0],
                  sizeOverLifetime=[[0, 0.3], [0.25, 1.2], [1, 0]], speedOverLifetime=[[0, 1], [0.6, 0.15], [1, 0]],
                  maxParticles=8),
        {"type": "AutoDestroyIn", "DestroyIn": 0.6}]},
    # A ball swallowed by a subtraction gate: a puff and a ring (the root and its children are tinted).
    "GatePop": {"name": "GatePop", "components": [
        particles(duration=0.4, startLifetime=[0.25, 0.45], startSpeed=[3, 6], startSize=[0.15, 0.3],
                  startColor={"min": "#FF6A6A", "max": "#FFB0B0"}, gravityModifier=0.5, drag=0.8,
                  bursts=[{"time": 0, "count": 12}], shape={"type": "Sphere", "radius": 0.2}, endColor=[1, 1, 1, 0],
                  sizeOverLifetime=[[0, 1], [1, 0.2]], maxParticles=16),
        {"type": "AutoDestroyIn", "DestroyIn": 0.7}],
        "children": [{"name": "Ring", "components": [
            particles(duration=0.3, startLifetime=[0.2, 0.3], startSpeed=[1.5, 2.2], startSize=[0.35, 0.5],
                      startColor={"min": "#FF9090", "max": "#FFC0C0"}, drag=3.0, bursts=[{"time": 0, "count": 10}],
                      shape={"type": "Circle", "radius": 0.3}, endColor=[1, 1, 1, 0],
                      sizeOverLifetime=[[0, 0.6], [0.3, 1.4], [1, 1.8]], maxParticles=12)]}]},
}


# ---------------------------------------------------------------- templates


def mesh(name, material, position=None, scale=None, rotation=None, mesh_name="Cube", extra=None):
    obj = {"name": name, "components": [{"type": "MeshFilter", "mesh": mesh_name},
                                        {"type": "MeshRenderer", "material": material}]}
    if position is not None:
        obj["position"] = position
    if scale is not None:
        obj["scale"] = scale
    if rotation is not None:
        obj["rotation"] = rotation
    if extra:
        obj["components"] = extra + obj["components"]
    return obj


def sound(clip, volume=0.8):
    return {"type": "AudioSource", "clip": "Sounds/Mechanics/" + clip, "volume": volume, "playOnAwake": False}


def gate(name, kind, width):
    """A band that balls fall through, glass between two posts, its number in front."""
    green = kind == "Multiplier"
    if green:
        comp = {"type": "ComponentMultiplier", "multiplier": 2, "collisionDetector": "Area", "label": "Multiplier/Label",
                "particleSystem": "Templates/Mechanics/Effects/GateSpawn", "spawnSound": "Sound"}
        note = ("A multiplier gate: every ball falling through the green glass becomes `multiplier` balls (set it "
                "in the level with an override of ComponentMultiplier). Balls pass it on the trigger band 'Area'.")
    else:
        comp = {"type": "ComponentSubtraction", "value": 5, "collisionDetector": "Area", "label": "Multiplier/Label",
                "particleSystem": "Templates/Mechanics/Effects/GatePop"}
        note = ("A subtraction gate: swallows `value` balls falling through the red glass, then fades and lets "
                "the rest through.")
    half = width / 2.0
    children = [
        {"name": "Area", "components": [{"type": "BoxCollider2D", "size": [width - 0.3, 1.1], "isTrigger": True},
                                        {"type": "CollisionDetectorOnlyEnter"}]},
        {"name": "Multiplier", "children": [
            mesh("Glass", "Materials/Mechanics/GateGlass" + ("Green" if green else "Red"), [0, 0, 0.4],
                 [r4(width - 0.5), 1.3, 0.5]),
            {"name": "Label", "position": [0, 0, -0.9], "components": [
                {"type": "TextMesh", "material": "Materials/Mechanics/GateLabel" + ("Green" if green else "Red"),
                 "text": "X2" if green else "-5", "fontSize": 1.8, "color": "#FFFFFF"}]}]},
        mesh("RimTop", "Materials/Mechanics/GateFrame", [0, 0.7, 0.3], [r4(width - 0.4), 0.16, 0.7]),
        mesh("RimBottom", "Materials/Mechanics/GateFrame", [0, -0.7, 0.3], [r4(width - 0.4), 0.16, 0.7]),
    ]
    for s, nm in ((-1, "PostL"), (1, "PostR")):
        children.append(mesh(nm, "Materials/Mechanics/GateFrame", [r4(s * half), 0, 0.2], 0.9, mesh_name="Sphere",
                             extra=[{"type": "CircleCollider2D", "radius": 0.5, "friction": 0.2, "bounciness": 0.2}]))
    if green:
        children.append({"name": "Sound", "components": [sound("GateChime", 0.45)]})
    return {"// ": note, "name": name, "components": [comp, {"type": "MultiplierScale", "scaleUnit": width}],
            "children": children}


def tap_face(name, material, diameter, icon=None, icon_material="Materials/Mechanics/Icon", icon_scale=1.0):
    """A round button facing the camera, with an icon on it."""
    children = [mesh("Face", material, [0, 0, 0], [diameter, 0.35, diameter], [-90, 0, 0], "Cylinder")]
    if icon:
        children.append(mesh(icon, icon_material, [0, 0, -0.22], icon_scale, mesh_name="Meshes/Mechanics/" + icon))
    return children


def rotator_balk():
    return {"// ": ("A yellow balk that turns a quarter turn (90 degrees) per tap on its round button while the "
                    "player draws; the arrow shows the way the next turn goes. Lock: when the balls of its chunk "
                    "fall. Length: override \"Bar\" scale [length, 0.7, 1.6]. Kind: override \"Rotator\" "
                    "MechanicsRotator currentType (Infinity, Reverse) and currentSide (Right = clockwise, Left)."),
            "name": "RotatorBalk",
            "components": [{"type": "Body2D", "bodyType": "Static"}],
            "children": [
                mesh("Bar", "Materials/Mechanics/Turner", [0, 0, 0.3], [6, 0.7, 1.6],
                     extra=[{"type": "BoxCollider2D", "size": [1, 1], "friction": 0.25, "bounciness": 0.05}]),
                {"name": "Rotator", "position": [0, 0, -0.8], "tag": "InteractiveButton",
                 "components": [{"type": "CircleCollider2D", "radius": 1.4, "isTrigger": True},
                                {"type": "MechanicsRotator", "arrowSprite": "RotateArrow", "buttonRenderer": "Face",
                                 "currentType": "Infinity", "currentSide": "Right", "rotationAngle": 90},
                                sound("Rotate")],
                 "children": tap_face("Face", "Materials/Mechanics/TurnerFace", 2.6, "RotateArrow",
                                      "Materials/Mechanics/Icon", 1.9)}]}


def mover(by_button):
    comps = [{"type": "CurvePath", "points": [[-4, 0], [4, 0]]}]
    if by_button:
        comps.append({"type": "ObstacleMoverByButton", "speed": 7, "movableObstacle": "Block", "tapButton": "Button",
                      "buttonRenderer": "Button/Face", "arrows": "Button/ArrowPair"})
    else:
        comps += [{"type": "ObstacleMover", "speed": 3, "endOfPathInstruction": "Reverse",
                   "delayBeforeChangeMoveDirection": 0.5, "movableObstacle": "Block"},
                  {"type": "DelayPhysicsActivatorCallbacks"}]
    comps.append({"type": "ObstacleMoverVisualizer"})
    children = [
        {"name": "PathLine", "components": [{"type": "LineRenderer", "material": "Materials/Mechanics/MoverPath",
                                             "startWidth": 0.18, "endWidth": 0.18}]},
        {"name": "DrivenObject", "components": [{"type": "Body2D", "bodyType": "Kinematic"},
                                                {"type": "BoxCollider2D", "size": [3.3, 0.9], "isTrigger": True}],
         "children": [{"name": "Look"}]},
        mesh("Block", "Materials/Mechanics/MoverBlock", [0, 0, 0.2], [3, 0.6, 1.4],
             extra=[{"type": "BoxCollider2D", "size": [1, 1], "friction": 0.25}]),
    ]
    if by_button:
        children.append({"name": "Button", "position": [0, -2.2, -0.8], "tag": "InteractiveButton",
                         "components": [{"type": "CircleCollider2D", "radius": 1.2, "isTrigger": True},
                                        {"type": "TapButton"}, sound("Tap")],
                         "children": tap_face("Face", "Materials/Mechanics/MoverButton", 2.2, "ArrowPair",
                                              icon_scale=1.6)})
        note = ("A violet block that runs along its path (the CurvePath points, dotted line) to the end on a tap of "
                "its teal button, and back on the next tap, while the player draws. Locks when the balls fall. "
                "Place the button with an override of \"Button\" position.")
    else:
        note = ("A violet block that runs to and fro along its path (the CurvePath points, dotted line) while the "
                "balls of its chunk fall; a line drawn between two anchors across its way turns it back.")
    return {"// ": note, "name": "ObstacleMoverByButton" if by_button else "ObstacleMover", "components": comps,
            "children": children}


def interact_pin(left):
    x = -2.35 if left else 2.35
    return {"// ": ("An orange-headed pin that slides out (`deltaShift` units, towards its head) when its head is "
                    "tapped while the player draws; it locks, greyed, once the balls fall. Length: override "
                    "\"Pin/Rod\" scale [length, 0.36, 1.0] and \"Pin/Head\" position."),
            "name": "InteractPinLeft" if left else "InteractPin",
            "components": [{"type": "InteractPin", "tapButton": "Pin/Head", "buttonRenderer": "Pin/Head/Face",
                            "pinObject": "Pin", "deltaShift": 8, "currentSide": "Left" if left else "Right"}],
            "children": [{"name": "Pin", "components": [{"type": "Body2D", "bodyType": "Kinematic"}], "children": [
                mesh("Rod", "Materials/Mechanics/PinRod", [0, 0, 0.2], [4.4, 0.36, 1.0],
                     extra=[{"type": "BoxCollider2D", "size": [1, 1], "friction": 0.2}]),
                {"name": "Head", "position": [x, 0, -0.6], "tag": "InteractiveButton",
                 "components": [{"type": "CircleCollider2D", "radius": 1.15, "isTrigger": True}, {"type": "TapButton"},
                                sound("Slide")],
                 "children": tap_face("Face", "Materials/Mechanics/PinHead", 1.9) + [
                     mesh("Grip", "Materials/Mechanics/Bolt", [0, 0, -0.25], 0.6, mesh_name="Sphere")]}]}]}


def physic_button():
    return {"// ": ("A red floor button: the first ball on it presses it for good and drops every red bar listed in "
                    "`physicButtonDownTriggers` (paths to DropBar instances in the same chunk)."),
            "name": "PhysicButton",
            "components": [{"type": "BoxCollider2D", "size": [3.0, 0.5], "offset": [0, 0.25], "friction": 0.3},
                           {"type": "PhysicButton", "physicButtonDownTriggers": [], "buttonRenderer": "ButtonObject/Plate",
                            "usedMat": "Materials/Mechanics/ButtonPlateUsed"},
                           sound("Press")],
            "children": [{"name": "ButtonObject", "children": [
                mesh("Plate", "Materials/Mechanics/ButtonPlate", [0, 0.25, 0.2], [3.0, 0.5, 1.2])]},
                mesh("Housing", "Materials/Mechanics/ButtonHousing", [0, -0.6, -0.3], [3.8, 1.2, 1.0])]}


def drop_bar():
    return {"// ": ("A red bar hinged at its left end and held level by a bolt at its right end; when its button "
                    "is pressed the bolt goes and the bar swings down. Length: override \"Bar\" scale and "
                    "\"Holder\" position."),
            "name": "DropBar",
            "components": [{"type": "PhysicButtonDownTrigger"}, {"type": "SingleDropBar", "joint": "Holder"},
                           {"type": "DropBarWithButton"}],
            "children": [
                mesh("Bar", "Materials/Mechanics/DropBar", [0, 0, 0.2], [5, 0.6, 1.4],
                     extra=[{"type": "Body2D", "mass": 3, "angularDamping": 4.0},
                            {"type": "BoxCollider2D", "size": [1, 1], "friction": 0.25},
                            {"type": "HingeJoint2D", "anchor": [-0.5, 0], "autoConfigureConnectedAnchor": True}]),
                mesh("Holder", "Materials/Mechanics/Bolt", [2.4, 0, -0.4], 0.55, mesh_name="Sphere",
                     extra=[{"type": "Body2D", "bodyType": "Static"},
                            {"type": "FixedJoint2D", "connectedBody": "../Bar"}]),
                mesh("Hinge", "Materials/Mechanics/Bolt", [-2.4, 0, -0.4], 0.55, mesh_name="Sphere")]}


def write_all():
    write("Meshes/Mechanics/RotateArrow.json", rotate_arrow(), compact=True)
    write("Meshes/Mechanics/ArrowPair.json", arrow_pair(), compact=True)
    write("Meshes/Mechanics/MinusBar.json", minus_bar(), compact=True)
    for name, mat in MATERIALS.items():
        write(f"Materials/Mechanics/{name}.json", mat)
    for name, fx in EFFECTS.items():
        write(f"Templates/Mechanics/Effects/{name}.json", fx)
    write("Templates/Mechanics/MultiplierGate.json", gate("MultiplierGate", "Multiplier", 6.0))
    write("Templates/Mechanics/MultiplierGateWide.json", gate("MultiplierGateWide", "Multiplier", 10.0))
    write("Templates/Mechanics/SubtractionGate.json", gate("SubtractionGate", "Subtraction", 6.0))
    write("Templates/Mechanics/SubtractionGateWide.json", gate("SubtractionGateWide", "Subtraction", 10.0))
    write("Templates/Mechanics/RotatorBalk.json", rotator_balk())
    write("Templates/Mechanics/ObstacleMover.json", mover(False))
    write("Templates/Mechanics/ObstacleMoverByButton.json", mover(True))
    write("Templates/Mechanics/InteractPin.json", interact_pin(False))
    write("Templates/Mechanics/InteractPinLeft.json", interact_pin(True))
    write("Templates/Mechanics/PhysicButton.json", physic_button())
    write("Templates/Mechanics/DropBar.json", drop_bar())
    print("mechanics written under", os.path.abspath(DATA))


if __name__ == "__main__":
    write_all()
