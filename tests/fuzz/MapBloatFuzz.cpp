// MapBloatFuzz: a downloaded map or terrain texture from untrusted bytes through the download's expansion driver: the map bloated and stored as the form the game loads, the texture converted or left as it came.
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Engine/Map/MapInt.h"

#include <string>

// Input: see MAP_BLOAT_FUZZ_TEXTURE. The file is copied to a block of its
// own size, so that a read past it is seen.

// Stream 1 of a map holds what the game loads.
#define MAP_BLOAT_FUZZ_LOADED_STREAM 1

static void BloatTexture (const FuzzBlock & file) {
    TArray<u8> out;
    if (MapBloatTerrainTexture(file.bytes, file.data, &out))
        FUZZ_CHECK(out.Count());
    else
        FUZZ_CHECK(!out.Count());
}

// A map that bloats is stored whole, and is what the caller is handed; one
// that does not leaves nothing behind.
static void BloatMap (const FuzzBlock & file, uint8_t switches) {
    TArray<u8>       out;
    TArray<u8> *     output = (switches & MAP_BLOAT_FUZZ_NO_OUTPUT) ? nullptr : &out;
    MsProgress       progress;
    MsProgressInit(&progress, nullptr, nullptr);
    const bool  ok = MapBloatFile(MAP_BLOAT_FUZZ_ID, file.bytes, file.bytes ? file.data : nullptr, output,
                                  MAP_TYPE_CLIENT, (switches & MAP_BLOAT_FUZZ_OWN_TRACKER) ? &progress : nullptr);
    std::string stored;
    const bool  written = MemArchiveGet(MAP_BLOAT_FUZZ_ID, MAP_BLOAT_FUZZ_LOADED_STREAM, &stored);
    if (!ok) {
        FUZZ_CHECK(!written && !out.Count());
        return;
    }
    FUZZ_CHECK(written && stored.size() >= 5);
    if (output)
        FUZZ_CHECK(stored.size() == out.Count() && !memcmp(stored.data(), out.Data(), out.Count()));
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (!size || size > 1 << 20)
        return 0;
    FuzzBlock file(data + 1, (unsigned)size - 1);
    if (data[0] & MAP_BLOAT_FUZZ_TEXTURE)
        BloatTexture(file);
    else
        BloatMap(file, data[0]);
    MemFileClear();
    return 0;
}
