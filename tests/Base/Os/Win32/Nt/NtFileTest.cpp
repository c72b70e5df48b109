// NtFileTest: tests of overlapped file I/O.
// Completion order, flushes and barriers, short and far reads, unbuffered files, waits, errors, retries, file count.
#include "Base/Os/Win32/Nt/NtFile.h"
#include "Base/Os/Win32/Nt/NtForTest.h"
#include "TestUtil.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One notification as the owner saw it.
struct Notified {
    unsigned code;
    u32      ioId;
    void *   opOwner;       // the value given with the operation
    u64      offset;
    void *   buffer;
    u32      bytes;
    unsigned error;
    NtFile * file;
};

// The owner of the files under test: its address is the file's owner value.
class Recorder {
public:
    void Add (const Notified & n) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_seen.push_back(n);
        }
        m_changed.notify_all();
    }
    // The notifications once there are `count` of them (fewer after 10 s).
    std::vector<Notified> WaitFor (size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_seen.size() >= count; });
        return m_seen;
    }

private:
    std::mutex              m_lock;
    std::condition_variable m_changed;
    std::vector<Notified>   m_seen;
};

// Issues and notifications of all files in the order they happened: "I<offset>" and "N<code>:<io id>".
std::mutex               s_eventLock;
std::vector<std::string> s_events;

void LogEvent (const std::string & text) {
    std::lock_guard<std::mutex> lock(s_eventLock);
    s_events.push_back(text);
}

std::vector<std::string> Events () {
    std::lock_guard<std::mutex> lock(s_eventLock);
    return s_events;
}

size_t IndexOf (const std::vector<std::string> & events, const std::string & text) {
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] == text)
            return i;
    }
    return events.size();
}

void RecordNotify (NtFile * file, unsigned code, void * record, void ** ownerValue) {
    Notified n = {};
    n.code     = code;
    n.file     = file;
    if (code == IO_FILE_NOTIFY_READ || code == IO_FILE_NOTIFY_WRITE) {
        const ExeIoFileRwNotify * rw = (const ExeIoFileRwNotify *)record;
        n.ioId    = rw->ioId;
        n.opOwner = rw->ownerValue;
        n.offset  = rw->offset;
        n.buffer  = rw->buffer;
        n.bytes   = rw->bytes;
    }
    else if (code == IO_FILE_NOTIFY_FLUSH) {
        const ExeIoFileFlushNotify * flush = (const ExeIoFileFlushNotify *)record;
        n.ioId    = flush->ioId;
        n.opOwner = flush->ownerValue;
        n.error   = flush->error;
    }
    else {
        const ExeIoFileBarrierNotify * barrier = (const ExeIoFileBarrierNotify *)record;
        n.ioId    = barrier->ioId;
        n.opOwner = barrier->ownerValue;
    }
    LogEvent("N" + std::to_string(code) + ":" + std::to_string(n.ioId));
    ((Recorder *)*ownerValue)->Add(n);
}

// What the issue hook saw, and what it makes the system calls fail with.
struct Issue {
    bool     write;
    u64      offset;
    u32      bytes;
    DWORD    thread;
    bool     onWorker;
    unsigned injected;
};
std::mutex         s_issueLock;
std::vector<Issue> s_issues;        // since the last ResetIssues
std::atomic<u32>   s_failCalls;     // bit i: call i since the last ResetIssues fails
std::atomic<bool>  s_failAll;

unsigned IssueHook (bool write, u64 offset, u32 bytes) {
    LogEvent("I" + std::to_string(offset));
    std::lock_guard<std::mutex> lock(s_issueLock);
    size_t   index = s_issues.size();
    unsigned error = 0;
    if (s_failAll || (index < 32 && (s_failCalls >> index) & 1))
        error = ERROR_NO_SYSTEM_RESOURCES;
    s_issues.push_back({ write, offset, bytes, GetCurrentThreadId(), ExeGetFailWaitCall(), error });
    return error;
}

void ResetIssues (u32 failCalls = 0) {
    std::lock_guard<std::mutex> lock(s_issueLock);
    s_issues.clear();
    s_failCalls = failCalls;
}

std::vector<Issue> Issues () {
    std::lock_guard<std::mutex> lock(s_issueLock);
    return s_issues;
}

std::vector<u8> Pattern (size_t bytes, unsigned seed) {
    std::vector<u8> data(bytes);
    u32 x = seed * 2654435761u + 1;
    for (u8 & b : data) {
        x = x * 1103515245u + 12345u;
        b = (u8)(x >> 16);
    }
    return data;
}

// Sector-aligned memory for unbuffered transfers (pages are aligned enough).
struct PageBuffer {
    explicit PageBuffer (size_t bytes) : bytes(bytes) {
        data = (u8 *)VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    }
    ~PageBuffer () { VirtualFree(data, 0, MEM_RELEASE); }
    PageBuffer (const PageBuffer &)             = delete;
    PageBuffer & operator= (const PageBuffer &) = delete;
    u8 *   data;
    size_t bytes;
};

std::wstring ScratchFolder () {
    return TestCurrentFolder() + L"\\NtFileScratch";
}

class NtFileTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_folder = ScratchFolder();
        TestRemoveTree(m_folder);
        CreateDirectoryW(m_folder.c_str(), nullptr);
        {
            std::lock_guard<std::mutex> lock(s_eventLock);
            s_events.clear();
        }
        ResetIssues();
        s_failAll = false;
        m_testThread = GetCurrentThreadId();
        NtFileSetIssueHookForTest(IssueHook);
    }
    void TearDown () override {
        NtFileSetIssueHookForTest(nullptr);
        TestRemoveTree(m_folder);
    }

    std::wstring Path (const wchar_t * name) const { return m_folder + L"\\" + name; }

    NtFile * Open (const wchar_t * name, unsigned flags, unsigned * error = nullptr, u64 * size = nullptr,
                   u64 * time = nullptr) {
        unsigned ignored;
        return ExeIoFileOpen(Path(name).c_str(), RecordNotify, error ? error : &ignored, flags, &m_owner, size,
                             time);
    }

    void MakeFile (const wchar_t * name, const std::vector<u8> & content) {
        HANDLE handle = CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        if (!content.empty())
            WriteFile(handle, content.data(), (DWORD)content.size(), &written, nullptr);
        CloseHandle(handle);
        ASSERT_EQ(written, content.size());
    }

    std::vector<u8> ReadWhole (const wchar_t * name) {
        std::vector<u8> content;
        HANDLE handle = CreateFileW(Path(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return content;
        LARGE_INTEGER size;
        GetFileSizeEx(handle, &size);
        content.resize((size_t)size.QuadPart);
        DWORD read = 0;
        if (!content.empty())
            ReadFile(handle, content.data(), (DWORD)content.size(), &read, nullptr);
        CloseHandle(handle);
        content.resize(read);
        return content;
    }

    std::wstring m_folder;
    Recorder     m_owner;
    DWORD        m_testThread = 0;
};

using NtFileDeathTest = NtFileTest;

} // namespace

//============================================================================
// Completion order, flushes and barriers
//============================================================================
TEST_F(NtFileTest, WritesAndFlushCompleteInIssueOrder) {
    unsigned error = 99;
    NtFile * file  = Open(L"order.bin", IO_FILE_OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, 0u);

    std::vector<u8> a = Pattern(4096, 1), b = Pattern(4096, 2), c = Pattern(4096, 3);
    int owners[4];
    EXPECT_EQ(ExeIoFileWrite(file, 0, a.data(), 4096, IO_FILE_RW_NOTIFY, &owners[0]), 1u);
    EXPECT_EQ(ExeIoFileWrite(file, 4096, b.data(), 4096, IO_FILE_RW_NOTIFY, &owners[1]), 2u);
    EXPECT_EQ(ExeIoFileFlush(file, IO_FILE_DONT_TRUNCATE, true, &owners[2]), 3u);
    EXPECT_EQ(ExeIoFileWrite(file, 8192, c.data(), 4096, IO_FILE_RW_NOTIFY, &owners[3]), 4u);

    std::vector<Notified> seen = m_owner.WaitFor(4);
    ASSERT_EQ(seen.size(), 4u);
    // The two writes in the order they completed, then the flush, then the held-back write.
    EXPECT_EQ(seen[0].code, (unsigned)IO_FILE_NOTIFY_WRITE);
    EXPECT_EQ(seen[1].code, (unsigned)IO_FILE_NOTIFY_WRITE);
    EXPECT_EQ(seen[0].ioId + seen[1].ioId, 3u);
    EXPECT_EQ(seen[2].code, (unsigned)IO_FILE_NOTIFY_FLUSH);
    EXPECT_EQ(seen[2].ioId, 3u);
    EXPECT_EQ(seen[2].opOwner, &owners[2]);
    EXPECT_EQ(seen[2].error, 0u);
    EXPECT_EQ(seen[3].code, (unsigned)IO_FILE_NOTIFY_WRITE);
    EXPECT_EQ(seen[3].ioId, 4u);
    EXPECT_EQ(seen[3].opOwner, &owners[3]);
    EXPECT_EQ(seen[3].offset, 8192u);
    EXPECT_EQ(seen[3].buffer, (void *)c.data());
    EXPECT_EQ(seen[3].bytes, 4096u);
    for (const Notified & n : seen)
        EXPECT_EQ(n.file, file);

    // The third write went to the system only once the flush had run.
    std::vector<std::string> events = Events();
    size_t flushed = IndexOf(events, "N0:3");
    ASSERT_LT(flushed, events.size());
    EXPECT_LT(IndexOf(events, "I0"), flushed);
    EXPECT_LT(IndexOf(events, "I4096"), flushed);
    EXPECT_GT(IndexOf(events, "I8192"), flushed);
    EXPECT_LT(IndexOf(events, "I8192"), events.size());

    EXPECT_TRUE(ExeIoFileWait(file, 4, INFINITE));
    ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);

    std::vector<u8> expect = a;
    expect.insert(expect.end(), b.begin(), b.end());
    expect.insert(expect.end(), c.begin(), c.end());
    EXPECT_EQ(ReadWhole(L"order.bin"), expect);
}

TEST_F(NtFileTest, FlushTruncatesBeforeLaterWritesAndBarrierComesLast) {
    NtFile * file = Open(L"trunc.bin", IO_FILE_OPEN_WRITE);
    ASSERT_NE(file, nullptr);
    std::vector<u8> head = Pattern(8192, 4), tail = Pattern(512, 5);
    EXPECT_EQ(ExeIoFileWrite(file, 0, head.data(), 8192, IO_FILE_RW_NOTIFY, nullptr), 1u);
    EXPECT_EQ(ExeIoFileFlush(file, 4096, true, nullptr), 2u);
    // Issued before the flush had run, this write would be cut by its truncation.
    EXPECT_EQ(ExeIoFileWrite(file, 4096, tail.data(), 512, IO_FILE_RW_NOTIFY, nullptr), 3u);
    int barrierOwner;
    EXPECT_EQ(ExeIoFileNotify(file, true, &barrierOwner), 4u);

    std::vector<Notified> seen = m_owner.WaitFor(4);
    ASSERT_EQ(seen.size(), 4u);
    const unsigned codes[] = { IO_FILE_NOTIFY_WRITE, IO_FILE_NOTIFY_FLUSH, IO_FILE_NOTIFY_WRITE,
                               IO_FILE_NOTIFY_BARRIER };
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].code, codes[i]) << i;
        EXPECT_EQ(seen[i].ioId, i + 1) << i;
    }
    EXPECT_EQ(seen[1].error, 0u);
    EXPECT_EQ(seen[3].opOwner, &barrierOwner);
    EXPECT_TRUE(ExeIoFileWait(file, 4, INFINITE));
    ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);

    std::vector<u8> expect(head.begin(), head.begin() + 4096);
    expect.insert(expect.end(), tail.begin(), tail.end());
    EXPECT_EQ(ReadWhole(L"trunc.bin"), expect);
}

TEST_F(NtFileTest, CloseTruncatesAndUnnotifiedBarrierStillOrders) {
    NtFile * file = Open(L"close.bin", IO_FILE_OPEN_WRITE);
    ASSERT_NE(file, nullptr);
    std::vector<u8> data = Pattern(3000, 6);
    ExeIoFileWrite(file, 0, data.data(), 3000, 0, nullptr);
    u32 barrier = ExeIoFileNotify(file, false, nullptr);
    EXPECT_EQ(barrier, 2u);
    EXPECT_TRUE(ExeIoFileWait(file, barrier, INFINITE));
    EXPECT_TRUE(ExeIoFileWait(file, 1, 0));
    ExeIoFileClose(file, 1000);
    EXPECT_EQ(ReadWhole(L"close.bin"), std::vector<u8>(data.begin(), data.begin() + 1000));
    EXPECT_TRUE(m_owner.WaitFor(0).empty());
}

//============================================================================
// Short reads, far offsets and unbuffered files
//============================================================================
TEST_F(NtFileTest, UnbufferedReadPastTheEndIsZeroFilled) {
    // Found out first: the file's length is one sector and a bit.
    NtFile * probe = Open(L"short.bin", IO_FILE_OPEN_WRITE | IO_FILE_OPEN_UNBUFFERED);
    ASSERT_NE(probe, nullptr);
    unsigned sector = NtFileGetSectorSize(probe);
    ExeIoFileClose(probe, IO_FILE_DONT_TRUNCATE);
    EXPECT_GE(sector, 512u);
    EXPECT_EQ(sector & (sector - 1), 0u);

    std::vector<u8> content = Pattern(sector + 100, 7);
    MakeFile(L"short.bin", content);
    u64      size  = 0;
    unsigned error = 99;
    NtFile * file  = Open(L"short.bin", IO_FILE_OPEN_UNBUFFERED | IO_FILE_OPEN_EXISTING, &error, &size);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(size, content.size());
    EXPECT_EQ(NtFileGetSectorSize(file), sector);

    PageBuffer buffer(4 * sector);
    memset(buffer.data, 0xCC, buffer.bytes);
    EXPECT_EQ(ExeIoFileRead(file, 0, buffer.data, 2 * sector, IO_FILE_RW_NOTIFY, nullptr), 1u);
    std::vector<Notified> seen = m_owner.WaitFor(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, (unsigned)IO_FILE_NOTIFY_READ);
    EXPECT_EQ(seen[0].bytes, 2 * sector);
    EXPECT_EQ(memcmp(buffer.data, content.data(), content.size()), 0);
    EXPECT_EQ(std::vector<u8>(buffer.data + content.size(), buffer.data + 2 * sector),
              std::vector<u8>(2 * sector - content.size(), 0));
    EXPECT_EQ(buffer.data[2 * sector], 0xCC);

    // Wholly past the end: nothing but zeroes, and the synchronous call returns only then.
    memset(buffer.data, 0xCC, buffer.bytes);
    EXPECT_EQ(ExeIoFileRead(file, 4 * (u64)sector, buffer.data, sector, IO_FILE_RW_SYNC, nullptr), 2u);
    EXPECT_EQ(std::vector<u8>(buffer.data, buffer.data + sector), std::vector<u8>(sector, 0));
    EXPECT_EQ(buffer.data[sector], 0xCC);
    ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

TEST_F(NtFileTest, TransfersBeyondFourGiB) {
    // Sparse on the host's file system; truncated again before it is removed.
    const u64 farOffset = 0x140000000ull + 8192;
    NtFile *  file = Open(L"farOffset.bin", IO_FILE_OPEN_WRITE);
    ASSERT_NE(file, nullptr);
    std::vector<u8> high = Pattern(4096, 8), low = Pattern(4096, 9);
    ExeIoFileWrite(file, farOffset, high.data(), 4096, IO_FILE_RW_SYNC, nullptr);
    ExeIoFileWrite(file, farOffset - 0x100000000ull, low.data(), 4096, IO_FILE_RW_SYNC, nullptr);

    std::vector<u8> readHigh(4096), readLow(4096);
    ExeIoFileRead(file, farOffset, readHigh.data(), 4096, IO_FILE_RW_SYNC, nullptr);
    ExeIoFileRead(file, farOffset - 0x100000000ull, readLow.data(), 4096, IO_FILE_RW_NOTIFY, nullptr);
    std::vector<Notified> seen = m_owner.WaitFor(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].offset, farOffset - 0x100000000ull);
    EXPECT_EQ(readHigh, high);
    EXPECT_EQ(readLow, low);
    ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);

    u64 size = 0;
    file     = Open(L"farOffset.bin", IO_FILE_OPEN_EXISTING, nullptr, &size);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(size, farOffset + 4096);
    ExeIoFileClose(file, 0);
}

TEST_F(NtFileDeathTest, UnbufferedAlignmentIsChecked) {
    struct Case {
        u64         offset;
        u32         bytes;
        size_t      bufferOffset;
        const char* text;
    };
    const Case cases[] = {
        { 256, 512, 0, "! (offset & file->sectorSizeMask)" },
        { 0, 100, 0, "! (bytes & file->sectorSizeMask)" },
        { 0, 512, 16, "! ((unsigned_ptr) buffer & file->sectorSizeMask)" },
    };
    for (const Case & c : cases) {
        EXPECT_ASSERTION_DEATH(
            {
                NtFile *   file = Open(L"align.bin", IO_FILE_OPEN_WRITE | IO_FILE_OPEN_UNBUFFERED);
                PageBuffer buffer(8192);
                ExeIoFileRead(file, c.offset, buffer.data + c.bufferOffset, c.bytes, 0, nullptr);
            },
            c.text);
    }
    EXPECT_ASSERTION_DEATH(
        {
            NtFile * file = Open(L"align.bin", IO_FILE_OPEN_WRITE | IO_FILE_OPEN_UNBUFFERED);
            ExeIoFileFlush(file, 1000, false, nullptr);
        },
        "(truncateSize == IO_FILE_DONT_TRUNCATE) || !(truncateSize & file->sectorSizeMask)");
    EXPECT_ASSERTION_DEATH(NtFileGetSectorSize(Open(L"align.bin", IO_FILE_OPEN_WRITE)), "file->sectorSizeMask");
}

TEST_F(NtFileDeathTest, ShortTransferOfBufferedFileIsFatal) {
    MakeFile(L"tiny.bin", Pattern(100, 10));
    EXPECT_ASSERTION_DEATH(
        {
            NtFile * file = Open(L"tiny.bin", 0);
            u8       buffer[200];
            ExeIoFileRead(file, 0, buffer, sizeof(buffer), IO_FILE_RW_SYNC, nullptr);
        },
        "Disk read failed");
}

TEST_F(NtFileDeathTest, FlagMisuseIsFatal) {
    EXPECT_ASSERTION(Open(L"flags.bin", IO_FILE_OPEN_WRITE | IO_FILE_OPEN_READONLY), "(flags & FLAGS) != FLAGS");
    EXPECT_ASSERTION_DEATH(
        {
            NtFile * file = Open(L"flags.bin", IO_FILE_OPEN_WRITE);
            u8       byte = 0;
            ExeIoFileWrite(file, 0, &byte, 1, IO_FILE_RW_NOTIFY | IO_FILE_RW_SYNC, nullptr);
        },
        "(flags & FLAGS) != FLAGS");
}

//============================================================================
// Waits
//============================================================================
TEST_F(NtFileTest, WaitOnAQueuedOpTimesOutThenSucceeds) {
    NtFile * file = Open(L"wait.bin", IO_FILE_OPEN_WRITE);
    ASSERT_NE(file, nullptr);
    std::vector<u8> data = Pattern(2048, 11);
    u32 first = ExeIoFileWrite(file, 0, data.data(), 1024, 0, nullptr);
    EXPECT_TRUE(ExeIoFileWait(file, first, INFINITE));
    // Done already: at once, even without time to wait.
    EXPECT_TRUE(ExeIoFileWait(file, first, 0));

    // The system keeps running short, so the write stays queued.
    s_failAll   = true;
    u32 second  = ExeIoFileWrite(file, 1024, data.data() + 1024, 1024, 0, nullptr);
    EXPECT_FALSE(ExeIoFileWait(file, second, 0));
    EXPECT_FALSE(ExeIoFileWait(file, second, 50));
    s_failAll = false;
    EXPECT_TRUE(ExeIoFileWait(file, second, INFINITE));
    ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);
    EXPECT_EQ(ReadWhole(L"wait.bin"), data);
}

TEST_F(NtFileDeathTest, WaitMisuseIsFatal) {
    EXPECT_ASSERTION_DEATH(ExeIoFileWait(Open(L"wait.bin", IO_FILE_OPEN_WRITE), 0, 0), "ioId");
    // Workers complete I/O and must never block, not even for a moment.
    EXPECT_ASSERTION_DEATH(
        {
            NtFile * file = Open(L"wait.bin", IO_FILE_OPEN_WRITE);
            NtPostCallback([](void * param) { ExeIoFileWait((NtFile *)param, 1, 0); }, file);
            Sleep(20000);
        },
        "AssertCanWait");
}

//============================================================================
// Resource shortage
//============================================================================
TEST_F(NtFileTest, ResourceErrorIsRetriedByTheTimer) {
    NtFile * file = Open(L"retry.bin", IO_FILE_OPEN_WRITE);
    ASSERT_NE(file, nullptr);
    std::vector<u8> data = Pattern(4096, 12);
    ResetIssues(1);
    EXPECT_EQ(ExeIoFileWrite(file, 0, data.data(), 4096, IO_FILE_RW_NOTIFY, nullptr), 1u);
    std::vector<Notified> seen = m_owner.WaitFor(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bytes, 4096u);

    std::vector<Issue> issues = Issues();
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].injected, (unsigned)ERROR_NO_SYSTEM_RESOURCES);
    EXPECT_EQ(issues[0].thread, m_testThread);
    // Issued again, whole, by the retry timer: neither the caller nor a worker.
    EXPECT_EQ(issues[1].injected, 0u);
    EXPECT_EQ(issues[1].bytes, 4096u);
    EXPECT_NE(issues[1].thread, m_testThread);
    EXPECT_FALSE(issues[1].onWorker);
    ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);
    EXPECT_EQ(ReadWhole(L"retry.bin"), data);
}

TEST_F(NtFileTest, LargeTransfersAreSplitUnderResourceShortage) {
    const u32 MiB  = 0x100000;
    const u32 size = 10 * MiB;
    NtFile *  file = Open(L"split.bin", IO_FILE_OPEN_WRITE);
    ASSERT_NE(file, nullptr);
    std::vector<u8> data = Pattern(size, 13);
    ExeIoFileWrite(file, 0, data.data(), size, IO_FILE_RW_SYNC, nullptr);

    // Who issues a piece: the caller, a worker completing an earlier piece, or the retry timer.
    enum { CALLER, WORKER, TIMER };
    struct Expect {
        u32      offsetMiB;
        u32      sizeMiB;
        bool     fails;
        unsigned by;
    };
    struct Case {
        const char *        name;
        bool                sync;
        u32                 failCalls;
        std::vector<Expect> issues;
    };
    const Case cases[] = {
        { "split once", false, 1, { { 0, 10, true, CALLER }, { 0, 4, false, CALLER }, { 4, 4, false, CALLER },
                                    { 8, 2, false, CALLER } } },
        { "split once, synchronous", true, 1,
          { { 0, 10, true, CALLER }, { 0, 4, false, CALLER }, { 4, 4, false, CALLER }, { 8, 2, false, CALLER } } },
        // A piece short of resources while the first is in flight goes on when that completes.
        { "piece behind one in flight", false, 0b101,
          { { 0, 10, true, CALLER }, { 0, 4, false, CALLER }, { 4, 4, true, CALLER }, { 4, 4, false, WORKER },
            { 8, 2, false, WORKER } } },
        { "piece behind one in flight, synchronous", true, 0b101,
          { { 0, 10, true, CALLER }, { 0, 4, false, CALLER }, { 4, 4, true, CALLER }, { 4, 4, false, CALLER },
            { 8, 2, false, CALLER } } },
        // With nothing in flight the transfer waits for the retry timer, or sleeps when synchronous.
        { "nothing in flight", false, 0b11,
          { { 0, 10, true, CALLER }, { 0, 4, true, CALLER }, { 0, 4, false, TIMER }, { 4, 4, false, TIMER },
            { 8, 2, false, TIMER } } },
        { "nothing in flight, synchronous", true, 0b11,
          { { 0, 10, true, CALLER }, { 0, 4, true, CALLER }, { 0, 4, false, CALLER }, { 4, 4, false, CALLER },
            { 8, 2, false, CALLER } } },
    };
    size_t notified = 0;
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> back(size);
        ResetIssues(c.failCalls);
        if (c.sync) {
            ExeIoFileRead(file, 0, back.data(), size, IO_FILE_RW_SYNC, nullptr);
        }
        else {
            ExeIoFileRead(file, 0, back.data(), size, IO_FILE_RW_NOTIFY, nullptr);
            std::vector<Notified> seen = m_owner.WaitFor(++notified);
            ASSERT_EQ(seen.size(), notified);
            EXPECT_EQ(seen.back().bytes, size);
        }
        EXPECT_TRUE(back == data);

        std::vector<Issue> issues = Issues();
        ASSERT_EQ(issues.size(), c.issues.size());
        for (size_t i = 0; i < issues.size(); ++i) {
            const Expect & e = c.issues[i];
            EXPECT_FALSE(issues[i].write) << i;
            EXPECT_EQ(issues[i].offset, (u64)e.offsetMiB * MiB) << i;
            EXPECT_EQ(issues[i].bytes, e.sizeMiB * MiB) << i;
            EXPECT_EQ(issues[i].injected != 0, e.fails) << i;
            unsigned by = issues[i].thread == m_testThread ? CALLER : issues[i].onWorker ? WORKER : TIMER;
            EXPECT_EQ(by, e.by) << i;
        }
    }
    // Each transfer notified once, and the pieces came off the byte count exactly once.
    EXPECT_EQ(m_owner.WaitFor(notified).size(), notified);
    EXPECT_TRUE(ExeIoFileWait(file, 1 + arrsize(cases), INFINITE));
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_FILE_BYTES_READING), 0);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_FILE_BYTES_WRITING), 0);
    ExeIoFileClose(file, 0);
}

TEST_F(NtFileTest, QueuedOpBehindAQueuedHeadFollowsIt) {
    NtFile * file = Open(L"queue.bin", IO_FILE_OPEN_WRITE);
    ASSERT_NE(file, nullptr);
    std::vector<u8> data = Pattern(8192, 14);
    ResetIssues(3);
    ExeIoFileWrite(file, 0, data.data(), 4096, IO_FILE_RW_NOTIFY, nullptr);
    ExeIoFileWrite(file, 4096, data.data() + 4096, 4096, IO_FILE_RW_NOTIFY, nullptr);
    std::vector<Notified> seen = m_owner.WaitFor(2);
    ASSERT_EQ(seen.size(), 2u);
    // Each write is notified by the worker that completes it, so the two
    // notices may come in either order; the issue order is the rule.
    EXPECT_EQ(seen[0].ioId + seen[1].ioId, 3u);
    EXPECT_NE(seen[0].ioId, seen[1].ioId);
    std::vector<u64> issued;
    for (const Issue & issue : Issues())
        if (!issue.injected)
            issued.push_back(issue.offset);
    EXPECT_EQ(issued, (std::vector<u64> { 0, 4096 }));
    ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);
    EXPECT_EQ(ReadWhole(L"queue.bin"), data);
}

//============================================================================
// Opening, closing and the file count
//============================================================================
TEST_F(NtFileTest, OpenReportsExecutiveErrorCodes) {
    MakeFile(L"exists.bin", Pattern(10, 15));
    MakeFile(L"locked.bin", Pattern(10, 16));
    MakeFile(L"shared.bin", Pattern(10, 17));
    CreateDirectoryW(Path(L"folder").c_str(), nullptr);
    HANDLE locked = CreateFileW(Path(L"locked.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE shared = CreateFileW(Path(L"shared.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);

    struct Case {
        const wchar_t * name;
        unsigned        flags;
        bool            opens;
        unsigned        error;
    };
    const Case cases[] = {
        { L"missing.bin", IO_FILE_OPEN_WRITE | IO_FILE_OPEN_EXISTING, false, EXE_IO_NOT_FOUND },
        { L"missing.bin", 0, false, EXE_IO_NOT_FOUND },
        { L"missing.bin", IO_FILE_OPEN_READONLY, false, EXE_IO_NOT_FOUND },
        { L"nofolder\\x.bin", IO_FILE_OPEN_WRITE, false, EXE_IO_BAD_PATH },
        { L"folder", IO_FILE_OPEN_WRITE, false, EXE_IO_ACCESS_DENIED },
        { L"folder", 0, false, EXE_IO_ACCESS_DENIED },
        { L"locked.bin", IO_FILE_OPEN_WRITE, false, EXE_IO_SHARING_VIOLATION },
        { L"locked.bin", 0, false, EXE_IO_SHARING_VIOLATION },
        { L"shared.bin", IO_FILE_OPEN_WRITE, false, EXE_IO_SHARING_VIOLATION },
        // Read-only access is had, and the error says why write access was not.
        { L"shared.bin", 0, true, EXE_IO_SHARING_VIOLATION },
        { L"exists.bin", IO_FILE_OPEN_READONLY, true, EXE_IO_SHARING_VIOLATION },
        { L"exists.bin", IO_FILE_OPEN_WRITE | IO_FILE_OPEN_EXISTING, true, EXE_IO_SUCCESS },
        { L"created.bin", IO_FILE_OPEN_WRITE, true, EXE_IO_SUCCESS },
    };
    for (const Case & c : cases) {
        unsigned error = 99;
        NtFile * file  = Open(c.name, c.flags, &error);
        EXPECT_EQ(file != nullptr, c.opens) << c.name << " " << c.flags;
        EXPECT_EQ(error, c.error) << c.name << " " << c.flags;
        if (file)
            ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);
    }
    CloseHandle(locked);
    CloseHandle(shared);
}

TEST_F(NtFileTest, OpenReportsSizeAndTimeAndSetsTime) {
    MakeFile(L"time.bin", Pattern(1234, 19));
    u64      size = 0, time = 0;
    unsigned error = 99;
    NtFile * file  = Open(L"time.bin", 0, &error, &size, &time);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(size, 1234u);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(Path(L"time.bin").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(time, ((u64)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime);

    const u64 newTime = 0x01D0000012345670ull;
    NtFileSetTime(file, newTime);
    ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);
    file = Open(L"time.bin", 0, &error, &size, &time);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(time, newTime);
    ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

TEST_F(NtFileTest, OpenExUsesTheCallersSystemValues) {
    unsigned error = 99;
    u64      size  = 1;
    NtFile * file  = NtFileOpenEx(Path(L"ex.bin").c_str(), RecordNotify, &error, GENERIC_READ | GENERIC_WRITE,
                                  CREATE_NEW, 0, FILE_FLAG_NO_BUFFERING, &m_owner, &size, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_GE(NtFileGetSectorSize(file), 512u);
    ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);

    file = NtFileOpenEx(Path(L"ex.bin").c_str(), RecordNotify, &error, GENERIC_READ, CREATE_NEW, 0, 0, &m_owner,
                        nullptr, nullptr);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(error, (unsigned)EXE_IO_ACCESS_DENIED);
}

TEST_F(NtFileTest, FileObjectsAreCountedUntilTheirLastOpCompletes) {
    ExeInitOnce();
    const int before = ExeGetIoPerfCounter(IOPERF_FILES);
    NtFile *  one    = Open(L"one.bin", IO_FILE_OPEN_WRITE);
    NtFile *  two    = Open(L"two.bin", IO_FILE_OPEN_WRITE);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_FILES), before + 2);
    ExeIoFileClose(one, IO_FILE_DONT_TRUNCATE);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_FILES), before + 1);

    // Closed with a write in flight: the object lives on until it completes.
    std::vector<u8> data = Pattern(1 << 20, 20);
    ExeIoFileWrite(two, 0, data.data(), (u32)data.size(), 0, nullptr);
    ExeIoFileClose(two, IO_FILE_DONT_TRUNCATE);
    for (int i = 0; i < 1000 && ExeGetIoPerfCounter(IOPERF_FILES) != before; ++i)
        Sleep(10);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_FILES), before);
    EXPECT_EQ(ReadWhole(L"two.bin"), data);
}

TEST_F(NtFileDeathTest, ClosingWithANotifiedOpPendingIsFatal) {
    EXPECT_ASSERTION_DEATH(
        {
            s_failAll     = true;
            NtFile * file = Open(L"pending.bin", IO_FILE_OPEN_WRITE);
            u8       byte = 0;
            ExeIoFileWrite(file, 0, &byte, 1, IO_FILE_RW_NOTIFY, nullptr);
            ExeIoFileClose(file, IO_FILE_DONT_TRUNCATE);
        },
        "IoFileClose");
}

TEST_F(NtFileDeathTest, FileLeftOpenAtExitIsFatal) {
    std::wstring path = Path(L"leak.bin");
    std::string  narrow(path.begin(), path.end());
    EXPECT_EXIT(
        {
            Open(L"leak.bin", IO_FILE_OPEN_WRITE);
            exit(0);
        },
        ::testing::ExitedWithCode(1), AssertionPattern(("Error: file '" + narrow + "' still open").c_str()));
}
