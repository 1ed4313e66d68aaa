#!/usr/bin/python3
"""Our add and extract (qvnzip, level 9 as every backup uses it) side by side
with Info-ZIP (zip -9, unzip), 7-Zip (deflate at -mx9) and bsdtar (zip at
level 9), on a corpus of many small text files, a large text file and a large
incompressible file. The tools run in turns, round after round, so that load
on the machine falls on all of them alike; the medians of wall and CPU time
(user + sys) are printed, with archive sizes and the ratios against ours.

  bench/engines/engine_bench.py BUILD_DIR [--rounds 3] [--dir DIR]
                                [--levels 1 6 9] [--huge] [--windows WINDOWS_BUILD_DIR]

Then what adding one small file to the large archive costs qvnzip and zip
(each rewrites the archive; ours keeps the old one as a link, not a copy, and
waits for the new one to reach the disk before its rename, which zip does
not). --levels adds our add at those levels (the
curve: level, size, time); --huge the peak memory of our add and extract of
one 1 GiB file; --windows adds the Windows build's qvnzip.exe under 64-bit
Wine (deflate through zlib there) to the turns. Its sizes compare the two
builds' compression; its times mostly Wine's, which resolves every Windows
path name with folder scans of its own, a cost per file that Windows does
not have.
"""
import argparse
import atexit
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(command, cwd=None, env=None):
    """Wall seconds, CPU seconds (user + sys) and peak RSS (KiB) of a command."""
    start = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    errors = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(command), process.returncode, errors))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def fresh(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def same_tree(a, b):
    comparison = filecmp.dircmp(a, b)
    if comparison.left_only or comparison.right_only or comparison.diff_files or comparison.funny_files:
        return False
    _, mismatch, errors = filecmp.cmpfiles(a, b, comparison.common_files, shallow=False)
    return not mismatch and not errors and all(same_tree(os.path.join(a, d), os.path.join(b, d))
                                               for d in comparison.common_dirs)


def host(path):
    """A host path as the Windows build under Wine names it (drive Z: is the host's root)."""
    return "Z:" + path.replace("/", "\\")


def windows_tool(build, work, env):
    """The command that runs the Windows qvnzip.exe: a Wine prefix of its own whose
    server stays up for the whole benchmark, so no run pays for starting Wine."""
    exe = os.path.join(build, "bin", "qvnzip.exe")
    if not os.path.isfile(exe):
        sys.exit("build the Windows qvnzip.exe first (tools/build-windows): " + exe)
    env.update(WINEPREFIX=os.path.join(work, "wine"), WINEDEBUG="-all")
    os.makedirs(env["WINEPREFIX"], exist_ok=True)
    env.pop("DISPLAY", None)
    subprocess.run(["/usr/lib/wine/wineserver", "-p"], env=env, check=True)
    atexit.register(subprocess.run, ["/usr/lib/wine/wineserver", "-k"], env=dict(env))
    subprocess.run(["/usr/lib/wine/wine64", "wineboot", "--init"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return ["/usr/lib/wine/wine64", exe]


def prepare(build_dir, work_dir, corpus_mb=()):
    """qvnzip of the build, its environment, the work folder and the corpus in
    it (made by make-corpus.py with those sizes when it is not there yet)."""
    qvnzip = os.path.join(os.path.abspath(build_dir), "bin", "qvnzip")
    if not os.access(qvnzip, os.X_OK):
        sys.exit("build qvnzip first: " + qvnzip)
    env = dict(os.environ, QVNLINK_CONFIG="/nonexistent/qvnlink.ini")  # no settings: host paths only
    work = os.path.abspath(work_dir)
    corpus = os.path.join(work, "corpus")
    os.makedirs(work, exist_ok=True)
    if not os.path.isdir(corpus):
        subprocess.run([sys.executable, os.path.join(HERE, "make-corpus.py"), corpus] + [str(mb) for mb in corpus_mb],
                       check=True)
    return qvnzip, env, work, corpus


def describe(folder):
    files = sum(len(names) for _, _, names in os.walk(folder))
    size = sum(os.path.getsize(os.path.join(d, n)) for d, _, names in os.walk(folder) for n in names)
    print("corpus: %d files, %.0f MiB; %d cores, load %s" %
          (files, size / 2**20, os.cpu_count(), " ".join(open("/proc/loadavg").read().split()[:3])))


class Tool:
    """One archiver: how it adds the corpus to an archive and extracts it."""

    def __init__(self, name, add, extract):
        self.name, self.add, self.extract = name, add, extract
        self.add_times, self.extract_times, self.size, self.rss = [], [], 0, 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--dir", default="/tmp/qvn-engine-bench", help="work folder, the corpus kept there")
    parser.add_argument("--levels", type=int, nargs="*", default=[])
    parser.add_argument("--huge", action="store_true")
    parser.add_argument("--windows", help="a 64-bit Windows build (tools/build-windows): its qvnzip.exe under Wine")
    args = parser.parse_args()

    qvnzip, env, work, corpus = prepare(args.build_dir, args.dir)
    describe(corpus)

    def archive(tool):
        return os.path.join(work, tool + ".zip")

    def target(tool):
        return os.path.join(work, "x-" + tool)

    def ours(level):
        return [qvnzip, "add", "-r", "--level", str(level), archive("ours-%d" % level), "--base", corpus]

    tools = [
        Tool("ours", [qvnzip, "add", "-r", archive("ours"), "--base", corpus],
             [qvnzip, "extract", archive("ours"), "-d", target("ours")]),
        Tool("zip -9 / unzip", ["zip", "-qr", "-9", archive("zip"), "."],
             ["unzip", "-q", archive("zip"), "-d", target("zip")]),
        Tool("7zz -mx9", ["7zz", "a", "-tzip", "-mx9", "-bd", archive("7z"), "."],
             ["7zz", "x", "-y", "-bd", "-o" + target("7z"), archive("7z")]),
        Tool("bsdtar", ["bsdtar", "--format", "zip", "--options", "zip:compression-level=9", "-cf", archive("bsdtar"),
                        "."],
             ["bsdtar", "-xf", archive("bsdtar"), "-C", target("bsdtar")]),
    ]
    keys = {"ours": "ours", "zip -9 / unzip": "zip", "7zz -mx9": "7z", "bsdtar": "bsdtar"}
    if args.windows:
        wine = windows_tool(os.path.abspath(args.windows), work, env)
        tools.append(Tool("qvnzip.exe Wine",
                          wine + ["add", "-r", host(archive("windows")), "--base", host(corpus)],
                          wine + ["extract", host(archive("windows")), "-d", host(target("windows"))]))
        keys["qvnzip.exe Wine"] = "windows"
    curve = {level: [] for level in args.levels}

    for round_number in range(args.rounds):
        # Each round starts with another tool, so no tool always follows the same one.
        order = tools[round_number % len(tools):] + tools[:round_number % len(tools)]
        for tool in order:
            key = keys[tool.name]
            fresh(archive(key))
            wall, cpu, rss = run(tool.add, cwd=corpus, env=env)
            tool.add_times.append((wall, cpu))
            tool.size = os.path.getsize(archive(key))
            fresh(target(key))
            os.makedirs(target(key))
            wall, cpu, rss_x = run(tool.extract, env=env)
            tool.extract_times.append((wall, cpu))
            tool.rss = max(tool.rss, rss, rss_x)
        for level in args.levels:
            fresh(archive("ours-%d" % level))
            wall, cpu, _ = run(ours(level), env=env)
            curve[level].append((wall, cpu, os.path.getsize(archive("ours-%d" % level))))

    for tool in tools:
        if tool.name in ("ours", "qvnzip.exe Wine") and not same_tree(corpus, target(keys[tool.name])):
            sys.exit("the extract of %s does not match the corpus" % tool.name)

    def median(times, index):
        return statistics.median(t[index] for t in times)

    us = tools[0]
    print("\n%-16s %9s %9s %13s %9s %9s %9s" % ("", "add wall", "add CPU", "size", "extract", "extr CPU", "peak RSS"))
    for tool in tools:
        print("%-16s %8.2fs %8.2fs %13d %8.2fs %8.2fs %6d MiB" %
              (tool.name, median(tool.add_times, 0), median(tool.add_times, 1), tool.size,
               median(tool.extract_times, 0), median(tool.extract_times, 1), tool.rss // 1024))
    print("\nthem / ours (above 1: we are faster or smaller)")
    print("%-16s %9s %9s %9s %9s %9s" % ("", "add wall", "add CPU", "size", "extract", "extr CPU"))
    for tool in tools[1:]:
        print("%-16s %8.2fx %8.2fx %9.4f %8.2fx %8.2fx" %
              (tool.name, median(tool.add_times, 0) / median(us.add_times, 0),
               median(tool.add_times, 1) / median(us.add_times, 1), tool.size / us.size,
               median(tool.extract_times, 0) / median(us.extract_times, 0),
               median(tool.extract_times, 1) / median(us.extract_times, 1)))

    if curve:
        zip_tool = tools[1]
        print("\nour add by level, against zip -9 (size ours / zip, time zip / ours)")
        for level, runs in curve.items():
            wall, cpu = statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs)
            print("level %d  %13d bytes  size %.4f  wall %5.2fs (%.2fx)  CPU %5.2fs (%.2fx)" %
                  (level, runs[-1][2], runs[-1][2] / zip_tool.size, wall, median(zip_tool.add_times, 0) / wall,
                   cpu, median(zip_tool.add_times, 1) / cpu))

    # Adding one small file to the large archive: each tool rewrites it.
    small = os.path.join(work, "small")
    os.makedirs(small, exist_ok=True)
    with open(os.path.join(small, "five.txt"), "w") as out:
        out.write("five\n")
    grow = {}
    for key, command in (("ours", [qvnzip, "add", archive("grow-ours"), "--base", small, "five.txt"]),
                         ("zip", ["zip", "-q", archive("grow-zip"), "five.txt"])):
        shutil.copyfile(archive(key), archive("grow-" + key))
        grow[key] = run(command, cwd=small, env=env)
        fresh(archive("grow-" + key))
    print("\none small file added to the %d MiB archive: zip / ours = %.2fx wall, %.2fx CPU" %
          (us.size >> 20, grow["zip"][0] / grow["ours"][0], grow["zip"][1] / grow["ours"][1]))

    if args.huge:
        huge = os.path.join(work, "huge")
        one = os.path.join(huge, "one.txt")
        if not os.path.exists(one):
            os.makedirs(huge, exist_ok=True)
            text = open(os.path.join(corpus, "large.txt"), "rb").read()
            with open(one, "wb") as out:
                left = 2**30 - 1
                while left > 0:
                    out.write(text[:left])
                    left -= min(left, len(text))
        fresh(archive("huge"))
        _, cpu, rss = run([qvnzip, "add", archive("huge"), "--base", huge, "one.txt"], env=env)
        fresh(target("huge"))
        os.makedirs(target("huge"))
        _, _, rss_x = run([qvnzip, "extract", archive("huge"), "-d", target("huge")], env=env)
        matches = filecmp.cmp(one, os.path.join(target("huge"), "one.txt"), shallow=False)
        print("\n1 GiB file: add %.2fs CPU, peak RSS add %d MiB, extract %d MiB; round trip %s" %
              (cpu, rss // 1024, rss_x // 1024, "matches" if matches else "DIFFERS"))
        fresh(archive("huge"))
        fresh(target("huge"))


if __name__ == "__main__":
    main()
