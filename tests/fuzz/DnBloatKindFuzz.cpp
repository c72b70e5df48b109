// DnBloatKindFuzz: a downloaded file sorted by kind, as the archive writer sorts it before storing, and a forbidden one expanded.
#include "FuzzUtil.h"

#include "Base/Services/Riff.h"
#include "Game/Download/DnBloat.h"
#include "Game/Download/DownloadForTest.h"

// The expanders stand in for the real ones; a forbidden file reaches none.
static unsigned s_expanderCalls;

static int StandInExpander (unsigned, u32, unsigned, const void *, TArray<u8> *, void **) {
    ++s_expanderCalls;
    return 1;
}

// The input: the downloaded file.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    FuzzBlock    file(data, (unsigned)size);
    unsigned     type;
    const char * forbidden = DnBloatGetForbiddenKind(file.bytes, file.data, &type);
    FUZZ_CHECK(type == RiffIsValid(file.data, file.bytes));
    unsigned kind  = DnBloatGetKind(file.bytes, file.data);
    unsigned flags = DnBloatGetKindFlags(file.bytes, file.data);
    FUZZ_CHECK(flags == (kind == DN_KIND_MAP ? (unsigned)(DN_BLOAT_INTERACTIVE | DN_BLOAT_HEAVY) : 0u));
    static const unsigned kKindOfType[RIFF_TYPES] = { 0,                  DN_KIND_SERVER_MAP, DN_KIND_MODEL,
                                                      DN_KIND_MAP,        DN_KIND_REFUSED,    DN_KIND_MODEL_5,
                                                      DN_KIND_REFUSED,    DN_KIND_REFUSED,    DN_KIND_CHUNK_8 };
    if (type != RIFF_TYPE_INVALID)
        FUZZ_CHECK(kind == kKindOfType[type]);
    else if (file.bytes >= 4 && !memcmp(file.data, "QTEX", 4))
        FUZZ_CHECK(kind == DN_KIND_TEXTURE);
    else if (file.bytes >= 4 && !memcmp(file.data, "QTTX", 4))
        FUZZ_CHECK(kind == DN_KIND_TERRAIN_TEXTURE);
    else
        FUZZ_CHECK(kind == DN_KIND_PLAIN);
    FUZZ_CHECK(!forbidden == (kind != DN_KIND_SERVER_MAP && kind != DN_KIND_REFUSED));
    if (!forbidden)
        return 0;

    // The writer refuses these before it expands anything; expanded all the
    // same, each fails as a damaged download does, and the program goes on.
    FUZZ_CHECK(type == 1 || type == 4 || type == 6 || type == 7);
    DnBloatSetExpanderForTest(StandInExpander);
    s_expanderCalls = 0;
    TArray<u8> newData;
    void *     slice  = nullptr;
    bool       failed = false;
    DnBloatExpand(0x1234, file.bytes, file.data, &failed, &newData, &slice);
    DnBloatSetExpanderForTest(nullptr);
    FUZZ_CHECK(failed && !newData.Count() && !slice && !s_expanderCalls);
    return 0;
}
