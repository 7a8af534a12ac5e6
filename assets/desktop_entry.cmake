# Writes the desktop entry at install time, when the real prefix is known, and installs it.
# Expects QUENLA_DESKTOP_TEMPLATE, QUENLA_DESKTOP_OUTPUT, QUENLA_APPLICATION_ID, QUENLA_LAUNCHER
# (relative to the prefix), QUENLA_PICTURE_DIR (likewise) and QUENLA_APPLICATIONS_DIR (likewise).

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/InstallPaths.cmake")

# A desktop entry's string values escape the backslash; Exec further quotes its argument, with
# `"`, `` ` ``, `$` and `\` escaped inside the quotes, and doubles `%`.
function(quenla_desktop_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(quenla_desktop_exec out program)
  string(REPLACE "\\" "\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  quenla_desktop_string(quoted "\"${quoted}\"")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

quenla_resolve(launcher "${QUENLA_LAUNCHER}")
quenla_resolve(pictures "${QUENLA_PICTURE_DIR}")
quenla_resolve(applications "${QUENLA_APPLICATIONS_DIR}")
if(launcher MATCHES "[\n\r]" OR pictures MATCHES "[\n\r]")
  message(FATAL_ERROR "A desktop entry cannot name a folder with a line break: ${CMAKE_INSTALL_PREFIX}")
endif()

quenla_desktop_exec(QUENLA_DESKTOP_EXEC "${launcher}")
quenla_desktop_string(QUENLA_DESKTOP_PATH "${pictures}")
configure_file("${QUENLA_DESKTOP_TEMPLATE}" "${QUENLA_DESKTOP_OUTPUT}" @ONLY)
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${QUENLA_DESKTOP_OUTPUT}")
