"""Draws every sprite sheet of the game into a folder: OUTDIR/<sprite name>.png, a horizontal
strip of equal frames. Usage: make_art.py OUTDIR"""
import importlib
import os
import sys

sys.dont_write_bytecode = True

MODULES = ['ground', 'creatures', 'effects', 'world_objects', 'interface']


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_art.py OUTDIR')
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    for name in MODULES:
        module = importlib.import_module(name)
        for sprite, make in module.SPRITES.items():
            path = os.path.join(out, sprite + '.png')
            tmp = path + '.tmp'
            make().save(tmp, 'PNG')
            os.replace(tmp, path)


if __name__ == '__main__':
    main()
