"""Displays of other depths: a 16-bit display shows every pixel of a run in its own format, an
8-bit (palette) display shows the run in the display's colours, and where its colour map is too
full for the whole palette cube, in the nearest colour it did give."""

import collections

import numpy
import pytest
from Xlib import error

from quenla_e2e import pictures
from quenla_e2e.waits import RUN_TIMEOUT, wait_for
from quenla_e2e.xconnection import XConnection

pytestmark = pytest.mark.linux_only("the Wine display is shared by every test, at 24 bits")

CUBE_STEPS = {0, 51, 102, 153, 204, 255}  # the channel values of the 6 x 6 x 6 palette cube
CORNER_OUT_OF_REACH = (650, 10)  # no frame of a run covers it: the background shows
CHANNEL_SCALE = 257  # 8-bit channel to X's 16-bit one
FILLER_GREEN_STEPS = 256  # colours of the filler, more than a colour map holds
# The rising picture's blue quarter (20, 40, 200) as the cube shows it; its golden quarter
# (250, 220, 0), whose cell (255, 204, 0) the full map refuses, as the nearest colour given.
BLUE_CELL = (0, 51, 204)
GOLDEN_STAND_IN = (204, 204, 0)
WHITE = (255, 255, 255)


def as_565(image):
    """The image as a 16-bit 5-6-5 display shows it, read back at 8 bits a channel."""
    wide = image.astype(numpy.uint32)
    out = numpy.empty_like(image)
    out[:, :, 0] = (wide[:, :, 0] >> 3) * 255 // 31
    out[:, :, 1] = (wide[:, :, 1] >> 2) * 255 // 63
    out[:, :, 2] = (wide[:, :, 2] >> 3) * 255 // 31
    return out


@pytest.mark.display(depth=16)
def test_16_bit_display_shows_the_run_in_its_own_pixel_format(stage):
    program = stage.start()
    expected = as_565(stage.expected_after_run())
    program.click_button()
    program.wait_for_opens(pictures.RUN_LOADS)
    program.wait_for_picture(expected)


@pytest.mark.display(depth=8)
def test_8_bit_display_shows_the_run_in_the_palette_colours(stage):
    program = stage.start()
    reference = stage.expected_after_run()
    x, y = CORNER_OUT_OF_REACH
    assert tuple(reference[y, x]) == pictures.TURQUOISE
    program.click_button()
    program.wait_for_runs(1)
    assert stage.opens.runs() == pictures.RUN
    # Turquoise (23, 230, 230) is shown as the nearest colour of the palette cube.
    wait_for(lambda: tuple(program.shot()[y, x]) == (0, 255, 255),
             "the background in the palette's turquoise")
    shot = program.shot()
    counted = pictures.mask_of(shot.shape, [program.button])
    colours = {tuple(c) for c in numpy.unique(shot[counted], axis=0).tolist()}
    assert all(set(c) <= CUBE_STEPS for c in colours), sorted(colours)[:8]


def fill_colour_map(x, keep):
    """Takes the cube's colours that `keep(r, g, b)` holds, then every other free cell of the
    default colour map, for as long as the connection `x` lasts."""
    colour_map = x.display.screen().default_colormap
    for r in sorted(CUBE_STEPS):
        for g in sorted(CUBE_STEPS):
            for b in sorted(CUBE_STEPS):
                if keep(r, g, b):
                    colour_map.alloc_color(r * CHANNEL_SCALE, g * CHANNEL_SCALE, b * CHANNEL_SCALE)
    try:
        for green in range(FILLER_GREEN_STEPS):  # none of them a cube colour
            colour_map.alloc_color(7 * CHANNEL_SCALE, green * CHANNEL_SCALE, 7 * CHANNEL_SCALE)
    except error.BadAlloc:
        return
    raise AssertionError("the colour map holds more than %d colours" % FILLER_GREEN_STEPS)


@pytest.mark.display(depth=8, size=(1024, 768))
def test_8_bit_display_shows_a_refused_cube_colour_as_the_nearest_one_given(stage):
    # The map full but for the cube's cells below red 255: the golden quarter showed white, the
    # nearer of black and white, where (204, 204, 0) was given. The run's background covers the
    # window before the picture shows, so no white is right until the falling picture's.
    with XConnection(stage.env["DISPLAY"]) as x:
        fill_colour_map(x, lambda r, g, b: r < 255)
        program = stage.start()
        program.click_button()

        def rising_picture_shown():
            shot = program.shot()
            return (shot,) if numpy.all(shot == BLUE_CELL, axis=2).any() else None

        shot, = wait_for(rising_picture_shown, "the rising picture's first frames", RUN_TIMEOUT)
    counted = pictures.mask_of(shot.shape, [program.button])
    colours = collections.Counter(map(tuple, shot[counted].tolist()))
    assert all(set(c) <= CUBE_STEPS for c in colours), colours
    assert colours[GOLDEN_STAND_IN] > 0 and colours[WHITE] == 0, colours
