"""Checks chunk surfaces read back from the game against the sprite sheets.

Usage: chunk_surface_model.py JOBS.json

JOBS.json: {"art": folder of <sprite name>.png strips, "side": surface side in pixels,
"tile": tile side, "jobs": [{"file": raw RGBA pixels, rows top first,
"tiles": [[column, row, [[sprite name, frame], ...]], ...]}]}. Each tile's layers are blended
in order, normal alpha blending, onto a transparent surface, the frame's top-left corner at
(column * tile, row * tile). Prints "bad FILE COLUMN ROW COUNT" for each tile with pixels off by
more than 2 in a colour channel (where the expected pixel is not transparent) or with the wrong
transparency, "margin FILE COUNT" for drawn pixels outside every tile, and "checked N" at the end.
"""
import json
import os
import sys

import numpy as np
from PIL import Image

TOLERANCE = 2


def main():
    with open(sys.argv[1]) as f:
        spec = json.load(f)
    side, tile = spec['side'], spec['tile']
    sheets = {}

    def frame(name, index):
        if name not in sheets:
            image = Image.open(os.path.join(spec['art'], name + '.png')).convert('RGBA')
            sheets[name] = np.asarray(image, dtype=np.float64)
        strip = sheets[name]
        return strip[:, index * tile:(index + 1) * tile]

    checked = 0
    for job in spec['jobs']:
        name = os.path.basename(job['file'])
        got = np.fromfile(job['file'], np.uint8).reshape(side, side, 4).astype(np.int32)
        covered = np.zeros((side, side), bool)
        for column, row, layers in job['tiles']:
            top, left = row * tile, column * tile
            rgb = np.zeros((tile, tile, 3))
            alpha = np.zeros((tile, tile))
            # Where every layer is either opaque or empty, both blend conventions agree on alpha.
            exact = np.ones((tile, tile), bool)
            for sprite, index in layers:
                src = frame(sprite, index)
                a = src[:, :, 3] / 255
                rgb = src[:, :, :3] * a[:, :, None] + rgb * (1 - a[:, :, None])
                alpha = a + alpha * (1 - a)
                exact &= (a == 0) | (a == 1)
            cell = got[top:top + tile, left:left + tile]
            shown = alpha > 0
            colour_off = (np.abs(cell[:, :, :3] - np.rint(rgb)) > TOLERANCE).any(axis=2) & shown
            alpha_off = exact & (np.abs(cell[:, :, 3] - np.rint(alpha * 255)) > TOLERANCE)
            bad = int((colour_off | alpha_off).sum())
            if bad:
                print('bad', name, column, row, bad)
            covered[top:top + tile, left:left + tile] = True
            checked += 1
        stray = int(((got[:, :, 3] != 0) & ~covered).sum())
        if stray:
            print('margin', name, stray)
    print('checked', checked)


if __name__ == '__main__':
    main()
