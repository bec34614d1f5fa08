"""Reads 8-bit PNG files: the indexed pictures of vorella-render and the RGB or RGBA
screenshots of Chromium and weston. One reader for the tools and the tests."""
import struct
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # by colour type


class Png:
    """width, height, channels, palette as [(r, g, b)] (indexed files only), and rows as
    bytearrays of width * channels bytes."""

    def __init__(self, data):
        assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
        position, compressed = 8, b""
        self.palette = []
        while position < len(data):
            length, kind = struct.unpack(">I4s", data[position:position + 8])
            body = data[position + 8:position + 8 + length]
            position += 12 + length
            if kind == b"IHDR":
                self.width, self.height, depth, self.colour_type, _, _, interlace = \
                    struct.unpack(">IIBBBBB", body)
                assert depth == 8 and interlace == 0, "not 8-bit, not interlaced"
                self.channels = CHANNELS[self.colour_type]
            elif kind == b"PLTE":
                self.palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
            elif kind == b"IDAT":
                compressed += body
        raw = zlib.decompress(compressed)
        stride = self.width * self.channels
        rows, previous = [], bytearray(stride)
        for y in range(self.height):
            line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
            rows.append(_unfiltered(line[0], bytearray(line[1:]), previous, self.channels))
            previous = rows[-1]
        self.rows = rows

    def rgb(self, x, y):
        i = x * self.channels
        row = self.rows[y]
        return (row[i], row[i + 1], row[i + 2])


def read_png(path):
    with open(path, "rb") as f:
        return Png(f.read())


def _unfiltered(kind, line, previous, step):
    if kind == 1:
        for i in range(step, len(line)):
            line[i] = (line[i] + line[i - step]) & 0xFF
    elif kind == 2:
        for i in range(len(line)):
            line[i] = (line[i] + previous[i]) & 0xFF
    elif kind == 3:
        for i in range(len(line)):
            left = line[i - step] if i >= step else 0
            line[i] = (line[i] + (left + previous[i]) // 2) & 0xFF
    elif kind == 4:
        for i in range(len(line)):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            line[i] = (line[i] + predictor) & 0xFF
    return line
