"""The main window carries the default window icon: the 16 x 16 image of the
icon set, as the window manager reads it from _NET_WM_ICON."""

import re
import struct
import unittest
import zlib

from harness import paths
from harness.testcase import ClientTestCase

ICON_SET = paths.SOURCE_ROOT / "icons" / "icon.ico"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
BACKGROUND = (0x1A, 0x0F, 0x2E)  # the rounded square's fill


def first_ico_image(data):
    """The bytes and the directory size of the first image of an icon container."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if (reserved, kind) != (0, 1) or count < 1:
        raise ValueError("not an icon container")
    width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
    return data[offset:offset + size], (width or 256, height or 256)


def decode_png_rgba(png):
    """(width, height, pixels) of an 8-bit RGBA, non-interlaced PNG: pixels are
    rows of (r, g, b, a) tuples, the top row first, alpha straight as stored."""
    if not png.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG file")
    pos, header, compressed = len(PNG_SIGNATURE), None, b""
    while pos < len(png):
        length, kind = struct.unpack_from(">I4s", png, pos)
        chunk = png[pos + 8:pos + 8 + length]
        crc = struct.unpack_from(">I", png, pos + 8 + length)[0]
        if zlib.crc32(kind + chunk) != crc:
            raise ValueError(f"bad CRC in the {kind!r} chunk")
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            compressed += chunk
        elif kind == b"IEND":
            break
    width, height, depth, colour, method, filtering, interlace = header
    if (depth, colour, method, filtering, interlace) != (8, 6, 0, 0, 0):
        raise ValueError(f"not 8-bit RGBA without interlace: {header}")
    raw = zlib.decompress(compressed)
    stride, bpp = width * 4, 4
    rows, previous = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            up_left = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - up_left
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
                nearest = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                line[i] = (line[i] + nearest) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown filter type {kind} in row {y}")
        previous = bytes(line)
        rows.append([tuple(line[x:x + 4]) for x in range(0, stride, 4)])
    return width, height, rows


def net_wm_icons(xprop_output):
    """The images of a _NET_WM_ICON property printed by `xprop -notype 32c`:
    a list of (width, height, rows of 32-bit ARGB numbers)."""
    numbers = [int(n) for n in re.findall(r"\d+", xprop_output.partition("=")[2])]
    images = []
    while len(numbers) >= 2:
        width, height = numbers[0], numbers[1]
        pixels = numbers[2:2 + width * height]
        if width == 0 or height == 0 or len(pixels) != width * height:
            raise ValueError(f"a truncated {width} x {height} image in _NET_WM_ICON")
        images.append((width, height, [pixels[y * width:(y + 1) * width] for y in range(height)]))
        numbers = numbers[2 + width * height:]
    return images


def argb(rgba):
    red, green, blue, alpha = rgba
    return (alpha << 24) | (red << 16) | (green << 8) | blue


class DefaultIcon(unittest.TestCase):
    """The reference image itself, so that a wrong decoder cannot pass the window test."""

    def test_the_first_image_of_the_icon_set_is_the_16_pixel_artwork(self):
        png, listed = first_ico_image(ICON_SET.read_bytes())
        width, height, rows = decode_png_rgba(png)
        self.assertEqual((width, height), (16, 16))
        self.assertEqual(listed, (16, 16))
        self.assertEqual(sum(len(row) * 4 for row in rows), 1024)
        for x, y in ((0, 0), (15, 0), (0, 15), (15, 15)):
            self.assertEqual(rows[y][x][3], 0, f"corner ({x}, {y}) is not transparent")
        pixels = [pixel for row in rows for pixel in row]
        self.assertEqual(max(set(pixels), key=pixels.count), (*BACKGROUND, 255),
                         "the commonest pixel is not the opaque fill colour")
        self.assertGreater(len(set(pixels)), 10)


class WindowIcon(ClientTestCase):
    def test_the_main_window_shows_the_16_pixel_default_icon(self):
        png, _ = first_ico_image(ICON_SET.read_bytes())
        _, _, expected = decode_png_rgba(png)
        client = self.launch()
        window = self.wait_for_main_window(client)
        output = self.session.display.run(["xprop", "-id", str(window), "-notype", "32c", "_NET_WM_ICON"])
        self.assertIn("_NET_WM_ICON =", output, f"the main window has no icon: {output!r}")
        images = net_wm_icons(output)
        sizes = [(width, height) for width, height, _ in images]
        self.assertIn((16, 16), sizes)
        shown = images[sizes.index((16, 16))][2]
        for y in range(16):
            with self.subTest(row=y):
                # _NET_WM_ICON holds straight-alpha ARGB, one number per pixel.
                self.assertEqual([f"{n:08x}" for n in shown[y]],
                                 [f"{argb(p):08x}" for p in expected[y]])
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())


if __name__ == "__main__":
    unittest.main()
