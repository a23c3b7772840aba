"""An independent model of the game's world generation: the runner's seeded generator, the four
noise fields, the biome choice of each world, chunk population (floors, water, walls, world
objects, creatures, the overworld's oasis ponds and chest draws) and the water and wall autotile
frames.

Usage:
  world_model.py pick SEED ROOM       far chunks worth checking, as "CX,CY" words on one line
  world_model.py expect REQUEST_JSON  the facts the game should print for a request:
    {"seed": S, "room": 2 or 3, "points": [[nx, ny], ...],
     "window": {"camera_x": X, "camera_y": Y, "seed_offset": N},
     "far": [{"cx": CX, "cy": CY, "seed_offset": N}, ...],
     "kind_draws": [[kind, draws made creating it, draws made destroying it], ...]}
  The window's chunks are made first, in the loader's creation order, the far chunks after
  them in the order given; each starts from the draw counter given for it.
  world_model.py selftest            the model against the examples its rules come with: prints
    "fail ..." for each that does not hold, then "checked COUNT"
  world_model.py view REQUEST_JSON    colour classes of a saved view of the window's chunks:
    the request above (without far chunks) and "view": [x, y, width, height],
    "creatures": [[x, y], ...], "image": the saved PNG, "art": the folder of sprite sheets.
    Prints "checked CLASS COUNT" lines and a "mismatch ..." line for each point that differs.
"""
import functools
import json
import math
import os
import sys

from PIL import Image

NOONE = -4
EPSILON = 0.00001
MASK32 = 0xFFFFFFFF

TILE_COUNT = 8
TILE_WIDTH = 64
CHUNK_WIDTH = TILE_COUNT * TILE_WIDTH
GRID_SIZE = math.ceil(42000 / CHUNK_WIDTH) + 1
DRAW_RANGE_X = 3
DRAW_RANGE_Y = 2
# Every world room places its loader at (0, 0); the overworld's chest rows draw there.
LOADER_POSITION = (0.0, 0.0)

ROOM_OVERWORLD = 2
ROOM_CAVES = 3

WATER_SPRITE = 93
CHEST = 9
OASIS = 13
DEEP_FOREST = 3
ISLAND = 8

BIOME_TILES = [39, 75, 38, 38, 38, 22, 93, 75, 75, 38, 5, 38, 82, 39]
STONE_WALL = 7
WALL_FULL_LIFE = {0: 1, 7: 3}
BIOME_WALLS = {b: (STONE_WALL, 0.7) for b in (0, 1, 2, 3, 4, 5, 11, 12)}
BIOME_WALLS[10] = (STONE_WALL, 0.5)
OBJECT_SPAWN = [
    [(0.25, 101), (0.01, 39), (0.002, 42)],
    [(0.02, 29), (0.03, 105)],
    [(0.15, 42), (0.1, 41), (0.01, 105), (0.01, 38)],
    [(0.25, 42), (0.03, 105), (0.1, 41), (0.00125, 9)],
    [(0.1, 33), (0.1, 41)],
    [(0.1, 26), (0.01, 55)],
    [],
    [],
    [(0.02, 105), (0.01, 9)],
    [(0.15, 42), (0.1, 41), (0.01, 105), (0.01, 9)],
    [(0.05, 105)],
    [(0.1, 101), (0.1, 41)],
    [(0.1, 101)],
    [(0.02, 39), (0.1, 101)],
]
ENTITY_SPAWN = {0: (0.05, [10]), 2: (0.05, [7]), 3: (0.05, [7]), 4: (0.2, [32]), 5: (0.1, [1])}
# Rows of chest items that a filled chest draws for, and the chance of each row.
CHEST_ROWS = {DEEP_FOREST: (6, 0.35), ISLAND: (10, 0.25)}

BITMASK_TO_16 = [0, 1, 2, 5, 3, 9, 10, 11, 4, 7, 8, 13, 6, 14, 12, 15]
BITMASK_TO_47 = [0] * 256
for _mask, _frame in [(0, 46), (85, 15), (255, 0), (1, 44), (4, 43), (16, 42), (64, 45), (5, 41),
                      (17, 33), (20, 35), (65, 39), (68, 26), (80, 37), (21, 19), (69, 32),
                      (81, 27), (84, 23), (7, 40), (28, 34), (112, 36), (193, 38), (29, 16),
                      (116, 20), (209, 24), (199, 28), (31, 16), (71, 28), (92, 20), (241, 24),
                      (87, 13), (119, 5), (127, 1), (213, 3), (215, 12), (223, 8), (245, 2),
                      (247, 4), (253, 2), (95, 0), (125, 0), (113, 26), (124, 20), (197, 12),
                      (221, 6), (159, 18), (231, 12), (239, 31)]:
    BITMASK_TO_47[_mask] = _frame

# Noise frequencies (temperature, elevation, walls, rarity) of each world's loader.
SCALES = {ROOM_OVERWORLD: (0.05, 0.15, 0.6, 0.2), ROOM_CAVES: (0.05, 0.1, 0.8, 0.1)}
# Octaves, persistence and seed offset of the four fields.
FIELDS = (('temperature', 3, 0.4, 2000), ('elevation', 4, 0.6, 3000), ('walls', 3, 0.5, 4000),
          ('rarity', 3, 0.3, 5000))

# The tile fields the probe prints, in its order.
TILE_FIELDS = ('tile_x', 'tile_y', 'pixel_x', 'pixel_y', 'biome', 'sprite', 'water', 'wall_tile',
               'wall_life', 'wall_life_regen_ticks', 'object', 'water_tile_mask',
               'wall_tile_mask', 'floor_tile', 'tilled')


def compare(a, b):
    """The script comparison: numbers within the epsilon are equal."""
    d = a - b
    if abs(d) <= EPSILON:
        return 0
    return 1 if d > 0 else -1


def lt(a, b):
    return compare(a, b) < 0


def gt(a, b):
    return compare(a, b) > 0


def le(a, b):
    return compare(a, b) <= 0


def ge(a, b):
    return compare(a, b) >= 0


def seed_from_real(v):
    """random_set_seed's conversion of a real to the generator's 32-bit seed."""
    if v >= 0:
        return int(v) & MASK32
    if v >= -2 ** 31:
        return int(v) & MASK32
    return 0x80000000


class Generator:
    """The runner's WELL512a generator: an LCG fills the state from the seed."""

    def __init__(self, seed):
        self.state = []
        v = seed
        for _ in range(16):
            v = ((v * 214013 + 2531011) & MASK32) >> 16
            self.state.append(v)
        self.index = 0

    def next32(self):
        s, i = self.state, self.index
        a, b, c = s[i], s[(i + 13) & 15], s[(i + 9) & 15]
        z1 = (a ^ (a << 16) ^ b ^ (b << 15)) & MASK32
        z2 = c ^ (c >> 11)
        v = z1 ^ z2
        s[i] = v
        i = (i + 15) & 15
        self.index = i
        d = s[i]
        s[i] = (d ^ (d << 2) ^ z1 ^ (z1 << 18) ^ (z2 << 28) ^ v ^ ((v << 5) & 0xDA442D24)) & MASK32
        return s[i]

    def real(self):
        """One draw in [0, 1)."""
        return self.next32() * (1.0 / 4294967296.0)


@functools.lru_cache(maxsize=1 << 20)
def lattice_value(seed):
    """The first draw after random_set_seed(seed)."""
    return Generator(seed).real()


class SeededRandom:
    """scr_random: a sine hash of the caller's position and the global draw counter."""

    def __init__(self, seed_offset):
        self.seed_offset = seed_offset

    def draw(self, x, y):
        self.seed_offset += 999
        t = (x * 12.9898 + y * 78.233) + self.seed_offset * 37.719
        v = math.sin(t) * 43758.5453
        return abs(v - math.floor(v))

    def draw_range(self, x, y, low, high):
        r = self.draw(x, y)
        return low + r * (high - low)

    def skip(self, draws):
        """Draws made elsewhere: only the counter they advance matters."""
        self.seed_offset += 999 * draws


class World:
    """The noise fields and biomes of one world room for one world seed. kind_draws gives, by
    object kind, the draws that the world objects' and creatures' own code makes when population
    creates (and sets up and saves) one, and when it destroys one: none while that code draws
    nothing."""

    def __init__(self, seed, room, kind_draws=()):
        self.base = seed_from_real(seed)
        self.room = room
        self.scales = SCALES[room]
        self.create_draws = {k: made for k, made, _ in kind_draws}
        self.destroy_draws = {k: gone for k, _, gone in kind_draws}

    def simple_noise(self, nx, ny, scale, offset):
        s = self.base + offset
        xs, ys = nx * scale, ny * scale
        x0, y0 = math.floor(xs), math.floor(ys)
        corners = [lattice_value(seed_from_real((s + i * 73856093) + j * 19349663))
                   for i, j in ((x0, y0), (x0 + 1, y0), (x0, y0 + 1), (x0 + 1, y0 + 1))]
        fx, fy = xs - x0, ys - y0
        fx = fx * fx * (3 - 2 * fx)
        fy = fy * fy * (3 - 2 * fy)
        a = fx * (corners[1] - corners[0]) + corners[0]
        b = fx * (corners[3] - corners[2]) + corners[2]
        return fy * (b - a) + a

    def improved_noise(self, nx, ny, scale, octaves, persistence, offset):
        total, frequency, amplitude, amplitudes = 0.0, scale, 1.0, 0.0
        for i in range(octaves):
            total = total + self.simple_noise(nx, ny, frequency, offset + i * 1000) * amplitude
            amplitudes = amplitudes + amplitude
            amplitude = amplitude * persistence
            frequency = frequency * 2
        return total / amplitudes

    def biome_data(self, nx, ny):
        data = {}
        for (name, octaves, persistence, offset), scale in zip(FIELDS, self.scales):
            data[name] = self.improved_noise(nx, ny, scale, octaves, persistence, offset)
        for name in data:
            data[name] = min(1.0, max(0.0, data[name]))
        data['biome'] = self.determine_biome(data['temperature'], data['elevation'],
                                             data['rarity'])
        return data

    def determine_biome(self, t, e, r):
        if self.room == ROOM_CAVES:
            return 10
        if lt(e, 0.35):
            if lt(e, 0.24):
                return 9 if lt(e, 0.2) and gt(t, 0.22) else 8
            return 7 if gt(e, 0.33) else 6
        if lt(t, 0.35):
            return 12 if lt(t, 0.26) else 11
        if lt(t, 0.7):
            if lt(e, 0.5):
                return 0
            if lt(e, 0.7):
                return 2
            if lt(e, 1):
                if lt(r, 0.2):
                    return 4
                if lt(r, 0.8):
                    return 3
                if lt(r, 1):
                    return 5
        elif lt(t, 1):
            return 13 if gt(r, 0.72) else 1
        raise ValueError('no biome for temperature %r, elevation %r, rarity %r' % (t, e, r))

    def populate(self, cx, cy, random):
        """The chunk's tiles ([column][row] of dicts) and creatures [(object, x, y)], drawing
        from random as the game's population does."""
        x, y = cx * CHUNK_WIDTH - CHUNK_WIDTH / 2, cy * CHUNK_WIDTH - CHUNK_WIDTH / 2
        tiles = [[None] * TILE_COUNT for _ in range(TILE_COUNT)]
        for i in range(TILE_COUNT):
            for j in range(TILE_COUNT):
                px, py = x + i * TILE_WIDTH, y + j * TILE_WIDTH
                data = self.biome_data(px / CHUNK_WIDTH, py / CHUNK_WIDTH)
                biome = data['biome']
                tile = {'tile_x': i, 'tile_y': j, 'pixel_x': px, 'pixel_y': py, 'biome': biome,
                        'sprite': BIOME_TILES[biome], 'water': False, 'wall_tile': NOONE,
                        'wall_life': -1, 'wall_life_regen_ticks': -1, 'object': NOONE,
                        'water_tile_mask': -1, 'wall_tile_mask': -1, 'floor_tile': NOONE,
                        'tilled': False}
                tiles[i][j] = tile
                tile['water'] = tile['sprite'] == WATER_SPRITE
                walls = BIOME_WALLS.get(biome)
                if walls and ge(data['walls'], walls[1]):
                    tile['wall_tile'] = walls[0]
                    tile['wall_life'] = WALL_FULL_LIFE[walls[0]]
                if tile['wall_tile'] == NOONE:
                    self.random_object(tile, x, y, random)
                if self.room == ROOM_OVERWORLD and biome == OASIS and gt(data['rarity'], 0.74):
                    tile['water'] = True
                    tile['sprite'] = WATER_SPRITE
                    random.skip(self.destroy_draws.get(tile['object'], 0))
                    tile['object'] = NOONE
        return tiles, self.creatures(tiles, x, y, random)

    def random_object(self, tile, x, y, random):
        if tile['water']:
            return
        spawn = OBJECT_SPAWN[tile['biome']]
        if not spawn:
            return
        kind = choose_object(spawn, random.draw(x, y))
        if kind is not None:
            tile['object'] = kind
            random.skip(self.create_draws.get(kind, 0))
            if self.room == ROOM_OVERWORLD and kind == CHEST:
                self.fill_chest(tile, random)

    def fill_chest(self, tile, random):
        """The overworld's chest rows: a draw each at the loader, two more at the chest for a
        row that adds a stack."""
        rows, chance = CHEST_ROWS.get(tile['biome'], (0, 0))
        for _ in range(rows):
            if le(random.draw(*LOADER_POSITION), chance):
                random.draw(tile['pixel_x'], tile['pixel_y'])
                random.draw(tile['pixel_x'], tile['pixel_y'])

    def creatures(self, tiles, x, y, random):
        entry = ENTITY_SPAWN.get(tiles[1][1]['biome'])
        if entry is None or le(random.draw_range(x, y, 0, 1), entry[0]):
            return []
        spot = (x + TILE_WIDTH / 2, y + CHUNK_WIDTH / 2)
        made = choose_creatures(entry, random.draw_range(x, y, 0, 1))
        for kind in made:
            random.skip(self.create_draws.get(kind, 0))
        return [(kind,) + spot for kind in made]


def choose_object(spawn, r):
    """The object of the [chance, object] slice that r falls in (a boundary to the earlier
    slice), or None past them all."""
    total = 0
    for chance, kind in spawn:
        if ge(r, total) and le(r, total + chance):
            return kind
        total = total + chance
    return None


def choose_creatures(entry, r):
    """The creatures a chunk gets for its second draw r, once its first draw passed the chance:
    one alone when r is within the chance, else each whose share of the chance holds r."""
    chance, kinds = entry
    n = len(kinds)
    if n == 1:
        return kinds if le(r, chance) else []
    return [kind for k, kind in enumerate(kinds)
            if ge(r, chance / n * k) and le(r, chance / n * (k + 1))]


def window_chunks(camera_x, camera_y):
    """The chunks the loader's creation pass makes around the camera, in its order."""
    cx, cy = math.ceil(camera_x / CHUNK_WIDTH), math.ceil(camera_y / CHUNK_WIDTH)
    return [(i, j) for i in range(cx - DRAW_RANGE_X, cx + DRAW_RANGE_X)
            for j in range(cy - DRAW_RANGE_Y, cy + DRAW_RANGE_Y)
            if 0 <= i < GRID_SIZE and 0 <= j < GRID_SIZE]


def autotile(chunks):
    """Water and wall frames of every tile, with the chunks given as the world's only ones."""
    def neighbour(cx, cy, i, j, dx, dy):
        gx, gy = cx * TILE_COUNT + i + dx, cy * TILE_COUNT + j + dy
        tiles = chunks.get((gx // TILE_COUNT, gy // TILE_COUNT))
        return None if tiles is None else tiles[gx % TILE_COUNT][gy % TILE_COUNT]

    for (cx, cy), tiles in chunks.items():
        for i in range(TILE_COUNT):
            for j in range(TILE_COUNT):
                tile = tiles[i][j]
                if tile['water']:
                    same = [n is not None and n['sprite'] == tile['sprite'] for n in
                            (neighbour(cx, cy, i, j, dx, dy) for dx, dy in
                             ((0, -1), (0, 1), (1, 0), (-1, 0), (-1, -1), (1, -1), (-1, 1),
                              (1, 1)))]
                    tile['water_tile_mask'] = BITMASK_TO_47[blob_mask(*same)]
                if tile['wall_tile'] != NOONE:
                    same = [n is not None and n['wall_tile'] == tile['wall_tile'] for n in
                            (neighbour(cx, cy, i, j, dx, dy) for dx, dy in
                             ((0, -1), (0, 1), (1, 0), (-1, 0)))]
                    tile['wall_tile_mask'] = BITMASK_TO_16[
                        same[0] * 1 + same[1] * 2 + same[2] * 4 + same[3] * 8]


def blob_mask(up, down, right, left, up_left, up_right, down_left, down_right):
    return (up * 1 + (up_right and up and right) * 2 + right * 4
            + (down_right and down and right) * 8 + down * 16
            + (down_left and down and left) * 32 + left * 64 + (up_left and up and left) * 128)


def expect(request):
    """The lines the game should print for the request (see the module's usage)."""
    world = World(request['seed'], request['room'], request.get('kind_draws', ()))
    lines = ['first_seed %d' % world.base, 'first_draw %r' % Generator(world.base).real()]
    for nx, ny in request.get('points', []):
        d = world.biome_data(nx, ny)
        lines.append('noise %r %r %d %r %r %r %r' % (nx, ny, d['biome'], d['temperature'],
                                                     d['elevation'], d['walls'], d['rarity']))
    chunks = {}
    window = request['window']
    random = SeededRandom(window['seed_offset'])
    for cx, cy in window_chunks(window['camera_x'], window['camera_y']):
        chunks[(cx, cy)], made = world.populate(cx, cy, random)
        lines.append('window %d %d %d %d' % (cx, cy, cx * CHUNK_WIDTH - CHUNK_WIDTH / 2,
                                             cy * CHUNK_WIDTH - CHUNK_WIDTH / 2))
        lines += ['creature %d %d %d %r %r' % ((cx, cy) + c) for c in made]
    lines.append('window_seed_offset %r' % random.seed_offset)
    for far in request.get('far', []):
        cx, cy = far['cx'], far['cy']
        random = SeededRandom(far['seed_offset'])
        chunks[(cx, cy)], made = world.populate(cx, cy, random)
        lines += ['creature %d %d %d %r %r' % ((cx, cy) + c) for c in made]
        lines.append('far_seed_offset %d %d %r' % (cx, cy, random.seed_offset))
    autotile(chunks)
    for (cx, cy), tiles in chunks.items():
        for i in range(TILE_COUNT):
            for j in range(TILE_COUNT):
                values = [int(tiles[i][j][f]) for f in TILE_FIELDS]
                lines.append('tile %d %d %d %d %s' % (cx, cy, i, j,
                                                      ' '.join(str(v) for v in values)))
    return lines


SPRITE_FILES = {0: 'spr_wall_soft', 5: 'spr_floor_cave', 7: 'spr_wall_stone',
                22: 'spr_floor_dark_forest', 38: 'spr_floor_forest', 39: 'spr_floor_plains',
                75: 'spr_floor_sand', 82: 'spr_floor_snow', 93: 'spr_water_a', 95: 'spr_water_b'}
GROUND_UNDER_WATER = 39
WATER_FRAMES = (93, 95)
# Points checked inside each tile, away from its edges.
TILE_POINTS = ((16, 16), (44, 20), (24, 44))
# Creatures and world objects may cover the ground this far around them.
CREATURE_REACH = 96


def colour_class(r, g, b):
    """A coarse class of a colour that survives tinting: black, grey (also snow), blue, green,
    sand (yellow to brown) or other."""
    high, low = max(r, g, b), min(r, g, b)
    if high < 40:
        return 'black'
    if high - low < 20:
        return 'grey'
    if b > r and b >= g:
        return 'blue'
    if g > r and g > b:
        return 'green'
    if r >= g > b:
        return 'sand'
    return 'other'


def over(under, top):
    a = top[3] / 255
    return tuple(round(t * a + u * (1 - a)) for t, u in zip(top[:3], under[:3]))


def tile_colours(tile, u, v, sheets):
    """The colours that the tile's drawing can leave at its pixel (u, v): the wall over
    everything, or water over the ground under it (either water frame), or the floor."""
    def pixel(sprite, frame):
        return sheets[sprite].getpixel((frame * TILE_WIDTH + u, v))

    if tile['wall_tile'] != NOONE:
        return [pixel(tile['wall_tile'], tile['wall_tile_mask'])[:3]]
    if tile['water']:
        return [over(pixel(GROUND_UNDER_WATER, 0), pixel(s, tile['water_tile_mask']))
                for s in WATER_FRAMES]
    return [pixel(tile['sprite'], 0)[:3]]


def check_view(request):
    """Lines comparing the colour class of the saved view with the model's tiles at points
    that nothing else can cover."""
    world = World(request['seed'], request['room'], request.get('kind_draws', ()))
    window = request['window']
    random = SeededRandom(window['seed_offset'])
    chunks = {}
    for cx, cy in window_chunks(window['camera_x'], window['camera_y']):
        chunks[(cx, cy)], _ = world.populate(cx, cy, random)
    autotile(chunks)
    sheets = {k: Image.open(os.path.join(request['art'], name + '.png')).convert('RGBA')
              for k, name in SPRITE_FILES.items()}
    image = Image.open(request['image']).convert('RGB')
    vx, vy, vw, vh = request['view']

    def tile_at(gx, gy):
        tiles = chunks.get((gx // TILE_COUNT, gy // TILE_COUNT))
        return None if tiles is None else tiles[gx % TILE_COUNT][gy % TILE_COUNT]

    counts, lines = {}, []
    for (cx, cy), tiles in chunks.items():
        for i in range(TILE_COUNT):
            for j in range(TILE_COUNT):
                tile = tiles[i][j]
                gx, gy = cx * TILE_COUNT + i, cy * TILE_COUNT + j
                below = [tile_at(gx + dx, gy + dy) for dx, dy in ((0, 0), (-1, 1), (0, 1), (1, 1))]
                if any(t is not None and t['object'] != NOONE for t in below):
                    continue
                for u, v in TILE_POINTS:
                    wx, wy = tile['pixel_x'] + u, tile['pixel_y'] + v
                    if any(math.hypot(wx - x, wy - y) < CREATURE_REACH
                           for x, y in request['creatures']):
                        continue
                    classes = {colour_class(*c) for du, dv in ((0, 0), (-1, 0), (1, 0), (0, -1), (0, 1))
                               for c in tile_colours(tile, u + du, v + dv, sheets)}
                    sx = math.floor((wx - vx) * image.width / vw)
                    sy = math.floor((wy - vy) * image.height / vh)
                    if len(classes) != 1 or not (0 <= sx < image.width and 0 <= sy < image.height):
                        continue
                    expected = classes.pop()
                    actual = colour_class(*image.getpixel((sx, sy)))
                    counts[expected] = counts.get(expected, 0) + 1
                    if actual != expected:
                        lines.append('mismatch screen %d %d world %r %r chunk %d %d tile %d %d: '
                                     'model %s, game %s %r' % (sx, sy, wx, wy, cx, cy, i, j,
                                                                expected, actual,
                                                                image.getpixel((sx, sy))))
    return ['checked %s %d' % item for item in sorted(counts.items())] + lines


def pick(seed, room):
    """Pairs of side-by-side far chunks, so that frames across a chunk border are checked too:
    from a grid of samples, one for each of the rarest biomes (the one with the most rarity,
    for oasis ponds), the sample with the most walls, and the one whose walls lie nearest their
    threshold (a mix of walls and floor)."""
    world = World(seed, room)
    samples = []
    for cx in range(4, GRID_SIZE - 4, 2):
        for cy in range(4, GRID_SIZE - 4, 2):
            samples.append((cx, cy, world.biome_data(cx, cy)))
    by_biome = {}
    for sample in samples:
        by_biome.setdefault(sample[2]['biome'], []).append(sample)
    rarest = sorted(by_biome.values(), key=len)[:4]
    chosen = [max(group, key=lambda s: s[2]['rarity'])[:2] for group in rarest]
    walled = [s for s in samples if s[2]['biome'] in BIOME_WALLS]
    if walled:
        chosen.append(max(walled, key=lambda s: s[2]['walls'])[:2])
        threshold = BIOME_WALLS[walled[0][2]['biome']][1]
        chosen.append(min(walled, key=lambda s: abs(s[2]['walls'] - threshold))[:2])
    unique = list(dict.fromkeys(chosen))
    return ['%d,%d %d,%d' % (cx, cy, cx + 1, cy) for cx, cy in unique]


def selftest():
    """The examples that come with the rules, each as (name, got, expected)."""
    first = SeededRandom(0)
    cases = [('draw 1 at (0, 0)', round(first.draw(0, 0), 6), 0.498497),
             ('draw 2 at (0, 0)', round(first.draw(0, 0), 6), 0.307702),
             ('draw 1 at (512, 512)', round(SeededRandom(0).draw(512, 512), 6), 0.607238)]
    for v, seed in [(5.9, 5), (2 ** 32 + 7.5, 7), (-1.5, 0xFFFFFFFF), (-2 ** 31, 0x80000000),
                    (-2 ** 31 - 1, 0x80000000), (-3e9, 0x80000000)]:
        cases.append(('seed of %r' % v, seed_from_real(v), seed))
    overworld = World(0, ROOM_OVERWORLD)
    for t, e, r, biome in [(0.3, 0.1, 0, 9), (0.2, 0.1, 0, 8), (0.3, 0.21, 0, 8), (0, 0.34, 0, 7),
                           (0, 0.33, 0, 6), (0, 0.25, 0, 6), (0.25, 0.4, 0, 12), (0.3, 0.4, 0, 11),
                           (0.5, 0.4, 0, 0), (0.5, 0.6, 0, 2), (0.5, 0.8, 0.1, 4),
                           (0.5, 0.8, 0.5, 3), (0.5, 0.8, 0.9, 5), (0.8, 0.5, 0.8, 13),
                           (0.8, 0.5, 0.72, 1), (0.5, 0.349995, 0, 0), (0.8, 0.5, 0.720005, 1)]:
        cases.append(('biome of (%r, %r, %r)' % (t, e, r), overworld.determine_biome(t, e, r), biome))
    cases.append(('caves biome', World(0, ROOM_CAVES).determine_biome(0.5, 0.5, 0.5), 10))
    world = World(1234, ROOM_OVERWORLD)

    def corner(i, j, offset=0):
        return lattice_value(seed_from_real((1234 + offset + i * 73856093) + j * 19349663))
    cases.append(('noise at a lattice point', world.simple_noise(2, 3, 1, 7), corner(2, 3, 7)))
    cases.append(('noise floors downward', world.simple_noise(-0.5, 0, 1, 0),
                  0.5 * (corner(0, 0) - corner(-1, 0)) + corner(-1, 0)))
    slices = [(0.15, 'A'), (0.1, 'B')]
    for r, kind in [(0.2, 'B'), (0.15, 'A'), (0.3, None)]:
        cases.append(('object for %r' % r, choose_object(slices, r), kind))
    cases.append(('no object from an empty list', choose_object([], 0), None))
    for entry, r, kinds in [((0.05, ['C']), 0.03, ['C']), ((0.05, ['C']), 0.06, []),
                            ((0.2, ['C', 'D']), 0.05, ['C']), ((0.2, ['C', 'D']), 0.15, ['D']),
                            ((0.2, ['C', 'D']), 0.1, ['C', 'D']), ((0.2, ['C', 'D']), 0.3, [])]:
        cases.append(('creatures of %r for %r' % (entry, r), choose_creatures(entry, r), kinds))
    for flags, frame in [((True,) * 8, 0), ((False,) * 8, 46),
                         ((True, False, True, False, False, False, False, False), 41),
                         ((True, False, True, False, False, True, False, False), 40),
                         ((False, False, False, False, True, True, True, True), 46)]:
        cases.append(('water frame of %r' % (flags,), BITMASK_TO_47[blob_mask(*flags)], frame))
    cases.append(('window at (1000, 1000)', window_chunks(1000, 1000),
                  [(i, j) for i in range(0, 5) for j in range(0, 4)]))
    cases.append(('grid size', GRID_SIZE, 84))
    lines = ['fail %s: got %r, expected %r' % c for c in cases if c[1] != c[2]]
    return lines + ['checked %d' % len(cases)]


def main():
    if len(sys.argv) == 4 and sys.argv[1] == 'pick':
        print(' '.join(pick(float(sys.argv[2]), int(sys.argv[3]))))
    elif len(sys.argv) == 3 and sys.argv[1] == 'expect':
        print('\n'.join(expect(json.loads(sys.argv[2]))))
    elif len(sys.argv) == 2 and sys.argv[1] == 'selftest':
        print('\n'.join(selftest()))
    elif len(sys.argv) == 3 and sys.argv[1] == 'view':
        print('\n'.join(check_view(json.loads(sys.argv[2]))))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
