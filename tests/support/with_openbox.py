#!/usr/bin/python3
"""Runs a command on a private X server under a real window manager.

    with_openbox.py COMMAND [ARGUMENTS...]

Starts Xvfb on a free display number, openbox on it, and the command with
DISPLAY set (and QT_QPA_PLATFORM=xcb) once openbox has taken the screen; stops
both afterwards. Exits with the command's status.
"""
import os
import subprocess
import sys
import tempfile
import time

# Generous bounds for a loaded machine; every wait ends as soon as its event
# is seen.
START_TIMEOUT = 120


def start_xvfb():
    """Xvfb on the first free display number, which it reports itself."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reported:
        number = reported.readline().strip()  # empty when Xvfb ends first
    if not number:
        xvfb.wait()
        sys.exit("with_openbox: Xvfb did not start")
    return xvfb, ":" + number


def wait_for_window_manager(env, wm):
    """Until openbox announces itself on the root window (or gives up)."""
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        if wm.poll() is not None:
            sys.exit("with_openbox: openbox ended at start-up")
        check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                               capture_output=True, text=True)
        if "window id" in check.stdout:
            return
        time.sleep(0.05)
    sys.exit("with_openbox: openbox did not take the screen")


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    xvfb, display = start_xvfb()
    wm = None
    try:
        with tempfile.TemporaryDirectory() as home:
            # A private session: openbox and Qt keep their state in a home
            # and runtime folder of their own, and there is no session bus
            # (the user's, if any, is not this session's).
            runtime = os.path.join(home, "runtime")
            os.mkdir(runtime, 0o700)
            env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS="disabled:", QT_QPA_PLATFORM="xcb")
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for_window_manager(env, wm)
            return subprocess.run(sys.argv[1:], env=env).returncode
    finally:
        if wm is not None:
            stop(wm)
        stop(xvfb)


if __name__ == "__main__":
    sys.exit(main())
