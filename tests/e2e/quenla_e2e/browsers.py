"""The three browser engines the `web` driver plays the page in, behind one set of operations:
Chromium (Selenium and chromedriver, input through the DevTools protocol), Firefox (WebDriver
BiDi, which it speaks itself: quenla_e2e.bidi) and WebKitGTK (its MiniBrowser under an Xvfb of its
own, through WebKitWebDriver and Selenium). QUENLA_WEB_ENGINE chooses one (chromium by default).

Each engine's browser offers:

    open(url)                       shows the page (the first one starts the browser there)
    script(body, *args)             a function body run in the page, `arguments` as Selenium's
    move(x, y), click(x, y, repeat), tap(x, y)          at viewport points, in CSS pixels
    key_down(name, repeat), key_up(name), press(name, modifiers)   xdotool's key names
    screenshot(rect)                what the browser painted of a viewport rectangle (PNG)
    console_errors()                the errors the page logged since it was opened
    choose_file(selector, path)     a file chosen in a file control, as its dialog does
    drop_paths(x, y, paths)         files or folders dragged from the disk (Chromium alone)
    set_viewport(width, height, scale, mobile, touch), set_languages(accept), hide(), show()
    quit()

What an engine cannot drive calls pytest.skip with its reason, so the test says what it left
out. A drop of files is scripted alike in every engine (web.DROP_SCRIPT)."""

import base64
import io
import os
import shutil
import socket
import subprocess
import tempfile

import pytest

from . import bidi
from .waits import SHORT_TIMEOUT, WaitTimeout, wait_for
from . import xvfb

ENGINES = ("chromium", "firefox", "webkit")
CHROMIUM = os.environ.get("QUENLA_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("QUENLA_CHROMEDRIVER", "/usr/bin/chromedriver")
WEBKIT_DRIVER = os.environ.get("QUENLA_WEBKIT_DRIVER", "/usr/bin/WebKitWebDriver")
MINIBROWSER = os.environ.get("QUENLA_MINIBROWSER",
                             "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")

# xdotool's key names (the scenarios'): the DevTools protocol's key event (key, code, Windows
# key code, the text a press types, the location on the keyboard) and WebDriver's key value.
KEYS = {
    "space": (" ", "Space", 32, " ", 0, " "),
    "Return": ("Enter", "Enter", 13, "\r", 0, "\ue006"),
    "KP_Enter": ("Enter", "NumpadEnter", 13, "\r", 3, "\ue007"),
    "Escape": ("Escape", "Escape", 27, "", 0, "\ue00c"),
    "Tab": ("Tab", "Tab", 9, "", 0, "\ue004"),
    "F4": ("F4", "F4", 115, "", 0, "\ue034"),
}
MODIFIERS = {  # name: (the DevTools protocol's bit, key, code, key code, WebDriver's key value)
    "alt": (1, "Alt", "AltLeft", 18, "\ue00a"),
    "ctrl": (2, "Control", "ControlLeft", 17, "\ue009"),
    "shift": (8, "Shift", "ShiftLeft", 16, "\ue008"),
}
# What Chromium's user agent is set to with its languages: the page does not read it.
CHROMIUM_USER_AGENT = "Mozilla/5.0 (X11; Linux x86_64)"
# How far the pointer comes from before a click: the page sees it move onto the point.
APPROACH = 10


def chosen_engine():
    engine = os.environ.get("QUENLA_WEB_ENGINE", "chromium")
    if engine not in ENGINES:
        raise AssertionError("QUENLA_WEB_ENGINE is %r, not one of %s" % (engine, ENGINES))
    return engine


def missing_tools(engine):
    """What `engine` cannot run without, as a sentence; "" when everything is there."""
    import importlib.util

    needs = {"chromium": [CHROMIUM, CHROMEDRIVER], "firefox": [], "webkit": [WEBKIT_DRIVER,
                                                                            MINIBROWSER,
                                                                            "/usr/bin/Xvfb"]}
    missing = [path for path in needs[engine] if not os.path.exists(path)]
    if engine == "firefox":
        missing += bidi.missing()
    elif importlib.util.find_spec("selenium") is None:
        missing.append("python3-selenium")
    return ("%s: not installed: %s" % (engine, ", ".join(missing))) if missing else ""


def free_port():
    """A port no one listens on now, for a server the test starts itself."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def w3c_key_actions(name, modifiers=(), down=True, up=True):
    """A key source's actions: `modifiers` held around `name` pressed and let go."""
    actions = [{"type": "keyDown", "value": MODIFIERS[m][4]} for m in modifiers]
    if down:
        actions.append({"type": "keyDown", "value": KEYS[name][5]})
    if up:
        actions.append({"type": "keyUp", "value": KEYS[name][5]})
    actions += [{"type": "keyUp", "value": MODIFIERS[m][4]} for m in reversed(modifiers)]
    return [{"type": "key", "id": "keyboard", "actions": actions}]


def w3c_pointer(kind, actions):
    return [{"type": "pointer", "id": kind, "parameters": {"pointerType": kind},
             "actions": actions}]


def w3c_move(x, y):
    return {"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport",
            "duration": 0}


class W3CInput:
    """Input as WebDriver's actions, for the engines driven through WebDriver: `perform(actions)`
    sends them. A key pressed again while down is a repeat, as the protocol defines it."""

    touch = False

    def move(self, x, y):
        self.perform(w3c_pointer("mouse", [w3c_move(x, y)]))

    def click(self, x, y, repeat=1):
        actions = [w3c_move(x - APPROACH, y - APPROACH), w3c_move(x, y)]
        for _ in range(repeat):
            actions += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
        self.perform(w3c_pointer("mouse", actions))

    def tap(self, x, y):
        if not self.touch:
            pytest.skip("%s: touch input is not emulated here" % self.name)
        self.perform(w3c_pointer("touch", [w3c_move(x, y), {"type": "pointerDown", "button": 0},
                                           {"type": "pointerUp", "button": 0}]))

    def key_down(self, name, repeat=False):
        self.perform(w3c_key_actions(name, up=False))

    def key_up(self, name):
        self.perform(w3c_key_actions(name, down=False))

    def press(self, name, modifiers=()):
        self.perform(w3c_key_actions(name, modifiers))


class Chromium:
    """Chromium, headless, through chromedriver; as root without its sandbox, which needs a user
    namespace root is refused here. Input goes through the DevTools protocol: real input events,
    auto-repeat flagged as the keyboard does."""

    name = "chromium"

    def __init__(self, window_size):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self.window_size = window_size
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
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_script_timeout(SHORT_TIMEOUT)
        self.driver.set_page_load_timeout(SHORT_TIMEOUT)
        self._errors = []

    def cdp(self, command, **parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def open(self, url):
        self.driver.get(url)

    def script(self, body, *args):
        return self.driver.execute_script(body, *args)

    def mouse(self, kind, x, y, **fields):
        self.cdp("Input.dispatchMouseEvent", type=kind, x=x, y=y, **fields)

    def move(self, x, y):
        self.mouse("mouseMoved", x, y)

    def click(self, x, y, repeat=1):
        self.mouse("mouseMoved", x - APPROACH, y - APPROACH)
        self.mouse("mouseMoved", x, y)
        for count in range(1, repeat + 1):
            self.mouse("mousePressed", x, y, button="left", buttons=1, clickCount=count)
            self.mouse("mouseReleased", x, y, button="left", buttons=0, clickCount=count)

    def tap(self, x, y):
        self.cdp("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def drop_paths(self, x, y, paths):
        """Files or folders of the disk dragged onto a viewport point and dropped there."""
        data = {"items": [], "files": list(paths), "dragOperationsMask": 1}  # copy
        for kind in ("dragEnter", "dragOver", "drop"):
            self.cdp("Input.dispatchDragEvent", type=kind, x=x, y=y, data=data)

    def key_event(self, kind, key, code, key_code, text="", location=0, modifiers=0,
                  repeat=False):
        fields = dict(type=kind, key=key, code=code, windowsVirtualKeyCode=key_code,
                      nativeVirtualKeyCode=key_code, modifiers=modifiers, location=location,
                      autoRepeat=repeat)
        if text:
            fields.update(text=text, unmodifiedText=text)
        self.cdp("Input.dispatchKeyEvent", **fields)

    def key_down(self, name, repeat=False):
        key, code, key_code, text, location, _ = KEYS[name]
        self.key_event("keyDown" if text else "rawKeyDown", key, code, key_code, text, location,
                       repeat=repeat)

    def key_up(self, name):
        key, code, key_code, _, location, _ = KEYS[name]
        self.key_event("keyUp", key, code, key_code, "", location)

    def press(self, name, modifiers=()):
        key, code, key_code, text, location, _ = KEYS[name]
        bits = 0
        for modifier in modifiers:
            bit, m_key, m_code, m_key_code, _ = MODIFIERS[modifier]
            bits |= bit
            self.key_event("rawKeyDown", m_key, m_code, m_key_code, modifiers=bits, location=1)
        if bits & ~MODIFIERS["shift"][0]:
            text = ""  # a key with Ctrl or Alt held types nothing
        self.key_event("keyDown" if text else "rawKeyDown", key, code, key_code, text, location,
                       bits)
        self.key_event("keyUp", key, code, key_code, "", location, bits)
        for modifier in reversed(modifiers):
            bit, m_key, m_code, m_key_code, _ = MODIFIERS[modifier]
            bits &= ~bit
            self.key_event("keyUp", m_key, m_code, m_key_code, modifiers=bits, location=1)

    def screenshot(self, rect):
        left, top, right, bottom = rect
        found = self.cdp("Page.captureScreenshot", format="png", captureBeyondViewport=False,
                         clip={"x": left, "y": top, "width": right - left,
                               "height": bottom - top, "scale": 1})
        return base64.b64decode(found["data"])

    def console_errors(self):
        self._errors += [entry["message"] for entry in self.driver.get_log("browser")
                         if entry["level"] == "SEVERE"]
        return list(self._errors)

    def choose_file(self, selector, path):
        self.driver.find_element("css selector", selector).send_keys(path)

    def set_viewport(self, width, height, scale=1, mobile=False, touch=False):
        self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=scale, mobile=mobile)
        if touch:
            self.cdp("Emulation.setTouchEmulationEnabled", enabled=True)

    def set_languages(self, accept):
        # With the user agent, which the page does not read.
        self.cdp("Network.setUserAgentOverride", userAgent=CHROMIUM_USER_AGENT,
                 acceptLanguage=accept)

    def hide(self):
        self.driver.minimize_window()

    def show(self):
        self.driver.set_window_rect(width=self.window_size[0], height=self.window_size[1])

    def quit(self):
        self.driver.quit()


class Firefox(W3CInput):
    """Firefox ESR, headless, over WebDriver BiDi; started on the page itself, so that its focus
    is in the page, not in the address bar."""

    name = "firefox"

    def __init__(self, window_size):
        self.window_size = window_size
        self.firefox = None
        self._viewport = None
        self._errors = []
        self._prefs = {}

    def open(self, url):
        if self.firefox is None:
            self.firefox = bidi.Firefox(url, prefs=self._prefs, size=self.window_size)
            self.firefox.on("log.entryAdded", self._logged)
            self.firefox.wait_loaded()
            if self._viewport:
                self._apply_viewport()
        else:
            self.firefox.navigate(url)

    def _logged(self, entry):
        if entry.get("level") == "error":
            self._errors.append(entry.get("text", ""))

    def script(self, body, *args):
        return self.firefox.call(body, *args)

    def perform(self, actions):
        self.firefox.command("input.performActions", context=self.firefox.context,
                             actions=actions)

    def screenshot(self, rect):
        left, top, right, bottom = rect
        found = self.firefox.command(
            "browsingContext.captureScreenshot", context=self.firefox.context, origin="viewport",
            clip={"type": "box", "x": left, "y": top, "width": right - left,
                  "height": bottom - top})
        return base64.b64decode(found["data"])

    def console_errors(self):
        return list(self._errors)

    def drop_paths(self, x, y, paths):
        pytest.skip("firefox: a folder cannot be dropped: a DataTransfer a script makes holds "
                    "files alone, and WebDriver drags none from the disk")

    def choose_file(self, selector, path):
        found = self.firefox.command(
            "script.evaluate", expression="document.querySelector(%r)" % selector,
            target={"context": self.firefox.context}, awaitPromise=False)
        self.firefox.command("input.setFiles", context=self.firefox.context,
                             element={"sharedId": found["result"]["sharedId"]}, files=[path])

    def set_viewport(self, width, height, scale=1, mobile=False, touch=False):
        """The viewport's size and density; touch input through WebDriver's touch pointer
        (Firefox has no separate mobile mode)."""
        self._viewport = (width, height, scale)
        self.touch = touch
        if self.firefox is not None:
            self._apply_viewport()

    def _apply_viewport(self):
        width, height, scale = self._viewport
        self.firefox.command("browsingContext.setViewport", context=self.firefox.context,
                             viewport={"width": width, "height": height},
                             devicePixelRatio=scale)

    def set_languages(self, accept):
        if self.firefox is not None:
            pytest.skip("firefox: its languages are its profile's, from its start")
        self._prefs["intl.accept_languages"] = accept

    def hide(self):
        """Another tab in front: the page's tab is hidden, as a tab in the background is."""
        created = self.firefox.command("browsingContext.create", type="tab", background=False)
        self._front = created["context"]
        self.firefox.command("browsingContext.activate", context=self._front)

    def show(self):
        self.firefox.command("browsingContext.close", context=self._front)
        self.firefox.command("browsingContext.activate", context=self.firefox.context)

    def quit(self):
        if self.firefox is not None:
            self.firefox.close()


# The console capture WebKit's page gets before its own scripts (WebKitWebDriver reads no
# console): what would reach the console as an error, kept in window.quenlaConsoleErrors.
CONSOLE_CAPTURE = """'use strict';
(function() {
  var errors = window.quenlaConsoleErrors = [];
  var error = console.error;
  console.error = function() {
    errors.push(Array.prototype.map.call(arguments, String).join(' '));
    return error.apply(console, arguments);
  };
  window.addEventListener('error', function(event) {
    var target = event.target;
    errors.push(target && target !== window && (target.src || target.href) ?
                'failed to load ' + (target.src || target.href) :
                String(event.message) + ' at ' + event.filename + ':' + event.lineno);
  }, true);
  window.addEventListener('unhandledrejection', function(event) {
    errors.push('unhandled rejection: ' + String(event.reason));
  });
})();
"""
CONSOLE_CAPTURE_FILE = "quenla-console-capture.js"
# Where the viewport's corner is on the screen, in CSS pixels, and the device pixels to each.
VIEWPORT_ON_SCREEN_SCRIPT = """
return [window.devicePixelRatio, window.screenX + window.outerWidth - window.innerWidth,
        window.screenY + window.outerHeight - window.innerHeight];
"""
# How long a window given a size may take to show at it: a window too small for its toolbar
# never does.
RESIZE_TIMEOUT = 10
# The virtual screen's room around the browser's window, in CSS pixels.
SCREEN_MARGIN = 200


class WebKit(W3CInput):
    """WebKitGTK's MiniBrowser on an Xvfb of its own, started by the driver with its inspector
    on a free port (launched by WebKitWebDriver it would take a random one), and
    WebKitWebDriver connected to it, through Selenium. A key held down cannot be driven here:
    WebKitWebDriver sends nothing for a key pressed again while down, where the protocol has
    it repeat."""

    name = "webkit"

    def __init__(self, window_size):
        self.window_size = window_size
        self.opened = False
        self._launch(1)

    def _launch(self, scale):
        """Xvfb, MiniBrowser at `scale` device pixels to a CSS pixel (GDK_SCALE), and
        WebKitWebDriver."""
        from selenium import webdriver
        from selenium.webdriver.common.options import ArgOptions

        self.processes = []
        self.driver = None
        self.home = tempfile.mkdtemp(prefix="quenla-webkit-")
        width, height = self.window_size
        screen = "%dx%dx24" % ((width + SCREEN_MARGIN) * scale, (height + SCREEN_MARGIN) * scale)
        try:
            self.log = open(os.path.join(self.home, "xvfb.log"), "w")
            server, self.display = xvfb.start(["-screen", "0", screen, "-nolisten", "tcp"],
                                              self.log)
            self.processes.append(server)
            inspector = free_port()
            # A home of its own: no cache or storage kept from one test to the next.
            environment = dict(os.environ, DISPLAY=self.display, HOME=self.home,
                               XDG_CACHE_HOME=self.home, XDG_DATA_HOME=self.home,
                               XDG_CONFIG_HOME=self.home, GDK_SCALE=str(scale),
                               WEBKIT_INSPECTOR_SERVER="127.0.0.1:%d" % inspector)
            # Xvfb has no GPU: composited, every frame would go through GL in software, for
            # four to six times the processor time and the same pixels.
            environment["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
            self._start([MINIBROWSER, "--automation"], environment)
            wait_for(lambda: self._listening(inspector), "MiniBrowser's inspector to listen",
                     SHORT_TIMEOUT)
            driver_port = free_port()
            self._start([WEBKIT_DRIVER, "--port=%d" % driver_port,
                         "--target=127.0.0.1:%d" % inspector], environment)
            options = ArgOptions()
            options.set_capability("browserName", "MiniBrowser")
            wait_for(lambda: self._listening(driver_port), "WebKitWebDriver to listen",
                     SHORT_TIMEOUT)
            self.driver = webdriver.Remote("http://127.0.0.1:%d" % driver_port, options=options)
            self.driver.set_script_timeout(SHORT_TIMEOUT)
            self.driver.set_page_load_timeout(SHORT_TIMEOUT)
            self.driver.set_window_rect(x=0, y=0, width=width, height=height)
        except BaseException:
            self.quit()
            raise

    def _start(self, command, environment):
        self.processes.append(subprocess.Popen(command, env=environment,
                                               stdin=subprocess.DEVNULL,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))

    @staticmethod
    def _listening(port):
        with socket.socket() as s:
            return s.connect_ex(("127.0.0.1", port)) == 0

    def open(self, url):
        self.opened = True
        self.driver.get(url)

    def script(self, body, *args):
        return self.driver.execute_script(body, *args)

    def perform(self, actions):
        self.driver.execute("actions", {"actions": actions})

    def key_down(self, name, repeat=False):
        if repeat:
            pytest.skip("webkit: WebKitWebDriver sends no event for a key pressed again while "
                        "down: no auto-repeat to drive")
        super().key_down(name)

    def screenshot(self, rect):
        """What the display shows of the viewport rectangle: WebKitWebDriver's own shot waits
        forever for a composited frame, which the browser here does not make. The window sits
        at the display's corner, with no window manager to frame it, its toolbar above the
        viewport."""
        from PIL import Image
        from Xlib import X

        from .xconnection import XConnection

        scale, left, top = self.script(VIEWPORT_ON_SCREEN_SCRIPT)
        box = [round(v * scale) for v in rect]
        width, height = box[2] - box[0], box[3] - box[1]
        with XConnection(self.display) as x:
            found = x.root.get_image(round(left * scale) + box[0], round(top * scale) + box[1],
                                     width, height, X.ZPixmap, 0xFFFFFFFF)
        out = io.BytesIO()
        Image.frombytes("RGB", (width, height), found.data, "raw", "BGRX").save(out, "PNG")
        return out.getvalue()

    def console_errors(self):
        return list(self.script("return window.quenlaConsoleErrors || ['no console capture']"))

    def drop_paths(self, x, y, paths):
        pytest.skip("webkit: a folder cannot be dropped: a DataTransfer a script makes holds "
                    "files alone, and WebDriver drags none from the disk")

    def choose_file(self, selector, path):
        # The path typed into the control, as the protocol has it for a file control: the
        # browser is on this machine, nothing to upload (WebKitWebDriver has no upload).
        from selenium.webdriver.remote.file_detector import UselessFileDetector

        with self.driver.file_detector_context(UselessFileDetector):
            self.driver.find_element("css selector", selector).send_keys(path)

    def set_viewport(self, width, height, scale=1, mobile=False, touch=False):
        """The window sized so that its viewport is `width` by `height`."""
        if scale != 1:
            if self.opened:
                pytest.skip("webkit: the device scale is MiniBrowser's from its start")
            self.quit()
            self._launch(scale)
        if touch:
            pytest.skip("webkit: WebKitWebDriver's touch pointer sends mouse events, no touch")
        self.driver.set_window_rect(width=width, height=height)
        sizes = "return [innerWidth, innerHeight, outerWidth, outerHeight]"
        # The window takes its new size a moment after the driver answers.
        try:
            inner = wait_for(lambda: (lambda found: found[2:] == [width, height] and found)(
                self.script(sizes)), "MiniBrowser's window to be %dx%d" % (width, height),
                RESIZE_TIMEOUT)
        except WaitTimeout:
            inner = self.script(sizes)
        self.driver.set_window_rect(width=width + inner[2] - inner[0],
                                    height=height + inner[3] - inner[1])
        try:
            wait_for(lambda: self.script(sizes)[:2] == [width, height],
                     "MiniBrowser's viewport to be %dx%d" % (width, height), RESIZE_TIMEOUT)
        except WaitTimeout:
            pytest.skip("webkit: MiniBrowser's viewport cannot be %dx%d, only %dx%d (its "
                        "window's least size)" % (width, height, *self.script(sizes)[:2]))

    def set_languages(self, accept):
        pytest.skip("webkit: MiniBrowser takes its languages from nothing a test sets")

    def _windows(self, command):
        """xdotool's `command` on each of MiniBrowser's windows: the only ones on the display."""
        if not shutil.which("xdotool"):
            pytest.skip("webkit: no xdotool to hide MiniBrowser's window")
        environment = dict(os.environ, DISPLAY=self.display)
        found = subprocess.run(["xdotool", "search", "--name", ""], env=environment,
                               capture_output=True, text=True, timeout=SHORT_TIMEOUT)
        for window in found.stdout.split():
            subprocess.run(["xdotool", command, "--sync", window], env=environment,
                           capture_output=True, timeout=SHORT_TIMEOUT)

    def hide(self):
        """The browser's window unmapped, as a window manager does when it minimizes one:
        there is none here to ask."""
        self._windows("windowunmap")

    def show(self):
        self._windows("windowmap")

    def quit(self):
        if self.driver is not None:
            try:
                self.driver.quit()
            except Exception:  # the browser already gone: nothing more to end
                pass
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(SHORT_TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(SHORT_TIMEOUT)
        if hasattr(self, "log"):
            self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)


BROWSERS = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}
