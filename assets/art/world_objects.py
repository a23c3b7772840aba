"""World objects: trees, crops, structures, stations, the driller, torch, ladder, hole and
decorations. 64-wide objects stand on their tile with their base in the lower half."""
import math
import random

from canvas import draw, frame, rgba, strip
from shapes import FIRE, blob, disc, flame, line, outlined

WOOD = [rgba('#b07a44'), rgba('#8a5a2e'), rgba('#5a3a1e')]
STONE = [rgba('#a8a8b0'), rgba('#8a8a90'), rgba('#5a5a62'), rgba('#2e2e34')]
DIRT = [rgba('#9a7450'), rgba('#8a6440'), rgba('#6e4e30')]
LEAF = [rgba('#2d6a28'), rgba('#3c8a34'), rgba('#5aa84a')]
DARK_LEAF = [rgba('#3a3050'), rgba('#2f4a3a'), rgba('#48664e')]
PINE = [rgba('#1f4f2a'), rgba('#2e6a3a'), rgba('#3f8a4a')]
SNOW = [rgba('#cfdceb'), rgba('#eef4fa')]
GREEN = [rgba('#357a30'), rgba('#4f9a3e'), rgba('#7ac05a')]
METAL = [rgba('#c8c8d0'), rgba('#8a8a94'), rgba('#4a4a54')]
BLACK = rgba('#0c0a10')

# Structure join set: frame -> joined sides (n north, s south, e east, w west).
STRUCTURE_JOINS = ['', 'n', 'ne', 'new', 'ns', 'w', 'nw', 'nsw', 'ew', 's', 'sw', 'sew', 'nsew', 'e', 'se', 'nse']

TREE_BASE = 92  # trunk foot in 64 x 96 tree frames


def _trunk(d, half, top, colours, base=TREE_BASE):
    """Trunk from top down to base, slightly flared at the foot, lit on the left."""
    light, mid, dark = colours
    d.rectangle((32 - half, top, 31 + half, base), fill=mid)
    d.rectangle((32 - half - 2, base - 3, 31 + half + 2, base), fill=mid)
    d.rectangle((32 - half, top, 32 - half + max(1, half // 3), base - 4), fill=light)
    d.rectangle((31 + half - max(1, half // 3), top, 31 + half, base), fill=dark)


def _sprout(d, leaf, stem, seed):
    """Stage 0 of every tree: a small stem with two leaves on a soil patch."""
    disc(d, 32, TREE_BASE, 7, 3, DIRT[2])
    d.rectangle((31, TREE_BASE - 12, 32, TREE_BASE - 1), fill=stem)
    rng = random.Random(seed)
    disc(d, 27, TREE_BASE - 11 + rng.randint(0, 1), 4, 2.5, leaf[1])
    disc(d, 37, TREE_BASE - 14 + rng.randint(0, 1), 4, 2.5, leaf[1])
    disc(d, 32, TREE_BASE - 15, 2, 2, leaf[2])


def _round_tree(leaves, trunk, seed):
    frames = []
    for stage in range(3):
        f = frame(64, 96)
        d = draw(f)
        if stage == 0:
            _sprout(d, leaves, trunk[1], seed)
        elif stage == 1:
            _trunk(d, 2, 66, trunk)
            blob(d, 32, 60, 15, leaves, random.Random(seed + 1), lumps=7)
        else:
            _trunk(d, 5, 56, trunk)
            blob(d, 32, 34, 26, leaves, random.Random(seed + 2), lumps=9)
        frames.append(outlined(f))
    return strip(frames)


def forest_tree():
    return _round_tree(LEAF, WOOD, 33)


def dark_forest_tree():
    return _round_tree(DARK_LEAF, [rgba('#5a4a40'), rgba('#3a2f2a'), rgba('#241c18')], 21)


def _pine(d, scale, snowy):
    """Three stacked tiers over a short trunk; sizes scale from the foot."""
    def y(v):
        return TREE_BASE - v * scale
    _trunk(d, max(2, round(4 * scale)), round(y(24)), WOOD)
    for bottom, top, half in ((20, 52, 28), (42, 70, 21), (62, 88, 13)):
        hw = half * scale
        yb, yt = y(bottom), y(top)
        d.polygon([(32, yt), (32 - hw, yb), (32 + hw, yb)], fill=PINE[1])
        d.polygon([(32, yt), (32, yb), (32 + hw, yb)], fill=PINE[0])
        d.line([(32 - hw * 0.45, yt + (yb - yt) * 0.5), (32 - hw * 0.2, yt + (yb - yt) * 0.2)],
               fill=PINE[2], width=2)
        teeth = max(2, round(hw / 5))
        for i in range(teeth):
            x = 32 - hw + (i + 0.5) * 2 * hw / teeth
            d.polygon([(x - 3, yb - 1), (x, yb + 2), (x + 3, yb - 1)], fill=PINE[0] if x > 32 else PINE[1])
        if snowy:
            k = 0.38
            d.polygon([(32, yt), (32 - hw * k, yt + (yb - yt) * k), (32 + hw * k, yt + (yb - yt) * k)],
                      fill=SNOW[1])
            d.polygon([(32, yt + 1), (32, yt + (yb - yt) * k), (32 + hw * k, yt + (yb - yt) * k)], fill=SNOW[0])
            band = max(2, round(4 * scale))
            for i in range(teeth):
                x = 32 - hw + (i + 0.5) * 2 * hw / teeth
                w = hw / teeth
                d.polygon([(x - w, yb - 1), (x - w * 0.8, yb - band - 1), (x + w * 0.6, yb - band),
                           (x + w, yb - 1), (x, yb + 1)], fill=SNOW[1] if x < 32 else SNOW[0])


def pine_tree():
    frames = []
    for snowy in (False, True):
        for stage in range(3):
            f = frame(64, 96)
            d = draw(f)
            if stage == 0:
                _sprout(d, PINE, WOOD[1], 43)
                d.polygon([(32, TREE_BASE - 22), (26, TREE_BASE - 10), (38, TREE_BASE - 10)], fill=PINE[1])
                if snowy:
                    d.polygon([(32, TREE_BASE - 22), (30, TREE_BASE - 18), (34, TREE_BASE - 18)], fill=SNOW[1])
            else:
                _pine(d, 0.55 if stage == 1 else 1.0, snowy)
            frames.append(outlined(f))
    return strip(frames)


def _mound(d):
    disc(d, 32, 54, 18, 7, DIRT[2])
    disc(d, 31, 52, 15, 5, DIRT[1])
    for x in (22, 30, 38):
        d.point((x, 52), fill=DIRT[0])


def _leaves(d, tips, colour, width=2):
    """Leaves from the mound centre to each tip, bent outward."""
    for tx, ty in tips:
        mx = 32 + (tx - 32) * 0.35
        line(d, [(32, 52), (mx, (52 + ty) / 2), (tx, ty)], colour, width)


def crop_garlic():
    frames = []
    for stage in range(4):
        f = frame(64, 64)
        d = draw(f)
        _mound(d)
        if stage == 0:
            disc(d, 32, 50, 2.5, 2, rgba('#f0e6c8'))
        elif stage == 1:
            _leaves(d, [(29, 40), (35, 42)], GREEN[1])
        else:
            tips = [(18, 24), (26, 18), (33, 14), (40, 19), (47, 26), (23, 32), (42, 33)]
            _leaves(d, tips[2:] if stage == 2 else tips, GREEN[1])
            _leaves(d, [(30, 22), (37, 26)], GREEN[2], 1)
            if stage == 3:
                for x, y in ((24, 51), (32, 53), (40, 51)):
                    disc(d, x, y, 4, 3.5, rgba('#f4f0e8'))
                    d.point((x - 1, y - 2), fill=rgba('#ffffff'))
                    d.point((x + 1, y + 1), fill=rgba('#e0c0c8'))
        frames.append(outlined(f))
    return strip(frames)


def crop_wheat():
    frames = []
    for stage in range(4):
        f = frame(64, 64)
        d = draw(f)
        _mound(d)
        xs = (22, 27, 32, 37, 42)
        if stage == 0:
            for x in xs:
                d.point((x, 54), fill=DIRT[2])
        elif stage == 1:
            for i, x in enumerate(xs):
                line(d, [(x, 54), (x + (i - 2), 44 - (i % 2) * 2)], GREEN[1], 2)
        else:
            stalk = GREEN[1] if stage == 2 else rgba('#c09030')
            for i, x in enumerate(xs):
                top = 20 + (i % 2) * 5 if stage == 2 else 14 + (i % 2) * 5
                tx = x + (i - 2) * 2
                line(d, [(x, 54), (tx, top)], stalk, 2)
                if stage == 2:
                    line(d, [(x, 44), (x - 4, 38)], GREEN[2], 1)
                else:
                    disc(d, tx, top - 4, 2.5, 6, rgba('#e0b040'))
                    for k in range(3):
                        d.point((tx - 1, top - 7 + 3 * k), fill=rgba('#a87820'))
                        d.point((tx + 1, top - 6 + 3 * k), fill=rgba('#fff0a0'))
        frames.append(outlined(f))
    return strip(frames)


def _fence(d, joins):
    light, mid, dark = WOOD
    for side, box in (('w', (0, 0, 28, 0)), ('e', (35, 0, 63, 0))):
        if side in joins:
            for top in (24, 32):
                d.rectangle((box[0], top, box[2], top + 4), fill=mid)
                d.line((box[0], top, box[2], top), fill=light)
                d.line((box[0], top + 4, box[2], top + 4), fill=dark)
    for side, (y0, y1) in (('n', (0, 20)), ('s', (44, 63))):
        if side in joins:
            d.rectangle((29, y0, 34, y1), fill=mid)
            d.line((29, y0, 29, y1), fill=light)
            d.line((34, y0, 34, y1), fill=dark)
    d.rectangle((27, 16, 36, 46), fill=mid)
    d.rectangle((34, 16, 36, 46), fill=dark)
    d.rectangle((27, 14, 36, 20), fill=light)
    d.line((28, 17, 35, 17), fill=mid)


def _wall(d, joins):
    """Plank block with a top face and a front face; a section of it runs to each joined side.
    A wall going on south hides this tile's front face under its top face."""
    light, mid, dark = WOOD
    spans = [(16, 47)] + [span for side, span in (('w', (0, 15)), ('e', (48, 63))) if side in joins]
    for x0, x1 in spans:
        d.rectangle((x0, 6, x1, 21), fill=light)
        for y in (11, 16):
            d.line((x0, y, x1, y), fill=mid)
        d.rectangle((x0, 22, x1, 57), fill=mid)
        for x in range(x0, x1 + 1):
            if x % 8 == 7:
                d.line((x, 22, x, 57), fill=dark)
        d.line((x0, 22, x1, 22), fill=dark)
    if 'n' in joins:
        d.rectangle((16, 0, 47, 5), fill=light)
        d.line((16, 1, 47, 1), fill=mid)
    if 's' in joins:
        d.rectangle((16, 6, 47, 63), fill=light)
        for y in range(11, 64, 5):
            d.line((16, y, 47, y), fill=mid)
    else:
        for x, y in ((19, 27), (44, 27), (19, 52), (44, 52)):
            d.point((x, y), fill=METAL[2])


def _structure(draw_joins):
    frames = []
    for joins in STRUCTURE_JOINS:
        f = frame(64, 64)
        draw_joins(draw(f), joins)
        frames.append(outlined(f))
    return strip(frames)


def wood_fence():
    return _structure(_fence)


def wood_wall():
    return _structure(_wall)


def chest():
    f = frame(64, 64)
    d = draw(f)
    light, mid, dark = WOOD
    d.rectangle((12, 30, 51, 58), fill=mid)
    d.rectangle((12, 22, 51, 33), fill=light)
    d.rectangle((12, 34, 51, 35), fill=dark)
    for y in (42, 50):
        d.line((13, y, 50, y), fill=dark)
    for x in (17, 43):
        d.rectangle((x, 22, x + 3, 58), fill=METAL[1])
        d.line((x, 22, x, 58), fill=METAL[0])
    d.rectangle((29, 31, 34, 39), fill=rgba('#e0b040'))
    d.rectangle((31, 35, 32, 37), fill=BLACK)
    return outlined(f)


def crafting_station():
    f = frame(64, 64)
    d = draw(f)
    light, mid, dark = WOOD
    for x in (9, 50):
        d.rectangle((x, 38, x + 4, 60), fill=dark)
    d.rectangle((13, 48, 50, 51), fill=dark)
    d.rectangle((6, 26, 57, 37), fill=light)
    d.rectangle((6, 38, 57, 42), fill=mid)
    d.line((6, 31, 57, 31), fill=mid)
    # saw: toothed blade and a handle
    d.polygon([(12, 30), (34, 24), (34, 30)], fill=METAL[0])
    for x in range(14, 34, 3):
        d.point((x, 31 - (x - 12) * 6 // 22), fill=METAL[2])
    d.rectangle((34, 23, 38, 31), fill=rgba('#c04030'))
    # hammer: handle and head
    line(d, [(40, 34), (52, 22)], dark, 3)
    d.polygon([(47, 18), (55, 26), (58, 23), (50, 15)], fill=METAL[1])
    return outlined(f)


def _fire_frames(body, fires, shapes):
    """Frame 0 the cold body; then one frame per flicker shape with the flames on top."""
    frames = [outlined(body())]
    for lean, grow in shapes:
        f = outlined(body(lit=True))
        d = draw(f)
        for cx, base, w, h in fires:
            flame(d, cx, base, w, h + grow, lean)
        frames.append(f)
    return strip(frames)


FLICKER = [(-2, 0), (1, 2), (2, -1), (-1, 1)]


def _cooking_body(lit=False):
    f = frame(64, 64)
    d = draw(f)
    for i in range(9):
        a = math.pi * (0.1 + 0.8 * i / 8)
        disc(d, 32 + 20 * math.cos(a) * -1, 50 + 7 * math.sin(a), 5, 4, STONE[1] if i % 2 else STONE[2])
    disc(d, 32, 46, 13, 6, STONE[3] if not lit else rgba('#5a2a18'))
    d.rectangle((20, 24, 43, 42), fill=METAL[2])
    disc(d, 32, 42, 12, 6, METAL[2])
    disc(d, 32, 24, 13, 5, METAL[1])
    disc(d, 32, 24, 10, 3.5, rgba('#c89048') if lit else rgba('#6a5a48'))
    d.rectangle((21, 27, 23, 38), fill=METAL[1])
    d.rectangle((16, 26, 19, 28), fill=METAL[2])
    d.rectangle((44, 26, 47, 28), fill=METAL[2])
    return f


def cooking_station():
    fires = [(24, 54, 8, 10), (32, 56, 9, 12), (40, 54, 8, 10)]
    return _fire_frames(_cooking_body, fires, FLICKER)


def _smelting_body(lit=False):
    f = frame(64, 64)
    d = draw(f)
    d.rectangle((10, 20, 53, 60), fill=STONE[1])
    d.pieslice((10, 4, 53, 40), 180, 360, fill=STONE[1])
    d.rectangle((36, 2, 45, 14), fill=STONE[2])
    d.rectangle((47, 20, 53, 60), fill=STONE[2])
    rng = random.Random(81)
    for row, y in enumerate(range(24, 60, 7)):
        for x in range(10 + (row % 2) * 5, 52, 10):
            d.line((x, y, min(x + 8, 52), y), fill=STONE[2])
            d.point((min(x + rng.randint(1, 6), 46), y - 3), fill=STONE[0])
    d.rectangle((22, 36, 41, 57), fill=STONE[3])
    d.pieslice((22, 28, 41, 46), 180, 360, fill=STONE[3])
    if lit:
        d.rectangle((24, 40, 39, 57), fill=rgba('#a03010'))
        d.pieslice((24, 32, 39, 48), 180, 360, fill=rgba('#a03010'))
        d.rectangle((24, 52, 39, 57), fill=FIRE[1])
    return f


def smelting_station():
    fires = [(28, 56, 6, 12), (35, 56, 6, 10)]
    return _fire_frames(_smelting_body, fires, FLICKER)


DRILL_PIVOT = (44, 28)
DRILL_TARGET = (96, 16)
ARM = (26, 36)


def _arm_angles(t):
    """Shoulder and elbow angles (screen radians) at unfolding t in [0, 1]."""
    folded = (math.pi, 0.0)
    px, py = DRILL_PIVOT
    tx, ty = DRILL_TARGET
    dist = math.hypot(tx - px, ty - py)
    a1, a2 = ARM
    base = math.atan2(ty - py, tx - px)
    inner = math.acos((a1 * a1 + dist * dist - a2 * a2) / (2 * a1 * dist))
    shoulder = base - inner
    ex, ey = px + a1 * math.cos(shoulder), py + a1 * math.sin(shoulder)
    elbow = math.atan2(ty - ey, tx - ex)
    s = t * t * (3 - 2 * t)
    # the shoulder swings up and over (through -pi/2), not down through the machine
    return folded[0] + s * (shoulder + 2 * math.pi - folded[0]), folded[1] + s * (elbow - folded[1])


def _driller(f_index):
    f = frame(128, 64)
    d = draw(f)
    yellow, yellow_dark = rgba('#e8b830'), rgba('#b08020')
    d.rectangle((8, 52, 56, 60), fill=STONE[3])
    for x in range(10, 56, 8):
        disc(d, x + 3, 56, 3, 3, METAL[1])
    d.rectangle((10, 24, 54, 51), fill=yellow)
    d.rectangle((10, 44, 54, 51), fill=yellow_dark)
    d.rectangle((14, 28, 30, 40), fill=METAL[2])
    d.rectangle((16, 30, 28, 33), fill=rgba('#7fb8f0'))
    for x in range(34, 52, 4):
        d.line((x, 28, x, 40), fill=yellow_dark)
    d.rectangle((38, 22, 50, 30), fill=METAL[1])
    t = min(f_index, 15) / 15
    shoulder, elbow = _arm_angles(t)
    px, py = DRILL_PIVOT
    ex, ey = px + ARM[0] * math.cos(shoulder), py + ARM[0] * math.sin(shoulder)
    hx, hy = ex + ARM[1] * math.cos(elbow), ey + ARM[1] * math.sin(elbow)
    line(d, [(px, py), (ex, ey), (hx, hy)], yellow_dark, 7)
    line(d, [(px, py - 1), (ex, ey - 1), (hx, hy - 1)], yellow, 4)
    for x, y in ((px, py), (ex, ey)):
        disc(d, x, y, 4, 4, METAL[2])
    drilling = f_index - 15
    depth = (0, 3, 5, 3)[drilling] if drilling >= 0 else 0
    head_top = hy - 2 + depth
    d.rectangle((round(hx) - 6, round(head_top), round(hx) + 5, round(head_top) + 9), fill=METAL[2])
    length = 12 + round(18 * t)
    tip = head_top + 10 + length
    d.polygon([(hx - 5, head_top + 10), (hx + 5, head_top + 10), (hx, tip)], fill=METAL[0])
    phase = drilling % 4 if drilling >= 0 else 0
    for k in range(0, length, 4):
        y = head_top + 11 + k + phase
        if y < tip - 2:
            w = 5 * (1 - (y - head_top - 10) / length)
            d.line((hx - w, y, hx + w, y - 2), fill=METAL[2])
    f = outlined(f)
    if drilling >= 0:
        rng = random.Random(41 + drilling)
        for _ in range(6):
            x = round(hx) + rng.choice((-1, 1)) * rng.randint(5, 11)
            disc(draw(f), x, 58 - rng.randint(0, 5), 1.5, 1.5, DIRT[rng.randint(1, 2)])
    return f


def hole_driller():
    return strip([_driller(i) for i in range(19)])


def torch():
    frames = []
    for lean, grow in [(-1, 0), (1, 3), (0, -1), (2, 2)]:
        f = frame(32, 64)
        d = draw(f)
        d.rectangle((14, 26, 17, 61), fill=WOOD[1])
        d.line((14, 26, 14, 61), fill=WOOD[0])
        disc(d, 16, 62, 4, 1.5, DIRT[2])
        d.rectangle((13, 22, 18, 28), fill=rgba('#4a3020'))
        d.line((13, 25, 18, 25), fill=rgba('#6a4a30'))
        f = outlined(f)
        flame(draw(f), 16, 23, 10, 16 + grow, lean)
        frames.append(f)
    return strip(frames)


def ladder():
    f = frame(64, 64)
    d = draw(f)
    disc(d, 32, 14, 18, 10, rgba('#f8f0c8'))
    disc(d, 32, 14, 14, 7, rgba('#fff8e0'))
    disc(d, 32, 14, 9, 4, rgba('#ffffff'))
    light, mid, dark = WOOD
    for x0, x1 in ((20, 24), (40, 44)):
        d.polygon([(x0 + 4, 12), (x1 + 4, 12), (x1, 60), (x0, 60)], fill=mid)
        d.line((x0 + 4, 12, x0, 60), fill=light)
    for y in range(18, 58, 8):
        shift = (60 - y) * 4 // 48
        d.rectangle((24 + shift, y, 40 + shift, y + 2), fill=light)
        d.line((24 + shift, y + 2, 40 + shift, y + 2), fill=dark)
    return outlined(f)


def cave_hole():
    f = frame(64, 64)
    d = draw(f)
    rng = random.Random(6)
    for i in range(14):
        a = 2 * math.pi * i / 14
        disc(d, 32 + 21 * math.cos(a), 44 + 13 * math.sin(a), 6 + rng.randint(0, 2), 5, STONE[1 + i % 2])
        disc(d, 32 + 21 * math.cos(a) - 1, 44 + 13 * math.sin(a) - 2, 2, 1.5, STONE[0])
    disc(d, 32, 44, 18, 11, BLACK)
    disc(d, 32, 42, 18, 9, rgba('#1c1a22'))
    disc(d, 32, 46, 14, 7, BLACK)
    return outlined(f)


def desert_cactus():
    f = frame(64, 64)
    d = draw(f)
    dark, mid, light = GREEN
    d.rounded_rectangle((26, 14, 37, 60), 5, fill=mid)
    d.rounded_rectangle((14, 26, 21, 42), 3, fill=mid)
    d.rectangle((18, 38, 27, 43), fill=mid)
    d.rounded_rectangle((42, 20, 49, 36), 3, fill=mid)
    d.rectangle((36, 32, 45, 37), fill=mid)
    d.rectangle((34, 16, 37, 58), fill=dark)
    d.line((29, 17, 29, 56), fill=light)
    for x, y in ((28, 22), (35, 28), (28, 36), (35, 44), (28, 50), (16, 30), (46, 24)):
        d.point((x - 1, y), fill=rgba('#f0f0d0'))
    disc(d, 32, 60, 9, 2.5, rgba('#d6c283'))
    return outlined(f)


def _tuft(colours, blades, height, seed):
    f = frame(64, 64)
    d = draw(f)
    rng = random.Random(seed)
    for i in range(blades):
        x = 32 + (i - blades / 2) * 2.6
        tip = (32 + (i - blades / 2) * 5 + rng.uniform(-2, 2), 58 - height * rng.uniform(0.6, 1.0))
        d.polygon([(x - 2, 59), (x + 2, 59), tip], fill=colours[i % 2])
        line(d, [(x, 58), (x + (tip[0] - x) * 0.5, 58 - (58 - tip[1]) * 0.5)], colours[2], 1)
    return outlined(f)


def desert_grass():
    return _tuft([rgba('#c8b060'), rgba('#a89040'), rgba('#e8d890')], 7, 18, 25)


def forest_grass():
    return _tuft([rgba('#3c7a30'), rgba('#4f9a3a'), rgba('#6fb84e')], 8, 22, 32)


def plains_grass():
    return _tuft([rgba('#8fc25a'), rgba('#6fa23e'), rgba('#b8e080')], 9, 34, 44)


def _stem(d, top, leaves):
    line(d, [(32, 60), (31, (60 + top) / 2), (32, top)], GREEN[0], 2)
    for side, y in leaves:
        disc(d, 32 + side * 5, y, 5, 2.5, GREEN[1])


def flower_blue():
    f = frame(64, 64)
    d = draw(f)
    _stem(d, 34, [(-1, 50), (1, 46)])
    for i in range(5):
        a = 2 * math.pi * i / 5 - math.pi / 2
        disc(d, 32 + 6 * math.cos(a), 32 + 6 * math.sin(a), 4.5, 4.5, rgba('#3a6ae0'))
        disc(d, 32 + 6 * math.cos(a) - 1, 32 + 6 * math.sin(a) - 1, 2, 2, rgba('#7aa0ff'))
    disc(d, 32, 32, 3, 3, rgba('#ffe060'))
    return outlined(f)


def flower_sunflower():
    f = frame(64, 64)
    d = draw(f)
    _stem(d, 24, [(-1, 48), (1, 40)])
    for i in range(12):
        a = 2 * math.pi * i / 12
        disc(d, 32 + 9 * math.cos(a), 20 + 9 * math.sin(a), 4, 4, rgba('#ffc820') if i % 2 else rgba('#ffe040'))
    disc(d, 32, 20, 7, 7, rgba('#6a4020'))
    for x, y in ((30, 18), (34, 21), (31, 23)):
        d.point((x, y), fill=rgba('#3a2010'))
    return outlined(f)


def _leaf(d, base, tip, width, fill, vein):
    """Pointed leaf from base to tip with a light vein."""
    (bx, by), (tx, ty) = base, tip
    nx, ny = -(ty - by), tx - bx
    n = math.hypot(nx, ny) or 1
    nx, ny = nx / n * width, ny / n * width
    mx, my = bx + (tx - bx) * 0.45, by + (ty - by) * 0.45
    d.polygon([(round(bx), round(by)), (round(mx + nx), round(my + ny)), (round(tx), round(ty)),
               (round(mx - nx), round(my - ny))], fill=fill)
    line(d, [(bx, by), (mx, my)], vein, 1)


def disco_plant():
    f = frame(64, 64)
    d = draw(f)
    colours = ['#ff5fc8', '#40e0ff', '#ffe040', '#a060ff', '#60ff90']
    for i, c in enumerate(colours):
        a = math.pi * (1.1 + 0.8 * i / 4)
        tip = (32 + 22 * math.cos(a), 56 + 30 * math.sin(a))
        _leaf(d, (32, 56), tip, 6, rgba(c), rgba('#ffffff'))
        disc(d, 32 + 15 * math.cos(a), 56 + 20 * math.sin(a), 1, 1, rgba('#ffffff'))
    disc(d, 32, 57, 6, 3, GREEN[0])
    return outlined(f)


def rock():
    f = frame(64, 64)
    d = draw(f)
    d.polygon([(12, 56), (14, 40), (24, 30), (40, 29), (50, 38), (52, 56), (44, 60), (20, 60)], fill=STONE[1])
    d.polygon([(32, 60), (48, 44), (52, 56), (44, 60)], fill=STONE[2])
    d.polygon([(18, 40), (25, 33), (36, 32), (28, 38)], fill=STONE[0])
    line(d, [(30, 42), (34, 48), (33, 54)], STONE[2], 1)
    return outlined(f)


def headstone():
    f = frame(64, 64)
    d = draw(f)
    disc(d, 32, 58, 16, 4, DIRT[1])
    d.rectangle((20, 26, 43, 58), fill=STONE[1])
    d.pieslice((20, 14, 43, 37), 180, 360, fill=STONE[1])
    d.rectangle((40, 26, 43, 58), fill=STONE[2])
    d.rectangle((30, 28, 33, 44), fill=STONE[2])
    d.rectangle((26, 32, 37, 35), fill=STONE[2])
    d.line((23, 24, 27, 19), fill=STONE[0])
    return outlined(f)


SPRITES = {
    'spr_forest_tree': forest_tree,
    'spr_dark_forest_tree': dark_forest_tree,
    'spr_pine_tree': pine_tree,
    'spr_crop_garlic': crop_garlic,
    'spr_crop_wheat': crop_wheat,
    'spr_wood_fence': wood_fence,
    'spr_wood_wall': wood_wall,
    'spr_chest': chest,
    'spr_crafting_station': crafting_station,
    'spr_cooking_station': cooking_station,
    'spr_smelting_station': smelting_station,
    'spr_hole_driller': hole_driller,
    'spr_torch': torch,
    'spr_ladder': ladder,
    'spr_cave_hole': cave_hole,
    'spr_desert_cactus': desert_cactus,
    'spr_desert_grass': desert_grass,
    'spr_forest_grass': forest_grass,
    'spr_plains_grass': plains_grass,
    'spr_flower_blue': flower_blue,
    'spr_flower_sunflower': flower_sunflower,
    'spr_disco_plant': disco_plant,
    'spr_rock': rock,
    'spr_headstone': headstone,
}
