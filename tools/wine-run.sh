#!/usr/bin/env bash
# Runs a Windows program under wine64 in a prefix of the build tree's own:
#   tools/wine-run.sh --prefix DIR [--display] program.exe [arguments...]
# --display: the program opens windows; without a DISPLAY it gets an Xvfb
# screen of its own. Runs in one prefix take turns: Wine's background
# processes outlive a program by seconds and keep the display they started
# with, so each run starts and ends with no Wine process left in the prefix.
set -uo pipefail

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
prefix=
display=0
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) prefix=$2; shift 2 ;;
        --display) display=1; shift ;;
        --inner) shift; "$@"; rc=$?; "$wineserver" -k 2>/dev/null; exit $rc ;;
        *) break ;;
    esac
done
if [ -z "$prefix" ] || [ $# -eq 0 ]; then
    echo "usage: $0 --prefix DIR [--display] program.exe [arguments...]" >&2
    exit 2
fi

mkdir -p "$prefix"
export WINEPREFIX=$(cd "$prefix" && pwd)
export WINELOADER=$wine
export WINEDEBUG=-all
# No installers for Wine's .NET and HTML engines: nothing here uses them.
export WINEDLLOVERRIDES="mscoree=;mshtml="

exec 9> "$WINEPREFIX.lock"
flock 9

"$wineserver" -k 2>/dev/null
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot --init > /dev/null 2>&1
    "$wineserver" -w
fi

if [ "$display" = 1 ] && [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$wine" "$@"
fi
exec "$0" --inner "$wine" "$@"
