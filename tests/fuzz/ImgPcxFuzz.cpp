// ImgPcxFuzz: PCX files and DCX page collections from untrusted bytes: probed, read, written again and read back equal.
#include "FuzzUtil.h"

#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgPcx.h"

// Whatever a probe accepts is read into an image block with every level
// the dims allow, as the loader makes it, so a page beyond the level table
// or a write past a level is seen. Images above this many pixels only cost
// time.
enum { PCX_FUZZ_PIXELS = 1 << 20 };

typedef bool (* PcxProbeProc)(const void *, u32, unsigned *, Coord2u *, u32 *);
typedef void (* PcxReadProc)(const void *, u32, unsigned, Coord2u, u32, void * const *, u32 *);
typedef bool (* PcxWriteProc)(const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *);

static void Run (const FuzzBlock & file, PcxProbeProc probe, PcxReadProc read, PcxWriteProc write) {
    unsigned format;
    Coord2u  dims;
    u32      levels;
    if (!probe(file.data, file.bytes, &format, &dims, &levels))
        return;
    FUZZ_CHECK(format == GR_FORMAT_P8 || format == GR_FORMAT_L8 || format == GR_FORMAT_RGB888);
    FUZZ_CHECK(dims.x && dims.y && dims.x <= 16384 && dims.y <= 16384);
    FUZZ_CHECK(levels >= 1 && levels <= ImgCalcLevelCount(dims));
    if ((u64)dims.x * dims.y > PCX_FUZZ_PIXELS)
        return;
    u32 *   palette = nullptr;
    void ** image   = ImgMemAllocFormat(format, dims, 0, format == GR_FORMAT_P8 ? &palette : nullptr);
    read(file.data, file.bytes, format, dims, levels, image, palette);

    TArray<u8> again;
    FUZZ_CHECK(write(image, palette, format, dims, levels, &again));
    unsigned againFormat;
    Coord2u  againDims;
    u32      againLevels;
    FUZZ_CHECK(probe(again.Data(), again.Count(), &againFormat, &againDims, &againLevels));
    FUZZ_CHECK(againFormat == format && againDims.x == dims.x && againDims.y == dims.y && againLevels == levels);
    FuzzBlock copy(again.Data(), again.Count());
    u32 *     againPalette = nullptr;
    void **   reread = ImgMemAllocFormat(format, dims, 0, format == GR_FORMAT_P8 ? &againPalette : nullptr);
    read(copy.data, copy.bytes, format, dims, levels, reread, againPalette);
    for (u32 n = 0; n < levels; ++n)
        FUZZ_CHECK(!memcmp(reread[n], image[n], ImgCalcFormatLevelSize(format, dims, n)));
    FUZZ_CHECK(!palette || !memcmp(againPalette, palette, 256 * sizeof(u32)));
    MemFree(reread);
    MemFree(image);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > (1u << 22))
        return 0;
    FuzzBlock file(data, (unsigned)size);
    Run(file, ImgDcxProbe, ImgDcxReadImage, ImgDcxWrite);
    Run(file, ImgPcxProbe, ImgPcxReadImage, ImgPcxWrite);
    return 0;
}
