// GlTestStandIn: the Gles3 tests' access to the driver stand-in's test switch and record.
#pragma once

#include "Engine/Gr/Gles3/StandIn/GlStandIn.h"

#include <string>
#include <vector>
#include <windows.h>

// The switch of the libEGL.dll beside the test program (loaded here when nothing has loaded it yet).
inline unsigned GlTestStandInSet (unsigned flags) {
    HMODULE egl = LoadLibraryW(L"libEGL.dll");
    if (!egl)
        return 0;
    auto set = (GlStandInSetTestFn)(void *)GetProcAddress(egl, GL_STANDIN_SET_TEST);
    return set ? set(flags) : 0;
}

// The lines recorded since the last call.
inline std::vector<std::string> GlTestStandInTake () {
    std::vector<std::string> lines;
    HMODULE                  egl = GetModuleHandleW(L"libEGL.dll");
    if (!egl)
        return lines;
    auto              take = (GlStandInTakeRecordFn)(void *)GetProcAddress(egl, GL_STANDIN_TAKE_RECORD);
    std::vector<char> text(1 << 20);
    unsigned          length = take(text.data(), (unsigned)text.size());
    if (length >= text.size())
        lines.push_back("(record longer than the test's buffer)");
    std::string line;
    for (const char * c = text.data(); *c; ++c) {
        if (*c == '\n') {
            lines.push_back(line);
            line.clear();
        }
        else
            line += *c;
    }
    return lines;
}
