"""Plays one whole run of the program on a virtual display and saves a screenshot of its window.

    play_once.py PROGRAM X11_PROBE PICTURE_FOLDER OUT.png

`make run` uses it when there is no display.
"""

import os
import sys

import e2e_support as e2e


def main(program, probe, folder, png):
    e2e.QUENLA, e2e.PROBE = program, probe
    with e2e.Session(folder=folder) as s:
        s.start()
        print("Playing one run on virtual display %s..." % s.env["DISPLAY"], flush=True)
        s.click_button()
        s.wait_for_opens(sum(n for _, n in e2e.RUN))
        # The last frames reach the screen a moment after their file was read.
        previous = [None]

        def settled():
            current = s.shot().pixels
            same = current == previous[0]
            previous[0] = current
            return same

        e2e.wait_for(settled, e2e.SHORT_TIMEOUT, "the window to settle")
        s.shot().save_png(png)
        s.request_close()
        code = s.exit_code()
    print("Screenshot of the window after one run: " + os.path.abspath(png))
    return code


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
