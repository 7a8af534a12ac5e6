"""The `web` driver: the page of the web tree (build-web/) in Debian's Chromium, headless, driven
through Selenium and chromedriver with real input events sent over the DevTools protocol
(Input.dispatchMouseEvent, Input.dispatchKeyEvent, Input.dispatchTouchEvent, and
Input.dispatchDragEvent for files dropped), never through element.click().

Each stage serves its pictures' folder on 127.0.0.1 (Python's http.server, on a free port, in a
thread of its own) with a copy of the page's files beside the test pictures, and opens a browser
of its own on it: a test may remove a picture before the page loads, and the page finds it
missing, as the desktop program does. The page fetches its pictures at load into its in-memory
file system; what a scenario puts in the folder afterwards (a picture moved back, another one
written in) the driver hands the page before the next input, through the hook its file control
calls (window.quenlaPage.setPicture). A picture removed from the folder after the load stays in
the page's memory: the scenarios that delete a file during a run say why they do not apply.

The program's state is the page's: `data-state` and `data-runs` on the document element; the
opens are counted through the page's in-memory file system, by a hook on its open the driver
adds once the page is ready (successful reads only, in order, as the desktop drivers count). A shot is the
canvas's own pixels (getImageData); `screen_shot` is what the browser painted of it.

Environment: QUENLA_WEB_BUILD (the page's folder, build-web/), QUENLA_RENDER_OFFSCREEN (the
off-screen renderer the references come from) and QUENLA_EMULATOR when it needs one (node, for
the web tree's own renderer); QUENLA_CHROMIUM and QUENLA_CHROMEDRIVER name the browser and its
driver when they are not Debian's."""

import base64
import contextlib
import functools
import http.server
import importlib.util
import io
import os
import shlex
import shutil
import threading

import numpy
from PIL import Image

from . import pictures, references
from .base import Box, Program, Stage
from .waits import RUN_TIMEOUT, SHORT_TIMEOUT, wait_for

CHROMIUM = os.environ.get("QUENLA_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("QUENLA_CHROMEDRIVER", "/usr/bin/chromedriver")
# Room for the window, its caption and the controls below it at zoom 1.
WINDOW_SIZE = (1100, 900)
PAGE = "index.html"
# Loads into a run after which a page's test acts on it mid-run: well inside sweep 1.
MID_RUN_LOADS = 100
BOX_CAPTION = "quenla"  # the stop box's caption: the Linux program's name
# The page's files besides the pictures, which the stage's folder has of its own.
BUNDLED_PICTURES = pictures.PICTURES

# What the page's state reads as: one script, so that the state and the counts come together.
STATE_SCRIPT = """
const page = window.quenlaPage || {};
return {state: document.documentElement.dataset.state || "",
        runs: Number(document.documentElement.dataset.runs || 0),
        queued: page.queued === undefined ? 0 : Number(page.queued),
        opens: page.opens || {}, openRuns: window.quenlaOpenRuns || null};
"""
# The opens the scenarios count, as inotify counts a folder's: each open of a file for reading
# that succeeded, in order, as [name, count] runs of one name; through the page's in-memory file
# system, whose open every read of the program goes through. (The page's own count,
# window.quenlaPage.opens, counts every attempt, writes of a picture put in place included.)
OPENS_HOOK_SCRIPT = """
if (window.quenlaOpenRuns) return;
const runs = window.quenlaOpenRuns = [];
const FS = window.Module.FS;
const open = FS.open;
FS.open = function(path, flags) {
  const stream = open.apply(this, arguments);
  const reading = typeof flags === "string" ? flags === "r" : (flags & 0x243) === 0;
  if (typeof path === "string" && reading) {
    const name = path.slice(path.lastIndexOf("/") + 1);
    const last = runs[runs.length - 1];
    if (last && last[0] === name) last[1] += 1; else runs.push([name, 1]);
  }
  return stream;
};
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
SET_PICTURE_SCRIPT = """
const bytes = Uint8Array.from(atob(arguments[1]), c => c.charCodeAt(0));
window.quenlaPage.setPicture(arguments[0], bytes);
"""

# xdotool's key names (the scenarios'), as the DevTools protocol's key events: key, code,
# Windows key code, the text a press types, and the location on the keyboard.
KEYS = {
    "space": (" ", "Space", 32, " ", 0),
    "Return": ("Enter", "Enter", 13, "\r", 0),
    "KP_Enter": ("Enter", "NumpadEnter", 13, "\r", 3),
    "Escape": ("Escape", "Escape", 27, "", 0),
    "Tab": ("Tab", "Tab", 9, "", 0),
    "F4": ("F4", "F4", 115, "", 0),
}
MODIFIERS = {  # name: (the protocol's bit, key, code, key code)
    "alt": (1, "Alt", "AltLeft", 18),
    "ctrl": (2, "Control", "ControlLeft", 17),
    "shift": (8, "Shift", "ShiftLeft", 16),
}


def build_file(name):
    folder = os.path.abspath(os.environ.get("QUENLA_WEB_BUILD", "build-web"))
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        raise AssertionError("not built: %s (make web)" % path)
    return path


def missing_tools():
    """What the driver cannot run without, as a sentence; "" when everything is there."""
    missing = [path for path in (CHROMIUM, CHROMEDRIVER) if not os.path.exists(path)]
    if importlib.util.find_spec("selenium") is None:
        missing.append("python3-selenium")
    return ("not installed: " + ", ".join(missing)) if missing else ""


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
    """Chromium, headless, through chromedriver; as root without its sandbox, which needs a
    user namespace root is refused here."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--window-size=%d,%d" % window_size,
                     "--force-device-scale-factor=1", "--disable-gpu",
                     "--disable-dev-shm-usage", "--no-first-run",
                     "--no-default-browser-check", "--disable-extensions"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(executable_path=CHROMEDRIVER, log_path=os.devnull)
    browser = webdriver.Chrome(service=service, options=options)
    browser.set_script_timeout(SHORT_TIMEOUT)
    browser.set_page_load_timeout(SHORT_TIMEOUT)
    return browser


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
            self.program.script("window.quenlaPage.resetCounts();"
                                "window.quenlaOpenRuns.length = 0")
        self._last = []

    def close(self):
        pass


class WebStage(Stage):
    """A stage whose folder is served with the page's files beside the test pictures, and a
    browser of its own that opens it."""

    def __init__(self, driver, pictures_present=True, window_size=WINDOW_SIZE):
        super().__init__(driver, pictures_present)
        self.opens.close()
        self.opens = PageOpens()
        for name in os.listdir(build_file("")):
            path = os.path.join(build_file(""), name)
            if name not in BUNDLED_PICTURES and os.path.isfile(path):
                shutil.copy(path, os.path.join(self.folder, name))
        self.server = FolderServer(self.folder)
        self.browser = open_browser(window_size)

    def cdp(self, command, **parameters):
        return self.browser.execute_cdp_cmd(command, parameters)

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
            self.browser.get(self.stage.server.url + PAGE)
            if while_loading is not None:
                while_loading(self)
        wait_for(lambda: self.state()["state"] not in ("", "loading"),
                 "the page to be ready (wasm compiled, pictures fetched)", SHORT_TIMEOUT,
                 lambda: "data-state %r" % self.state()["state"])
        self.script(OPENS_HOOK_SCRIPT)
        self.refresh()
        wait_for(self.shows_only_form_colour, "the window to be painted in the form colour")
        self.wait_idle()

    # the page
    def script(self, source, *args):
        return self.browser.execute_script(source, *args)

    def state(self):
        return self.script(STATE_SCRIPT)

    def open_runs(self):
        found = self.state()
        if found["openRuns"] is None:
            raise AssertionError("the opens' hook is not in the page")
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
        left, top, right, bottom = rect
        found = self.stage.cdp("Page.captureScreenshot", format="png", captureBeyondViewport=False,
                               clip={"x": left, "y": top, "width": right - left,
                                     "height": bottom - top, "scale": 1})
        return image_from_png(base64.b64decode(found["data"]))

    def wait_idle(self, timeout=RUN_TIMEOUT):
        """Waits until the page plays nothing and has no input queued: idle, or stopped in the
        box, which waits for its OK."""
        def idle():
            found = self.state()
            return found["state"] in ("idle", "stopped") and found["queued"] == 0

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
        """Drags files of the disk onto an element and drops them there, as the browser's own
        drag and drop does (Input.dispatchDragEvent)."""
        left, top, right, bottom = self.rect(selector)
        x, y = (left + right) / 2, (top + bottom) / 2
        data = {"items": [], "files": list(paths), "dragOperationsMask": 1}  # copy
        for kind in ("dragEnter", "dragOver", "drop"):
            self.stage.cdp("Input.dispatchDragEvent", type=kind, x=x, y=y, data=data)

    def set_picture(self, number, data):
        self.script(SET_PICTURE_SCRIPT, number, base64.b64encode(data).decode("ascii"))

    def mouse(self, kind, x, y, **fields):
        self.stage.cdp("Input.dispatchMouseEvent", type=kind, x=x, y=y, **fields)

    def click_at(self, x, y, repeat=1):
        """Presses and lets go of the left button at a viewport point, `repeat` times in a row
        (the second a double-click's)."""
        self.hand_pictures_over()
        self.mouse("mouseMoved", x - 10, y - 10)
        self.mouse("mouseMoved", x, y)
        for count in range(1, repeat + 1):
            self.mouse("mousePressed", x, y, button="left", buttons=1, clickCount=count)
            self.mouse("mouseReleased", x, y, button="left", buttons=0, clickCount=count)

    def click_element(self, selector):
        left, top, right, bottom = self.rect(selector)
        self.click_at((left + right) / 2, (top + bottom) / 2)

    def tap_at(self, x, y):
        """A tap of a finger on a touch screen (the page's touch emulation on)."""
        self.hand_pictures_over()
        point = [{"x": x, "y": y}]
        self.stage.cdp("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        self.stage.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key_event(self, kind, key, code, key_code, text="", location=0, modifiers=0):
        fields = dict(type=kind, key=key, code=code, windowsVirtualKeyCode=key_code,
                      nativeVirtualKeyCode=key_code, modifiers=modifiers, location=location)
        if text:
            fields.update(text=text, unmodifiedText=text)
        self.stage.cdp("Input.dispatchKeyEvent", **fields)

    def key_down(self, name, repeat=False):
        """A key pressed, or pressed again while held (`repeat`: the keyboard's auto-repeat)."""
        key, code, key_code, text, location = KEYS[name]
        fields = dict(type="keyDown" if text else "rawKeyDown", key=key, code=code,
                      windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code,
                      location=location, autoRepeat=repeat)
        if text:
            fields.update(text=text, unmodifiedText=text)
        self.stage.cdp("Input.dispatchKeyEvent", **fields)

    def key_up(self, name):
        key, code, key_code, _, location = KEYS[name]
        self.key_event("keyUp", key, code, key_code, "", location)

    def keys(self, *names):
        """xdotool's key names, each pressed and let go, modifiers ("shift+Return") held
        around it; to whatever has the focus."""
        self.hand_pictures_over()
        for name in names:
            *held, base_name = name.split("+")
            key, code, key_code, text, location = KEYS[base_name]
            modifiers = 0
            for modifier in held:
                bit, m_key, m_code, m_key_code = MODIFIERS[modifier]
                modifiers |= bit
                self.key_event("rawKeyDown", m_key, m_code, m_key_code, modifiers=modifiers,
                               location=1)
            if modifiers & ~MODIFIERS["shift"][0]:
                text = ""  # a key with Ctrl or Alt held types nothing
            self.key_event("keyDown" if text else "rawKeyDown", key, code, key_code, text,
                           location, modifiers)
            self.key_event("keyUp", key, code, key_code, "", location, modifiers)
            for modifier in reversed(held):
                bit, m_key, m_code, m_key_code = MODIFIERS[modifier]
                modifiers &= ~bit
                self.key_event("keyUp", m_key, m_code, m_key_code, modifiers=modifiers,
                               location=1)

    def close_by_input(self):
        """A page has no window of its own to close: its input handled, it is done."""
        self.closed = True

    request_close = close_by_input

    def exit_code(self, timeout=RUN_TIMEOUT):
        """0 once every input before is handled and the page is idle with no error in its
        console; the errors fail the test. Its opens are read then, as it stands."""
        self.wait_idle(timeout)
        errors = self.console_errors()
        if errors:
            raise AssertionError("the page logged errors: %s" % errors)
        self.opens.runs()
        return 0

    def console_errors(self):
        """What the page logged as errors, but the browser's own line for a picture the server
        does not have: a missing file is one of the program's states."""
        missing = tuple("/%s - Failed to load resource: the server responded with a status of "
                        "404" % name for name in pictures.PICTURES)
        return [entry["message"] for entry in self.browser.get_log("browser")
                if entry["level"] == "SEVERE" and not any(m in entry["message"] for m in missing)]

    def alive(self):
        return self.open and self.state()["state"] in ("idle", "running", "stopped")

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
        problem = missing_tools()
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
        self.browser.get(url or stage.server.url + PAGE)
        wait_for(lambda: self.script("return document.readyState !== 'loading'"),
                 "the page to be parsed", SHORT_TIMEOUT)

    def wait_ready(self):
        wait_for(lambda: self.state()["state"] not in ("", "loading"),
                 "the page to be ready (wasm compiled, pictures fetched)", RUN_TIMEOUT,
                 lambda: "data-state %r" % self.state()["state"])
        self.script(OPENS_HOOK_SCRIPT)
        self.refresh()
