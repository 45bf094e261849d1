"""Checks what an X window shows from an xwd dump of it: `window_image.py DUMP CHECK` exits
with status 0 when the named check holds; `window_image.py DUMP same-as PNG` when the PNG
holds exactly the pixels the window shows. A DUMP named *.png is a screenshot the program
saved, looked at as the window's picture."""
import struct
import sys

from png_image import read_png, read_png_rows


def read_xwd(path):
    """Returns (width, height, rgb) where rgb(x, y) is an (r, g, b) tuple, y = 0 at the top."""
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    if bits_per_pixel != 32:
        raise ValueError(f"{path}: {bits_per_pixel} bits per pixel, expected 32")
    pixels = data[header_size + 12 * ncolors:]
    order = "<" if byte_order == 0 else ">"

    def rgb(x, y):
        value = struct.unpack_from(order + "I", pixels, y * bytes_per_line + x * 4)[0]
        return (value >> 16) & 255, (value >> 8) & 255, value & 255

    return width, height, rgb


def read_picture(path):
    """Returns (width, height, rgb) of an xwd dump, or of a PNG when the name ends in .png."""
    if not path.endswith(".png"):
        return read_xwd(path)
    width, height, pixel = read_png(path)
    return width, height, lambda x, y: pixel(x, y)[:3]


def grey(p):
    """The scene's grey background, give or take a step of rounding."""
    return all(abs(c - 128) <= 2 for c in p)


def shows_frame(width, height, rgb):
    """The grey background at the top corners, the character in the middle."""
    corners = [rgb(2, 2), rgb(width - 3, 2)]
    middle = [rgb(x, y) for x in range(width // 3, 2 * width // 3, 4) for y in range(height // 4, 3 * height // 4, 4)]
    return all(map(grey, corners)) and sum(not grey(p) for p in middle) >= 20


def shows_panel(width, height, rgb):
    """The grey scene at the left, the panel's dark strip at the right (its widgets anywhere in it)."""
    strip = [rgb(width - 40, y) for y in range(0, height, 8)]
    return grey(rgb(2, 2)) and all(not grey(p) for p in strip) and sum(all(c < 60 for c in p) for p in strip) >= len(strip) // 2


def same_as_png(width, height, rgb, path):
    """Whether the PNG is the window's picture, pixel for pixel."""
    png_width, png_height, channels, rows = read_png_rows(path)
    if (png_width, png_height) != (width, height):
        return False
    return all(tuple(rows[y][x * channels:x * channels + 3]) == rgb(x, y) for y in range(height) for x in range(width))


def same_scene_as(width, height, rgb, path):
    """Whether the scene's area left of the panel is the other picture's, pixel for pixel."""
    other_width, other_height, other = read_picture(path)
    if (other_width, other_height) != (width, height):
        return False
    return all(other(x, y) == rgb(x, y) for y in range(height) for x in range(width - 250))


def shows_scene_beside_panel(width, height, rgb):
    """The panel at the right and the character in the middle of the scene's area left of it."""
    scene = width - 250
    middle = [rgb(x, y) for x in range(scene // 3, 2 * scene // 3, 4) for y in range(height // 4, 3 * height // 4, 4)]
    return shows_panel(width, height, rgb) and sum(not grey(p) for p in middle) >= 20


def shows_reference(width, height, rgb):
    """The grey background at the top corners, the blue reference image across the middle third
    (as tall as the window, half as wide as tall, centred), the character over it."""
    blue = lambda p: p[2] > 200 and p[0] < 40 and p[1] < 40
    inside = [rgb(width // 2 - height // 4 + 4, y) for y in range(0, height, 8)]
    return grey(rgb(2, 2)) and grey(rgb(width - 3, 2)) and all(map(blue, inside)) and not blue(rgb(width // 2, height // 3))


def shows_frame_without_reference(width, height, rgb):
    """The frame, with the grey background where the reference image would be."""
    return shows_frame(width, height, rgb) and all(grey(rgb(width // 2 - height // 4 + 4, y)) for y in range(0, 40, 8))


checks = {"reference": shows_reference, "frame-without-reference": shows_frame_without_reference, "frame": shows_frame, "panel": shows_panel, "scene-beside-panel": shows_scene_beside_panel}

if __name__ == "__main__":
    dump = read_picture(sys.argv[1])
    if sys.argv[2] == "same-as":
        sys.exit(0 if same_as_png(*dump, sys.argv[3]) else 1)
    if sys.argv[2] == "same-scene-as":
        sys.exit(0 if same_scene_as(*dump, sys.argv[3]) else 1)
    sys.exit(0 if checks[sys.argv[2]](*dump) else 1)
