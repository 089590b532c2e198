#!/usr/bin/env python3
"""Captures the messages of real games on this machine as a seed corpus for
fuzz_game_messages (see game_messages_fuzz.cpp for the record format).

  capture_game_messages.py SECONDS OUTDIR

Run it as root while real games play (for instance the end-to-end DeathMatch
between two processes, tests/e2e/deathmatch_pair_test.sh): it reads every
IPv4 packet on every interface for SECONDS, finds the game servers by the
handshake magic that opens their streams, puts each connection's stream back
together, cuts it into frames, and writes what the server heard and what
each client heard, in the order it happened, as corpus files of a few dozen
records each.
"""
import os
import socket
import struct
import sys
import time

MAGIC = struct.pack("<I", 0x050E4F42)
PACKET_OUTGOING = 4
RECORDS_PER_FILE = 24
# The first byte of every input: DeathMatch, the server's world started.
SETUP = 0x80
TYPES = [111, 200, 201, 202, 203, 204, 206, 207, 208, 210, 211, 212, 1001, 1004, 3000, 3001, 4001, 4002, 4003, 4004]


def record(route, msg_type, payload):
    if msg_type in TYPES:
        head = bytes([route, TYPES.index(msg_type)])
    else:
        head = bytes([route, 0xFF]) + struct.pack("<I", msg_type & 0xFFFFFFFF)
    return head + struct.pack("<H", len(payload)) + payload


def frames(stream):
    at = 0
    while at + 8 <= len(stream):
        msg_type, length = struct.unpack_from("<II", stream, at)
        if length > 4088 or at + 8 + length > len(stream):
            break
        yield msg_type, stream[at + 8:at + 8 + length]
        at += 8 + length


def capture(seconds):
    sniffer = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.ntohs(0x0003))
    sniffer.settimeout(0.5)
    tcp = {}  # (src, sport, dst, dport) -> {seq: (time, data)}
    udp = []  # (time, src, sport, dst, dport, data)
    end = time.time() + seconds
    while time.time() < end:
        try:
            packet, address = sniffer.recvfrom(65535)
        except socket.timeout:
            continue
        interface, pkttype = address[0], address[2]
        # Loopback shows each packet going out and coming in: take it once.
        if interface == "lo" and pkttype == PACKET_OUTGOING:
            continue
        if len(packet) < 34 or packet[12:14] != b"\x08\x00":
            continue
        ip = packet[14:]
        header = (ip[0] & 15) * 4
        protocol, src, dst = ip[9], ip[12:16], ip[16:20]
        total = struct.unpack_from(">H", ip, 2)[0]
        body = ip[header:total]
        now = time.time()
        if protocol == 6 and len(body) >= 20:
            sport, dport, seq = struct.unpack_from(">HHI", body, 0)
            data = body[(body[12] >> 4) * 4:]
            if data:
                tcp.setdefault((src, sport, dst, dport), {}).setdefault(seq, (now, data))
        elif protocol == 17 and len(body) >= 8:
            sport, dport = struct.unpack_from(">HH", body, 0)
            udp.append((now, src, sport, dst, dport, body[8:]))
    return tcp, udp


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    seconds, outdir = float(sys.argv[1]), sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    tcp, udp = capture(seconds)

    streams = {}
    for key, pieces in tcp.items():
        data, first, expected = b"", None, None
        for seq in sorted(pieces):
            when, piece = pieces[seq]
            first = when if first is None else first
            if expected is not None and seq < expected:
                piece = piece[expected - seq:]
            data += piece
            expected = seq + len(pieces[seq][1])
        streams[key] = (first, data)

    # A server's stream to a client opens with the magic, then its slot (1004).
    events = []  # (time, route, type, payload)
    slots = {}  # client address -> slot
    servers = set()
    for (src, sport, dst, dport), (when, data) in streams.items():
        if not data.startswith(MAGIC):
            continue
        servers.add((src, sport))
        received = list(frames(data[4:]))
        if received and received[0][0] == 1004:
            slots[(dst, dport)] = struct.unpack("<I", received[0][1])[0] & 7
        for k, (msg_type, payload) in enumerate(received):
            events.append((when + k * 1e-6, 0x80, msg_type, payload))
    for (src, sport, dst, dport), (when, data) in streams.items():
        if (dst, dport) in servers and (src, sport) in slots:
            for k, (msg_type, payload) in enumerate(frames(data)):
                events.append((when + k * 1e-6, slots[(src, sport)], msg_type, payload))
    server_ports = {port for _, port in servers}
    client_ips = {}
    for (ip, _), slot in slots.items():
        client_ips.setdefault(ip, slot)
    for when, src, sport, dst, dport, data in udp:
        for msg_type, payload in frames(data):
            if dport in server_ports and src in client_ips:
                events.append((when, client_ips[src], msg_type, payload))
            elif sport in server_ports:
                events.append((when, 0x80, msg_type, payload))
    events.sort(key=lambda e: e[0])

    written = 0
    for start in range(0, len(events), RECORDS_PER_FILE):
        chunk = events[start:start + RECORDS_PER_FILE]
        body = bytes([SETUP]) + b"".join(record(route, t, p) for _, route, t, p in chunk)
        with open(os.path.join(outdir, "captured_%04d" % written), "wb") as f:
            f.write(body)
        written += 1
    print("%d servers, %d connections, %d messages, %d corpus files" % (len(servers), len(slots), len(events), written))


if __name__ == "__main__":
    main()
