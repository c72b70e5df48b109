// ArcDir: MFT entries of streams and the directory of file ids with its hash and link lists.
#include "Base/Rtl/Exe/ArcEngine.h"

#include "Base/Rtl/Log.h"

#include <string.h>

//============================================================================
// Entries
//============================================================================
unsigned ArcEntryAlloc (ExeArchive * archive, unsigned firstIndex, unsigned stream) {
    ASSERT(stream <= 0xFF);
    ArcVec<ArcEntry> & entries = archive->m_entryArray;
    unsigned index;
    if (archive->m_freeEntries.count)
        index = archive->m_freeEntries.Pop();
    else {
        index = entries.count;
        entries.Push();
    }
    ASSERT(index >= INDEX_FIRST_FILE && index < entries.count);
    ArcEntry & entry = entries.data[index];
    memset(&entry, 0, sizeof(entry));
    entry.stream = (u8)stream;
    if (!firstIndex)
        entry.flags = ArcEntry::FLAG_RESERVED;
    else {
        ASSERT(firstIndex < entries.count);
        ArcEntry & first = entries.data[firstIndex];
        entry.flags      = ArcEntry::FLAG_ENTRY_USED;
        entry.nextStream = first.nextStream;
        first.nextStream = index;
    }
    return index;
}

void ArcEntryFreeStreams (ExeArchive * archive, unsigned firstIndex) {
    ArcVec<ArcEntry> & entries = archive->m_entryArray;
    for (unsigned index = firstIndex; index; ) {
        ASSERT(index >= INDEX_FIRST_FILE && index < entries.count);
        ArcEntry & entry = entries.data[index];
        unsigned   next  = entry.nextStream;
        if (entry.size)
            ArcSpaceFree(archive, entry.offset, entry.size);
        memset(&entry, 0, sizeof(entry));
        if (index == entries.count - 1)
            --entries.count;
        else
            archive->m_freeEntries.Push(index);
        index = next;
    }
}

unsigned ArcEntryFindStream (const ExeArchive * archive, unsigned firstIndex, unsigned stream) {
    const ArcVec<ArcEntry> & entries = archive->m_entryArray;
    for (unsigned index = firstIndex; index; index = entries.data[index].nextStream) {
        ASSERT(index < entries.count);
        if (entries.data[index].stream == stream)
            return index;
    }
    return 0;
}

void ArcEntryCollectFree (ExeArchive * archive) {
    ArcVec<ArcEntry> & entries = archive->m_entryArray;
    archive->m_freeEntries.Clear();
    archive->m_freeEntries.Reserve(entries.count);
    // Pushed from the top down, so the lowest free index is reused first.
    for (u32 i = entries.count; i-- > INDEX_FIRST_FILE; )
        if (!ArcEntryIsUsed(entries.data[i]))
            archive->m_freeEntries.data[archive->m_freeEntries.count++] = i;
}

//============================================================================
// Hash of file ids
//============================================================================
static u32 LargestPow2NotAbove (u32 value) {
    u32 pow2 = 1;
    while (pow2 <= value / 2)
        pow2 *= 2;
    return pow2;
}

bool ArcDirGrowHash (ExeArchive * archive, u32 records) {
    u64 wantBuckets = LargestPow2NotAbove(records + 512 > records ? records + 512 : records);
    u64 wantNodes   = ((wantBuckets > records ? wantBuckets : records) + 256 + 511) & ~(u64)511;
    if (wantNodes <= archive->m_nodeCount)
        wantNodes = archive->m_nodeCount + 512;
    if (wantNodes >= 0x7FFFFFFF / sizeof(ArcHashNode))
        return false;

    u32 * buckets = (u32 *)calloc((size_t)wantBuckets, sizeof(u32));
    if (!buckets)
        return false;
    ArcHashNode * nodes = (ArcHashNode *)realloc(archive->m_nodes, (size_t)wantNodes * sizeof(ArcHashNode));
    if (!nodes) {
        free(buckets);
        return false;
    }
    archive->m_nodes = nodes;

    // Every node in use stands in exactly one old bucket.
    u32 mask = (u32)wantBuckets - 1;
    for (u32 b = 0; b < archive->m_bucketCount; ++b) {
        for (u32 n = archive->hashBuckets[b]; n != ARC_NO_NODE; ) {
            u32 next                   = nodes[n].nextInBucket;
            u32 slot                   = nodes[n].fileId & mask;
            nodes[n].nextInBucket      = buckets[slot];
            buckets[slot]              = n;
            n                          = next;
        }
    }
    free(archive->hashBuckets);
    archive->hashBuckets   = buckets;
    archive->m_bucketCount = (u32)wantBuckets;

    u32 first = archive->m_nodeCount ? archive->m_nodeCount : 1;
    for (u32 n = (u32)wantNodes; n-- > first; ) {
        nodes[n].nextInBucket    = archive->m_hashUnusedList;
        archive->m_hashUnusedList = n;
    }
    archive->m_nodeCount = (u32)wantNodes;
    return true;
}

static u32 FindNode (const ExeArchive * archive, FileId fileId) {
    if (!archive->m_bucketCount)
        return ARC_NO_NODE;
    u32 n = archive->hashBuckets[fileId & (archive->m_bucketCount - 1)];
    while (n != ARC_NO_NODE && archive->m_nodes[n].fileId != fileId)
        n = archive->m_nodes[n].nextInBucket;
    return n;
}

unsigned ArcDirFind (const ExeArchive * archive, FileId fileId) {
    u32 n = FindNode(archive, fileId);
    return n == ARC_NO_NODE ? 0 : archive->m_nodes[n].mftIndex;
}

u32 ArcDirRefCount (const ExeArchive * archive, unsigned mftIndex) {
    return mftIndex < archive->m_mftArray.count ? archive->m_mftArray.data[mftIndex].refCount : 0;
}

// Links the node of a record already stored into the hash and its index's list.
static void InsertNode (ExeArchive * archive, FileId fileId, u32 recordIndex, unsigned mftIndex) {
    u32 n = archive->m_hashUnusedList;
    ASSERT(n != ARC_NO_NODE);
    ArcHashNode & node        = archive->m_nodes[n];
    archive->m_hashUnusedList = node.nextInBucket;

    u32 slot          = fileId & (archive->m_bucketCount - 1);
    node.fileId       = fileId;
    node.recordIndex  = recordIndex;
    node.mftIndex     = mftIndex;
    node.nextInBucket = archive->hashBuckets[slot];
    archive->hashBuckets[slot] = n;

    ArcMftRef & ref = archive->m_mftArray.data[mftIndex];
    node.prevInMft  = ARC_NO_NODE;
    node.nextInMft  = ref.head;
    if (ref.head != ARC_NO_NODE)
        archive->m_nodes[ref.head].prevInMft = n;
    ref.head = n;
    ++ref.refCount;
}

void ArcDirAdd (ExeArchive * archive, FileId fileId, unsigned mftIndex) {
    ASSERT(fileId != FILE_ID_UNUSED);
    ASSERT(!ArcDirFind(archive, fileId));
    ASSERT(mftIndex && mftIndex < archive->m_entryArray.count);

    ArcVec<ArcDirRecord> & records = archive->m_dirRecords;
    u32 recordIndex;
    if (archive->m_freeRecords.count)
        recordIndex = archive->m_freeRecords.Pop();
    else {
        recordIndex = records.count;
        records.Push();
    }
    records.data[recordIndex] = { fileId, mftIndex };

    if (archive->m_hashUnusedList == ARC_NO_NODE && !ArcDirGrowHash(archive, records.count))
        MemOutOfMemory(__FILE__, __LINE__);

    ArcVec<ArcMftRef> & refs = archive->m_mftArray;
    if (mftIndex >= refs.count) {
        refs.Reserve((u64)mftIndex + 1);
        memset(refs.data + refs.count, 0, (mftIndex + 1 - refs.count) * sizeof(ArcMftRef));
        refs.count = mftIndex + 1;
    }
    InsertNode(archive, fileId, recordIndex, mftIndex);
}

unsigned ArcDirRemove (ExeArchive * archive, FileId fileId) {
    ASSERT(fileId != FILE_ID_UNUSED);
    ASSERT(archive->m_bucketCount);
    ArcHashNode * nodes = archive->m_nodes;

    // Out of the bucket chain, which links one way only.
    u32 * link = &archive->hashBuckets[fileId & (archive->m_bucketCount - 1)];
    while (*link != ARC_NO_NODE && nodes[*link].fileId != fileId)
        link = &nodes[*link].nextInBucket;
    u32 n = *link;
    ASSERT(n != ARC_NO_NODE);
    ArcHashNode & node = nodes[n];
    *link              = node.nextInBucket;

    // Out of its index's list.
    ArcMftRef & ref = archive->m_mftArray.data[node.mftIndex];
    if (node.prevInMft != ARC_NO_NODE)
        nodes[node.prevInMft].nextInMft = node.nextInMft;
    else
        ref.head = node.nextInMft;
    if (node.nextInMft != ARC_NO_NODE)
        nodes[node.nextInMft].prevInMft = node.prevInMft;

    // The record.
    ArcVec<ArcDirRecord> & records = archive->m_dirRecords;
    records.data[node.recordIndex] = { FILE_ID_UNUSED, 0 };
    if (node.recordIndex == records.count - 1)
        --records.count;
    else
        archive->m_freeRecords.Push(node.recordIndex);

    unsigned mftIndex         = node.mftIndex;
    node.nextInBucket         = archive->m_hashUnusedList;
    archive->m_hashUnusedList = n;

    ASSERT(ref.refCount);
    return --ref.refCount ? 0 : mftIndex;
}

void ArcDirRemoveIndex (ExeArchive * archive, unsigned mftIndex) {
    while (mftIndex < archive->m_mftArray.count && archive->m_mftArray.data[mftIndex].head != ARC_NO_NODE)
        ArcDirRemove(archive, archive->m_nodes[archive->m_mftArray.data[mftIndex].head].fileId);
}

bool ArcDirAdopt (ExeArchive * archive, const ArcDirRecord * source, u32 count) {
    ArcDirClear(archive);
    ArcVec<ArcDirRecord> & records = archive->m_dirRecords;
    u32                    entries = archive->m_entryArray.count;
    if (!records.TryReserve(count) || !archive->m_freeRecords.TryReserve(count))
        return false;
    if (!ArcDirGrowHash(archive, count))
        return false;
    // The per-index array is sized by the MFT, which the file's length has
    // already bounded, never by an index read from the directory.
    ArcVec<ArcMftRef> & refs = archive->m_mftArray;
    if (!refs.TryReserve(entries))
        return false;
    // An empty array may have no storage at all, and the C library's
    // copies take no null pointer even for zero bytes.
    if (entries)
        memset(refs.data, 0, (size_t)entries * sizeof(ArcMftRef));
    refs.count = entries;

    if (count)
        memcpy(records.data, source, (size_t)count * sizeof(ArcDirRecord));
    records.count = count;
    for (u32 i = 0; i < count; ++i) {
        ArcDirRecord & record = records.data[i];
        if (record.fileId != FILE_ID_UNUSED
            && (record.mftIndex < INDEX_FIRST_FILE || record.mftIndex >= entries)) {
            LogPrint(LOG_ERROR, "Entry %u exists in directory but not mft", record.mftIndex);
            record = { FILE_ID_UNUSED, 0 };
        }
        if (record.fileId == FILE_ID_UNUSED)
            continue;
        if (FindNode(archive, record.fileId) != ARC_NO_NODE)
            return false;
        InsertNode(archive, record.fileId, i, record.mftIndex);
    }
    // Free records, the last one on top so the lowest is reused first; free
    // records at the end simply shorten the array.
    while (records.count && records.data[records.count - 1].fileId == FILE_ID_UNUSED)
        --records.count;
    for (u32 i = records.count; i-- > 0; )
        if (records.data[i].fileId == FILE_ID_UNUSED)
            archive->m_freeRecords.data[archive->m_freeRecords.count++] = i;
    return true;
}

void ArcDirClear (ExeArchive * archive) {
    archive->m_dirRecords.Clear();
    archive->m_freeRecords.Clear();
    archive->m_mftArray.Clear();
    free(archive->hashBuckets);
    free(archive->m_nodes);
    archive->hashBuckets      = nullptr;
    archive->m_nodes          = nullptr;
    archive->m_bucketCount    = 0;
    archive->m_nodeCount      = 0;
    archive->m_hashUnusedList = ARC_NO_NODE;
}
