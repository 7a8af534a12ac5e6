"""The Windows installer under Wine, in a prefix of its own made for these tests: a silent install,
what it puts where (the files, the Start-menu shortcut read from its .lnk bytes, the Add/Remove
Programs entry), a whole run started through the shortcut from another folder, the installer's
pages in the user's language, and a silent uninstall that leaves nothing of Quenla.

The tests run in order on one install: the uninstall comes last. The uninstaller returns at
once (it goes on from a copy of itself in the temporary folder), so every step waits for the
prefix's Wine server to end, not for its command.

Environment: QUENLA_WIN32_BUILD (the cross build), QUENLA_SOURCE_DIR, QUENLA_BUNDLED_RUN_SHA256;
tests/e2e on PYTHONPATH (the end-to-end harness)."""

import getpass
import hashlib
import os
import shlex
import shutil
import struct
import subprocess
import tempfile

import pytest

from quenla_e2e import designed, pictures, wine
from quenla_e2e.opens import FileOpens
from quenla_e2e.waits import SHORT_TIMEOUT

BUILD = os.path.abspath(os.environ.get("QUENLA_WIN32_BUILD", "build-win32"))
SOURCE = os.path.abspath(os.environ.get("QUENLA_SOURCE_DIR", "."))
SHIPPED = ("quenla.exe", "quenla1f.bmp", "quenla2f.bmp", "LICENSE.txt", "README.txt")
UNINSTALLER = "uninstall.exe"
INSTALL_DIR = r"C:\Program Files\Quenla"
PROGRAM = INSTALL_DIR + r"\quenla.exe"
START_MENU_LINK = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Quenla.lnk"
DESKTOP_LINK = r"C:\users\Public\Desktop\Quenla.lnk"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\org.quenla.Quenla"
TEMPORARY = os.path.join("users", getpass.getuser(), "Temp")  # Wine's user is the Unix user


def source_date_epoch():
    """SOURCE_DATE_EPOCH, or the last commit's time, as the build scripts take it. Read once and
    given to the build: a commit made while the tests run must not change it."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        epoch = subprocess.run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"],
                               capture_output=True, text=True, check=False).stdout.strip()
    return int(epoch or 0)


class Machine:
    """The prefix, its display and a freshly built installer."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.setup = os.path.join(scratch, "quenla-setup.exe")
        self.epoch = source_date_epoch()
        subprocess.run(["bash", os.path.join(SOURCE, "scripts", "windows-installer.sh"), BUILD,
                        self.setup], check=True, stdout=subprocess.DEVNULL, timeout=300,
                       env=dict(os.environ, SOURCE_DATE_EPOCH=str(self.epoch)))
        self.prefix = os.path.join(scratch, "prefix")
        self.session = wine.WineSession(prefix=self.prefix)
        self.driver = wine.WineDriver(self.session)

    def unix(self, windows_path):
        drive, _, rest = windows_path.partition(":\\")
        assert drive.upper() == "C", windows_path
        return os.path.join(self.prefix, "drive_c", *rest.split("\\"))

    def run(self, *command):
        """A Windows command, and every process it started, to their end; its exit code and
        what it printed on stderr."""
        code, _, err = self.session.run(["wine", *command], cwd=self.scratch)
        self.session.wait_server()
        return code, err

    def install(self, *options):
        code, err = self.run(self.setup, "/S", *options)
        assert code == 0, "the silent install failed with %d: %s" % (code, err)

    def query(self, *command):
        """A registry query, run as every Windows command is, to the end of the prefix's
        server: a query started while the last one's server is ending can meet its closing
        socket ("wine client error:0: recvmsg: Connection reset by peer")."""
        code, out, err = self.session.run(["wine", "reg", "query", *command])
        self.session.wait_server()
        return code, out, err

    def registry_values(self):
        """The uninstall key's values by name (REG_DWORD ones as numbers)."""
        code, out, err = self.query(UNINSTALL_KEY)
        assert code == 0, "no %s: %s" % (UNINSTALL_KEY, err.strip())
        values = {}
        for line in out.splitlines():
            fields = line.strip().split("    ")
            if len(fields) == 3:
                name, kind, value = fields
                values[name] = int(value, 16) if kind == "REG_DWORD" else value
        return values

    def registry_value(self, name):
        values = self.registry_values()
        assert name in values, "no %s in %s: %s" % (name, UNINSTALL_KEY, values)
        return values[name]

    def key_exists(self):
        return self.query(UNINSTALL_KEY)[0] == 0

    def files(self):
        """Every file and folder of drive C, as paths relative to it."""
        root = os.path.join(self.prefix, "drive_c")
        found = set()
        for folder, folders, names in os.walk(root):
            for name in folders + names:
                found.add(os.path.relpath(os.path.join(folder, name), root))
        return found

    def registry_keys(self):
        """The names of every key of the machine's and the user's registry, as the server wrote
        them once it ended."""
        keys = set()
        for hive in ("system.reg", "user.reg", "userdef.reg"):
            with open(os.path.join(self.prefix, hive), encoding="utf-8", errors="replace") as f:
                for line in f:
                    if line.startswith("["):
                        keys.add(line[1:line.rindex("]")].lower())
        return keys


@pytest.fixture(scope="module")
def machine():
    if not shutil.which("makensis"):
        pytest.skip("makensis is not installed (nsis)")
    scratch = tempfile.mkdtemp(prefix="quenla-installer-")
    try:
        made = Machine(scratch)
        try:
            made.before = (made.files(), made.registry_keys())
            made.install()
            yield made
        finally:
            made.driver.close()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


# The .lnk format (MS-SHLLINK): a 76-byte header, an optional item id list, an optional LinkInfo
# with the target's local path, then counted strings, each there when its flag is set.
HAS_ID_LIST, HAS_LINK_INFO, IS_UNICODE = 0x1, 0x2, 0x80
LINK_STRINGS = ((0x4, "name"), (0x8, "relative_path"), (0x10, "working_dir"),
                (0x20, "arguments"), (0x40, "icon_location"))
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")
VOLUME_ID_AND_LOCAL_BASE_PATH = 0x1


def c_string(data, at):
    return data[at:data.index(b"\0", at)].decode("cp1252")


def read_shell_link(path):
    with open(path, "rb") as f:
        data = f.read()
    header_size, clsid, flags = struct.unpack_from("<I16sI", data, 0)
    assert (header_size, clsid) == (0x4C, LINK_CLSID), "%s is not a shell link" % path
    icon_index, show = struct.unpack_from("<iI", data, 0x38)
    link = {"flags": flags, "icon_index": icon_index, "show": show}
    at = header_size
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & HAS_LINK_INFO:
        size, _, info_flags, _, base, _, suffix = struct.unpack_from("<7I", data, at)
        if info_flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
            link["target"] = c_string(data, at + base) + c_string(data, at + suffix)
        at += size
    width = 2 if flags & IS_UNICODE else 1
    for flag, name in LINK_STRINGS:
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            text = data[at + 2:at + 2 + count * width]
            link[name] = text.decode("utf-16-le" if width == 2 else "cp1252").rstrip("\0")
            at += 2 + count * width
    return link


def test_installs_the_files_with_the_source_date(machine):
    folder = machine.unix(INSTALL_DIR)
    assert sorted(os.listdir(folder)) == sorted(SHIPPED + (UNINSTALLER,))
    for name in SHIPPED:
        with open(os.path.join(folder, name), "rb") as got, open(os.path.join(BUILD, name),
                                                                 "rb") as built:
            assert got.read() == built.read(), name + " is not the built file"
        # In the 2-second steps NSIS keeps a file's time in, as a zip does.
        shown = os.stat(os.path.join(folder, name)).st_mtime
        assert shown == machine.epoch - machine.epoch % 2, name
    with open(os.path.join(folder, "LICENSE.txt"), "rb") as f:
        licence = f.read()
    assert licence.count(b"\n") == licence.count(b"\r\n") > 0


def check_shortcut(path):
    """A shortcut that starts the installed program in its folder, with its icon."""
    link = read_shell_link(path)
    assert link["target"] == PROGRAM
    assert link["working_dir"] == INSTALL_DIR
    assert (link["icon_location"], link["icon_index"]) == (PROGRAM, 0)
    assert link.get("arguments", "") == ""


def test_start_menu_shortcut_runs_the_program_in_its_folder_with_its_icon(machine):
    check_shortcut(machine.unix(START_MENU_LINK))
    # Unticked by default, so not made by a silent install.
    assert not os.path.exists(machine.unix(DESKTOP_LINK))


def test_add_remove_programs_entry(machine):
    quoted = '"%s\\%s"' % (INSTALL_DIR, UNINSTALLER)
    expected = {"DisplayName": "Quenla", "DisplayVersion": machine_version(),
                "Publisher": "the Quenla authors", "DisplayIcon": PROGRAM + ",0",
                "InstallLocation": INSTALL_DIR, "UninstallString": quoted,
                "QuietUninstallString": quoted + " /S", "NoModify": 1, "NoRepair": 1}
    values = machine.registry_values()
    for name, value in expected.items():
        assert values.get(name) == value, name
    # In KiB, the files as installed.
    folder = machine.unix(INSTALL_DIR)
    size = sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))
    assert size // 1024 <= values.get("EstimatedSize", -1) <= (size + 1023) // 1024


def machine_version():
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
                return line.split("=", 1)[1].strip()
    raise AssertionError("no version in the build's cache")


class ShortcutStage:
    """A run through the shortcut: opened from a folder with no pictures in it, the opens
    counted in the install folder."""

    def __init__(self, machine):
        self.driver = machine.driver
        self.folder = tempfile.mkdtemp(prefix="elsewhere-", dir=machine.scratch)
        self.opens = FileOpens(machine.unix(INSTALL_DIR))


def bundled_run(machine):
    """The off-screen window after a whole run on the installed pictures, held to the committed
    digest of the bundled run."""
    folder = tempfile.mkdtemp(prefix="reference-", dir=machine.scratch)
    for name in pictures.PICTURES:
        shutil.copy(os.path.join(machine.unix(INSTALL_DIR), name), folder)
    code, _, err = machine.session.run(
        ["wine", wine.build_file("quenla_render_offscreen.exe"), "run.ppm"], cwd=folder)
    assert code == 0, "the reference run failed: %d %s" % (code, err)
    path = os.path.join(folder, "run.ppm")
    with open(path, "rb") as f:
        assert hashlib.sha256(f.read()).hexdigest() == os.environ["QUENLA_BUNDLED_RUN_SHA256"]
    return pictures.read_image(path)


def test_a_run_started_through_the_shortcut_from_another_folder(machine):
    expected = bundled_run(machine)
    stage = ShortcutStage(machine)
    try:
        program = wine.WineProgram(stage, shortcut=machine.unix(START_MENU_LINK))
        try:
            assert program.size == designed.CLIENT_SIZE
            stage.opens.reset()  # the program's own start opened quenla.exe there
            program.play_whole_run(expected)
            assert program.close_and_exit_code() == 0
        finally:
            program.kill()
        assert stage.opens.runs() == pictures.RUN
        assert os.listdir(stage.folder) == []
    finally:
        stage.opens.close()
    machine.session.wait_server()


# The installer's caption on its first page, by the user's language.
CAPTIONS = [("en_US.UTF-8", "Quenla Setup"), ("fr_FR.UTF-8", "Installation de Quenla")]


@pytest.mark.parametrize("language, caption", CAPTIONS)
def test_the_installer_speaks_the_user_s_language(machine, language, caption):
    env = dict(machine.session.env, LANG=language, LC_ALL=language)
    installer = subprocess.Popen(["wine", machine.setup], env=env, cwd=machine.scratch,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
    try:
        # Closed on its first page, as a user cancels it: nothing installed, and the installer
        # takes its own temporary files away.
        machine.session.probe("close", caption)
        assert installer.wait(timeout=SHORT_TIMEOUT) != 0
    finally:
        installer.kill()
        installer.wait()
    machine.session.wait_server()


def reg_file_string(text):
    """The characters of a string as a .reg file of Wine's writes it, its escapes undone."""
    escapes = {"\\": "\\", '"': '"', "0": "\0", "n": "\n", "r": "\r", "t": "\t"}
    out, at = [], 0
    while at < len(text):
        if text[at] == "\\" and at + 1 < len(text):
            out.append(escapes.get(text[at + 1], text[at + 1]))
            at += 2
        else:
            out.append(text[at])
            at += 1
    return "".join(out)


def pending_deletions(machine):
    """What the prefix is to delete at its next start (MoveFileEx's delay-until-reboot list,
    pairs of a path and an empty new name), as paths relative to drive C in lower case. Read
    from the registry's file, as any Wine program started now would first do the deleting."""
    marker = '"PendingFileRenameOperations"=str(7):"'
    with open(os.path.join(machine.prefix, "system.reg"), encoding="utf-8") as f:
        line = next((line for line in f if line.startswith(marker)), None)
    if line is None:
        return set()
    entries = reg_file_string(line.rstrip()[len(marker):-1]).split("\0")
    drive = "\\??\\C:\\"
    return {os.path.join(*old[len(drive):].split("\\")).lower()
            for old, new in zip(entries[0::2], entries[1::2]) if old.startswith(drive) and not new}


def uninstall(machine):
    command = shlex.split(machine.registry_value("QuietUninstallString"))
    code, err = machine.run(*command)
    assert code == 0, "the silent uninstall failed with %d: %s" % (code, err)


def test_a_silent_uninstall_leaves_no_file_shortcut_or_key(machine):
    files_before, keys_before = machine.before
    uninstall(machine)
    # Looked at before any Wine program starts again: the prefix's start does the deletions
    # left for it.
    files_after, keys_after = machine.files(), machine.registry_keys()
    deferred = {path for path in pending_deletions(machine) if path.startswith(TEMPORARY.lower())}
    # The uninstaller's copy of itself stays in the temporary folder until the next start, when
    # the system was asked to delete it; nothing else is left, nothing else is gone.
    assert {path for path in files_after - files_before if path.lower() not in deferred} == set()
    assert files_before - files_after == set()
    assert keys_after - keys_before == set()
    assert not machine.key_exists()


def test_an_uninstall_keeps_what_the_user_put_in_the_folder_and_takes_the_desktop_shortcut(
        machine):
    machine.install("/DESKTOP")
    check_shortcut(machine.unix(DESKTOP_LINK))
    notes = os.path.join(machine.unix(INSTALL_DIR), "my notes.txt")
    with open(notes, "w") as f:
        f.write("mine\n")
    uninstall(machine)
    assert os.listdir(machine.unix(INSTALL_DIR)) == ["my notes.txt"]
    for link in (START_MENU_LINK, DESKTOP_LINK):
        assert not os.path.exists(machine.unix(link))
    assert not machine.key_exists()
