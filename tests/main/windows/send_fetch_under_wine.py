#!/usr/bin/python3
"""The Windows qvnlink.exe sends and fetches over plain FTP under Wine.

A real FTP server (pyftpdlib, tests/support/ftp_server.py) serves a fresh
folder on a free loopback port. The settings' scrambled values come from
qvnlink.exe's own scramble mode. "send" must put the file, byte for byte, into
the server's qvn folder; "fetch" must bring every file of qvn/for_download
into C:\\qvn\\for_download of the Wine prefix, complete, and delete it on the
server. Both answer the challenge the way an operator does. FtpTls = explicit
is refused with its reason, the server untouched. The program is the console
twin qvnlink.com; the window program qvnlink.exe beside it is of the Windows
subsystem (no console window) and still prints a terminal mode's output where
it is sent.

  send_fetch_under_wine.py WINE QVNLINK_COM
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SUPPORT = pathlib.Path(__file__).resolve().parents[2] / "support"
TIMEOUT = 300  # seconds for one run of the program; generous on a loaded machine


def windows_path(path):
    """The path of a host file as a Windows program under Wine sees it (Z: is /)."""
    return "Z:" + str(path).replace("/", "\\")


class Qvnlink:
    def __init__(self, wine, exe, config):
        self.command = [wine, exe, "--config", windows_path(config)]

    def scrambled(self, value):
        # Output into a file: Wine's helper processes may hold a pipe open after the program has ended.
        with tempfile.TemporaryFile("w+") as output:
            status = subprocess.run(self.command + ["scramble"], input=value + "\n", stdout=output,
                                    stderr=subprocess.DEVNULL, text=True, timeout=TIMEOUT).returncode
            output.seek(0)
            assert status == 0, "scramble exited %d" % status
            return output.read().strip()

    def with_challenge(self, *arguments):
        """Runs a mode that asks the challenge: "<number> [0]: ", whose first three digits (times 1) answer it."""
        # Bytes straight from the pipes: a text wrapper would keep read-ahead of its own and fail on a
        # pipe that has no data yet.
        process = subprocess.Popen(self.command + list(arguments), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        shown = b""
        while not shown.endswith(b" [0]: "):
            character = os.read(process.stdout.fileno(), 1)
            if not character:
                break
            shown += character
        number = re.search(rb"(\d+) \[0\]: $", shown)
        assert number, "no challenge in: " + shown.decode(errors="replace")
        process.stdin.write(number.group(1)[:3] + b"\n")
        process.stdin.close()
        # The program's end, not the pipes' (see scrambled), then what it wrote.
        status = process.wait(timeout=TIMEOUT)
        rest, errors = available(process.stdout), available(process.stderr)
        return status, (shown + rest).decode(errors="replace"), errors.decode(errors="replace")


def subsystem(program):
    """The subsystem a Windows program asks for: 2 a window program, 3 a console one."""
    data = pathlib.Path(program).read_bytes()
    pe = int.from_bytes(data[0x3C:0x40], "little")
    optional_header = pe + 4 + 20
    return int.from_bytes(data[optional_header + 68:optional_header + 70], "little")


def available(stream):
    """What a pipe holds now, without waiting for its end."""
    os.set_blocking(stream.fileno(), False)
    data = b""
    while True:
        try:
            chunk = os.read(stream.fileno(), 65536)
        except BlockingIOError:
            return data
        if not chunk:
            return data
        data += chunk


def check(condition, message):
    if not condition:
        print("FAILED: " + message, file=sys.stderr)
        sys.exit(1)


def main():
    wine, exe = sys.argv[1], sys.argv[2]
    prefix = pathlib.Path(os.environ["WINEPREFIX"])
    work = pathlib.Path(tempfile.mkdtemp(prefix="qvn-wine-"))
    server = None
    try:
        root = work / "ftp"
        (root / "qvn" / "for_download").mkdir(parents=True)
        server = subprocess.Popen(["/usr/bin/python3", str(SUPPORT / "ftp_server.py"), "--root", str(root), "--user",
                                   "qvn", "--password", "s3cret"], stdout=subprocess.PIPE, text=True)
        port = int(server.stdout.readline())

        config = work / "qvnlink.ini"
        constants = "[Challenge]\nSliceStart = 1\nMultiplier = 1\n[Scramble]\nKey = 4660\nMultiplier = 52845\n" \
                    "Addend = 22719\n"
        config.write_text(constants)
        config.chmod(0o600)
        qvnlink = Qvnlink(wine, exe, config)
        config.write_text(constants + "[Connection]\nFtpHost = %s\nFtpUser = %s\nFtpPassword = %s\nFtpPort = %d\n" % (
            qvnlink.scrambled("127.0.0.1"), qvnlink.scrambled("qvn"), qvnlink.scrambled("s3cret"), port))

        window_program = str(pathlib.Path(exe).with_suffix(".exe"))
        check(subsystem(exe) == 3 and subsystem(window_program) == 2, "qvnlink.com or qvnlink.exe has the wrong subsystem")
        check(Qvnlink(wine, window_program, config).scrambled("qvn") == qvnlink.scrambled("qvn"),
              "the window program's terminal mode printed nothing")

        # send: a binary file, every byte value, lands whole in the server's qvn folder.
        report = work / "report.pdf"
        report.write_bytes(bytes(range(256)) * 4099)
        status, shown, errors = qvnlink.with_challenge("send", windows_path(report))
        check(status == 0, "send exited %d: %s %s" % (status, shown, errors))
        sent = root / "qvn" / "report.pdf"
        check(sent.is_file() and sent.read_bytes() == report.read_bytes(), "the sent file differs or is missing")

        # fetch: every file comes down complete and is deleted on the server.
        files = {"a.zip": os.urandom(3 * 1024 * 1024 + 7), "b.txt": b"line\r\nline\n", "empty.doc": b""}
        for name, content in files.items():
            (root / "qvn" / "for_download" / name).write_bytes(content)
        downloads = prefix / "drive_c" / "qvn" / "for_download"
        shutil.rmtree(downloads, ignore_errors=True)
        downloads.parent.mkdir(parents=True, exist_ok=True)
        status, shown, errors = qvnlink.with_challenge("fetch")
        check(status == 0, "fetch exited %d: %s %s" % (status, shown, errors))
        for name, content in files.items():
            check((downloads / name).is_file() and (downloads / name).read_bytes() == content,
                  "fetched %s differs or is missing" % name)
        check(not any((root / "qvn" / "for_download").iterdir()), "the fetched files are still on the server")

        # FTPS: this build has no TLS library, so it refuses before it connects and says why.
        (root / "qvn" / "for_download" / "kept.txt").write_bytes(b"stays")
        with open(config, "a") as settings:
            settings.write("FtpTls = explicit\n")
        status, shown, errors = qvnlink.with_challenge("fetch")
        check(status != 0 and "FTPS" in shown + errors, "FTPS was not refused: %d %s %s" % (status, shown, errors))
        check((root / "qvn" / "for_download" / "kept.txt").read_bytes() == b"stays", "a refused fetch touched the server")
        print("send and fetch under Wine: OK")
    finally:
        if server is not None:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
