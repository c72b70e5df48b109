// ImgQtexFuzz: compressed texture files from untrusted bytes: probed, read, written again and expanded.
#include "FuzzUtil.h"

#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgQtex.h"

// Input: the file's bytes. Whatever the probe accepts is read into an image
// block of exactly the reported size (so a read past a record or a write
// past a level is seen), written again, which must give a file the probe
// accepts with the same description, and, when small, expanded step by step
// as the download does. Sides above these only cost time, not coverage.
enum { QTEX_FUZZ_READ_DIM = 1024, QTEX_FUZZ_EXPAND_DIM = 128 };

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > (1u << 20))
        return 0;
    FuzzBlock file(data, (unsigned)size);
    unsigned  format;
    Coord2u   dims;
    u32       levels;
    if (!ImgQtexProbe(file.data, file.bytes, &format, &dims, &levels))
        return 0;
    FUZZ_CHECK(format >= GR_FORMAT_DXT1 && format <= GR_FORMAT_DXTN);
    FUZZ_CHECK(dims.x && dims.y && dims.x < 65536 && dims.y < 65536);
    FUZZ_CHECK(levels >= 1 && levels <= ImgCalcLevelCount(dims));
    u32 magic;
    memcpy(&magic, file.data, 4);
    if (dims.x > QTEX_FUZZ_READ_DIM || dims.y > QTEX_FUZZ_READ_DIM) {
        // No coded level gives more than 48 blocks a byte (and a terrain
        // level 960 border blocks besides): a file that far short of its
        // level 0 is refused by the expansion's first step, which is the one
        // that would allocate by the dims.
        u64 blocks = (u64)((dims.x + 3) / 4) * ((dims.y + 3) / 4);
        if (magic == QTEX_MAGIC && blocks > 48 * (u64)file.bytes + 960) {
            TArray<u8> expanded;
            void *     holder = nullptr;
            FUZZ_CHECK(ImgQtexExpand(file.bytes, file.data, &expanded, &holder) == 0 && !holder);
        }
        return 0;
    }

    void ** image = ImgMemAllocFormat(format, dims, levels, nullptr);
    ImgQtexReadLevels(file.data, file.bytes, format, dims, levels, image, nullptr);
    TArray<u8> again;
    FUZZ_CHECK(ImgQtexWrite(image, format, dims, levels, magic, &again));
    unsigned againFormat;
    Coord2u  againDims;
    u32      againLevels;
    FUZZ_CHECK(ImgQtexProbe(again.Data(), again.Count(), &againFormat, &againDims, &againLevels));
    FUZZ_CHECK(againFormat == format && againDims.x == dims.x && againDims.y == dims.y && againLevels == levels);
    MemFree(image);

    if (magic == QTEX_MAGIC && dims.x <= QTEX_FUZZ_EXPAND_DIM && dims.y <= QTEX_FUZZ_EXPAND_DIM) {
        TArray<u8> expanded;
        void *     holder = nullptr;
        int        result;
        unsigned   steps = 0;
        while ((result = ImgQtexExpand(file.bytes, file.data, &expanded, &holder)) == 1 && holder)
            FUZZ_CHECK(++steps < 64);
        FUZZ_CHECK(!holder);
        if (!result) {
            // Small files too are refused when their level 0 record is too
            // short to code the blocks the dims declare: at most 48 blocks a
            // byte of its data (terrain border blocks come on top of that).
            u32 recordBytes;
            memcpy(&recordBytes, file.data + QTEX_HEADER_BYTES, 4);
            u64 blocks = (u64)((dims.x + 3) / 4) * ((dims.y + 3) / 4);
            FUZZ_CHECK(blocks > 48 * (u64)(recordBytes - QTEX_LEVEL_BYTES));
            return 0;
        }
        FUZZ_CHECK(result == 1);
        FUZZ_CHECK(ImgQtexProbe(expanded.Data(), expanded.Count(), &againFormat, &againDims, &againLevels));
        // The expansion writes every level the image library counts, which
        // for a side of 1.5 times a power of two or more is one more 1 x 1
        // level than the file's chain; the probe leaves that one out.
        u32 chain = 0;
        while ((dims.x >> chain) | (dims.y >> chain))
            ++chain;
        u32 written = ImgCalcLevelCount(dims);
        FUZZ_CHECK(againFormat == format && againLevels == (written < chain ? written : chain));
    }
    return 0;
}
