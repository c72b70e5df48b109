// TestArcDamage: damaged archives for the opening and repair tests.
// Older MFT copies in free blocks, pieces moved behind the MFT, patched headers, readers of an open archive.
#pragma once

#include "Base/Rtl/Exe/ExeArchive.h"
#include "Base/Rtl/Log.h"
#include "TestArcWriter.h"
#include "TestDisk.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TestArcDamage {

using TestArc::Bytes;

// Bytes that differ from file to file and from stream to stream.
inline Bytes Content (uint32_t seed, size_t bytes) {
    Bytes out(bytes);
    uint32_t x = seed * 2654435761u + 12345;
    for (size_t i = 0; i < bytes; ++i) {
        x      = x * 1103515245u + 12345;
        out[i] = (uint8_t)(x >> 16);
    }
    return out;
}

// A file of one id with plain streams of the given sizes (stream numbers 0, 1, ...).
inline TestArc::File MakeFile (uint32_t id, std::vector<size_t> streamBytes, uint32_t seed = 0) {
    TestArc::File file;
    file.ids = { id };
    for (size_t s = 0; s < streamBytes.size(); ++s) {
        TestArc::Stream stream;
        stream.stream = (unsigned)s;
        stream.bytes  = Content(seed ? seed : id * 16 + (uint32_t)s, streamBytes[s]);
        file.streams.push_back(stream);
    }
    return file;
}

// MFT index of the first stream of file `k` of a writer, as Layout() gives it.
inline uint32_t FirstEntryOf (const TestArc::Writer & w, size_t k) {
    uint32_t index = 16;
    for (size_t f = 0; f < k; ++f)
        index += (uint32_t)w.files[f].streams.size();
    return index;
}

// Rewrites header bytes at `at` and, unless told not to, its check, so that
// only the field itself is wrong.
inline void PatchHeader32 (Bytes & file, size_t at, uint32_t value, bool fixCheck = true) {
    TestArc::Put32(file, at, value);
    if (fixCheck)
        TestArc::Put32(file, 12, TestArc::Crc32(file.data(), 12));
}

// Recomputes the MFT check of the MFT of `mftSize` bytes at the offset.
inline void FixMftCheck (Bytes & file, uint64_t mftOffset, uint32_t mftSize) {
    const uint8_t * m     = file.data() + mftOffset;
    uint32_t        check = TestArc::Crc32(m, 72);
    check                 = TestArc::Crc32(m + 96, mftSize - 96, check);
    TestArc::Put32(file, mftOffset + 72 + 20, check);
}

// Field offsets within an MFT entry.
enum { FIELD_OFFSET = 0, FIELD_SIZE = 8, FIELD_EXTRA = 12, FIELD_FLAGS = 14, FIELD_STREAM = 15, FIELD_NEXT = 16,
       FIELD_CRC = 20 };

// Rewrites bytes of one entry of the MFT in the file and then its check, so
// that only the field itself is wrong.
inline void PatchEntry (Bytes & file, uint64_t mftOffset, uint32_t mftSize, uint32_t entry, size_t field,
                        uint64_t value, size_t width) {
    size_t at = (size_t)(mftOffset + entry * 24 + field);
    for (size_t i = 0; i < width; ++i)
        file[at + i] = (uint8_t)(value >> (8 * i));
    FixMftCheck(file, mftOffset, mftSize);
}

//============================================================================
// History: the archive a header names (`current`) and older copies of its
// directory and MFT (`stale`) left in free blocks, as commits leave them.
// Pieces are the current writer's, from block 1 on; then every stale copy's
// directory and MFT in the order given; then the current MFT and its
// directory; then the current entries listed in `moveToEnd`, so that a cut
// of the file's tail can fall inside a piece, the directory or the MFT.
// Stale writers whose files have the streams of the same sizes in the same
// order name the same pieces; different bytes in them stand for a piece that
// was rewritten after the copy was made.
//============================================================================
struct History {
    TestArc::Writer              current;
    std::vector<TestArc::Writer> stale;
    std::vector<uint32_t>        moveToEnd;
    // Applied to the laid-out current writer before its bytes are emitted
    // (checks are recomputed afterwards unless it clears fixChecks).
    std::function<void(TestArc::Writer &)> damage;

    // Filled by Build.
    std::vector<uint64_t> staleMftOffsets;
    uint64_t              mftOffset = 0;
    uint64_t              dirOffset = 0;

    Bytes Build () {
        current.Layout();
        uint32_t block = current.blockSize;
        uint64_t at    = block;
        for (size_t i = 16; i < current.entries.size(); ++i) {
            const TestArc::Entry & e = current.entries[i];
            bool moved = std::find(moveToEnd.begin(), moveToEnd.end(), (uint32_t)i) != moveToEnd.end();
            if (e.size && !moved)
                at = std::max(at, TestArc::RoundUp(e.offset + e.size, block));
        }

        staleMftOffsets.clear();
        for (TestArc::Writer & s : stale) {
            s.Layout();
            if (s.entries[2].size) {
                s.entries[2].offset = at;
                at                  = TestArc::RoundUp(at + s.entries[2].size, block);
            }
            s.entries[3].offset = s.mftOffset = at;
            staleMftOffsets.push_back(at);
            at = TestArc::RoundUp(at + s.entries[3].size, block);
        }

        current.entries[3].offset = current.mftOffset = mftOffset = at;
        at                        = TestArc::RoundUp(at + current.entries[3].size, block);
        uint64_t tail             = at;
        PlaceTail(tail);
        if (damage) {
            size_t records = current.records.size();
            damage(current);
            // Records added or removed: the directory takes their size, and
            // whatever follows it moves along.
            if (current.records.size() != records) {
                current.entries[2].size = (uint32_t)(current.records.size() * 8);
                PlaceTail(tail);
            }
        }

        Bytes out = current.Emit();
        for (TestArc::Writer & s : stale) {
            Bytes sb = s.Emit();
            Paste(out, sb, s.entries[3].offset, s.entries[3].size);
            if (s.entries[2].size)
                Paste(out, sb, s.entries[2].offset, s.entries[2].size);
        }
        return out;
    }

    // The current directory and the moved pieces, from `at` on.
    void PlaceTail (uint64_t at) {
        uint32_t block = current.blockSize;
        dirOffset      = 0;
        if (current.entries[2].size) {
            current.entries[2].offset = dirOffset = at;
            at                        = TestArc::RoundUp(at + current.entries[2].size, block);
        }
        for (uint32_t i : moveToEnd) {
            current.entries[i].offset = at;
            at                        = TestArc::RoundUp(at + current.entries[i].size, block);
        }
    }

    static void Paste (Bytes & out, const Bytes & from, uint64_t offset, uint64_t bytes) {
        if (out.size() < offset + bytes)
            out.resize(offset + bytes);
        memcpy(out.data() + offset, from.data() + offset, bytes);
    }
};

//============================================================================
// What an open archive holds
//============================================================================
// Opens the disk's archive through the engine and keeps it in the disk.
inline ExeArchive * OpenOnDisk (TestDisk & disk, bool writable, ArcProgressProc progress = nullptr) {
    ArcDisk procs = disk.Procs(writable);
    disk.archive  = ExeArchiveOpen(disk.Length(), writable, &procs, progress);
    return disk.archive;
}

// The stored bytes of a stream read through the engine, checked against the
// entry's crc; nullopt when the stream is absent.
inline std::optional<Bytes> ReadStored (ExeArchive * archive, FileId fileId, unsigned stream = 0) {
    unsigned index = 0, extra = 0;
    u32      size  = 0;
    if (!ExeArchiveGetStreamInfo(archive, fileId, stream, &index, &size, &extra))
        return std::nullopt;
    Bytes bytes(size);
    if (size) {
        u32 crc = 0;
        EXPECT_TRUE(ExeArchiveReadStream(archive, index, bytes.data(), &crc));
        EXPECT_EQ(crc, TestArc::Crc32(bytes.data(), size)) << "file " << fileId << " stream " << stream;
    }
    return bytes;
}

// Ids and stream counts of the files of an open archive, through its listing.
inline std::map<uint32_t, unsigned> Listing (ExeArchive * archive) {
    TArray<ArcCopyRecord> records;
    ExeArchiveListStreams(archive, &records);
    std::map<uint32_t, unsigned> out;
    for (unsigned i = 0; i < records.Count(); ++i)
        ++out[records[i].highestFileId];
    return out;
}

//============================================================================
// Log lines written while an object of this kind lives
//============================================================================
class LogCapture {
public:
    LogCapture () : m_queue(LogQueueCreate(0)) {}
    ~LogCapture () {
        LogQueueDestroy(m_queue);
    }
    // Every line so far, "<severity>:<text>".
    const std::vector<std::string> & Lines () {
        int severity;
        while (const wchar_t * text = LogQueueRead(m_queue, &severity)) {
            std::string line = std::to_string(severity) + ":";
            for (; *text; ++text)
                line += (char)*text;
            m_lines.push_back(line);
        }
        return m_lines;
    }
    bool Has (int severity, const std::string & text) {
        std::string want = std::to_string(severity) + ":" + text;
        for (const std::string & line : Lines())
            if (line == want)
                return true;
        return false;
    }
    // Lines whose text begins with the prefix.
    unsigned Count (const std::string & prefix) {
        unsigned n = 0;
        for (const std::string & line : Lines())
            if (line.find(prefix) != std::string::npos)
                ++n;
        return n;
    }

private:
    LogQueue *               m_queue;
    std::vector<std::string> m_lines;
};

//============================================================================
// Progress calls of the open in progress
//============================================================================
struct ProgressLog {
    static std::vector<std::pair<uint64_t, uint64_t>> & Calls () {
        static std::vector<std::pair<uint64_t, uint64_t>> calls;
        return calls;
    }
    static void Proc (u64 numerator, u64 denominator) {
        Calls().push_back({ numerator, denominator });
    }
};

} // namespace TestArcDamage
