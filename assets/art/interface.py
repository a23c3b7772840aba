"""HUD and windows: slot, key hints, bars, globe, nine-slice frames, window backgrounds,
tabs, small widgets and the item icons."""
import math
import random

import numpy as np
from PIL import Image, ImageFont

import world_objects as world
from canvas import OUTLINE, draw, frame, rgba, strip
from shapes import centred, disc, line, outlined, plate

PANEL = rgba('#3a3a48')
BORDER = rgba('#c8c8d8')
HIGHLIGHT = rgba('#ffd83a')
RED = rgba('#e03030')
GREEN_BAR = rgba('#50c050')
PARCHMENT = [rgba('#efe2bf'), rgba('#8a6a3a')]
WOOD = world.WOOD
KEY_FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'

# Cool window (crafting) and warm window (cooking, smelting): panel, border, row, row edges,
# button, button edges, arrow.
COOL = dict(panel=PANEL, border=BORDER, row=rgba('#2c2c38'), row_light=rgba('#54546a'),
            row_dark=rgba('#1c1c24'), button=rgba('#5a5a70'), button_light=rgba('#8a8aa4'),
            button_dark=rgba('#2a2a36'), arrow=BORDER)
WARM = dict(panel=rgba('#4a3830'), border=rgba('#e0c8a8'), row=rgba('#382a24'), row_light=rgba('#6a5040'),
            row_dark=rgba('#241a16'), button=rgba('#7a5a48'), button_light=rgba('#a8806a'),
            button_dark=rgba('#3a2820'), arrow=rgba('#ffd8a0'))

# Talent nodes (column, row) and the links drawn between them.
TALENT_NODES = [(1, 0), (2, 0), (3, 0), (1, 1), (2, 1), (3, 1), (2, 2), (1, 3), (2, 3), (3, 3), (2, 4), (0, 5), (4, 5)]
TALENT_LINKS = [((1, 0), (1, 1)), ((2, 0), (2, 1)), ((3, 0), (3, 1)), ((1, 1), (2, 2)), ((2, 1), (2, 2)),
                ((3, 1), (2, 2)), ((2, 2), (1, 3)), ((2, 2), (2, 3)), ((2, 2), (3, 3)), ((1, 3), (2, 4)),
                ((2, 3), (2, 4)), ((3, 3), (2, 4)), ((2, 4), (0, 5)), ((2, 4), (4, 5))]


def _framed(w, h, panel, border, edge=rgba('#8a8a9a')):
    """Opaque panel: dark outer line, 2-px light border, a darker inner line."""
    f = frame(w, h, panel)
    d = draw(f)
    d.rectangle((0, 0, w - 1, h - 1), outline=OUTLINE)
    d.rectangle((1, 1, w - 2, h - 2), outline=border, width=2)
    d.rectangle((3, 3, w - 4, h - 4), outline=edge)
    return f, d


def slot():
    f = frame(72, 72, (0, 0, 0, 128))
    draw(f).rectangle((0, 0, 71, 71), outline=BORDER, width=2)
    return f


def _font_fitting(text, width, largest):
    for size in range(largest, 5, -1):
        font = ImageFont.truetype(KEY_FONT, size)
        box = font.getbbox(text)
        if box[2] - box[0] <= width:
            return font
    return font


def key_hints():
    frames = []
    for label in ('SPC', 'CTRL', 'ALT', 'E'):
        f = frame(32, 32)
        d = draw(f)
        d.rounded_rectangle((1, 2, 30, 30), 4, fill=rgba('#8a8a9a'), outline=OUTLINE)
        d.rounded_rectangle((2, 3, 29, 25), 3, fill=rgba('#eeeef4'))
        d.line((4, 4, 27, 4), fill=rgba('#ffffff'))
        font = _font_fitting(label, 24, 13)
        box = font.getbbox(label)
        x = 16 - (box[0] + box[2]) / 2
        y = 14 - (box[1] + box[3]) / 2
        d.text((round(x), round(y)), label, font=font, fill=OUTLINE)
        frames.append(f)
    return strip(frames)


def progress_bar():
    frames = []
    for full in (False, True):
        f = frame(160, 16, BORDER)
        d = draw(f)
        d.rectangle((2, 2, 157, 13), fill=rgba('#22222c'))
        if full:
            d.rectangle((2, 2, 157, 13), fill=GREEN_BAR)
            d.line((2, 3, 157, 3), fill=rgba('#88e088'))
            d.rectangle((2, 11, 157, 13), fill=rgba('#389038'))
        frames.append(f)
    return strip(frames)


def fishing_bar():
    t = np.linspace(0.0, 1.0, 92)[:, None]  # 0 at the top, 1 at the bottom
    top, bottom = np.array(GREEN_BAR, float), np.array(rgba('#3a7fd0'), float)
    column = (top * (1 - t) + bottom * t).round().astype(np.uint8)
    a = np.empty((96, 16, 4), np.uint8)
    a[:] = BORDER
    a[2:94, 2:14] = column[:, None, :]
    return Image.fromarray(a, 'RGBA')


def fishing_marker():
    f = frame(20, 8)
    d = draw(f)
    d.rectangle((0, 1, 19, 6), fill=OUTLINE)
    d.rectangle((1, 2, 18, 5), fill=rgba('#ffffff'))
    return f


def loading_globe():
    size, r = 128, 60.0
    yy, xx = np.mgrid[0:size, 0:size] + 0.5
    dx, dy = xx - 64, yy - 64
    inside = dx * dx + dy * dy <= r * r
    rng = random.Random(36)
    land = np.zeros((size, size))
    for _ in range(26):
        cx, cy, s = rng.uniform(8, 120), rng.uniform(12, 116), rng.uniform(4, 9)
        land += np.exp(-((xx - cx) ** 2 + (yy - cy) ** 2) / (2 * s * s))
    light = np.clip(1.1 - 0.55 * np.hypot(dx + 24, dy + 24) / r, 0.55, 1.0)[..., None]
    ocean = np.array(rgba('#3a7fd0')[:3], float)
    green = np.array(rgba('#5aa040')[:3], float)
    rgb = np.where((land > 0.5)[..., None], green, ocean)
    rgb = np.where((np.abs(dy) > r * 0.86)[..., None], np.array(rgba('#eef4fa')[:3], float), rgb)
    a = np.zeros((size, size, 4), np.uint8)
    a[..., :3] = (rgb * light).round().clip(0, 255)
    a[..., 3] = np.where(inside, 255, 0)
    return outlined(outlined(Image.fromarray(a, 'RGBA')))


def gui_frame():
    return _framed(48, 48, PANEL, BORDER)[0]


def gui_cursor():
    f = frame(32, 32)
    d = draw(f)
    d.rectangle((0, 0, 31, 31), outline=OUTLINE)
    d.rectangle((1, 1, 30, 30), outline=HIGHLIGHT, width=3)
    d.rectangle((4, 4, 27, 27), outline=OUTLINE)
    return f


def dialog_box():
    f = frame(96, 96, PARCHMENT[0])
    d = draw(f)
    d.rectangle((0, 0, 95, 95), outline=rgba('#5a3a1e'))
    d.rectangle((1, 1, 94, 94), outline=PARCHMENT[1], width=3)
    d.rectangle((4, 4, 91, 91), outline=rgba('#c8b088'))
    return f


def _recipe_window(c):
    f, d = _framed(376, 392, c['panel'], c['border'])
    for r in range(4):
        top = 8 + 96 * r
        plate(d, (8, top, 275, top + 87), c['row'], c['row_dark'], c['row_light'])
        d.polygon([(178, top + 38), (192, top + 38), (192, top + 32), (202, top + 44), (192, top + 56),
                   (192, top + 50), (178, top + 50)], fill=c['row_light'])
    for top, up in ((8, True), (200, False)):
        plate(d, (277, top, 367, top + 183), c['button'], c['button_light'], c['button_dark'])
        d.line((276, top, 276, top + 183), fill=c['button_dark'])
        cx, cy = 322, top + 92
        s = -1 if up else 1
        d.polygon([(cx - 24, cy - 8 * s), (cx + 24, cy - 8 * s), (cx, cy + 18 * s)], fill=c['arrow'])
        d.rectangle((cx - 8, min(cy - 8 * s, cy - 30 * s), cx + 8, max(cy - 8 * s, cy - 30 * s)), fill=c['arrow'])
    return f


def gui_crafting_bg():
    return _recipe_window(COOL)


def gui_station_bg():
    return _recipe_window(WARM)


LIGHT_PANEL = dict(panel=rgba('#c8c8d8'), border=rgba('#eeeef4'), edge=rgba('#8a8a9a'))
LIGHT_PLATE = (rgba('#ececf2'), rgba('#ffffff'), rgba('#8a8a9a'))


def gui_pause():
    f, d = _framed(192, 488, LIGHT_PANEL['panel'], LIGHT_PANEL['border'], LIGHT_PANEL['edge'])
    for r in range(5):
        plate(d, (8, 8 + 96 * r, 183, 95 + 96 * r), *LIGHT_PLATE, edge=3)
    return f


def gui_settings():
    f, d = _framed(400, 464, LIGHT_PANEL['panel'], LIGHT_PANEL['border'], LIGHT_PANEL['edge'])
    plate(d, (12, 12, 387, 63), rgba('#b4b4c6'), rgba('#8a8a9a'), rgba('#eeeef4'))
    for y in (100, 164):
        plate(d, (80, y - 24, 127, y + 23), rgba('#ffffff'), rgba('#6a6a7a'), rgba('#eeeef4'), edge=3)
    for y in (232, 296, 360):
        d.rounded_rectangle((80, y - 4, 311, y + 3), 4, fill=rgba('#5a5a6a'), outline=rgba('#3a3a48'))
        d.line((84, y + 2, 307, y + 2), fill=rgba('#8a8a9a'))
    for x0 in (136, 200):
        plate(d, (x0, 392, x0 + 63, 455), *LIGHT_PLATE, edge=3)
    # reload: a circular arrow; store: a check mark
    d.arc((152, 408, 183, 439), 40, 320, fill=rgba('#3a5fcd'), width=5)
    d.polygon([(174, 404), (186, 416), (172, 420)], fill=rgba('#3a5fcd'))
    line(d, [(214, 424), (226, 436), (248, 410)], rgba('#3a9a3a'), 7)
    return f


def gui_talents():
    f, d = _framed(376, 520, rgba('#24242e'), BORDER)
    plate(d, (12, 12, 363, 71), rgba('#30303e'), rgba('#1a1a22'), rgba('#4a4a5c'))
    _star(d, 188, 42, 22, HIGHLIGHT)

    def centre(cell):
        return 44 + 72 * cell[0], 116 + 72 * cell[1]
    for a, b in TALENT_LINKS:
        line(d, [centre(a), centre(b)], rgba('#5a5a72'), 8)
        line(d, [centre(a), centre(b)], rgba('#8a8aa8'), 2)
    for cell in TALENT_NODES:
        x, y = 12 + 72 * cell[0], 84 + 72 * cell[1]
        d.ellipse((x, y, x + 63, y + 63), fill=OUTLINE)
        d.ellipse((x + 1, y + 1, x + 62, y + 62), fill=rgba('#9a9ab4'))
        d.ellipse((x + 6, y + 6, x + 57, y + 57), fill=rgba('#15151c'))
        d.ellipse((x + 10, y + 10, x + 53, y + 53), outline=rgba('#3a3a50'), width=2)
    return f


def _star(d, cx, cy, r, fill):
    points = []
    for i in range(10):
        a = -math.pi / 2 + math.pi * i / 5
        k = r if i % 2 == 0 else r * 0.45
        points.append((round(cx + k * math.cos(a)), round(cy + k * math.sin(a))))
    d.polygon(points, fill=fill)


def _tab(icon):
    """Tab plate with an icon layer on top."""
    f = frame(64, 64)
    d = draw(f)
    d.rounded_rectangle((2, 4, 61, 63), 8, fill=OUTLINE)
    d.rounded_rectangle((3, 5, 60, 63), 7, fill=BORDER)
    d.rounded_rectangle((5, 7, 58, 63), 6, fill=PANEL)
    f.alpha_composite(icon)
    return f


def tab_crafting():
    f = frame(64, 64)
    d = draw(f)
    d.rectangle((29, 22, 34, 54), fill=WOOD[1])
    d.line((30, 22, 30, 54), fill=WOOD[0])
    d.rectangle((18, 14, 45, 24), fill=world.METAL[1])
    d.rectangle((18, 14, 45, 16), fill=world.METAL[0])
    return _tab(outlined(f.rotate(-35, Image.NEAREST, center=(32, 36))))


def tab_talents():
    f = frame(64, 64)
    _star(draw(f), 32, 36, 20, HIGHLIGHT)
    return _tab(outlined(f))


def cross():
    f = frame(48, 48)
    d = draw(f)
    for a, b in (((9, 9), (38, 38)), ((38, 9), (9, 38))):
        line(d, [a, b], RED, 9)
        line(d, [(a[0] + 2, a[1] + 1), (b[0] - 1, b[1] - 2)], rgba('#ff7070'), 1)
    return outlined(f)


def _radio(on):
    f = frame(24, 24)
    d = draw(f)
    d.ellipse((0, 0, 23, 23), fill=OUTLINE)
    d.ellipse((1, 1, 22, 22), fill=BORDER)
    d.ellipse((4, 4, 19, 19), fill=OUTLINE)
    d.ellipse((5, 5, 18, 18), fill=PANEL)
    if on:
        d.ellipse((7, 7, 16, 16), fill=HIGHLIGHT)
    return f


def radio_off():
    return _radio(False)


def radio_on():
    return _radio(True)


def slider_handle():
    f = frame(16, 32)
    d = draw(f)
    d.rounded_rectangle((0, 0, 15, 31), 4, fill=OUTLINE)
    d.rounded_rectangle((1, 1, 14, 30), 3, fill=rgba('#9a9aaa'))
    d.rounded_rectangle((1, 1, 13, 28), 3, fill=rgba('#e8e8f0'))
    for y in (11, 15, 19):
        d.line((4, y, 11, y), fill=rgba('#8a8a9a'))
    return f


def _slider_cap(left):
    f = frame(16, 16)
    d = draw(f)
    d.ellipse((0, 0, 15, 15), fill=OUTLINE)
    d.rectangle((8, 0, 15, 15), fill=OUTLINE)
    d.ellipse((1, 1, 14, 14), fill=rgba('#5a5a6a'))
    d.rectangle((8, 1, 15, 14), fill=rgba('#5a5a6a'))
    d.line((4, 11, 15, 11), fill=rgba('#8a8a9a'))
    f = f.crop((0, 0, 8, 16))
    return f if left else f.transpose(Image.FLIP_LEFT_RIGHT)


def slider_left():
    return _slider_cap(True)


def slider_right():
    return _slider_cap(False)


# Item icons: a drawing on a 64 x 64 canvas, outlined, then centred.

def _world_frame(name, index, width, height):
    sheet = world.SPRITES[name]()
    return sheet.crop((index * width, 0, index * width + width, height))


def _from_world(name, index=0, width=64, height=64, scale=1):
    return lambda: centred(_world_frame(name, index, width, height), scale=scale)


def _icon(paint):
    def make():
        f = frame(64, 64)
        paint(draw(f))
        return centred(outlined(f))
    return make


def _boat(d):
    d.polygon([(6, 32), (16, 22), (48, 22), (58, 32), (48, 42), (16, 42)], fill=WOOD[1])
    d.polygon([(11, 32), (18, 26), (46, 26), (53, 32), (46, 38), (18, 38)], fill=WOOD[0])
    for x in (24, 40):
        d.rectangle((x, 26, x + 2, 38), fill=WOOD[2])
    line(d, [(20, 14), (44, 50)], WOOD[2], 3)
    d.ellipse((40, 46, 49, 57), fill=WOOD[2])


def _loaf(d, flecks):
    disc(d, 32, 36, 24, 14, rgba('#b06a28'))
    disc(d, 31, 33, 21, 10, rgba('#d8943c'))
    for x in (20, 30, 40):
        line(d, [(x - 3, 28), (x + 3, 38)], rgba('#f0c070'), 2)
    if flecks:
        rng = random.Random(110)
        for _ in range(14):
            d.point((rng.randint(14, 48), rng.randint(27, 41)), fill=rgba('#3a9a3a'))


def _fishing_pole(d):
    line(d, [(10, 56), (52, 8)], WOOD[1], 3)
    line(d, [(10, 56), (18, 47)], rgba('#5a3a1e'), 5)
    disc(d, 20, 47, 4, 4, world.METAL[1])
    d.line((52, 8, 54, 40), fill=rgba('#e8e8f0'))
    disc(d, 54, 44, 4, 4, RED)
    d.rectangle((50, 44, 57, 47), fill=rgba('#ffffff'))


def _floor_wood(d):
    d.rectangle((10, 10, 53, 53), fill=WOOD[1])
    for i, y in enumerate(range(10, 54, 11)):
        d.rectangle((10, y, 53, y + 9), fill=WOOD[0] if i % 2 else rgba('#c08a50'))
        x = 22 + 14 * (i % 3)
        d.line((x, y, x, y + 9), fill=WOOD[2])


def _bowl(d, soup):
    d.chord((8, 14, 55, 54), 0, 180, fill=WOOD[1])
    d.chord((12, 18, 51, 48), 0, 180, fill=WOOD[0])
    disc(d, 32, 34, 24, 6, WOOD[2])
    if soup:
        disc(d, 32, 34, 21, 4.5, rgba('#d8b060'))
        for x, y in ((24, 33), (33, 35), (40, 32)):
            d.rectangle((x, y, x + 2, y + 1), fill=rgba('#3a9a3a'))
    d.rectangle((28, 52, 35, 54), fill=WOOD[2])


def _garlic(d):
    disc(d, 32, 40, 16, 14, rgba('#f4f0e8'))
    for x in (25, 32, 39):
        line(d, [(x, 28), (x + (x - 32) // 3, 52)], rgba('#d8ccc0'), 1)
    d.polygon([(28, 28), (36, 28), (32, 12)], fill=rgba('#e8e0d0'))
    line(d, [(26, 54), (30, 52), (34, 54), (38, 52)], rgba('#a08870'), 1)
    disc(d, 26, 36, 3, 4, rgba('#ffffff'))


def _lasso(d):
    d.ellipse((8, 12, 55, 47), outline=rgba('#a07040'), width=4)
    d.ellipse((14, 18, 49, 41), outline=rgba('#c89058'), width=3)
    line(d, [(44, 44), (50, 52), (46, 58)], rgba('#a07040'), 4)


def _seed_pouch(d):
    disc(d, 32, 40, 17, 16, rgba('#c8a870'))
    disc(d, 29, 37, 12, 11, rgba('#e0c890'))
    d.polygon([(24, 24), (40, 24), (36, 14), (28, 14)], fill=rgba('#c8a870'))
    d.rectangle((24, 22, 40, 25), fill=rgba('#8a5a2e'))
    for x, y in ((48, 52), (53, 49), (51, 56)):
        disc(d, x, y, 2, 1.5, rgba('#e0b040'))


def _wheat(d):
    for i in range(7):
        x = 32 + (i - 3) * 4
        tip = (32 + (i - 3) * 7, 12 + abs(i - 3) * 2)
        line(d, [(32 + (i - 3) * 2, 58), (x, 36), tip], rgba('#c09030'), 2)
        disc(d, tip[0], tip[1], 2.5, 5, rgba('#e0b040'))
    d.rectangle((24, 38, 40, 42), fill=WOOD[1])


def _wild_garlic(d):
    for tip in ((12, 20), (24, 12), (42, 12), (54, 22)):
        world._leaf(d, (32, 56), tip, 7, world.GREEN[1], world.GREEN[2])
    line(d, [(32, 56), (32, 18)], world.GREEN[0], 2)
    for x, y in ((28, 14), (32, 11), (36, 14), (32, 17)):
        disc(d, x, y, 2.5, 2.5, rgba('#ffffff'))


def _pickaxe(d):
    line(d, [(14, 54), (44, 20)], WOOD[2], 5)
    line(d, [(14, 54), (44, 20)], WOOD[1], 2)
    d.polygon([(20, 12), (36, 10), (54, 22), (58, 36), (50, 26), (40, 20), (28, 18)], fill=WOOD[0])


def _sword(d):
    d.polygon([(22, 38), (48, 10), (54, 10), (54, 16), (26, 42)], fill=rgba('#c89058'))
    line(d, [(28, 38), (51, 13)], rgba('#e0b078'), 1)
    line(d, [(16, 32), (32, 48)], WOOD[2], 5)
    line(d, [(22, 42), (12, 52)], WOOD[1], 4)
    disc(d, 11, 53, 3, 3, WOOD[2])


def _till(d):
    line(d, [(12, 56), (44, 14)], WOOD[1], 4)
    d.polygon([(40, 10), (58, 18), (58, 36), (52, 34), (52, 22), (38, 16)], fill=WOOD[0])
    d.line((53, 22, 53, 33), fill=WOOD[2])


def _log(d):
    d.rectangle((12, 22, 48, 44), fill=WOOD[1])
    d.line((12, 27, 48, 27), fill=WOOD[0])
    d.line((14, 38, 46, 38), fill=WOOD[2])
    disc(d, 48, 33, 7, 11, rgba('#d8b078'))
    d.ellipse((45, 27, 51, 38), outline=rgba('#a07040'))
    disc(d, 12, 33, 7, 11, WOOD[1])


def _sapling(name):
    return _from_world(name, 0, 64, 96, scale=2)


def _hole_drill():
    return centred(_world_frame('spr_hole_driller', 0, 64, 64))


ICONS = {
    'spr_icon_boat': _icon(_boat),
    'spr_icon_bread': _icon(lambda d: _loaf(d, False)),
    'spr_icon_chest': _from_world('spr_chest'),
    'spr_icon_cooking_station': _from_world('spr_cooking_station'),
    'spr_icon_crafting_station': _from_world('spr_crafting_station'),
    'spr_icon_dark_sapling': _sapling('spr_dark_forest_tree'),
    'spr_icon_disco_plant': _from_world('spr_disco_plant'),
    'spr_icon_fishing_pole': _icon(_fishing_pole),
    'spr_icon_floor_wood': _icon(_floor_wood),
    'spr_icon_flower_blue': _from_world('spr_flower_blue'),
    'spr_icon_flower_sunflower': _from_world('spr_flower_sunflower'),
    'spr_icon_garlic_bread': _icon(lambda d: _loaf(d, True)),
    'spr_icon_garlic_soup': _icon(lambda d: _bowl(d, True)),
    'spr_icon_garlic': _icon(_garlic),
    'spr_icon_hole_drill': _hole_drill,
    'spr_icon_lasso': _icon(_lasso),
    'spr_icon_pine_sapling': _sapling('spr_pine_tree'),
    'spr_icon_rock': _from_world('spr_rock'),
    'spr_icon_sapling': _sapling('spr_forest_tree'),
    'spr_icon_smelting_station': _from_world('spr_smelting_station', 2),
    'spr_icon_torch': _from_world('spr_torch', 0, 32, 64),
    'spr_icon_wheat_seed': _icon(_seed_pouch),
    'spr_icon_wheat': _icon(_wheat),
    'spr_icon_wild_garlic': _icon(_wild_garlic),
    'spr_icon_wood_bowl': _icon(lambda d: _bowl(d, False)),
    'spr_icon_wood_pickaxe': _icon(_pickaxe),
    'spr_icon_wood_sword': _icon(_sword),
    'spr_icon_wood_till': _icon(_till),
    'spr_icon_wood': _icon(_log),
}

SPRITES = {
    'spr_slot': slot,
    'spr_key_hints': key_hints,
    'spr_progress_bar': progress_bar,
    'spr_fishing_bar': fishing_bar,
    'spr_fishing_marker': fishing_marker,
    'spr_loading_globe': loading_globe,
    'spr_gui_frame': gui_frame,
    'spr_gui_cursor': gui_cursor,
    'spr_dialog_box': dialog_box,
    'spr_gui_station_bg': gui_station_bg,
    'spr_gui_crafting_bg': gui_crafting_bg,
    'spr_gui_pause': gui_pause,
    'spr_gui_settings': gui_settings,
    'spr_gui_talents': gui_talents,
    'spr_tab_crafting': tab_crafting,
    'spr_tab_talents': tab_talents,
    'spr_cross': cross,
    'spr_radio_off': radio_off,
    'spr_radio_on': radio_on,
    'spr_slider_handle': slider_handle,
    'spr_slider_left': slider_left,
    'spr_slider_right': slider_right,
    **ICONS,
}
