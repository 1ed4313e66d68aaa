#!/usr/bin/python3
"""A real FTP server for the tests on a free loopback port.

--kind pyftpdlib (the default) serves the account from this process; with
--certfile it speaks explicit FTPS (AUTH TLS). --kind vsftpd, proftpd or
pure-ftpd starts that server as an ordinary process with a configuration in
a temporary folder of its own, from the packages tools/install-deps unpacks
into $QVN_FTP_SERVERS (default /opt/qvnlink-test-ftp), else from the system.
Those run as root only (they change to their own users); the folder they
serve is opened to them. vsftpd serves its anonymous account (any user name
but "anonymous" is refused); the others the account given. proftpd has its
digest module (HASH and the X-commands); pure-ftpd stores uploads atomically.

Prints the port on the first line of standard output, then serves until it is
terminated.
"""
import argparse
import logging
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SERVERS = os.environ.get("QVN_FTP_SERVERS", "/opt/qvnlink-test-ftp")
NOBODY = 65534  # the account proftpd's and pure-ftpd's virtual user acts as


def program(*relative):
    for base in (SERVERS, "/"):
        path = os.path.join(base, *relative)
        if os.access(path, os.X_OK):
            return path
    sys.exit("ftp_server.py: %s is not installed (tools/install-deps --all)" % relative[-1])


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def open_to_everyone(root):
    """The servers act as users of their own: they may read and change what the test put there."""
    for folder, folders, files in os.walk(root):
        os.chmod(folder, 0o777)
        for name in files:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                os.chmod(path, os.stat(path).st_mode | 0o666)


def vsftpd(args, port, work):
    # The anonymous account; its root may not be writable, the folders below are.
    os.chmod(args.root, 0o555)
    empty = os.path.join(work, "empty")
    os.mkdir(empty, 0o555)
    config = os.path.join(work, "vsftpd.conf")
    with open(config, "w") as out:
        out.write("\n".join([
            "listen=YES", "listen_address=127.0.0.1", "listen_port=%d" % port, "background=NO",
            "anonymous_enable=YES", "local_enable=NO", "no_anon_password=YES", "anon_root=" + args.root,
            "write_enable=YES", "anon_upload_enable=YES", "anon_mkdir_write_enable=YES",
            "anon_other_write_enable=YES", "anon_world_readable_only=NO", "anon_umask=022",
            # Users whose home folders exist: vsftpd enters them first.
            "ftp_username=daemon", "nopriv_user=daemon", "secure_chroot_dir=" + empty,
            "pasv_enable=YES", "pasv_address=127.0.0.1", "seccomp_sandbox=NO",
            "xferlog_enable=NO", "use_localtime=NO", "vsftpd_log_file=" + os.path.join(work, "log"), ""]))
    return [program("usr", "sbin", "vsftpd"), config]


def proftpd(args, port, work):
    hashed = subprocess.run(["openssl", "passwd", "-6", "-stdin"], input=args.password + "\n", text=True,
                            check=True, stdout=subprocess.PIPE).stdout.strip()
    users = os.path.join(work, "passwd")
    with open(os.open(users, os.O_WRONLY | os.O_CREAT, 0o600), "w") as out:
        out.write("%s:%s:%d:%d::%s:/bin/false\n" % (args.user, hashed, NOBODY, NOBODY, args.root))
    groups = os.path.join(work, "group")
    with open(groups, "w") as out:
        out.write("nogroup:x:%d:\n" % NOBODY)
    modules = os.path.join(os.path.dirname(os.path.dirname(program("usr", "sbin", "proftpd"))), "lib", "proftpd")
    config = os.path.join(work, "proftpd.conf")
    with open(config, "w") as out:
        out.write("\n".join([
            "ServerType standalone", "DefaultAddress 127.0.0.1", "Port %d" % port, "UseIPv6 off",
            "User nobody", "Group nogroup", "ModulePath " + modules, "LoadModule mod_digest.c", "DigestEngine on",
            "PidFile " + os.path.join(work, "pid"), "ScoreboardFile " + os.path.join(work, "scoreboard"),
            "DelayTable none", "WtmpLog off", "TransferLog none", "UseReverseDNS off",
            "SystemLog " + os.path.join(work, "log"), "AuthOrder mod_auth_file.c", "AuthUserFile " + users,
            "AuthGroupFile " + groups, "RequireValidShell off", "DefaultRoot ~", "AllowOverwrite on",
            "MaxLoginAttempts 100", ""]))
    return [program("usr", "sbin", "proftpd"), "-n", "-q", "-c", config]


def pure_ftpd(args, port, work):
    users = os.path.join(work, "pureftpd.passwd")
    database = os.path.join(work, "pureftpd.pdb")
    subprocess.run([program("usr", "bin", "pure-pw"), "useradd", args.user, "-u", str(NOBODY), "-g", str(NOBODY),
                    "-d", args.root, "-f", users, "-m", "-F", database],
                   input=(args.password + "\n") * 2, text=True, check=True, stdout=subprocess.DEVNULL)
    # -0: uploads go to a temporary file, switched in atomically at the end.
    return [program("usr", "sbin", "pure-ftpd"), "-S", "127.0.0.1,%d" % port, "-l", "puredb:" + database,
            "-E", "-A", "-0", "-H", "-4"]


DAEMONS = {"vsftpd": vsftpd, "proftpd": proftpd, "pure-ftpd": pure_ftpd}


def serve_daemon(args):
    if os.geteuid() != 0:
        sys.exit("ftp_server.py: %s runs as root only" % args.kind)
    args.root = os.path.realpath(args.root)
    work = tempfile.mkdtemp(prefix="qvn-ftp-%s-" % args.kind)
    os.chmod(work, 0o755)
    server = None
    try:
        open_to_everyone(args.root)
        for _ in range(5):  # a free port may be taken again before the server binds it
            port = free_port()
            server = subprocess.Popen(DAEMONS[args.kind](args, port, work), stdout=subprocess.DEVNULL,
                                      stderr=open(os.path.join(work, "stderr"), "w"))
            deadline = time.monotonic() + 20
            while server.poll() is None and time.monotonic() < deadline:
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=1).close()
                    break
                except OSError:
                    time.sleep(0.05)
            if server.poll() is None:
                break
        if server.poll() is not None:
            for name in ("stderr", "log"):
                if os.path.exists(os.path.join(work, name)):
                    sys.stderr.write(open(os.path.join(work, name)).read())
            sys.exit("ftp_server.py: %s did not start" % args.kind)
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        print(port, flush=True)
        server.wait()
    finally:
        if server is not None and server.poll() is None:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)


def serve_pyftpdlib(args):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    handler = FTPHandler
    if args.certfile:
        from pyftpdlib.handlers import TLS_FTPHandler
        handler = TLS_FTPHandler
        handler.certfile = args.certfile
        handler.keyfile = args.keyfile
        handler.tls_control_required = True
        handler.tls_data_required = True
    handler.authorizer = authorizer

    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kind", default="pyftpdlib", choices=["pyftpdlib"] + sorted(DAEMONS))
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--certfile")
    parser.add_argument("--keyfile")
    args = parser.parse_args()
    if args.kind == "pyftpdlib":
        serve_pyftpdlib(args)
    else:
        serve_daemon(args)


if __name__ == "__main__":
    sys.exit(main())
