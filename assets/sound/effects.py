"""The game's sound effects, each a recipe over seeded noise and oscillators; float signals that
make_sounds.py scales to -3 dBFS."""
import numpy as np

from synth import (RATE, at, bandpass, cycles, decay, edges, frames, glide, highpass, lowpass,
                   noise, periodic_band, rotate_to_zero_crossing, saw, shape, sine, swept_bandpass,
                   times)


def boat(rng):
    splash = bandpass(noise(rng, 0.4), 300, 2000) * decay(0.4, 0.09)
    blip = sine(cycles(150, frames(0.06))) * decay(0.06, 0.02)
    return edges(at(splash * 4, 0, blip * 0.8))


def drill_start(rng):
    freq = np.linspace(80, 220, frames(0.6))
    motor = lowpass(saw(cycles(freq), freq, 8000), 1500)
    return edges(shape(motor, [(0, 0), (0.2, 1), (0.6, 1)]), attack=0)


def cook(rng):
    # Sparse clicks, the loudest first just after the start ramp, at 0.6 of the clink's level.
    clicks = np.zeros(frames(0.5))
    starts = np.concatenate(([frames(0.001)], rng.integers(0, frames(0.49), 40)))
    levels = np.concatenate(([1.0], rng.uniform(0.1, 0.3, 40)))
    for start, level in zip(starts, levels):
        click = rng.uniform(-1, 1, frames(0.003)) * decay(0.003, 0.0006)
        at(clicks, start / RATE, level / np.max(np.abs(click)) * click)
    crackle = highpass(clicks, 3000)
    crackle *= 0.6 / np.max(np.abs(crackle))
    clink_t = 0.1
    clink = (sine(cycles(2000, frames(clink_t))) + 0.3 * sine(cycles(5400, frames(clink_t)))) \
        * decay(clink_t, 0.03)
    out = np.zeros(frames(0.6))
    at(out, 0, crackle)
    at(out, 0.5, clink)
    return edges(out)


def drill_loop(rng):
    # 1.5 s holds 165 periods of the saw and 30 of the modulation; the noise is made periodic.
    n = frames(1.5)
    t = np.arange(n) / RATE
    motor = saw(cycles(110, n), 110, 10000)
    grit = periodic_band(rng, n, 1000, 3000)
    grit *= np.std(motor) / np.std(grit)
    tremolo = 0.65 + 0.35 * np.cos(2 * np.pi * 20 * t)
    return rotate_to_zero_crossing((motor + 0.7 * grit) * tremolo)


def drill_stop(rng):
    sweep_t = 0.5
    freq = glide(220, 60, sweep_t)
    motor = edges(saw(cycles(freq), freq, 8000) * np.linspace(1, 0.6, len(freq)),
                  release=0.005)
    thump = sine(cycles(60, frames(0.1))) * decay(0.1, 0.04)
    out = np.zeros(frames(0.6))
    at(out, 0, motor)
    at(out, sweep_t, thump * 1.4)
    return edges(out)


def step_cave(rng):
    return edges(bandpass(noise(rng, 0.12), 1500, 4000) * decay(0.12, 0.03))


def step_grass(rng):
    return edges(lowpass(noise(rng, 0.15), 1200) * decay(0.15, 0.06))


def hit_soft(rng):
    thump = sine(cycles(120, frames(0.2))) * decay(0.2, 0.08)
    thud = lowpass(noise(rng, 0.2), 600) * decay(0.2, 0.05)
    return edges(thump + 1.5 * thud)


def pickup(rng):
    freq = glide(600, 1200, 0.12)
    return edges(sine(cycles(freq)) * decay(0.12, 0.06))


def hit_stone(rng):
    crack = bandpass(noise(rng, 0.25), 2000, 5000) * decay(0.25, 0.04)
    body = sine(cycles(180, frames(0.25))) * decay(0.25, 0.12)
    return edges(2.5 * crack + body)


def roll(rng):
    n = frames(0.3)
    centre = 400 * (1500 / 400) ** np.sin(np.pi * np.arange(n) / n)
    whoosh = swept_bandpass(noise(rng, 0.3), centre)
    return edges(whoosh * np.sin(np.pi * (np.arange(n) + 0.5) / n), attack=0)


def swing(rng):
    t = times(0.25)
    centre = glide(800, 3000, 0.25)
    swish = swept_bandpass(noise(rng, 0.25), centre)
    return edges(swish * np.exp(-t / 0.08), release=0.02)


def hit_wood(rng):
    knock = (sine(cycles(350, frames(0.2))) + 0.6 * sine(cycles(700, frames(0.2)))) \
        * decay(0.2, 0.04)
    click = highpass(noise(rng, 0.005), 2000) * decay(0.005, 0.002)
    return edges(at(knock, 0, click * 1.5))


def click(rng):
    return edges(sine(cycles(1800, frames(0.05))) * decay(0.05, 0.015))


def place_wood(rng):
    thunk = sine(cycles(160, frames(0.25))) * decay(0.25, 0.1)
    thud = lowpass(noise(rng, 0.25), 800) * decay(0.25, 0.04)
    return edges(thunk + 1.5 * thud)


# Sound index: (name, recipe). Each recipe gets its own seeded generator.
EFFECTS = {
    1: ('snd_boat', boat),
    2: ('snd_drill_start', drill_start),
    3: ('snd_cook', cook),
    4: ('snd_drill_loop', drill_loop),
    5: ('snd_drill_stop', drill_stop),
    6: ('snd_step_cave', step_cave),
    7: ('snd_step_grass', step_grass),
    8: ('snd_hit_soft', hit_soft),
    9: ('snd_pickup', pickup),
    10: ('snd_hit_stone', hit_stone),
    11: ('snd_roll', roll),
    12: ('snd_swing', swing),
    13: ('snd_hit_wood', hit_wood),
    14: ('snd_click', click),
    15: ('snd_place_wood', place_wood),
}
