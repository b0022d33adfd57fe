#!/usr/bin/env python3
"""Draws resources/windows/tesselator.ico from the shapes of resources/desktop/tesselator.svg
(a rounded square holding four tiles), at the sizes Windows asks for, as PNG images in an ICO."""
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent.parent
# (x, y, width, height, corner radius, colour) on the 64x64 grid of the SVG.
SHAPES = [(4, 4, 56, 56, 8, (0x1F, 0x4E, 0x79)),
          (12, 12, 18, 18, 0, (0xFF, 0xFF, 0xFF)), (34, 12, 18, 18, 0, (0x9D, 0xC3, 0xE6)),
          (12, 34, 18, 18, 0, (0x9D, 0xC3, 0xE6)), (34, 34, 18, 18, 0, (0xFF, 0xFF, 0xFF))]


def inside(px, py, x, y, w, h, r):
    if not (x <= px < x + w and y <= py < y + h):
        return False
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def render(size):
    sub = 4  # samples per pixel side
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            acc = [0, 0, 0, 0]
            for sj in range(sub):
                for si in range(sub):
                    px = (i + (si + 0.5) / sub) * 64 / size
                    py = (j + (sj + 0.5) / sub) * 64 / size
                    colour = None
                    for x, y, w, h, r, c in SHAPES:
                        if inside(px, py, x, y, w, h, r):
                            colour = c
                    if colour:
                        acc[0] += colour[0]; acc[1] += colour[1]; acc[2] += colour[2]; acc[3] += 255
            n = sub * sub
            alpha = acc[3] // n
            if alpha:
                row += bytes([acc[0] * 255 // acc[3], acc[1] * 255 // acc[3],
                              acc[2] * 255 // acc[3], alpha])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    sizes = [16, 24, 32, 48, 64, 256]
    images = [render(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    target = HERE / "resources" / "windows" / "tesselator.ico"
    target.write_bytes(out + b"".join(images))
    print(target)


if __name__ == "__main__":
    main()
