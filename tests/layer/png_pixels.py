# Prints a PNG's size and then every pixel as RGBA hex words, rows top first, read with PIL.
import sys

from PIL import Image

image = Image.open(sys.argv[1]).convert("RGBA")
width, height = image.size
print(width, height)
pixels = image.load()
for y in range(height):
    print(" ".join("%02x%02x%02x%02x" % pixels[x, y] for x in range(width)))
