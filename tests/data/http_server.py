"""Loopback HTTP server of the HTTP request tests: prints its port, then answers until killed.
With the argument "tls" it speaks HTTPS with a self-signed certificate made at start.

/text          200 "hello" with X-Test and a repeated X-Dup header
/redirect      302 to /text
/status/N      status N, body "code N"
/large/N       N bytes of the alphabet repeated
/empty         200, no body
/slow          "slow" after a quarter of a second
/stall         reads the request and never answers
/stall-body    headers announcing 100 bytes, 10 bytes, then nothing
/endless       a body without length that never ends
/echo          any method: "METHOD\\nheader lines as received\\n\\nbody"
"""
import http.server
import os
import socketserver
import ssl
import string
import subprocess
import sys
import tempfile
import threading
import time

ALPHABET = string.ascii_lowercase.encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def echo(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        lines = "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
        self.reply(200, (self.command + "\n" + lines + "\n").encode() + body)

    def do_GET(self):
        path = self.path
        if path == "/text":
            self.reply(200, b"hello", [("X-Test", "one"), ("X-Dup", "first"), ("X-Dup", "second")])
        elif path == "/redirect":
            self.reply(302, b"moved", [("Location", "/text")])
        elif path.startswith("/status/"):
            code = int(path[8:])
            self.reply(code, b"code %d" % code)
        elif path.startswith("/large/"):
            n = int(path[7:])
            self.reply(200, (ALPHABET * (n // 26 + 1))[:n])
        elif path == "/empty":
            self.reply(200, b"")
        elif path == "/slow":
            time.sleep(0.25)
            self.reply(200, b"slow")
        elif path == "/stall":
            time.sleep(3600)
        elif path == "/stall-body":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            time.sleep(3600)
        elif path == "/endless":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            piece = ALPHABET * 2520
            try:
                while True:
                    self.wfile.write(piece)
            except OSError:
                pass
        elif path == "/echo":
            self.echo()
        else:
            self.reply(404, b"none")

    do_POST = do_PUT = do_DELETE = echo


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
if sys.argv[1:] == ["tls"]:
    folder = tempfile.mkdtemp()
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "1", "-subj", "/CN=127.0.0.1"], check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)


def watch_parent(parent=os.getppid()):
    """Ends the server when the test that started it is gone."""
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


threading.Thread(target=watch_parent, daemon=True).start()
print(server.server_address[1], flush=True)
sys.stdout.close()
server.serve_forever()
