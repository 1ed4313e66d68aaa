#!/usr/bin/python3
"""The Windows installer under Wine, in a fresh prefix of its own, as an
administrator would use it:

1. the package says what it is: qvnlink, its version, per machine, its icon
   for the list of installed programs, one shortcut in the Start menu to
   qvnlink.exe, every shipped DLL of the compiler with its licence;
2. an older version (made here from the same installation with
   packaging/windows/make-msi) is installed, then this one quietly
   (msiexec /i ... /qn): it replaces the older one, so the installed programs
   list qvnlink once, at this version, and every file of the installation is
   in Program Files\\qvnlink as built, with the Start-menu shortcut, and
   nothing else new in the user's own folders;
3. the installed qvnlink.exe and qvnlink.com print their version, qvnlink.com
   backs a folder up through the installed engine libraries, and qvnzip.exe
   adds, tests and extracts
   (where 32-bit Wine runs, which tools/install-deps sets up);
4. a quiet removal (msiexec /x ... /qn) takes every installed file, the
   folder, the shortcut and the entry away, and leaves the user's settings
   file and transfer log as they were.

    msi_package_test.py PACKAGE.msi WINDOWS_BUILD_DIR

WINDOWS_BUILD_DIR is the 32-bit build the package was made from: its
msi-stage/ folder holds the installation, icon/ the icon.
"""
import os
import pathlib
import subprocess
import sys
import tempfile

from package_checks import check, finish, run

HERE = pathlib.Path(__file__).resolve().parent
MAKE_MSI = HERE.parent.parent / "packaging" / "windows" / "make-msi"
WINE64 = "/usr/lib/wine/wine64"
WINE32 = "/usr/lib/wine/wine"
WINESERVER = "/usr/lib/wine/wineserver"
OLDER_VERSION = "0.9.0"
UNINSTALL_KEYS = ("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                  "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall")


def msi_table(msi, name):
    """The rows of one of the package's tables, each a dict by column."""
    table = run(["msiinfo", "export", str(msi), name])
    check(table.returncode == 0, f"msiinfo export {name}: {table.stderr}")
    lines = table.stdout.splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


def msi_properties(msi):
    return {row["Property"]: row["Value"] for row in msi_table(msi, "Property")}


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class Prefix:
    """A fresh Wine prefix, its server kept running for the whole test."""

    def __init__(self, folder):
        self.root = folder / "wine"
        self.env = dict(os.environ, WINEPREFIX=str(self.root), WINEDEBUG="-all")
        for variable in ("DISPLAY", "WAYLAND_DISPLAY"):
            self.env.pop(variable, None)
        self.root.mkdir()
        subprocess.run([WINESERVER, "-p"], env=self.env, check=True)
        self.wine64(["wineboot", "--init"])

    def close(self):
        subprocess.run([WINESERVER, "-k"], env=self.env)

    def wine64(self, arguments):
        """Exit status and all the program wrote."""
        done = run([WINE64] + arguments, env=self.env)
        return done.returncode, done.stdout + done.stderr

    def wine32(self, arguments):
        done = run([WINE32] + arguments, env=self.env)
        return done.returncode, done.stdout + done.stderr

    def host_path(self, variable):
        """The host folder of one of Windows' folder variables (%APPDATA%, ...)."""
        status, text = self.wine64(["cmd", "/c", "echo", f"%{variable}%"])
        status, host = self.wine64(["winepath", "-u", text.strip()])
        return pathlib.Path(host.strip())

    def listed_qvnlink(self):
        """The display version of each qvnlink that the installed programs list."""
        fields = {}  # (key, value name) -> data
        for root in UNINSTALL_KEYS:
            _, text = self.wine64(["reg", "query", root, "/s"])
            key = None
            for line in text.splitlines():
                if line.startswith("HKEY_"):
                    key = line.strip()
                parts = line.split(None, 2)
                if len(parts) == 3 and parts[0] in ("DisplayName", "DisplayVersion"):
                    fields[key, parts[0]] = parts[2].strip()
        return [fields.get((key, "DisplayVersion")) for (key, field), name in fields.items()
                if field == "DisplayName" and name == "qvnlink"]

    def msiexec(self, *arguments):
        return self.wine64(["msiexec"] + list(arguments))


def start_menu(prefix, install_log):
    """The host folder that the install's log names as ProgramMenuFolder."""
    for line in install_log.read_text(errors="replace").splitlines():
        if line.startswith("Property(S): ProgramMenuFolder = "):
            status, host = prefix.wine64(["winepath", "-u", line.split(" = ", 1)[1].strip()])
            return pathlib.Path(host.strip())
    check(False, "the install's log names no ProgramMenuFolder")
    return pathlib.Path("/nonexistent")


def tree(folder):
    return {str(p.relative_to(folder)) for p in folder.rglob("*")} if folder.exists() else set()


def same_tree(left, right):
    return run(["diff", "-r", str(left), str(right)]).returncode == 0


def check_installed_programs(prefix, program_files, version, scratch):
    for program in ("qvnlink.exe", "qvnlink.com"):
        status, shown = prefix.wine32([str(program_files / program), "--version"])
        check(status == 0 and shown.strip() == f"qvnlink {version}", f"{program} --version: {status} {shown}")

    drive = scratch / "d"
    (drive / "Projects" / "src").mkdir(parents=True)
    (drive / "zZipBackup").mkdir()
    (drive / "Projects" / "readme.txt").write_text("line\r\n" * 1000)
    (drive / "Projects" / "src" / "data.bin").write_bytes(os.urandom(300000))
    config = scratch / "qvnlink.ini"
    config.write_text("[Drives]\nD = %s\n" % windows_path(drive))
    config.chmod(0o600)
    status, output = prefix.wine32([str(program_files / "qvnlink.com"), "--config", windows_path(config),
                                    "backup", "D:\\Projects"])
    check(status == 0 and " -- " not in output, f"the installed qvnlink.com backup: {status} {output}")
    tested = run(["unzip", "-tq", str(drive / "zZipBackup" / "Projects.zip")])
    check(tested.returncode == 0, "the installed qvnlink.com's archive: " + tested.stdout)

    restored = scratch / "restored"
    restored.mkdir()
    archive = windows_path(scratch / "round.zip")
    qvnzip = str(program_files / "qvnzip.exe")
    for command in (["add", "-r", "--base", windows_path(drive), archive, "Projects"], ["test", archive],
                    ["extract", archive, "-d", windows_path(restored)]):
        status, output = prefix.wine32([qvnzip, "--config", windows_path(config)] + command)
        check(status == 0, f"the installed qvnzip.exe {command[0]}: {status} {output}")
    check(same_tree(drive / "Projects", restored / "Projects"), "qvnzip.exe's round trip changed the folder")


def main():
    msi, build = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    stage = build / "msi-stage"
    properties = msi_properties(msi)
    version = properties.get("ProductVersion")
    check(properties.get("ProductName") == "qvnlink", f"ProductName {properties.get('ProductName')}")
    check(properties.get("ALLUSERS") == "1", "the package does not install per machine")
    check("ARPPRODUCTICON" in properties and "UpgradeCode" in properties, "no icon or upgrade code: %s" % properties)
    shortcuts = [(row["Directory_"], row["Name"], row["Target"]) for row in msi_table(msi, "Shortcut")]
    check(shortcuts == [("ProgramMenuFolder", "qvnlink", "[INSTALLDIR]qvnlink.exe")], f"shortcuts: {shortcuts}")
    staged = {p for p in tree(stage) if (stage / p).is_file()}
    check({"qvnlink.exe", "qvnlink.com", "qvnzip.exe", "ZipDll.dll", "UnzDll.dll", "qvn_platform.dll"} <= staged,
          f"the installation lacks a program or library: {sorted(staged)}")
    for dll in (p for p in staged if p.endswith(".dll") and p.startswith("lib") or p == "zlib1.dll"):
        check(f"licences/{dll[:-4]}.txt" in staged, f"{dll} is shipped without its licence")

    with tempfile.TemporaryDirectory(prefix="qvn-msi-") as scratch:
        scratch = pathlib.Path(scratch)
        prefix = Prefix(scratch)
        try:
            settings = prefix.host_path("APPDATA") / "qvnlink" / "qvnlink.ini"
            log = prefix.host_path("LOCALAPPDATA") / "qvnlink" / "transfer.log"
            for path, text in ((settings, "[Drives]\nD = Z:\\srv\\d\n"), (log, "an earlier transfer\n")):
                path.parent.mkdir(parents=True)
                path.write_text(text)
            profile = prefix.host_path("USERPROFILE")
            profile_before = tree(profile)

            older = scratch / f"qvnlink-{OLDER_VERSION}.msi"
            made = run([str(MAKE_MSI), str(stage), OLDER_VERSION, properties.get("Manufacturer", ""),
                        str(build / "icon" / "qvnlink.ico"), str(older)])
            check(made.returncode == 0, "make-msi: " + made.stderr)
            status, output = prefix.msiexec("/i", windows_path(older), "/qn")
            check(status == 0, f"installing {OLDER_VERSION}: {status} {output}")
            listed = prefix.listed_qvnlink()
            check(listed == [OLDER_VERSION], f"listed after installing {OLDER_VERSION}: {listed}")

            install_log = scratch / "install.log"
            status, output = prefix.msiexec("/i", windows_path(msi), "/qn", "/l*v", windows_path(install_log))
            check(status == 0, f"installing {version} over {OLDER_VERSION}: {status} {output}")
            listed = prefix.listed_qvnlink()
            check(listed == [version], f"listed after the upgrade: {listed}")

            program_files = prefix.host_path("ProgramFiles(x86)") / "qvnlink"
            check(same_tree(stage, program_files), f"{program_files} differs from the installation: "
                  f"{sorted(tree(program_files) ^ tree(stage))}")
            # The shortcut lies in the Start menu folder of the install. A
            # per-machine install (ALLUSERS=1) makes it the all-users one on
            # Windows; Wine's installer keeps the user's, so there the
            # shortcut is the one file allowed into the user's folders.
            shortcut = start_menu(prefix, install_log) / "qvnlink.lnk"
            check(shortcut.is_file(), f"no shortcut {shortcut}")
            allowed = {str(p.relative_to(profile)) for p in [shortcut, *shortcut.parents] if profile in p.parents}
            written = tree(profile) - profile_before - allowed
            check(not written, f"the installer wrote into the user's folders: {sorted(written)}")

            if subprocess.run([WINE32, "--version"], capture_output=True).returncode == 0:
                check_installed_programs(prefix, program_files, version, scratch)
            else:
                print("32-bit Wine does not run here: the installed programs are not started")

            status, output = prefix.msiexec("/x", windows_path(msi), "/qn")
            check(status == 0, f"the removal: {status} {output}")
            check(not program_files.exists(), f"left after the removal: {sorted(tree(program_files))}")
            check(not shortcut.exists(), "the shortcut is left after the removal")
            check(not prefix.listed_qvnlink(), "qvnlink is still listed as installed")
            check(settings.read_text() == "[Drives]\nD = Z:\\srv\\d\n" and log.read_text() == "an earlier transfer\n",
                  "the removal changed the user's settings or transfer log")
        finally:
            prefix.close()
    finish("Windows installer under Wine")


if __name__ == "__main__":
    main()
