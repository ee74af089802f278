# Shared by the scripts: where things live, how to say what we do, how to become root.
# shellcheck shell=bash
set -euo pipefail

OMBRIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Toolchain pieces that are slow to make (emulated Wine tree, cross-built libraries) are kept
# outside the checkout so that every clone on the machine can share them.
if [[ -z ${OMBRIX_SDK:-} ]]; then
  if [[ $(id -u) == 0 ]]; then OMBRIX_SDK=/opt/ombrix-sdk; else OMBRIX_SDK=${XDG_CACHE_HOME:-$HOME/.cache}/ombrix-sdk; fi
fi
OMBRIX_BUILD=${OMBRIX_BUILD:-$OMBRIX_ROOT/build}
export OMBRIX_ROOT OMBRIX_SDK OMBRIX_BUILD

say() { printf '== %s\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

as_root() {
  if [[ $(id -u) == 0 ]]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else die "need root for: $*"; fi
}

# The Debian mirror this machine already uses, read from its own apt sources.
debian_mirror() {
  local m
  m=$(grep -rhoE '^(URIs:|deb)[[:space:]]+(\[[^]]*\][[:space:]]+)?https?://[^[:space:]]+/debian/?([[:space:]]|$)' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null |
      grep -oE 'https?://[^[:space:]]+' | grep -v security | head -1)
  [[ -n $m ]] || die "no Debian mirror found in the apt sources"
  printf '%s\n' "${m%/}"
}

# Commands to run when the script ends, last added first.
_on_exit=()
on_exit() { _on_exit=("$*" "${_on_exit[@]}"); trap '_run_on_exit' EXIT; }
_run_on_exit() { local c; for c in "${_on_exit[@]}"; do eval "$c" || true; done; }

# A virtual display for programs that show windows, unless one is already there.
#   start_xvfb [WIDTHxHEIGHTxDEPTH]   (1280x1024x24 unless given)
start_xvfb() {
  [[ -n ${DISPLAY:-} ]] && return
  local fdfile; fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 100); do [[ -s $fdfile ]] && break; sleep 0.1; done
  [[ -s $fdfile ]] || die "Xvfb did not start"
  export DISPLAY=":$(head -1 "$fdfile")"
  rm -f "$fdfile"
  on_exit "kill $pid 2>/dev/null"
}
