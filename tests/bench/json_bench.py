# Python's json module on the shape json_bench builds: {"rows": [10,000 records]}. Prints the
# text size and the best of 5 runs of dumps and loads, in milliseconds.
import json
import time

rows = [{"id": float(i), "name": "item_%d" % i, "x": i * 0.5, "tags": ["alpha", "beta", "gamma"],
         "pos": {"x": float(i), "y": float(-i)}, "flag": i % 2 == 0} for i in range(10000)]
document = {"rows": rows}
text = json.dumps(document, separators=(",", ":"))


def best(f):
    times = []
    for _ in range(5):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times) * 1000


print("document text: %d bytes" % len(text))
print("python json.dumps: %.1f ms" % best(lambda: json.dumps(document, separators=(",", ":"))))
print("python json.loads: %.1f ms" % best(lambda: json.loads(text)))
