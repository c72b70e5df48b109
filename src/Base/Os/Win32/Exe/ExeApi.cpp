// ExeApi: the executive's operation table and the checked wrappers that call through it.
// Start-up before main and the exit routine, error mapping and connection-type identification.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeForTest.h"
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Os/Win32/Nt/Nt.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsReadLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <new>
#include <stdlib.h>

static ExeApi     s_api;
static OsCritSect s_initLock;
static unsigned   s_exitRegistrations;   // under the init lock

//============================================================================
// The connection-type table: identifies incoming connections by their first bytes
//============================================================================
namespace {
struct ConnHashEntry {
    THashLink         hashLink;
    unsigned          connType;
    u32               key;          // 0 matches any key
    u32               value;
    unsigned          flags;
    ExeSockNotifyProc notifyProc;
};
}

// Read under the reader side of the platform layer's lock.
static HASH_DECL(ConnHashEntry, hashLink) s_connHash;

static u32 ConnHashOf (unsigned connType, u32 value) {
    return connType ^ value;
}

static const ConnHashEntry * ExeConnHashFind (unsigned connType, u32 key, u32 value) {
    if (!s_connHash.SlotCount())
        return nullptr;
    u32 hash = ConnHashOf(connType, value);
    for (const ConnHashEntry * entry = s_connHash.SlotHead(s_connHash.SlotOf(hash)); entry;
         entry                       = s_connHash.SlotNext(entry)) {
        ASSERT_TEXT(entry->flags & CONNHASH_FLAGS_IGNORE, "flags & CONNHASH_FLAGS_IGNORE");
        if (entry->connType == connType && entry->value == value && (!entry->key || entry->key == key))
            return entry;
    }
    return nullptr;
}

void ExeConnHashAddForTest (unsigned connType, u32 key, u32 value, ExeSockNotifyProc notifyProc, unsigned flags) {
    ConnHashEntry * entry = new (MEM_ALLOCZ(sizeof(ConnHashEntry))) ConnHashEntry;
    entry->connType       = connType;
    entry->key            = key;
    entry->value          = value;
    entry->flags          = flags;
    entry->notifyProc     = notifyProc;
    CLockWrite lock(&g_osReadLock);
    if (!s_connHash.SlotCount())
        s_connHash.HashSetSlotCount(8);
    s_connHash.HashAdd(entry, ConnHashOf(connType, value));
}

void ExeConnHashClearForTest () {
    CLockWrite lock(&g_osReadLock);
    while (ConnHashEntry * entry = s_connHash.Head()) {
        s_connHash.HashRemove(entry);
        entry->~ConnHashEntry();
        MemFree(entry);
    }
}

static u16 ReadU16 (const u8 * bytes) {
    return (u16)(bytes[0] | (bytes[1] << 8));
}

static u32 ReadU32 (const u8 * bytes) {
    return (u32)bytes[0] | ((u32)bytes[1] << 8) | ((u32)bytes[2] << 16) | ((u32)bytes[3] << 24);
}

ExeSockNotifyProc ExeIoFindConnType (const void * bytes, unsigned count, unsigned * headerSize, unsigned * connType,
                                     u32 * key, u32 * value) {
    const u8 * data   = (const u8 *)bytes;
    bool       parsed = false;
    unsigned   size = 0, type = 0;
    u32        k = 0, v = 0;
    if (count >= 1 && data[0]) {
        size   = 1;
        type   = data[0];
        parsed = true;
    }
    else if (count >= 12) {
        // The size comes from the peer: it must cover the fixed part and
        // stay inside what was received.
        size = ReadU16(data + 2);
        if (size >= 12 && size <= count) {
            type   = data[1];
            k      = ReadU32(data + 4);
            v      = ReadU32(data + 8);
            parsed = true;
        }
    }

    if (parsed) {
        CLockRead lock(&g_osReadLock);
        if (const ConnHashEntry * entry = ExeConnHashFind(type, k, v)) {
            *headerSize = size;
            *connType   = type;
            *key        = k;
            *value      = v;
            return entry->notifyProc;
        }
    }

    *headerSize = 0;
    *connType   = 0;
    *key        = 0;
    *value      = 0;
    ExeIoPerfAdd(IOPERF_UNKNOWN_CONN_TYPE, 1);
    return nullptr;
}

//============================================================================
// Start-up, one-time initialisation and exit
//============================================================================
static void ExeIoStartup () {
    ExeFailWaitStartup();

    WSADATA wsaData;
    if (int error = WSAStartup(MAKEWORD(1, 1), &wsaData))
        ExeFatal("WSAStartup %#x", error);
    if (wsaData.wVersion != MAKEWORD(1, 1))
        ExeFatal("WSA version %#x", wsaData.wVersion);

    OsCritSectInit(&s_initLock);
    ASSERT_TEXT(!s_api.initialize, "!s_api.initialize");
    NtApiInit(&s_api);
}

namespace {
struct ExeIoStartupRun {
    ExeIoStartupRun () { ExeIoStartup(); }
};
}
static ExeIoStartupRun s_startup;

static void ExeIoExit () {
    {
        CLockRead lock(&g_osReadLock);
        if (s_connHash.Head())
            FATAL("NotifyProc");
    }

    const unsigned timeoutMs = EXE_SHUTDOWN_TIMEOUT_MS;
    s_api.shutdown(timeoutMs);
    // Also fatal when an idle procedure is still registered: its owner never ended.
    ExeTimerShutdown(timeoutMs);
    ExeAddrLookupShutdown(timeoutMs);
    ExeWatchdogStop(timeoutMs);

    WSACleanup();
    ExeFailWaitCleanup();
}

void ExeInitOnce () {
    COsCritSectLock lock(&s_initLock);
    if (!s_exitRegistrations) {
        ++s_exitRegistrations;
        atexit(ExeIoExit);
    }
    s_api.initialize();
}

unsigned ExeIoExitRegistrationsForTest () {
    COsCritSectLock lock(&s_initLock);
    return s_exitRegistrations;
}

//============================================================================
// Wrappers
//============================================================================
void ExeQuit () {
    s_api.quit();
}

void ExeRun () {
    s_api.run();
}

void ExeSleep (unsigned ms) {
    s_api.sleep(ms);
}

NtFile * ExeIoFileOpen (const wchar_t * fullPath, ExeFileNotifyProc notifyProc, unsigned * error, unsigned flags,
                        void * ownerValue, u64 * size, u64 * lastWriteTime) {
    ASSERT(fullPath);
    ASSERT(notifyProc);
    ASSERT(error);
    // Relative paths would depend on the current folder, which any thread may change.
    wchar_t temp[MAX_PATH];
    ASSERT(PathFromString(temp, fullPath, arrsize(temp)));
    ASSERT(!StrCmpI(fullPath, temp));
    ExeInitOnce();
    ASSERT(s_api.fileOpen);
    return s_api.fileOpen(fullPath, notifyProc, error, flags, ownerValue, size, lastWriteTime);
}

void ExeIoFileClose (NtFile * file, u64 truncateSize) {
    ASSERT(file);
    ASSERT(s_api.fileClose);
    s_api.fileClose(file, truncateSize);
}

u32 ExeIoFileRead (NtFile * file, u64 offset, void * buffer, u32 bytes, unsigned flags, void * ownerValue) {
    ASSERT(file);
    ASSERT(buffer);
    ASSERT(bytes);
    ASSERT(s_api.fileRead);
    return s_api.fileRead(file, offset, buffer, bytes, flags, ownerValue);
}

u32 ExeIoFileWrite (NtFile * file, u64 offset, const void * buffer, u32 bytes, unsigned flags, void * ownerValue) {
    ASSERT(file);
    ASSERT(buffer);
    ASSERT(bytes);
    ASSERT(s_api.fileWrite);
    return s_api.fileWrite(file, offset, buffer, bytes, flags, ownerValue);
}

u32 ExeIoFileFlush (NtFile * file, u64 truncateSize, bool notify, void * ownerValue) {
    ASSERT(s_api.fileFlush);
    return s_api.fileFlush(file, truncateSize, notify, ownerValue);
}

bool ExeIoFileWait (NtFile * file, u32 ioId, unsigned ms) {
    ASSERT(s_api.fileWait);
    return s_api.fileWait(file, ioId, ms);
}

u32 ExeIoFileNotify (NtFile * file, bool notify, void * ownerValue) {
    ASSERT(s_api.fileNotify);
    return s_api.fileNotify(file, notify, ownerValue);
}

bool ExeIoFileDelete (const wchar_t * path) {
    return OsFileDelete(path);
}

void ExeSockConnect (u32 * cancelId, const ExeAddr * remote, ExeSockNotifyProc notifyProc, u32 localAddr,
                     void * ownerValue, const void * data, unsigned bytes, unsigned timeoutMs, unsigned localPort,
                     unsigned sendBufferBytes, unsigned recvBufferBytes) {
    ExeInitOnce();
    ASSERT(s_api.sockConnect);
    s_api.sockConnect(cancelId, remote, notifyProc, ownerValue, data, bytes, timeoutMs, localAddr, localPort,
                      sendBufferBytes, recvBufferBytes);
}

void ExeSockConnectCancel (ExeSockNotifyProc notifyProc, u32 cancelId) {
    ASSERT(s_api.sockConnectCancel);
    s_api.sockConnectCancel(notifyProc, cancelId);
}

bool ExeSockSend (NtSocket * sock, const void * data, unsigned bytes) {
    ASSERT(s_api.sockSend);
    return s_api.sockSend(sock, data, bytes);
}

void ExeSockDisconnect (NtSocket * sock) {
    ASSERT(s_api.sockDisconnect);
    s_api.sockDisconnect(sock);
}

void ExeSockDelete (NtSocket * sock) {
    ASSERT(s_api.sockDelete);
    s_api.sockDelete(sock);
}

void ExeSockSetDelay (NtSocket * sock, bool delay) {
    ASSERT(s_api.sockSetDelay);
    s_api.sockSetDelay(sock, delay);
}

//============================================================================
// System errors
//============================================================================
unsigned ExeIoGetLastError () {
    DWORD error = GetLastError();
    switch (error) {
        case ERROR_SUCCESS:
            return EXE_IO_SUCCESS;

        case ERROR_FILE_NOT_FOUND:
            return EXE_IO_NOT_FOUND;

        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_NETWORK_UNREACHABLE:
        case ERROR_HOST_UNREACHABLE:
        case ERROR_CANT_ACCESS_DOMAIN_INFO:
            return EXE_IO_BAD_PATH;

        case ERROR_ACCESS_DENIED:
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EXE_IO_ACCESS_DENIED;

        case ERROR_SHARING_VIOLATION:
            return EXE_IO_SHARING_VIOLATION;

        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return EXE_IO_DISK_FULL;

        default:
            LogPrint(LOG_PERF, "Unexpected Win32 error [%#x]", (unsigned)error);
            return EXE_IO_BAD_PATH;
    }
}
