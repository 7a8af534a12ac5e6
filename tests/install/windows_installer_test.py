"""The Windows installer under Wine, in a prefix of its own made for these tests, for the current
user and for everyone: a silent install, what it puts where (the files, the Start-menu shortcut
read from its .lnk bytes, the Add/Remove Programs entry), a whole run started through the
shortcut from another folder and from the finish page, its pages in the user's language and with
our pictures, an upgrade in place, and a silent uninstall that leaves nothing of Quenla. Then
what must not happen: an install or an uninstall over a Quenla that runs, an uninstaller run
from a folder that is not its install, an uninstall that says it is done with a file left, two
installs at once or of two scopes in one folder, a user stuck with an install nothing removes;
and the host's home, which Wine would link a prefix's user folders to, is left as it was.

The prefix and the installer are made once; every test starts from a prefix with no Quenla in it
(the `clean` fixture) and installs what it needs itself, so each runs alone (pytest -k NAME) and
one failing leaves the others as they are. The uninstaller returns at once (it goes on from a
copy of itself in the temporary folder), so every step waits for the prefix's Wine server to
end, not for its command.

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
import time

import numpy
import pytest

from quenla_e2e import designed, pictures, wine
from quenla_e2e.opens import FileOpens
from quenla_e2e.waits import SHORT_TIMEOUT, wait_for

BUILD = os.path.abspath(os.environ.get("QUENLA_WIN32_BUILD", "build-win32"))
SOURCE = os.path.abspath(os.environ.get("QUENLA_SOURCE_DIR", "."))
SHIPPED = ("quenla.exe", "quenla1f.bmp", "quenla2f.bmp", "LICENSE.txt", "README.txt")
UNINSTALLER = "uninstall.exe"
USER = getpass.getuser()  # Wine's user is the Unix user
TEMPORARY = os.path.join("users", USER, "Temp")
ENTRY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\org.quenla.Quenla"
OTHER_DIR = r"C:\Quenla2"  # with no space: /D= and _?= end a command line unquoted
AUTHORS = "the Quenla authors"  # as the licence spells them
SCREEN = (1024, 768)  # the session's display (quenla_e2e.wine)

# The installer's exit codes, one an outcome (the README lists them).
DONE, CANCELLED, NOT_WRITTEN, RUNNING, OTHER_INSTALL_STAYS = 0, 1, 2, 3, 4
NOT_THIS_INSTALL, FILES_STAYED, DONE_BESIDE_UNREMOVABLE, OTHER_SCOPE_FOLDER = 5, 6, 7, 8


class Scope:
    """Where an install of one scope goes: its folder, shortcuts, entry and the registry file
    Wine keeps that entry in."""

    def __init__(self, switch, folder, start_menu, desktop, hive, hive_file):
        self.switch, self.folder = switch, folder
        self.program = folder + r"\quenla.exe"
        self.start_menu_link = start_menu + r"\Quenla.lnk"
        self.desktop_link = desktop + r"\Quenla.lnk"
        self.key = hive + "\\" + ENTRY
        self.hive_file = hive_file

    def __repr__(self):
        return self.switch


EVERYONE = Scope("/AllUsers", r"C:\Program Files\Quenla",
                 r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs",
                 r"C:\users\Public\Desktop", "HKLM", "system.reg")
ME = Scope("/CurrentUser", r"C:\users\%s\AppData\Local\Programs\Quenla" % USER,
           r"C:\users\%s\AppData\Roaming\Microsoft\Windows\Start Menu\Programs" % USER,
           r"C:\users\%s\Desktop" % USER, "HKCU", "user.reg")
SCOPES = [EVERYONE, ME]
# The tests of one scope only: everyone's, the installer's default where the user may.
INSTALL_DIR = EVERYONE.folder
PROGRAM = EVERYONE.program
START_MENU_LINK = EVERYONE.start_menu_link
DESKTOP_LINK = EVERYONE.desktop_link
UNINSTALL_KEY = EVERYONE.key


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

    def install(self, *options, expected=DONE):
        code, err = self.run(self.setup, "/S", *options)
        assert code == expected, "the silent install %s exited with %d: %s" % (
            " ".join(options), code, err)

    def reset(self):
        """No Quenla of either scope, nor any folder a test made: the state every test starts
        from. The prefix's user folders and registry otherwise stay as the last test left them,
        which the uninstalls leave as they found them."""
        self.session.wait_server()
        root = os.path.join(self.prefix, "drive_c")
        for folder in [s.folder for s in SCOPES] + [OTHER_DIR] + [
                "C:\\" + name for name in os.listdir(root) if name.startswith("elsewhere")]:
            shutil.rmtree(self.unix(folder), ignore_errors=True)
        for scope in SCOPES:
            for link in (scope.start_menu_link, scope.desktop_link):
                if os.path.lexists(self.unix(link)):
                    os.remove(self.unix(link))
        keys = [scope.key for scope in SCOPES if written_entry(self, scope)]
        if keys:
            line = " & ".join('reg delete "%s" /f' % key for key in keys)
            code, _, err = self.session.run(["wine", "cmd", "/c", line])
            self.session.wait_server()
            assert code == 0, "the entries stay: %s" % err

    def in_place(self, line, timeout=SHORT_TIMEOUT):
        """The exit code of a Windows command line given as it stands, as a shortcut or a
        Windows program gives it: an uninstaller's _?=FOLDER (run in place) is recognised only
        unquoted, and Wine would quote an argument with a space."""
        return int(self.session.probe("run", int(timeout), line).strip())

    def query(self, *command):
        """A registry query, run as every Windows command is, to the end of the prefix's
        server: a query started while the last one's server is ending can meet its closing
        socket ("wine client error:0: recvmsg: Connection reset by peer")."""
        code, out, err = self.session.run(["wine", "reg", "query", *command])
        self.session.wait_server()
        return code, out, err

    def registry_values(self, key=UNINSTALL_KEY):
        """The uninstall key's values by name (REG_DWORD ones as numbers)."""
        code, out, err = self.query(key)
        assert code == 0, "no %s: %s" % (key, err.strip())
        values = {}
        for line in out.splitlines():
            fields = line.strip().split("    ")
            if len(fields) == 3:
                name, kind, value = fields
                values[name] = int(value, 16) if kind == "REG_DWORD" else value
        return values

    def registry_value(self, name, key=UNINSTALL_KEY):
        values = self.registry_values(key)
        assert name in values, "no %s in %s: %s" % (name, key, values)
        return values[name]

    def key_exists(self, key=UNINSTALL_KEY):
        return self.query(key)[0] == 0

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
    host_home = host_home_state()
    scratch = tempfile.mkdtemp(prefix="quenla-installer-")
    try:
        made = Machine(scratch)
        made.host_home = host_home
        try:
            yield made
        finally:
            made.driver.close()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


@pytest.fixture
def clean(machine):
    """The prefix with no Quenla in it."""
    machine.reset()
    return machine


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


@pytest.mark.parametrize("scope", SCOPES, ids=repr)
def test_installs_the_files_with_the_source_date(clean, scope):
    machine = clean
    machine.install(scope.switch)
    folder = machine.unix(scope.folder)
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


def check_shortcut(path, scope=EVERYONE):
    """A shortcut that starts the installed program in its folder, with its icon."""
    link = read_shell_link(path)
    assert link["target"] == scope.program
    assert link["working_dir"] == scope.folder
    assert (link["icon_location"], link["icon_index"]) == (scope.program, 0)
    assert link.get("arguments", "") == ""


@pytest.mark.parametrize("scope", SCOPES, ids=repr)
def test_start_menu_shortcut_runs_the_program_in_its_folder_with_its_icon(clean, scope):
    machine = clean
    machine.install(scope.switch)
    check_shortcut(machine.unix(scope.start_menu_link), scope)
    # Unticked by default, so not made by a silent install.
    assert not os.path.exists(machine.unix(scope.desktop_link))
    # In the scope's own Start menu only.
    other = ME if scope is EVERYONE else EVERYONE
    assert not os.path.exists(machine.unix(other.start_menu_link))


@pytest.mark.parametrize("scope", SCOPES, ids=repr)
def test_add_remove_programs_entry(clean, scope):
    machine = clean
    machine.install(scope.switch)
    quoted = '"%s\\%s"' % (scope.folder, UNINSTALLER)
    expected = {"DisplayName": "Quenla", "DisplayVersion": machine_version(),
                "Publisher": "the Quenla authors", "DisplayIcon": scope.program + ",0",
                "InstallLocation": scope.folder, "UninstallString": quoted,
                "QuietUninstallString": quoted + " /S", "NoModify": 1, "NoRepair": 1}
    values = machine.registry_values(scope.key)
    for name, value in expected.items():
        assert values.get(name) == value, name
    # In the scope's own hive only.
    other = ME if scope is EVERYONE else EVERYONE
    assert written_entry(machine, other) == {}
    # In KiB, the files as installed.
    folder = machine.unix(scope.folder)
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

    def __init__(self, machine, scope=EVERYONE):
        self.driver = machine.driver
        self.folder = tempfile.mkdtemp(prefix="elsewhere-", dir=machine.scratch)
        self.opens = FileOpens(machine.unix(scope.folder))


def bundled_run(machine, scope=EVERYONE):
    """The off-screen window after a whole run on the installed pictures, held to the committed
    digest of the bundled run."""
    folder = tempfile.mkdtemp(prefix="reference-", dir=machine.scratch)
    for name in pictures.PICTURES:
        shutil.copy(os.path.join(machine.unix(scope.folder), name), folder)
    code, _, err = machine.session.run(
        ["wine", wine.build_file("quenla_render_offscreen.exe"), "run.ppm"], cwd=folder)
    assert code == 0, "the reference run failed: %d %s" % (code, err)
    path = os.path.join(folder, "run.ppm")
    with open(path, "rb") as f:
        assert hashlib.sha256(f.read()).hexdigest() == os.environ["QUENLA_BUNDLED_RUN_SHA256"]
    return pictures.read_image(path)


@pytest.mark.parametrize("scope", SCOPES, ids=repr)
def test_a_run_started_through_the_shortcut_from_another_folder(clean, scope):
    machine = clean
    machine.install(scope.switch)
    expected = bundled_run(machine, scope)
    stage = ShortcutStage(machine, scope)
    try:
        program = wine.WineProgram(stage, shortcut=machine.unix(scope.start_menu_link))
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
def test_the_installer_speaks_the_user_s_language(clean, language, caption):
    machine = clean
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


# The pages' pictures, as the drawing program drew them, and the names the installer packs them
# under for its pages to load.
PAGE_PICTURES = (("wizard.bmp", "$PLUGINSDIR/modern-wizard.bmp"),
                 ("header.bmp", "$PLUGINSDIR/modern-header.bmp"))


def find_picture(shot, picture):
    """Where `picture` shows pixel for pixel in `shot` (left, top), or None."""
    height, width = picture.shape[:2]
    corner = numpy.all(shot[:shot.shape[0] - height + 1, :shot.shape[1] - width + 1]
                       == picture[0, 0], axis=2)
    for top, left in numpy.argwhere(corner):
        if numpy.array_equal(shot[top:top + height, left:left + width], picture):
            return int(left), int(top)
    return None


def test_the_installer_packs_and_shows_our_pictures(clean):
    machine = clean
    if not shutil.which("7zz"):
        pytest.skip("7zz is not installed (7zip)")
    listing = subprocess.run(["7zz", "l", machine.setup], capture_output=True, text=True,
                             check=True, timeout=SHORT_TIMEOUT).stdout
    packed = tempfile.mkdtemp(prefix="packed-", dir=machine.scratch)
    for drawn, name in PAGE_PICTURES:
        assert name in listing, name
        subprocess.run(["7zz", "e", "-y", "-o" + packed, machine.setup, name], check=True,
                       stdout=subprocess.DEVNULL, timeout=SHORT_TIMEOUT)
        with open(os.path.join(packed, os.path.basename(name)), "rb") as got, open(
                os.path.join(SOURCE, "assets", "installer", drawn), "rb") as committed:
            assert got.read() == committed.read(), name
    wizard, header = (pictures.read_image(os.path.join(SOURCE, "assets", "installer", drawn))
                      for drawn, _ in PAGE_PICTURES)
    installer = Installer(machine, "en_US.UTF-8")
    try:
        def shown(picture):
            return lambda: find_picture(machine.session.grab(0, 0, *SCREEN), picture)
        # The welcome page, then the licence's header.
        wait_for(shown(wizard), "the wizard picture on the welcome page")
        machine.session.probe("click", installer.caption, IDNEXT)
        wait_for(shown(header), "the header picture on the licence page")
        machine.session.probe("close", installer.caption)
        assert installer.exit_code() != DONE
    finally:
        installer.kill()
    machine.session.wait_server()


def test_the_finish_page_runs_quenla_from_its_folder_with_the_bundled_pictures(clean):
    machine = clean
    # As a user does: the pages through, Finish with "Run Quenla" as it is, ticked.
    installer = Installer(machine, "en_US.UTF-8")
    try:
        installer.install()
        deadline = time.monotonic() + SHORT_TIMEOUT
        while installer.process.poll() is None:
            assert time.monotonic() < deadline, "the installer did not finish within %d s" % (
                SHORT_TIMEOUT)
            machine.session.probe("click", installer.caption, IDNEXT, CLICK_SECONDS, check=False)
        assert installer.process.returncode == DONE
    finally:
        installer.kill()
    expected = bundled_run(machine)
    stage = ShortcutStage(machine)
    try:
        program = wine.WineProgram(stage, started=True)
        try:
            assert program.size == designed.CLIENT_SIZE
            stage.opens.reset()
            program.play_whole_run(expected)
            assert program.close_and_exit_code() == 0
        finally:
            program.kill()
        assert stage.opens.runs() == pictures.RUN
    finally:
        stage.opens.close()
    machine.session.wait_server()


# Buttons of the installer's pages and of a message box.
IDNEXT, IDOK, IDCANCEL, IDRETRY, IDYES, IDNO = 1, 1, 2, 4, 6, 7
CLICK_SECONDS = 2
SW_SHOWNORMAL = 1
# The uninstaller's caption, by the user's language.
UNINSTALL_CAPTIONS = {"en_US.UTF-8": "Quenla Uninstall",
                      "fr_FR.UTF-8": "Désinstallation de Quenla"}
# What the box says, by the user's language, naming the folder Quenla runs from.
RUNNING_TEXT = {
    "en_US.UTF-8": "Quenla is running from %s. Close it, then choose Retry.",
    "fr_FR.UTF-8": "Quenla est ouvert depuis %s. Fermez-le, puis choisissez Réessayer.",
}


def version_string(path, name):
    """A value of the version resource of a Windows program: its UTF-16 key, the padding that
    aligns its value, the value."""
    with open(path, "rb") as f:
        data = f.read()
    key = (name + "\0").encode("utf-16-le")
    at = data.index(key) + len(key)
    while data[at:at + 2] == b"\0\0":
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def test_the_program_and_the_installer_name_the_authors_as_the_licence_does(clean):
    machine = clean
    machine.install()
    with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as f:
        assert AUTHORS in f.read()
    assert written_entry(machine)["Publisher"] == AUTHORS
    for path in (os.path.join(machine.unix(INSTALL_DIR), "quenla.exe"), machine.setup):
        assert version_string(path, "CompanyName") == AUTHORS, path
        assert version_string(path, "LegalCopyright") == "Copyright (c) %s. MIT License." % AUTHORS


class RunningQuenla:
    """The installed program started in its folder, as its shortcut starts it, until closed."""

    def __init__(self, machine, folder=INSTALL_DIR):
        self.session = machine.session
        self.pid = self.session.probe("launch", SW_SHOWNORMAL, folder + "\\quenla.exe",
                                      cwd=machine.unix(folder)).strip()
        self.session.probe("idle", designed.CAPTION, int(SHORT_TIMEOUT))

    def close(self):
        if self.pid is not None:
            self.session.probe("close", designed.CAPTION)
            code = self.session.probe("wait", self.pid, int(SHORT_TIMEOUT)).strip()
            self.pid = None
            assert code == "0", "Quenla exited with %s" % code

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.close()


def folder_files(machine, folder):
    """A folder's files with their bytes' digests and their times."""
    files = {}
    for name in sorted(os.listdir(machine.unix(folder))):
        path = os.path.join(machine.unix(folder), name)
        with open(path, "rb") as f:
            files[name] = (hashlib.sha256(f.read()).hexdigest(), os.stat(path).st_mtime_ns)
    return files


def installed_files(machine, folder=INSTALL_DIR, scope=EVERYONE):
    """The install's files and its Start-menu shortcut's bytes (None when there is none)."""
    link = None
    if os.path.exists(machine.unix(scope.start_menu_link)):
        with open(machine.unix(scope.start_menu_link), "rb") as f:
            link = f.read()
    return folder_files(machine, folder), link


def written_entry(machine, scope=EVERYONE):
    """The uninstall key's values by name (a REG_DWORD as "dword:..."), read from the registry's
    file once the prefix's server has ended and written them there: no Windows program to start.
    Empty when there is no key."""
    machine.session.wait_server()
    header = "[%s]" % ENTRY.replace("\\", "\\\\").lower()
    values, inside = {}, False
    with open(os.path.join(machine.prefix, scope.hive_file), encoding="utf-8") as f:
        for line in f:
            if line.startswith("["):
                inside = line.lower().startswith(header)
            elif inside and line.startswith('"'):
                name, _, value = line.rstrip("\n").partition('"=')
                if value.startswith('"'):
                    value = reg_file_string(value[1:-1])
                values[reg_file_string(name[1:])] = value
    return values


def install_state(machine, folder=INSTALL_DIR, scope=EVERYONE):
    """An install to the byte: its files, its shortcut and its entry."""
    return installed_files(machine, folder, scope) + (written_entry(machine, scope),)


class Installer:
    """The installer shown in a language, taken through its pages by their buttons."""

    def __init__(self, machine, language):
        self.session = machine.session
        self.caption = dict(CAPTIONS)[language]
        env = dict(machine.session.env, LANG=language, LC_ALL=language)
        self.process = subprocess.Popen(["wine", machine.setup], env=env, cwd=machine.scratch,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def install(self):
        """Welcome, licence, scope (an administrator's, as Wine's user is), components,
        folder: Install."""
        for _ in range(5):
            self.session.probe("click", self.caption, IDNEXT)

    def finish(self):
        """Next and Finish until it exits: its last page follows the install by itself, or on a
        Next that may have come first. Each click waits a moment only, as the window may be
        going. The finish page's "Run Quenla" is ticked: the Quenla it starts is closed."""
        deadline = time.monotonic() + SHORT_TIMEOUT
        while self.process.poll() is None:
            assert time.monotonic() < deadline, "the installer did not finish within %d s" % (
                SHORT_TIMEOUT)
            self.session.probe("click", self.caption, IDNEXT, CLICK_SECONDS, check=False)
        if self.process.returncode == DONE:
            pid = self.session.probe("process", designed.CAPTION).strip()
            self.session.probe("close", designed.CAPTION)
            self.session.probe("wait", pid, int(SHORT_TIMEOUT))
        return self.process.returncode

    def exit_code(self):
        try:
            return self.process.wait(timeout=SHORT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError("the installer did not exit within %d s" % SHORT_TIMEOUT) from None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def box(session, caption):
    found = wine.fields(session.probe("box", caption, int(SHORT_TIMEOUT)))
    return found["text"], wine.numbers(found["buttons"])


def make_older(machine, scope=EVERYONE):
    """The install as an older one would differ from this one: another licence and version,
    no Start-menu shortcut. What a refused install must leave so."""
    with open(os.path.join(machine.unix(scope.folder), "LICENSE.txt"), "wb") as f:
        f.write(b"an older licence\r\n")
    os.remove(machine.unix(scope.start_menu_link))
    code, err = machine.run("reg", "add", scope.key, "/v", "DisplayVersion", "/d", "0.9", "/f")
    assert code == 0, err


def test_a_file_that_cannot_be_written_fails_the_install(clean):
    machine = clean
    machine.install()
    # A folder where the read-me goes: the install fails, never skips the file ("Ignore") and
    # says it is done.
    readme = os.path.join(machine.unix(INSTALL_DIR), "README.txt")
    os.remove(readme)
    os.mkdir(readme)
    try:
        code, err = machine.run(machine.setup, "/S")
        assert code == NOT_WRITTEN, "an install that could not write README.txt: %d %s" % (
            code, err)
    finally:
        os.rmdir(readme)


def test_an_install_over_a_running_quenla_writes_nothing_until_it_is_closed(clean):
    machine = clean
    machine.install()
    make_older(machine)
    older = install_state(machine)
    with RunningQuenla(machine) as quenla:
        # Silent: refused at once. The server still runs Quenla: the command alone is waited for.
        code, _, err = machine.session.run(["wine", machine.setup, "/S"], cwd=machine.scratch)
        assert code == RUNNING, "a silent install over a running Quenla: %d %s" % (code, err)
        assert installed_files(machine) == older[:2]
        # Asked in the user's language, on the page that installs: cancelled, then retried once
        # Quenla is closed.
        for (language, _), answer in zip(CAPTIONS, (IDCANCEL, IDRETRY)):
            installer = Installer(machine, language)
            try:
                installer.install()
                assert box(machine.session, installer.caption) == (
                    RUNNING_TEXT[language] % INSTALL_DIR, [IDRETRY, IDCANCEL])
                assert installed_files(machine) == older[:2]
                if answer == IDRETRY:
                    quenla.close()
                machine.session.probe("press", installer.caption, answer)
                if answer == IDCANCEL:
                    assert installer.exit_code() == RUNNING, language
                else:
                    assert installer.finish() == 0, language
            finally:
                installer.kill()
    machine.session.wait_server()
    files, link, entry = install_state(machine)
    assert sorted(files) == sorted(SHIPPED + (UNINSTALLER,))
    with open(os.path.join(machine.unix(INSTALL_DIR), "LICENSE.txt"), "rb") as got, open(
            os.path.join(BUILD, "LICENSE.txt"), "rb") as built:
        assert got.read() == built.read()
    assert link is not None and entry["DisplayVersion"] == machine_version()


def uninstall_in_place(folder, *options):
    return '"%s\\%s" %s _?=%s' % (folder, UNINSTALLER, " ".join(options), folder)


def test_an_uninstall_while_quenla_runs_removes_nothing(clean):
    machine = clean
    machine.install()
    before = install_state(machine)
    language = "fr_FR.UTF-8"
    with RunningQuenla(machine):
        assert machine.in_place(uninstall_in_place(INSTALL_DIR, "/S")) == RUNNING
        assert installed_files(machine) == before[:2]
        env = dict(machine.session.env, LANG=language, LC_ALL=language)
        line = uninstall_in_place(INSTALL_DIR)
        uninstaller = subprocess.Popen(
            ["wine", wine.build_file("quenla_wine_probe.exe"), "run", str(int(SHORT_TIMEOUT)),
             line], env=env, cwd=machine.scratch, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            caption = UNINSTALL_CAPTIONS[language]
            machine.session.probe("click", caption, IDNEXT)  # the confirmation's Uninstall
            assert box(machine.session, caption) == (RUNNING_TEXT[language] % INSTALL_DIR,
                                                     [IDRETRY, IDCANCEL])
            machine.session.probe("press", caption, IDCANCEL)
            out, _ = uninstaller.communicate(timeout=SHORT_TIMEOUT)
            assert out.strip() == str(RUNNING)
        finally:
            uninstaller.kill()
            uninstaller.wait()
    assert install_state(machine) == before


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


def uninstall(machine, scope=EVERYONE, expected=DONE):
    command = shlex.split(machine.registry_value("QuietUninstallString", scope.key))
    code, err = machine.run(*command)
    assert code == expected, "the silent uninstall exited with %d: %s" % (code, err)


@pytest.mark.parametrize("scope", SCOPES, ids=repr)
def test_a_silent_uninstall_leaves_no_file_shortcut_or_key(clean, scope):
    machine = clean
    # What a former uninstall's copy left for the next start is not part of the state before.
    left_before = pending_deletions(machine)
    files_before = {p for p in machine.files() if p.lower() not in left_before}
    keys_before = machine.registry_keys()
    machine.install(scope.switch)
    uninstall(machine, scope)
    # Looked at before any Wine program starts again: the prefix's start does the deletions
    # left for it.
    files_after, keys_after = machine.files(), machine.registry_keys()
    deferred = {path for path in pending_deletions(machine) if path.startswith(TEMPORARY.lower())}
    # The uninstaller's copy of itself stays in the temporary folder until the next start, when
    # the system was asked to delete it; nothing else is left, nothing else is gone.
    assert {path for path in files_after - files_before if path.lower() not in deferred} == set()
    assert files_before - files_after == set()
    assert keys_after - keys_before == set()
    assert not machine.key_exists(scope.key)


@pytest.mark.parametrize("scope", SCOPES, ids=repr)
def test_an_upgrade_replaces_the_install_in_place(clean, scope):
    machine = clean
    machine.install(scope.switch)
    make_older(machine, scope)
    # No switch: the scope of the install found.
    machine.install()
    files, link, entry = install_state(machine, scope.folder, scope)
    assert sorted(files) == sorted(SHIPPED + (UNINSTALLER,))
    with open(os.path.join(machine.unix(scope.folder), "LICENSE.txt"), "rb") as got, open(
            os.path.join(BUILD, "LICENSE.txt"), "rb") as built:
        assert got.read() == built.read()
    assert link is not None and entry["DisplayVersion"] == machine_version()
    other = ME if scope is EVERYONE else EVERYONE
    assert written_entry(machine, other) == {}
    assert not os.path.exists(machine.unix(other.folder))


def test_an_uninstall_keeps_what_the_user_put_in_the_folder_and_takes_the_desktop_shortcut(
        clean):
    machine = clean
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


def installed_with_notes(machine):
    """An install with a file of the user's in its folder, which every uninstall leaves."""
    machine.install()
    with open(os.path.join(machine.unix(INSTALL_DIR), "my notes.txt"), "w") as f:
        f.write("mine\n")


def test_an_install_into_another_folder_first_removes_the_install_there(clean):
    machine = clean
    installed_with_notes(machine)
    first = install_state(machine)
    # Not while Quenla runs from the first install: nothing is removed nor installed.
    with RunningQuenla(machine):
        code, _, err = machine.session.run(["wine", machine.setup, "/S", "/D=" + OTHER_DIR],
                                           cwd=machine.scratch)
        assert code == RUNNING, "a silent install beside a running Quenla: %d %s" % (code, err)
    machine.session.wait_server()
    assert install_state(machine) == first
    assert not os.path.exists(machine.unix(OTHER_DIR))
    machine.install("/D=" + OTHER_DIR)
    assert os.listdir(machine.unix(INSTALL_DIR)) == ["my notes.txt"]
    assert sorted(os.listdir(machine.unix(OTHER_DIR))) == sorted(SHIPPED + (UNINSTALLER,))
    assert read_shell_link(machine.unix(START_MENU_LINK))["target"] == OTHER_DIR + r"\quenla.exe"
    values = written_entry(machine)
    assert (values["InstallLocation"], values["UninstallString"]) == (
        OTHER_DIR, '"%s\\%s"' % (OTHER_DIR, UNINSTALLER))


class HeldFile:
    """A file of the install held open by another program, which no one can then delete."""

    def __init__(self, machine, path):
        self.holder = subprocess.Popen(
            ["wine", wine.build_file("quenla_wine_probe.exe"), "hold", path],
            env=machine.session.env, cwd=machine.scratch, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.holder.stdout.readline().strip()
        assert line == "held", "the probe does not hold %s: %r" % (path, line)

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.holder.communicate("\n", timeout=SHORT_TIMEOUT)


def test_an_install_into_another_folder_whose_install_stays_installs_nothing(clean):
    machine = clean
    installed_with_notes(machine)
    with HeldFile(machine, INSTALL_DIR + r"\README.txt"):
        code, _, err = machine.session.run(["wine", machine.setup, "/S", "/D=" + OTHER_DIR],
                                           cwd=machine.scratch)
        assert code == OTHER_INSTALL_STAYS, "over an install that stays: %d %s" % (code, err)
    machine.session.wait_server()
    assert not os.path.exists(machine.unix(OTHER_DIR))
    # The install that stayed is whole enough to be removed later: its entry, its shortcut and
    # its uninstaller.
    assert machine.registry_value("InstallLocation") == INSTALL_DIR
    assert os.path.exists(machine.unix(START_MENU_LINK))
    assert os.path.exists(os.path.join(machine.unix(INSTALL_DIR), UNINSTALLER))


# What the uninstaller says of a file it could not remove, by the user's language (a line break
# as the probe shows it).
STAYED_TEXT = {
    "en_US.UTF-8": "These files could not be removed, and Quenla stays installed:\\n%s\\n",
    "fr_FR.UTF-8": "Ces fichiers n'ont pas pu être supprimés, et Quenla reste installé :\\n%s\\n",
}


@pytest.mark.parametrize("language", sorted(STAYED_TEXT))
def test_an_uninstall_that_leaves_a_file_keeps_the_entry_and_says_which(clean, language):
    machine = clean
    machine.install()
    held = INSTALL_DIR + r"\README.txt"
    with HeldFile(machine, held):
        assert machine.in_place(uninstall_in_place(INSTALL_DIR, "/S")) == FILES_STAYED
        env = dict(machine.session.env, LANG=language, LC_ALL=language)
        uninstaller = subprocess.Popen(
            ["wine", wine.build_file("quenla_wine_probe.exe"), "run", str(int(SHORT_TIMEOUT)),
             uninstall_in_place(INSTALL_DIR)], env=env, cwd=machine.scratch,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True)
        try:
            caption = UNINSTALL_CAPTIONS[language]
            machine.session.probe("click", caption, IDNEXT)  # the confirmation's Uninstall
            assert box(machine.session, caption) == (STAYED_TEXT[language] % held, [IDOK])
            machine.session.probe("press", caption, IDOK)
            # Then its page's Close.
            deadline = time.monotonic() + SHORT_TIMEOUT
            while uninstaller.poll() is None:
                assert time.monotonic() < deadline, "the uninstaller did not end"
                machine.session.probe("click", caption, IDNEXT, CLICK_SECONDS, check=False)
            out, _ = uninstaller.communicate(timeout=SHORT_TIMEOUT)
            assert out.strip() == str(FILES_STAYED)
        finally:
            uninstaller.kill()
            uninstaller.wait()
    machine.session.wait_server()
    # The other files are gone; the held one, the uninstaller, the shortcut and the entry stay.
    assert sorted(os.listdir(machine.unix(INSTALL_DIR))) == ["README.txt", UNINSTALLER]
    assert os.path.exists(machine.unix(START_MENU_LINK))
    assert machine.registry_value("InstallLocation") == INSTALL_DIR
    # Once the file is free, the uninstall finishes the job.
    uninstall(machine)
    assert not os.path.exists(machine.unix(INSTALL_DIR))
    assert not machine.key_exists()


def read_only(machine, path):
    code, err = machine.run("cmd", "/c", "attrib", "+r", path)
    assert code == 0, err


def test_a_read_only_program_is_replaced_and_removed_not_taken_for_a_running_one(clean):
    machine = clean
    machine.install()
    make_older(machine)
    read_only(machine, PROGRAM)
    read_only(machine, INSTALL_DIR + r"\LICENSE.txt")
    machine.install()
    files, link, entry = install_state(machine)
    with open(os.path.join(machine.unix(INSTALL_DIR), "LICENSE.txt"), "rb") as got, open(
            os.path.join(BUILD, "LICENSE.txt"), "rb") as built:
        assert got.read() == built.read()
    assert entry["DisplayVersion"] == machine_version()
    read_only(machine, PROGRAM)
    uninstall(machine)
    assert not os.path.exists(machine.unix(INSTALL_DIR))
    assert not machine.key_exists()


def test_an_install_elsewhere_without_its_uninstaller_stays_and_never_blocks(clean):
    machine = clean
    machine.install()
    os.remove(os.path.join(machine.unix(INSTALL_DIR), UNINSTALLER))
    stays = folder_files(machine, INSTALL_DIR)
    # Asked: No installs nothing; the box says where the other install is.
    language = "fr_FR.UTF-8"
    installer = Installer(machine, language)
    try:
        installer.install()
        text, buttons = box(machine.session, installer.caption)
        assert INSTALL_DIR in text and buttons == [IDYES, IDNO], (text, buttons)
        machine.session.probe("press", installer.caption, IDNO)
        assert installer.exit_code() == CANCELLED
    finally:
        installer.kill()
    machine.session.wait_server()
    assert folder_files(machine, INSTALL_DIR) == stays
    assert not os.path.exists(machine.unix(OTHER_DIR))
    # Silent: installed anyway, and said so by its own exit code.
    machine.install("/D=" + OTHER_DIR, expected=DONE_BESIDE_UNREMOVABLE)
    assert folder_files(machine, INSTALL_DIR) == stays
    assert sorted(os.listdir(machine.unix(OTHER_DIR))) == sorted(SHIPPED + (UNINSTALLER,))
    assert machine.registry_value("InstallLocation") == OTHER_DIR


def test_the_two_scopes_keep_their_own_install_and_entry(clean):
    machine = clean
    machine.install(EVERYONE.switch)
    machine.install(ME.switch)
    both = {scope.switch: install_state(machine, scope.folder, scope) for scope in SCOPES}
    assert both[EVERYONE.switch][2]["InstallLocation"] == EVERYONE.folder
    assert both[ME.switch][2]["InstallLocation"] == ME.folder
    # One scope's install into the other's folder would take its files: refused.
    machine.install(ME.switch, "/D=" + EVERYONE.folder, expected=OTHER_SCOPE_FOLDER)
    # Each uninstall takes its own only.
    for gone, stays in ((ME, EVERYONE), (EVERYONE, ME)):
        machine.install(gone.switch)
        uninstall(machine, gone)
        assert not os.path.exists(machine.unix(gone.folder))
        assert written_entry(machine, gone) == {}
        assert install_state(machine, stays.folder, stays) == both[stays.switch]
        machine.install(gone.switch)
        both[gone.switch] = install_state(machine, gone.folder, gone)


# Folders a copy of the uninstaller is run from, with the files of a user whose names are ours
# (beside the copy), in place or as a user opens it: from its copy in the temporary folder.
FOREIGN_FOLDERS = [(("README.txt",), True), (("README.txt", "quenla.exe"), True),
                   (("README.txt",), False)]


def test_an_uninstaller_run_from_another_folder_removes_nothing(clean):
    machine = clean
    machine.install("/D=" + OTHER_DIR)
    before = install_state(machine, OTHER_DIR)
    for number, (names, in_place) in enumerate(FOREIGN_FOLDERS):
        folder = r"C:\elsewhere%d" % number
        os.mkdir(machine.unix(folder))
        for name in names + (UNINSTALLER,):
            source = os.path.join(machine.unix(OTHER_DIR), name)
            if name == "README.txt":
                with open(os.path.join(machine.unix(folder), name), "wb") as f:
                    f.write(b"my own notes\r\n")
            else:
                shutil.copy(source, machine.unix(folder))
        kept = folder_files(machine, folder)
        if in_place:
            assert machine.in_place(uninstall_in_place(folder, "/S")) == NOT_THIS_INSTALL, folder
        else:
            code, err = machine.run(folder + "\\" + UNINSTALLER, "/S")
            assert code == 0, err
        assert folder_files(machine, folder) == kept, folder
        shutil.rmtree(machine.unix(folder))
    assert install_state(machine, OTHER_DIR) == before


def test_an_uninstaller_whose_entry_is_gone_still_removes_its_install(clean):
    machine = clean
    machine.install("/D=" + OTHER_DIR)
    code, err = machine.run("reg", "delete", UNINSTALL_KEY, "/f")
    assert code == 0, err
    code, err = machine.run(OTHER_DIR + "\\" + UNINSTALLER, "/S")
    assert code == 0, err
    assert not os.path.exists(machine.unix(OTHER_DIR))
    assert not os.path.exists(machine.unix(START_MENU_LINK))


# Where Wine puts a user's files in a home: the folders it links a prefix's Desktop, Documents
# and the like to (the home itself where there are none), its own caches, and what its menu
# builder would make.
WINE_IN_A_HOME = (".wine", ".cache/wine", ".local/share/wine", ".local/share/applications/wine",
                  ".local/share/desktop-directories", ".config/menus", "Desktop", "Documents",
                  "Downloads", "Music", "Pictures", "Videos", "Templates")


def host_home_state():
    """The host's home where Wine could write: its top level but for hidden names, which other
    programs of the host change at any time, and the whole of every folder Wine would use; each
    entry with its kind, size and time."""
    home = os.path.expanduser("~")
    state = {}

    def add(path):
        info = os.lstat(path)
        state[os.path.relpath(path, home)] = (info.st_mode, info.st_size, info.st_mtime_ns)

    for name in os.listdir(home):
        if not name.startswith("."):
            add(os.path.join(home, name))
    for name in WINE_IN_A_HOME:
        top = os.path.join(home, name)
        if os.path.lexists(top):
            add(top)
            for folder, folders, names in os.walk(top):
                for entry in folders + names:
                    add(os.path.join(folder, entry))
    return state


def test_the_host_s_home_is_left_as_it_was(machine):
    # The prefix's user folders lead into the session's own home, or nowhere out of the prefix.
    session_home = os.path.realpath(machine.session.env["HOME"])
    assert session_home != os.path.realpath(os.path.expanduser("~"))
    users = os.path.join(machine.prefix, "drive_c", "users")
    links = [os.path.join(users, user, name) for user in os.listdir(users)
             for name in os.listdir(os.path.join(users, user))]
    for link in filter(os.path.islink, links):
        target = os.path.realpath(link)
        assert target == session_home or target.startswith(session_home + os.sep), link
    assert host_home_state() == machine.host_home
