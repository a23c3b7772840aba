# Reads a GIF file for the GIF writer tests: the frames as PIL decodes them (size, delay, loop,
# RGB pixels) and, from the file's own blocks, each frame's local colour table size and its
# extension blocks. Prints one fact per line.
import sys

from PIL import Image, ImageSequence


def blocks(data):
    """Per frame: local table size, extension blocks seen before it."""
    assert data[:6] in (b"GIF87a", b"GIF89a")
    flags = data[10]
    at = 13 + (3 * 2 ** ((flags & 7) + 1) if flags & 0x80 else 0)
    frames, pending = [], []
    while data[at] != 0x3B:
        kind = data[at]
        if kind == 0x21:
            label = data[at + 1]
            at += 2
            subs = []
            while data[at]:
                subs.append(list(data[at + 1:at + 1 + data[at]]))
                at += 1 + data[at]
            at += 1
            pending.append({"label": label, "subs": subs})
        elif kind == 0x2C:
            local = data[at + 9]
            at += 10
            table = 2 ** ((local & 7) + 1) if local & 0x80 else 0
            at += 3 * table
            at += 1
            while data[at]:
                at += 1 + data[at]
            at += 1
            frames.append({"local_table": table, "extensions": pending})
            pending = []
        else:
            raise ValueError("bad block %d" % kind)
    return frames, at == len(data) - 1


def main():
    path = sys.argv[1]
    data = open(path, "rb").read()
    raw, ends_with_trailer = blocks(data)
    image = Image.open(path)
    print("signature", data[:4].decode("latin-1"))
    print("trailer", int(ends_with_trailer))
    print("loop", image.info.get("loop"))
    for i, frame in enumerate(ImageSequence.Iterator(image)):
        rgb = frame.convert("RGB")
        print("frame", i, "%dx%d" % rgb.size, "duration", frame.info.get("duration"))
        print("pixels", i, bytes(v for p in rgb.getdata() for v in p).hex())
    for i, f in enumerate(raw):
        exts = " ".join("%02x:%s" % (e["label"], ".".join(bytes(s).hex() for s in e["subs"]))
                        for e in f["extensions"])
        print("blocks", i, "local", f["local_table"], exts)


main()
