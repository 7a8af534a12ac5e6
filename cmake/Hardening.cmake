# Exploit mitigations for the shipped programs.
#
# Linux: position-independent executables (so ASLR moves the program too), a stack protector on
# every function with an array or an address taken, _FORTIFY_SOURCE's checked libc calls, and full
# RELRO (the GOT made read-only after start-up, every symbol bound at load).
# Windows (MinGW, 32-bit): ASLR and DEP flags in the PE header. High-entropy ASLR exists only for
# 64-bit images, so it is not asked for.
#
# Sanitizer and fuzzing builds switch this off (QUENLA_HARDENING=OFF): the fortified libc calls
# would abort before AddressSanitizer could report the fault they hide.
option(QUENLA_HARDENING "Build with exploit mitigations (PIE, stack protector, RELRO...)" ON)

if(NOT QUENLA_HARDENING)
  return()
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Windows" OR WIN32)
  add_link_options(-Wl,--dynamicbase -Wl,--nxcompat)
  return()
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)

  add_compile_options(-fstack-protector-strong)
  # _FORTIFY_SOURCE works only with optimisation; a toolchain may define its own level already.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
endif()
