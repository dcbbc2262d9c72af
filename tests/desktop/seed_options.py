#!/usr/bin/env python3
"""Writes an options file for a test run of the game, so that no first-start dialog stops it.

Usage: seed_options.py SIMULATOR PATH [OFFSET=u8:VALUE | OFFSET=i32:VALUE ...]
The simulator writes the default record (cubelune-sim --save-options); the given fields are then set in place.
"""
import os
import struct
import subprocess
import sys

sim, path, *fields = sys.argv[1:]
os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
if os.path.exists(path):
    os.remove(path)
subprocess.run([sim, "--save-options", path], check=True, stdout=subprocess.DEVNULL)
with open(path, "r+b") as f:
    for field in fields:
        offset, spec = field.split("=")
        kind, value = spec.split(":")
        f.seek(int(offset))
        f.write(struct.pack("<B" if kind == "u8" else "<i", int(value)))
assert os.path.getsize(path) == 7284
