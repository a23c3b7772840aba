#!/usr/bin/env python3
"""INI reference through Python's configparser, on the forms both sides agree on.

read <path>:  reads the file and prints its contents.
write <path>: writes random sections and keys with configparser and prints them.
Contents are printed one line per section ("S <name hex>") followed by one line per key in
file order ("K <key hex> <value hex>"), texts as UTF-8 hex ("-" for the empty text)."""
import configparser
import random
import sys


def parser():
    p = configparser.RawConfigParser(strict=True, interpolation=None, delimiters=("=",),
                                     comment_prefixes=(), inline_comment_prefixes=None,
                                     default_section="\x00")
    p.optionxform = str
    return p


def hexof(text):
    return text.encode("utf-8").hex() or "-"


def dump(p):
    for section in p.sections():
        print("S", hexof(section))
        for key, value in p.items(section):
            print("K", hexof(key), hexof(value))


def word(rng, alphabet, low, high):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(low, high)))


def main():
    mode, path = sys.argv[1], sys.argv[2]
    p = parser()
    if mode == "read":
        with open(path, encoding="utf-8", newline="") as f:
            p.read_file(f)
        dump(p)
        return
    rng = random.Random(131)
    # No blanks at either end, none of = # ; [ ] " ' and no line ends: the forms both readers
    # take alike.
    inner = "abcXYZ019_-.,:!?()/\\ \télü€"
    edge = "abcXYZ019_-.,:!?()/\\élü€"
    for s in range(12):
        section = "s%d " % s + word(rng, edge, 1, 10)
        p.add_section(section)
        for k in range(rng.randint(0, 8)):
            key = "k%d" % k + word(rng, inner, 0, 6) + word(rng, edge, 1, 1)
            value = word(rng, edge, 1, 1) + word(rng, inner, 0, 20) + word(rng, edge, 1, 1)
            p.set(section, key, value)
    with open(path, "w", encoding="utf-8") as f:
        p.write(f)
    dump(p)


main()
