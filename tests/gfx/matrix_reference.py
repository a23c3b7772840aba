# Reference matrices for the matrix tests, in the left-handed row-vector convention (a point is
# a row vector multiplied on the left, depth 0 at the near plane and 1 at the far plane).
# Each projection is solved from the clip positions it must give to known points, and the view
# is the inverse of the camera's placement, so no formula of the code under test is repeated.
import os
import sys

try:
    import numpy as np
except ImportError:
    # numpy comes from Debian's python3-numpy; another python3 first in PATH may lack it.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise


def solve(points, clips):
    """The 4x4 matrix M with [p, 1] M = clip for every pair."""
    x = np.array([list(p) + [1.0] for p in points])
    m, *_ = np.linalg.lstsq(x, np.array(clips, dtype=float), rcond=None)
    return m


def look_at(eye, target, up):
    eye, target, up = (np.array(v, dtype=float) for v in (eye, target, up))
    forward = (target - eye) / np.linalg.norm(target - eye)
    right = np.cross(up, forward)
    right /= np.linalg.norm(right)
    upward = np.cross(forward, right)
    camera = np.identity(4)
    camera[0, :3], camera[1, :3], camera[2, :3], camera[3, :3] = right, upward, forward, eye
    return np.linalg.inv(camera)


def ortho(w, h, n, f):
    points, clips = [], []
    for sx in (-1, 1):
        for sy in (-1, 1):
            for z, depth in ((n, 0.0), (f, 1.0)):
                points.append((sx * w / 2, sy * h / 2, z))
                clips.append((sx, sy, depth, 1.0))
    return solve(points, clips)


def perspective(w, h, n, f):
    points, clips = [], []
    for sx in (-1, 1):
        for sy in (-1, 1):
            for z, depth in ((n, 0.0), (f, 1.0)):
                points.append((sx * w / 2 * z / n, sy * h / 2 * z / n, z))
                clips.append((sx * z, sy * z, depth * z, z))
    return solve(points, clips)


def fov(angle, aspect, n, f):
    h = 2 * n * np.tan(angle / 2)
    return perspective(h * aspect, h, n, f)


def main():
    kind, values = sys.argv[1], [float(v) for v in sys.argv[2:]]
    if kind == "lookat":
        m = look_at(values[0:3], values[3:6], values[6:9])
    elif kind == "ortho":
        m = ortho(*values)
    elif kind == "perspective":
        m = perspective(*values)
    elif kind == "fov":
        m = fov(*values)
    elif kind == "inverse":
        m = np.linalg.inv(np.array(values).reshape(4, 4))
    elif kind == "product":
        m = np.array(values[:16]).reshape(4, 4) @ np.array(values[16:]).reshape(4, 4)
    else:
        raise SystemExit("unknown kind " + kind)
    print(" ".join(repr(float(v)) for v in m.reshape(16)))


main()
