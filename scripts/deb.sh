#!/usr/bin/env bash
# Packs a built tree's Linux install as a Debian package: OUT/quenla_<version>_<arch>.deb, OUT
# being BUILD unless named. One commit gives one package, byte for byte: the files' times are
# the last commit's (packaging/deb_source_date.cmake), and the umask is the usual 022, as the ar
# archive records the modes of the package's members as cpack writes them.
#
# Usage: deb.sh [BUILD [OUT]]
set -euo pipefail
build=$(realpath -m "${1:-build}")
out=$(realpath -m "${2:-$build}")
umask 022
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out"
ls "$out"/quenla_*.deb
