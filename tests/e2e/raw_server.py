#!/usr/bin/env python3
"""An update host that misbehaves on purpose: it answers one request with the raw bytes of a
file (a response cut short, one without a length, none at all), then ends the connection with an
orderly close or with a reset.

Usage: raw_server.py RESPONSE_FILE close|reset REQUEST_LOG READY_FILE
Listens on 127.0.0.1:80, writes the raw request it read to REQUEST_LOG, and creates READY_FILE
once it accepts connections. Exits after the one response.
"""
import socket
import struct
import sys


def main():
    path, ending, request_log, ready = sys.argv[1:5]
    if ending not in ("close", "reset"):
        sys.exit(f"raw_server.py: the ending is close or reset, not {ending!r}")
    with open(path, "rb") as f:
        response = f.read()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 80))
    listener.listen(1)
    open(ready, "w").close()
    while True:
        connection, _ = listener.accept()
        request = b""
        while b"\r\n\r\n" not in request:
            piece = connection.recv(4096)
            if not piece:
                break
            request += piece
        if b"\r\n\r\n" not in request:
            # A probe that connected and left: wait for the real client.
            connection.close()
            continue
        with open(request_log, "wb") as f:
            f.write(request)
        connection.sendall(response)
        if ending == "reset":
            # Linger on, with a time of 0: the close sends RST instead of FIN.
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        else:
            # An orderly close (FIN): the whole request was read, so no reset.
            connection.shutdown(socket.SHUT_WR)
        connection.close()
        return 0


if __name__ == "__main__":
    sys.exit(main())
