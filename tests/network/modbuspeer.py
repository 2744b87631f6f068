#!/usr/bin/python3
"""A Modbus TCP client for the tests: pymodbus for the requests it can make, a plain socket for
frames no client library sends (bad byte counts, split and merged frames).

    modbuspeer.py HOST PORT COMMAND...

Commands, run in order on one connection each; one JSON line per command on stdout:
    read START COUNT          FC3:  {"registers": [...]} or {"exception": code}
    write START V1 [V2 ...]   FC16: {"written": true} or {"exception": code}
    input START COUNT         FC4:  {"registers": [...]} or {"exception": code}
    raw HEX[|HEX...] N        the pieces written one after the other, each once the server has
                              read the one before from its socket, then N bytes read:
                              {"reply": "hex"} (what came within WAIT seconds), or
                              {"error": ...} when the server did not read a piece

Every answer is waited for WAIT seconds at most: as long as a test waits for a moment of the
program, however loaded the machine.
"""

import json
import socket
import sys
import time

WAIT = 60

from pymodbus.client import ModbusTcpClient
from pymodbus.pdu import ExceptionResponse


def answer(result, ok):
    if isinstance(result, ExceptionResponse):
        return {"exception": result.exception_code}
    if result.isError():
        return {"error": str(result)}
    return ok(result)


def tcp_queues(client, server):
    """The kernel's queues of the loopback connection from port client to port server, as
    /proc/net/tcp and tcp6 show them (a dual-stack server's end is an IPv6 socket): the bytes the
    client sent and the server did not acknowledge yet, and the bytes the server's socket holds
    unread; None each while the connection is not listed."""
    unacked = unread = None
    for name in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(name) as table:
                lines = table.read().splitlines()[1:]
        except OSError:
            continue
        for line in lines:
            f = line.split()
            # Established connections only: an old one between the same ports may linger.
            if len(f) < 5 or f[3] != "01":
                continue
            local, remote = (int(a.rsplit(":", 1)[1], 16) for a in f[1:3])
            tx, rx = (int(q, 16) for q in f[4].split(":"))
            if (local, remote) == (client, server):
                unacked = tx
            elif (local, remote) == (server, client):
                unread = rx
    return unacked, unread


def wait_read(s, timeout=WAIT):
    """True once the server has acknowledged everything sent on s and read it from its socket;
    False when it has not within timeout seconds."""
    client, server = s.getsockname()[1], s.getpeername()[1]
    deadline = time.monotonic() + timeout
    while tcp_queues(client, server) != (0, 0):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.001)
    return True


def raw(host, port, pieces, wanted):
    with socket.create_connection((host, port), timeout=WAIT) as s:
        for i, piece in enumerate(pieces):
            if i and not wait_read(s):
                return {"error": "the server did not read piece %d" % i}
            s.sendall(bytes.fromhex(piece))
        got = b""
        try:
            while len(got) < wanted:
                more = s.recv(wanted - len(got))
                if not more:
                    break
                got += more
        except socket.timeout:
            pass
        return {"reply": got.hex()}


def main(argv):
    host, port = argv[1], int(argv[2])
    args = argv[3:]
    client = ModbusTcpClient(host, port=port, timeout=WAIT, retries=0)
    if not client.connect():
        print(json.dumps({"error": "no connection"}))
        return 1
    while args:
        command = args.pop(0)
        if command == "read":
            start, count = int(args.pop(0)), int(args.pop(0))
            r = client.read_holding_registers(start, count, slave=1)
            out = answer(r, lambda r: {"registers": r.registers})
        elif command == "input":
            start, count = int(args.pop(0)), int(args.pop(0))
            r = client.read_input_registers(start, count, slave=1)
            out = answer(r, lambda r: {"registers": r.registers})
        elif command == "write":
            start = int(args.pop(0))
            values = []
            while args and args[0].isdigit():
                values.append(int(args.pop(0)))
            r = client.write_registers(start, values, slave=1)
            out = answer(r, lambda r: {"written": True})
        elif command == "raw":
            pieces = args.pop(0).split("|")
            out = raw(host, port, pieces, int(args.pop(0)))
        else:
            out = {"error": "unknown command " + command}
        print(json.dumps(out), flush=True)
    client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
