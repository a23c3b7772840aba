"""A debugging tool that stays connected while the game waits in a modal dialog, standard
library, Xvfb and xdotool only.

Usage: dialog_tool.py RUNNER FOLDER PORT. Starts an X server of its own and the runner on
FOLDER/game.win with the link on PORT, has the game open get_string's dialog (it stores 1 into
the game's list 0, which the game watches), reads the game's status while the dialog is open,
answers it with Return and checks the game goes on with the answer. Prints one "PASS name" or
"FAIL name: why" line per fact."""
import os
import struct
import subprocess
import sys
import time
import traceback

from debug_tool import Link, Reader, START_TIMEOUT, TIMEOUT, say

PROMPT = "Served while open"


def x_server():
    """An Xvfb server on a display it picks itself; the process and the display name."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        c = os.read(read, 1)
        if not c:
            break
        number += c
    os.close(read)
    return server, ":" + number.decode().strip()


def xdotool(display, *args):
    done = subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=TIMEOUT)
    return done.stdout.split()


def dialog_window(display):
    """The dialog: a visible window of the runner whose title starts with the prompt, or None.
    (Windows are found by class: xdotool does not match the UTF-8 titles by name.)"""
    for window in xdotool(display, "search", "--onlyvisible", "--class", "bytecode_runner"):
        if " ".join(xdotool(display, "getwindowname", window)).startswith(PROMPT):
            return window
    return None


def status(link):
    """The console output the game printed since the last status read."""
    r, _ = link.request(1, struct.pack("<Ii", 5, 0))
    r.take("I"), r.take("I")
    for _ in range(r.take("I")):
        r.take("f")
    r.take("i"), r.take("I"), r.take("Q")
    for _ in range(r.take("H")):
        r.take("H")
        r.at += r.take("I")
    return r.string()


def run(display, port):
    link = Link(port, START_TIMEOUT)
    say(True, "handshake")
    r, _ = link.request(17, struct.pack("<IiiiId", 0, 0, 0, 0, 0, 1.0))
    say(r.take("I") == 1, "store", "the game's list took no value")

    output = ""
    window = None
    deadline = time.time() + START_TIMEOUT
    while window is None and time.time() < deadline:
        output += status(link)
        window = dialog_window(display)
        time.sleep(0.05)
    say(window is not None, "dialog open", "no dialog window")
    if window is None:
        return

    # The main thread waits in the dialog; the tool is answered all the same.
    for _ in range(5):
        output += status(link)
        time.sleep(0.1)
    say(dialog_window(display) == window, "answered while open", "the dialog closed early")

    for _ in range(50):
        xdotool(display, "windowfocus", "--sync", window)
        xdotool(display, "key", "--window", window, "Return")
        time.sleep(0.1)
        if dialog_window(display) is None:
            break
    say(dialog_window(display) is None, "dialog closed", "the dialog is still open")

    deadline = time.time() + TIMEOUT
    while "answered" not in output and time.time() < deadline:
        output += status(link)
        time.sleep(0.05)
    say("answered" in output, "answer", "output %r" % output[-300:])
    link.send(20)
    link.close()


def main():
    runner, folder, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    server, display = x_server()
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    log = open(os.path.join(folder, "runner.log"), "wb")
    game = subprocess.Popen([runner, "-game", "game.win", "-noaudio", "-debuglink", str(port)],
                            cwd=folder, env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        run(display, port)
        say(True, "done")
    except Exception as e:
        say(False, "tool", repr(e))
        traceback.print_exc(file=sys.stdout)
    finally:
        game.kill()
        game.wait()
        server.terminate()
        server.wait()
        log.close()
    with open(os.path.join(folder, "runner.log"), errors="replace") as f:
        print("runner log:\n" + "\n".join(f.read().splitlines()[-30:]))


if __name__ == "__main__":
    main()
