#!/usr/bin/env python3
"""Plays level solutions with several seeds and, if asked, a stricter win share, to see how much
room each level leaves.

    python3 tools/levels/check_levels.py CUPFALL [--data DIR] [--share 0.85] [--seeds 1,2,3] [LEVEL ...]

CUPFALL is the cupfall program (build/<dir>/apps/cupfall/cupfall). With --share, the data is
copied to a temporary folder with the setting firstStarCoeff (the share of balls a chunk must
deliver, 0.8 when shipped) changed. Each cell reads result, collected/target and simulated
seconds (w win, f fail, t timeout); no levels given: every level of the list.
"""
import argparse
import json
import os
import shutil
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

ap = argparse.ArgumentParser()
ap.add_argument("cupfall")
ap.add_argument("--data", default=os.path.join(ROOT, "data"))
ap.add_argument("--share", type=float)
ap.add_argument("--seeds", default="1,2,3")
ap.add_argument("--jobs", type=int, default=4)
ap.add_argument("levels", nargs="*", type=int)
a = ap.parse_intermixed_args()

data = a.data
tmp = None
if a.share is not None:
    tmp = tempfile.mkdtemp(prefix="cupfall-share-")
    data = os.path.join(tmp, "data")
    shutil.copytree(a.data, data)
    path = os.path.join(data, "Kit", "config.json")
    cfg = json.load(open(path))
    cfg["game_settings"]["firstStarCoeff"] = a.share
    with open(path, "w") as f:
        json.dump(cfg, f, indent=2)
levels = a.levels
if not levels:
    cfg = json.load(open(os.path.join(data, "Kit", "config.json")))
    levels = list(range(len(json.loads(cfg["game_settings"]["levelsConfig"])["levels"])))
seeds = [int(s) for s in a.seeds.split(",")]
env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", CUPFALL_AUDIO="off")


def play(job):
    level, seed = job
    out = subprocess.run([a.cupfall, "run", "--data", data, "--level", str(level), "--solution", "--seed", str(seed)],
                         capture_output=True, text=True, env=env).stdout.strip().splitlines()
    try:
        return json.loads(out[-1])
    except (IndexError, ValueError):
        return {"result": "error"}


jobs = [(l, s) for l in levels for s in seeds]
with ThreadPoolExecutor(a.jobs) as ex:
    results = dict(zip(jobs, ex.map(play, jobs)))
for l in levels:
    cells = []
    for s in seeds:
        r = results[(l, s)]
        cells.append(f"{r['result'][0]}{r.get('collected', '')}/{r.get('ballsToWin', '')}({r.get('simSeconds', '')})")
    print(f"{l:3d}  " + "  ".join(cells))
if tmp:
    shutil.rmtree(tmp, ignore_errors=True)
