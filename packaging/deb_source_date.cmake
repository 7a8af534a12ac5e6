# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): every file's time in the package is
# SOURCE_DATE_EPOCH, the last commit's unless the caller set one, so that two clean builds of one
# commit give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_QUENLA_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR NOT commit_time MATCHES "^[0-9]+$")
    message(WARNING "No commit in ${CPACK_QUENLA_SOURCE_DIR} to date the package by "
                    "(SOURCE_DATE_EPOCH): its files carry the time they were packed")
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
  endif()
endif()
