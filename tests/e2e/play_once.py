"""Plays one whole run of the program on a virtual display and saves a screenshot of its window.

    play_once.py PROGRAM X11_PROBE PICTURE_FOLDER OUT.png

`make run` uses it when there is no display.
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quenla_e2e import linux, pictures  # noqa: E402


def main(program_path, probe, folder, png):
    os.environ["QUENLA_BIN"] = os.path.abspath(program_path)
    os.environ["QUENLA_X11_PROBE"] = os.path.abspath(probe)
    stage = linux.LinuxDriver().open_stage(pictures_present=False)
    try:
        for name in pictures.PICTURES:
            shutil.copy(os.path.join(folder, name), stage.path(name))
        stage.opens.reset()  # the copies' own opens
        program = stage.start()
        print("Playing one run on virtual display %s..." % stage.env["DISPLAY"], flush=True)
        program.click_button()
        program.wait_for_runs(1)
        # Idle again: the last frame is on the window.
        pictures.save_png(program.settled_shot(), png)
        program.request_close()
        code = program.exit_code()
    finally:
        stage.close()
    print("Screenshot of the window after one run: " + os.path.abspath(png))
    return code


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
