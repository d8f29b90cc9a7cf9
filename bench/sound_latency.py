#!/usr/bin/python3
"""Records a sink's monitor with the steady clock's time of each read, and finds how late each verdict's cue
reached it.

    sound_latency.py record RAW TIMES PAREC_ARGUMENT...
    sound_latency.py late RAW TIMES RATE VERDICTS WAVE...

record runs parec with the arguments given (raw signed 16-bit mono at RATE on its stdout), writes its samples to
RAW and, for every read, a line "NS FRAMES" to TIMES: CLOCK_MONOTONIC in nanoseconds just after the read, and
the frames read so far. It ends on SIGTERM.

late places each frame of the recording on the steady clock at the first read that brought it: the time it
came from the monitor to the recorder, after it reached the monitor by the recorder's own delay (parec asks for
5 ms pieces); and, beside, on the monitor's own clock fitted to the reads (see at_ns), which holds where the
monitor gives each frame once (PipeWire here, not PulseAudio).
VERDICTS is the output of
orvex_sound_flight ("verdict N CUE NS", NS the steady clock when the verdict's tick began). For each verdict the
first sounding of its cue found in the recording after it (tests/sound/find_cues.py's correlation) gives its
lateness: from the verdict's tick to the cue's first audible sample at the recorder (the first above 1/64 of
the cue's peak in the recording: 2.9, 1.7 and 0.4 ms into rudo00, rudo01 and rudo02 where the cue is there
whole). Prints one line a verdict and the
median and worst.
"""
import os
import signal
import statistics
import subprocess
import sys
import time

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "sound"))
import find_cues  # noqa: E402


def record(raw, times, arguments):
    parec = subprocess.Popen(["parec", *arguments], stdout=subprocess.PIPE)
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    got = 0
    pending = b""
    with open(raw, "wb") as out, open(times, "w") as stamps:
        while not stop:
            try:
                data = os.read(parec.stdout.fileno(), 4096)
            except InterruptedError:
                continue
            now = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
            if not data:
                break
            out.write(data)
            pending += data
            whole = len(pending) // 2 * 2
            got += whole // 2
            pending = pending[whole:]
            stamps.write(f"{now} {got}\n")
            out.flush()
            stamps.flush()
    parec.terminate()
    parec.wait()


def late(raw, times, rate, verdicts, waves):
    recording = numpy.fromfile(raw, "<i2").astype(numpy.float64)
    reads = numpy.loadtxt(times, dtype=numpy.int64, ndmin=2)
    # Frame k came with the first read whose frames reach past it: an upper bound, late by the recorder's own
    # delay. The monitor's clock gives a closer figure where the frames follow it one for one: frame k came at
    # A + k (1 + D) / RATE, the line laid under the reads (fitted through the earliest read of each second of
    # frames, then lowered until no read lies before it). Not so on PulseAudio: its null sink rewinds to mix a
    # new stream in sooner, and its monitor has given the frames it rewinds over already.
    counts = reads[:, 1]
    frames = counts.astype(numpy.float64)
    after = (reads[:, 0] - reads[0, 0]).astype(numpy.float64) - frames * 1e9 / rate
    seconds = counts // rate
    lowest = [int(numpy.flatnonzero(seconds == s)[numpy.argmin(after[seconds == s])]) for s in numpy.unique(seconds)]
    slope, offset = numpy.polyfit(frames[lowest], after[lowest], 1) if len(lowest) >= 2 else (0.0, after[0])
    offset -= max(0.0, float(numpy.max(offset + slope * frames - after)))
    print(f"the monitor's clock against the steady clock: {slope * rate / 1e3:+.0f} ppm")

    def at_ns(frame):
        read = int(reads[min(int(numpy.searchsorted(counts, frame, side="right")), len(reads) - 1), 0])
        return read, int(reads[0, 0] + offset + frame * (slope + 1e9 / rate))

    soundings = {}
    for path in waves:
        _, cue = find_cues.read_wave(path)
        c = find_cues.correlation(recording, cue)
        at, found = 0, []
        while True:
            above = numpy.nonzero(c[at:] >= find_cues.THRESHOLD)[0]
            if len(above) == 0:
                break
            first = at + above[0]
            best = first + int(numpy.argmax(c[first : first + len(cue)]))
            # the cue's first sample in the recording above 1/64 of its peak there (-36 dB): PulseAudio mixes a
            # new stream in from a little while back, over frames its monitor has already given
            there = numpy.abs(recording[best : best + len(cue)])
            found.append(at_ns(best + int(numpy.argmax(there >= there.max() / 64))))
            at = best + len(cue) // 2
        soundings[os.path.basename(path)] = found
    lateness, clocked = [], []
    missing = 0
    with open(verdicts) as lines:
        for line in lines:
            words = line.split()
            if len(words) != 4 or words[0] != "verdict":
                continue
            number, cue, tick_ns = words[1], words[2], int(words[3])
            after = [t for t in soundings.get(cue, []) if tick_ns <= t[0] < tick_ns + 1_000_000_000]
            if not after:
                print(f"verdict {number} {cue}: not found at the monitor within 1 s")
                missing += 1
                continue
            lateness.append((after[0][0] - tick_ns) / 1e6)
            clocked.append((after[0][1] - tick_ns) / 1e6)
            print(f"verdict {number} {cue}: {lateness[-1]:.2f} ms ({clocked[-1]:.2f} ms by the monitor's clock)")
    for name, values in (("at the recorder", lateness), ("by the monitor's clock", clocked)):
        if values:
            print(f"{name}: median {statistics.median(values):.2f} ms, worst {max(values):.2f} ms, "
                  f"best {min(values):.2f} ms, of {len(values)} ({missing} not found)")
    return 0 if lateness and missing == 0 else 1


def main():
    if len(sys.argv) >= 5 and sys.argv[1] == "record":
        record(sys.argv[2], sys.argv[3], sys.argv[4:])
        return 0
    if len(sys.argv) >= 7 and sys.argv[1] == "late":
        return late(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], sys.argv[6:])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
