#!/bin/sh
# Runs a 32-bit Windows program of the build tree under wine, headless and
# quiet, in the given prefix (created on first use).
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# The program's output passes through files: wine's helper processes, started
# by the first program of a session, inherit its handles and would hold a
# pipe open (and the reader waiting) long after the program has ended.
set -eu
export WINEPREFIX="$1"
shift
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 </dev/null
    wineserver -w
fi
out=$(mktemp)
err=$(mktemp)
rc=0
wine "$@" >"$out" 2>"$err" </dev/null || rc=$?
tr -d '\r' <"$out"
tr -d '\r' <"$err" >&2
rm -f "$out" "$err"
exit "$rc"
