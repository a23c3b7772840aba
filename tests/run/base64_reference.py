# Base64 of each file named on the command line, one line each (the standard alphabet).
import base64
import sys

for path in sys.argv[1:]:
    with open(path, "rb") as f:
        print(base64.b64encode(f.read()).decode("ascii"))
