// Exe: the I/O executive's public interface.
// Heap hooks, clocks, fatal errors, running and quitting, idle procedures, file and socket I/O, the operation table.
#pragma once

#include "Base/Rtl/Types.h"

// Heap hooks under the allocation front end (Mem).
void *  ExeHeapAlloc (size_t bytes, unsigned flags, const char * file, int line);
void *  ExeHeapRealloc (void * block, size_t bytes, unsigned flags, const char * file, int line);
void    ExeHeapFree (void * block);
size_t  ExeHeapSize (const void * block);

// Walks the heap's live blocks; this heap keeps no per-block records, so it walks nothing.
typedef bool (*MemHeapWalkProc)(void * param, const char * file, int line, size_t bytes, const void * address);
void    MemHeapWalk (MemHeapWalkProc proc, void * param);

// A fatal error of a system call the executive cannot do without.
[[noreturn]] void ExeFatal (const char * format, ...);

// Hides a full-screen topmost window so that a following message box can be seen.
void    ExeDropTopmost ();

// Writes "MemErr.log" from the heap walk; the first step of the out-of-memory end.
void    MemReportOutOfMemory ();

//============================================================================
// Millisecond clocks
//============================================================================
// The system's millisecond clock. It starts within 65,536 ms below a wrap
// (2^31 or 2^32), so two readings are compared only by their signed difference.
u32     ExeTimeGetMs ();
// The current system time in 100-ns units since 1601-01-01 UTC.
u64     ExeTimeGetFileTime ();

// A finer clock for one worker: the millisecond clock interpolated with the
// performance counter. The state lives on the worker's stack.
struct ExeTimePrecise {
    u64 frequency;      // counts per second
    u64 baseCounter;
    u32 baseTime;       // ms clock at baseCounter
    u32 last;           // last time returned
};
void    ExeTimeInitPrecise (ExeTimePrecise * state);
u32     ExeTimeGetPreciseMs (ExeTimePrecise * state);

//============================================================================
// System randomness
//============================================================================
// Fills the buffer from the system's cryptographic generator; false (the
// buffer's content then unspecified) when the system refuses.
bool    ExeGetSystemRandom (void * buffer, unsigned bytes);

//============================================================================
// Waiting rule and I/O performance counters
//============================================================================
// Fatal "AssertCanWait" on a thread that must not block (a worker completing I/O).
void    ExeAssertCanWait ();
// Marks the calling thread as one that must not block (workers), or clears the mark.
void    ExeSetFailWaitCall (bool failWait);
bool    ExeGetFailWaitCall ();

enum {
    IOPERF_NONE                 = 0,
    IOPERF_THREADS_RUNNING      = 1,
    IOPERF_THREADS_STARTED      = 2,
    IOPERF_CONNECTS_PENDING     = 3,
    IOPERF_CONNECTS_STARTED     = 4,
    IOPERF_ACCEPTED             = 5,
    IOPERF_DROPPED_BACKLOG      = 6,
    IOPERF_DROPPED_SILENT       = 7,
    IOPERF_SOCK_BYTES_WRITING   = 8,
    IOPERF_SOCK_BYTES_QUEUED    = 9,
    IOPERF_SOCKETS              = 10,
    IOPERF_FILE_BYTES_READING   = 11,
    IOPERF_FILE_BYTES_WRITING   = 12,
    IOPERF_FILES                = 13,
    IOPERF_LOOKUPS_PENDING      = 14,
    IOPERF_LOOKUPS_STARTED      = 15,
    IOPERF_UNKNOWN_CONN_TYPE    = 16,
    NUM_IOPERF_COUNTERS
};
// Fatal "id < NUM_IOPERF_COUNTERS" for an unknown id.
int     ExeGetIoPerfCounter (unsigned id);
// Interlocked change of a counter; returns the new value.
int     ExeIoPerfAdd (unsigned id, int delta);

// Start-up and exit of the executive only: the process's no-wait TLS slot.
void    ExeFailWaitStartup ();
void    ExeFailWaitCleanup ();

//============================================================================
// Running, quitting, sleeping and idle procedures
//============================================================================
// Starts the worker threads on first use; every service that needs the
// workers runs it first. The first call registers the exit routine that
// shuts the executive down at process exit.
void    ExeInitOnce ();
// Main thread: wakes the workers and waits until ExeQuit.
void    ExeRun ();
// Makes ExeRun return; callable from any thread.
void    ExeQuit ();
// Fatal "AssertCanWait" on a worker completing I/O.
void    ExeSleep (unsigned ms);

// Called on a worker with the worker's precise time (ExeTimeGetPreciseMs) and
// its number 1..N; returns the ms until it next needs to run
// (EXE_IDLE_INFINITE when it has nothing to do). Idle procedures may block.
typedef u32 (*ExeIdleProc)(u32 nowMs, unsigned workerNumber);
#define EXE_IDLE_INFINITE 0xFFFFFFFFu

void    ExeIdleProcAdd (ExeIdleProc proc);
// Removes the first registration of proc by moving the last one into its
// place (order is not kept); an absent procedure is ignored.
void    ExeIdleProcRemove (ExeIdleProc proc);
unsigned ExeIdleProcCount ();
// Calls every registered idle procedure once and returns the smallest
// result (EXE_IDLE_INFINITE with none registered).
u32     ExeRunIdleProcs (u32 nowMs, unsigned workerNumber);

// A procedure posted to run once on a worker.
typedef void (*ExeCallbackProc)(void * param);

//============================================================================
// Files and sockets
//============================================================================
// The implementation's objects, opaque to callers.
struct NtFile;
struct NtSocket;
struct NtListen;
struct ExeAddr;

// Error codes of the executive's file operations.
enum {
    EXE_IO_SUCCESS           = 0,
    EXE_IO_NOT_FOUND         = 2,   // also: not a disk file, or it could not join the completion port
    EXE_IO_BAD_PATH          = 3,   // also: every unexpected system error
    EXE_IO_ACCESS_DENIED     = 4,   // or the file already exists
    EXE_IO_SHARING_VIOLATION = 5,
    EXE_IO_DISK_FULL         = 6,   // no space left on the medium
};
// The calling thread's last system error as an executive error code.
unsigned ExeIoGetLastError ();

// Reads and writes: flags.
enum {
    IO_FILE_RW_NOTIFY = 1,      // call the notify procedure on completion
    IO_FILE_RW_SYNC   = 2,      // return only after the transfer
};
// A synchronous transfer without IO_FILE_RW_NOTIFY takes as its ownerValue
// null or the address of an unsigned that receives the write's error code
// (as ExeIoFileRwNotify::error gives it).
#define IO_FILE_DONT_TRUNCATE ((u64)-1)

// Opens: flags. Write access and read-only together are a fault.
enum {
    IO_FILE_OPEN_WRITE      = 1,    // fail unless write access is had; creates the file unless IO_FILE_OPEN_EXISTING
    IO_FILE_OPEN_UNBUFFERED = 2,    // no system cache: offsets, sizes and buffers in whole sectors
    IO_FILE_OPEN_EXISTING   = 4,    // the file must exist already
    IO_FILE_OPEN_READONLY   = 8,    // shared read-only access only (the error out says 5)
};

// Notify codes and the records they come with. The records live in the
// operation and are valid only during the call.
enum {
    IO_FILE_NOTIFY_FLUSH   = 0,     // ExeIoFileFlushNotify
    IO_FILE_NOTIFY_READ    = 1,     // ExeIoFileRwNotify
    IO_FILE_NOTIFY_BARRIER = 2,     // ExeIoFileBarrierNotify
    IO_FILE_NOTIFY_WRITE   = 3,     // ExeIoFileRwNotify
};
struct ExeIoFileRwNotify {
    void *  ownerValue;             // the value given with the read or write
    u32     ioId;
    u64     offset;
    void *  buffer;
    u32     bytes;                  // as asked; a short read of an unbuffered file is zero-filled to it
    // Executive error code of a write that failed (its bytes may not be on
    // the medium); 0 when every byte was written.
    unsigned error;
};
struct ExeIoFileFlushNotify {
    void *     ownerValue;
    u32        ioId;
    unsigned   error;               // executive error code of the flush or the truncation
};
struct ExeIoFileBarrierNotify {
    void *  ownerValue;
    u32     ioId;
};

// notify(file, code, notify record, address of the owner value). Runs on a
// worker and must not block.
typedef void (*ExeFileNotifyProc)(NtFile * file, unsigned code, void * record, void ** ownerValue);
// notify(socket, code, record, address of the owner value): non-zero to go
// on, 0 to stop. Runs on a worker and must not block.
typedef bool (*ExeSockNotifyProc)(NtSocket * sock, unsigned code, void * record, void ** ownerValue);

// One IPv4 address as it travels through the system: 24 bytes, the port and
// the address in network byte order, the tail zero.
struct ExeAddr {
    u16 family;         // EXE_ADDR_FAMILY_INET
    u16 port;           // network byte order
    u32 address;        // network byte order: the first dotted number is the first byte
    u8  zero[16];
};
static_assert(sizeof(ExeAddr) == 24, "an address is 24 bytes");
#define EXE_ADDR_FAMILY_INET 2

// Socket notify codes and the records they come with; the records are valid
// only during the call.
enum {
    IO_SOCK_NOTIFY_CONNECT_FAILED = 0,  // ExeSockConnectResult; socket and owner-value address null
    IO_SOCK_NOTIFY_CONNECTED      = 1,  // ExeSockConnectResult; 0 stops, and so closes the connection
    IO_SOCK_NOTIFY_CLOSED         = 2,  // no record; the owner may now ExeSockDelete the socket
    IO_SOCK_NOTIFY_IDENTIFIED     = 3,  // ExeSockAcceptRecord
    IO_SOCK_NOTIFY_DATA           = 4,  // ExeSockReadRecord; 0 stops receiving
    IO_SOCK_NOTIFY_SEND_WRITTEN   = 5,  // ExeSockSendNotifyRecord; 0 disconnects
};
struct ExeSockConnectResult {
    void *  ownerValue;
    u32     reserved;                   // 0
    ExeAddr localAddr;                  // zero
    ExeAddr remoteAddr;
    u32     connType;                   // first byte of the connect data, or its second after a 0
};
// What arrived and is not consumed yet, at the front of the socket's
// 1,460-byte buffer. The procedure sets `consumed`; an unconsumed rest is
// kept and later data is appended to it.
struct ExeSockReadRecord {
    u32     reserved[2];
    u8 *    data;
    unsigned bytes;
    unsigned consumed;
};
struct ExeSockSendNotifyRecord {
    void *  ownerValue;                 // the value given with the send
    u32     ioId;
};
struct ExeSockAcceptRecord {
    NtListen * listen;                  // the port that accepted, as sockListen returned it
    ExeAddr peerAddr;
    unsigned connType;
    u32     key;                        // of a long header, else 0
    u32     value;
    const void * data;                  // received after the header (none with a listen notify procedure)
    unsigned bytes;
};

NtFile * ExeIoFileOpen (const wchar_t * fullPath, ExeFileNotifyProc notifyProc, unsigned * error, unsigned flags,
                        void * ownerValue, u64 * size, u64 * lastWriteTime);
void    ExeIoFileClose (NtFile * file, u64 truncateSize);
u32     ExeIoFileRead (NtFile * file, u64 offset, void * buffer, u32 bytes, unsigned flags, void * ownerValue);
u32     ExeIoFileWrite (NtFile * file, u64 offset, const void * buffer, u32 bytes, unsigned flags, void * ownerValue);
u32     ExeIoFileFlush (NtFile * file, u64 truncateSize, bool notify, void * ownerValue);
// True when the operation of that io id has completed.
bool    ExeIoFileWait (NtFile * file, u32 ioId, unsigned ms);
// A barrier: notified once every earlier operation of the file is done.
u32     ExeIoFileNotify (NtFile * file, bool notify, void * ownerValue);
bool    ExeIoFileDelete (const wchar_t * path);

void    ExeSockConnect (u32 * cancelId, const ExeAddr * remote, ExeSockNotifyProc notifyProc, u32 localAddr,
                        void * ownerValue, const void * data, unsigned bytes, unsigned timeoutMs, unsigned localPort,
                        unsigned sendBufferBytes, unsigned recvBufferBytes);
void    ExeSockConnectCancel (ExeSockNotifyProc notifyProc, u32 cancelId);
bool    ExeSockSend (NtSocket * sock, const void * data, unsigned bytes);
void    ExeSockDisconnect (NtSocket * sock);
void    ExeSockDelete (NtSocket * sock);
void    ExeSockSetDelay (NtSocket * sock, bool delay);

// Identifies an incoming connection from its first bytes: a first byte b != 0
// is a one-byte header of connection type b; a first byte 0 starts a long
// header {0, type, u16 size, u32 key, u32 value} of `size` bytes (12 or more,
// all received). Returns the notify procedure registered for the type, or
// null with every output zeroed (counted in IOPERF_UNKNOWN_CONN_TYPE).
ExeSockNotifyProc ExeIoFindConnType (const void * bytes, unsigned count, unsigned * headerSize, unsigned * connType,
                                     u32 * key, u32 * value);

enum { CONNHASH_FLAGS_IGNORE = 1 };

//============================================================================
// The operation table: filled once before main by the implementation and
// never changed; callers use the wrappers above. Slot order is fixed.
//============================================================================
#define EXE_SHUTDOWN_TIMEOUT_MS 0xFFFFFFFFu   // the exit routine waits without limit

struct ExeApi {
    // Running the executive.
    void       (*quit) ();
    void       (*run) ();
    void       (*initialize) ();
    void       (*shutdown) (unsigned timeoutMs);
    void       (*sleep) (unsigned ms);
    void       (*postCallback) (ExeCallbackProc proc, void * param);
    void *     (*pageAlloc) (size_t bytes);
    void       (*pageFree) (void * pages);

    // Files.
    NtFile *   (*fileOpen) (const wchar_t * fullPath, ExeFileNotifyProc notifyProc, unsigned * error, unsigned flags,
                            void * ownerValue, u64 * size, u64 * lastWriteTime);
    NtFile *   (*fileOpenEx) (const wchar_t * path, ExeFileNotifyProc notifyProc, unsigned * error, u32 access,
                              u32 disposition, u32 shareMode, u32 systemFlags, void * ownerValue, u64 * size,
                              u64 * lastWriteTime);
    void       (*fileClose) (NtFile * file, u64 truncateSize);
    u32        (*fileRead) (NtFile * file, u64 offset, void * buffer, u32 bytes, unsigned flags, void * ownerValue);
    u32        (*fileWrite) (NtFile * file, u64 offset, const void * buffer, u32 bytes, unsigned flags,
                             void * ownerValue);
    u32        (*fileFlush) (NtFile * file, u64 truncateSize, bool notify, void * ownerValue);
    unsigned   (*fileGetSectorSize) (NtFile * file);
    bool       (*fileWait) (NtFile * file, u32 ioId, unsigned ms);
    u32        (*fileNotify) (NtFile * file, bool notify, void * ownerValue);
    void       (*fileSetTime) (NtFile * file, u64 lastWriteTime);

    // Sockets.
    void       (*sockConnect) (u32 * cancelId, const ExeAddr * remote, ExeSockNotifyProc notifyProc,
                               void * ownerValue, const void * data, unsigned bytes, unsigned timeoutMs,
                               u32 localAddr, unsigned localPort, unsigned sendBufferBytes,
                               unsigned recvBufferBytes);
    void       (*sockConnectCancel) (ExeSockNotifyProc notifyProc, u32 cancelId);
    bool       (*sockSend) (NtSocket * sock, const void * data, unsigned bytes);
    bool       (*sockSendNotify) (NtSocket * sock, const void * buffer, unsigned bytes, void * ownerValue);
    void       (*sockDisconnect) (NtSocket * sock);
    void       (*sockDelete) (NtSocket * sock);
    void       (*sockSetNotifyProc) (NtSocket * sock, ExeSockNotifyProc notifyProc);
    void       (*sockSetMinSendBuffer) (NtSocket * sock, unsigned bytes);
    void       (*sockSetDelay) (NtSocket * sock, bool delay);
    NtListen * (*sockListen) (unsigned port, ExeSockNotifyProc notifyProc, unsigned sendBufferBytes,
                              unsigned recvBufferBytes, u32 localAddr);
    void       (*sockListenClose) (NtListen * listen);
    void       (*sockListenSetBuffers) (NtListen * listen, unsigned sendBufferBytes, unsigned recvBufferBytes);
};
static_assert(sizeof(ExeApi) == 30 * sizeof(void *), "the operation table has 30 slots");

//============================================================================
// Network addresses and host-name look-up
//============================================================================

// "a.b.c.d[:port]" after leading white space. Each number starts with a digit,
// may carry a C base prefix (0x, 0) and is at most 255; missing trailing
// numbers are 0 ("10.1" is 10.1.0.0). Without ":port" the default port is
// taken; the port must be 1..65535 and the address not 0. A ':' must be
// followed by the port (same notation), and anything after the address or
// the port other than white space fails, so that a mistyped address is
// refused rather than half read. On failure *addr is zeroed.
bool    ExeAddrFromString (ExeAddr * addr, const wchar_t * text, unsigned defaultPort);

enum {
    EXE_ADDR_FORMAT_IP      = 0,    // "a.b.c.d"
    EXE_ADDR_FORMAT_IP_PORT = 1,    // "a.b.c.d:port"
};
// Needs at most EXE_ADDR_STRING_CHARS characters.
#define EXE_ADDR_STRING_CHARS 22
void    ExeAddrToString (const ExeAddr * addr, wchar_t * text, unsigned chars, unsigned format);

// Orders by the address word as stored (unsigned), then by the stored port
// (their difference).
int     ExeAddrCompare (const ExeAddr * a, const ExeAddr * b);
bool    ExeAddrIpEqual (const ExeAddr * a, const ExeAddr * b);
// The port in host byte order.
unsigned ExeAddrGetPort (const ExeAddr * addr);
void    ExeAddrSetPort (ExeAddr * addr, unsigned port);

// The host table: names the look-up answers itself before it asks the
// system's resolver, so that tests and local runs reach loopback servers
// without touching the machine's host files or a name server. Its text is
// entries "name=a.b.c.d" separated by ';'; a name may start with "*." to
// match every name below that domain; names compare without case and
// without a final '.'. The first entry that matches wins.
// Returns the address (network byte order) of the first entry matching the
// narrow name, or 0; malformed entries are passed over.
u32     ExeAddrHostTableFind (const wchar_t * table, const char * name);
// Logs every malformed entry at severity Error; false when there was one.
bool    ExeAddrHostTableCheck (const wchar_t * table);

// The setting is empty by default (every name goes to the system's
// resolver). At the first look-up, unless ExeAddrSetHostTable was called
// before, it is read from the environment variable EXE_HOST_TABLE_ENV.
#define EXE_HOST_TABLE_ENV L"VD_HOST_TABLE"
#define EXE_HOST_TABLE_CHARS 1024
// Replaces the table (null or "" empties it). A table longer than
// EXE_HOST_TABLE_CHARS - 1 characters is refused whole (Error line, table
// emptied); malformed entries are logged and never match.
void    ExeAddrSetHostTable (const wchar_t * table);

// Called on the "ExeLookup" thread with the name as asked and the addresses
// found, all carrying the look-up's port, valid only during the call. Count
// 0: the name could not be resolved or the look-up was cancelled. It may
// start new look-ups.
typedef void (*ExeAddrLookupProc)(void * param, const wchar_t * name, unsigned addrCount, const ExeAddr addrs[]);

// Resolves the name asynchronously; its procedure is called exactly once.
// "name:port" looks up the name alone, with that port if it is not 0.
// *cancelId (may be null) receives an odd id for ExeAddrLookupCancel.
void    ExeAddrLookup (u32 * cancelId, ExeAddrLookupProc lookupProc, const wchar_t * name, unsigned defaultPort,
                       void * param);
// Cancels the pending look-ups of that procedure with that cancel id (every
// one of them for cancel id 0): each one's procedure is called with no addresses.
void    ExeAddrLookupCancel (ExeAddrLookupProc lookupProc, u32 cancelId);
// From the executive's exit routine: ends the look-up thread, waiting for it
// up to timeoutMs; pending look-ups are completed as failed.
void    ExeAddrLookupShutdown (unsigned timeoutMs);
