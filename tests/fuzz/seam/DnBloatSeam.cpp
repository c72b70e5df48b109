// DnBloatSeam: the map and model expanders the download sorter links to; the fuzz build sorts files but never expands them.
#include "../FuzzUtil.h"

#include "Engine/Map/Map.h"
#include "Engine/Model/Model.h"

bool MapBloatFile (u32, unsigned, const void *, TArray<u8> *, unsigned, void *) {
    FUZZ_CHECK(!"the fuzz build expands no map");
    return false;
}

bool MapBloatTerrainTexture (unsigned, const void *, TArray<u8> *) {
    FUZZ_CHECK(!"the fuzz build expands no terrain texture");
    return false;
}

int ModelFileDecompress (u32, unsigned, const void *, void **) {
    FUZZ_CHECK(!"the fuzz build expands no model");
    return 0;
}
