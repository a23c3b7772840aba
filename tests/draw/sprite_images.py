# Writes the images of the run-time sprite tests into a folder with PIL.
import sys

from PIL import Image


def strip_png(path):
    # 100 x 10, three 33-wide frames red, green, blue and a white last column; in every frame
    # the first 3 columns and the first 2 rows are transparent.
    colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]
    image = Image.new("RGBA", (100, 10), (0, 0, 0, 0))
    for x in range(100):
        for y in range(10):
            if x == 99:
                image.putpixel((x, y), (255, 255, 255, 255))
            elif x % 33 >= 3 and y >= 2:
                image.putpixel((x, y), colours[x // 33] + (255,))
    image.save(path)


def strip_gif(path):
    # 40 x 10, two frames: yellow and magenta.
    image = Image.new("RGB", (40, 10), (255, 255, 0))
    for x in range(20, 40):
        for y in range(10):
            image.putpixel((x, y), (255, 0, 255))
    image.convert("P", palette=Image.ADAPTIVE, colors=4).save(path)


def keyed_png(path):
    # 8 x 8 opaque cyan with a 4 x 4 orange square at (2, 2); the bottom-left colour is the key.
    image = Image.new("RGBA", (8, 8), (0, 255, 255, 255))
    for x in range(2, 6):
        for y in range(2, 6):
            image.putpixel((x, y), (255, 128, 0, 255))
    image.save(path)


def clear_png(path):
    # 4 x 3 without a visible pixel.
    Image.new("RGBA", (4, 3), (0, 0, 0, 0)).save(path)


def grey_jpeg(path):
    Image.new("RGB", (16, 12), (128, 128, 128)).save(path, quality=95)


folder = sys.argv[1]
strip_png(folder + "/strip.png")
strip_gif(folder + "/strip.gif")
keyed_png(folder + "/keyed.png")
grey_jpeg(folder + "/grey.jpg")
clear_png(folder + "/clear.png")
with open(folder + "/bad.png", "wb") as f:
    f.write(b"\x89PNG but not really an image")
with open(folder + "/notes.txt", "wb") as f:
    f.write(b"plain text")
print("ok")
