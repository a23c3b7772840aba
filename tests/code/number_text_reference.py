#!/usr/bin/env python3
"""Prints doubles with their expected script text, one "<hex bits> <digits> <text>" a line.
Digits 0 takes the digits of repr() (shortest round trip); digits n > 0 those of '%.{n-1}e'
(correctly rounded, ties to even). Both are laid out by the number text rules."""
import math
import random
import struct
import sys


def bits_of(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def decimal_digits(text):
    """Digits without leading or trailing zeros and the point k: value = 0.d1...dm x 10^k."""
    mantissa, _, exponent = text.partition("e")
    whole, _, fraction = mantissa.partition(".")
    raw = whole + fraction
    lead = len(raw) - len(raw.lstrip("0"))
    return raw.strip("0"), len(whole) - lead + int(exponent or 0)


def layout(x, text):
    digits, k = decimal_digits(text)
    m = len(digits)
    sign = "-" if x < 0 else ""
    if k < -5 or k > m + 20:
        tail = "." + digits[1:] if m > 1 else ""
        return "%s%s%se%s%d" % (sign, digits[0], tail, "+" if k - 1 >= 0 else "-", abs(k - 1))
    if k > 0:
        if m > k:
            return sign + digits[:k] + "." + digits[k:]
        return sign + digits + "0" * (k - m)
    return sign + "0." + "0" * -k + digits


def cases():
    rng = random.Random(2105)
    values = [0.1, 1 / 3, 2.0 ** 53, 1e21, 1e20, 123456789012345680000.0, 0.000001, 1e-7,
              1.5e-10, 1e23, 5e-324, 2.2250738585072014e-308, 2.225073858507201e-308,
              1.7976931348623157e308, 9007199254740993.0, 0.3, 2 / 3, 100.0, 123.456,
              1.2345e21, 1.2345e25, 12345678901234567e5, 0.00001234, 0.000001234, 4.35,
              0.1 + 0.2, 1e16, 1e17, 5e-5, 5e-6, 5e-7]
    values += [10.0 ** e for e in range(-323, 309)]
    values += [float("1e%d" % e) for e in range(-323, 309)]
    values += [2.0 ** e for e in range(-1074, 1024)]
    values += [from_bits(b) for b in (1, 2, 3, 0xFFFFF, 0x000FFFFFFFFFFFFF, 0x0010000000000000,
                                      0x0010000000000001, 0x7FEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFE)]
    values += [from_bits(rng.randrange(1, 0x0010000000000000)) for _ in range(500)]
    values += [float(2 ** 53 + i) for i in range(-4, 5)] + [float(2 ** 63), float(2 ** 64)]
    # Halfway cases: exactly representable x.5, x.25, x.125 at many scales.
    values += [(i + 0.5) * 10.0 ** s for i in range(0, 40) for s in (-3, -1, 0)]
    values += [i / 8 for i in range(1, 64)]
    values += [float("%.*f" % (rng.randrange(0, 17), rng.uniform(1, 10)) +
                     "e%d" % rng.randrange(-320, 308)) for _ in range(3000)]
    while len(values) < 30000:
        b = rng.getrandbits(63)
        x = from_bits(b)
        if x != 0 and math.isfinite(x):
            values.append(x)
    values = [v for v in values if v != 0 and math.isfinite(v)]
    values += [-v for v in values[::7]]

    for x in values:
        yield x, 0, layout(x, repr(abs(x)))
    digit_counts = (1, 2, 3, 4, 5, 7, 10, 15, 16, 17, 18, 21, 25, 40, 100)
    for i, x in enumerate(values[::5]):
        for n in digit_counts:
            yield x, n, layout(x, "%.*e" % (n - 1, abs(x)))
        if i % 200 == 0:
            for n in (500, 767, 768, 800):
                yield x, n, layout(x, "%.*e" % (n - 1, abs(x)))


def main():
    if sys.float_repr_style != "short":
        sys.exit("repr(float) is not the shortest round trip on this Python")
    out = sys.stdout
    for x, n, text in cases():
        out.write("%016x %d %s\n" % (bits_of(x), n, text))


if __name__ == "__main__":
    main()
