#!/usr/bin/env python3
"""Hostile clients of the score server, for tests/server/hostile.sh (127.0.0.1 and other loopback addresses only).

  flood PORT SLOW SECONDS [FLOODS]
                             SLOW connections that each send a header line every 3 s (spread over loopback source
                             addresses, 16 each), and FLOODS (default 8) that send a million header lines as fast
                             as they can; both connect again when the server closes them. Runs SECONDS, prints what
                             it did.
  bodies PORT                chunked, length-less and oversized bodies to the upload and to an unknown path;
                             prints "ok" or the wrong answers (exit 1).
  per-address PORT N         N connections from one address held open at once; prints how many the server closed
                             at once.
  get PORT PATH              one GET; prints the status.
"""
import selectors
import socket
import sys
import threading
import time

UPLOAD = b"/games/cubelune/savescore_072.php"


def connect(port, source):
    s = socket.socket()
    s.bind((source, 0))
    s.settimeout(10)
    s.connect(("127.0.0.1", port))
    return s


def status_of(data):
    try:
        return int(data.split(b" ", 2)[1])
    except (IndexError, ValueError):
        return 0


def exchange(port, head, body=b"", source="127.0.0.1", keep_sending=0):
    """Sends head and body (then up to keep_sending more bytes while the server reads), returns the status."""
    s = connect(port, source)
    try:
        s.sendall(head + body)
        sent = 0
        while sent < keep_sending:
            s.sendall(b"a" * 65536)
            sent += 65536
    except OSError:
        pass
    try:
        data = s.recv(4096)
    except OSError:
        data = b""
    s.close()
    return status_of(data)


def bodies(port):
    def chunks(n):
        return b"".join(b"10000\r\n" + b"a" * 65536 + b"\r\n" for _ in range(n)) + b"0\r\n\r\n"

    form = b"Content-Type: multipart/form-data; boundary=zz\r\n"
    cases = [
        ("chunked upload", b"POST " + UPLOAD + b" HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n" + form +
         b"\r\n", chunks(64), (411, 413)),
        ("chunked to an unknown path", b"POST /nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         chunks(64), (411,)),
        ("length-less upload", b"POST " + UPLOAD + b" HTTP/1.1\r\nHost: x\r\n" + form + b"\r\n", b"a" * 100000,
         (411,)),
        ("oversized upload", b"POST " + UPLOAD + b" HTTP/1.1\r\nHost: x\r\nContent-Length: 200000000\r\n" + form +
         b"\r\n", b"", (413,)),
        ("oversized to an unknown path", b"POST /nothing HTTP/1.1\r\nHost: x\r\nContent-Length: 50000000\r\n\r\n",
         b"", (413,)),
        ("a body to a page", b"GET /games/cubelune/ HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\n", b"hello",
         (413,)),
    ]
    wrong = []
    for name, head, body, want in cases:
        # The big ones keep sending (50 MB) while the server should have stopped reading.
        got = exchange(port, head, body, keep_sending=50 << 20 if not body else 0)
        if got not in want:
            wrong.append(f"{name}: {got}, wanted {want}")
    print("\n".join(wrong) if wrong else "ok")
    return 1 if wrong else 0


def flood(port, slow, seconds, floods=8):
    end = time.monotonic() + seconds
    counts = {"slow_connects": 0, "slow_closed": 0, "flood_lines": 0, "flood_connects": 0}
    lock = threading.Lock()

    def flooder(index):
        source = f"127.0.2.{index + 1}"
        lines = 0
        block = b"".join(b"X-Line-%d: y\r\n" % i for i in range(1000))
        while lines < 1000000 and time.monotonic() < end:
            s = None
            try:
                s = connect(port, source)
                with lock:
                    counts["flood_connects"] += 1
                s.sendall(b"GET /games/cubelune/ HTTP/1.1\r\nHost: x\r\n")
                while lines < 1000000 and time.monotonic() < end:
                    s.sendall(block)
                    lines += 1000
            except OSError:
                pass
            finally:
                if s:
                    s.close()
        with lock:
            counts["flood_lines"] += lines

    threads = [threading.Thread(target=flooder, args=(i,)) for i in range(floods)]
    for t in threads:
        t.start()

    sel = selectors.DefaultSelector()
    socks = {}

    def open_slow(i):
        source = f"127.0.1.{i // 16 + 1}"
        try:
            s = socket.socket()
            s.bind((source, 0))
            s.setblocking(False)
            s.connect_ex(("127.0.0.1", port))
            socks[i] = (s, 0)
            sel.register(s, selectors.EVENT_READ, i)
            counts["slow_connects"] += 1
        except OSError:
            socks.pop(i, None)

    for i in range(slow):
        open_slow(i)
    next_line = time.monotonic() + 0.5
    reopen = []
    while time.monotonic() < end:
        for key, _ in sel.select(timeout=0.2):
            i = key.data
            s = key.fileobj
            try:
                data = s.recv(4096)
            except OSError:
                data = b""
            if not data:  # closed by the server: come back a moment later, as such a client would
                sel.unregister(s)
                s.close()
                socks.pop(i, None)
                counts["slow_closed"] += 1
                reopen.append((time.monotonic() + 0.5, i))
        while reopen and reopen[0][0] <= time.monotonic():
            open_slow(reopen.pop(0)[1])
        if time.monotonic() >= next_line:
            next_line += 3
            for i, (s, n) in list(socks.items()):
                try:
                    s.send(b"GET /games/cubelune/ HTTP/1.1\r\nHost: x\r\n" if n == 0 else b"X-Slow-%d: y\r\n" % n)
                    socks[i] = (s, n + 1)
                except OSError:
                    pass
    for t in threads:
        t.join()
    for s, _ in socks.values():
        s.close()
    print(" ".join(f"{k}={v}" for k, v in counts.items()))
    return 0


def per_address(port, n):
    socks = [connect(port, "127.0.3.1") for _ in range(n)]
    time.sleep(1)
    closed = 0
    for s in socks:
        s.setblocking(False)
        try:
            if s.recv(1) == b"":
                closed += 1
        except BlockingIOError:
            pass
        except OSError:
            closed += 1
    for s in socks:
        s.close()
    print(closed)
    return 0


def main():
    what, port = sys.argv[1], int(sys.argv[2])
    if what == "flood":
        return flood(port, int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]) if len(sys.argv) > 5 else 8)
    if what == "bodies":
        return bodies(port)
    if what == "per-address":
        return per_address(port, int(sys.argv[3]))
    if what == "get":
        print(exchange(port, b"GET " + sys.argv[3].encode() + b" HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
