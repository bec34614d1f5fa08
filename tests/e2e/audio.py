"""Analyses what SDL's disk audio driver wrote: signed 16-bit mono samples at 48 kHz."""
import array

SAMPLE_RATE = 48000


def tones(path, gap_samples=480):
    """The tones in the file, each as (frequency_hz, length_ms), split at silences."""
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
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
