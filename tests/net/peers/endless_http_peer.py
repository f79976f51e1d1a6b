# An HTTP server on 127.0.0.1:PORT whose bodies never end, for the tests:
# "/endless" streams without a length as fast as the socket takes it,
# "/huge" announces 10 GiB and streams, "/trickle" sends a byte every
# 0.2 s, anything else is a short body. Usage: endless_http_peer.py PORT.
# Each body and the server stop by themselves after 60 s.
import http.server
import signal
import sys
import time

PORT = int(sys.argv[1])
END = time.monotonic() + 60
signal.alarm(70)
BLOCK = b"e" * 65536


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def stream(self, data, pause):
        try:
            while time.monotonic() < END:
                self.wfile.write(data)
                if pause:
                    self.wfile.flush()
                    time.sleep(pause)
        except OSError:
            pass

    def do_GET(self):
        self.send_response(200)
        if self.path == "/huge":
            self.send_header("Content-Length", str(10 << 30))
        if self.path not in ("/endless", "/huge", "/trickle"):
            self.send_header("Content-Length", "5")
            self.end_headers()
            self.wfile.write(b"short")
            return
        self.end_headers()
        self.stream(b"t" if self.path == "/trickle" else BLOCK, 0.2 if self.path == "/trickle" else 0)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
server.daemon_threads = True
server.timeout = 0.5
while time.monotonic() < END:
    server.handle_request()
