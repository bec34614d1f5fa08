"""Analyses what SDL's disk audio driver wrote: signed 16-bit samples at 48 kHz, in the
device's own channels. SDL 2 opens the device as the program asks, in mono; SDL 3 (and SDL 2's
names over it) mixes into at least two channels and writes those, the program's one channel in
each."""
import array

SAMPLE_RATE = 48000


def _mono(samples):
    """The one channel of the samples: every other sample where each frame of two holds one
    value twice (a mono tone's edges fall on odd samples too, so mono is not taken for two)."""
    pairs = len(samples) // 2
    if any(samples) and all(samples[2 * i] == samples[2 * i + 1] for i in range(pairs)):
        return samples[:2 * pairs:2]
    return samples


def tones(path, gap_samples=480):
    """The tones in the file, each as (frequency_hz, length_ms), split at silences."""
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    samples = _mono(samples)
    found = []
    start = None
    last = None
    for i, value in enumerate(samples):
        if value == 0:
            continue
        if start is None or i - last > gap_samples:
            if start is not None:
                found.append(_measure(samples, start, last))
            start = i
        last = i
    if start is not None:
        found.append(_measure(samples, start, last))
    return found


def _measure(samples, first, last):
    rises = [i for i in range(first + 1, last + 1) if samples[i - 1] <= 0 < samples[i]]
    frequency = 0.0
    if len(rises) >= 2:
        frequency = (len(rises) - 1) * SAMPLE_RATE / (rises[-1] - rises[0])
    return frequency, (last - first + 1) * 1000.0 / SAMPLE_RATE
