#!/usr/bin/env python3
"""A stand-in for the maker's update site, on 127.0.0.1 only.

update_site.py ROOT CERT KEY   serves ROOT over HTTPS with CERT/KEY and, for redirect tests,
over plain HTTP. Prints "ports HTTPS HTTP" once both listen, then one "GET PATH scheme" line per
request. Paths with a leading word change what is served:
  /to-http/REST   302 to http://127.0.0.1:HTTP/REST
  /to-https/REST  302 to https://127.0.0.1:HTTPS/REST
  /loop/REST      302 to itself
Files whose name starts with "stall" are sent half, then the connection stalls.
"""
import http.server
import os
import ssl
import sys
import threading
import time

root, cert, key = sys.argv[1:4]
http_port = 0
lock = threading.Lock()


def say(line):
    with lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
        say("GET %s %s" % (self.path, scheme))
        word, _, rest = self.path.lstrip("/").partition("/")
        if word == "to-http":
            return self.redirect("http://127.0.0.1:%d/%s" % (http_port, rest))
        if word == "to-https":
            return self.redirect("https://127.0.0.1:%d/%s" % (self.server.server_address[1], rest))
        if word == "loop":
            return self.redirect(self.path)
        path = self.path.lstrip("/")
        stall = os.path.basename(path).startswith("stall")
        full = os.path.realpath(os.path.join(root, path))
        if not full.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(full):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(full, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if stall:
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            time.sleep(30)
            return
        self.wfile.write(body)
        self.wfile.flush()
        self.close_connection = True

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


plain = Server(("127.0.0.1", 0), Handler)
http_port = plain.server_address[1]
secure = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
secure.socket = context.wrap_socket(secure.socket, server_side=True)
threading.Thread(target=plain.serve_forever, daemon=True).start()
say("ports %d %d" % (secure.server_address[1], http_port))
secure.serve_forever()
