#!/usr/bin/python3
"""The Debian package, installed and removed as an administrator would:

1. lintian reports no error (its other findings are printed);
2. the package depends on the Debian package of every library its files link
   (worked out here again from the files themselves, beside the list that
   dpkg-shlibdeps computed at build time);
3. apt-get installs it from the file, resolving those dependencies;
4. from the installed files: both programs print the version, qvnzip adds,
   tests and extracts a folder, qvnlink backs a folder up through the engine
   libraries, the desktop entry validates, and the window starts under Xvfb
   with a real window manager;
5. apt-get removes it and none of its files is left.

Installing changes the machine, so the test refuses to run where a qvnlink
package is installed already, and removes its own installation on every way
out. Run as root, or with sudo for apt-get.

    deb_package_test.py PACKAGE.deb

The version the programs must print is the package's own.
"""
import os
import pathlib
import shutil
import sys
import tempfile

from package_checks import check, check_round_trip, check_versions, finish, run

HERE = pathlib.Path(__file__).resolve().parent
WITH_OPENBOX = HERE.parent / "support" / "with_openbox.py"
WINDOW_TIMEOUT = 120

SUDO = [] if os.geteuid() == 0 else ["sudo"]
APT = SUDO + ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "-y", "-q",
              # Other apt and dpkg runs on the machine hold the lock for a while.
              "-o", "DPkg::Lock::Timeout=600"]


def installed_status():
    status = run(["dpkg-query", "-W", "-f=${db:Status-Status}", "qvnlink"])
    return status.stdout.strip() if status.returncode == 0 else "not-installed"


def check_lintian(package):
    report = run(["lintian", "--fail-on", "error", "--display-level", ">=info", str(package)])
    print("lintian:\n" + (report.stdout or "(nothing to report)\n"), end="")
    check(report.returncode == 0, "lintian reports errors:\n" + report.stdout + report.stderr)


def linked_packages(package, scratch):
    """The Debian package of each library the package's ELF files link,
    other than the package's own libraries."""
    unpacked = scratch / "unpacked"
    run(["dpkg-deb", "-x", str(package), str(unpacked)])
    own = {p.name for p in unpacked.rglob("*.so")}
    wanted = set()
    for path in unpacked.rglob("*"):
        if not path.is_file() or path.read_bytes()[:4] != b"\x7fELF":
            continue
        for line in run(["objdump", "-p", str(path)]).stdout.splitlines():
            if line.split()[:1] != ["NEEDED"]:
                continue
            soname = line.split()[1]
            if soname in own:
                continue
            found = run(["sh", "-c", f"ldconfig -p | awk '$1 == \"{soname}\" && /x86-64/ {{ print $NF; exit }}'"])
            owner = owner_of(found.stdout.strip())
            if check(owner is not None, f"no Debian package holds {soname}"):
                wanted.add(owner)
    return wanted


def owner_of(library):
    """The package that holds a library file, whichever of its names (the
    link, its target, with or without the /usr of a merged root) dpkg knows."""
    if not library:
        return None
    names = {library, os.path.realpath(library)}
    names |= {name[len("/usr"):] if name.startswith("/usr/") else "/usr" + name for name in names}
    for name in sorted(names):
        found = run(["dpkg-query", "-S", name])
        if found.returncode == 0:
            return found.stdout.split(":")[0]
    return None


def check_dependencies(package, scratch):
    depends = run(["dpkg-deb", "-f", str(package), "Depends"]).stdout
    named = {item.strip().split()[0] for item in depends.replace("|", ",").split(",") if item.strip()}
    print("depends: " + depends.strip())
    wanted = linked_packages(package, scratch)
    check(wanted and wanted <= named, f"the package links {sorted(wanted)} but depends on {sorted(named)}")


def check_programs(version, scratch):
    check_versions(pathlib.Path("/usr/bin"), version)
    check_round_trip("/usr/bin/qvnzip", scratch / "zip", dict(os.environ, QVNLINK_CONFIG=str(scratch / "no-settings.ini")))

    # qvnlink's own backup: D: mapped to a scratch folder.
    drive = scratch / "d"
    (drive / "Projects").mkdir(parents=True)
    (drive / "zZipBackup").mkdir()
    (drive / "Projects" / "notes.txt").write_text("notes\n")
    config = scratch / "qvnlink.ini"
    config.write_text(f"[Drives]\nD = {drive}\n")
    config.chmod(0o600)
    backup = run(["/usr/bin/qvnlink", "--config", str(config), "backup", "D:\\Projects"])
    check(backup.returncode == 0 and " -- " not in backup.stdout, f"qvnlink backup: {backup.stdout} {backup.stderr}")
    tested = run(["unzip", "-tq", str(drive / "zZipBackup" / "Projects.zip")])
    check(tested.returncode == 0, "the backup archive: " + tested.stdout + tested.stderr)
    return config


def check_desktop_entry():
    validated = run(["desktop-file-validate", "/usr/share/applications/qvnlink.desktop"])
    check(validated.returncode == 0 and not validated.stdout.strip(), "desktop entry: " + validated.stdout)


WINDOW_SCRIPT = r"""
/usr/bin/qvnlink --config "$1" & program=$!
deadline=$(( $(date +%s) + $2 ))
until xwininfo -name Form1 2>/dev/null | grep -q 'Map State: IsViewable'; do
  if ! kill -0 $program 2>/dev/null || [ "$(date +%s)" -ge $deadline ]; then
    echo "the window did not appear"; xwininfo -root -tree; kill $program 2>/dev/null; exit 1
  fi
  sleep 0.2
done
kill $program; wait $program; exit 0
"""


def check_window(config):
    shown = run([sys.executable, str(WITH_OPENBOX), "sh", "-c", WINDOW_SCRIPT, "window", str(config),
                 str(WINDOW_TIMEOUT)])
    check(shown.returncode == 0, "the installed window: " + shown.stdout + shown.stderr)


def main():
    package = pathlib.Path(sys.argv[1]).resolve()
    version = run(["dpkg-deb", "-f", str(package), "Version"]).stdout.strip()
    if installed_status() != "not-installed":
        sys.exit("deb_package_test: a qvnlink package is installed on this machine; "
                 "the test installs and removes its own, so it does not run here")
    with tempfile.TemporaryDirectory(prefix="qvn-deb-") as scratch:
        scratch = pathlib.Path(scratch)
        os.chmod(scratch, 0o755)  # apt's sandbox user reads the package from here
        check_lintian(package)
        check_dependencies(package, scratch)
        copy = scratch / package.name
        shutil.copyfile(package, copy)
        os.chmod(copy, 0o644)
        try:
            done = run(APT + ["install", str(copy)])
            if not check(done.returncode == 0, "apt-get install: " + done.stdout + done.stderr):
                sys.exit(1)
            owned = run(["dpkg-query", "-L", "qvnlink"]).stdout.split("\n")
            check_desktop_entry()
            config = check_programs(version, scratch)
            check_window(config)
            done = run(APT + ["remove", "qvnlink"])
            check(done.returncode == 0, "apt-get remove: " + done.stdout + done.stderr)
            check(installed_status() == "not-installed", "after apt-get remove: " + installed_status())
            # Shared folders such as /usr/bin stay; every file and every
            # folder of the package's own is gone.
            left = [path for path in owned
                    if path and os.path.lexists(path) and
                    (not os.path.isdir(path) or "qvnlink" in pathlib.Path(path).name)]
            check(not left, "left after apt-get remove: " + ", ".join(left))
        finally:
            if installed_status() != "not-installed":
                run(APT + ["purge", "qvnlink"])
    finish("Debian package")


if __name__ == "__main__":
    main()
