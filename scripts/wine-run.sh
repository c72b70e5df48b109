#!/bin/sh
# wine-run.sh: runs a Windows executable under the 64-bit Wine loader with the build's own prefix.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
: "${WINEPREFIX:=$here/build/wineprefix}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# The 64-bit loader: WINE64 when set, else wine64 on the PATH, else where Debian keeps it.
wine=${WINE64:-$(command -v wine64 || true)}
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then
    wine=/usr/lib/wine/wine64
fi
if [ -z "$wine" ]; then
    echo "wine-run.sh: no wine64 loader found (install wine64 or set WINE64)" >&2
    exit 127
fi
# Without Wine's preloader (Debian's wine64 has none) the loader claims its
# fixed regions, the shared user data page among them, only after the kernel
# has placed the loader's own mappings at random; now and then they collide
# and the program dies before it starts ("failed to map the shared user
# data"). Without address randomization the layout is the same every run.
arch=$(uname -m)
if setarch "$arch" -R true 2>/dev/null; then
    exec setarch "$arch" -R "$wine" "$@"
fi
exec "$wine" "$@"
