#!/bin/sh
# install.sh: installs what the build and the tests need on Debian 12, and nothing already there.
set -eu

PACKAGES="
cmake
ninja-build
ccache
make
gcc-mingw-w64-x86-64-posix
g++-mingw-w64-x86-64-posix
wine
wine64
xvfb
xauth
libgl1-mesa-dri
googletest
libstb-dev
libz-mingw-w64-dev
clang-14
libclang-rt-14-dev
lld-14
python3
python3-numpy
fonts-dejavu-core
glslang-tools
lame
mpg123
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

SUDO=""
if [ "$(id -u)" != "0" ]; then
    SUDO="sudo"
fi

# The cross compiler was built to link with its own GNU linker, which takes
# seconds for each test program (its search through the many sections of
# C++ objects); asked for lld it looks beside that linker for <linker>.lld.
# The link puts LLVM's linker there; the build uses it when it answers.
cross_lld () {
    link=/usr/bin/x86_64-w64-mingw32-ld.lld
    if [ ! -e "$link" ] && [ -x /usr/bin/ld.lld-14 ]; then
        echo "install.sh: linking $link to ld.lld-14"
        $SUDO ln -s /usr/bin/ld.lld-14 "$link"
    fi
}

if [ -z "$missing" ]; then
    cross_lld
    exit 0
fi

echo "install.sh: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
cross_lld
