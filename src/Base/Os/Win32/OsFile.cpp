// OsFile: disk files held open by the file layer: opening with its access rules, reading and replacing the whole content.
#include "Base/Os/Win32/OsFile.h"
#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Mem.h"

#include <new>

struct OsFile {
    HANDLE handle;
    u64    length;
    u64    writeTime;
};

// Single system calls move at most this much, well inside a DWORD.
static const DWORD IO_STEP = 0x10000000;

unsigned OsFileErrorFromSystem (u32 error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return FILE_ERROR_NOT_FOUND;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_INVALID_DRIVE:
        case ERROR_DIRECTORY:
            return FILE_ERROR_PATH;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return FILE_ERROR_SHARING;
        default:
            // Access denied, an existing file, a write-protected disk and
            // whatever else keeps us out.
            return FILE_ERROR_ACCESS;
    }
}

static HANDLE OpenHandle (const wchar_t * path, DWORD access, DWORD share, DWORD disposition, unsigned * error) {
    HANDLE handle = OsCreateFile(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        *error = OsFileErrorFromSystem(GetLastError());
    return handle;
}

OsFile * OsFileOpen (const wchar_t * path, unsigned flags, unsigned * error, unsigned * fallbackError) {
    ASSERT(path);
    ASSERT(error);
    ASSERT(fallbackError);
    *error         = FILE_SUCCESS;
    *fallbackError = FILE_SUCCESS;

    HANDLE handle;
    if (flags & FILE_OPEN_WRITE) {
        handle = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, error);
    }
    else if (flags & FILE_OPEN_SHARE_READ) {
        handle = OpenHandle(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, error);
    }
    else {
        handle = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, fallbackError);
        if (handle == INVALID_HANDLE_VALUE)
            handle = OpenHandle(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, error);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        *fallbackError = FILE_SUCCESS;
        return nullptr;
    }

    LARGE_INTEGER size;
    FILETIME      written;
    if (!GetFileSizeEx(handle, &size) || size.QuadPart < 0 || !GetFileTime(handle, nullptr, nullptr, &written)) {
        *error = OsFileErrorFromSystem(GetLastError());
        CloseHandle(handle);
        return nullptr;
    }

    OsFile * file    = new (MemAlloc(sizeof(OsFile), 0, __FILE__, __LINE__)) OsFile;
    file->handle     = handle;
    file->length     = (u64)size.QuadPart;
    file->writeTime  = ((u64)written.dwHighDateTime << 32) | written.dwLowDateTime;
    return file;
}

void OsFileClose (OsFile * file) {
    if (!file)
        return;
    CloseHandle(file->handle);
    MemFree(file);
}

u64 OsFileGetLength (const OsFile * file) {
    ASSERT(file);
    return file->length;
}

u64 OsFileGetWriteTime (const OsFile * file) {
    ASSERT(file);
    return file->writeTime;
}

static bool SeekStart (HANDLE handle) {
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    return SetFilePointerEx(handle, zero, nullptr, FILE_BEGIN) != 0;
}

bool OsFileReadContent (OsFile * file, void * dest, u64 bytes) {
    ASSERT(file);
    ASSERT(dest || !bytes);
    if (!SeekStart(file->handle))
        return false;
    u8 * cursor = (u8 *)dest;
    while (bytes) {
        DWORD want = bytes > IO_STEP ? IO_STEP : (DWORD)bytes;
        DWORD got  = 0;
        if (!ReadFile(file->handle, cursor, want, &got, nullptr) || !got)
            return false;
        cursor += got;
        bytes  -= got;
    }
    return true;
}

bool OsFileReplace (OsFile * file, const void * data, u64 bytes) {
    ASSERT(file);
    ASSERT(data || !bytes);
    if (!SeekStart(file->handle))
        return false;
    const u8 * cursor = (const u8 *)data;
    u64        left   = bytes;
    while (left) {
        DWORD want = left > IO_STEP ? IO_STEP : (DWORD)left;
        DWORD put  = 0;
        if (!WriteFile(file->handle, cursor, want, &put, nullptr) || !put)
            return false;
        cursor += put;
        left   -= put;
    }
    return SetEndOfFile(file->handle) != 0;
}
