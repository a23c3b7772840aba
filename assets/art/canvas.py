"""Small drawing helpers shared by the sprite modules (PIL images, RGBA)."""
import random

from PIL import Image, ImageDraw

OUTLINE = (0x1E, 0x1A, 0x24, 255)


def rgba(hex_colour, alpha=255):
    """'#rrggbb' -> (r, g, b, a)."""
    h = hex_colour.lstrip('#')
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), alpha)


def frame(width, height, fill=(0, 0, 0, 0)):
    """A new transparent (or filled) frame."""
    return Image.new('RGBA', (width, height), fill)


def draw(image):
    return ImageDraw.Draw(image)


def strip(frames):
    """Frames of one size side by side, frame 0 at the left."""
    width, height = frames[0].size
    sheet = Image.new('RGBA', (width * len(frames), height), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        if f.size != (width, height):
            raise ValueError('frame %d is %dx%d, not %dx%d' % (i, f.size[0], f.size[1], width, height))
        sheet.paste(f, (i * width, 0))
    return sheet


def outline(image, colour=OUTLINE):
    """A 1-px outline on the transparent pixels that touch an opaque one (4-neighbours)."""
    src = image.load()
    out = image.copy()
    dst = out.load()
    w, h = image.size
    for y in range(h):
        for x in range(w):
            if src[x, y][3] != 0:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < w and 0 <= ny < h and src[nx, ny][3] >= 128:
                    dst[x, y] = colour
                    break
    return out


def speckle(image, colours, count, seed, box=None):
    """Scatters count single pixels of the given colours, reproducibly, inside box (x0, y0, x1, y1)."""
    rng = random.Random(seed)
    x0, y0, x1, y1 = box or (0, 0, image.size[0], image.size[1])
    px = image.load()
    for _ in range(count):
        px[rng.randrange(x0, x1), rng.randrange(y0, y1)] = colours[rng.randrange(len(colours))]
    return image
