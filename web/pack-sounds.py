#!/usr/bin/python3
"""Copies the game's files for the page's data, each 16-bit PCM wave file packed as web/unpack-sounds.js reads it.

A packed file, NAME.wav.packed: "ORVEXPCM", the length of the wave file's bytes before its samples (4 bytes,
little-endian), those bytes, the number of samples (4 bytes), each sample's difference from the one before (the
first's from 0, modulo 2^16), their high bytes first and then their low bytes, and the file's bytes after them.
Every other file is copied as it is.

    pack-sounds.py FROM_DIR TO_DIR
"""
import os
import shutil
import struct
import sys

MAGIC = b"ORVEXPCM"


def samples_at(wave):
    """The offset and length of a 16-bit PCM wave file's samples, or None for any other file."""
    if len(wave) < 12 or wave[0:4] != b"RIFF" or wave[8:12] != b"WAVE":
        return None
    at, pcm16 = 12, False
    while at + 8 <= len(wave):
        chunk, size = wave[at:at + 4], struct.unpack("<I", wave[at + 4:at + 8])[0]
        if chunk == b"fmt " and size >= 16:
            tag, _, _, _, _, bits = struct.unpack("<HHIIHH", wave[at + 8:at + 24])
            pcm16 = tag == 1 and bits == 16
        elif chunk == b"data":
            if not pcm16 or size % 2 or at + 8 + size > len(wave):
                return None
            return at + 8, size
        at += 8 + size + (size & 1)
    return None


def pack(wave):
    found = samples_at(wave)
    if found is None:
        return None
    start, size = found
    count = size // 2
    samples = struct.unpack("<%dH" % count, wave[start:start + size])
    deltas = [(sample - before) & 0xFFFF for sample, before in zip(samples, (0,) + samples[:-1])]
    return (MAGIC + struct.pack("<I", start) + wave[:start] + struct.pack("<I", count) +
            bytes(d >> 8 for d in deltas) + bytes(d & 0xFF for d in deltas) + wave[start + size:])


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: pack-sounds.py FROM_DIR TO_DIR")
    source, target = sys.argv[1:]
    for name in sorted(os.listdir(source)):
        path = os.path.join(source, name)
        packed = pack(open(path, "rb").read()) if name.endswith(".wav") else None
        if packed is None:
            shutil.copyfile(path, os.path.join(target, name))
        else:
            with open(os.path.join(target, name + ".packed"), "wb") as out:
                out.write(packed)


if __name__ == "__main__":
    main()
