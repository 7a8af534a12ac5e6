# Writes the manual page at install time, when the real prefix is known, compressed as Debian
# wants it (gzip -n: no name nor time, so the bytes depend on the text alone), and installs it.
# Expects QUENLA_MANUAL_TEMPLATE, QUENLA_MANUAL_OUTPUT (the uncompressed page's path in the build
# tree), QUENLA_APPLICATION_ID, the pictures' names QUENLA_RISING_PICTURE and
# QUENLA_FALLING_PICTURE and, relative to the prefix, QUENLA_COMMAND, QUENLA_PROGRAM,
# QUENLA_PICTURE_DIR, QUENLA_APPLICATIONS_DIR and QUENLA_MANUAL_DIR.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/InstallPaths.cmake")

# A path as roff text inside a quoted macro argument: the backslash is roff's escape, a hyphen
# would be typeset as one, and a double quote would end the argument.
function(quenla_roff_path out path)
  string(REPLACE "\\" "\\e" text "${path}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REPLACE "\"" "\\(dq" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(name COMMAND PROGRAM PICTURE_DIR)
  quenla_resolve(path "${QUENLA_${name}}")
  if(path MATCHES "[\n\r]")
    message(FATAL_ERROR "A manual page cannot name a folder with a line break: ${path}")
  endif()
  quenla_roff_path(QUENLA_MAN_${name} "${path}")
endforeach()
quenla_resolve(applications "${QUENLA_APPLICATIONS_DIR}")
quenla_roff_path(QUENLA_MAN_DESKTOP_ENTRY "${applications}/${QUENLA_APPLICATION_ID}.desktop")

configure_file("${QUENLA_MANUAL_TEMPLATE}" "${QUENLA_MANUAL_OUTPUT}" @ONLY)
execute_process(COMMAND gzip -9 -n -c "${QUENLA_MANUAL_OUTPUT}"
                OUTPUT_FILE "${QUENLA_MANUAL_OUTPUT}.gz" COMMAND_ERROR_IS_FATAL ANY)
quenla_resolve(manuals "${QUENLA_MANUAL_DIR}")
file(INSTALL DESTINATION "${manuals}" TYPE FILE FILES "${QUENLA_MANUAL_OUTPUT}.gz")
