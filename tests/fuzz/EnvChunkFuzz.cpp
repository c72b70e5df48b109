// EnvChunkFuzz: the Environment chunk import from untrusted bytes, with a dependency list of its own.
#include "FuzzUtil.h"

#include "Engine/Map/Environment/EnvInt.h"

#include <math.h>

// Input: one byte, the number of dependency names (below 16; the names are
// the target's own "dep0", "dep1", ...), then the chunk body.
static const wchar_t * const kNames[16] = {
    L"dep0", L"dep1", L"dep2", L"dep3", L"dep4", L"dep5", L"dep6", L"dep7",
    L"dep8", L"dep9", L"dep10", L"dep11", L"dep12", L"dep13", L"dep14", L"dep15",
};

static void CheckRecord (const EnvRecord * record) {
    const EnvParams & p = record->params;
    FUZZ_CHECK(p.water.kind <= 3);
    FUZZ_CHECK((p.water.reflectFlags & ~7u) == 0);
    FUZZ_CHECK(isfinite(p.water.depth) && isfinite(p.water.glintSize));
    for (const Vec2 & v : record->polygon)
        FUZZ_CHECK(isfinite(v.x) && isfinite(v.y));
    float w;
    if (EnvRecordWeight(record, p.centerX, p.centerY, &w))
        FUZZ_CHECK(w >= 0.0f && w <= 1.0f);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 20)
        return 0;
    unsigned count = data[0] & 15;
    wchar_t  deps[16 * 6 + 1];
    unsigned at = 0;
    for (unsigned i = 0; i < count; ++i) {
        for (const wchar_t * c = kNames[i]; *c; ++c)
            deps[at++] = *c;
        deps[at++] = 0;
    }
    deps[at] = 0;

    FuzzBlock body(data + 1, (unsigned)(size - 1));
    Environment * env = EnvImportData(body.bytes, body.data, deps);
    if (env) {
        FUZZ_CHECK(env->global.params.mask == ENV_SECTION_ALL);
        CheckRecord(&env->global);
        for (const EnvRecord * record : env->locals) {
            FUZZ_CHECK((record->params.mask & ~0x1EFu) == 0);
            CheckRecord(record);
        }
        for (const EnvTag * tag = env->tags.Head(); tag; tag = env->tags.Next(tag))
            FUZZ_CHECK(tag->index == -1 || (unsigned)tag->index < env->locals.Count());
        delete env;
    }
    // Whatever the import did, it leaves no reference behind.
    for (unsigned i = 0; i < count; ++i)
        FUZZ_CHECK(EnvNameRefCount(kNames[i]) == 0);
    return 0;
}
