# Reference side of the JSON tests: Python's json module.
#   dump            prints json.dumps of each value of VALUES in several styles, one per line
#                   as "<index> <text in hexadecimal>".
#   check I T ...   for each pair, "ok" when json.loads(T) equals VALUES[I] (I an index) or the
#                   Python value of the literal I, else "bad I T".
import json
import sys

VALUES = [
    0, -1, 5, 2147483647, -2147483647, 3000000000, 2 ** 40, -(2 ** 40),
    0.1, -0.0, 1e300, 1.5e-300, 123456.789, -2.5,
    "", "plain", "quote\" back\\ slash/ tab\t newline\n ctrl\x01\x1f",
    "\u00e9\u20ac\U0001F600",
    True, False, None,
    [], {}, [1, [2, [3, []]]],
    {"a": {"b": [True, False, None]}},
    {"k": "v", "n": 1.25, "list": [1, "x", None], "e": {}},
    {"\u00e9": "\u20ac", "sl/ash": "a/b"},
    [{"x": 1}, {"x": 2, "y": [0.5]}],
]


def dump():
    styles = [
        {},
        {"ensure_ascii": False},
        {"indent": 2},
        {"separators": (",", ":")},
        {"sort_keys": True, "indent": "\t"},
    ]
    for index, value in enumerate(VALUES):
        for style in styles:
            text = json.dumps(value, **style)
            print(index, text.encode("utf-8").hex())


def check(pairs):
    for i in range(0, len(pairs), 2):
        key, text = pairs[i], pairs[i + 1]
        expected = VALUES[int(key)] if key.isdigit() else eval(key)
        try:
            ok = json.loads(text) == expected
        except ValueError:
            ok = False
        print("ok" if ok else "bad %s %s" % (key, text))


if sys.argv[1] == "dump":
    dump()
else:
    check(sys.argv[2:])
