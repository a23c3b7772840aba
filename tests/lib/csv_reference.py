# Reference reads for load_csv: random CSV texts read back with Python's csv module, empty rows
# dropped. Rows are never wider than the first; cells are plain or wholly quoted (quotes,
# commas and line ends inside), lines end in "\n", "\r\n", "\r" or "\n\r", with blank lines
# between. Each line: the text, the row count, then per row its cell count and cells (hex).
import csv
import io
import random

def hexs(s):
    return s.encode("utf-8").hex() or "-"

rng = random.Random(4711)

def plain():
    return "".join(rng.choice(["a", "b", " ", "7", "é"]) for _ in range(rng.randint(0, 4)))

def quoted():
    inner = "".join(rng.choice(["x", ",", '"', "\n", "\r\n", " ", "€"])
                    for _ in range(rng.randint(0, 5)))
    return '"' + inner.replace('"', '""') + '"'

def row(width):
    cells = [quoted() if rng.random() < 0.4 else plain() for _ in range(width)]
    # A lone empty plain cell would be an empty line.
    if cells == [""]:
        cells = ['""']
    return ",".join(cells)

for _ in range(200):
    width = rng.randint(1, 4)
    lines = [row(width)] + [row(rng.randint(1, width)) for _ in range(rng.randint(0, 4))]
    text = ""
    for k, line in enumerate(lines):
        text += line
        if k + 1 < len(lines) or rng.random() < 0.5:
            text += rng.choice(["\n", "\r\n", "\r", "\n\r"]) * rng.choice([1, 1, 2])
    rows = [r for r in csv.reader(io.StringIO(text, newline="")) if r]
    fields = [hexs(text), str(len(rows))]
    for r in rows:
        fields += [str(len(r))] + [hexs(c) for c in r]
    print(*fields)
