#!/usr/bin/env python3
"""Cuts the toolbox buttons out of toolbox.pix into the PNG pictures of the help pages.

    python3 help_icons.py OUTPUT_FOLDER      writes werkzeug-TOOL.png for every button

Only the standard library is used.
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The tools of the toolbox by row, left column first; the last row holds the colour discs.
TOOLS = [
    (401, 400), (403, 402), (405, 609), (431, 421), (407, 417), (423, 424), (418, 410),
    (425, 426), (406, 411), (412, 408), (413, 415), (414, 416), (427, 419), (700, 701),
]
CELL, PITCH, DISC_TOP, DISC_HEIGHT = 28, 29, 377, 27


def read_pixmap(path):
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f if not l.startswith("#")]
    width, height = map(int, lines[0].split())
    legend, row = {}, 1
    while len(lines[row].split()) == 2 and len(lines[row].split()[0]) == 1:
        char, colour = lines[row].split()
        legend[char] = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
        row += 1
    if lines[row].strip() == "-":  # the legend's end
        row += 1
    pixels = [[legend[c] for c in line[:width]] for line in lines[row:row + height]]
    return pixels


def write_png(path, rows):
    raw = b"".join(b"\0" + bytes(v for px in r for v in px) for r in rows)
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    pixels = read_pixmap(os.path.join(HERE, "toolbox.pix"))
    for row, pair in enumerate(TOOLS):
        for column, tool in enumerate(pair):
            top = DISC_TOP if tool in (700, 701) else row * PITCH
            height = DISC_HEIGHT if tool in (700, 701) else CELL
            left = column * PITCH
            cut = [line[left:left + CELL] for line in pixels[top:top + height]]
            write_png(os.path.join(out, f"werkzeug-{tool}.png"), cut)


if __name__ == "__main__":
    main()
