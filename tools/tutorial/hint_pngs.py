#!/usr/bin/env python3
"""Renders every tutorial hint in place, as a new player meets it, into docs/images/tutorial/.

    python3 tools/tutorial/hint_pngs.py CUPFALL [OUT_DIR]

CUPFALL is the cupfall program (build/<dir>/apps/cupfall/cupfall). A hint in a later phase (the
chunk below a lasso, the hand behind a tap hint, the second of two lines) is shown by playing only
the strokes of the stored solution before it, from a copy of the data, and stopping while the hand
traces.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# (file, level index, strokes of the solution played first, seconds in)
SHOTS = [
    ("level01_line.png", 0, 0, 1.6),
    ("level02_first_line.png", 1, 0, 1.6),
    ("level02_second_line.png", 1, 1, 4.6),
    ("level03_anchors.png", 2, 0, 2.0),
    ("level04_loop.png", 3, 0, 2.0),
    ("level05_delayed_loop.png", 4, 0, 6.6),
    ("level05_next_part.png", 4, 1, 9.0),
    ("level06_gate.png", 5, 0, 2.0),
    ("level07_tap_rotator.png", 6, 0, 1.6),
    ("level07_line_after_tap.png", 6, 1, 3.4),
    ("level08_hang.png", 7, 0, 2.0),
    ("level09_spike.png", 8, 0, 2.0),
    ("level09_red_area.png", 8, 1, 10.0),
    ("level10_glass.png", 9, 0, 2.0),
    ("level18_red_gate.png", 17, 0, 2.0),
    ("level19_tap_pin.png", 18, 0, 1.6),
    ("level20_tap_button_mover.png", 19, 0, 1.6),
    ("level21_floor_button.png", 20, 0, 2.0),
    ("level28_tube.png", 27, 0, 2.0),
    ("level32_tap_beam.png", 31, 0, 1.6),
    ("level43_laser.png", 42, 0, 2.0),
    ("level45_saw.png", 44, 0, 2.0),
    ("level47_bomb.png", 46, 0, 2.0),
    ("level48_rocket_gun.png", 47, 0, 2.0),
]


def main():
    cupfall = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "images", "tutorial")
    os.makedirs(out, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="cupfall-hints-")
    data = os.path.join(tmp, "data")
    shutil.copytree(os.path.join(ROOT, "data"), data)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", CUPFALL_AUDIO="off")
    try:
        for name, level, played, at in SHOTS:
            path = os.path.join(data, "Solutions", f"{level}.json")
            with open(os.path.join(ROOT, "data", "Solutions", f"{level}.json")) as f:
                solution = json.load(f)
            solution["strokes"] = solution["strokes"][:played]
            with open(path, "w") as f:
                json.dump(solution, f)
            cmd = [cupfall, "render", "--data", data, "--level", str(level), "--at", str(at),
                   "--out", os.path.join(out, name)]
            if played:
                cmd.append("--solution")
            subprocess.run(cmd, check=True, env=env, capture_output=True)
            print(name)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
