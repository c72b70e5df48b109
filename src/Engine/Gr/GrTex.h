// GrTex: texture handles, the texture data interface behind them, copy on write, format fallbacks and the texture upcalls.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrId.h"

// The same handle type as the device's (GrDev.h).
typedef HandleRec * HGrTexture;

#define GR_TEXTURE_KEY HANDLE_KEY('g', 'r', 't', 'x')

// Texture flags; bits the core does not read pass to the back-end unchanged.
enum {
    GR_TEXTURE_TRANSFER_OWNERSHIP  = 0x1,       // the caller hands its bit block over
    GR_TEXTURE_BLIT_SOURCE         = 0x2,       // the system copy must stay
    GR_TEXTURE_CURSOR              = 0x4,       // exactly 32 x 32
    GR_TEXTURE_FULL_DETAIL         = 0x10,      // no top levels dropped at reduced detail
    GR_TEXTURE_NO_MIP_LEVELS       = 0x20,
    GR_TEXTURE_ENABLE_MODIFICATION = 0x40,      // may be modified, and have several owners
    GR_TEXTURE_FORCE_MIP_LEVELS    = 0x100,     // the given level count instead of the full chain
    GR_TEXTURE_AUTO_MIP_LEVELS     = 0x200,     // render target whose lower levels the device makes
    DDI_TEXTURE_RENDER_TARGET      = 0x10000,   // no system copy, never uploaded
    DDI_TEXTURE_TRANSFER_DEVICE    = 0x20000,   // the device may keep the only copy
};

// What GetType answers.
enum {
    DDI_TEXTURE_2D   = 0,
    DDI_TEXTURE_CUBE = 2,
};

class CIGrTexture;

//============================================================================
// CIGrTextureData: the data behind texture references, an id object of
// kind DDI_ID_TEXTURE. Its reference count counts its owners (references)
// and whatever else keeps it alive while it is read; the last release
// deletes it.
//============================================================================
class CIGrTextureData : public CGrIdObject {
public:
    CIGrTextureData () : CGrIdObject(DDI_ID_TEXTURE) {}

    // One owner more; a read-only owner becomes the data's shared read-only reference.
    virtual void Attach (CIGrTexture * texture, bool readOnly) = 0;
    // One owner less, and one reference less (the data may be gone after).
    virtual void Detach (CIGrTexture * texture) = 0;
    // Frees the core's pixels once the device holds them.
    virtual void ReleaseBits () = 0;
    // A new data object (no owner yet) with the same content.
    virtual CIGrTextureData * Duplicate (u32 flags) = 0;
    // Finishes a pending file read and queued modifications.
    virtual void Update () = 0;
    // What a back-end builds: 4 x 4 and 1 level while there is no content.
    virtual void GetLevels (Coord2u * dims, u32 * levels, u32 * flags) = 0;
    virtual u32  GetFlags () = 0;
    virtual u32  GetFormat () = 0;
    virtual u32  GetType () = 0;
    virtual bool IsReady () = 0;
    // True when the caller may change the data in place.
    virtual bool PrepareModify () = 0;
    virtual bool Save (const wchar_t * path) = 0;

    // The data's reference count; Release deletes at zero.
    void AddRef ();
    void Release ();
};

//============================================================================
// CIGrTexture: the texture reference that an HGrTexture names.
//============================================================================
typedef void (*GrTextureReleaseProc)(CIGrTexture * texture, void * userData);

class CIGrTexture : public CRefObj {
public:
    CIGrTexture () : m_data(nullptr), m_releaseProc(nullptr), m_userData(nullptr) {}
    ~CIGrTexture () override;

    CIGrTextureData *    m_data;
    GrTextureReleaseProc m_releaseProc;
    void *               m_userData;
};

// The reference operations the device uses for the textures it holds and names.
// Null when the handle is not a live texture handle.
CIGrTexture * IGrTextureFromHandle (HGrTexture texture);
void          IGrTextureAddRef (CIGrTexture * texture);
void          IGrTextureRelease (CIGrTexture * texture);
u32           IGrTextureGetId (CIGrTexture * texture);
void          IGrTextureUpdate (CIGrTexture * texture);

// A new reference (no count yet) over the data, which gains an owner.
CIGrTexture * GrTextureRefCreate (CIGrTextureData * data, bool readOnly);
HGrTexture    GrTextureDuplicate (HGrTexture texture);
// The reference behind a handle; fatal ("texturePtr") when it does not resolve.
CIGrTexture * IGrTextureFromHandleChecked (HGrTexture texture);

void IGrTextureSetReleaseCallback (CIGrTexture * texture, GrTextureReleaseProc proc, void * userData);
u32  IGrTextureGetType (CIGrTexture * texture);
bool IGrTextureIsReady (CIGrTexture * texture);
// Copy on write: afterwards the reference is the only owner of its data.
void IGrTextureMakeWritable (CIGrTexture * texture);
u32  IGrTextureGetGeneration ();
// The choice-th format to try for a texture of that format; GR_FORMATS past the end.
u32  IGrTextureGetFallbackFormat (u32 format, u32 choice);

//============================================================================
// Upcalls (by the texture data's id)
//============================================================================
u32  GrDdiTextureGetType (u32 id);
void GrDdiTextureGetLevels (u32 id, u32 * dims, u32 * levels, u32 * flags);
// False, with bits per pixel 0, once the fallbacks are used up.
bool GrDdiTextureGetFormat (u32 id, u32 choice, u32 * format, u32 * bitsPerPixel);
void GrDdiTextureReleaseBits (u32 id);
bool GrDdiIdExists (u32 id);
