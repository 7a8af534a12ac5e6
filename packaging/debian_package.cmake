# The Debian package of the whole Linux install: build/quenla_<version>_<arch>.deb.
#
# Installed for /usr with DESTDIR pointing at CPack's staging folder (CPACK_SET_DESTDIR), so that
# what the desktop entry names is /usr itself: what every install holds and the package's own
# component (the command in /usr/games), not the plain install's. Binaries
# stripped; dependencies from the shared libraries the program links (dpkg-shlibdeps). The same
# commit gives the same bytes: the files' times are the last commit's (deb_source_date.cmake,
# which cpack reads before it packs), directories have one mode whatever the umask
# (deb_directory_modes.cmake), and what is installed holds no build path.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenla)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quenla authors")
set(CPACK_PACKAGE_CONTACT "The Quenla authors <authors@quenla.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "leaf in the wind, played on one click")
set(CPACK_PACKAGE_DESCRIPTION
    "Quenla et une feuille dans le vent: one window and one button. A click
plays a leaf that rises green and falls golden along a swaying diagonal,
frame by frame, leaving a trail behind. A run lasts a few seconds, during
which the window does not answer, by design.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build is packed for the architecture it was built for. dpkg-shlibdeps needs no telling:
# it reads each binary's ELF class and machine itself, and takes the libraries of that format
# (the :arm64 ones, say), and their packages' symbols.
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
  find_program(QUENLA_DPKG_ARCHITECTURE dpkg-architecture REQUIRED)
  execute_process(COMMAND ${QUENLA_DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE}
                          -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Unspecified: the component of every install() that names none, what every install holds.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};${QUENLA_DEBIAN_COMPONENT};/")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_directory_modes.cmake)
set(CPACK_QUENLA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/deb_source_date.cmake)
include(CPack)
