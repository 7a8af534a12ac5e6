# The web tree's end-to-end tests, labels e2e;web;<engine>: the page this tree builds, served
# from a scratch folder on 127.0.0.1 and played in each of Debian's three browser engines
# (driver web, quenla_e2e/web.py; the engines, quenla_e2e/browsers.py): Chromium through
# chromedriver, Firefox over WebDriver BiDi, WebKitGTK's MiniBrowser through WebKitWebDriver.
# Each file is one test per engine, web_e2e_<engine>_<file>. The tree is an Emscripten cross
# build: the tests run Debian's Python (QUENLA_PYTHON), and the references come from this
# tree's own off-screen renderer under node, the tree's emulator. An engine whose browser,
# driver or client is missing skips its tests (77), saying which. Every file plays in every
# engine; to keep make test's time on two cores, the scenarios marked chromium_only play in
# Chromium alone: the refused pictures of test_page_pictures.py, which check the program's own
# reader, the same WebAssembly in every engine, and test_page_load.py's choice of a language
# among a list given to the page's script.
set(QUENLA_WEB_E2E_TESTS test_click_run test_keys test_queued_input test_stop_box test_faults
    test_space_release test_page test_page_input test_page_pictures test_page_offline
    test_page_load test_page_access)
set(QUENLA_WEB_ENGINES chromium firefox webkit)
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " QUENLA_EMULATOR_COMMAND)
set(QUENLA_WEB_LONGEST_E2E_TESTS test_page_input test_page_pictures test_page test_space_release
    test_page_load)
foreach(engine IN LISTS QUENLA_WEB_ENGINES)
  foreach(test_name IN LISTS QUENLA_WEB_E2E_TESTS)
    quenla_e2e_cost(${test_name} "${QUENLA_WEB_LONGEST_E2E_TESTS}" cost)
    add_test(NAME web_e2e_${engine}_${test_name}
             COMMAND ${QUENLA_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/run_web.py -v -rs
                     ${CMAKE_CURRENT_SOURCE_DIR}/${test_name}.py
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(web_e2e_${engine}_${test_name} PROPERTIES
      LABELS "e2e;web;${engine}"
      TIMEOUT 900
      SKIP_RETURN_CODE 77
      SKIP_REGULAR_EXPRESSION "${QUENLA_PYTEST_ALL_SKIPPED}"
      COST ${cost}
      ENVIRONMENT "QUENLA_WEB_ENGINE=${engine};QUENLA_WEB_BUILD=${QUENLA_WEB_SITE};QUENLA_EMULATOR=${QUENLA_EMULATOR_COMMAND};QUENLA_RENDER_OFFSCREEN=$<TARGET_FILE:quenla_render_offscreen>;QUENLA_REFERENCE_CACHE=${QUENLA_REFERENCE_CACHE};PYTHONDONTWRITEBYTECODE=1")
  endforeach()
endforeach()
