// ArcFormat: the checks a reader applies to an archive's header, MFT, directory and trailers.
#include "Base/Rtl/Exe/ArcFormat.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Crc.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>

const u8 ARC_MAGIC[4] = { 0x33, 'Q', 'X', 0x1A };

//============================================================================
// Header
//============================================================================
u32 ArcHeaderCheck (const ArcHeader & header) {
    return CrcUpdate(0, &header, ArcHeader::CHECKED_BYTES);
}

bool ArcHeaderIsValid (const ArcHeader & header, u64 fileLength) {
    if (fileLength < ArcHeader::HEADER_SIZE)
        return false;
    if (memcmp(header.magic, ARC_MAGIC, sizeof(ARC_MAGIC)))
        return false;
    if (header.headerSize < ArcHeader::HEADER_MIN_SIZE)
        return false;
    if (!ArcBlockSizeIsValid(header.blockSize))
        return false;
    return header.headerCheck == ArcHeaderCheck(header);
}

bool ArcHeaderCouldBegin (const void * bytes, unsigned count) {
    ASSERT(count < ArcHeader::HEADER_SIZE);
    const u8 * b = (const u8 *)bytes;
    for (unsigned i = 0; i < count && i < sizeof(ARC_MAGIC); ++i)
        if (b[i] != ARC_MAGIC[i])
            return false;
    // The header size: low bytes alone can still be completed to 32 or more.
    if (count >= 8) {
        u32 headerSize;
        memcpy(&headerSize, b + 4, sizeof(headerSize));
        if (headerSize < ArcHeader::HEADER_MIN_SIZE)
            return false;
    }
    // The block size: the bytes present must begin one of the sizes a reader accepts.
    if (count > 8) {
        unsigned have     = count - 8 < 4 ? count - 8 : 4;
        bool     possible = false;
        for (u32 size = 1; size <= ArcHeader::BLOCK_SIZE_MAX && !possible; size <<= 1)
            possible = !memcmp(&size, b + 8, have);
        if (!possible)
            return false;
    }
    // The check: once any of it is there, all the bytes it covers are too.
    if (count > 12) {
        u32 check = CrcUpdate(0, b, 12);
        if (memcmp(&check, b + 12, count - 12 < 4 ? count - 12 : 4))
            return false;
    }
    // Where the MFT lies and the flags may hold anything.
    return true;
}

void ArcHeaderInit (ArcHeader * header) {
    memset(header, 0, sizeof(*header));
    memcpy(header->magic, ARC_MAGIC, sizeof(ARC_MAGIC));
    header->headerSize  = ArcHeader::HEADER_SIZE;
    header->blockSize   = ArcHeader::BLOCK_SIZE;
    header->headerCheck = ArcHeaderCheck(*header);
}

//============================================================================
// MFT
//============================================================================
u32 ArcMftCheck (const ArcEntry * entries, unsigned count) {
    const u8 * bytes = (const u8 *)entries;
    u32        crc   = CrcUpdate(0, bytes, ARC_MFT_CHECK_SKIP_OFFSET);
    return CrcUpdate(crc, bytes + ARC_MFT_CHECK_SKIP_END, (size_t)count * ARC_ENTRY_BYTES - ARC_MFT_CHECK_SKIP_END);
}

bool ArcMftSizeIsValid (u64 mftOffset, u32 mftSize, u64 fileLength) {
    if (mftSize % ARC_ENTRY_BYTES || mftSize / ARC_ENTRY_BYTES < ARC_MIN_ENTRIES)
        return false;
    // Written so that no sum can wrap.
    return mftOffset <= fileLength && mftSize <= fileLength - mftOffset;
}

static bool ReservedEntryIsValid (const ArcEntry & entry) {
    return entry.extraBytes == 0 && entry.flags == ArcEntry::FLAG_RESERVED && entry.stream == 0
        && entry.nextStream == 0;
}

bool ArcMftReservedIsValid (const ArcEntry * entries, u64 mftOffset, u32 mftSize) {
    ArcDescriptor descriptor;
    memcpy(&descriptor, &entries[INDEX_DESCRIPTOR], sizeof(descriptor));
    if (descriptor.signature != ArcDescriptor::SIGNATURE || descriptor.zero != 0
        || descriptor.entryCount != mftSize / ARC_ENTRY_BYTES)
        return false;
    for (unsigned i = INDEX_HEADER; i <= INDEX_MFT; ++i)
        if (!ReservedEntryIsValid(entries[i]))
            return false;
    const ArcEntry & header = entries[INDEX_HEADER];
    if (header.offset != 0 || header.size != ArcHeader::HEADER_SIZE)
        return false;
    const ArcEntry & mft = entries[INDEX_MFT];
    return mft.offset == mftOffset && mft.size == mftSize;
}

bool ArcMftPiecesAreValid (const ArcEntry * entries, unsigned count, u32 blockSize, u64 fileLength) {
    // Only pieces take part; the descriptor's size word is always 0.
    u32 * order = (u32 *)malloc((size_t)count * sizeof(u32));
    if (!order)
        return false;
    unsigned pieces = 0;
    bool     valid  = true;
    for (unsigned i = 0; i < count && valid; ++i) {
        const ArcEntry & e = entries[i];
        if (!e.size)
            continue;
        if (e.offset & (blockSize - 1))
            valid = false;
        else if (e.offset > fileLength || e.size > fileLength - e.offset)
            valid = false;
        else
            order[pieces++] = i;
    }
    if (valid) {
        std::sort(order, order + pieces, [entries](u32 a, u32 b) { return entries[a].offset < entries[b].offset; });
        u64 end = 0;
        for (unsigned k = 0; k < pieces; ++k) {
            const ArcEntry & e = entries[order[k]];
            if (e.offset < end) {
                valid = false;
                break;
            }
            end = ArcRoundUp(e.offset + e.size, blockSize);
        }
    }
    free(order);
    return valid;
}

bool ArcMftChainsAreValid (const ArcEntry * entries, unsigned count) {
    // 0 not seen, 1 on the walk in progress, 2 known to end well. A walk that
    // meets its own marks has found a loop; one that meets a finished chain
    // can stop, so every entry is walked once.
    u8 * state = (u8 *)calloc(count ? count : 1, 1);
    if (!state)
        return false;
    bool valid = true;
    for (unsigned start = INDEX_FIRST_FILE; start < count && valid; ++start) {
        if (!ArcEntryIsUsed(entries[start]) || state[start])
            continue;
        unsigned index = start;
        for (;;) {
            state[index] = 1;
            u32 next     = entries[index].nextStream;
            if (!next)
                break;
            if (next < INDEX_FIRST_FILE || next >= count || state[next] == 1) {
                valid = false;
                break;
            }
            if (state[next] == 2)
                break;
            index = next;
        }
        if (!valid)
            break;
        for (index = start; state[index] == 1; index = entries[index].nextStream) {
            state[index] = 2;
            if (!entries[index].nextStream)
                break;
        }
    }
    free(state);
    return valid;
}

bool ArcMftIsValid (const ArcEntry * entries, unsigned count, u64 mftOffset, u32 mftSize, u32 blockSize,
                    u64 fileLength) {
    if (!ArcMftSizeIsValid(mftOffset, mftSize, fileLength) || count != mftSize / ARC_ENTRY_BYTES)
        return false;
    if (!ArcMftReservedIsValid(entries, mftOffset, mftSize))
        return false;
    if (ArcMftCheck(entries, count) != entries[INDEX_MFT].crc)
        return false;
    return ArcMftPiecesAreValid(entries, count, blockSize, fileLength) && ArcMftChainsAreValid(entries, count);
}

//============================================================================
// Directory
//============================================================================
bool ArcDirIsValid (const void * records, u64 bytes, u32 crc) {
    if (bytes % sizeof(ArcDirRecord))
        return false;
    if (CrcUpdate(0, records, (size_t)bytes) != crc)
        return false;
    size_t count = (size_t)(bytes / sizeof(ArcDirRecord));
    u32 *  ids   = (u32 *)malloc((count ? count : 1) * sizeof(u32));
    if (!ids)
        return false;
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        ArcDirRecord record;
        memcpy(&record, (const u8 *)records + i * sizeof(record), sizeof(record));
        if (record.fileId != FILE_ID_UNUSED)
            ids[used++] = record.fileId;
    }
    std::sort(ids, ids + used);
    bool valid = std::adjacent_find(ids, ids + used) == ids + used;
    free(ids);
    return valid;
}

//============================================================================
// Stream trailer
//============================================================================
EArcTrailer ArcTrailerParse (const void * trailer, unsigned bytes, u32 * expandedSize) {
    const u8 *  p       = (const u8 *)trailer;
    unsigned    pos     = 0;
    bool        unknown = false;
    EArcTrailer result  = ARC_TRAILER_PLAIN;
    while (bytes - pos >= ArcTrailerRecord::MIN_LENGTH) {
        ArcTrailerRecord record;
        memcpy(&record, p + pos, sizeof(record));
        // A length below the record's own header would never advance.
        if (record.length < ArcTrailerRecord::MIN_LENGTH || record.length > bytes - pos)
            return ARC_TRAILER_CORRUPT;
        if (record.type == ArcTrailerRecord::TYPE_COMPRESSED) {
            if (record.length != ArcTrailerRecord::COMPRESSED_LENGTH)
                return ARC_TRAILER_CORRUPT;
            memcpy(expandedSize, p + pos + sizeof(record), sizeof(u32));
            result = ARC_TRAILER_COMPRESSED;
        }
        // A later version's record. The rest is still checked, so that a
        // malformed trailer is never taken for a later version's.
        else if (record.type >= ArcTrailerRecord::TYPE_MUST_UNDERSTAND)
            unknown = true;
        pos += record.length;
    }
    if (pos != bytes)
        return ARC_TRAILER_CORRUPT;
    return unknown ? ARC_TRAILER_UNKNOWN : result;
}
