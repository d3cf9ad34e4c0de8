#!/usr/bin/env python3
"""Synthesises the sounds of the level mechanics into data/Sounds/Mechanics/ with the helpers and
the conventions of make_sounds.py (16-bit mono WAV, 44.1 kHz, soft toy-like clips, same peak).

    python3 tools/sounds/make_mechanic_sounds.py [output folder]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds as s  # noqa: E402


def tap():
    """A finger taps a mechanic's button: a short soft plastic click."""
    n = s.samples_for(0.12)
    knock = s.mul(s.sine_glide(n, 1400, 900, 0.5), s.envelope(n, 0.0008, 0.018))
    tick = s.mul(s.bandpass(s.noise(n), 3200, 4.0), s.envelope(n, 0.0005, 0.004))
    return s.finish(s.mix(n, (0, knock), (0, s.scale(tick, 1.5))))


def rotate():
    """A rotator turns its piece a quarter: a click, then a quick rising swish and a soft stop."""
    n = s.samples_for(0.34)
    click = s.mul(s.sine_glide(n, 1600, 1100, 0.5), s.envelope(n, 0.0008, 0.012))
    centre = [600 * 4 ** (i / n) for i in range(n)]
    swish = s.mul(s.bandpass(s.noise(n), centre, 2.0), s.envelope(n, 0.08, 0.05, hold=0.08))
    stop = s.mul(s.sine_glide(n, 520, 440, 0.5), s.envelope(n, 0.001, 0.03))
    return s.finish(s.mix(n, (0, click), (0.02, s.scale(swish, 0.9)), (0.25, s.scale(stop, 0.5))))


def press():
    """A ball presses a floor button: a low clunk with a small spring twang."""
    n = s.samples_for(0.4)
    clunk = s.mul(s.bandpass(s.noise(n), 240, 3.0), s.envelope(n, 0.002, 0.04))
    body = s.mul(s.sine_glide(n, 210, 130, 0.5), s.envelope(n, 0.002, 0.07))
    twang = s.mul(s.sine_glide(n, 880, 700, 0.7), s.envelope(n, 0.005, 0.08))
    return s.finish(s.mix(n, (0, s.scale(clunk, 3.0)), (0, body), (0.03, s.scale(twang, 0.25))))


def slide():
    """A pin slides out: a short airy zip that falls away."""
    n = s.samples_for(0.32)
    centre = [2600 * 0.35 ** (i / n) for i in range(n)]
    zip_ = s.mul(s.bandpass(s.noise(n), centre, 3.0), s.envelope(n, 0.01, 0.07, hold=0.05))
    return s.finish(s.scale(zip_, 1.0))


def chime():
    """A ball goes into a multiplier gate: a bright two-note glockenspiel chime."""
    n = s.samples_for(0.5)
    parts = []
    for start, f in ((0.0, 1568.0), (0.06, 2349.3)):  # G6, D7
        m = n - s.samples_for(start)
        parts.append((start, s.mul(s.bar(m, f, 0.18), s.envelope(m, 0.001, 10.0))))
    return s.finish(s.mix(n, *parts))


def whoosh():
    """A fan takes a ball: a soft breathy rush rising and falling."""
    n = s.samples_for(0.45)
    centre = [900 * 2.2 ** (i / n) for i in range(n)]
    air = s.mul(s.bandpass(s.noise(n), centre, 1.2), s.envelope(n, 0.12, 0.15, hold=0.05))
    return s.finish(s.scale(air, 1.0))


def warp():
    """A ball goes through a teleport: a quick falling then rising shimmer."""
    n = s.samples_for(0.4)
    down = s.mul(s.sine_glide(n, 1800, 500, 0.5), s.envelope(n, 0.005, 0.08))
    up = s.mul(s.sine_glide(n, 600, 2200, 0.5), s.envelope(n, 0.01, 0.1))
    sparkle = s.mul(s.bandpass(s.noise(n), 5000, 6.0), s.envelope(n, 0.02, 0.1))
    return s.finish(s.mix(n, (0, down), (0.12, s.scale(up, 0.7)), (0.05, s.scale(sparkle, 0.6))))


def bubble():
    """A ball is wrapped in a bubble: a round rising blip."""
    n = s.samples_for(0.22)
    blip = s.mul(s.sine_glide(n, 380, 1100, 0.4), s.envelope(n, 0.004, 0.05))
    return s.finish(blip)


def gulp():
    """A black hole swallows something: a low falling hum."""
    n = s.samples_for(0.6)
    hum = s.mul(s.sine_glide(n, 320, 70, 0.6), s.envelope(n, 0.02, 0.2, hold=0.1))
    rumble = s.mul(s.bandpass(s.noise(n), 180, 2.0), s.envelope(n, 0.05, 0.2))
    return s.finish(s.mix(n, (0, hum), (0, s.scale(rumble, 1.5))))


EFFECTS = {"Tap": tap, "Rotate": rotate, "Press": press, "Slide": slide, "GateChime": chime,
           "Fan": whoosh, "Teleport": warp, "Bubble": bubble, "BlackHole": gulp}


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data", "Sounds")
    for name, make in EFFECTS.items():
        print(s.write(os.path.join(root, "Mechanics"), name, make()))
