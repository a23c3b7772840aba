# Writes a PNG texture page with PIL: width x height pixels, pixel (x, y) =
# (x * 60, y * 60, 255 - x * 30, 255) as RGBA.
#   texture_page_png.py <path> <width> <height>
import os
import sys

try:
    from PIL import Image
except ImportError:
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
image = Image.new("RGBA", (width, height))
image.putdata([(x * 60 % 256, y * 60 % 256, (255 - x * 30) % 256, 255)
               for y in range(height) for x in range(width)])
image.save(path)
