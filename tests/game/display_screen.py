"""Facts of the screens the display test took (the root window of its X server): where the main
menu's buttons and the hotbar stand, and what the bars beside the game's picture hold.

    display_screen.py grab DISPLAY FILE.png        takes the screen
    display_screen.py menu FILE.png L T R B         the main menu's three buttons
    display_screen.py hud FILE.png L T R B          the hotbar over a black veil
    display_screen.py compare A.png B.png X Y R     two pictures of the same place
    display_screen.py settled A.png B.png C.png      which of three takes is the settled picture

L T R B: the rectangle of the screen that shows the game's 1920 x 1080 picture and GUI layer.
X Y R: a disc of the pictures whose mean brightness is printed for each.
Settled: a take equal to another one (a frame drawn incompletely matches neither), or -1.
Prints "NAME VALUE" lines; x and y are screen pixels, right and bottom exclusive."""
import sys

import numpy as np
from PIL import Image, ImageGrab

GUI_WIDTH, GUI_HEIGHT = 1920, 1080
# The slot borders (#c8c8d8), the selection ring and the buttons' text are bright; the menu's
# room and the veil over the world are black.
BRIGHT = 150
BUTTONS = (('new_game', 420), ('load_game', 500), ('quit', 580))
BUTTON_BAND = 30
# The hotbar's slots stand at 95 % of the height, 72 pixels high; the hints beside it lie left
# of a quarter of the width.
HOTBAR_BAND = (990, 1063)
HOTBAR_SPAN = (0.25, 0.75)


def bright_box(screen, left, top, right, bottom):
    """The box of the bright pixels inside the rectangle, or None."""
    region = screen[top:bottom, left:right]
    mask = region.max(axis=2) >= BRIGHT
    columns = np.nonzero(mask.any(axis=0))[0]
    rows = np.nonzero(mask.any(axis=1))[0]
    if len(columns) == 0:
        return None
    return left + columns[0], top + rows[0], left + columns[-1] + 1, top + rows[-1] + 1


def bars(screen, rect):
    """The brightest channel outside the picture's rectangle, -1 when it fills the screen."""
    left, top, right, bottom = rect
    outside = np.ones(screen.shape[:2], dtype=bool)
    outside[top:bottom, left:right] = False
    return int(screen[outside].max()) if outside.any() else -1


def menu(screen, rect):
    left, top, right, bottom = rect
    scale = (bottom - top) / GUI_HEIGHT
    for name, y in BUTTONS:
        box = bright_box(screen, left, int(top + (y - BUTTON_BAND) * scale), right,
                         int(top + (y + BUTTON_BAND) * scale))
        print(name + '_found', 0 if box is None else 1)
        if box is not None:
            print(name + '_centre_x', (box[0] + box[2]) / 2)
            print(name + '_centre_y', (box[1] + box[3]) / 2)


def hud(screen, rect):
    left, top, right, bottom = rect
    scale_x = (right - left) / GUI_WIDTH
    scale_y = (bottom - top) / GUI_HEIGHT
    box = bright_box(screen, int(left + HOTBAR_SPAN[0] * (right - left)),
                     int(top + HOTBAR_BAND[0] * scale_y),
                     int(left + HOTBAR_SPAN[1] * (right - left)),
                     int(top + HOTBAR_BAND[1] * scale_y))
    print('hotbar_found', 0 if box is None else 1)
    if box is not None:
        for name, value in zip(('left', 'top', 'right', 'bottom'), box):
            print('hotbar_' + name, value)
    print('scale_x', scale_x)


def compare(first, second, x, y, radius):
    a = np.asarray(Image.open(first).convert('RGB')).astype(int)
    b = np.asarray(Image.open(second).convert('RGB')).astype(int)
    print('max_difference', int(np.abs(a - b).max()))
    rows, columns = np.mgrid[0:a.shape[0], 0:a.shape[1]]
    disc = (columns + 0.5 - x) ** 2 + (rows + 0.5 - y) ** 2 < radius ** 2
    print('near_mean_first', a[disc].mean())
    print('near_mean_second', b[disc].mean())


def settled(paths):
    takes = [np.asarray(Image.open(path).convert('RGB')) for path in paths]
    for i, take in enumerate(takes):
        if any(np.array_equal(take, other) for other in takes[i + 1:]):
            print('settled', i)
            return
    print('settled', -1)


def main():
    if sys.argv[1] == 'grab':
        ImageGrab.grab(xdisplay=sys.argv[2]).save(sys.argv[3])
        return
    if sys.argv[1] == 'settled':
        settled(sys.argv[2:])
        return
    if sys.argv[1] == 'compare':
        compare(sys.argv[2], sys.argv[3], *(float(v) for v in sys.argv[4:7]))
        return
    screen = np.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(int)
    rect = tuple(int(v) for v in sys.argv[3:7])
    print('screen_width', screen.shape[1])
    print('screen_height', screen.shape[0])
    print('bars', bars(screen, rect))
    {'menu': menu, 'hud': hud}[sys.argv[1]](screen, rect)


if __name__ == '__main__':
    main()
