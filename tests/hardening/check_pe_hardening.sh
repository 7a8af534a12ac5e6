#!/usr/bin/env bash
# Checks that a 32-bit Windows executable asks for ASLR and DEP: DllCharacteristics with
# DYNAMIC_BASE and NX_COMPAT, and a relocation table so that the loader can actually move it.
set -uo pipefail
exe=${1:?usage: check_pe_hardening.sh EXE}
[[ -f $exe ]] || { echo "no such executable: $exe"; exit 1; }
objdump=${OBJDUMP:-}
if [[ -z $objdump ]]; then
  for candidate in i686-w64-mingw32-objdump objdump; do
    command -v "$candidate" >/dev/null && { objdump=$candidate; break; }
  done
fi
headers=$("$objdump" -p "$exe") || { echo "$objdump cannot read $exe"; exit 1; }

failures=0
check() {
  if grep -Eq "$2" <<<"$headers"; then
    echo "ok:   $1"
  else
    echo "FAIL: $1"
    failures=$((failures + 1))
  fi
}
check "32-bit PE image" 'file format pei-i386'
check "DllCharacteristics DYNAMIC_BASE (ASLR)" 'DYNAMIC_BASE'
check "DllCharacteristics NX_COMPAT (DEP)" 'NX_COMPAT'
check "base relocations kept (the image can be moved)" 'Entry 5 [0-9a-f]+ [0-9a-f]*[1-9a-f][0-9a-f]* Base Relocation'

if ((failures > 0)); then
  echo "$exe: $failures hardening check(s) failed"
  exit 1
fi
echo "$exe: hardened"
