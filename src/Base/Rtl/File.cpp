// File: HFile and HArchive handles, the default and fall-back archives, archive file paths.
// HFile handles work over streams of the data archive and over disk files.
#include "Base/Rtl/File.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Prop.h"

#include <atomic>
#include <new>

//============================================================================
// The object behind an HFile or an HArchive
//============================================================================
namespace {

class CFile : public CRefObj {
public:
    ~CFile () override;

    ExeFileArchive *      m_archive    = nullptr;   // an archive stream, or an HArchive
    ExeFileDisk *         m_standalone = nullptr;   // a disk file
    FileId                m_fileId     = 0;         // 0 for a disk file and an HArchive
    u8                    m_stream     = 0;
    unsigned              m_flags      = 0;
    ExeFileStream *       m_opened     = nullptr;   // the stream, once opened or written
    std::atomic<unsigned> m_lockCount{0};           // pointers from FileRead and FileReadText not yet released
    bool                  m_isArchive  = false;     // an HArchive
};

// The default archive and the fall-backs pushed after it. Changed only at
// start-up and shutdown, outside any property context, and read without a
// lock.
struct Defaults {
    CFile *         current = nullptr;
    TArray<CFile *> pushed;
};

Defaults & GetDefaults () {
    alignas(Defaults) static u8 s_storage[sizeof(Defaults)];
    static Defaults *           s_defaults = new (s_storage) Defaults;
    return *s_defaults;
}

CFile::~CFile () {
    ASSERT(!m_lockCount);
    if (m_isArchive) {
        Defaults & defaults = GetDefaults();
        if (defaults.current == this) {
            ASSERT(PropIsDefault());
            defaults.current = nullptr;
        }
        for (unsigned i = defaults.pushed.Count(); i--;) {
            if (defaults.pushed[i] == this) {
                ASSERT(PropIsDefault());
                defaults.pushed.DeleteOrdered(i);
            }
        }
        ExeFileArchiveRelease(m_archive);
    }
    else if (m_archive)
        ExeFileClose(m_archive, m_fileId, m_stream, &m_opened);
    else if (m_standalone)
        ExeFileDiskRelease(m_standalone);
}

CFile * GetObject (HandleRec * handle) {
    CFile * obj = (CFile *)HandleGetObject(handle, FILE_ACCESS_KEY);
    ASSERT(obj);
    return obj;
}

CFile * GetFile (HFile file) {
    CFile * obj = GetObject(file);
    ASSERT(!obj->m_isArchive);
    return obj;
}

ExeFileArchive * GetArchive (HArchive archive) {
    CFile * obj = GetObject(archive);
    ASSERT(obj->m_isArchive);
    return obj->m_archive;
}

void SetError (unsigned * error, unsigned code) {
    if (error)
        *error = code;
}

HFile CreateFileHandle (CFile * obj) {
    return HandleCreate(obj, "HFile", FILE_ACCESS_KEY, nullptr, nullptr);
}

// Opens the stream in the archive; null with *code set on failure.
HFile OpenIn (ExeFileArchive * archive, FileId fileId, unsigned stream, unsigned flags, unsigned * code) {
    if ((flags & FILE_OPEN_WRITE) && !ExeFileArchiveIsWritable(archive)) {
        *code = FILE_ERROR_ACCESS;
        return nullptr;
    }
    ExeFileStream * opened = nullptr;
    if (!ExeFileOpen(archive, fileId, stream, flags, &opened)) {
        *code = FILE_ERROR_NOT_FOUND;
        return nullptr;
    }
    CFile * obj    = new CFile;
    obj->m_archive = archive;
    obj->m_fileId  = fileId;
    obj->m_stream  = (u8)stream;
    obj->m_flags   = flags;
    obj->m_opened  = opened;
    *code          = FILE_SUCCESS;
    return CreateFileHandle(obj);
}

ExeFileArchive * DefaultArchive () {
    CFile * current = GetDefaults().current;
    return current ? current->m_archive : nullptr;
}

} // namespace

//============================================================================
// Opening
//============================================================================
HFile FileOpen (const wchar_t * path, unsigned flags, unsigned * error) {
    ASSERT(path);
    unsigned stream;
    if (FileId fileId = ExtractArchiveFileId(path, &stream))
        return FileOpenArchive(nullptr, fileId, stream, flags, error);

    wchar_t fullPath[MAX_PATH];
    if (!PathFromString(fullPath, path, arrsize(fullPath))) {
        SetError(error, FILE_ERROR_PATH);
        return nullptr;
    }
    unsigned      code;
    ExeFileDisk * disk = ExeFileDiskOpen(fullPath, flags, &code);
    SetError(error, code);
    if (!disk)
        return nullptr;
    CFile * obj       = new CFile;
    obj->m_standalone = disk;
    obj->m_flags      = flags;
    return CreateFileHandle(obj);
}

HFile FileOpenId (FileId fileId, unsigned flags, unsigned * error) {
    return FileOpenArchive(nullptr, fileId, 0, flags, error);
}

HFile FileOpenArchive (HArchive archive, FileId fileId, unsigned stream, unsigned flags, unsigned * error) {
    ASSERT(fileId);
    ASSERT(stream < 256);
    unsigned code = FILE_ERROR_ARGUMENT;
    HFile    file = nullptr;
    if (archive)
        file = OpenIn(GetArchive(archive), fileId, stream, flags, &code);
    else {
        Defaults & defaults = GetDefaults();
        if (defaults.current)
            file = OpenIn(defaults.current->m_archive, fileId, stream, flags, &code);
        // The fall-backs serve readers only: what is written goes to the default.
        if (!file && !(flags & FILE_OPEN_WRITE)) {
            for (unsigned i = defaults.pushed.Count(); !file && i--;)
                file = OpenIn(defaults.pushed[i]->m_archive, fileId, stream, flags, &code);
        }
    }
    SetError(error, code);
    return file;
}

//============================================================================
// Reading and writing
//============================================================================
const void * FileRead (HFile file, unsigned * bytes) {
    CFile * obj = GetFile(file);
    ASSERT(bytes);
    ASSERT(obj->m_flags & FILE_OPEN_READ);
    const void * data = obj->m_archive ? ExeFileRead(obj->m_archive, obj->m_fileId, obj->m_stream, bytes, obj->m_opened)
                                       : ExeFileDiskRead(obj->m_standalone, bytes);
    ++obj->m_lockCount;
    return data;
}

const wchar_t * FileReadText (HFile file, unsigned * chars) {
    ASSERT(chars);
    unsigned     bytes;
    const void * data = FileRead(file, &bytes);
    // One pointer out either way: the text's replaces the content's.
    return ExeFileReadText(data, bytes, chars);
}

void FileReadRelease (HFile file, const void * data) {
    CFile * obj = GetFile(file);
    ASSERT(data);
    ASSERT(obj->m_lockCount);
    --obj->m_lockCount;
    ExeFileReadRelease(data);
}

bool FileGetSize (HFile file) {
    ASSERT_TEXT(file, "filePtr");
    CFile * obj = GetFile(file);
    ASSERT_TEXT(obj->m_flags & FILE_OPEN_READ, "m_flags & FILE_OPEN_READ");
    ASSERT_TEXT((obj->m_archive != nullptr) != (obj->m_standalone != nullptr),
                "(m_archive != NULL) != (m_standalone != NULL)");
    return obj->m_archive ? ExeFileIsReady(obj->m_archive, obj->m_fileId, obj->m_stream)
                          : ExeFileDiskIsReady(obj->m_standalone);
}

bool FileWrite (HFile file, const void * data, unsigned bytes) {
    CFile * obj = GetFile(file);
    ASSERT(data || !bytes);
    ASSERT(obj->m_flags & FILE_OPEN_WRITE);
    if (obj->m_archive)
        return ExeFileWrite(obj->m_archive, obj->m_fileId, obj->m_stream, data, bytes, 0, &obj->m_opened);
    ExeFileDiskWrite(obj->m_standalone, data, bytes, (obj->m_flags & FILE_OPEN_EXACT_LENGTH) != 0);
    return true;
}

u64 FileGetWriteTime (HFile file) {
    CFile * obj = GetFile(file);
    return obj->m_archive ? ExeFileArchiveGetWriteTime(obj->m_archive) : ExeFileDiskGetWriteTime(obj->m_standalone);
}

bool FileDelete (const wchar_t * path, unsigned * error) {
    ASSERT(path);
    if (FileId fileId = ExtractArchiveFileId(path)) {
        ExeFileArchive * archive = DefaultArchive();
        if (!archive) {
            SetError(error, FILE_ERROR_ARGUMENT);
            return false;
        }
        if (!ExeFileArchiveIsWritable(archive)) {
            SetError(error, FILE_ERROR_ACCESS);
            return false;
        }
        bool removed = ExeFileArchiveRemove(archive, fileId);
        SetError(error, removed ? FILE_SUCCESS : FILE_ERROR_NOT_FOUND);
        return removed;
    }
    wchar_t fullPath[MAX_PATH];
    if (!PathFromString(fullPath, path, arrsize(fullPath))) {
        SetError(error, FILE_ERROR_PATH);
        return false;
    }
    return ExeFileDiskDelete(fullPath, error);
}

//============================================================================
// Archives
//============================================================================
HArchive FileArchiveOpen (const wchar_t * path, unsigned flags, unsigned * error, FileProgressProc progress) {
    ASSERT(path);
    if (ExtractArchiveFileId(path)) {
        SetError(error, FILE_ERROR_ARGUMENT);
        return nullptr;
    }
    wchar_t fullPath[MAX_PATH];
    if (!PathFromString(fullPath, path, arrsize(fullPath))) {
        SetError(error, FILE_ERROR_PATH);
        return nullptr;
    }
    unsigned         code;
    ExeFileArchive * archive = ExeFileArchiveOpen(fullPath, flags, &code, progress);
    SetError(error, code);
    if (!archive)
        return nullptr;
    CFile * obj      = new CFile;
    obj->m_archive   = archive;
    obj->m_flags     = flags;
    obj->m_isArchive = true;
    return HandleCreate(obj, "HArchive", FILE_ACCESS_KEY, nullptr, nullptr);
}

void FileArchiveSetDefault (HArchive archive) {
    ASSERT(PropIsDefault());
    CFile * obj = archive ? GetObject(archive) : nullptr;
    ASSERT(!obj || obj->m_isArchive);
    GetDefaults().current = obj;
}

void FileArchivePushDefault (HArchive archive) {
    ASSERT(PropIsDefault());
    CFile * obj = GetObject(archive);
    ASSERT(obj->m_isArchive);
    GetDefaults().pushed.Add(obj);
}

bool FileArchiveFileExists (HArchive archive, FileId fileId, unsigned stream) {
    ASSERT(fileId);
    if (archive)
        return ExeFileArchiveFind(GetArchive(archive), fileId, stream) != 0;
    Defaults & defaults = GetDefaults();
    if (defaults.current && ExeFileArchiveFind(defaults.current->m_archive, fileId, stream))
        return true;
    for (unsigned i = defaults.pushed.Count(); i--;) {
        if (ExeFileArchiveFind(defaults.pushed[i]->m_archive, fileId, stream))
            return true;
    }
    return false;
}

bool FileArchivePathExists (HArchive archive, const wchar_t * path) {
    unsigned stream;
    FileId   fileId = ExtractArchiveFileId(path, &stream);
    return fileId && FileArchiveFileExists(archive, fileId, stream);
}

bool FileArchiveRemove (HArchive archive, FileId fileId) {
    ASSERT(fileId);
    ExeFileArchive * store = archive ? GetArchive(archive) : DefaultArchive();
    if (!store || !ExeFileArchiveIsWritable(store))
        return false;
    return ExeFileArchiveRemove(store, fileId);
}

bool FileArchiveGetLinkRange (HArchive archive, FileId fileId, FileId * lowestFileId, FileId * highestFileId) {
    FileId lowest = 0, highest = 0;
    bool   found  = false;
    if (archive)
        found = ExeFileArchiveGetLinkRange(GetArchive(archive), fileId, &lowest, &highest);
    else {
        Defaults & defaults = GetDefaults();
        if (defaults.current)
            found = ExeFileArchiveGetLinkRange(defaults.current->m_archive, fileId, &lowest, &highest);
        for (unsigned i = 0; !found && i < defaults.pushed.Count(); ++i)
            found = ExeFileArchiveGetLinkRange(defaults.pushed[i]->m_archive, fileId, &lowest, &highest);
    }
    if (lowestFileId)
        *lowestFileId = lowest;
    if (highestFileId)
        *highestFileId = highest;
    return found;
}

void FileArchiveSetFlushMode (HArchive archive, unsigned mode) {
    ExeFileArchive * store = archive ? GetArchive(archive) : DefaultArchive();
    if (store)
        ExeFileArchiveSetFlushMode(store, mode);
}

ExeFileArchive * FileArchiveGetStore (HArchive archive) {
    return GetArchive(archive);
}
