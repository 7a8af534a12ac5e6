# What the sanitized tree's tests run with, written once: in the sanitize test preset
# (CMakePresets.json), which gives it to every test it runs, those with no environment of their
# own included. Read from there into QUENLA_ASAN_OPTIONS, QUENLA_UBSAN_OPTIONS and
# QUENLA_LSAN_OPTIONS for the tests that set an environment (a test's ENVIRONMENT replaces the
# preset's variable of the same name), so that they have every option without the preset too.
function(quenla_read_sanitizer_options)
  set(presets_file ${PROJECT_SOURCE_DIR}/CMakePresets.json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${presets_file})
  file(READ ${presets_file} presets)
  string(JSON count LENGTH "${presets}" testPresets)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON name GET "${presets}" testPresets ${index} name)
    if(name STREQUAL "sanitize")
      foreach(sanitizer ASAN UBSAN LSAN)
        string(JSON options GET "${presets}" testPresets ${index} environment
               ${sanitizer}_OPTIONS)
        set(QUENLA_${sanitizer}_OPTIONS "${options}" PARENT_SCOPE)
      endforeach()
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${presets_file} has no test preset named sanitize")
endfunction()
