#!/usr/bin/env bash
# Authenticode signatures for the Windows programs, by osslsigncode: the certificate SIGN_CERT
# (PEM or DER, the chain after it) and its private key SIGN_KEY, both given or neither; an
# encrypted key's password in the file SIGN_PASSWORD_FILE (never on a command line, where any user
# of the machine would see it); SIGN_TIMESTAMP_URL, if given, a time-stamping server, so that a
# signature outlives its certificate. A signature differs at every run (it holds the time it was made): builds are
# compared unsigned.
#
# Sourced by scripts/windows-installer.sh and scripts/windows-dist.sh for its functions; run, it
# signs each FILE in place (as makensis does with the uninstaller it writes).
#
# Usage: windows-sign.sh FILE...

# windows_signing WHO: whether to sign (0) or not (1); a failure naming WHO where only one of
# SIGN_CERT and SIGN_KEY is given, a file is missing or osslsigncode is.
windows_signing() {
  local who=$1
  if [[ -z ${SIGN_CERT:-} && -z ${SIGN_KEY:-} ]]; then
    return 1
  fi
  if [[ -z ${SIGN_CERT:-} || -z ${SIGN_KEY:-} ]]; then
    echo "$who: signing needs both SIGN_CERT (the certificate) and SIGN_KEY (its key)" >&2
    exit 1
  fi
  local file
  for file in "$SIGN_CERT" "$SIGN_KEY" ${SIGN_PASSWORD_FILE:+"$SIGN_PASSWORD_FILE"}; do
    [[ -f $file && -r $file ]] || { echo "$who: cannot read $file" >&2; exit 1; }
  done
  command -v osslsigncode >/dev/null ||
    { echo "$who: osslsigncode is missing (apt-get install osslsigncode)" >&2; exit 1; }
  return 0
}

# windows_sign WHO FILE...: signs each FILE in place, or fails naming WHO and leaves it unsigned.
windows_sign() {
  local who=$1 file signed log
  shift
  local options=()
  [[ -z ${SIGN_PASSWORD_FILE:-} ]] || options+=(-readpass "$SIGN_PASSWORD_FILE")
  [[ -z ${SIGN_TIMESTAMP_URL:-} ]] || options+=(-ts "$SIGN_TIMESTAMP_URL")
  for file; do
    signed=$(mktemp -d)
    if ! log=$(osslsigncode sign -certs "$SIGN_CERT" -key "$SIGN_KEY" -h sha256 -n Quenla \
      "${options[@]}" -in "$file" -out "$signed/signed.exe" 2>&1 </dev/null); then
      rm -rf "$signed"
      echo "$who: could not sign $file:" >&2
      echo "$log" >&2
      return 1
    fi
    # The file's own mode and time: only its bytes change.
    chmod --reference="$file" "$signed/signed.exe"
    touch --reference="$file" "$signed/signed.exe"
    mv "$signed/signed.exe" "$file"
    rm -rf "$signed"
  done
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  windows_signing windows-sign || { echo "windows-sign: SIGN_CERT and SIGN_KEY are not given" >&2; exit 1; }
  windows_sign windows-sign "$@"
fi
