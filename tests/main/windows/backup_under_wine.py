#!/usr/bin/python3
"""qvnlink.exe backs a folder up with the real engine libraries under Wine.

D: is mapped to a fresh folder; "backup D:\\Projects" must write
D:\\zZipBackup\\Projects.zip that unzip tests clean and the Linux qvnzip
extracts to the folder's tree byte for byte. A rerun after a change adds the
new and changed files. A damaged archive makes the run exit non-zero with the
reason on its output, and leaves the archive as it was.

  backup_under_wine.py WINE QVNLINK_EXE LINUX_QVNZIP
"""
import filecmp
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

TIMEOUT = 300  # seconds for one run of a program; generous on a loaded machine


def windows_path(path):
    """The path of a host file as a Windows program under Wine sees it (Z: is /)."""
    return "Z:" + str(path).replace("/", "\\")


def check(condition, message):
    if not condition:
        print("FAILED: " + message, file=sys.stderr)
        sys.exit(1)


def run(command):
    """Exit status and everything the program wrote. Output into a file: Wine's
    helper processes may hold a pipe open after the program has ended."""
    with tempfile.TemporaryFile("w+") as output:
        status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                                text=True, timeout=TIMEOUT).returncode
        output.seek(0)
        return status, output.read()


def same_tree(left, right):
    comparison = filecmp.dircmp(left, right)
    if comparison.left_only or comparison.right_only or comparison.funny_files:
        return False
    if filecmp.cmpfiles(left, right, comparison.common_files, shallow=False)[1:] != ([], []):
        return False
    return all(same_tree(os.path.join(left, d), os.path.join(right, d)) for d in comparison.common_dirs)


def main():
    wine, exe, qvnzip = sys.argv[1], sys.argv[2], sys.argv[3]
    work = pathlib.Path(tempfile.mkdtemp(prefix="qvn-wine-backup-"))
    try:
        drive = work / "d"
        source = drive / "Projects"
        (source / "src" / "deep").mkdir(parents=True)
        (drive / "zZipBackup").mkdir()
        (source / "readme.txt").write_text("line\r\n" * 1000)
        (source / "src" / "data.bin").write_bytes(os.urandom(3 * 1024 * 1024 + 11))
        (source / "src" / "deep" / "empty.txt").write_bytes(b"")
        config = work / "qvnlink.ini"
        config.write_text("[Drives]\nD = %s\n" % windows_path(drive))
        config.chmod(0o600)
        backup = [wine, exe, "--config", windows_path(config), "backup", "D:\\Projects"]
        archive = drive / "zZipBackup" / "Projects.zip"

        def archive_holds_the_folder(label):
            status, output = run(["unzip", "-tq", str(archive)])
            check(status == 0, "%s: unzip -t: %s" % (label, output))
            restored = work / ("restored-" + label)
            restored.mkdir()
            status, output = run([qvnzip, "extract", str(archive), "-d", str(restored)])
            check(status == 0, "%s: the Linux qvnzip could not extract: %s" % (label, output))
            check(same_tree(source, restored), "%s: the restored tree differs from the folder" % label)

        status, output = run(backup)
        check(status == 0 and " -- " not in output, "the first backup exited %d: %s" % (status, output))
        archive_holds_the_folder("first")

        # A rerun adds a new file and replaces a changed one.
        (source / "src" / "deep" / "new.txt").write_text("new")
        (source / "readme.txt").write_text("changed\r\n")
        status, output = run(backup)
        check(status == 0 and " -- " not in output, "the rerun exited %d: %s" % (status, output))
        archive_holds_the_folder("rerun")

        # A damaged archive: the run fails with its reason and leaves the archive alone.
        damaged = bytearray(archive.read_bytes())
        end = damaged.rfind(b"PK\x05\x06")
        damaged[end + 16:end + 20] = (len(damaged) + 1000).to_bytes(4, "little")  # the directory's offset
        archive.write_bytes(damaged)
        (source / "later.txt").write_text("later")
        status, output = run(backup)
        check(status != 0, "a backup into a damaged archive exited 0: %s" % output)
        check("Projects -- " in output, "the failure's reason is not shown: %s" % output)
        check(archive.read_bytes() == damaged, "the failed backup changed the damaged archive")
        check(sorted(p.name for p in archive.parent.iterdir()) == ["Projects.zip"],
              "the failed backup left files beside the archive")
        print("backup under Wine: OK")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
