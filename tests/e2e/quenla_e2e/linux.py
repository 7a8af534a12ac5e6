"""The `linux` driver: the FLTK program on a virtual X display of each test's own (Xvfb), driven
by xdotool and looked at with the x11_probe helper built beside the tests.

Environment: QUENLA_BIN (the program), QUENLA_X11_PROBE, QUENLA_RENDER_OFFSCREEN (the native
off-screen renderer), and for the fault tests QUENLA_RENDER_SWITCH and QUENLA_XRES_PROBE."""

import os
import subprocess

from . import designed, pictures, process, references, xvfb
from .base import Box, Program, Stage, application_title
from .waits import RUN_TIMEOUT, SHORT_TIMEOUT, wait_for

# The program waits for input in select(2) or pselect6(2), and for the X server's replies during
# a frame in poll(2): a thread in the first is idle.
SELECT_CALLS = {"23", "270"}
# The shared images a run's frames go through in turn (the X surface's own count).
SHARED_IMAGES = 4
UNPRIVILEGED = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def tool(variable):
    path = os.environ.get(variable, "")
    if not path or not os.path.exists(path):
        raise AssertionError("not built: %s (%s)" % (variable, path or "unset"))
    return path


def can_drop_privileges():
    """Whether the program can be started as a user that file permissions apply to: root reads
    any file whatever its mode, so as root the program runs as nobody."""
    if os.geteuid() != 0:
        return True
    return subprocess.run(UNPRIVILEGED + ["true"], capture_output=True,
                          timeout=SHORT_TIMEOUT).returncode == 0


class LinuxStage(Stage):
    """A stage with an X display of its own, of the given density, depth and size."""

    def __init__(self, driver, dpi=96, depth=24, size=(1280, 1024), pictures_present=True,
                 tcp=False):
        """With `tcp`, the program reaches the display over TCP, which passes no files."""
        super().__init__(driver, pictures_present)
        self.depth = depth
        self._xvfb_log = open(os.path.join(self.scratch, "xvfb.log"), "wb")
        screen = "%dx%dx%d" % (*size, depth)
        self.xvfb, name = xvfb.start(["-screen", "0", screen, "-dpi", str(dpi),
                                      "-listen" if tcp else "-nolisten", "tcp", "-noreset"],
                                     self._xvfb_log)
        self.env = dict(os.environ, DISPLAY=("localhost" + name) if tcp else name)

    def run(self, *command, **options):
        """Runs a helper (xdotool, a probe) to its end; bounded, since xdotool's --sync waits
        for a state that may never come."""
        return subprocess.run(list(command), env=self.env, check=True, timeout=SHORT_TIMEOUT,
                              **options)

    def probe(self, *args):
        return self.run(*self.driver.command(tool("QUENLA_X11_PROBE")), *map(str, args),
                        capture_output=True, text=True).stdout

    def windows(self):
        """The viewable windows as dictionaries (kind, id, x, y, w, h, name)."""
        found = []
        for line in self.probe("list").splitlines():
            kind, wid, x, y, w, h, *name = line.split(" ")
            found.append({"kind": kind, "id": wid, "x": int(x), "y": int(y), "w": int(w),
                          "h": int(h), "name": " ".join(name)})
        return found

    def top_window(self, name):
        return next((w for w in self.windows() if w["kind"] == "top" and w["name"] == name),
                    None)

    def kill_display(self):
        self.xvfb.kill()
        self.xvfb.wait()

    def close_display(self):
        if self.xvfb.poll() is None:
            self.xvfb.kill()
            self.xvfb.wait()
        self._xvfb_log.close()


class LinuxProgram(Program):
    """The program started in the stage's folder; `executable` (str or bytes) when it runs
    under another name, `environment` for variables beyond the display's."""

    # How long its window may take to show: longer for a subclass that starts it slowly.
    start_timeout = SHORT_TIMEOUT

    def __init__(self, stage, unprivileged=False, executable=None, environment=None):
        super().__init__(stage)
        self.executable = executable or tool("QUENLA_BIN")
        self.box_caption = application_title(os.fsdecode(self.executable))
        command = stage.driver.command(self.executable)
        if unprivileged and os.geteuid() == 0:
            command = UNPRIVILEGED + command
            for folder in (stage.scratch, stage.folder):
                os.chmod(folder, 0o755)
        self.env = dict(stage.env, **(environment or {}))
        self._log_path = os.path.join(stage.scratch, "program.log")
        self._log = open(self._log_path, "wb")
        self.launch(command)
        try:
            self.refresh()
            # Painted: everything outside the button in the form colour, and the program idle.
            wait_for(self.shows_only_form_colour, "the main window to be painted")
            self.wait_idle()
        except BaseException:
            self.kill()  # a program whose start failed must not outlive the test
            raise

    def launch(self, command):
        """Starts the program's process; `pid` is the program's own, which the idle wait and
        the /proc readings look at."""
        self.process = subprocess.Popen(command, cwd=self.stage.folder, env=self.env,
                                        stdout=self._log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def refresh(self):
        """Reads the main window, its client area and button, once all three are viewable."""
        def read():
            self.fail_if_exited("its window was shown")
            done = subprocess.run([*self.stage.driver.command(tool("QUENLA_X11_PROBE")), "main",
                                   designed.CAPTION],
                                  env=self.stage.env, capture_output=True, text=True,
                                  timeout=SHORT_TIMEOUT)
            self._last_answer = done.stderr.strip()
            if done.returncode != 0:
                return None
            found = {}
            for line in done.stdout.splitlines():
                kind, wid, x, y, w, h, *_ = line.split(" ")
                found[kind] = {"id": wid, "x": int(x), "y": int(y), "w": int(w), "h": int(h)}
            return found

        self._last_answer = ""
        found = wait_for(read, "the main window with its client area and button",
                         self.start_timeout,
                         lambda: self._last_answer)
        self.main, self.client_window, button = found["main"], found["client"], found["button"]
        self.client = (self.main["x"], self.main["y"])
        self.size = (self.main["w"], self.main["h"])
        left, top = button["x"] - self.main["x"], button["y"] - self.main["y"]
        self.button = (left, top, left + button["w"], top + button["h"])

    def fail_if_exited(self, before):
        if self.process.poll() is not None:
            raise AssertionError("the program exited with %d before %s: %s"
                                 % (self.process.returncode, before, self.output()))

    def output(self):
        self._log.flush()
        with open(self._log_path, "rb") as f:
            return f.read().decode(errors="replace")

    # looking
    def shot(self, window=None):
        path = os.path.join(self.stage.scratch, "shot.ppm")
        self.stage.probe("shot", (window or self.main)["id"], path)
        return pictures.read_image(path)

    def shows_only_form_colour(self):
        """Whether the client area, outside the button, is all the form colour (on a display
        of 16 bits or fewer: all one colour near it)."""
        image = self.shot()
        colour = pictures.FORM_COLOUR
        if self.stage.depth < 24:
            colour = tuple(int(c) for c in image[-1, -1])
            if max(abs(a - b) for a, b in zip(colour, pictures.FORM_COLOUR)) > 32:
                return False
        return pictures.differences(image, pictures.filled((image.shape[1], image.shape[0]),
                                                           colour), [self.button]) == 0

    def wait_idle(self, timeout=RUN_TIMEOUT):
        """Waits until the program's thread waits for input: a run or a repaint is over."""
        def idle():
            self.fail_if_exited("it was idle")
            try:
                with open("/proc/%d/syscall" % self.pid) as f:
                    return f.read().split(" ")[0] in SELECT_CALLS
            except ProcessLookupError:
                return False

        wait_for(idle, "the program to wait for input", timeout)

    # input
    def xdotool(self, *args):
        self.stage.run("xdotool", *map(str, args))

    def click_at(self, x, y, repeat=1):
        # One xdotool, so the move reaches the server before the click. (Its --sync would wait
        # for a move that never comes when the pointer is already there.)
        self.xdotool("mousemove", x, y, "click", "--repeat", repeat, "--delay", 40, 1)

    def keys(self, *names):
        # Keys go to the window under the pointer when no window manager sets the focus.
        self.xdotool("mousemove", self.main["x"] + 400, self.main["y"] + 300, "windowfocus",
                     "--sync", self.main["id"], "key", "--delay", 40, *names)

    # Held keys: sent one event at a time on one connection (quenla_e2e.keys), in order, each
    # operation taken by the server before it returns.
    def _keyboard(self):
        if getattr(self, "keyboard", None) is None:
            from .keys import Keyboard
            self.keyboard = Keyboard(self.stage.env["DISPLAY"], self.main["id"])
        return self.keyboard

    def _typed(self, action):
        keyboard = self._keyboard()
        action(keyboard)
        keyboard.sync()

    def focus_window(self):
        self._typed(lambda k: k.focus())

    def focus_nowhere(self):
        self._typed(lambda k: k.focus_nowhere())

    def key_down(self, name):
        self._typed(lambda k: k.down(name))

    def key_up(self, name):
        self._typed(lambda k: k.up(name))

    def held_keys(self, name, presses):
        """`name` pressed, pressed again `presses - 1` times while down, then let go."""
        self._typed(lambda k: k.held(name, presses))

    def resize(self, width, height):
        self.xdotool("windowsize", "--sync", self.main["id"], width, height)
        self.refresh()

    def client_size(self):
        """The client area's window: what the scroll bars leave of the main window."""
        self.refresh()
        return (self.client_window["w"], self.client_window["h"])

    def request_close(self):
        """The window manager's close request. It travels through the X server after every
        earlier input, so it is handled after that input too."""
        self.stage.probe("close", self.main["id"])

    close_by_input = request_close

    def exit_code(self, timeout=RUN_TIMEOUT):
        # The opens are read meanwhile: the kernel's queue holds fewer events than a run makes.
        wait_for(lambda: self.process.poll() is not None, "the program to exit", timeout)
        self.opens.runs()
        return self.process.returncode

    def alive(self):
        return self.process.poll() is None

    # stop boxes
    def box(self):
        window = self.stage.top_window(self.box_caption)
        if not window:
            return None
        return Box((window["x"], window["y"], window["x"] + window["w"],
                    window["y"] + window["h"]), window=window)

    def wait_for_box(self, timeout=RUN_TIMEOUT):
        box = wait_for(self.box, "the stop box", timeout)
        self.wait_idle()  # and painted
        return box

    def box_shot(self, box):
        return self.shot(box.window)

    def dismiss_box(self, box, by="key"):
        """Presses the box's OK button: with Return, or with a click on it ("mouse")."""
        if by == "mouse":
            margin, ok_height = 12, 23
            self.click_at(box.window["x"] + box.window["w"] // 2,
                          box.rect[3] - margin - ok_height // 2)
        else:
            self.xdotool("mousemove", "--sync", box.window["x"] + box.window["w"] // 2,
                         box.window["y"] + box.window["h"] // 2)
            self.xdotool("windowfocus", "--sync", box.window["id"])
            self.xdotool("key", "Return")
        wait_for(lambda: not self.box(), "the stop box to go away")
        self.wait_idle()

    # the process
    def status(self, field):
        """A field of /proc/PID/status in bytes (VmRSS, VmHWM...)."""
        return process.status(self.pid, field)

    def bytes_read(self):
        """What the program has read so far (rchar of /proc/PID/io), in bytes."""
        return process.bytes_read(self.pid)

    def usage(self):
        """A process.Usage of the program from now: time, peak memory's growth, bytes read."""
        return process.Usage(self.pid)

    def open_files(self):
        """What each open file descriptor of the program points at."""
        folder = "/proc/%d/fd" % self.pid
        targets = []
        for fd in os.listdir(folder):
            try:
                targets.append(os.readlink(os.path.join(folder, fd)))
            except FileNotFoundError:
                pass  # closed while listed
        return sorted(targets)

    def shared_segments(self):
        """The System V shared-memory segments the program created and that still exist."""
        segments = []
        with open("/proc/sysvipc/shm") as f:
            header = f.readline().split()
            for line in f:
                fields = dict(zip(header, line.split()))
                if int(fields["cpid"]) == self.pid:
                    segments.append(fields["shmid"])
        return segments

    def x_resources(self):
        """The X resources the program's client holds, by type, and its pixmap bytes."""
        out = self.stage.run(*self.stage.driver.command(tool("QUENLA_XRES_PROBE")),
                             self.main["id"], capture_output=True, text=True).stdout
        return dict((name, int(count)) for name, count in
                    (line.rsplit(None, 1) for line in out.splitlines()))

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._log.close()
        if getattr(self, "keyboard", None) is not None:
            self.keyboard.close()
            self.keyboard = None


class LinuxDriver:
    name = "linux"
    # Keys that must do nothing, beyond those every driver checks.
    idle_keys = ("alt+Return",)
    run_keys = ("KP_Enter",)

    def open_stage(self, **options):
        return LinuxStage(self, **options)

    def command(self, program):
        """How a program of the tested build is started: the program itself."""
        return [program]

    def start(self, stage, program_class=None, **options):
        """`program_class`: a LinuxProgram subclass that starts or finds the program its own way
        (under a window manager, under a debugger)."""
        return (program_class or LinuxProgram)(stage, **options)

    def render(self, stage, folder, size):
        renderer = tool("QUENLA_RENDER_OFFSCREEN")
        return references.render_started(renderer, self.command(renderer), folder, size)

    def stage_closed(self, stage):
        stage.close_display()

    def close(self):
        pass
