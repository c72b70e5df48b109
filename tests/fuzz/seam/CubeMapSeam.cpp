// CubeMapSeam: the image reading and cube textures the cube-map samples ask of the graphics core, answered on the fuzz build.
// The DDS probe is the product's own; a cube the probe accepts comes back
// as a small stand-in block, and each texture is a handle of an empty
// object, so that a leak or a double close of either is seen.
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Img/ImgDds.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

namespace {
class CSeamCube : public CRefObj {};
} // namespace

static HGrTexture SeamCube () {
    return HandleCreate(new CSeamCube, GR_TEXTURE_CUBE_TYPE_NAME, GR_TEXTURE_KEY, nullptr, nullptr);
}

bool GrImageLoadCubeFromMemory (u32 byteCount, const void * data, void *** bits, unsigned * format, Coord2u * dims,
                                u32 * levels) {
    if (bits)
        *bits = nullptr;
    *format = GR_FORMATS;
    *dims   = { 0, 0 };
    *levels = 0;
    unsigned fileFormat;
    Coord2u  fileDims;
    u32      fileLevels, kind;
    if (!byteCount || !data || !ImgDdsProbe(data, byteCount, &fileFormat, &fileDims, &fileLevels, &kind) ||
        kind != DDS_KIND_CUBE || !fileLevels)
        return false;
    *format = fileFormat;
    *dims   = fileDims;
    *levels = fileLevels;
    if (bits)
        *bits = (void **)MEM_ALLOCZ(sizeof(void *) * IMG_MEM_CUBE_FACES);
    return true;
}

const wchar_t * CIGrTextureCubeData::CheckDimsError (Coord2u dims) {
    if (dims.x < 4 || dims.y < 4)
        return L"Cube texture '%s' dimensions too small";
    if (!MathIsPow2(dims.x) || !MathIsPow2(dims.y))
        return L"Cube texture '%s' dimensions not a power of two";
    return nullptr;
}

// The preconditions of the real one: what the import must have checked.
HGrTexture GrTextureCubeCreate (void ** bits, u32 format, Coord2u dims, u32 levels, u32 flags) {
    ASSERT(bits);
    ASSERT(format < GR_FORMATS);
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    ASSERT(!CIGrTextureCubeData::CheckDimsError(dims));
    ASSERT(levels);
    if (flags & GR_TEXTURE_TRANSFER_OWNERSHIP)
        MemFree(bits);
    return SeamCube();
}

HGrTexture GrBuildSolidColorCubeTexture (const u32 * argb, u32) {
    ASSERT(argb);
    return SeamCube();
}
