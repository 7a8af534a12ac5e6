"""Plays one whole run of an installed Quenla through the command a user types, on a virtual
display of its own, and checks the running window's class.

    installed_run.py PICTURES_DIR WM_CLASS CWD COMMAND [PATH_DIR]

COMMAND is started in CWD (with PATH_DIR first on PATH when given). The run is whole when the
program has opened its two pictures 9,502 times in PICTURES_DIR: read through inotify. The
window's WM_CLASS must be ("quenla", WM_CLASS) and it must carry an icon (_NET_WM_ICON).
Standard library only, with Xvfb, xdotool and xprop; every wait is bounded and says what it
waited for.
"""

import ctypes
import os
import struct
import subprocess
import sys
import tempfile

# The end-to-end harness's display start and waits, bounded and with their messages, and the
# designed window.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))
from quenla_e2e import designed, waits, xvfb  # noqa: E402

CAPTION = designed.CAPTION
BUTTON_CENTRE = ((designed.BUTTON[0] + designed.BUTTON[2]) // 2,  # client pixels
                 (designed.BUTTON[1] + designed.BUTTON[3]) // 2)
WHOLE_RUN_OPENS = 5001 + 4501
TIMEOUT = 120.0
IN_OPEN = 0x20
IN_CLOSE_NOWRITE = 0x10  # watched though not counted: identical unread events are merged,
                         # an open followed by a close never is
IN_NONBLOCK = os.O_NONBLOCK


def wait_for(condition, what, timeout=TIMEOUT):
    return waits.wait_for(condition, what, timeout)


class Opens:
    """Counts opens of files in a folder."""

    def __init__(self, folder):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(IN_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, os.fsencode(folder),
                                                      IN_OPEN | IN_CLOSE_NOWRITE) < 0:
            raise OSError(ctypes.get_errno(), "inotify on " + folder)
        self.count = 0

    def total(self):
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return self.count
            at = 0
            while at < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, at)
                if mask & IN_OPEN and length:  # a file in the folder, not the folder itself
                    self.count += 1
                at += 16 + length


def main(pictures, wm_class, cwd, command, path_dir=None):
    with tempfile.TemporaryDirectory(prefix="quenla-installed-") as scratch:
        log = open(os.path.join(scratch, "xvfb.log"), "wb")
        display, name = xvfb.start(["-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                    "-noreset"], log)
        program = None
        try:
            env = dict(os.environ, DISPLAY=name)
            if path_dir:
                env["PATH"] = path_dir + os.pathsep + env.get("PATH", "")
            opens = Opens(pictures)
            program = subprocess.Popen([command], cwd=cwd, env=env)

            def run(*args):
                return subprocess.run(args, env=env, capture_output=True, text=True).stdout

            def main_window():
                found = run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % CAPTION)
                return found.split()[0] if found.split() else None

            window = wait_for(main_window, "the main window to be shown", 30)
            started_in = os.path.realpath("/proc/%d/cwd" % program.pid)
            if started_in != os.path.realpath(pictures):
                raise SystemExit("installed run: the program runs in %s, not in %s"
                                 % (started_in, pictures))
            classes = run("xprop", "-id", window, "WM_CLASS").strip()
            expected = 'WM_CLASS(STRING) = "quenla", "%s"' % wm_class
            if classes != expected:
                raise SystemExit("installed run: %s, expected %s" % (classes, expected))
            icon = run("xprop", "-id", window, "_NET_WM_ICON")
            if not all("Icon (%d x %d)" % (n, n) in icon for n in (16, 32, 48)):
                raise SystemExit("installed run: no 16, 32 and 48-pixel icons in " + icon[:200])
            run("xdotool", "mousemove", "--window", window, *map(str, BUTTON_CENTRE),
                "click", "1")
            wait_for(lambda: opens.total() >= WHOLE_RUN_OPENS,
                     "%d picture opens (a whole run)" % WHOLE_RUN_OPENS)
            if program.poll() is not None:
                raise SystemExit("installed run: the program exited with %d" % program.returncode)
            print("installed run: %s played a whole run in %s, WM_CLASS %s"
                  % (command, pictures, wm_class))
        finally:
            for process in (program, display):
                if process and process.poll() is None:
                    process.terminate()
                    process.wait()
            log.close()


if __name__ == "__main__":
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    main(*sys.argv[1:])
