#!/usr/bin/env python3
"""The layer check on a small made-up tree: every kind of broken rule is found, and a clean tree
passes."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402


def make_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(text)


CLEAN = {
    "engine/physics/Internal.h": "#include <box2d/box2d.h>\n",
    "engine/physics/World.cpp": '#include "engine/physics/Internal.h"\n#include <vector>\n',
    "engine/scene/Object.h": "#include <fmt/core.h>\n",
    "kit/Kit.cpp": '#include "engine/scene/Object.h"\n#include <nlohmann/json.hpp>\n',
    "game/core/Session.h": '#include "engine/scene/Object.h"\n',
    "game/balls/Ball.h": '#include "game/core/Session.h"\n',
    "game/lasso/Lasso.cpp": '#include "game/balls/Ball.h"\n#include "game/core/Session.h"\n',
    "game/GameTypes.cpp": '#include "game/lasso/Lasso.h"\n#include "game/core/Session.h"\n',
    "apps/main.cpp": '#include "game/core/Session.h"\n#include <CLI/CLI.hpp>\n#include <SDL2/SDL.h>\n',
}


class LayerCheckTest(unittest.TestCase):
    def errors(self, extra, to_cut=""):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, dict(CLEAN, **extra))
            cut = os.path.join(root, "to_cut.txt")
            with open(cut, "w", encoding="utf-8") as fh:
                fh.write(to_cut)
            return layers.check(layers.Tree(root), cut)

    def test_a_clean_tree_passes(self):
        self.assertEqual(self.errors({}), [])

    def test_each_broken_rule_is_named_with_its_include(self):
        cases = [
            ({"engine/scene/Scene.cpp": '#include "game/core/Session.h"\n'}, "engine never includes game"),
            ({"kit/Bad.cpp": '#include "game/core/Session.h"\n'}, "kit never includes game"),
            ({"game/balls/Raw.cpp": "#include <box2d/box2d.h>\n"}, "game reaches Box2D"),
            ({"game/balls/Deep.cpp": '#include "engine/physics/Internal.h"\n'},
             "engine/physics/Internal.h -> <box2d/box2d.h>"),
            ({"kit/Odd.cpp": "#include <tinyxml2.h>\n"}, "unknown library <tinyxml2.h>"),
            ({"game/core/Flow.cpp": '#include "game/balls/Ball.h"\n'}, "core includes game/balls"),
            ({"game/balls/Back.cpp": '#include "game/lasso/Lasso.h"\n'},
             "game/balls includes game/lasso, which includes game/balls back"),
        ]
        for files, expected in cases:
            with self.subTest(expected=expected):
                found = self.errors(files)
                self.assertTrue(any(expected in e for e in found), found)

    def test_a_listed_cut_is_let_through_and_nothing_else(self):
        files = {"game/core/Flow.cpp": '#include "game/balls/Ball.h"\n',
                 "game/core/Other.cpp": '#include "game/lasso/Lasso.h"\n'}
        found = self.errors(files, "game/core/Flow.cpp -> balls  # still to cut\n")
        self.assertEqual(len(found), 1, found)
        self.assertIn("game/core/Other.cpp", found[0])


if __name__ == "__main__":
    unittest.main()
