"""The main window as the form designs it, read from the header the C++ tools and tests use
(tests/support/designed_window.h), so that both languages hold one description."""

import os
import re

HEADER = os.path.join(os.path.dirname(__file__), "..", "..", "support", "designed_window.h")
_LINE = re.compile(r'inline constexpr (?:int|char) (k\w+)(?:\[\])? = (-?\d+|"[^"]*");')


def _read(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for match in _LINE.finditer(f.read()):
            name, value = match.groups()
            values[name] = value[1:-1] if value.startswith('"') else int(value)
    return values


_VALUES = _read(HEADER)
try:
    CAPTION = _VALUES["kCaption"]
    PLACE = (_VALUES["kLeft"], _VALUES["kTop"])
    OUTER_SIZE = (_VALUES["kOuterWidth"], _VALUES["kOuterHeight"])
    CLIENT_SIZE = (_VALUES["kClientWidth"], _VALUES["kClientHeight"])
    # left, top, right, bottom in client pixels, right and bottom exclusive
    BUTTON = (_VALUES["kButtonLeft"], _VALUES["kButtonTop"], _VALUES["kButtonRight"],
              _VALUES["kButtonBottom"])
except KeyError as missing:
    raise ImportError("%s does not define %s" % (HEADER, missing)) from None
