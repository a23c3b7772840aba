# Writes WAV images with Python's wave module, some of them rearranged, into the folder given,
# and prints one line per file: name, then "refuse" or the format, rate, data size and offset.
import io
import math
import struct
import sys
import wave

folder = sys.argv[1]


def wav(channels, width, rate, frames):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        data = bytearray()
        for i in range(frames):
            v = math.sin(i * 0.1)
            for c in range(channels):
                if width == 1:
                    data += struct.pack("<B", int(128 + 100 * v))
                elif width == 2:
                    data += struct.pack("<h", int(20000 * v) - c)
                else:
                    data += struct.pack("<i", int(2000000 * v))[:width]
        w.writeframes(bytes(data))
    return out.getvalue()


def chunks(image):
    """The chunks after the RIFF header, as (id, body)."""
    out, pos = [], 12
    while pos + 8 <= len(image):
        cid, size = image[pos:pos + 4], struct.unpack("<I", image[pos + 4:pos + 8])[0]
        out.append((cid, image[pos + 8:pos + 8 + size]))
        pos += 8 + size + (size & 1)
    return out


def riff(parts):
    body = b"WAVE"
    for cid, data in parts:
        body += cid + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")
    return b"RIFF" + struct.pack("<I", len(body)) + body


def data_offset(image):
    pos = 12
    while True:
        size = struct.unpack("<I", image[pos + 4:pos + 8])[0]
        if image[pos:pos + 4] == b"data":
            return pos + 8, size
        pos += 8 + size + (size & 1)


def emit(name, image, expected):
    with open(f"{folder}/{name}.wav", "wb") as f:
        f.write(image)
    if expected is None:
        print(name, "refuse")
    else:
        fmt, rate = expected
        offset, size = data_offset(image)
        print(name, fmt, rate, size, offset)


mono16 = wav(1, 2, 22050, 1000)
fmt, data = chunks(mono16)
emit("mono16", mono16, (0x1101, 22050))
emit("stereo8", wav(2, 1, 8000, 501), (0x1102, 8000))
emit("mono8", wav(1, 1, 11025, 7), (0x1100, 11025))
emit("stereo16", wav(2, 2, 48000, 300), (0x1103, 48000))
emit("pcm24", wav(1, 3, 44100, 100), None)
emit("quad16", wav(4, 2, 44100, 100), None)
emit("data_first", riff([data, fmt]), None)
emit("fmt18", riff([(b"fmt ", fmt[1] + b"\0\0"), data]), (0x1101, 22050))
emit("list_odd", riff([fmt, (b"LIST", b"abc"), data, (b"junk", b"after")]), (0x1101, 22050))
emit("fmt_short", riff([(b"fmt ", fmt[1][:14]), data]), None)
emit("float_tag", riff([(b"fmt ", struct.pack("<H", 3) + fmt[1][2:]), data]), None)
emit("no_data", riff([fmt, (b"LIST", b"abcd")]), None)
emit("truncated_data", mono16[:1000], None)
emit("truncated_header", mono16[:40], None)
emit("not_wave", b"RIFF" + mono16[4:8] + b"AVI " + mono16[12:], None)
emit("odd_frames", riff([fmt, (b"data", data[1][:7])]), None)
emit("tiny", b"RIFF\0\0\0\0WAV", None)
