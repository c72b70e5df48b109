// GrTex: texture handles, the texture data interface behind them, copy on write, format fallbacks and the texture upcalls.
#include "Engine/Gr/GrTex.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Img/ImgFmt.h"

// Raised whenever a reference moves to a fresh copy of its data, so that
// whoever cached data ids (material texture sets) knows to look again.
static u32 s_textureGeneration;

//============================================================================
// Data reference counts
//============================================================================
void CIGrTextureData::AddRef () {
    ++m_refCount;
}

void CIGrTextureData::Release () {
    i32 prevCount = m_refCount--;
    ASSERT(prevCount);
    if (prevCount == 1)
        delete this;
}

//============================================================================
// References
//============================================================================
CIGrTexture::~CIGrTexture () {
    if (m_releaseProc)
        m_releaseProc(this, m_userData);
    CIGrTextureData * data = m_data;
    m_data                 = nullptr;
    data->Detach(this);
}

CIGrTexture * GrTextureRefCreate (CIGrTextureData * data, bool readOnly) {
    ASSERT(data);
    CIGrTexture * texture = new CIGrTexture;
    texture->m_data       = data;
    data->Attach(texture, readOnly);
    return texture;
}

CIGrTexture * IGrTextureFromHandle (HGrTexture texture) {
    return static_cast<CIGrTexture *>(HandleGetObject(texture, GR_TEXTURE_KEY));
}

CIGrTexture * IGrTextureFromHandleChecked (HGrTexture texture) {
    CIGrTexture * texturePtr = IGrTextureFromHandle(texture);
    ASSERT(texturePtr);
    return texturePtr;
}

void IGrTextureAddRef (CIGrTexture * texture) {
    ++texture->m_refCount;
}

void IGrTextureRelease (CIGrTexture * texture) {
    i32 prevCount = texture->m_refCount--;
    ASSERT(prevCount);
    if (prevCount == 1)
        delete texture;
}

HGrTexture GrTextureDuplicate (HGrTexture texture) {
    ASSERT(PropIsInteractive());
    CIGrTexture * texturePtr = IGrTextureFromHandle(texture);
    ASSERT(texturePtr);
    // Only modifiable data may have several owners; a read-only texture is
    // one reference that every handle shares.
    if (texturePtr->m_data->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION)
        texturePtr = GrTextureRefCreate(texturePtr->m_data, false);
    const char * typeName = texturePtr->m_data->GetType() == DDI_TEXTURE_CUBE ? GR_TEXTURE_CUBE_TYPE_NAME
                                                                              : "HGrTexture";
    return HandleCreate(texturePtr, typeName, GR_TEXTURE_KEY, nullptr, nullptr);
}

void IGrTextureSetReleaseCallback (CIGrTexture * texture, GrTextureReleaseProc proc, void * userData) {
    texture->m_releaseProc = proc;
    texture->m_userData    = userData;
}

u32 IGrTextureGetType (CIGrTexture * texture) {
    return texture->m_data->GetType();
}

u32 IGrTextureGetId (CIGrTexture * texture) {
    return texture->m_data->m_id;
}

void IGrTextureUpdate (CIGrTexture * texture) {
    texture->m_data->Update();
}

bool IGrTextureIsReady (CIGrTexture * texture) {
    return texture->m_data->IsReady();
}

void IGrTextureMakeWritable (CIGrTexture * texture) {
    CIGrTextureData * data = texture->m_data;
    if (data->PrepareModify())
        return;

    // Another owner still holds the old data, so it outlives the detach.
    data->Detach(texture);
    CIGrTextureData * copy = data->Duplicate(data->GetFlags());
    texture->m_data        = copy;
    copy->Attach(texture, false);
    ++s_textureGeneration;
}

u32 IGrTextureGetGeneration () {
    return s_textureGeneration;
}

//============================================================================
// Format fallbacks: what a back-end tries, in order, when its device lacks
// the texture's own format. Every row ends with GR_FORMATS.
//============================================================================
enum : u8 {
    TF_ARGB8888 = GR_FORMAT_ARGB8888, TF_XRGB8888 = GR_FORMAT_XRGB8888, TF_ARGB4444 = GR_FORMAT_ARGB4444,
    TF_ARGB1555 = GR_FORMAT_ARGB1555, TF_RGB888 = GR_FORMAT_RGB888, TF_RGB565 = GR_FORMAT_RGB565,
    TF_RGB555 = GR_FORMAT_RGB555, TF_AL88 = GR_FORMAT_AL88, TF_DXT3 = GR_FORMAT_DXT3, TF_DXT5 = GR_FORMAT_DXT5,
    TF_ABGR8888 = GR_FORMAT_ABGR8888, TF_BGR888 = GR_FORMAT_BGR888, TF_UV88 = GR_FORMAT_UV88,
    TF_END = GR_FORMATS,
};
static const u8 s_fallArgb8888[] = {TF_ARGB4444, TF_ABGR8888, TF_END};
static const u8 s_fallXrgb8888[] = {TF_RGB565, TF_RGB555, TF_ARGB1555, TF_ARGB4444, TF_RGB888,
                                    TF_ARGB8888, TF_BGR888, TF_ABGR8888, TF_END};
static const u8 s_fallArgb4444[] = {TF_ARGB8888, TF_ABGR8888, TF_END};
static const u8 s_fallAlpha[]    = {TF_ARGB4444, TF_ARGB8888, TF_ABGR8888, TF_END};
static const u8 s_fallRgb888[]   = {TF_ARGB8888, TF_RGB565, TF_RGB555, TF_ARGB1555,
                                    TF_ARGB4444, TF_BGR888, TF_ABGR8888, TF_END};
static const u8 s_fallRgb565[]   = {TF_RGB555, TF_ARGB1555, TF_ARGB4444, TF_RGB888,
                                    TF_XRGB8888, TF_ARGB8888, TF_BGR888, TF_ABGR8888, TF_END};
static const u8 s_fallRgb555[]   = {TF_ARGB1555, TF_RGB565, TF_ARGB4444, TF_RGB888,
                                    TF_XRGB8888, TF_ARGB8888, TF_BGR888, TF_ABGR8888, TF_END};
static const u8 s_fallOpaque[]   = {TF_RGB565, TF_RGB555, TF_ARGB1555, TF_ARGB4444, TF_RGB888,
                                    TF_XRGB8888, TF_ARGB8888, TF_BGR888, TF_ABGR8888, TF_END};
static const u8 s_fallAl44[]     = {TF_AL88, TF_ARGB4444, TF_ARGB8888, TF_ABGR8888, TF_END};
static const u8 s_fallL8[]       = {TF_AL88, TF_RGB565, TF_RGB555, TF_ARGB1555, TF_ARGB4444,
                                    TF_RGB888, TF_XRGB8888, TF_ARGB8888, TF_BGR888, TF_ABGR8888, TF_END};
static const u8 s_fallP8[]       = {TF_ARGB1555, TF_ARGB4444, TF_ARGB8888, TF_ABGR8888, TF_END};
static const u8 s_fallVu88[]     = {TF_UV88, TF_END};
static const u8 s_fallDxt1[]     = {TF_DXT3, TF_ARGB1555, TF_ARGB4444, TF_ARGB8888, TF_ABGR8888, TF_END};
static const u8 s_fallDxtA[]     = {TF_DXT5, TF_ARGB4444, TF_ARGB8888, TF_ABGR8888, TF_END};
static const u8 s_fallDxtN[]     = {TF_RGB565, TF_RGB555, TF_ARGB1555, TF_ARGB4444,
                                    TF_RGB888, TF_XRGB8888, TF_ARGB8888, TF_ABGR8888, TF_END};
static const u8 s_fallAbgr8888[] = {TF_ARGB4444, TF_ARGB8888, TF_END};
static const u8 s_fallNone[]     = {TF_END};

static const u8 * const s_fallbackRows[GR_FORMATS] = {
    s_fallArgb8888,     // ARGB 8888
    s_fallXrgb8888,     // XRGB 8888
    s_fallArgb4444,     // ARGB 4444
    s_fallAlpha,        // ARGB 1555
    s_fallRgb888,       // RGB 888
    s_fallRgb565,       // RGB 565
    s_fallRgb555,       // RGB 555
    s_fallOpaque,       // R 32F
    s_fallAlpha,        // AL 88
    s_fallAl44,         // AL 44
    s_fallAl44,         // AL 8
    s_fallL8,           // L 8
    s_fallAlpha,        // A 8
    s_fallP8,           // P 8
    s_fallVu88,         // VU 88
    s_fallDxt1,         // DXT1
    s_fallAlpha,        // DXT2
    s_fallAlpha,        // DXT3
    s_fallAlpha,        // DXT4
    s_fallAlpha,        // DXT5
    s_fallDxtA,         // DXTA
    s_fallOpaque,       // DXTL
    s_fallDxtN,         // DXTN
    s_fallOpaque,       // INTZ
    s_fallAbgr8888,     // ABGR 8888
    s_fallDxtN,         // BGR 888
    s_fallNone,         // UV 88
};

u32 IGrTextureGetFallbackFormat (u32 format, u32 choice) {
    ASSERT(format < GR_FORMATS);
    if (!choice)
        return format;
    const u8 * row = s_fallbackRows[format];
    for (u32 i = 0; row[i] != TF_END; ++i) {
        if (i == choice - 1)
            return row[i];
    }
    return GR_FORMATS;
}

//============================================================================
// Upcalls
//============================================================================
static CIGrTextureData * TexDeref (u32 id) {
    return static_cast<CIGrTextureData *>(GrIdDeref(DDI_ID_TEXTURE, id));
}

u32 GrDdiTextureGetType (u32 id) {
    return TexDeref(id)->GetType();
}

void GrDdiTextureGetLevels (u32 id, u32 * dims, u32 * levels, u32 * flags) {
    Coord2u size;
    TexDeref(id)->GetLevels(&size, levels, flags);
    dims[0] = size.x;
    dims[1] = size.y;
}

bool GrDdiTextureGetFormat (u32 id, u32 choice, u32 * format, u32 * bitsPerPixel) {
    *format = IGrTextureGetFallbackFormat(TexDeref(id)->GetFormat(), choice);
    if (*format == GR_FORMATS) {
        *bitsPerPixel = 0;
        return false;
    }
    *bitsPerPixel = ImgFmtGetBitCount(*format);
    return true;
}

void GrDdiTextureReleaseBits (u32 id) {
    TexDeref(id)->ReleaseBits();
}

bool GrDdiIdExists (u32 id) {
    return IdMgrIsValid(GrIdGetMgr(DDI_ID_TEXTURE), id);
}
