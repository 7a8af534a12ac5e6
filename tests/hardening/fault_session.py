"""What the fault and resource tests add to the end-to-end harness (tests/e2e/e2e_support.py):
the program started as an unprivileged user, its error box, what the kernel says about its
process, the X resources it holds, and references drawn off-screen for runs that stop or change.
"""

import os
import subprocess
import time

import e2e_support as e2e


def application_title(executable):
    """The error box's caption: the executable's name without its folder, cut at its first
    ".", every character after the first in lower case."""
    name = os.path.basename(executable).split(".")[0]
    return name[:1] + name[1:].lower()


BOX_CAPTION = application_title(e2e.QUENLA)
RUN_LOADS = sum(count for _, count in e2e.RUN)
RENDER_SWITCH = os.environ.get("QUENLA_RENDER_SWITCH", "")
XRES_PROBE = os.environ.get("QUENLA_XRES_PROBE", "")
SETTLE_INTERVAL = 0.3
UNPRIVILEGED = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def can_drop_privileges():
    """Whether the program can be started as a user that file permissions apply to: root reads
    any file whatever its mode, so as root the program runs as nobody."""
    if os.geteuid() != 0:
        return True
    return subprocess.run(UNPRIVILEGED + ["true"], capture_output=True).returncode == 0


class FaultSession(e2e.Session):
    """A session whose program may run as nobody, with helpers for boxes and the process."""

    def start(self, unprivileged=False):
        command = [e2e.QUENLA]
        if unprivileged and os.geteuid() == 0:
            command = UNPRIVILEGED + command
            for folder in (self.scratch, self.folder):
                os.chmod(folder, 0o755)
        self._program_log = open(os.path.join(self.scratch, "program.log"), "wb")
        self.program = subprocess.Popen(command, cwd=self.folder, env=self.env,
                                        stdout=self._program_log, stderr=subprocess.STDOUT)
        self.main = e2e.wait_for(lambda: self.top_window(e2e.MAIN_CAPTION), e2e.SHORT_TIMEOUT,
                                 "the main window")
        e2e.wait_for(self.shows_only_form_colour, e2e.SHORT_TIMEOUT,
                     "the main window to be painted")
        return self

    def close(self):
        super().close()
        if getattr(self, "_program_log", None):
            self._program_log.close()

    def path(self, name):
        return os.path.join(self.folder, name)

    def program_output(self):
        self._program_log.flush()
        with open(os.path.join(self.scratch, "program.log"), "rb") as f:
            return f.read().decode(errors="replace")

    # the error box
    def box(self):
        return self.top_window(BOX_CAPTION)

    def wait_for_box(self, timeout=e2e.RUN_TIMEOUT):
        return e2e.wait_for(self.box, timeout, "the error box")

    def box_area(self, box):
        """The box's rectangle in the main window's client pixels, for masking."""
        left, top = box["x"] - self.main["x"], box["y"] - self.main["y"]
        return (left, top, left + box["w"], top + box["h"])

    def dismiss_box(self, box):
        self.xdotool("mousemove", "--sync", str(box["x"] + box["w"] // 2),
                     str(box["y"] + box["h"] // 2))
        self.xdotool("windowfocus", "--sync", box["id"])
        self.xdotool("key", "Return")
        e2e.wait_for(lambda: not self.box(), e2e.SHORT_TIMEOUT, "the box to go away")

    def box_shot(self, box):
        return self.shot(box)

    # the picture on the window
    def settled_shot(self, timeout=e2e.SHORT_TIMEOUT):
        """The main window once two shots a moment apart agree: the last frame has arrived."""
        last = [self.shot()]

        def settled():
            time.sleep(SETTLE_INTERVAL)
            image = self.shot()
            same = image.pixels == last[0].pixels
            last[0] = image
            return same

        e2e.wait_for(settled, timeout, "the window to stop changing")
        return last[0]

    def render(self, folder, name="expected.ppm"):
        """What the off-screen window shows after a run on the pictures in `folder`, and the text
        of the box that stopped it (empty when none did)."""
        path = os.path.join(self.scratch, name)
        done = subprocess.run([e2e.RENDER, path], cwd=folder, capture_output=True, text=True)
        if done.returncode not in (0, 3):
            raise AssertionError("render failed: " + done.stderr)
        return e2e.Ppm(path), done.stdout.strip()

    # the process
    def status(self, field):
        """A field of /proc/PID/status in bytes (VmRSS, VmHWM...)."""
        with open("/proc/%d/status" % self.program.pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    value, unit = line.split()[1:3]
                    assert unit == "kB"
                    return int(value) * 1024
        raise AssertionError("no %s in /proc/%d/status" % (field, self.program.pid))

    def open_files(self):
        """What each open file descriptor of the program points at."""
        folder = "/proc/%d/fd" % self.program.pid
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
                if int(fields["cpid"]) == self.program.pid:
                    segments.append(fields["shmid"])
        return segments

    def x_resources(self):
        """The X resources the program's client holds, by type, and its pixmap bytes."""
        out = subprocess.run([XRES_PROBE, self.main["id"]], env=self.env, capture_output=True,
                             text=True, check=True).stdout
        return dict((name, int(count)) for name, count in
                    (line.rsplit(None, 1) for line in out.splitlines()))

    def play_whole_run(self, expected, runs_before=0):
        self.click_button()
        self.wait_for_opens((runs_before + 1) * RUN_LOADS)
        self.wait_for_picture(expected)


def require_tools(*extra):
    e2e.require_tools()
    for tool in extra:
        if not tool or not os.path.exists(tool):
            raise AssertionError("not built: " + (tool or "a tool the tests need"))
