// GrTexCube: cube textures: six square faces with mip levels, made from memory or from DDS cube files shared by name and read over sub-frames.
#pragma once

#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTexFile.h"

// Cube handles carry the 2-D texture key, so materials and devices take
// either kind through the same calls; only the type name tells them apart.
#define GR_TEXTURE_CUBE_TYPE_NAME "HGrTextureCube"

enum {
    GR_TEXTURE_CUBE_FACES       = 6,
    GR_TEXTURE_CUBE_LOAD_BUDGET = 0x10000,  // file bytes read per sub-frame
    GR_TEXTURE_CUBE_POLL_FRAMES = 10,       // sub-frames between two attempts at one file
};

class CIGrTextureCubeData;

// One per file name and mip setting (GrTexFile.h).
typedef TGrTextureFile<CIGrTextureCubeData> CGrTextureCubeFile;

//============================================================================
// CIGrTextureCubeData: never modified once it has its pixels, so every
// handle of one data shares its one read-only reference.
//============================================================================
class CIGrTextureCubeData : public CIGrTextureData {
public:
    explicit CIGrTextureCubeData (u32 flags);
    ~CIGrTextureCubeData () override;

    void              Attach (CIGrTexture * texture, bool readOnly) override;
    void              Detach (CIGrTexture * texture) override;
    void              ReleaseBits () override {}
    CIGrTextureData * Duplicate (u32 flags) override;
    void              Update () override {}
    void              GetLevels (Coord2u * dims, u32 * levels, u32 * flags) override;
    u32               GetFlags () override { return m_flags; }
    u32               GetFormat () override;
    u32               GetType () override { return DDI_TEXTURE_CUBE; }
    bool              IsReady () override { return m_ready != 0; }
    bool              PrepareModify () override { return false; }
    bool              Save (const wchar_t *) override { return false; }

    bool IsRenderTarget () const { return (m_flags & DDI_TEXTURE_RENDER_TARGET) != 0; }

    // Bits are six face addresses, each a level pointer table. Returns
    // whether a hand-over of the caller's block was refused (the block is
    // then copied and freed). keepProvided makes the provided levels the
    // whole chain (file images whose format has no mip filter).
    bool SetBits (void ** bits, u32 format, Coord2u dims, u32 provided, u32 requested, bool transfer,
                  bool keepProvided = false);
    // The transparent 4 x 4 DXT1 image, when there are no pixels yet.
    void SetPlaceholder ();
    // Devices drop their copy (once, until a back-end fetches the levels again).
    void MarkChanged ();

    // Null when the dims are usable, else the message with one %s for the name.
    static const wchar_t * CheckDimsError (Coord2u dims);

    void **              m_bits;         // six faces (ImgMemAllocCubeFormat layout)
    Coord2u              m_dims;
    CGrTextureCubeFile * m_file;
    u32                  m_flags;
    u32                  m_format;
    u32                  m_levels;
    u32                  m_ownerCount;
    CIGrTexture *        m_readOnlyTexture;
    u32                  m_ready;
    u32                  m_changeReported;
};

//============================================================================
// Making cube textures (interactive context only)
//============================================================================
// bits: six face addresses, each a table of `levels` level pointers.
HGrTexture GrTextureCubeCreate (void ** bits, u32 format, Coord2u dims, u32 levels, u32 flags);
// A DDS cube map; shared with earlier calls for the same name and mip setting.
HGrTexture GrTextureCubeCreateFromFile (const wchar_t * fileName, u32 flags);
// Background reading within the byte budget; the device runs it as each sub-frame opens.
void       GrTextureCubeLoadStep ();

// The cube data of a reference (null for another kind).
CIGrTextureCubeData * IGrTextureCubeGetData (CIGrTexture * texture);

//============================================================================
// Back-end entry point (upcall 33)
//============================================================================
struct DdiTextureCubeBltArgs {
    u32    id;
    u32    face;        // 0 to 5
    u32    destFormat;
    void * destBits;
    u32    destPitch;
    u32    level;
};
// Fills one level of one face of the back-end's locked surface.
void DdiTextureCubeBlt (const DdiTextureCubeBltArgs * args);

//============================================================================
// For diagnostics and tests
//============================================================================
u32 GrTextureCubeGetLiveCount ();       // cube data objects alive
u32 GrTextureCubeGetSubFrame ();        // the loader's sub-frame counter
