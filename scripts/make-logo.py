#!/usr/bin/env python3
"""Writes resources/logo.bmp: the product's logo, 302 x 93, 32-bit, every pixel opaque.

Drawn from shapes and a small pixel font of our own; run it again after changing the design.
"""
import os
import struct

WIDTH, HEIGHT = 302, 93

# 5 x 7 glyphs, one string per row, '#' set.
FONT = {
    'S': [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    'F': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    'X': ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    'I': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"],
    'N': ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    'T': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    'A': [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'L': ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    'E': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    'R': ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    ' ': ["     "] * 7,
}

# Pixels as (r, g, b), row 0 at the top.
pixels = [[(0, 0, 0)] * WIDTH for _ in range(HEIGHT)]


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def fill(x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, HEIGHT)):
        for x in range(max(x0, 0), min(x1, WIDTH)):
            pixels[y][x] = colour


def text(x, y, s, scale, colour, spacing=1):
    for ch in s:
        for row, line in enumerate(FONT[ch]):
            for col, cell in enumerate(line):
                if cell == '#':
                    fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, colour)
        x += (5 + spacing) * scale


# Background: a soft vertical gradient.
for y in range(HEIGHT):
    fill(0, y, WIDTH, y + 1, mix((250, 252, 255), (214, 226, 242), y / (HEIGHT - 1)))

# The mark: a rounded square with a box and a downward arrow, lit from the top.
MX, MY, MS, RADIUS = 11, 11, 71, 12
for y in range(MY, MY + MS):
    for x in range(MX, MX + MS):
        dx = max(MX + RADIUS - x, 0, x - (MX + MS - 1 - RADIUS))
        dy = max(MY + RADIUS - y, 0, y - (MY + MS - 1 - RADIUS))
        if dx * dx + dy * dy <= RADIUS * RADIUS:
            pixels[y][x] = mix((66, 133, 214), (24, 72, 150), (y - MY) / MS)
fill(MX + 16, MY + 40, MX + MS - 16, MY + 58, (245, 248, 252))   # the box
fill(MX + 16, MY + 40, MX + MS - 16, MY + 43, (190, 205, 228))   # its lid
fill(MX + 31, MY + 10, MX + 40, MY + 30, (255, 204, 64))         # the arrow's shaft
for i in range(10):                                              # and its head
    fill(MX + 26 + i, MY + 28 + i, MX + 45 - i, MY + 29 + i, (255, 204, 64))

# The name and what it does.
text(100, 13, "SFX", 6, (24, 72, 150))
fill(100, 60, 292, 62, (66, 133, 214))
text(100, 68, "INSTALLER", 2, (60, 70, 90), spacing=2)

# A 32-bit BMP, rows bottom first, alpha 255 everywhere.
stride = WIDTH * 4
body = bytearray()
for y in reversed(range(HEIGHT)):
    for r, g, b in pixels[y]:
        body += bytes((b, g, r, 255))
header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(body), 0, 0, 14 + 40)
info = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 32, 0, len(body), 2835, 2835, 0, 0)
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'logo.bmp')
with open(out, 'wb') as f:
    f.write(header + info + body)
