// TestArcWriter: the tests' own archive builder and strict reader, from the byte layout alone.
// No product code, so product and tests cannot share a mistake.
#pragma once

#include <stdint.h>
#include <string.h>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace TestArc {

typedef std::vector<uint8_t> Bytes;

inline uint32_t Crc32 (const void * data, size_t bytes, uint32_t crc = 0) {
    const uint8_t * p = (const uint8_t *)data;
    crc = ~crc;
    while (bytes--) {
        crc ^= *p++;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void Put16 (Bytes & b, size_t at, uint16_t v) {
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}
inline void Put32 (Bytes & b, size_t at, uint32_t v) {
    Put16(b, at, (uint16_t)v);
    Put16(b, at + 2, (uint16_t)(v >> 16));
}
inline void Put64 (Bytes & b, size_t at, uint64_t v) {
    Put32(b, at, (uint32_t)v);
    Put32(b, at + 4, (uint32_t)(v >> 32));
}
inline uint16_t Get16 (const uint8_t * p) {
    return (uint16_t)(p[0] | p[1] << 8);
}
inline uint32_t Get32 (const uint8_t * p) {
    return Get16(p) | (uint32_t)Get16(p + 2) << 16;
}
inline uint64_t Get64 (const uint8_t * p) {
    return Get32(p) | (uint64_t)Get32(p + 4) << 32;
}

inline uint64_t RoundUp (uint64_t v, uint32_t block) {
    return (v + block - 1) / block * block;
}

// One MFT entry as the layout gives it.
struct Entry {
    uint64_t offset     = 0;
    uint32_t size       = 0;
    uint16_t extraBytes = 0;
    uint8_t  flags      = 0;
    uint8_t  stream     = 0;
    uint32_t nextStream = 0;
    uint32_t crc        = 0;

    void Store (Bytes & b, size_t at) const {
        Put64(b, at, offset);
        Put32(b, at + 8, size);
        Put16(b, at + 12, extraBytes);
        b[at + 14] = flags;
        b[at + 15] = stream;
        Put32(b, at + 16, nextStream);
        Put32(b, at + 20, crc);
    }
    static Entry Load (const uint8_t * p) {
        Entry e;
        e.offset     = Get64(p);
        e.size       = Get32(p + 8);
        e.extraBytes = Get16(p + 12);
        e.flags      = p[14];
        e.stream     = p[15];
        e.nextStream = Get32(p + 16);
        e.crc        = Get32(p + 20);
        return e;
    }
};

struct Stream {
    unsigned stream     = 0;
    Bytes    bytes;             // as stored, trailer included
    unsigned extraBytes = 0;
};

struct File {
    std::vector<uint32_t> ids;
    std::vector<Stream>   streams;      // the first is the first stream
};

// The 0x8001 trailer record: 08 00 01 80 and the expanded size.
inline Bytes CompressedTrailer (uint32_t expandedSize) {
    Bytes t = { 0x08, 0x00, 0x01, 0x80 };
    t.resize(8);
    Put32(t, 4, expandedSize);
    return t;
}

//============================================================================
// Writer: header in block 0, the pieces in file order, then the directory,
// then the MFT, each from a block boundary. Layout() fills `entries` and
// `records`, which a test may change before Emit() writes the bytes.
//============================================================================
class Writer {
public:
    uint32_t          blockSize  = 512;
    uint32_t          headerSize = 32;
    uint32_t          generation = 1;
    uint32_t          flags      = 0;
    unsigned          spareEntries = 0;     // zero entries after the files' entries
    uint8_t           padByte    = 0;       // what fills the blocks after pieces
    std::vector<File> files;
    std::vector<std::pair<uint32_t, uint32_t>> extraRecords;   // directory records added after the files' ones

    std::vector<Entry>                          entries;
    std::vector<std::pair<uint32_t, uint32_t>>  records;    // {FileId, MFT index}
    std::vector<const Stream *>                 pieceOf;    // per entry: the stream it stores, or null
    uint64_t                                    mftOffset = 0;      // where the MFT goes and what the header names
    uint32_t                                    mftSize   = 0;
    uint32_t                                    descriptorZero  = 0;    // the descriptor's word at 8
    uint32_t                                    descriptorCount = 0;    // 0: the real entry count
    bool                                        fixChecks = true;   // Emit recomputes entry 2's crc and the MFT check

    void Layout () {
        entries.assign(16, Entry());
        pieceOf.assign(16, nullptr);
        records.clear();
        for (const File & f : files) {
            uint32_t first = (uint32_t)entries.size();
            for (size_t s = 0; s < f.streams.size(); ++s) {
                Entry e;
                e.flags      = s == 0 ? 3 : 1;
                e.stream     = (uint8_t)f.streams[s].stream;
                e.size       = (uint32_t)f.streams[s].bytes.size();
                e.extraBytes = (uint16_t)f.streams[s].extraBytes;
                e.crc        = e.size ? Crc32(f.streams[s].bytes.data(), e.size) : 0;
                e.nextStream = s + 1 < f.streams.size() ? (uint32_t)entries.size() + 1 : 0;
                entries.push_back(e);
                pieceOf.push_back(&f.streams[s]);
            }
            for (uint32_t id : f.ids)
                records.push_back({ id, first });
        }
        records.insert(records.end(), extraRecords.begin(), extraRecords.end());
        entries.resize(entries.size() + spareEntries);
        pieceOf.resize(entries.size(), nullptr);

        // Block 0 is the header; pieces follow in entry order.
        uint64_t at = RoundUp(32, blockSize);
        for (size_t i = 16; i < entries.size(); ++i) {
            if (!entries[i].size)
                continue;
            entries[i].offset = at;
            at = RoundUp(at + entries[i].size, blockSize);
        }
        entries[1] = Entry();
        entries[1].size  = 32;
        entries[1].flags = 3;
        entries[2]       = Entry();
        entries[2].flags = 3;
        entries[2].size  = (uint32_t)(records.size() * 8);
        if (entries[2].size) {
            entries[2].offset = at;
            at = RoundUp(at + entries[2].size, blockSize);
        }
        entries[3]        = Entry();
        entries[3].flags  = 3;
        entries[3].size   = (uint32_t)(entries.size() * 24);
        entries[3].offset = at;
        mftOffset         = at;
        mftSize           = entries[3].size;
    }

    Bytes Emit () {
        Bytes out;
        // Header.
        out.resize(32);
        out[0] = 0x33; out[1] = 'Q'; out[2] = 'X'; out[3] = 0x1A;
        Put32(out, 4, headerSize);
        Put32(out, 8, blockSize);
        Put32(out, 12, Crc32(out.data(), 12));
        Put64(out, 16, mftOffset);
        Put32(out, 24, mftSize);
        Put32(out, 28, flags);

        // Pieces.
        for (size_t i = 16; i < entries.size(); ++i)
            if (pieceOf[i] && entries[i].size)
                Place(out, entries[i].offset, pieceOf[i]->bytes.data(), pieceOf[i]->bytes.size());

        // Directory.
        Bytes dir(records.size() * 8);
        for (size_t r = 0; r < records.size(); ++r) {
            Put32(dir, r * 8, records[r].first);
            Put32(dir, r * 8 + 4, records[r].second);
        }
        if (fixChecks)
            entries[2].crc = dir.empty() ? 0 : Crc32(dir.data(), dir.size());
        if (!dir.empty())
            Place(out, entries[2].offset, dir.data(), dir.size());

        // MFT: descriptor, entries, check over all but entry 3.
        Bytes mft(entries.size() * 24);
        Put32(mft, 0, 0x1A74664D);
        Put32(mft, 4, generation);
        Put32(mft, 8, descriptorZero);
        Put32(mft, 12, descriptorCount ? descriptorCount : (uint32_t)entries.size());
        Put64(mft, 16, 0);
        for (size_t i = 1; i < entries.size(); ++i)
            entries[i].Store(mft, i * 24);
        if (fixChecks) {
            uint32_t check = Crc32(mft.data(), 72);
            check          = Crc32(mft.data() + 96, mft.size() - 96, check);
            entries[3].crc = check;
            entries[3].Store(mft, 72);
        }
        Place(out, mftOffset, mft.data(), mft.size());
        // The file ends where the last block ends.
        out.resize(RoundUp(out.size(), blockSize), padByte);
        return out;
    }

    Bytes Build () {
        Layout();
        return Emit();
    }

private:
    void Place (Bytes & out, uint64_t at, const void * data, size_t bytes) {
        if (out.size() < at)
            out.resize(at, padByte);
        if (out.size() < at + bytes)
            out.resize(at + bytes);
        memcpy(out.data() + at, data, bytes);
    }
};

//============================================================================
// Strict reader: every validity rule of the format, plus what a writer must
// never leave behind (MFT and directory disagreeing, stored checks failing).
//============================================================================
struct StreamContent {
    Bytes    bytes;
    unsigned extraBytes = 0;
    bool operator== (const StreamContent & o) const {
        return bytes == o.bytes && extraBytes == o.extraBytes;
    }
};
typedef std::map<unsigned, StreamContent> FileContent;         // by stream number
typedef std::map<uint32_t, FileContent>   ArchiveContent;      // by FileId

struct Image {
    uint32_t                     blockSize  = 0;
    uint32_t                     generation = 0;
    uint32_t                     flags      = 0;
    uint64_t                     mftOffset  = 0;
    uint32_t                     mftSize    = 0;
    uint64_t                     logicalEnd = 0;
    std::vector<Entry>           entries;
    std::map<uint32_t, uint32_t> idToIndex;
    ArchiveContent               content;
};

inline bool Fail (std::string * why, const std::string & text) {
    if (why)
        *why = text;
    return false;
}

inline bool Read (const Bytes & file, Image * image, std::string * why) {
    *image = Image();
    // 1. Header.
    if (file.size() < 32)
        return Fail(why, "shorter than 32 bytes");
    const uint8_t * h = file.data();
    if (h[0] != 0x33 || h[1] != 'Q' || h[2] != 'X' || h[3] != 0x1A)
        return Fail(why, "magic");
    if (Get32(h + 4) < 32)
        return Fail(why, "header size");
    uint32_t block = Get32(h + 8);
    if (!block || (block & (block - 1)) || block > 65536)
        return Fail(why, "block size");
    if (Get32(h + 12) != Crc32(h, 12))
        return Fail(why, "header check");
    image->blockSize = block;
    image->mftOffset = Get64(h + 16);
    image->mftSize   = Get32(h + 24);
    image->flags     = Get32(h + 28);
    if (image->flags & ~3u)
        return Fail(why, "unknown header flags");

    // 2. MFT.
    uint64_t mftOffset = image->mftOffset;
    uint32_t mftSize   = image->mftSize;
    if (mftSize % 24 || mftSize / 24 < 16)
        return Fail(why, "MFT size");
    if (mftOffset > file.size() || mftSize > file.size() - mftOffset)
        return Fail(why, "MFT beyond the file");
    const uint8_t * m     = file.data() + mftOffset;
    uint32_t        count = mftSize / 24;
    if (Get32(m) != 0x1A74664D || Get32(m + 8) != 0 || Get32(m + 12) != count)
        return Fail(why, "descriptor");
    image->generation = Get32(m + 4);
    if (!image->generation)
        return Fail(why, "generation 0");
    std::vector<Entry> & e = image->entries;
    for (uint32_t i = 0; i < count; ++i)
        e.push_back(Entry::Load(m + i * 24));
    for (int i = 1; i <= 3; ++i)
        if (e[i].extraBytes || e[i].flags != 3 || e[i].stream || e[i].nextStream)
            return Fail(why, "reserved entry " + std::to_string(i));
    if (e[1].offset != 0 || e[1].size != 32)
        return Fail(why, "entry 1");
    if (e[3].offset != mftOffset || e[3].size != mftSize)
        return Fail(why, "entry 3 against the header");
    uint32_t check = Crc32(m, 72);
    check          = Crc32(m + 96, mftSize - 96, check);
    if (check != e[3].crc)
        return Fail(why, "MFT check");
    for (int i = 4; i < 16; ++i) {
        static const uint8_t zero[24] = {};
        if (memcmp(m + i * 24, zero, 24))
            return Fail(why, "entry " + std::to_string(i) + " not zero");
    }

    // 3. Pieces: aligned, inside the file, never sharing a block.
    std::vector<uint32_t> order;
    for (uint32_t i = 1; i < count; ++i) {
        if (!e[i].size) {
            if (e[i].offset)
                return Fail(why, "empty piece with an offset");
            continue;
        }
        if (e[i].offset % block)
            return Fail(why, "piece not aligned");
        if (e[i].offset > file.size() || e[i].size > file.size() - e[i].offset)
            return Fail(why, "piece beyond the file");
        if (e[i].extraBytes > e[i].size)
            return Fail(why, "trailer longer than the piece");
        order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return e[a].offset < e[b].offset; });
    uint64_t end = 0;
    for (uint32_t i : order) {
        if (e[i].offset < end)
            return Fail(why, "pieces share a block");
        end = RoundUp(e[i].offset + e[i].size, block);
    }
    image->logicalEnd = end;

    // 4. Chains; also: stream numbers distinct, further streams reached once.
    std::vector<int> reachedBy(count, 0);
    for (uint32_t i = 16; i < count; ++i) {
        if (!(e[i].flags & 1)) {
            static const uint8_t zero[24] = {};
            if (memcmp(m + i * 24, zero, 24))
                return Fail(why, "unused entry not zero");
            continue;
        }
        std::set<uint32_t> seen = { i };
        std::set<unsigned> streams;
        for (uint32_t j = i; j; j = e[j].nextStream) {
            if (!streams.insert(e[j].stream).second && (e[i].flags & 2))
                return Fail(why, "stream number twice in a chain");
            uint32_t next = e[j].nextStream;
            if (!next)
                break;
            if (next < 16 || next >= count)
                return Fail(why, "chain leaves the MFT");
            if (!seen.insert(next).second)
                return Fail(why, "chain loops");
            if (e[i].flags == 3)
                ++reachedBy[next];
        }
    }
    for (uint32_t i = 16; i < count; ++i) {
        if (e[i].flags == 1 && reachedBy[i] != 1)
            return Fail(why, "further stream " + std::to_string(i) + " reached " + std::to_string(reachedBy[i]) + " times");
        if (e[i].flags & 2 && e[i].flags != 3)
            return Fail(why, "flags");
    }

    // 5. Directory.
    const Entry & d = e[2];
    if (d.size % 8)
        return Fail(why, "directory size");
    const uint8_t * dir = file.data() + d.offset;
    if ((d.size ? Crc32(dir, d.size) : 0) != d.crc)
        return Fail(why, "directory check");
    std::set<uint32_t> named;
    for (uint32_t r = 0; r < d.size / 8; ++r) {
        uint32_t id = Get32(dir + r * 8), index = Get32(dir + r * 8 + 4);
        if (!id)
            continue;
        if (image->idToIndex.count(id))
            return Fail(why, "id twice in the directory");
        if (index < 16 || index >= count || e[index].flags != 3)
            return Fail(why, "directory names no first stream");
        image->idToIndex[id] = index;
        named.insert(index);
    }
    for (uint32_t i = 16; i < count; ++i)
        if (e[i].flags == 3 && !named.count(i))
            return Fail(why, "first stream named by no id");

    // Content, with every stored check.
    for (auto & idIndex : image->idToIndex) {
        FileContent & fc = image->content[idIndex.first];
        for (uint32_t j = idIndex.second; j; j = e[j].nextStream) {
            StreamContent sc;
            sc.bytes.assign(file.begin() + (size_t)e[j].offset, file.begin() + (size_t)(e[j].offset + e[j].size));
            sc.extraBytes = e[j].extraBytes;
            if ((e[j].size ? Crc32(sc.bytes.data(), e[j].size) : 0) != e[j].crc)
                return Fail(why, "stream check of entry " + std::to_string(j));
            fc[e[j].stream] = sc;
        }
    }
    return true;
}

} // namespace TestArc
