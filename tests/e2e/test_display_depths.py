"""Displays of other depths: a 16-bit display shows every pixel of a run in its own format, an
8-bit (palette) display shows the run in the display's colours, and where its colour map is too
full for the whole palette cube, in the nearest colour the map holds read-only, whichever program
holds it."""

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
MAP_CELLS = 256  # an 8-bit colour map's
FILLER_GREEN_STEPS = 256  # colours of the filler, more than a colour map holds
# The rising picture's blue quarter (20, 40, 200) as the cube shows it; its golden quarter
# (250, 220, 0), whose cell the full map refuses.
BLUE_CELL = (0, 51, 204)
GOLDEN_CELL = (255, 204, 0)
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


def cube_colours():
    steps = sorted(CUBE_STEPS)
    return [(r, g, b) for r in steps for g in steps for b in steps]


def map_colours(x):
    """The colours every cell of the default colour map shows (a free cell's among them)."""
    cells = x.display.screen().default_colormap.query_colors(list(range(MAP_CELLS)))
    return {(c.red >> 8, c.green >> 8, c.blue >> 8) for c in cells}


def nearest(colour, colours):
    return min(colours, key=lambda c: sum((a - b) ** 2 for a, b in zip(c, colour)))


def cube_as_shown(held):
    """The colours a run may show on a map holding `held`: each cube colour, or where the map
    has no cell for it, the nearest colour it holds."""
    return {c if c in held else nearest(c, held) for c in cube_colours()}


@pytest.mark.display(depth=8)
def test_8_bit_display_shows_the_run_in_the_palette_colours(stage):
    # The server holds some cells of its own, too many for the whole cube beside them: a cell
    # it refuses shows as the nearest colour of the map, which may be one of the server's.
    with XConnection(stage.env["DISPLAY"]) as x:
        displays_own = map_colours(x)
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
    assert colours <= set(cube_colours()) | displays_own, sorted(colours)[:8]


def fill_colour_map(x, colours):
    """Takes `colours` read-only, in their order while the default colour map has room, then
    every other free cell, for as long as the connection `x` lasts; gives the colours the full
    map shows."""
    colour_map = x.display.screen().default_colormap
    fillers = [(7, green, 7) for green in range(FILLER_GREEN_STEPS)]  # none of them a cube colour
    try:
        for r, g, b in list(colours) + fillers:
            colour_map.alloc_color(r * CHANNEL_SCALE, g * CHANNEL_SCALE, b * CHANNEL_SCALE)
    except error.BadAlloc:
        return map_colours(x)
    raise AssertionError("the colour map holds more than %d colours" % FILLER_GREEN_STEPS)


@pytest.mark.display(depth=8, size=(1024, 768))
def test_8_bit_display_shows_a_refused_cube_colour_as_the_nearest_one_given(stage):
    # The map full but for the cube's cells below red 255: the golden quarter shows as the
    # nearest colour the map holds, never as the nearer of black and white. The run's background
    # covers the window before the picture shows, so no white is right until the falling
    # picture's.
    kept = [c for c in cube_colours() if c[0] < 255]
    with XConnection(stage.env["DISPLAY"]) as x:
        held = fill_colour_map(x, kept)
        assert set(kept) <= held and GOLDEN_CELL not in held
        stand_in = nearest(GOLDEN_CELL, held)
        program = stage.start()
        program.click_button()

        def rising_picture_shown():
            shot = program.shot()
            return (shot,) if numpy.all(shot == BLUE_CELL, axis=2).any() else None

        shot, = wait_for(rising_picture_shown, "the rising picture's first frames", RUN_TIMEOUT)
    counted = pictures.mask_of(shot.shape, [program.button])
    colours = collections.Counter(map(tuple, shot[counted].tolist()))
    assert set(colours) <= cube_as_shown(held), colours
    assert colours[stand_in] > 0 and colours[WHITE] == 0, (stand_in, colours)


def off_cube(value):
    """A channel value 3 from a cube step: in no cube colour, nearer to that step than to any."""
    return value + 3 if value < 255 else 252


@pytest.mark.display(depth=8, size=(1024, 768))
def test_8_bit_display_shares_the_nearest_colour_another_program_holds(stage):
    # Another client holds every free cell, each a colour 3 off a cube colour, the blue cell's
    # first: the blue quarter shows as that colour, which this program never asked for, and not
    # as the nearest of the few cube colours the map held already.
    blue = BLUE_CELL
    others = [c for c in cube_colours() if c != blue]
    near = [tuple(off_cube(v) for v in c) for c in [blue] + others]
    held_blue = near[0]
    with XConnection(stage.env["DISPLAY"]) as x:
        held = fill_colour_map(x, near)
        assert held_blue in held and blue not in held
        program = stage.start()
        program.click_button()

        def blue_quarter_shown():
            shot = program.shot()
            return (shot,) if numpy.all(shot == held_blue, axis=2).any() else None

        shot, = wait_for(blue_quarter_shown, "the rising picture's blue quarter in %s"
                         % (held_blue,), RUN_TIMEOUT)
    counted = pictures.mask_of(shot.shape, [program.button])
    colours = collections.Counter(map(tuple, shot[counted].tolist()))
    assert set(colours) <= cube_as_shown(held), colours
