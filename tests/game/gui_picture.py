"""Facts of a picture of an in-game window over the black veil: where its frame stands and what its
first cell shows.

    gui_picture.py grab DISPLAY FILE.png                 takes the screen
    gui_picture.py window FILE.png WL WT WR WB CL CT CR CB

W...: the window's box, C...: its first cell's box, in GUI pixels of the game's 1920 x 1080 layer,
which fills the largest 16:9 rectangle centred in the picture. Prints "NAME VALUE" lines, boxes in
shares of pixels: lit in a strip along the inside of each edge of the window's box (edge_left,
edge_top, edge_right, edge_bottom), lit and dark in the cell (cell_lit, cell_dark)."""
import sys

import numpy as np
from PIL import Image, ImageGrab

GUI_WIDTH, GUI_HEIGHT = 1920, 1080
# The veil leaves the world black; a window's panels, borders and slots are lit, its text dark.
LIT = 60
DARK = 40
# The strips along the inside of the box's edges that its frame or panel covers, in GUI pixels
# from the edge; the middle eight tenths of each edge.
STRIP = (2, 8)


def layer(screen):
    """The picture's GUI layer: (left, top, scale)."""
    height, width = screen.shape[:2]
    scale = min(width / GUI_WIDTH, height / GUI_HEIGHT)
    return (width - GUI_WIDTH * scale) / 2, (height - GUI_HEIGHT * scale) / 2, scale


def region(screen, box):
    left, top, scale = layer(screen)
    l, t, r, b = box
    return screen[int(top + t * scale):int(top + b * scale),
                  int(left + l * scale):int(left + r * scale)]


def window(screen, box, cell):
    _, _, scale = layer(screen)
    l, t, r, b = box
    inset = (STRIP[0], STRIP[1])
    across = (0.1 * (r - l), 0.1 * (b - t))
    strips = {
        'left': (l + inset[0], t + across[1], l + inset[1], b - across[1]),
        'top': (l + across[0], t + inset[0], r - across[0], t + inset[1]),
        'right': (r - inset[1], t + across[1], r - inset[0], b - across[1]),
        'bottom': (l + across[0], b - inset[1], r - across[0], b - inset[0]),
    }
    for side, strip in strips.items():
        print('edge_' + side, float((region(screen, strip).max(axis=2) >= LIT).mean()))
    inside = region(screen, cell).max(axis=2)
    print('cell_lit', float((inside >= LIT).mean()))
    print('cell_dark', float((inside < DARK).mean()))


def main():
    if sys.argv[1] == 'grab':
        ImageGrab.grab(xdisplay=sys.argv[2]).save(sys.argv[3])
        return
    screen = np.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(int)
    numbers = [float(v) for v in sys.argv[3:11]]
    window(screen, numbers[:4], numbers[4:])


if __name__ == '__main__':
    main()
