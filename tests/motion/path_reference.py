# Reference polylines of paths, in 32-bit floats: straight legs, or quadratic pieces through the
# midpoints of the legs subdivided to the precision; cumulative lengths; positions by fraction
# of the length. Argument: JSON list of {kind, closed, precision, points: [[x, y, speed]], ts}.
# Prints per path "length count", then one "x y speed" line per fraction.
import json
import sys

import numpy as np

f32 = np.float32


def mid(a, b):
    return tuple((a[k] + b[k]) / f32(2) for k in range(3))


def dist2(a, b):
    dx = b[0] - a[0]
    dy = b[1] - a[1]
    return dx * dx + dy * dy


def quad_points(depth, a, b, c, out):
    # Points of the curve a..c with control b, ends excluded, in order; halves are split
    # until a piece's control leg is at most 4 pixels.
    if depth <= 0:
        return
    m = tuple((a[k] + f32(2) * b[k] + c[k]) / f32(4) for k in range(3))
    if dist2(a, b) > f32(16):
        quad_points(depth - 1, a, mid(a, b), m, out)
    out.append(m)
    if dist2(b, c) > f32(16):
        quad_points(depth - 1, m, mid(b, c), c, out)


def polyline(kind, closed, precision, pts):
    n = len(pts)
    if kind != 1:
        out = list(pts)
        if closed and n:
            out.append(pts[0])
        return out
    out = []
    if n == 0:
        return out
    if not closed:
        out.append(pts[0])
    pieces = n if closed else max(n - 2, 0)
    for i in range(pieces):
        p0, p1, p2 = pts[i % n], pts[(i + 1) % n], pts[(i + 2) % n]
        quad_points(precision, mid(p0, p1), p1, mid(p1, p2), out)
    if not closed:
        out.append(pts[-1])
    elif out:
        out.append(out[0])
    return out


def main():
    for spec in json.loads(sys.argv[1]):
        pts = [tuple(f32(v) for v in p) for p in spec["points"]]
        line = polyline(spec["kind"], spec["closed"], spec["precision"], pts)
        lengths = [f32(0)]
        for a, b in zip(line, line[1:]):
            lengths.append(lengths[-1] + np.sqrt(dist2(a, b)))
        total = lengths[-1] if line else f32(0)
        print(repr(float(total)), len(line))
        for t in spec["ts"]:
            t = f32(min(max(t, 0.0), 1.0))
            if not line:
                p = (0.0, 0.0, 100.0)
            elif len(line) == 1 or total == 0 or t == 0:
                p = line[0]
            elif t == 1:
                p = line[-1]
            else:
                d = total * t
                j = 0
                while j < len(line) - 2 and d >= lengths[j + 1]:
                    j += 1
                s = lengths[j + 1] - lengths[j]
                f = (d - lengths[j]) / s if s != 0 else f32(0)
                p = tuple(line[j][k] + (line[j + 1][k] - line[j][k]) * f for k in range(3))
            print(" ".join(repr(float(v)) for v in p))


main()
