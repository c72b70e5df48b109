// MemFileSeam: disk files for the native build, held in memory and reached through the product's own File calls.
#include "MemFile.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Mem.h"

#include <map>
#include <stdlib.h>
#include <string.h>

// Paths match as the characters they are: the fuzzed code never builds them.
static std::map<std::u16string, std::string> s_files;

static std::u16string Key (const wchar_t * path) {
    std::u16string key;
    for (; *path; ++path)
        key += (char16_t)*path;
    return key;
}

void MemFileSet (const wchar_t * path, const std::string & bytes) {
    s_files[Key(path)] = bytes;
}

bool MemFileGet (const wchar_t * path, std::string * bytes) {
    auto found = s_files.find(Key(path));
    if (found == s_files.end())
        return false;
    *bytes = found->second;
    return true;
}

void MemFileClear () {
    s_files.clear();
}

namespace {

class CMemFile : public CRefObj {
public:
    ~CMemFile () override { ASSERT(!m_reads); }

    std::u16string m_path;
    unsigned       m_flags = 0;
    unsigned       m_reads = 0;     // pointers handed out and not yet released
};

CMemFile * GetFile (HFile file) {
    CMemFile * memFile = dynamic_cast<CMemFile *>(HandleGetObject(file, FILE_ACCESS_KEY));
    ASSERT(memFile);
    return memFile;
}

} // namespace

// A missing file read fails with "not found"; a write creates the file empty,
// as the Windows side's CreateFile does.
HFile FileOpen (const wchar_t * path, unsigned flags, unsigned * error) {
    ASSERT(path);
    std::u16string key = Key(path);
    if (!(flags & FILE_OPEN_WRITE) && !s_files.count(key)) {
        if (error)
            *error = FILE_ERROR_NOT_FOUND;
        return nullptr;
    }
    if (flags & FILE_OPEN_WRITE)
        s_files[key].clear();
    CMemFile * file = new CMemFile;
    file->m_path    = key;
    file->m_flags   = flags;
    if (error)
        *error = FILE_SUCCESS;
    return HandleCreate(file, "HFile", FILE_ACCESS_KEY, nullptr, nullptr);
}

// The content in a block of its exact size plus the two zero bytes the
// interface promises, so that a read past those is seen.
const void * FileRead (HFile file, unsigned * bytes) {
    CMemFile *          memFile = GetFile(file);
    const std::string & content = s_files[memFile->m_path];
    ASSERT(bytes);
    char * data = (char *)malloc(content.size() + 2);
    memcpy(data, content.data(), content.size());
    data[content.size()]     = 0;
    data[content.size() + 1] = 0;
    *bytes = (unsigned)content.size();
    ++memFile->m_reads;
    return data;
}

void FileReadRelease (HFile file, const void * data) {
    CMemFile * memFile = GetFile(file);
    ASSERT(memFile->m_reads);
    --memFile->m_reads;
    free((void *)data);
}

bool FileWrite (HFile file, const void * data, unsigned bytes) {
    CMemFile * memFile = GetFile(file);
    ASSERT(memFile->m_flags & FILE_OPEN_WRITE);
    s_files[memFile->m_path].assign((const char *)data, bytes);
    return true;
}

// A file held in memory has always arrived whole.
bool FileGetSize (HFile file) {
    GetFile(file);
    return true;
}
