#!/usr/bin/python3
"""Our FTP client against curl on loopback, one large file down and up.

Interleaved rounds (ours, then curl, alternating which goes first), each run
preceded by a flush of the page cache's dirty data (sync), so that no run
pays for the write-back of the one before. Our download counts only once the
file is checked and flushed to disk with its folder; curl's download is
timed alone and with a flush of its file ("curl+sync"), the same durability.
Our upload is the program's: under a temporary name, checked (size, and
content hash where the server tells one), then renamed. Two variants take
steps away to show what they cost: "plain" stores under the real name with
the size check only (what curl does, plus the SIZE), "nohash" skips the hash
step. Runs in a folder on the disk and in one on a tmpfs. Prints, per case,
the median wall time, CPU time and peak RSS of each, and the ratios (>1:
ours is faster).

The server is vsftpd (--server; proftpd has content hashes, so it shows the
hash step), started by tests/support/ftp_server.py from the packages
tools/install-deps --all unpacks, as root; elsewhere pyftpdlib.

  bench/ftp/ftp_bench.py BUILD_DIR [--size-mib 1024] [--rounds 5] [--disk DIR] [--tmpfs DIR]
                         [--server vsftpd|proftpd|pure-ftpd|pyftpdlib]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "..", "tests", "support", "ftp_server.py")
USER, PASSWORD = "bench", "bench-pw"


def make_file(path, size):
    chunk = os.urandom(1 << 20)
    with open(path, "wb") as out:
        for _ in range(size >> 20):
            out.write(chunk)


class Server:
    """An FTP server over a root folder; the files live in its folder "pub"."""

    def __init__(self, root, kind):
        if kind != "pyftpdlib" and os.geteuid() != 0:
            print("%s runs as root only: pyftpdlib serves instead" % kind)
            kind = "pyftpdlib"
        self.name = kind
        self.root = root
        self.folder = os.path.join(root, "pub")
        os.makedirs(self.folder, exist_ok=True)
        self.user = "anonymous" if kind == "vsftpd" else USER
        self.password = PASSWORD
        self.process = subprocess.Popen(["/usr/bin/python3", SERVER, "--kind", kind, "--root", root, "--user", USER,
                                         "--password", PASSWORD], stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline())

    def remote(self, name):
        return "pub/" + name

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


def run_case(label, work, driver, size, rounds, kind):
    root = os.path.join(work, "root")
    local = os.path.join(work, "local")
    os.makedirs(root)
    os.makedirs(local)
    os.chmod(work, 0o755)
    make_file(os.path.join(local, "source.bin"), size)
    os.makedirs(os.path.join(root, "pub"))
    shutil.copyfile(os.path.join(local, "source.bin"), os.path.join(root, "pub", "remote.bin"))
    server = Server(root, kind)
    try:
        source = os.path.join(local, "source.bin")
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
                "nohash": [driver, "put-nohash", *ours, source, server.remote("stored.bin")],
                "plain": [driver, "put-plain", *ours, source, server.remote("stored.bin")],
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
    for who in ("ours", "nohash", "plain"):
        print("  upload   ratio %-6s/curl:    %.2fx  (CPU %.2fx)"
              % (who, median[("put", "curl")][0] / median[("put", who)][0],
                 median[("put", who)][1] / median[("put", "curl")][1]))
    print("  CPU per GiB ours/curl:         get %.2f" % (median[("get", "ours")][1] / median[("get", "curl")][1]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--size-mib", type=int, default=1024)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--disk", default=None, help="a folder on the disk (default: $TMPDIR)")
    parser.add_argument("--tmpfs", default="/dev/shm", help="a folder on a tmpfs ('' to skip)")
    parser.add_argument("--server", default="vsftpd", choices=["vsftpd", "proftpd", "pure-ftpd", "pyftpdlib"])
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
            run_case(label, work, driver, size, args.rounds, args.server)
        finally:
            subprocess.run(["chmod", "-R", "u+w", work])
            shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
