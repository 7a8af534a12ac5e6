"""Window titles as a window manager reads them, and locales built for a test: what the Linux
program's title tests need (Debian's python3-xlib, and localedef from package locales)."""

import os
import subprocess

from Xlib import X, Xatom

from .waits import SHORT_TIMEOUT
from .xconnection import VANISHED, XConnection

PROPERTIES = ("WM_NAME", "WM_ICON_NAME", "_NET_WM_NAME", "_NET_WM_ICON_NAME")


def make_locale(folder, name, source, charmap):
    """Compiles locale `name` into `folder`, for LOCPATH: nothing is installed on the system."""
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, name)
    result = subprocess.run(["localedef", "-i", source, "-f", charmap, target],
                            capture_output=True, text=True, timeout=SHORT_TIMEOUT)
    if not os.path.isdir(target):
        raise AssertionError("localedef made no %s: %s" % (name, result.stderr))
    return folder


class Titles(XConnection):
    """The title properties of top-level windows on the stage's display."""

    def __init__(self, stage):
        super().__init__(stage.env["DISPLAY"])

    def _raw(self, window, name):
        """(type name, bytes) of property `name`, or None."""
        atom = self.atom(name)
        reply = window.get_full_property(atom, X.AnyPropertyType)
        if reply is None:
            return None
        value = reply.value
        data = value.encode("latin-1") if isinstance(value, str) else bytes(value)
        return self.display.get_atom_name(reply.property_type), data

    def of(self, window_id):
        window = self.window(window_id)
        return {name: self._raw(window, name) for name in PROPERTIES}

    def other_top_windows(self, known_id):
        """Mapped top-level windows with a WM_NAME, other than `known_id`."""
        root = self.root
        found = []
        for window in root.query_tree().children:
            if window.id == int(known_id):
                continue
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                if window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType) is not None:
                    found.append(window.id)
            except VANISHED:
                continue  # destroyed since it was listed
        return found
