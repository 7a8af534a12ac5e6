"""The application title, the error box's caption, comes from the executable's name in the
locale's encoding and is lower-cased by character: the box's _NET_WM_NAME is that title in
UTF-8, and its WM_NAME the same title in Latin-1 (STRING) or compound text. The main window's
caption gets the same treatment."""

import shutil
import tempfile
import unittest

import e2e_support as e2e
import title_support as titles

LATIN1_LOCALE = "fr_FR.ISO-8859-1"
UTF8_SEGMENT = (b"\x1b%G", b"\x1b%@")


def expected_properties(title_utf8, legacy_type, legacy_bytes):
    return {"WM_NAME": (legacy_type, legacy_bytes), "WM_ICON_NAME": (legacy_type, legacy_bytes),
            "_NET_WM_NAME": ("UTF8_STRING", title_utf8.encode()),
            "_NET_WM_ICON_NAME": ("UTF8_STRING", title_utf8.encode())}


def box_and_main_titles(session, file_name, env):
    """Starts the program as `file_name`, clicks with no pictures there, and gives the title
    properties of the error box and of the main window."""
    titles.start_as(session, file_name, env)
    session.click_button()
    with titles.Titles(session) as t:
        box = e2e.wait_for(lambda: t.other_top_windows(session.main["id"]), e2e.SHORT_TIMEOUT,
                           "the error box")
        return t.of(box[0]), t.of(session.main["id"])


class UnicodeTitle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.mkdtemp(prefix="quenla-locales-")
        titles.make_locale(cls.locales, LATIN1_LOCALE, "fr_FR", "ISO-8859-1")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, ignore_errors=True)

    def setUp(self):
        e2e.require_tools()

    def test_titles_from_names_in_each_locale(self):
        cases = [
            # locale, executable's name as the file system has it, title, WM_NAME's type, bytes
            (LATIN1_LOCALE, "\u00c9T\u00c9-Quenla.bin".encode("latin-1"), "\u00c9t\u00e9-quenla",
             "STRING", b"\xc9t\xe9-quenla"),
            ("C.UTF-8", "\u00c9T\u00c9-Quenla.bin".encode(), "\u00c9t\u00e9-quenla",
             "STRING", b"\xc9t\xe9-quenla"),
            ("C.UTF-8", "\u041c\u041e\u0421\u041a\u0412\u0410.bin".encode(),
             "\u041c\u043e\u0441\u043a\u0432\u0430", "COMPOUND_TEXT",
             UTF8_SEGMENT[0] +
             "\u041c\u043e\u0441\u043a\u0432\u0430".encode() + UTF8_SEGMENT[1]),
            # bytes that are not UTF-8 in a UTF-8 locale: replaced, never passed on
            ("C.UTF-8", b"\xc9T\xc9.bin", "\ufffdt\ufffd", "COMPOUND_TEXT",
             UTF8_SEGMENT[0] + "\ufffd".encode() + UTF8_SEGMENT[1] + b"t" +
             UTF8_SEGMENT[0] + "\ufffd".encode() + UTF8_SEGMENT[1]),
        ]
        for locale, file_name, title, legacy_type, legacy_bytes in cases:
            with self.subTest(locale=locale, name=file_name), e2e.Session(pictures=False) as s:
                env = dict(s.env, LOCPATH=self.locales, LANG=locale, LC_ALL=locale)
                box, main = box_and_main_titles(s, file_name, env)
                self.assertEqual(box, expected_properties(title, legacy_type, legacy_bytes))
                self.assertEqual(main, expected_properties(
                    e2e.MAIN_CAPTION, "STRING", e2e.MAIN_CAPTION.encode("latin-1")))


if __name__ == "__main__":
    unittest.main()
