#!/usr/bin/env python3
"""A slow, lossy link between a DeathMatch joiner and its host, for the tests.

  lossy_relay.py LISTEN_IP LISTEN_PORT SERVER_PORT SOURCE_IP DELAY_MS LOSS

The joiner connects to LISTEN_IP:LISTEN_PORT as if it were the server. Each
stream connection is carried to 127.0.0.1:SERVER_PORT from SOURCE_IP (a
loopback address of its own, so the server tells the joiner from its own
client), every chunk DELAY_MS late and in order. Datagrams go both ways, each
DELAY_MS late, and a share LOSS (0 to 1) of them is lost. The game takes
datagrams from its server's address and port alone, so the joiner's come
from LISTEN_IP:LISTEN_PORT and the server's are taken at SOURCE_IP on
SERVER_PORT + 1, where the server sends them. Runs until killed; prints the
datagrams it carried and lost on SIGTERM.
"""
import random
import selectors
import signal
import socket
import sys
import time


def main():
    listen_ip, listen_port, server_port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    source_ip, delay, loss = sys.argv[4], float(sys.argv[5]) / 1000.0, float(sys.argv[6])
    rng = random.Random(7)
    counts = {"carried": 0, "lost": 0}

    def report(*_):
        print("datagrams carried %d, lost %d" % (counts["carried"], counts["lost"]), flush=True)
        sys.exit(0)

    signal.signal(signal.SIGTERM, report)

    sel = selectors.DefaultSelector()
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((listen_ip, listen_port))
    listener.listen(8)
    listener.setblocking(False)
    sel.register(listener, selectors.EVENT_READ, "accept")
    # The joiner's side and the server's side of the datagrams.
    near = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    near.bind((listen_ip, listen_port))
    far = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    far.bind((source_ip, server_port + 1))
    sel.register(near, selectors.EVENT_READ, "near")
    sel.register(far, selectors.EVENT_READ, "far")

    joiner_udp = None  # where the joiner's datagrams come from: its port is the server's + 1
    # (due, socket, bytes, address or None for a stream); a stream's end is
    # None in place of bytes, so it comes after what was sent before it.
    pending = []
    peers = {}  # stream socket -> the other end

    def close(s):
        other = peers.pop(s, None)
        for x in (s, other):
            if x is None:
                continue
            try:
                sel.unregister(x)
            except (KeyError, ValueError):
                pass
            if x.fileno() < 0:
                continue
            peers.pop(x, None)
            x.close()

    while True:
        now = time.monotonic()
        while pending and pending[0][0] <= now:
            _, s, data, to = pending.pop(0)
            try:
                if to is None:
                    if data is None:
                        close(s)
                    elif s.fileno() >= 0:
                        s.sendall(data)
                else:
                    s.sendto(data, to)
            except OSError:
                if to is None:
                    close(s)
        timeout = max(0.0, pending[0][0] - now) if pending else 0.5
        for key, _ in sel.select(timeout):
            what, s = key.data, key.fileobj
            if what == "accept":
                joiner, address = listener.accept()
                joiner_udp = (address[0], listen_port + 1)
                server = socket.socket()
                server.bind((source_ip, 0))
                try:
                    server.connect(("127.0.0.1", server_port))
                except OSError:
                    joiner.close()
                    server.close()
                    continue
                for x in (joiner, server):
                    x.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                peers[joiner], peers[server] = server, joiner
                sel.register(joiner, selectors.EVENT_READ, "stream")
                sel.register(server, selectors.EVENT_READ, "stream")
            elif what == "stream":
                try:
                    data = s.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    # Nothing more is read from either end; the other end
                    # closes once what is on its way has reached it.
                    sel.unregister(s)
                    pending.append((time.monotonic() + delay, peers[s], None, None))
                    continue
                pending.append((time.monotonic() + delay, peers[s], data, None))
            else:
                data, address = s.recvfrom(65536)
                if what == "near":
                    joiner_udp = (address[0], listen_port + 1)
                    out, to = far, ("127.0.0.1", server_port)
                else:
                    out, to = near, joiner_udp
                if to is None:
                    continue
                if rng.random() < loss:
                    counts["lost"] += 1
                    continue
                counts["carried"] += 1
                pending.append((time.monotonic() + delay, out, data, to))
        pending.sort(key=lambda p: p[0])


if __name__ == "__main__":
    main()
