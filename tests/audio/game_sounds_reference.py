# Reads every WAV file in the folder given with Python's wave module and prints one line per
# file: name, channels, sample width, rate, frames, then (as 16-bit sample values) the peak,
# the first and last samples, the largest step between neighbours and the peak of the first 5 ms.
import os
import sys
import wave

import numpy as np

folder = sys.argv[1]
for file in sorted(os.listdir(folder)):
    if not file.endswith(".wav"):
        continue
    with wave.open(os.path.join(folder, file), "rb") as w:
        channels, width, rate, count = (w.getnchannels(), w.getsampwidth(), w.getframerate(),
                                        w.getnframes())
        data = w.readframes(count)
    if width != 2:
        print(file[:-4], channels, width, rate, count, 0, 0, 0, 0, 0)
        continue
    x = np.frombuffer(data, "<i2").astype(np.int64)[::channels]
    print(file[:-4], channels, width, rate, count, np.max(np.abs(x)), x[0], x[-1],
          np.max(np.abs(np.diff(x))), np.max(np.abs(x[:rate // 200])))
