# Plays one whole run with the bundled pictures on the off-screen window, in a folder of its own,
# and checks the SHA-256 of the picture it leaves against the committed one: the Linux and the
# Windows builds are each held to the same pixels without either reading the other's tree.
#
#   cmake -DRENDER="emulator|args|quenla_render_offscreen" -DPICTURES=DIR -DWORK=DIR
#         -DEXPECTED=SHA256 -P check_render_digest.cmake
string(REPLACE "|" ";" render "${RENDER}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${PICTURES}/quenla1f.bmp ${PICTURES}/quenla2f.bmp DESTINATION ${WORK})
execute_process(COMMAND ${render} run.ppm WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the whole run with the bundled pictures ended with ${status}: ${output}")
endif()
file(SHA256 ${WORK}/run.ppm digest)
if(NOT digest STREQUAL EXPECTED)
  message(FATAL_ERROR "a whole run with the bundled pictures shows other pixels: SHA-256 "
                      "${digest}, expected ${EXPECTED} (the picture is ${WORK}/run.ppm)")
endif()
message(STATUS "a whole run with the bundled pictures: SHA-256 ${digest}")
