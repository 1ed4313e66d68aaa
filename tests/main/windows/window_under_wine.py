#!/usr/bin/python3
"""qvnlink.exe's window under Wine, driven as an operator would.

Lays out the demo setup (tools/demo-setup tree) in a fresh folder, starts the
demo's servers (tools/demo-servers: pyftpdlib with the vendor's and the second
account, Python's HTTP server) on free loopback ports, puts a fault proxy in
front of the FTP server that stalls the retrieve of "stall.bin" for good,
writes the settings for them (tools/demo-setup settings, the values scrambled
by qvnlink.com itself, the drives C: and D: on Z:), and runs window_driver.exe
beside qvnlink.exe: it starts the window and works every command of it (see
WindowDriver.cpp). Runs on an X display of its own (tests/support/with_openbox.py),
in a Wine prefix of its own: a Wine session's screen is that of the session's
desktop, and the other Wine tests share one session without a display, whose
screen would cut the window to its size.

  window_under_wine.py WINE QVNLINK_EXE WINDOW_DRIVER_EXE
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parents[2]
TIMEOUT = 1800  # seconds for the whole drive; generous for 32-bit Wine under an emulator
WINESERVER = "/usr/lib/wine/wineserver"


def windows_path(path):
    """The path of a host file as a Windows program under Wine sees it (Z: is /)."""
    return "Z:" + str(path).replace("/", "\\")


def run_quietly(command, **kwargs):
    """Exit status and output. Output into a file: Wine's helper processes may
    hold a pipe open after the program has ended."""
    with tempfile.TemporaryFile("w+") as output:
        status = subprocess.run(command, stdout=output, stderr=subprocess.STDOUT, text=True, **kwargs).returncode
        output.seek(0)
        return status, output.read()


def scramble_wrapper(work, wine, console):
    """A program for tools/demo-setup settings that scrambles with qvnlink.com."""
    wrapper = work / "scramble"
    wrapper.write_text(f"""#!/bin/sh
# --config HOST_PATH scramble: the value on standard input, its stored form on standard output.
out="$(mktemp)"
"{wine}" "{console}" --config "Z:$(printf '%s' "$2" | tr / '\\\\')" "$3" > "$out" 2>/dev/null
status=$?
cat "$out"
rm -f "$out"
exit $status
""")
    wrapper.chmod(0o700)
    return wrapper


def main():
    wine, exe, driver = sys.argv[1:4]
    console = str(pathlib.Path(exe).with_suffix(".com"))
    work = pathlib.Path(tempfile.mkdtemp(prefix="qvn-wine-window-"))
    os.environ["WINEPREFIX"] = str(work / "wine")
    processes = []
    try:
        demo = work / "demo"
        demo.mkdir(mode=0o700)
        subprocess.run([str(SOURCE / "tools/demo-setup"), "tree", str(demo)], check=True)
        servers = subprocess.Popen(["/usr/bin/python3", str(SOURCE / "tools/demo-servers"), str(demo)],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        processes.append(servers)
        ftp_port, http_port = servers.stdout.readline().split()
        proxy = subprocess.Popen(["/usr/bin/python3", str(SOURCE / "tests/support/ftp_fault_proxy.py"),
                                  "--server-port", ftp_port, "--fault", "stall,RETR,stall.bin,65536"],
                                 stdout=subprocess.PIPE, text=True)
        processes.append(proxy)
        proxy_port = proxy.stdout.readline().strip()
        wrapper = scramble_wrapper(work, wine, console)
        subprocess.run([str(SOURCE / "tools/demo-setup"), "settings", str(wrapper), str(demo), proxy_port, http_port],
                       check=True)
        config = demo / "qvnlink.ini"
        config.write_text("".join(
            line.split(" = ")[0] + " = " + windows_path(line.split(" = ")[1]) if line[:4] in ("C = ", "D = ") else line
            for line in config.read_text().splitlines(keepends=True)))

        status, output = run_quietly([wine, driver, windows_path(exe), windows_path(demo), windows_path(config)],
                                     timeout=TIMEOUT)
        print(output, end="")
        return status
    finally:
        for process in processes:
            process.terminate()
            process.wait()
        subprocess.run([WINESERVER, "-k"], stderr=subprocess.DEVNULL, check=False)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
