#!/usr/bin/env python3
"""vorella-render over ever more rings, up to 1,200,000 (SOAK_RINGS): the peak resident memory
of each run, read as it ends, at most 1 MB above that of a run of 1,000 rings. Sampled by the
work done, never by the time it takes: a leak of a byte a ring shows, however fast the core."""
import os
import sys
import tempfile
import unittest

from e2e.harness import run_with_peak_memory, settings_line

render = os.environ["VORELLA_RENDER"]
longest = int(os.environ.get("SOAK_RINGS", 1200000))
allowed_growth_kb = 1024

with tempfile.TemporaryDirectory(prefix="vorella-soak-") as folder:
    with open(os.path.join(folder, "VORELLA.INI"), "wb") as f:
        f.write(settings_line(0, 0, 20))
    peaks = []
    for rings in sorted({1000, 10000, 100000, min(300000, longest), longest}):
        out = os.path.join(folder, "out-%d.png" % rings)
        try:
            status, peak_kb = run_with_peak_memory([render, "--rings", str(rings), "--out", out],
                                                   cwd=folder)
        except unittest.SkipTest as reason:
            print("SKIP: %s" % reason)
            sys.exit(77)
        assert status == 0, (rings, status)
        assert os.path.getsize(out) > 0, rings
        peaks.append((rings, peak_kb))
        print("%9d rings: peak resident memory %d kB" % (rings, peak_kb), flush=True)

baseline_kb = peaks[0][1]
growth_kb = max(kb for _, kb in peaks) - baseline_kb
print("growth over %d rings: %d kB (at most %d)" % (longest, growth_kb, allowed_growth_kb))
if growth_kb > allowed_growth_kb:
    print("FAIL: memory grows with the rings")
    sys.exit(1)
