"""The user's own pictures on the page: through the file controls and a drop, the bundled ones
back, and files the reader refuses, each getting the desktop's message while the page carries
on."""

import os

import pytest

from quenla_e2e import pictures

pytestmark = pytest.mark.web_only("the page's picture controls")


def own_picture(width, height, colours):
    """A picture of the user's: vertical bands of `colours`, none of the test pictures'."""
    return pictures.bmp24(width, height, lambda x, y: colours[x * len(colours) // width])


OWN_RISING = own_picture(17, 9, [(10, 90, 250), (250, 120, 0), (0, 0, 0)])
OWN_FALLING = own_picture(13, 19, [(140, 255, 140), (60, 0, 120)])


def folder_with(stage, replaced):
    """A reference folder: the test pictures, with `replaced` {name: PIL image or bytes}."""
    folder = stage.reference_without(*replaced)
    for name, picture in replaced.items():
        path = os.path.join(folder, name)
        if isinstance(picture, bytes):
            with open(path, "wb") as f:
                f.write(picture)
        else:
            pictures.write_bmp(path, picture)
    return folder


def test_own_pictures_through_the_file_controls_then_the_bundled_ones_back(stage):
    program = stage.start()
    for number, picture in ((1, OWN_RISING), (2, OWN_FALLING)):
        path = stage.aside("leaf-%d.bmp" % number)
        pictures.write_bmp(path, picture)
        program.choose_file("#picture-%d" % number, path)
        program.wait_for_page_file(pictures.PICTURES[number - 1], os.path.getsize(path))
    own, message = stage.render(folder_with(stage, {pictures.RISING_FILE: OWN_RISING,
                                                    pictures.FALLING_FILE: OWN_FALLING}),
                                program.size)
    assert message == ""
    program.play_counted_run(own, 1)
    program.click_element("#bundled-pictures")
    for name in pictures.PICTURES:
        program.wait_for_page_file(name, os.path.getsize(stage.path(name)))
    program.play_counted_run(stage.expected_after_run(program.size), 2)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN * 2


@pytest.mark.parametrize("target, file_name, replaced", [
    ("#drop-2", "anything.bmp", pictures.FALLING_FILE),  # a leaf's own zone: any name
    ("#caption", pictures.RISING_FILE, pictures.RISING_FILE),  # elsewhere: by its name
])
def test_a_dropped_picture_replaces_its_leaf(stage, target, file_name, replaced):
    program = stage.start()
    picture = OWN_FALLING if replaced == pictures.FALLING_FILE else OWN_RISING
    os.mkdir(stage.aside("dropped"))
    path = os.path.join(stage.aside("dropped"), file_name)
    pictures.write_bmp(path, picture)
    program.drop_files(target, path)
    program.wait_for_page_file(replaced, os.path.getsize(path))
    expected, message = stage.render(folder_with(stage, {replaced: picture}), program.size)
    assert message == ""
    program.play_counted_run(expected, 1)
    assert program.close_and_exit_code() == 0
    assert stage.opens.runs() == pictures.RUN


# Files the reader refuses, in a leaf's place through the file control's hook: the run stops at
# that leaf's first frame with the desktop's message, and the page carries on.
BIT_COUNT_AT = 28  # the info header's bits per pixel, after the 14 bytes of the file header
REFUSED = {
    "not_a_bmp": b"GIF89a" + bytes(58),
    "header_cut_short": None,  # the test picture's first 20 bytes
    "bit_count_7": None,  # the test picture, its bits per pixel 7
    "huge_size_claimed": pictures.huge_header_bmp(60000),
}


@pytest.mark.chromium_only("the reader is the program's own WebAssembly, the same in every "
                            "engine; the file controls and drops, the engines' own, play in all")
@pytest.mark.parametrize("case, number", [
    ("not_a_bmp", 1), ("header_cut_short", 1), ("bit_count_7", 2), ("huge_size_claimed", 1),
])
def test_a_refused_picture_gets_the_desktop_s_message_and_the_page_carries_on(stage, case,
                                                                             number):
    name = pictures.PICTURES[number - 1]
    with open(stage.path(name), "rb") as f:
        good = f.read()
    data = REFUSED[case] or (good[:20] if case == "header_cut_short"
                             else good[:BIT_COUNT_AT] + bytes([7, 0]) + good[BIT_COUNT_AT + 2:])
    program = stage.start()
    program.set_picture(number, data)
    stopped, message = stage.render(folder_with(stage, {name: data}), program.size)
    assert message, "the reference played the run through"
    program.click_button()
    box = program.wait_for_box()
    assert box.text == message
    program.wait_for_picture(stopped)
    program.dismiss_box(box)
    program.set_picture(number, good)
    program.play_counted_run(stage.expected_after_run(program.size), 2)
    assert program.close_and_exit_code() == 0
