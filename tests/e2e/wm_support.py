"""The program under a real window manager (Debian's openbox) on the session's display: the
manager started and waited for, the program's window found under the frame it gets, the
frame's place, size and extents, and the frame's close box. Debian's python3-xlib; run with
/usr/bin/python3."""

import os
import subprocess

from Xlib import X, Xatom, display
from Xlib.protocol import event

import e2e_support as e2e

OPENBOX_CONFIG = """<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
</openbox_config>
"""


class Screen:
    """A connection to the session's display, for reading windows and their properties."""

    def __init__(self, session):
        self.display = display.Display(session.env["DISPLAY"])
        self.root = self.display.screen().root

    def close(self):
        self.display.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def atom(self, name):
        return self.display.intern_atom(name)

    def window(self, window_id):
        return self.display.create_resource_object("window", int(window_id))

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
            reply = child.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
            if reply and bytes(reply.value).decode("utf-8", "replace") == name:
                return child
            found = self.find_named(name, child)
            if found:
                return found
        return None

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
            e2e.wait_for(answered, e2e.SHORT_TIMEOUT,
                         "the window manager to answer a request for frame extents")
        finally:
            probe.destroy()
            self.display.sync()


def start_openbox(session):
    """Starts openbox with a configuration of the test's own (one desktop, the close box at the
    right end of the title bar) and waits until it manages the display and answers requests
    for frame extents."""
    config = os.path.join(session.scratch, "openbox-rc.xml")
    with open(config, "w") as f:
        f.write(OPENBOX_CONFIG)
    log = open(os.path.join(session.scratch, "openbox.log"), "wb")
    manager = subprocess.Popen(["openbox", "--sm-disable", "--config-file", config],
                               env=dict(session.env, HOME=session.scratch), stdout=log,
                               stderr=subprocess.STDOUT)
    log.close()
    with Screen(session) as screen:
        e2e.wait_for(screen.manager_ready, e2e.SHORT_TIMEOUT, "openbox to manage the display")
        screen.wait_until_frame_extents_answered()
    return manager


def window_record(screen, window):
    x, y, w, h = screen.on_screen(window)
    return {"kind": "top", "id": str(window.id), "x": x, "y": y, "w": w, "h": h,
            "name": e2e.MAIN_CAPTION}


def start_managed(session):
    """Starts the program under the running window manager and waits until its window is shown
    in its frame and painted; sets session.main to the program's own top-level window."""
    session._program_log = open(os.path.join(session.scratch, "program.log"), "wb")
    session.program = subprocess.Popen([e2e.QUENLA], cwd=session.folder, env=session.env,
                                       stdout=session._program_log, stderr=subprocess.STDOUT)
    with Screen(session) as screen:
        def shown():
            window = screen.find_named(e2e.MAIN_CAPTION)
            if not window or not screen.mapped(window):
                return None
            frame = screen.frame_of(window)
            if frame.id == window.id or not screen.mapped(frame):
                return None
            if screen.cardinals(window, "_NET_FRAME_EXTENTS") is None:
                return None
            return window

        window = e2e.wait_for(shown, e2e.SHORT_TIMEOUT, "the main window in its frame")
        session.main = window_record(screen, window)
    e2e.wait_for(lambda: client_shows_form_colour(session), e2e.SHORT_TIMEOUT,
                 "the main window to be painted")
    return session.main


def client_area(session):
    """The client area's window: the first child of the program's top-level window."""
    with Screen(session) as screen:
        child = screen.window(session.main["id"]).query_tree().children
        # Stacking order lists the bottom-most first; the client area is the program's first.
        return window_record(screen, child[0]) if child else None


def client_shows_form_colour(session):
    image = session.shot()
    return e2e.differences(image, e2e.Ppm.filled(image.width, image.height, e2e.FORM_COLOUR),
                           (e2e.BUTTON_AREA,)) == 0


def frame_geometry(session):
    """The frame's outer place and size, and the extents the window manager reports."""
    with Screen(session) as screen:
        window = screen.window(session.main["id"])
        frame = screen.frame_of(window)
        return screen.outer(frame), tuple(screen.cardinals(window, "_NET_FRAME_EXTENTS"))


def close_box_centre(session):
    """Screen coordinates of the frame's close box: the right-most of the small windows in the
    title bar, above the program's window."""
    with Screen(session) as screen:
        window = screen.window(session.main["id"])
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


def silent_manager(session):
    """A stand-in that says, as a window manager would, that it reports frame extents, and then
    never answers; keep the returned connection open for as long as it should say so."""
    screen = Screen(session)
    check = screen.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    for window in (screen.root, check):
        window.change_property(screen.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32,
                               [check.id])
    screen.root.change_property(screen.atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                                [screen.atom("_NET_REQUEST_FRAME_EXTENTS")])
    screen.display.sync()
    return screen
