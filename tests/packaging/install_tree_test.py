#!/usr/bin/python3
"""The installation (cmake --install) into a scratch prefix, checked as a user
of it would meet it, with the build tree out of reach:

- exactly the files of the layout: programs, the program's own library
  folder, desktop entry, icons, manual pages, documentation;
- the programs' RUNPATH names only the library folder beside them, the
  libraries' only their own folder;
- both programs print the project's version;
- the installed qvnzip adds, tests and extracts a folder through the engine
  libraries of the installation's own library folder (the dynamic loader's
  log says which file it loaded);
- the desktop entry validates, the manual pages format without a warning,
  the icons are PNG pictures of their sizes, and the README names this
  version's packages.

    install_tree_test.py BUILD_DIR VERSION
"""
import os
import pathlib
import struct
import sys
import tempfile

from package_checks import check, check_round_trip, check_versions, finish, run

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
LAYOUT = {
    "bin/qvnlink", "bin/qvnzip",
    "lib/qvnlink/libqvn_platform.so", "lib/qvnlink/libZipDll.so", "lib/qvnlink/libUnzDll.so",
    "share/applications/qvnlink.desktop",
    "share/man/man1/qvnlink.1.gz", "share/man/man1/qvnzip.1.gz",
    "share/doc/qvnlink/README.md", "share/doc/qvnlink/copyright", "share/doc/qvnlink/changelog.gz",
} | {f"share/icons/hicolor/{size}x{size}/apps/qvnlink.png" for size in ICON_SIZES}


def runpath(elf):
    dynamic = run(["readelf", "-d", str(elf)]).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "(RUNPATH)" in line or "(RPATH)" in line]


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def main():
    build, version = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="qvn-install-") as scratch:
        scratch = pathlib.Path(scratch)
        prefix = scratch / "usr"
        installed = run(["cmake", "--install", build, "--prefix", str(prefix)])
        if not check(installed.returncode == 0, "cmake --install failed: " + installed.stderr):
            sys.exit(1)
        files = {str(p.relative_to(prefix)) for p in prefix.rglob("*") if not p.is_dir()}
        check(files == LAYOUT, f"installed files: missing {sorted(LAYOUT - files)}, unexpected {sorted(files - LAYOUT)}")

        for program in ("qvnlink", "qvnzip"):
            check(runpath(prefix / "bin" / program) == ["$ORIGIN/../lib/qvnlink"],
                  f"{program}'s RUNPATH is {runpath(prefix / 'bin' / program)}")
        for library in ("libqvn_platform.so", "libZipDll.so", "libUnzDll.so"):
            check(runpath(prefix / "lib/qvnlink" / library) in ([], ["$ORIGIN"]),
                  f"{library}'s RUNPATH is {runpath(prefix / 'lib/qvnlink' / library)}")

        env = {key: value for key, value in os.environ.items() if not key.startswith("LD_")}
        env["QVNLINK_CONFIG"] = str(scratch / "no-settings.ini")
        check_versions(prefix / "bin", version, env)
        loader_log = scratch / "loader"
        check_round_trip(prefix / "bin" / "qvnzip", scratch / "work",
                         dict(env, LD_DEBUG="files", LD_DEBUG_OUTPUT=str(loader_log)))
        loaded = "".join(log.read_text() for log in scratch.glob("loader.*"))
        for engine in ("libZipDll.so", "libUnzDll.so"):
            check(f"file={prefix}/bin/../lib/qvnlink/{engine}" in loaded or f"file={prefix}/lib/qvnlink/{engine}" in loaded,
                  f"{engine} was not loaded from the installation's library folder")
        check(build not in loaded, "an installed program loaded a file of the build tree")

        validated = run(["desktop-file-validate", str(prefix / "share/applications/qvnlink.desktop")])
        check(validated.returncode == 0 and not validated.stdout.strip(), "desktop entry: " + validated.stdout)
        for page in ("qvnlink.1.gz", "qvnzip.1.gz"):
            formatted = run(["sh", "-c", f"zcat '{prefix}/share/man/man1/{page}' | groff -man -ww -z -Tutf8"])
            check(formatted.returncode == 0 and not formatted.stderr, f"{page}: {formatted.stderr}")
        for size in ICON_SIZES:
            path = prefix / f"share/icons/hicolor/{size}x{size}/apps/qvnlink.png"
            check(png_size(path) == (size, size), f"{path.name} at {size}: {png_size(path)}")
        readme = (prefix / "share/doc/qvnlink/README.md").read_text()
        for package in (f"qvnlink_{version}_amd64.deb", f"qvnlink-{version}-i686.msi"):
            check(package in readme, f"README.md does not name {package}")
    finish("installation")


if __name__ == "__main__":
    main()
