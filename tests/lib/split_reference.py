# Reference splits for string_split: Python's str.split(sep, maxsplit) on texts made of a few
# letters, accented letters and delimiters, with empty pieces dropped when asked.
import random

def hexs(s):
    return s.encode("utf-8").hex() or "-"

rng = random.Random(1213)
alphabet = ["a", "b", ",", ";", "é", "€", " ", ",,", "😀"]
delimiters = [",", ";", ",;", "é", " ", "😀", "a,"]
for _ in range(300):
    text = "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 14)))
    delimiter = rng.choice(delimiters)
    remove = rng.random() < 0.5
    most = rng.choice([-1, 1, 2, 3, 100])
    pieces = text.split(delimiter, most) if most > 0 else text.split(delimiter)
    if remove:
        pieces = [p for p in pieces if p]
    print(hexs(text), hexs(delimiter), int(remove), most if most > 0 else 2147483647,
          len(pieces), *[hexs(p) for p in pieces])
