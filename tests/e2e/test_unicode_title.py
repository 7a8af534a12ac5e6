"""The application title, the error box's caption, comes from the executable's name in the
locale's encoding and is lower-cased by character: the box's _NET_WM_NAME is that title in
UTF-8, and its WM_NAME the same title in Latin-1 (STRING) or compound text. The main window's
caption gets the same treatment."""

import os
import shutil

import pytest

from quenla_e2e import designed, linux, pictures, titles
from quenla_e2e.waits import SHORT_TIMEOUT, wait_for

pytestmark = pytest.mark.linux_only("X window properties and POSIX locales")

LATIN1_LOCALE = "fr_FR.ISO-8859-1"
UTF8_SEGMENT = (b"\x1b%G", b"\x1b%@")


@pytest.fixture(scope="module")
def locales(tmp_path_factory):
    return titles.make_locale(str(tmp_path_factory.mktemp("locales")), LATIN1_LOCALE, "fr_FR",
                              "ISO-8859-1")


def expected_properties(title_utf8, legacy_type, legacy_bytes):
    return {"WM_NAME": (legacy_type, legacy_bytes), "WM_ICON_NAME": (legacy_type, legacy_bytes),
            "_NET_WM_NAME": ("UTF8_STRING", title_utf8.encode()),
            "_NET_WM_ICON_NAME": ("UTF8_STRING", title_utf8.encode())}


def box_and_main_titles(stage, file_name, environment):
    """Starts a copy of the program named `file_name` (bytes, as the file system has it; a copy,
    since the program reads its name from /proc/self/exe, which a symbolic link would resolve),
    clicks with no pictures there, and gives the title properties of the error box and of the
    main window."""
    for name in pictures.PICTURES:
        os.remove(stage.path(name))
    copy = os.path.join(os.fsencode(stage.scratch), file_name)
    shutil.copy(linux.tool("QUENLA_BIN"), copy)
    program = stage.start(executable=copy, environment=environment)
    program.click_button()
    with titles.Titles(stage) as t:
        box = wait_for(lambda: t.other_top_windows(program.main["id"]), "the error box",
                       SHORT_TIMEOUT)
        return t.of(box[0]), t.of(program.main["id"])


@pytest.mark.parametrize("locale, file_name, title, legacy_type, legacy_bytes", [
    # locale, executable's name as the file system has it, title, WM_NAME's type, bytes
    (LATIN1_LOCALE, "\u00c9T\u00c9-Quenla.bin".encode("latin-1"), "\u00c9t\u00e9-quenla",
     "STRING", b"\xc9t\xe9-quenla"),
    ("C.UTF-8", "\u00c9T\u00c9-Quenla.bin".encode(), "\u00c9t\u00e9-quenla",
     "STRING", b"\xc9t\xe9-quenla"),
    ("C.UTF-8", "\u041c\u041e\u0421\u041a\u0412\u0410.bin".encode(),
     "\u041c\u043e\u0441\u043a\u0432\u0430", "COMPOUND_TEXT",
     UTF8_SEGMENT[0] + "\u041c\u043e\u0441\u043a\u0432\u0430".encode() + UTF8_SEGMENT[1]),
    # bytes that are not UTF-8 in a UTF-8 locale: replaced, never passed on
    ("C.UTF-8", b"\xc9T\xc9.bin", "\ufffdt\ufffd", "COMPOUND_TEXT",
     UTF8_SEGMENT[0] + "\ufffd".encode() + UTF8_SEGMENT[1] + b"t" +
     UTF8_SEGMENT[0] + "\ufffd".encode() + UTF8_SEGMENT[1]),
], ids=["latin-1 locale", "utf-8 locale", "cyrillic", "not utf-8"])
def test_titles_from_names_in_each_locale(stage, locales, locale, file_name, title, legacy_type,
                                          legacy_bytes):
    environment = dict(LOCPATH=locales, LANG=locale, LC_ALL=locale)
    box, main = box_and_main_titles(stage, file_name, environment)
    assert box == expected_properties(title, legacy_type, legacy_bytes)
    assert main == expected_properties(designed.CAPTION, "STRING",
                                       designed.CAPTION.encode("latin-1"))
