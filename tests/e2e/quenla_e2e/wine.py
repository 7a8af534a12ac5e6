"""The `wine` driver: the Windows program under Wine on an X display shared by the tests of one
Wine session (they run one after another), driven by xdotool and looked at from outside by
quenla_wine_probe.exe, a second Windows process.

Environment: QUENLA_WIN32_BUILD (the cross build: quenla.exe, its pictures' build, the probe and
quenla_render_offscreen.exe, the reference), QUENLA_WINE_SESSION (a file of shell `export` lines
for DISPLAY, WINEPREFIX, WINEARCH, WINEDEBUG, WINEDLLOVERRIDES, LC_ALL, HOME and the XDG folders,
written by whatever started the display and the Wine server: tests/wine/wine-session.sh). Without that file the driver starts
a session of its own, with the same display options and the prefix of the tests' first session,
QUENLA_WIN32_BUILD/wineprefix-1, and ends it afterwards; a test that needs a prefix of its own
gives the driver a WineSession(prefix=...)."""

import os
import shlex
import shutil
import subprocess
import tempfile

import numpy
from Xlib import X, display as xdisplay

from . import designed, pictures, references, xvfb
from .base import Box, Program, Stage
from .waits import RUN_TIMEOUT, SHORT_TIMEOUT, wait_for

TITLE = "quenla"  # the stop box's caption: the application title, from quenla.exe
IDOK = 1
# A session's home, never the host's: Wine links the user's folders of a prefix into it
# (tests/wine/wine-home.sh).
HOME_VARIABLES = ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                  "XDG_RUNTIME_DIR")
SESSION_VARIABLES = ("DISPLAY", "WINEPREFIX", "WINEARCH", "WINEDEBUG", "WINEDLLOVERRIDES",
                     "LC_ALL") + HOME_VARIABLES
WINE_HOME = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "wine",
                         "wine-home.sh")
XVFB_OPTIONS = ["-screen", "0", "1024x768x24", "-dpi", "96", "-nolisten", "tcp"]
# No .NET or HTML engine (their installers would ask for downloads at the first start), and no
# menu builder: a shortcut a Windows program makes would become a menu entry on the host.
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"
# Wine names the Unix files of Windows names in the locale's character set: UTF-8 whatever the
# caller's locale, which may be none at all.
LOCALE = "C.UTF-8"


def build_file(name):
    path = os.path.join(os.path.abspath(os.environ.get("QUENLA_WIN32_BUILD", "build-win32")), name)
    if not os.path.exists(path):
        raise AssertionError("not built: " + path)
    return path


def read_exports(text):
    """The variables of `export NAME=VALUE` lines."""
    found = {}
    for line in text.splitlines():
        words = shlex.split(line, comments=True)
        if words[:1] == ["export"]:
            words = words[1:]
        for word in words:
            name, _, value = word.partition("=")
            found[name] = value
    return found


def read_session_file(path):
    with open(path) as f:
        found = read_exports(f.read())
    missing = [v for v in SESSION_VARIABLES if v not in found]
    if missing:
        raise AssertionError("%s does not set %s" % (path, ", ".join(missing)))
    return found


def own_home(folder, prefix):
    """HOME and the XDG folders in `folder`, and the prefix's links into another home undone."""
    done = subprocess.run(["bash", WINE_HOME, folder, prefix], capture_output=True, text=True,
                          timeout=SHORT_TIMEOUT)
    if done.returncode != 0:
        raise AssertionError("no home of its own in %s: %s" % (folder, done.stderr.strip()))
    return read_exports(done.stdout)


class WineSession:
    """The display and the Wine server every program of the tests runs on.

    `prefix` asks for a session of its own on that prefix (made when missing), whatever
    QUENLA_WINE_SESSION says. Its server is not persistent: it ends with the last Windows
    process, which `wait_server` waits for (how to know that a program which started another
    and returned, as an uninstaller does, is done)."""

    def __init__(self, prefix=None):
        self._xvfb = None
        path = os.environ.get("QUENLA_WINE_SESSION", "")
        if prefix is None and path and os.path.exists(path):
            self.env = dict(os.environ, **read_session_file(path))
        else:
            self.env = self._start(prefix)
        self.display = self.env["DISPLAY"]
        self._x = xdisplay.Display(self.display)

    def _start(self, own_prefix):
        scratch = tempfile.mkdtemp(prefix="quenla-wine-session-")
        self._log = open(os.path.join(scratch, "xvfb.log"), "wb")
        self._xvfb, name = xvfb.start(XVFB_OPTIONS, self._log)
        prefix = own_prefix or os.path.join(os.path.dirname(build_file("quenla.exe")),
                                            "wineprefix-1")
        env = dict(os.environ, DISPLAY=name, WINEPREFIX=prefix, WINEARCH="win32",
                   WINEDEBUG="-all", WINEDLLOVERRIDES=DLL_OVERRIDES, LC_ALL=LOCALE,
                   **own_home(os.path.join(scratch, "home"), prefix))
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=600, **quiet)
        if own_prefix:
            self.env = env
            self.wait_server()
            return env
        # One persistent Wine server, started with no pipe to inherit: a server that a program
        # started would hold that program's output open for as long as it lives. (It exits 2
        # when wineboot's server is still there: that one stays anyway.)
        subprocess.run(["wineserver", "-p"], env=env, check=False, timeout=60, **quiet)
        with open(os.path.join(scratch, "wine-session.env"), "w") as f:
            for name in SESSION_VARIABLES:
                f.write("export %s=%s\n" % (name, shlex.quote(env[name])))
        return env

    def close(self):
        self._x.close()
        if self._xvfb:
            subprocess.run(["wineserver", "-k"], env=self.env, check=False, timeout=60)
            subprocess.run(["wineserver", "-w"], env=self.env, check=False, timeout=60)
            self._xvfb.kill()
            self._xvfb.wait()
            self._log.close()

    def wait_server(self, timeout=RUN_TIMEOUT):
        """Waits until the prefix's Wine server has ended: every Windows process is gone and
        the registry is written to its files."""
        try:
            subprocess.run(["wineserver", "-w"], env=self.env, check=False, timeout=timeout,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            raise AssertionError("the Wine server of %s did not end within %.0f s"
                                 % (self.env["WINEPREFIX"], timeout)) from None

    def run(self, command, cwd=None, timeout=RUN_TIMEOUT):
        """Runs a command to its end; returns its exit code, stdout and stderr. Output goes
        through files, not pipes: a program started from it could hold a pipe open."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run(command, cwd=cwd, env=self.env, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=err, timeout=timeout)
            out.seek(0)
            err.seek(0)
            return (done.returncode, out.read().decode("utf-8", "replace"),
                    err.read().decode("utf-8", "replace"))

    def probe(self, *args, cwd=None, check=True):
        code, out, err = self.run(["wine", build_file("quenla_wine_probe.exe"), *map(str, args)],
                                  cwd=cwd)
        if check and code != 0:
            raise AssertionError("probe %s: exit %d: %s"
                                 % (" ".join(map(str, args)), code, err.strip()))
        return out

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                       timeout=SHORT_TIMEOUT)

    def grab(self, left, top, width, height):
        """What the X server shows of a screen rectangle, as RGB."""
        root = self._x.screen().root
        image = root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        screen = self._x.screen()
        visual = next(v for d in screen.allowed_depths for v in d.visuals
                      if v.visual_id == screen.root_visual)
        formats = {f.depth: f.bits_per_pixel for f in self._x.display.info.pixmap_formats}
        if formats.get(image.depth) != 32 or (visual.red_mask, visual.green_mask,
                                              visual.blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            raise AssertionError("the display is not 24-bit TrueColor in 32-bit pixels")
        pixels = numpy.frombuffer(image.data, dtype=numpy.uint8).reshape(height, width, 4)
        if self._x.display.info.image_byte_order == X.LSBFirst:
            return pixels[:, :, 2::-1].copy()  # B, G, R, unused
        return pixels[:, :, 1:4].copy()  # unused, R, G, B

    def visible_on_x(self, caption):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", caption],
                              env=self.env, capture_output=True,
                              timeout=SHORT_TIMEOUT).returncode == 0


def fields(output):
    """The probe's 'name value...' lines as a dictionary of strings."""
    found = {}
    for line in output.splitlines():
        name, _, value = line.partition(" ")
        found[name] = value
    return found


def numbers(value):
    return [int(v) for v in value.split()]


class WineProgram(Program):
    """quenla.exe in the stage's folder, once its window is shown on the X display with its
    button and idle; or, given a shortcut, what the shell starts from it when asked to open it
    from the stage's folder; or, `started`, the one another program started."""

    def __init__(self, stage, show=None, shortcut=None, started=False):
        super().__init__(stage)
        session = self.session = stage.driver.session
        # The window of a program that an earlier test ended must be gone first.
        if not started:
            session.probe("gone", designed.CAPTION, int(SHORT_TIMEOUT))
        self.windows_pid = None
        if started:
            self.process = None
            self.windows_pid = session.probe("process", designed.CAPTION).strip()
        elif shortcut is not None:
            # start returns once the shell has started the program.
            self.process = None
            code, _, err = session.run(["wine", "start", "/unix", shortcut], cwd=stage.folder)
            if code != 0:
                raise AssertionError("start %s: exit %d: %s" % (shortcut, code, err.strip()))
            self.windows_pid = session.probe("process", designed.CAPTION).strip()
        elif show is None:
            self.process = subprocess.Popen(["wine", build_file("quenla.exe")], cwd=stage.folder,
                                            env=session.env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
        else:
            # Started by a Windows process, which can give it a show command.
            self.process = None
            self.windows_pid = session.probe("launch", show, build_file("quenla.exe"),
                                             cwd=stage.folder).strip()
        try:
            self.read_geometry()
            if show is None:  # shown as it shows itself
                # Wine knows the window before the X server shows it; input goes to what X
                # shows.
                wait_for(lambda: self.session.visible_on_x(designed.CAPTION),
                         "the window on the X display")
                self.wait_painted()
                self.wait_idle()
        except BaseException:
            # Ended at once: the next test's window must not meet this one on the display.
            self.kill()
            raise

    def read_geometry(self):
        """The shown window's client area and button (the probe waits for both)."""
        geometry = fields(self.session.probe("geometry", designed.CAPTION))
        client = numbers(geometry["client"])  # screen left, top; width, height
        self.client, self.size = tuple(client[:2]), tuple(client[2:])
        self.outer = numbers(geometry["outer"])
        self.face = tuple(numbers(geometry["face"]))
        self.button = tuple(numbers(geometry["button"]))  # client left, top, right, bottom

    def wait_painted(self):
        """Waits until the client area outside the button is all the form's colour, the
        system's button face."""
        wait_for(lambda: pictures.differences(
            self.shot(), pictures.filled(self.size, self.face), [self.button]) == 0,
            "the main window to be painted in the button face colour %s" % (self.face,))

    def shot(self):
        return self.session.grab(*self.client, *self.size)

    def wait_idle(self, timeout=RUN_TIMEOUT):
        self.session.probe("idle", designed.CAPTION, int(timeout))

    def state(self):
        return {k: int(v) for k, v in fields(self.session.probe("state", designed.CAPTION)).items()}

    # input
    def click_at(self, x, y, repeat=1):
        # From elsewhere onto the point, so that the window sees the pointer arrive.
        self.session.xdotool("mousemove", x - 10, y - 10)
        self.session.xdotool("mousemove", x, y)
        self.session.xdotool("click", "--repeat", repeat, "--delay", 60, 1)

    def keys(self, *names):
        self.session.xdotool("key", "--delay", 40, *names)

    def close_by_input(self):
        """Alt+F4 through the X server: Wine hands it to the window after every earlier key and
        click (a posted close could overtake input not yet read)."""
        self.keys("alt+F4")

    def request_close(self):
        """The system menu's Close, posted to the window."""
        self.session.probe("close", designed.CAPTION)

    def exit_code(self, timeout=RUN_TIMEOUT):
        if self.process is None:
            code = int(self.session.probe("wait", self.windows_pid, int(timeout)).strip())
            self.windows_pid = None  # gone: nothing left to end
            return code
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not exit within %d s" % timeout) from None
        self.opens.runs()
        return code

    def alive(self):
        return self.process.poll() is None

    # stop boxes
    def wait_for_box(self, timeout=RUN_TIMEOUT):
        found = fields(self.session.probe("box", TITLE, int(timeout)))
        return Box(tuple(numbers(found["rect"])), text=found["text"], fields=found)

    def dismiss_box(self, box, by=None):
        self.session.probe("press-ok", TITLE)
        wait_for(lambda: self.state()["enabled"] == 1, "the window enabled again")
        self.wait_idle()

    def kill(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.windows_pid is not None:
            self.session.probe("close", designed.CAPTION, check=False)
            self.session.probe("wait", self.windows_pid, int(SHORT_TIMEOUT), check=False)
        self.session.probe("gone", designed.CAPTION, int(SHORT_TIMEOUT))


class WineDriver:
    name = "wine"
    idle_keys = ()
    run_keys = ()

    def __init__(self, session=None):
        self.session = session or WineSession()

    def open_stage(self, dpi=96, depth=24, pictures_present=True):
        if (dpi, depth) != (96, 24):
            raise AssertionError("the Wine display is 96 DPI, 24 bits")
        return Stage(self, pictures_present)

    def start(self, stage, **options):
        return WineProgram(stage, **options)

    def render(self, stage, folder, size):
        """The cross build's own off-screen renderer under Wine (references.py keeps what it
        gives: Wine takes a while to start)."""
        renderer = build_file("quenla_render_offscreen.exe")

        def run(path):
            # Written in the pictures' folder, a name the Windows program reads as it is.
            code, out, err = self.session.run(
                ["wine", renderer, "expected.ppm", str(size[0]), str(size[1])], cwd=folder)
            if code not in (0, 3):
                raise AssertionError("the reference render failed: %d %s" % (code, err))
            shutil.move(os.path.join(folder, "expected.ppm"), path)
            return out.strip()

        return references.render(renderer, folder, size, run)

    def stage_closed(self, stage):
        pass

    def close(self):
        self.session.close()
