// PrefFileFuzz: the local preferences file from an untrusted disk, read at start-up, saved, and read back.
#include "FuzzUtil.h"
#include "seam/MemFile.h"
#include "seam/PrefSeam.h"

#include "Game/Pref/PrefInt.h"

#include <string>

static std::string Save () {
    FUZZ_CHECK(PrefStoreSaveLocal());
    wchar_t path[3];
    PrefSeamLocalPath(path);
    std::string bytes;
    FUZZ_CHECK(MemFileGet(path, &bytes));
    return bytes;
}

static void Load (const std::string & bytes) {
    wchar_t path[3];
    PrefSeamLocalPath(path);
    MemFileClear();
    MemFileSet(path, bytes);
    PrefSeamRestart(true);
}

// Layout: the file's bytes as they are (a UTF-16 profile, section "Prefs").
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    // Every entry is checked as start-up reads it; nothing faults.
    Load(std::string((const char *)data, size));
    FUZZ_CHECK(PrefIntGetDirtyFlags() == 0);
    std::string saved = Save();

    // The saved file starts the store in the same state: saving it again
    // gives the same bytes.
    Load(saved);
    FUZZ_CHECK(Save() == saved);
    MemFileClear();
    return 0;
}
