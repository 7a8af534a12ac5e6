"""One connection to an X display (Debian's python3-xlib), closed at the end of a `with`."""

from Xlib import display, error

# What a request about a window raises when the window was destroyed after it was listed: a
# window manager makes and unmakes windows of its own while the program's window is framed.
VANISHED = (error.BadWindow, error.BadDrawable)


def unless_vanished(read):
    """What `read()` gives, or None when a window it asked about was destroyed meanwhile: a
    state to read again, as a wait does."""
    try:
        return read()
    except VANISHED:
        return None


class XConnection:
    def __init__(self, display_name):
        self.display = display.Display(display_name)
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
