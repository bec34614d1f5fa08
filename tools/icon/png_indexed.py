"""Reads and writes the 8-bit indexed PNG files of vorella-render: palette and pixel rows."""
import struct
import zlib

from png_read import read_png


def read_indexed_png(path):
    """Returns (width, height, palette as [(r, g, b)], rows as list of bytes)."""
    png = read_png(path)
    assert png.colour_type == 3, "not 8-bit indexed"
    return png.width, png.height, png.palette, [bytes(row) for row in png.rows]


def widened(level):
    return (level << 2) | (level >> 4)


def write_indexed_png(path, palette, rows):
    """Writes 8-bit indexed rows (bytes each) with the palette [(r, g, b)]."""
    height = len(rows)
    width = len(rows[0])

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(row) for row in rows)
    data = (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)) +
            chunk(b"PLTE", b"".join(bytes(colour) for colour in palette)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)
