"""One end-to-end harness for both programs: the Linux program (FLTK on X) and the Windows
program (Win32 under Wine), driven from outside as a user would and looked at from outside; and
for the page of the web tree, in Chromium, Firefox or WebKitGTK (quenla_e2e.browsers).

Running: `python3 -m pytest -rs --driver=linux|wine|arm64|web tests/e2e/FILE.py`, with the
environment each driver names (quenla_e2e.linux, quenla_e2e.wine, quenla_e2e.arm64: the Linux
program built for ARM64, under qemu; quenla_e2e.web: the page, served on 127.0.0.1); CTest does
this for every file.

Writing a scenario: a `test_*` function in a tests/e2e file takes the `stage` fixture (a scratch
folder, the program's folder with the two test pictures, a reference folder, the open counter
`stage.opens`) and, when it needs to, `driver`. It starts the program with `stage.start()`,
which returns once the window is shown with its button, painted and idle, and then uses only
what every driver's program offers:

    program.size, .client, .button          client size, its place on the screen, the button
    program.click_button(repeat), .click_at(x, y), .keys(*xdotool_key_names)
    program.shot()                          the client area as a (height, width, 3) array
    program.wait_for_picture(expected, masks), .settled_shot()
    program.wait_for_opens(n), .wait_for_runs(n), .wait_idle()
    program.wait_for_box(), .dismiss_box(box), .box_area(box)
    program.close_by_input(), .request_close(), .exit_code(), .close_and_exit_code()
    stage.expected_after_run(), stage.render(folder), stage.reference_without(*names)

Every wait is on a state and bounded, and says what it waited for (quenla_e2e.waits). A scenario
that only one program has is marked `@pytest.mark.linux_only("why")` or
`@pytest.mark.wine_only("why")`: the other driver reports it as skipped, with the reason. The
`arm64` driver plays the Linux program: it plays `linux_only` scenarios too, except those also
marked `@pytest.mark.native_only("why")`. The `web` driver plays the page: a scenario it cannot
play is marked `@pytest.mark.desktop_only("why")`, the page's own `@pytest.mark.web_only("why")`;
its programs also offer `screen_shot()` (what the browser painted), `state()`, `script(js)`,
`set_picture(n, bytes)`, `choose_file(selector, path)`, `drop_files(selector, *paths)` and
`hide_page()`, and its stages `set_viewport(...)` and, in Chromium alone, `cdp(command, ...)`.
The held keys' scenarios (`@pytest.mark.held_keys("why")`, the Linux and web drivers) use
`program.focus_window()`, `.focus_nowhere()`, `.key_down(key)`, `.key_up(key)` and
`.held_keys(key, presses)`.
`@pytest.mark.display(dpi=..., depth=..., size=(w, h))` asks for a display other than 96 DPI,
24 bits, 1280x1024 (Linux only: each Linux test has a display of its own). Exact counts of opens are checked after the
program exited (`close_and_exit_code`), when nothing can add to them.

The Linux driver's own scenarios have helpers of their own: quenla_e2e.keys (key events sent
one by one), .window_manager (openbox, and ManagedProgram: the program inside its frame), .titles
(title properties, locales built for a test), .debugger (DebuggedProgram: the program under gdb,
stopped at a function). `stage.start(program_class=..., **options)` starts such a LinuxProgram
subclass; `@pytest.mark.display(tcp=True)` gives a display the program reaches over TCP.

Writing a driver: a class with `name`, `open_stage(**display)` (a base.Stage or a subclass that
holds the display), `start(stage, **options)` returning a base.Program subclass that defines the
methods above, `render(stage, folder, size)` (the build's own off-screen renderer, through
references.render: the image and the stop box's text, "" when the run played to its end),
`stage_closed(stage)` and `close()`;
then a name for it in conftest.py's DRIVERS.
"""
