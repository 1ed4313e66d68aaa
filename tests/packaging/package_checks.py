"""What the installation and package tests share: checks that are counted
rather than ending the test at the first, and programs run with their output
caught in files (Wine's helper processes may hold a pipe open after the
program has ended)."""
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


def finish(what):
    """Ends the test: non-zero when any check failed."""
    if failures:
        sys.exit(f"{what}: {len(failures)} failed")
    print(f"{what}: OK")
