# An FTP server on 127.0.0.1:PORT that never ends what it sends, for the
# tests. MODE "greeting": a "220-" line every 0.2 s, never the last one;
# "flood": "220-" lines as fast as the socket takes them; "trickle": a
# normal login, then listings and downloads that send a line every 0.2 s;
# "stream": listings and downloads sent as fast as the socket takes them.
# Usage: hostile_ftp_peer.py PORT MODE. It stops by itself after 60 s.
import signal
import socket
import sys
import threading
import time

PORT = int(sys.argv[1])
MODE = sys.argv[2]
END = time.monotonic() + 60
signal.alarm(70)

LINE = b"-rw-r--r-- 1 u g 1 Jan 1 00:00 " + b"n" * 60 + b"\r\n"
BLOCK = LINE * 1000


def alive():
    return time.monotonic() < END


def endless(conn, data, pause):
    """Sends `data` again and again until the peer goes or the time is up."""
    try:
        while alive():
            conn.sendall(data)
            if pause:
                time.sleep(pause)
    except OSError:
        pass


def reply(conn, text):
    conn.sendall(text.encode() + b"\r\n")


def transfer(conn, listener):
    reply(conn, "150 here it comes")
    listener.settimeout(10)
    data, _ = listener.accept()
    if MODE == "trickle":
        endless(data, LINE, 0.2)
    else:
        endless(data, BLOCK, 0)
    data.close()
    reply(conn, "226 done")


ANSWERS = {"USER": "331 password", "PASS": "230 in", "TYPE": "200 ok", "SIZE": "550 no size",
           "ABOR": "226 aborted", "QUIT": "221 bye"}


def commands(conn):
    listener = None
    for raw in conn.makefile("rb"):
        verb = raw.decode("latin-1").strip().split(" ")[0].upper()
        if verb == "PASV":
            listener = socket.create_server(("127.0.0.1", 0))
            port = listener.getsockname()[1]
            reply(conn, f"227 Entering Passive Mode (127,0,0,1,{port // 256},{port % 256})")
        elif verb in ("LIST", "NLST", "RETR") and listener:
            transfer(conn, listener)
            listener.close()
            listener = None
        else:
            reply(conn, ANSWERS.get(verb, "502 no"))
        if verb == "QUIT" or not alive():
            return


def session(conn):
    with conn:
        try:
            if MODE == "greeting":
                endless(conn, b"220-still greeting\r\n", 0.2)
            elif MODE == "flood":
                endless(conn, b"220-" + b"x" * 60 + b"\r\n", 0)
            else:
                reply(conn, "220 ready")
                commands(conn)
        except OSError:
            pass


server = socket.create_server(("127.0.0.1", PORT))
server.settimeout(0.5)
while alive():
    try:
        conn, _ = server.accept()
    except socket.timeout:
        continue
    threading.Thread(target=session, args=(conn,), daemon=True).start()
