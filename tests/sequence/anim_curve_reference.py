#!/usr/bin/env python3
"""Reference values of curve channels, computed in numpy's float32 and Python's doubles.

usage: anim_curve_reference.py JSON
JSON: {"channels": [{"type": T, "iterations": K, "points": [[x, y, inx, iny, outx, outy], ...]},
       ...], "xs": [x, ...]}
Prints, per channel, one line: the number of cached samples, then the value at each x (the
float32 result written as a double).
"""
import json
import math
import sys

import numpy as np

f32 = np.float32


def linear_cache(points):
    return [(f32(p[0]), f32(p[1])) for p in points]


def knot_gap(a, b):
    dx = f32(b[0] - a[0])
    dy = f32(b[1] - a[1])
    squared = f32(dx * dx + dy * dy)
    if squared == 0:
        squared = f32(0.0001)
    return math.pow(math.sqrt(float(squared)), 0.5)


def blend(wa, a, wb, b):
    return (f32(wa * float(a[0]) + wb * float(b[0])), f32(wa * float(a[1]) + wb * float(b[1])))


def smooth_cache(points, iterations):
    if len(points) < 2:
        return []
    values = [f32(p[1]) for p in points]
    lowest, highest = min(values), max(values)
    span = f32(highest - lowest)
    scale = span if span > 1 else f32(1)
    offset = lowest
    pairs = [(f32(p[0]), f32((f32(p[1]) - offset) / scale)) for p in points]
    pairs = [pairs[0]] + pairs + [pairs[-1]]
    cache = []
    for s in range(len(points) - 1):
        p0, p1, p2, p3 = pairs[s:s + 4]
        t1 = knot_gap(p0, p1)
        t2 = t1 + knot_gap(p1, p2)
        t3 = t2 + knot_gap(p2, p3)
        previous = p1[0]
        for j in range(iterations):
            t = t1 + j * (t2 - t1) / iterations
            a1 = blend((t1 - t) / t1, p0, t / t1, p1)
            a2 = blend((t2 - t) / (t2 - t1), p1, (t - t1) / (t2 - t1), p2)
            a3 = blend((t3 - t) / (t3 - t2), p2, (t - t2) / (t3 - t2), p3)
            b1 = blend((t2 - t) / t2, a1, t / t2, a2)
            b2 = blend((t3 - t) / (t3 - t1), a2, (t - t1) / (t3 - t1), a3)
            c = blend((t2 - t) / (t2 - t1), b1, (t - t1) / (t2 - t1), b2)
            x = min(max(c[0], previous), p2[0])
            previous = x
            cache.append((x, f32(f32(c[1] * scale) + offset)))
    cache.append((f32(points[-1][0]), f32(points[-1][1])))
    return cache


def bezier_cache(points, iterations):
    if len(points) < 2:
        return []
    steps = 2 * iterations
    dt = f32(1) / f32(steps) if steps > 0 else f32(0)
    cache = []
    for a, b in zip(points, points[1:]):
        a = [f32(v) for v in a]
        b = [f32(v) for v in b]
        q0 = (a[0], a[1])
        q1 = (f32(a[0] + a[4]), f32(a[1] + a[5]))
        q2 = (f32(b[0] + b[2]), f32(b[1] + b[3]))
        q3 = (b[0], b[1])
        for j in range(steps):
            t = f32(f32(j) * dt)
            u = f32(1) - t
            uu, tt = u * u, t * t
            w1, w0, w2, w3 = uu * t, uu * u, u * tt, tt * t
            three = f32(3)
            cache.append(tuple(three * q1[i] * w1 + q0[i] * w0 + three * q2[i] * w2 + q3[i] * w3
                               for i in range(2)))
    cache.append((b[0], b[1]))
    return cache


def evaluate(cache, x):
    if not cache:
        return f32(0)
    if len(cache) == 1:
        return cache[0][1]
    x = f32(min(max(f32(x), f32(0)), f32(1)))
    lo, hi = 0, len(cache) - 1
    mid = hi // 2
    while mid != lo:
        if cache[mid][0] <= x:
            lo = mid
        else:
            hi = mid
        mid = (lo + hi) // 2
    (x0, y0), (x1, y1) = cache[mid], cache[mid + 1]
    if x0 == x1:
        return y0
    return f32(f32(f32(x - x0) / f32(x1 - x0)) * f32(y1 - y0)) + y0


def main():
    spec = json.loads(sys.argv[1])
    for channel in spec["channels"]:
        points = [list(p) + [0] * (6 - len(p)) for p in channel["points"]]
        kind, iterations = channel["type"], channel["iterations"]
        if kind == 1:
            cache = smooth_cache(points, iterations)
        elif kind == 2:
            cache = bezier_cache(points, iterations)
        else:
            cache = linear_cache(points)
        values = [repr(float(evaluate(cache, x))) for x in spec["xs"]]
        print(len(cache), " ".join(values))


if __name__ == "__main__":
    main()
