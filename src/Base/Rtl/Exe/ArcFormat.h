// ArcFormat: the data archive's bytes on disk and the checks a reader applies to them.
// The header, MFT entries, directory records and stream trailers.
#pragma once

#include "Base/Rtl/Types.h"

// Everything here is stored little-endian exactly as laid out; the target is
// little-endian, so the records are read and written by copying bytes.
#pragma pack(push, 1)

//============================================================================
// Header: 32 bytes at offset 0. Bytes 0..15 are written once, at creation;
// bytes 16..31 are rewritten in place, always as one 16-byte write.
//============================================================================
struct ArcHeader {
    enum {
        HEADER_SIZE      = 32,
        HEADER_MIN_SIZE  = 32,          // a reader accepts any header size from here up
        BLOCK_SIZE       = 512,         // every archive we create
        BLOCK_SIZE_MAX   = 65536,       // largest block size an open accepts
        CHECKED_BYTES    = 12,          // the header check covers bytes 0..11
        MUTABLE_OFFSET   = 16,          // the part rewritten at every commit
        MUTABLE_SIZE     = 16,

        // flags
        FLAG_MODIFICATION_IN_PROGRESS = 1,
        FLAG_REPAIR_REQUESTED         = 2,
        FLAG_KNOWN                    = 3,
    };

    u8  magic[4];       // ARC_MAGIC
    u32 headerSize;
    u32 blockSize;
    u32 headerCheck;    // CRC-32 of bytes 0..11
    u64 mftOffset;
    u32 mftSize;        // 24 times the MFT's entry count
    u32 flags;
};

static_assert(sizeof(ArcHeader) == 32, "archive header is 32 bytes");
static_assert(offsetof(ArcHeader, magic) == 0);
static_assert(offsetof(ArcHeader, headerSize) == 4);
static_assert(offsetof(ArcHeader, blockSize) == 8);
static_assert(offsetof(ArcHeader, headerCheck) == 12);
static_assert(offsetof(ArcHeader, mftOffset) == 16);
static_assert(offsetof(ArcHeader, mftSize) == 24);
static_assert(offsetof(ArcHeader, flags) == 28);

// The magic bytes '3', 'Q', 'X', 0x1A.
extern const u8 ARC_MAGIC[4];

//============================================================================
// MFT: an array of 24-byte entries. Entry 0 is the descriptor; 1..3 are the
// header, the directory and the MFT itself; 4..15 stay zero; files start at 16.
//============================================================================
struct ArcEntry {
    enum {
        FLAG_ENTRY_USED   = 1,
        FLAG_FIRST_STREAM = 2,
        FLAG_RESERVED     = FLAG_ENTRY_USED | FLAG_FIRST_STREAM,   // entries 1..3 and every first stream
    };

    u64 offset;         // 0 when size is 0
    u32 size;           // bytes stored, trailer included
    u16 extraBytes;     // trailer bytes at the end of the piece (never more than size)
    u8  flags;
    u8  stream;         // stream number within the file
    u32 nextStream;     // MFT index of the file's next stream entry; 0 ends the chain
    u32 crc;            // CRC-32 of the piece's `size` bytes (0 for an empty piece)
};

static_assert(sizeof(ArcEntry) == 24, "MFT entries are 24 bytes");
static_assert(offsetof(ArcEntry, offset) == 0);
static_assert(offsetof(ArcEntry, size) == 8);
static_assert(offsetof(ArcEntry, extraBytes) == 12);
static_assert(offsetof(ArcEntry, flags) == 14);
static_assert(offsetof(ArcEntry, stream) == 15);
static_assert(offsetof(ArcEntry, nextStream) == 16);
static_assert(offsetof(ArcEntry, crc) == 20);

// Entry 0 seen through its own layout.
struct ArcDescriptor {
    enum : u32 {
        SIGNATURE = 0x1A74664D,     // the bytes 'M', 'f', 't', 0x1A
    };

    u32 signature;
    u32 generation;     // raised at every commit, never 0 once written
    u32 zero;           // where other entries keep `size`: the descriptor never counts as a piece
    u32 entryCount;
    u64 zero2;
};

static_assert(sizeof(ArcDescriptor) == sizeof(ArcEntry), "the descriptor is an MFT entry");
static_assert(offsetof(ArcDescriptor, signature) == 0);
static_assert(offsetof(ArcDescriptor, generation) == 4);
static_assert(offsetof(ArcDescriptor, zero) == 8);
static_assert(offsetof(ArcDescriptor, entryCount) == 12);
static_assert(offsetof(ArcDescriptor, zero2) == 16);
static_assert(offsetof(ArcDescriptor, zero) == offsetof(ArcEntry, size), "the zero word stands where size is");

enum {
    INDEX_DESCRIPTOR = 0,
    INDEX_HEADER     = 1,
    INDEX_DIRECTORY  = 2,
    INDEX_MFT        = 3,
    INDEX_FIRST_FILE = 16,

    ARC_MIN_ENTRIES  = INDEX_FIRST_FILE,
    ARC_ENTRY_BYTES  = sizeof(ArcEntry),
};

// The MFT check skips entry 3, which holds it.
enum {
    ARC_MFT_CHECK_SKIP_OFFSET = INDEX_MFT * ARC_ENTRY_BYTES,          // 72
    ARC_MFT_CHECK_SKIP_END    = (INDEX_MFT + 1) * ARC_ENTRY_BYTES,    // 96
};

//============================================================================
// Directory: the piece of entry 2, an array of {FileId, MFT index}.
//============================================================================
enum { FILE_ID_UNUSED = 0 };

struct ArcDirRecord {
    u32 fileId;         // FILE_ID_UNUSED marks a free record
    u32 mftIndex;       // the file's first-stream entry
};

static_assert(sizeof(ArcDirRecord) == 8, "directory records are 8 bytes");
static_assert(offsetof(ArcDirRecord, fileId) == 0);
static_assert(offsetof(ArcDirRecord, mftIndex) == 4);

//============================================================================
// Stream trailer: records {u16 length (header included), u16 type, payload}
// after a stream's data. Types from 0x8000 up must be understood.
//============================================================================
struct ArcTrailerRecord {
    enum {
        TYPE_MUST_UNDERSTAND = 0x8000,
        TYPE_COMPRESSED      = 0x8001,      // payload: u32 expanded size
        COMPRESSED_LENGTH    = 8,
        MIN_LENGTH           = 4,
    };

    u16 length;
    u16 type;
};

static_assert(sizeof(ArcTrailerRecord) == 4);

struct ArcTrailerCompressed {
    ArcTrailerRecord record;    // {8, 0x8001}
    u32              expandedSize;
};

static_assert(sizeof(ArcTrailerCompressed) == ArcTrailerRecord::COMPRESSED_LENGTH);
static_assert(offsetof(ArcTrailerCompressed, expandedSize) == 4);

#pragma pack(pop)

//============================================================================
// Small rules
//============================================================================
inline bool ArcIsPow2 (u32 value) {
    return value && !(value & (value - 1));
}

inline bool ArcBlockSizeIsValid (u32 blockSize) {
    return ArcIsPow2(blockSize) && blockSize <= ArcHeader::BLOCK_SIZE_MAX;
}

// Bytes rounded up to whole blocks; blockSize is a power of two.
inline u64 ArcRoundUp (u64 bytes, u32 blockSize) {
    return (bytes + blockSize - 1) & ~(u64)(blockSize - 1);
}

// The generation that follows: 0 is skipped, so a written MFT never has it.
inline u32 ArcGenerationNext (u32 generation) {
    return generation == 0xFFFFFFFF ? 1 : generation + 1;
}

// True when generation a is later than b under wrap-around (1 beats 0xFFFFFFFF).
inline bool ArcGenerationIsNewer (u32 a, u32 b) {
    return (i32)(a - b) >= 1;
}

inline bool ArcEntryIsUsed (const ArcEntry & entry) {
    return (entry.flags & ArcEntry::FLAG_ENTRY_USED) != 0;
}

inline bool ArcEntryIsFirstStream (const ArcEntry & entry) {
    return (entry.flags & ArcEntry::FLAG_RESERVED) == ArcEntry::FLAG_RESERVED;
}

// Entry 1 can never move: it is the header at offset 0.
inline bool IsFixedLocation (unsigned index) {
    return index == INDEX_HEADER;
}

inline bool IsModificationInProgress (const ArcHeader & header) {
    return (header.flags & ArcHeader::FLAG_MODIFICATION_IN_PROGRESS) != 0;
}

//============================================================================
// Checks (each a step of what makes an archive valid)
//============================================================================
// CRC-32 of header bytes 0..11.
u32  ArcHeaderCheck (const ArcHeader & header);
// Step 1: the file is long enough, and magic, header size, block size and
// header check are right.
bool ArcHeaderIsValid (const ArcHeader & header, u64 fileLength);
// Whether `count` bytes (fewer than a header's 32) could begin a valid header:
// what a creation cut off in its first write leaves behind.
bool ArcHeaderCouldBegin (const void * bytes, unsigned count);
// Fills bytes 0..15 of a new header (block size 512) and zeroes the rest.
void ArcHeaderInit (ArcHeader * header);

// The MFT check: CRC-32 of the whole array without the 24 bytes of entry 3.
u32  ArcMftCheck (const ArcEntry * entries, unsigned count);

// Step 2, first half: the size gives a whole number of at least 16 entries
// and the MFT lies inside the file. Checked before anything is read, so a
// size read from the file never sizes an allocation larger than the file.
bool ArcMftSizeIsValid (u64 mftOffset, u32 mftSize, u64 fileLength);
// Step 2, second half, on the first 16 entries: descriptor, entries 1..3
// against the header's MFT fields.
bool ArcMftReservedIsValid (const ArcEntry * entries, u64 mftOffset, u32 mftSize);
// Step 3: every piece is block-aligned, ends inside the file and owns its
// blocks alone. False also when the scratch memory cannot be had.
bool ArcMftPiecesAreValid (const ArcEntry * entries, unsigned count, u32 blockSize, u64 fileLength);
// Step 4: every chain from a used entry of 16 or more stays within
// 16..count-1 and ends.
bool ArcMftChainsAreValid (const ArcEntry * entries, unsigned count);
// Steps 2 to 4 on a whole MFT read from {mftOffset, mftSize}.
bool ArcMftIsValid (const ArcEntry * entries, unsigned count, u64 mftOffset, u32 mftSize, u32 blockSize,
                    u64 fileLength);

// Step 5: size a multiple of 8, CRC-32 equal to crc, no nonzero id twice.
bool ArcDirIsValid (const void * records, u64 bytes, u32 crc);

// Result of reading a stream's trailer.
enum EArcTrailer {
    ARC_TRAILER_PLAIN,          // no record asks for a transformation
    ARC_TRAILER_COMPRESSED,     // the data expands to *expandedSize bytes
    ARC_TRAILER_CORRUPT,        // a bad length, a malformed known record, or records not filling the trailer
    ARC_TRAILER_UNKNOWN,        // well formed, but with a must-understand type this version does not know
};
// Reads the `bytes` trailer bytes that end a piece.
EArcTrailer ArcTrailerParse (const void * trailer, unsigned bytes, u32 * expandedSize);
