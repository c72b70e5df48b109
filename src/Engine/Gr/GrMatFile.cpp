// GrMatFile: material files and material bytes: their loading, their chunks and the one-time binding of their materials.
#include "Engine/Gr/GrMatFile.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrTex.h"

#include <stddef.h>
#include <string.h>

//============================================================================
// Records
//============================================================================
class CIGrMaterialFile;

class CIGrMaterialData {
public:
    ~CIGrMaterialData ();

    THashLink           m_link;                  // byte data only: the intern table
    i32                 m_refCount       = 0;
    u8 *                m_bytes          = nullptr;
    u32                 m_byteCount      = 0;
    wchar_t *           m_name           = nullptr;  // file data only
    CIGrMaterialFile *  m_record         = nullptr;  // the file record while it lives
    CIGrMaterialFile *  m_file           = nullptr;  // the file record still to be read
    u32                 m_textureMask[4] = {};
};

class CIGrMaterialFile {
public:
    THashLink           m_hashLink;
    TLink               m_pendingLink;
    wchar_t *           m_name   = nullptr;
    HFile               m_handle = nullptr;
    CIGrMaterialData *  m_data   = nullptr;

    bool IsPending () const { return m_pendingLink.IsLinked(); }
};

typedef HASH_DECL(CIGrMaterialFile, m_hashLink) MatFileTable;
typedef LIST_DECL(CIGrMaterialFile, m_pendingLink) MatFileList;
typedef HASH_DECL(CIGrMaterialData, m_link) MatDataTable;

static MatFileTable & FileTable () {
    static MatFileTable s_fileTable;
    if (!s_fileTable.SlotCount())
        s_fileTable.HashSetSlotCount(8);
    return s_fileTable;
}

static MatFileList & PendingList () {
    static MatFileList s_pendingList;
    return s_pendingList;
}

static MatDataTable & DataTable () {
    static MatDataTable s_dataTable;
    if (!s_dataTable.SlotCount())
        s_dataTable.HashSetSlotCount(8);
    return s_dataTable;
}

static u32 DataHash (const void * bytes, u32 byteCount) {
    return byteCount ? HashData(bytes, byteCount) : 0x325D1EAEu;
}

static void FileRecordDestroy (CIGrMaterialFile * file) {
    if (file->m_handle)
        HandleClose(file->m_handle);
    if (file->m_hashLink.IsLinked())
        FileTable().HashRemove(file);
    file->m_pendingLink.Unlink();
    if (file->m_data) {
        if (file->m_data->m_file == file)
            file->m_data->m_file = nullptr;
        file->m_data->m_record = nullptr;
    }
    MemFree(file->m_name);
    delete file;
}

CIGrMaterialData::~CIGrMaterialData () {
    if (m_link.IsLinked())
        DataTable().HashRemove(this);
    if (m_record)
        FileRecordDestroy(m_record);
    MemFree(m_bytes);
    MemFree(m_name);
}

void IGrMaterialDataAddRef (CIGrMaterialData * data) {
    ++data->m_refCount;
}

void IGrMaterialDataRelease (CIGrMaterialData * data) {
    i32 prevCount = data->m_refCount--;
    ASSERT(prevCount);
    if (prevCount == 1)
        delete data;
}

// The name as messages show it, in new memory the caller frees: an archive
// file's name is no text, so its id stands for it.
static wchar_t * FileDisplayName (const wchar_t * path) {
    if (FileId fileId = ExtractArchiveFileId(path)) {
        wchar_t * text = (wchar_t *)MEM_ALLOC(11 * sizeof(wchar_t));
        StrPrintf(text, 11, L"%#08x", fileId);
        return text;
    }
    return StrDup(path);
}

//============================================================================
// Loading
//============================================================================
static const char * HeaderError (const void * bytes, u32 byteCount) {
    if (!bytes || byteCount < 8)
        return "No or insufficient data";
    const u8 * p = (const u8 *)bytes;
    u32 magic, version;
    memcpy(&magic, p, 4);
    memcpy(&version, p + 4, 4);
    if (magic != GR_MATFILE_MAGIC)
        return "Incorrect signature";
    if (version != GR_MATFILE_VERSION)
        return "Incorrect version";
    return nullptr;
}

// One load step: 1 when the record is finished or can wait, 0 when the file
// does not exist.
static int FileLoad (CIGrMaterialFile * file, bool blocking) {
    if (!file->IsPending())
        return 1;

    if (!file->m_handle) {
        file->m_handle = FileOpen(file->m_name, FILE_OPEN_READ, nullptr);
        if (!file->m_handle) {
            // An archive may receive the file later: keep asking, silently.
            if (ExtractArchiveFileId(file->m_name))
                return 1;
            file->m_pendingLink.Unlink();
            if (file->m_data && file->m_data->m_file == file)
                file->m_data->m_file = nullptr;
            wchar_t * display = FileDisplayName(file->m_name);
            LogPrintW(LOG_ERROR, L"Material '%s' file not found", display);
            MemFree(display);
            return 0;
        }
        PendingList().LinkTail(file);
    }

    if (!blocking && !FileGetSize(file->m_handle))
        return 1;

    unsigned     bytes = 0;
    const void * read  = FileRead(file->m_handle, &bytes);
    if (const char * reason = HeaderError(read, bytes)) {
        wchar_t * display = FileDisplayName(file->m_name);
        LogPrint(LOG_ERROR, "Failed to load material from '%S': %s", display, reason);
        MemFree(display);
    } else if (CIGrMaterialData * data = file->m_data) {
        ASSERT(!data->m_bytes);
        data->m_bytes     = (u8 *)MemAllocCopy(read, bytes, 0, __FILE__, __LINE__);
        data->m_byteCount = bytes;
    }
    FileReadRelease(file->m_handle, read);
    HandleClose(file->m_handle);
    file->m_handle = nullptr;
    file->m_pendingLink.Unlink();
    if (file->m_data && file->m_data->m_file == file)
        file->m_data->m_file = nullptr;
    return 1;
}

// Whoever needs the bytes waits for them.
static void DataLoad (CIGrMaterialData * data) {
    if (data->m_file)
        FileLoad(data->m_file, true);
}

void GrMaterialPollFiles () {
    // A step moves a record to the tail, so the walk works on the list as it was.
    TArray<CIGrMaterialFile *> pending;
    for (CIGrMaterialFile * file = PendingList().Head(); file; file = PendingList().Next(file))
        pending.Add(file);
    for (unsigned i = 0; i < pending.Count(); ++i)
        FileLoad(pending[i], false);
}

//============================================================================
// Chunks
//============================================================================
static u32 ReadU32 (const u8 * p) {
    u32 value;
    memcpy(&value, p, 4);
    return value;
}

static unsigned PopCount (u32 value) {
    return (unsigned)__builtin_popcount(value);
}

static i32 ReadI32 (const u8 * p) {
    i32 value;
    memcpy(&value, p, 4);
    return value;
}

const void * IGrMatFindChunkInBytes (const void * bytes, u32 byteCount, u32 tag) {
    if (!bytes)
        return nullptr;
    const u8 * p = (const u8 *)bytes;
    // 64-bit positions: a size near 4 GB must not wrap back into the file.
    for (u64 pos = 8; pos + 8 <= byteCount;) {
        u64 size = ReadU32(p + pos + 4);
        if (pos + 8 + size > byteCount)
            break;
        if (ReadU32(p + pos) == tag)
            return p + pos;
        pos += 8 + size;
    }
    return nullptr;
}

const void * IGrMatFindChunk (CIGrMaterialData * data, u32 tag) {
    DataLoad(data);
    return IGrMatFindChunkInBytes(data->m_bytes, data->m_byteCount, tag);
}

u32 IGrMatChunkSize (const void * chunk) {
    return ReadU32((const u8 *)chunk + 4);
}

const u8 * IGrMatChunkData (const void * chunk) {
    return (const u8 *)chunk + 8;
}

u32 IGrMaterialDataGetTextureMask (const CIGrMaterialData * data, u32 qualityLevel) {
    ASSERT(qualityLevel < 4);
    return data->m_textureMask[qualityLevel];
}

//============================================================================
// Fixed-function stages
//============================================================================
i32 IGrMatFileMapOp (u32 fileOp) {
    static const i32 s_ops[16] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 6};
    return fileOp < 16 ? s_ops[fileOp] : GR_TEXOP_LOAD;
}

u32 IGrMatFileMapStageFlags (u32 fileFlags) {
    static const u32 s_map[][2] = {
        {0x1, 0x1},           {0x2, 0x2},           {0x200000, 0x4},    {0x4, 0x8},        {0x8, 0x10},
        {0x10, 0x20},         {0x20, 0x40},         {0x40, 0x80},       {0x80, 0x100},     {0x100, 0x200},
        {0x200, 0x400},       {0x400, 0x800},       {0x800, 0x1000},    {0x1000, 0x2000},  {0x2000, 0x4000},
        {0x4000, 0x8000},     {0x10000, 0x20000},   {0x20000, 0x40000}, {0x100000, 0x200000},
    };
    u32 f = 0;
    for (const u32 * pair : s_map) {
        if (fileFlags & pair[0])
            f |= pair[1];
    }
    // Contradicting argument choices cancel out rather than pick one.
    if (PopCount(f & GR_TEXFLAG_OP_ARG_MASK) > 1)
        f &= ~(u32)GR_TEXFLAG_OP_ARG_MASK;
    if ((f & GR_TEXFLAG_ARG_COLOR_MASK) == GR_TEXFLAG_ARG_COLOR_MASK)
        f &= ~(u32)GR_TEXFLAG_ARG_COLOR_MASK;
    if ((f & GR_TEXFLAG_ARG_ALPHA_MASK) == GR_TEXFLAG_ARG_ALPHA_MASK)
        f &= ~(u32)GR_TEXFLAG_ARG_ALPHA_MASK;
    if (f & GR_TEXFLAG_OP_ARG_MASK) {
        if (!(f & (GR_TEXFLAG_ARG_COLOR_MASK | GR_TEXFLAG_ARG_ALPHA_MASK)))
            f &= ~(u32)GR_TEXFLAG_OP_ARG_MASK;
    } else {
        f &= ~0x7Fu;
    }
    return f;
}

// The array of `count` words that the offset field at `field` leads to, or
// null when any of it lies outside the chunk data.
static const u8 * ChunkArray (const u8 * data, u32 dataBytes, u64 field, u64 count) {
    if (field + 4 > dataBytes)
        return nullptr;
    i64 pos = (i64)field + ReadI32(data + field);
    if (pos < 0 || (u64)pos + count * 4 > dataBytes)
        return nullptr;
    return data + pos;
}

bool IGrMatFileReadStages (CIGrMaterialData * data, unsigned texTransformCount, const i32 texTransform[],
                           GrMatFileStages * stages) {
    const void * chunk = IGrMatFindChunk(data, GR_MATFILE_CHUNK_GRSN);
    if (!chunk)
        return false;
    const u8 * d     = IGrMatChunkData(chunk);
    u32        bytes = IGrMatChunkSize(chunk);
    u32        count = bytes >= 24 ? ReadU32(d) : 0;
    const u8 * arrays[5] = {};
    bool       valid = count != 0;
    for (unsigned i = 0; valid && i < 5; ++i) {
        arrays[i] = ChunkArray(d, bytes, 4 + 4 * i, count);
        valid     = arrays[i] != nullptr;
    }
    if (!valid) {
        LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Material stage data invalid; the material draws its default pass.");
        return false;
    }

    // Texture indices are checked against what the material expects; binding
    // refuses the material when fewer textures come.
    u32 textureCount = 0;
    if (const void * header = IGrMatFindChunk(data, GR_MATFILE_CHUNK_GRMT)) {
        if (IGrMatChunkSize(header) >= 2)
            textureCount = IGrMatChunkData(header)[1];
    }

    stages->texOp.resize(count);
    stages->texFlags.resize(count);
    stages->texArray.resize(count);
    stages->texLayer.resize(count);
    stages->texTransform.resize(count);
    for (u32 layer = 0; layer < count; ++layer) {
        stages->texOp[layer]    = IGrMatFileMapOp(ReadU32(arrays[0] + 4 * layer));
        stages->texFlags[layer] = IGrMatFileMapStageFlags(ReadU32(arrays[3] + 4 * layer) & 0xFFFFFF);

        i32 array = ReadI32(arrays[1] + 4 * layer);
        if (array < -3)
            array = -2;
        stages->texArray[layer] = array;

        i32 transform = ReadI32(arrays[2] + 4 * layer);
        if (transform != -1 && (transform < 0 || (u32)transform >= texTransformCount)) {
            LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Material stage transform index %d invalid.", transform);
            transform = -1;
        }
        stages->texTransform[layer] = transform == -1 ? -1 : texTransform[transform];

        i32 texture = ReadI32(arrays[4] + 4 * layer);
        if (texture < -1 || (texture >= 0 && (u32)texture >= textureCount)) {
            LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Material stage texture index %d invalid.", texture);
            texture = -1;
        }
        stages->texLayer[layer] = texture;
    }
    return true;
}

//============================================================================
// Creation
//============================================================================
// The data shader's flags for material flags.
static u32 DataFlags (u32 materialFlags) {
    const u32 invalidFlags = 0x718418;
    ASSERT(!(materialFlags & invalidFlags));
    u32 flags = 0;
    if (materialFlags & 0x80)
        flags |= 0x10;
    if (materialFlags & 0x1)
        flags |= 0x2;
    if (materialFlags & 0x20)
        flags |= 0x80;
    if (materialFlags & 0x40)
        flags |= 0x100;
    if (materialFlags & 0x4000)
        flags |= 0x1000;
    return flags;
}

static HGrMaterial MaterialCreate (CIGrTextureSet * set, u32 renderTargetMask, CIGrMaterialData * data,
                                   unsigned texTransformCount, const i32 texTransform[], u32 flags,
                                   u32 shaderFlags, CIGrMaterial ** material) {
    CIGrShader * shader = IGrShaderCreateData(shaderFlags, renderTargetMask, data, texTransformCount,
                                              texTransform);
    *material = IGrMaterialIntern(set, shader, flags, 2);
    IGrMaterialAddRef(*material);
    return IGrMaterialMakeHandle(*material);
}

HGrMaterial GrMaterialCreateFromData (
    u32                 bytes,
    const void *        data,
    unsigned            textureCount,
    const HGrTexture    texture[],
    unsigned            texTransformCount,
    const i32           texTransform[],
    u32                 flags
) {
    ASSERT(!bytes || data);
    ASSERT(!textureCount || texture);
    ASSERT(!texTransformCount || texTransform);
    // Checked before anything is built, so that a failed check leaves nothing behind.
    u32              shaderFlags      = DataFlags(flags);
    u32              renderTargetMask = 0;
    CIGrTextureSet * set              = IGrTextureSetCreate(textureCount, texture, &renderTargetMask);

    u32                hash   = DataHash(data, bytes);
    CIGrMaterialData * record = (CIGrMaterialData *)DataTable().FindIf(hash, [bytes, data](void * node) {
        const CIGrMaterialData * other = (const CIGrMaterialData *)node;
        return other->m_byteCount == bytes && (!bytes || !memcmp(other->m_bytes, data, bytes));
    });
    if (!record) {
        record              = new CIGrMaterialData;
        record->m_bytes     = bytes ? (u8 *)MemAllocCopy(data, bytes, 0, __FILE__, __LINE__) : nullptr;
        record->m_byteCount = bytes;
        DataTable().HashAdd(record, hash);
    }
    IGrMaterialDataAddRef(record);

    CIGrMaterial * material;
    HGrMaterial    handle = MaterialCreate(set, renderTargetMask, record, texTransformCount, texTransform, flags,
                                           shaderFlags, &material);
    IGrMaterialDataRelease(record);
    IGrMaterialBind(material);
    IGrMaterialRelease(material);
    return handle;
}

HGrMaterial GrMaterialLoad (
    const wchar_t *     filename,
    unsigned            textureCount,
    const HGrTexture    texture[],
    unsigned            texTransformCount,
    const i32           texTransform[],
    u32                 flags
) {
    ASSERT(filename);
    ASSERT(!textureCount || texture);
    ASSERT(!texTransformCount || texTransform);
    u32              shaderFlags      = DataFlags(flags);
    u32              renderTargetMask = 0;
    CIGrTextureSet * set              = IGrTextureSetCreate(textureCount, texture, &renderTargetMask);

    u32                hash = StrHash(filename);
    CIGrMaterialFile * file = (CIGrMaterialFile *)FileTable().FindIf(hash, [filename](void * node) {
        return !StrCmp(((const CIGrMaterialFile *)node)->m_name, filename);
    });
    bool               isNew = !file;
    CIGrMaterialData * data;
    if (file) {
        data = file->m_data;
    } else {
        data          = new CIGrMaterialData;
        data->m_name  = StrDup(filename);
        file          = new CIGrMaterialFile;
        file->m_name  = StrDup(filename);
        file->m_data  = data;
        data->m_record = file;
        FileTable().HashAdd(file, hash);
        PendingList().LinkTail(file);
    }
    IGrMaterialDataAddRef(data);

    CIGrMaterial * material;
    HGrMaterial    handle = MaterialCreate(set, renderTargetMask, data, texTransformCount, texTransform, flags,
                                           shaderFlags, &material);
    IGrMaterialRelease(material);

    if (isNew) {
        if (FileLoad(file, false)) {
            if (file->IsPending()) {
                ASSERT_TEXT(!data->m_file, "!m_file");
                data->m_file = file;
            }
        } else {
            FileRecordDestroy(file);
        }
    }
    IGrMaterialDataRelease(data);
    return handle;
}

//============================================================================
// Binding
//============================================================================
static const u32 kSortOrders[12] = {1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9};

static u32 HeaderFlags (u32 fileFlags) {
    u32 flags = 0;
    if (fileFlags & 0x1)
        flags |= 0x4000;
    if (fileFlags & (0x2 | 0x4))
        flags |= 0x80000;
    if (fileFlags & 0x8)
        flags |= 0x300000;
    if (fileFlags & 0x10)
        flags |= 0x40000000;
    if (fileFlags & 0x20)
        flags |= 0x20000;
    if (fileFlags & 0x40)
        flags |= 0x100000;
    if (fileFlags & 0x80)
        flags |= GR_SHADER_TRANSLUCENT;
    if (fileFlags & 0x100)
        flags |= GR_SHADER_SORTED_BLEND;
    return flags;
}

void IGrMaterialBind (CIGrMaterial * material) {
    if (material->m_bound)
        return;
    material->m_bound = 1;
    CIGrShader * shader = material->m_shader;
    ASSERT_TEXT(IGrShaderIsBinary(shader), "m_shader->IsBinary()");
    CIGrMaterialData * data = IGrShaderGetData(shader);

    const void * chunk = IGrMatFindChunk(data, GR_MATFILE_CHUNK_GRMT);
    // The header is 24 bytes; anything shorter would have its masks read past the chunk.
    if (!chunk || IGrMatChunkSize(chunk) < 24) {
        material->m_valid = 0;
        return;
    }
    const u8 * h = IGrMatChunkData(chunk);
    u32 texArrayRange     = h[0];
    u32 expectedTextures  = h[1];
    u32 texTransformRange = h[2];
    u32 sortCode          = h[3];
    u32 fileFlags         = h[4] | ((u32)h[5] << 8);
    u32 typeMask          = h[6] | ((u32)h[7] << 8);
    if (texArrayRange >= 9) {
        LogPrintOnce(LOG_DEBUG, __FILE__, __LINE__, "Material texArrayRange %u invalid.", texArrayRange);
        material->m_valid = 0;
        return;
    }
    if (texTransformRange >= 9) {
        LogPrintOnce(LOG_DEBUG, __FILE__, __LINE__, "Material texTransformRange %u invalid.", texTransformRange);
        material->m_valid = 0;
        return;
    }

    for (unsigned q = 0; q < 4; ++q)
        data->m_textureMask[q] = ReadU32(h + 8 + 4 * q);
    u32 addFlags = HeaderFlags(fileFlags);
    IGrShaderBindData(shader, addFlags, texArrayRange);

    CIGrTextureSet * set = material->m_textureSet;
    u32 supplied = set->m_texture.Count();
    if (expectedTextures != supplied) {
        LogPrintOnce(LOG_DEBUG, __FILE__, __LINE__, "Material expected %u textures but got %u.", expectedTextures,
                     supplied);
        if (supplied < expectedTextures) {
            material->m_valid = 0;
            return;
        }
    }

    if (typeMask != set->m_cubeMask) {
        if (data->m_name) {
            wchar_t * display = FileDisplayName(data->m_name);
            LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Material '%S' texture types 0x%x don't match collage 0x%x!",
                         display, typeMask, set->m_cubeMask);
            MemFree(display);
        } else {
            LogPrintOnce(LOG_ERROR, __FILE__, __LINE__,
                         "Embedded material texture types 0x%x don't match collage 0x%x!", typeMask, set->m_cubeMask);
        }
    }

    const i32 * transformList;
    unsigned    transformCount = IGrShaderGetTransformList(shader, &transformList);
    if (transformCount != texTransformRange) {
        if (data->m_name) {
            wchar_t * display = FileDisplayName(data->m_name);
            LogPrintOnce(LOG_DEBUG, __FILE__, __LINE__, "Material %S expected %u texture transform indices but got %u.",
                         display, texTransformRange, transformCount);
            MemFree(display);
        }
        if (transformCount < texTransformRange) {
            material->m_valid = 0;
            return;
        }
    }

    material->m_sortOrder = sortCode < 12 ? kSortOrders[sortCode] : 2;

    u32 wanted = DataFlags(material->m_flags) | addFlags;
    if (wanted != IGrShaderGetFlags(shader)) {
        CIGrShader * replacement = IGrShaderCreateData(wanted, IGrShaderGetRenderTargetMask(shader), data,
                                                       transformCount, transformList);
        IGrShaderBindData(replacement, addFlags, texArrayRange);
        material->m_shader = replacement;
        IGrShaderRelease(shader);
    }
}

//============================================================================
// Precompiled shader chunks
//============================================================================
namespace {

// Reads inside one chunk's data, every position checked in 64 bits.
struct Dx9sReader {
    const u8 * data;
    u64        bytes;

    bool Fits (i64 pos, u64 size) const { return pos >= 0 && (u64)pos + size <= bytes; }
    u32  Word (i64 pos) const { return ReadU32(data + pos); }
    // Where the offset field at `field` leads; -1 when the field itself is outside.
    i64  Follow (i64 field) const {
        if (!Fits(field, 4))
            return -1;
        return field + ReadI32(data + field);
    }
    // A table of `count` words that the field leads to, wholly inside.
    bool Table (i64 field, u64 count, i64 * pos) const {
        *pos = Follow(field);
        return Fits(*pos, count * 4);
    }
    bool Name (i64 pos) const {
        return Fits(pos, 1) && memchr(data + pos, 0, (size_t)(bytes - (u64)pos)) != nullptr;
    }
    // A state block: the masks, then one word per set bit, within `words`.
    bool StateBlock (i64 pos, u64 words, unsigned maskCount) const {
        if (!Fits(pos, words * 4) || words < maskCount)
            return false;
        u64 needed = maskCount;
        for (unsigned i = 0; i < maskCount; ++i)
            needed += PopCount(Word(pos + 4 * i));
        return needed <= words;
    }
};

bool Dx9sCheck (const Dx9sReader & r) {
    if (r.bytes < 24)
        return false;
    u32 samplerCount   = r.Word(0);
    u32 shaderCount    = r.Word(8);
    u32 techniqueCount = r.Word(16);

    i64 table;
    if (samplerCount) {
        if (!r.Table(4, samplerCount, &table))
            return false;
        for (u32 i = 0; i < samplerCount; ++i) {
            i64 rec = r.Follow(table + 4 * i);
            if (!r.Fits(rec, 12))
                return false;
            u32 words = r.Word(rec + 4);
            i64 block;
            if (words && (!r.Table(rec + 8, words, &block) || !r.StateBlock(block, words, 1)))
                return false;
        }
    }
    if (shaderCount) {
        if (!r.Table(12, shaderCount, &table))
            return false;
        for (u32 i = 0; i < shaderCount; ++i) {
            i64 rec = r.Follow(table + 4 * i);
            if (!r.Fits(rec, 28) || !r.Fits(rec, 8 + (u64)r.Word(rec + 4)))
                return false;
            u32 tokens = r.Word(rec + 8);
            i64 stream;
            if (!tokens || !r.Table(rec + 12, tokens, &stream))
                return false;
            u32 constants = r.Word(rec + 16);
            if (!constants)
                continue;
            i64 descriptors, names;
            if (!r.Table(rec + 20, constants, &descriptors) || !r.Table(rec + 24, constants, &names))
                return false;
            for (u32 c = 0; c < constants; ++c) {
                if (r.Word(descriptors + 4 * c) < 0x10000 || !r.Name(r.Follow(names + 4 * c)))
                    return false;
            }
        }
    }
    if (techniqueCount) {
        if (!r.Table(20, techniqueCount, &table))
            return false;
        for (u32 t = 0; t < techniqueCount; ++t) {
            i64 tech = r.Follow(table + 4 * t);
            if (!r.Fits(tech, 28) || r.Word(tech) != GR_MATFILE_TECHNIQUE || !r.Name(r.Follow(tech + 8)))
                return false;
            u32 passCount = r.Word(tech + 16);
            i64 passTable;
            if (passCount && !r.Table(tech + 20, passCount, &passTable))
                return false;
            for (u32 p = 0; p < passCount; ++p) {
                i64 pass = r.Follow(passTable + 4 * p);
                if (!r.Fits(pass, 52) || r.Word(pass) != GR_MATFILE_PASS)
                    return false;
                u32 stateWords = r.Word(pass + 8);
                i64 states;
                if (stateWords && (!r.Table(pass + 12, stateWords, &states) || !r.StateBlock(states, stateWords, 2)))
                    return false;
                u32 samplers = r.Word(pass + 16);
                i64 indices;
                if (samplers) {
                    if (!r.Table(pass + 20, samplers, &indices))
                        return false;
                    for (u32 s = 0; s < samplers; ++s) {
                        if (r.Word(indices + 4 * s) >= samplerCount)
                            return false;
                    }
                }
                if (r.Word(pass + 24) >= shaderCount)
                    return false;
                u32 coords = r.Word(pass + 32);
                if (coords > 7)
                    return false;
                i64 entries, mapping;
                if (coords && (!r.Table(pass + 36, coords, &entries) || !r.Table(pass + 40, coords, &mapping)))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

bool IGrMatDx9sValidate (const void * chunk, u32 shaderId) {
    Dx9sReader reader = {IGrMatChunkData(chunk), IGrMatChunkSize(chunk)};
    if (Dx9sCheck(reader))
        return true;
    LogPrint(LOG_ERROR, "Invalid shader data for %u.", shaderId);
    return false;
}

int IGrMatDx9sChooseTechnique (const void * chunk, u32 shaderId, u32 qualityLevel, u32 capLevel0, u32 capLevel1) {
    if (!qualityLevel)
        return -1;
    Dx9sReader r = {IGrMatChunkData(chunk), IGrMatChunkSize(chunk)};
    u32 techniqueCount = r.Word(16);
    i64 table = r.Follow(20);
    int lastUsable = -1;
    for (u32 t = 0; t < techniqueCount; ++t) {
        i64 tech = r.Follow(table + 4 * t);
        u32 minimums = r.Word(tech + 24);
        if (capLevel0 < (minimums & 0xFFFF) || capLevel1 < (minimums >> 16))
            continue;
        lastUsable = (int)t;
        char quality = (char)r.data[r.Follow(tech + 8)];
        if (quality == 'h') {
            if (qualityLevel >= 3)
                return (int)t;
        } else if (quality == 'm') {
            if (qualityLevel >= 2)
                return (int)t;
        } else if (quality == 'l') {
            return (int)t;
        } else {
            LogPrint(LOG_ERROR, "Invalid shader technique name for %u.", shaderId);
            return (int)t;
        }
    }
    return lastUsable;
}
