// ImgDdsFuzz: DDS files from untrusted bytes: probed, read as a plain image and as six cube faces, written again.
#include "FuzzUtil.h"

#include "Engine/Gr/Img/ImgDds.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <vector>

// Input: the file's bytes. Whatever the probe accepts is read into levels
// that are each a heap block of exactly the level's size (so a read past
// the data or a write past a level is seen), as the image loader does, and
// cube maps also face by face as the cube loader does; the levels are
// written again, which must give a file the probe accepts with the same
// description. Sides above this only cost time, not coverage.
enum { DDS_FUZZ_READ_PIXELS = 1 << 20 };

struct DdsFuzzChain {
    std::vector<FuzzBlock *> blocks;
    std::vector<void *>      table;

    DdsFuzzChain (unsigned format, Coord2u dims, u32 levels) {
        for (u32 n = 0; n < levels; ++n) {
            blocks.push_back(new FuzzBlock(ImgCalcFormatLevelSize(format, dims, n)));
            table.push_back(blocks.back()->data);
        }
    }
    ~DdsFuzzChain () {
        for (FuzzBlock * block : blocks)
            delete block;
    }
};

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > (1u << 22))
        return 0;
    FuzzBlock file(data, (unsigned)size);
    unsigned  format;
    Coord2u   dims;
    u32       levels, kind;
    if (!ImgDdsProbe(file.data, file.bytes, &format, &dims, &levels, &kind))
        return 0;
    FUZZ_CHECK(format < GR_FORMATS && !(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    FUZZ_CHECK(dims.x && dims.y && dims.x <= 16384 && dims.y <= 16384);
    FUZZ_CHECK(levels >= 1 && levels <= ImgCalcLevelCount(dims));
    FUZZ_CHECK(kind <= DDS_KIND_CUBE);
    if ((u64)dims.x * dims.y > DDS_FUZZ_READ_PIXELS)
        return 0;

    DdsFuzzChain image(format, dims, levels);
    ImgDdsReadImage(file.data, file.bytes, format, dims, levels, image.table.data(), nullptr);
    if (kind == DDS_KIND_CUBE) {
        DdsFuzzChain * faces[IMG_MEM_CUBE_FACES];
        void *         cube[IMG_MEM_CUBE_FACES];
        for (u32 face = 0; face < IMG_MEM_CUBE_FACES; ++face) {
            faces[face] = new DdsFuzzChain(format, dims, levels);
            cube[face]  = faces[face]->table.data();
        }
        ImgDdsReadLevels(file.data, file.bytes, format, dims, levels, cube);
        // Face 0 is the plain image.
        for (u32 n = 0; n < levels; ++n)
            FUZZ_CHECK(!memcmp(faces[0]->table[n], image.table[n], ImgCalcFormatLevelSize(format, dims, n)));
        for (DdsFuzzChain * face : faces)
            delete face;
    }

    TArray<u8> again;
    FUZZ_CHECK(ImgDdsWrite(image.table.data(), nullptr, format, dims, levels, &again));
    unsigned againFormat;
    Coord2u  againDims;
    u32      againLevels, againKind;
    FUZZ_CHECK(ImgDdsProbe(again.Data(), again.Count(), &againFormat, &againDims, &againLevels, &againKind));
    FUZZ_CHECK(againFormat == format && againDims.x == dims.x && againDims.y == dims.y && againLevels == levels &&
               againKind == DDS_KIND_2D);
    return 0;
}
