"""Effects and debug marks: swings, the death burst, the laser bolt, the lasso and markers."""
import random

import numpy as np
from PIL import Image

from canvas import draw, frame, rgba, strip

SWING = 48
_SY, _SX = np.mgrid[0:SWING, 0:SWING].astype(np.float32) + 0.5
_RADIUS = np.hypot(_SX - SWING / 2, _SY - SWING / 2)
# Screen angle in degrees: -90 straight up, 0 right, 90 straight down.
_ANGLE = np.degrees(np.arctan2(_SY - SWING / 2, _SX - SWING / 2))


def sweep(head, tail):
    """How far along an arc each pixel is: 1 at the head angle, 0 at tail degrees behind it."""
    behind = head - _ANGLE
    along = 1 - behind / tail
    return np.where((behind >= 0) & (behind <= tail) & (np.abs(_ANGLE) <= 90), along, 0.0)


def swing_heads():
    return [-90 + 180 * (k + 1) / 4 for k in range(4)]


def pixels_to_image(colour, alpha):
    pixels = np.zeros((SWING, SWING, 4), np.uint8)
    pixels[..., :3] = colour[:3]
    pixels[..., 3] = np.clip(alpha, 0, 255).astype(np.uint8)
    return Image.fromarray(pixels, 'RGBA')


def attack_swing():
    frames = []
    for head in swing_heads():
        f = sweep(head, 110)
        inner = 22 - 10 * f
        body = (f > 0) & (_RADIUS >= inner) & (_RADIUS <= 22)
        edge = np.clip(22.5 - _RADIUS, 0, 1) * np.clip(_RADIUS - inner + 1, 0, 1)
        alpha = np.where(body, 255 * np.minimum(1, 1.6 * f) * edge, 0)
        frames.append(pixels_to_image(rgba('#ffffff'), alpha))
    return strip(frames)


def entity_swing():
    frames = []
    for head in swing_heads():
        alpha = np.zeros((SWING, SWING), np.float32)
        for i, radius in enumerate((12, 17, 22)):
            f = sweep(head - 10 * i, 70)
            streak = (f > 0) & (np.abs(_RADIUS - radius) <= 0.5 + 1.5 * f)
            alpha = np.maximum(alpha, np.where(streak, 255 * np.minimum(1, 2 * f), 0))
        frames.append(pixels_to_image(rgba('#e03030'), alpha))
    return strip(frames)


def death_burst():
    rng = random.Random(23)
    puffs = [(rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(0.6, 1)) for _ in range(9)]
    frames = []
    for k in range(8):
        grow = 0.3 + 0.7 * k / 7
        cloud = frame(64, 64)
        d = draw(cloud)
        for layer, colour, lift in ((0, '#b0b0b8', 0), (1, '#f4f4f8', 2)):
            for dx, dy, size in puffs:
                r = (7 + 9 * size) * grow - 3 * layer
                x, y = 32 + dx * 16 * grow - lift, 32 + dy * 16 * grow - lift
                d.ellipse((x - r, y - r, x + r, y + r), fill=rgba(colour))
        pixels = np.array(cloud)
        pixels[..., 3] = (pixels[..., 3] * (1 - k / 8) ** 1.3).astype(np.uint8)
        frames.append(Image.fromarray(pixels, 'RGBA'))
    return strip(frames)


def laser_red():
    image = frame(32, 8)
    d = draw(image)
    d.rounded_rectangle((0, 0, 31, 7), 4, fill=rgba('#ff3030', 110))
    d.rounded_rectangle((1, 1, 30, 6), 3, fill=rgba('#ff3030'))
    d.rounded_rectangle((4, 3, 27, 4), 1, fill=rgba('#ffffff'))
    return image


def lasso():
    image = frame(16, 16)
    d = draw(image)
    d.ellipse((1, 1, 14, 14), outline=rgba('#a07040'), width=2)
    for x, y in ((7, 1), (14, 7), (8, 14), (1, 8), (3, 3), (12, 12)):
        d.point((x, y), fill=rgba('#6e4a28'))
    return image


def debug_box():
    image = frame(64, 64, rgba('#40e0ff', 89))
    draw(image).rectangle((0, 0, 63, 63), outline=rgba('#40e0ff'), width=2)
    return image


def marker():
    image = frame(32, 32)
    d = draw(image)
    d.rectangle((15, 3, 16, 31), fill=rgba('#4a4a52'))
    d.rectangle((13, 30, 18, 31), fill=rgba('#4a4a52'))
    d.polygon([(17, 3), (29, 8), (17, 13)], fill=rgba('#e03030'))
    d.line((17, 13, 29, 8), fill=rgba('#a02020'))
    return image


SPRITES = {
    'spr_attack_swing': attack_swing,
    'spr_entity_swing': entity_swing,
    'spr_death_burst': death_burst,
    'spr_laser_red': laser_red,
    'spr_lasso': lasso,
    'spr_debug_box': debug_box,
    'spr_marker': marker,
}
