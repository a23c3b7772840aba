"""Independent figures for the camera and lighting tests.

ambient CURVES SUN...   the ambient colour the lighting manager holds after a lit draw at each
                        time of day in turn, from the curve points of the asset list (linear
                        channels; the colour is refreshed only when the daylight curve moved by
                        more than 0.01 since the last refresh). Prints "r g b" per time.
pictures FOLDER LX LY   facts of the saved pictures (LX, LY: the light's place on the screen),
                        one "name value" per line.
differ A B              the mean difference of two pictures' channels, and the mean of A.
light FOLDER NAME       the view lit over grey by the lights handed to the shader against the
                        same lit by every packed light (NAME_reach.png, NAME_every.png): the
                        largest difference of a channel, and the mean and largest of the latter.
readout FILE            the centres of the texts of the debug read-out in its three rows:
                        "row N x..." per row.
"""
import sys

import numpy as np
from PIL import Image

TOLERANCE = 1e-5


def read_curves(path):
    curves = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) > 3 and words[0] == "curve":
                values = [float(v) for v in words[3:]]
                curves.append(list(zip(values[0::2], values[1::2])))
    return curves


def evaluate(points, x):
    if x <= points[0][0]:
        return points[0][1]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if x <= x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return points[-1][1]


def ambient(curve_file, suns):
    curves = read_curves(curve_file)
    red, green, blue, daylight = curves[2], curves[1], curves[0], curves[3]
    colour = [0.2, 0.2, 0.3]
    cached = -1.0
    for sun in suns:
        d = evaluate(daylight, sun)
        if abs(d - cached) > 0.01 + TOLERANCE:
            colour = [d + evaluate(c, sun) for c in (red, green, blue)]
            cached = d
        print(" ".join(repr(v) for v in colour))


def load(folder, name):
    return np.asarray(Image.open(f"{folder}/{name}.png").convert("RGB"), dtype=np.float64)


def alpha(folder, name):
    return np.asarray(Image.open(f"{folder}/{name}.png").convert("RGBA"))[..., 3]


def pictures(folder, lx, ly):
    noon = load(folder, "noon")
    night = load(folder, "midnight")
    h, w, _ = night.shape
    ys, xs = np.mgrid[0:h, 0:w]
    distance = np.hypot(xs - lx, ys - ly)
    near = distance < 80
    far = distance > 1100
    print("noon_mean", noon.mean())
    print("night_mean", night.mean())
    # Lit by the light against lit by the day alone: the ground's own colours cancel out.
    ratio = night.sum(axis=2) / np.maximum(noon.sum(axis=2), 1)
    print("near_ratio", ratio[near].mean())
    print("far_ratio", ratio[far].mean())
    print("near_night", night[near].mean())
    print("far_night", night[far].mean())

    def differ(a, b):
        return np.abs(a - b).mean()

    # Where the application surface was left partly transparent, the chain's blends multiply
    # the alpha in again, so the inverse is only exact where both pictures are opaque.
    night_alpha = alpha(folder, "midnight")
    opaque = (night_alpha == 255) & (alpha(folder, "midnight_invert") == 255)
    print("invert_opaque_share", opaque.mean())
    print("invert_error", differ(load(folder, "midnight_invert")[opaque], 255 - night[opaque]))
    print("none_vs_off", differ(load(folder, "midnight_none"), load(folder, "midnight_off")))
    print("lost_error", differ(load(folder, "midnight_lost"), night))
    print("fade_error", differ(load(folder, "midnight_fade"), night * 0.5))
    print("dim_error", differ(load(folder, "midnight_dim"), night * 0.6))
    print("fade_mean_share", load(folder, "midnight_fade").mean() / night.mean())
    # Shaken by (16, -10): the picture moves right and up; the uncovered strips are black.
    shake = load(folder, "midnight_shake")
    margin = 24
    moved = shake[margin : h - 10 - margin, 16 + margin : w - margin]
    source = night[10 + margin : h - margin, margin : w - 16 - margin]
    print("shake_error", differ(moved, source))
    print("shake_unmoved_error", differ(shake[margin:-margin, margin:-margin],
                                        night[margin:-margin, margin:-margin]))
    print("shake_left_strip", shake[:, :14].max())
    print("shake_bottom_strip", shake[h - 8 :, :].max())


def differ(a, b):
    first = np.asarray(Image.open(a).convert("RGB"), dtype=np.float64)
    second = np.asarray(Image.open(b).convert("RGB"), dtype=np.float64)
    print("differ", np.abs(first - second).mean())
    print("mean", first.mean())


def light(folder, name):
    reach = load(folder, f"{name}_reach")
    every = load(folder, f"{name}_every")
    print("largest_difference", np.abs(reach - every).max())
    print("mean", every.mean())
    print("largest", every.max())


def readout(path):
    lit = np.asarray(Image.open(path).convert("L"), dtype=np.float64) > 100
    for row, (top, bottom) in enumerate([(20, 43), (43, 65), (65, 87)]):
        columns = np.flatnonzero(lit[top:bottom].any(axis=0))
        centres = []
        if len(columns):
            start = previous = columns[0]
            for c in list(columns[1:]) + [None]:
                if c is None or c - previous > 40:
                    centres.append((start + previous) / 2)
                    if c is not None:
                        start = c
                if c is not None:
                    previous = c
        print("row", row, " ".join(f"{c:g}" for c in centres))


def main():
    if sys.argv[1] == "ambient":
        ambient(sys.argv[2], [float(s) for s in sys.argv[3:]])
    elif sys.argv[1] == "differ":
        differ(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "light":
        light(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "readout":
        readout(sys.argv[2])
    else:
        pictures(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]))


main()
