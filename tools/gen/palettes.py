#!/usr/bin/env python3
"""Searches piece colours for the colour-vision palettes (src/stored/palettes.cpp).

Colours are judged as the test judges them (tests/settings/palettes_test.cpp): sRGB through the Machado, Oliveira
and Fernandes (2009) matrix of a kind of dichromacy at full severity (on linear RGB), then CIELAB 1976 distances.
A random-restart hill climb moves the free colours to make the smallest distance (to each other and to the fixed
colours, under every vision named) as large as it can, keeping every free colour at L* 40 or lighter so that it
stands out from the dark arena.

  tools/gen/palettes.py extend deut 4        # four colours beside the eight fixed ones, for deuteranopes
  tools/gen/palettes.py all 12               # twelve colours for all three kinds and normal vision at once

The fixed eight are Okabe and Ito's Color Universal Design set (2008). Deterministic: the seed is fixed.
"""
import math
import random
import sys

MACHADO = {
    'prot': [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
    'deut': [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
    'trit': [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.303900]],
}
OKABE_ITO = ['#D55E00', '#009E73', '#0072B2', '#F0E442', '#56B4E9', '#CC79A7', '#E69F00', '#FFFFFF']


def linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def lab(rgb, vision=None):
    r, g, b = (linear(x) for x in rgb)
    if vision:
        m = MACHADO[vision]
        r, g, b = (min(1, max(0, m[i][0] * r + m[i][1] * g + m[i][2] * b)) for i in range(3))
    x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b
    f = lambda t: t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = f(x / 0.95047), f(y), f(z / 1.08883)
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def worst(fixed, free, visions):
    colours = fixed + free
    w = 1e9
    for v in visions:
        labs = [lab(c, v) for c in colours]
        for i in range(len(labs)):
            for j in range(max(i + 1, len(fixed)), len(labs)):
                w = min(w, math.dist(labs[i], labs[j]))
    for c in free:
        lightness = lab(c)[0]
        if lightness < 40:
            w = min(w, 15 - (40 - lightness))
    return w


def search(fixed, count, visions, seed=1, restarts=8, steps=2500):
    rnd = random.Random(seed)
    best, best_score = None, -1e9
    for _ in range(restarts):
        free = [[rnd.random() for _ in range(3)] for _ in range(count)]
        score, step = worst(fixed, free, visions), 0.3
        for it in range(steps):
            i = rnd.randrange(count)
            old = free[i]
            free[i] = [min(1, max(0, v + rnd.gauss(0, step))) for v in old]
            new = worst(fixed, free, visions)
            if new >= score:
                score = new
            else:
                free[i] = old
            if it % 300 == 299:
                step = max(0.02, step * 0.75)
        if score > best_score:
            best, best_score = [c[:] for c in free], score
    return best, best_score


def rgb(hexcode):
    return [int(hexcode[i:i + 2], 16) / 255 for i in (1, 3, 5)]


def main():
    args = sys.argv[1:]
    if not ((len(args) == 3 and args[0] == 'extend' and args[1] in MACHADO) or (len(args) == 2 and args[0] == 'all')):
        sys.exit(__doc__)
    count = int(args[-1])
    if args[0] == 'extend':
        fixed, visions = [rgb(h) for h in OKABE_ITO], [None, sys.argv[2]]
    else:
        fixed, visions = [], [None, 'prot', 'deut', 'trit']
    colours, score = search(fixed, count, visions)
    print('smallest distance %.1f' % score)
    print(', '.join('0x%02X%02X%02X' % tuple(round(v * 255) for v in c) for c in colours))


if __name__ == '__main__':
    main()
