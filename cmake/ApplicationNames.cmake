# Hands the application's names (QUENLA_APPLICATION_ID, QUENLA_INSTANCE_NAME, QUENLA_PICTURES,
# set in the top CMakeLists.txt) on to what needs them, so that none spells them again:
#   QUENLA_RISING_PICTURE, QUENLA_FALLING_PICTURE   the pictures one by one, for the templates
#   quenla_application_names                        the header application_names.h, for C++
#   BUILD/application_names.sh                      the same as shell variables, for scripts/
list(LENGTH QUENLA_PICTURES quenla_picture_count)
if(NOT quenla_picture_count EQUAL 2)
  message(FATAL_ERROR "QUENLA_PICTURES names the rising and the falling picture: "
                      "\"${QUENLA_PICTURES}\"")
endif()
list(GET QUENLA_PICTURES 0 QUENLA_RISING_PICTURE)
list(GET QUENLA_PICTURES 1 QUENLA_FALLING_PICTURE)

set(quenla_names_dir ${PROJECT_BINARY_DIR}/application_names)
configure_file(${CMAKE_CURRENT_LIST_DIR}/application_names.h.in
               ${quenla_names_dir}/application_names.h @ONLY)
add_library(quenla_application_names INTERFACE)
target_include_directories(quenla_application_names INTERFACE ${quenla_names_dir})

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/application_names.sh CONTENT [=[
# The application's names as the build defines them; sourced by the scripts.
quenla_application_id=@QUENLA_APPLICATION_ID@
quenla_instance_name=@QUENLA_INSTANCE_NAME@
quenla_pictures=(@QUENLA_RISING_PICTURE@ @QUENLA_FALLING_PICTURE@)
]=] @ONLY)
