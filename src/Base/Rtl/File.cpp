// File: HFile handles over disk files and archive paths: opening, reading and replacing whole files.
#include "Base/Rtl/File.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsStr.h"

#include <new>

//============================================================================
// Content buffers: a count of the pointers handed out and of the file that
// holds the buffer, then the bytes and two zero bytes. Readers get pointers
// into the buffer itself, so a buffer lives on after a write replaced it
// until its last reader releases it.
//============================================================================
namespace {

struct FileBuffer {
    u32    refCount;
    u32    unused;
    size_t bytes;
    // content follows
};
static_assert(sizeof(FileBuffer) % 16 == 0, "content stays 16-byte aligned");

const size_t TERMINATOR_BYTES = 2;

u8 * BufferData (FileBuffer * buffer) {
    return (u8 *)(buffer + 1);
}

FileBuffer * BufferOf (const void * data) {
    return (FileBuffer *)data - 1;
}

FileBuffer * BufferCreate (size_t bytes) {
    ASSERT(bytes < MAX_ALLOC - sizeof(FileBuffer) - TERMINATOR_BYTES);
    FileBuffer * buffer = (FileBuffer *)MemAlloc(sizeof(FileBuffer) + bytes + TERMINATOR_BYTES, 0, __FILE__, __LINE__);
    buffer->refCount    = 1;
    buffer->unused      = 0;
    buffer->bytes       = bytes;
    BufferData(buffer)[bytes]     = 0;
    BufferData(buffer)[bytes + 1] = 0;
    return buffer;
}

void BufferRelease (FileBuffer * buffer) {
    if (!buffer)
        return;
    ASSERT(buffer->refCount);
    if (!--buffer->refCount)
        MemFree(buffer);
}

// The file lock: handles may be duplicated and used from several threads.
OsCritSect * FileLock () {
    alignas(OsCritSect) static u8 s_storage[sizeof(OsCritSect)];
    static OsCritSect * s_lock = [] {
        OsCritSect * lock = new (s_storage) OsCritSect;
        OsCritSectInit(lock);
        return lock;
    }();
    return s_lock;
}

//============================================================================
// The object behind an HFile. Disk files only for now: archive streams come
// with the archive.
//============================================================================
class CFile : public CRefObj {
public:
    CFile () : m_standalone(nullptr), m_fileId(0), m_stream(0), m_flags(0), m_lockCount(0), m_buffer(nullptr) {}
    ~CFile () override {
        ASSERT(!m_lockCount);
        BufferRelease(m_buffer);
        OsFileClose(m_standalone);
    }

    OsFile *     m_standalone;
    FileId       m_fileId;      // 0 for a disk file
    u8           m_stream;
    unsigned     m_flags;
    unsigned     m_lockCount;   // pointers from FileRead and FileReadText not yet released
    FileBuffer * m_buffer;      // the content, when opened for reading
};

CFile * GetFile (HFile file) {
    CFile * obj = (CFile *)HandleGetObject(file, FILE_ACCESS_KEY);
    ASSERT(obj);
    return obj;
}

void SetError (unsigned * error, unsigned code) {
    if (error)
        *error = code;
}

} // namespace

//============================================================================
// Archive file paths
//============================================================================
static const unsigned PATH_CHAR_BASE = 256;
static const unsigned PATH_CHAR_SPAN = 65280;  // characters from 256 to 0xFFFF

void MakeArchiveFilePath (FileId fileId, wchar_t (&path)[3]) {
    ASSERT(fileId);
    ASSERT(fileId <= FILE_ID_PATH_MAX);
    path[0] = (wchar_t)((fileId - 1) % PATH_CHAR_SPAN + PATH_CHAR_BASE);
    path[1] = (wchar_t)((fileId - 1) / PATH_CHAR_SPAN + PATH_CHAR_BASE);
    path[2] = 0;
}

void MakeArchiveFilePathVariant (FileId fileId, unsigned stream, wchar_t (&path)[4]) {
    ASSERT(stream < 256);
    wchar_t base[3];
    MakeArchiveFilePath(fileId, base);
    path[0] = base[0];
    path[1] = base[1];
    path[2] = stream ? (wchar_t)(PATH_CHAR_BASE + stream) : 0;
    path[3] = 0;
}

FileId ExtractArchiveFileId (const wchar_t * path) {
    ASSERT(path);
    if (path[0] < PATH_CHAR_BASE || path[1] < PATH_CHAR_BASE)
        return 0;
    if (path[2] && (path[2] < PATH_CHAR_BASE || path[3]))
        return 0;
    return (FileId)path[0] + PATH_CHAR_SPAN * (FileId)path[1] - 0xFF00FF;
}

//============================================================================
// Files
//============================================================================
HFile FileOpen (const wchar_t * path, unsigned flags, unsigned * error) {
    ASSERT(path);
    SetError(error, FILE_SUCCESS);

    if (ExtractArchiveFileId(path)) {
        // No archive is open yet.
        SetError(error, FILE_ERROR_ARGUMENT);
        return nullptr;
    }

    wchar_t fullPath[MAX_PATH];
    if (!PathFromString(fullPath, path, arrsize(fullPath))) {
        SetError(error, FILE_ERROR_PATH);
        return nullptr;
    }

    COsCritSectLock lock(FileLock());
    unsigned code, fallbackCode;
    OsFile * disk = OsFileOpen(fullPath, flags, &code, &fallbackCode);
    if (!disk) {
        SetError(error, code);
        return nullptr;
    }

    FileBuffer * buffer = nullptr;
    if (flags & FILE_OPEN_READ) {
        u64 length = OsFileGetLength(disk);
        // Whole files live in one buffer whose size is a 32-bit count.
        if (length >= 0xFFFFFFFFu - sizeof(FileBuffer) - TERMINATOR_BYTES) {
            OsFileClose(disk);
            SetError(error, FILE_ERROR_ACCESS);
            return nullptr;
        }
        buffer = BufferCreate((size_t)length);
        if (!OsFileReadContent(disk, BufferData(buffer), length)) {
            BufferRelease(buffer);
            OsFileClose(disk);
            SetError(error, FILE_ERROR_ACCESS);
            return nullptr;
        }
    }

    CFile * obj        = new CFile;
    obj->m_standalone  = disk;
    obj->m_flags       = flags;
    obj->m_buffer      = buffer;
    return HandleCreate(obj, "HFile", FILE_ACCESS_KEY, nullptr, nullptr);
}

const void * FileRead (HFile file, unsigned * bytes) {
    CFile * obj = GetFile(file);
    ASSERT(bytes);
    ASSERT(obj->m_flags & FILE_OPEN_READ);
    COsCritSectLock lock(FileLock());
    ASSERT(obj->m_buffer);
    ++obj->m_buffer->refCount;
    ++obj->m_lockCount;
    *bytes = (unsigned)obj->m_buffer->bytes;
    return BufferData(obj->m_buffer);
}

const wchar_t * FileReadText (HFile file, unsigned * chars) {
    ASSERT(chars);
    unsigned     bytes;
    const u8 *   data   = (const u8 *)FileRead(file, &bytes);
    FileBuffer * source = BufferOf(data);

    if (bytes >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        *chars = bytes / 2;
        return (const wchar_t *)data;
    }

    FileBuffer * text;
    if (bytes >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        text       = BufferCreate(bytes);
        u8 * dest  = BufferData(text);
        unsigned i = 0;
        for (; i + 1 < bytes; i += 2) {
            dest[i]     = data[i + 1];
            dest[i + 1] = data[i];
        }
        if (i < bytes)
            dest[i] = data[i];
        *chars = bytes / 2;
    }
    else {
        // Narrow text: the mark, then the conversion up to the terminator
        // that every buffer carries.
        text           = BufferCreate((size_t)bytes * 2 + 2);
        wchar_t * dest = (wchar_t *)BufferData(text);
        dest[0]        = 0xFEFF;
        *chars         = 1 + (unsigned)OsStrToWide(dest + 1, (const char *)data, (size_t)bytes + 1);
    }

    // The pointer handed out is the new buffer's; the content as read goes
    // back at once.
    COsCritSectLock lock(FileLock());
    BufferRelease(source);
    return (const wchar_t *)BufferData(text);
}

void FileReadRelease (HFile file, const void * data) {
    CFile * obj = GetFile(file);
    ASSERT(data);
    COsCritSectLock lock(FileLock());
    ASSERT(obj->m_lockCount);
    --obj->m_lockCount;
    BufferRelease(BufferOf(data));
}

bool FileIsReady (HFile file) {
    GetFile(file);
    // Disk files are read whole when they are opened.
    return true;
}

bool FileWrite (HFile file, const void * data, unsigned bytes) {
    CFile * obj = GetFile(file);
    ASSERT(data || !bytes);
    ASSERT(obj->m_flags & FILE_OPEN_WRITE);
    COsCritSectLock lock(FileLock());
    if (!OsFileReplace(obj->m_standalone, data, bytes))
        return false;
    if (obj->m_flags & FILE_OPEN_READ) {
        FileBuffer * buffer = BufferCreate(bytes);
        if (bytes)
            MemCopy(BufferData(buffer), data, bytes);
        BufferRelease(obj->m_buffer);
        obj->m_buffer = buffer;
    }
    return true;
}

u64 FileGetWriteTime (HFile file) {
    CFile * obj = GetFile(file);
    return OsFileGetWriteTime(obj->m_standalone);
}
