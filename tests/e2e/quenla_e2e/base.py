"""What both drivers share: the stage a test plays on (a scratch folder, the program's folder of
pictures, a reference folder and the open counter) and the program's common waits."""

import os
import shutil
import tempfile

from . import designed, pictures
from .opens import FileOpens
from .waits import RUN_TIMEOUT, SHORT_TIMEOUT, wait_for


def application_title(executable):
    """The stop box's caption: the executable's name without its folder, cut at its first
    ".", every character after the first in lower case."""
    name = os.path.basename(executable).split(".")[0]
    return name[:1] + name[1:].lower()


class Box:
    """A stop box: its rectangle on the screen (left, top, right, bottom) and what the driver
    could read of it (`text` is None where the driver cannot read the box's text)."""

    def __init__(self, rect, text=None, fields=None, window=None):
        self.rect, self.text, self.fields, self.window = rect, text, fields or {}, window


class Program:
    """A started program. Drivers set `client` (the client area's left and top on the screen),
    `size`, `button` (left, top, right, bottom in client pixels) and define the input, shot, box
    and idle methods; the waits below build on them."""

    def __init__(self, stage):
        self.stage = stage
        self.opens = stage.opens

    # pictures
    def wait_for_picture(self, expected, masks=None, timeout=SHORT_TIMEOUT):
        """Waits until the client area shows `expected` outside `masks` (the button by default):
        the last frame reaches the screen a moment after its file was opened."""
        masks = [self.button] if masks is None else masks
        last = [None]

        def matches():
            last[0] = self.shot()
            return pictures.differences(last[0], expected, masks) == 0

        wait_for(matches, "the window to show the expected picture", timeout,
                 lambda: pictures.describe_differences(last[0], expected, masks))
        return last[0]

    def settled_shot(self, timeout=SHORT_TIMEOUT):
        """The client area once the program is idle and two shots taken around an idle check
        agree: what a run that is over left."""
        last = [None]

        def settled():
            self.wait_idle()
            first = self.shot()
            self.wait_idle()
            second = self.shot()
            last[0] = second
            return (first == second).all()

        wait_for(settled, "the idle window to show one picture", timeout)
        return last[0]

    def box_area(self, box):
        """A box's rectangle in client pixels, for masking."""
        left, top, right, bottom = box.rect
        x, y = self.client
        return (left - x, top - y, right - x, bottom - y)

    # runs
    def wait_for_opens(self, count, timeout=RUN_TIMEOUT):
        wait_for(lambda: self.opens.total() >= count, "%d picture loads" % count, timeout,
                 lambda: "%s so far" % self.opens.runs())

    def wait_for_runs(self, runs, timeout=RUN_TIMEOUT):
        """Waits for `runs` whole runs' opens, then for the program to be idle again."""
        self.wait_for_opens(runs * pictures.RUN_LOADS, timeout)
        self.wait_idle()

    def play_whole_run(self, expected, runs_before=0):
        self.click_button()
        self.wait_for_opens((runs_before + 1) * pictures.RUN_LOADS)
        self.wait_for_picture(expected)
        self.wait_idle()

    def click_button(self, repeat=1):
        left, top, right, bottom = self.button
        self.click_at(self.client[0] + (left + right) // 2, self.client[1] + (top + bottom) // 2,
                      repeat)

    def close_and_exit_code(self):
        """Closes the window through the input queue, after whatever input came before, and
        returns the exit code: once the program is gone, nothing can add to its opens."""
        self.close_by_input()
        return self.exit_code()


class Stage:
    """The folders a test plays in and the program started there; closed after the test."""

    def __init__(self, driver, pictures_present=True):
        self.driver = driver
        self.scratch = tempfile.mkdtemp(prefix="quenla-e2e-")
        # The program's folder holds the pictures and nothing the tests write meanwhile: files
        # are made elsewhere and renamed in.
        self.folder = os.path.join(self.scratch, "pictures")
        self.reference_folder = os.path.join(self.scratch, "reference")
        for folder in (self.folder, self.reference_folder):
            os.mkdir(folder)
        pictures.write_test_pictures(self.reference_folder)
        if pictures_present:
            pictures.write_test_pictures(self.folder)
        self.opens = FileOpens(self.folder)
        self.programs = []
        self._expected = {}

    def path(self, name):
        return os.path.join(self.folder, name)

    def aside(self, name):
        """Where a picture is kept out of the program's folder."""
        return os.path.join(self.scratch, name)

    def start(self, **options):
        program = self.driver.start(self, **options)
        self.programs.append(program)
        return program

    def render(self, folder=None, size=None):
        """What the off-screen window shows after one run on the pictures in `folder` (the
        reference folder by default, whose pictures match the program's), and the text of the
        box that stopped it, "" when none did."""
        return self.driver.render(self, folder or self.reference_folder,
                                  size or designed.CLIENT_SIZE)

    def expected_after_run(self, size=None):
        size = size or designed.CLIENT_SIZE
        if size not in self._expected:
            image, message = self.render(size=size)
            assert message == "", "the reference run stopped: " + message
            self._expected[size] = image
        return self._expected[size]

    def reference_without(self, *names):
        """A folder with the test pictures but `names`, for references of runs that stop."""
        folder = tempfile.mkdtemp(prefix="reference-", dir=self.scratch)
        pictures.write_test_pictures(folder, [n for n in pictures.PICTURES if n not in names])
        return folder

    def close(self):
        for program in self.programs:
            program.kill()
        self.opens.close()
        self.driver.stage_closed(self)
        shutil.rmtree(self.scratch, ignore_errors=True)
