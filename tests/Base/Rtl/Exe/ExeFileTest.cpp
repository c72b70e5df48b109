// ExeFileTest: tests of the cached file layer.
// Shared disk files, ordered writes and cuts, archive streams, links, and copies between archives.
#include "Base/Compress/Cmp.h"
#include "Base/Os/Win32/Nt/NtFile.h"
#include "Base/Os/Win32/Nt/NtForTest.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Exe/ArcFormat.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Exe/RtlExeForTest.h"
#include "TestArcDamage.h"
#include "TestArcWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

using TestArc::Bytes;

namespace {

//============================================================================
// The trace of every request, to see what was issued and when it completed.
//============================================================================
struct TraceEvent {
    unsigned     kind;
    bool         done;
    u64          offset;
    u32          bytes;
    std::wstring path;

    bool operator== (const TraceEvent & o) const {
        return kind == o.kind && done == o.done && offset == o.offset && bytes == o.bytes;
    }
};

std::mutex              s_traceLock;
std::vector<TraceEvent> s_trace;

void TraceProc (const ExeFileTraceEvent & e) {
    std::lock_guard<std::mutex> lock(s_traceLock);
    s_trace.push_back({ e.kind, e.done, e.offset, e.bytes, e.path ? e.path : L"" });
}

std::vector<TraceEvent> TraceOf (const std::wstring & path) {
    std::lock_guard<std::mutex> lock(s_traceLock);
    std::vector<TraceEvent>     events;
    for (const TraceEvent & e : s_trace)
        if (!_wcsicmp(e.path.c_str(), path.c_str()))
            events.push_back(e);
    return events;
}

// Until every request issued so far has completed.
void WaitIdle () {
    for (int round = 0; round < 10000; ++round) {
        {
            std::lock_guard<std::mutex> lock(s_traceLock);
            int open = 0;
            for (const TraceEvent & e : s_trace)
                open += e.done ? -1 : 1;
            if (!open)
                return;
        }
        Sleep(1);
    }
    ADD_FAILURE() << "requests never completed";
}

// Until the file's trace holds count events, every one issued completed. A
// request the layer issues from another's completion comes a moment after
// it, when for an instant nothing is open: WaitIdle can return in between.
void WaitTrace (const std::wstring & path, size_t count) {
    for (int round = 0; round < 60000; ++round) {
        std::vector<TraceEvent> events = TraceOf(path);
        int                     open   = 0;
        for (const TraceEvent & e : events)
            open += e.done ? -1 : 1;
        if (events.size() >= count && !open)
            return;
        Sleep(1);
    }
    ADD_FAILURE() << "the file's requests never reached " << count << " events";
}

TraceEvent Issued (unsigned kind, u64 offset, u32 bytes) {
    return { kind, false, offset, bytes, L"" };
}
TraceEvent Done (unsigned kind, u64 offset, u32 bytes) {
    return { kind, true, offset, bytes, L"" };
}

Bytes B (const char * text) {
    return Bytes(text, text + strlen(text));
}

using TestArcDamage::Content;

class ExeFileTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_root = TestScratchFolder(L"ExeFileScratch");
        {
            std::lock_guard<std::mutex> lock(s_traceLock);
            s_trace.clear();
        }
        ExeFileSetTraceForTest(TraceProc);
    }
    void TearDown () override {
        ExeFileSetTraceForTest(nullptr);
        TestRemoveTree(m_root);
    }

    std::wstring Path (const wchar_t * name) const { return m_root + L"\\" + name; }

    void WriteFixture (const wchar_t * name, const Bytes & bytes) const {
        HANDLE file = CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        if (!bytes.empty())
            WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
        CloseHandle(file);
        ASSERT_EQ(written, bytes.size());
    }

    Bytes ReadDisk (const wchar_t * name) const {
        std::string text = TestReadFile(Path(name));
        return Bytes(text.begin(), text.end());
    }

    // The length the file system reports, open or not.
    u64 DiskLength (const wchar_t * name) const {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(Path(name).c_str(), GetFileExInfoStandard, &data))
            return ~0ull;
        return ((u64)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    }

    Bytes ReadAll (ExeFileDisk * file) {
        unsigned     bytes = 0xDEAD;
        const u8 *   data  = (const u8 *)ExeFileDiskRead(file, &bytes);
        EXPECT_EQ(data[bytes], 0);
        EXPECT_EQ(data[bytes + 1], 0);
        Bytes content(data, data + bytes);
        ExeFileReadRelease(data);
        return content;
    }

    Bytes ReadStream (ExeFileArchive * archive, FileId id, unsigned stream = 0) {
        ExeFileStream * opened = nullptr;
        if (!ExeFileOpen(archive, id, stream, FILE_OPEN_READ, &opened))
            return B("<absent>");
        unsigned   bytes = 0xDEAD;
        const u8 * data  = (const u8 *)ExeFileRead(archive, id, stream, &bytes, opened);
        EXPECT_EQ(data[bytes], 0);
        EXPECT_EQ(data[bytes + 1], 0);
        Bytes content(data, data + bytes);
        ExeFileReadRelease(data);
        ExeFileClose(archive, id, stream, &opened);
        return content;
    }

    void WriteStream (ExeFileArchive * archive, FileId id, const Bytes & bytes, unsigned stream = 0,
                      unsigned flags = 0) {
        ExeFileStream * opened = nullptr;
        EXPECT_TRUE(ExeFileWrite(archive, id, stream, bytes.data(), (unsigned)bytes.size(), flags, &opened));
        EXPECT_NE(opened, nullptr);
        ExeFileClose(archive, id, stream, &opened);
    }

    ExeFileArchive * NewArchive (const wchar_t * name) {
        unsigned         error   = 99;
        ExeFileArchive * archive = ExeFileArchiveOpen(Path(name).c_str(), FILE_OPEN_WRITE, &error, nullptr);
        EXPECT_NE(archive, nullptr);
        EXPECT_EQ(error, (unsigned)FILE_SUCCESS);
        return archive;
    }

    std::wstring m_root;
};

} // namespace

//============================================================================
// Plain disk files: opening, sharing, deleting
//============================================================================
TEST_F(ExeFileTest, OpeningTwiceSharesOneObjectWhateverTheCase) {
    WriteFixture(L"shared.bin", B("content"));
    unsigned      error = 99;
    ExeFileDisk * a     = ExeFileDiskOpen(Path(L"shared.bin").c_str(), FILE_OPEN_READ, &error);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(error, (unsigned)FILE_SUCCESS);
    std::wstring upper = Path(L"SHARED.BIN");
    ExeFileDisk * b    = ExeFileDiskOpen(upper.c_str(), FILE_OPEN_READ, &error);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ReadAll(b), B("content"));

    // One read served both opens.
    WaitIdle();
    unsigned reads = 0;
    for (const TraceEvent & e : TraceOf(Path(L"shared.bin")))
        reads += e.kind == EXE_FILE_TRACE_READ && !e.done;
    EXPECT_EQ(reads, 1u);

    ExeFileDiskRelease(a);
    EXPECT_TRUE(ExeFileIsOpen(Path(L"shared.bin").c_str()));
    ExeFileDiskRelease(b);
    EXPECT_FALSE(ExeFileIsOpen(Path(L"shared.bin").c_str()));
}

TEST_F(ExeFileTest, ArchiveAndPlainOpensOfOnePathExcludeEachOther) {
    std::wstring     path    = Path(L"data.arc");
    ExeFileArchive * archive = NewArchive(L"data.arc");
    unsigned         error   = 99;
    EXPECT_EQ(ExeFileDiskOpen(path.c_str(), FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_SHARING);
    ExeFileArchiveRelease(archive);

    ExeFileDisk * plain = ExeFileDiskOpen(path.c_str(), FILE_OPEN_READ, &error);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ExeFileArchiveOpen(path.c_str(), 0, &error, nullptr), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_SHARING);
    ExeFileDiskRelease(plain);
}

TEST_F(ExeFileTest, WriterIsRefusedAFileSharedReadOnly) {
    WriteFixture(L"ro.bin", B("x"));
    unsigned      error  = 99;
    ExeFileDisk * reader = ExeFileDiskOpen(Path(L"ro.bin").c_str(), FILE_OPEN_READ | FILE_OPEN_SHARE_READ, &error);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ExeFileDiskOpen(Path(L"ro.bin").c_str(), FILE_OPEN_WRITE, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_SHARING);
    ExeFileDiskRelease(reader);
}

TEST_F(ExeFileTest, DeletingAnOpenFileIsASharingViolation) {
    WriteFixture(L"gone.bin", B("x"));
    std::wstring  path  = Path(L"gone.bin");
    ExeFileDisk * file  = ExeFileDiskOpen(path.c_str(), FILE_OPEN_READ, nullptr);
    unsigned      error = 99;
    EXPECT_FALSE(ExeFileDiskDelete(path.c_str(), &error));
    EXPECT_EQ(error, (unsigned)FILE_ERROR_SHARING);
    ExeFileDiskRelease(file);

    EXPECT_TRUE(ExeFileDiskDelete(path.c_str(), &error));
    EXPECT_EQ(error, (unsigned)FILE_SUCCESS);
    EXPECT_FALSE(ExeFileDiskDelete(path.c_str(), &error));
    EXPECT_EQ(error, (unsigned)FILE_ERROR_ACCESS);
}

TEST_F(ExeFileTest, FileTooLargeToHoldWholeFailsTheReadingOpen) {
    // Sparse files: sized without writing their bytes.
    const u64 lengths[] = { 0x90000000ull, 0x100000000ull, 0x140000000ull };
    for (u64 length : lengths) {
        std::wstring path   = Path(L"huge.bin");
        HANDLE       handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        LARGE_INTEGER at;
        at.QuadPart = (LONGLONG)length;
        SetFilePointerEx(handle, at, nullptr, FILE_BEGIN);
        SetEndOfFile(handle);
        CloseHandle(handle);

        unsigned error = 99;
        EXPECT_EQ(ExeFileDiskOpen(path.c_str(), FILE_OPEN_READ, &error), nullptr) << length;
        EXPECT_EQ(error, (unsigned)FILE_ERROR_ACCESS) << length;
        EXPECT_FALSE(ExeFileIsOpen(path.c_str()));
        // Without reading, it opens.
        ExeFileDisk * file = ExeFileDiskOpen(path.c_str(), 0, &error);
        EXPECT_NE(file, nullptr) << length;
        if (file)
            ExeFileDiskRelease(file);
        DeleteFileW(path.c_str());
    }
}

//============================================================================
// Plain disk files: reading and ordered writing
//============================================================================
TEST_F(ExeFileTest, ReadGivesTheWholeFileAndReadersKeepTheirBuffer) {
    Bytes content = Content(1, 70000);
    WriteFixture(L"big.bin", content);
    ExeFileDisk * file = ExeFileDiskOpen(Path(L"big.bin").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    unsigned     bytes;
    const void * old = ExeFileDiskRead(file, &bytes);
    ASSERT_EQ(bytes, content.size());
    EXPECT_TRUE(ExeFileDiskIsReady(file));

    ExeFileDiskWrite(file, "new", 3, false);
    EXPECT_EQ(ReadAll(file), B("new"));
    EXPECT_EQ(Bytes((const u8 *)old, (const u8 *)old + bytes), content);
    ExeFileReadRelease(old);
    ExeFileDiskRelease(file);
    EXPECT_EQ(ReadDisk(L"big.bin"), B("new"));

    WriteFixture(L"empty.bin", Bytes());
    file = ExeFileDiskOpen(Path(L"empty.bin").c_str(), FILE_OPEN_READ, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), Bytes());
    ExeFileDiskRelease(file);
}

TEST_F(ExeFileTest, ExactLengthGrowthWritesTailFirstThenHeadAfterAFlush) {
    WriteFixture(L"grow.bin", B("0123"));
    std::wstring  path = Path(L"grow.bin");
    ExeFileDisk * file = ExeFileDiskOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    ExeFileDiskWrite(file, "abcdefgh", 8, true);
    std::vector<TraceEvent> expected = {
        Issued(EXE_FILE_TRACE_WRITE, 4, 4), Done(EXE_FILE_TRACE_WRITE, 4, 4),
        Issued(EXE_FILE_TRACE_FLUSH, 0, 0), Done(EXE_FILE_TRACE_FLUSH, 0, 0),
        Issued(EXE_FILE_TRACE_WRITE, 0, 4), Done(EXE_FILE_TRACE_WRITE, 0, 4),
    };
    WaitTrace(path, expected.size());
    EXPECT_EQ(TraceOf(path), expected);
    EXPECT_EQ(DiskLength(L"grow.bin"), 8u);
    ExeFileDiskRelease(file);
    EXPECT_EQ(ReadDisk(L"grow.bin"), B("abcdefgh"));
}

TEST_F(ExeFileTest, ExactLengthShrinkIsWrittenThenCut) {
    WriteFixture(L"shrink.bin", B("0123456789"));
    std::wstring  path = Path(L"shrink.bin");
    ExeFileDisk * file = ExeFileDiskOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    ExeFileDiskWrite(file, "xyz", 3, true);
    std::vector<TraceEvent> expected = {
        Issued(EXE_FILE_TRACE_WRITE, 0, 3), Done(EXE_FILE_TRACE_WRITE, 0, 3),
        Issued(EXE_FILE_TRACE_SET_LENGTH, 3, 0), Done(EXE_FILE_TRACE_SET_LENGTH, 3, 0),
    };
    WaitTrace(path, expected.size());
    EXPECT_EQ(TraceOf(path), expected);
    // Cut while still open.
    EXPECT_EQ(DiskLength(L"shrink.bin"), 3u);
    ExeFileDiskRelease(file);
    EXPECT_EQ(ReadDisk(L"shrink.bin"), B("xyz"));
}

TEST_F(ExeFileTest, ShorterContentWithoutTheFlagKeepsTheOldLengthUntilClosed) {
    WriteFixture(L"keep.bin", B("0123456789"));
    ExeFileDisk * file = ExeFileDiskOpen(Path(L"keep.bin").c_str(), FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    ExeFileDiskWrite(file, "abc", 3, false);
    WaitIdle();
    EXPECT_EQ(DiskLength(L"keep.bin"), 10u);
    ExeFileDiskRelease(file);
    EXPECT_EQ(ReadDisk(L"keep.bin"), B("abc"));
}

TEST_F(ExeFileTest, WritesWriteFlushWriteCompleteInIssueOrder) {
    std::wstring  path = Path(L"order.bin");
    ExeFileDisk * file = ExeFileDiskOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    // All queued at once; each waits for the one before it.
    ExeFileDiskWrite(file, "aaaa", 4, true);
    ExeFileDiskWrite(file, "bbbbbbbb", 8, true);
    ExeFileDiskWrite(file, "cc", 2, false);
    std::vector<TraceEvent> expected = {
        Issued(EXE_FILE_TRACE_WRITE, 0, 4), Done(EXE_FILE_TRACE_WRITE, 0, 4),
        Issued(EXE_FILE_TRACE_WRITE, 4, 4), Done(EXE_FILE_TRACE_WRITE, 4, 4),
        Issued(EXE_FILE_TRACE_FLUSH, 0, 0), Done(EXE_FILE_TRACE_FLUSH, 0, 0),
        Issued(EXE_FILE_TRACE_WRITE, 0, 4), Done(EXE_FILE_TRACE_WRITE, 0, 4),
        Issued(EXE_FILE_TRACE_WRITE, 0, 2), Done(EXE_FILE_TRACE_WRITE, 0, 2),
    };
    WaitTrace(path, expected.size());
    EXPECT_EQ(TraceOf(path), expected);
    ExeFileDiskRelease(file);
    EXPECT_EQ(ReadDisk(L"order.bin"), B("cc"));
    EXPECT_EQ(ExeFileGetBytesInFlight(), 0u);
}

TEST_F(ExeFileTest, ReleaseWaitsForTheWritesSoTheFileIsClosedOnDisk) {
    Bytes content = Content(7, 300000);
    for (int round = 0; round < 20; ++round) {
        ExeFileDisk * file = ExeFileDiskOpen(Path(L"quick.bin").c_str(), FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        ExeFileDiskWrite(file, content.data(), (unsigned)content.size(), true);
        ExeFileDiskRelease(file);
        EXPECT_FALSE(ExeFileIsOpen(Path(L"quick.bin").c_str()));
        // Another program can open it at once, exclusively.
        HANDLE other = CreateFileW(Path(L"quick.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(other, INVALID_HANDLE_VALUE);
        CloseHandle(other);
    }
    EXPECT_EQ(ReadDisk(L"quick.bin"), content);
}

//============================================================================
// Text
//============================================================================
TEST_F(ExeFileTest, TextOfEveryMarkIsTerminatedOnAUnit) {
    struct Case { const char * name; Bytes content; std::wstring text; } cases[] = {
        { "little-endian",     Bytes{ 0xFF, 0xFE, 'a', 0, 'b', 0 },     L"\xFEFF" L"ab" },
        { "little-endian odd", Bytes{ 0xFF, 0xFE, 'a', 0, 'b' },        L"\xFEFF" L"a" },
        { "big-endian",        Bytes{ 0xFE, 0xFF, 0, 'a', 0, 'b' },     L"\xFEFF" L"ab" },
        { "big-endian odd",    Bytes{ 0xFE, 0xFF, 0, 'a', 0x4E },       L"\xFEFF" L"a" },
        { "narrow",            B("key=1"),                              L"\xFEFF" L"key=1" },
        { "narrow one byte",   B("z"),                                  L"\xFEFF" L"z" },
        { "empty",             Bytes(),                                 L"\xFEFF" },
        { "lone mark",         Bytes{ 0xFF, 0xFE },                     L"\xFEFF" },
    };
    for (const Case & c : cases) {
        WriteFixture(L"text.bin", c.content);
        ExeFileDisk * file = ExeFileDiskOpen(Path(L"text.bin").c_str(), FILE_OPEN_READ, nullptr);
        ASSERT_NE(file, nullptr) << c.name;
        unsigned        bytes;
        const void *    data  = ExeFileDiskRead(file, &bytes);
        unsigned        chars = 0xDEAD;
        const wchar_t * text  = ExeFileReadText(data, bytes, &chars);
        EXPECT_EQ(std::wstring(text, chars), c.text) << c.name;
        EXPECT_EQ(text[chars], 0) << c.name;
        ExeFileReadRelease(text);
        ExeFileDiskRelease(file);
    }
}

//============================================================================
// Archive streams
//============================================================================
namespace {

// Data of `bytes` bytes that the compressor packs to exactly `packed` bytes;
// empty when none was found.
Bytes DataPackingTo (unsigned bytes, unsigned packed) {
    std::vector<u8> out(bytes);
    for (unsigned repeat = 0; repeat <= bytes; ++repeat) {
        for (unsigned seed = 1; seed < 40; ++seed) {
            Bytes data = Content(seed, bytes);
            for (unsigned i = 0; i < repeat; ++i)
                data[i] = 'a';
            unsigned got = 0;
            CmpCompress(out.data(), &got, data.data(), bytes, nullptr, 0, 0);
            if (got == packed)
                return data;
        }
    }
    return Bytes();
}

} // namespace

TEST_F(ExeFileTest, CompressionIsKeptOnlyWhenItSavesEightBytes) {
    ExeFileArchive * archive = NewArchive(L"pack.arc");
    struct Case { unsigned packed; u32 stored; unsigned extra; } cases[] = {
        { 100, 100, 0 },    // no saving
        { 96, 100, 0 },     // saves 4: plain
        { 92, 100, 8 },     // saves 8: 92 + trailer
        { 88, 96, 8 },
    };
    FileId id = 100;
    for (const Case & c : cases) {
        Bytes data = DataPackingTo(100, c.packed);
        ASSERT_EQ(data.size(), 100u) << c.packed;
        WriteStream(archive, ++id, data);
        unsigned index = ExeFileArchiveFind(archive, id, 0);
        ASSERT_NE(index, 0u);
        // The stored size and trailer, as the copy listing reports them.
        TArray<ArcCopyRecord> records;
        ExeFileArchiveListFiles(archive, &records);
        bool seen = false;
        for (const ArcCopyRecord & r : records) {
            if (r.highestFileId != id)
                continue;
            seen = true;
            EXPECT_EQ(r.bytes, c.stored + c.extra) << c.packed;
        }
        EXPECT_TRUE(seen);
        EXPECT_EQ(ReadStream(archive, id), data) << c.packed;
    }

    // Bit 0 stores compressible data as it is.
    Bytes zeros(4000, 0);
    WriteStream(archive, 200, zeros, 0, EXE_FILE_WRITE_UNCOMPRESSED);
    WriteStream(archive, 201, zeros);
    TArray<ArcCopyRecord> records;
    ExeFileArchiveListFiles(archive, &records);
    for (const ArcCopyRecord & r : records) {
        if (r.highestFileId == 200) {
            EXPECT_EQ(r.bytes, 4000u);
        }
        if (r.highestFileId == 201) {
            EXPECT_LT(r.bytes, 100u);
        }
    }
    EXPECT_EQ(ReadStream(archive, 200), zeros);
    EXPECT_EQ(ReadStream(archive, 201), zeros);
    ExeFileArchiveRelease(archive);

    // And so after a reopen, read-only.
    archive = ExeFileArchiveOpen(Path(L"pack.arc").c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_FALSE(ExeFileArchiveIsWritable(archive));
    EXPECT_EQ(ReadStream(archive, 201), zeros);
    EXPECT_EQ(ReadStream(archive, 103), DataPackingTo(100, 92));
    ExeFileArchiveRelease(archive);
}

TEST_F(ExeFileTest, TwoReadersShareOneBufferAndOneRead) {
    std::wstring     path    = Path(L"share.arc");
    ExeFileArchive * archive = NewArchive(L"share.arc");
    Bytes            data    = Content(3, 5000);
    WriteStream(archive, 7, data, 2, EXE_FILE_WRITE_UNCOMPRESSED);
    ExeFileArchiveRelease(archive);

    archive = ExeFileArchiveOpen(path.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, nullptr);
    WaitIdle();
    size_t          before = TraceOf(path).size();
    ExeFileStream * one    = nullptr;
    ExeFileStream * two    = nullptr;
    ASSERT_TRUE(ExeFileOpen(archive, 7, 2, FILE_OPEN_READ, &one));
    ASSERT_TRUE(ExeFileOpen(archive, 7, 2, FILE_OPEN_READ, &two));
    EXPECT_EQ(one, two);
    unsigned     bytes1, bytes2;
    const void * a = ExeFileRead(archive, 7, 2, &bytes1, one);
    const void * b = ExeFileRead(archive, 7, 2, &bytes2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(Bytes((const u8 *)a, (const u8 *)a + bytes1), data);
    EXPECT_TRUE(ExeFileIsReady(archive, 7, 2));
    ExeFileReadRelease(a);
    ExeFileReadRelease(b);
    std::vector<TraceEvent> events = TraceOf(path);
    events.erase(events.begin(), events.begin() + before);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], Issued(EXE_FILE_TRACE_READ, events[0].offset, 5000));
    EXPECT_EQ(events[1], Done(EXE_FILE_TRACE_READ, events[0].offset, 5000));
    ExeFileClose(archive, 7, 2, &one);
    ExeFileClose(archive, 7, 2, &two);
    EXPECT_EQ(one, nullptr);
    ExeFileArchiveRelease(archive);
}

TEST_F(ExeFileTest, OpenFlagsAskForExistenceReadingOrWriting) {
    ExeFileArchive * archive = NewArchive(L"flags.arc");
    WriteStream(archive, 5, B("five"));
    ExeFileStream * opened = nullptr;
    EXPECT_TRUE(ExeFileOpen(archive, 5, 0, 0, &opened));
    EXPECT_FALSE(ExeFileOpen(archive, 5, 1, 0, &opened));
    EXPECT_FALSE(ExeFileOpen(archive, 6, 0, FILE_OPEN_READ, &opened));
    EXPECT_EQ(opened, nullptr);
    // A writer needs nothing to exist yet.
    EXPECT_TRUE(ExeFileOpen(archive, 6, 0, FILE_OPEN_WRITE, &opened));
    EXPECT_TRUE(ExeFileOpen(archive, 6, 0, FILE_OPEN_READ | FILE_OPEN_WRITE, &opened));
    EXPECT_EQ(opened, nullptr);
    unsigned     bytes = 99;
    const void * data  = ExeFileRead(archive, 6, 0, &bytes, opened);
    EXPECT_EQ(bytes, 0u);
    ExeFileReadRelease(data);
    EXPECT_TRUE(ExeFileWrite(archive, 6, 0, "six", 3, 0, &opened));
    ASSERT_NE(opened, nullptr);
    data = ExeFileRead(archive, 6, 0, &bytes, opened);
    EXPECT_EQ(Bytes((const u8 *)data, (const u8 *)data + bytes), B("six"));
    ExeFileReadRelease(data);
    ExeFileClose(archive, 6, 0, &opened);
    ExeFileArchiveRelease(archive);

    // A read-only archive takes no writer.
    archive = ExeFileArchiveOpen(Path(L"flags.arc").c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_FALSE(ExeFileOpen(archive, 5, 0, FILE_OPEN_WRITE, &opened));
    EXPECT_TRUE(ExeFileOpen(archive, 5, 0, FILE_OPEN_READ, &opened));
    ExeFileClose(archive, 5, 0, &opened);
    unsigned error = 99;
    EXPECT_EQ(ExeFileArchiveOpen(Path(L"flags.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_SHARING);
    ExeFileArchiveRelease(archive);
}

TEST_F(ExeFileTest, ReopenRightAfterAWriteReadsTheWrittenBytes) {
    // With auto-commit, every write finds the commit before it in flight, so
    // its bytes may wait behind a flush: an open must not read the disk then.
    ExeFileArchive * archive = NewArchive(L"race.arc");
    for (unsigned i = 1; i <= 60; ++i) {
        Bytes data = Content(i, 3000 + i * 17);
        WriteStream(archive, i, data, 0, EXE_FILE_WRITE_UNCOMPRESSED);
        EXPECT_EQ(ReadStream(archive, i), data) << i;
    }
    ExeFileArchiveRelease(archive);
}

namespace {

// An archive built byte by byte with one stream per file.
Bytes BuildArchive (const std::vector<std::pair<FileId, TestArc::Stream>> & files, TestArc::Writer * out = nullptr) {
    TestArc::Writer w;
    for (const auto & f : files) {
        TestArc::File file;
        file.ids = { f.first };
        file.streams.push_back(f.second);
        w.files.push_back(file);
    }
    w.Layout();
    Bytes bytes = w.Emit();
    if (out)
        *out = w;
    return bytes;
}

TestArc::Stream WithTrailer (Bytes bytes, const Bytes & trailer) {
    TestArc::Stream s;
    s.bytes = bytes;
    s.bytes.insert(s.bytes.end(), trailer.begin(), trailer.end());
    s.extraBytes = (unsigned)trailer.size();
    return s;
}

// A text that compresses, and its compressed stream.
void CompressibleText (Bytes * text, Bytes * compressed) {
    *text = Content(9, 3000);
    for (size_t i = 0; i < text->size(); i += 3)
        (*text)[i] = 'q';
    std::vector<u8> packed(text->size());
    unsigned        packedBytes = 0;
    CmpCompress(packed.data(), &packedBytes, text->data(), (unsigned)text->size(), nullptr, 0, 0);
    ASSERT_LT(packedBytes, text->size());
    compressed->assign(packed.begin(), packed.begin() + packedBytes);
}

} // namespace

TEST_F(ExeFileTest, StreamsReadThroughTheirTrailersOrAsCorrupt) {
    Bytes text, compressed;
    ASSERT_NO_FATAL_FAILURE(CompressibleText(&text, &compressed));

    Bytes skipRecord = { 0x08, 0x00, 0x01, 0x00, 1, 2, 3, 4 };   // type 1: skipped
    Bytes unknown    = { 0x08, 0x00, 0x02, 0x80, 0, 0, 0, 0 };   // must be understood
    Bytes shortRec   = { 0x02, 0x00, 0x01, 0x00 };               // length below 4
    Bytes huge       = TestArc::CompressedTrailer(0xFFFFFFF0u);  // no allocation from this

    Bytes badData = compressed;
    badData[0] ^= 0xFF;
    badData[badData.size() / 2] ^= 0x55;

    std::vector<std::pair<FileId, TestArc::Stream>> files = {
        { 1, WithTrailer(compressed, TestArc::CompressedTrailer((u32)text.size())) },
        { 2, WithTrailer(B("plain data"), skipRecord) },
        { 3, WithTrailer(B("unknown"), unknown) },
        { 4, WithTrailer(B("short"), shortRec) },
        { 5, WithTrailer(compressed, huge) },
        { 6, WithTrailer(badData, TestArc::CompressedTrailer((u32)text.size())) },
        { 7, WithTrailer(compressed, TestArc::CompressedTrailer((u32)compressed.size() - 1)) },   // smaller than its data
    };
    Bytes image = BuildArchive(files);
    WriteFixture(L"trailers.arc", image);

    CTestLogCapture  log;
    ExeFileArchive * archive = ExeFileArchiveOpen(Path(L"trailers.arc").c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ReadStream(archive, 1), text);
    EXPECT_EQ(ReadStream(archive, 2), B("plain data"));
    for (FileId id = 3; id <= 7; ++id)
        EXPECT_EQ(ReadStream(archive, id), Bytes()) << id;
    ExeFileArchiveRelease(archive);
    EXPECT_EQ(log.Count(L"File 0x3 stream 0x0 is corrupt"), 1);
    EXPECT_EQ(log.Count(L"File 0x5 stream 0x0 is corrupt"), 1);
    EXPECT_EQ(log.Count(L"is corrupt"), 5);
    // Read-only: no repair is asked for.
    EXPECT_EQ(ReadDisk(L"trailers.arc"), image);
}

// A must-understand record this version does not know may come from a later
// version that can read the file. Its stored bytes are intact: the stream
// reads as corrupt, but no repair is asked for, and a repair asked for anyway
// keeps the file as it is.
TEST_F(ExeFileTest, UnknownTrailerReadsAsCorruptAndItsFileStays) {
    TestArc::Stream later = WithTrailer(B("written by a later version"), { 0x08, 0x00, 0x02, 0x80, 1, 2, 3, 4 });
    TestArc::Stream plain = WithTrailer(B("plain"), {});
    Bytes           image = BuildArchive({ { 1, later }, { 2, plain } });
    for (u32 headerFlags : { 0u, (u32)ArcHeader::FLAG_REPAIR_REQUESTED }) {
        SCOPED_TRACE(headerFlags);
        TestArc::Put32(image, 28, headerFlags);
        WriteFixture(L"later.arc", image);
        CTestLogCapture  log;
        ExeFileArchive * archive = ExeFileArchiveOpen(Path(L"later.arc").c_str(), FILE_OPEN_WRITE, nullptr, nullptr);
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(ReadStream(archive, 1), Bytes());
        EXPECT_EQ(ReadStream(archive, 2), B("plain"));
        ExeFileArchiveRelease(archive);
        EXPECT_EQ(log.Count(L"File 0x1 stream 0x0 is corrupt"), 1);

        Bytes after = ReadDisk(L"later.arc");
        ASSERT_GE(after.size(), 32u);
        EXPECT_EQ(TestArc::Get32(after.data() + 28), 0u);
        TestArc::Image img;
        ASSERT_TRUE(TestArc::Read(after, &img, nullptr));
        ASSERT_EQ(img.content.count(1), 1u);
        EXPECT_EQ(img.content[1][0].bytes, later.bytes);
        EXPECT_EQ(img.content[1][0].extraBytes, later.extraBytes);
    }
}

// A trailer sizes the expansion of its stream, up to the compressor's 1 GiB.
// When memory for it cannot be had the stream reads as corrupt and the
// process goes on; the stored bytes are sound, so no repair is asked for, and
// the stream reads whole once memory is there.
TEST_F(ExeFileTest, ExpansionWithoutMemoryReadsAsCorrupt) {
    Bytes text, compressed;
    ASSERT_NO_FATAL_FAILURE(CompressibleText(&text, &compressed));

    Bytes image = BuildArchive({
        { 1, WithTrailer(compressed, TestArc::CompressedTrailer((u32)text.size())) },
        { 2, WithTrailer(compressed, TestArc::CompressedTrailer(CMP_MAX_SOURCE_BYTES)) },
    });
    WriteFixture(L"memory.arc", image);

    CTestLogCapture log;
    ExeFileSetExpansionLimitForTest(1000);
    ExeFileArchive * archive = ExeFileArchiveOpen(Path(L"memory.arc").c_str(), FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ReadStream(archive, 1), Bytes());
    EXPECT_EQ(ReadStream(archive, 2), Bytes());
    ExeFileArchiveRelease(archive);
    ExeFileSetExpansionLimitForTest(0);
    EXPECT_EQ(log.Count(L"File 0x1 stream 0x0 is corrupt"), 1);
    EXPECT_EQ(log.Count(L"File 0x2 stream 0x0 is corrupt"), 1);
    EXPECT_EQ(ReadDisk(L"memory.arc"), image);

    archive = ExeFileArchiveOpen(Path(L"memory.arc").c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ReadStream(archive, 1), text);
    ExeFileArchiveRelease(archive);
}

TEST_F(ExeFileTest, FailedCheckReadsAsEmptyAndAsksForARepair) {
    TestArc::Writer w;
    w.files = { TestArcDamage::MakeFile(1, { 900 }), TestArcDamage::MakeFile(2, { 900 }),
                TestArcDamage::MakeFile(3, { 900 }) };
    w.Layout();
    w.entries[18].crc = 0;      // file 3 has no check
    Bytes image       = w.Emit();
    image[(size_t)w.entries[17].offset + 10] ^= 1;
    image[(size_t)w.entries[18].offset + 5] ^= 1;

    for (unsigned flags : { 0u, (unsigned)FILE_OPEN_WRITE }) {
        WriteFixture(L"crc.arc", image);
        CTestLogCapture  log;
        ExeFileArchive * archive = ExeFileArchiveOpen(Path(L"crc.arc").c_str(), flags, nullptr, nullptr);
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(ReadStream(archive, 1), w.files[0].streams[0].bytes);
        EXPECT_EQ(ReadStream(archive, 2), Bytes());
        Bytes three = w.files[2].streams[0].bytes;
        three[5] ^= 1;
        EXPECT_EQ(ReadStream(archive, 3), three);
        ExeFileArchiveRelease(archive);
        EXPECT_EQ(log.Count(L"File 0x2 stream 0x0 is corrupt"), 1);
        // Only a writable archive asks for the repair; the stored bytes stay.
        Bytes after = ReadDisk(L"crc.arc");
        ASSERT_EQ(after.size(), image.size());
        EXPECT_EQ(TestArc::Get32(after.data() + 28), flags ? 2u : 0u);
        EXPECT_TRUE(std::equal(image.begin() + 512, image.end(), after.begin() + 512));
    }
}

TEST_F(ExeFileTest, ArchiveCutShortIsRepairedWithoutReadingPastItsEnd) {
    // File 2 lies behind the MFT, and the file ends in the middle of it.
    TestArcDamage::History h;
    h.current.files = { TestArcDamage::MakeFile(1, { 3000 }), TestArcDamage::MakeFile(2, { 3000 }) };
    h.moveToEnd     = { 17 };
    Bytes image     = h.Build();
    image.resize((size_t)h.current.entries[17].offset + 1000);
    for (unsigned flags : { 0u, (unsigned)FILE_OPEN_WRITE }) {
        WriteFixture(L"cut.arc", image);
        ExeFileArchive * archive = ExeFileArchiveOpen(Path(L"cut.arc").c_str(), flags, nullptr, nullptr);
        ASSERT_NE(archive, nullptr) << flags;
        EXPECT_EQ(ReadStream(archive, 1), h.current.files[0].streams[0].bytes) << flags;
        EXPECT_EQ(ReadStream(archive, 2), B("<absent>")) << flags;
        ExeFileArchiveRelease(archive);
    }
}

TEST_F(ExeFileTest, ThrottleHoldsWritesWhileTheBytesInFlightReachIt) {
    std::wstring     path    = Path(L"throttle.arc");
    ExeFileArchive * archive = NewArchive(L"throttle.arc");
    const unsigned   SIZE    = 100000;
    // At most one byte: every write waits until nothing is in flight.
    ExeFileSetThrottle(1);
    for (FileId id = 1; id <= 20; ++id)
        WriteStream(archive, id, Content(id, SIZE), 0, EXE_FILE_WRITE_UNCOMPRESSED);
    ExeFileSetThrottle(0);
    WaitIdle();
    // The archive's own small writes (its commits) may start after the
    // streams' last write has completed: the count must come back to zero,
    // not stand at zero at one instant.
    for (int round = 0; round < 60000 && ExeFileGetBytesInFlight(); ++round)
        Sleep(1);
    EXPECT_EQ(ExeFileGetBytesInFlight(), 0u);

    // The engine's own small writes may start between the throttle and the
    // stream's write; no stream's write overlaps another's.
    unsigned inFlight = 0;
    unsigned streams  = 0;
    for (const TraceEvent & e : TraceOf(path)) {
        if (e.kind != EXE_FILE_TRACE_WRITE || e.bytes != SIZE)
            continue;
        if (!e.done) {
            EXPECT_EQ(inFlight, 0u) << streams;
            ++streams;
        }
        inFlight = e.done ? inFlight - 1 : inFlight + 1;
    }
    EXPECT_EQ(streams, 20u);
    ExeFileArchiveRelease(archive);
}

TEST_F(ExeFileTest, ThreadsShareStreamsAndFilesSafely) {
    ExeFileArchive * archive = NewArchive(L"threads.arc");
    for (FileId id = 1; id <= 40; ++id)
        WriteStream(archive, id, Content(id, 500 + id * 100));
    WriteFixture(L"shared.bin", Content(99, 20000));
    std::wstring plain = Path(L"shared.bin");

    std::atomic<unsigned>    failures{ 0 };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            uint32_t x = t + 1;
            for (unsigned i = 0; i < 150; ++i) {
                x         = x * 1103515245u + 12345;
                FileId id = 1 + (x >> 16) % 40;
                // Readers of shared streams, writers of their own.
                ExeFileStream * opened = nullptr;
                if (!ExeFileOpen(archive, id, 0, FILE_OPEN_READ, &opened)) {
                    ++failures;
                    continue;
                }
                unsigned     bytes;
                const void * data = ExeFileRead(archive, id, 0, &bytes, opened);
                Bytes        want = Content(id, 500 + id * 100);
                if (bytes != want.size() || memcmp(data, want.data(), bytes))
                    ++failures;
                ExeFileReadRelease(data);
                ExeFileClose(archive, id, 0, &opened);

                FileId own  = 1000 + t;
                Bytes  mine = Content(own * 1000 + i, 300 + i);
                if (!ExeFileWrite(archive, own, 0, mine.data(), (unsigned)mine.size(), 0, &opened))
                    ++failures;
                data = ExeFileRead(archive, own, 0, &bytes, opened);
                if (bytes != mine.size() || memcmp(data, mine.data(), bytes))
                    ++failures;
                ExeFileReadRelease(data);
                ExeFileClose(archive, own, 0, &opened);

                ExeFileDisk * file = ExeFileDiskOpen(plain.c_str(), FILE_OPEN_READ, nullptr);
                if (!file) {
                    ++failures;
                    continue;
                }
                data = ExeFileDiskRead(file, &bytes);
                if (bytes != 20000)
                    ++failures;
                ExeFileReadRelease(data);
                ExeFileDiskRelease(file);
            }
        });
    }
    for (std::thread & thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0u);
    ExeFileArchiveRelease(archive);
    EXPECT_FALSE(ExeFileIsOpen(Path(L"threads.arc").c_str()));
}

//============================================================================
// Links and removal
//============================================================================
TEST_F(ExeFileTest, LinksShareDataAndRangesNameTheirEnds) {
    ExeFileArchive * archive = NewArchive(L"links.arc");
    WriteStream(archive, 100, B("shared"));
    WriteStream(archive, 300, B("other"));
    EXPECT_TRUE(ExeFileArchiveLink(archive, 200, 100));
    EXPECT_TRUE(ExeFileArchiveLink(archive, 50, 100));
    EXPECT_FALSE(ExeFileArchiveLink(archive, 60, 999));
    EXPECT_EQ(ReadStream(archive, 200), B("shared"));

    FileId lowest = 1, highest = 1;
    EXPECT_TRUE(ExeFileArchiveGetLinkRange(archive, 200, &lowest, &highest));
    EXPECT_EQ(lowest, 50u);
    EXPECT_EQ(highest, 200u);
    EXPECT_FALSE(ExeFileArchiveGetLinkRange(archive, 999, &lowest, &highest));
    EXPECT_EQ(lowest, 0u);
    EXPECT_EQ(highest, 0u);

    // An open reader of shared data may see one of its ids go.
    ExeFileStream * opened = nullptr;
    ASSERT_TRUE(ExeFileOpen(archive, 200, 0, FILE_OPEN_READ, &opened));
    EXPECT_TRUE(ExeFileArchiveRemove(archive, 100));
    EXPECT_TRUE(ExeFileArchiveRemove(archive, 50));
    EXPECT_FALSE(ExeFileArchiveRemove(archive, 100));
    ExeFileClose(archive, 200, 0, &opened);
    EXPECT_EQ(ReadStream(archive, 200), B("shared"));
    EXPECT_EQ(ReadStream(archive, 100), B("<absent>"));
    ExeFileArchiveRelease(archive);

    // The changes were committed and the file cut to the archive's end.
    archive = ExeFileArchiveOpen(Path(L"links.arc").c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ReadStream(archive, 200), B("shared"));
    EXPECT_EQ(ReadStream(archive, 300), B("other"));
    EXPECT_EQ(ExeFileArchiveFind(archive, 50, 0), 0u);
    ExeFileArchiveRelease(archive);
    EXPECT_EQ(DiskLength(L"links.arc") % 512, 0u);
}

TEST_F(ExeFileTest, WithoutAutoCommitChangesWaitForTheFlushMode) {
    std::wstring     path    = Path(L"commit.arc");
    ExeFileArchive * archive = NewArchive(L"commit.arc");
    WaitIdle();
    ExeFileArchiveSetFlushMode(archive, 0);
    WriteStream(archive, 1, B("one"));
    WriteStream(archive, 2, B("two"));
    WaitIdle();
    unsigned flushes = 0;
    for (const TraceEvent & e : TraceOf(path))
        flushes += e.kind == EXE_FILE_TRACE_FLUSH && !e.done;
    // One commit is two flushes; the creation's only so far.
    EXPECT_EQ(flushes, 2u);
    ExeFileArchiveSetFlushMode(archive, 1);
    WaitIdle();
    flushes = 0;
    for (const TraceEvent & e : TraceOf(path))
        flushes += e.kind == EXE_FILE_TRACE_FLUSH && !e.done;
    EXPECT_EQ(flushes, 4u);

    // Every write issued after a flush completes after it.
    std::vector<TraceEvent> events = TraceOf(path);
    for (size_t f = 0; f < events.size(); ++f) {
        if (events[f].kind != EXE_FILE_TRACE_FLUSH || events[f].done)
            continue;
        size_t flushDone = f;
        while (flushDone < events.size()
               && !(events[flushDone].kind == EXE_FILE_TRACE_FLUSH && events[flushDone].done))
            ++flushDone;
        for (size_t w = f + 1; w < events.size(); ++w) {
            if (events[w].kind != EXE_FILE_TRACE_WRITE || events[w].done)
                continue;
            for (size_t d = w + 1; d < events.size(); ++d) {
                if (events[d].kind == EXE_FILE_TRACE_WRITE && events[d].done && events[d].offset == events[w].offset) {
                    EXPECT_GT(d, flushDone);
                }
            }
        }
    }
    ExeFileArchiveRelease(archive);
}

TEST_F(ExeFileTest, CommitWaitReturnsWithTheChangesOnTheMedium) {
    std::wstring     path    = Path(L"wait.arc");
    ExeFileArchive * archive = NewArchive(L"wait.arc");
    WaitIdle();
    ExeFileArchiveSetFlushMode(archive, 0);
    WriteStream(archive, 7, B("stored before the game starts"));
    ASSERT_FALSE(ExeFileArchiveIsCommitted(archive));
    size_t before = TraceOf(path).size();

    EXPECT_TRUE(ExeFileArchiveCommitWait(archive));
    // Nothing waited for here: the commit's last request, the marker behind
    // the header's flush, has completed by the time the call returns.
    EXPECT_TRUE(ExeFileArchiveIsCommitted(archive));
    std::vector<TraceEvent> events = TraceOf(path);
    bool markerDone = false;
    for (size_t i = before; i < events.size(); ++i)
        markerDone |= events[i].kind == EXE_FILE_TRACE_MARKER && events[i].done;
    EXPECT_TRUE(markerDone);
    // With nothing pending it returns at once.
    EXPECT_TRUE(ExeFileArchiveCommitWait(archive));
    ExeFileArchiveRelease(archive);
}

TEST_F(ExeFileTest, MisuseIsFatal) {
    std::wstring path = Path(L"fatal.arc");
    EXPECT_ASSERTION_DEATH({
        ExeFileArchive * archive = ExeFileArchiveOpen(path.c_str(), FILE_OPEN_WRITE, nullptr, nullptr);
        ExeFileStream * opened = nullptr;
        ExeFileWrite(archive, 9, 0, "nine", 4, 0, &opened);
        ExeFileArchiveRemove(archive, 9);
    }, "!open");
    EXPECT_EXIT({
        ExeFileArchive * archive = ExeFileArchiveOpen(path.c_str(), FILE_OPEN_WRITE, nullptr, nullptr);
        ExeFileStream * opened = nullptr;
        ExeFileWrite(archive, 9, 3, "nine", 4, 0, &opened);
        ExeFileArchiveRelease(archive);
    }, ::testing::ExitedWithCode(1), "Assertion: !m_hashTable\\.Head\\(\\)");
}

//============================================================================
// Copies between archives
//============================================================================
namespace {

struct CopyFixture {
    Bytes a = Content(10, 3000), b0 = Content(20, 2000), b1 = Content(21, 100), c = Content(30, 500),
          d = Content(40, 700), oldA = B("old"), destC = B("destination's own 30"), destD = B("newer 41");
};

// Source: 10 linked by 11; 20 with two streams; 30; 40 alone.
// Destination: 11 alone (an old version); 30 (same lowest id); 40 linked
// by 41 (a newer version).
void FillForCopy (ExeFileTest *, ExeFileArchive * source, ExeFileArchive * dest, const CopyFixture & f,
                  void (*write)(ExeFileArchive *, FileId, const Bytes &, unsigned)) {
    // One commit at the end: the pieces lie in the order written.
    ExeFileArchiveSetFlushMode(source, 0);
    write(source, 10, f.a, 0);
    ExeFileArchiveLink(source, 11, 10);
    write(source, 20, f.b0, 0);
    write(source, 20, f.b1, 1);
    write(source, 30, f.c, 0);
    write(source, 40, f.d, 0);
    ExeFileArchiveSetFlushMode(source, 1);
    write(dest, 11, f.oldA, 0);
    write(dest, 30, f.destC, 0);
    write(dest, 40, f.destD, 0);
    ExeFileArchiveLink(dest, 41, 40);
}

std::set<FileId> Ids (ExeFileArchive * archive) {
    TArray<ArcCopyRecord> records;
    ExeFileArchiveListFiles(archive, &records);
    std::set<FileId> ids;
    for (const ArcCopyRecord & r : records) {
        ids.insert(r.lowestFileId);
        ids.insert(r.highestFileId);
    }
    return ids;
}

struct Progress {
    unsigned calls = 0;
    unsigned stopAt = 0;    // 0: never
    u64      lastDone = 0, total = 0;
};

bool ProgressProc (void * param, u64 done, u64 total) {
    Progress * p = (Progress *)param;
    ++p->calls;
    EXPECT_GE(done, p->lastDone);
    p->lastDone = done;
    p->total    = total;
    return p->calls != p->stopAt;
}

} // namespace

class ExeFileCopyTest : public ExeFileTest {
protected:
    static void Write (ExeFileArchive * archive, FileId id, const Bytes & bytes, unsigned stream) {
        ExeFileStream * opened = nullptr;
        EXPECT_TRUE(ExeFileWrite(archive, id, stream, bytes.data(), (unsigned)bytes.size(), 0, &opened));
        ExeFileClose(archive, id, stream, &opened);
    }
};

TEST_F(ExeFileCopyTest, CopiesWhatTheDestinationLacksAndLinksTheIds) {
    ExeFileArchive * source = NewArchive(L"source.arc");
    ExeFileArchive * dest   = NewArchive(L"dest.arc");
    CopyFixture      f;
    FillForCopy(this, source, dest, f, Write);

    TArray<ArcCopyRecord> wanted;
    ExeFileArchiveListFiles(source, &wanted);
    Progress progress;
    bool     canceled = true;
    ExeFileArchiveCopyFiles(source, dest, &wanted, ProgressProc, &progress, &canceled);
    EXPECT_FALSE(canceled);

    // Read front to back; 30 and 40 not copied; one link mark per copied file.
    u64      offset = 0, bytes = 0;
    unsigned links  = 0;
    for (const ArcCopyRecord & r : wanted) {
        EXPECT_GE(r.offset, offset);
        offset = r.offset;
        bool copy = r.lowestFileId == 10 || r.lowestFileId == 20;
        EXPECT_EQ((r.copyFlags & ArcCopyRecord::COPY_STREAM) != 0, copy) << r.lowestFileId;
        if (copy)
            bytes += r.bytes;
        links += (r.copyFlags & ArcCopyRecord::COPY_LINK) != 0 && copy;
    }
    EXPECT_EQ(links, 2u);
    EXPECT_EQ(progress.calls, 3u);
    EXPECT_EQ(progress.lastDone, bytes);
    EXPECT_EQ(progress.total, bytes);

    EXPECT_EQ(ReadStream(dest, 10), f.a);
    EXPECT_EQ(ReadStream(dest, 11), f.a);
    FileId lowest, highest;
    EXPECT_TRUE(ExeFileArchiveGetLinkRange(dest, 10, &lowest, &highest));
    EXPECT_EQ(lowest, 10u);
    EXPECT_EQ(highest, 11u);
    EXPECT_EQ(ReadStream(dest, 20, 0), f.b0);
    EXPECT_EQ(ReadStream(dest, 20, 1), f.b1);
    EXPECT_EQ(ReadStream(dest, 30), f.destC);
    EXPECT_EQ(ReadStream(dest, 40), f.destD);
    EXPECT_EQ(ReadStream(dest, 41), f.destD);
    EXPECT_EQ(Ids(dest), (std::set<FileId>{ 10, 11, 20, 30, 40, 41 }));
    ExeFileArchiveRelease(source);
    ExeFileArchiveRelease(dest);

    dest = ExeFileArchiveOpen(Path(L"dest.arc").c_str(), 0, nullptr, nullptr);
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(ReadStream(dest, 11), f.a);
    EXPECT_EQ(ReadStream(dest, 20, 1), f.b1);
    ExeFileArchiveRelease(dest);
}

TEST_F(ExeFileCopyTest, CancelledCopyLeavesOnlyTemporaryIds) {
    ExeFileArchive * source = NewArchive(L"source.arc");
    ExeFileArchive * dest   = NewArchive(L"dest.arc");
    CopyFixture      f;
    FillForCopy(this, source, dest, f, Write);

    TArray<ArcCopyRecord> wanted;
    ExeFileArchiveListFiles(source, &wanted);
    Progress progress;
    progress.stopAt = 2;
    bool canceled   = false;
    ExeFileArchiveCopyFiles(source, dest, &wanted, ProgressProc, &progress, &canceled);
    EXPECT_TRUE(canceled);
    EXPECT_EQ(progress.calls, 2u);

    // The first record (file 10, written first) was finished and linked; the
    // second (file 20, stream 0) stopped before its link.
    EXPECT_EQ(ReadStream(dest, 10), f.a);
    EXPECT_EQ(ReadStream(dest, 11), f.a);
    EXPECT_EQ(ReadStream(dest, 20), B("<absent>"));
    EXPECT_EQ(ReadStream(dest, 20 | EXE_FILE_COPY_TEMP_BIT, 0), f.b0);
    EXPECT_EQ(ReadStream(dest, 30), f.destC);
    EXPECT_EQ(ReadStream(dest, 41), f.destD);
    EXPECT_EQ(Ids(dest), (std::set<FileId>{ 10, 11, 20 | EXE_FILE_COPY_TEMP_BIT, 30, 40, 41 }));
    ExeFileArchiveRelease(source);
    ExeFileArchiveRelease(dest);
}

//============================================================================
// A full disk
//============================================================================
static unsigned FullDiskHook (bool write, u64, u32) {
    return write ? ERROR_DISK_FULL : 0;
}

// A write the disk refuses for lack of space is a failure the program hears
// of, never the end of the process: the commit it belongs to stays undone,
// the archive closes, and what was committed before is all there on the
// next open.
TEST_F(ExeFileTest, FullDiskFailsTheWriteAndKeepsWhatWasCommitted) {
    FileClearWriteFailure();
    ExeFileArchive * archive = NewArchive(L"full.arc");
    WriteStream(archive, 1, B("committed"));
    // The commit's writes are issued one from another's completion, where
    // WaitIdle can see nothing open: wait for the commit itself, or the
    // full disk could refuse the end of it.
    EXPECT_TRUE(ExeFileArchiveCommitWait(archive));
    WaitIdle();
    EXPECT_EQ(FileGetWriteFailure(), (unsigned)FILE_SUCCESS);

    NtFileSetIssueHookForTest(FullDiskHook);
    WriteStream(archive, 2, B("never stored"));
    WriteStream(archive, 1, B("changed after"));
    // Waiting for the commit ends, with the failure, while the disk is full.
    EXPECT_FALSE(ExeFileArchiveCommitWait(archive));
    WaitIdle();
    EXPECT_EQ(FileGetWriteFailure(), (unsigned)FILE_ERROR_DISK_FULL);
    // The disk is still full while the archive closes.
    ExeFileArchiveRelease(archive);
    WaitIdle();
    NtFileSetIssueHookForTest(nullptr);

    unsigned error = 99;
    archive        = ExeFileArchiveOpen(Path(L"full.arc").c_str(), FILE_OPEN_READ, &error, nullptr);
    ASSERT_NE(archive, nullptr) << error;
    EXPECT_EQ(ReadStream(archive, 1), B("committed"));
    EXPECT_EQ(ReadStream(archive, 2), B("<absent>"));
    ExeFileArchiveRelease(archive);
    WaitIdle();
    FileClearWriteFailure();
}

// An archive that cannot be created for lack of space is refused with an
// error, and the failure is kept for the program to tell.
TEST_F(ExeFileTest, ArchiveCreatedOnAFullDiskIsRefused) {
    FileClearWriteFailure();
    NtFileSetIssueHookForTest(FullDiskHook);
    unsigned         error   = 99;
    ExeFileArchive * archive = ExeFileArchiveOpen(Path(L"nospace.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
    NtFileSetIssueHookForTest(nullptr);
    EXPECT_EQ(archive, nullptr);
    EXPECT_NE(error, (unsigned)FILE_SUCCESS);
    if (archive)
        ExeFileArchiveRelease(archive);
    WaitIdle();
    EXPECT_EQ(FileGetWriteFailure(), (unsigned)FILE_ERROR_DISK_FULL);
    FileClearWriteFailure();
}
