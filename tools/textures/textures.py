#!/usr/bin/env python3
"""Draws the fourteen shipped default textures of the material groups:
data/system/texture/<group folder>/<name>.bmp, 96 x 96 pixels, 24-bit BMP.

The drawings are plain patterns (plaster speckles, fibre waves, a brick
bond, pores, wood grain, ...), made the same way on every run; run this
script after changing them and commit its output:

    python3 tools/textures/textures.py [output folder]

(the output folder defaults to data/system/texture).
"""
import math
import os
import random
import struct
import sys

SIZE = 96


def write_bmp(path, pixels):
    """pixels[y][x] = (r, g, b), top row first; rows stored bottom up."""
    row_bytes = SIZE * 3
    pad = (4 - row_bytes % 4) % 4
    image = bytearray()
    for y in range(SIZE - 1, -1, -1):
        for r, g, b in pixels[y]:
            image += bytes((b, g, r))
        image += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(header + info + image)
    os.replace(tmp, path)


def clamp(v):
    return max(0, min(255, int(v)))


def canvas(colour):
    return [[colour for _ in range(SIZE)] for _ in range(SIZE)]


def speckle(base, spread, seed):
    rnd = random.Random(seed)
    img = canvas(base)
    for y in range(SIZE):
        for x in range(SIZE):
            d = rnd.randint(-spread, spread)
            img[y][x] = tuple(clamp(c + d) for c in base)
    return img


def waves(base, line, period, seed):
    img = speckle(base, 10, seed)
    for y in range(SIZE):
        for x in range(SIZE):
            if abs(math.sin((y + 6 * math.sin(x / 9.0)) * 2 * math.pi / period)) > 0.93:
                img[y][x] = line
    return img


def bricks(stone, joint, course, length, seed):
    img = speckle(stone, 14, seed)
    for y in range(SIZE):
        row = y // course
        for x in range(SIZE):
            offset = (length // 2) * (row % 2)
            if y % course < 2 or (x + offset) % length < 2:
                img[y][x] = joint
    return img


def pores(base, hole, seed):
    rnd = random.Random(seed)
    img = speckle(base, 8, seed)
    for _ in range(70):
        cx, cy, r = rnd.randrange(SIZE), rnd.randrange(SIZE), rnd.choice((1, 1, 2, 2, 3))
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    img[y % SIZE][x % SIZE] = hole
    return img


def grain(light, dark, seed, vertical=False):
    rnd = random.Random(seed)
    phase = [rnd.uniform(0, 6.28) for _ in range(3)]
    img = canvas(light)
    for y in range(SIZE):
        for x in range(SIZE):
            u, v = (y, x) if vertical else (x, y)
            t = math.sin(v * 0.55 + 3 * math.sin(u / 17.0 + phase[0]) + phase[1]) * 0.5 + 0.5
            t = t ** 3
            img[y][x] = tuple(clamp(a + (b - a) * t + rnd.randint(-4, 4)) for a, b in zip(light, dark))
    return img


def hatch(base, line, step, seed):
    img = speckle(base, 4, seed)
    for y in range(SIZE):
        for x in range(SIZE):
            if (x + y) % step == 0:
                img[y][x] = line
    return img


def strands(base, seed):
    rnd = random.Random(seed)
    img = speckle(base, 12, seed)
    for _ in range(60):
        x, y = rnd.randrange(SIZE), rnd.randrange(SIZE)
        angle = rnd.uniform(0, math.pi)
        shade = tuple(clamp(c - rnd.randint(25, 60)) for c in base)
        for t in range(rnd.randint(8, 18)):
            img[int(y + t * math.sin(angle)) % SIZE][int(x + t * math.cos(angle)) % SIZE] = shade
    return img


def tiles(base, edge):
    img = speckle(base, 10, 11)
    for y in range(SIZE):
        for x in range(SIZE):
            sx = (x + 12 * ((y // 24) % 2)) % 24
            if y % 24 > 20 or sx < 1 or (y % 24) > 14 + abs(sx - 12) // 2:
                img[y][x] = edge
    return img


def squares(base, line):
    img = speckle(base, 6, 13)
    for y in range(SIZE):
        for x in range(SIZE):
            if x % 32 == 0 or y % 32 == 0:
                img[y][x] = line
    return img


TEXTURES = [
    ("undefined.bmp", lambda: hatch((225, 225, 225), (150, 150, 150), 8, 0)),
    ("1_Putz/Putz_cremeweiß_1.bmp", lambda: speckle((238, 230, 210), 14, 1)),
    ("2_Dämmstoff/Dämmstoff_Glaswolle_1.bmp", lambda: waves((236, 214, 120), (190, 160, 60), 12, 2)),
    ("3_Ziegel (Mauerwerk)/Ziegel_Mauer_klassisch.bmp", lambda: bricks((170, 70, 50), (205, 200, 190), 16, 48, 3)),
    ("4_Beton/Beton_Porenleichtbeton.bmp", lambda: pores((205, 205, 200), (160, 160, 155), 4)),
    ("5_Bauholz/Holz_Fichte.bmp", lambda: grain((232, 200, 150), (180, 130, 80), 5)),
    ("6_Hohlraum/Hohlraum_Luft.bmp", lambda: hatch((240, 248, 255), (200, 220, 240), 12, 6)),
    ("7_Kunststoff/Kunststoff_Folie.bmp", lambda: waves((120, 160, 200), (80, 120, 170), 24, 7)),
    ("8_Gipsbauplatten/GKB+GFP.bmp", lambda: speckle((228, 228, 222), 6, 8)),
    ("9_Dämmstoff (Pflanzliche, tierische)/Dämmstoff_Baumwolle.bmp", lambda: strands((240, 238, 228), 9)),
    ("10_Holzwerkstoffe/Platte_OSB geschliffen.bmp", lambda: strands((214, 178, 120), 10)),
    ("11_Dachziegel,-steine/Ziegel_Dach_ ziegelrot_1.bmp", lambda: tiles((180, 70, 45), (120, 40, 25))),
    ("12_Holzschindeln/Holz_Schindl_1.bmp", lambda: bricks((160, 120, 80), (90, 60, 35), 24, 20, 12)),
    ("13_Bodenbeläge/Kunststoff_Bodenbelag.bmp", lambda: squares((150, 170, 150), (110, 130, 110))),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "system", "texture")
    for name, draw in TEXTURES:
        write_bmp(os.path.join(out, name), draw())


if __name__ == "__main__":
    main()
