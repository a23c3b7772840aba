"""Ground tiles, walls, water and the tile selector: 64 x 64 tiles with the art inside the tile."""
import math
import random

import numpy as np
from PIL import Image

from canvas import draw, frame, rgba, speckle, strip

TILE = 64
# Shore widths of water, in pixels from the tile edge: grass shows below SHORE, foam up to WATER.
SHORE = 8
WATER = 14
# Outer shore corners are rounded about a centre this far in from both edges.
CORNER = 20
WALL_FACE = 12
WOOD_BORDER = 4

SIDES = ('U', 'R', 'D', 'L')
# Water frames by the set of water neighbours they are drawn for; frames missing here are never
# shown and repeat frame 0.
WATER_FRAMES = {
    0: 'U UR R DR D DL L UL', 1: 'U UR R DR D DL L', 2: 'U R D DL L UL', 3: 'U R D L UL',
    4: 'U UR R D DL L UL', 5: 'U UR R D DL L', 6: 'U R DR D L UL', 8: 'U UR R DR D L UL',
    12: 'U R L UL', 13: 'U UR R D L', 15: 'U R D L', 16: 'U R DR D', 19: 'U R D',
    20: 'R DR D L', 23: 'R D L', 24: 'U D L UL', 26: 'R L', 27: 'U D L', 28: 'U UR R L',
    32: 'U R L', 33: 'U D', 34: 'R DR D', 35: 'R D', 36: 'D DL L', 37: 'D L', 38: 'U L UL',
    39: 'U L', 40: 'U UR R', 41: 'U R', 42: 'D', 43: 'R', 44: 'U', 45: 'L', 46: '',
}
WATER_FRAME_COUNT = 47
# Wall frames by the sides that join a wall of the same kind.
WALL_JOINS = ['', 'U', 'D', 'R', 'L', 'U D', 'R L', 'U L', 'D L', 'U R', 'D R', 'U D R', 'D R L',
              'U D L', 'U R L', 'U D R L']
# Wood floor frames by the sides that carry a border (no wood floor there).
WOOD_BORDERS = ['U L', 'U', 'U R', 'L', '', 'R', 'D L', 'D', 'D R', 'U R D L']

_Y, _X = np.mgrid[0:TILE, 0:TILE].astype(np.float32)


def wrapped(d, shape, box, *args, **kwargs):
    """Draws a primitive at box and at its copies one tile away, so scattered detail tiles
    seamlessly."""
    for ox in (-TILE, 0, TILE):
        for oy in (-TILE, 0, TILE):
            moved = [v + (ox if i % 2 == 0 else oy) for i, v in enumerate(box)]
            getattr(d, shape)(moved, *args, **kwargs)


def tile(base):
    return frame(TILE, TILE, rgba(base))


def grass(base, tuft, light, tufts, seed):
    image = tile(base)
    d = draw(image)
    rng = random.Random(seed)
    for _ in range(tufts):
        x, y = rng.randrange(TILE), rng.randrange(TILE)
        wrapped(d, 'line', (x - 2, y - 2, x, y), fill=rgba(tuft))
        wrapped(d, 'line', (x, y - 3, x, y), fill=rgba(tuft))
        wrapped(d, 'line', (x + 2, y - 2, x, y), fill=rgba(tuft))
    return speckle(image, [rgba(light)], tufts, seed + 1)


def floor_plains():
    return grass('#8fc25a', '#6fa23e', '#a6d46e', 22, 39)


def floor_forest():
    return grass('#4f8f3a', '#3c7330', '#5fa046', 34, 38)


def floor_dark_forest():
    image = grass('#2f4a3a', '#243a2e', '#375644', 30, 22)
    d = draw(image)
    rng = random.Random(2222)
    for _ in range(3):
        x, y = rng.randrange(TILE), rng.randrange(TILE)
        points = [(x, y)]
        for _ in range(5):
            x += rng.randint(4, 8)
            y += rng.randint(-3, 3)
            points.append((x, y))
        for a, b in zip(points, points[1:]):
            wrapped(d, 'line', a + b, fill=rgba('#3a2f2a'))
    return image


def pebbles(base, pebble, light, count, seed, size=(2, 4)):
    image = tile(base)
    d = draw(image)
    rng = random.Random(seed)
    for _ in range(count):
        x, y = rng.randrange(TILE), rng.randrange(TILE)
        w, h = rng.randint(*size), rng.randint(size[0], size[1] - 1)
        wrapped(d, 'ellipse', (x, y, x + w, y + h), fill=rgba(pebble))
        wrapped(d, 'point', (x + 1, y), fill=rgba(light))
    return image


def floor_cave():
    return speckle(pebbles('#55555c', '#44444a', '#66666e', 18, 5), [rgba('#4c4c52')], 90, 55)


def floor_spare():
    return speckle(pebbles('#8a6440', '#6e4e30', '#9a7450', 16, 34), [rgba('#7c5838')], 90, 340)


def floor_sand():
    image = speckle(tile('#e8d8a0'), [rgba('#d6c283')], 70, 75)
    d = draw(image)
    rng = random.Random(750)
    for _ in range(6):
        x, y = rng.randrange(TILE), rng.randrange(TILE)
        wrapped(d, 'line', (x, y, x + 1, y), fill=rgba('#d6c283'))
    return image


def floor_snow():
    image = tile('#eef4fa')
    d = draw(image)
    rng = random.Random(82)
    for _ in range(5):
        x, y = rng.randrange(TILE), rng.randrange(TILE)
        w = rng.randint(10, 18)
        wrapped(d, 'arc', (x, y, x + w, y + w // 2), 200, 340, fill=rgba('#cfdceb'))
    return speckle(image, [rgba('#dde7f2'), rgba('#ffffff')], 40, 820)


def floor_tilled():
    image = speckle(tile('#6e4a2c'), [rgba('#7c5636')], 60, 90)
    d = draw(image)
    for row in range(4):
        y = 16 * row + 5
        d.rectangle((0, y - 1, TILE - 1, y - 1), fill=rgba('#7e5838'))
        d.rectangle((0, y, TILE - 1, y + 5), fill=rgba('#50341e'))
        d.rectangle((0, y + 5, TILE - 1, y + 5), fill=rgba('#3e2816'))
    return speckle(image, [rgba('#5c3e24')], 30, 91)


def side_bands(joins, width):
    """Boolean masks of the bands of the given width along each side not joined."""
    bands = np.zeros((TILE, TILE), bool)
    edge = np.zeros((TILE, TILE), bool)
    limits = {'U': _Y, 'D': TILE - 1 - _Y, 'L': _X, 'R': TILE - 1 - _X}
    for side in SIDES:
        if side not in joins:
            bands |= limits[side] < width
            edge |= limits[side] < 1
    return bands, edge


def blend(image, mask, colour):
    pixels = np.array(image)
    pixels[mask] = colour
    return Image.fromarray(pixels, 'RGBA')


def wall_top(top, grains, seed):
    image = speckle(tile(top), [rgba(c) for c in grains], 140, seed)
    d = draw(image)
    rng = random.Random(seed + 1)
    for _ in range(5):
        x, y = rng.randrange(TILE), rng.randrange(TILE)
        wrapped(d, 'line', (x, y, x + rng.randint(3, 6), y + rng.randint(-2, 2)),
                fill=rgba(grains[0]))
    return image


def wall_set(top, grains, face, strata, edge_colour, seed):
    top_image = wall_top(top, grains, seed)
    face_image = speckle(tile(face), [rgba(strata)], 120, seed + 2)
    face_pixels = np.array(face_image)
    frames = []
    for joins in WALL_JOINS:
        joins = joins.split()
        bands, edge = side_bands(joins, WALL_FACE)
        rim, _ = side_bands(joins, WALL_FACE + 1)
        pixels = np.array(top_image)
        pixels[bands] = face_pixels[bands]
        pixels[rim & ~bands] = rgba(edge_colour)
        pixels[edge] = rgba(edge_colour)
        frames.append(Image.fromarray(pixels, 'RGBA'))
    return strip(frames)


def wall_soft():
    return wall_set('#9a7a58', ['#8a6c4c', '#aa8a66'], '#7a5c40', '#6a4e36', '#5a4030', 0)


def wall_stone():
    return wall_set('#8a8a90', ['#7a7a80', '#9a9aa0'], '#5a5a62', '#4e4e56', '#2e2e34', 7)


def cracks(lines, width, seed):
    """Jagged cracks running from random points in a rough direction, each with a thin branch."""
    image = frame(TILE, TILE)
    d = draw(image)
    rng = random.Random(seed)
    colour = rgba('#1e1a24', 220)
    for _ in range(lines):
        x, y = rng.randrange(12, 52), rng.randrange(12, 52)
        heading = rng.uniform(0, 2 * math.pi)
        points = [(x, y)]
        for _ in range(rng.randint(3, 5)):
            heading += rng.uniform(-0.7, 0.7)
            step = rng.randint(4, 8)
            x = min(max(x + step * math.cos(heading), 2), 61)
            y = min(max(y + step * math.sin(heading), 2), 61)
            points.append((round(x), round(y)))
        d.line(points, fill=colour, width=width, joint='curve')
        bx, by = points[len(points) // 2]
        side = heading + rng.choice((-1, 1)) * 1.2
        d.line((bx, by, round(bx + 5 * math.cos(side)), round(by + 5 * math.sin(side))),
               fill=colour, width=1)
    return image


def wall_cracks():
    return strip([cracks(3, 1, 86), cracks(8, 2, 860)])


def selector():
    image = frame(80, 80)
    d = draw(image)
    d.rectangle((0, 0, 79, 79), outline=rgba('#ffffff'), width=6)
    d.rectangle((6, 6, 73, 73), outline=rgba('#1e1a24', 96), width=1)
    return image


def floor_wood():
    planks = tile('#b07a44')
    d = draw(planks)
    rng = random.Random(89)
    for row in range(8):
        y = 8 * row
        d.line((0, y + 7, TILE - 1, y + 7), fill=rgba('#5a3a1e'))
        d.line((0, y, TILE - 1, y), fill=rgba('#c08a54'))
        joint = rng.randrange(TILE // 2)
        for x in (joint, joint + TILE // 2):
            d.line((x, y + 1, x, y + 6), fill=rgba('#5a3a1e'))
        speckle(planks, [rgba('#8a5a2e')], 8, 890 + row, (0, y + 2, TILE, y + 6))
    frames = []
    for borders in WOOD_BORDERS:
        joins = [s for s in SIDES if s not in borders.split()]
        bands, edge = side_bands(joins, WOOD_BORDER)
        frames.append(blend(blend(planks, bands, rgba('#8a5a2e')), edge, rgba('#5a3a1e')))
    return strip(frames)


def shore_depth(water):
    """Per pixel, the distance into the water from the nearest shore the frame shows."""
    depth = np.full((TILE, TILE), 1e9, np.float32)
    near = {'U': _Y, 'D': TILE - 1 - _Y, 'L': _X, 'R': TILE - 1 - _X}
    for side in SIDES:
        if side not in water:
            depth = np.minimum(depth, near[side])
    for a, b in (('U', 'L'), ('U', 'R'), ('D', 'L'), ('D', 'R')):
        u, v = near[a], near[b]
        if a not in water and b not in water:
            corner = CORNER - np.hypot(CORNER - u, CORNER - v)
            inside = (u < CORNER) & (v < CORNER)
            depth = np.where(inside, np.minimum(depth, corner), depth)
        elif a in water and b in water and a + b not in water:
            depth = np.minimum(depth, np.maximum(u, v))
    return depth


def ripples(seed):
    image = Image.new('L', (TILE, TILE), 0)
    d = draw(image)
    rng = random.Random(seed)
    for _ in range(9):
        x, y = rng.randrange(TILE), rng.randrange(TILE)
        wrapped(d, 'line', (x, y, x + rng.randint(3, 6), y), fill=255)
        wrapped(d, 'line', (x + 2, y + 1, x + 3, y + 1), fill=255)
    return np.array(image) > 0


def water_set(seed):
    ripple = ripples(seed)
    cells = {}
    for index, names in WATER_FRAMES.items():
        depth = shore_depth(set(names.split()))
        pixels = np.zeros((TILE, TILE, 4), np.uint8)
        pixels[depth >= SHORE] = rgba('#e0f0ff')
        pixels[depth >= WATER] = rgba('#3a7fd0')
        pixels[ripple & (depth >= WATER + 2)] = rgba('#7fb8f0')
        cells[index] = Image.fromarray(pixels, 'RGBA')
    return strip([cells.get(i, cells[0]) for i in range(WATER_FRAME_COUNT)])


SPRITES = {
    'spr_wall_soft': wall_soft,
    'spr_floor_cave': floor_cave,
    'spr_wall_stone': wall_stone,
    'spr_floor_dark_forest': floor_dark_forest,
    'spr_floor_spare': floor_spare,
    'spr_floor_forest': floor_forest,
    'spr_floor_plains': floor_plains,
    'spr_floor_sand': floor_sand,
    'spr_floor_snow': floor_snow,
    'spr_wall_cracks': wall_cracks,
    'spr_selector': selector,
    'spr_floor_wood': floor_wood,
    'spr_floor_tilled': floor_tilled,
    'spr_water_a': lambda: water_set(93),
    'spr_water_b': lambda: water_set(95),
}
