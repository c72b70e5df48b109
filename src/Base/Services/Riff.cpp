// Riff: chunk files read and written in memory.
#include "Base/Services/Riff.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

namespace {

const unsigned CHUNK_SLOTS        = 8;
const unsigned WRITE_BUFFER_CHUNK = 256;

struct CChunk {
    THashLink  m_link;
    u32        m_id;
    u32        m_flags;         // CHUNK_FLAG_*
    u32        m_readLock;      // read locks held
    const u8 * m_data;          // in the file's bytes or the write buffer; none while m_length is 0
    u32        m_length;
    TArray<u8> m_writeBuffer;

    explicit CChunk (u32 id)
        : m_id(id), m_flags(0), m_readLock(0), m_data(nullptr), m_length(0), m_writeBuffer(WRITE_BUFFER_CHUNK) {}

    u32 GetValue () const { return m_id; }
};

class CRiff : public CRefObj {
public:
    CRiff (unsigned type, unsigned flags) : m_type(type), m_flags(flags), m_totalBytes(RIFF_HEADER_BYTES), m_copy(nullptr) {
        m_chunks.HashSetSlotCount(CHUNK_SLOTS);
    }
    ~CRiff () override {
        while (CChunk * chunk = m_chunks.Head()) {
            m_chunks.HashRemove(chunk);
            delete chunk;
        }
        MemFree(m_copy);
    }

    CChunk * Find (u32 id) const { return m_chunks.HashFindDword(id); }

    CChunk * Add (u32 id) {
        CChunk * chunk = new CChunk(id);
        m_chunks.HashAdd(chunk, HashDword(id));
        return chunk;
    }

    unsigned                  m_type;
    unsigned                  m_flags;
    u64                       m_totalBytes;     // the length the file would have when saved
    u8 *                      m_copy;           // our copy of the file's bytes, unless they stay the caller's
    HASH_DECL(CChunk, m_link) m_chunks;         // in the order each id was first added
};

CRiff * GetRiff (HRiff riff) {
    CRiff * obj = dynamic_cast<CRiff *>(HandleGetObject(riff, HANDLE_KEY_ANY));
    ASSERT(obj);
    return obj;
}

u64 ChunkBytes (const CChunk * chunk) {
    return chunk->m_length ? sizeof(ChunkHdr) + (u64)chunk->m_length : 0;
}

} // namespace

unsigned RiffIsValid (const void * data, unsigned bytes) {
    if (!data || bytes < RIFF_HEADER_BYTES)
        return RIFF_TYPE_INVALID;
    u32 signature;
    memcpy(&signature, data, sizeof(signature));
    unsigned type = ((const u8 *)data)[4];
    if (signature != RIFF_SIGNATURE || type >= RIFF_TYPES)
        return RIFF_TYPE_INVALID;
    return type;
}

HRiff RiffOpenData (unsigned flags, unsigned bytes, const void * data) {
    ASSERT(!(flags & ~(RIFF_OPEN_IN_PLACE | RIFF_CREATE_WRITE | RIFF_CREATE_APPEND)));
    // Downloaded files can be anything: a bad header is the sender's fault,
    // not ours.
    unsigned type = RiffIsValid(data, bytes);
    if (type == RIFF_TYPE_INVALID) {
        LogPrint(LOG_ERROR, "Riff: Invalid chunk file header (%u bytes)", bytes);
        return nullptr;
    }

    CRiff *    riff = new CRiff(type, flags);
    const u8 * base = (const u8 *)data;
    if (!(flags & RIFF_OPEN_IN_PLACE)) {
        riff->m_copy = (u8 *)MemAlloc(bytes, 0, __FILE__, __LINE__);
        MemCopy(riff->m_copy, data, bytes);
        base = riff->m_copy;
    }

    // Every test subtracts from what remains, so no length can wrap past the end.
    size_t offset = RIFF_HEADER_BYTES;
    while (bytes - offset >= sizeof(ChunkHdr)) {
        ChunkHdr header;
        memcpy(&header, base + offset, sizeof(header));
        size_t remaining = bytes - offset - sizeof(ChunkHdr);
        if (header.length > remaining)
            break;
        const u8 * chunkData = base + offset + sizeof(ChunkHdr);
        offset += sizeof(ChunkHdr) + header.length;

        if (!header.length) {
            LogPrint(LOG_PERF, "Riff: Discarding zero byte chunk %u", header.id);
            continue;
        }
        CChunk * chunk = riff->Find(header.id);
        if (chunk)
            riff->m_totalBytes -= ChunkBytes(chunk);
        else
            chunk = riff->Add(header.id);
        chunk->m_data        = chunkData;
        chunk->m_length      = header.length;
        riff->m_totalBytes  += ChunkBytes(chunk);
    }

    return HandleCreate(riff, "HRiff", HANDLE_KEY_ANY, nullptr, nullptr);
}

HRiff RiffCreate (unsigned type) {
    ASSERT(type > RIFF_TYPE_INVALID && type < RIFF_TYPES);
    return HandleCreate(new CRiff(type, RIFF_CREATE_WRITE), "HRiff", HANDLE_KEY_ANY, nullptr, nullptr);
}

const void * RiffChunkLockRead (HRiff riff, u32 id, unsigned * bytes) {
    CRiff * obj = GetRiff(riff);
    ASSERT(bytes);
    *bytes = 0;
    CChunk * chunk = obj->Find(id);
    if (!chunk)
        return nullptr;
    ASSERT(!(chunk->m_flags & CHUNK_FLAG_WRITE_LOCK));
    if (!chunk->m_length)
        return nullptr;
    ++chunk->m_readLock;
    *bytes = chunk->m_length;
    return chunk->m_data;
}

void RiffChunkUnlockRead (HRiff riff, u32 id) {
    CChunk * chunk = GetRiff(riff)->Find(id);
    ASSERT(chunk);
    ASSERT(chunk->m_readLock);
    --chunk->m_readLock;
}

TArray<u8> * RiffChunkLockWrite (HRiff riff, u32 id) {
    CRiff * obj = GetRiff(riff);
    ASSERT(obj->m_flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND));
    CChunk * chunk = obj->Find(id);
    if (!chunk) {
        chunk = obj->Add(id);
    }
    else {
        ASSERT(!(obj->m_flags & RIFF_CREATE_APPEND));
        ASSERT(!(chunk->m_flags & CHUNK_FLAG_WRITE_LOCK));
        ASSERT(!chunk->m_readLock);
        obj->m_totalBytes -= ChunkBytes(chunk);
        chunk->m_data   = nullptr;
        chunk->m_length = 0;
    }
    chunk->m_flags |= CHUNK_FLAG_WRITE_LOCK;
    chunk->m_writeBuffer.Clear();
    return &chunk->m_writeBuffer;
}

void RiffChunkUnlockWrite (HRiff riff, u32 id) {
    CRiff *  obj   = GetRiff(riff);
    CChunk * chunk = obj->Find(id);
    ASSERT(chunk);
    ASSERT(chunk->m_flags & CHUNK_FLAG_WRITE_LOCK);
    chunk->m_flags &= ~CHUNK_FLAG_WRITE_LOCK;
    chunk->m_data   = chunk->m_writeBuffer.Data();
    chunk->m_length = chunk->m_writeBuffer.Count();
    obj->m_totalBytes += ChunkBytes(chunk);
}

void RiffSave (HRiff riff, TArray<u8> * output) {
    CRiff * obj = GetRiff(riff);
    ASSERT(output);
    unsigned start = output->Count();

    u8 header[RIFF_HEADER_BYTES];
    u32 signature = RIFF_SIGNATURE;
    memcpy(header, &signature, sizeof(signature));
    header[4] = (u8)obj->m_type;
    output->Append(header, sizeof(header));

    for (CChunk * chunk = obj->m_chunks.Head(); chunk; chunk = obj->m_chunks.Next(chunk)) {
        if (!chunk->m_length)
            continue;
        ChunkHdr chunkHeader = { chunk->m_id, chunk->m_length };
        output->Append((const u8 *)&chunkHeader, sizeof(chunkHeader));
        output->Append(chunk->m_data, chunk->m_length);
    }
    ASSERT(output->Count() - start == obj->m_totalBytes);
}
