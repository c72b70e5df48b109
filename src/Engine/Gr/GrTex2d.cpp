// GrTex2d: 2-D textures: their data, the ways of making them, file textures shared by name and loaded over frames, and change notices to the back-ends.
#include "Engine/Gr/GrTex2d.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgMip.h"

#include <new>

//============================================================================
// Module state
//============================================================================
typedef TGrTextureFiles<CIGrTexture2dData> Tex2dFiles;
typedef Tex2dFiles::PendingList             Tex2dPendingList;
typedef LIST_DECL(Tex2dDirtyLink, m_link) Tex2dDirtyList;

static u32 s_textureCount;
static u32 s_loadFrame;

// Function statics: textures made by other modules' static objects must find them built.
static Tex2dFiles & Files () {
    static Tex2dFiles s_files;
    return s_files;
}

static Tex2dPendingList & PendingList () {
    return Files().Pending();
}

static Tex2dDirtyList & DirtyList () {
    static Tex2dDirtyList s_dirtyList;
    return s_dirtyList;
}

// One DXT1 block of both colours 0xFFFF and every index 3: transparent black.
static u8     s_placeholderBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
static void * s_placeholderTable[1] = {s_placeholderBlock};

//============================================================================
// File entries
//============================================================================
// Logs the error and shows the placeholder from then on.
static void Tex2dFileReportError (CGrTextureFile * entry, const wchar_t * message) {
    wchar_t * display = FileDisplayName(entry->m_name);
    LogPrintW(LOG_ERROR, message, display);
    MemFree(display);

    CIGrTexture2dData * data = entry->m_data;
    data->m_valid            = 0;
    if (!data->m_bits)
        data->SetBits(s_placeholderTable, GR_FORMAT_DXT1, Coord2u{4, 4}, 1, 0, false);
}

// One loading step. False only when a disk file cannot be opened; the
// placeholder is then in place and the caller drops the entry.
static bool Tex2dFileLoad (CGrTextureFile * entry, bool blocking, u32 * byteCounter) {
    unsigned     bytes = 0;
    const void * data  = nullptr;
    switch (Files().ReadStep(entry, blocking, byteCounter, &data, &bytes)) {
        case GR_TEXTURE_READ_WAIT:
            return true;
        case GR_TEXTURE_READ_MISSING:
            Tex2dFileReportError(entry, L"Texture '%s' file not found");
            return false;
        case GR_TEXTURE_READ_DONE:
            break;
    }

    // The file's own numbers are checked before any image is allocated for them.
    unsigned        format = GR_FORMATS;
    Coord2u         dims   = {0, 0};
    u32             levels = 0;
    void **         bits   = nullptr;
    const wchar_t * error  = nullptr;
    if (!GrImageLoadFromMemory(bytes, data, nullptr, nullptr, &format, &dims, &levels))
        error = L"Texture '%s' format unrecognized";
    else if (dims.x > GR_TEXTURE_FILE_MAX_SIDE || dims.y > GR_TEXTURE_FILE_MAX_SIDE)
        error = L"Texture '%s' dimensions too large";
    else if (!(error = CIGrTexture2dData::CheckDimsError(dims))) {
        bool loaded = GrImageLoadFromMemory(bytes, data, &bits, nullptr, &format, &dims, &levels);
        ASSERT_TEXT(loaded == (bits != nullptr), "bits != NULL");
        if (!loaded)
            error = L"Texture '%s' format unrecognized";
    }
    FileReadRelease(entry->m_file, data);
    Tex2dFiles::CloseRead(entry);
    entry->m_pendingLink.Unlink();

    if (error) {
        Tex2dFileReportError(entry, error);
        if (bits)
            GrImageFree(bits);
        return true;
    }

    // A file may carry fewer levels than the texture wants; a format
    // without a mip filter cannot make the rest, so the file's levels stay.
    CIGrTexture2dData * texData = entry->m_data;
    bool keepProvided = false;
    if (!(texData->m_flags & (GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_NO_MIP_LEVELS))
        && levels < ImgCalcLevelCount(dims) && !ImgMipHasFilter(format)) {
        wchar_t * display = FileDisplayName(entry->m_name);
        LogPrintW(LOG_ERROR, L"Texture '%s' has %u of %u levels in a format without a mip filter; keeping them",
                  display, levels, ImgCalcLevelCount(dims));
        MemFree(display);
        keepProvided = true;
    }
    bool transferRejected = texData->SetBits(bits, format, dims, levels, levels, true, keepProvided);
    ASSERT(!transferRejected);
    return true;
}

//============================================================================
// CIGrTexture2dData
//============================================================================
CIGrTexture2dData::CIGrTexture2dData (u32 flags) :
    m_bits(nullptr), m_dims{0, 0}, m_dirtyRect{0, 0, 0, 0}, m_file(nullptr), m_flags(flags),
    m_format(GR_FORMATS), m_levels(0), m_ownerCount(0), m_readOnlyTexture(nullptr), m_ready(0),
    m_changeSent(0), m_valid(1), m_modHead(nullptr), m_modTail(nullptr), m_dirty(), m_modPending() {
    m_dirty.m_data      = this;
    m_modPending.m_data = this;
    m_flags &= ~GR_TEXTURE_TRANSFER_OWNERSHIP;
    if (m_flags & (GR_TEXTURE_CURSOR | DDI_TEXTURE_RENDER_TARGET))
        m_flags |= GR_TEXTURE_NO_MIP_LEVELS;
    if (m_flags & GR_TEXTURE_NO_MIP_LEVELS)
        m_flags |= GR_TEXTURE_FULL_DETAIL;
    if (m_flags & GR_TEXTURE_ENABLE_MODIFICATION)
        m_flags |= GR_TEXTURE_BLIT_SOURCE;
    ++s_textureCount;
}

CIGrTexture2dData::~CIGrTexture2dData () {
    if (m_modHead)
        GrTexModDeleteAll(this);
    m_modPending.m_link.Unlink();
    MemFree(m_bits);
    m_bits = nullptr;
    if (m_file) {
        Files().Delete(m_file);
        m_file = nullptr;
    }
    ASSERT(s_textureCount);
    --s_textureCount;
    m_dirty.m_link.Unlink();
}

void CIGrTexture2dData::Attach (CIGrTexture * texture, bool readOnly) {
    if (!(m_flags & GR_TEXTURE_ENABLE_MODIFICATION))
        ASSERT(!m_ownerCount);
    AddRef();
    ++m_ownerCount;
    if (readOnly) {
        ASSERT(!m_readOnlyTexture);
        m_readOnlyTexture = texture;
    }
}

void CIGrTexture2dData::Detach (CIGrTexture * texture) {
    if (m_readOnlyTexture == texture)
        m_readOnlyTexture = nullptr;
    ASSERT(m_ownerCount);
    if (!--m_ownerCount)
        GrTexModDropUnneeded(this);
    Release();
}

void CIGrTexture2dData::ReleaseBits () {
    ASSERT(!m_modHead);
    ASSERT(m_flags & DDI_TEXTURE_TRANSFER_DEVICE);
    ASSERT(!(m_flags & GR_TEXTURE_BLIT_SOURCE));
    ASSERT(!(m_flags & GR_TEXTURE_ENABLE_MODIFICATION));
    ASSERT(m_file);
    MemFree(m_bits);
    m_bits = nullptr;
}

CIGrTextureData * CIGrTexture2dData::Duplicate (u32 flags) {
    ASSERT(!(m_flags & DDI_TEXTURE_TRANSFER_DEVICE));
    CIGrTexture2dData * copy = new CIGrTexture2dData(flags);
    copy->m_valid            = m_valid;
    GrTexModCopy(copy, this);
    return copy;
}

bool CIGrTexture2dData::IsReadUnderway () const {
    return m_file && m_file->m_file && !m_ready;
}

void CIGrTexture2dData::FinishRead () {
    if (IsReadUnderway())
        Tex2dFileLoad(m_file, true, nullptr);
}

void CIGrTexture2dData::FinishPending () {
    FinishRead();
    if (m_modHead)
        ProcessModifications(this, true);
}

void CIGrTexture2dData::Update () {
    FinishPending();
}

void CIGrTexture2dData::ReloadDiscarded () {
    if (!m_bits && m_valid && (m_flags & DDI_TEXTURE_TRANSFER_DEVICE))
        Reload(true);
}

void CIGrTexture2dData::GetLevels (Coord2u * dims, u32 * levels, u32 * flags) {
    if (m_modHead || !m_ready)
        FinishPending();
    m_changeSent = 0;
    ReloadDiscarded();
    if (m_bits || IsRenderTarget()) {
        *dims   = m_dims;
        *levels = m_levels;
    }
    else {
        *dims   = Coord2u{4, 4};
        *levels = 1;
    }
    *flags = m_flags;
}

u32 CIGrTexture2dData::GetFormat () {
    ReloadDiscarded();
    return (m_bits || IsRenderTarget()) ? m_format : (u32)GR_FORMAT_DXT1;
}

bool CIGrTexture2dData::PrepareModify () {
    if (m_ownerCount > 1)
        return false;
    if (m_file) {
        if (!m_file->IsPending()) {
            Files().Delete(m_file);
            m_file = nullptr;
        }
        else if (m_file->m_hashLink.IsLinked()) {
            // Still loading: it keeps filling this data, but no new name request finds it.
            Files().FileTable().HashRemove(m_file);
        }
    }
    return true;
}

bool CIGrTexture2dData::Save (const wchar_t * path) {
    ASSERT(m_bits);
    return GrImageWriteFile(path, m_bits, nullptr, m_format, m_dims, m_levels);
}

void CIGrTexture2dData::GetLevel (u32 level, void ** bits, u32 * format, Coord2u * dims) {
    ASSERT(!(m_flags & DDI_TEXTURE_RENDER_TARGET));
    ReloadDiscarded();
    if (!m_bits) {
        *bits   = nullptr;
        *format = GR_FORMATS;
        u32 side = level < 3 ? 4u >> level : 1u;
        *dims   = Coord2u{side, side};
        return;
    }
    ASSERT(level < m_levels);
    *bits   = m_bits[level];
    *format = m_format;
    *dims   = Coord2u{level < 32 && (m_dims.x >> level) ? m_dims.x >> level : 1u,
                      level < 32 && (m_dims.y >> level) ? m_dims.y >> level : 1u};
}

const wchar_t * CIGrTexture2dData::CheckDimsError (Coord2u dims) {
    if (dims.x < 4 || dims.y < 4)
        return L"Texture '%s' dimensions too small";
    if (!MathIsPow2(dims.x) || !MathIsPow2(dims.y))
        return L"Texture '%s' dimensions not a power of two";
    return nullptr;
}

bool CIGrTexture2dData::SetBits (void ** bits, u32 format, Coord2u dims, u32 provided, u32 requested,
                                 bool transfer, bool keepProvided) {
    ASSERT(!m_bits);
    if ((m_flags & GR_TEXTURE_CURSOR) && (dims.x != GR_TEXTURE_CURSOR_SIZE || dims.y != GR_TEXTURE_CURSOR_SIZE)) {
        LogPrintW(LOG_ERROR, L"Cursor dimensions must be %ux%u", GR_TEXTURE_CURSOR_SIZE, GR_TEXTURE_CURSOR_SIZE);
        // Such a picture never comes: whoever asks must know it failed, not that it is still on its way.
        m_valid = 0;
        // The block was handed over: nobody else will free it.
        if (transfer && bits)
            MemFree(bits);
        return false;
    }

    bool canTake  = bits && transfer && ImgMemIsValidFormat(bits, format, dims, ImgCalcLevelCount(dims), false);
    bool rejected = transfer && !canTake;

    u32 levels;
    if (requested && (m_flags & GR_TEXTURE_FORCE_MIP_LEVELS))
        levels = requested;
    else if (m_flags & GR_TEXTURE_NO_MIP_LEVELS)
        levels = 1;
    else if (keepProvided)
        levels = provided;
    else
        levels = ImgCalcLevelCount(dims);
    m_format = format;
    m_dims   = dims;
    m_levels = levels;

    if (canTake) {
        m_bits = bits;
    }
    else if (bits && !IsRenderTarget()) {
        m_bits     = ImgMemAllocFormat(format, dims, levels, nullptr);
        u32 copied = levels < provided ? levels : provided;
        u32 passes;
        ImgBlt(m_bits, nullptr, format, nullptr, bits, nullptr, format, nullptr, dims, copied, 0, &passes);
        if (rejected)
            MemFree(bits);
    }

    if (m_bits && provided && provided < levels)
        ImgMipBuild(m_bits, format, dims, nullptr, provided, levels);

    m_ready = 1;
    MarkChanged();
    if (m_modHead)
        ProcessModifications(this, false);
    return rejected;
}

void CIGrTexture2dData::MarkChanged () {
    if (m_changeSent)
        return;
    m_changeSent = 1;
    m_dirty.m_link.Unlink();
    GrIdRelease(DDI_ID_TEXTURE, m_id);
}

void CIGrTexture2dData::AddDirtyRect (const Rect2u & rect) {
    if (m_changeSent)
        return;
    if (!m_dirty.m_link.IsLinked()) {
        m_dirtyRect = rect;
        DirtyList().LinkTail(&m_dirty);
        return;
    }
    m_dirtyRect.x0 = rect.x0 < m_dirtyRect.x0 ? rect.x0 : m_dirtyRect.x0;
    m_dirtyRect.y0 = rect.y0 < m_dirtyRect.y0 ? rect.y0 : m_dirtyRect.y0;
    m_dirtyRect.x1 = rect.x1 > m_dirtyRect.x1 ? rect.x1 : m_dirtyRect.x1;
    m_dirtyRect.y1 = rect.y1 > m_dirtyRect.y1 ? rect.y1 : m_dirtyRect.y1;
}

void CIGrTexture2dData::Reload (bool blocking) {
    ASSERT(m_file);
    m_ready = 0;
    PendingList().LinkTail(m_file);
    if (blocking) {
        if (m_file->m_file) {
            CGrTextureFile * entry = m_file;
            if (!Tex2dFileLoad(entry, true, nullptr)) {
                m_file = nullptr;
                Files().Delete(entry);
            }
        }
        DebugNoop(__FILE__, __LINE__, "CIGrTexture2dData::Reload() Forcing reload of texture data from file '%S'",
                  m_file ? m_file->m_name : L"");
    }
}

//============================================================================
// Making textures
//============================================================================
static CIGrTexture2dData * Tex2dFromRef (CIGrTexture * texture) {
    if (texture->m_data->GetType() != DDI_TEXTURE_2D)
        return nullptr;
    return static_cast<CIGrTexture2dData *>(texture->m_data);
}

CIGrTexture2dData * IGrTexture2dGetData (CIGrTexture * texture) {
    return Tex2dFromRef(texture);
}

static HGrTexture Tex2dHandle (CIGrTexture * texture) {
    return HandleCreate(texture, "HGrTexture", GR_TEXTURE_KEY, nullptr, nullptr);
}

static void Tex2dCheckImageArgs (u32 format, Coord2u dims) {
    ASSERT(format < GR_FORMATS);
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    ASSERT(!CIGrTexture2dData::CheckDimsError(dims));
}

static CIGrTexture * Tex2dCreate (void ** bits, u32 format, Coord2u dims, u32 levels, u32 flags,
                                  const char * notice) {
    ASSERT(PropIsInteractive());
    ASSERT(bits);
    Tex2dCheckImageArgs(format, dims);
    ASSERT(levels);
    CIGrTexture2dData * data = new CIGrTexture2dData(flags);
    if (data->SetBits(bits, format, dims, levels, levels, (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0))
        DebugNoop(__FILE__, __LINE__, notice, dims.x, dims.y, levels);
    return GrTextureRefCreate(data, !(flags & GR_TEXTURE_ENABLE_MODIFICATION));
}

HGrTexture GrTextureCreate (void ** bits, u32 format, Coord2u dims, u32 levels, u32 flags) {
    return Tex2dHandle(Tex2dCreate(bits, format, dims, levels, flags,
                                   "GrTextureCreate(): Transfer of texture ownership rejected (%ux%u, %u levels)"));
}

CIGrTexture * IGrTextureCreate (void ** bits, u32 format, Coord2u dims, u32 levels, u32 flags) {
    CIGrTexture * texture = Tex2dCreate(bits, format, dims, levels, flags,
                                        "IGrTextureCreate(): Transfer of texture ownership rejected (%ux%u, %u levels)");
    IGrTextureAddRef(texture);
    return texture;
}

HGrTexture GrTextureCreateFromFile (const wchar_t * fileName, u32 flags) {
    ASSERT(PropIsInteractive());
    const wchar_t * filename = fileName;
    ASSERT(filename);
    ASSERT(!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP));

    u32                 mipKey = (flags & GR_TEXTURE_NO_MIP_LEVELS) ? 0 : 1;
    CGrTextureFile *    entry  = Files().Find(fileName, mipKey);
    CIGrTexture2dData * data;
    CGrTextureFile *    added  = nullptr;
    if (entry) {
        data = entry->m_data;
        if ((data->m_flags & DDI_TEXTURE_TRANSFER_DEVICE)
            && (flags & (GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_ENABLE_MODIFICATION))) {
            if (data->m_valid && !data->m_bits)
                data->Reload(false);
            data->m_flags &= ~DDI_TEXTURE_TRANSFER_DEVICE;
        }
        data->m_flags |= flags;
    }
    else {
        data  = new CIGrTexture2dData(flags);
        added = Files().Create(fileName, mipKey, data, s_loadFrame);
    }

    CIGrTexture * texture = nullptr;
    if (!(flags & GR_TEXTURE_ENABLE_MODIFICATION))
        texture = data->m_readOnlyTexture;
    if (!texture)
        texture = GrTextureRefCreate(data, !(flags & GR_TEXTURE_ENABLE_MODIFICATION));
    HGrTexture handle = Tex2dHandle(texture);

    if (added) {
        if (Tex2dFileLoad(added, false, nullptr)) {
            ASSERT(!data->m_file);
            data->m_file = added;
        }
        else {
            Files().Delete(added);
            // Nothing to reload from: the placeholder must stay in system memory.
            data->m_flags &= ~DDI_TEXTURE_TRANSFER_DEVICE;
        }
    }
    return handle;
}

u32 GrTextureGetPictureState (HGrTexture texture, bool finishRead) {
    CIGrTexture2dData * data = Tex2dFromRef(IGrTextureFromHandleChecked(texture));
    ASSERT_TEXT(data, "texturePtr->GetType() == DDI_TEXTURE_2D");
    if (finishRead)
        data->FinishRead();
    if (!data->m_valid)
        return GR_TEXTURE_PICTURE_FAILED;
    return data->IsReady() ? GR_TEXTURE_PICTURE_READY : GR_TEXTURE_PICTURE_PENDING;
}

HGrTexture GrTextureCreateEmpty (u32 format, Coord2u dims, u32 levels, u32 flags) {
    ASSERT(PropIsInteractive());
    Tex2dCheckImageArgs(format, dims);
    ASSERT(!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS));
    CIGrTexture2dData * data = new CIGrTexture2dData(flags | GR_TEXTURE_ENABLE_MODIFICATION);
    if (levels && (flags & GR_TEXTURE_FORCE_MIP_LEVELS))
        data->m_levels = levels;
    else if (data->m_flags & GR_TEXTURE_NO_MIP_LEVELS)
        data->m_levels = 1;
    else
        data->m_levels = ImgCalcLevelCount(dims);
    data->m_format = format;
    data->m_dims   = dims;
    data->m_ready  = 1;
    data->MarkChanged();
    return Tex2dHandle(GrTextureRefCreate(data, false));
}

HGrTexture GrTextureCreateRenderTargetEx (Coord2u dims, u32 format, u32 autoMips) {
    ASSERT(PropIsInteractive());
    ASSERT(format < GR_FORMATS);
    u32 flags = DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL;
    if (autoMips)
        flags |= GR_TEXTURE_AUTO_MIP_LEVELS;
    CIGrTexture2dData * data = new CIGrTexture2dData(flags);
    data->m_format           = format;
    data->m_dims             = dims;
    data->m_levels           = 1;
    data->m_ready            = 1;
    data->MarkChanged();
    return Tex2dHandle(GrTextureRefCreate(data, true));
}

HGrTexture GrTextureCreateRenderTarget (Coord2u dims, u32 alpha) {
    return GrTextureCreateRenderTargetEx(dims, alpha ? GR_FORMAT_ARGB8888 : GR_FORMAT_XRGB8888, 0);
}

void GrTextureResizeRenderTarget (HGrTexture texture, Coord2u dims, u32 format) {
    CIGrTexture *       texturePtr = IGrTextureFromHandleChecked(texture);
    CIGrTexture2dData * data       = Tex2dFromRef(texturePtr);
    ASSERT_TEXT(data, "texturePtr->GetType() == DDI_TEXTURE_2D");
    ASSERT(data->GetFlags() & DDI_TEXTURE_RENDER_TARGET);
    data->m_dims   = dims;
    data->m_format = format;
    GrIdRelease(DDI_ID_TEXTURE, data->m_id);
}

//============================================================================
// Per flush and per frame
//============================================================================
void GrTextureFlushDirty () {
    Tex2dDirtyList & list = DirtyList();
    while (Tex2dDirtyLink * link = list.Head()) {
        CIGrTexture2dData * data = link->m_data;
        GrIdSendTextureRect(data->m_id, data->m_dirtyRect.x0, data->m_dirtyRect.y0, data->m_dirtyRect.x1,
                            data->m_dirtyRect.y1);
        list.Unlink(link);
    }
}

void GrTextureUpdateFrame () {
    ++s_loadFrame;
    u32                total = 0;
    Tex2dPendingList & list  = PendingList();
    while (CGrTextureFile * entry = list.Head()) {
        if (s_loadFrame - entry->m_lastTry < GR_TEXTURE_POLL_FRAMES)
            break;
        entry->m_lastTry = s_loadFrame;
        list.LinkTail(entry);
        if (!Tex2dFileLoad(entry, false, &total)) {
            // The file went away since the texture was made: its placeholder
            // stays and nothing is left to retry.
            CIGrTexture2dData * data = entry->m_data;
            if (data->m_file == entry)
                data->m_file = nullptr;
            data->m_flags &= ~DDI_TEXTURE_TRANSFER_DEVICE;
            Files().Delete(entry);
        }
        if (total >= GR_TEXTURE_LOAD_BUDGET)
            break;
    }
    GrTexModUpdateFrame();
}

u32 GrTextureGetLiveCount () {
    return s_textureCount;
}

u32 GrTextureGetLoadFrame () {
    return s_loadFrame;
}

//============================================================================
// Back-end entry points
//============================================================================
static CIGrTexture2dData * Tex2dDeref (u32 id) {
    CIGrTextureData * data = static_cast<CIGrTextureData *>(GrIdDeref(DDI_ID_TEXTURE, id));
    ASSERT(data->GetType() == DDI_TEXTURE_2D);
    return static_cast<CIGrTexture2dData *>(data);
}

void DdiTextureBlt (const DdiTextureBltArgs * args) {
    CIGrTexture2dData * data = Tex2dDeref(args->id);
    void *  levelBits;
    u32     format;
    Coord2u dims;
    data->GetLevel(args->level, &levelBits, &format, &dims);
    void * const * source = &levelBits;
    if (!levelBits) {
        source = s_placeholderTable;
        format = GR_FORMAT_DXT1;
        dims   = Coord2u{dims.x < 4 ? dims.x : 4u, dims.y < 4 ? dims.y : 4u};
    }
    void * destTable[1] = {args->destBits};
    u32    passes       = 1;
    ImgBlt(destTable, nullptr, args->destFormat, &args->destPitch, source, nullptr, format, nullptr, dims, 1, 0,
           &passes);
    if (passes > 1)
        GrPerfWarnSlowConversion(__FILE__, __LINE__, L"DdiTextureBlt()", args->destFormat, format, 0);
}

void GrDdiTextureLoad (u32 id, void * const * destBits, u32 destFormat, Coord2u destPos, Coord2u destDims,
                       const u32 * destPitches, const Rect2u * sourceRect, u32 levelCount) {
    if (!IdMgrIsValid(GrIdGetMgr(DDI_ID_TEXTURE), id))
        return;
    CIGrTexture2dData * data = Tex2dDeref(id);
    ASSERT(!(data->m_flags & DDI_TEXTURE_RENDER_TARGET));
    if (!data->m_bits && data->m_valid && (data->m_flags & DDI_TEXTURE_TRANSFER_DEVICE))
        data->Reload(true);
    if (!data->m_bits)
        return;
    u32 passes = 1;
    ImgBltRect(destBits, nullptr, destFormat, destPos, destDims, destPitches, data->m_bits, nullptr,
               data->m_format, *sourceRect, data->m_dims, nullptr, levelCount, 0, &passes);
    if (passes > 1)
        GrPerfWarnSlowConversion(__FILE__, __LINE__, L"DdiTextureBlt()", destFormat, data->m_format, 0);
}
