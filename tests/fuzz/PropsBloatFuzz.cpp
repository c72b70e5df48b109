// PropsBloatFuzz: the map's Stripped Props chunk and a prop model's collision data from untrusted bytes, bloated twice and the result imported.
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Engine/Map/Props/PropsInt.h"

#include <string.h>
#include <string>

// The model file the first name opens; the second names a file that is not
// there, the third an archive file that is not there.
// Built by hand: the fuzz build's wide characters are not the C library's.
static const wchar_t * Names () {
    static wchar_t names[32];
    if (!names[0]) {
        const char * plain = "fuzz.mdl\0gone.mdl\0";
        unsigned     at    = 0;
        for (; at < 18; ++at)
            names[at] = (wchar_t)plain[at];
        wchar_t archived[3];
        FUZZ_CHECK(MakeArchiveFilePath(0x1234, archived));
        names[at++] = archived[0];
        names[at++] = archived[1];
        names[at++] = 0;
        names[at]   = 0;
    }
    return names;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < PROPS_FUZZ_HEADER || size > 1 << 20)
        return 0;
    const size_t modelBytes = data[0] | data[1] << 8;
    if (modelBytes > size - PROPS_FUZZ_HEADER)
        return 0;
    MemFileClear();
    MemFileSet(L"fuzz.mdl", std::string((const char *)data + PROPS_FUZZ_HEADER, modelBytes));
    FuzzBlock chunk(data + PROPS_FUZZ_HEADER + modelBytes, (unsigned)(size - PROPS_FUZZ_HEADER - modelBytes));
    if (!chunk.bytes)
        return 0;
    MapParams params;
    memset(&params, 0, sizeof(params));
    params.x0 = params.y0 = -12288;
    params.x1 = params.y1 = 12288;
    TArray<u8> first;
    const bool ok = PrDataBloat(params, chunk.bytes, chunk.data, Names(), nullptr, &first);
    if (!ok)
        return 0;
    TArray<u8> second;
    FUZZ_CHECK(PrDataBloat(params, chunk.bytes, chunk.data, Names(), nullptr, &second));
    FUZZ_CHECK(first.Count() == second.Count() && !memcmp(first.Data(), second.Data(), first.Count()));
    // What the bloat writes, the import reads.
    FuzzBlock bloated(first.Data(), first.Count());
    PrProps * props = PrDataImport(params, bloated.bytes, bloated.data, Names(), 1);
    FUZZ_CHECK(props);
    PrDestroy(props);
    MemFileClear();
    return 0;
}
