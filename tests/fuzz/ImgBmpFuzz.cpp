// ImgBmpFuzz: BMP files from untrusted bytes: probed, read, and what can be written again read back equal.
#include "FuzzUtil.h"

#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgBmp.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

// Whatever the probe accepts is read into an image block of exactly the
// reported size, so a read past the file or a write past the level is seen.
// Images above this many pixels only cost time.
enum { BMP_FUZZ_PIXELS = 1 << 20 };

static void ** ReadImage (const FuzzBlock & file, unsigned format, Coord2u dims, u32 ** palette) {
    bool    paletted = (ImgFmtClassify(format) & IMG_FMT_PALETTED) != 0;
    void ** image    = ImgMemAllocFormat(format, dims, 1, paletted ? palette : nullptr);
    if (!paletted)
        *palette = nullptr;
    ImgBmpReadImage(file.data, file.bytes, format, dims, 1, image, *palette);
    return image;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > (1u << 22))
        return 0;
    FuzzBlock file(data, (unsigned)size);
    unsigned  format;
    Coord2u   dims;
    u32       levels;
    if (!ImgBmpProbe(file.data, file.bytes, &format, &dims, &levels))
        return 0;
    FUZZ_CHECK(format < GR_FORMATS && levels == 1);
    FUZZ_CHECK(dims.x && dims.y && dims.x <= 16384 && dims.y <= 16384);
    if ((u64)dims.x * dims.y > BMP_FUZZ_PIXELS)
        return 0;
    u32 *   palette;
    void ** image = ReadImage(file, format, dims, &palette);
    u32     bytes = ImgCalcFormatLevelSize(format, dims, 0);

    // Both writers: the plain one always, the run-length one for P 8.
    for (int rle = 0; rle < 2; ++rle) {
        TArray<u8> again;
        bool       written = rle ? ImgBmpWriteRle(image, palette, format, dims, 1, &again)
                                 : ImgBmpWritePlain(image, palette, format, dims, 1, &again);
        if (!written)
            break;
        unsigned againFormat;
        Coord2u  againDims;
        u32      againLevels;
        FUZZ_CHECK(ImgBmpProbe(again.Data(), again.Count(), &againFormat, &againDims, &againLevels));
        FUZZ_CHECK(againFormat == format && againDims.x == dims.x && againDims.y == dims.y);
        FuzzBlock copy(again.Data(), again.Count());
        u32 *     againPalette;
        void **   reread = ReadImage(copy, format, dims, &againPalette);
        FUZZ_CHECK(!memcmp(reread[0], image[0], bytes));
        FUZZ_CHECK(!palette || !memcmp(againPalette, palette, 256 * sizeof(u32)));
        MemFree(reread);
    }
    MemFree(image);
    return 0;
}
