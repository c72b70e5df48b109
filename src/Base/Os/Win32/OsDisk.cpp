// OsDisk: random-access disk files through the system cache, with positioned reads and writes.
#include "Base/Os/Win32/OsDisk.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Mem.h"

#include <windows.h>

struct OsDisk {
    HANDLE handle;
};

OsDisk * OsDiskOpen (const wchar_t * path, bool writable, unsigned * error) {
    ASSERT(path);
    // Buffered on purpose: the archive rewrites 16 header bytes at offset 16
    // and pieces end anywhere inside a block, which an unbuffered handle
    // would refuse. Flushes give the ordering the archive needs.
    HANDLE handle = writable
        ? CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr)
        : CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (error)
            *error = OsFileErrorFromSystem(GetLastError());
        return nullptr;
    }
    if (error)
        *error = FILE_SUCCESS;
    OsDisk * disk = (OsDisk *)MEM_ALLOC(sizeof(OsDisk));
    disk->handle  = handle;
    return disk;
}

void OsDiskClose (OsDisk * disk) {
    ASSERT(disk);
    CloseHandle(disk->handle);
    MemFree(disk);
}

u64 OsDiskGetLength (OsDisk * disk) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(disk->handle, &size))
        return 0;
    return (u64)size.QuadPart;
}

static void SetOffset (OVERLAPPED * ov, u64 offset) {
    ZeroMemory(ov, sizeof(*ov));
    ov->Offset     = (DWORD)offset;
    ov->OffsetHigh = (DWORD)(offset >> 32);
}

bool OsDiskRead (OsDisk * disk, u64 offset, void * dest, u32 bytes) {
    u8 * cursor = (u8 *)dest;
    while (bytes) {
        OVERLAPPED ov;
        SetOffset(&ov, offset);
        DWORD got = 0;
        if (!ReadFile(disk->handle, cursor, bytes, &got, &ov) || !got)
            return false;
        cursor += got;
        offset += got;
        bytes  -= got;
    }
    return true;
}

bool OsDiskWrite (OsDisk * disk, u64 offset, const void * data, u32 bytes) {
    const u8 * cursor = (const u8 *)data;
    while (bytes) {
        OVERLAPPED ov;
        SetOffset(&ov, offset);
        DWORD put = 0;
        if (!WriteFile(disk->handle, cursor, bytes, &put, &ov) || !put)
            return false;
        cursor += put;
        offset += put;
        bytes  -= put;
    }
    return true;
}

bool OsDiskFlush (OsDisk * disk) {
    return FlushFileBuffers(disk->handle) != 0;
}

bool OsDiskSetLength (OsDisk * disk, u64 length) {
    LARGE_INTEGER position;
    position.QuadPart = (LONGLONG)length;
    return SetFilePointerEx(disk->handle, position, nullptr, FILE_BEGIN) && SetEndOfFile(disk->handle);
}
