"""Reference digests and secured-map reading for the system built-in tests.

digest HEX...   one line per argument (UTF-8 bytes given in hex): the MD5 and SHA-1 of the
                bytes, then of the text's 16-bit units (a code point above U+FFFF as its low
                16 bits, then the bits above them), little-endian.
secured PATH    checks the secured text's 80-character header against the machine id and
                prints the JSON text the base64 body decodes to (without its zero byte).
"""
import base64
import hashlib
import struct
import sys


def units(text):
    out = b""
    for ch in text:
        c = ord(ch)
        out += struct.pack("<H", c & 0xFFFF)
        if c > 0xFFFF:
            out += struct.pack("<H", c >> 16)
    return out


def machine_id():
    try:
        with open("/etc/machine-id", "rb") as f:
            text = f.read().decode().rstrip()
    except OSError:
        text = ""
    return text or "NOT SUPPORTED"


def header():
    mid = machine_id()
    return "".join(
        hashlib.sha1(("secured map header %d:%s" % (i, mid)).encode()).hexdigest()
        for i in (0, 1))


def main():
    if sys.argv[1] == "digest":
        for arg in sys.argv[2:]:
            raw = bytes.fromhex(arg)
            u = units(raw.decode("utf-8"))
            print(hashlib.md5(raw).hexdigest(), hashlib.sha1(raw).hexdigest(),
                  hashlib.md5(u).hexdigest(), hashlib.sha1(u).hexdigest())
    elif sys.argv[1] == "secured":
        with open(sys.argv[2], "rb") as f:
            data = f.read()
        print("header", "ok" if data[:80].decode() == header() else "bad")
        body = base64.b64decode(data[80:])
        print("zero", "ok" if body.endswith(b"\0") else "missing")
        print(body[:-1].decode())


main()
