"""Building blocks of the game's sounds: time axes, oscillators, noise, filters, envelopes and
the conversion to 16-bit samples. Signals are float64 numpy arrays at RATE."""
import numpy as np
from scipy import signal

RATE = 44100
# -3 dBFS of the 16-bit range.
PEAK = 10 ** (-3 / 20) * 32767


def frames(seconds):
    return int(round(seconds * RATE))


def times(seconds):
    """The time of each sample of a sound of that length, in seconds."""
    return np.arange(frames(seconds)) / RATE


def glide(start, end, seconds):
    """A frequency moving exponentially from start to end over the length."""
    return start * (end / start) ** (times(seconds) / seconds)


def cycles(freq, n=None):
    """The phase in cycles of an oscillator at the frequency (a scalar needs n), from 0."""
    if np.isscalar(freq):
        return freq * np.arange(n) / RATE
    return np.concatenate(([0.0], np.cumsum(freq[:-1]))) / RATE


def sine(phase):
    return np.sin(2 * np.pi * phase)


def triangle(phase):
    """Rises from 0 at phase 0 to 1 at a quarter cycle."""
    return 2 * np.abs(2 * np.mod(phase - 0.25, 1.0) - 1) - 1


def saw(phase, freq, top):
    """A rising saw, 0 at phase 0, built from its harmonics below top (Hz); harmonics fade out
    over the last tenth below top, so a gliding saw gains and loses them without clicks."""
    freq = np.broadcast_to(freq, phase.shape)
    out = np.zeros_like(phase)
    for k in range(1, int(top / freq.min()) + 1):
        gain = np.clip((top - k * freq) / (0.1 * top), 0.0, 1.0)
        out += gain * np.sin(2 * np.pi * k * phase) / k
    return -2 / np.pi * out


def noise(rng, seconds):
    return rng.uniform(-1.0, 1.0, frames(seconds))


def decay(seconds, tau):
    """Exponential decay from 1 with time constant tau."""
    return np.exp(-times(seconds) / tau)


def _filter(x, order, edges, kind):
    sos = signal.butter(order, edges, kind, fs=RATE, output='sos')
    return signal.sosfilt(sos, x)


def lowpass(x, cutoff, order=2):
    return _filter(x, order, cutoff, 'lowpass')


def highpass(x, cutoff, order=2):
    return _filter(x, order, cutoff, 'highpass')


def bandpass(x, low, high, order=2):
    return _filter(x, order, [low, high], 'bandpass')


def swept_bandpass(x, centre):
    """An octave-wide band-pass whose centre follows the array: a bank of fixed bands a third of
    an octave apart, blended sample by sample by the centre's place between them."""
    lo, hi = np.log2(centre.min()), np.log2(centre.max())
    count = max(2, int(np.ceil((hi - lo) * 3)) + 1)
    grid = np.linspace(lo, hi, count)
    place = np.interp(np.log2(centre), grid, np.arange(count))
    out = np.zeros_like(x)
    for i, g in enumerate(grid):
        weight = np.clip(1 - np.abs(place - i), 0.0, 1.0)
        f = 2 ** g
        out += weight * bandpass(x, f / np.sqrt(2), min(f * np.sqrt(2), RATE * 0.45))
    return out


def periodic_band(rng, n, low, high):
    """White noise of n samples kept to the band, periodic over n samples so it loops."""
    spectrum = np.fft.rfft(rng.standard_normal(n))
    freqs = np.fft.rfftfreq(n, 1 / RATE)
    spectrum[(freqs < low) | (freqs > high)] = 0
    return np.fft.irfft(spectrum, n)


def ramp(n, rising=True):
    """A raised-cosine ramp of n samples."""
    r = 0.5 - 0.5 * np.cos(np.pi * (np.arange(n) + 1) / (n + 1))
    return r if rising else r[::-1]


def edges(x, attack=0.001, release=0.01):
    """Starts the sound from silence over the attack and fades it out over the release."""
    x = x.copy()
    a, r = frames(attack), frames(release)
    x[:a] *= ramp(a)
    x[-r:] *= ramp(r, rising=False)
    return x


def shape(x, points):
    """Multiplies by a piecewise-linear envelope through (time s, level) points."""
    t, level = zip(*points)
    return x * np.interp(np.arange(len(x)) / RATE, t, level)


def at(x, seconds, part):
    """Adds part to x from the time on (cut at x's end)."""
    start = frames(seconds)
    end = min(len(x), start + len(part))
    x[start:end] += part[:end - start]
    return x


def add_circular(buffer, start, part):
    """Adds part into a looping buffer from sample start, wrapping round its end."""
    n = len(buffer)
    start %= n
    head = min(len(part), n - start)
    buffer[start:start + head] += part[:head]
    rest = part[head:]
    while len(rest):
        take = min(len(rest), n)
        buffer[:take] += rest[:take]
        rest = rest[take:]


def rotate_to_zero_crossing(x, within=None):
    """Rotates a periodic signal to start at a rising zero crossing, so that its first and last
    samples are the two samples around it. Picks the quietest crossing among the first within
    samples (all of them by default)."""
    rising = np.nonzero((np.roll(x, 1) < 0) & (x >= 0))[0]
    if within is not None:
        rising = rising[rising < within]
    if len(rising) == 0:
        raise ValueError('no rising zero crossing to start the loop at')
    k = rising[np.argmin(np.abs(x[rising]) + np.abs(x[rising - 1]))]
    return np.roll(x, -k)


def to_pcm(x):
    """16-bit samples with the loudest at -3 dBFS."""
    top = np.max(np.abs(x))
    if top == 0:
        raise ValueError('silent sound')
    return np.round(x * (PEAK / top)).astype('<i2')
