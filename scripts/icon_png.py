#!/usr/bin/env python3
"""PNG chunk surgery and the .ico container for scripts/make-icons.sh.

  icon_png.py normalise FILE...     rewrite each PNG in place
  icon_png.py ico OUT FILE...       write OUT.ico from the given PNGs

Normalising keeps only IHDR, IDAT and IEND and adds a pHYs chunk of 2835
pixels per metre on both axes, so that every icon image carries the same
chunks whatever the renderer wrote. It refuses images that are not 8-bit RGBA
(colour type 6) without interlacing. The .ico stores each PNG unchanged as
one directory entry; a side of 256 is written as 0.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
PIXELS_PER_METRE = 2835


def read_chunks(data, name):
    if not data.startswith(SIGNATURE):
        sys.exit(f"{name}: not a PNG file")
    chunks, pos = [], len(SIGNATURE)
    while pos < len(data):
        if pos + 12 > len(data):
            sys.exit(f"{name}: truncated chunk at byte {pos}")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            sys.exit(f"{name}: truncated {kind!r} chunk")
        chunks.append((kind, body))
        pos += 12 + length
    return chunks


def chunk(kind, body):
    crc = zlib.crc32(kind + body) & 0xFFFFFFFF
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)


def ihdr_of(chunks, name):
    if not chunks or chunks[0][0] != b"IHDR":
        sys.exit(f"{name}: IHDR is not the first chunk")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit(f"{name}: depth {depth}, colour type {colour}, interlace {interlace};"
                 " expected 8-bit RGBA without interlacing")
    return width, height


def normalise(name):
    with open(name, "rb") as f:
        chunks = read_chunks(f.read(), name)
    ihdr_of(chunks, name)
    phys = struct.pack(">IIB", PIXELS_PER_METRE, PIXELS_PER_METRE, 1)
    out = [SIGNATURE, chunk(b"IHDR", chunks[0][1]), chunk(b"pHYs", phys)]
    out += [chunk(kind, body) for kind, body in chunks if kind == b"IDAT"]
    out.append(chunk(b"IEND", b""))
    with open(name, "wb") as f:
        f.write(b"".join(out))


def write_ico(out_name, names):
    images = []
    for name in names:
        with open(name, "rb") as f:
            data = f.read()
        width, height = ihdr_of(read_chunks(data, name), name)
        if width > 256 or height > 256:
            sys.exit(f"{name}: {width}x{height} is larger than an .ico entry allows")
        images.append((width, height, data))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory, bodies = b"", b""
    for width, height, data in images:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32,
                                 len(data), offset + len(bodies))
        bodies += data
    with open(out_name, "wb") as f:
        f.write(header + directory + bodies)


def main(argv):
    if len(argv) >= 2 and argv[0] == "normalise":
        for name in argv[1:]:
            normalise(name)
    elif len(argv) >= 3 and argv[0] == "ico":
        write_ico(argv[1], argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
