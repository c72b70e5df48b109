// ChatFilterFuzz: the chat filter over untrusted word files, the player's and the message-of-the-day file, and an untrusted line.
#include "FuzzUtil.h"
#include "seam/ChatFilterSeam.h"
#include "seam/MemFile.h"

#include "Base/Rtl/File.h"
#include "Game/Chat/CtFilter.h"
#include "Game/Chat/CtFilterForTest.h"

#include <string>
#include <vector>

// Layout: CHAT_FILTER_FUZZ_HEADER (FuzzUtil.h), the two files, the line.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < CHAT_FILTER_FUZZ_HEADER || size > 1 << 15)
        return 0;
    unsigned level     = data[0] & 3;
    bool     ready     = (data[1] & 1) != 0;
    unsigned userBytes = data[2] | (data[3] << 8);
    unsigned motdBytes = data[4] | (data[5] << 8);
    size_t   at        = CHAT_FILTER_FUZZ_HEADER;
    if (userBytes > size - at || motdBytes > size - at - userBytes)
        return 0;

    MemFileClear();
    ChatFilterResetForTest();
    ChatFilterSeamSetReady(ready);
    MemFileSet(CHAT_FILTER_SEAM_FOLDER L"\\" CT_FILTER_USER_FILE, std::string((const char *)data + at, userBytes));
    at += userBytes;
    wchar_t motdPath[3];
    MakeArchiveFilePath(10, motdPath);
    MemFileSet(motdPath, std::string((const char *)data + at, motdBytes));
    at += motdBytes;

    // The line up to its first zero unit, terminated; the filter may only
    // empty it or turn some of its units into '-'.
    std::vector<wchar_t> line;
    for (; at + 1 < size; at += 2) {
        wchar_t unit = (wchar_t)(data[at] | (data[at + 1] << 8));
        if (!unit)
            break;
        line.push_back(unit);
    }
    const std::vector<wchar_t> before = line;
    line.push_back(0);
    ChatFilterApply(line.data(), level);
    if (line[0]) {
        for (size_t i = 0; i < before.size(); ++i)
            FUZZ_CHECK(line[i] == before[i] || line[i] == L'-');
        FUZZ_CHECK(line[before.size()] == 0);
    }
    // Again over the filtered line, with the lists kept: still a line of its own length.
    ChatFilterApply(line.data(), level);
    FUZZ_CHECK(line[before.size()] == 0);

    ChatFilterResetForTest();
    MemFileClear();
    return 0;
}
