"""Checks the window's class as a window manager first sees it: when it handles the map request.

    class_at_map.py PROGRAM CWD WM_CLASS

PROGRAM runs under the command line QUENLA_EMULATOR names when it is set (a cross build's
program on this machine).

On a virtual display of its own, a stand-in window manager (SubstructureRedirect on the root
window) reads each top-level window's WM_CLASS as soon as it gets its MapRequest, then maps the
window. PROGRAM, started in CWD, talks to the display through a relay that makes that window
manager as quick as one can be: once the program has asked for a top-level window to be mapped,
its next requests wait until the window manager has read the class, unless the program holds
the server grabbed (then the window manager's reading waits for the grab's end instead). The
main window's class at its map request must be exactly ("quenla", WM_CLASS), and so must it
still be once the window is mapped.

Debian's python3 with python3-xlib, and Xvfb; every wait is bounded and says what it waited for.
"""

import os
import select
import shlex
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

from Xlib import X, Xatom, display, error

# The end-to-end harness's display start (bounded, and saying why when Xvfb gives no display)
# and the designed window, from beside this file.
from quenla_e2e import designed, xvfb

CAPTION = designed.CAPTION
TIMEOUT = 30.0
CREATE_WINDOW, MAP_WINDOW, GRAB_SERVER, UNGRAB_SERVER = 1, 8, 36, 37
FIRST_RELAY_DISPLAY = 30000  # far above the numbers Xvfb -displayfd picks, from 0 up


def fail(message):
    raise SystemExit("class at map: " + message)


def start_display(log):
    server, name = xvfb.start(["-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                              log)
    return server, name[1:]


class WindowManager:
    """Redirects the root window's children's map requests and grants each one, noting the
    window's WM_CLASS (the property's bytes, None when unset) and name at that moment."""

    def __init__(self, name):
        self.x = display.Display(name)
        self.root = self.x.screen().root
        refused = error.CatchError(error.BadAccess)
        self.root.change_attributes(
            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask, onerror=refused)
        self.x.sync()
        if refused.get_error():
            fail("another client already redirects the root window")
        self.read = threading.Condition()
        self.at_map_request = {}  # window id: (WM_CLASS, name)
        self.mapped = set()

    def wm_class(self, window):
        prop = window.get_full_property(Xatom.WM_CLASS, Xatom.STRING)
        return bytes(prop.value) if prop else None

    def handle(self, event):
        if event.type == X.MapRequest:
            window = event.window
            seen = (self.wm_class(window), window.get_wm_name())
            with self.read:
                self.at_map_request[window.id] = seen
                self.read.notify_all()
            window.map()
            self.x.flush()
        elif event.type == X.MapNotify:
            self.mapped.add(event.window.id)

    def wait_until_read(self, wid):
        with self.read:
            return self.read.wait_for(lambda: wid in self.at_map_request, TIMEOUT)

    def run_until(self, condition, what, program, relay):
        deadline = time.monotonic() + TIMEOUT
        while True:
            while self.x.pending_events():
                self.handle(self.x.next_event())
            if relay.failure:
                fail(relay.failure)
            if condition():
                return
            if program.poll() is not None:
                fail("the program exited with %d while waiting for %s"
                     % (program.returncode, what))
            left = deadline - time.monotonic()
            if left <= 0:
                fail("timed out waiting for " + what)
            select.select([self.x.fileno()], [], [], min(left, 0.2))

    def main_window(self):
        with self.read:
            for wid, (_, name) in self.at_map_request.items():
                if name == CAPTION and wid in self.mapped:
                    return wid
        return None


def padded(size):
    return (size + 3) // 4 * 4


def read_exactly(sock, size):
    data = b""
    while len(data) < size:
        chunk = sock.recv(size - len(data))
        if not chunk:
            return None
        data += chunk
    return data


class Relay:
    """Carries the program's connections to the display, reading the requests on the way: a
    top-level window's map request outside a server grab holds the program's next requests
    until the window manager has read that window's class."""

    def __init__(self, number, root, manager):
        self.server_path = "/tmp/.X11-unix/X" + number
        self.root, self.manager = root, manager
        self.failure = None
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.display = self.bind_free_display()
        self.listener.listen()
        threading.Thread(target=self.accept, daemon=True).start()

    def bind_free_display(self):
        # An abstract socket: binding it is atomic, and it leaves no file behind.
        for number in range(FIRST_RELAY_DISPLAY, FIRST_RELAY_DISPLAY + 1000):
            try:
                self.listener.bind("\0/tmp/.X11-unix/X%d" % number)
                return ":%d" % number
            except OSError:
                continue
        fail("no free display number for the relay")

    def accept(self):
        while True:
            try:
                program, _ = self.listener.accept()
            except OSError:
                return
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.server_path)
            threading.Thread(target=self.copy_replies, args=(server, program),
                             daemon=True).start()
            threading.Thread(target=self.relay_requests, args=(program, server),
                             daemon=True).start()

    def close(self):
        self.listener.close()

    @staticmethod
    def copy_replies(server, program):
        try:
            while data := server.recv(65536):
                program.sendall(data)
        except OSError:
            pass
        program.close()

    def relay_requests(self, program, server):
        try:
            self.read_requests(program, server)
        except OSError:
            pass
        server.close()

    def read_requests(self, program, server):
        setup = read_exactly(program, 12)
        if setup is None:
            return
        order = "<" if setup[:1] == b"l" else ">"
        name_length, data_length = struct.unpack(order + "HH", setup[6:10])
        setup += read_exactly(program, padded(name_length) + padded(data_length)) or b""
        server.sendall(setup)
        top_levels, grabbed = set(), False
        while (header := read_exactly(program, 4)) is not None:
            units = struct.unpack(order + "H", header[2:4])[0]
            if units == 0:  # BIG-REQUESTS: the length follows the header
                header += read_exactly(program, 4) or b""
                units = struct.unpack(order + "I", header[4:8])[0]
            request = header + (read_exactly(program, units * 4 - len(header)) or b"")
            server.sendall(request)
            opcode = request[0]
            if opcode == CREATE_WINDOW:
                wid, parent = struct.unpack(order + "II", request[4:12])
                if parent == self.root:
                    top_levels.add(wid)
            elif opcode in (GRAB_SERVER, UNGRAB_SERVER):
                grabbed = opcode == GRAB_SERVER
            elif opcode == MAP_WINDOW and not grabbed:
                wid = struct.unpack(order + "I", request[4:8])[0]
                if wid in top_levels and not self.manager.wait_until_read(wid):
                    self.failure = "no map request for window %#x reached the window manager" % wid


def stop(process):
    if process and process.poll() is None:
        process.terminate()
        process.wait()


def main(program_path, cwd, app_class):
    expected = b"quenla\0" + app_class.encode() + b"\0"
    with tempfile.TemporaryDirectory(prefix="quenla-class-") as scratch:
        log = open(os.path.join(scratch, "xvfb.log"), "wb")
        xvfb, number = start_display(log)
        program = manager = relay = None
        try:
            manager = WindowManager(":" + number)
            relay = Relay(number, manager.root.id, manager)
            emulator = shlex.split(os.environ.get("QUENLA_EMULATOR", ""))
            program = subprocess.Popen([*emulator, os.path.abspath(program_path)], cwd=cwd,
                                       env=dict(os.environ, DISPLAY=relay.display))
            manager.run_until(manager.main_window,
                              "the main window's map request, granted and mapped", program, relay)
            wid = manager.main_window()
            at_request = manager.at_map_request[wid][0]
            if at_request != expected:
                fail("WM_CLASS was %r when the window manager got the map request, expected %r"
                     % (at_request, expected))
            now = manager.wm_class(manager.x.create_resource_object("window", wid))
            if now != expected:
                fail("WM_CLASS is %r once mapped, expected %r" % (now, expected))
            print("class at map: WM_CLASS %r from the map request on" % expected)
        finally:
            stop(program)
            if relay:
                relay.close()
            if manager:
                manager.x.close()
            stop(xvfb)
            log.close()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
