#!/usr/bin/env python3
"""The include checker itself: a small tree with one allowed and one forbidden edge."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).with_name("check_includes.py")

EDGES = """
layer app      app
layer theme    app/theme
layer features features
allow app      -> theme features
allow features -> theme
"""


class CheckIncludesTest(unittest.TestCase):
    def run_checker(self, files):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder) / "src"
            for name, text in files.items():
                path = root / name
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text, encoding="utf-8")
            edges = Path(folder) / "edges.txt"
            edges.write_text(EDGES, encoding="utf-8")
            return subprocess.run([sys.executable, str(CHECKER), str(root), str(edges)],
                                  capture_output=True, text=True)

    def test_edges(self):
        theme = {"app/theme/colors.h": "#pragma once\n"}
        cases = [
            # (name, files besides the theme, expected exit status, text expected in the output)
            ("allowed edge passes",
             {"features/page.cpp": '#include "app/theme/colors.h"\n'}, 0, ""),
            # The nested folder is its own layer: app/theme allowed does not allow app/.
            ("parent of an allowed folder fails",
             {"app/window.h": "#pragma once\n",
              "features/page.cpp": '#include "app/window.h"\n'},
             1, "features/page.cpp:1: features -> app"),
            ("indented include with spaces after the hash fails",
             {"app/window.h": "#pragma once\n",
              "features/page.cpp": '// x\n  #  include "app/window.h"\n'},
             1, "features/page.cpp:2:"),
            ("own layer, system and generated headers pass",
             {"features/a.h": "#pragma once\n",
              "features/b.cpp": '#include "features/a.h"\n#include <QWidget>\n'
                                '#include "ui_generated.h"\n'}, 0, ""),
            ("file outside every layer fails",
             {"tools/x.cpp": "int x;\n"}, 1, "tools/x.cpp: in no layer"),
        ]
        for name, files, status, text in cases:
            with self.subTest(name):
                result = self.run_checker({**theme, **files})
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                self.assertIn(text, result.stdout)

    def test_unknown_layer_in_table_is_an_error(self):
        with tempfile.TemporaryDirectory() as folder:
            edges = Path(folder) / "edges.txt"
            edges.write_text("layer app app\nallow app -> nowhere\n", encoding="utf-8")
            result = subprocess.run([sys.executable, str(CHECKER), folder, str(edges)],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 2)
            self.assertIn("unknown layer 'nowhere'", result.stderr)


if __name__ == "__main__":
    unittest.main()
