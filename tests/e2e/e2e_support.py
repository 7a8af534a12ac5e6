"""What the end-to-end tests share: a virtual display, the program in a folder of pictures,
its windows, its input, and a count of the picture files it opens.

Standard library only (run with Debian's /usr/bin/python3); input goes through xdotool, windows
are read with the x11_probe helper built beside the tests.
"""

import ctypes
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

QUENLA = os.environ.get("QUENLA_BIN", "")
PROBE = os.environ.get("QUENLA_X11_PROBE", "")
RENDER = os.environ.get("QUENLA_RENDER_OFFSCREEN", "")

MAIN_CAPTION = "Quenla et une feuille dans le vent"
CLIENT_SIZE = (688, 453)
WINDOW_POSITION = (192, 114)
BUTTON_AREA = (24, 24, 113, 65)  # left, top, right, bottom: client pixels
FORM_COLOUR = (240, 240, 240)
TURQUOISE = (23, 230, 230)
RISING_FILE = "quenla1f.bmp"
FALLING_FILE = "quenla2f.bmp"
RUN = [(RISING_FILE, 5001), (FALLING_FILE, 4501)]  # the files a whole run opens, in order

# Generous: a run is a few seconds here, CI machines may be several times slower.
RUN_TIMEOUT = 120.0
SHORT_TIMEOUT = 30.0
POLL_INTERVAL = 0.05


def wait_for(condition, timeout, what):
    """Polls `condition` until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(POLL_INTERVAL)


# --- pictures -----------------------------------------------------------------------------------

def bmp24(width, height, pixel):
    """A 24-bit bottom-up BMP; pixel(x, y) gives (r, g, b) with y counted from the top."""
    row_size = (width * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data


def write_test_pictures(folder):
    """Two small pictures whose every stretched frame shows: quarters of strong colours inside a
    one-pixel frame with a colour of its own on each side, different in each picture, so that a
    wrong row or column, or a frame drawn in the wrong place, changes the trail."""
    def framed(width, height, sides, quarters):
        def pixel(x, y):
            if x == 0:
                return sides[0]
            if y == 0:
                return sides[1]
            if x == width - 1:
                return sides[2]
            if y == height - 1:
                return sides[3]
            return quarters[(x >= width // 2) + 2 * (y >= height // 2)]
        return bmp24(width, height, pixel)

    pictures = {
        RISING_FILE: framed(25, 15, [(255, 0, 0), (0, 160, 0), (0, 0, 255), (0, 0, 0)],
                            [(200, 30, 30), (30, 160, 40), (250, 220, 0), (20, 40, 200)]),
        FALLING_FILE: framed(21, 12, [(255, 255, 0), (255, 0, 255), (128, 128, 255),
                                      (255, 255, 255)],
                             [(120, 60, 0), (240, 140, 20), (90, 0, 90), (0, 120, 120)]),
    }
    for name, data in pictures.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


# --- images -------------------------------------------------------------------------------------

class Ppm:
    @classmethod
    def filled(cls, width, height, colour):
        image = cls.__new__(cls)
        image.width, image.height = width, height
        image.pixels = bytes(colour) * (width * height)
        return image

    @classmethod
    def kept(cls, shown, keep, width, height):
        """What a window of width x height shows when only the `keep` rectangle (left, top,
        right, bottom) of `shown` survived and everything else was repainted."""
        image = cls.filled(width, height, FORM_COLOUR)
        pixels = bytearray(image.pixels)
        left, top, right, bottom = keep
        for y in range(top, bottom):
            pixels[(y * width + left) * 3 : (y * width + right) * 3] = shown.row(y, left, right)
        image.pixels = bytes(pixels)
        return image

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields = data.split(maxsplit=4)
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not a binary PPM: " + path)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = fields[4][: self.width * self.height * 3]

    def at(self, x, y):
        k = (y * self.width + x) * 3
        return tuple(self.pixels[k : k + 3])

    def row(self, y, left, right):
        return self.pixels[(y * self.width + left) * 3 : (y * self.width + right) * 3]

    def save_png(self, path):
        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        stride = self.width * 3
        raw = b"".join(b"\0" + self.pixels[y * stride : (y + 1) * stride]
                       for y in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                    chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def differences(actual, expected, masks=(BUTTON_AREA,)):
    """The number of pixels that differ, outside the masked rectangles."""
    if (actual.width, actual.height) != (expected.width, expected.height):
        return actual.width * actual.height or 1
    count = 0
    for y in range(actual.height):
        cuts = sorted((l, r) for (l, t, r, b) in masks if t <= y < b)
        x = 0
        spans = []
        for left, right in cuts:
            spans.append((x, max(x, left)))
            x = max(x, right)
        spans.append((x, actual.width))
        for left, right in spans:
            if left >= right:
                continue
            a, e = actual.row(y, left, right), expected.row(y, left, right)
            if a != e:
                count += sum(1 for k in range(0, len(a), 3) if a[k : k + 3] != e[k : k + 3])
    return count


# --- opened files -------------------------------------------------------------------------------

IN_OPEN = 0x20
IN_CLOSE_NOWRITE = 0x10
IN_NONBLOCK = os.O_NONBLOCK
IN_CLOEXEC = os.O_CLOEXEC


class FileOpens:
    """Counts the program's opens of files in its folder, as runs of the same name: a whole run
    of the animation is RUN, and each further run repeats it. Closes are watched too, though not
    counted: the kernel merges an event with an identical one still unread, and an open followed
    by a close never is."""

    def __init__(self, folder):
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._fd = self._libc.inotify_init1(IN_NONBLOCK | IN_CLOEXEC)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if self._libc.inotify_add_watch(self._fd, os.fsencode(folder), IN_OPEN | IN_CLOSE_NOWRITE) < 0:
            raise OSError(ctypes.get_errno(), "inotify_add_watch")
        self.sequence = []  # [name, count] in order

    def close(self):
        os.close(self._fd)

    def poll(self):
        while True:
            try:
                data = os.read(self._fd, 65536)
            except BlockingIOError:
                return self.sequence
            at = 0
            while at < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16 : at + 16 + length].rstrip(b"\0").decode()
                at += 16 + length
                if not mask & IN_OPEN or not name:  # a close, or the folder itself
                    continue
                if self.sequence and self.sequence[-1][0] == name:
                    self.sequence[-1][1] += 1
                else:
                    self.sequence.append([name, 1])

    def total(self):
        return sum(count for _, count in self.poll())

    def runs(self):
        """The sequence as tuples, for comparing with RUN * n."""
        return [tuple(item) for item in self.poll()]


# --- the display and the program ----------------------------------------------------------------

class Session:
    """A virtual display of its own, and the program started on it in a folder of pictures."""

    def __init__(self, dpi=96, depth=24, pictures=True, folder=None):
        """The program's folder is `folder` when given, else a new one holding the test
        pictures (none when `pictures` is false)."""
        self.scratch = tempfile.mkdtemp(prefix="quenla-e2e-")
        self.depth = depth
        os.mkdir(os.path.join(self.scratch, "reference"))
        write_test_pictures(os.path.join(self.scratch, "reference"))
        # The program's folder holds the pictures and nothing the tests write meanwhile.
        self.folder = folder or os.path.join(self.scratch, "pictures")
        if not folder:
            os.mkdir(self.folder)
            if pictures:
                write_test_pictures(self.folder)
        self.opens = FileOpens(self.folder)
        self._log = open(os.path.join(self.scratch, "xvfb.log"), "wb")
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x%d" % depth,
             "-dpi", str(dpi), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=self._log, stderr=self._log)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number)
        self.program = None

    def start(self):
        self._program_log = open(os.path.join(self.scratch, "program.log"), "wb")
        self.program = subprocess.Popen([QUENLA], cwd=self.folder, env=self.env,
                                        stdout=self._program_log, stderr=subprocess.STDOUT)
        self.main = wait_for(lambda: self.top_window(MAIN_CAPTION), SHORT_TIMEOUT,
                             "the main window")
        wait_for(self.shows_only_form_colour, SHORT_TIMEOUT, "the main window to be painted")
        return self

    def close(self):
        for process in (self.program, self.xvfb):
            if process and process.poll() is None:
                process.kill()
                process.wait()
        self.opens.close()
        self._log.close()
        if self.program:
            self._program_log.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # windows
    def windows(self):
        out = subprocess.run([PROBE, "list"], env=self.env, capture_output=True, text=True,
                             check=True).stdout
        result = []
        for line in out.splitlines():
            kind, wid, x, y, w, h, *name = line.split(" ")
            result.append({"kind": kind, "id": wid, "x": int(x), "y": int(y), "w": int(w),
                           "h": int(h), "name": " ".join(name)})
        return result

    def top_window(self, name):
        for w in self.windows():
            if w["kind"] == "top" and w["name"] == name:
                return w
        return None

    def children(self, top):
        """The windows inside the top-level window `top`, as listed right after it."""
        result, inside = [], False
        for w in self.windows():
            if w["kind"] == "top":
                inside = w["id"] == top["id"]
            elif inside:
                result.append(w)
        return result

    def shot(self, window=None):
        path = os.path.join(self.scratch, "shot.ppm")
        subprocess.run([PROBE, "shot", (window or self.main)["id"], path], env=self.env,
                       check=True)
        return Ppm(path)

    def button(self):
        """The button's window: inside the client area's, the second window listed."""
        return self.children(self.top_window(MAIN_CAPTION))[1]

    def button_bounds(self):
        """The button's left, top, width and height in client pixels."""
        b, main = self.button(), self.top_window(MAIN_CAPTION)
        return (b["x"] - main["x"], b["y"] - main["y"], b["w"], b["h"])

    def child_areas(self):
        """The button's area, in client pixels."""
        left, top, width, height = self.button_bounds()
        return [(left, top, left + width, top + height)]

    def shows_only_form_colour(self):
        """Whether the client area, outside the button, is all the form colour (on a display
        of 16 bits or fewer: all one colour near it)."""
        image = self.shot()
        colour = FORM_COLOUR
        if self.depth < 24:
            colour = image.at(image.width - 1, image.height - 1)
            if max(abs(a - b) for a, b in zip(colour, FORM_COLOUR)) > 32:
                return False
        return differences(image, Ppm.filled(image.width, image.height, colour),
                           self.child_areas()) == 0

    def expected_after_run(self, size=CLIENT_SIZE):
        """What the off-screen window shows after one whole run on the test pictures (played in
        a folder of its own, so that the program's folder sees no other reader)."""
        reference = os.path.join(self.scratch, "reference")
        path = os.path.join(self.scratch, "expected.ppm")
        subprocess.run([RENDER, path, str(size[0]), str(size[1])], cwd=reference, check=True,
                       capture_output=True)
        return Ppm(path)

    # input
    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True)

    def click_at(self, x, y, repeat=1):
        # One xdotool, so the move reaches the server before the click. (Its --sync would wait
        # for a move that never comes when the pointer is already there.)
        self.xdotool("mousemove", str(x), str(y), "click", "--repeat", str(repeat), "--delay",
                     "40", "1")

    def click_button(self, repeat=1):
        left, top, right, bottom = BUTTON_AREA
        self.click_at(self.main["x"] + (left + right) // 2, self.main["y"] + (top + bottom) // 2,
                      repeat)

    def keys(self, *names):
        # Keys go to the window under the pointer when no window manager sets the focus.
        self.xdotool("mousemove", str(self.main["x"] + 400), str(self.main["y"] + 300),
                     "windowfocus", "--sync", self.main["id"], "key", "--delay", "40", *names)

    def resize(self, width, height):
        self.xdotool("windowsize", "--sync", self.main["id"], str(width), str(height))
        self.main = wait_for(lambda: self.top_window(MAIN_CAPTION), SHORT_TIMEOUT, "the window")

    def client_size(self):
        """The client area's window: the first one inside the main window."""
        client = self.children(self.top_window(MAIN_CAPTION))[0]
        return (client["w"], client["h"])

    def request_close(self, window=None):
        subprocess.run([PROBE, "close", (window or self.main)["id"]], env=self.env, check=True)

    # runs
    def wait_for_opens(self, count, timeout=RUN_TIMEOUT):
        wait_for(lambda: self.opens.total() >= count, timeout, "%d picture loads" % count)

    def wait_for_picture(self, expected, timeout=SHORT_TIMEOUT, masks=(BUTTON_AREA,)):
        """Waits until the window shows `expected` (the last frame reaches the screen a moment
        after its file was opened); fails with the number of differing pixels."""
        last = [None]

        def matches():
            last[0] = differences(self.shot(), expected, masks)
            return last[0] == 0

        try:
            wait_for(matches, timeout, "the window to show the expected picture")
        except AssertionError:
            raise AssertionError("%d pixels differ from the expected picture" % last[0])

    def exit_code(self, timeout=RUN_TIMEOUT):
        # The opens are read meanwhile: the kernel's queue holds fewer events than a run makes.
        wait_for(lambda: self.opens.poll() is not None and self.program.poll() is not None,
                 timeout, "the program to exit")
        self.opens.poll()
        return self.program.returncode


def require_tools():
    for tool in (QUENLA, PROBE, RENDER):
        if not tool or not os.path.exists(tool):
            raise AssertionError("not built: " + (tool or "a tool the tests need"))
