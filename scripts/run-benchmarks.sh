#!/bin/sh
# run-benchmarks.sh: runs every benchmark program of the build under Wine.
# Benchmarks that talk to a protocol peer run with the peer beside them.
set -eu
build=$1
scripts=$(cd "$(dirname "$0")" && pwd)
peers="$scripts/../tests/peers"
status=0
for exe in "$build"/bench/*.exe; do
    [ -f "$exe" ] || continue
    name=$(basename "$exe" .exe)
    echo "== $name"
    case $name in
    GcRequestBench)
        if ! command -v python3 >/dev/null 2>&1; then
            echo "$name: skipped, python3 is missing (the authentication peer needs it)"
            continue
        fi
        python3 "$peers/run_with_peer.py" VD_AUTH_PEER "$peers/auth_peer.py" -- \
            "$scripts/wine-run.sh" "$exe" || status=1
        ;;
    FcDownloadBench)
        if ! command -v python3 >/dev/null 2>&1; then
            echo "$name: skipped, python3 is missing (the file-server peer needs it)"
            continue
        fi
        python3 "$peers/run_with_peer.py" VD_FILE_PEER "$peers/file_peer.py" -- \
            "$scripts/wine-run.sh" "$exe" || status=1
        ;;
    AlertBench)
        # It draws real windows: it needs the display that with-wine.sh provides.
        if [ -z "${DISPLAY:-}" ]; then
            echo "$name: skipped, no display"
            continue
        fi
        "$scripts/wine-run.sh" "$exe" || status=1
        ;;
    GcWebBench)
        if ! command -v python3 >/dev/null 2>&1; then
            echo "$name: skipped, python3 is missing (the web peer needs it)"
            continue
        fi
        python3 "$peers/run_with_peer.py" VD_WEB_PEER "$peers/web_peer.py" -- \
            "$scripts/wine-run.sh" "$exe" || status=1
        ;;
    *)
        "$scripts/wine-run.sh" "$exe" || status=1
        ;;
    esac
done
exit $status
