// ImgPsdFuzz: PSD files from untrusted bytes: probed, read, written again and read back equal.
#include "FuzzUtil.h"

#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgPsd.h"

// Whatever the probe accepts is read into an image block of exactly the
// reported size, so a read past a section or row or a write past the level
// is seen. Images above this many pixels only cost time.
enum { PSD_FUZZ_PIXELS = 1 << 20 };

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > (1u << 22))
        return 0;
    FuzzBlock file(data, (unsigned)size);
    unsigned  format;
    Coord2u   dims;
    u32       levels;
    if (!ImgPsdProbe(file.data, file.bytes, &format, &dims, &levels))
        return 0;
    FUZZ_CHECK(format == GR_FORMAT_P8 || format == GR_FORMAT_L8 || format == GR_FORMAT_RGB888 ||
               format == GR_FORMAT_ARGB8888);
    FUZZ_CHECK(levels == 1 && dims.x && dims.y && dims.x <= 16384 && dims.y <= 16384);
    if ((u64)dims.x * dims.y > PSD_FUZZ_PIXELS)
        return 0;
    u32 *   palette = nullptr;
    void ** image   = ImgMemAllocFormat(format, dims, 1, format == GR_FORMAT_P8 ? &palette : nullptr);
    ImgPsdReadImage(file.data, file.bytes, format, dims, 1, image, palette);

    TArray<u8> again;
    FUZZ_CHECK(ImgPsdWrite(image, palette, format, dims, 1, &again));
    unsigned againFormat;
    Coord2u  againDims;
    u32      againLevels;
    FUZZ_CHECK(ImgPsdProbe(again.Data(), again.Count(), &againFormat, &againDims, &againLevels));
    FUZZ_CHECK(againFormat == format && againDims.x == dims.x && againDims.y == dims.y);
    FuzzBlock copy(again.Data(), again.Count());
    u32 *     againPalette = nullptr;
    void **   reread = ImgMemAllocFormat(format, dims, 1, format == GR_FORMAT_P8 ? &againPalette : nullptr);
    ImgPsdReadImage(copy.data, copy.bytes, format, dims, 1, reread, againPalette);
    FUZZ_CHECK(!memcmp(reread[0], image[0], ImgCalcFormatLevelSize(format, dims, 0)));
    FUZZ_CHECK(!palette || !memcmp(againPalette, palette, 256 * sizeof(u32)));
    MemFree(reread);
    MemFree(image);
    return 0;
}
