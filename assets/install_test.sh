#!/usr/bin/env bash
# Installs a built tree into a throwaway prefix whose name needs quoting (a space, a dollar
# sign, a percent sign) and checks what lands there: the pictures, the program when it was
# built, a launcher that starts it in the pictures' folder, and a valid desktop entry naming both.
#
# Usage: install_test.sh BUILD_DIR ASSETS_SOURCE_DIR HAVE_PROGRAM(0|1)
set -euo pipefail
build=$1
assets=$2
have_program=$3
skipped=77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/a prefix \$HOME 100%"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "install: $*" >&2
  exit 1
}

pictures="$prefix/share/quenla"
for name in quenla1f.bmp quenla2f.bmp; do
  cmp -s "$pictures/$name" "$assets/$name" || fail "$pictures/$name is not the committed picture"
done
[[ -x $prefix/bin/quenla-launch ]] || fail "no launcher in $prefix/bin"
if [[ $have_program == 1 ]]; then
  [[ -x $prefix/bin/quenla ]] || fail "no program in $prefix/bin"
fi

# The launcher, started from elsewhere, runs the program inside the pictures' folder. A stand-in
# program reports where it was started.
cat >"$prefix/bin/quenla" <<'STUB'
#!/bin/sh
pwd -P > "$QUENLA_STARTED_IN"
STUB
chmod +x "$prefix/bin/quenla"
(cd / && QUENLA_STARTED_IN="$work/started_in" "$prefix/bin/quenla-launch")
[[ $(cat "$work/started_in") == $(cd "$pictures" && pwd -P) ]] ||
  fail "the launcher started the program in $(cat "$work/started_in")"

# Exec quotes the launcher's path, escaping `"`, `` ` `` and `$` with a backslash that the
# entry's own string escaping doubles, and doubles `%`; Path is the pictures' folder.
entry="$prefix/share/applications/quenla.desktop"
[[ -f $entry ]] || fail "no desktop entry"
launcher_quoted=$(printf '%s' "$prefix/bin/quenla-launch" | sed -e 's/["`$]/\\\\&/g' -e 's/%/%%/g')
grep -qxF "Exec=\"$launcher_quoted\"" "$entry" || fail "unexpected Exec in $entry: $(grep ^Exec= "$entry")"
grep -qxF "Path=$pictures" "$entry" || fail "unexpected Path in $entry: $(grep ^Path= "$entry")"
grep -qxF "Name=Quenla" "$entry" || fail "unexpected Name in $entry"

if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is not installed: the entry's syntax is unchecked"
  exit $skipped
fi
desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
echo "installed and checked under $prefix"
