#!/usr/bin/env python3
"""Synthesises the sounds of the hazards into data/Sounds/Hazards/ with the helpers and the
conventions of make_sounds.py (16-bit mono WAV, 44.1 kHz, soft toy-like clips, same peak).

    python3 tools/sounds/make_hazard_sounds.py [output folder]

A saw cutting a line and a ball hitting a brick use the game's own sounds (BreakBorder, Brick).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds as s  # noqa: E402


def burn():
    """A ball burnt by a laser or a flame: a short hot sizzle with a soft puff."""
    n = s.samples_for(0.22)
    hiss = s.mul(s.highpass(s.bandpass(s.noise(n), 5200, 1.2), 2500), s.envelope(n, 0.004, 0.06))
    crackle_src = [v if s.rng.random() < 0.04 else 0.0 for v in s.noise(n)]
    crackle = s.mul(s.bandpass(crackle_src, 3000, 2.0), s.envelope(n, 0.002, 0.05))
    puff = s.mul(s.bandpass(s.noise(n), 700, 1.0), s.envelope(n, 0.002, 0.03))
    return s.finish(s.mix(n, (0, hiss), (0, s.scale(crackle, 3.0)), (0, s.scale(puff, 0.8))))


def fuse():
    """A lit fuse: a fizzing, crackling hiss that runs for the length of the fuse."""
    n = s.samples_for(1.6)
    hiss = s.mul(s.bandpass(s.noise(n), 4200, 0.9), s.envelope(n, 0.05, 10.0, fade=0.06))
    crackle_src = [v if s.rng.random() < 0.015 else 0.0 for v in s.noise(n)]
    crackle = s.mul(s.bandpass(crackle_src, 2400, 3.0), s.envelope(n, 0.02, 10.0, fade=0.06))
    # A slow flutter, as a fuse burns unevenly.
    flutter = [0.75 + 0.25 * math.sin(s.TWO_PI * 9.0 * i / s.RATE) for i in range(n)]
    return s.finish(s.mul(s.mix(n, (0, hiss), (0, s.scale(crackle, 5.0))), flutter))


def boom(length, thump_from, thump_to, body, bright):
    n = s.samples_for(length)
    thump = s.mul(s.sine_glide(n, thump_from, thump_to, 0.4), s.envelope(n, 0.003, body))
    rumble = s.mul(s.lowpass(s.noise(n), 260), s.envelope(n, 0.004, body * 1.6))
    crack = s.mul(s.bandpass(s.noise(n), 1600, 0.8), s.envelope(n, 0.001, 0.03))
    debris_src = [v if s.rng.random() < 0.02 else 0.0 for v in s.noise(n)]
    debris = s.mul(s.bandpass(debris_src, 2200, 2.5), s.envelope(n, 0.05, body))
    return s.finish(s.mix(n, (0, s.scale(thump, 1.2)), (0, s.scale(rumble, 3.0)), (0, s.scale(crack, bright)),
                          (0.04, s.scale(debris, 2.0))))


def bomb_blast():
    """A bomb goes off: a round cartoon boom with a crack and a patter of debris."""
    return boom(1.1, 150, 38, 0.2, 1.4)


def rocket_blast():
    """A rocket bursts: a shorter, higher pop-boom."""
    return boom(0.6, 260, 70, 0.09, 1.0)


def launch():
    """A rocket gun fires: a soft thump and a rising whoosh."""
    n = s.samples_for(0.45)
    thump = s.mul(s.sine_glide(n, 180, 90, 0.5), s.envelope(n, 0.002, 0.04))
    centre = [500 * 6 ** (i / n) for i in range(n)]
    whoosh = s.mul(s.bandpass(s.noise(n), centre, 1.6), s.envelope(n, 0.05, 0.12, hold=0.05))
    return s.finish(s.mix(n, (0, s.scale(thump, 1.4)), (0.01, s.scale(whoosh, 1.2))))


def balk_hit():
    """A ball knocks a cracked plank: a dull, creaky wooden thud."""
    n = s.samples_for(0.2)
    knock = s.mul(s.bandpass(s.noise(n), 380, 5.0), s.envelope(n, 0.001, 0.04))
    tone = s.mul(s.sine_glide(n, 300, 250, 0.4), s.envelope(n, 0.002, 0.05))
    creak = s.mul(s.bandpass(s.noise(n), [900 + 300 * i / n for i in range(n)], 12.0), s.envelope(n, 0.02, 0.05))
    return s.finish(s.mix(n, (0, s.scale(knock, 3.0)), (0, tone), (0.01, s.scale(creak, 2.0))))


def balk_break():
    """A plank gives way: a splintering crack and the pieces clattering off."""
    n = s.samples_for(0.8)
    crack = s.mul(s.highpass(s.noise(n), 900), s.envelope(n, 0.001, 0.03))
    snap = s.mul(s.bandpass(s.noise(n), 500, 3.0), s.envelope(n, 0.001, 0.06))
    parts = [(0, crack), (0, s.scale(snap, 2.5))]
    t = 0.08
    while t < 0.6:
        m = s.samples_for(0.08)
        f = s.rng.uniform(350, 700)
        tock = s.mul(s.bandpass(s.noise(m), f, 6.0), s.envelope(m, 0.001, 0.015))
        parts.append((t, s.scale(tock, 2.2 * math.exp(-t / 0.35))))
        t += s.rng.uniform(0.05, 0.12)
    return s.finish(s.mix(n, *parts))


EFFECTS = {"Burn": burn, "Fuse": fuse, "BombBlast": bomb_blast, "RocketBlast": rocket_blast, "Launch": launch,
           "BalkHit": balk_hit, "BalkBreak": balk_break}


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data", "Sounds")
    for name, make in EFFECTS.items():
        print(s.write(os.path.join(root, "Hazards"), name, make()))
