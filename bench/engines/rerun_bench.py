#!/usr/bin/python3
"""Backup reruns and the smallest level, side by side with the peers.

A rerun of an unchanged folder and of the folder with 1 % of its files
changed (new content and time) into the archive of the previous run: ours
(qvnzip add -r, level 9, which proves each unchanged file equal to its entry
by content and copies the entry), zip -u -9 and 7zz u -mx9 (both go by time
alone), each against a plain read of the folder (cat of every file: the
floor) and ours against our first add (what every rerun cost before entries
were reused). Then our top level (--level 12) against 7zz -tzip -mx9 on a
fresh archive: size and time. The tools run in turns, round after round;
medians are printed as ratios.

  bench/engines/rerun_bench.py BUILD_DIR [--rounds 3] [--dir DIR] [--corpus-mb 150 100 50]

The corpus is made as engine_bench.py makes it (make-corpus.py, with the
sizes given) and copied for the reruns, whose changes stay in the copy.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys

from engine_bench import describe, fresh, prepare, run


def changed_files(folder, share):
    """Every n-th file of the folder (sorted walk), n = 1 / share."""
    names = sorted(os.path.join(d, n) for d, _, files in os.walk(folder) for n in files)
    return names[::round(1 / share)]


def change(paths, round_number):
    """New content (one line more) and a new time for each file."""
    for path in paths:
        with open(path, "ab") as out:
            out.write(b"changed in round %d\n" % round_number)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--dir", default="/tmp/qvn-rerun-bench", help="work folder, the corpus kept there")
    parser.add_argument("--corpus-mb", type=int, nargs=3, default=[150, 100, 50],
                        metavar=("SMALL", "TEXT", "NOISE"), help="MiB of small files, large text, large noise")
    args = parser.parse_args()

    qvnzip, env, work, corpus = prepare(args.build_dir, args.dir, args.corpus_mb)
    folder = os.path.join(work, "folder")  # the copy the reruns change
    fresh(folder)
    shutil.copytree(corpus, folder)
    describe(folder)

    def archive(key):
        return os.path.join(work, key + ".zip")

    def ours(key, level=9):
        return [qvnzip, "add", "-r", "--level", str(level), archive(key), "--base", folder]

    read = ["sh", "-c", "find . -type f -exec cat {} + >/dev/null"]
    # zip says "nothing to do" with status 12; that is its success here.
    zip_update = ["sh", "-c", "zip -qr -9 -u '%s' . ; s=$?; [ $s = 0 ] || [ $s = 12 ]" % archive("zip")]
    updates = {
        "ours": ours("ours"),
        "zip -u": zip_update,
        "7zz u": ["7zz", "u", "-tzip", "-mx9", "-bd", archive("7z"), "."],
    }
    times = {"first add": [], "read": []}
    for name in updates:
        times[name + " unchanged"], times[name + " 1%"] = [], []
    top = {"ours 12": [], "7zz -mx9": []}
    sizes = {}

    for key in ("ours", "zip", "7z"):
        fresh(archive(key))
    times["first add"].append(run(ours("ours"), cwd=folder, env=env))
    run(["zip", "-qr", "-9", archive("zip"), "."], cwd=folder, env=env)
    run(["7zz", "a", "-tzip", "-mx9", "-bd", archive("7z"), "."], cwd=folder, env=env)
    chosen = changed_files(folder, 0.01)

    for round_number in range(args.rounds):
        order = list(updates)[round_number % 3:] + list(updates)[:round_number % 3]
        times["read"].append(run(read, cwd=folder, env=env))
        for name in order:
            times[name + " unchanged"].append(run(updates[name], cwd=folder, env=env))
        change(chosen, round_number)
        times["read"].append(run(read, cwd=folder, env=env))
        for name in order:
            times[name + " 1%"].append(run(updates[name], cwd=folder, env=env))
        if round_number > 0:
            fresh(archive("first"))
            times["first add"].append(run(ours("first"), cwd=folder, env=env))
        for name, command, key in (("ours 12", ours("top", 12), "top"),
                                   ("7zz -mx9", ["7zz", "a", "-tzip", "-mx9", "-bd", archive("top7z"), "."], "top7z")):
            fresh(archive(key))
            top[name].append(run(command, cwd=folder, env=env))
            sizes[name] = os.path.getsize(archive(key))

    check = subprocess.run(["unzip", "-tqq", archive("ours")], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if check.returncode != 0:
        sys.exit("unzip -t fails on our rerun's archive: " + check.stderr.decode(errors="replace"))

    def wall(key, table=times):
        return statistics.median(t[0] for t in table[key])

    print("\nmedian wall seconds: read %.2f, our first add %.2f" % (wall("read"), wall("first add")))
    for case in ("unchanged", "1%"):
        print("\nrerun, %s (%d files changed):" % (case, 0 if case == "unchanged" else len(chosen)))
        ours_time = wall("ours " + case)
        print("  ours      %6.2fs  %.2fx the read; first add / rerun %.2fx" %
              (ours_time, ours_time / wall("read"), wall("first add") / ours_time))
        for name in ("zip -u", "7zz u"):
            print("  %-9s %6.2fs  %.2fx the read; them / ours %.2fx" %
                  (name, wall(name + " " + case), wall(name + " " + case) / wall("read"),
                   wall(name + " " + case) / ours_time))
    print("\ntop level, a fresh archive:")
    print("  ours --level 12  %6.2fs  %13d bytes" % (wall("ours 12", top), sizes["ours 12"]))
    print("  7zz -tzip -mx9   %6.2fs  %13d bytes" % (wall("7zz -mx9", top), sizes["7zz -mx9"]))
    print("  size ours / 7zz %.4f; time 7zz / ours %.2fx" %
          (sizes["ours 12"] / sizes["7zz -mx9"], wall("7zz -mx9", top) / wall("ours 12", top)))


main()
