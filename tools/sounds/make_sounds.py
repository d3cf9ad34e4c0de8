#!/usr/bin/env python3
"""Synthesises the game's sound effects into data/Sounds/ (16-bit mono WAV, 44.1 kHz).

    python3 tools/sounds/make_sounds.py [output folder]

Standard library only, fixed random seed: the same script always writes the same files, so the
WAVs in the repository can be remade and reviewed like code. Every clip starts and ends on
silence with smooth envelopes (no clicks), peaks at -1 dBFS at most, keeps its partials below
9.3 kHz and rolls off above 12 kHz. The game sets the playing volumes; the clips are levelled to
the same peak.
"""

import math
import os
import random
import struct
import sys
import wave

# 44.1 kHz: the usual output rate, so the mixer plays the clips without resampling images.
RATE = 44100
PEAK = 0.89  # -1 dBFS
TWO_PI = 2.0 * math.pi
# Partials above this are left out: the sounds stay soft and toy-like, never piercing.
MAX_PARTIAL = 9300.0
# Everything is rolled off gently above this.
AIR = 12000.0

rng = random.Random(20240611)


def samples_for(seconds):
    return int(round(seconds * RATE))


# ---------------------------------------------------------------- envelopes and shapes

def envelope(n, attack, decay, hold=0.0, fade=0.004):
    """Raised-cosine attack, optional hold, exponential decay (time constant `decay`), and a short
    raised-cosine fade at the very end so the last sample is exactly zero."""
    a = max(1, samples_for(attack))
    h = samples_for(hold)
    f = max(1, samples_for(fade))
    out = []
    for i in range(n):
        if i < a:
            e = 0.5 - 0.5 * math.cos(math.pi * i / a)
        elif i < a + h:
            e = 1.0
        else:
            e = math.exp(-(i - a - h) / (decay * RATE))
        if i >= n - f:
            e *= 0.5 - 0.5 * math.cos(math.pi * (n - 1 - i) / f)
        out.append(e)
    return out


def sweep(n, f0, f1, curve=1.0):
    """Phase of a tone gliding from f0 to f1 over n samples (exponential glide, shaped by curve)."""
    phase = 0.0
    out = []
    ratio = f1 / f0
    for i in range(n):
        t = (i / max(1, n - 1)) ** curve
        out.append(phase)
        phase += TWO_PI * f0 * ratio ** t / RATE
    return out


def sine_glide(n, f0, f1, curve=1.0):
    return [math.sin(p) for p in sweep(n, f0, f1, curve)]


def bar(n, freq, decay, ratios=(1.0, 2.76, 5.40, 8.93), gains=(1.0, 0.25, 0.1, 0.03)):
    """A struck toy-glockenspiel bar: inharmonic partials, the higher ones dying faster."""
    out = [0.0] * n
    for r, g in zip(ratios, gains):
        f = freq * r
        if f > MAX_PARTIAL:
            continue
        d = decay / r ** 0.7
        for i in range(n):
            out[i] += g * math.sin(TWO_PI * f * i / RATE) * math.exp(-i / (d * RATE))
    return out


def noise(n):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


# ---------------------------------------------------------------- filters

def lowpass(x, cutoff):
    k = 1.0 - math.exp(-TWO_PI * cutoff / RATE)
    y, s = [], 0.0
    for v in x:
        s += k * (v - s)
        y.append(s)
    return y


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, low)]


def bandpass(x, centre, q):
    """Biquad band-pass (constant peak gain), centre in Hz; centre may be a list per sample."""
    y = []
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        c = centre[i] if isinstance(centre, list) else centre
        w = TWO_PI * min(c, MAX_PARTIAL) / RATE
        alpha = math.sin(w) / (2.0 * q)
        a0 = 1.0 + alpha
        b0, b2 = alpha / a0, -alpha / a0
        a1, a2 = -2.0 * math.cos(w) / a0, (1.0 - alpha) / a0
        out = b0 * v + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, out
        y.append(out)
    return y


# ---------------------------------------------------------------- mixing

def mul(a, b):
    return [p * q for p, q in zip(a, b)]


def scale(a, g):
    return [v * g for v in a]


def mix(n, *parts):
    """Sums (offset seconds, signal) parts into n samples."""
    out = [0.0] * n
    for offset, sig in parts:
        o = samples_for(offset)
        for i, v in enumerate(sig):
            if 0 <= o + i < n:
                out[o + i] += v
    return out


def remove_dc(x):
    # A gentle high-pass keeps the clip centred (a DC offset clicks when a sound starts or stops).
    return highpass(x, 20.0)


def finish(x, peak=PEAK):
    x = remove_dc(lowpass(lowpass(x, AIR), AIR))
    # Fade the ends to exact silence after filtering: a few milliseconds at the start keep the
    # attack, a longer fade at the end lets any ringing die away instead of being cut off.
    head = min(samples_for(0.003), len(x) // 4)
    tail = min(samples_for(0.04), len(x) // 6)
    for i in range(head):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * i / head)
    for i in range(tail):
        x[-1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / tail)
    top = max(abs(v) for v in x) or 1.0
    return [v * peak / top for v in x]


def write(folder, name, x):
    path = os.path.join(folder, name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in x)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return path


# ---------------------------------------------------------------- the effects

def ball_hit(freq, decay, brightness, click):
    """A small plastic ball knocking into something: a short pitched knock that drops a little in
    pitch, with a soft noise transient for the contact."""
    n = samples_for(decay * 6 + 0.01)
    body = mul(sine_glide(n, freq * 1.12, freq, 0.3), envelope(n, 0.0015, decay))
    over = mul(sine_glide(n, freq * 2.3, freq * 2.1, 0.3), envelope(n, 0.001, decay * 0.45))
    tick_n = samples_for(0.012)
    tick = mul(bandpass(noise(tick_n), freq * 2.5, 1.2), envelope(tick_n, 0.0008, 0.002))
    return mix(n, (0, body), (0, scale(over, brightness)), (0, scale(tick, click)))


# Clatter peaks far lower than the effects: a busy level overlaps dozens of hits a second on three
# sources (the fast band at full volume), and the sum has to stay under the effects, unclipped.
CLATTER_PEAK = 0.12  # -18 dBFS


def clatter_band(first_freq, spread, decay, brightness, click):
    clips = []
    for _ in range(4):
        f = first_freq * (1.0 + rng.uniform(-spread, spread))
        d = decay * rng.uniform(0.85, 1.15)
        clips.append(finish(ball_hit(f, d, brightness, click), CLATTER_PEAK))
    return clips


def puff():
    """A ball popping: a short airy puff with a tiny pitched pop inside."""
    n = samples_for(0.14)
    air = mul(bandpass(noise(n), [2200 - 1400 * i / n for i in range(n)], 0.9), envelope(n, 0.003, 0.03))
    pop = mul(sine_glide(n, 900, 420, 0.5), envelope(n, 0.001, 0.018))
    return finish(mix(n, (0, air), (0, scale(pop, 0.6))))


def cup_fill():
    """A ball lands in the cup: a round rising 'bloop' (the game raises its pitch as the cup fills)."""
    n = samples_for(0.2)
    body = mul(sine_glide(n, 420, 880, 0.6), envelope(n, 0.004, 0.06))
    shine = mul(sine_glide(n, 840, 1760, 0.6), envelope(n, 0.003, 0.03))
    return finish(mix(n, (0, body), (0, scale(shine, 0.2))))


def bubbles_pop():
    """A soap bubble popping: a quick upward blip with a wet little splash."""
    n = samples_for(0.1)
    blip = mul(sine_glide(n, 500, 1500, 0.4), envelope(n, 0.002, 0.025))
    splash = mul(highpass(noise(n), 3000), envelope(n, 0.001, 0.008))
    return finish(mix(n, (0, blip), (0, scale(splash, 0.25))))


def brick():
    """A ball knocking a brick: a dry, hollow wooden tock."""
    n = samples_for(0.12)
    knock = mul(bandpass(noise(n), 650, 6.0), envelope(n, 0.001, 0.025))
    tone = mul(sine_glide(n, 520, 470, 0.3), envelope(n, 0.0015, 0.03))
    high = mul(bandpass(noise(n), 1900, 3.0), envelope(n, 0.0008, 0.006))
    return finish(mix(n, (0, scale(knock, 3.0)), (0, tone), (0, scale(high, 1.2))))


def break_border():
    """A saw cutting a drawn wall: a crisp crack, a crumbly rattle and a falling tone."""
    n = samples_for(0.45)
    crack = mul(highpass(noise(n), 1200), envelope(n, 0.001, 0.02))
    rattle_src = [v if rng.random() < 0.08 else 0.0 for v in noise(n)]
    rattle = mul(bandpass(rattle_src, 1400, 2.0), envelope(n, 0.01, 0.12))
    fall = mul(sine_glide(n, 700, 250, 0.7), envelope(n, 0.003, 0.12))
    return finish(mix(n, (0, crack), (0, scale(rattle, 4.0)), (0, scale(fall, 0.5))))


def balls_burst():
    """A big ball bursts into small ones: a soft pop, then a sprinkle of tiny plops scattering."""
    n = samples_for(0.7)
    pop = mul(bandpass(noise(n), 900, 1.0), envelope(n, 0.002, 0.04))
    thump = mul(sine_glide(n, 260, 110, 0.5), envelope(n, 0.002, 0.07))
    parts = [(0, scale(pop, 1.6)), (0, thump)]
    t = 0.03
    while t < 0.5:
        f = rng.uniform(900, 1800)
        m = samples_for(0.05)
        plop = mul(sine_glide(m, f * 1.2, f, 0.3), envelope(m, 0.001, 0.012))
        parts.append((t, scale(plop, 0.35 * math.exp(-t / 0.25))))
        t += rng.uniform(0.015, 0.045)
    return finish(mix(n, *parts))


def rip_rope():
    """The lasso snaps: a sharp snap and a rope twang that drops away."""
    n = samples_for(0.35)
    snap = mul(highpass(noise(n), 2000), envelope(n, 0.0008, 0.012))
    twang = mul(sine_glide(n, 340, 120, 0.6), envelope(n, 0.002, 0.09))
    buzz = mul([math.sin(p) ** 3 for p in sweep(n, 680, 240, 0.6)], envelope(n, 0.002, 0.05))
    return finish(mix(n, (0, snap), (0, twang), (0, scale(buzz, 0.4))))


def negative():
    """Something did not work: two soft falling notes, round rather than harsh."""
    n = samples_for(0.42)
    parts = []
    for start, f in ((0.0, 392.0), (0.16, 311.1)):  # G4 then E flat 4
        m = samples_for(0.24)
        tone = [math.sin(p) + 0.25 * math.sin(3 * p) for p in sweep(m, f, f * 0.97)]
        parts.append((start, mul(lowpass(tone, 1800), envelope(m, 0.006, 0.07))))
    return finish(mix(n, *parts))


def fail():
    """The level is lost: a gentle low thud and a slow falling 'womp'."""
    n = samples_for(0.9)
    thud = mul(sine_glide(n, 140, 60, 0.4), envelope(n, 0.003, 0.12))
    body = mul(lowpass(lowpass(noise(n), 250), 250), envelope(n, 0.002, 0.05))
    womp = mul(sine_glide(n, 330, 196, 0.8), envelope(n, 0.03, 0.25))
    womp2 = mul(sine_glide(n, 660, 392, 0.8), envelope(n, 0.03, 0.15))
    return finish(mix(n, (0, thud), (0, scale(body, 3.0)), (0.05, scale(womp, 0.45)),
                      (0.05, scale(womp2, 0.12))))


def win():
    """The cup is full: a bright glockenspiel arpeggio up to a ringing major chord."""
    n = samples_for(1.9)
    notes = (1046.5, 1318.5, 1568.0, 2093.0)  # C6 E6 G6 C7
    parts = []
    for k, f in enumerate(notes):
        m = n - samples_for(0.08 * k)
        ring = bar(m, f, 0.45 if k < 3 else 0.7)
        parts.append((0.08 * k, mul(ring, envelope(m, 0.001, 10.0))))
    # A warm octave-low chord under the bars, swelling in as the arpeggio ends.
    for f in (523.25, 659.25, 783.99):
        m = samples_for(1.6)
        parts.append((0.24, scale(mul(sine_glide(m, f, f), envelope(m, 0.06, 0.4)), 0.18)))
    return finish(mix(n, *parts))


def button_click():
    """A button is pressed: a short soft wooden tick."""
    n = samples_for(0.08)
    tick = mul(bar(n, 1800.0, 0.02), envelope(n, 0.0005, 0.015))
    knock = mul(sine_glide(n, 420, 260, 0.5), envelope(n, 0.001, 0.02))
    return finish(mix(n, (0, scale(tick, 0.6)), (0, knock)), 0.5)


def chest_key_collect():
    """A key is picked up: two quick sparkling notes going up."""
    n = samples_for(0.8)
    parts = []
    for start, f in ((0.0, 1318.5), (0.09, 1975.5)):  # E6, B6
        m = n - samples_for(start)
        parts.append((start, mul(bar(m, f, 0.25), envelope(m, 0.001, 10.0))))
    return finish(mix(n, *parts))


def chest_room_show():
    """The chest room opens: a soft rising whoosh that blooms into a shimmer."""
    n = samples_for(0.9)
    centre = [500 * 8 ** (i / n) for i in range(n)]
    whoosh = mul(bandpass(noise(n), centre, 1.5), envelope(n, 0.25, 0.15, hold=0.05))
    parts = [(0, scale(whoosh, 1.2))]
    for k, f in enumerate((1568.0, 2093.0, 2637.0)):  # G6 C7 E7
        m = samples_for(0.5)
        parts.append((0.3 + 0.05 * k, scale(mul(bar(m, f, 0.2), envelope(m, 0.001, 10.0)), 0.35)))
    return finish(mix(n, *parts))


def chest_room_add_keys():
    """The room's keys appear: three light metallic jingles stepping up."""
    n = samples_for(0.5)
    parts = []
    for k, f in enumerate((1760.0, 2217.5, 2637.0)):  # A6 C#7 E7
        m = samples_for(0.3)
        ting = bar(m, f, 0.09, ratios=(1.0, 2.4, 4.1), gains=(1.0, 0.4, 0.15))
        jingle = mul(highpass(noise(m), 4000), envelope(m, 0.0008, 0.01))
        parts.append((0.1 * k, mix(m, (0, ting), (0, scale(jingle, 0.3)))))
    return finish(mix(n, *parts))


def chest_room_open_chest():
    """A chest opens: a wooden clunk of the lid, then a magical arpeggio of sparkles."""
    n = samples_for(1.2)
    clunk = mul(bandpass(noise(n), 300, 3.0), envelope(n, 0.002, 0.05))
    low = mul(sine_glide(n, 180, 120, 0.5), envelope(n, 0.002, 0.08))
    parts = [(0, scale(clunk, 3.0)), (0, low)]
    notes = (1046.5, 1318.5, 1568.0, 2093.0, 2637.0)  # C6 E6 G6 C7 E7
    for k, f in enumerate(notes):
        m = samples_for(0.8)
        parts.append((0.15 + 0.06 * k, scale(mul(bar(m, f, 0.3), envelope(m, 0.001, 10.0)), 0.45)))
    return finish(mix(n, *parts))


def tighten_rope():
    """The lasso tightening, a seamless loop: creaky stretching of a rope in two slow swells. Each
    swell is silent at its ends, so the loop point and the first play start without a click."""
    loop = 1.2
    n = samples_for(loop)
    swell = [math.sin(math.pi * ((i / n * 2.0) % 1.0)) ** 2 for i in range(n)]
    # The creak: a pulse train whose rate rises during each swell, rung through wood-like resonances.
    pulses = [0.0] * n
    phase = 0.0
    for i in range(n):
        rate = 28.0 + 22.0 * ((i / n * 2.0) % 1.0)
        phase += rate / RATE
        if phase >= 1.0:
            phase -= 1.0
            pulses[i] = rng.uniform(0.6, 1.0)
    creak = [a + 0.6 * b for a, b in zip(bandpass(pulses, 720, 10.0), bandpass(pulses, 1450, 10.0))]
    rub = lowpass(lowpass(noise(n), 380), 380)
    sig = [c * 7.0 + r * 1.6 for c, r in zip(creak, rub)]
    # No hiss: the loop sits under everything else for seconds at a time.
    return finish(mul(lowpass(lowpass(sig, 3500), 3500), swell))


EFFECTS = {
    "TightenRope": tighten_rope,
    "BallsBurst": balls_burst,
    "LassoNegative": negative,
    "RipRope": rip_rope,
    "Puff": puff,
    "Win": win,
    "Fail": fail,
    "CupFill": cup_fill,
    "BreakBorder": break_border,
    "Brick": brick,
    "BubblesPop": bubbles_pop,
    "ChestKeyCollect": chest_key_collect,
    "ChestRoomShow": chest_room_show,
    "ChestRoomAddKeys": chest_room_add_keys,
    "ChestRoomOpenChest": chest_room_open_chest,
    "ButtonClick": button_click,
}

# Ball clatter, one set per speed band: slow hits are soft low plops, fast ones bright clacks.
CLATTER = {
    "Balls/Soft": dict(first_freq=760.0, spread=0.12, decay=0.012, brightness=0.08, click=0.15),
    "Balls/Medium": dict(first_freq=1150.0, spread=0.1, decay=0.01, brightness=0.2, click=0.35),
    "Balls/Hard": dict(first_freq=1650.0, spread=0.1, decay=0.008, brightness=0.35, click=0.6),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "Sounds")
    for name, make in EFFECTS.items():
        write(folder, name, make())
    for prefix, params in CLATTER.items():
        for k, clip in enumerate(clatter_band(**params), start=1):
            write(folder, "%s%d" % (prefix, k), clip)
    print("wrote %d clips to %s" % (len(EFFECTS) + 4 * len(CLATTER), os.path.normpath(folder)))


if __name__ == "__main__":
    main()
