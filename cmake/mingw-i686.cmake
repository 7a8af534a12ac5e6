# Cross build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686).
#
# Everything is linked statically, the C++ runtime included, so that quenla.exe runs with no DLL
# beside it: a Windows machine (or Wine) needs only the system's own libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUENLA_MINGW_PREFIX i686-w64-mingw32)
# The POSIX thread model: its C++ library has std::mutex, which GoogleTest needs.
set(CMAKE_C_COMPILER ${QUENLA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENLA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENLA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUENLA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
