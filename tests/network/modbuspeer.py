#!/usr/bin/python3
"""A Modbus TCP client for the tests: pymodbus for the requests it can make, a plain socket for
frames no client library sends (bad byte counts, split and merged frames).

    modbuspeer.py HOST PORT COMMAND...

Commands, run in order on one connection each; one JSON line per command on stdout:
    read START COUNT          FC3:  {"registers": [...]} or {"exception": code}
    write START V1 [V2 ...]   FC16: {"written": true} or {"exception": code}
    input START COUNT         FC4:  {"registers": [...]} or {"exception": code}
    raw HEX[|HEX...] N        the pieces written one after the other (0.2 s apart), then N
                              bytes read: {"reply": "hex"} ("" when nothing came within 5 s)
"""

import json
import socket
import sys
import time

from pymodbus.client import ModbusTcpClient
from pymodbus.pdu import ExceptionResponse


def answer(result, ok):
    if isinstance(result, ExceptionResponse):
        return {"exception": result.exception_code}
    if result.isError():
        return {"error": str(result)}
    return ok(result)


def raw(host, port, pieces, wanted):
    with socket.create_connection((host, port), timeout=5) as s:
        for i, piece in enumerate(pieces):
            if i:
                time.sleep(0.2)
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
    client = ModbusTcpClient(host, port=port, timeout=5, retries=0)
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
