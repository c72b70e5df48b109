// TileSeam: what the tile texture files reach of the graphics core beyond its image face, answered on the fuzz build.
// The atlas textures are handles of empty objects, so that a leak or a double
// close of either is seen; a texture handed an image frees it, as the core
// does with an image given over to it.
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/Img/ImgJpeg.h"

namespace {
class CSeamAtlasTexture : public CRefObj {};
} // namespace

static HGrTexture SeamAtlasTexture () {
    return HandleCreate(new CSeamAtlasTexture, "HGrTexture", GR_TEXTURE_KEY, nullptr, nullptr);
}

HGrTexture GrTextureCreate (void ** bits, u32, Coord2u, u32, u32 flags) {
    ASSERT(bits);
    if (flags & GR_TEXTURE_TRANSFER_OWNERSHIP)
        GrImageFree(bits);
    return SeamAtlasTexture();
}

HGrTexture GrTextureCreateEmpty (u32, Coord2u, u32, u32) {
    return SeamAtlasTexture();
}

void GrTextureBlt (HGrTexture dest, Coord2u, HGrTexture source, const Rect2u &, u32, u32) {
    ASSERT(dest && source);
}

void GrTextureCopy (HGrTexture dest, Coord2u, HGrTexture source, u32) {
    ASSERT(dest && source);
}

// The JPEG writer is the system's; no fuzzed path writes JPEG.
bool ImgJpegWrite (const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *) {
    return false;
}

void GrPerfWarnSlowConversion (const char *, int, const wchar_t *, u32, u32, u32) {
}
