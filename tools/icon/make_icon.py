#!/usr/bin/env python3
"""Makes the desktop icon from the show's own picture: the second star of a run, cropped to a
square and scaled to the icon size.

usage: make_icon.py VORELLA_RENDER SETTINGS_FILE SIZE OUT.png
"""
import os
import shutil
import subprocess
import sys
import tempfile

# Run as a script: the tools' import root, where icon/ and png_read.py live.
sys.path[:0] = [os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
from icon.png_indexed import read_indexed_png, write_indexed_png  # noqa: E402


def main():
    render, settings = os.path.abspath(sys.argv[1]), sys.argv[2]
    size, out = int(sys.argv[3]), sys.argv[4]
    folder = tempfile.mkdtemp(prefix="vorella-icon-")
    try:
        shutil.copy(settings, os.path.join(folder, "VORELLA.INI"))
        # Ring 1 is the first star; rings 2 to 4 are the whole second star.
        for rings in ("1", "4"):
            subprocess.run([render, "--time", "21:00:00.00", "--rings", rings, "--out",
                            rings + ".png"], cwd=folder, check=True)
        _, _, _, before = read_indexed_png(os.path.join(folder, "1.png"))
        _, _, palette, after = read_indexed_png(os.path.join(folder, "4.png"))
    finally:
        shutil.rmtree(folder)
    changed = [(x, y) for y in range(480) for x in range(640) if after[y][x] != before[y][x]]
    left, right = min(x for x, _ in changed), max(x for x, _ in changed)
    top, bottom = min(y for _, y in changed), max(y for _, y in changed)
    side = max(right - left, bottom - top) + 3
    cx, cy = (left + right) // 2, (top + bottom) // 2
    x0, y0 = cx - side // 2, cy - side // 2

    def pixel(x, y):
        return after[y][x] if 0 <= x < 640 and 0 <= y < 480 else 0

    rows = [bytes(pixel(x0 + i * side // size, y0 + j * side // size) for i in range(size))
            for j in range(size)]
    write_indexed_png(out, palette, rows)


if __name__ == "__main__":
    main()
