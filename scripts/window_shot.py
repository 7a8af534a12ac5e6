"""Takes the README's first picture: the real program's window as it first shows, in the frame a
window manager gives it (the title bar, the icon, the button), before any click.

    window_shot.py PROGRAM PICTURES_DIR OUT.png

On a virtual display of its own with openbox on it, PROGRAM is started in PICTURES_DIR; once its
window is framed, painted and the program waits for input, the frame is read from the screen
until two readings agree, and saved as a PNG. Debian's python3 with python3-xlib and Pillow,
Xvfb and openbox; every wait is bounded and says what it waited for.
"""

import os
import subprocess
import sys
import tempfile

from PIL import Image
from Xlib import X

# The end-to-end harness's display, window manager and waits.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests",
                                "e2e"))
from quenla_e2e import designed, linux, pictures, window_manager, xvfb  # noqa: E402
from quenla_e2e.waits import SHORT_TIMEOUT, wait_for  # noqa: E402
from quenla_e2e.xconnection import unless_vanished  # noqa: E402


class Desktop:
    """What the harness's openbox needs of a stage: a scratch folder and the display's
    environment."""

    def __init__(self, scratch, display):
        self.scratch = scratch
        self.env = dict(os.environ, DISPLAY=display)


def framed_and_idle(screen, program):
    """The frame around the program's window once the window, its client area and its button
    are shown, the window has the focus and the program waits for input; None before."""
    if program.poll() is not None:
        raise SystemExit("window shot: the program exited with %d" % program.returncode)
    found = screen.framed(designed.CAPTION)
    if not found:
        return None
    window, frame = found
    # Focused, as a new window is: its title bar drawn as the active one's.
    if screen.cardinals(screen.root, "_NET_ACTIVE_WINDOW") != [window.id]:
        return None
    clients = window.query_tree().children
    if not clients or not clients[0].query_tree().children:
        return None
    with open("/proc/%d/syscall" % program.pid) as f:
        if f.read().split(" ")[0] not in linux.SELECT_CALLS:
            return None
    client = read(clients[0], *screen.on_screen(clients[0])[2:])
    painted = Image.new("RGB", client.size, pictures.FORM_COLOUR)
    left, top, right, bottom = designed.BUTTON
    painted.paste(client.crop((left, top, right, bottom)), (left, top))
    return frame if client.tobytes() == painted.tobytes() else None


def read(window, width, height):
    """What `window` shows, as an RGB image (a 24-bit display's pixels are BGRX)."""
    image = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
    return Image.frombytes("RGB", (width, height), image.data, "raw", "BGRX")


def main(program_path, pictures_dir, out):
    with tempfile.TemporaryDirectory() as scratch, \
            open(os.path.join(scratch, "xvfb.log"), "wb") as log:
        server, name = xvfb.start(["-screen", "0", "1280x1024x24", "-dpi", "96", "-nolisten", "tcp",
                                   "-noreset"], log)
        try:
            desktop = Desktop(scratch, name)
            with window_manager.openbox(desktop), window_manager.Screen(desktop) as screen:
                program = subprocess.Popen([os.path.abspath(program_path)], cwd=pictures_dir,
                                           env=desktop.env)
                try:
                    frame = wait_for(
                        lambda: unless_vanished(lambda: framed_and_idle(screen, program)),
                        "the window framed, painted and idle", SHORT_TIMEOUT)
                    x, y, width, height = screen.outer(frame)
                    last = [None]

                    def settled():
                        shot = screen.root.get_image(x, y, width, height, X.ZPixmap,
                                                     0xFFFFFFFF).data
                        same = shot == last[0]
                        last[0] = shot
                        return same

                    wait_for(settled, "two readings of the frame to agree", SHORT_TIMEOUT)
                    Image.frombytes("RGB", (width, height), last[0], "raw", "BGRX").save(
                        out, optimize=True)
                finally:
                    program.kill()
                    program.wait()
        finally:
            server.kill()
            server.wait()
    print("window shot: %s, %dx%d" % (out, width, height))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
