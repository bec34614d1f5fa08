#!/usr/bin/env python3
"""The live show under Xvfb for a while (default 10 minutes), its resident memory and open file
descriptors sampled every 10 seconds: both must stay flat. The first half is the warm-up (the
show makes some buffers only once it has run a while): the second half may not grow past it.

usage: tests/soak/live_soak.py BINARY [SECONDS]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# Run by hand, not by CTest: the import roots that CTest gives the test code in PYTHONPATH.
sys.path[:0] = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")]
from e2e import harness  # noqa: E402

binary = os.path.abspath(sys.argv[1])
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 600


def sample(pid):
    return harness.status_kb(pid, "VmRSS"), len(os.listdir("/proc/%d/fd" % pid))


def stars_shown():
    """Stars on the screen: the show's start-up is over, its memory from here on must stay."""
    path = os.path.join(folder, "shot.xwd")
    subprocess.run(["xwd", "-root", "-silent", "-out", path], env=env, check=True, timeout=60)
    return program.poll() is not None or len(harness.Screenshot(path).picture().colours()) > 2


xvfb = harness.Xvfb(1920, 1080)
folder = tempfile.mkdtemp(prefix="vorella-live-soak-")
with open(os.path.join(folder, "VORELLA.INI"), "wb") as f:
    f.write(harness.settings_line(0, 0, 20))
env = dict(os.environ, DISPLAY=xvfb.display, SDL_AUDIODRIVER="dummy")
program = subprocess.Popen([binary], cwd=folder, env=env, stdin=subprocess.DEVNULL)
try:
    harness.wait_until(stars_shown, harness.HANG_GUARD_S, 0.5, "stars")
    samples = []
    end = time.monotonic() + seconds
    while time.monotonic() < end and program.poll() is None:
        samples.append(sample(program.pid))
        print("t=%4.0f s  resident %6d kB  descriptors %d" % (
            len(samples) * 10 - 10, samples[-1][0], samples[-1][1]), flush=True)
        time.sleep(10)
    rss = [s[0] for s in samples]
    fds = {s[1] for s in samples}
    warmed_kb = max(rss[:(len(rss) + 1) // 2])
    print("resident memory %d..%d kB (growth after the first half %d kB); descriptors %s" % (
        min(rss), max(rss), max(rss) - warmed_kb, sorted(fds)))
    ok = max(rss) - warmed_kb <= 1024 and len(fds) == 1 and program.poll() is None
    print("flat" if ok else "FAIL: not flat")
    sys.exit(0 if ok else 1)
finally:
    harness.stop_process(program)
    xvfb.stop()
    shutil.rmtree(folder, ignore_errors=True)
