# Reference data for the UTF-8 and case tests: Python's UTF-8 encoding of code points and its
# one-to-one case mappings of the basic plane.
import sys

def hexs(s):
    return s.encode("utf-8", "surrogatepass").hex() or "-"

if sys.argv[1] == "encode":
    for c in [0x01, 0x41, 0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x20AC, 0xFFFD, 0xFFFF, 0x10000,
              0x1F600, 0x10FFFF]:
        print(c, hexs(chr(c)))
elif sys.argv[1] == "case":
    # Every code point of the basic plane whose mappings are single characters.
    text = "".join(chr(c) for c in range(1, 0x10000)
                   if not 0xD800 <= c <= 0xDFFF and len(chr(c).lower()) == 1
                   and len(chr(c).upper()) == 1)
    print(hexs(text))
    print(hexs(text.lower()))
    print(hexs(text.upper()))
