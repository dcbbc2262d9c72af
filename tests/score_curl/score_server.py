#!/usr/bin/env python3
"""A stand-in for the game's score server, on 127.0.0.1, for the tests.

It serves the version file, takes score form posts (recording each one's fields in the order they came, as JSON
lines), answers 404 to anything else, and in --hang mode takes every connection but never answers. With --status
it answers both paths with that HTTP status (a redirect gets a Location header) and the version text as the body,
as a misconfigured server or a captive portal would. It stops by itself after --lifetime seconds, so a test that
dies cannot leave it running.

  score_server.py --port-file FILE [--record FILE] [--version-text TEXT] [--hang] [--refuse-uploads]
                  [--status CODE] [--lifetime SECONDS]
"""
import argparse
import email.parser
import email.policy
import http.server
import json
import os
import threading
import time

FORM_PATH = "/games/cubelune/savescore_072.php"
VERSION_PATH = "/games/cubelune/version.txt"


def parse_form(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
    fields = []
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        fields.append([name, part.get_payload(decode=True).decode("latin-1")])
    return fields


def make_handler(args):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, fmt, *a):  # quiet: the test's output is the game's
            pass

        def hang(self):
            time.sleep(args.lifetime)

        def reply(self, status, body=b""):
            self.send_response(status)
            if 300 <= status < 400:
                self.send_header("Location", "http://127.0.0.1:9/elsewhere")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            if args.hang:
                return self.hang()
            if self.path == VERSION_PATH:
                return self.reply(args.status or 200, args.version_text.encode())
            self.reply(404, b"not found")

        def do_POST(self):
            if args.hang:
                return self.hang()
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            if self.path != FORM_PATH:
                return self.reply(404, b"not found")
            if args.refuse_uploads:
                return self.reply(500, b"refused")
            if args.status:
                return self.reply(args.status, args.version_text.encode())
            entry = {"path": self.path, "fields": parse_form(self.headers.get("Content-Type", ""), body)}
            if args.record:
                with open(args.record, "a") as f:
                    f.write(json.dumps(entry) + "\n")
            self.reply(200, b"thanks")

    return Handler


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port-file", required=True)
    p.add_argument("--record")
    p.add_argument("--version-text", default="0.7")
    p.add_argument("--hang", action="store_true")
    p.add_argument("--refuse-uploads", action="store_true")
    p.add_argument("--status", type=int, default=0)
    p.add_argument("--lifetime", type=float, default=120)
    args = p.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(args))
    server.daemon_threads = True
    # Written under another name and renamed, so the test never reads half a number.
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, args.port_file)
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
