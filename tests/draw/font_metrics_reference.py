"""Glyph metrics of a font file as the runner's FreeType fonts keep them, read with
freetype-py: the line height, the glyph count, and for each asked character its width, height
from the line top, advance, left offset and kerning pairs within [first, last].

usage: font_metrics_reference.py FONT SIZE FIRST LAST CODE...
"""
import sys

import freetype


def pixels(value):
    return (value + 63) >> 6


def main():
    path, size, first, last = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    codes = [int(c) for c in sys.argv[5:]]
    face = freetype.Face(path)
    face.set_char_size(0, int(size * 64), 96, 96)
    face.select_charmap(freetype.FT_ENCODING_UNICODE)
    ascender = face.size.ascender
    chars = [c for c, index in face.get_chars() if index]
    print("line", pixels(face.size.height))
    print("count", 1 + sum(1 for c in chars if c < 0x10000))
    ranged = [c for c in chars if first <= c <= last]
    for code in codes:
        face.load_char(code, freetype.FT_LOAD_DEFAULT)
        m = face.glyph.metrics
        print("glyph", code, pixels(m.width), pixels(ascender + m.height - m.horiBearingY),
              pixels(face.glyph.advance.x), pixels(m.horiBearingX))
        if not (face.has_kerning and first <= code <= last):
            continue
        for other in ranged:
            # get_kerning takes characters and looks their glyphs up itself.
            x = face.get_kerning(other, code, freetype.FT_KERNING_DEFAULT).x
            if x:
                print("kern", code, other, pixels(x))


main()
