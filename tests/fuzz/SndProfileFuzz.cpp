// SndProfileFuzz: sound category and room-effect files from untrusted bytes, read into the engine's tables.
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

#include <string.h>
#include <string>

// Layout: the file's bytes as they are, read as a category file and as a room-effect file.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    MemFileClear();
    MemFileSet(L"sound.ini", std::string((const char *)data, size));

    SndLoadProfile(L"sound.ini");
    // Every category the file could name, by the codes its sections map to.
    for (float ratio : { 0.0f, 0.37f, 1.0f }) {
        SndSetVoiceRatioForTest(ratio);
        SndCategoriesUpdateLimits();
    }
    for (unsigned i = 0; i < SndCategoryCountForTest(); ++i) {
        const CSndCategory * c = SndCategoryAtForTest(i);
        FUZZ_CHECK(c->soundType < SND_NUM_TYPES);
        FUZZ_CHECK(strlen(c->name) < SND_CATEGORY_NAME_CHARS);
        FUZZ_CHECK(SndCategoryFind(c->id) == c);
    }
    if (SndLoadRoomEffects(L"sound.ini"))
        FUZZ_CHECK(SndRoomPresetCount() > 0);
    SndCategoriesDestroy();
    SndRoomPresetsFree();
    SndLoadProfile(nullptr);
    MemFileClear();
    return 0;
}
