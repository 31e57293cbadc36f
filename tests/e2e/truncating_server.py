#!/usr/bin/env python3
"""An update host that breaks off: it answers one request with the full Content-Length of a file
but only its first bytes, then closes the connection.

Usage: truncating_server.py FILE BYTES REQUEST_LOG READY_FILE
Listens on 127.0.0.1:80, writes the raw request it read to REQUEST_LOG, and creates READY_FILE
once it accepts connections. Exits after the one response.
"""
import socket
import sys


def main():
    path, sent, request_log, ready = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    with open(path, "rb") as f:
        body = f.read()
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
        header = ("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                  "Content-Length: %d\r\n\r\n" % len(body)).encode()
        connection.sendall(header + body[:sent])
        # An orderly close (FIN): the whole request was read, so no reset.
        connection.shutdown(socket.SHUT_WR)
        connection.close()
        return 0


if __name__ == "__main__":
    sys.exit(main())
