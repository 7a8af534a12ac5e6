#!/usr/bin/env bash
# Installs a built tree into a throwaway prefix whose name needs quoting (a space, a dollar
# sign, a percent sign) and checks what lands there: the pictures, the program under libexec
# when it was built, the `quenla` command that starts it in the pictures' folder from anywhere
# (another folder, a symlink, PATH), a valid desktop entry naming it, the icon at each size, the
# metainfo (valid, and saying what the entry says), the manual naming the prefix's files and the
# licence. With the program built, the installed command then plays a whole run on a virtual
# display, directly and through a symlink, and its window's class is the entry's StartupWMClass
# (when the program runs on this machine: RUNS_HERE, 1 unless a cross build's).
#
# Usage: install_test.sh BUILD_DIR ASSETS_SOURCE_DIR HAVE_PROGRAM(0|1) [RUNS_HERE(0|1)]
test_name=install
# shellcheck source=tests/support/installed_start.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/installed_start.sh"
build=$1
assets=$2
have_program=$3
runs_here=${4:-1}

prefix="$work/a prefix \$HOME 100%"
cmake --install "$build" --prefix "$prefix" >/dev/null

pictures="$prefix/share/quenla"
for name in quenla1f.bmp quenla2f.bmp; do
  cmp -s "$pictures/$name" "$assets/$name" || fail "$pictures/$name is not the committed picture"
done
command="$prefix/bin/quenla"
program="$prefix/libexec/quenla/quenla"
[[ -x $command ]] || fail "no quenla command in $prefix/bin"
if [[ $have_program == 1 ]]; then
  [[ -x $program ]] || fail "no program in $prefix/libexec/quenla"
  file -b "$program" | grep -q '^ELF' || fail "$program is not the built program"
fi

for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  cmp -s "$icon" "$assets/icons/$app_id-$size.png" || fail "$icon is not the committed icon"
  file -b "$icon" | grep -qF "PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "$icon: $(file -b "$icon")"
done
cmp -s "$prefix/share/doc/quenla/LICENSE" "$assets/../LICENSE" || fail "no LICENSE in share/doc"
grep -q "MIT License" "$prefix/share/doc/quenla/LICENSE" || fail "LICENSE is not MIT's"
manual="$prefix/share/man/man6/quenla.6.gz"
[[ -f $manual ]] || fail "no manual page quenla(6)"
manual_warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
[[ -z $manual_warnings ]] || fail "man warns about $manual: $manual_warnings"
# Its FILES section names this prefix's command and pictures.
manual_text=$(MANWIDTH=400 man -l "$manual" 2>/dev/null)
for named in "$command" "$pictures/quenla1f.bmp"; do
  grep -qxF "       $named" <<<"$manual_text" || fail "the manual does not name $named"
done

# The command, started from elsewhere, runs the program inside the pictures' folder: directly,
# through a symlink in another folder, and by name through PATH. A stand-in program reports
# where it was started.
if [[ -e $program ]]; then mv "$program" "$work/program"; fi
mkdir -p "$(dirname "$program")" "$work/links" "$work/elsewhere"
cat >"$program" <<'STUB'
#!/bin/sh
pwd -P > "$QUENLA_STARTED_IN"
STUB
chmod +x "$program"
ln -s "$command" "$work/links/quenla-link"
expected_folder=$(cd "$pictures" && pwd -P)
for way in direct symlink path; do
  rm -f "$work/started_in"
  case $way in
    direct) (cd / && QUENLA_STARTED_IN="$work/started_in" "$command") ;;
    symlink) (cd "$work/elsewhere" && QUENLA_STARTED_IN="$work/started_in" ../links/quenla-link) ;;
    path) (cd "$work/elsewhere" && PATH="$work/links:$PATH" QUENLA_STARTED_IN="$work/started_in" \
      quenla-link) ;;
  esac
  [[ -f $work/started_in ]] || fail "the command ($way) did not start the program"
  [[ $(cat "$work/started_in") == "$expected_folder" ]] ||
    fail "the command ($way) started the program in $(cat "$work/started_in")"
done
rm "$program"
if [[ -e $work/program ]]; then mv "$work/program" "$program"; fi

# Exec quotes the command's path, escaping `"`, `` ` `` and `$` with a backslash that the
# entry's own string escaping doubles, and doubles `%`; Path is the pictures' folder.
entry="$prefix/share/applications/$app_id.desktop"
[[ -f $entry ]] || fail "no desktop entry $app_id.desktop"
command_quoted=$(printf '%s' "$command" | sed -e 's/["`$]/\\\\&/g' -e 's/%/%%/g')
grep -qxF "Exec=\"$command_quoted\"" "$entry" || fail "unexpected Exec in $entry: $(grep ^Exec= "$entry")"
grep -qxF "Path=$pictures" "$entry" || fail "unexpected Path in $entry: $(grep ^Path= "$entry")"
grep -qxF "Name=Quenla" "$entry" || fail "unexpected Name in $entry"
grep -qxF "Icon=$app_id" "$entry" || fail "unexpected Icon in $entry"
grep -qxF "StartupWMClass=$app_id" "$entry" || fail "unexpected StartupWMClass in $entry"

metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
[[ -f $metainfo ]] || fail "no metainfo $app_id.metainfo.xml"
grep -qF "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"

require_tools "the entry and the metainfo are unchecked" desktop-file-validate appstreamcli
validation=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses $entry"
[[ -z $validation ]] || fail "desktop-file-validate is not silent on $entry: $validation"
# Silent even at its pedantic hints, but for one: the application's id is reverse DNS with its
# last part capitalised, as the freedesktop names go, and it is the window's class too.
appstream_findings=$(appstreamcli validate --no-net --pedantic --explain "$metainfo" 2>&1) ||
  fail "appstreamcli refuses $metainfo: $appstream_findings"
appstream_findings=$(grep -E '^[EWIP]: ' <<<"$appstream_findings" |
  grep -vxF "P: $app_id:4: cid-contains-uppercase-letter $app_id" || true)
[[ -z $appstream_findings ]] || fail "appstreamcli on $metainfo: $appstream_findings"
"$python" "$(dirname "${BASH_SOURCE[0]}")/entry_metainfo_check.py" "$entry" "$metainfo" \
  "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ||
  fail "the entry and the metainfo disagree"

if [[ $have_program == 1 && $runs_here == 0 ]]; then
  echo "the program is another machine's: the installed command cannot start it here, no whole run"
elif [[ $have_program == 1 ]]; then
  # The window's class must be what the entry says, read from the entry itself.
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
  installed_run "$pictures" "$wm_class" "$work/elsewhere" "$command"
  installed_run "$pictures" "$wm_class" "$work/elsewhere" ../links/quenla-link
fi
echo "installed and checked under $prefix"
