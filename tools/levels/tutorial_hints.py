"""Tutorial hints placed in chunks (read by levels_data.py and mechanics_levels.py): a tracing hand
along the stroke the chunk expects, a warning on a danger, a tap hint on a mechanic, and the
delayed drawing hint. Points are in the chunk's own coordinates (a lasso chunk's are the world's).
Hints carry a lesson key: once a level that showed a hint is won, hints with its key stay away,
also where the chunk comes back in a later level."""

from make_levels import r3

HAND_Z = -3.0


def _points(points, prefix):
    return [{"name": f"{prefix}{i}", "position": [r3(x), r3(y), 0]} for i, (x, y) in enumerate(points)]


def _caption(caption, at):
    if caption is None:
        return {"active": False}
    return {"position": [r3(at[0]), r3(at[1]), HAND_Z], "LocalizedText": {"key": caption}}


def tutor(points, caption, caption_at, key, name="Tutor", lasso=False, prev=None, seconds=None):
    """A hand tracing `points` (the stroke to draw, in order) with a dotted trail while its chunk
    (or the lasso, with `lasso`) may be drawn; the words of `caption` (a text key, or None) at
    `caption_at`. `prev` names a hint of the same chunk to wait for (a tap hint, or the hand of the
    line before)."""
    fields = {"tutorPoints": [f"W{i}" for i in range(len(points))], "tutorialKey": key}
    if lasso:
        fields["forLassoPart"] = True
    if prev:
        fields["prevTutor"] = "../" + prev
    if seconds:
        fields["cicleTutorDuration"] = seconds
    return {"template": "Templates/Tutorial/Tutor", "name": name, "position": [0, 0, 0],
            "overrides": {".": {"Tutor": fields}, "Caption": _caption(caption, caption_at)},
            "children": _points(points, "W")}


def danger(at, caption, caption_at, key, name="Warning", lasso=False, size=3.0):
    """A red ring beating round the danger at `at` while the player may draw in its phase."""
    return {"template": "Templates/Tutorial/TutorDanger", "name": name, "position": [r3(at[0]), r3(at[1]), 0],
            "overrides": {".": {"TutorDanger": {"forLassoPart": lasso, "tutorialKey": key}},
                          "Beat": {"scale": r3(size)},
                          "Caption": _caption(caption, (caption_at[0] - at[0], caption_at[1] - at[1]))}}


def tap_hint(at, mechanic, caption, caption_at, key, name="TapHint"):
    """A hand pressing at `at` (the mechanic's button) until `mechanic` (a path from the chunk's
    root to the object that takes the tap) is touched."""
    return {"template": "Templates/Tutorial/TutorRotator", "name": name, "position": [r3(at[0]), r3(at[1]), 0],
            "overrides": {".": {"TutorRotator": {"tapObservable": "../" + mechanic, "tutorialKey": key}},
                          "Caption": _caption(caption, (caption_at[0] - at[0], caption_at[1] - at[1]))}}


def delayed_hint(points, name="Hint", seconds=5.0, trace=2.5):
    """The drawing hint: after `seconds` without a stroke, a hand traces `points`."""
    return {"template": "Templates/Drawing/Hint", "name": name, "position": [0, 0, 0],
            "overrides": {".": {"Hint": {"tutorPoints": [f"W{i}" for i in range(len(points))], "timeToHint": seconds,
                                         "cicleTutorDuration": trace}}},
            "children": _points(points, "W")}
