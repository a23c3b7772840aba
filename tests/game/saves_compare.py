"""Compares two saves of one game, made one right after the other with a load between them.

Arguments: first world file, second world file, first player file, second player file.
The tiles, the world objects on them, the items on the ground and the seed must be the same;
a tile's "chunk" names the chunk instance, which a load makes anew, so it is left out. The
creatures are compared by kind over the whole world, since those in view walk between the two
saves; the clock and the player's place may move by the frames between them. Prints "same" or
the first difference, one per line."""
import json
import sys
from collections import Counter


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def tiles(record):
    return [[{k: v for k, v in tile.items() if k != "chunk"} for tile in column]
            for column in record["tile_data"]]


def items(record):
    return sorted(json.dumps(item, sort_keys=True) for item in record.get("dropped_items", []))


def compare_worlds(first, second, problems):
    if first["seed"] != second["seed"]:
        problems.append("seed differs")
    if abs(first["time"] - second["time"]) > 0.05:
        problems.append("time differs: %s %s" % (first["time"], second["time"]))
    kinds = [Counter(), Counter()]
    a_chunks, b_chunks = first["chunks"], second["chunks"]
    if [len(c) for c in a_chunks] != [len(c) for c in b_chunks]:
        problems.append("grid differs")
        return
    defined = 0
    for i, (a_column, b_column) in enumerate(zip(a_chunks, b_chunks)):
        for j, (a, b) in enumerate(zip(a_column, b_column)):
            if a["defined"] != b["defined"]:
                problems.append("cell %d %d: defined differs" % (i, j))
                continue
            if not a["defined"]:
                continue
            defined += 1
            if (a["chunk_x"], a["chunk_y"]) != (b["chunk_x"], b["chunk_y"]):
                problems.append("cell %d %d: place differs" % (i, j))
            if tiles(a) != tiles(b):
                problems.append("cell %d %d: tiles differ" % (i, j))
            if items(a) != items(b):
                problems.append("cell %d %d: items differ: %s %s" % (i, j, items(a), items(b)))
            for n, record in enumerate((a, b)):
                kinds[n].update(e["entity_object"] for e in record["culled_entities"])
    if kinds[0] != kinds[1]:
        problems.append("creatures differ: %s %s" % (dict(kinds[0]), dict(kinds[1])))
    print("chunks %d" % defined)
    print("creatures %d" % sum(kinds[0].values()))
    print("items %d" % sum(len(r.get("dropped_items", [])) for c in a_chunks for r in c))


def compare_players(first, second, problems):
    for key in ("rm", "inventory", "visited_worlds", "in_boat"):
        if first.get(key) != second.get(key):
            problems.append("player %s differs" % key)
    for key, tolerance in (("x", 2), ("y", 2), ("life", 1), ("food", 1)):
        if abs(first[key] - second[key]) > tolerance:
            problems.append("player %s differs: %s %s" % (key, first[key], second[key]))


def main():
    problems = []
    compare_worlds(load(sys.argv[1]), load(sys.argv[2]), problems)
    compare_players(load(sys.argv[3]), load(sys.argv[4]), problems)
    print("\n".join(problems) if problems else "same")


main()
