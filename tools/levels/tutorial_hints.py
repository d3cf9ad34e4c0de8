"""Tutorial hints placed in chunks (read by levels_data.py): a tracing hand along the stroke the
chunk expects, a warning on a danger, a tap hint on a mechanic, and the delayed drawing hint.
Points are in the chunk's own coordinates (a lasso chunk's are the world's). Every hint but the
delayed one carries a lesson key: once a level that showed the hint is won, hints with its key stay
away, also where the chunk comes back in a later level."""

from make_levels import r3

TEXT_Z = -3.0


def _points(points, prefix):
    return [{"name": f"{prefix}{i}", "position": [r3(x), r3(y), 0]} for i, (x, y) in enumerate(points)]


def caption(key, at, origin=(0.0, 0.0)):
    """The words of text key `key` centred at `at` (chunk coordinates; `origin` is where the hint
    holding them stands); `at` may carry a third number, the width the words wrap at."""
    fields = {"LocalizedText": {"key": key}}
    if len(at) > 2:
        fields["TextMesh"] = {"maxWidth": r3(at[2])}
    return {"template": "Templates/Tutorial/Caption", "name": "Caption",
            "position": [r3(at[0] - origin[0]), r3(at[1] - origin[1]), TEXT_Z],
            "overrides": {".": fields}}


def tutor(points, text, text_at, key, name="Tutor", lasso=False, prev=None, seconds=None):
    """A hand tracing `points` (the stroke to draw, in order) with a dotted trail while its chunk
    (or the lasso, with `lasso`) may be drawn, with the words of text key `text` (or none) at
    `text_at`. `prev` names a hint of the same chunk to wait for (a tap hint, or the hand of the
    line before)."""
    fields = {"tutorPoints": [f"W{i}" for i in range(len(points))], "tutorialKey": key}
    children = _points(points, "W")
    if text:
        fields["caption"] = "Caption"
        children.append(caption(text, text_at))
    if lasso:
        fields["forLassoPart"] = True
    if prev:
        fields["prevTutor"] = "../" + prev
    overrides = {".": {"Tutor": fields}}
    if seconds:
        # The dotted trail lasts the whole trace and the rest at its end.
        fields["cicleTutorDuration"] = seconds
        overrides["Hand"] = {"TrailRenderer": {"time": r3(seconds + 0.5)}}
    return {"template": "Templates/Tutorial/Tutor", "name": name, "position": [0, 0, 0], "overrides": overrides,
            "children": children}


def danger(at, text, text_at, key, name="Warning", lasso=False, size=3.0):
    """A red ring `size` across beating round the danger at `at` while the player may draw in its
    phase, with the words of text key `text` at `text_at`."""
    return {"template": "Templates/Tutorial/TutorDanger", "name": name, "position": [r3(at[0]), r3(at[1]), 0],
            "overrides": {".": {"TutorDanger": {"forLassoPart": lasso, "tutorialKey": key}},
                          "Ring": {"scale": r3(size)}},
            "children": [caption(text, text_at, at)] if text else []}


def tap_hint(at, mechanic, text, text_at, key, name="TapHint"):
    """A hand pressing at `at` (the mechanic's button) until `mechanic` (a path from the chunk's
    root to the object that takes the tap) is touched."""
    return {"template": "Templates/Tutorial/TutorRotator", "name": name, "position": [r3(at[0]), r3(at[1]), 0],
            "overrides": {".": {"TutorRotator": {"tapObservable": "../" + mechanic, "tutorialKey": key}}},
            "children": [caption(text, text_at, at)] if text else []}


def delayed_hint(points, name="Hint", seconds=5.0, trace=2.5):
    """The drawing hint: after `seconds` without a stroke, a hand traces `points`, again and again."""
    return {"template": "Templates/Drawing/Hint", "name": name, "position": [0, 0, 0],
            "overrides": {".": {"Hint": {"tutorPoints": [f"W{i}" for i in range(len(points))], "timeToHint": seconds,
                                         "cicleTutorDuration": trace}}},
            "children": _points(points, "W")}
