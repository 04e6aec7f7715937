#!/usr/bin/env python3
"""Converts the 8-bit PCX pictures a recorded run writes (SHOT0000.PCX ...)
to PNG, with nothing but the standard library: pcx2png.py IN.PCX OUT.PNG"""
import struct
import sys
import zlib


def read_pcx(data):
    xmin, ymin, xmax, ymax = struct.unpack_from("<4H", data, 4)
    planes, pitch = data[65], struct.unpack_from("<H", data, 66)[0]
    if data[3] != 8 or planes != 1:
        raise ValueError("only 8-bit single-plane pictures")
    width, height = xmax - xmin + 1, ymax - ymin + 1
    pixels, pos = bytearray(), 128
    while len(pixels) < pitch * height:
        byte = data[pos]
        pos += 1
        if byte >= 0xC0:
            pixels += bytes([data[pos]]) * (byte & 0x3F)
            pos += 1
        else:
            pixels.append(byte)
    palette = data[-768:] if data[-769] == 12 else bytes(range(256)) * 3
    return width, height, [pixels[y * pitch:y * pitch + width] for y in range(height)], palette


def write_png(path, width, height, rows, palette):
    raw = b"".join(b"\0" + bytes(c for i in row for c in palette[i * 3:i * 3 + 3]) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        write_png(sys.argv[2], *read_pcx(f.read()))
