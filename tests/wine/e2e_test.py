"""The Windows program end to end under Wine, on the X display of $DISPLAY.

Each test starts quenla.exe in a folder of its own, drives it as a user would (xdotool on the X
display, or the system menu's Close), and looks at it from outside: what its client area shows
(read back from the X server), which picture files it opens (inotify), its windows and its stop
box (a second Windows process, quenla_wine_probe.exe), and its exit code.

Environment: QUENLA_WIN32_BUILD (quenla.exe, the probe and the pictures), QUENLA_NATIVE_BUILD
(tests/quenla_render_offscreen, the reference), DISPLAY and WINEPREFIX.
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from file_opens import FileOpens  # noqa: E402
import screen  # noqa: E402

WIN32_BUILD = os.path.abspath(os.environ.get("QUENLA_WIN32_BUILD", "build-win32"))
NATIVE_BUILD = os.path.abspath(os.environ.get("QUENLA_NATIVE_BUILD", "build"))
PROGRAM = os.path.join(WIN32_BUILD, "quenla.exe")
PROBE = os.path.join(WIN32_BUILD, "quenla_wine_probe.exe")
RENDER = os.path.join(NATIVE_BUILD, "tests", "quenla_render_offscreen")
DISPLAY = os.environ.get("DISPLAY", "")

CAPTION = "Quenla et une feuille dans le vent"
TITLE = "quenla"  # the application title, from quenla.exe
FIRST, SECOND = "quenla1f.bmp", "quenla2f.bmp"
FIRST_FRAMES, SECOND_FRAMES = 5001, 4501
IDOK = 1
SHOW_NORMAL, SHOW_MAXIMIZED, SHOW_MIN_NO_ACTIVE = 1, 3, 7
RUN_SECONDS = 120  # far beyond a run's length, for waits that must not hang forever
QUIET_SECONDS = 1.5  # how long a key that must do nothing is given to do something


def probe(*args, check=True):
    # Output through a file, not a pipe: a program the probe starts inherits its output and would
    # hold a pipe open long after the probe is done.
    with tempfile.TemporaryFile() as out:
        done = subprocess.run(["wine", PROBE, *map(str, args)], stdout=out,
                              stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                              timeout=RUN_SECONDS)
        out.seek(0)
        output = out.read().decode("utf-8")
    if check and done.returncode != 0:
        raise AssertionError(f"probe {' '.join(map(str, args))}: exit {done.returncode}")
    return output


def fields(output):
    """The probe's 'name value...' lines as a dictionary of strings."""
    found = {}
    for line in output.splitlines():
        name, _, value = line.partition(" ")
        found[name] = value
    return found


def numbers(value):
    return [int(v) for v in value.split()]


def wait_until(condition, what, seconds=RUN_SECONDS):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def setUpModule():
    # One Wine server for every program of the tests, started before the first of them: two Wine
    # programs starting a server at the same moment can leave one of them waiting forever.
    subprocess.run(["wineserver", "-p"], check=False)


_references = {}


def reference(pictures, width, height):
    """What the off-screen window shows after one run with the given pictures present, and the
    text of the stop box the run ends with (None when it plays to its end)."""
    key = (tuple(sorted(pictures)), width, height)
    if key not in _references:
        with tempfile.TemporaryDirectory(prefix="quenla_ref_") as folder:
            for name in pictures:
                shutil.copy(os.path.join(WIN32_BUILD, name), folder)
            out = os.path.join(folder, "ref.ppm")
            done = subprocess.run([RENDER, out, str(width), str(height)], cwd=folder,
                                  capture_output=True, text=True)
            if done.returncode not in (0, 3):
                raise AssertionError(f"reference render failed: {done.returncode} {done.stdout}")
            box = done.stdout.strip() if done.returncode == 3 else None
            _references[key] = (screen.read_ppm(out), box)
    return _references[key]


class Program:
    """quenla.exe running in a folder of its own."""

    def __init__(self, folder, opens):
        self.folder, self.opens = folder, opens
        self.process = subprocess.Popen(["wine", PROGRAM], cwd=folder, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Wine knows the window before the X server shows it; input goes to what X shows. The
        # window is shown only once its button exists: its geometry is read after that.
        wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                           CAPTION], capture_output=True).returncode == 0,
                   "the window on the X display", 30)
        geometry = fields(probe("geometry", CAPTION))
        self.client = numbers(geometry["client"])  # screen left, top; width, height
        self.outer = numbers(geometry["outer"])
        self.button = numbers(geometry["button"])  # client left, top, right, bottom
        self.idle()

    def idle(self):
        probe("idle", CAPTION, RUN_SECONDS)

    def state(self):
        return {k: int(v) for k, v in fields(probe("state", CAPTION)).items()}

    def click_button(self, repeat=1):
        left, top = self.client[0], self.client[1]
        x = left + (self.button[0] + self.button[2]) // 2
        y = top + (self.button[1] + self.button[3]) // 2
        # From elsewhere onto the button, so that it sees the pointer arrive.
        xdotool("mousemove", x - 10, y - 10)
        xdotool("mousemove", x, y)
        xdotool("click", "--repeat", repeat, "--delay", 60, 1)

    def wait_for_runs(self, runs, second_frames_per_run=SECOND_FRAMES):
        wait_until(lambda: self.opens.count(FIRST) >= runs * FIRST_FRAMES and
                   self.opens.count(SECOND) >= runs * second_frames_per_run,
                   f"{runs} run(s)")
        self.idle()

    def client_area(self):
        left, top, width, height = self.client
        return screen.grab(DISPLAY, left, top, width, height)

    def button_rect(self):
        return tuple(self.button)

    def close(self):
        probe("close", CAPTION)
        return self.process.wait(timeout=RUN_SECONDS)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class WineProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quenla_wine_")
        self.addCleanup(shutil.rmtree, self.folder, True)
        for name in (FIRST, SECOND):
            shutil.copy(os.path.join(WIN32_BUILD, name), self.folder)
        self.opens = FileOpens(self.folder)
        self.addCleanup(self.opens.close)

    def start(self):
        program = Program(self.folder, self.opens)
        self.addCleanup(program.kill)
        return program

    def assertShowsRun(self, program, pictures=(FIRST, SECOND), ignore=()):
        width, height = program.client[2], program.client[3]
        expected, _ = reference(pictures, width, height)
        found = screen.differences(program.client_area(), expected,
                                   ignore=[program.button_rect(), *ignore])
        self.assertEqual(found[:5], [], f"{len(found)} pixels differ from the off-screen run")

    def assertRuns(self, runs):
        self.assertEqual(self.opens.count(FIRST), runs * FIRST_FRAMES)
        self.assertEqual(self.opens.count(SECOND), runs * SECOND_FRAMES)

    def assertNothingHappensOn(self, program, key):
        self.opens.reset()
        xdotool("key", key)
        time.sleep(QUIET_SECONDS)
        program.idle()
        self.assertRuns(0)

    def test_window_placement_and_a_click_plays_a_whole_run_pixel_for_pixel(self):
        program = self.start()
        self.assertEqual(program.outer, [192, 114, 696, 480])
        self.assertEqual(program.button, [24, 24, 113, 65])
        # The classic metrics leave 688 by 453; the comparison holds at whatever Wine gives.
        self.assertEqual(program.client[2:], [688, 453])
        program.click_button()
        program.wait_for_runs(1)
        self.assertRuns(1)
        self.assertShowsRun(program)
        self.assertEqual(program.close(), 0)

    def test_space_and_enter_play_a_run_while_escape_and_shift_enter_do_nothing(self):
        program = self.start()
        self.assertEqual(program.state()["focus_on_button"], 1)
        self.assertNothingHappensOn(program, "Escape")
        self.assertNothingHappensOn(program, "shift+Return")
        self.assertNothingHappensOn(program, "ctrl+Return")
        for key in ("space", "Return"):
            with self.subTest(key=key):
                self.opens.reset()
                xdotool("key", key)
                program.wait_for_runs(1)
                self.assertRuns(1)
        self.assertShowsRun(program)
        self.assertEqual(program.close(), 0)

    def test_a_double_click_is_two_runs(self):
        program = self.start()
        program.click_button(repeat=2)
        program.wait_for_runs(2)
        time.sleep(QUIET_SECONDS)
        program.idle()
        self.assertRuns(2)
        self.assertShowsRun(program)
        self.assertEqual(program.close(), 0)

    def test_a_close_during_a_run_ends_the_program_with_0_after_the_run(self):
        program = self.start()
        program.click_button()
        wait_until(lambda: self.opens.count(FIRST) > 100, "the run to start")
        xdotool("key", "alt+F4")  # queued: the window handles nothing until the run is over
        self.assertEqual(program.process.wait(timeout=RUN_SECONDS), 0)
        self.assertRuns(1)

    def test_a_missing_first_picture_brings_the_stop_box_and_the_window_carries_on(self):
        os.rename(os.path.join(self.folder, FIRST), os.path.join(self.folder, "aside.bmp"))
        program = self.start()
        program.click_button()
        box = fields(probe("box", TITLE, RUN_SECONDS))
        self.assertEqual(box["text"], "Impossible d'ouvrir le fichier quenla1f.bmp.")
        self.assertEqual(numbers(box["buttons"]), [IDOK])
        self.assertEqual(box["icon"], "stop")
        self.assertEqual(box["owner"], CAPTION)
        self.assertEqual(box["owner_enabled"], "0")  # the window is disabled while the box is up
        _, expected_text = reference((SECOND,), program.client[2], program.client[3])
        self.assertEqual(box["text"], expected_text)
        self.assertShowsRun(program, pictures=(SECOND,), ignore=[self.box_in_client(program, box)])
        self.assertEqual(self.opens.count(SECOND), 0)

        probe("press-ok", TITLE)
        wait_until(lambda: program.state()["enabled"] == 1, "the window enabled again", 30)
        os.rename(os.path.join(self.folder, "aside.bmp"), os.path.join(self.folder, FIRST))
        self.opens.reset()
        program.click_button()
        program.wait_for_runs(1)
        self.assertShowsRun(program)
        self.assertEqual(program.close(), 0)

    def test_a_picture_held_open_for_writing_stops_the_run_and_nothing_is_lost(self):
        second = os.path.join(self.folder, SECOND)
        with open(second, "rb") as f:
            before = hashlib.sha256(f.read()).hexdigest()
        program = self.start()
        holder = subprocess.Popen(["wine", PROBE, "hold", SECOND], cwd=self.folder,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.stdin.close)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), "held")

        program.click_button()
        box = fields(probe("box", TITLE, RUN_SECONDS))
        self.assertEqual(box["text"], "Impossible d'ouvrir le fichier quenla2f.bmp.")
        self.assertEqual(self.opens.count(FIRST), FIRST_FRAMES)  # all of sweep 1 played
        self.assertShowsRun(program, pictures=(FIRST,), ignore=[self.box_in_client(program, box)])
        probe("press-ok", TITLE)

        holder.stdin.write("\n")
        holder.stdin.flush()
        self.assertEqual(holder.wait(timeout=RUN_SECONDS), 0)
        with open(second, "rb") as f:
            self.assertEqual(hashlib.sha256(f.read()).hexdigest(), before)
        wait_until(lambda: program.state()["enabled"] == 1, "the window enabled again", 30)
        self.opens.reset()
        program.click_button()
        program.wait_for_runs(1)
        self.assertShowsRun(program)
        self.assertEqual(program.close(), 0)

    def test_the_start_up_show_command_is_honoured_for_3_and_7_only(self):
        # (show command, zoomed, iconic); 0 (hidden), 2 and 6 (minimised) show a normal window.
        cases = [(SHOW_MAXIMIZED, 1, 0), (SHOW_MIN_NO_ACTIVE, 0, 1), (SHOW_NORMAL, 0, 0),
                 (0, 0, 0), (2, 0, 0), (6, 0, 0)]
        for show, zoomed, iconic in cases:
            with self.subTest(show=show):
                pid = probe("launch", show, PROGRAM).strip()
                try:
                    fields(probe("geometry", CAPTION))
                    state = {}
                    wait_until(lambda: state.update(self.state_of()) or state["visible"] == 1,
                               "the window shown", 30)
                    self.assertEqual((state["zoomed"], state["iconic"]), (zoomed, iconic))
                    if show == SHOW_MIN_NO_ACTIVE:
                        self.assertEqual(state["foreground"], 0)
                finally:
                    probe("close", CAPTION, check=False)
                    self.assertEqual(probe("wait", pid).strip(), "0")

    def state_of(self):
        return {k: int(v) for k, v in fields(probe("state", CAPTION)).items()}

    @staticmethod
    def box_in_client(program, box):
        """The stop box's rectangle in the main window's client coordinates."""
        left, top, right, bottom = numbers(box["rect"])
        return (left - program.client[0], top - program.client[1], right - program.client[0],
                bottom - program.client[1])


if __name__ == "__main__":
    for needed in (PROGRAM, PROBE, RENDER):
        if not os.path.exists(needed):
            sys.exit(f"missing {needed}")
    unittest.main(verbosity=2)
