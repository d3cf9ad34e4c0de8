#!/usr/bin/env python3
"""Checks the include structure of the tree.

Layers point down only: apps -> game -> kit -> engine. The engine is the only code that includes
Box2D, SDL2, OpenGL, OpenAL, SQLite, stb, valijson or httplib; kit and game see fmt, JSON and GLM,
directly or through any header they include, and the programs also their command-line parser,
SDL2 and emscripten.

Inside game/, core is the hub: every subsystem folder may include it, and it includes no other
folder of game/ (where core must reach a subsystem, the subsystem implements a small interface or
subscribes to an event that core owns). Two subsystems never include each other, not even round
a longer loop: the include graph between the folders is free of cycles. The files directly in
game/ (the type registration) may include any folder. Includes still to be cut are listed, one
"file -> folder" a line, in tools/checks/game_includes_to_cut.txt; the list only ever shrinks.

    tools/checks/layers.py           check; prints every broken rule with the include that breaks it
    tools/checks/layers.py --graph   print the include graph between the folders of game/
"""
import argparse
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
LAYERS = ["engine", "kit", "game", "apps"]  # each may include the ones before it, never after
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Third-party libraries by include prefix. Anything with an extension that is neither listed here
# nor a C or POSIX header counts as an unknown library, which only the engine may include.
THIRD_PARTY = {
    "box2d/": "Box2D", "SDL2/": "SDL2", "SDL.h": "SDL2", "GL/": "OpenGL", "GLES2/": "OpenGL",
    "GLES3/": "OpenGL", "AL/": "OpenAL", "sqlite3.h": "SQLite", "stb_": "stb", "valijson/": "valijson",
    "httplib.h": "httplib", "nlohmann/": "JSON", "fmt/": "fmt", "glm/": "GLM", "CLI/": "CLI11",
    "gtest/": "GoogleTest", "gmock/": "GoogleTest", "benchmark/": "Google Benchmark",
    "emscripten": "emscripten",
}
SYSTEM_C = {"assert.h", "errno.h", "fcntl.h", "limits.h", "math.h", "signal.h", "stddef.h", "stdint.h",
            "stdio.h", "stdlib.h", "string.h", "time.h", "unistd.h", "dlfcn.h", "pthread.h", "poll.h", "spawn.h"}
ALLOWED = {
    "engine": None,  # any library
    "kit": {"JSON", "fmt", "GLM"},
    "game": {"JSON", "fmt", "GLM"},
    # The programs own their window and page: SDL2 and emscripten are theirs as well as the engine's.
    "apps": {"JSON", "fmt", "GLM", "CLI11", "SDL2", "emscripten"},
}


def library_of(name):
    """The third-party library an angle include names, or None for the C++ and C system headers."""
    for prefix, lib in THIRD_PARTY.items():
        if name.startswith(prefix):
            return lib
    if "." not in name or name in SYSTEM_C or name.startswith("sys/") or name.startswith("experimental/"):
        return None
    return "unknown library <%s>" % name


def layer_of(rel):
    top = rel.split("/", 1)[0]
    return top if top in LAYERS else None


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = {}  # repo-relative path -> list of (line number, kind, name)
        for layer in LAYERS:
            for dirpath, dirnames, filenames in os.walk(os.path.join(root, layer)):
                dirnames.sort()
                for f in sorted(filenames):
                    if f.endswith(SOURCE_EXT):
                        path = os.path.join(dirpath, f)
                        self.files[os.path.relpath(path, root).replace(os.sep, "/")] = self._scan(path)

    @staticmethod
    def _scan(path):
        out = []
        with open(path, encoding="utf-8", errors="replace") as fh:
            for n, line in enumerate(fh, 1):
                m = INCLUDE.match(line)
                if m:
                    out.append((n, m.group(1), m.group(2)))
        return out

    def resolve(self, rel, name):
        """A quoted include as a repo-relative path (from the root first, as the tree writes them)."""
        for cand in (name, os.path.normpath(os.path.join(os.path.dirname(rel), name)).replace(os.sep, "/")):
            if cand in self.files:
                return cand
        return None

    def libraries_through(self, rel, seen=None):
        """Every (library, chain) the file reaches through its quoted includes, the chain being the
        project headers on the way."""
        if seen is None:
            seen = set()
        if rel in seen:
            return []
        seen.add(rel)
        found = []
        for _, kind, name in self.files.get(rel, []):
            if kind == "<":
                lib = library_of(name)
                if lib:
                    found.append((lib, [rel, "<%s>" % name]))
            else:
                target = self.resolve(rel, name)
                if target:
                    for lib, chain in self.libraries_through(target, seen):
                        found.append((lib, [rel] + chain))
        return found


def check(tree, to_cut_path=None):
    errors = []
    for rel, includes in tree.files.items():
        layer = layer_of(rel)
        for line, kind, name in includes:
            if kind != '"':
                continue
            target = tree.resolve(rel, name)
            to = layer_of(target or name)
            if to and LAYERS.index(to) > LAYERS.index(layer):
                errors.append("%s:%d: %s includes %s (%s never includes %s)" % (rel, line, layer, name, layer, to))
        allowed = ALLOWED[layer]
        if allowed is None:
            continue
        for lib, chain in tree.libraries_through(rel):
            if lib not in allowed:
                where = chain[0]
                line = next((n for n, _, nm in tree.files[where] if chain[1].strip("<>") in
                             (nm, tree.resolve(where, nm))), 0)
                errors.append("%s:%d: %s reaches %s (%s)" % (where, line, layer, lib, " -> ".join(chain)))
    return sorted(set(errors)) + check_game_folders(tree, to_cut_path or TO_CUT)


GAME_ROOT = "(root)"
TO_CUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "game_includes_to_cut.txt")


def read_to_cut(path):
    """The known includes still to be cut, as a set of (file, folder)."""
    out = set()
    if not os.path.exists(path):
        return out
    with open(path, encoding="utf-8") as fh:
        for line in fh:
            line = line.split("#", 1)[0].strip()
            if line:
                src, _, dst = line.partition("->")
                out.add((src.strip(), dst.strip()))
    return out


def game_edges(tree):
    """Every include between two folders of game/: (source file, line, source folder, target folder)."""
    for rel, includes in tree.files.items():
        src = game_folder(rel)
        if not src:
            continue
        for line, kind, name in includes:
            target = tree.resolve(rel, name) if kind == '"' else None
            dst = game_folder(target or (name if kind == '"' else ""))
            if dst and dst != src:
                yield rel, line, src, dst


def cycles(edges):
    """The edges of `edges` (a set of (a, b)) that lie on a cycle, by strongly connected components."""
    nodes = sorted({n for e in edges for n in e})
    succ = {n: sorted(b for a, b in edges if a == n) for n in nodes}
    index, low, stack, on, comp, counter = {}, {}, [], set(), {}, [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in succ[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            while True:
                w = stack.pop()
                on.discard(w)
                comp[w] = v
                if w == v:
                    break

    for n in nodes:
        if n not in index:
            visit(n)
    return {(a, b) for a, b in edges if comp[a] == comp[b]}


def check_game_folders(tree, to_cut_path):
    to_cut = read_to_cut(to_cut_path)
    errors, kept = [], []
    for rel, line, src, dst in game_edges(tree):
        if GAME_ROOT in (src, dst):
            continue
        if (rel, dst) in to_cut:
            continue
        kept.append((rel, line, src, dst))
        if src == "core":
            errors.append("%s:%d: core includes game/%s (core is the hub; it owns an interface or an event "
                          "that %s implements or subscribes to)" % (rel, line, dst, dst))
    looped = cycles({(src, dst) for _, _, src, dst in kept if src != "core"})
    for rel, line, src, dst in kept:
        if (src, dst) in looped:
            errors.append("%s:%d: game/%s includes game/%s, which includes game/%s back (directly or round a "
                          "loop); the lower folder owns the interface or the event" % (rel, line, src, dst, src))
    return sorted(set(errors))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--graph", action="store_true", help="print the include graph between the folders of game/")
    ap.add_argument("--root", default=ROOT)
    args = ap.parse_args()
    tree = Tree(args.root)
    if args.graph:
        print_graph(tree)
        return 0
    errors = check(tree)
    for e in errors:
        print(e)
    if errors:
        print("layer check: %d broken rule(s) in %d files" % (len(errors), len(tree.files)))
        return 1
    to_cut = read_to_cut(TO_CUT)
    present = {(rel, dst) for rel, _, _, dst in game_edges(tree)}
    for rel, dst in sorted(to_cut - present):
        print("note: %s no longer includes game/%s: take the line out of %s" % (rel, dst, os.path.basename(TO_CUT)))
    print("layer check: %d files keep the layers; %d includes between game/ folders still to cut" %
          (len(tree.files), len(to_cut & present)))
    return 0


def game_folder(rel):
    parts = rel.split("/") if rel else []
    if len(parts) < 2 or parts[0] != "game":
        return None
    return parts[1] if len(parts) > 2 else GAME_ROOT


def print_graph(tree):
    edges = {}
    for _, _, src, dst in game_edges(tree):
        edges.setdefault(src, {}).setdefault(dst, 0)
        edges[src][dst] += 1
    print("include graph between the folders of game/ (folder -> folder: #include lines)")
    for src in sorted(edges):
        outs = ", ".join("%s %d" % (dst, n) for dst, n in sorted(edges[src].items()))
        print("  %-10s -> %s" % (src, outs))
    looped = cycles({(a, b) for a in edges for b in edges[a] if GAME_ROOT not in (a, b)})
    if looped:
        print("on a cycle: " + ", ".join("%s -> %s" % e for e in sorted(looped)))
    else:
        print("no cycles")
    # What is left once the listed includes are gone: the graph the check holds.
    to_cut = read_to_cut(TO_CUT)
    listed = {}
    kept = set()
    for rel, _, src, dst in game_edges(tree):
        if GAME_ROOT in (src, dst):
            continue
        if (rel, dst) in to_cut:
            listed.setdefault(src, {}).setdefault(dst, 0)
            listed[src][dst] += 1
        else:
            kept.add((src, dst))
    for src in sorted(listed):
        outs = ", ".join("%s %d" % (dst, n) for dst, n in sorted(listed[src].items()))
        print("still to cut: %-10s -> %s" % (src, outs))
    left = cycles(kept)
    print("without them: " + ("on a cycle: " + ", ".join("%s -> %s" % e for e in sorted(left)) if left
                              else "no cycles, and core includes no other folder"))


if __name__ == "__main__":
    sys.exit(main())
