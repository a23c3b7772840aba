#!/usr/bin/env python3
"""Builds a data file with mkdata and reads it back on its own: checks the container, the
chunk order and sizes, that every string offset lands on a string's first character, and
compares each decoded chunk with the expected JSON.

usage: check_datafile.py MKDATA DESCRIPTION EXPECTED.json OUTPUT
       check_datafile.py MKDATA DESCRIPTION --expect-error TEXT OUTPUT
"""
import json
import struct
import subprocess
import sys


class Fail(Exception):
    pass


def need(cond, what):
    if not cond:
        raise Fail(what)


class Image:
    def __init__(self, data):
        self.data = data
        self.strings = {}  # offset of a string's first character -> text
        self.referenced = []  # texts the records point at

    def u8(self, at):
        need(0 <= at < len(self.data), f"read past the file at {at}")
        return self.data[at]

    def u16(self, at):
        need(0 <= at and at + 2 <= len(self.data), f"read past the file at {at}")
        return struct.unpack_from("<H", self.data, at)[0]

    def u32(self, at):
        need(0 <= at and at + 4 <= len(self.data), f"read past the file at {at}")
        return struct.unpack_from("<I", self.data, at)[0]

    def i32(self, at):
        self.u32(at)
        return struct.unpack_from("<i", self.data, at)[0]

    def u64(self, at):
        return self.u32(at) | self.u32(at + 4) << 32

    def f32(self, at):
        self.u32(at)
        return struct.unpack_from("<f", self.data, at)[0]

    def string(self, at):
        """A string offset: 0 is none; anything else must be a string-table text."""
        offset = self.u32(at)
        if offset == 0:
            return None
        need(offset in self.strings, f"string offset {offset} (at {at}) is not a string's start")
        self.referenced.append(self.strings[offset])
        return self.strings[offset]


def read_container(img):
    d = img.data
    need(d[:4] == b"FORM", "no FORM tag")
    need(img.u32(4) == len(d) - 8, "FORM size is not the file size minus 8")
    chunks, at = [], 8
    while at < len(d):
        tag = d[at:at + 4].decode("ascii")
        size = img.u32(at + 4)
        need(at + 8 + size <= len(d), f"chunk {tag} runs past the file")
        chunks.append((tag, at + 8, size))
        at += 8 + size
    return chunks


def read_strg(img, start, size):
    count = img.u32(start)
    texts = []
    for i in range(count):
        record = img.u32(start + 4 + 4 * i)
        need(start + 4 + 4 * count <= record and record + 4 < start + size,
             f"string {i} outside the string chunk")
        off = record + 4
        end = img.data.index(b"\0", off)
        need(end < start + size, f"string {i} not terminated inside the chunk")
        need(img.u32(record) == end - off, f"string {i}: its length is not its text's")
        text = img.data[off:end].decode("utf-8")
        img.strings[off] = text
        texts.append(text)
    need(len(set(texts)) == len(texts), "a text is stored twice")
    return texts


def room_order_at(version):
    """Where the room order's count lies: older headers end with it earlier."""
    for below, at in ((8, 44), (10, 100), (11, 104), (12, 112), (13, 120), (14, 124)):
        if version < below:
            return at
    return 128


def read_gen8(img, s, size):
    version = img.u8(s + 1)
    at = room_order_at(version)
    n = img.u32(s + at)
    h = {
        "debug": img.u8(s), "bytecode": version, "file": img.string(s + 4),
        "config": img.string(s + 8), "last_object": img.u32(s + 12),
        "last_tile": img.u32(s + 16), "game_id": img.u32(s + 20),
        "identifier": img.data[s + 24:s + 40].hex(), "name": img.string(s + 40),
        "width": img.u32(s + 60), "height": img.u32(s + 64), "flags": img.u32(s + 68),
        "display": img.string(s + 100), "feature_mask": img.u64(s + 112),
        "rooms": [img.u32(s + at + 4 + 4 * i) for i in range(n)],
    }
    expected = max(at + 4 + 4 * n + (44 if version >= 14 else 0), 72)
    need(size == expected, f"GEN8 size {size}, expected {expected}")
    if version >= 14:
        h["speed"] = img.f32(s + 172 + 4 * n)
    return h


OLD_OPTION_WORDS = {0: 0, 16: 4, 60: 9, 88: 15, 128: 21}  # byte offset -> option bit


def read_optn(img, s, size):
    def constants(at):
        n = img.u32(at)
        need(at + 4 + 8 * n == s + size, "OPTN constants do not end the chunk")
        return [[img.string(at + 4 + 8 * i), img.string(at + 8 + 8 * i)] for i in range(n)]

    if img.i32(s) < 0:
        need(img.u32(s + 4) == 2, "OPTN new form version is not 2")
        return {"form": "new", "bits": img.u64(s + 8), "colour": img.u32(s + 20),
                "constants": constants(s + 60)}
    bits = 0
    for at in range(0, 140, 4):
        word = img.u32(s + at)
        if at in OLD_OPTION_WORDS:
            need(word in (0, 1), f"OPTN old word +{at} is not 0 or 1")
            bits |= word << OLD_OPTION_WORDS[at]
        elif at != 32:
            need(word == 0, f"OPTN old word +{at} is not 0")
    return {"form": "old", "bits": bits, "colour": img.u32(s + 32),
            "constants": constants(s + 140)}


def read_lang(img, s, size):
    langs, keys = img.i32(s + 4), img.i32(s + 8)
    need(size == 12 + 4 * keys + 4 * langs * (keys + 2), "LANG size")
    at = s + 12 + 4 * keys
    table = {"keys": [img.string(s + 12 + 4 * i) for i in range(keys)], "languages": []}
    for i in range(langs):
        rec = [img.string(at + 4 * j) for j in range(keys + 2)]
        table["languages"].append([rec[0], rec[1], rec[2:]])
        at += 4 * (keys + 2)
    return table


def read_scpt(img, s, size):
    scripts = []
    for i in range(img.u32(s)):
        off = img.u32(s + 4 + 4 * i)
        need(off == 0 or s <= off and off + 8 <= s + size, f"script {i} outside SCPT")
        scripts.append(None if off == 0 else [img.string(off), img.i32(off + 4)])
    return scripts


def read_list(img, s, size):
    n = img.u32(s)
    need(size == 4 + 4 * n, "list chunk size")
    return [img.u32(s + 4 + 4 * i) for i in range(n)]


def read_feat(img, s, size):
    n = img.u32(s)
    need(size == 4 + 4 * n, "FEAT size")
    return [img.string(s + 4 + 4 * i) for i in range(n)]


def read_acrv(img, s, size):
    """Curves as [name, [[channel name, type, iterations, [[six numbers], ...]], ...]] or None;
    the entries follow the offset table back to back and fill the chunk."""
    need(img.u32(s) == 1, "ACRV does not start with 1")
    n = img.u32(s + 4)
    at = s + 8 + 4 * n
    curves = []
    for i in range(n):
        off = img.u32(s + 8 + 4 * i)
        if off == 0:
            curves.append(None)
            continue
        need(off == at, f"curve {i} does not follow the one before it")
        name = img.string(at)
        need(img.u32(at + 4) == 0, f"curve {i}: the word after the name is not 0")
        channels = []
        count = img.i32(at + 8)
        at += 12
        for _ in range(count):
            channel = [img.string(at), img.i32(at + 4), img.i32(at + 8), []]
            points = img.i32(at + 12)
            at += 16
            for _ in range(points):
                channel[3].append([round(img.f32(at + 4 * k), 6) for k in range(6)])
                at += 24
            channels.append(channel)
        curves.append([name, channels])
    need(at == s + size, "ACRV has bytes after its curves")
    return curves


def offset_list(img, at, lo, hi, what):
    """A list field: the offset of (u32 count, count offsets), each inside [lo, hi)."""
    start = img.u32(at)
    need(lo <= start < hi, f"{what} list outside the chunk")
    items = []
    for i in range(img.u32(start)):
        item = img.u32(start + 4 + 4 * i)
        need(lo <= item < hi, f"{what} {i} outside the chunk")
        items.append(item)
    return items


ROOM_INSTANCE = "<iiiiifffiIfi"  # x, y, object, id, code, scales, speed, index, colour, angle, pre-code


def read_room(img, s, size):
    rooms, end = [], s + size
    for i in range(img.u32(s)):
        e = img.u32(s + 4 + 4 * i)
        if e == 0:
            rooms.append(None)
            continue
        need(s <= e and e + 96 <= end, f"room {i} outside ROOM")
        fmt = struct.unpack_from("<h", img.data, e + 38)[0]
        need(offset_list(img, e + 40, s, end, "background") == [], "a room has backgrounds")
        need(offset_list(img, e + 52, s, end, "tile") == [], "a room has tiles")
        need((img.u32(e + 88) != 0) == (fmt > 1), f"room {i} layer list against format {fmt}")
        need((img.u32(e + 92) != 0) == (fmt > 2), f"room {i} sequence list against format {fmt}")
        instances = []
        for at in offset_list(img, e + 48, s, end, "instance"):
            need(at + 48 <= end, "instance record runs past ROOM")
            rec = list(struct.unpack_from(ROOM_INSTANCE, img.data, at))
            instances.append([round(v, 6) if isinstance(v, float) else v for v in rec])
        rooms.append({
            "name": img.string(e), "caption": img.string(e + 4), "width": img.i32(e + 8),
            "height": img.i32(e + 12), "speed": img.i32(e + 16), "persistent": img.i32(e + 20),
            "colour": img.u32(e + 24), "draw_colour": img.i32(e + 28), "code": img.i32(e + 32),
            "flags": img.u16(e + 36), "format": fmt, "physics": img.i32(e + 56),
            "gravity": [round(img.f32(e + at), 6) for at in (76, 80, 84)],
            "views": len(offset_list(img, e + 44, s, end, "view")), "instances": instances,
        })
    return rooms


class Code:
    """The code chunk; also maps a file position back to (code row, byte offset)."""

    def __init__(self, img, s, size, new_layout):
        self.entries, self.blocks = [], []
        for i in range(img.u32(s)):
            e = img.u32(s + 4 + 4 * i)
            need(s <= e < s + size, f"code entry {i} outside CODE")
            length = img.i32(e + 4)
            rec = {"name": img.string(e), "length": length}
            if new_layout:
                args = img.u16(e + 10)
                rec.update(locals=img.u16(e + 8), args=args & 0x1FFF, flags=args >> 13,
                           shared_offset=img.u32(e + 16))
                block = e + 12 + img.i32(e + 12)
            else:
                block = e + 8
            need(s <= block and block + length <= s + size, f"code entry {i} bytecode outside CODE")
            rec["words"] = ["0x%08X" % img.u32(block + 4 * w) for w in range(length // 4)]
            if not new_layout or rec["shared_offset"] == 0:
                self.blocks.append((block, length, i))
            self.entries.append(rec)

    def where(self, pos):
        for block, length, row in self.blocks:
            if block <= pos < block + length:
                return [row, pos - block]
        raise Fail(f"use at {pos} is in no code block")


def walk_uses(img, code, first, count, operand_of, distance_of):
    uses, at = [], first
    for _ in range(count):
        operand = operand_of(at)
        uses.append(code.where(operand - 4))
        at += distance_of(img.u32(operand))
    return uses


def sign_extend(value, bits):
    return value - (1 << bits) if value & (1 << (bits - 1)) else value


def read_vari(img, s, size, code, new_layout):
    bits = 27 if new_layout else 29
    dist = lambda w: sign_extend(w & ((1 << bits) - 1), bits)
    out, at, entry = {}, s, 20 if new_layout else 12
    if new_layout:
        out["counts"] = [img.u32(s), img.u32(s + 4), img.u32(s + 8)]
        at += 12
    need((s + size - at) % entry == 0, "VARI entries do not fill the chunk")
    out["variables"] = []
    while at < s + size:
        v = {"name": img.string(at)}
        if new_layout:
            v.update(kind=img.i32(at + 4), id=img.i32(at + 8))
        count, first = img.u32(at + entry - 8), img.u32(at + entry - 4)
        v["uses"] = walk_uses(img, code, first, count, lambda p: p + 4, dist)
        out["variables"].append(v)
        at += entry
    return out


def read_func(img, s, size, code, new_layout):
    dist = lambda w: sign_extend(w, 32)
    operand_of = (lambda p: p) if new_layout else (lambda p: p + 4)
    out, at = {"functions": []}, s
    n = img.u32(s) if new_layout else size // 12
    if new_layout:
        at += 4
    for _ in range(n):
        out["functions"].append({"name": img.string(at), "uses": walk_uses(
            img, code, img.u32(at + 8), img.u32(at + 4), operand_of, dist)})
        at += 12
    if new_layout:
        out["locals"] = []
        for _ in range(img.u32(at)):
            count, name = img.u32(at + 4), img.string(at + 8)
            names = []
            for j in range(count):
                need(img.u32(at + 12 + 8 * j) == j, "code-locals slot out of order")
                names.append(img.string(at + 16 + 8 * j))
            out["locals"].append([name, names])
            at += 8 + 8 * count
        at += 4
    need(at == s + size, "FUNC has bytes after its entries")
    return out


def read_file(data):
    img = Image(data)
    chunks = read_container(img)
    tags = [t for t, _, _ in chunks]
    need(len(set(tags)) == len(tags), "a chunk appears twice")
    by_tag = {t: (s, n) for t, s, n in chunks}
    need("STRG" in by_tag and "GEN8" in by_tag, "no STRG or GEN8 chunk")
    for tag, start, size in chunks:
        need(start % 4 == 0, f"chunk {tag} data not 4-aligned")
    out = {"order": tags, "STRG": read_strg(img, *by_tag["STRG"])}
    out["GEN8"] = read_gen8(img, *by_tag["GEN8"])
    new_layout = out["GEN8"]["bytecode"] >= 15
    readers = {"OPTN": read_optn, "LANG": read_lang, "SCPT": read_scpt, "GLOB": read_list,
               "GMEN": read_list, "ROOM": read_room, "FEAT": read_feat, "ACRV": read_acrv}
    for tag, reader in readers.items():
        if tag in by_tag:
            out[tag] = reader(img, *by_tag[tag])
    code = Code(img, *by_tag["CODE"], new_layout) if "CODE" in by_tag else None
    if code:
        out["CODE"] = code.entries
    if "VARI" in by_tag:
        out["VARI"] = read_vari(img, *by_tag["VARI"], code, new_layout)
    if "FUNC" in by_tag:
        out["FUNC"] = read_func(img, *by_tag["FUNC"], code, new_layout)
    return out, img


def check(decoded, img, expected):
    for key, want in expected.items():
        if key == "strings_first":
            got = decoded["STRG"][:len(want)]
        else:
            got = decoded.get(key)
        need(got == want, f"{key}:\n  got      {json.dumps(got)}\n  expected {json.dumps(want)}")
    # Every stored text is one the records refer to or one given on its own.
    referenced = set(img.referenced) | set(expected.get("strings_first", []))
    need(set(decoded["STRG"]) == referenced,
         f"unreferenced strings: {sorted(set(decoded['STRG']) - referenced)}")


def main(argv):
    mkdata, description, expected_arg, output = argv[1], argv[2], argv[3], argv[-1]
    run = subprocess.run([mkdata, description, output], capture_output=True, text=True)
    if expected_arg == "--expect-error":
        need(run.returncode != 0, "mkdata accepted a bad description")
        need(argv[4] in run.stderr, f"mkdata error {run.stderr!r} lacks {argv[4]!r}")
        return
    need(run.returncode == 0, f"mkdata failed: {run.stderr}")
    with open(output, "rb") as f:
        data = f.read()
    with open(expected_arg) as f:
        expected = json.load(f)
    decoded, img = read_file(data)
    check(decoded, img, expected)


if __name__ == "__main__":
    try:
        main(sys.argv)
    except Fail as e:
        print("FAIL:", e)
        sys.exit(1)
    print("data file checked")
