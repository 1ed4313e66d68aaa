#!/usr/bin/python3
"""Archives cross between the Linux qvnzip and the Windows qvnzip.exe under Wine.

A tree of files (text, incompressible data, an empty file, a nested folder, a
name with spaces) goes into an archive made by one build and must come out of
the other byte for byte, plain and encrypted. unzip and 7zz must accept and
extract the Windows build's archives. An AES archive made by 7zz must come out
of qvnzip.exe (its AES runs on the system's bcrypt); a wrong password must
fail and write no file. Names from a Unix archive that Windows would read
otherwise (a backslash that climbs out, a colon naming a stream, a trailing
dot) must be skipped, nothing written outside the destination. Names beyond
ASCII (Romanian letters outside the ANSI code page, one of the code page, a
name of 255 bytes) cross both ways as UTF-8 with the flag that says so, and a
name in code page 437 from an MS-DOS archive comes out as Python reads it.

  cross_archives_under_wine.py WINE QVNZIP_EXE LINUX_QVNZIP
"""
import filecmp
import os
import pathlib
import random
import subprocess
import sys
import tempfile
import zipfile

TIMEOUT = 300  # seconds for one run of a program; generous on a loaded machine
PASSWORD = "s3cret pass"


def windows_path(path):
    """The path of a host file as a Windows program under Wine sees it (Z: is /)."""
    return "Z:" + str(path).replace("/", "\\")


def run(command, cwd, password=None):
    """Runs a command in a folder; a qvnzip command gets the password from its environment."""
    environment = dict(os.environ, QVN_PW=password or "")
    # Output into a file: Wine's helper processes may hold a pipe open after the program has ended.
    with tempfile.TemporaryFile("w+") as output:
        status = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                                env=environment, text=True, timeout=TIMEOUT).returncode
        output.seek(0)
        return status, output.read()


def make_tree(root):
    generator = random.Random(13)
    (root / "sub" / "deeper").mkdir(parents=True)
    (root / "readme.txt").write_text("plain text\n" * 2000)
    (root / "sub" / "noise.bin").write_bytes(bytes(generator.getrandbits(8) for _ in range(200_000)))
    (root / "sub" / "empty.dat").write_bytes(b"")
    (root / "sub" / "deeper" / "with spaces.txt").write_text("a name with spaces\r\n")


# Names beyond ASCII: outside the ANSI code page, inside it, 255 bytes long.
NAMES = ["\u0218tefan \u0219i \u021aar\u0103.txt", "caf\u00e9.txt", "\u0219" * 127 + "x", "plain.txt"]


def make_named_files(root):
    root.mkdir()
    for name in NAMES:
        (root / name).write_text("content of " + name)


def names_in(folder):
    return sorted(p.name for p in folder.iterdir())


def same_trees(first, second):
    comparison = filecmp.dircmp(first, second)
    if comparison.left_only or comparison.right_only or comparison.diff_files or comparison.funny_files:
        return False
    mismatch = filecmp.cmpfiles(first, second, comparison.common_files, shallow=False)[1:]
    return mismatch == ([], []) and all(same_trees(first / d, second / d) for d in comparison.common_dirs)


def main():
    wine, windows_qvnzip, linux_qvnzip = sys.argv[1:4]
    assert os.access(linux_qvnzip, os.X_OK), "the Linux qvnzip is missing: " + linux_qvnzip
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
            print("FAILED:", what)

    def qvnzip(program, verb, archive, *rest, password=None):
        secret = ["--password-env", "QVN_PW"] if password else []
        return run(program + [verb] + secret + [archive] + list(rest), work, password)

    def on_windows(verb, archive, *rest, password=None):
        return qvnzip([wine, windows_qvnzip], verb, windows_path(archive), *rest, password=password)

    def on_linux(verb, archive, *rest, password=None):
        return qvnzip([linux_qvnzip], verb, str(archive), *rest, password=password)

    with tempfile.TemporaryDirectory() as work_text:
        work = pathlib.Path(work_text)
        tree = work / "tree"
        make_tree(tree)

        def expect_tree(what, extract):
            """extract(target folder) must succeed and give the tree back, byte for byte."""
            target = pathlib.Path(tempfile.mkdtemp(dir=work))
            status, output = extract(target)
            check(status == 0, "%s: %s" % (what, output))
            check(same_trees(tree, target / "tree"), what + ": the files differ")

        for password in (None, PASSWORD):
            kind = "encrypted" if password else "plain"
            made = work / ("linux-%s.zip" % kind)
            status, output = on_linux("add", made, "-r", "tree", password=password)
            check(status == 0, "Linux add (%s): %s" % (kind, output))
            expect_tree("Windows extract of the Linux archive (%s)" % kind,
                        lambda target: on_windows("extract", made, "-d", windows_path(target), password=password))

            made = work / ("windows-%s.zip" % kind)
            status, output = on_windows("add", made, "-r", "tree", password=password)
            check(status == 0, "Windows add (%s): %s" % (kind, output))
            expect_tree("Linux extract of the Windows archive (%s)" % kind,
                        lambda target: on_linux("extract", made, "-d", str(target), password=password))
            unzip_password = ["-P", password] if password else []
            expect_tree("unzip extract of the Windows archive (%s)" % kind,
                        lambda target: run(["unzip", "-q"] + unzip_password + [str(made), "-d", str(target)], work))
            expect_tree("7zz extract of the Windows archive (%s)" % kind,
                        lambda target: run(["7zz", "x", "-y", "-p" + (password or ""), "-o" + str(target), str(made)],
                                           work))

        # AES made by 7zz, read through the system's cryptography.
        for strength in ("AES128", "AES256"):
            made = work / ("7zz-%s.zip" % strength)
            status, output = run(["7zz", "a", "-tzip", "-mem=" + strength, "-p" + PASSWORD, str(made), "tree"], work)
            check(status == 0, "7zz add (%s): %s" % (strength, output))
            expect_tree("Windows extract of the %s archive" % strength,
                        lambda target: on_windows("extract", made, "-d", windows_path(target), password=PASSWORD))
            refused = work / ("out-aes-wrong-%s" % strength)
            refused.mkdir()
            status, output = on_windows("extract", made, "-d", windows_path(refused), password="not it")
            check(status != 0, "a wrong AES password is refused: %s" % output)
            check([p for p in refused.rglob("*") if p.is_file()] == [], "a wrong AES password writes no file")

        # Names beyond ASCII, both ways, and what Python reads of them.
        named = work / "named"
        make_named_files(named)
        crossings = (("Windows", lambda made: on_windows("add", made, "--base", windows_path(named)),
                      lambda made, target: on_linux("extract", made, "-d", str(target))),
                     ("Linux", lambda made: on_linux("add", made, "--base", str(named)),
                      lambda made, target: on_windows("extract", made, "-d", windows_path(target))))
        for maker, add, extract_elsewhere in crossings:
            made = work / ("names-by-%s.zip" % maker)
            status, output = add(made)
            check(status == 0, "%s add of the names: %s" % (maker, output))
            with zipfile.ZipFile(made) as archive:
                listed = sorted((i.filename, bool(i.flag_bits & 0x800)) for i in archive.infolist())
            check(listed == sorted((n, not n.isascii()) for n in NAMES),
                  "%s archive: every name, UTF-8 with the flag beyond ASCII: %s" % (maker, listed))
            target = work / ("names-from-%s" % maker)
            target.mkdir()
            status, output = extract_elsewhere(made, target)
            check(status == 0 and names_in(target) == sorted(NAMES),
                  "%s archive extracted on the other host: %s %s" % (maker, names_in(target), output))
        # A name in code page 437, without the flag, from MS-DOS.
        dos = work / "dos.zip"
        with zipfile.ZipFile(dos, "w") as archive:
            entry = zipfile.ZipInfo("caf?.txt")
            entry.create_system = 0
            archive.writestr(entry, "from MS-DOS")
        dos.write_bytes(dos.read_bytes().replace(b"caf?.txt", b"caf\x82.txt"))
        target = work / "from-dos"
        target.mkdir()
        status, output = on_windows("extract", dos, "-d", windows_path(target))
        check(status == 0 and names_in(target) == ["caf\u00e9.txt"],
              "a code page 437 name as Python reads it: %s %s" % (names_in(target), output))

        # Names that mean something else to Windows, in an archive made on Unix.
        hostile = work / "hostile.zip"
        with zipfile.ZipFile(hostile, "w") as archive:
            for name in ("..\\..\\climbed.txt", "kept.txt:stream", "dot.", "fine.txt"):
                entry = zipfile.ZipInfo(name)
                entry.create_system = 3  # Unix: a backslash is part of the name
                archive.writestr(entry, "data of " + name)
        target = work / "hostile-out" / "deep"
        target.mkdir(parents=True)
        status, output = on_windows("extract", hostile, "-d", windows_path(target))
        check(status == 1, "the names Windows would change are skipped (exit 1): %s" % output)
        written = sorted(str(p.relative_to(work)) for p in (work / "hostile-out").rglob("*") if p.is_file())
        check(written == ["hostile-out/deep/fine.txt"], "only the plain name is written: %s" % written)
        check(not (work / "climbed.txt").exists(), "nothing climbs out of the destination")

    if failures:
        sys.exit("%d check(s) failed" % len(failures))
    print("archives cross between Linux and Windows, and the peers read Windows' archives")


if __name__ == "__main__":
    main()
