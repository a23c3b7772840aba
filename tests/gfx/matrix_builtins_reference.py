# Reference results for the matrix built-in tests, from numpy: matrix_build as the product of
# axis rotations, a scale and a translation; a product; a transformed point. Prints one line of
# numbers per request given on the command line.
import os
import sys

try:
    import numpy as np
except ImportError:
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise


def rotation(axis, degrees):
    """Row-vector rotation turning y toward z (x axis), z toward x (y axis), x toward y (z)."""
    t = np.radians(degrees)
    c, s = np.cos(t), np.sin(t)
    i, j = {"x": (1, 2), "y": (2, 0), "z": (0, 1)}[axis]
    m = np.identity(4)
    m[i, i], m[i, j], m[j, i], m[j, j] = c, s, -s, c
    return m


def build(x, y, z, ax, ay, az, sx, sy, sz):
    scale = np.diag([sx, sy, sz, 1.0])
    move = np.identity(4)
    move[3, :3] = [x, y, z]
    return rotation("y", -ay) @ rotation("x", -ax) @ rotation("z", -az) @ scale @ move


for request in sys.argv[1:]:
    kind, numbers = request.split(":")
    v = [float(n) for n in numbers.split(",")]
    if kind == "build":
        out = build(*v).flatten()
    elif kind == "multiply":
        out = (np.array(v[:16]).reshape(4, 4) @ np.array(v[16:]).reshape(4, 4)).flatten()
    else:  # transform: 16 matrix elements, then x, y, z, w
        out = np.array(v[16:]) @ np.array(v[:16]).reshape(4, 4)
    print(" ".join("%.9g" % n for n in out))
