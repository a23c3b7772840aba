#!/usr/bin/env python3
"""Writes the asset files of the mkdata asset test into FOLDER, each with what a reader must find
in it, and prints the font facts, one line each.

usage: make_assets.py FOLDER FONT_FILE FONT_PIXELS

- strip.png: three 7 x 5 RGBA frames of random pixels (some fully transparent), and
  strip.rgba, its pixels as PIL reads them;
- grey.png: one 6 x 4 greyscale frame, and grey.rgba, the same converted to RGBA;
- big.png: two 1100 x 1100 frames, too large to share a page, and big.rgba;
- odd.png: 16 pixels wide, not three frames of one width; cut.png: a PNG cut short;
- effect.wav: 4410 frames of 16-bit mono at 44.1 kHz; stereo8.wav: 11025 frames of 8-bit stereo
  at 22.05 kHz; music.ogg: 1.5 s of mono 44.1 kHz Vorbis made by oggenc;
- bad.wav: a RIFF WAVE header with no chunks.
The font facts: the face's family name ("family NAME"), every character's advance from 32 to 126
at FONT_PIXELS pixels ("advances N..."), two kerning pairs ("kerning AV N") and the rendered
bitmap of "A" ("A WIDTH ROWS LEFT COVERAGE...").
"""
import os
import struct
import subprocess
import sys
import wave

import freetype
import numpy as np
from PIL import Image


def save_png(image, name, folder):
    image.save(os.path.join(folder, name + ".png"))
    with open(os.path.join(folder, name + ".rgba"), "wb") as raw:
        raw.write(image.convert("RGBA").tobytes())


def write_wav(path, channels, width, rate, frames):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(frames)


def main():
    folder, font_file, pixels = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = np.random.default_rng(7)

    strip = rng.integers(0, 256, (5, 21, 4), dtype=np.uint8)
    strip[0, :, 3] = 0
    save_png(Image.fromarray(strip, "RGBA"), "strip", folder)
    save_png(Image.fromarray(rng.integers(0, 256, (4, 6), dtype=np.uint8), "L"), "grey", folder)
    y, x = np.mgrid[0:1100, 0:2200]
    big = np.stack([x % 256, y % 256, (x // 256 + y // 256) * 16 % 256,
                    np.full_like(x, 255)], axis=-1).astype(np.uint8)
    save_png(Image.fromarray(big, "RGBA"), "big", folder)
    Image.new("RGBA", (16, 4), (1, 2, 3, 255)).save(os.path.join(folder, "odd.png"))
    with open(os.path.join(folder, "strip.png"), "rb") as f:
        whole = f.read()
    with open(os.path.join(folder, "cut.png"), "wb") as f:
        f.write(whole[: len(whole) // 2])

    write_wav(os.path.join(folder, "effect.wav"), 1, 2, 44100, b"\x10\x00" * 4410)
    write_wav(os.path.join(folder, "stereo8.wav"), 2, 1, 22050, b"\x80\x90" * 11025)
    tone = (np.sin(np.arange(66150) * 0.05) * 8000).astype("<i2").tobytes()
    write_wav(os.path.join(folder, "tone.wav"), 1, 2, 44100, tone)
    subprocess.run(["oggenc", "-Q", "-o", os.path.join(folder, "music.ogg"),
                    os.path.join(folder, "tone.wav")], check=True)
    os.remove(os.path.join(folder, "tone.wav"))
    with open(os.path.join(folder, "bad.wav"), "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4) + b"WAVE")

    face = freetype.Face(font_file)
    face.set_pixel_sizes(0, pixels)
    advances = []
    for ch in range(32, 127):
        face.load_char(chr(ch), freetype.FT_LOAD_RENDER)
        advances.append((face.glyph.advance.x + 32) >> 6)
    face.load_char("A", freetype.FT_LOAD_RENDER)
    bitmap = face.glyph.bitmap
    print("family", face.family_name.decode())
    print("advances", *advances)
    for pair in ("AV", "To"):
        print("kerning", pair, face.get_kerning(pair[0], pair[1]).x >> 6)
    print("A", bitmap.width, bitmap.rows, face.glyph.bitmap_left,
          *[bitmap.buffer[r * bitmap.pitch + c]
            for r in range(bitmap.rows) for c in range(bitmap.width)])

main()
