#!/usr/bin/env python3
"""Fails when a source file includes a header across a folder edge that is not allowed.

The edge table names layers by folder prefix and lists which layers each one may include:

    layer features  features
    layer kit       shared/widgets
    allow features -> shared kit

A file belongs to the layer with the longest matching prefix; a layer may always include
itself. Only quoted includes that name a file under the source root are checked, so system
and generated headers pass. Exit status 1 lists every offending line.
"""

import argparse
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx"}


class EdgeTable:
    def __init__(self, text, origin):
        self.prefixes = []  # (prefix parts, layer)
        self.allowed = {}
        for number, raw in enumerate(text.splitlines(), 1):
            line = raw.split("#", 1)[0].split()
            if not line:
                continue
            where = f"{origin}:{number}"
            if line[0] == "layer" and len(line) >= 3:
                for prefix in line[2:]:
                    self.prefixes.append((tuple(Path(prefix).parts), line[1]))
                self.allowed.setdefault(line[1], set())
            elif line[0] == "allow" and len(line) >= 4 and line[2] == "->":
                if line[1] not in self.allowed:
                    raise ValueError(f"{where}: unknown layer {line[1]!r}")
                for target in line[3:]:
                    if target not in self.allowed:
                        raise ValueError(f"{where}: unknown layer {target!r}")
                    self.allowed[line[1]].add(target)
            else:
                raise ValueError(f"{where}: expected 'layer NAME PREFIX...' or "
                                 f"'allow NAME -> NAME...'")
        # Longest prefix first, so a nested folder wins over its parent.
        self.prefixes.sort(key=lambda entry: len(entry[0]), reverse=True)

    def layer_of(self, relative):
        parts = relative.parts
        for prefix, layer in self.prefixes:
            if parts[: len(prefix)] == prefix:
                return layer
        return None

    def permits(self, source, target):
        return source == target or target in self.allowed.get(source, set())


def violations(root, table):
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        relative = path.relative_to(root)
        source = table.layer_of(relative)
        if source is None:
            found.append(f"{relative}: in no layer of the edge table")
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = Path(match.group(1))
            if not (root / included).is_file():
                continue
            target = table.layer_of(included)
            if target is None or not table.permits(source, target):
                found.append(f"{relative}:{number}: {source} -> {target or '?'} "
                             f"(#include \"{included}\")")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", type=Path, help="source root the include paths are relative to")
    parser.add_argument("edges", type=Path, help="edge table")
    arguments = parser.parse_args()
    try:
        table = EdgeTable(arguments.edges.read_text(encoding="utf-8"), arguments.edges)
    except ValueError as error:
        print(error, file=sys.stderr)
        return 2
    if not arguments.root.is_dir():
        print(f"{arguments.root}: not a folder", file=sys.stderr)
        return 2
    found = violations(arguments.root, table)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) outside the allowed edges of {arguments.edges.name}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
