// GrImage: the graphics core's image files face: image memory, reading by probing, writing by extension, conversions.
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrPerf.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgBmp.h"
#include "Engine/Gr/Img/ImgDds.h"
#include "Engine/Gr/Img/ImgFlip.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgJpeg.h"
#include "Engine/Gr/Img/ImgPal.h"
#include "Engine/Gr/Img/ImgPcx.h"
#include "Engine/Gr/Img/ImgPsd.h"
#include "Engine/Gr/Img/ImgQtex.h"
#include "Engine/Gr/Img/ImgScale.h"
#include "Engine/Gr/Img/ImgTga.h"

#include <string.h>
#include <wchar.h>

namespace {

typedef bool (* ImageProbeProc)(const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims,
                                u32 * levelCount);
typedef void (* ImageReadProc)(const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                               void * const * levelTable, u32 * palette);
typedef bool (* ImageWriteProc)(const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims,
                                u32 levelCount, TArray<u8> * out);

struct ImageReader {
    ImageProbeProc probe;
    ImageReadProc  read;
};

struct ImageWriter {
    const wchar_t * extension;
    ImageWriteProc  write;
};

} // namespace

// A cube map reads as its first face.
static bool DdsProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount) {
    u32 kind;
    return ImgDdsProbe(bytes, byteCount, format, dims, levelCount, &kind);
}

// The first reader whose probe accepts the data reads it, so a format whose
// probe is loose (TGA has no magic) comes last.
static const ImageReader s_readers[] = {
    { ImgQtexProbe, ImgQtexReadLevels },
    { DdsProbe,     ImgDdsReadImage },
    { ImgBmpProbe,  ImgBmpReadImage },
    { ImgDcxProbe,  ImgDcxReadImage },
    { ImgPcxProbe,  ImgPcxReadImage },
    { ImgPsdProbe,  ImgPsdReadImage },
    { ImgTgaProbe,  ImgTgaReadImage },
};

static const ImageWriter s_writers[] = {
    { L"qtex", ImgQtexWriteTexture },
    { L"qttx", ImgQtexWriteTerrain },
    { L"bmp",  ImgBmpWritePlain },
    { L"dcx",  ImgDcxWrite },
    { L"dds",  ImgDdsWrite },
    { L"jpg",  ImgJpegWrite },
    { L"pcx",  ImgPcxWrite },
    { L"psd",  ImgPsdWrite },
    { L"raw",  ImgRawWrite },
    { L"rle",  ImgBmpWriteRle },
    { L"tga",  ImgTgaWrite },
};

static const u32 ENCODE_CHUNK = 65536;

// A conversion that needed two passes through ARGB 8888 is worth a notice.
#define NOTE_SLOW_CONVERSION(passes, function, destFormat, sourceFormat, bltFlags)                              \
    do {                                                                                                      \
        if ((passes) >= 2)                                                                                    \
            GrPerfWarnSlowConversion(__FILE__, __LINE__, (function), (destFormat), (sourceFormat), (bltFlags)); \
    } while (0)

static u32 LevelsOf (Coord2u dims, u32 levels) {
    u32 chain = ImgCalcLevelCount(dims);
    return levels && levels < chain ? levels : chain;
}

static inline Coord2u LevelDims (Coord2u dims, u32 level) {
    return { dims.x >> level ? dims.x >> level : 1, dims.y >> level ? dims.y >> level : 1 };
}

// One blit call per run of levels the blit can take at once.
static u32 BltLevels (void * const * destBits, const u32 * destPalette, unsigned destFormat,
                      const void * const * sourceBits, const u32 * sourcePalette, unsigned sourceFormat, Coord2u dims,
                      u32 levels, u32 bltFlags) {
    u32 passes = 1;
    for (u32 first = 0; first < levels; first += MAX_LEVEL_COUNT - 1) {
        u32 count = levels - first < MAX_LEVEL_COUNT - 1 ? levels - first : MAX_LEVEL_COUNT - 1;
        u32 runPasses;
        ImgBlt(destBits + first, destPalette, destFormat, nullptr, sourceBits + first, sourcePalette, sourceFormat,
               nullptr, LevelDims(dims, first), count, bltFlags, &runPasses);
        if (runPasses > passes)
            passes = runPasses;
    }
    return passes;
}

//============================================================================
// Image memory
//============================================================================
void ** GrImageAlloc (unsigned format, Coord2u dims, u32 levels, u32 ** palette) {
    return ImgMemAllocFormat(format, dims, levels, palette);
}

void GrImageFree (void ** bits) {
    MemFree(bits);
}

u32 GrImageCalcLevelCount (Coord2u dims) {
    return ImgCalcLevelCount(dims);
}

//============================================================================
// Reading
//============================================================================
bool GrImageLoadFromMemory (u32 byteCount, const void * data, void *** bits, u32 ** palette, unsigned * format,
                            Coord2u * dims, u32 * levels) {
    ASSERT(bits || !palette);
    if (bits)
        *bits = nullptr;
    if (palette)
        *palette = nullptr;
    *format = GR_FORMATS;
    *dims   = { 0, 0 };
    *levels = 0;
    if (!byteCount || !data)
        return false;

    const ImageReader * reader = nullptr;
    unsigned            fileFormat;
    Coord2u             fileDims;
    u32                 fileLevels;
    for (const ImageReader & candidate : s_readers) {
        if (candidate.probe(data, byteCount, &fileFormat, &fileDims, &fileLevels)) {
            reader = &candidate;
            break;
        }
    }
    if (!reader)
        return false;
    // What a probe reports comes from the file: the image is allocated from
    // it, so a side of 0 or one beyond any texture is refused first.
    if (!fileDims.x || !fileDims.y || fileDims.x > QTEX_MAX_DIM || fileDims.y > QTEX_MAX_DIM || !fileLevels) {
        LogPrint(LOG_ERROR, "Image refused: %u x %u with %u levels", fileDims.x, fileDims.y, fileLevels);
        return false;
    }

    bool paletted = (ImgFmtClassify(fileFormat) & IMG_FMT_PALETTED) != 0;
    if (bits || paletted) {
        u32 *   filePalette = nullptr;
        void ** image       = ImgMemAllocFormat(fileFormat, fileDims, 0, paletted ? &filePalette : nullptr);
        reader->read(data, byteCount, fileFormat, fileDims, fileLevels, image, filePalette);
        if (paletted && !palette) {
            unsigned trueFormat = ImgPaletteHasAlpha(filePalette) ? GR_FORMAT_ARGB8888 : GR_FORMAT_RGB888;
            if (bits) {
                void ** converted = ImgMemAllocFormat(trueFormat, fileDims, 0, nullptr);
                u32     passes = BltLevels(converted, nullptr, trueFormat, image, filePalette, fileFormat, fileDims,
                                           fileLevels, 0);
                NOTE_SLOW_CONVERSION(passes, L"Depalettize()", trueFormat, fileFormat, 0);
                MemFree(image);
                image = converted;
            }
            fileFormat = trueFormat;
        }
        if (bits) {
            *bits = image;
            if (palette)
                *palette = filePalette;
        }
        else {
            MemFree(image);
        }
    }
    *format = fileFormat;
    *dims   = fileDims;
    *levels = fileLevels;
    return true;
}

bool GrImageLoadFile (const wchar_t * path, void *** bits, u32 ** palette, unsigned * format, Coord2u * dims,
                      u32 * levels) {
    HFile        file = FileOpen(path, FILE_OPEN_READ, nullptr);
    const void * data = nullptr;
    unsigned     byteCount = 0;
    if (file)
        data = FileRead(file, &byteCount);
    bool loaded = GrImageLoadFromMemory(data ? byteCount : 0, data, bits, palette, format, dims, levels);
    if (data)
        FileReadRelease(file, data);
    if (file)
        HandleClose(file);
    return loaded;
}

//============================================================================
// Writing
//============================================================================
static const ImageWriter * FindWriter (const wchar_t * name) {
    const wchar_t * dot       = wcsrchr(name, L'.');
    const wchar_t * extension = dot ? dot + 1 : name;
    for (const ImageWriter & writer : s_writers) {
        const wchar_t * a = extension;
        const wchar_t * b = writer.extension;
        // ASCII letters only: the names are the codecs' own.
        for (; *a && *b; ++a, ++b) {
            wchar_t c = *a >= L'A' && *a <= L'Z' ? (wchar_t)(*a + (L'a' - L'A')) : *a;
            if (c != *b)
                break;
        }
        if (!*a && !*b)
            return &writer;
    }
    return nullptr;
}

bool GrImageEncodeFile (TArray<u8> * fileData, const wchar_t * name, const void * const * bits, const u32 * palette,
                        unsigned format, Coord2u dims, u32 levels) {
    ASSERT(fileData);
    ASSERT(palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    fileData->SetChunk(ENCODE_CHUNK);
    fileData->SetCount(0);
    const ImageWriter * writer = FindWriter(name);
    if (!writer)
        return false;
    return writer->write(bits, palette, format, dims, LevelsOf(dims, levels), fileData);
}

bool GrImageWriteFile (const wchar_t * name, const void * const * bits, const u32 * palette, unsigned format,
                       Coord2u dims, u32 levels) {
    ASSERT(palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    TArray<u8> fileData(256);
    if (!GrImageEncodeFile(&fileData, name, bits, palette, format, dims, levels))
        return false;
    HFile file = FileOpen(name, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return false;
    bool written = FileWrite(file, fileData.Data(), fileData.Count());
    HandleClose(file);
    return written;
}

//============================================================================
// Conversions
//============================================================================
void GrImageBlt (void * const * destBits, const u32 * destPalette, unsigned destFormat, const void * const * sourceBits,
                 const u32 * sourcePalette, unsigned sourceFormat, Coord2u dims, u32 levels, u32 bltFlags) {
    ASSERT(destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED));
    ASSERT(sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED));
    u32 passes = BltLevels(destBits, destPalette, destFormat, sourceBits, sourcePalette, sourceFormat, dims,
                           LevelsOf(dims, levels), bltFlags);
    NOTE_SLOW_CONVERSION(passes, L"GrImageBlt()", destFormat, sourceFormat, bltFlags);
}

void GrImageBltRect (void * const * destBits, const u32 * destPalette, unsigned destFormat, Coord2u destPos,
                     Coord2u destDims, const void * const * sourceBits, const u32 * sourcePalette,
                     unsigned sourceFormat, const Rect2u & sourceRect, Coord2u sourceDims, u32 levels, u32 bltFlags) {
    ASSERT(destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED));
    ASSERT(sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED));
    Coord2u destBlock;
    ImgFmtGetBlockDims(&destBlock, destFormat);
    ASSERT(!((destPos.x | destDims.x) & (destBlock.x - 1)));
    ASSERT(!((destPos.y | destDims.y) & (destBlock.y - 1)));
    ASSERT(!((sourceRect.x0 | sourceRect.x1 | sourceDims.x) & (destBlock.x - 1)));
    ASSERT(!((sourceRect.y0 | sourceRect.y1 | sourceDims.y) & (destBlock.y - 1)));
    ASSERT(MathIsPow2(destDims.x));
    ASSERT(MathIsPow2(destDims.y));
    ASSERT(MathIsPow2(sourceDims.x));
    ASSERT(MathIsPow2(sourceDims.y));
    u32 destChain   = ImgCalcLevelCount(destDims);
    u32 sourceChain = ImgCalcLevelCount(sourceDims);
    u32 chain       = destChain < sourceChain ? destChain : sourceChain;
    u32 count       = levels && levels < chain ? levels : chain;
    u32 passes;
    ImgBltRect(destBits, destPalette, destFormat, destPos, destDims, nullptr, sourceBits, sourcePalette, sourceFormat,
               sourceRect, sourceDims, nullptr, count, bltFlags, &passes);
    NOTE_SLOW_CONVERSION(passes, L"GrImageBlt()", destFormat, sourceFormat, bltFlags);
}

void GrImageFlip (void * const * bits, unsigned format, Coord2u dims, u32 levels, u32 flags) {
    ASSERT(format < GR_FORMATS);
    ImgFlip(bits, format, dims, LevelsOf(dims, levels), (flags & GR_IMAGE_FLIP_X) != 0,
            (flags & GR_IMAGE_FLIP_Y) != 0);
}

void GrImageScale (void * const * destBits, const u32 * destPalette, unsigned destFormat, Coord2u destDims,
                   const void * const * sourceBits, const u32 * sourcePalette, unsigned sourceFormat,
                   Coord2u sourceDims, float sharpness) {
    ASSERT(destFormat < GR_FORMATS);
    ASSERT(destDims.x);
    ASSERT(destDims.y);
    ASSERT(sourceFormat < GR_FORMATS);
    ASSERT(sourceDims.x);
    ASSERT(sourceDims.y);

    void ** sourceTemp = nullptr;
    const u32 * source = (const u32 *)sourceBits[0];
    if (sourceFormat != GR_FORMAT_ARGB8888) {
        sourceTemp = ImgMemAllocFormat(GR_FORMAT_ARGB8888, sourceDims, 1, nullptr);
        u32 passes = BltLevels(sourceTemp, nullptr, GR_FORMAT_ARGB8888, sourceBits, sourcePalette, sourceFormat,
                               sourceDims, 1, 0);
        NOTE_SLOW_CONVERSION(passes, L"GrImageScale()", GR_FORMAT_ARGB8888, sourceFormat, 0);
        source = (const u32 *)sourceTemp[0];
    }
    if (destFormat == GR_FORMAT_ARGB8888) {
        ImgScale((u32 *)destBits[0], destDims, source, sourceDims, sharpness);
    }
    else {
        void ** destTemp = ImgMemAllocFormat(GR_FORMAT_ARGB8888, destDims, 1, nullptr);
        ImgScale((u32 *)destTemp[0], destDims, source, sourceDims, sharpness);
        u32 passes = BltLevels(destBits, destPalette, destFormat, destTemp, nullptr, GR_FORMAT_ARGB8888, destDims, 1,
                               0);
        NOTE_SLOW_CONVERSION(passes, L"GrImageScale()", destFormat, GR_FORMAT_ARGB8888, 0);
        MemFree(destTemp);
    }
    MemFree(sourceTemp);
}

void GrImageBuildMips (void * const * bits, const u32 * palette, unsigned format, Coord2u dims, u32 levelsProvided,
                       u32 levelsWanted, float sharpness) {
    ASSERT(format < GR_FORMATS);
    ASSERT(levelsProvided);
    u32 chain = ImgCalcLevelCount(dims);
    if (!levelsWanted || levelsWanted > chain)
        levelsWanted = chain;
    if (levelsProvided >= levelsWanted)
        return;

    void ** work = nullptr;
    void * const * argb = bits;
    if (format != GR_FORMAT_ARGB8888) {
        work = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, levelsWanted, nullptr);
        BltLevels(work, nullptr, GR_FORMAT_ARGB8888, bits, palette, format, dims, levelsProvided, 0);
        argb = work;
    }
    for (u32 n = levelsProvided; n < levelsWanted; ++n)
        ImgScale((u32 *)argb[n], LevelDims(dims, n), (const u32 *)argb[n - 1], LevelDims(dims, n - 1), sharpness);
    if (work) {
        BltLevels(bits + levelsProvided, palette, format, work + levelsProvided, nullptr, GR_FORMAT_ARGB8888,
                  LevelDims(dims, levelsProvided), levelsWanted - levelsProvided, 0);
        MemFree(work);
    }
}
