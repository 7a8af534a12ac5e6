"""Picture files far larger than the picture in them: the program reads only what the picture
needs, so its memory, the bytes it reads and the time to its answer do not follow the file's
size."""

import os

import pytest

from quenla_e2e import pictures
from quenla_e2e.waits import RUN_TIMEOUT, SHORT_TIMEOUT

pytestmark = pytest.mark.linux_only("/proc/PID/status and /proc/PID/io are the Linux program's")

# Sparse files: their size costs no disk, and reading them whole would take gigabytes of memory
# and seconds per frame.
LARGE_FILE_SIZE = 4 << 30
# What the program may grow by, and read, while answering: nothing of the file's size.
MEMORY_GROWTH_LIMIT = 16 << 20
READ_LIMIT = 64 << 20


def put_sparse(stage, name, write_head):
    """Writes a file's head aside, makes it LARGE_FILE_SIZE long without writing the rest, and
    renames it in: the program's folder sees no open but the program's."""
    aside = stage.aside("large-" + name)
    write_head(aside)
    with open(aside, "r+b") as f:
        f.truncate(LARGE_FILE_SIZE)
    os.replace(aside, stage.path(name))


def answer_to_click(program, timeout):
    """Clicks and waits for the box; returns it with the time it took, the peak memory's growth
    and the bytes read meanwhile."""
    usage = program.usage()
    program.click_button()
    box = program.wait_for_box(timeout)
    usage.stop()
    return box, usage


def reference_box(program):
    """The box for a missing file, and its picture, to compare others with."""
    box = program.wait_for_box(SHORT_TIMEOUT)
    shot = program.box_shot(box)
    program.dismiss_box(box)
    return shot


def test_large_file_whose_first_bytes_refuse_it_is_refused_at_once(stage):
    os.remove(stage.path(pictures.RISING_FILE))
    program = stage.start()
    program.click_button()
    open_box = reference_box(program)

    def refused_head(path):
        with open(path, "wb") as f:
            f.write(b"XX")

    put_sparse(stage, pictures.RISING_FILE, refused_head)
    box, usage = answer_to_click(program, SHORT_TIMEOUT)
    print("4 GiB file refused by its first bytes: box after %.3f s, peak memory +%d bytes, "
          "%d bytes read" % (usage.seconds, usage.peak_growth, usage.read))
    assert stage.opens.runs() == [(pictures.RISING_FILE, 1)]  # a missing file never opens
    # "Image bitmap incorrecte.": one line, as long a box as the open message's.
    assert program.box_shot(box).shape[0] == open_box.shape[0]
    assert usage.peak_growth < MEMORY_GROWTH_LIMIT
    assert usage.read < READ_LIMIT
    program.dismiss_box(box)
    assert program.alive()


def test_one_pixel_picture_followed_by_gigabytes_plays_at_its_own_pace(stage):
    put_sparse(stage, pictures.RISING_FILE, lambda path: pictures.write_bmp(
        path, pictures.bmp24(1, 1, lambda x, y: (200, 40, 40))))
    os.remove(stage.path(pictures.FALLING_FILE))
    program = stage.start()
    # Sweep 1 plays whole on the one-pixel picture; the missing second picture stops the run.
    box, usage = answer_to_click(program, RUN_TIMEOUT)
    print("1 x 1 picture before 4 GiB of zeros: sweep 1 (%d frames) and the box after %.3f s, "
          "peak memory +%d bytes, %d bytes read"
          % (pictures.RISING_LOADS, usage.seconds, usage.peak_growth, usage.read))
    assert stage.opens.runs() == [(pictures.RISING_FILE, pictures.RISING_LOADS)]
    assert usage.peak_growth < MEMORY_GROWTH_LIMIT
    assert usage.read < READ_LIMIT
    program.dismiss_box(box)
    assert program.alive()
