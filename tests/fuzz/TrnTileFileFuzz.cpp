// TrnTileFileFuzz: a tile texture file from untrusted bytes: bloated as the download does, and read as the tile set does, plain or bloated.
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Map/Terrain/TrnTile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock  chunk(data, (unsigned)size);
    TArray<u8> out;
    if (TrnTexFileBloat(chunk.bytes, chunk.data, &out)) {
        u32 tag = 0;
        FUZZ_CHECK(out.Count() > 12);
        memcpy(&tag, out.Data() + out.Count() - 4, 4);
        FUZZ_CHECK(tag == TRN_TILE_TRAILER_TAG);
    }
    else {
        FUZZ_CHECK(!out.Count());
    }

    // The loader reads the bytes as they came, through the in-memory files;
    // whatever they hold, the record ends with both images.
    const wchar_t * path = L"tile.qttx";
    MemFileSet(path, std::string((const char *)chunk.data, chunk.bytes));
    HFile            file   = FileOpen(path, FILE_OPEN_READ, nullptr);
    TrnTileTexture * record = TrnTileTextureCreate(path, file);
    if (file)
        HandleClose(file);
    FUZZ_CHECK(record->loRes && record->hiRes);
    delete record;
    MemFileClear();
    return 0;
}
