#!/usr/bin/env python3
"""Writes a synthetic A4 page at 300 dpi (2480 x 3508) as a binary PPM on standard output.

The page mixes what scanned pages hold: flat paper, smooth photo-like gradients, text-like
strokes and fine detail. Its colours come from a 6 x 6 x 6 cube (216 colours), so the same
pixels can be written as GIF, 8-plane IFF and true-colour files alike.
"""
import sys

WIDTH, HEIGHT = 2480, 3508


def level(v):
    return min(5, max(0, v * 6 // 256)) * 51


def row(y):
    out = bytearray(WIDTH * 3)
    band = y // 400
    for x in range(WIDTH):
        if 300 <= y < 1500 and 200 <= x < 2280:
            # A photo: two crossing gradients with a ripple.
            r = level((x * 255) // WIDTH)
            g = level((y * 255) // HEIGHT + ((x // 37) % 3) * 20)
            b = level(255 - (x + y) * 255 // (WIDTH + HEIGHT))
        elif y >= 1600 and 200 <= x < 2280 and (y // 40) % 2 == 0:
            # Lines of "text": short dark strokes on white.
            stroke = ((x * 7 + (y // 40) * 13) // 11) % 9 < 4 and (y % 40) < 28
            r = g = b = 0 if stroke else 255
            if stroke and band % 3 == 1:
                r = 153
        else:
            r = g = b = 255
        out[3 * x] = r
        out[3 * x + 1] = g
        out[3 * x + 2] = b
    return bytes(out)


def main():
    sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
    for y in range(HEIGHT):
        sys.stdout.buffer.write(row(y))


if __name__ == "__main__":
    main()
