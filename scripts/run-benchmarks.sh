#!/bin/sh
# run-benchmarks.sh: runs every benchmark program of the build under Wine.
# Benchmarks that talk to a protocol peer run with the peer beside them.
set -eu
build=$1
scripts=$(cd "$(dirname "$0")" && pwd)
peers="$scripts/../tests/peers"
status=0

# with_peer <variable> <peer script>: runs $exe with the peer beside it, its
# address in the variable; skipped without python3.
with_peer () {
    if ! command -v python3 >/dev/null 2>&1; then
        echo "$name: skipped, python3 is missing (its peer $2 needs it)"
        return
    fi
    python3 "$peers/run_with_peer.py" "$1" "$peers/$2" -- "$scripts/wine-run.sh" "$exe" || status=1
}

for exe in "$build"/bench/*.exe; do
    [ -f "$exe" ] || continue
    name=$(basename "$exe" .exe)
    echo "== $name"
    case $name in
    GcRequestBench)  with_peer VD_AUTH_PEER auth_peer.py ;;
    GcWebBench)      with_peer VD_WEB_PEER web_peer.py ;;
    FcDownloadBench) with_peer VD_FILE_PEER file_peer.py ;;
    StartupDownloadBench)
        # make run's synthetic set, served by the file peer (it reads the
        # folder from VD_FILE_PEER_DATA).
        if command -v python3 >/dev/null 2>&1; then
            python3 "$scripts/make-run-data.py" write "$scripts/.." "$build/bench-run-data" || status=1
        fi
        export VD_FILE_PEER_DATA="$build/bench-run-data"
        with_peer VD_FILE_PEER file_peer.py
        unset VD_FILE_PEER_DATA
        # Its archive, beside it as the game's is beside the game.
        rm -f "$build/bench/Vd.dat"
        ;;
    Mp3DecodeBench)
        # A 128 kbps stereo stream from lame, and mpg123 -t's best time on
        # it, natively: both decode the same file in the same run. mpg123
        # decodes it ten times in one process, so its start-up counts a tenth.
        if command -v lame >/dev/null 2>&1 && command -v mpg123 >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1; then
            python3 "$scripts/../tests/Engine/Sound/Mp3/make_streams.py" --bench "$(command -v lame)" "$build/bench-mp3" || status=1
            export VD_MP3_BENCH_FILE="Z:$build/bench-mp3/bench.mp3"
            VD_MP3_REF_SECONDS=$(python3 -c 'import subprocess, sys, time
best = 1e9
for _ in range(5):
    t = time.perf_counter()
    subprocess.run(["mpg123", "-q", "-t"] + [sys.argv[1]] * 10, check=True)
    best = min(best, (time.perf_counter() - t) / 10)
print(best)' "$build/bench-mp3/bench.mp3")
            export VD_MP3_REF_SECONDS
            "$scripts/wine-run.sh" "$exe" || status=1
            unset VD_MP3_BENCH_FILE VD_MP3_REF_SECONDS
        else
            echo "$name: skipped, lame, mpg123 or python3 is missing"
        fi
        ;;
    SndDecodeThreadBench)
        # The decoder benchmark's stream, streamed through the decode thread.
        if command -v lame >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1; then
            python3 "$scripts/../tests/Engine/Sound/Mp3/make_streams.py" --bench "$(command -v lame)" "$build/bench-mp3" || status=1
            VD_MP3_BENCH_FILE="Z:$build/bench-mp3/bench.mp3" "$scripts/wine-run.sh" "$exe" || status=1
        else
            echo "$name: skipped, lame or python3 is missing"
        fi
        ;;
    AlertBench|DnWinBench)
        # It draws real windows: it needs the display that with-wine.sh provides.
        if [ -z "${DISPLAY:-}" ]; then
            echo "$name: skipped, no display"
            continue
        fi
        "$scripts/wine-run.sh" "$exe" || status=1
        ;;
    *)
        "$scripts/wine-run.sh" "$exe" || status=1
        ;;
    esac
done
exit $status
