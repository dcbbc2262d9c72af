#!/usr/bin/env python3
"""Writes the seed files of the highscore fuzz target: good tables and the ways a table file goes wrong.
Usage: fuzz/score/make_seeds.py OUT_FOLDER"""
import os
import struct
import sys
import zlib


def record(name, score, style=1, minute=0):
    fields = [1, 3, score, 10, 50, 120] + list(range(10)) + [2, 1, 0]  # levels, stats, combos, squares
    fields += [1, 1, 0, 1, style]  # width, height, tile style, length, style
    return (name.encode()[:15].ljust(16, b"\0") + struct.pack("<24i", *fields) + bytes([1, 1, 0, 0]) +
            struct.pack("<5i", minute, 22, 9, 3, 2005))


def table(records, version=0.7, count=None, crc_ok=True):
    body = b"".join(records)
    crc = zlib.crc32(body) ^ (0 if crc_ok else 1)
    return struct.pack("<Ifi", crc, version, len(records) if count is None else count) + body


out = sys.argv[1]
os.makedirs(out, exist_ok=True)
three = [record("ann", 500), record("bob", 800, minute=7), record("<i>cy</i>", 300, style=2)]
seeds = {
    "good_three": table(three),
    "empty_table": table([]),
    "bad_crc": table(three, crc_ok=False),
    "count_too_big": table(three, count=4),
    "count_negative": table(three, count=-1),
    "version_1_3": table(three, version=1.3),
    "version_0_3": table(three, version=0.3),
    "short_header": table(three)[:7],
    "no_terminator": table([b"x" * 16 + record("", 1)[16:]]),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
