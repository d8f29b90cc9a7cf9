#!/usr/bin/env python3
"""Serves the built site on 127.0.0.1, each file precompressed where the browser accepts it (.br, then .gz)."""
import argparse
import http.server
import mimetypes
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
    ".wasm": "application/wasm", ".data": "application/octet-stream", ".ttf": "font/ttf",
    ".txt": "text/plain; charset=utf-8", ".png": "image/png", ".webmanifest": "application/manifest+json",
    ".json": "application/json",
}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


class Handler(http.server.SimpleHTTPRequestHandler):
    compress = True
    cache_control = "no-cache"

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], mimetypes.guess_type(path)[0] or "application/octet-stream")

    def accepted(self):
        header = self.headers.get("Accept-Encoding", "")
        return {part.split(";")[0].strip() for part in header.split(",")}

    # The file itself, or its compressed twin with the encoding the browser asked for.
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?")[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's own address
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "No such file")
            return None
        chosen, encoding = path, None
        if self.compress:
            accepted = self.accepted()
            for name, suffix in ENCODINGS:
                if name in accepted and os.path.isfile(path + suffix):
                    chosen, encoding = path + suffix, name
                    break
        modified = self.date_time_string(int(os.stat(chosen).st_mtime))
        if self.headers.get("If-Modified-Since") == modified:
            self.send_response(304)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        body = open(chosen, "rb")
        self.send_response(200)
        self.send_header("Last-Modified", modified)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        if self.cache_control:
            self.send_header("Cache-Control", self.cache_control)
        self.end_headers()
        return body

    def log_message(self, format, *args):
        if os.environ.get("ORVEX_SERVE_LOG"):
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--plain", action="store_true", help="never send the compressed files")
    parser.add_argument("--cache-control", default="no-cache", metavar="VALUE",
                        help="the Cache-Control header sent with every file (empty: none, only Last-Modified)")
    options = parser.parse_args()
    Handler.compress = not options.plain
    Handler.cache_control = options.cache_control
    folder = os.path.abspath(options.folder)
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", options.port), lambda *a, **k: Handler(*a, directory=folder, **k))
    print(f"serving {folder} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
