#!/usr/bin/env python3
"""Reads the panel geometry from the editor's source/editor/DesignLayout.h.

The header is the only place the layout is written; the artwork generator takes its tables from
here so the pictures cannot drift from the editor. Standard library only, so the test suite can
run `design_layout.py --check` on machines without cairo.
"""

import ast
import os
import re
import sys

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "source", "editor",
                      "DesignLayout.h")

# The tables make_artwork.py draws from, declared as the header declares them.
ARTWORK_TABLES = {
    "width": "int", "height": "int",
    "plateX": "int[5]", "plateWidth": "int[5]", "plateY": "int", "plateHeight": "int",
    "sceneDesignAreas": "Area[5]", "knobDesignAreas": "Area[7]",
    "captionX": "int[5]", "captionWidth": "int[5]",
    "reelAreas": "Area[2]", "tapeLampAreas": "Area[2]", "faderCapArea": "Area",
    "limiterPanel": "Area", "limiterSwitch": "Area", "faderAreas": "Area[2]", "meterArea": "Area",
    "thresholdCaption": "Area", "makerBadge": "Area", "clipLamp": "Area", "cardFrame": "Area",
}

_DECLARATION = re.compile(r"\bconstexpr\s+(\w+)\s+(\w+)\s*(?:\[\s*(\d+)\s*\])?\s*=\s*([^;]*);")


class LayoutError(Exception):
    pass


class DesignLayout:
    """The constexpr values of namespace design, parsed when asked for: an int, a list of ints,
    an Area as an (x, y, w, h) tuple or a list of them."""

    def __init__(self, path=HEADER):
        self.path = os.path.normpath(path)
        with open(self.path, encoding="utf-8") as f:
            text = re.sub(r"//[^\n]*|/\*.*?\*/", "", f.read(), flags=re.S)
        body = _namespace_body(text, "design", self.path)
        # Areas become tuples in declaration order, so the fields must be the ones we unpack.
        if not re.search(r"struct\s+Area\s*\{\s*int\s+x\s*,\s*y\s*,\s*w\s*,\s*h\s*;\s*\}", body):
            raise LayoutError("%s: design::Area is not { int x, y, w, h; }" % self.path)
        self._declarations = {m.group(2): m for m in _DECLARATION.finditer(body)}

    def declaration(self, name):
        """The declared type of a table, written as the header writes it: "int[5]", "Area"."""
        m = self._find(name)
        return m.group(1) + ("[%s]" % m.group(3) if m.group(3) else "")

    def __getitem__(self, name):
        kind, _, count, initialiser = self._find(name).groups()
        try:
            value = ast.literal_eval(initialiser.replace("{", "[").replace("}", "]"))
        except (ValueError, SyntaxError):
            raise LayoutError("%s: design::%s = %s is not a plain literal"
                              % (self.path, name, initialiser.strip())) from None
        items = value if count else [value]
        if count and (not isinstance(value, list) or len(value) != int(count)):
            raise LayoutError("%s: design::%s does not hold %s values" % (self.path, name, count))
        if kind == "int" and all(type(v) is int for v in items):
            return value
        if kind == "Area" and all(_is_area(v) for v in items):
            return [tuple(v) for v in value] if count else tuple(value)
        raise LayoutError("%s: design::%s is not a valid %s" % (self.path, name, self.declaration(name)))

    def _find(self, name):
        try:
            return self._declarations[name]
        except KeyError:
            raise LayoutError("%s: no constexpr design::%s" % (self.path, name)) from None


def _is_area(v):
    return isinstance(v, list) and len(v) == 4 and all(type(n) is int for n in v)


def _namespace_body(text, name, path):
    start = re.search(r"\bnamespace\s+%s\s*\{" % name, text)
    if not start:
        raise LayoutError("%s: no namespace %s" % (path, name))
    depth = 0
    for i in range(start.end() - 1, len(text)):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        if depth == 0:
            return text[start.end():i]
    raise LayoutError("%s: namespace %s is not closed" % (path, name))


def artwork_tables(path=HEADER):
    """The tables the generator uses, each checked against the declaration it expects."""
    layout = DesignLayout(path)
    for name, expected in ARTWORK_TABLES.items():
        if layout.declaration(name) != expected:
            raise LayoutError("%s: design::%s is declared %s, the artwork expects %s"
                              % (layout.path, name, layout.declaration(name), expected))
    return {name: layout[name] for name in ARTWORK_TABLES}


def check(path=HEADER):
    t = artwork_tables(path)
    # A mistyped coordinate usually throws a rectangle off the panel; catch it here, not in a picture.
    for name, kind in ARTWORK_TABLES.items():
        if kind.startswith("Area"):
            for x, y, w, h in t[name] if "[" in kind else [t[name]]:
                if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > t["width"] or y + h > t["height"]:
                    raise LayoutError("design::%s has %s, off the %d x %d panel"
                                      % (name, (x, y, w, h), t["width"], t["height"]))
    counts = ", ".join("%d %s" % (len(t[name]), what) for name, what in (
        ("plateX", "plates"), ("knobDesignAreas", "knobs"), ("sceneDesignAreas", "scenes"),
        ("reelAreas", "reels"), ("tapeLampAreas", "tape lamps"), ("faderAreas", "faders")))
    return "%d design tables read from %s: %s" % (len(t), os.path.basename(path), counts)


def main(argv):
    import argparse
    ap = argparse.ArgumentParser(description="Read the editor's design tables.")
    ap.add_argument("--check", action="store_true", help="check the tables the artwork generator uses")
    ap.add_argument("--header", default=HEADER)
    args = ap.parse_args(argv)
    try:
        if args.check:
            print(check(args.header))
        else:
            for name, value in artwork_tables(args.header).items():
                print(name, "=", value)
    except (LayoutError, OSError) as e:
        print("design_layout: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
