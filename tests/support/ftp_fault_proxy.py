#!/usr/bin/python3
"""An FTP proxy on a free loopback port that cuts, delays or rewrites traffic
between a client and a real server, for the fault tests.

Prints its port on the first line of standard output, then one line per event:
"command <line>" for every command a client sends (the password masked) and
"held <verb> <argument>" when a fault holds traffic. Passive replies are
rewritten so that data connections pass through the proxy too.

A fault is ACTION,VERB,NAME[,NUMBER]; NAME "*" matches any argument:
  refuse,VERB,NAME          answer 502 instead of the server
  lie-size,SIZE,NAME,DELTA  add DELTA to the server's 213 answer
  cut-data,RETR,NAME,BYTES  end the data connection after BYTES; the server's
                            own (successful) reply still reaches the client
  reset-data,RETR,NAME,BYTES  reset the data connection after BYTES
  cut-control,RETR,NAME,BYTES close everything after BYTES of data (STOR too:
                            after BYTES of the client's upload)
  stall,RETR,NAME,BYTES     pass BYTES of data, then nothing more, ever
  lose-reply,VERB,NAME      pass the command, swallow its reply, close
  hold-reply,VERB,NAME      pass the command, never pass its reply
  hold,VERB,NAME            never pass the command itself
"""
import argparse
import socket
import struct
import sys
import threading

LOCK = threading.Lock()


def event(text):
    with LOCK:
        print(text, flush=True)


class Fault:
    def __init__(self, spec):
        parts = spec.split(",")
        self.action, self.verb, self.name = parts[0], parts[1].upper(), parts[2]
        self.number = int(parts[3]) if len(parts) > 3 else 0

    def matches(self, verb, argument):
        return verb == self.verb and (self.name == "*" or self.name == argument)


def close(sock):
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    sock.close()


def lines(sock, closed):
    """The lines a socket brings, line feed included, until it or the session ends."""
    buffer = b""
    try:
        while not closed.is_set():
            data = sock.recv(65536)
            if not data:
                return
            buffer += data
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                yield line + b"\n"
    except OSError:
        return


def reset(sock, reader):
    """Ends a connection with a reset. The thread reading it is woken first:
    a socket closed under a blocked read is released, and reset, only once
    that read returns."""
    try:
        sock.shutdown(socket.SHUT_RD)
    except OSError:
        pass
    reader.join(5)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    sock.close()


class Session:
    def __init__(self, client, server_port, faults):
        self.client = client
        self.server = socket.create_connection(("127.0.0.1", server_port))
        self.faults = faults
        self.transfer = None  # the fault on the running transfer, if any
        self.pending = []     # faults on the replies of the commands sent
        self.closed = threading.Event()

    def fault(self, verb, argument, actions):
        for fault in self.faults:
            if fault.action in actions and fault.matches(verb, argument):
                return fault
        return None

    def run(self):
        threading.Thread(target=self.replies, daemon=True).start()
        try:
            for line in lines(self.client, self.closed):
                self.command(line)
        except OSError:
            pass
        self.end()

    def command(self, raw):
        text = raw.decode("latin-1").rstrip("\r\n")
        verb, _, argument = text.partition(" ")
        verb = verb.upper()
        event("command " + ("PASS ****" if verb == "PASS" else text))
        if self.fault(verb, argument, ("refuse",)):
            self.client.sendall(b"502 Command not implemented.\r\n")
            return
        if self.fault(verb, argument, ("hold",)):
            event("held %s %s" % (verb, argument))
            return
        if verb in ("RETR", "STOR", "NLST", "LIST"):
            self.transfer = self.fault(verb, argument, ("cut-data", "reset-data", "cut-control", "stall"))
        self.pending.append((verb, argument))
        self.server.sendall(raw)

    def replies(self):
        reply = []
        try:
            for line in lines(self.server, self.closed):
                reply.append(line)
                text = line.decode("latin-1")
                if len(text) >= 4 and text[:3].isdigit() and text[3] == " ":
                    self.reply(b"".join(reply))
                    reply = []
        except OSError:
            pass
        self.end()

    def reply(self, raw):
        code = int(raw[:3])
        verb, argument = self.pending[0] if self.pending else ("", "")
        if code >= 200 or code < 100:
            if self.pending:
                self.pending.pop(0)
        stalled = self.transfer is not None and self.transfer.action == "stall"
        if stalled and code >= 200 and verb in ("RETR", "STOR"):
            return
        if self.fault(verb, argument, ("hold-reply",)):
            event("held %s %s" % (verb, argument))
            return
        if self.fault(verb, argument, ("lose-reply",)):
            event("lost %s %s" % (verb, argument))
            self.end()
            return
        if code == 227:
            raw = self.passive(raw)
        lie = self.fault(verb, argument, ("lie-size",))
        if code == 213 and lie is not None:
            raw = b"213 %d\r\n" % (int(raw[4:].strip()) + lie.number)
        self.client.sendall(raw)

    def passive(self, raw):
        text = raw.decode("latin-1")
        numbers = text[text.index("(") + 1:text.index(")")].split(",")
        server_port = int(numbers[4]) * 256 + int(numbers[5])
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        port = listener.getsockname()[1]
        threading.Thread(target=self.data, args=(listener, server_port), daemon=True).start()
        return b"227 Entering Passive Mode (127,0,0,1,%d,%d).\r\n" % (port // 256, port % 256)

    def data(self, listener, server_port):
        listener.settimeout(60)
        try:
            client, _ = listener.accept()
        except OSError:
            listener.close()
            return
        listener.close()
        server = socket.create_connection(("127.0.0.1", server_port))
        reader = threading.Thread(target=self.upstream, args=(client, server), daemon=True)
        reader.start()
        fault = None
        passed = 0
        try:
            while True:
                chunk = server.recv(65536)
                if fault is None:
                    fault = self.transfer
                if not chunk:
                    break
                if fault is not None and passed + len(chunk) >= fault.number:
                    client.sendall(chunk[:fault.number - passed])
                    passed = fault.number
                    self.broken(fault, client, server, reader)
                    return
                client.sendall(chunk)
                passed += len(chunk)
        except OSError:
            pass
        close(client)
        close(server)

    def broken(self, fault, client, server, reader):
        event("held %s %s" % (fault.verb, fault.name))
        if fault.action == "cut-data":
            close(client)
            while server.recv(65536):  # the server finishes and says it went well
                pass
            close(server)
        elif fault.action == "reset-data":
            reset(client, reader)
            close(server)
        elif fault.action == "cut-control":
            reset(client, reader)
            close(server)
            self.end()
        # stall: nothing more flows; the sockets stay open until the end.

    def upstream(self, client, server):
        """What the client sends on a data connection: an upload, which a
        cut-control fault on STOR ends midway, the control connection too."""
        cut = None
        passed = 0
        try:
            while True:
                chunk = client.recv(65536)
                if not chunk:
                    break
                if passed == 0:
                    fault = self.transfer  # the STOR came before its data
                    if fault is not None and fault.verb == "STOR" and fault.action == "cut-control":
                        cut = fault
                if cut is not None and passed + len(chunk) >= cut.number:
                    server.sendall(chunk[:cut.number - passed])
                    event("held STOR %s" % cut.name)
                    close(server)
                    close(client)
                    self.end()
                    return
                server.sendall(chunk)
                passed += len(chunk)
            server.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def end(self):
        if not self.closed.is_set():
            self.closed.set()
            close(self.client)
            close(self.server)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server-port", type=int, required=True)
    parser.add_argument("--fault", action="append", default=[])
    args = parser.parse_args()
    faults = [Fault(spec) for spec in args.fault]
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        session = Session(client, args.server_port, faults)
        threading.Thread(target=session.run, daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
