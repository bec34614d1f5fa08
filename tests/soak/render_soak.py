#!/usr/bin/env python3
"""vorella-render --rings 300000 with its resident memory sampled along the way: flat, at most
1 MB of growth after the first thousand rings."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import settings_line  # noqa: E402

render = os.environ["VORELLA_RENDER"]
rings = int(os.environ.get("SOAK_RINGS", 300000))


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        return None
    return None


with tempfile.TemporaryDirectory(prefix="vorella-soak-") as folder:
    with open(os.path.join(folder, "VORELLA.INI"), "wb") as f:
        f.write(settings_line(0, 0, 20))
    started = time.monotonic()
    process = subprocess.Popen([render, "--rings", str(rings), "--out", "out.png"], cwd=folder)
    samples = []
    while process.poll() is None:
        value = rss_kb(process.pid)
        if value is not None:
            samples.append((time.monotonic() - started, value))
        time.sleep(0.05)
    elapsed = time.monotonic() - started
assert process.returncode == 0, process.returncode
# A thousand rings take a few tens of milliseconds: the baseline is the first sample after 0.1 s.
settled = [kb for t, kb in samples if t >= 0.1]
assert len(settled) >= 5, samples
baseline, peak = settled[0], max(settled)
print("rings %d in %.1f s (%.0f rings/s); resident memory %d kB after the start, at most %d kB;"
      " growth %d kB over %d samples" % (rings, elapsed, rings / elapsed, baseline, peak,
                                         peak - baseline, len(settled)))
if peak - baseline > 1024:
    print("FAIL: memory grew by more than 1 MB")
    sys.exit(1)
