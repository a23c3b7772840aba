"""Draws every sprite sheet with make_art.py into a temporary folder and checks the ground tiles,
creatures and effects with PIL: strip sizes, opaque tiles, the sides autotile frames show, the
selector's hole and the characters' transparent surroundings.
Usage: ground_creature_effect_art_test.py MAKE_ART_PY"""
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

MAKE_ART = sys.argv.pop(1) if len(sys.argv) > 1 else None

# name: (frame width, frame height, frames)
SHEETS = {
    'spr_wall_soft': (64, 64, 16), 'spr_floor_cave': (64, 64, 1), 'spr_wall_stone': (64, 64, 16),
    'spr_floor_dark_forest': (64, 64, 1), 'spr_floor_spare': (64, 64, 1),
    'spr_floor_forest': (64, 64, 1), 'spr_floor_plains': (64, 64, 1),
    'spr_floor_sand': (64, 64, 1), 'spr_floor_snow': (64, 64, 1), 'spr_wall_cracks': (64, 64, 2),
    'spr_selector': (80, 80, 1), 'spr_floor_wood': (64, 64, 10), 'spr_floor_tilled': (64, 64, 1),
    'spr_water_a': (64, 64, 47), 'spr_water_b': (64, 64, 47),
    'spr_player': (64, 64, 13), 'spr_capybeara': (64, 48, 13), 'spr_chicken': (32, 32, 5),
    'spr_chicken_disco_1': (32, 32, 5), 'spr_chicken_disco_2': (32, 32, 5),
    'spr_chicken_disco_3': (32, 32, 5), 'spr_bat': (32, 32, 3), 'spr_logette': (32, 32, 5),
    'spr_stone_golem': (128, 128, 31),
    'spr_attack_swing': (48, 48, 4), 'spr_entity_swing': (48, 48, 4),
    'spr_death_burst': (64, 64, 8), 'spr_laser_red': (32, 8, 1), 'spr_lasso': (16, 16, 1),
    'spr_debug_box': (64, 64, 1), 'spr_marker': (32, 32, 1),
}

OPAQUE_TILES = ['spr_floor_cave', 'spr_floor_dark_forest', 'spr_floor_spare', 'spr_floor_forest',
                'spr_floor_plains', 'spr_floor_sand', 'spr_floor_snow', 'spr_floor_tilled',
                'spr_wall_soft', 'spr_wall_stone']

# Water frame -> neighbours that are water; frames left out are never shown and copy frame 0.
WATER_ON = {
    0: 'U UR R DR D DL L UL', 1: 'U UR R DR D DL L', 2: 'U R D DL L UL', 3: 'U R D L UL',
    4: 'U UR R D DL L UL', 5: 'U UR R D DL L', 6: 'U R DR D L UL', 8: 'U UR R DR D L UL',
    12: 'U R L UL', 13: 'U UR R D L', 15: 'U R D L', 16: 'U R DR D', 19: 'U R D',
    20: 'R DR D L', 23: 'R D L', 24: 'U D L UL', 26: 'R L', 27: 'U D L', 28: 'U UR R L',
    32: 'U R L', 33: 'U D', 34: 'R DR D', 35: 'R D', 36: 'D DL L', 37: 'D L', 38: 'U L UL',
    39: 'U L', 40: 'U UR R', 41: 'U R', 42: 'D', 43: 'R', 44: 'U', 45: 'L', 46: '',
}

# Sheet -> per frame the sides that continue into the same surface (no face or border there).
WALL_JOINS = ['', 'U', 'D', 'R', 'L', 'U D', 'R L', 'U L', 'D L', 'U R', 'D R', 'U D R', 'D R L',
              'U D L', 'U R L', 'U D R L']
WOOD_JOINS = ['D R', 'D R L', 'D L', 'U D R', 'U D R L', 'U D L', 'U R', 'U R L', 'U L', '']
JOIN_SETS = {
    'spr_wall_soft': (WALL_JOINS, 12), 'spr_wall_stone': (WALL_JOINS, 12),
    'spr_floor_wood': (WOOD_JOINS, 4),
}

# Characters: name -> origin y (None: it flies above its origin).
CHARACTERS = {
    'spr_player': 56, 'spr_capybeara': 44, 'spr_chicken': 28, 'spr_chicken_disco_1': 28,
    'spr_chicken_disco_2': 28, 'spr_chicken_disco_3': 28, 'spr_bat': None, 'spr_logette': 28,
    'spr_stone_golem': 120,
}

SIDE_MIDPOINTS = {'U': (32, 0), 'D': (32, 63), 'L': (0, 32), 'R': (63, 32)}
INWARD = {'U': (0, 1), 'D': (0, -1), 'L': (1, 0), 'R': (-1, 0)}
CORNERS = {'UL': (0, 0), 'UR': (63, 0), 'DL': (0, 63), 'DR': (63, 63)}


def frames(image, width):
    pixels = np.asarray(image)
    return [pixels[:, i:i + width] for i in range(0, pixels.shape[1], width)]


def luminance(pixels):
    return float((pixels[..., :3] @ np.array([0.299, 0.587, 0.114])).mean())


class SpriteArt(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        subprocess.run([sys.executable, MAKE_ART, cls.folder.name], check=True)
        cls.sheets = {}
        for name in SHEETS:
            with Image.open(os.path.join(cls.folder.name, name + '.png')) as image:
                cls.sheets[name] = image.convert('RGBA') if image.mode != 'RGBA' else image.copy()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def frames_of(self, name):
        return frames(self.sheets[name], SHEETS[name][0])

    def test_strips_have_the_sheet_size(self):
        for name, (width, height, count) in SHEETS.items():
            with self.subTest(name):
                self.assertEqual(self.sheets[name].size, (width * count, height))

    def test_ground_tiles_and_walls_fill_their_square(self):
        for name in OPAQUE_TILES:
            with self.subTest(name):
                self.assertTrue((np.asarray(self.sheets[name])[..., 3] == 255).all())

    def test_water_shows_shore_on_exactly_the_dry_sides(self):
        for name in ('spr_water_a', 'spr_water_b'):
            cells = self.frames_of(name)
            for index, cell in enumerate(cells):
                water = set(WATER_ON.get(index, WATER_ON[0]).split())
                if index not in WATER_ON:
                    with self.subTest(name, copy=index):
                        np.testing.assert_array_equal(cell, cells[0])
                for side, (x, y) in SIDE_MIDPOINTS.items():
                    with self.subTest(name, frame=index, side=side):
                        self.assert_shore(cell, x, y, INWARD[side], side in water)
                for corner, (x, y) in CORNERS.items():
                    with self.subTest(name, frame=index, corner=corner):
                        wet = corner in water and corner[0] in water and corner[1] in water
                        self.assertEqual(cell[y, x, 3] == 255, wet)
            with self.subTest(name, frame=0):
                self.assertTrue((cells[0][..., 3] == 255).all())
                self.assertTrue((cells[0][..., 2] > cells[0][..., 0]).all())

    def assert_shore(self, cell, x, y, step, wet):
        r, g, b, a = (int(v) for v in cell[y, x])
        if wet:
            self.assertEqual(a, 255)
            self.assertGreater(b - r, 60, 'water at the edge')
            return
        self.assertEqual(a, 0, 'transparent shore at the edge')
        while cell[y, x, 3] == 0:
            x, y = x + step[0], y + step[1]
        self.assertGreater(int(cell[y, x, :3].min()), 200, 'foam before the water')

    def test_joined_sides_have_no_face_or_border(self):
        for name, (joins, band) in JOIN_SETS.items():
            for index, cell in enumerate(self.frames_of(name)):
                centre = luminance(cell[16:48, 16:48])
                strips = {'U': cell[1:band - 1, 16:48], 'D': cell[65 - band:63, 16:48],
                          'L': cell[16:48, 1:band - 1], 'R': cell[16:48, 65 - band:63]}
                for side, pixels in strips.items():
                    with self.subTest(name, frame=index, side=side):
                        darker = luminance(pixels) < centre - 12
                        self.assertEqual(darker, side not in joins[index].split())

    def test_selector_is_a_ring_around_a_tile_hole(self):
        alpha = np.asarray(self.sheets['spr_selector'])[..., 3]
        self.assertTrue((alpha[8:72, 8:72] == 0).all())
        ring = np.ones((80, 80), bool)
        ring[6:74, 6:74] = False
        self.assertTrue((alpha[ring] == 255).all())

    def test_characters_stand_on_their_origin_in_empty_space(self):
        for name, origin_y in CHARACTERS.items():
            for index, cell in enumerate(self.frames_of(name)):
                with self.subTest(name, frame=index):
                    alpha = cell[..., 3]
                    self.assertFalse(alpha[[0, 0, -1, -1], [0, -1, 0, -1]].any())
            if origin_y is not None:
                with self.subTest(name, feet=0):
                    lowest = np.nonzero(self.frames_of(name)[0][..., 3].any(axis=1))[0].max()
                    self.assertGreaterEqual(lowest, origin_y)

    def test_disco_chickens_are_recoloured_copies(self):
        plain = self.frames_of('spr_chicken')
        for name in ('spr_chicken_disco_1', 'spr_chicken_disco_2', 'spr_chicken_disco_3'):
            for index, cell in enumerate(self.frames_of(name)):
                with self.subTest(name, frame=index):
                    np.testing.assert_array_equal(cell[..., 3], plain[index][..., 3])
                    self.assertFalse(np.array_equal(cell, plain[index]))


if __name__ == '__main__':
    unittest.main()
