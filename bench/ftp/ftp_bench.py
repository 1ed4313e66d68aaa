#!/usr/bin/python3
"""Our FTP client against curl on loopback, one large file down and up.

Interleaved rounds (ours, then curl, alternating which goes first), each run
preceded by a flush of the page cache's dirty data (sync), so that no run
pays for the write-back of the one before. Our download counts only once the
file is checked and flushed to disk with its folder; curl's download is
timed alone and with a flush of its file ("curl+sync"), the same durability.
Runs in a folder on the disk and in one on a tmpfs. Prints, per case, the
median wall time, CPU time and peak RSS of both, and the ratios (>1: ours is
faster).

The server is vsftpd when it is installed (anonymous account, its own
configuration on a free port, run for the benchmark only), else pyftpdlib.

  bench/ftp/ftp_bench.py BUILD_DIR [--size-mib 1024] [--rounds 5] [--disk DIR] [--tmpfs DIR]
"""
import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYFTPD = os.path.join(HERE, "..", "..", "tests", "support", "ftp_server.py")
VSFTPD = "/usr/sbin/vsftpd"
USER, PASSWORD = "bench", "bench-pw"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def make_file(path, size):
    chunk = os.urandom(1 << 20)
    with open(path, "wb") as out:
        for _ in range(size >> 20):
            out.write(chunk)


class Server:
    """An FTP server over a root folder: vsftpd's anonymous account, or pyftpdlib's."""

    def __init__(self, root):
        self.root = root
        if os.path.exists(VSFTPD) and os.geteuid() == 0:
            self.start_vsftpd()
        else:
            print("vsftpd is not installed (apt-get install vsftpd) or this is no root: pyftpdlib serves instead")
            self.start_pyftpdlib()

    def start_vsftpd(self):
        self.name = "vsftpd"
        self.user, self.password = "anonymous", "bench"
        self.port = free_port()
        # vsftpd refuses a writable root for an anonymous login: files live in
        # a writable folder below it.
        os.chmod(self.root, 0o555)
        self.folder = os.path.join(self.root, "pub")
        os.makedirs(self.folder, exist_ok=True)
        os.chmod(self.folder, 0o777)
        self.config = os.path.join(os.path.dirname(self.root), "vsftpd.conf")
        with open(self.config, "w") as conf:
            conf.write("\n".join([
                "listen=YES", "listen_address=127.0.0.1", "listen_port=%d" % self.port, "background=NO",
                "anonymous_enable=YES", "local_enable=NO", "write_enable=YES", "anon_upload_enable=YES",
                "anon_other_write_enable=YES", "anon_umask=022", "anon_root=" + self.root, "no_anon_password=YES",
                "pasv_enable=YES", "pasv_address=127.0.0.1", "seccomp_sandbox=NO", "secure_chroot_dir=" + self.root,
                "xferlog_enable=NO", "use_localtime=NO", ""]))
        self.process = subprocess.Popen([VSFTPD, self.config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("vsftpd did not start")

    def start_pyftpdlib(self):
        self.name = "pyftpdlib"
        self.user, self.password = USER, PASSWORD
        self.folder = self.root
        self.process = subprocess.Popen(["/usr/bin/python3", PYFTPD, "--root", self.root, "--user", USER,
                                         "--password", PASSWORD], stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline())

    def remote(self, name):
        return ("pub/" if self.name == "vsftpd" else "") + name

    def stop(self):
        self.process.terminate()
        self.process.wait()
        os.chmod(self.root, 0o755)


def measured(command, env):
    """Wall seconds, CPU seconds and peak RSS (KiB) of one run."""
    subprocess.run(["sync"], check=True)
    start = time.monotonic()
    done = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", *command], env=env, check=True,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.monotonic() - start
    user, system, rss = done.stderr.strip().splitlines()[-1].split()
    return wall, float(user) + float(system), int(rss)


def run_case(label, work, driver, size, rounds):
    root = os.path.join(work, "root")
    local = os.path.join(work, "local")
    os.makedirs(root)
    os.makedirs(local)
    server = Server(root)
    try:
        source = os.path.join(local, "source.bin")
        make_file(source, size)
        shutil.copyfile(source, os.path.join(server.folder, "remote.bin"))
        url = "ftp://%s:%s@127.0.0.1:%d/" % (server.user, server.password, server.port)
        env = dict(os.environ, QVN_FTP_PASSWORD=server.password)
        ours = ["127.0.0.1", str(server.port), server.user]
        fetched = os.path.join(local, "fetched.bin")
        stored = os.path.join(server.folder, "stored.bin")
        runs = {
            "get": {
                "ours": [driver, "get", *ours, fetched, server.remote("remote.bin")],
                "curl": ["curl", "-s", "-S", "-o", fetched, url + server.remote("remote.bin")],
                "curl+sync": ["sh", "-c", 'curl -s -S -o "$1" "$2" && sync "$1"', "-", fetched,
                              url + server.remote("remote.bin")],
            },
            "put": {
                "ours": [driver, "put", *ours, source, server.remote("stored.bin")],
                "curl": ["curl", "-s", "-S", "-T", source, url + server.remote("stored.bin")],
            },
        }
        results = {(op, who): [] for op, commands in runs.items() for who in commands}
        for round_number in range(rounds):
            for op, commands in runs.items():
                order = list(commands)
                if round_number % 2:
                    order.reverse()
                for who in order:
                    result = fetched if op == "get" else stored
                    if os.path.exists(result):
                        os.remove(result)
                    results[(op, who)].append(measured(commands[who], env))
                    assert os.path.getsize(result) == size, (op, who)
                    os.remove(result)
    finally:
        server.stop()
    gib = size / (1 << 30)
    print("== %s (%s, %d MiB, %d rounds, medians)" % (label, server.name, size >> 20, rounds))
    median = {key: tuple(statistics.median(r[i] for r in values) for i in range(3)) for key, values in results.items()}
    for (op, who), (wall, cpu, rss) in median.items():
        print("  %s %-9s %7.2f s  %6.1f MiB/s  CPU %5.2f s/GiB  peak RSS %6.1f MiB"
              % (op, who, wall, (size >> 20) / wall, cpu / gib, rss / 1024))
    print("  download ratio ours/curl:      %.2fx" % (median[("get", "curl")][0] / median[("get", "ours")][0]))
    print("  download ratio ours/curl+sync: %.2fx" % (median[("get", "curl+sync")][0] / median[("get", "ours")][0]))
    print("  upload   ratio ours/curl:      %.2fx" % (median[("put", "curl")][0] / median[("put", "ours")][0]))
    print("  CPU per GiB ours/curl:         get %.2f  put %.2f"
          % (median[("get", "ours")][1] / median[("get", "curl")][1], median[("put", "ours")][1] / median[("put", "curl")][1]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--size-mib", type=int, default=1024)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--disk", default=None, help="a folder on the disk (default: $TMPDIR)")
    parser.add_argument("--tmpfs", default="/dev/shm", help="a folder on a tmpfs ('' to skip)")
    args = parser.parse_args()
    if args.rounds < 5:
        parser.error("at least 5 rounds")
    driver = os.path.join(args.build_dir, "bin", "qvn_ftp_bench")
    size = args.size_mib << 20
    for label, base in (("disk", args.disk), ("tmpfs", args.tmpfs)):
        if base == "":
            continue
        work = tempfile.mkdtemp(prefix="qvn-ftp-bench-", dir=base)
        try:
            run_case(label, work, driver, size, args.rounds)
        finally:
            subprocess.run(["chmod", "-R", "u+w", work])
            shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
