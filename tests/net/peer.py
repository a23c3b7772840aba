"""Loopback peers of the networking tests: our own, standard library only, and the real
WebSocket peers of Python's websockets library (Debian python3-websockets).

Servers print their port on the first line and serve until killed; clients print what they
saw, one fact per line, and end. Every wait is bounded.
"""
import asyncio
import base64
import hashlib
import socket
import ssl
import struct
import sys
import threading
import time

GREETING = b"LF:Crafts-Connect\0"
ANSWER = struct.pack("<IIII", 0xCAFEBABE, 0xDEAFBEAD, 16, 0)
CONFIRM = struct.pack("<III", 0xDEADB00B, 0xB16B00B5, 12)
GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
TIMEOUT = 5


def say(*parts):
    print(*parts, flush=True)


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def listen(kind=socket.SOCK_STREAM):
    s = socket.socket(socket.AF_INET6, kind)
    s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
    s.bind(("::", 0))
    if kind == socket.SOCK_STREAM:
        s.listen(16)
    say(s.getsockname()[1])
    return s


# Each connection in a thread of its own; with a TLS context, after a server handshake that
# prints its failure.
def serve(handler, context=None):
    def secured(conn):
        if context:
            try:
                conn = context.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError) as e:
                say("tls", type(e).__name__)
                conn.close()
                return
        handler(conn)

    s = listen()
    while True:
        conn, _ = s.accept()
        conn.settimeout(TIMEOUT)
        threading.Thread(target=secured, args=(conn,), daemon=True).start()


# The runner's framed echo: each packet comes back in two writes, apart in time.
def lfs_server(mode):
    def handle(conn):
        try:
            if mode == "silent":
                time.sleep(TIMEOUT)
                return
            # Ends the stream at once, after a refusal, or after the answer came.
            if mode == "close":
                return
            if mode == "bye":
                conn.sendall(b"LF:BYE")
                return
            conn.sendall(b"LF:Crafts-Kennect\0" if mode == "badgreeting" else GREETING)
            if read_exact(conn, 16) != ANSWER or mode == "hangup":
                return
            conn.sendall(b"\1\2\3\4\5\6\7\10\11\12\13\14" if mode == "badconfirm" else CONFIRM)
            if mode == "stall":
                return check_stalled(conn)
            while True:
                header = read_exact(conn, 12)
                if not header:
                    return
                size = struct.unpack("<III", header)[2]
                packet = header + read_exact(conn, size)
                half = len(packet) // 2
                conn.sendall(packet[:half])
                time.sleep(0.03)
                conn.sendall(packet[half:])
        except OSError:
            pass
        finally:
            conn.close()

    serve(handle)


# Reads nothing for a while, so that the runner's sends stall; then every packet must come
# whole: packet i holds bytes of value i % 251, and an empty packet ends them.
def check_stalled(conn):
    time.sleep(2)
    count = 0
    while True:
        header = read_exact(conn, 12)
        magic, size_word, size = struct.unpack("<III", header) if header else (0, 0, 0)
        payload = read_exact(conn, size) if size else b""
        if magic != 0xDEADC0DE or size_word != 12 or payload != bytes([count % 251]) * size:
            say("broken at", count)
            return
        if size == 0:
            say("packets", count, "whole")
            return
        count += 1


def raw_echo():
    def handle(conn):
        with conn:
            while True:
                data = conn.recv(65536)
                if not data:
                    return
                conn.sendall(data)

    serve(handle)


# A client of the runner's server: the handshake, then each hex chunk in its own write.
def lfs_client(port, mode, chunks):
    host = "::1" if mode.endswith("6") else "127.0.0.1"
    mode = mode.rstrip("6")
    conn = socket.create_connection((host, int(port)), timeout=TIMEOUT)
    say("local", conn.getsockname()[1])
    if mode in ("answer", "badanswer", "leave", "partial"):
        greeting = read_exact(conn, 18)
        say("greeting", greeting == GREETING)
        if mode == "leave":
            conn.close()
            return
        if mode == "partial":
            conn.sendall(ANSWER[:7])
            time.sleep(0.05)
            conn.sendall(ANSWER[7:])
        else:
            conn.sendall(b"\0" * 16 if mode == "badanswer" else ANSWER)
        if mode == "badanswer":
            say("closed", conn.recv(16) == b"")
            return
        say("confirm", read_exact(conn, 12) == CONFIRM)
    if mode == "idle":
        read_exact(conn, 18)
        say("closed", conn.recv(16) == b"")
        return
    if mode == "refused":
        say("got", conn.recv(16).decode())
        return
    for chunk in chunks:
        conn.sendall(bytes.fromhex(chunk))
        time.sleep(0.05)
    conn.close()
    say("done")


def ws_accept(key):
    return base64.b64encode(hashlib.sha1(key.encode() + GUID).digest()).decode()


def ws_frame(opcode, payload, fin=True, mask=False, length=None):
    n = len(payload) if length is None else length
    head = bytes([(0x80 if fin else 0) | opcode])
    bit = 0x80 if mask else 0
    if n <= 125:
        head += bytes([bit | n])
    elif n < 65536:
        head += bytes([bit | 126]) + struct.pack(">H", n)
    else:
        head += bytes([bit | 127]) + struct.pack(">Q", n)
    if mask:
        key = b"\x11\x22\x33\x44"
        return head + key + bytes(b ^ key[i % 4] for i, b in enumerate(payload))
    return head + payload


def ws_read(conn):
    head = read_exact(conn, 2)
    if not head:
        return None, None, None
    fin, opcode = head[0] & 0x80, head[0] & 0x0F
    n = head[1] & 0x7F
    if n == 126:
        n = struct.unpack(">H", read_exact(conn, 2))[0]
    elif n == 127:
        n = struct.unpack(">Q", read_exact(conn, 8))[0]
    key = read_exact(conn, 4) if head[1] & 0x80 else None
    payload = read_exact(conn, n) if n else b""
    if key:
        payload = bytes(b ^ key[i % 4] for i, b in enumerate(payload))
    return fin, opcode, payload


# A WebSocket echo server; "fragments" comes back in three fragments, "close" with a close.
def ws_server(mode, context=None):
    def handle(conn):
        try:
            request = b""
            while b"\r\n\r\n" not in request:
                request += conn.recv(4096)
            lines = request.decode().split("\r\n")
            headers = {l.split(":")[0].lower(): l.split(":", 1)[1].strip() for l in lines[1:] if ":" in l}
            if mode == "refuse":
                body = b"no entry\nfor you\n"
                conn.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
                return
            say("path", lines[0].split(" ")[1], "protocol", headers.get("sec-websocket-protocol", "-"))
            accept = ws_accept(headers["sec-websocket-key"])
            if mode == "split":
                # Header names in any case, and the answer over three writes.
                answer = ("HTTP/1.1 101 Switching Protocols\r\nupgrade: WebSocket\r\n"
                          "CONNECTION: upgrade\r\nsec-websocket-accept:  %s \r\n\r\n" % accept)
                for piece in (answer[:20], answer[20:70], answer[70:]):
                    conn.sendall(piece.encode())
                    time.sleep(0.05)
            else:
                conn.sendall(("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                              "Connection: Upgrade\r\nSec-WebSocket-Accept: %s\r\n\r\n"
                              % accept).encode())
            conn.sendall(ws_frame(9, b"ping"))
            while True:
                fin, opcode, payload = ws_read(conn)
                if opcode is None:
                    return
                if opcode == 8:
                    # The close answered, then the client's end of the connection.
                    code = struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else None
                    say("close", code, "closed", conn.recv(16) == b"")
                    return
                if opcode == 10:
                    say("pong", payload.decode())
                elif payload == b"fragments":
                    conn.sendall(ws_frame(1, b"ab", fin=False) + ws_frame(0, b"cd", fin=False))
                    time.sleep(0.03)
                    conn.sendall(ws_frame(0, b"ef"))
                elif payload == b"close":
                    conn.sendall(ws_frame(8, struct.pack(">H", 1000)))
                elif payload == b"orphan":
                    conn.sendall(ws_frame(0, b"no message to continue"))
                elif payload == b"huge":
                    conn.sendall(ws_frame(2, b"", length=1 << 40))
                else:
                    conn.sendall(ws_frame(opcode, payload))
        except OSError:
            pass
        finally:
            conn.close()

    serve(handle, context)


# The WebSocket echo server over TLS with the certificate and key files.
def wss_server(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    ws_server("echo", context)


UPGRADES = {
    "good": "GET /chat HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
    "lowercase": "GET / HTTP/1.1\r\nupgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
    "nokey": "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n",
    "noconnection": "GET / HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Key: abc\r\n\r\n",
    "badconnection": "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: close\r\n"
                     "Sec-WebSocket-Key: abc\r\n\r\n",
    "badupgrade": "GET / HTTP/1.1\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: abc\r\n\r\n",
    "post": "POST / HTTP/1.1\r\n\r\n",
    "split": "GET /chat HTTP/1.1\r\nHOST: x\r\nUPGRADE: WebSocket\r\nconnection: keep-alive, upgrade\r\n"
             "sec-websocket-key:   dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
}


# A WebSocket client of the runner's raw WebSocket server.
def ws_client(port, mode):
    conn = socket.create_connection(("127.0.0.1", int(port)), timeout=TIMEOUT)
    if mode == "silent":
        time.sleep(0.3)
        conn.close()
        say("done")
        return
    request = UPGRADES.get(mode, UPGRADES["good"]).encode()
    if mode == "split":
        # The request over three writes, the blank line apart.
        for piece in (request[:9], request[9:-2], request[-2:]):
            conn.sendall(piece)
            time.sleep(0.05)
    else:
        conn.sendall(request)
    answer = b""
    while b"\r\n\r\n" not in answer:
        chunk = conn.recv(4096)
        if not chunk:
            say("closed")
            return
        answer += chunk
    say("accept", "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=" in answer.decode())
    if mode == "huge":
        conn.sendall(ws_frame(2, b"", mask=True, length=1 << 62))
        say("closed", conn.recv(16) == b"")
        return
    if mode == "orphan":
        # A continuation with no message started: refused with a protocol error.
        conn.sendall(ws_frame(0, b"dangling", mask=True))
        fin, opcode, payload = ws_read(conn)
        say("refused", opcode, struct.unpack(">H", payload[:2])[0] if opcode == 8 else None)
        say("closed", conn.recv(16) == b"")
        return
    # One text message in three fragments, then a ping and a binary message in one write.
    conn.sendall(ws_frame(1, b"one ", fin=False, mask=True))
    time.sleep(0.03)
    conn.sendall(ws_frame(0, b"two ", fin=False, mask=True) + ws_frame(0, b"three", mask=True))
    conn.sendall(ws_frame(9, b"abcd", mask=True) + ws_frame(2, b"\x01\x02\x03", mask=True))
    head = read_exact(conn, 6)
    say("pong", head.hex())
    conn.sendall(ws_frame(8, struct.pack(">H", 1000), mask=True))
    # The close is answered with its code, and the server ends the connection.
    fin, opcode, payload = ws_read(conn)
    say("close", opcode, payload.hex() if payload else "")
    say("closed", conn.recv(16) == b"")
    conn.close()
    say("done")


# A server of Python's websockets library: echoes each message; "fragments" comes back as a
# message in three fragments, "close" makes it close the connection and report whether the
# runner answered the close.
def wslib_server():
    import websockets

    async def handle(ws, path=None):
        async for message in ws:
            if message == "fragments":
                await ws.send(["ab", "cd", "ef"])
            elif message == "close":
                await ws.close(1000)
                say("close answered", ws.close_rcvd.code if ws.close_rcvd else None)
            else:
                await ws.send(message)

    async def serve():
        async with websockets.serve(handle, "127.0.0.1", 0, close_timeout=2) as server:
            say(server.sockets[0].getsockname()[1])
            await asyncio.Future()

    asyncio.run(serve())


# A client of Python's websockets library against the runner's raw WebSocket server: a text, a
# binary and a fragmented message, a ping, the runner's reply, then a close.
def wslib_client(port):
    import websockets

    async def talk():
        async with websockets.connect("ws://127.0.0.1:%s/game" % port, close_timeout=2) as ws:
            await ws.send("hello")
            await ws.send(b"\x01\x02")
            await ws.send(["one ", "two"])
            pong = await ws.ping(b"abcd")
            await asyncio.wait_for(pong, TIMEOUT)
            say("pong")
            say("reply", await asyncio.wait_for(ws.recv(), TIMEOUT))
            await ws.close(1000)
            say("close answered", ws.close_rcvd.code if ws.close_rcvd else None)

    asyncio.run(talk())


# Between a reliable sender A and receiver B: data from A is dropped, doubled, held back
# and corrupted by its index; everything else passes.
def udp_relay(a_port, b_port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    say(s.getsockname()[1])
    index, held = 0, None
    while True:
        data, (_, port) = s.recvfrom(65536)
        if port != int(a_port):
            s.sendto(data, ("127.0.0.1", int(a_port)))
            continue
        if len(data) < 12 or data[4] != 1:
            s.sendto(data, ("127.0.0.1", int(b_port)))
            continue
        to = ("127.0.0.1", int(b_port))
        if index == 1:
            pass
        elif index == 2:
            s.sendto(data, to)
            s.sendto(data, to)
        elif index == 3:
            held = data
        elif index == 5:
            s.sendto(data[:-1] + bytes([data[-1] ^ 1]), to)
        else:
            s.sendto(data, to)
            if index == 4 and held:
                s.sendto(held, to)
        index += 1


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "lfs-server":
        lfs_server(args[0] if args else "normal")
    elif mode == "raw-echo":
        raw_echo()
    elif mode == "lfs-client":
        lfs_client(args[0], args[1], args[2:])
    elif mode == "ws-server":
        ws_server(args[0] if args else "echo")
    elif mode == "wss-server":
        wss_server(args[0], args[1])
    elif mode == "ws-client":
        ws_client(args[0], args[1])
    elif mode == "wslib-server":
        wslib_server()
    elif mode == "wslib-client":
        wslib_client(args[0])
    elif mode == "udp-relay":
        udp_relay(args[0], args[1])


if __name__ == "__main__":
    main()
