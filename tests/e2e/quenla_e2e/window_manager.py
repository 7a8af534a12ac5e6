"""The Linux program under a window manager on the stage's display: Debian's openbox, started
and waited for, or a stand-in that claims frame extents and never answers; the program's window
found under the frame it gets, the frame's place, size and extents, and its close box (Debian's
python3-xlib)."""

import contextlib
import os
import subprocess

from Xlib import X, Xatom
from Xlib.protocol import event

from . import designed
from .linux import LinuxProgram
from .waits import SHORT_TIMEOUT, wait_for
from .xconnection import VANISHED, XConnection, unless_vanished

OPENBOX_CONFIG = """<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
</openbox_config>
"""


class Screen(XConnection):
    """A connection to the stage's display, for reading windows and their properties."""

    def __init__(self, stage):
        super().__init__(stage.env["DISPLAY"])

    def cardinals(self, window, name):
        reply = window.get_full_property(self.atom(name), X.AnyPropertyType)
        return list(reply.value) if reply else None

    def manager_ready(self):
        """Whether a window manager runs: its check window names itself (EWMH)."""
        check = self.cardinals(self.root, "_NET_SUPPORTING_WM_CHECK")
        if not check:
            return False
        child = self.window(check[0])
        return self.cardinals(child, "_NET_SUPPORTING_WM_CHECK") == check

    def find_named(self, name, window=None):
        """The first window under `window` (the root) whose _NET_WM_NAME is `name`."""
        window = window or self.root
        for child in window.query_tree().children:
            try:
                reply = child.get_full_property(self.atom("_NET_WM_NAME"),
                                                self.atom("UTF8_STRING"))
                if reply and bytes(reply.value).decode("utf-8", "replace") == name:
                    return child
                found = self.find_named(name, child)
            except VANISHED:
                continue  # destroyed since it was listed: not the one sought
            if found:
                return found
        return None

    def framed(self, name):
        """(window, frame) once the top-level window named `name` and the window manager's
        frame around it are both shown; None before."""
        window = self.find_named(name)
        if not window or not self.mapped(window):
            return None
        frame = self.frame_of(window)
        if frame.id == window.id or not self.mapped(frame):
            return None
        return window, frame

    def frame_of(self, window):
        """The window manager's frame around top-level `window`: its ancestor under the root."""
        while True:
            parent = window.query_tree().parent
            if parent.id == self.root.id:
                return window
            window = parent

    def on_screen(self, window):
        """(x, y, width, height) of `window`, its place in screen pixels."""
        geometry = window.get_geometry()
        at = self.root.translate_coords(window, 0, 0)
        return (at.x, at.y, geometry.width, geometry.height)

    def record(self, window):
        """`window` as the Linux driver describes windows (id, x, y, w, h on the screen)."""
        x, y, w, h = self.on_screen(window)
        return {"id": str(window.id), "x": x, "y": y, "w": w, "h": h}

    def outer(self, frame):
        """(x, y, width, height) of a frame window, its border included."""
        geometry = frame.get_geometry()
        border = 2 * geometry.border_width
        return (geometry.x, geometry.y, geometry.width + border, geometry.height + border)

    def mapped(self, window):
        return window.get_attributes().map_state == X.IsViewable

    def wait_until_frame_extents_answered(self):
        """Returns once the window manager has answered _NET_REQUEST_FRAME_EXTENTS for a window
        of our own, as the program asks before showing its window. A manager that has named its
        check window may still be starting and answer later than the program waits."""
        probe = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        request = event.ClientMessage(window=probe,
                                      client_type=self.atom("_NET_REQUEST_FRAME_EXTENTS"),
                                      data=(32, [0, 0, 0, 0, 0]))

        def answered():
            if self.cardinals(probe, "_NET_FRAME_EXTENTS") is not None:
                return True
            # Asked again until answered: a request sent before the manager took the root's
            # redirection would reach no one.
            self.root.send_event(request, event_mask=X.SubstructureRedirectMask |
                                 X.SubstructureNotifyMask)
            self.display.sync()
            return False

        try:
            wait_for(answered, "the window manager to answer a request for frame extents",
                     SHORT_TIMEOUT)
        finally:
            probe.destroy()
            self.display.sync()


@contextlib.contextmanager
def openbox(stage):
    """Openbox on the stage's display, with a configuration of the test's own (one desktop, the
    close box at the right end of the title bar), once it manages the display and answers
    requests for frame extents; ended after."""
    config = os.path.join(stage.scratch, "openbox-rc.xml")
    with open(config, "w") as f:
        f.write(OPENBOX_CONFIG)
    with open(os.path.join(stage.scratch, "openbox.log"), "wb") as log:
        manager = subprocess.Popen(["openbox", "--sm-disable", "--config-file", config],
                                   env=dict(stage.env, HOME=stage.scratch), stdout=log,
                                   stderr=subprocess.STDOUT)
    try:
        with Screen(stage) as screen:
            def ready():
                if manager.poll() is not None:
                    raise AssertionError("openbox exited with %d" % manager.returncode)
                return screen.manager_ready()

            wait_for(ready, "openbox to manage the display", SHORT_TIMEOUT)
            screen.wait_until_frame_extents_answered()
        yield manager
    finally:
        manager.kill()
        manager.wait()


def silent_manager(stage):
    """A stand-in that says, as a window manager would, that it reports frame extents, and then
    never answers; keep the returned connection open for as long as it should say so."""
    screen = Screen(stage)
    check = screen.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    for window in (screen.root, check):
        window.change_property(screen.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32,
                               [check.id])
    screen.root.change_property(screen.atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                                [screen.atom("_NET_REQUEST_FRAME_EXTENTS")])
    screen.display.sync()
    return screen


class ManagedProgram(LinuxProgram):
    """The program under a running window manager: its own top-level window is found inside the
    frame the manager gives it, once the frame is shown and the extents are set."""

    def refresh(self):
        with Screen(self.stage) as screen:
            def framed_parts():
                found = screen.framed(designed.CAPTION)
                if not found:
                    return None
                window, _ = found
                if screen.cardinals(window, "_NET_FRAME_EXTENTS") is None:
                    return None
                # Stacking order lists the bottom-most first: the client area is the window's
                # first child, the button the client area's.
                clients = window.query_tree().children
                if not clients or not screen.mapped(clients[0]):
                    return None
                buttons = clients[0].query_tree().children
                if not buttons or not screen.mapped(buttons[0]):
                    return None
                return [screen.record(w) for w in (window, clients[0], buttons[0])]

            def shown():
                self.fail_if_exited("its window was shown in its frame")
                return unless_vanished(framed_parts)

            self.main, self.client_window, button = wait_for(
                shown, "the main window in its frame, with its client area and button",
                self.start_timeout)
        self.client = (self.main["x"], self.main["y"])
        self.size = (self.main["w"], self.main["h"])
        left, top = button["x"] - self.main["x"], button["y"] - self.main["y"]
        self.button = (left, top, left + button["w"], top + button["h"])

    def frame_geometry(self):
        """The frame's outer place and size, and the extents the window manager reports (left,
        right, top, bottom)."""
        with Screen(self.stage) as screen:
            window = screen.window(self.main["id"])
            frame = screen.frame_of(window)
            return screen.outer(frame), tuple(screen.cardinals(window, "_NET_FRAME_EXTENTS"))

    def close_box_centre(self):
        """Screen coordinates of the frame's close box: the right-most of the small windows in
        the title bar, above the program's window."""
        with Screen(self.stage) as screen:
            window = screen.window(self.main["id"])
            frame = screen.frame_of(window)
            _, client_top, _, _ = screen.on_screen(window)
            best = None

            def walk(parent):
                nonlocal best
                for child in parent.query_tree().children:
                    if child.id == window.id:
                        continue
                    if screen.mapped(child):
                        x, y, w, h = screen.on_screen(child)
                        if y + h <= client_top and 8 <= w <= 32 and 8 <= h <= 32:
                            if best is None or x > best[0]:
                                best = (x, y, w, h)
                        walk(child)

            walk(frame)
            if best is None:
                raise AssertionError("no close box in the title bar")
            x, y, w, h = best
            return x + w // 2, y + h // 2
