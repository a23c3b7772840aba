#!/usr/bin/env python3
"""Checks that the runner's folders include one way: a folder includes no header of a folder in a
higher layer. Prints the upward includes of every folder; fails when a checked folder has more of
them than its ceiling below. Run from anywhere: check_layers.py [--all] [root]."""

import pathlib
import re
import sys

# The layers from the bottom; folders of one layer may include each other.
LAYERS = [
    ["core"],
    ["code"],
    ["data"],
    ["gfx", "input", "audio", "net"],
    ["draw", "lib", "layer", "particles", "motion", "sequence", "video"],
    ["run"],
    ["debug", "rollback"],
]

# The upward includes a folder may still have. Lower a ceiling when a folder loses some; a folder
# that reaches 0 stays clean.
CEILINGS = {
    "core": 0,
    "code": 0,
    "data": 0,
    "audio": 0,
    "net": 0,
    "video": 0,
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"runner/([a-z_]+)/([^"]+)"')


def layer_of(folder):
    for rank, folders in enumerate(LAYERS):
        if folder in folders:
            return rank
    return None


def upward_includes(root, folder):
    rank = layer_of(folder)
    found = []
    for path in sorted((root / "runner" / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = layer_of(match.group(1))
            if target is not None and target > rank:
                found.append(f"{path.relative_to(root)}:{number}: runner/{match.group(1)}/{match.group(2)}")
    return found


def main(argv):
    show_all = "--all" in argv
    rest = [a for a in argv if a != "--all"]
    root = pathlib.Path(rest[0]) if rest else pathlib.Path(__file__).resolve().parent.parent
    unknown = [p.name for p in (root / "runner").iterdir() if p.is_dir() and layer_of(p.name) is None]
    if unknown:
        print(f"folders in no layer: {', '.join(sorted(unknown))}")
        return 1
    failed = False
    for folders in LAYERS:
        for folder in folders:
            found = upward_includes(root, folder)
            ceiling = CEILINGS.get(folder)
            checked = ceiling is not None
            over = checked and len(found) > ceiling
            if checked or show_all:
                limit = f" (ceiling {ceiling})" if checked else ""
                print(f"{folder}: {len(found)} upward includes{limit}")
            if over or (show_all and found):
                for line in found:
                    print(f"  {line}")
            failed |= over
    if failed:
        print("a folder includes more headers of higher layers than before")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
