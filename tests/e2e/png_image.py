"""Reads 8-bit RGB or RGBA PNG files into rows of pixels, and writes one-colour RGB PNG files,
with nothing but the standard library. Run as a program: png_image.py solid FILE W H R G B."""
import struct
import sys
import zlib


def read_png_rows(path):
    """Returns (width, height, channels, rows): rows[y] holds row y (y = 0 at the top) as bytes
    of channels (3 for RGB, 4 for RGBA) per pixel."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(path + " is not an 8-bit, non-interlaced RGB or RGBA PNG")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def read_png(path):
    """Returns (width, height, pixel) where pixel(x, y) is an (r, g, b, a) tuple, y = 0 at the top."""
    width, height, channels, rows = read_png_rows(path)

    def pixel(x, y):
        at = x * channels
        value = tuple(rows[y][at:at + channels])
        return value if channels == 4 else value + (255,)

    return width, height, pixel


def write_solid_png(path, width, height, rgb):
    """Writes an 8-bit RGB PNG of width by height pixels, every one of colour rgb."""

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
                  chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 8 or sys.argv[1] != "solid":
        sys.exit("usage: png_image.py solid FILE WIDTH HEIGHT R G B")
    write_solid_png(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), [int(v) for v in sys.argv[5:8]])
