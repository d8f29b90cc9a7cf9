#!/usr/bin/python3
"""Finds the game's cues in a recording of a sink's monitor by normalised cross-correlation.

    find_cues.py RECORDING RATE WAVE...

RECORDING is raw signed 16-bit little-endian mono at RATE Hz. Each WAVE is a 16-bit PCM cue at the same rate.
Prints one line per cue found, in the order they sound: SECONDS NAME CORRELATION, where the correlation of the
cue's samples with the recording's there is at least THRESHOLD (a cue played at another level still counts;
another cue, silence or noise does not).
"""
import os
import sys
import wave

import numpy

THRESHOLD = 0.9


def read_wave(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            sys.exit(f"{path}: not 16-bit mono")
        return w.getframerate(), numpy.frombuffer(w.readframes(w.getnframes()), "<i2").astype(numpy.float64)


def correlation(recording, cue):
    """The normalised correlation of the cue with the recording at every offset where it fits whole."""
    n = len(recording) + len(cue)
    size = 1 << (n - 1).bit_length()
    spectrum = numpy.fft.rfft(recording, size) * numpy.conj(numpy.fft.rfft(cue, size))
    products = numpy.fft.irfft(spectrum, size)[: len(recording) - len(cue) + 1]
    energy = numpy.concatenate(([0.0], numpy.cumsum(recording * recording)))
    window = energy[len(cue):] - energy[: len(recording) - len(cue) + 1]
    norm = numpy.sqrt(numpy.maximum(window, 0.0)) * numpy.sqrt(numpy.sum(cue * cue))
    quiet = norm < 1e-9 * max(norm.max(initial=0.0), 1.0) + 1.0
    return numpy.where(quiet, 0.0, products / numpy.where(quiet, 1.0, norm))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    recording = numpy.fromfile(sys.argv[1], "<i2").astype(numpy.float64)
    rate = int(sys.argv[2])
    found = []
    for path in sys.argv[3:]:
        cue_rate, cue = read_wave(path)
        if cue_rate != rate:
            sys.exit(f"{path}: {cue_rate} Hz, not {rate}")
        if len(recording) < len(cue):
            continue
        c = correlation(recording, cue)
        # The best offset of every run above the threshold; two sounding of a cue lie a cue apart at least.
        at = 0
        while True:
            above = numpy.nonzero(c[at:] >= THRESHOLD)[0]
            if len(above) == 0:
                break
            start = at + above[0]
            stretch = c[start : start + len(cue)]
            best = start + int(numpy.argmax(stretch))
            found.append((best / rate, os.path.basename(path), float(c[best])))
            at = best + len(cue) // 2
    for seconds, name, value in sorted(found):
        print(f"{seconds:.3f} {name} {value:.3f}")


if __name__ == "__main__":
    main()
