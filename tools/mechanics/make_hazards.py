#!/usr/bin/env python3
"""Writes the look of the hazards: their meshes (data/Meshes/Hazards/), materials
(data/Materials/Hazards/), the bomb's fuse (data/Animations/BombFuse.json), their effects and
templates (data/Templates/Mechanics/ and data/Templates/Mechanics/Effects/).

    python3 tools/mechanics/make_hazards.py [data-dir]

The sounds come from tools/sounds/make_hazard_sounds.py. Everything written is the plain JSON of
docs/levels.md; the script keeps the shapes and colours in one place. Colour code, so that a player
reads a hazard at once: what burns glows red and orange (the laser's beam, the flame), what cuts
is bright steel (the saw's teeth, the spikes), what explodes is black with a lit fuse or red with
white stripes (bombs, rockets), what breaks is wood (balks, with the hits they still take written
on them), what wears out is coloured brick.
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


# ---------------------------------------------------------------- meshes


class Flat:
    """A flat mesh in the x-y plane, facing the camera (which looks along +z)."""

    def __init__(self):
        self.v, self.t = [], []

    def add(self, x, y, z=0.0):
        self.v.append([r4(x), r4(y), r4(z)])
        return len(self.v) - 1

    def tri(self, a, b, c):
        self.t += [a, b, c]

    def json(self):
        return {"vertices": self.v, "normals": [[0.0, 0.0, -1.0]] * len(self.v), "subMeshes": [self.t]}


def saw_blade():
    """A disc of radius 1 with 14 hooked teeth round it; the hub is a separate sphere."""
    m = Flat()
    teeth, inner, outer = 14, 0.78, 1.0
    c = m.add(0, 0)
    ring = []
    for i in range(teeth):
        a0 = 2 * math.pi * i / teeth
        a1 = 2 * math.pi * (i + 0.7) / teeth
        ring.append(m.add(inner * math.cos(a0), inner * math.sin(a0)))
        ring.append(m.add(outer * math.cos(a1), outer * math.sin(a1)))  # the tooth's point
    n = len(ring)
    for i in range(n):
        m.tri(c, ring[(i + 1) % n], ring[i])
    return m.json()


def ring(inner=0.965, outer=1.0, segments=72):
    """A thin ring of radius 1 (a bomb's reach)."""
    m = Flat()
    prev = None
    for i in range(segments + 1):
        a = 2 * math.pi * i / segments
        o = m.add(outer * math.cos(a), outer * math.sin(a))
        k = m.add(inner * math.cos(a), inner * math.sin(a))
        if prev:
            m.tri(prev[0], o, prev[1])
            m.tri(prev[1], o, k)
        prev = (o, k)
    return m.json()


def spike_row(count=6, height=1.0):
    """`count` triangular spikes side by side across x -0.5 .. 0.5, from y 0 up to `height`."""
    m = Flat()
    w = 1.0 / count
    for i in range(count):
        x0 = -0.5 + i * w
        a, b, tip = m.add(x0 + 0.04 * w, 0), m.add(x0 + 0.96 * w, 0), m.add(x0 + 0.5 * w, height)
        m.tri(a, tip, b)
    return m.json()


def cone(radius=0.5, height=1.0, segments=20):
    """A cone along +y, base at y 0, with its normals (a rocket's nose)."""
    v, n, t = [], [], []
    slope = radius / height
    for i in range(segments):
        a0 = 2 * math.pi * i / segments
        a1 = 2 * math.pi * (i + 1) / segments
        am = (a0 + a1) / 2
        for a in (a0, a1):
            v.append([r4(radius * math.cos(a)), 0.0, r4(radius * math.sin(a))])
            nx, nz = math.cos(a), math.sin(a)
            ln = math.sqrt(1 + slope * slope)
            n.append([r4(nx / ln), r4(slope / ln), r4(nz / ln)])
        v.append([0.0, r4(height), 0.0])
        ln = math.sqrt(1 + slope * slope)
        n.append([r4(math.cos(am) / ln), r4(slope / ln), r4(math.sin(am) / ln)])
        k = 3 * i
        t += [k, k + 2, k + 1]
    return {"vertices": v, "normals": n, "subMeshes": [t]}


def fins():
    """Two swept fins at a rocket's tail, in the x-y plane (drawn from both sides)."""
    m = Flat()
    for s in (-1, 1):
        a, b, c, d = m.add(0.28 * s, 0.45), m.add(0.62 * s, -0.05), m.add(0.62 * s, -0.35), m.add(0.28 * s, -0.15)
        m.tri(a, b, c)
        m.tri(a, c, d)
    return m.json()


def crack():
    """A jagged crack line across a plank (drawn on its face)."""
    m = Flat()
    pts = [(-0.5, 0.02), (-0.3, -0.12), (-0.12, 0.1), (0.08, -0.08), (0.26, 0.12), (0.5, -0.02)]
    w = 0.05
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        a, b = m.add(x0, y0 - w), m.add(x0, y0 + w)
        c, d = m.add(x1, y1 - w), m.add(x1, y1 + w)
        m.tri(a, b, c)
        m.tri(b, d, c)
    return m.json()


# ---------------------------------------------------------------- materials


def toon(light, shadow, alpha=False, **extra):
    mat = {"shader": "Toon", "colors": {"_LightColor": light, "_ShadowColor": shadow}}
    if alpha:
        mat.update({"blend": "Alpha", "zWrite": False, "renderQueue": 3000})
    mat.update(extra)
    return mat


def glow(color, shader="Sprite", blend="Additive", **extra):
    mat = {"shader": shader, "colors": {"_Color": color}, "blend": blend, "zWrite": False, "renderQueue": 3100,
           "cull": "Off"}
    mat.update(extra)
    return mat


MATERIALS = {
    "Housing": toon("#4B5089", "#2E3262"),
    "HousingStripe": toon("#FFD34E", "#E0A526"),
    "LaserLens": toon("#FF4E6A", "#D61F45"),
    "BeamCore": glow("#FFF1F4"),
    "BeamGlow": glow("#FF1E4ACC", blend="Alpha"),
    "Flame": glow("#FFFFFF", shader="Unlit", blend="Alpha"),
    "Steel": toon("#EEF1F8", "#9BA3C2", cull="Off"),
    "SawHub": toon("#FF7A45", "#E0522A"),
    "SpikeBase": toon("#4B5089", "#2E3262"),
    "SpikeTeeth": toon("#F2F4FA", "#A7AECB", cull="Off"),
    "BombBody": toon("#3A3B4E", "#17171F"),
    "BombHot": toon("#FF4A3A9A", "#D0201C9A", alpha=True),
    "BombCap": toon("#C9CEDD", "#8088A6"),
    "Fuse": toon("#E0B777", "#A97B3E"),
    "Ember": glow("#FFB347", shader="Unlit", blend="Alpha"),
    "Reach": glow("#FFFFFF40", shader="Unlit", blend="Alpha"),
    "RocketBody": toon("#FF5468", "#C92D45"),
    "RocketNose": toon("#FFFFFF", "#C4C8DC"),
    "RocketFin": toon("#FFD34E", "#E0A526", cull="Off"),
    "GunBarrel": toon("#6B72B0", "#454B85"),
    "Wood": toon("#E8A45C", "#B26F33"),
    "WoodDark": toon("#9A5B25", "#6E3C12", cull="Off"),
    "WoodLabel": {"shader": "Text", "colors": {"_OutlineColor": "#6E3C12FF"}, "floats": {"_OutlineWidth": 0.28}},
    "SteelBall": toon("#DDE2F0", "#7F88AA"),
}
BRICKS = {"Pink": ("#FF7FAE", "#D9487F"), "Violet": ("#B19BFF", "#7D61E0"), "Teal": ("#48E0C8", "#1FAF9A"),
          "Orange": ("#FFAE52", "#E07A22")}
for _name, (_l, _s) in BRICKS.items():
    MATERIALS["Brick" + _name] = toon(_l, _s)
    MATERIALS["Brick" + _name + "Flash"] = toon(_l + "B0", _s + "B0", alpha=True)


def mat(name):
    return "Materials/Hazards/" + name


# ---------------------------------------------------------------- effects


def particles(material="Materials/Balls/Particles", **fields):
    base = {"type": "ParticleSystem", "material": material, "loop": False, "playOnAwake": True,
            "rateOverTime": 0, "simulationSpace": "World"}
    base.update(fields)
    return base


def sound(clip, volume=0.8, loop=False):
    return {"type": "AudioSource", "clip": "Sounds/Hazards/" + clip, "volume": volume, "playOnAwake": False,
            "loop": loop}


EFFECTS = {
    # Spikes blown away by a bomb: steel shards.
    "SpikesBreak": {"name": "SpikesBreak", "components": [
        particles(duration=0.5, startLifetime=[0.4, 0.7], startSpeed=[4, 9], startSize=[0.2, 0.4],
                  startColor={"min": "#F2F4FA", "max": "#A7AECB"}, gravityModifier=1.0, drag=0.4,
                  bursts=[{"time": 0, "count": 16}], shape={"type": "Circle", "radius": 0.8, "arc": 180},
                  endColor=[1, 1, 1, 0], endSize=0.4, maxParticles=20)]},
}


def blast(name, flash_color, sound_clip, radius, local=False, range_disc=True):
    """A fireball: a quick flash of the reach, a burst of fire and a ring of smoke; `radius` is the
    reach (in the effect's own units when `local`, so that the rocket can scale it to its range)."""
    space = "Local" if local else "World"
    children = [
        {"name": "Fire", "components": [particles(
            "Materials/ParticlesAdditive", duration=0.3, startLifetime=[0.25, 0.5], startSpeed=[radius * 2.0, radius * 4.0],
            startSize=[radius * 0.25, radius * 0.45], startColor={"min": "#FFE08A", "max": "#FF7A30"}, drag=3.0,
            bursts=[{"time": 0, "count": 26}], shape={"type": "Sphere", "radius": radius * 0.15}, endColor=[1, 0.3, 0.1, 0],
            endSize=1.6, simulationSpace=space, maxParticles=30)]},
        {"name": "Smoke", "components": [particles(
            duration=0.5, startLifetime=[0.5, 0.9], startSpeed=[radius * 1.2, radius * 1.8],
            startSize=[radius * 0.2, radius * 0.35], startColor={"min": "#6A6E8E", "max": "#9A9DB8"}, drag=2.2,
            bursts=[{"time": 0.05, "count": 18}], shape={"type": "Circle", "radius": radius * 0.3},
            endColor=[1, 1, 1, 0], endSize=2.2, simulationSpace=space, maxParticles=20)]},
    ]
    if range_disc:
        # The reach itself flashes: one big disc that swells to the blast's radius and fades.
        children.insert(0, {"name": "Reach", "components": [particles(
            "Materials/ParticlesAdditive", duration=0.2, startLifetime=[0.28, 0.28], startSpeed=[0, 0],
            startSize=[radius * 0.6, radius * 0.6], startColor={"min": flash_color, "max": flash_color},
            bursts=[{"time": 0, "count": 1}], shape={"type": "Point"}, endColor=[1, 1, 1, 0], endSize=3.4,
            simulationSpace=space, maxParticles=1)]})
    return {"name": name, "components": [sound(sound_clip, 0.8)], "children": children}


# ---------------------------------------------------------------- templates


def mesh(name, material, position=None, scale=None, rotation=None, mesh_name="Cube", extra=None, children=None):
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
    if children:
        obj["children"] = children
    return obj


def laser():
    return {"// ": ("A laser. Its beam leaves the housing 3.7 units along its right axis (the red lens) and runs "
                    "until the first solid thing: a wall or a drawn line stops it, balls and trigger areas do not. "
                    "From the moment the balls of its chunk fall until the chunk is won it burns every ball that "
                    "crosses it. Rotate it to aim; put its back outside the screen if it is in the way."),
            "name": "Laser",
            "components": [
                {"type": "EdgeCollider2D", "isTrigger": True, "points": [[3.7, 0], [100, 0]]},
                {"type": "Laser", "housingCollider": "Housing", "lineRenderer": "Beam/Core",
                 "glowRenderer": "Beam/Glow", "endPointParticles": "Sparks"},
                {"type": "DelayPhysicsActivatorCallbacks"},
                sound("Burn", 0.1)],
            "children": [
                {"name": "Housing", "position": [1.75, 0, 0],
                 "components": [{"type": "BoxCollider2D", "size": [3.5, 1.3], "friction": 0.3}],
                 "children": [
                     mesh("Body", mat("Housing"), [0, 0, 0.2], [3.5, 1.3, 1.2]),
                     mesh("Stripe", mat("HousingStripe"), [-0.6, 0, -0.42], [0.35, 1.32, 0.1]),
                     mesh("Stripe2", mat("HousingStripe"), [-1.1, 0, -0.42], [0.35, 1.32, 0.1]),
                     mesh("Nozzle", mat("Housing"), [1.85, 0, 0.2], [0.5, 0.8, 0.9]),
                     mesh("Lens", mat("LaserLens"), [1.95, 0, -0.1], 0.62, mesh_name="Sphere")]},
                {"name": "Beam", "position": [3.7, 0, -0.3], "children": [
                    {"name": "Glow", "components": [{"type": "LineRenderer", "material": mat("BeamGlow"),
                                                     "useWorldSpace": False, "startWidth": 0.9, "endWidth": 0.9}]},
                    {"name": "Core", "position": [0, 0, -0.05],
                     "components": [{"type": "LineRenderer", "material": mat("BeamCore"), "useWorldSpace": False,
                                     "startWidth": 0.26, "endWidth": 0.26}]}]},
                {"name": "Sparks", "position": [100, 0, -0.5], "components": [particles(
                    "Materials/ParticlesAdditive", loop=True, duration=1.0, rateOverTime=40, startLifetime=[0.15, 0.3],
                    startSpeed=[3, 6], startSize=[0.12, 0.25], startColor={"min": "#FFE0E6", "max": "#FF5070"},
                    shape={"type": "Cone", "radius": 0.1, "angle": 70}, endColor=[1, 0.3, 0.3, 0], endSize=0.3,
                    maxParticles=20)]},
            ]}


def flamethrower():
    height = 2.4  # the full flame, in the burner's own units (the template is scaled 4: 9.6 units)
    return {"// ": ("A flamethrower: a burner whose flame rises along its up axis (9.6 units at scale 4, 2.4 wide) "
                    "and burns every ball that enters it, at any time. A solid thing across the flame (a wall, a "
                    "drawn line) smothers it down to there; balls and bombs do not. Rotate it to aim it."),
            "name": "Flamethrower",
            "scale": 4,
            "components": [
                {"type": "PolygonCollider2D", "isTrigger": True,
                 "points": [[0.3, -0.325], [-0.3, -0.325], [-0.3, height - 0.325], [0.3, height - 0.325]]},
                {"type": "Flamethrower", "designBox": "DesignBox", "flameMesh": "Flame"},
                sound("Burn", 0.1)],
            "children": [
                {"name": "DesignBox", "components": [
                    {"type": "BoxCollider2D", "size": [0.6, height], "offset": [0, r4(height / 2 - 0.325)],
                     "isTrigger": True}]},
                {"name": "Burner", "components": [{"type": "BoxCollider2D", "size": [0.84, 0.36], "offset": [0, -0.51],
                                                   "friction": 0.3}],
                 "children": [
                     mesh("Body", mat("Housing"), [0, -0.55, 0.05], [0.84, 0.34, 0.3]),
                     mesh("Mouth", mat("Housing"), [0, -0.36, 0.05], [0.7, 0.08, 0.28]),
                     mesh("Stripe", mat("HousingStripe"), [0, -0.55, -0.11], [0.86, 0.08, 0.02])]},
                {"name": "Flame", "position": [0, 0, -0.02],
                 "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "material": mat("Flame")}]},
                {"name": "FlameParticles", "position": [0, -0.3, -0.05], "components": [particles(
                    "Materials/Balls/Particles", loop=True, duration=1.0, rateOverTime=42, startLifetime=[0.8, 1.0],
                    startSpeed=[3.2, 4.2], startSize=[0.16, 0.26], startColor={"min": "#FFE58A", "max": "#FF8A3A"},
                    shape={"type": "Box", "boxSize": [0.5, 0.05, 0.05]}, endColor=[1, 0.2, 0.05, 0], endSize=0.35,
                    simulationSpace="Local", maxParticles=60)]},
            ]}


def saw():
    return {"// ": ("A circular saw (radius 1.5). Its blade always spins; from the moment the balls of its chunk "
                    "fall until the chunk is won it pops every ball that touches it and cuts every drawn line "
                    "that touches it (a line between two anchors splits into two hanging halves). Draw clear of it."),
            "name": "Saw",
            "components": [
                {"type": "CircleCollider2D", "radius": 1.5, "friction": 0.2},
                {"type": "Saw", "rotationSpeed": -4},
                {"type": "DelayPhysicsActivatorCallbacks"}],
            "children": [
                {"name": "SawObject", "position": [0, 0, -0.2], "children": [
                    mesh("Blade", mat("Steel"), [0, 0, 0], 1.5, mesh_name="Meshes/Hazards/SawBlade"),
                    mesh("Hub", mat("SawHub"), [0, 0, -0.2], 0.75, mesh_name="Sphere"),
                    mesh("Bolt", mat("Housing"), [0.18, 0.18, -0.5], 0.16, mesh_name="Sphere")]},
                {"name": "SawSparksParticles", "position": [0, 0, -0.6], "components": [particles(
                    "Materials/ParticlesAdditive", loop=True, playOnAwake=False, duration=1.0, rateOverTime=60,
                    startLifetime=[0.15, 0.35], startSpeed=[4, 9], startSize=[0.12, 0.22],
                    startColor={"min": "#FFF4C0", "max": "#FFA030"}, gravityModifier=0.8,
                    shape={"type": "Cone", "radius": 0.1, "angle": 60}, endColor=[1, 0.4, 0.1, 0], endSize=0.4,
                    maxParticles=40)]},
            ]}


def spikes():
    return {"// ": ("A row of spikes pointing along its up axis, 1 unit long (scale x to lengthen it: [6, 1, 1] "
                    "makes six spikes a unit wide). A ball landing on the points pops; one touching the base from "
                    "below or behind does not. A bomb's blast destroys it."),
            "name": "Spikes",
            "components": [
                {"type": "BoxCollider2D", "size": [1, 0.8], "offset": [0, 0.4], "friction": 0.3},
                {"type": "Spikes", "spikeParticles": "Templates/Mechanics/Effects/SpikesBreak"}],
            "children": [
                mesh("Base", mat("SpikeBase"), [0, 0.12, 0.1], [1.0, 0.24, 1.0]),
                mesh("Teeth", mat("SpikeTeeth"), [0, 0.2, -0.42], [1.0, 0.72, 1.0], mesh_name="Meshes/Hazards/SpikeRow")]}


def bomb():
    return {"// ": ("A bomb (radius 0.9, a heavy rolling body). A ball, a weight, a rocket or a rocket gun touching "
                    "it lights its fuse; 1.6 s later it explodes and pops every ball within 6.6 units that no wall "
                    "or drawn line shields (the faint ring shows the reach), and blows away spikes, balks and "
                    "crates in range. A bomb that reaches the cup or a connector while the balls fall fails the "
                    "chunk. For a bomb that holds still override \"Body2D\" bodyType \"Static\"."),
            "name": "Bomb",
            "layer": "Bomb",
            "components": [
                {"type": "Body2D", "bodyType": "Dynamic", "mass": 4, "angularDamping": 2, "linearDamping": 0.2},
                {"type": "CircleCollider2D", "radius": 0.9, "friction": 0.5, "bounciness": 0.05},
                {"type": "Animator", "controller": "Animations/BombFuse"},
                {"type": "Bomb", "animator": ".", "explosionParticles": "Explosion", "explosionRange": 6.6,
                 "wickParticleSystem": "Look/Fuse/Spark", "look": "Look", "rangeIndicator": "Reach"},
                {"type": "PostChunkDeactivator"},
                sound("Fuse", 0.5)],
            "children": [
                {"name": "Look", "children": [
                    mesh("Body", mat("BombBody"), [0, 0, 0], 1.8, mesh_name="Sphere"),
                    mesh("Shine", mat("Steel"), [-0.38, 0.4, -0.72], [0.32, 0.22, 0.1], rotation=35, mesh_name="Sphere"),
                    dict(mesh("Hot", mat("BombHot"), [0, 0, -0.05], 1.9, mesh_name="Sphere"), active=False),
                    mesh("Cap", mat("BombCap"), [0, 0.86, 0], [0.6, 0.3, 0.6], mesh_name="Cylinder"),
                    {"name": "Fuse", "position": [0.12, 1.0, 0], "rotation": -18, "children": [
                        mesh("Cord", mat("Fuse"), [0, 0.28, 0], [0.14, 0.56, 0.14], mesh_name="Cylinder"),
                        {"name": "Spark", "position": [0, 0.58, -0.2], "components": [particles(
                            "Materials/ParticlesAdditive", loop=True, playOnAwake=False, duration=1.0,
                            rateOverTime=50, startLifetime=[0.12, 0.3], startSpeed=[1.5, 3.5], startSize=[0.1, 0.2],
                            startColor={"min": "#FFF6C0", "max": "#FFA030"}, gravityModifier=0.3,
                            shape={"type": "Sphere", "radius": 0.05}, endColor=[1, 0.4, 0.1, 0], endSize=0.3,
                            maxParticles=30)],
                         "children": [mesh("Ember", mat("Ember"), [0, 0, 0], 0.22, mesh_name="Sphere")]}]}]},
                mesh("Reach", mat("Reach"), [0, 0, 0.6], 1.0, mesh_name="Meshes/Hazards/Ring"),
                dict(blast("Explosion", "#FFD08A", "BombBlast", 6.6), position=[0, 0, -1.0]),
            ]}


def bomb_fuse_animation():
    beats = [0.0, 0.45, 0.8, 1.05, 1.25, 1.4, 1.5, 1.56, 1.6]
    scale_keys, hot_keys = [], []
    for i, t in enumerate(beats):
        up = i % 2 == 1
        grow = 1.0 + 0.05 * i
        scale_keys.append([t, r4(grow if up else 1.0 + 0.02 * i)])
        hot_keys.append([t, r4(0.55 if up else 0.0) if i < len(beats) - 1 else 0.8])
    curves = [{"path": "Look", "property": "localScale." + a, "keys": scale_keys, "interpolation": "Smooth"}
              for a in ("x", "y")]
    curves.append({"path": "Look/Fuse/Spark", "property": "localPosition.y", "keys": [[0, 0.58], [1.6, 0.05]]})
    curves.append({"path": "Look/Hot", "component": "GameObject", "property": "active",
                   "keys": [[0, 0], [0.45, 1], [0.8, 0], [1.05, 1], [1.25, 0], [1.4, 1], [1.5, 0], [1.56, 1]],
                   "interpolation": "Constant"})
    return {"// ": ("The burning fuse of a bomb: the spark runs down the fuse while the bomb swells and flashes "
                    "red ever faster; at the end it calls Explosion."),
            "defaultState": "Fuse",
            "states": [{"name": "Fuse", "clip": {"length": 1.6, "curves": curves,
                                                 "events": [{"time": 1.6, "function": "Explosion"}]}}]}


def rocket():
    return {"// ": ("A rocket, fired by a rocket gun along its up axis. It flies straight and explodes at the first "
                    "solid thing it touches (never its own gun), popping every ball within 3 units that nothing "
                    "solid shields."),
            "name": "Rocket",
            "layer": "Rocket",
            "components": [
                {"type": "Body2D", "bodyType": "Dynamic", "gravityScale": 0, "mass": 1, "freezeRotation": True},
                {"type": "BoxCollider2D", "size": [0.6, 1.5], "offset": [0, 0.1]},
                {"type": "Rocket", "speed": 11, "explosionParticles": "Explosion", "startParticles": "Launch",
                 "body": "Body", "explosionRange": 3},
            ],
            "children": [
                {"name": "Body", "children": [
                    mesh("Tube", mat("RocketBody"), [0, 0, 0], [0.5, 0.55, 0.5], mesh_name="Cylinder"),
                    mesh("Band", mat("RocketNose"), [0, 0.1, 0], [0.52, 0.08, 0.52], mesh_name="Cylinder"),
                    mesh("Nose", mat("RocketNose"), [0, 0.55, 0], [0.5, 0.55, 0.5], mesh_name="Meshes/Hazards/Cone"),
                    mesh("Fins", mat("RocketFin"), [0, -0.25, -0.05], 1.0, mesh_name="Meshes/Hazards/Fins")]},
                {"name": "Trail", "position": [0, -0.65, 0.1], "components": [particles(
                    "Materials/ParticlesAdditive", loop=True, duration=1.0, rateOverTime=45, startLifetime=[0.15, 0.3],
                    startSpeed=[2, 4], startSize=[0.18, 0.32], startColor={"min": "#FFE58A", "max": "#FF7A30"},
                    shape={"type": "Cone", "radius": 0.08, "angle": 12, "rotation": [0, 0, 180]},
                    endColor=[1, 0.3, 0.1, 0], endSize=0.2, maxParticles=20)]},
                {"name": "Launch", "position": [0, -0.6, 0], "components": [particles(
                    duration=0.3, startLifetime=[0.3, 0.5], startSpeed=[1.5, 3], startSize=[0.25, 0.45],
                    startColor={"min": "#D8DAE8", "max": "#FFFFFF"}, drag=2.0, bursts=[{"time": 0, "count": 10}],
                    shape={"type": "Circle", "radius": 0.2}, endColor=[1, 1, 1, 0], endSize=1.8, maxParticles=12)]},
                dict(blast("Explosion", "#FFB070", "RocketBlast", 1.0, local=True), position=[0, 0.4, -0.8]),
            ]}


def rocket_gun():
    return {"// ": ("A rocket gun: fires a rocket along its up axis every 2 × cooldown seconds (3 s) from the moment "
                    "its chunk is played until it is won; the yellow dots running from its muzzle show where the "
                    "rockets fly, up to the first solid thing. A line across their path catches them. Rotate it "
                    "to aim."),
            "name": "RocketGun",
            "components": [
                {"type": "BoxCollider2D", "size": [1.8, 1.2], "offset": [0, -0.2], "friction": 0.3},
                {"type": "RocketGun", "rocketTemplate": "Templates/Mechanics/Rocket",
                 "trajectoryTemplate": "Templates/Drawing/Trajectory", "spawn": "Muzzle", "cooldown": 1.5,
                 "meshHolder": "Mesh"},
                sound("Launch", 0.5)],
            "children": [
                {"name": "Mesh", "children": [
                    mesh("Base", mat("Housing"), [0, -0.2, 0.2], [1.8, 1.2, 1.2]),
                    mesh("Stripe", mat("HousingStripe"), [0, -0.35, -0.42], [1.82, 0.25, 0.1]),
                    mesh("Barrel", mat("GunBarrel"), [0, 0.75, 0.1], [0.95, 0.75, 0.95], mesh_name="Cylinder",
                         extra=[{"type": "BoxCollider2D", "size": [1, 2], "friction": 0.3}]),
                    mesh("Rim", mat("HousingStripe"), [0, 1.45, 0.05], [1.1, 0.12, 1.1], mesh_name="Cylinder")]},
                {"name": "Muzzle", "position": [0, 1.3, 0]},
            ]}


def balk(name, length, points):
    parts, n = [], 3
    w = length / n
    for i in range(n):
        x = -length / 2 + w * (i + 0.5)
        parts.append({"name": f"Part{i}", "position": [r4(x), 0, 0],
                      "components": [{"type": "Body2D", "bodyType": "Kinematic", "gravityScale": 1.5}],
                      "children": [mesh("Plank", mat("Wood"), [0, 0, 0.1], [r4(w - 0.06), 0.7, 1.0]),
                                   mesh("Grain", mat("WoodDark"), [0, 0.12, -0.42], [r4(w * 0.7), 0.05, 0.05]),
                                   mesh("Crack", mat("WoodDark"), [0, -0.08, -0.43], [r4(w * 0.8), 0.9, 1],
                                        mesh_name="Meshes/Hazards/Crack")]})
    return {"// ": (f"A breakable balk, {length} units long: it holds until it has taken `maxCollisionCount` points "
                    "of hits (the number on it; a ball is worth 1, a steel ball 10), shaking at each hit, then it "
                    "breaks apart. A bomb's blast breaks it at once."),
            "name": name,
            "components": [
                {"type": "BoxCollider2D", "size": [length, 0.7], "friction": 0.3},
                {"type": "BrokenBalk", "maxCollisionCount": points,
                 "brokenBalkParts": [f"Part{i}" for i in range(n)], "particleSystem": "Chips",
                 "brokenAudioClip": "Sounds/Hazards/BalkBreak", "label": "Label"},
                sound("BalkHit", 0.3)],
            "children": parts + [
                {"name": "Label", "position": [0, 0, -0.8], "components": [
                    {"type": "TextMesh", "material": mat("WoodLabel"), "text": str(points), "fontSize": 1.1,
                     "color": "#FFFFFF"}]},
                {"name": "Chips", "position": [0, 0, -0.6], "components": [particles(
                    playOnAwake=False, duration=0.3, startLifetime=[0.3, 0.6], startSpeed=[2, 5],
                    startSize=[0.12, 0.25], startColor={"min": "#E8A45C", "max": "#9A5B25"}, gravityModifier=1.0,
                    bursts=[{"time": 0, "count": 3}], shape={"type": "Box", "boxSize": [length, 0.5, 0.1]},
                    endColor=[1, 1, 1, 0], maxParticles=12)]}]}


def brick():
    groups = [{"simpleMaterial": mat("Brick" + n), "transparentMaterial": mat("Brick" + n + "Flash")} for n in BRICKS]
    return {"// ": ("A brick (2 × 1): it throws back every ball that hits it and wears out, flashing at each hit; "
                    "it goes at hit number `collisionCount`. Its colour is one of four, drawn when it is made."),
            "name": "Brick",
            "components": [
                {"type": "BoxCollider2D", "size": [2, 1], "friction": 0.2},
                {"type": "BrickElement", "collisionCount": 6, "force": 8, "scaleFrameTime": 0.1,
                 "elementMesh": "Element", "collisionMesh": "Flash", "elementRenderer": "Element",
                 "collisionRenderer": "Flash", "brickMaterialGroups": groups, "explosion": "Burst"}],
            "children": [
                mesh("Element", mat("BrickPink"), [0, 0, 0], [1.94, 0.94, 1.0]),
                mesh("Flash", mat("BrickPinkFlash"), [0, 0, 0.15], [1.96, 0.96, 0.9]),
                {"name": "Burst", "position": [0, 0, -0.6], "components": [particles(
                    playOnAwake=False, duration=0.3, startLifetime=[0.3, 0.55], startSpeed=[3, 7],
                    startSize=[0.2, 0.4], startColor={"min": "#FFFFFF", "max": "#FFFFFF"}, gravityModifier=0.8,
                    drag=0.5, bursts=[{"time": 0, "count": 14}], shape={"type": "Box", "boxSize": [1.8, 0.8, 0.1]},
                    endColor=[1, 1, 1, 0], endSize=0.3, maxParticles=16)]}]}


def steel_ball():
    return {"// ": ("A heavy steel ball: it breaks a balk at once (worth 10 points), sets bombs off, and is not a "
                    "ball for the cup."),
            "name": "SteelBall",
            "components": [
                {"type": "Body2D", "bodyType": "Dynamic", "mass": 6, "angularDamping": 0.3},
                {"type": "CircleCollider2D", "radius": 0.8, "friction": 0.3, "bounciness": 0.1},
                {"type": "Weight"},
                {"type": "BrokenBalkTriggerComponent", "pointsOnHit": 10}],
            "children": [mesh("Look", mat("SteelBall"), [0, 0, 0], 1.6, mesh_name="Sphere")]}


def write_all():
    write("Meshes/Hazards/SawBlade.json", saw_blade(), compact=True)
    write("Meshes/Hazards/Ring.json", ring(), compact=True)
    write("Meshes/Hazards/SpikeRow.json", spike_row(), compact=True)
    write("Meshes/Hazards/Cone.json", cone(), compact=True)
    write("Meshes/Hazards/Fins.json", fins(), compact=True)
    write("Meshes/Hazards/Crack.json", crack(), compact=True)
    for name, m in MATERIALS.items():
        write(f"Materials/Hazards/{name}.json", m)
    for name, fx in EFFECTS.items():
        write(f"Templates/Mechanics/Effects/{name}.json", fx)
    write("Animations/BombFuse.json", bomb_fuse_animation())
    write("Templates/Mechanics/Laser.json", laser())
    write("Templates/Mechanics/Flamethrower.json", flamethrower())
    write("Templates/Mechanics/Saw.json", saw())
    write("Templates/Mechanics/Spikes.json", spikes())
    write("Templates/Mechanics/Bomb.json", bomb())
    write("Templates/Mechanics/Rocket.json", rocket())
    write("Templates/Mechanics/RocketGun.json", rocket_gun())
    write("Templates/Mechanics/BrokenBalk.json", balk("BrokenBalk", 6.0, 10))
    write("Templates/Mechanics/BrokenBalkShort.json", balk("BrokenBalkShort", 3.6, 10))
    write("Templates/Mechanics/Brick.json", brick())
    write("Templates/Mechanics/SteelBall.json", steel_ball())
    print("hazards written under", os.path.abspath(DATA))


if __name__ == "__main__":
    write_all()
