"""Drawing helpers of the world-object and interface sprites: a fast outline, blob shapes,
flames, bevelled plates and centring a drawing on an icon canvas."""
import math

import numpy as np
from PIL import Image

from canvas import OUTLINE, frame, rgba

FIRE = [rgba('#ff6020'), rgba('#ffb030'), rgba('#fff0a0')]


def outlined(image, colour=OUTLINE):
    """A 1-px outline on the transparent pixels beside an opaque one (4-neighbours)."""
    a = np.array(image)
    solid = a[..., 3] >= 128
    near = np.zeros_like(solid)
    near[1:, :] |= solid[:-1, :]
    near[:-1, :] |= solid[1:, :]
    near[:, 1:] |= solid[:, :-1]
    near[:, :-1] |= solid[:, 1:]
    a[near & (a[..., 3] == 0)] = colour
    return Image.fromarray(a, 'RGBA')


def disc(d, cx, cy, rx, ry, fill):
    """Ellipse of radii rx, ry around (cx, cy)."""
    d.ellipse((round(cx - rx), round(cy - ry), round(cx + rx) - 1, round(cy + ry) - 1), fill=fill)


def blob(d, cx, cy, r, colours, rng, lumps=8):
    """Lumpy round mass (a canopy, a bush): dark base, lighter top-left, a few highlights."""
    dark, mid, light = colours
    for i in range(lumps):
        a = 2 * math.pi * i / lumps + rng.uniform(-0.2, 0.2)
        disc(d, cx + 0.62 * r * math.cos(a), cy + 0.62 * r * math.sin(a), 0.42 * r, 0.42 * r, dark)
    disc(d, cx, cy, 0.85 * r, 0.85 * r, dark)
    disc(d, cx - 0.12 * r, cy - 0.16 * r, 0.72 * r, 0.68 * r, mid)
    for i in range(lumps // 2):
        a = math.pi * (1.0 + i / lumps) + rng.uniform(-0.3, 0.3)
        disc(d, cx + 0.55 * r * math.cos(a), cy + 0.5 * r * math.sin(a), 0.3 * r, 0.28 * r, mid)
    for _ in range(3):
        disc(d, cx - 0.3 * r + rng.uniform(-0.2, 0.2) * r, cy - 0.38 * r + rng.uniform(-0.15, 0.15) * r,
             0.16 * r, 0.13 * r, light)


def flame(d, cx, base, width, height, lean):
    """A flame standing on base: red outside, orange, pale core; lean moves the tip sideways."""
    for colour, k in zip(FIRE, (1.0, 0.68, 0.36)):
        w, h = width * k / 2, height * k
        points = [(cx - w, base), (cx - w, base - h * 0.35), (cx + lean * k, base - h),
                  (cx + w, base - h * 0.4), (cx + w, base)]
        d.polygon([(round(x), round(y)) for x, y in points], fill=colour)
        disc(d, cx, base - w * 0.4, w, w * 0.8, colour)


def plate(d, box, face, light, dark, edge=2):
    """Bevelled rectangle: light top-left edges, dark bottom-right edges."""
    x0, y0, x1, y1 = box
    d.rectangle(box, fill=dark)
    d.rectangle((x0, y0, x1 - edge, y1 - edge), fill=light)
    d.rectangle((x0 + edge, y0 + edge, x1 - edge, y1 - edge), fill=face)


def centred(image, size=64, scale=1):
    """The drawn part of image, scaled by a whole factor, centred on a size x size canvas."""
    part = image.crop(image.getbbox())
    if scale != 1:
        part = part.resize((part.width * scale, part.height * scale), Image.NEAREST)
    out = frame(size, size)
    out.alpha_composite(part, ((size - part.width) // 2, (size - part.height) // 2))
    return out


def line(d, points, fill, width):
    """Polyline with round joints."""
    d.line([(round(x), round(y)) for x, y in points], fill=fill, width=width, joint='curve')

