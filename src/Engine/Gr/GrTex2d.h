// GrTex2d: 2-D textures: their data, the ways of making them, file textures shared by name and loaded over frames, and change notices to the back-ends.
#pragma once

#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTexFile.h"
#include "Engine/Gr/GrTexMod.h"

enum {
    GR_TEXTURE_MOD_BUDGET      = 60,        // immediate modification units per frame
    GR_TEXTURE_LOAD_BUDGET     = 65536,     // file bytes read per frame
    GR_TEXTURE_POLL_FRAMES     = 10,        // frames between two polls of one pending file
    GR_TEXTURE_CURSOR_SIZE     = 32,
    GR_TEXTURE_FILE_MAX_SIDE   = 16384,     // larger images from files are refused
};

class CIGrTexture2dData;
struct CGrTextureMod;

// One per distinct file name and mip key (GrTexFile.h).
typedef TGrTextureFile<CIGrTexture2dData> CGrTextureFile;

// A data object's place on the dirty list.
struct Tex2dDirtyLink {
    TLink               m_link;
    CIGrTexture2dData * m_data;
};

//============================================================================
// CIGrTexture2dData
//============================================================================
class CIGrTexture2dData : public CIGrTextureData {
public:
    explicit CIGrTexture2dData (u32 flags);
    ~CIGrTexture2dData () override;

    void              Attach (CIGrTexture * texture, bool readOnly) override;
    void              Detach (CIGrTexture * texture) override;
    void              ReleaseBits () override;
    CIGrTextureData * Duplicate (u32 flags) override;
    void              Update () override;
    void              GetLevels (Coord2u * dims, u32 * levels, u32 * flags) override;
    u32               GetFlags () override { return m_flags; }
    u32               GetFormat () override;
    u32               GetType () override { return DDI_TEXTURE_2D; }
    bool              IsReady () override { return m_ready && !m_modHead; }
    bool              PrepareModify () override;
    bool              Save (const wchar_t * path) override;

    // Null bits, format GR_FORMATS and 4 x 4 shrunk by the level while there are no pixels.
    void GetLevel (u32 level, void ** bits, u32 * format, Coord2u * dims);
    bool IsRenderTarget () const { return (m_flags & DDI_TEXTURE_RENDER_TARGET) != 0; }

    // Whether a hand-over of the caller's block was refused. keepProvided
    // makes the provided levels the whole chain (file images whose format
    // has no mip filter).
    bool SetBits (void ** bits, u32 format, Coord2u dims, u32 provided, u32 requested, bool transfer,
                  bool keepProvided = false);
    // The whole texture changed: devices drop their copy (once, until a back-end fetches it again).
    void MarkChanged ();
    // Part of the texture changed: sent with the next flush, merged with earlier parts.
    void AddDirtyRect (const Rect2u & rect);
    // Puts the file back on the loader's list; blocking finishes an open read now.
    void Reload (bool blocking);
    // Whether a file read has been started and not finished.
    bool IsReadUnderway () const;
    // Finishes a started file read now.
    void FinishRead ();

    // Null when the dims are usable, else the message with one %s for the name.
    static const wchar_t * CheckDimsError (Coord2u dims);

    void **             m_bits;
    Coord2u             m_dims;
    Rect2u              m_dirtyRect;
    CGrTextureFile *    m_file;
    u32                 m_flags;
    u32                 m_format;
    u32                 m_levels;
    u32                 m_ownerCount;
    CIGrTexture *       m_readOnlyTexture;
    u32                 m_ready;
    u8                  m_changeSent;
    u32                 m_valid;
    CGrTextureMod *     m_modHead;      // every queued record naming this data, in queuing order
    CGrTextureMod *     m_modTail;
    Tex2dDirtyLink      m_dirty;
    Tex2dDirtyLink      m_modPending;   // on the list of data with queued records

    // Reads back pixels a back-end was given and the core let go.
    void ReloadDiscarded ();

private:
    void FinishPending ();
};

//============================================================================
// Making textures
//============================================================================
HGrTexture    GrTextureCreate (void ** bits, u32 format, Coord2u dims, u32 levels, u32 flags);
// The reference itself, with one reference added for the caller.
CIGrTexture * IGrTextureCreate (void ** bits, u32 format, Coord2u dims, u32 levels, u32 flags);
HGrTexture    GrTextureCreateFromFile (const wchar_t * fileName, u32 flags);
// Where a texture's picture stands. A file texture never fails to be made, so
// a caller that must not show the placeholder asks here.
enum EGrTexturePicture {
    GR_TEXTURE_PICTURE_PENDING, // its file is still being read, or waits for the archive
    GR_TEXTURE_PICTURE_READY,
    GR_TEXTURE_PICTURE_FAILED,  // for good: no such file, no image, or one its flags refuse; the placeholder draws
};
// finishRead: a read already under way is finished now, so that only a file the archive has yet to receive
// stays pending.
u32           GrTextureGetPictureState (HGrTexture texture, bool finishRead);
HGrTexture    GrTextureCreateEmpty (u32 format, Coord2u dims, u32 levels, u32 flags);
HGrTexture    GrTextureCreateRenderTarget (Coord2u dims, u32 alpha);
HGrTexture    GrTextureCreateRenderTargetEx (Coord2u dims, u32 format, u32 autoMips);
void          GrTextureResizeRenderTarget (HGrTexture texture, Coord2u dims, u32 format);

// The 2-D data of a reference (null for another kind).
CIGrTexture2dData * IGrTexture2dGetData (CIGrTexture * texture);

// Per flush and per frame, run by the device.
void GrTextureFlushDirty ();
void GrTextureUpdateFrame ();

//============================================================================
// Back-end entry points (upcalls 31 and 32)
//============================================================================
struct DdiTextureBltArgs {
    u32    id;
    u32    destFormat;
    void * destBits;
    u32    destPitch;
    u32    level;
};
// Fills one level of the back-end's locked surface.
void DdiTextureBlt (const DdiTextureBltArgs * args);
// Refreshes a rectangle of a texture the back-end already holds.
void GrDdiTextureLoad (u32 id, void * const * destBits, u32 destFormat, Coord2u destPos, Coord2u destDims,
                       const u32 * destPitches, const Rect2u * sourceRect, u32 levelCount);

//============================================================================
// For diagnostics and tests
//============================================================================
u32 GrTextureGetLiveCount ();       // 2-D data objects alive
u32 GrTextureGetLoadFrame ();       // the loader's frame counter
