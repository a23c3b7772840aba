# Image files for the decoder tests, made by PIL (and by zlib and struct where PIL cannot write
# the variant), each with the RGBA pixels a reader of the standard must give for it:
#   make <folder>        writes <name>.<ext> and <name>.rgba (u32 width, u32 height, RGBA rows)
#   qoz2 <in> <out>...   wraps qoif files in bzip2 with the qoz2 header
#   read <png> <out>     PIL's RGBA pixels of a PNG, as an .rgba file
import os
import struct
import sys
import zlib

try:
    from PIL import Image
except ImportError:
    # PIL comes from Debian's python3-pil; another python3 first in PATH may lack it.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise
import bz2


def write_rgba(path, width, height, data):
    with open(path, "wb") as f:
        f.write(struct.pack("<II", width, height) + bytes(data))


def pattern(width, height, channels, seed):
    return bytes((x * 37 + y * 91 + c * 53 + seed * 17 + (x * y) % 7) % 256
                 for y in range(height) for x in range(width) for c in range(channels))


def rgba_of(image):
    return image.convert("RGBA").tobytes()


def opaque_rgb_of(image):
    rgb = image.convert("RGB").tobytes()
    return b"".join(rgb[i:i + 3] + b"\xff" for i in range(0, len(rgb), 3))


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png_bytes(width, height, depth, colour, raw_rows, interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(raw_rows)) + png_chunk(b"IEND", b""))


def filtered(rows):
    return b"".join(b"\x00" + row for row in rows)


def adam7(width, height, pixel_size, pixels):
    """The Adam7 passes of 8-bit pixels, each row with filter type 0."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
              (0, 1, 1, 2)]
    out = b""
    for x0, y0, dx, dy in passes:
        rows = []
        for y in range(y0, height, dy):
            row = b"".join(pixels[(y * width + x) * pixel_size:(y * width + x + 1) * pixel_size]
                           for x in range(x0, width, dx))
            if row:
                rows.append(row)
        out += filtered(rows)
    return out


def make_pngs(folder):
    w, h = 13, 7
    rgba = pattern(w, h, 4, 1)
    Image.frombytes("RGBA", (w, h), rgba).save(os.path.join(folder, "png_rgba.png"))
    write_rgba(os.path.join(folder, "png_rgba.rgba"), w, h, rgba)

    rgb = Image.frombytes("RGB", (w, h), pattern(w, h, 3, 2))
    rgb.save(os.path.join(folder, "png_rgb.png"))
    write_rgba(os.path.join(folder, "png_rgb.rgba"), w, h, rgba_of(rgb))
    # A transparency chunk of an RGB or grey file is not applied.
    rgb.save(os.path.join(folder, "png_rgb_trns.png"), transparency=rgb.getpixel((0, 0)))
    write_rgba(os.path.join(folder, "png_rgb_trns.rgba"), w, h, opaque_rgb_of(rgb))

    grey = Image.frombytes("L", (w, h), pattern(w, h, 1, 3))
    grey.save(os.path.join(folder, "png_grey.png"))
    write_rgba(os.path.join(folder, "png_grey.rgba"), w, h, rgba_of(grey))
    grey.save(os.path.join(folder, "png_grey_trns.png"), transparency=grey.getpixel((1, 0)))
    write_rgba(os.path.join(folder, "png_grey_trns.rgba"), w, h, opaque_rgb_of(grey))

    grey_alpha = Image.frombytes("LA", (w, h), pattern(w, h, 2, 4))
    grey_alpha.save(os.path.join(folder, "png_grey_alpha.png"))
    write_rgba(os.path.join(folder, "png_grey_alpha.rgba"), w, h, rgba_of(grey_alpha))

    mono = Image.frombytes("L", (w, h), bytes(255 if b > 127 else 0 for b in pattern(w, h, 1, 5)))
    mono.convert("1").save(os.path.join(folder, "png_grey_1bit.png"))
    write_rgba(os.path.join(folder, "png_grey_1bit.rgba"), w, h, rgba_of(mono))

    palette = Image.frombytes("P", (w, h), pattern(w, h, 1, 6))
    palette.putpalette([(i * 41 + c * 70) % 256 for i in range(256) for c in range(3)])
    palette.save(os.path.join(folder, "png_palette.png"))
    write_rgba(os.path.join(folder, "png_palette.rgba"), w, h, rgba_of(palette))
    # Fewer alpha entries than colours: the others stay opaque.
    alphas = bytes((i * 23) % 256 for i in range(40))
    palette.save(os.path.join(folder, "png_palette_trns.png"), transparency=alphas)
    reread = Image.open(os.path.join(folder, "png_palette_trns.png"))
    write_rgba(os.path.join(folder, "png_palette_trns.rgba"), w, h, rgba_of(reread))
    small = Image.frombytes("P", (w, h), bytes(b % 12 for b in pattern(w, h, 1, 9)))
    small.putpalette([(i * 41 + c * 70) % 256 for i in range(12) for c in range(3)])
    small.save(os.path.join(folder, "png_palette_4bit.png"))
    write_rgba(os.path.join(folder, "png_palette_4bit.rgba"), w, h, rgba_of(small))

    # 16-bit channels (written with zlib, since PIL writes only 16-bit grey): the high bytes.
    wide = pattern(w, h, 8, 7)
    rows = [wide[y * w * 8:(y + 1) * w * 8] for y in range(h)]
    with open(os.path.join(folder, "png_rgba16.png"), "wb") as f:
        f.write(png_bytes(w, h, 16, 6, filtered(rows)))
    write_rgba(os.path.join(folder, "png_rgba16.rgba"), w, h, wide[0::2])
    grey16 = pattern(w, h, 2, 8)
    rows = [grey16[y * w * 2:(y + 1) * w * 2] for y in range(h)]
    with open(os.path.join(folder, "png_grey16.png"), "wb") as f:
        f.write(png_bytes(w, h, 16, 0, filtered(rows)))
    write_rgba(os.path.join(folder, "png_grey16.rgba"), w, h,
               b"".join(bytes([v, v, v, 255]) for v in grey16[0::2]))

    # Adam7 interlacing, checked against PIL's own reading of the file.
    with open(os.path.join(folder, "png_interlaced.png"), "wb") as f:
        f.write(png_bytes(w, h, 8, 6, adam7(w, h, 4, rgba), interlace=1))
    reread = Image.open(os.path.join(folder, "png_interlaced.png"))
    assert reread.info.get("interlace") == 1
    write_rgba(os.path.join(folder, "png_interlaced.rgba"), w, h, rgba_of(reread))


def make_sized(folder):
    """RGBA PNGs whose pixel (x, y) is (x, y, x + y, 255), named sized_<w>x<h>.png."""
    for w, h in [(256, 128), (1, 64), (8, 8), (3, 3)]:
        data = bytes(v % 256 for y in range(h) for x in range(w) for v in (x, y, x + y, 255))
        Image.frombytes("RGBA", (w, h), data).save(os.path.join(folder, "sized_%dx%d.png" % (w, h)))


def make_jpegs(folder):
    w, h = 24, 17
    smooth = bytes(((x * 9 + y * 5) + c * 60) % 256 for y in range(h) for x in range(w)
                   for c in range(4))
    rgb = Image.frombytes("RGBA", (w, h), smooth).convert("RGB")
    rgb.save(os.path.join(folder, "jpeg_rgb.jpg"), quality=95)
    reread = Image.open(os.path.join(folder, "jpeg_rgb.jpg"))
    write_rgba(os.path.join(folder, "jpeg_rgb.rgba"), w, h, rgba_of(reread))

    grey = rgb.convert("L")
    grey.save(os.path.join(folder, "jpeg_grey.jpg"), quality=95)
    reread = Image.open(os.path.join(folder, "jpeg_grey.jpg"))
    assert reread.mode == "L"
    write_rgba(os.path.join(folder, "jpeg_grey.rgba"), w, h, rgba_of(reread))

    cmyk = Image.frombytes("CMYK", (w, h), smooth)
    cmyk.save(os.path.join(folder, "jpeg_cmyk.jpg"), quality=95)
    reread = Image.open(os.path.join(folder, "jpeg_cmyk.jpg"))
    assert reread.mode == "CMYK"
    stored = reread.tobytes()
    # PIL undoes the inversion an Adobe marker announces; the file holds the inverted bytes.
    if "adobe" in reread.info:
        stored = bytes(255 - b for b in stored)
    write_rgba(os.path.join(folder, "jpeg_cmyk.rgba"), w, h, stored)


def gif_expected(path):
    image = Image.open(path)
    assert image.mode == "P"
    indexes = image.tobytes()
    palette = image.getpalette()
    transparent = image.info.get("transparency", -1)
    out = b""
    for i in indexes:
        out += bytes(palette[i * 3:i * 3 + 3]) + (b"\x00" if i == transparent else b"\xff")
    return image.size, out


def make_gifs(folder):
    w, h = 11, 9
    indexes = bytes((x * 3 + y * 5 + (x * y) % 4) % 8 for y in range(h) for x in range(w))
    image = Image.frombytes("P", (w, h), indexes)
    image.putpalette([(i * 31 + c * 90) % 256 for i in range(8) for c in range(3)])
    path = os.path.join(folder, "gif_transparent.gif")
    image.save(path, transparency=5, optimize=False)
    size, expected = gif_expected(path)
    write_rgba(os.path.join(folder, "gif_transparent.rgba"), size[0], size[1], expected)

    frames = []
    for k in range(3):
        frame = Image.frombytes("P", (w, h), bytes((i + k * 3) % 8 for i in indexes))
        frame.putpalette([(i * 47 + c * 60 + k * 20) % 256 for i in range(8) for c in range(3)])
        frames.append(frame)
    path = os.path.join(folder, "gif_animated.gif")
    frames[0].save(path, save_all=True, append_images=frames[1:], duration=100, loop=0,
                   optimize=False)
    size, expected = gif_expected(path)
    assert Image.open(path).n_frames == 3
    write_rgba(os.path.join(folder, "gif_animated.rgba"), size[0], size[1], expected)


def main():
    if sys.argv[1] == "make":
        folder = sys.argv[2]
        make_pngs(folder)
        make_sized(folder)
        make_jpegs(folder)
        make_gifs(folder)
    elif sys.argv[1] == "qoz2":
        for source, target in zip(sys.argv[2::2], sys.argv[3::2]):
            with open(source, "rb") as f:
                qoif = f.read()
            with open(target, "wb") as f:
                f.write(b"2zoq" + qoif[4:8] + struct.pack("<I", len(qoif)) + bz2.compress(qoif))
    elif sys.argv[1] == "read":
        image = Image.open(sys.argv[2])
        image.load()
        write_rgba(sys.argv[3], image.size[0], image.size[1], rgba_of(image))


main()
