#!/usr/bin/python3
"""The demo's FTP server: the vendor's account on loopback, serving a folder.

    demo-ftp-server.py ROOT PORT USER PASSWORD_FILE

The password is read from a private file, never from the command line.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, port, user, password_file = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    with open(password_file, encoding="utf-8") as f:
        password = f.readline().rstrip("\n")
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmw")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = range(30000, 30100)
    server = FTPServer(("127.0.0.1", port), handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
