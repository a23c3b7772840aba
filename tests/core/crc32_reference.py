#!/usr/bin/env python3
"""Prints byte strings and their standard CRC-32 from zlib, one "<hex bytes> <crc hex>" a line
("-" stands for the empty input)."""
import random
import zlib

inputs = [b"", b"a", b"abc", b"123456789", b"The quick brown fox jumps over the lazy dog",
          bytes(range(256)), bytes(range(255, -1, -1)), b"\x00", b"\x00" * 64, b"\xff" * 64]
inputs += [bytes([b]) for b in range(256)]
rng = random.Random(104)
for _ in range(200):
    inputs.append(bytes(rng.randrange(256) for _ in range(rng.randrange(1, 600))))
inputs.append(bytes(rng.randrange(256) for _ in range(100000)))

for data in inputs:
    print(data.hex() or "-", "%08x" % zlib.crc32(data))
