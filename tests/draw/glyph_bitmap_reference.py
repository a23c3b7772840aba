"""A glyph rendered as the runner's glyph cache renders it, read with freetype-py: the rows
below the cell top, the bitmap's width and rows, then each row's coverage in hex.

usage: glyph_bitmap_reference.py FONT SIZE CODE [mono]
"""
import sys

import freetype


def pixels(value):
    return (value + 63) >> 6


def main():
    path, size, code = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
    mono = len(sys.argv) > 4
    face = freetype.Face(path)
    face.set_char_size(0, int(size * 64), 96, 96)
    face.select_charmap(freetype.FT_ENCODING_UNICODE)
    face.load_glyph(face.get_char_index(code), freetype.FT_LOAD_DEFAULT)
    slot = face.glyph
    slot.render(freetype.FT_RENDER_MODE_MONO if mono else freetype.FT_RENDER_MODE_NORMAL)
    bitmap = slot.bitmap
    top = max(0, pixels(face.size.ascender - slot.metrics.horiBearingY))
    print(top, bitmap.width, bitmap.rows)
    for r in range(bitmap.rows):
        row = bitmap.buffer[r * bitmap.pitch:(r + 1) * bitmap.pitch]
        if mono:
            values = [255 if row[x >> 3] & (0x80 >> (x & 7)) else 0 for x in range(bitmap.width)]
        else:
            values = row[:bitmap.width]
        print("".join("%02x" % v for v in values))


main()
