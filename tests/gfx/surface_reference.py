# Reads a PNG written by the surface tests with PIL and prints its size, mode and the RGBA of
# the pixels asked for ("x,y" arguments), one per line.
import os
import sys

try:
    from PIL import Image
except ImportError:
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

image = Image.open(sys.argv[1])
print(image.size[0], image.size[1], image.mode)
for point in sys.argv[2:]:
    x, y = (int(n) for n in point.split(","))
    print(*image.getpixel((x, y)))
