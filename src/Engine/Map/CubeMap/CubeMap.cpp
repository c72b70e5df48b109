// CubeMap: the cube-map sample set, the import of its chunk and the nearest-sample lookup.
#include "Engine/Map/CubeMap/CubeMap.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Map.h"

// A little-endian value of the chunk's unaligned bytes; the reader has
// checked that they are there.
template <typename T>
static T ReadRaw (const u8 * p) {
    T value;
    MemCopy(&value, p, sizeof(value));
    return value;
}

static const u32      CUBEMAP_SIGNATURE    = 0x45425543;   // "CUBE"
static const u32      CUBEMAP_VERSION      = 2;
static const unsigned CUBEMAP_HEADER_BYTES = 8;
static const unsigned CUBEMAP_TAG_LIST     = 0;
static const unsigned CUBEMAP_TAG_END      = 255;
static const unsigned SAMPLE_HEAD_BYTES    = 20;
static const u32      CUBEMAP_DEFAULT_ARGB = 0xFF808080;
static const u32      CUBEMAP_BROKEN_ARGB  = 0xFFFFFFFF;

struct CubeMapSample {
    Vec3       position;
    HGrTexture texture;
    u32        flags;
};

struct CubeMapSamples {
    TArray<CubeMapSample> samples { 12 };
    HGrTexture            defaultTexture = nullptr;   // made on first need
};

CubeMapSamples * CubeMapCreate () {
    return new CubeMapSamples;
}

void CubeMapDestroy (CubeMapSamples * cubeMap) {
    ASSERT(cubeMap);
    for (CubeMapSample & sample : cubeMap->samples)
        HandleClose(sample.texture);
    if (cubeMap->defaultTexture)
        HandleClose(cubeMap->defaultTexture);
    cubeMap->samples.Free();
    delete cubeMap;
}

HGrTexture CubeMapFindNearest (CubeMapSamples * cubeMap, const Vec3 & point) {
    ASSERT(cubeMap);
    const CubeMapSample * best     = nullptr;
    float                 bestDist = 0;
    for (const CubeMapSample & sample : cubeMap->samples) {
        const float dx = sample.position.x - point.x, dy = sample.position.y - point.y,
                    dz = sample.position.z - point.z;
        const float dist = dx * dx + dy * dy + dz * dz;
        // Strictly nearer only: of equal distances the first in file order stays.
        if (!best || dist < bestDist) {
            best     = &sample;
            bestDist = dist;
        }
    }
    if (best)
        return best->texture;
    if (!cubeMap->defaultTexture)
        cubeMap->defaultTexture = GrBuildSolidColorCubeTexture(&CUBEMAP_DEFAULT_ARGB, 0);
    return cubeMap->defaultTexture;
}

HGrTexture CubeMapGetFirst (const CubeMapSamples * cubeMap, u32 kind) {
    if (!cubeMap || kind != CUBEMAP_KIND_FIRST || !cubeMap->samples.Count())
        return nullptr;
    const CubeMapSample & first = cubeMap->samples[0];
    if (!(first.flags & CUBEMAP_SAMPLE_FLAG_FIRST))
        return nullptr;
    return HandleDuplicate(first.texture);
}

// The sample's image as a cube texture; a solid white cube when the bytes
// are no image with six faces the device can take.
static HGrTexture CreateSampleTexture (u32 bytes, const u8 * data) {
    void **  bits   = nullptr;
    unsigned format = GR_FORMATS;
    Coord2u  dims   = { 0, 0 };
    u32      levels = 0;
    if (GrImageLoadCubeFromMemory(bytes, data, &bits, &format, &dims, &levels)) {
        if (bits && format < GR_FORMATS && !(ImgFmtClassify(format) & IMG_FMT_PALETTED) && levels &&
            !CIGrTextureCubeData::CheckDimsError(dims)) {
            // A short chain in a format that cannot be shrunk keeps the
            // levels the file gives.
            u32 flags = GR_TEXTURE_TRANSFER_OWNERSHIP;
            if (levels < GrImageCalcLevelCount(dims) && !ImgMipHasFilter(format))
                flags |= GR_TEXTURE_FORCE_MIP_LEVELS;
            return GrTextureCubeCreate(bits, format, dims, levels, flags);
        }
        if (bits)
            GrImageFree(bits);
    }
    LogPrint(LOG_ERROR, "Failed to load cubeMap sample cube texture data.");
    return GrBuildSolidColorCubeTexture(&CUBEMAP_BROKEN_ARGB, 0);
}

// The list section: a count, then the samples. False when the bytes run out.
static bool ReadList (CubeMapSamples * cubeMap, const u8 ** cursor, const u8 * end) {
    const u8 * p = *cursor;
    if (end - p < 2)
        return false;
    const u32 count = ReadRaw<u16>(p);
    p += 2;
    if ((u64)count * SAMPLE_HEAD_BYTES > (u64)(end - p)) {
        LogPrint(LOG_ERROR, "CubeMap: %u samples cannot fit in %u bytes", count, (unsigned)(end - p));
        return false;
    }
    TArray<CubeMapSample> & samples = cubeMap->samples;
    samples.SetAllocCount(samples.Count() + count, samples.Count());
    for (u32 i = 0; i < count; ++i) {
        if (end - p < (ptrdiff_t)SAMPLE_HEAD_BYTES)
            return false;
        const u32 size = ReadRaw<u32>(p);
        if ((u64)size > (u64)(end - p - SAMPLE_HEAD_BYTES)) {
            LogPrint(LOG_ERROR, "CubeMap: sample %u claims %u image bytes past the chunk's end", i, size);
            return false;
        }
        CubeMapSample sample;
        sample.position = Vec3 { ReadRaw<float>(p + 4), ReadRaw<float>(p + 8), ReadRaw<float>(p + 12) };
        sample.flags    = ReadRaw<u32>(p + 16);
        sample.texture  = CreateSampleTexture(size, p + SAMPLE_HEAD_BYTES);
        samples.Add(sample);
        p += SAMPLE_HEAD_BYTES + size;
    }
    *cursor = p;
    return true;
}

CubeMapSamples * CubeMapCreateFromData (unsigned bytes, const void * data, const wchar_t * deps) {
    (void)deps;
    // A chunk present with its dependencies alone holds no samples.
    if (!data)
        return CubeMapCreate();
    const u8 * p   = (const u8 *)data;
    const u8 * end = p + bytes;
    if (end - p < (ptrdiff_t)CUBEMAP_HEADER_BYTES || ReadRaw<u32>(p) != CUBEMAP_SIGNATURE ||
        ReadRaw<u32>(p + 4) != CUBEMAP_VERSION) {
        LogPrint(LOG_ERROR, "CubeMap: the chunk's header is not that of cube maps version %u", CUBEMAP_VERSION);
        return nullptr;
    }
    p += CUBEMAP_HEADER_BYTES;

    CubeMapSamples * cubeMap = CubeMapCreate();
    if (MsChunkRead(MAP_STAGE_STRIP, &p, end, CUBEMAP_TAG_LIST, nullptr) && ReadList(cubeMap, &p, end) &&
        MsChunkRead(MAP_STAGE_STRIP, &p, end, CUBEMAP_TAG_END, nullptr))
        return cubeMap;
    LogPrint(LOG_ERROR, "CubeMap: the chunk is damaged");
    CubeMapDestroy(cubeMap);
    return nullptr;
}
