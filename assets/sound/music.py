"""The overworld music: one 16-s cycle of C-Am-F-G (4 s each), a soft pad under a sine
arpeggio an octave up at 60 bpm, built as a loop and repeated to full length."""
import numpy as np

from synth import (RATE, add_circular, cycles, frames, ramp, rotate_to_zero_crossing, saw, sine,
                   triangle)

CHORD_SECONDS = 4.0
# Pad voicings as MIDI notes, moving by the smallest steps.
CHORDS = [(48, 52, 55), (48, 52, 57), (48, 53, 57), (47, 50, 55)]
CYCLE_SECONDS = CHORD_SECONDS * len(CHORDS)
CYCLES = 39
# Chord tones the arpeggio plays on the four beats of a chord.
PATTERN = (0, 1, 2, 1)
DETUNE = 2 ** (4 / 1200)
CROSSFADE = 1.0


def hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def pad_voice(freq, n):
    """Two triangles a few cents apart over a saw with only its low harmonics."""
    return (triangle(cycles(freq * DETUNE, n)) + triangle(cycles(freq / DETUNE, n))
            + 0.5 * saw(cycles(freq, n), freq, 700))


def chord(notes):
    """A chord held over its 4 s, fading in and out across the neighbouring chords' edges."""
    n = frames(CHORD_SECONDS + CROSSFADE)
    fade = frames(CROSSFADE)
    envelope = np.ones(n)
    envelope[:fade] = np.sin(np.pi / 2 * ramp(fade))
    envelope[-fade:] = np.sin(np.pi / 2 * ramp(fade, rising=False))
    return sum(pad_voice(hz(note), n) for note in notes) * envelope


def pluck(freq):
    """One arpeggio note: soft attack, slow decay, gone before the next beat but one."""
    n = frames(1.6)
    t = np.arange(n) / RATE
    envelope = np.exp(-t / 0.45)
    envelope[:frames(0.02)] *= ramp(frames(0.02))
    envelope[-frames(0.3):] *= ramp(frames(0.3), rising=False)
    return sine(cycles(freq, n)) * envelope


def cycle():
    """One 16-s cycle, periodic, starting at a zero crossing near the first chord's start."""
    out = np.zeros(frames(CYCLE_SECONDS))
    for i, notes in enumerate(CHORDS):
        start = i * CHORD_SECONDS
        add_circular(out, frames(start - CROSSFADE / 2), chord(notes))
        for beat, tone in enumerate(PATTERN):
            add_circular(out, frames(start + beat), 1.2 * pluck(hz(notes[tone] + 12)))
    return rotate_to_zero_crossing(out, within=frames(0.02))

