# Cross build for 64-bit Windows with MinGW-w64 (the -posix compilers carry std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Tests run under the 64-bit Wine loader (Debian keeps it off the PATH); the
# script finds it by itself when none was found here.
find_program(VD_WINE64 NAMES wine64 HINTS /usr/lib/wine DOC "the 64-bit Wine loader")
if(VD_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINE64=${VD_WINE64} ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
endif()
