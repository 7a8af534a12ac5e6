"""Window titles as the window manager reads them, and the program started under a name and a
locale of the test's choosing. Debian's python3-xlib and localedef (package locales); run with
/usr/bin/python3."""

import os
import shutil
import subprocess

from Xlib import X, Xatom, display

import e2e_support as e2e


def make_locale(folder, name, source, charmap):
    """Compiles locale `name` into `folder`, for LOCPATH: nothing is installed on the system."""
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, name)
    result = subprocess.run(["localedef", "-i", source, "-f", charmap, target],
                            capture_output=True, text=True)
    if not os.path.isdir(target):
        raise AssertionError("localedef made no %s: %s" % (name, result.stderr))
    return folder


def start_as(session, file_name, env):
    """Starts a copy of the program named `file_name` (bytes, as the file system has it): a
    copy, since the program reads its name from /proc/self/exe, which a symbolic link would
    resolve."""
    copy = os.path.join(os.fsencode(session.scratch), file_name)
    shutil.copy(e2e.QUENLA, copy)
    session._program_log = open(os.path.join(session.scratch, "program.log"), "wb")
    session.program = subprocess.Popen([copy], cwd=session.folder, env=env,
                                       stdout=session._program_log, stderr=subprocess.STDOUT)
    session.main = e2e.wait_for(lambda: session.top_window(e2e.MAIN_CAPTION), e2e.SHORT_TIMEOUT,
                                "the main window")
    e2e.wait_for(session.shows_only_form_colour, e2e.SHORT_TIMEOUT, "the main window painted")


class Titles:
    """The title properties of top-level windows."""

    def __init__(self, session):
        self._display = display.Display(session.env["DISPLAY"])
        self._utf8 = self._display.intern_atom("UTF8_STRING")

    def close(self):
        self._display.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _raw(self, window, name):
        """(type name, bytes) of property `name`, or None."""
        atom = self._display.intern_atom(name)
        reply = window.get_full_property(atom, X.AnyPropertyType)
        if reply is None:
            return None
        value = reply.value
        data = value.encode("latin-1") if isinstance(value, str) else bytes(value)
        return self._display.get_atom_name(reply.property_type), data

    def of(self, window_id):
        window = self._display.create_resource_object("window", int(window_id))
        return {name: self._raw(window, name)
                for name in ("WM_NAME", "WM_ICON_NAME", "_NET_WM_NAME", "_NET_WM_ICON_NAME")}

    def other_top_windows(self, known_id):
        """Mapped top-level windows with a WM_NAME, other than `known_id`."""
        root = self._display.screen().root
        found = []
        for window in root.query_tree().children:
            if window.id == int(known_id):
                continue
            if window.get_attributes().map_state != X.IsViewable:
                continue
            if window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType) is not None:
                found.append(window.id)
        return found
