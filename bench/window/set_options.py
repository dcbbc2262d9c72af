#!/usr/bin/env python3
"""Sets fields of a Cubelune options file in place: set_options.py FILE name=value ...

Only the fields the window benchmarks need; offsets are those of the 7284-byte options record."""
import struct
import sys

FIELDS = {
    "hogCpu": (0, "<B"),
    "computerSpeed": (12, "<i"),
    "fixedTimeStep": (240, "<B"),
    "players": (248, "<i"),
    "gameStyle": (252, "<i"),
    "startLevel": (256, "<i"),
    "gameLength": (260, "<i"),
    "tileStyle": (264, "<i"),
    "colorLineLength": (268, "<i"),
    "colors": (272, "<i"),
    "squareClearArea": (276, "<i"),
    "delLines": (280, "<B"),
    "delColors": (281, "<B"),
    "fuse": (282, "<B"),
    "pushDepth": (284, "<i"),
    "widthIndex": (6684, "<i"),
    "specialEffects": (7108, "<B"),
    "showSky": (7126, "<B"),
    "showFrameRate": (7127, "<B"),
    "specialEffects": (7108, "<B"),
    "showSinglePlayerExtras": (7123, "<B"),
    "showSky": (7126, "<B"),
    "reflections": (7164, "<i"),
    "motionBlur": (7270, "<B"),
    "billboards": (7271, "<B"),
    "heightIndex": (6688, "<i"),
    "windowWidth": (7152, "<i"),
    "windowHeight": (7156, "<i"),
}

# The Tri-Stackrun preset: three players on a 20-column arena.
TRI = dict(players=3, gameStyle=8, startLevel=0, gameLength=1, tileStyle=0, colorLineLength=5, colors=4,
           squareClearArea=0, delLines=1, delColors=1, fuse=0, pushDepth=2, widthIndex=4, heightIndex=1)


def main():
    path = sys.argv[1]
    data = bytearray(open(path, "rb").read())
    if len(data) != 7284:
        sys.exit(f"{path}: {len(data)} bytes, not an options file")
    values = {}
    for arg in sys.argv[2:]:
        if arg == "tri":
            values.update(TRI)
            continue
        name, value = arg.split("=")
        values[name] = int(value)
    for name, value in values.items():
        offset, fmt = FIELDS[name]
        struct.pack_into(fmt, data, offset, value)
    open(path, "wb").write(bytes(data))


if __name__ == "__main__":
    main()
