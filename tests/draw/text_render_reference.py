"""A line of text drawn as white coverage on black, read with freetype-py: glyphs placed by
their advances, kerning pairs within [32, 255], left bearings and the rows below the line top.
Prints the image's rows of grey values in hex.

usage: text_render_reference.py FONT SIZE X Y WIDTH HEIGHT TEXT
"""
import sys

import freetype


def pixels(value):
    return (value + 63) >> 6


def main():
    path, size = sys.argv[1], float(sys.argv[2])
    x, y, width, height = (int(v) for v in sys.argv[3:7])
    text = sys.argv[7]
    face = freetype.Face(path)
    face.set_char_size(0, int(size * 64), 96, 96)
    face.select_charmap(freetype.FT_ENCODING_UNICODE)
    image = [[0] * width for _ in range(height)]
    pen = x
    previous = None
    for ch in text:
        code = ord(ch)
        if previous is not None and face.has_kerning and 32 <= code <= 255 \
                and 32 <= previous <= 255:
            pen += pixels(face.get_kerning(previous, code).x)
        face.load_glyph(face.get_char_index(code), freetype.FT_LOAD_DEFAULT)
        slot = face.glyph
        slot.render(freetype.FT_RENDER_MODE_NORMAL)
        bitmap = slot.bitmap
        top = y + max(0, pixels(face.size.ascender - slot.metrics.horiBearingY))
        left = pen + pixels(slot.metrics.horiBearingX)
        for r in range(bitmap.rows):
            for c in range(bitmap.width):
                v = bitmap.buffer[r * bitmap.pitch + c]
                py, px = top + r, left + c
                if 0 <= py < height and 0 <= px < width:
                    # Drawn over what is there, as alpha blending does.
                    old = image[py][px]
                    image[py][px] = round(v + old * (255 - v) / 255)
        pen += pixels(slot.advance.x)
        previous = code
    for row in image:
        print("".join("%02x" % v for v in row))


main()
