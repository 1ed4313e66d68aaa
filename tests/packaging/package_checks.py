"""What the installation and package tests share: checks that are counted
rather than ending the test at the first, and programs run with their output
caught in files (Wine's helper processes may hold a pipe open after the
program has ended)."""
import os
import subprocess
import sys
import tempfile

TIMEOUT = 600  # seconds for one program; generous on a loaded machine

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, file=sys.stderr)
    return condition


def run(command, timeout=TIMEOUT, **options):
    """The finished process, its standard output and error as texts."""
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=timeout,
                                **options).returncode
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(command, status, out.read(), err.read())


def check_versions(programs, version, env=None):
    """Both installed programs print the version."""
    for program in ("qvnlink", "qvnzip"):
        shown = run([str(programs / program), "--version"], env=env)
        check(shown.returncode == 0 and shown.stdout == f"{program} {version}\n",
              f"{program} --version exited {shown.returncode}: {shown.stdout!r} {shown.stderr!r}")


def check_round_trip(qvnzip, work, env=None):
    """The installed qvnzip adds a folder, tests the archive and extracts it
    unchanged, through the installed engine libraries."""
    (work / "src" / "deep").mkdir(parents=True)
    (work / "src" / "a.txt").write_text("alpha\n" * 1000)
    (work / "src" / "deep" / "b.bin").write_bytes(os.urandom(200000))
    (work / "out").mkdir()
    for command in (["add", "-r", "a.zip", "src"], ["test", "a.zip"], ["extract", "a.zip", "-d", "out"]):
        done = run([str(qvnzip)] + command, cwd=work, env=env)
        check(done.returncode == 0, f"qvnzip {' '.join(command)} exited {done.returncode}: {done.stdout} {done.stderr}")
    check(run(["diff", "-r", str(work / "src"), str(work / "out" / "src")]).returncode == 0,
          "qvnzip's round trip changed the folder")


def finish(what):
    """Ends the test: non-zero when any check failed."""
    if failures:
        sys.exit(f"{what}: {len(failures)} failed")
    print(f"{what}: OK")
