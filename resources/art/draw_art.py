#!/usr/bin/env python3
"""Draws the pictures of the tool windows into the text pixmaps beside this script.

    python3 draw_art.py        rewrites toolbox.pix and info.pix

The pixmaps are the editable form of the artwork: they may be retouched by hand in any text
editor (one character a pixel, the legend at the top names the colours). The build turns them
into bitmaps and packs them; this script is only needed to draw them afresh.

Only the standard library is used.
"""

import math
import os

# The legend: one character per colour, shared by all pictures.
COLOURS = {
    ".": "C0C0C0",  # button face
    "k": "000000",
    "w": "FFFFFF",
    "d": "808080",  # shadow
    "s": "E0E0E0",  # soft light
    "b": "1F5FBF",  # accent
    "l": "9FC3F0",  # light accent
    "r": "C8322D",
    "y": "F2C83C",
    "n": "404040",  # dark ink
}


class Picture:
    def __init__(self, width, height, background="."):
        self.width = width
        self.height = height
        self.rows = [[background] * width for _ in range(height)]

    def put(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = c

    def rect(self, left, top, right, bottom, c):
        """Fills [left, right) x [top, bottom)."""
        for y in range(top, bottom):
            for x in range(left, right):
                self.put(x, y, c)

    def frame(self, left, top, right, bottom, c):
        self.line(left, top, right - 1, top, c)
        self.line(left, bottom - 1, right - 1, bottom - 1, c)
        self.line(left, top, left, bottom - 1, c)
        self.line(right - 1, top, right - 1, bottom - 1, c)

    def line(self, x1, y1, x2, y2, c, width=1):
        steps = int(max(abs(x2 - x1), abs(y2 - y1))) * 2 + 1
        for i in range(steps + 1):
            t = i / steps
            x = x1 + (x2 - x1) * t
            y = y1 + (y2 - y1) * t
            self.dot(x, y, c, width)

    def dot(self, x, y, c, width=1):
        if width <= 1:
            self.put(x, y, c)
            return
        # A square of width pixels about the point, its corners cut from 3 pixels on.
        low, high = -((width - 1) // 2), width // 2
        corner = (high - low) / 2 + 0.3
        mid = (low + high) / 2
        for dy in range(low, high + 1):
            for dx in range(low, high + 1):
                if width < 3 or (dx - mid) ** 2 + (dy - mid) ** 2 <= corner * corner:
                    self.put(round(x) + dx, round(y) + dy, c)

    def polyline(self, points, c, width=1):
        for (a, b) in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], c, width)

    def polygon(self, points, fill=None, outline=None, width=1):
        if fill:
            ys = [p[1] for p in points]
            for y in range(int(min(ys)), int(math.ceil(max(ys))) + 1):
                cy = y + 0.5
                xs = []
                for (a, b) in zip(points, points[1:] + points[:1]):
                    if (a[1] <= cy < b[1]) or (b[1] <= cy < a[1]):
                        xs.append(a[0] + (cy - a[1]) * (b[0] - a[0]) / (b[1] - a[1]))
                xs.sort()
                for i in range(0, len(xs) - 1, 2):
                    for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                        self.put(x, y, fill)
        if outline:
            self.polyline(points + points[:1], outline, width)

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=None, width=1):
        if fill:
            for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
                for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                    if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                        self.put(x, y, fill)
        if outline:
            self.arc(cx, cy, rx, ry, 0, 360, outline, width)

    def arc(self, cx, cy, rx, ry, start, end, c, width=1):
        """Degrees counter-clockwise from the right, y pointing down on screen."""
        steps = int(max(rx, ry) * abs(end - start) / 20) + 8
        points = []
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            points.append((cx + rx * math.cos(a), cy - ry * math.sin(a)))
        self.polyline(points, c, width)

    def glyph(self, left, top, rows, c, scale=1):
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch != " ":
                    self.rect(left + x * scale, top + y * scale, left + (x + 1) * scale,
                              top + (y + 1) * scale, c)

    def pixels(self, left, top, rows):
        """Rows of legend characters; blanks leave the picture as it is."""
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch != " ":
                    self.put(left + x, top + y, ch)

    def save(self, path, comment):
        used = sorted({c for row in self.rows for c in row})
        with open(path, "w", encoding="ascii", newline="\n") as out:
            out.write("# " + comment + "\n")
            out.write("# Drawn by draw_art.py; one character a pixel, the legend names the colours.\n")
            out.write("%d %d\n" % (self.width, self.height))
            for c in used:
                out.write("%s %s\n" % (c, COLOURS[c]))
            out.write("-\n")
            for row in self.rows:
                out.write("".join(row) + "\n")


# ---- The toolbox ------------------------------------------------------------------------------

CELL = 28
PITCH = 29


def button(p, left, top, height=CELL):
    """A raised button face: light at the top and left, shadow at the bottom and right."""
    right, bottom = left + CELL, top + height
    p.rect(left, top, right, bottom, ".")
    p.line(left, top, right - 1, top, "w")
    p.line(left, top, left, bottom - 1, "w")
    p.line(left + 1, top + 1, right - 2, top + 1, "s")
    p.line(left + 1, top + 1, left + 1, bottom - 2, "s")
    p.line(left, bottom - 1, right - 1, bottom - 1, "k")
    p.line(right - 1, top, right - 1, bottom - 1, "k")
    p.line(left + 1, bottom - 2, right - 2, bottom - 2, "d")
    p.line(right - 2, top + 1, right - 2, bottom - 2, "d")


POINTER = [
    "k",
    "kk",
    "kwk",
    "kwwk",
    "kwwwk",
    "kwwwwk",
    "kwwwwwk",
    "kwwwwwwk",
    "kwwwwwwwk",
    "kwwwwwwwwk",
    "kwwwwwkkkkk",
    "kwwkwwk",
    "kwk kwwk",
    "kk  kwwk",
    "k    kwwk",
    "     kwwk",
    "      kk",
]


def icon_selection(p, x, y):
    p.pixels(x + 9, y + 5, POINTER)


def icon_text(p, x, y):
    a = ["    ##    ",
         "    ##    ",
         "   ####   ",
         "   # ##   ",
         "  ##  ##  ",
         "  ##  ##  ",
         " ######## ",
         " ##    ## ",
         "##      ##",
         "##      ##"]
    p.glyph(x + 4, y + 4, a, "k", 2)


def icon_magnifier(p, x, y):
    p.ellipse(x + 11.5, y + 11.5, 6, 6, fill="l", outline="k", width=2)
    p.line(x + 16, y + 16, x + 22, y + 22, "n", 3)


def icon_rotate(p, x, y):
    p.arc(x + 14, y + 14, 8, 8, 60, 330, "k", 2)
    tip = (x + 14 + 8 * math.cos(math.radians(60)), y + 14 - 8 * math.sin(math.radians(60)))
    p.polygon([(tip[0] - 4, tip[1] - 4), (tip[0] + 4, tip[1] - 1), (tip[0] - 1, tip[1] + 4)], fill="k")
    for (a, b) in [(14, 6), (22, 14), (14, 22), (6, 14)]:
        p.rect(x + a - 1, y + b - 1, x + a + 2, y + b + 2, "b")


def icon_text_box(p, x, y):
    p.rect(x + 5, y + 6, x + 23, y + 22, "w")
    p.frame(x + 5, y + 6, x + 23, y + 22, "k")
    for i, length in enumerate([12, 10, 12, 7]):
        p.line(x + 8, y + 9 + 3 * i, x + 8 + length - 1, y + 9 + 3 * i, "n")


def icon_picker(p, x, y):
    p.line(x + 7, y + 21, x + 17, y + 11, "k", 3)
    p.line(x + 8, y + 20, x + 16, y + 12, "l")
    p.ellipse(x + 19.5, y + 8.5, 3.5, 3.5, fill="k")
    p.line(x + 14, y + 8, x + 20, y + 14, "k", 2)
    p.put(x + 6, y + 22, "b")
    p.put(x + 5, y + 23, "b")


def icon_time_field(p, x, y):
    p.ellipse(x + 14, y + 14, 9, 9, fill="w", outline="k", width=2)
    for h in range(12):
        a = math.radians(h * 30)
        p.put(x + 14 + 7 * math.cos(a), y + 14 + 7 * math.sin(a), "n")
    p.line(x + 14, y + 14, x + 14, y + 8, "k", 2)
    p.line(x + 14, y + 14, x + 18, y + 16, "k", 2)
    p.line(x + 14, y + 14, x + 10, y + 19, "r")


def icon_page_field(p, x, y):
    p.rect(x + 6, y + 4, x + 22, y + 24, "w")
    p.frame(x + 6, y + 4, x + 22, y + 24, "k")
    one = ["  # ", " ## ", "# # ", "  # ", "  # ", "  # ", "  # ", " ###"]
    p.glyph(x + 12, y + 10, one, "k")
    p.line(x + 8, y + 14, x + 10, y + 14, "k")
    p.line(x + 18, y + 14, x + 20, y + 14, "k")


def icon_line(p, x, y):
    p.line(x + 6, y + 21, x + 21, y + 6, "k", 2)


def icon_polyline(p, x, y):
    p.polyline([(x + 5, y + 20), (x + 10, y + 8), (x + 15, y + 18), (x + 22, y + 6)], "k", 2)


def arrow_head(p, tipx, tipy, fromx, fromy, c="k"):
    a = math.atan2(tipy - fromy, tipx - fromx)
    size, spread = 7, math.radians(28)
    left = (tipx - size * math.cos(a - spread), tipy - size * math.sin(a - spread))
    right = (tipx - size * math.cos(a + spread), tipy - size * math.sin(a + spread))
    p.polygon([(tipx, tipy), left, right], fill=c)


def icon_arrow_line(p, x, y):
    p.line(x + 6, y + 21, x + 18, y + 9, "k", 2)
    arrow_head(p, x + 22, y + 5, x + 6, y + 21)


def icon_double_arrow_line(p, x, y):
    p.line(x + 9, y + 18, x + 18, y + 9, "k", 2)
    arrow_head(p, x + 22, y + 5, x + 6, y + 21)
    arrow_head(p, x + 5, y + 22, x + 21, y + 6)


def icon_curve_segment(p, x, y):
    p.arc(x + 21, y + 21, 15, 15, 90, 180, "k", 2)
    p.rect(x + 5, y + 20, x + 8, y + 23, "b")
    p.rect(x + 20, y + 5, x + 23, y + 8, "b")


def icon_smooth_curve(p, x, y):
    points = []
    for i in range(41):
        t = i / 40
        points.append((x + 5 + 17 * t, y + 14 - 7 * math.sin(t * 2 * math.pi)))
    p.polyline(points, "k", 2)


def icon_dotted_frame(p, x, y):
    for i in range(5, 23):
        if i % 3 != 2:
            for (a, b) in [(i, 6), (i, 21), (5, i - 1 if i < 22 else 21), (22, i - 1 if i < 22 else 21)]:
                p.put(x + a, y + b, "k")


def icon_ruled_area(p, x, y):
    p.rect(x + 5, y + 6, x + 23, y + 22, "w")
    for i in range(4):
        p.line(x + 5, y + 8 + 4 * i, x + 22, y + 8 + 4 * i, "b")
    p.frame(x + 5, y + 6, x + 23, y + 22, "k")


def shape_rect(p, x, y, fill):
    if fill:
        p.rect(x + 5, y + 7, x + 23, y + 21, "b")
    p.frame(x + 5, y + 7, x + 23, y + 21, "k")
    p.frame(x + 6, y + 8, x + 22, y + 20, "k")


def rounded_points(x, y, left, top, right, bottom, r):
    points = []
    corners = [(right - r, top + r, 90, 0), (right - r, bottom - r, 0, -90),
               (left + r, bottom - r, -90, -180), (left + r, top + r, 180, 90)]
    for (cx, cy, a0, a1) in corners:
        for i in range(7):
            a = math.radians(a0 + (a1 - a0) * i / 6)
            points.append((x + cx + r * math.cos(a), y + cy - r * math.sin(a)))
    return points


def shape_round_rect(p, x, y, fill):
    points = rounded_points(x, y, 5.5, 7.5, 21.5, 19.5, 4)
    p.polygon(points, fill="b" if fill else None, outline="k", width=2)


def shape_ellipse(p, x, y, fill):
    p.ellipse(x + 14, y + 14, 9, 6.5, fill="b" if fill else None, outline="k", width=2)


def shape_polygon(p, x, y, fill):
    points = [(x + 6, y + 20), (x + 9, y + 7), (x + 17, y + 5), (x + 22, y + 14), (x + 15, y + 22)]
    p.polygon(points, fill="b" if fill else None, outline="k", width=2)


def shape_pie(p, x, y, fill):
    cx, cy, r = x + 12, y + 15, 9
    points = [(cx, cy)]
    for i in range(25):
        a = math.radians(90 + 270 * i / 24)
        points.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    p.polygon(points, fill="b" if fill else None, outline="k", width=2)


TOOLBOX = [
    (icon_selection, icon_text),
    (icon_magnifier, icon_rotate),
    (icon_text_box, icon_picker),
    (icon_time_field, icon_page_field),
    (icon_line, icon_polyline),
    (icon_arrow_line, icon_double_arrow_line),
    (icon_curve_segment, icon_smooth_curve),
    (icon_dotted_frame, icon_ruled_area),
    (lambda p, x, y: shape_rect(p, x, y, False), lambda p, x, y: shape_round_rect(p, x, y, False)),
    (lambda p, x, y: shape_ellipse(p, x, y, False), lambda p, x, y: shape_polygon(p, x, y, False)),
    (lambda p, x, y: shape_rect(p, x, y, True), lambda p, x, y: shape_round_rect(p, x, y, True)),
    (lambda p, x, y: shape_ellipse(p, x, y, True), lambda p, x, y: shape_polygon(p, x, y, True)),
    (lambda p, x, y: shape_pie(p, x, y, True), lambda p, x, y: shape_pie(p, x, y, False)),
]


def draw_toolbox():
    p = Picture(58, 405, "d")  # the gaps between the buttons
    for row, (left, right) in enumerate(TOOLBOX):
        for column, draw in enumerate((left, right)):
            x, y = column * PITCH, row * PITCH
            button(p, x, y)
            draw(p, x, y)
    # The colour discs lie on a plain face; the program paints them.
    top = 13 * PITCH
    for column in range(2):
        x = column * PITCH
        button(p, x, top, 27)
    return p


# ---- The information picture ------------------------------------------------------------------

LETTERS = {
    "Q": ["  ####  ", " ##  ## ", "##    ##", "##    ##", "##    ##", "##  # ##",
          " ##  ## ", "  ### ##", "       #"],
    "u": ["        ", "        ", "##    ##", "##    ##", "##    ##", "##    ##",
          "##   ###", " #### ##", "        "],
    "i": ["   ##   ", "        ", "  ###   ", "   ##   ", "   ##   ", "   ##   ",
          "   ##   ", "  ####  ", "        "],
    "l": ["  ###   ", "   ##   ", "   ##   ", "   ##   ", "   ##   ", "   ##   ",
          "   ##   ", "  ####  ", "        "],
    "s": ["        ", "        ", " ###### ", "##      ", " #####  ", "     ## ",
          "     ## ", "######  ", "        "],
    "e": ["        ", "        ", " ###### ", "##    ##", "########", "##      ",
          "##      ", " ###### ", "        "],
    "t": ["   ##   ", "   ##   ", "####### ", "   ##   ", "   ##   ", "   ##   ",
          "   ## # ", "    ### ", "        "],
}


def draw_info():
    p = Picture(320, 180, "w")
    p.rect(0, 0, 320, 180, "s")
    p.rect(0, 0, 320, 6, "b")
    p.rect(0, 174, 320, 180, "b")
    # A quill: the vane as a slanted leaf, the shaft through it.
    vane = []
    for i in range(31):
        t = i / 30
        vane.append((40 + 70 * t, 140 - 110 * t - 18 * math.sin(t * math.pi)))
    for i in range(31):
        t = 1 - i / 30
        vane.append((40 + 70 * t + 18 * math.sin(t * math.pi), 140 - 110 * t))
    p.polygon(vane, fill="l", outline="b", width=2)
    p.line(34, 150, 108, 32, "n", 2)
    for i in range(4, 26, 4):
        t = i / 30
        sx, sy = 40 + 70 * t, 140 - 110 * t
        p.line(sx, sy, sx - 10 * math.sin(t * math.pi) - 4, sy - 14 * math.sin(t * math.pi), "b")
    p.ellipse(34, 152, 3, 3, fill="k")
    x = 130
    for ch in "Quillset":
        p.glyph(x, 62, LETTERS[ch], "n", 3)
        x += 22
    p.line(130, 100, 300, 100, "r", 2)
    return p


# ---- The colour mixer -------------------------------------------------------------------------

SMALL = {
    "R": ["####", "#  #", "#  #", "### ", "# # ", "#  #", "#  #"],
    "G": [" ###", "#   ", "#   ", "# ##", "#  #", "#  #", " ###"],
    "B": ["### ", "#  #", "#  #", "### ", "#  #", "#  #", "### "],
}


def sunken(p, left, top, right, bottom):
    """A well for a gauge or a swatch: shadow at the top and left, light at the bottom and right."""
    p.line(left - 1, top - 1, right, top - 1, "d")
    p.line(left - 1, top - 1, left - 1, bottom, "d")
    p.line(left - 1, bottom, right, bottom, "w")
    p.line(right, top - 1, right, bottom, "w")


def draw_colours():
    """The colour mixer "ColorBmp": three gauges for red, green and blue, and the two colours."""
    p = Picture(150, 96, ".")
    for i, letter in enumerate("RGB"):
        top = 6 + 22 * i
        p.glyph(6, top + 4, SMALL[letter], "n")
        sunken(p, 20, top, 146, top + 16)
    sunken(p, 20, 72, 80, 92)
    sunken(p, 86, 72, 146, 92)
    return p


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    draw_toolbox().save(os.path.join(here, "toolbox.pix"), "The toolbox \"WerkBmp\": 58 x 405")
    draw_colours().save(os.path.join(here, "colours.pix"), "The colour mixer \"ColorBmp\"")
    draw_info().save(os.path.join(here, "info.pix"), "The information picture \"infBmp\"")


if __name__ == "__main__":
    main()
