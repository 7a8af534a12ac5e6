# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu compiler (g++-aarch64-linux-gnu)
# against the multiarch :arm64 development packages, which install beside the amd64 ones
# (scripts/packages/arm64.txt).
#
# The programs it builds run on this machine under qemu's user-mode emulator, called explicitly:
# no binfmt handler is assumed. `-L /` names the host's root as the target's: the ARM64 loader
# and libraries are the multiarch ones of libc6:arm64 (/lib/ld-linux-aarch64.so.1,
# /usr/lib/aarch64-linux-gnu), so loader and C library always come from one build, and no
# QEMU_LD_PREFIX or /etc/qemu-binfmt left on a machine can point the emulator elsewhere.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QUENLA_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QUENLA_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUENLA_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUENLA_CROSS_TRIPLET})

# Headers are shared between architectures (/usr/include, with /usr/include/<triplet> for the
# rest); libraries are found in the ARM64 folders only, never in the build machine's.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu
                      /usr/lib/i386-linux-gnu /lib/i386-linux-gnu)

find_program(QUENLA_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENLA_QEMU} -L /)
