// ImgTgaFuzz: TGA files from untrusted bytes: probed, read, written again and read back equal.
#include "FuzzUtil.h"

#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgTga.h"

// Input: the file's bytes. Whatever the probe accepts is read, as the image
// loader does, into a heap block of exactly the level's size (so a read past
// the data or a run past the image is seen), with the palette when the
// format has one; the level is written again, and that file must be
// accepted with the same description and read back to the same pixels and
// palette. Images above this size only cost time, not coverage.
enum { TGA_FUZZ_READ_PIXELS = 1 << 22 };

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > (1u << 22))
        return 0;
    FuzzBlock file(data, (unsigned)size);
    unsigned  format;
    Coord2u   dims;
    u32       levels;
    if (!ImgTgaProbe(file.data, file.bytes, &format, &dims, &levels))
        return 0;
    FUZZ_CHECK(format < GR_FORMATS && levels == 1);
    FUZZ_CHECK(dims.x && dims.y && dims.x <= 16384 && dims.y <= 16384);
    if ((u64)dims.x * dims.y > TGA_FUZZ_READ_PIXELS)
        return 0;

    unsigned  levelBytes = dims.x * dims.y * (ImgFmtGetBitCount(format) / 8);
    FuzzBlock level(levelBytes);
    FuzzBlock palette(256 * sizeof(u32));
    bool      mapped = (ImgFmtClassify(format) & IMG_FMT_PALETTED) != 0;
    void *    table[1] = { level.data };
    ImgTgaReadImage(file.data, file.bytes, format, dims, 1, table, mapped ? (u32 *)palette.data : nullptr);

    TArray<u8> again;
    FUZZ_CHECK(ImgTgaWrite(table, (const u32 *)palette.data, format, dims, 1, &again));
    unsigned againFormat;
    Coord2u  againDims;
    u32      againLevels;
    FUZZ_CHECK(ImgTgaProbe(again.Data(), again.Count(), &againFormat, &againDims, &againLevels));
    FUZZ_CHECK(againFormat == format && againDims.x == dims.x && againDims.y == dims.y && againLevels == 1);
    FuzzBlock back(levelBytes);
    FuzzBlock backPalette(256 * sizeof(u32));
    void *    backTable[1] = { back.data };
    ImgTgaReadImage(again.Data(), again.Count(), format, dims, 1, backTable,
                    mapped ? (u32 *)backPalette.data : nullptr);
    FUZZ_CHECK(!memcmp(back.data, level.data, levelBytes));
    FUZZ_CHECK(!mapped || !memcmp(backPalette.data, palette.data, 256 * sizeof(u32)));
    return 0;
}
