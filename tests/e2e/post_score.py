#!/usr/bin/env python3
"""Posts the first row of a highscore.dat to the score server as the game does (the 27 fields and the replay as the
file field "replay"), optionally with the score raised and the check value computed for the raised score, as a
forger would. Prints the HTTP status and the answer's text.
Usage: post_score.py URL HIGHSCORE_DAT REPLAY MULTIPLIER KEY [RAISE]"""
import struct, sys, urllib.error, urllib.request, uuid

url, table, replay_file, multiplier, key = sys.argv[1:6]
raise_by = int(sys.argv[6]) if len(sys.argv) > 6 else 0
row = open(table, "rb").read()[12:12 + 136]
name = row[:16].split(b"\0")[0]
startlevel, endlevel, score, lines, pieces, duration = struct.unpack("<6i", row[16:40])
combos = struct.unpack("<10i", row[40:80])
silver, gold, big = struct.unpack("<3i", row[80:92])
width, height, tile, length, style = struct.unpack("<5i", row[92:112])
del_lines, del_colors = row[112], row[113]
minute, hour, day, month, year = struct.unpack("<5i", row[116:136])
score += raise_by


def compact(n):
    t = "%x" % (n & 0xFFFFFFFF)
    if len(t) > 3:
        t = t[3:]
    return t.rjust(3)


mc = (score * int(multiplier) + len(name) * 1009 + hour * 60 + minute) & 0xFFFFFFFF
mc ^= int(key)
if mc >= 1 << 31:
    mc -= 1 << 32
fields = [("name", name), ("email", b""), ("avatar", b""), ("link", b""), ("del_lines", b"%d" % del_lines),
          ("del_colors", b"%d" % del_colors), ("game_style", b"%d" % style), ("game_length", b"%d" % length),
          ("tile_style", b"%d" % tile), ("pheight", b"%d" % height), ("pwidth", b"%d" % width), ("mc", b"%d" % mc),
          ("year", b"%d" % year), ("month", b"%d" % month), ("day", b"%d" % day), ("hour", b"%d" % hour),
          ("minute", b"%d" % minute), ("score", b"%d" % score), ("version", b"0.7"), ("lines", b"%d" % lines),
          ("pieces", b"%d" % pieces), ("duration", b"%d" % duration), ("startlevel", b"%d" % startlevel),
          ("endlevel", b"%d" % endlevel), ("squares", (compact(silver) + compact(gold) + compact(big)).encode()),
          ("combos", "".join(compact(c) for c in combos).encode()), ("submit", b"send")]
boundary = uuid.uuid4().hex
body = b""
for k, v in fields:
    body += b"--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n" % (boundary.encode(), k.encode(), v)
body += (b"--%s\r\nContent-Disposition: form-data; name=\"replay\"; filename=\"game.clrp\"\r\n"
         b"Content-Type: application/octet-stream\r\n\r\n" % boundary.encode())
body += open(replay_file, "rb").read() + b"\r\n--%s--\r\n" % boundary.encode()
request = urllib.request.Request(url, data=body, headers={"Content-Type": "multipart/form-data; boundary=" + boundary})
try:
    with urllib.request.urlopen(request, timeout=60) as r:
        print(r.status, r.read().decode(errors="replace").strip())
except urllib.error.HTTPError as e:
    print(e.code, e.read().decode(errors="replace").strip())
