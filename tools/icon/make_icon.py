#!/usr/bin/env python3
"""Makes the desktop icon from the show's own picture: the second star of a run, cropped to a
square and scaled to the icon size. A maskable icon (for launchers that cut icons to their own
shape) keeps the star inside the middle circle of four fifths that every such shape keeps, on
the show's background.

usage: make_icon.py VORELLA_RENDER SETTINGS_FILE SIZE OUT.png [maskable]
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
    maskable = sys.argv[5:] == ["maskable"]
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

    inner = size * 4 // 5 if maskable else size
    offset = (size - inner) // 2
    safe_radius = 0.4 * size

    def icon_pixel(i, j):
        if maskable and (i + 0.5 - size / 2) ** 2 + (j + 0.5 - size / 2) ** 2 > safe_radius ** 2:
            return 0  # the background (colour 0 of the show)
        u, v = i - offset, j - offset
        return pixel(x0 + u * side // inner, y0 + v * side // inner)

    rows = [bytes(icon_pixel(i, j) for i in range(size)) for j in range(size)]
    write_indexed_png(out, palette, rows)


if __name__ == "__main__":
    main()
