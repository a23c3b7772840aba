"""A debugging tool for the runner's debugger link, standard library only.

Usage: debug_tool.py RUNNER FOLDER PORT. Starts the runner on FOLDER/game.win with the link on
PORT, drives it over loopback and prints one "PASS name" or "FAIL name: why" line per fact."""
import os
import socket
import struct
import subprocess
import sys
import time
import traceback

MAGIC = 0xBE11C0DE
TIMEOUT = 10.0
# The game's start-up (window, device, load) can take far longer on a loaded machine.
START_TIMEOUT = 120.0


def say(ok, name, why=""):
    print(("PASS " if ok else "FAIL ") + name + ("" if ok else ": " + why), flush=True)
    return ok


class Reader:
    def __init__(self, data, at=0):
        self.data, self.at = data, at

    def take(self, fmt):
        v = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return v[0] if len(v) == 1 else v

    def string(self):
        n = self.take("I")
        s = self.data[self.at:self.at + n]
        self.at += n
        return s[:-1].decode()

    def value(self):
        kind = self.take("I")
        k = kind & 0x0FFFFFFF
        if k in (0, 13):
            return (k, self.take("d"))
        if k == 1:
            return (k, self.string())
        if k in (2, 3, 10, 15):
            return (k, self.take("Q"))
        if k == 6:
            return (k, self.take("Q"), self.take("i"))
        if k == 7:
            return (k, self.take("i"))
        return (k,)


class Link:
    def __init__(self, port, patience=TIMEOUT):
        deadline = time.time() + patience
        while True:
            try:
                self.s = socket.create_connection(("::1", port), timeout=1)
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.05)
        self.s.settimeout(TIMEOUT)
        greeting = self.exact(18)
        assert greeting == b"LF:Crafts-Connect\0", greeting
        self.s.sendall(struct.pack("<IIII", 0xCAFEBABE, 0xDEAFBEAD, 16, 0))
        self.exact(12)

    def exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.s.recv(n - len(data))
            if not chunk:
                raise EOFError("link closed")
            data += chunk
        return data

    def send(self, command, payload=b"", length=None):
        total = 16 + len(payload) if length is None else length
        self.s.sendall(struct.pack("<IIII", MAGIC, 44, total, command) + payload)

    def reply(self):
        magic, length = struct.unpack("<II", self.exact(8))
        assert magic == MAGIC, hex(magic)
        return self.exact(length - 8)

    def request(self, command, payload=b""):
        self.send(command, payload)
        body = self.reply()
        return Reader(body, 4), struct.unpack_from("<I", body)[0]

    def closed(self):
        try:
            self.s.settimeout(3)
            return self.s.recv(1) == b""
        except (ConnectionResetError, BrokenPipeError):
            return True
        except socket.timeout:
            return False

    def close(self):
        self.s.close()


def handle(value):
    """The index of a number or of a reference (its low 32 bits)."""
    return int(value[1]) & 0xFFFFFFFF if value[0] == 15 else int(value[1])


def status(link):
    r, _ = link.request(1, struct.pack("<Ii", 77, 0))
    return r.take("I")


def status_record(link, flags):
    """A whole status reply: the echoed tag, the frame-rate samples and the profiler's part."""
    r, _ = link.request(1, struct.pack("<Ii", 99, flags))
    r.take("I")
    tag = r.take("I")
    samples = [r.take("f") for _ in range(r.take("I"))]
    r.take("i"), r.take("I"), r.take("Q")
    for _ in range(r.take("H")):
        r.take("H")
        size = r.take("I")
        r.at += size
    r.string()
    frames, nodes = r.take("i"), []
    if frames:
        r.take("f"), r.take("f"), r.take("f")
        nodes = [(r.take("I"), r.take("I"), r.take("I"), r.take("i"), r.take("i"))
                 for _ in range(r.take("i"))]
        assert r.take("I") == 0
    return tag, samples, frames, nodes, r.at == len(r.data)


def wait_paused(link, want):
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        if status(link) == want:
            return True
        time.sleep(0.02)
    return False


def game_data(link):
    r, command = link.request(2)
    assert command == 2
    assert r.take("I") == 0x5645525F and r.take("I") == 18 and r.take("I") == 0
    assert r.take("I") == 0x434F4445
    codes = {}
    for _ in range(r.take("I")):
        index = r.take("I")
        codes[r.string()] = index
    assert r.take("I") == 0x4F424A5F
    events = {}
    for _ in range(r.take("I")):
        index = r.take("I")
        r.take("I"), r.take("I"), r.take("I"), r.take("I"), r.take("I")
        name = r.string()
        for event_type in range(15):
            for _ in range(r.take("I")):
                subtype, code_index, address = r.take("I"), r.take("I"), r.take("Q")
                events[(name, event_type, subtype)] = (code_index, address, r.string())
    assert r.take("I") == 0x53435254
    scripts = {}
    for _ in range(r.take("I")):
        index = r.take("I")
        if index == 0xFFFFFFFF:
            continue
        address, entry = r.take("Q"), r.take("Q")
        scripts[r.string()] = entry
    assert r.take("I") == 0x46554E43
    functions = [r.string() for _ in range(r.take("I"))]
    users = {}
    for _ in range(r.take("i")):
        slot = r.take("i")
        users[slot - 100000] = r.string()
    assert r.take("I") == 0x43434F44
    rooms = []
    for _ in range(r.take("I")):
        name = r.string()
        creation = r.take("I")
        if creation != 0xFFFFFFFF:
            r.take("Q")
        placed = []
        for _ in range(r.take("I")):
            placed.append((r.take("I"), r.take("Q"), r.string(), r.take("I")))
        rooms.append((name, creation, placed))
    assert rooms == [("rm_main", 0xFFFFFFFF, [])], rooms
    assert r.take("I") == 0x544D4C4E and r.take("I") == 0 and r.at == len(r.data)
    return codes, scripts, users, events, functions


def globals_of(r, users):
    out = {}
    for _ in range(r.take("I")):
        index = r.take("i")
        name = r.string() if index == -1 else users.get(index, index)
        out[name] = r.value()
    return out


def paused_state(link, users):
    r, _ = link.request(11, struct.pack("<i", 8 | 16))
    assert r.take("I") == 1
    r.take("I")
    r.take("Q")
    code = r.take("Q")
    pc = r.take("I")
    self_id = r.take("I")
    if self_id == 0xFFFFFFFF:
        r.value()
    if r.take("I") == 0xFFFFFFFF:
        r.value()
    for _ in range(r.take("I")):
        r.take("i")
        r.value()
    assert r.take("I") == 0
    assert r.take("I") == 0xFFFFFFFF
    return code, pc, globals_of(r, users)


def render_and_textures(link):
    """The paused state's render states and its texture and surface list."""
    r, _ = link.request(11, struct.pack("<i", 2 | 4))
    assert r.take("I") == 1
    r.take("I"), r.take("Q"), r.take("Q"), r.take("I")
    for _ in range(2):
        if r.take("I") == 0xFFFFFFFF:
            r.value()
    assert r.take("I") == 0 and r.take("I") == 0 and r.take("I") == 0xFFFFFFFF
    assert r.take("I") == 0
    r.string()
    [r.take("I") for _ in range(6)]
    assert r.take("I") == 0
    states = [r.take("I") for _ in range(r.take("I"))]
    t, p = r.take("I"), r.take("I")
    textures = [r.take("i") for _ in range(t)]
    surfaces = [(r.take("i"), r.take("i")) for _ in range(p)]
    r.string()
    assert r.at == len(r.data)
    return states, textures, surfaces


def counted(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data


def expression(words, variables=(), functions=(), strings=(), pushes=()):
    """A compiled expression: its code words and the references that bind it to the game."""
    code = b"".join(struct.pack("<d", w) if isinstance(w, float) else struct.pack("<I", w)
                    for w in words)
    out = counted("expression") + struct.pack("<I", len(code)) + code
    out += struct.pack("<I", len(variables))
    for name, kind, offset in variables:
        out += counted(name) + struct.pack("<III", 1, kind, offset)
    out += struct.pack("<I", len(functions))
    for name, offset in functions:
        out += counted(name) + struct.pack("<II", 1, offset)
    out += struct.pack("<I", len(strings)) + b"".join(counted(t) for t in strings)
    return out + struct.pack("<I", len(pushes)) + b"".join(struct.pack("<I", p) for p in pushes)


CONV_D_V, CONV_I_V, CONV_S_V, RET_V = 0x07500000, 0x07520000, 0x07560000, 0x9C050000
# global.ticks * 2
TICKS_TWICE = expression([0xC005FFFB, 0xA0000000, 0x840F0002, 0x08520000, RET_V],
                         variables=[("ticks", 0, 0)])
# string_length("abcd"): a pushed string of the expression and a call of a built-in
LENGTH = expression([0xC0060000, 0, CONV_S_V, 0xD9020001, 0xFFFFFFFF, RET_V],
                    functions=[("string_length", 12)], strings=["abcd"], pushes=[4])
UNKNOWN = expression([0xC005FFFF, 0xA0000000, RET_V], variables=[("no_such_name", 0, 0)])
# 1 mod 0 on variables raises
RAISES = expression([0x840F0001, CONV_I_V, 0x840F0000, CONV_I_V, 0x0B550000, RET_V])


def number(value):
    return expression([0xC0000000, value, CONV_D_V, RET_V])


def call_stack(link):
    """The paused frame's call stack: its arguments and (code, pc, self, other) per caller."""
    r, _ = link.request(11, struct.pack("<i", 64))
    assert r.take("I") == 1
    r.take("I"), r.take("Q"), r.take("Q"), r.take("I")
    for _ in range(2):
        if r.take("I") == 0xFFFFFFFF:
            r.value()
    assert r.take("I") == 0 and r.take("I") == 0
    arguments = [r.value() for _ in range(r.take("I"))]
    entries = []
    for _ in range(r.take("I")):
        code, pc = r.take("Q"), r.take("I")
        ids = []
        for _ in range(2):
            ids.append(r.take("i"))
            if ids[-1] == -1:
                r.value()
        for _ in range(r.take("I")):
            r.value()
        for _ in range(r.take("I")):
            r.take("i"), r.value()
        entries.append((code, pc, ids[0], ids[1]))
    return arguments, entries


def watch(link, expressions):
    payload = struct.pack("<I", len(expressions))
    for i, e in enumerate(expressions):
        payload += struct.pack("<I", i + 10) + e
    r, _ = link.request(10, payload)
    n = r.take("I")
    out = []
    for _ in range(n):
        out.append((r.take("I"), r.value()))
    return out


def main():
    runner, folder, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    log = open(os.path.join(folder, "runner.log"), "wb")
    ping = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    ping.bind(("127.0.0.1", 0))
    game = subprocess.Popen([runner, "-game", "game.win", "-noaudio", "-debuglink", str(port),
                             "-debuglinkping", "127.0.0.1", str(ping.getsockname()[1])],
                            cwd=folder, env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        run(port, ping)
        say(True, "done")
    except Exception as e:
        say(False, "tool", repr(e) + " at line %d" % e.__traceback__.tb_next.tb_lineno
            if e.__traceback__.tb_next else repr(e))
        traceback.print_exc(file=sys.stdout)
    finally:
        game.kill()
        game.wait()
        log.close()
    with open(os.path.join(folder, "runner.log"), errors="replace") as f:
        lines = f.read().splitlines()
    if any(line.startswith("FAIL") for line in lines) or "ERROR" in "".join(lines):
        print("runner log:\n" + "\n".join(lines[-40:]))


def pings(ping, seconds):
    """The datagrams that arrive within the time."""
    got = []
    deadline = time.time() + seconds
    while time.time() < deadline:
        ping.settimeout(max(deadline - time.time(), 0.01))
        try:
            got.append(ping.recv(100))
        except socket.timeout:
            pass
    return got


def run(port, ping):
    ping.settimeout(START_TIMEOUT)
    first = ping.recv(100)
    link = Link(port, START_TIMEOUT)
    say(True, "handshake")
    magic, size, length = struct.unpack_from("<III", first)
    pings(ping, 0.1)
    later = pings(ping, 1.2)
    say(magic == 0xDEADC0DE and first[size:] == b"LFS:Ping" and length == 8 and not later,
        "ping", "first %r then %d more" % (first, len(later)))

    codes, scripts, users, events, functions = game_data(link)
    tick = scripts.get("lfc_Script_scr_tick")
    step = events.get(("obj_main", 3, 0))
    say(tick is not None and step is not None and step[2] == "lfc_Object_obj_main_Step_0"
        and step[0] == codes["lfc_Object_obj_main_Step_0"] and step[1] != 0
        and ("obj_main", 0, 0) in events and len(events) == 2
        and {"string_length", "ds_list_create", "buffer_create"} <= set(functions)
        and len(set(functions)) > 100, "game data",
        "scripts %r events %r functions %d" % (scripts, events, len(functions)))

    status_record(link, 1)
    time.sleep(0.3)
    tag, samples, frames, nodes, whole = status_record(link, 1)
    _, _, again, _, _ = status_record(link, 0)
    say(tag == 99 and 0 < len(samples) <= 128 and frames > 0 and nodes and nodes[0][0] == 0
        and whole and again < frames, "status", "tag %d samples %d frames %d nodes %r again %d"
        % (tag, len(samples), frames, nodes[:3], again))

    link.send(3)
    say(wait_paused(link, 1), "pause", "the game did not pause")
    link.send(4)
    say(wait_paused(link, 0), "resume", "the game did not resume")

    link.send(9, struct.pack("<IQII", 1, tick, 1, 0))
    ok = wait_paused(link, 1)
    say(ok, "breakpoint", "the breakpoint did not stop the game")
    if not ok:
        return
    code, pc, globs = paused_state(link, users)
    names = {k for k in globs if isinstance(k, str)}
    say(code != 0 and pc == 0 and {"ticks", "lst", "arr", "buf"} <= names, "paused state",
        "code %x pc %d globals %r" % (code, pc, globs))

    arguments, entries = call_stack(link)
    say(arguments == [] and entries == [(step[1], 8, 100001, 100001)], "call stack",
        "arguments %r entries %r" % (arguments, entries))

    unable = (1, "Unable to evaluate")
    got = watch(link, [TICKS_TWICE, LENGTH, UNKNOWN, RAISES])
    want = [(10, (0, globs["ticks"][1] * 2)), (11, (0, 4.0)), (12, unable), (13, unable)]
    say(got == want, "watches", "got %r want %r" % (got, want))

    # The debug file gives scr_tick one line per statement: push, push, add / pop / exit.
    link.send(6, struct.pack("<i", 0))
    ok = wait_paused(link, 1)
    code2, pc, _ = paused_state(link, users) if ok else (0, -1, None)
    say(ok and code2 == code and pc == 8, "step into", "paused %r at %d" % (ok, pc))
    link.send(6, struct.pack("<i", 1))
    ok = wait_paused(link, 1)
    code2, pc, _ = paused_state(link, users) if ok else (0, -1, None)
    say(ok and code2 == code and pc == 16, "step over", "paused %r at %d" % (ok, pc))

    r, _ = link.request(7, struct.pack("<Iiii", 3, 100001, -5, 99999999))
    n = r.take("I")
    first = (r.take("I"), r.take("I"))
    r.take("I")  # object index
    x = r.take("f")
    say(n == 3 and first == (100001, 1), "instances", "n %d first %r x %r" % (n, first, x))

    arr = globs.get("arr", (0, 0))
    r, _ = link.request(12, struct.pack("<IQiQi", 2, arr[1], 0, 0x1234560, 0))
    n = r.take("I")
    a1, length, zero, length2 = r.take("Q"), r.take("I"), r.take("I"), r.take("I")
    items = [r.value() for _ in range(length2)]
    a2, length3 = r.take("Q"), r.take("I")
    say(arr[0] == 2 and n == 2 and length == 3 and items == [(0, 9.0)] * 3 and length3 == 0,
        "arrays", "arr %r length %d items %r bogus %d" % (arr, length, items, length3))

    r, _ = link.request(8, struct.pack("<IQQ", 2, 0, 0x1000))
    n = r.take("I")
    ok = n == 2 and r.take("Q") == 0 and r.take("I") == 0
    ok = ok and r.take("Q") == 0x1000 and r.take("I") == 0
    say(ok, "objects", "an address that is no live object was read")

    lst, mp, grd = (handle(globs[k]) for k in ("lst", "mp", "grd"))
    r, _ = link.request(13, struct.pack("<IIiiIiiIiiIiiIii", 5, 0, lst, -1, 1, mp, 0, 5, grd, -1,
                                        5, grd, 3, 0, 9999, 0))
    n = r.take("I")
    page = []
    r.take("I"), r.take("I"), r.take("I")
    size, count = r.take("I"), r.take("I")
    page.append((size, count, [r.value() for _ in range(count)]))
    r.take("I"), r.take("I"), r.take("I")
    size, count = r.take("I"), r.take("I")
    page.append((size, count, [(r.value(), r.value()) for _ in range(count)]))
    r.take("I"), r.take("I"), r.take("I")
    w, h, cols = r.take("I"), r.take("I"), r.take("I")
    for _ in range(cols * h):
        r.value()
    r.take("I"), r.take("I"), r.take("I")
    w2, h2, cols2 = r.take("I"), r.take("I"), r.take("I")
    for _ in range(cols2 * h2):
        r.value()
    r.take("I"), r.take("I"), r.take("I")
    missing = r.take("I")
    say(n == 5 and page[0] == (1, 1, [(0, 30.0)]) and page[1] == (1, 1, [((1, "k"), (0, 7.0))])
        and (w, h, cols) == (20, 20, 20) and cols2 == 1 and missing == 0xFFFFFFFF,
        "containers", "%r grid %r %r missing %x" % (page, (w, h, cols), cols2, missing))

    r, _ = link.request(17, struct.pack("<IiiiI", 0, lst, 0, 0, 1) + struct.pack("<I", 4) + b"new\0")
    stored = r.take("I")
    r, _ = link.request(17, struct.pack("<IiiiId", 3, lst, 1, 0, 0, 1.0))
    refused = r.take("I")
    r, _ = link.request(13, struct.pack("<IIiI", 1, 0, lst, 0))
    r.take("I"), r.take("I"), r.take("I"), r.take("I")
    r.take("I"), r.take("I")
    back = r.value()
    say(stored == 1 and refused == 0 and back == (1, "new"), "store",
        "stored %d refused %d read back %r" % (stored, refused, back))

    buf = handle(globs["buf"])
    r, _ = link.request(16, struct.pack("<iiIiI", 2, buf, 7, 424242, 0))
    n = r.take("I")
    bid, size, btype, align, pos, start, count = (r.take("I") for _ in range(7))
    data = r.data[r.at:r.at + count]
    r.at += count
    other, missing = r.take("I"), r.take("I")
    say(n == 2 and bid == buf and size == 3000 and start == 2048 and count == 952
        and len(data) == 952 and missing == 0xFFFFFFFF, "buffers",
        "size %d start %d count %d missing %x" % (size, start, count, missing))

    srf = handle(globs["srf"])
    r, _ = link.request(18, struct.pack("<iiIiI", 2, srf, 0, 424242, 1))
    n, index, surface, w, h, count = r.take("I"), r.take("i"), r.take("i"), r.take("I"), \
        r.take("I"), r.take("I")
    r.at += count
    missing = r.take("i")
    say(n == 2 and index >= 0 and surface == srf and (w, h, count) == (4, 2, 32)
        and missing == -1 and r.at == len(r.data), "texture pixels",
        "index %d surface %d size %dx%d bytes %d missing %d" % (index, surface, w, h, count,
                                                                missing))

    states, textures, surfaces = render_and_textures(link)
    say(len(states) == 40 and states[38] == 255 and states[39] == 0
        and any(s == srf and tex in textures for s, tex in surfaces), "gpu state",
        "states %r textures %r surfaces %r" % (states, textures, surfaces))

    r, _ = link.request(19, struct.pack("<iIiIiI", 3, 15, 7, 1, 100001, 5) + b"")
    n = r.take("I")
    sub1 = r.take("I")
    picked = r.take("i")
    sub2 = r.take("I")
    r.take("I")
    say(n == 3 and sub1 == 15 and picked == -1 and sub2 == 7, "batch",
        "n %d subs %d %d picked %d" % (n, sub1, sub2, picked))

    link.send(9, struct.pack("<IQII", 1, tick, 0, 0))
    link.send(4)
    ok = wait_paused(link, 0)
    time.sleep(0.2)
    say(ok and status(link) == 0, "clear breakpoint", "the game stopped again")

    # A condition breaks above one half or when it cannot be evaluated.
    failures = []
    for name, condition, breaks in [("0.5", number(0.5), False), ("0.6", number(0.6), True),
                                    ("raises", RAISES, True)]:
        link.send(9, struct.pack("<IQII", 1, tick, 1, len(condition)) + condition)
        stopped = wait_paused(link, 1) if breaks else (time.sleep(0.3) or status(link) == 1)
        if stopped != breaks:
            failures.append("%s %s" % (name, "broke" if stopped else "did not break"))
        link.send(9, struct.pack("<IQII", 1, tick, 0, 0))
        link.send(4)
        wait_paused(link, 0)
    say(not failures, "conditions", "; ".join(failures))

    # Each malformed frame either gets no reply and leaves the link usable, or closes it.
    cases = [
        ("count past the frame", 7, struct.pack("<I", 1000000), None, True),
        ("length past the frame", 13, struct.pack("<III", 1, 0, 0)[:8], None, True),
        ("string past the frame", 17, struct.pack("<IiiiII", 0, 0, 0, 0, 1, 999), None, True),
        ("huge batch", 19, struct.pack("<i", 0x7FFFFFFF), None, True),
        ("negative batch", 19, struct.pack("<i", -1), None, True),
        ("step kind", 6, struct.pack("<i", 9), None, True),
        ("breakpoint count", 9, struct.pack("<I", 0xFFFFFFFF), None, True),
        ("condition past the frame", 9, struct.pack("<IQII", 1, tick, 1, 64), None, True),
        ("breakpoint outside code", 9, struct.pack("<IQII", 1, 0x1000, 1, 0), None, False),
        ("breakpoint inside an operand", 9, struct.pack("<IQII", 1, tick + 2, 1, 0), None, False),
        ("unknown command", 5, b"", None, False),
        ("unknown read", 19, struct.pack("<iI", 1, 42), None, False),
    ]
    failures = []
    for name, command, payload, length, closes in cases:
        link.send(command, payload, length)
        if command == 19 and not closes:
            link.reply()
        if closes:
            if not link.closed():
                failures.append(name + " left the link open")
            link.close()
            link = Link(port)
        elif status(link) != 0:
            failures.append(name + " changed the game's state")
    say(not failures, "malformed", "; ".join(failures))

    link.send(20)
    link.close()


if __name__ == "__main__":
    main()
