# Reference values for the buffer tests, from Python's hashlib, zlib and base64.
# "cases": one line per input: hex bytes ("-" for none), MD5, SHA-1, zlib CRC-32, base64 ("-"
# for none) and zlib.compress at the default level.
# "inflate FILE...": the SHA-1 of each file's inflated bytes, one per line.
import base64
import hashlib
import random
import sys
import zlib


def inputs():
    rng = random.Random(20240611)
    yield b""
    yield b"abc"
    for n in (1, 2, 3, 55, 56, 57, 63, 64, 65, 119, 120, 1000):
        yield bytes(rng.randrange(256) for _ in range(n))
    yield bytes(range(256)) * 40
    yield b"buffer " * 5000
    yield bytes(rng.randrange(4) for _ in range(20000))


def hexed(data):
    return data.hex() if data else "-"


if sys.argv[1] == "cases":
    for data in inputs():
        print(hexed(data), hashlib.md5(data).hexdigest(), hashlib.sha1(data).hexdigest(),
              "%08x" % zlib.crc32(data), base64.b64encode(data).decode() or "-",
              zlib.compress(data).hex())
else:
    for name in sys.argv[2:]:
        with open(name, "rb") as f:
            print(hashlib.sha1(zlib.decompress(f.read())).hexdigest())
