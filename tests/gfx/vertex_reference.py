# Byte layouts of vertex buffers for the vertex tests, packed with Python's struct: each
# argument is one vertex "x,y,colour,alpha,u,v" of a position-colour-texcoord format, and the
# packed bytes are printed in hex.
import struct
import sys

out = b""
for vertex in sys.argv[1:]:
    x, y, colour, alpha, u, v = vertex.split(",")
    a = min(255, max(0, int(float(alpha) * 255)))
    word = (int(colour) & 0xFFFFFF) | (a << 24)
    out += struct.pack("<ffIff", float(x), float(y), word, float(u), float(v))
print(out.hex())
