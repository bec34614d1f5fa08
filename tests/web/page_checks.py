"""What the browser tests hold the page against, whichever browser shows it: the show's
colours, the live program's layout, the desktop scaler's pixels and vorella-render's PNG."""
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
from icon.png_indexed import read_indexed_png
from png_read import Png
from e2e.harness import layout_picture, rgb

RENDER = os.environ.get("VORELLA_RENDER", os.path.join(SOURCE, "build", "vorella-render"))
SCALE_PICTURE = os.environ.get("VORELLA_SCALE_PICTURE",
                               os.path.join(SOURCE, "build", "tests", "vorella_scale_picture"))
TITLE = rgb((0, 0, 24))
YELLOW = rgb((63, 63, 21))
SAVED = rgb((5, 12, 40))


def data_file(name):
    with open(os.path.join(SOURCE, "data", name), "rb") as f:
        return f.read()


def fill_layout(width, height):
    """The picture's rectangle on a surface, as the live program lays it out by default."""
    return layout_picture(width, height, whole=False)


def read_rgb_png(data):
    """Rows of (r, g, b) from an 8-bit RGB or RGBA PNG, as the browsers' screenshots are."""
    png = Png(data)
    assert png.colour_type in (2, 6)
    return [[png.rgb(x, y) for x in range(png.width)] for y in range(png.height)]


def desktop_scaled(picture, width, height):
    """The desktop scaler's rows of (r, g, b) for the picture scaled to fill width x height."""
    colours = sorted(picture.colours())
    assert len(colours) <= 16
    palette = bytes(level for colour in colours + [(0, 0, 0)] * (16 - len(colours))
                    for level in colour)
    index = {colour: i for i, colour in enumerate(colours)}
    pixels = bytes(index[pixel] for row in picture.rows for pixel in row)
    scaled = subprocess.run([SCALE_PICTURE, str(width), str(height)], input=palette + pixels,
                            capture_output=True, check=True).stdout
    return [[tuple(scaled[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def pixels_differing(shot, origin, expected):
    """How many pixels of a screenshot's rectangle at origin differ from the expected rows."""
    x, y = origin
    return sum(1 for row, line in enumerate(expected) for col, pixel in enumerate(line)
               if shot[y + row][x + col] != pixel)


def render_png(arguments, keys):
    """vorella-render's exit status and picture (rows of (r, g, b)) for the arguments and key
    script, run on the default settings."""
    folder = tempfile.mkdtemp(prefix="vorella-web-render-")
    try:
        for name in ("VORELLA.INI", "READVRL.TXT"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data_file(name))
        if keys is not None:
            with open(os.path.join(folder, "keys"), "wb") as f:
                f.write(keys)
            arguments = arguments + ["--keys", "keys"]
        result = subprocess.run([RENDER, *arguments, "--out", "out.png"], cwd=folder,
                                capture_output=True, timeout=120)
        _, _, palette, rows = read_indexed_png(os.path.join(folder, "out.png"))
        return result.returncode, [[palette[i] for i in row] for row in rows]
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def render_query(arguments, keys):
    """The page's render-mode parameters for vorella-render's arguments and key script."""
    query = "&".join("%s=%s" % (name[2:], value)
                     for name, value in zip(arguments[::2], arguments[1::2]))
    if keys is not None:
        query += "&keys=" + "".join("%%%02X" % byte for byte in keys)
    return query
