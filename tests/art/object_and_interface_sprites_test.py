#!/usr/bin/env python3
"""Draws every sprite sheet with make_art.py into a temporary folder and checks the world-object
and interface sheets with PIL: strip sizes, where objects stand, the structure joins, window
layouts, nine-slice borders and centred item icons.

usage: object_and_interface_sprites_test.py MAKE_ART.py
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

# name: (frame width, frame height, frames)
SHEETS = {
    'spr_forest_tree': (64, 96, 3), 'spr_dark_forest_tree': (64, 96, 3), 'spr_pine_tree': (64, 96, 6),
    'spr_crop_garlic': (64, 64, 4), 'spr_crop_wheat': (64, 64, 4), 'spr_wood_fence': (64, 64, 16),
    'spr_wood_wall': (64, 64, 16), 'spr_chest': (64, 64, 1), 'spr_crafting_station': (64, 64, 1),
    'spr_cooking_station': (64, 64, 5), 'spr_smelting_station': (64, 64, 5), 'spr_hole_driller': (128, 64, 19),
    'spr_torch': (32, 64, 4), 'spr_ladder': (64, 64, 1), 'spr_cave_hole': (64, 64, 1),
    'spr_desert_cactus': (64, 64, 1), 'spr_desert_grass': (64, 64, 1), 'spr_forest_grass': (64, 64, 1),
    'spr_plains_grass': (64, 64, 1), 'spr_flower_blue': (64, 64, 1), 'spr_flower_sunflower': (64, 64, 1),
    'spr_disco_plant': (64, 64, 1), 'spr_rock': (64, 64, 1), 'spr_headstone': (64, 64, 1),
    'spr_slot': (72, 72, 1), 'spr_key_hints': (32, 32, 4), 'spr_progress_bar': (160, 16, 2),
    'spr_fishing_bar': (16, 96, 1), 'spr_fishing_marker': (20, 8, 1), 'spr_loading_globe': (128, 128, 1),
    'spr_gui_frame': (48, 48, 1), 'spr_gui_cursor': (32, 32, 1), 'spr_dialog_box': (96, 96, 1),
    'spr_gui_station_bg': (376, 392, 1), 'spr_gui_crafting_bg': (376, 392, 1), 'spr_gui_pause': (192, 488, 1),
    'spr_gui_settings': (400, 464, 1), 'spr_gui_talents': (376, 520, 1), 'spr_tab_crafting': (64, 64, 1),
    'spr_tab_talents': (64, 64, 1), 'spr_cross': (48, 48, 1), 'spr_radio_off': (24, 24, 1),
    'spr_radio_on': (24, 24, 1), 'spr_slider_handle': (16, 32, 1), 'spr_slider_left': (8, 16, 1),
    'spr_slider_right': (8, 16, 1),
}
ICONS = ['boat', 'bread', 'chest', 'cooking_station', 'crafting_station', 'dark_sapling', 'disco_plant',
         'fishing_pole', 'floor_wood', 'flower_blue', 'flower_sunflower', 'garlic_bread', 'garlic_soup', 'garlic',
         'hole_drill', 'lasso', 'pine_sapling', 'rock', 'sapling', 'smelting_station', 'torch', 'wheat_seed',
         'wheat', 'wild_garlic', 'wood_bowl', 'wood_pickaxe', 'wood_sword', 'wood_till', 'wood']
SHEETS.update({'spr_icon_' + name: (64, 64, 1) for name in ICONS})

# Box (x0, y0, x1, y1), inclusive, that holds the foot of each standing object.
FOOT_BOXES = {name: (8, 24, 55, 63) for name in (
    'spr_crop_garlic', 'spr_crop_wheat', 'spr_chest', 'spr_crafting_station', 'spr_cooking_station',
    'spr_smelting_station', 'spr_ladder', 'spr_cave_hole', 'spr_desert_cactus', 'spr_desert_grass',
    'spr_forest_grass', 'spr_plains_grass', 'spr_flower_blue', 'spr_flower_sunflower', 'spr_disco_plant',
    'spr_rock', 'spr_headstone')}
FOOT_BOXES.update({'spr_forest_tree': (20, 56, 43, 95), 'spr_dark_forest_tree': (20, 56, 43, 95),
                   'spr_pine_tree': (20, 56, 43, 95), 'spr_torch': (8, 40, 23, 63),
                   'spr_hole_driller': (0, 0, 63, 63)})

# Structure set: joined sides of each frame.
JOINS = ['', 'n', 'n e', 'n e w', 'n s', 'w', 'n w', 'n s w', 'e w', 's', 's w', 's e w', 'n s e w', 'e',
         's e', 'n s e']
EDGE_MIDPOINTS = {'n': (32, 0), 's': (32, 63), 'e': (63, 32), 'w': (0, 32)}

# Talent grid: node cells (column, row); every other cell of the 5 x 6 grid is bare panel.
TALENT_NODES = {(1, 0), (2, 0), (3, 0), (1, 1), (2, 1), (3, 1), (2, 2), (1, 3), (2, 3), (3, 3), (2, 4),
                (0, 5), (4, 5)}

# Window layouts: points inside a plate, and points of the panel between the plates.
RECIPE_WINDOW = {
    'plates': [(142, 52 + 96 * r) for r in range(4)] + [(290, 30), (290, 370)],
    'panel': [(142, 99 + 96 * r) for r in range(3)] + [(322, 196), (371, 100), (142, 386)],
}
WINDOWS = {
    'spr_gui_crafting_bg': RECIPE_WINDOW,
    'spr_gui_station_bg': RECIPE_WINDOW,
    'spr_gui_pause': {
        'plates': [(96, 52 + 96 * r) for r in range(5)] + [(12, 12), (180, 476)],
        'panel': [(96, 100 + 96 * r) for r in range(4)] + [(96, 482)],
    },
    'spr_gui_settings': {
        'plates': [(198, 38), (104, 100), (104, 164), (84, 232), (196, 296), (308, 360), (150, 440), (250, 400)],
        'panel': [(198, 70), (104, 132), (196, 264), (196, 328), (196, 384), (120, 424), (280, 424), (40, 100)],
    },
    'spr_gui_talents': {
        'plates': [(44 + 72 * c, 116 + 72 * r) for c, r in sorted(TALENT_NODES)],
        'panel': [(44 + 72 * c, 116 + 72 * r) for c in range(5) for r in range(6) if (c, r) not in TALENT_NODES],
    },
}
NINE_SLICES = {'spr_gui_frame': True, 'spr_dialog_box': True, 'spr_gui_cursor': False}  # name: filled inside


def frames(sheets, name):
    w, h, n = SHEETS[name]
    return [sheets[name].crop((i * w, 0, i * w + w, h)) for i in range(n)]


def alpha(image, point):
    return image.getpixel(point)[3]


def check_sizes(sheets):
    for name, (w, h, n) in SHEETS.items():
        if name not in sheets:
            yield '%s: not drawn' % name
        elif sheets[name].size != (w * n, h):
            yield '%s: %dx%d, not %d frames of %dx%d' % ((name,) + sheets[name].size + (n, w, h))


def check_distinct_frames(sheets):
    for name, (_, _, n) in SHEETS.items():
        if len({f.tobytes() for f in frames(sheets, name)}) != n:
            yield '%s: some frames are copies of others' % name


def check_feet(sheets):
    """The lowest opaque row of every frame lies inside the object's foot box."""
    for name, (x0, y0, x1, y1) in FOOT_BOXES.items():
        for i, f in enumerate(frames(sheets, name)):
            a = f.getchannel('A')
            bottom = max(y for y in range(f.height) if a.crop((0, y, f.width, y + 1)).getbbox())
            xs = [x for x in range(f.width) if a.getpixel((x, bottom)) >= 128]
            if not (y0 <= bottom <= y1 and xs and x0 <= min(xs) and max(xs) <= x1):
                yield '%s frame %d: foot at y %d, x %s-%s, outside (%d, %d)-(%d, %d)' % (
                    name, i, bottom, min(xs, default='-'), max(xs, default='-'), x0, y0, x1, y1)


def check_structures(sheets):
    for name in ('spr_wood_fence', 'spr_wood_wall'):
        for i, f in enumerate(frames(sheets, name)):
            for side, point in EDGE_MIDPOINTS.items():
                joined = side in JOINS[i].split()
                if (alpha(f, point) == 255) != joined:
                    yield '%s frame %d: side %s %s' % (name, i, side, 'open' if joined else 'drawn')


def check_windows(sheets):
    for name, layout in WINDOWS.items():
        image = sheets[name]
        panel = image.getpixel(layout['panel'][0])
        for point in layout['panel']:
            if image.getpixel(point) != panel:
                yield '%s: %s is not the bare panel' % (name, point)
        for point in layout['plates']:
            if image.getpixel(point) == panel:
                yield '%s: no plate at %s' % (name, point)
        if image.getchannel('A').getextrema() != (255, 255):
            yield '%s: not opaque' % name


def check_nine_slices(sheets):
    for name, filled in NINE_SLICES.items():
        image = sheets[name]
        w, h = image.size
        ring = [(x, y) for x in range(w) for y in (0, h - 1)] + [(x, y) for y in range(h) for x in (0, w - 1)]
        if any(alpha(image, p) != 255 for p in ring):
            yield '%s: border not opaque' % name
        if (alpha(image, (w // 2, h // 2)) == 255) != filled:
            yield '%s: inside should be %s' % (name, 'opaque' if filled else 'transparent')


def check_icons(sheets):
    for name in ['spr_icon_' + n for n in ICONS]:
        box = sheets[name].getchannel('A').point(lambda v: 255 if v >= 128 else 0).getbbox()
        if box is None or (box[2] - box[0]) * (box[3] - box[1]) < 16 * 16:
            yield '%s: empty or tiny (%s)' % (name, box)
        elif abs(box[0] + box[2] - 64) > 2 or abs(box[1] + box[3] - 64) > 2:
            yield '%s: drawing %s is off centre' % (name, box)


def check_frame_meanings(sheets):
    driller = frames(sheets, 'spr_hole_driller')
    if driller[0].crop((64, 0, 128, 64)).getbbox():
        yield 'spr_hole_driller frame 0: the folded arm reaches the right tile'
    for i in range(15, 19):
        if alpha(driller[i], (96, 44)) != 255:
            yield 'spr_hole_driller frame %d: no drill over the right tile' % i
    for i, f in enumerate(frames(sheets, 'spr_pine_tree')):
        white = any(r > 230 and g > 230 and b > 230 and a == 255 for r, g, b, a in f.getdata())
        if white != (i >= 3):
            yield 'spr_pine_tree frame %d: snow %s' % (i, 'missing' if i >= 3 else 'on a plain pine')
    empty, full = frames(sheets, 'spr_progress_bar')
    g = full.getpixel((80, 8))
    if not (g[1] > g[0] + 60 and g[1] > g[2] + 60) or empty.getpixel((80, 8)) == g:
        yield 'spr_progress_bar: frame 1 is not the green-filled frame 0'


CHECKS = [check_sizes, check_distinct_frames, check_feet, check_structures, check_windows, check_nine_slices, check_icons,
          check_frame_meanings]


def main():
    make_art = sys.argv[1]
    with tempfile.TemporaryDirectory() as out:
        # no byte-code caches left in the source tree
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE='1')
        subprocess.run([sys.executable, make_art, out], check=True, env=env)
        sheets = {}
        for name in SHEETS:
            path = os.path.join(out, name + '.png')
            if os.path.exists(path):
                with Image.open(path) as image:
                    sheets[name] = image.convert('RGBA')
    failures = list(check_sizes(sheets))
    if not failures:
        for check in CHECKS[1:]:
            failures += list(check(sheets))
    for failure in failures:
        print('FAIL', failure)
    print('%d sheets checked, %d failures' % (len(SHEETS), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
