// EvtGr: the graphics device the interactive event context draws with, and the word table of the text fix-up pass.
#include "Engine/Event/EvtGr.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Event/Event.h"

//============================================================================
// The interactive context's device
//============================================================================
// Our own handle: whatever draws during the context's life may outlive the caller's.
static HGrDevice s_grDevice;

static void EventGrReleaseDevice () {
    ASSERT(s_grDevice);
    HandleClose(s_grDevice);
    s_grDevice = nullptr;
}

void EventGrSetDevice (HGrDevice device) {
    ASSERT(device);
    ASSERT(!s_grDevice);
    s_grDevice = HandleDuplicate(device);
    EventSetDestroyCallback(EventGrReleaseDevice);
    if (!GrDeviceValidate(s_grDevice))
        EdAssertFailed("Failed to validate Gr device", __FILE__, __LINE__);
}

//============================================================================
// Fix-up words
//============================================================================
#define ANY_LANG EVENT_GR_ANY_LANGUAGE
#define ANY_POS  EVENT_GR_ANY_POSITION

// Sorted by hash: the lookup is a binary search.
static const EventGrFixup s_fixups[] = {
    { ANY_LANG, 4, 0x0477E01A, 1 },       { ANY_LANG, 4, 0x0B81B762, 1 },       { ANY_LANG, 4, 0x0C5AEFEC, 1 },
    { ANY_LANG, 4, 0x0EE05402, 1 },       { 4, 3, 0x0EE05432, 0 },              { 3, 3, 0x0EE05432, 0 },
    { 1, 6, 0x0F42F2A2, ANY_POS },        { 3, 5, 0x16B35BF5, ANY_POS },        { ANY_LANG, 4, 0x1BFFDE88, 1 },
    { ANY_LANG, 4, 0x25A194EB, 1 },       { 3, 5, 0x2BF9BD5E, ANY_POS },        { 0, 5, 0x2D1887E4, ANY_POS },
    { ANY_LANG, 4, 0x2F8DE7BE, 1 },       { 5, 3, 0x33A5EAC2, 0 },              { 0, 3, 0x33A5EAC2, 0 },
    { 2, 3, 0x33A5EAC2, 0 },              { 3, 3, 0x33A5EAC2, 0 },              { 4, 3, 0x37CA9163, 0 },
    { ANY_LANG, 4, 0x41CD9892, 1 },       { ANY_LANG, 1, 0x45FB21B0, ANY_POS }, { 1, 6, 0x46E6B73D, ANY_POS },
    { 3, 3, 0x47988030, 0 },              { 5, 5, 0x47988080, ANY_POS },        { 2, 5, 0x47988080, ANY_POS },
    { 4, 5, 0x47988080, ANY_POS },        { ANY_LANG, 4, 0x48D633B8, ANY_POS }, { 4, 3, 0x5B0236BF, 0 },
    { 3, 5, 0x5EAF9055, ANY_POS },        { 5, 5, 0x66DDF346, ANY_POS },        { ANY_LANG, 1, 0x69D5F712, ANY_POS },
    { 4, 3, 0x6E0D3F25, 0 },              { 4, 3, 0x6F0D9D1D, 0 },              { 1, 6, 0x733972C1, ANY_POS },
    { 3, 3, 0x7754090C, 0 },              { ANY_LANG, 1, 0x782D2CF2, ANY_POS }, { 3, 5, 0x7A253792, ANY_POS },
    { ANY_LANG, 4, 0x7E23DCAA, 1 },       { ANY_LANG, 2, 0x81FF8DB2, 0 },       { 3, 5, 0x820B988D, ANY_POS },
    { 3, 5, 0x86A175A2, ANY_POS },        { ANY_LANG, 1, 0x9439A742, ANY_POS }, { 3, 3, 0x9BB7CEB3, 0 },
    { ANY_LANG, 4, 0x9BB7CEB3, 1 },       { ANY_LANG, 4, 0x9F439ECD, ANY_POS }, { 2, 5, 0x9FAFBBCC, ANY_POS },
    { ANY_LANG, 4, 0x9FFDDB59, 1 },       { 5, 3, 0xAF66AC63, 0 },              { 3, 5, 0xB3910700, ANY_POS },
    { 0, 5, 0xC067241E, ANY_POS },        { 2, 3, 0xCFDDB272, 0 },              { ANY_LANG, 4, 0xD2D31168, 1 },
    { 3, 5, 0xDBEFE72D, ANY_POS },        { 1, 6, 0xE55CD33A, ANY_POS },        { 4, 5, 0xE7DD7DAA, ANY_POS },
    { ANY_LANG, 3, 0xE87B47C7, 0 },       { ANY_LANG, 0, 0xE87B47E7, ANY_POS }, { 1, 6, 0xF29C088E, ANY_POS },
    { ANY_LANG, 3, 0xF327AD12, 0 },       { 2, 3, 0xF86832CC, 0 },
};
static_assert(sizeof(s_fixups) / sizeof(s_fixups[0]) == 59, "the fix-up table's words");

const EventGrFixup * EventGrFindEntry (u32 hash, u32 language, u32 position) {
    // The first entry whose hash is not below the word's.
    u32 low  = 0;
    u32 high = sizeof(s_fixups) / sizeof(s_fixups[0]);
    while (low < high) {
        u32 mid = (low + high) / 2;
        if (s_fixups[mid].hash < hash)
            low = mid + 1;
        else
            high = mid;
    }
    for (u32 i = low; i < sizeof(s_fixups) / sizeof(s_fixups[0]) && s_fixups[i].hash == hash; ++i) {
        const EventGrFixup & entry = s_fixups[i];
        bool languageFits = entry.language == language || entry.language == ANY_LANG || language == ANY_LANG;
        bool positionFits = entry.position == position || entry.position == ANY_POS || position == ANY_POS;
        if (languageFits && positionFits)
            return &entry;
    }
    return nullptr;
}
