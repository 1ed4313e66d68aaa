#!/usr/bin/python3
"""Upload and download of one large file over loopback with our FTP client and
with curl, against the same pyftpdlib server and file, several runs each.
Prints the median throughputs, our/curl ratios and our peak RSS.

Our download counts only once the file is flushed to disk (fsync), which curl
does not do; "curl get+sync" adds that same flush to curl's run (sync FILE),
so that the download ratio compares the same work.

  bench/ftp/ftp_bench.py BUILD_DIR [--size-mib 1024] [--runs 3] [--dir DIR]
"""
import argparse
import os
import resource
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


def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(command, env=None):
    """Wall seconds, output, and the CPU seconds the command used."""
    cpu = cpu_of_children()
    start = time.monotonic()
    done = subprocess.run(command, env=env, check=True, stdout=subprocess.PIPE, text=True)
    return time.monotonic() - start, done.stdout, cpu_of_children() - cpu


def remove(path):
    if os.path.exists(path):
        os.remove(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--size-mib", type=int, default=1024)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--dir", default=None, help="work folder (default: a new one under $TMPDIR)")
    args = parser.parse_args()

    driver = os.path.join(args.build_dir, "bin", "qvn_ftp_bench")
    work = tempfile.mkdtemp(prefix="qvn-ftp-bench-", dir=args.dir)
    root = os.path.join(work, "root")
    local = os.path.join(work, "local")
    os.makedirs(root)
    os.makedirs(local)
    size = args.size_mib << 20
    source = os.path.join(local, "source.bin")
    make_file(source, size)
    shutil.copyfile(source, os.path.join(root, "remote.bin"))

    server = subprocess.Popen(["/usr/bin/python3", SERVER, "--root", root, "--user", USER, "--password", PASSWORD],
                              stdout=subprocess.PIPE, text=True)
    try:
        port = server.stdout.readline().strip()
        url = f"ftp://{USER}:{PASSWORD}@127.0.0.1:{port}/"
        env = dict(os.environ, QVN_FTP_PASSWORD=PASSWORD)
        ours = ["127.0.0.1", port, USER]
        times = {key: [] for key in ("our get", "curl get", "curl get+sync", "our put", "curl put")}
        cpu = {key: [] for key in times}
        peak_rss = 0
        fetched = os.path.join(local, "fetched.bin")
        stored = os.path.join(root, "stored.bin")
        runs = {
            "our get": ([driver, "get", *ours, fetched, "remote.bin"], fetched),
            "curl get": (["curl", "-s", "-S", "-o", fetched, url + "remote.bin"], fetched),
            "curl get+sync": (["sh", "-c", 'curl -s -S -o "$1" "$2" && sync "$1"', "-", fetched, url + "remote.bin"],
                              fetched),
            "our put": ([driver, "put", *ours, source, "stored.bin"], stored),
            "curl put": (["curl", "-s", "-S", "-T", source, url + "stored.bin"], stored),
        }
        for _ in range(args.runs):
            for key, (command, result) in runs.items():
                remove(result)
                seconds, out, used = timed(command, env)
                assert os.path.getsize(result) == size, key
                times[key].append(seconds)
                cpu[key].append(used)
                if key.startswith("our"):
                    peak_rss = max(peak_rss, int(out.split()[-1]))
                remove(result)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work)

    mib = size / (1 << 20)
    rate = {key: mib / statistics.median(values) for key, values in times.items()}
    for key, value in rate.items():
        print(f"{key:14s} {value:8.1f} MiB/s  {statistics.median(cpu[key]):5.2f} s CPU  (medians of {args.runs})")
    print(f"download ratio ours/curl:      {rate['our get'] / rate['curl get']:.2f}x")
    print(f"download ratio ours/curl+sync: {rate['our get'] / rate['curl get+sync']:.2f}x")
    print(f"upload   ratio ours/curl:      {rate['our put'] / rate['curl put']:.2f}x")
    print(f"our peak RSS: {peak_rss / 1024:.1f} MiB")


if __name__ == "__main__":
    sys.exit(main())
