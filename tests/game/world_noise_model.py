"""Reference model of the world's value noise, biome choice and chest filling.

Usage: world_noise_model.py QUERY...

Each query is one line of the game probe's "world_noise" scenario; one answer line is printed
per query, formatted as the probe formats its own:
  seed V                              -> the seed the generator keeps for random_set_seed(V)
  draws S N                           -> the first N draws of random(1) after seeding with S
  simple S NX NY SCALE OFFSET         -> simple_noise, then the seed and the next draw after it
  improved S NX NY SCALE OCT PERS OFF -> improved_noise, then the seed and the next draw
  biome WORLD S TS ES WS RS NX NY     -> biome temperature elevation walls rarity seed draw
  determine WORLD T E R               -> the biome number
  chest WORLD X Y COUNTER BIOME       -> [item min max;...] and the draw counter afterwards
"""
import math
import sys

M32 = 0xFFFFFFFF
EPSILON = 0.00001


def fmt(v):
    return '%.17g' % v


def seed_of(v):
    """random_set_seed's conversion of a real to the generator's 32-bit seed."""
    if v >= 0:
        return int(v) % 2**32
    if v >= -2**31:
        return int(v) & M32
    return 0x80000000


class Well512a:
    def __init__(self, seed):
        self.state = []
        v = seed
        for _ in range(16):
            v = ((v * 214013 + 2531011) & M32) >> 16
            self.state.append(v)
        self.index = 0

    def next32(self):
        s, i = self.state, self.index
        a, b, c = s[i], s[(i + 13) & 15], s[(i + 9) & 15]
        z1 = (a ^ (a << 16) ^ b ^ (b << 15)) & M32
        z2 = (c ^ (c >> 11)) & M32
        v = z1 ^ z2
        s[i] = v
        i = (i + 15) & 15
        self.index = i
        d = s[i]
        s[i] = (d ^ (d << 2) ^ z1 ^ (z1 << 18) ^ (z2 << 28) ^ v ^ ((v << 5) & 0xDA442D24)) & M32
        return s[i]

    def real(self):
        return self.next32() * 2.0**-32


def first_draw(seed_value):
    return Well512a(seed_of(seed_value)).real()


def lerp(a, b, t):
    return t * (b - a) + a


def simple_noise(S, nx, ny, scale, offset):
    s = S + offset
    xs, ys = nx * scale, ny * scale
    x0, y0 = float(math.floor(xs)), float(math.floor(ys))
    x1, y1 = x0 + 1, y0 + 1
    c00, c10, c01, c11 = (first_draw((s + i * 73856093.0) + j * 19349663.0)
                          for i, j in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)))
    fx, fy = xs - x0, ys - y0
    fx = fx * fx * (3 - 2 * fx)
    fy = fy * fy * (3 - 2 * fy)
    return lerp(lerp(c00, c10, fx), lerp(c01, c11, fx), fy)


def improved_noise(S, nx, ny, scale, octaves, persistence, offset):
    total, frequency, amplitude, total_amplitude = 0.0, scale, 1.0, 0.0
    for i in range(int(octaves)):
        total = total + simple_noise(S, nx, ny, frequency, offset + i * 1000) * amplitude
        total_amplitude = total_amplitude + amplitude
        amplitude = amplitude * persistence
        frequency = frequency * 2
    return total / total_amplitude


def compare(a, b):
    d = a - b
    return 0 if abs(d) <= EPSILON else (-1 if d < 0 else 1)


def below(a, b):
    return compare(a, b) < 0


def above(a, b):
    return compare(a, b) > 0


def overworld_biome(t, e, r):
    """The overworld's biomes as bands; every point falls in exactly one."""
    land = not below(e, 0.35)
    mild = land and not below(t, 0.35) and below(t, 0.7)
    hot = land and not below(t, 0.7)
    high = mild and not below(e, 0.7)
    bands = [
        (9, below(e, 0.2) and above(t, 0.22)),
        (8, below(e, 0.24) and not (below(e, 0.2) and above(t, 0.22))),
        (6, not below(e, 0.24) and not above(e, 0.33)),
        (7, above(e, 0.33) and below(e, 0.35)),
        (12, land and below(t, 0.26)),
        (11, land and not below(t, 0.26) and below(t, 0.35)),
        (0, mild and below(e, 0.5)),
        (2, mild and not below(e, 0.5) and below(e, 0.7)),
        (4, high and below(r, 0.2)),
        (3, high and not below(r, 0.2) and below(r, 0.8)),
        (5, high and not below(r, 0.8)),
        (13, hot and above(r, 0.72)),
        (1, hot and not above(r, 0.72)),
    ]
    matches = [biome for biome, hit in bands if hit]
    assert len(matches) == 1, (t, e, r, matches)
    return matches[0]


def determine_biome(world, t, e, r):
    return overworld_biome(t, e, r) if world == 'overworld' else 10


def clamp(v, low, high):
    return min(high, max(low, v))


def biome_data(world, S, scales, nx, ny):
    ts, es, ws, rs = scales
    t = clamp(improved_noise(S, nx, ny, ts, 3, 0.4, 2000), 0, 1)
    e = clamp(improved_noise(S, nx, ny, es, 4, 0.6, 3000), 0, 1)
    w = clamp(improved_noise(S, nx, ny, ws, 3, 0.5, 4000), 0, 1)
    r = clamp(improved_noise(S, nx, ny, rs, 3, 0.3, 5000), 0, 1)
    return [determine_biome(world, t, e, r), t, e, w, r]


def scr_random(x, y, counter):
    t = (x * 12.9898 + y * 78.233) + counter * 37.719
    v = math.sin(t) * 43758.5453
    return abs(v - math.floor(v))


CHEST_ROWS = [(59, 1, 3), (71, 1, 3), (78, 1, 2), (75, 1, 5), (79, 1, 4),
              (85, 1, 1), (73, 1, 1), (64, 1, 3), (58, 1, 1), (65, 1, 1)]


def chest(world, x, y, counter, biome):
    """Rows a chest receives on a tile of the biome; the world objects' own draws are left out."""
    rows, chance = {3: (6, 0.35), 8: (10, 0.25)}.get(int(biome), (0, 0))
    if world != 'overworld':
        rows = 0
    added = []
    for row in CHEST_ROWS[:rows]:
        counter += 999
        if not above(scr_random(x, y, counter), chance):
            added.append(' '.join(str(v) for v in row))
    return '[' + ';'.join(added) + '] ' + fmt(counter)


def after(S):
    return fmt(seed_of(S)) + ' ' + fmt(first_draw(S))


def answer(query):
    kind, *rest = query.split()
    if kind in ('biome', 'determine', 'chest'):
        world, rest = rest[0], rest[1:]
    v = [float(x) for x in rest]
    if kind == 'seed':
        return fmt(seed_of(v[0]))
    if kind == 'draws':
        g = Well512a(seed_of(v[0]))
        return ' '.join(fmt(g.real()) for _ in range(int(v[1])))
    if kind == 'simple':
        return fmt(simple_noise(*v)) + ' ' + after(v[0])
    if kind == 'improved':
        return fmt(improved_noise(*v)) + ' ' + after(v[0])
    if kind == 'biome':
        return ' '.join(fmt(x) for x in biome_data(world, v[0], v[1:5], v[5], v[6])) + ' ' + after(v[0])
    if kind == 'determine':
        return fmt(determine_biome(world, *v))
    if kind == 'chest':
        return chest(world, *v)
    raise ValueError('unknown query ' + query)


if __name__ == '__main__':
    for q in sys.argv[1:]:
        print(answer(q))
