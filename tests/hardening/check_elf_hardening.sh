#!/usr/bin/env bash
# Checks that a Linux executable carries the exploit mitigations of cmake/Hardening.cmake:
# position-independent (ELF type DYN with an interpreter), every symbol bound at load (BIND_NOW or
# FLAGS_1 NOW), a read-only GOT after start-up (GNU_RELRO segment), a non-executable stack, and
# the stack protector or fortified libc calls in use (__stack_chk_fail or *_chk imports).
set -uo pipefail
binary=${1:?usage: check_elf_hardening.sh BINARY}
[[ -f $binary ]] || { echo "no such executable: $binary"; exit 1; }

failures=0
check() {  # check NAME CONDITION-RESULT
  if [[ $2 == yes ]]; then
    echo "ok:   $1"
  else
    echo "FAIL: $1"
    failures=$((failures + 1))
  fi
}
has() { grep -Eq "$1" <<<"$2" && echo yes || echo no; }

header=$(readelf -h -W "$binary")
program_headers=$(readelf -l -W "$binary")
dynamic=$(readelf -d -W "$binary")
symbols=$(readelf --dyn-syms -W "$binary")

check "position-independent executable (type DYN)" "$(has 'Type:[[:space:]]+DYN' "$header")"
check "has a program interpreter (an executable, not a library)" \
  "$(has 'Requesting program interpreter' "$program_headers")"
check "GNU_RELRO segment" "$(has 'GNU_RELRO' "$program_headers")"
check "symbols bound at load (BIND_NOW or FLAGS_1 NOW)" \
  "$(has '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' "$dynamic")"
check "position-independent marker (FLAGS_1 PIE)" "$(has '\(FLAGS_1\).*PIE' "$dynamic")"
stack=$(grep -E 'GNU_STACK' <<<"$program_headers")
check "non-executable stack" "$( [[ -n $stack && ! $stack =~ RWE ]] && echo yes || echo no)"
check "stack protector or fortified calls (__stack_chk_fail, *_chk)" \
  "$(has '__stack_chk_fail|__[a-z_]+_chk(@|[[:space:]]|$)' "$symbols")"
check "no text relocations" "$( grep -q 'TEXTREL' <<<"$dynamic" && echo no || echo yes)"

if ((failures > 0)); then
  echo "$binary: $failures hardening check(s) failed"
  exit 1
fi
echo "$binary: hardened"
