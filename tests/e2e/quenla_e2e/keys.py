"""Keys sent straight to a window, one event at a time, and the keyboard focus moved, all on one
connection to the display so that the server takes them in exactly the order given (Linux
driver; Debian's python3-xlib).

A held key is replayed as the server sends it to a client that asked for detectable auto-repeat:
the press, further presses while it is down, one release. The server's own auto-repeat runs on a
timer, and presses faked through XTEST for a key already down are dropped, so neither gives an
exact count."""

from Xlib import X, XK
from Xlib.protocol import event

from .xconnection import XConnection


class Keyboard(XConnection):
    """Key events for the window `window_id` on the display `display_name`."""

    def __init__(self, display_name, window_id):
        super().__init__(display_name)
        self._window = self.window(window_id)
        self._time = 1

    def _keycode(self, name):
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise AssertionError("no key for " + name)
        return code

    def _send(self, kind, name):
        self._time += 40
        root = self.root
        self._window.send_event(
            kind(time=self._time, root=root, window=self._window, same_screen=1, child=X.NONE,
                 root_x=0, root_y=0, event_x=0, event_y=0, state=0,
                 detail=self._keycode(name)),
            event_mask=0, propagate=False)

    def focus(self):
        self.display.set_input_focus(self._window, X.RevertToParent, X.CurrentTime)

    def focus_nowhere(self):
        """No window has the focus: the window is told it lost it."""
        self.display.set_input_focus(X.NONE, X.RevertToNone, X.CurrentTime)

    def down(self, name):
        self._send(event.KeyPress, name)

    def up(self, name):
        self._send(event.KeyRelease, name)

    def held(self, name, presses):
        """`name` pressed, pressed again `presses - 1` times while down, then let go."""
        for _ in range(presses):
            self.down(name)
        self.up(name)

    def sync(self):
        """Returns once the server has taken everything sent so far."""
        self.display.sync()
