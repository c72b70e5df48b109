// ExeFileStream: an archive's open streams, each one shared buffer read and expanded once.
// Written compressed when that pays.
#include "Base/Rtl/Exe/ExeFileInt.h"

#include "Base/Compress/Cmp.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Exe/ArcEngine.h"
#include "Base/Rtl/Exe/ArcOpen.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

// Compression must save at least this much to be kept: the trailer that
// marks it costs as much.
static const u32 TRAILER_BYTES = 8;
static const u8  TRAILER_COMPRESSED[4] = { 0x08, 0x00, 0x01, 0x80 };

//============================================================================
// Stream objects
//============================================================================
static ExeFileStream * FindOpen (ExeFileArchive * archive, unsigned mftIndex) {
    return mftIndex ? archive->m_hashTable.HashFindDword(mftIndex) : nullptr;
}

static void Enter (ExeFileArchive * archive, ExeFileStream * stream) {
    ASSERT(!FindOpen(archive, stream->m_mftIndex));
    archive->m_hashTable.HashAdd(stream, HashDword(stream->m_mftIndex));
    stream->m_set = true;
}

static ExeFileStream * Create (ExeFileArchive * archive, FileId fileId, unsigned stream) {
    ExeFileStream * s = new ExeFileStream;
    s->m_archive      = archive;
    s->m_fileId       = fileId;
    s->m_stream       = (u8)stream;
    return s;
}

static void Destroy (ExeFileStream * s) {
    if (s->m_set)
        s->m_archive->m_hashTable.HashRemove(s);
    ExeFileBufferRelease(s->m_buffer);
    delete s;
}

static void Release (ExeFileStream * s) {
    ASSERT(s->m_refCount > 0);
    if (!--s->m_refCount)
        Destroy(s);
}

static void SetBuffer (ExeFileStream * s, ExeFileBuffer * buffer) {
    ExeFileBufferRelease(s->m_buffer);
    s->m_buffer = buffer;
}

// The buffer of a write of that piece still in flight, whose bytes are the
// piece's: the disk may not hold them yet.
static ExeFileBuffer * FindWriting (ExeFileArchive * archive, u64 offset, u32 size) {
    for (ExeFileBuffer * b = archive->m_writing.Head(); b; b = archive->m_writing.Next(b)) {
        if (b->m_ioOffset == offset && b->m_totalBytes == size)
            return b;
    }
    return nullptr;
}

//============================================================================
// Opening
//============================================================================
bool ExeFileOpen (ExeFileArchive * archive, FileId fileId, unsigned stream, unsigned flags, ExeFileStream ** opened) {
    ASSERT(archive);
    ASSERT(fileId);
    ASSERT(stream <= 0xFF);
    ASSERT(opened && !*opened);
    CExeFileLock lock;

    if (!(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE)))
        return ExeArchiveFindStream(archive->m_engine, fileId, stream) != 0;
    if ((flags & FILE_OPEN_WRITE) && !archive->m_writable)
        return false;
    if (!(flags & FILE_OPEN_READ))
        return true;

    ExeFileThrottleWait();
    unsigned index;
    u32      size;
    unsigned extraBytes;
    if (!ExeArchiveGetStreamInfo(archive->m_engine, fileId, stream, &index, &size, &extraBytes))
        return (flags & FILE_OPEN_WRITE) != 0;

    ExeFileStream * s = FindOpen(archive, index);
    if (!s) {
        if (size > EXE_FILE_BUFFER_MAX) {
            LogPrint(LOG_ERROR, "File 0x%x stream 0x%x is too large to be read", fileId, stream);
            return false;
        }
        s             = Create(archive, fileId, stream);
        s->m_mftIndex = index;
        const ArcEntry & entry = archive->m_engine->m_entryArray[index];
        if (ExeFileBuffer * writing = size ? FindWriting(archive, entry.offset, size) : nullptr) {
            ExeFileBufferAddRef(writing);
            s->m_buffer = writing;
        }
        else {
            ExeFileBuffer * buffer = ExeFileBufferCreate(size);
            buffer->extraBytes     = (u16)extraBytes;
            s->m_buffer            = buffer;
            if (size) {
                archive->m_activeFile = buffer;
                u32  crc  = 0;
                bool read = ExeArchiveReadStream(archive->m_engine, index, ExeFileBufferData(buffer), &crc);
                archive->m_activeFile = nullptr;
                if (read)
                    buffer->m_crc = crc;
                else {
                    // The piece lies beyond the file: it reads as corrupt.
                    buffer->m_corrupt    = true;
                    buffer->m_totalBytes = 0;
                    buffer->extraBytes   = 0;
                    ExeFileBufferData(buffer)[0] = 0;
                    ExeFileBufferData(buffer)[1] = 0;
                }
            }
        }
        Enter(archive, s);
    }
    ++s->m_refCount;
    *opened = s;
    return true;
}

void ExeFileClose (ExeFileArchive * archive, FileId, unsigned, ExeFileStream ** opened) {
    ASSERT(archive);
    ASSERT(opened);
    CExeFileLock lock;
    if (ExeFileStream * s = *opened) {
        ASSERT(s->m_archive == archive);
        *opened = nullptr;
        Release(s);
    }
}

bool ExeFileIsReady (ExeFileArchive * archive, FileId fileId, unsigned stream) {
    ASSERT(archive);
    CExeFileLock    lock;
    ExeFileStream * s = FindOpen(archive, ExeArchiveFindStream(archive->m_engine, fileId, stream));
    return !s || s->m_buffer->m_op != OP_READING;
}

//============================================================================
// Reading
//============================================================================
static const void * Empty (unsigned * bytes) {
    ExeFileBuffer * empty = ExeFileBufferCreate(0);
    const void *    data  = ExeFileBufferLock(empty);
    ExeFileBufferRelease(empty);
    *bytes = 0;
    return data;
}

static void MakeCorrupt (ExeFileStream * s, bool intact) {
    ExeFileBuffer * buffer = ExeFileBufferCreate(0);
    buffer->m_corrupt      = true;
    buffer->m_intact       = intact;
    SetBuffer(s, buffer);
}

// The stored bytes without their trailer, expanded when the trailer says so;
// a new buffer that replaces the stream's, or null when the stream cannot be
// read. *intact then tells whether the stored bytes are sound all the same:
// a trailer of a later version, or no memory for the expansion.
static ExeFileBuffer * Unpack (ExeFileBuffer * stored, bool * intact) {
    const u8 * data     = ExeFileBufferData(stored);
    u32        total    = stored->m_totalBytes;
    unsigned   extra    = stored->extraBytes;
    u32        expanded = 0;
    *intact             = false;
    // Nothing read from the file sizes an allocation before it is checked.
    if (!ArcTrailerIsSound(data + total - extra, extra, total, &expanded)) {
        *intact = extra <= total && ArcTrailerParse(data + total - extra, extra, &expanded) == ARC_TRAILER_UNKNOWN;
        return nullptr;
    }
    u32 packed = total - extra;
    if (!expanded) {
        // Only records to be skipped: the data is plain, and the copy gives
        // it its two zero bytes.
        ExeFileBuffer * plain = ExeFileBufferCreate(packed);
        MemCopy(ExeFileBufferData(plain), data, packed);
        return plain;
    }
    if (expanded > EXE_FILE_BUFFER_MAX)
        return nullptr;
    // Up to the compressor's 1 GiB, named by the file.
    ExeFileBuffer * unpacked = ExeFileBufferTryCreate(expanded);
    if (!unpacked) {
        LogPrint(LOG_ERROR, "No memory to expand a stream to %u bytes", expanded);
        *intact = true;
        return nullptr;
    }
    if (!CmpDecompress(ExeFileBufferData(unpacked), expanded, data, packed, nullptr, 0)) {
        ExeFileBufferRelease(unpacked);
        return nullptr;
    }
    return unpacked;
}

const void * ExeFileRead (ExeFileArchive * archive, FileId fileId, unsigned stream, unsigned * bytes,
                          ExeFileStream * opened) {
    ASSERT(archive);
    ASSERT(bytes);
    CExeFileLock    lock;
    ExeFileStream * s = opened;
    if (!s)
        s = FindOpen(archive, ExeArchiveFindStream(archive->m_engine, fileId, stream));
    if (!s)
        return Empty(bytes);
    ASSERT(s->m_archive == archive);

    for (;;) {
        // The buffer may be replaced while its read is waited for.
        if (ExeFileWaitRead(s->m_buffer))
            continue;
        ExeFileBuffer * buffer = s->m_buffer;
        if (buffer->m_corrupt) {
            LogPrint(LOG_ERROR, "File 0x%x stream 0x%x is corrupt", fileId, stream);
            // Stored bytes that pass their check give a repair nothing to mend.
            if (archive->m_writable && !buffer->m_intact)
                ExeArchiveRequestRepair(archive->m_engine);
            *bytes = 0;
            return ExeFileBufferLock(buffer);
        }
        if (!buffer->extraBytes) {
            *bytes = buffer->m_totalBytes;
            return ExeFileBufferLock(buffer);
        }
        // Expanded once: later readers of the open stream get the expansion.
        bool            intact;
        ExeFileBuffer * unpacked = Unpack(buffer, &intact);
        if (!unpacked)
            MakeCorrupt(s, intact);
        else
            SetBuffer(s, unpacked);
    }
}

//============================================================================
// Writing
//============================================================================
// The bytes as they are to be stored: compressed with the trailer when that
// saves at least the trailer's size, else as they are.
static ExeFileBuffer * Pack (const void * data, unsigned bytes, unsigned flags) {
    if (!(flags & EXE_FILE_WRITE_UNCOMPRESSED) && bytes > 2 * TRAILER_BYTES && bytes <= CMP_MAX_SOURCE_BYTES) {
        u8 *     scratch = (u8 *)MEM_ALLOC(bytes);
        unsigned packed  = bytes;
        CmpCompress(scratch, &packed, data, bytes, nullptr, 0, 0);
        if (packed < bytes && bytes - packed >= TRAILER_BYTES) {
            ExeFileBuffer * buffer = ExeFileBufferCreate(packed + TRAILER_BYTES);
            u8 *            out    = ExeFileBufferData(buffer);
            MemCopy(out, scratch, packed);
            memcpy(out + packed, TRAILER_COMPRESSED, sizeof(TRAILER_COMPRESSED));
            u32 expanded = bytes;
            memcpy(out + packed + 4, &expanded, sizeof(expanded));
            buffer->extraBytes = TRAILER_BYTES;
            MemFree(scratch);
            return buffer;
        }
        MemFree(scratch);
    }
    ExeFileBuffer * buffer = ExeFileBufferCreate(bytes);
    if (bytes)
        MemCopy(ExeFileBufferData(buffer), data, bytes);
    return buffer;
}

unsigned ExeFileWriteStored (ExeFileArchive * archive, FileId fileId, unsigned stream, ExeFileBuffer * buffer) {
    ASSERT(archive->m_writable);
    archive->m_modified   = true;
    archive->m_activeFile = buffer;
    unsigned index = ExeArchiveWriteStream(archive->m_engine, fileId, stream, ExeFileBufferData(buffer),
                                           buffer->m_totalBytes, buffer->extraBytes);
    archive->m_activeFile = nullptr;
    return index;
}

bool ExeFileWrite (ExeFileArchive * archive, FileId fileId, unsigned stream, const void * data, unsigned bytes,
                   unsigned flags, ExeFileStream ** opened) {
    ASSERT(archive);
    ASSERT(fileId);
    ASSERT(stream <= 0xFF);
    ASSERT(data || !bytes);
    ASSERT(opened);
    ASSERT(bytes <= EXE_FILE_BUFFER_MAX);
    ASSERT(archive->m_writable);
    // Compressed before the lock is taken: nothing shared is touched.
    ExeFileBuffer * buffer = Pack(data, bytes, flags);
    CExeFileLock    lock;
    ExeFileThrottleWait();

    ExeFileStream * s     = FindOpen(archive, ExeArchiveFindStream(archive->m_engine, fileId, stream));
    bool            isNew = !s;
    if (isNew)
        s = Create(archive, fileId, stream);

    ExeFileBuffer * old    = s->m_buffer;
    s->m_buffer            = buffer;
    unsigned index         = ExeFileWriteStored(archive, fileId, stream, buffer);
    if (!index) {
        // The archive keeps the stream as it was, and so does its cache.
        s->m_buffer = old;
        ExeFileBufferRelease(buffer);
        if (isNew)
            delete s;
        return false;
    }
    ExeFileBufferRelease(old);
    if (isNew) {
        s->m_mftIndex = index;
        Enter(archive, s);
    }
    ASSERT(s->m_mftIndex == index);

    // The writer holds the stream it wrote, as a reader holds the one it opened.
    if (*opened != s) {
        ++s->m_refCount;
        if (ExeFileStream * previous = *opened)
            Release(previous);
        *opened = s;
    }
    return true;
}
