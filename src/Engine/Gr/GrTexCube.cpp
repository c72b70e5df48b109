// GrTexCube: cube textures: six square faces with mip levels, made from memory or from DDS cube files shared by name and read over sub-frames.
#include "Engine/Gr/GrTexCube.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgMip.h"

//============================================================================
// Module state
//============================================================================
typedef TGrTextureFiles<CIGrTextureCubeData> CubeFiles;
typedef CubeFiles::PendingList                CubePendingList;

static u32 s_textureCubeCount;
static u32 s_subFrame;

// Function statics: cube textures made by other modules' static objects must find them built.
static CubeFiles & Files () {
    static CubeFiles s_files;
    return s_files;
}

static CubePendingList & PendingList () {
    return Files().Pending();
}

// One DXT1 block of both colours 0xFFFF and every index 3: transparent black.
// Every face of the placeholder starts from it; the back-ends get it for
// levels that have no pixels.
static u8     s_clearBlock[8]    = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
static void * s_clearLevels[1]   = {s_clearBlock};
static void * s_clearFaces[GR_TEXTURE_CUBE_FACES] = {s_clearLevels, s_clearLevels, s_clearLevels,
                                                     s_clearLevels, s_clearLevels, s_clearLevels};

static inline Coord2u CubeLevelDims (Coord2u dims, u32 level) {
    u32 x = level < 32 ? dims.x >> level : 0;
    u32 y = level < 32 ? dims.y >> level : 0;
    return Coord2u{x ? x : 1u, y ? y : 1u};
}

//============================================================================
// File entries
//============================================================================
// Logs the error and shows the placeholder from then on.
static void CubeFileReportError (CGrTextureCubeFile * entry, const wchar_t * message) {
    wchar_t * display = FileDisplayName(entry->m_name);
    LogPrintW(LOG_ERROR, message, display);
    MemFree(display);
    entry->m_data->SetPlaceholder();
}

// One loading step. False only when a disk file cannot be opened; the
// placeholder is then in place and the caller drops the entry.
static bool CubeFileLoad (CGrTextureCubeFile * entry, bool blocking, u32 * byteCounter) {
    unsigned     bytes = 0;
    const void * data  = nullptr;
    switch (Files().ReadStep(entry, blocking, byteCounter, &data, &bytes)) {
        case GR_TEXTURE_READ_WAIT:
            return true;
        case GR_TEXTURE_READ_MISSING:
            CubeFileReportError(entry, L"Cube texture '%s' file not found");
            return false;
        case GR_TEXTURE_READ_DONE:
            break;
    }

    void **  bits   = nullptr;
    unsigned format = GR_FORMATS;
    Coord2u  dims   = {0, 0};
    u32      levels = 0;
    bool     result = GrImageLoadCubeFromMemory(bytes, data, &bits, &format, &dims, &levels);
    ASSERT_TEXT(result == (bits != nullptr), "result == (bits != NULL)");
    FileReadRelease(entry->m_file, data);
    CubeFiles::CloseRead(entry);
    entry->m_pendingLink.Unlink();

    const wchar_t * error = nullptr;
    if (!bits)
        error = L"Cube texture '%s' format unrecognized";
    else
        error = CIGrTextureCubeData::CheckDimsError(dims);
    if (error) {
        if (bits)
            GrImageFree(bits);
        CubeFileReportError(entry, error);
        return true;
    }

    // A file may carry fewer levels than the texture wants; a format
    // without a mip filter cannot make the rest, so the file's levels stay.
    CIGrTextureCubeData * cube         = entry->m_data;
    bool                  keepProvided = false;
    if (!(cube->m_flags & (GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_NO_MIP_LEVELS))
        && levels < ImgCalcLevelCount(dims) && !ImgMipHasFilter(format)) {
        wchar_t * display = FileDisplayName(entry->m_name);
        LogPrintW(LOG_ERROR, L"Cube texture '%s' has %u of %u levels in a format without a mip filter; keeping them",
                  display, levels, ImgCalcLevelCount(dims));
        MemFree(display);
        keepProvided = true;
    }
    bool transferRejected = cube->SetBits(bits, format, dims, levels, levels, true, keepProvided);
    ASSERT(!transferRejected);
    return true;
}

//============================================================================
// CIGrTextureCubeData
//============================================================================
CIGrTextureCubeData::CIGrTextureCubeData (u32 flags) :
    m_bits(nullptr), m_dims{0, 0}, m_file(nullptr), m_flags(flags), m_format(GR_FORMATS), m_levels(0),
    m_ownerCount(0), m_readOnlyTexture(nullptr), m_ready(0), m_changeReported(0) {
    m_flags &= ~GR_TEXTURE_TRANSFER_OWNERSHIP;
    if (m_flags & (GR_TEXTURE_CURSOR | DDI_TEXTURE_RENDER_TARGET))
        m_flags |= GR_TEXTURE_NO_MIP_LEVELS;
    if (m_flags & GR_TEXTURE_NO_MIP_LEVELS)
        m_flags |= GR_TEXTURE_FULL_DETAIL;
    if (m_flags & GR_TEXTURE_ENABLE_MODIFICATION)
        m_flags |= GR_TEXTURE_BLIT_SOURCE;
    ++s_textureCubeCount;
}

CIGrTextureCubeData::~CIGrTextureCubeData () {
    MemFree(m_bits);
    m_bits = nullptr;
    if (m_file) {
        Files().Delete(m_file);
        m_file = nullptr;
    }
    ASSERT(s_textureCubeCount);
    --s_textureCubeCount;
}

void CIGrTextureCubeData::Attach (CIGrTexture * texture, bool readOnly) {
    if (!(m_flags & GR_TEXTURE_ENABLE_MODIFICATION))
        ASSERT(!m_ownerCount);
    AddRef();
    ++m_ownerCount;
    if (readOnly) {
        ASSERT(!m_readOnlyTexture);
        m_readOnlyTexture = texture;
    }
}

void CIGrTextureCubeData::Detach (CIGrTexture * texture) {
    if (m_readOnlyTexture == texture)
        m_readOnlyTexture = nullptr;
    ASSERT(m_ownerCount);
    --m_ownerCount;
    Release();
}

CIGrTextureData * CIGrTextureCubeData::Duplicate (u32) {
    // Cube data is never changed, so nobody needs a copy of it.
    ASSERT(0);
    return nullptr;
}

void CIGrTextureCubeData::GetLevels (Coord2u * dims, u32 * levels, u32 * flags) {
    // A back-end that needs the texture now cannot wait for the background reader.
    if (!m_ready && m_file && m_file->m_file)
        CubeFileLoad(m_file, true, nullptr);
    m_changeReported = 0;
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

u32 CIGrTextureCubeData::GetFormat () {
    return (m_bits || IsRenderTarget()) ? m_format : (u32)GR_FORMAT_DXT1;
}

const wchar_t * CIGrTextureCubeData::CheckDimsError (Coord2u dims) {
    if (dims.x < 4 || dims.y < 4)
        return L"Cube texture '%s' dimensions too small";
    if (!MathIsPow2(dims.x) || !MathIsPow2(dims.y))
        return L"Cube texture '%s' dimensions not a power of two";
    return nullptr;
}

bool CIGrTextureCubeData::SetBits (void ** bits, u32 format, Coord2u dims, u32 provided, u32 requested,
                                   bool transfer, bool keepProvided) {
    ASSERT(!m_bits);

    u32 chain = ImgCalcLevelCount(dims);
    u32 levels;
    if (requested && (m_flags & GR_TEXTURE_FORCE_MIP_LEVELS))
        levels = requested;
    else if (m_flags & GR_TEXTURE_NO_MIP_LEVELS)
        levels = 1;
    else if (keepProvided)
        levels = provided;
    else
        levels = chain;

    // The block is taken as it is only when it has room for every level
    // the texture will have: the library's layout of the whole chain (as
    // the file reader allocates) or of exactly those levels.
    bool canTake  = bits && transfer
                    && (ImgMemIsValidCubeFormat(bits, format, dims, chain)
                        || (levels < chain && ImgMemIsValidCubeFormat(bits, format, dims, levels)));
    bool rejected = transfer && !canTake;

    m_format = format;
    m_dims   = dims;
    m_levels = levels;

    if (canTake) {
        m_bits = bits;
    }
    else if (bits && !IsRenderTarget()) {
        m_bits     = ImgMemAllocCubeFormat(format, dims, levels);
        u32 copied = levels < provided ? levels : provided;
        for (u32 face = 0; face < GR_TEXTURE_CUBE_FACES; ++face)
            GrImageBlt((void * const *)m_bits[face], nullptr, format, (const void * const *)bits[face], nullptr,
                       format, dims, copied, 0);
        if (rejected)
            MemFree(bits);
    }

    if (m_bits && provided && provided < levels) {
        for (u32 face = 0; face < GR_TEXTURE_CUBE_FACES; ++face)
            ImgMipBuild((void * const *)m_bits[face], format, dims, nullptr, provided, levels);
    }

    m_ready = 1;
    MarkChanged();
    return rejected;
}

void CIGrTextureCubeData::SetPlaceholder () {
    // A render target keeps no pixels: SetBits then only sets the description.
    if (!m_bits)
        SetBits(s_clearFaces, GR_FORMAT_DXT1, Coord2u{4, 4}, 1, 0, false);
}

void CIGrTextureCubeData::MarkChanged () {
    if (m_changeReported)
        return;
    m_changeReported = 1;
    GrIdRelease(DDI_ID_TEXTURE, m_id);
}

//============================================================================
// Making cube textures
//============================================================================
CIGrTextureCubeData * IGrTextureCubeGetData (CIGrTexture * texture) {
    if (texture->m_data->GetType() != DDI_TEXTURE_CUBE)
        return nullptr;
    return static_cast<CIGrTextureCubeData *>(texture->m_data);
}

static HGrTexture CubeHandle (CIGrTexture * texture) {
    ASSERT(PropIsInteractive());
    return HandleCreate(texture, GR_TEXTURE_CUBE_TYPE_NAME, GR_TEXTURE_KEY, nullptr, nullptr);
}

HGrTexture GrTextureCubeCreate (void ** bits, u32 format, Coord2u dims, u32 levels, u32 flags) {
    ASSERT(bits);
    ASSERT(format < GR_FORMATS);
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    ASSERT(!CIGrTextureCubeData::CheckDimsError(dims));
    ASSERT(levels);
    ASSERT(!(flags & GR_TEXTURE_ENABLE_MODIFICATION));

    CIGrTextureCubeData * data = new CIGrTextureCubeData(flags);
    if (data->SetBits(bits, format, dims, levels, levels, (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0)) {
        DebugNoop(__FILE__, __LINE__,
                  "GrTextureCubeCreate(): Transfer of cube texture ownership rejected (%ux%u, %u levels)", dims.x,
                  dims.y, levels);
    }
    return CubeHandle(GrTextureRefCreate(data, true));
}

HGrTexture GrTextureCubeCreateFromFile (const wchar_t * fileName, u32 flags) {
    const wchar_t * filename = fileName;
    ASSERT(filename);
    ASSERT(!(flags & GR_TEXTURE_CURSOR));
    ASSERT(!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP));
    ASSERT(!(flags & GR_TEXTURE_ENABLE_MODIFICATION));

    u32                   mipmapped = (flags & GR_TEXTURE_NO_MIP_LEVELS) ? 0 : 1;
    CGrTextureCubeFile *  entry     = Files().Find(fileName, mipmapped);
    CIGrTextureCubeData * data;
    CGrTextureCubeFile *  added = nullptr;
    if (entry) {
        data = entry->m_data;
        data->m_flags |= flags;
    }
    else {
        data  = new CIGrTextureCubeData(flags);
        added = Files().Create(fileName, mipmapped, data, s_subFrame);
    }

    CIGrTexture * texture = data->m_readOnlyTexture;
    if (!texture)
        texture = GrTextureRefCreate(data, true);
    HGrTexture handle = CubeHandle(texture);

    if (added) {
        if (CubeFileLoad(added, false, nullptr)) {
            ASSERT(!data->m_file);
            data->m_file = added;
        }
        else {
            Files().Delete(added);
        }
    }
    return handle;
}

void GrTextureCubeLoadStep () {
    ++s_subFrame;
    u32               total = 0;
    CubePendingList & list  = PendingList();
    while (CGrTextureCubeFile * entry = list.Head()) {
        if (s_subFrame - entry->m_lastTry < GR_TEXTURE_CUBE_POLL_FRAMES)
            break;
        entry->m_lastTry = s_subFrame;
        list.LinkTail(entry);
        // Disk files were opened when their entry was made and archive files
        // wait: only a failed open fails, so no step here can.
        bool result = CubeFileLoad(entry, false, &total);
        ASSERT(result);
        if (total >= GR_TEXTURE_CUBE_LOAD_BUDGET)
            break;
    }
}

void GrTexCubeStartSubFrame () {
    GrTextureCubeLoadStep();
}

u32 GrTextureCubeGetLiveCount () {
    return s_textureCubeCount;
}

u32 GrTextureCubeGetSubFrame () {
    return s_subFrame;
}

//============================================================================
// Back-end entry point
//============================================================================
void DdiTextureCubeBlt (const DdiTextureCubeBltArgs * args) {
    CIGrTextureData * object = static_cast<CIGrTextureData *>(GrIdDeref(DDI_ID_TEXTURE, args->id));
    ASSERT_TEXT(object->GetType() == DDI_TEXTURE_CUBE, "data.GetType() == DDI_TEXTURE_CUBE");
    CIGrTextureCubeData * data    = static_cast<CIGrTextureCubeData *>(object);
    u32                   m_flags = data->m_flags;
    ASSERT(!(m_flags & DDI_TEXTURE_RENDER_TARGET));
    ASSERT(args->face < GR_TEXTURE_CUBE_FACES);

    void * const * source;
    u32            format;
    Coord2u        dims;
    if (data->m_bits) {
        u32 level    = args->level;
        u32 m_levels = data->m_levels;
        ASSERT(level < m_levels);
        void * const * face = (void * const *)data->m_bits[args->face];
        source              = face + level;
        format              = data->m_format;
        dims                = CubeLevelDims(data->m_dims, level);
        if (!*source) {
            source = s_clearLevels;
            format = GR_FORMAT_DXT1;
            dims   = Coord2u{dims.x < 4 ? dims.x : 4u, dims.y < 4 ? dims.y : 4u};
        }
    }
    else {
        source = s_clearLevels;
        format = GR_FORMAT_DXT1;
        dims   = CubeLevelDims(Coord2u{4, 4}, args->level);
    }

    void * destTable[1] = {args->destBits};
    u32    passes       = 1;
    ImgBlt(destTable, nullptr, args->destFormat, &args->destPitch, source, nullptr, format, nullptr, dims, 1, 0,
           &passes);
    if (passes > 1)
        GrPerfWarnSlowConversion(__FILE__, __LINE__, L"DdiTextureCubeBlt()", args->destFormat, format, 0);
}
