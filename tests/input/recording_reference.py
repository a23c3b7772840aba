"""Reads input recordings with zlib and struct.

recording_reference.py buffer FILE: the buffer recorder's file, inflated; prints the header
fields and, per frame, the values as one line.
recording_reference.py frames FILE: the frame file; prints per record lastKey, currentKey,
the held keys, the keyboard string, mouse x, y and the pressed buttons of device 0.
recording_reference.py pack FILE VERSION: writes a compressed recording header of that
version and no frames.
"""
import struct
import sys
import zlib

FRAME = 5146


def buffer(path):
    data = zlib.decompress(open(path, "rb").read())
    version, seed, index = struct.unpack_from("<iII", data, 0)
    state = struct.unpack_from("<16I", data, 12)
    reserved, frames, flags = struct.unpack_from("<iii", data, 76)
    end = data.index(b"\0", 88)
    name = data[88:end]
    print("version", version, "seed", seed, "index", index, "reserved", reserved,
          "frames", frames, "flags", flags, "name", name.hex(), "state", state[0])
    body = data[end + 1:]
    per = (10 if flags & 2 else (1 if flags & 1 else 0)) * 21 + (773 if flags & 4 else 0)
    print("bytes", len(body), "per", per)
    for f in range(frames):
        values = struct.unpack_from("<%di" % per, body, f * per * 4) if per else ()
        print(" ".join(str(v) for v in values))


def frames(path):
    data = open(path, "rb").read()
    print("records", len(data) // FRAME, "rest", len(data) % FRAME)
    for at in range(0, len(data) - FRAME + 1, FRAME):
        chars = struct.unpack_from("<1025I", data, at + 4)
        text = "".join(chr(c) for c in chars[:chars.index(0)])
        last, current = struct.unpack_from("<ii", data, at + 4104)
        held = [k for k in range(256) if data[at + 4112 + k]]
        mx, my = struct.unpack_from("<ii", data, at + 5138)
        pressed = [b + 1 for b in range(5) if data[at + 5060 + b]]
        print(last, current, held, repr(text), mx, my, pressed)


def pack(path, version):
    header = struct.pack("<iII16Iiii", int(version), 1, 0, *range(16), 0, 0, 4) + b"x\0"
    open(path, "wb").write(zlib.compress(header))


if __name__ == "__main__":
    {"buffer": lambda: buffer(sys.argv[2]), "frames": lambda: frames(sys.argv[2]),
     "pack": lambda: pack(sys.argv[2], sys.argv[3])}[sys.argv[1]]()
