#!/usr/bin/env python3
"""A master server for the end-to-end scripts: listens on 127.0.0.1:PORT,
takes each HTTP POST the game sends, appends its form body (one line) to
LOG and answers with an empty list, or, when a LIST file is given, answers
a list request with that file's text (records as the master server sends
them). Arguments: PORT LOG [LIST]."""
import socket
import sys

port, log_file = int(sys.argv[1]), sys.argv[2]
listing = open(sys.argv[3], "rb").read() if len(sys.argv) > 3 else b""
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", port))
server.listen(8)
open(log_file, "a").close()

while True:
    conn, _ = server.accept()
    conn.settimeout(5)
    try:
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(4096)
            if not chunk:
                break
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n"):
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":", 1)[1])
        while len(body) < length:
            chunk = conn.recv(4096)
            if not chunk:
                break
            body += chunk
        with open(log_file, "a") as log:
            log.write(body.decode("latin-1").strip() + "\n")
        answer = listing if body.startswith(b"action=list") else b""
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + answer)
    except (OSError, ValueError):
        pass
    finally:
        conn.close()
