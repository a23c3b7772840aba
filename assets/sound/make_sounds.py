"""Synthesises every sound of the game into a folder: OUTDIR/snd_<name>.wav for the effects
(16-bit mono 44.1 kHz PCM) and OUTDIR/snd_music.ogg (Ogg Vorbis, encoded by oggenc).
Usage: make_sounds.py OUTDIR"""
import os
import shutil
import subprocess
import sys
import wave

import numpy as np

# The build runs this from the source tree: keep it free of bytecode caches.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import effects  # noqa: E402
import music  # noqa: E402
from synth import RATE, to_pcm  # noqa: E402

MUSIC_NAME = 'snd_music'
MUSIC_QUALITY = '3'


def write_wav(path, samples):
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.astype('<i2').tobytes())


def replace_from_temporary(path, write):
    """Writes through path + '.tmp' and renames, so a failed run leaves no partial file."""
    tmp = path + '.tmp'
    try:
        write(tmp)
        os.replace(tmp, path)
    finally:
        if os.path.exists(tmp):
            os.remove(tmp)


def encode_music(oggenc, out):
    wav = os.path.join(out, MUSIC_NAME + '.source.wav')
    try:
        write_wav(wav, np.tile(to_pcm(music.cycle()), music.CYCLES))

        def encode(tmp):
            # A fixed stream serial keeps the file identical from build to build.
            done = subprocess.run(
                [oggenc, '-Q', '-q', MUSIC_QUALITY, '--serial', '1', '-o', tmp, wav],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if done.returncode != 0:
                raise RuntimeError('oggenc failed (exit %d): %s'
                                   % (done.returncode, done.stdout.strip()))

        replace_from_temporary(os.path.join(out, MUSIC_NAME + '.ogg'), encode)
    finally:
        if os.path.exists(wav):
            os.remove(wav)


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_sounds.py OUTDIR')
    out = sys.argv[1]
    oggenc = shutil.which('oggenc')
    if oggenc is None:
        sys.exit('make_sounds.py: oggenc not found (Debian package vorbis-tools); '
                 'it encodes the music')
    try:
        os.makedirs(out, exist_ok=True)
        for index, (name, recipe) in effects.EFFECTS.items():
            samples = to_pcm(recipe(np.random.default_rng(index)))
            replace_from_temporary(os.path.join(out, name + '.wav'),
                                   lambda tmp: write_wav(tmp, samples))
        encode_music(oggenc, out)
    except Exception as e:
        sys.exit('make_sounds.py: %s' % e)


if __name__ == '__main__':
    main()
