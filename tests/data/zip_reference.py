"""Zip archives for the zip tests, made and read by Python's zipfile.

make OUT NAME=TEXT ...   writes an archive of the entries (a name ending in / is a folder)
lie OUT NAME TEXT SIZE   writes an archive of one entry whose stated size is SIZE
read ZIP                 prints name, method, size and text of each entry, one per line
"""
import os
import struct
import sys
import zipfile


def make(out, pairs):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for pair in pairs:
            name, _, text = pair.partition("=")
            z.writestr(name, text)


def lie(out, name, text, size):
    make(out, [name + "=" + text])
    data = bytearray(open(out, "rb").read())
    # The uncompressed size in the local header (offset 22) and the central entry (offset 24).
    struct.pack_into("<I", data, 22, size)
    central = data.find(b"PK\x01\x02")
    struct.pack_into("<I", data, central + 24, size)
    open(out, "wb").write(data)


def read(path):
    with zipfile.ZipFile(path) as z:
        if z.testzip() is not None:
            raise SystemExit("bad entry")
        for info in z.infolist():
            print(info.filename, info.compress_type, info.file_size, z.read(info).decode())


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    if command == "make":
        make(args[0], args[1:])
    elif command == "lie":
        lie(args[0], args[1], args[2], int(args[3]))
    else:
        read(args[0])
