#!/usr/bin/python3
"""A slow HTTP server on 127.0.0.1 for the progress window's tests.

usage: slow_http.py TOTAL STEP PAUSE
Prints its port, then answers each request with TOTAL bytes of body,
announced in Content-Length, sent STEP bytes every PAUSE seconds. It ends
by itself after 30 seconds, or when no request comes for 10 seconds.
"""
import socket
import sys
import time


def serve(conn, total, step, pause, deadline):
    conn.settimeout(5)
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = conn.recv(4096)
        if not chunk:
            return
        request += chunk
    conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n"
                 b"Content-Length: %d\r\n\r\n" % total)
    sent = 0
    while sent < total and time.monotonic() < deadline:
        n = min(step, total - sent)
        conn.sendall(b"x" * n)
        sent += n
        time.sleep(pause)


def main():
    total, step, pause = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    deadline = time.monotonic() + 30
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    server.settimeout(10)
    print(server.getsockname()[1], flush=True)
    while time.monotonic() < deadline:
        try:
            conn, _ = server.accept()
        except socket.timeout:
            break
        with conn:
            try:
                serve(conn, total, step, pause, deadline)
            except OSError:
                pass  # the client went away: the next one may come


if __name__ == "__main__":
    main()
