"""A small WebDriver BiDi client for Firefox, which speaks the protocol itself when started with
--remote-debugging-port (Debian has no separate driver for it), over python3-websocket.

    with bidi.Firefox(url, prefs={"layout.frame_rate": 30}) as firefox:
        firefox.call("return document.title")        # a function body, as Selenium's scripts
        firefox.evaluate("1 + 1")                     # an expression
        firefox.command("browsingContext.captureScreenshot", context=firefox.context)

Firefox runs headless on a profile of its own (a scratch folder, its prefs in user.js), started
on `url` itself: started on about:blank its focus stays in the address bar, so keys typed into
the page would never reach it. Events (log.entryAdded and the like) are handed to the callbacks
given to `on`; commands wait for their answer, bounded."""

import importlib.util
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading

from .waits import SHORT_TIMEOUT, wait_for

FIREFOX = os.environ.get("QUENLA_FIREFOX", "/usr/bin/firefox-esr")
LISTENING = re.compile(r"WebDriver BiDi listening on (ws://\S+)")
# Prefs every test profile has: no first-run pages, no updates, nothing sent away.
QUIET_PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.tabs.warnOnClose": False,
}


class BidiError(AssertionError):
    pass


def missing():
    """What the client cannot run without, as a list of names."""
    found = []
    if not os.path.exists(FIREFOX):
        found.append(FIREFOX)
    if importlib.util.find_spec("websocket") is None:
        found.append("python3-websocket")
    return found


def local_value(value):
    """A Python value as BiDi's LocalValue, for the arguments of a function called."""
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [local_value(v) for v in value]}
    if isinstance(value, dict):
        return {"type": "object", "value": [[k, local_value(v)] for k, v in value.items()]}
    raise TypeError("no BiDi value for %r" % (value,))


def python_value(remote):
    """A RemoteValue as Python's: numbers, strings, arrays and plain objects; anything else
    (a node, a window) as its type's name."""
    kind = remote.get("type")
    value = remote.get("value")
    if kind in ("undefined", "null"):
        return None
    if kind == "number":
        if value in ("NaN", "-0", "Infinity", "-Infinity"):
            return float(value.replace("-0", "-0.0")) if value != "NaN" else float("nan")
        return value
    if kind in ("string", "boolean", "bigint"):
        return int(value) if kind == "bigint" else value
    if kind in ("array", "set"):
        return [python_value(v) for v in value or []]
    if kind in ("object", "map"):
        return {(k if isinstance(k, str) else python_value(k)): python_value(v)
                for k, v in value or []}
    return kind


class Firefox:
    """Firefox, headless, on its own profile with `prefs`, showing `url`, with a BiDi session;
    `context` is its tab's browsing context."""

    def __init__(self, url, prefs=None, size=None, headless=True, arguments=()):
        import websocket

        self.profile = tempfile.mkdtemp(prefix="quenla-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in {**QUIET_PREFS, **(prefs or {})}.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        command = [FIREFOX, "--remote-debugging-port=0", "--profile", self.profile, "--no-remote",
                   "--new-instance"]
        if headless:
            command.append("--headless")
        if size:
            command.append("--window-size=%d,%d" % size)
        self.process = subprocess.Popen([*command, *arguments, url], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True, errors="replace")
        self._lock = threading.Condition()
        self._answers = {}
        self._listeners = {}
        self._next_id = 0
        self._address = None
        self._err_lines = []
        self.socket = None
        self._stderr = threading.Thread(target=self._read_stderr, daemon=True)
        self._stderr.start()
        try:
            wait_for(lambda: self._address or self.process.poll() is not None,
                     "Firefox to listen for WebDriver BiDi", SHORT_TIMEOUT,
                     lambda: "its output: %s" % self._err_lines[-5:])
            if not self._address:
                raise BidiError("Firefox exited with %s: %s" % (self.process.returncode,
                                                                self._err_lines[-5:]))
            self.socket = websocket.create_connection(self._address + "/session",
                                                      timeout=SHORT_TIMEOUT,
                                                      suppress_origin=True)
            self._reader = threading.Thread(target=self._read, daemon=True)
            self._reader.start()
            self.command("session.new", capabilities={})
            tree = self.command("browsingContext.getTree", maxDepth=0)
            self.context = tree["contexts"][0]["context"]
            self.wait_loaded()
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _read_stderr(self):
        for line in self.process.stderr:
            self._err_lines.append(line.rstrip())
            found = LISTENING.search(line)
            if found:
                self._address = found.group(1)

    def _read(self):
        import websocket

        while True:
            try:
                message = json.loads(self.socket.recv())
            except (websocket.WebSocketException, OSError, ValueError):
                with self._lock:
                    self._answers[None] = "the connection closed"
                    self._lock.notify_all()
                return
            if "id" in message:
                with self._lock:
                    self._answers[message["id"]] = message
                    self._lock.notify_all()
            else:
                for listener in self._listeners.get(message.get("method"), ()):
                    listener(message.get("params", {}))

    def on(self, event, callback):
        """Hands every `event` (log.entryAdded, ...) to `callback(params)`, from the reader's
        thread; subscribes the session to it."""
        self._listeners.setdefault(event, []).append(callback)
        self.command("session.subscribe", events=[event])

    def command(self, method, timeout=SHORT_TIMEOUT, **params):
        """Sends a command and returns its result; an error answer raises BidiError."""
        with self._lock:
            self._next_id += 1
            number = self._next_id
        self.socket.send(json.dumps({"id": number, "method": method, "params": params}))
        with self._lock:
            if not self._lock.wait_for(lambda: number in self._answers or None in self._answers,
                                       timeout):
                raise BidiError("no answer to %s in %d s" % (method, timeout))
            if number not in self._answers:
                raise BidiError("%s: %s" % (method, self._answers[None]))
            answer = self._answers.pop(number)
        if answer.get("type") == "error":
            raise BidiError("%s: %s: %s" % (method, answer.get("error"), answer.get("message")))
        return answer["result"]

    def _result(self, found):
        if found.get("type") == "exception":
            details = found.get("exceptionDetails", {})
            raise BidiError("the script threw: %s" % details.get("text", details))
        return python_value(found["result"])

    def evaluate(self, expression, timeout=SHORT_TIMEOUT):
        """An expression's value in the page, a promise awaited."""
        return self._result(self.command(
            "script.evaluate", timeout=timeout, expression=expression,
            target={"context": self.context}, awaitPromise=True))

    def call(self, body, *args, timeout=SHORT_TIMEOUT):
        """A function body's value in the page, with `arguments` as Selenium's scripts have
        them: `return` gives the value, a promise returned is awaited."""
        return self._result(self.command(
            "script.callFunction", timeout=timeout,
            functionDeclaration="function() {\n%s\n}" % body,
            arguments=[local_value(a) for a in args],
            target={"context": self.context}, awaitPromise=True))

    def navigate(self, url):
        self.command("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def wait_loaded(self, timeout=SHORT_TIMEOUT):
        """Waits until the tab shows a document of its own, loaded: not the blank one a new tab
        has before its first page."""
        wait_for(lambda: self.evaluate("location.href !== 'about:blank' && "
                                       "document.readyState === 'complete'"),
                 "Firefox to load its first page", timeout,
                 lambda: str(self.evaluate("[location.href, document.readyState]")))

    def close(self):
        """Ends the session and Firefox, and removes the profile."""
        if self.socket is not None:
            try:
                self.command("browser.close", timeout=5)
            except (BidiError, OSError):
                pass
            try:
                self.socket.close()
            except OSError:
                pass
            self.socket = None
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(SHORT_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(SHORT_TIMEOUT)
        shutil.rmtree(self.profile, ignore_errors=True)
