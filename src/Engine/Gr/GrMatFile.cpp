// GrMatFile: material files and material bytes: their loading, their sharing and the one-time binding of their materials.
#include "Engine/Gr/GrMatFile.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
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
// Chunks of loaded data
//============================================================================
const void * IGrMatFindChunk (CIGrMaterialData * data, u32 tag) {
    DataLoad(data);
    return IGrMatFindChunkInBytes(data->m_bytes, data->m_byteCount, tag);
}

bool IGrMatFileReadStages (CIGrMaterialData * data, unsigned texTransformCount, const i32 texTransform[],
                           GrMatFileStages * stages) {
    DataLoad(data);
    return IGrMatFileReadStagesFromBytes(data->m_bytes, data->m_byteCount, texTransformCount, texTransform, stages);
}

u32 IGrMaterialDataGetTextureMask (const CIGrMaterialData * data, u32 qualityLevel) {
    ASSERT(qualityLevel < 4);
    return data->m_textureMask[qualityLevel];
}

//============================================================================
// Fixed-function stages
//============================================================================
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
void IGrMaterialBind (CIGrMaterial * material) {
    if (material->m_bound)
        return;
    material->m_bound = 1;
    CIGrShader * shader = material->m_shader;
    ASSERT_TEXT(IGrShaderIsBinary(shader), "m_shader->IsBinary()");
    CIGrMaterialData * data = IGrShaderGetData(shader);

    DataLoad(data);
    GrMatFileHeader header;
    if (!IGrMatFileReadHeader(data->m_bytes, data->m_byteCount, &header)) {
        material->m_valid = 0;
        return;
    }
    u32 texArrayRange     = header.texArrayRange;
    u32 expectedTextures  = header.textureCount;
    u32 texTransformRange = header.texTransformRange;
    u32 typeMask          = header.typeMask;
    u32 addFlags          = header.shaderFlags;
    for (unsigned q = 0; q < 4; ++q)
        data->m_textureMask[q] = header.textureMask[q];
    IGrShaderBindData(shader, addFlags, texArrayRange);

    CIGrTextureSet * set = material->m_textureSet;
    u32 supplied = set->m_texture.Count();
    if (expectedTextures != supplied) {
        // Too few refuses the material: an Error; spare textures are only noted.
        LogPrintOnce(supplied < expectedTextures ? LOG_ERROR : LOG_DEBUG, __FILE__, __LINE__,
                     "Material expected %u textures but got %u.", expectedTextures, supplied);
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
            LogPrintOnce(transformCount < texTransformRange ? LOG_ERROR : LOG_DEBUG, __FILE__, __LINE__,
                         "Material %S expected %u texture transform indices but got %u.", display, texTransformRange,
                         transformCount);
            MemFree(display);
        } else if (transformCount < texTransformRange) {
            LogPrintOnce(LOG_ERROR, __FILE__, __LINE__,
                         "Embedded material expected %u texture transform indices but got %u.", texTransformRange,
                         transformCount);
        }
        if (transformCount < texTransformRange) {
            material->m_valid = 0;
            return;
        }
    }

    material->m_sortOrder = header.sortOrder;

    u32 wanted = DataFlags(material->m_flags) | addFlags;
    if (wanted != IGrShaderGetFlags(shader)) {
        CIGrShader * replacement = IGrShaderCreateData(wanted, IGrShaderGetRenderTargetMask(shader), data,
                                                       transformCount, transformList);
        IGrShaderBindData(replacement, addFlags, texArrayRange);
        material->m_shader = replacement;
        IGrShaderRelease(shader);
    }
}

