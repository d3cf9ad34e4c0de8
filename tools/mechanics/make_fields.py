#!/usr/bin/env python3
"""Writes the look of the tubes, teleports and force fields: meshes, materials and templates under
data/ (Meshes/Mechanics, Materials/Mechanics, Templates/Mechanics).

    python3 tools/mechanics/make_fields.py [data-dir]

Colour code, next to that of make_mechanics.py: glass-blue tubes, cyan teleport entrances with an
orange exit, pale-blue fans with rising air, red (pull) and blue (push) magnets, a green magnetic
beam with running chevrons, an orange accelerator strip, pink bumpers, a violet suction swirl, a
light-blue bubble zone, a dark black hole, grey weights.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import make_mechanics as mm  # noqa: E402
from make_mechanics import Flat, mesh, r4, sound, tap_face, toon, write  # noqa: E402

if len(sys.argv) > 1:
    mm.DATA = sys.argv[1]


def unlit(color, alpha=True):
    mat = {"shader": "Unlit", "colors": {"_Color": color}, "cull": "Off"}
    if alpha:
        mat.update({"blend": "Alpha", "zWrite": False, "renderQueue": 3000})
    return mat


MATERIALS = {
    "TubeGlass": {"shader": "Sprite", "colors": {"_Color": "#9FD8FF70"}},
    "TubeRim": {"shader": "Sprite", "colors": {"_Color": "#E8F6FFFF"}},
    "TubeMouth": toon("#7CC6FF", "#3E8FD6"),
    "TeleportIn": toon("#4EF0FF", "#1FB6D6"),
    "TeleportOut": toon("#FFA94D", "#E07A1E"),
    "TeleportCore": unlit("#1B2A5CFF", alpha=False),
    "FanHousing": toon("#8FA8D8", "#566FA8"),
    "FanBlade": toon("#E8F2FF", "#A9BBDD"),
    "FanAir": {"shader": "Particles", "colors": {"_Color": "#FFFFFF"}},
    "MagnetPull": toon("#FF5A6E", "#C0304A"),
    "MagnetPush": toon("#5AA2FF", "#2F66C8"),
    "MagnetCap": toon("#F2F2F8", "#A8A8C0"),
    "BeamPlus": toon("#5CE0A0A0", "#2FA872A0", alpha=True),
    "BeamMinus": toon("#FFCF5CA0", "#D0962AA0", alpha=True),
    "BeamButton": toon("#45DCCB", "#2CC0AE"),
    "Accelerator": toon("#FF9A3D", "#D86A1A"),
    "Bumper": toon("#FF7EC8", "#D2489C"),
    "BumperBase": toon("#7A6FB0", "#4C4284"),
    "Suction": unlit("#B070FF40"),
    "SuctionRim": unlit("#C89AFFC0"),
    "BubbleZone": unlit("#9FE6FF30"),
    "BubbleRim": unlit("#CFF4FFB0"),
    "Bubble": unlit("#DFF8FF60"),
    "BubblePopper": toon("#7FD9FF", "#3FA8D8"),
    "BlackHole": unlit("#140A2AFF", alpha=False),
    "BlackHoleRim": unlit("#7A4CFFC0"),
    "Weight": toon("#8C93A8", "#5A6078"),
}


# ---------------------------------------------------------------- meshes


def chevron():
    """One chevron pointing along +x."""
    m = Flat()
    pts = [(-0.3, 0.4), (-0.05, 0.4), (0.3, 0.0), (-0.05, -0.4), (-0.3, -0.4), (0.05, 0.0)]
    idx = [m.add(x, y) for x, y in pts]
    for a, b, c in ((0, 1, 5), (1, 2, 5), (2, 3, 5), (3, 4, 5)):
        m.tri(idx[a], idx[b], idx[c])
    return m.json()


def plus_sign():
    m = Flat()
    for (x0, y0, x1, y1) in ((-0.3, -0.08, 0.3, 0.08), (-0.08, -0.3, 0.08, 0.3)):
        a, b, c, d = m.add(x0, y1), m.add(x1, y1), m.add(x1, y0), m.add(x0, y0)
        m.tri(a, b, c)
        m.tri(a, c, d)
    return m.json()


def ring(inner=0.8, outer=1.0, n=40):
    m = Flat()
    prev = None
    for i in range(n + 1):
        a = 2 * math.pi * i / n
        o = m.add(outer * math.cos(a), outer * math.sin(a))
        k = m.add(inner * math.cos(a), inner * math.sin(a))
        if prev:
            m.tri(prev[0], prev[1], o)
            m.tri(prev[1], k, o)
        prev = (o, k)
    return m.json()


def disc(n=40):
    m = Flat()
    c = m.add(0, 0)
    prev = None
    for i in range(n + 1):
        a = 2 * math.pi * i / n
        p = m.add(math.cos(a), math.sin(a))
        if prev is not None:
            m.tri(c, p, prev)
        prev = p
    return m.json()


def swirl(arms=3, n=24):
    """Spiral arms winding into the centre (suction, black holes)."""
    m = Flat()
    for k in range(arms):
        prev = None
        for i in range(n + 1):
            t = i / n
            a = 2 * math.pi * k / arms + t * 2.6
            r = 1.0 - 0.85 * t
            w = 0.09 * (1 - t) + 0.02
            cx, cy = r * math.cos(a), r * math.sin(a)
            nx, ny = math.cos(a), math.sin(a)
            o, q = m.add(cx + nx * w, cy + ny * w), m.add(cx - nx * w, cy - ny * w)
            if prev:
                m.tri(prev[0], prev[1], o)
                m.tri(prev[1], q, o)
            prev = (o, q)
    return m.json()


MESHES = {"Chevron": chevron(), "PlusSign": plus_sign(), "Ring": ring(), "ThinRing": ring(0.9, 1.0), "Disc": disc(),
          "Swirl": swirl()}


def particles(**fields):
    base = {"type": "ParticleSystem", "material": "Materials/Balls/Particles", "loop": True, "playOnAwake": True,
            "simulationSpace": "Local"}
    base.update(fields)
    return base


def flat(name, material, mesh_name, position, scale, rotation=None):
    return mesh(name, material, position, scale, rotation, mesh_name="Meshes/Mechanics/" + mesh_name)


# ---------------------------------------------------------------- templates


def fan():
    h = 10.0
    return {"// ": ("A fan: blows the balls in its air column up along its own up axis (`force` x 6). The column is "
                    "8.6 wide and as high as the \"Design\" box (override its BoxCollider2D size [8.6, height] and "
                    "offset [0, height / 2 - 0.6], and \"FanParticles\"' box); each of six rays ends it at the "
                    "first wall or drawn border, so a line held across the air stops it there. Balls never block it."),
            "name": "Fan",
            "components": [{"type": "PolygonCollider2D", "isTrigger": True,
                            "points": [[4.3, -0.6], [-4.3, -0.6], [-4.3, h - 0.6], [4.3, h - 0.6]]},
                           {"type": "Fan", "force": 10, "columnArea": ".", "designBox": "Design", "bodyCollider": "Body"},
                           sound("Fan", 0.3)],
            "children": [
                {"name": "Design", "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [8.6, h],
                                                   "offset": [0, r4(h / 2 - 0.6)]}]},
                mesh("Body", "Materials/Mechanics/FanHousing", [0, -1.15, 0.2], [9.4, 1.1, 1.4],
                     extra=[{"type": "BoxCollider2D", "size": [1, 1], "friction": 0.3}]),
                mesh("Grille", "Materials/Mechanics/FanBlade", [0, -0.62, -0.3], [8.8, 0.14, 0.2]),
                *[mesh(f"Blade{i}", "Materials/Mechanics/FanBlade", [r4(-3.3 + 2.2 * i), -1.15, -0.55], [1.4, 0.5, 0.1],
                       [0, 0, 20]) for i in range(4)],
                {"name": "FanParticles", "position": [0, -0.4, 0.6], "components": [
                    particles(material="Materials/Mechanics/FanAir", startLifetime=[4.0, 4.0], startSpeed=[2.3, 2.6],
                              startSize=[0.12, 0.2], startColor={"min": "#FFFFFFB0", "max": "#D8F0FFB0"},
                              rateOverTime=40, shape={"type": "Box", "boxSize": [8.2, 0.1, 0.1]},
                              endColor=[1, 1, 1, 0], maxParticles=200,
                              sizeOverLifetime=[[0, 0.6], [0.15, 1.6], [1, 1.0]])]}]}


def magnet():
    r = 5.0
    return {"// ": ("A magnet: pulls the balls inside its circle (radius: override the root's CircleCollider2D and "
                    "\"Field\" scale) towards its centre with `force` when `isMagnetic` (red, minus), pushes them "
                    "out when not (blue, plus). A tap on it flips it."),
            "name": "Magnet",
            "components": [{"type": "CircleCollider2D", "radius": r, "isTrigger": True},
                           {"type": "Magnet", "force": 60, "isMagnetic": True, "circleCollider": ".",
                            "tapButton": "Button", "magnetParticles": "Waves", "plusColor": "#6FB0FF90",
                            "minusColor": "#FF708090", "plusCurve": [[0, 0.15], [1, 1.0]],
                            "minusCurve": [[0, 1.0], [1, 0.15]], "plusSign": "Button/Plus", "minusSign": "Button/Minus",
                            "faceRenderer": "Button/Face", "pullMaterial": "Materials/Mechanics/MagnetPull",
                            "pushMaterial": "Materials/Mechanics/MagnetPush"}],
            "children": [
                flat("Field", "Materials/Mechanics/SuctionRim", "ThinRing", [0, 0, 0.8], [r, r, 1]),
                {"name": "Waves", "position": [0, 0, 0.7], "components": [
                    particles(material="Materials/Mechanics/FanAir", startLifetime=[1.2, 1.2], startSpeed=0,
                              startSize=[2, 2], rateOverTime=1.6, shape={"type": "Point"},
                              endColor=[1, 1, 1, 0.2], maxParticles=4)]},
                {"name": "Core", "components": [{"type": "CircleCollider2D", "radius": 1.1, "friction": 0.2}],
                 "children": [mesh("Shell", "Materials/Mechanics/MagnetCap", [0, 0, 0.2], 2.2, mesh_name="Sphere")]},
                {"name": "Button", "position": [0, 0, -0.9], "tag": "InteractiveButton",
                 "components": [{"type": "CircleCollider2D", "radius": 1.5, "isTrigger": True}, {"type": "TapButton"},
                                sound("Tap")],
                 "children": [mesh("Face", "Materials/Mechanics/MagnetPull", [0, 0, 0], [2.2, 0.3, 2.2], [-90, 0, 0],
                                   "Cylinder"),
                              flat("Minus", "Materials/Mechanics/Icon", "MinusBar", [0, 0, -0.22], 1.8),
                              flat("Plus", "Materials/Mechanics/Icon", "PlusSign", [0, 0, -0.22], 1.8)]}]}


def magnet_balk():
    w = 10.0
    chevrons = [flat(f"Chevron{i}", "Materials/Mechanics/Icon", "Chevron", [r4(-w / 2 + 1.25 + 2.5 * i), 0, 0],
                     [-0.9, 0.9, 1]) for i in range(4)]
    return {"// ": ("A magnetic beam: a ball entering it stops dead, then drifts along it (to the left, the way the "
                    "chevrons point, when `isMagnetic`; a tap on its button flips it, before its chunk's balls "
                    "fall). Length: override the root's BoxCollider2D size [length, 3] and \"Magnet/Beam\" scale."),
            "name": "MagnetBalk",
            "components": [{"type": "BoxCollider2D", "size": [w, 3.0], "isTrigger": True},
                           {"type": "MagnetBalk", "force": 10, "isMagnetic": True, "tapButton": "Button",
                            "magnetBalkRenderer": "Beam", "plusMaterial": "Materials/Mechanics/BeamPlus",
                            "minusMaterial": "Materials/Mechanics/BeamMinus", "particleSystem": "Sparks",
                            "beamArea": ".", "magnetTransformObject": "Magnet", "buttonRenderer": "Button/Face"},
                           {"type": "DelayPhysicsActivatorCallbacks"}, {"type": "TapObservableComponent"}],
            "children": [
                mesh("Beam", "Materials/Mechanics/BeamPlus", [0, 0, 1.8], [w, 3.0, 0.2]),
                # Only the chevrons turn over (about the up axis) when the beam flips.
                {"name": "Magnet", "children": chevrons},
                {"name": "Sparks", "components": [
                    particles(material="Materials/Mechanics/FanAir", startLifetime=[2.6, 2.6], startSpeed=[3.6, 4.0],
                              startSize=[0.15, 0.25], startColor={"min": "#FFFFFFC0", "max": "#FFFFFFC0"},
                              rateOverTime=12, shape={"type": "Box", "boxSize": [0.1, 2.4, 0.1]},
                              endColor=[1, 1, 1, 0], maxParticles=60)]},
                {"name": "Button", "position": [0, -2.6, -0.8], "tag": "InteractiveButton",
                 "components": [{"type": "CircleCollider2D", "radius": 1.2, "isTrigger": True}, {"type": "TapButton"},
                                sound("Tap")],
                 "children": tap_face("Face", "Materials/Mechanics/BeamButton", 2.0, "ArrowPair", icon_scale=1.5)}]}


def accelerator():
    w = 8.0
    return {"// ": ("An accelerator strip: drives every ball touching it along itself (to the right, the way its "
                    "chevrons point; `isClockwise` to the left) with `force`. Length: override \"Strip\" scale "
                    "[length, 0.6, 1.2] and the root's BoxCollider2D size."),
            "name": "Accelerator",
            "components": [{"type": "BoxCollider2D", "size": [w, 0.6], "friction": 0.1},
                           {"type": "Accelerator", "force": 20, "isClockwise": False}],
            "children": [mesh("Strip", "Materials/Mechanics/Accelerator", [0, 0, 0.2], [w, 0.6, 1.2])]
            + [flat(f"Chevron{i}", "Materials/Mechanics/Icon", "Chevron", [r4(-w / 2 + 1 + 2 * i), 0, -0.45],
                    [0.55, 0.5, 1]) for i in range(4)]}


def bumper():
    return {"// ": ("A bumper pad: kicks every ball hitting it away (impulse `force`) and squashes; hits during a "
                    "squash make the next one deeper."),
            "name": "Bumper",
            "components": [{"type": "BoxCollider2D", "size": [4.0, 0.9], "offset": [0, 0.05], "bounciness": 0.2},
                           {"type": "Bumper", "force": 15, "meshObject": "Pad"}],
            "children": [{"name": "Pad", "position": [0, -0.4, 0], "children": [
                mesh("Cushion", "Materials/Mechanics/Bumper", [0, 0.45, 0.2], [4.0, 0.9, 1.4])]},
                mesh("Base", "Materials/Mechanics/BumperBase", [0, -0.55, 0.3], [4.4, 0.3, 1.2])]}


def suction_zone():
    r = 4.0
    return {"// ": ("A suction zone: pulls the balls inside its circle towards its centre (`suctionForce`); balls "
                    "in bubbles pass. Radius: override the CircleCollider2D and \"Look\" scale."),
            "name": "SuctionZone",
            "components": [{"type": "CircleCollider2D", "radius": r, "isTrigger": True},
                           {"type": "SuctionZone", "suctionForce": 4}],
            "children": [{"name": "Look", "scale": [r, r, 1], "children": [
                flat("Disc", "Materials/Mechanics/Suction", "Disc", [0, 0, 0.9], 1),
                flat("Rim", "Materials/Mechanics/SuctionRim", "ThinRing", [0, 0, 0.85], 1),
                {**flat("Swirl", "Materials/Mechanics/SuctionRim", "Swirl", [0, 0, 0.8], 1),
                 "components": [{"type": "MeshFilter", "mesh": "Meshes/Mechanics/Swirl"},
                                {"type": "MeshRenderer", "material": "Materials/Mechanics/SuctionRim"},
                                {"type": "UiRotator", "speed": -90}]}]}]}


def bubble_zone():
    w, h = 8.0, 4.0
    return {"// ": ("A bubble zone: a ball entering it gets a bubble and floats up at 30 % of gravity, passing "
                    "through other balls, until it touches an object tagged \"BubbleZone\" (BubblePopper). Size: "
                    "override the BoxCollider2D size and \"Look\" scale."),
            "name": "BubbleZone",
            "components": [{"type": "BoxCollider2D", "size": [w, h], "isTrigger": True},
                           {"type": "BubbleZone", "sphere": "Templates/Mechanics/BubbleSphere"}, sound("Bubble", 0.5)],
            "children": [{"name": "Look", "scale": [w, h, 1], "children": [
                mesh("Water", "Materials/Mechanics/BubbleZone", [0, 0, 0.9], [1, 1, 0.05], mesh_name="Quad"),
                mesh("Surface", "Materials/Mechanics/BubbleRim", [0, 0.49, 0.85], [1, 0.03, 0.05], mesh_name="Quad")]},
                {"name": "Rising", "position": [0, r4(-h / 2), 0.8], "components": [
                    particles(material="Materials/Mechanics/FanAir", startLifetime=[1.4, 1.4], startSpeed=[2.6, 3.0],
                              startSize=[0.25, 0.45], startColor={"min": "#FFFFFF90", "max": "#DFF8FF90"},
                              rateOverTime=10, shape={"type": "Box", "boxSize": [w - 0.6, 0.1, 0.1]},
                              endColor=[1, 1, 1, 0], maxParticles=30)]}]}


def bubble_sphere():
    return {"// ": "The bubble around a ball in a bubble zone.", "name": "BubbleSphere",
            "children": [mesh("Film", "Materials/Mechanics/Bubble", [0, 0, -0.1], 1.7, mesh_name="Sphere"),
                         flat("Shine", "Materials/Mechanics/BubbleRim", "ThinRing", [0, 0, -0.95], 0.85)]}


def bubble_popper():
    return {"// ": "A bar that pops the bubbles of balls touching it (tagged \"BubbleZone\").",
            "name": "BubblePopper", "tag": "BubbleZone",
            "components": [{"type": "BoxCollider2D", "size": [6.0, 0.6], "friction": 0.2}],
            "children": [mesh("Bar", "Materials/Mechanics/BubblePopper", [0, 0, 0.2], [6.0, 0.6, 1.2]),
                         *[mesh(f"Spike{i}", "Materials/Mechanics/Bolt", [r4(-2.25 + 1.5 * i), -0.35, 0.0], 0.32,
                                mesh_name="Sphere") for i in range(4)]]}


def black_hole():
    r = 3.0
    return {"// ": ("A black hole: swallows the balls, bombs and weights that enter its circle. Radius: override the "
                    "CircleCollider2D and \"Look\" scale."),
            "name": "BlackHole",
            "components": [{"type": "CircleCollider2D", "radius": r, "isTrigger": True},
                           {"type": "BlackHole", "suctionSpeed": 1}, sound("BlackHole", 0.1)],
            "children": [{"name": "Look", "scale": [r, r, 1], "children": [
                flat("Halo", "Materials/Mechanics/Suction", "Disc", [0, 0, 0.9], 1),
                flat("Core", "Materials/Mechanics/BlackHole", "Disc", [0, 0, 0.85], 0.45),
                {"name": "Swirl", "position": [0, 0, 0.8], "components": [
                    {"type": "MeshFilter", "mesh": "Meshes/Mechanics/Swirl"},
                    {"type": "MeshRenderer", "material": "Materials/Mechanics/BlackHoleRim"},
                    {"type": "UiRotator", "speed": 120}]}]}]}


def weight():
    return {"// ": "A heavy grey block: sets off the bombs it touches, presses floor buttons, and a black hole "
                   "swallows it.",
            "name": "Weight",
            "components": [{"type": "Body2D", "mass": 6}, {"type": "BoxCollider2D", "size": [1.6, 1.6], "friction": 0.4},
                           {"type": "Weight"}, {"type": "BlackHoleTriggerWeight"}, {"type": "PressButtonTrigger"}],
            "children": [mesh("Block", "Materials/Mechanics/Weight", [0, 0, 0], [1.6, 1.6, 1.6]),
                         mesh("Handle", "Materials/Mechanics/Bolt", [0, 0.9, 0], [0.8, 0.3, 0.6])]}


def teleport():
    return {"// ": ("A teleport: a ball entering the cyan ring vanishes and grows back at the orange ring "
                    "(\"Exit\"; place it with an override of its position), shot out along the exit's down axis "
                    "with `ShootForce` (turn the exit to aim)."),
            "name": "Teleport",
            "components": [{"type": "CircleCollider2D", "radius": 1.4, "isTrigger": True},
                           {"type": "Teleport", "OtherEnd": "Exit", "ShootForce": 4}, sound("Teleport", 0.4)],
            "children": [
                flat("Ring", "Materials/Mechanics/TeleportIn", "Ring", [0, 0, 0.2], 1.6),
                flat("Core", "Materials/Mechanics/TeleportCore", "Disc", [0, 0, 0.4], 1.3),
                {"name": "Swirl", "position": [0, 0, 0.3], "scale": [1.2, 1.2, 1], "components": [
                    {"type": "MeshFilter", "mesh": "Meshes/Mechanics/Swirl"},
                    {"type": "MeshRenderer", "material": "Materials/Mechanics/TeleportIn"},
                    {"type": "UiRotator", "speed": 150}]},
                {"name": "Exit", "position": [0, -8, 0], "children": [
                    flat("Ring", "Materials/Mechanics/TeleportOut", "Ring", [0, 0, 0.2], 1.6),
                    flat("Core", "Materials/Mechanics/TeleportCore", "Disc", [0, 0, 0.4], 1.3),
                    flat("Arrow", "Materials/Mechanics/TeleportOut", "Chevron", [0, -2.2, 0.2], [0.9, 1.2, 1],
                         [0, 0, -90])]}]}


# A tube: five waypoints; the level script places them (tools/levels/fields_levels.py).
TUBE_POINTS = [(0, 6), (0, 3), (0, 0), (0, -3), (0, -6)]


def tube(splitter=False):
    pts = TUBE_POINTS
    # The end waypoints' up axes face out of the tube: an end without a partner moves out along it.
    path = [{"name": f"P{i}", "position": [x, y, 0]} for i, (x, y) in enumerate(pts)]
    path[-1]["rotation"] = [0, 0, 180]
    comp = {"type": "TubeSplitter" if splitter else "Tube", "topCollider": "Top", "bottomCollider": "Bottom",
            "topConnector": "TopConnector", "bottomConnector": "BottomConnector",
            "startPath": [f"Path/P{i}" for i in range(len(pts))]}
    children = [
        {"name": "Path", "children": path},
        {"name": "Body", "components": [{"type": "EdgeCollider2D", "points": [list(p) for p in pts], "edgeRadius": 1.9,
                                         "friction": 0.1}]},
        {"name": "Glass", "position": [0, 0, 0.5], "components": [
            {"type": "LineRenderer", "material": "Materials/Mechanics/TubeGlass", "useWorldSpace": False,
             "positions": [[x, y, 0] for x, y in pts], "startWidth": 4.4, "endWidth": 4.4}]},
        {"name": "RimL", "position": [0, 0, 0.4], "components": [
            {"type": "LineRenderer", "material": "Materials/Mechanics/TubeRim", "useWorldSpace": False,
             "positions": [[x - 2.1, y, 0] for x, y in pts], "startWidth": 0.25, "endWidth": 0.25}]},
        {"name": "RimR", "position": [0, 0, 0.4], "components": [
            {"type": "LineRenderer", "material": "Materials/Mechanics/TubeRim", "useWorldSpace": False,
             "positions": [[x + 2.1, y, 0] for x, y in pts], "startWidth": 0.25, "endWidth": 0.25}]},
    ]
    for end, (x, y), up in (("Top", pts[0], 0), ("Bottom", pts[-1], 180)):
        # The opening: near edge at the mouth (points 0-2), far edge 2.5 out (points 5-3).
        children.append({"name": end, "position": [x, y, 0], "rotation": [0, 0, up], "components": [
            {"type": "PolygonCollider2D", "isTrigger": True,
             "points": [[-2.0, 0.0], [0.0, 0.0], [2.0, 0.0], [2.0, 2.5], [0.0, 2.5], [-2.0, 2.5]]},
            {"type": "TubeOpening", "tubeEnd": end, "tube": ".."}],
            "children": [mesh("Mouth", "Materials/Mechanics/TubeMouth", [0, 0.1, 0.3], [4.8, 0.35, 1.0])]})
        children.append({"name": end + "Connector", "position": [x, r4(y + (0.2 if up == 0 else -0.2)), 0],
                         "rotation": [0, 0, up], "components": [
                             {"type": "CircleCollider2D", "radius": 0.4, "isTrigger": True},
                             {"type": "TubeConnector", "tubeEnd": end, "tube": ".."}]})
    if splitter:
        comp["pathsSplit"] = [{"path": ["Branches/L0", "Branches/L1"]}, {"path": ["Branches/R0", "Branches/R1"]}]
        children.append({"name": "Branches", "children": [
            {"name": "L0", "position": [-3, -8, 0]}, {"name": "L1", "position": [-6, -9, 0]},
            {"name": "R0", "position": [3, -8, 0]}, {"name": "R1", "position": [6, -9, 0]}]})
    note = ("A glass tube: a ball falling into an opening (the blue mouths) rides through it without physics and "
            "comes out of the far end, or runs on into a tube joined there (an end's connector facing another's "
            "within 4 units). A tube whose ends differ in height by 0.5 or more takes balls only at its upper end. "
            "Its openings take balls once its chunk's balls fall. Shape: override Path/P0..P4, Body, Glass, RimL/R, "
            "Top, Bottom and the connectors (tools/levels/fields_levels.py does it).")
    if splitter:
        note = ("A splitting tube: like a tube, then each ball runs on along one of its branches (Branches/...) "
                "chosen at random. ") + note
    return {"// ": note, "name": "TubeSplitter" if splitter else "Tube",
            "components": [comp, {"type": "DelayPhysicsActivatorCallbacks"}], "children": children}


def write_all():
    for name, m in MESHES.items():
        write(f"Meshes/Mechanics/{name}.json", m, compact=True)
    for name, mat in MATERIALS.items():
        write(f"Materials/Mechanics/{name}.json", mat)
    for name, fn in (("Fan", fan), ("Magnet", magnet), ("MagnetBalk", magnet_balk), ("Accelerator", accelerator),
                     ("Bumper", bumper), ("SuctionZone", suction_zone), ("BubbleZone", bubble_zone),
                     ("BubbleSphere", bubble_sphere), ("BubblePopper", bubble_popper), ("BlackHole", black_hole),
                     ("Weight", weight), ("Teleport", teleport), ("Tube", tube)):
        write(f"Templates/Mechanics/{name}.json", fn())
    write("Templates/Mechanics/TubeSplitter.json", tube(True))
    print("fields written under", os.path.abspath(mm.DATA))


if __name__ == "__main__":
    write_all()
