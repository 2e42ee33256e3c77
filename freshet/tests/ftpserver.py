"""The tests' FTP server on 127.0.0.1: a free port (printed on the first
line of standard output), one user with a password, a root folder.
--no-active refuses PORT and EPRT; --throttle limits sending to BYTES/s;
--log writes every command the server receives."""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class NoActiveHandler(FTPHandler):
    def ftp_PORT(self, line):
        self.respond("501 Active mode refused.")

    def ftp_EPRT(self, line):
        self.respond("501 Active mode refused.")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--no-active", action="store_true")
    p.add_argument("--throttle", type=int, default=0)
    p.add_argument("--log")
    a = p.parse_args()
    if a.log:
        logging.basicConfig(filename=a.log, level=logging.DEBUG, format="%(message)s")
    else:
        logging.basicConfig(level=logging.CRITICAL)
    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elr")
    handler = NoActiveHandler if a.no_active else FTPHandler
    handler.authorizer = auth
    if a.throttle:
        dtp = ThrottledDTPHandler
        dtp.write_limit = a.throttle
        handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
