#!/usr/bin/env python3
"""Writes a synthetic colour photograph as an A4 page at 300 dpi (2480 x 3508), binary PPM on
standard output.

Unlike make_page.py it has far more than 256 colours (smooth gradients with a little grain, as
a camera or scanner delivers), so TIFF writers keep it as 24-bit RGB instead of a palette.
"""
import sys

WIDTH, HEIGHT = 2480, 3508


def row(y):
    out = bytearray(WIDTH * 3)
    seed = (y * 2654435761) & 0xFFFFFFFF
    for x in range(WIDTH):
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        grain = (seed >> 16) % 7 - 3
        r = (x * 255) // WIDTH + grain
        g = (y * 255) // HEIGHT + ((x // 97 + y // 89) % 5) * 6 + grain
        b = 255 - ((x + y) * 255) // (WIDTH + HEIGHT) + grain
        out[3 * x] = min(255, max(0, r))
        out[3 * x + 1] = min(255, max(0, g))
        out[3 * x + 2] = min(255, max(0, b))
    return bytes(out)


def main():
    sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
    for y in range(HEIGHT):
        sys.stdout.buffer.write(row(y))


if __name__ == "__main__":
    main()
