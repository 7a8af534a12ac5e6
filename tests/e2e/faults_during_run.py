"""Faults that strike while a run plays and that only the Linux program's tests can stage: a
picture replaced at a frame found by a replay, and the display going away. (A picture deleted
during a run and an empty picture are in test_faults.py, for both programs.)"""

import os
import shutil
import subprocess

import pytest

from quenla_e2e import linux, pictures
from quenla_e2e.waits import RUN_TIMEOUT, SHORT_TIMEOUT, wait_for

pytestmark = pytest.mark.linux_only("the replay tool and the test's own display are Linux's")

# Loads of a sweep after which the tests change things: well inside the visible frames (the
# picture first shows at the 476th), well before the sweep ends.
CHANGE_AFTER_LOADS = 1000
# Frames by which a replay's switch is moved to show that the window tells it apart: two pixels
# of descent.
SWITCH_OFF_BY = 20


def test_picture_replaced_during_a_run_shows_from_the_next_frame_on(stage):
    # Sweep 2's picture: its later frames stay on top of its earlier ones, so the window shows
    # which frames drew which picture (sweep 2 covers most of sweep 1's trail).
    program = stage.start()
    # A picture of other colours, and of another size, written outside the program's folder and
    # renamed into place: the program never sees half a file.
    replacement = stage.aside("replacement.bmp")
    pictures.write_bmp(replacement, pictures.bmp24(
        13, 9, lambda x, y: (250, 10 * x, 20 * y) if x % 3 else (0, 0, 90)))
    staged = stage.aside("staged.bmp")
    shutil.copy(replacement, staged)

    program.click_button()
    wait_for(lambda: stage.opens.count(pictures.FALLING_FILE) >= CHANGE_AFTER_LOADS,
             "sweep 2 to be under way", RUN_TIMEOUT)
    before = stage.opens.count(pictures.FALLING_FILE)
    os.replace(staged, stage.path(pictures.FALLING_FILE))
    after = stage.opens.count(pictures.FALLING_FILE)
    program.wait_for_opens(pictures.RUN_LOADS)
    # The run is over once the program waits for input again: its last frame is on the window.
    shot = program.settled_shot()
    actual = stage.aside("actual.ppm")
    pictures.save_ppm(shot, actual)

    def replay(first, last):
        return subprocess.run(
            [linux.tool("QUENLA_RENDER_SWITCH"), actual, "2", str(first), str(last), replacement],
            cwd=stage.reference_folder, capture_output=True, text=True, timeout=RUN_TIMEOUT)

    # Frames up to `before` loaded the old picture, frames from `after` on the new one: the window
    # matches a replay that switches pictures at one frame in between...
    found = replay(before, after)
    assert found.returncode == 0, (
        "no replay switching between loads %d and %d matches the window: %s"
        % (before, after, found.stderr))
    # ...and neither picture alone gives that window, nor a switch a few frames off.
    for k in (0, before - SWITCH_OFF_BY, after + SWITCH_OFF_BY, pictures.FALLING_LOADS):
        assert replay(k, k).returncode == 1, "a switch at frame %d matches too" % k
    print("replaced between loads %d and %d; the replay matches from frame %s"
          % (before, after, found.stdout.strip()))
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN


def test_display_lost_during_a_run_ends_the_program_with_a_one_line_reason(stage):
    program = stage.start()
    program.click_button()
    wait_for(lambda: stage.opens.count(pictures.RISING_FILE) >= CHANGE_AFTER_LOADS,
             "sweep 1 to be under way", RUN_TIMEOUT)
    stage.kill_display()
    code = program.exit_code(timeout=SHORT_TIMEOUT)
    assert code != 0
    lines = program.output().splitlines()
    print("exit code %d, reason: %s" % (code, lines))
    assert len(lines) == 1, lines
    assert lines[0].strip()
