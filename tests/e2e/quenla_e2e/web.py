"""The `web` driver: the page of the web tree in a browser engine (quenla_e2e.browsers:
Chromium, Firefox or WebKitGTK, chosen by QUENLA_WEB_ENGINE), driven with real input events of
the engine's own protocol (the DevTools protocol in Chromium, WebDriver's actions in the others),
never through element.click().

Each stage serves its pictures' folder on 127.0.0.1 (Python's http.server, on a free port, in a
thread of its own) with a copy of the page's files beside the test pictures, and opens a browser
of its own on it: a test may remove a picture before the page loads, and the page finds it
missing, as the desktop program does. The page fetches its pictures at load into its in-memory
file system; what a scenario puts in the folder afterwards (a picture moved back, another one
written in) the driver hands the page before the next input, through the hook its file control
calls (window.quenlaPage.setPicture). A picture removed from the folder after the load stays in
the page's memory: the scenarios that delete a file during a run say why they do not apply.

The program's state is the page's: `data-state` and `data-runs` on the document element, and
the page's hooks object window.quenlaPage, whose `openRuns` are the opens the scenarios count
(successful reads, in order, as the desktop drivers count them); the driver adds no hooks of its
own to the page. A shot is the canvas's own pixels (getImageData); `screen_shot` is what the
browser painted of it. A page has no window to close and no exit code: `close_by_input` waits
until every input before it is handled and the page takes no more, and `exit_code` is the
program's, still running in the page (0), or the code the runtime ended with.

Environment: QUENLA_WEB_BUILD (the page's folder in the web tree, build-web/site/), QUENLA_WEB_ENGINE, QUENLA_RENDER_OFFSCREEN
(the off-screen renderer the references come from) and QUENLA_EMULATOR when it needs one (node,
for the web tree's own renderer); quenla_e2e.browsers names each engine's programs."""

import base64
import contextlib
import functools
import http.server
import io
import os
import shlex
import shutil
import threading

import numpy
from PIL import Image

from . import browsers, pictures, references
from .base import Box, Program, Stage
from .waits import RUN_TIMEOUT, SHORT_TIMEOUT, wait_for

# Room for the window, its caption and the controls below it at zoom 1.
WINDOW_SIZE = (1100, 900)
PAGE = "index.html"
# Loads into a run after which a page's test acts on it mid-run: well inside sweep 1.
MID_RUN_LOADS = 100
BOX_CAPTION = "quenla"  # the stop box's caption: the Linux program's name
# The page's files besides the pictures, which the stage's folder has of its own.
BUNDLED_PICTURES = pictures.PICTURES
# What the runtime's abort sets, in the page's global scope (the module's script is a classic
# one): an aborted program has ended, whatever the page shows.
ENDED_SCRIPT = """
return typeof ABORT !== "undefined" && ABORT ?
    (typeof EXITSTATUS === "number" && EXITSTATUS ? EXITSTATUS : 1) : null;
"""

# What the page's state reads as: one script, so that the state and the counts come together.
STATE_SCRIPT = """
const page = window.quenlaPage || {};
return {state: document.documentElement.dataset.state || "",
        runs: Number(document.documentElement.dataset.runs || 0),
        queued: page.queued === undefined ? null : Number(page.queued),
        opens: page.opens || {}, openRuns: page.openRuns || null};
"""
# The canvas's pixels as base64 RGBA, in chunks: one string crosses the driver fastest.
CANVAS_SCRIPT = """
const canvas = document.getElementById("client");
const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
let text = "";
for (let at = 0; at < data.length; at += 0x8000)
  text += String.fromCharCode.apply(null, data.subarray(at, at + 0x8000));
return [canvas.width, canvas.height, btoa(text)];
"""
# A rectangle of an element in CSS pixels of the viewport: left, top, right, bottom.
RECT_SCRIPT = """
const element = document.querySelector(arguments[0]);
if (!element) return null;
const r = element.getBoundingClientRect();
return [r.left, r.top, r.right, r.bottom];
"""
# The canvas's content box: the client area, without any border the page gives it.
CLIENT_SCRIPT = """
const canvas = document.getElementById("client");
const r = canvas.getBoundingClientRect();
const scale = r.width / canvas.offsetWidth;  // below 1 where the page scales the window down
return [r.left + canvas.clientLeft * scale, r.top + canvas.clientTop * scale,
        canvas.clientWidth * scale, canvas.clientHeight * scale, canvas.width, canvas.height];
"""
BOX_SCRIPT = """
const box = document.getElementById("stop-box");
if (!box || !box.open) return null;
const r = box.getBoundingClientRect();
const icon = box.querySelector("img, svg, canvas, [role=img]");
return {rect: [r.left, r.top, r.right, r.bottom],
        caption: (document.getElementById("stop-caption") || {}).textContent || "",
        message: (document.getElementById("stop-message") || {}).textContent || "",
        focus: document.activeElement ? document.activeElement.id : "",
        modal: box.matches(":modal"), icon: icon !== null};
"""
# The size of a file of the page's in-memory file system, -1 when there is none: a stat opens
# nothing.
FILE_SIZE_SCRIPT = """
try { return window.Module.FS.stat(arguments[0]).size; } catch (missing) { return -1; }
"""
# Files dropped on the element at a viewport point, as a user's drag from the desktop ends:
# dragenter, dragover and drop, each carrying a DataTransfer of the files. Scripted alike in every
# engine (only Chromium's protocol can drag files of the disk).
DROP_SCRIPT = """
const [x, y, files] = arguments;
const target = document.elementFromPoint(x, y);
if (!target) return "nothing at (" + x + ", " + y + ")";
const transfer = new DataTransfer();
for (const [name, data] of files)
  transfer.items.add(new File([Uint8Array.from(atob(data), c => c.charCodeAt(0))], name));
for (const kind of ["dragenter", "dragover", "drop"])
  target.dispatchEvent(new DragEvent(kind, {bubbles: true, cancelable: true, clientX: x,
                                            clientY: y, dataTransfer: transfer}));
return "";
"""
SET_PICTURE_SCRIPT = """
const bytes = Uint8Array.from(atob(arguments[1]), c => c.charCodeAt(0));
window.quenlaPage.setPicture(arguments[0], bytes);
"""

def site_folder():
    """The folder the web tree builds the page into: what a host serves."""
    return os.path.abspath(os.environ.get("QUENLA_WEB_BUILD", os.path.join("build-web", "site")))


def build_file(name):
    path = os.path.join(site_folder(), name)
    if not os.path.exists(path):
        raise AssertionError("not built: %s (make web)" % path)
    return path


def missing_tools(engine=None):
    """What the driver cannot run without in `engine` (QUENLA_WEB_ENGINE's by default), as a
    sentence; "" when everything is there."""
    return browsers.missing_tools(engine or browsers.chosen_engine())


def image_from_png(data):
    with Image.open(io.BytesIO(data)) as image:
        return numpy.asarray(image.convert("RGB")).copy()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """The folder's files, served as any static host serves them, without a log line each."""

    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".webmanifest": "application/manifest+json"})

    def log_message(self, *args):
        pass

    def end_headers(self):
        # Every test's page fresh from its folder: a picture removed is missing, not cached.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        gate = getattr(self.server, "held", {}).get(self.path.lstrip("/").split("?")[0])
        if gate is not None and not gate.wait(SHORT_TIMEOUT):
            self.send_error(503, "held back too long")
            return
        super().do_GET()


class FolderServer:
    """http.server on 127.0.0.1, on a port the system picks, serving `folder` from a thread."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.server.held = {}  # file name: the event its answers wait for
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    @contextlib.contextmanager
    def holding(self, *names):
        """Holds back the answers to requests for the files `names` until the block ends (the
        page stays loading meanwhile); one held longer than SHORT_TIMEOUT fails."""
        gate = threading.Event()
        for name in names:
            self.server.held[name] = gate
        try:
            yield
        finally:
            for name in names:
                self.server.held.pop(name, None)
            gate.set()

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(SHORT_TIMEOUT)


def open_browser(window_size=WINDOW_SIZE):
    """Chromium, headless, through chromedriver: its Selenium driver, for the benchmark."""
    return browsers.Chromium(window_size).driver


class PageOpens:
    """The opens the page's in-memory file system counted, read the way base.Stage's inotify
    counter reads a folder's: runs() as (name, count) runs of the same name, total(), count()
    and reset(). Before the page is open, and after its browser closed, it holds what it last
    read."""

    def __init__(self):
        self.program = None
        self._last = []

    def runs(self):
        if self.program is not None and self.program.open:
            self._last = self.program.open_runs()
        return list(self._last)

    def total(self):
        return sum(count for _, count in self.runs())

    def count(self, name):
        return sum(count for key, count in self.runs() if key == name)

    def reset(self):
        if self.program is not None and self.program.open:
            self.program.script("window.quenlaPage.resetCounts()")
        self._last = []

    def close(self):
        pass


class WebStage(Stage):
    """A stage whose folder is served with the page's files beside the test pictures, and a
    browser of its own (the chosen engine's) that opens it."""

    def __init__(self, driver, pictures_present=True, window_size=WINDOW_SIZE):
        super().__init__(driver, pictures_present)
        self.opens.close()
        self.opens = PageOpens()
        self.engine = driver.engine
        for name in os.listdir(site_folder()):
            path = os.path.join(site_folder(), name)
            if name not in BUNDLED_PICTURES and os.path.isfile(path):
                shutil.copy(path, os.path.join(self.folder, name))
        if self.engine == "webkit":
            self._add_console_capture()
        self.server = FolderServer(self.folder)
        try:
            self.browser = browsers.BROWSERS[self.engine](window_size)
        except BaseException:
            self.server.close()
            raise

    def _add_console_capture(self):
        """WebKitWebDriver reads no console: the page gets a capture of its errors before its
        own scripts, in its folder's copy."""
        with open(os.path.join(self.folder, browsers.CONSOLE_CAPTURE_FILE), "w") as f:
            f.write(browsers.CONSOLE_CAPTURE)
        path = os.path.join(self.folder, PAGE)
        with open(path, encoding="utf-8") as f:
            page = f.read()
        at = page.index("<head>") + len("<head>")
        with open(path, "w", encoding="utf-8") as f:
            f.write(page[:at] + '\n<script src="%s"></script>' % browsers.CONSOLE_CAPTURE_FILE
                    + page[at:])

    def cdp(self, command, **parameters):
        """A command of Chromium's DevTools protocol; in the other engines the test is skipped,
        saying so."""
        if self.engine != "chromium":
            import pytest
            pytest.skip("%s: %s is Chromium's DevTools protocol" % (self.engine, command))
        return self.browser.cdp(command, **parameters)

    def set_viewport(self, width, height, scale=1, mobile=False, touch=False):
        """The viewport's size in CSS pixels and its device pixels to each (`scale`), as a
        phone's (`mobile`, `touch`: taps, not clicks); before the page is opened or after."""
        self.browser.set_viewport(width, height, scale, mobile, touch)

    def set_languages(self, accept):
        """The browser's languages, as its settings list them ("de-DE,de"), before the page is
        opened."""
        self.browser.set_languages(accept)

    def close_browser(self):
        for program in self.programs:
            program.open = False
        self.browser.quit()
        self.server.close()


class WebProgram(Program):
    """The page opened in the stage's browser, once it is idle with its window painted."""

    def __init__(self, stage):
        super().__init__(stage)
        self.browser = stage.browser
        self.open = True
        stage.opens.program = self
        self.closed = False
        self._given = {}  # picture name: the bytes the page has for it
        for name in pictures.PICTURES:
            self._given[name] = self._folder_picture(name)
        self.reopen()

    def reopen(self, held=(), while_loading=None):
        """Opens the page afresh and waits until it is ready with its window painted. With
        `held`, the server holds back those files (the program's, its pictures) while the page
        loads, until `while_loading(self)` has acted on the page, which is then still loading."""
        with self.stage.server.holding(*held):
            self.browser.open(self.stage.server.url + PAGE)
            if while_loading is not None:
                while_loading(self)
        wait_for(lambda: self.state()["state"] not in ("", "loading"),
                 "the page to be ready (wasm compiled, pictures fetched)", SHORT_TIMEOUT,
                 lambda: "data-state %r" % self.state()["state"])
        self.refresh()
        wait_for(self.shows_only_form_colour, "the window to be painted in the form colour")
        self.wait_idle()

    # the page
    def script(self, source, *args):
        return self.browser.script(source, *args)

    def state(self):
        return self.script(STATE_SCRIPT)

    def open_runs(self):
        found = self.state()
        if found["openRuns"] is None:
            raise AssertionError("the page has no window.quenlaPage.openRuns")
        return [(name, int(count)) for name, count in found["openRuns"]]

    def rect(self, selector):
        return self.script(RECT_SCRIPT, selector)

    def refresh(self):
        """Reads the client area (the canvas: its place in the viewport, its pixels) and the
        button's rectangle in client pixels."""
        left, top, shown_width, shown_height, width, height = self.script(CLIENT_SCRIPT)
        self.client = (round(left), round(top))
        self.shown_size = (shown_width, shown_height)
        self.size = (width, height)
        b_left, b_top, b_right, b_bottom = self.rect("#Button1")
        # In canvas pixels: the same as CSS pixels at zoom 1, scaled where the page is narrow.
        scale = width / shown_width
        self.button = tuple(round(v * scale) for v in (b_left - left, b_top - top,
                                                       b_right - left, b_bottom - top))

    def shows_only_form_colour(self):
        return pictures.differences(self.shot(), pictures.filled(self.size, pictures.FORM_COLOUR),
                                    [self.button]) == 0

    # looking
    def shot(self):
        width, height, data = self.script(CANVAS_SCRIPT)
        rgba = numpy.frombuffer(base64.b64decode(data), dtype=numpy.uint8)
        return rgba.reshape(height, width, 4)[:, :, :3].copy()

    def screen_shot(self, rect=None):
        """What the browser painted of a viewport rectangle (the client area by default), in
        device pixels."""
        if rect is None:
            left, top = self.client
            rect = (left, top, left + self.shown_size[0], top + self.shown_size[1])
        return image_from_png(self.browser.screenshot(rect))

    def wait_idle(self, timeout=RUN_TIMEOUT):
        """Waits until the page plays nothing and no input waits for it (the page's `queued`:
        clicks kept before its program ran, and the window's queue): idle, or stopped in the
        box, which waits for its OK, or failed, where the program has ended."""
        def idle():
            found = self.state()
            if found["queued"] is None:
                raise AssertionError("the page has no window.quenlaPage.queued")
            return found["state"] in ("idle", "stopped", "failed") and found["queued"] == 0

        wait_for(idle, "the page to be idle", timeout, lambda: "state %s" % self.state())

    def wait_for_state(self, state, timeout=RUN_TIMEOUT):
        wait_for(lambda: self.state()["state"] == state, "data-state %s" % state, timeout,
                 lambda: "state %s" % self.state())

    def wait_for_page_runs(self, runs, timeout=RUN_TIMEOUT):
        """Waits until the page counts `runs` finished runs and is idle."""
        wait_for(lambda: self.state()["runs"] >= runs and self.state()["state"] == "idle",
                 "%d finished runs" % runs, timeout, lambda: "state %s" % self.state())

    def play_counted_run(self, expected, runs):
        """Clicks the button and waits for the page to count `runs` runs and show `expected`:
        for runs whose opens the scenario does not count (its own pictures put in place)."""
        self.click_button()
        self.wait_for_page_runs(runs)
        self.wait_for_picture(expected)

    # input
    def _folder_picture(self, name):
        try:
            with open(self.stage.path(name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def _before_input(self):
        if self.closed:
            raise AssertionError("input after the page was closed (close_by_input)")
        self.hand_pictures_over()

    def hand_pictures_over(self):
        """Gives the page, through its file control's hook, each picture the folder holds
        anew since the page last had it."""
        for number, name in enumerate(pictures.PICTURES, start=1):
            data = self._folder_picture(name)
            if data is not None and data != self._given[name]:
                self.set_picture(number, data)
            self._given[name] = data if data is not None else self._given[name]

    def wait_for_page_file(self, name, size):
        """Waits until the page's folder holds `name` of `size` bytes: a file the page reads in
        a task of its own (chosen, dropped) is in place."""
        wait_for(lambda: self.script(FILE_SIZE_SCRIPT, name) == size,
                 "the page to hold %s of %d bytes" % (name, size), SHORT_TIMEOUT,
                 lambda: "%d bytes" % self.script(FILE_SIZE_SCRIPT, name))

    def drop_files(self, selector, *paths):
        """Files of the disk dropped on the middle of an element, as a drag from the desktop
        ends there (DROP_SCRIPT). A folder among them only Chromium's own drag can drop: a
        DataTransfer a script makes holds files alone."""
        left, top, right, bottom = self.rect(selector)
        x, y = (left + right) / 2, (top + bottom) / 2
        if any(os.path.isdir(path) for path in paths):
            self.browser.drop_paths(x, y, paths)
            return
        files = []
        for path in paths:
            with open(path, "rb") as f:
                files.append([os.path.basename(path), base64.b64encode(f.read()).decode("ascii")])
        problem = self.script(DROP_SCRIPT, x, y, files)
        if problem:
            raise AssertionError("no drop on %s: %s" % (selector, problem))

    def choose_file(self, selector, path):
        """A file chosen in the file control `selector`, as its file dialog does."""
        self._before_input()
        self.browser.choose_file(selector, path)

    def set_picture(self, number, data):
        self.script(SET_PICTURE_SCRIPT, number, base64.b64encode(data).decode("ascii"))

    def click_at(self, x, y, repeat=1):
        """Presses and lets go of the left button at a viewport point, `repeat` times in a row
        (the second a double-click's)."""
        self._before_input()
        self.browser.click(x, y, repeat)

    def click_element(self, selector):
        left, top, right, bottom = self.rect(selector)
        self.click_at((left + right) / 2, (top + bottom) / 2)

    def tap_at(self, x, y):
        """A tap of a finger on a touch screen (the stage's viewport set with `touch`)."""
        self._before_input()
        self.browser.tap(x, y)

    def key_down(self, name, repeat=False):
        """A key pressed, or pressed again while held (`repeat`: the keyboard's auto-repeat)."""
        self._before_input()
        self.browser.key_down(name, repeat)

    def key_up(self, name):
        self.browser.key_up(name)

    def keys(self, *names):
        """xdotool's key names, each pressed and let go, modifiers ("shift+Return") held
        around it; to whatever has the focus."""
        self._before_input()
        for name in names:
            *held, base_name = name.split("+")
            self.browser.press(base_name, held)

    def held_keys(self, key, presses):
        """`key` pressed `presses` times without a release between (the first press, then the
        keyboard's auto-repeats), then let go."""
        for press in range(presses):
            self.key_down(key, repeat=press > 0)
        self.key_up(key)

    def focus_window(self):
        """A press on the client area, which gives the button the focus, as the desktop
        window's does."""
        self.click_at(self.client[0] + 400, self.client[1] + 300)

    def focus_nowhere(self):
        """A press on the page's own text, outside the window, where nothing takes the focus:
        the button loses it."""
        self.click_element("#pictures .hint")
        focused = self.script("return document.activeElement && document.activeElement.id")
        if focused == "Button1":
            raise AssertionError("the button kept the focus after a press outside the window")

    def hide_page(self):
        """The page's tab hidden (document.hidden), as when the browser is minimized or another
        tab is in front; show_page brings it back."""
        self.browser.hide()
        wait_for(lambda: self.script("return document.hidden"), "the page to be hidden")

    def show_page(self):
        self.browser.show()
        wait_for(lambda: not self.script("return document.hidden"), "the page to be shown")

    def close_by_input(self):
        """A page has no window of its own to close: this waits until every input before it is
        handled (the page idle, no run to play), and the page then takes no more input."""
        self.wait_idle()
        self.closed = True

    request_close = close_by_input

    def exit_code(self, timeout=RUN_TIMEOUT):
        """Once every input before is handled: the code the program's runtime ended with (1
        when it aborted without one), else 0 while the program still runs in the page, waiting
        for a click with its window usable. Errors in the page's console fail the test; a stop
        box still up is no exit. Its opens are read then, as they stand."""
        self.wait_idle(timeout)
        self.opens.runs()
        ended = self.script(ENDED_SCRIPT)
        if ended is not None:
            return ended
        if self.state()["state"] == "failed":
            return 1  # the page says its program stopped, with no code of the runtime's
        errors = self.console_errors()
        if errors:
            raise AssertionError("the page logged errors: %s" % errors)
        if self.state()["state"] != "idle":
            raise AssertionError("the page is not back to its window: %s" % self.state())
        return 0

    def console_errors(self):
        """What the page logged as errors, but the browser's own line for a picture the server
        does not have: a missing file is one of the program's states."""
        return [message for message in self.browser.console_errors()
                if not any("/" + name in message and "404" in message
                           for name in pictures.PICTURES)]

    def alive(self):
        return self.open and self.state()["state"] in ("idle", "running", "stopped") \
            and self.script(ENDED_SCRIPT) is None

    # stop boxes
    def box(self):
        found = self.script(BOX_SCRIPT)
        if not found:
            return None
        return Box(tuple(round(v) for v in found["rect"]), text=found["message"], fields=found)

    def wait_for_box(self, timeout=RUN_TIMEOUT):
        box = wait_for(lambda: self.state()["state"] == "stopped" and self.box(), "the stop box",
                       timeout, lambda: "state %s" % self.state())
        return box

    def box_shot(self, box):
        return self.screen_shot(box.rect)

    def dismiss_box(self, box, by="key"):
        """Closes the box with its OK: a click on it ("mouse"), Return ("key") or Escape."""
        if by == "mouse":
            self.click_element("#stop-ok")
        else:
            self.keys("Escape" if by == "Escape" else "Return")
        wait_for(lambda: not self.box() and self.state()["state"] != "stopped",
                 "the stop box to close", SHORT_TIMEOUT, lambda: "state %s" % self.state())
        self.wait_idle()

    def kill(self):
        self.open = False


class WebDriver:
    name = "web"
    # Keys that must do nothing, and keys that start a run, beyond those every driver checks.
    idle_keys = ("alt+Return", "alt+space")
    run_keys = ("KP_Enter",)

    def __init__(self):
        self.engine = browsers.chosen_engine()
        problem = missing_tools(self.engine)
        if problem:
            raise AssertionError(problem)
        self.emulator = shlex.split(os.environ.get("QUENLA_EMULATOR", ""))

    def open_stage(self, dpi=96, depth=24, pictures_present=True, **options):
        if (dpi, depth) != (96, 24):
            raise AssertionError("a page's density is CSS's: 96 pixels to the inch")
        return WebStage(self, pictures_present, **options)

    def start(self, stage, **options):
        return WebProgram(stage, **options)

    def render(self, stage, folder, size):
        """The reference: the off-screen renderer (the web tree's own under node, or another
        tree's), the same the desktop drivers compare with."""
        renderer = os.environ.get("QUENLA_RENDER_OFFSCREEN", "")
        if not renderer or not os.path.exists(renderer):
            raise AssertionError("not built: QUENLA_RENDER_OFFSCREEN (%s)" % (renderer or "unset"))
        return references.render_started(renderer, [*self.emulator, renderer], folder, size)

    def stage_closed(self, stage):
        stage.close_browser()

    def close(self):
        pass


# --- The page while it loads (test_page_load.py) ------------------------------------------------
# A page opened without waiting for its program (what the server holds back, with
# FolderServer.holding): what the page shows and does before its program runs, or when it cannot.

class LoadingProgram(WebProgram):
    """The page opened, its program not waited for (the window read with refresh(), when the
    test wants it): `wait_ready()` then waits for the program as WebProgram does."""

    def __init__(self, stage, url=None):
        Program.__init__(self, stage)
        self.browser = stage.browser
        self.open = True
        stage.opens.program = self
        self.closed = False
        self._given = {name: self._folder_picture(name) for name in pictures.PICTURES}
        # The browser waits for the page's load, which what the module fetches does not hold
        # back (the module itself, the pictures).
        self.browser.open(url or stage.server.url + PAGE)
        wait_for(lambda: self.script("return document.readyState !== 'loading'"),
                 "the page to be parsed", SHORT_TIMEOUT)

    def wait_ready(self):
        wait_for(lambda: self.state()["state"] not in ("", "loading"),
                 "the page to be ready (wasm compiled, pictures fetched)", RUN_TIMEOUT,
                 lambda: "data-state %r" % self.state()["state"])
        self.refresh()
