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
lld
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

if [ -n "$missing" ]; then
    echo "install.sh: installing$missing"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# The cross compiler's driver looks for LLVM's linker only beside its own
# linker, under that linker's name with ".lld" added (-fuse-ld=lld); Debian
# ships no such name. The GNU linker's time on a Windows program grows with the
# square of an object's sections and took minutes of a cold build; LLVM's
# takes a second per program.
lld_link=/usr/bin/x86_64-w64-mingw32-ld.lld
if [ ! -e "$lld_link" ]; then
    echo "install.sh: linking $lld_link to ld.lld"
    $SUDO ln -s ld.lld "$lld_link"
fi
