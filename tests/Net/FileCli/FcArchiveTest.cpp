// FcArchiveTest: the archive writer over a scratch archive: parking, verifying, storing, tables and re-linking.
#include "Base/Compress/Cmp.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/EventTestDrive.h"
#include "Game/Download/DnBloat.h"
#include "Game/Download/DownloadForTest.h"
#include "Net/FileCli/FcForTest.h"
#include "Net/FileCli/FcInt.h"
#include "../../Game/Net/Cli/GcScratchArchive.h"
#include "TestUtil.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

// What start-up hands the file client in the game, handed over before any
// test runs: the download sorter's expander and the event engine's contexts.
void * ArchGetActive () {
    return EventContextGetActive();
}
FcDrainProc g_archDrain;
void        ArchOnQuitEvent (const EventInfo *, const void *) {
    g_archDrain();
}
void ArchOnQuit (FcDrainProc drain) {
    g_archDrain = drain;
    EventSetHandler(EVENT_QUIT, ArchOnQuitEvent, 0);
}
void ArchSetBit (void * context, unsigned sequence) {
    EventContextSetBit((EventContext *)context, sequence);
}
const FcContextHooks kArchHooks = { ArchGetActive, ArchOnQuit, ArchSetBit };
struct ArchWiring {
    ArchWiring () {
        DnBloatRegister();
        FcSetContextHooks(&kArchHooks);
    }
} g_archWiring;

const u32 kSaved = FC_SAVED_ID_BIT;

// The CRC-32 of zip, written here bit by bit so that the writer's check is
// compared with an independent one.
u32 ArchCrc32 (const std::string & bytes) {
    u32 crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string ArchLe32 (u32 value) {
    return std::string{ (char)value, (char)(value >> 8), (char)(value >> 16), (char)(value >> 24) };
}

// What the server sends for a file: checksum over the content and the file id.
u32 ArchChecksum (const std::string & content, u32 fileId) {
    return ArchCrc32(content + ArchLe32(fileId));
}

// A stream of the compressor, against an older version when one is given.
std::string ArchCompress (const std::string & content, const std::string * old = nullptr) {
    std::vector<u8> out(content.size());
    unsigned        outBytes = 0;
    CmpCompress(out.data(), &outBytes, content.data(), (unsigned)content.size(), old ? old->data() : nullptr,
                old ? (unsigned)old->size() : 0, 0);
    return std::string((const char *)out.data(), outBytes);
}

// Text that compresses well, different for every seed.
std::string ArchContent (unsigned seed, unsigned bytes = 3000) {
    std::string text;
    while (text.size() < bytes)
        text += "line " + std::to_string(seed) + " of the file, number " + std::to_string(text.size() / 40) + "\n";
    text.resize(bytes);
    return text;
}

// A chunk file of that form type.
std::string ArchRiff (unsigned type) {
    std::string riff = "ffxq";
    riff += (char)type;
    riff += ArchContent(type, 200);
    return riff;
}

std::string ArchTable (const std::vector<std::vector<u32>> & entries) {
    std::string table = ArchLe32(0);
    for (const std::vector<u32> & entry : entries) {
        for (u32 word : entry)
            table += ArchLe32(word);
        table += ArchLe32(0);
    }
    return table;
}

struct ArchCalls {
    std::vector<std::pair<u32, u32>> requestAgain;
    std::vector<u32>                 tableBase;
    std::vector<std::string>         tables;
    unsigned                         finished = 0;
};
ArchCalls g_archCalls;

const FcArchiveSink g_archSink = {
    [](u32 fileId, u32 baseId) { g_archCalls.requestAgain.push_back({ fileId, baseId }); },
    [](u32 baseId, const void * data, unsigned bytes) {
        g_archCalls.tableBase.push_back(baseId);
        g_archCalls.tables.push_back(std::string((const char *)data, bytes));
    },
    [](bool finished) { g_archCalls.finished += finished; },
};

// A scratch archive of the test's own, reopened as a later run would.
class CArchScratch {
public:
    explicit CArchScratch (const wchar_t * name) : m_folder(TestScratchFolder(name)) { Open(); }
    ~CArchScratch () {
        Close();
        TestRemoveTree(m_folder);
    }
    void Open () {
        unsigned error = 0;
        m_archive      = FileArchiveOpen(Path().c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(m_archive, nullptr) << "error " << error;
    }
    void Close () {
        if (m_archive)
            HandleClose(m_archive);
        m_archive = nullptr;
    }
    std::wstring Path () const { return m_folder + L"\\data.arc"; }
    HArchive     Handle () const { return m_archive; }

    void Put (FileId id, const std::string & bytes, unsigned stream = 0) {
        HFile file = FileOpenArchive(m_archive, id, stream, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FileWrite(file, bytes.data(), (unsigned)bytes.size()));
        HandleClose(file);
    }
    void Link (FileId link, FileId existing) {
        EXPECT_TRUE(ExeFileArchiveLink(FileArchiveGetStore(m_archive), link, existing));
    }
    // The stream's bytes, or "<none>".
    std::string Get (FileId id, unsigned stream = 0) const { return ScratchArchiveRead(m_archive, id, stream); }
    bool Has (FileId id, unsigned stream = 0) const { return FileArchiveFileExists(m_archive, id, stream); }
    std::pair<u32, u32> Range (FileId id) const {
        FileId lowest = 0, highest = 0;
        FileArchiveGetLinkRange(m_archive, id, &lowest, &highest);
        return { lowest, highest };
    }

private:
    std::wstring m_folder;
    HArchive     m_archive = nullptr;
};

// The writer started over a scratch archive, its calls out recorded and its
// lists stepped by the test.
class FcArchiveTest : public ::testing::Test {
protected:
    void SetUp () override {
        g_archCalls = ArchCalls();
        FcArchiveSetSinkForTest(&g_archSink);
        FcArchiveSetManualForTest(true);
        FcArchiveStart(scratch.Handle(), nullptr);
    }
    void TearDown () override {
        FcArchiveStop();
        FcDepClear();
        FcArchiveSetManualForTest(false);
        FcArchiveSetSinkForTest(nullptr);
    }

    // The check's answer: {held, delta base, pending}.
    struct Answer {
        bool held;
        u32  deltaBase;
        bool pending;
    };
    Answer Check (u32 fileId, u32 baseId, unsigned priority = 1) {
        SortFileDepend * state = nullptr;
        Answer           answer{};
        answer.held = FcArchiveCheck(&state, priority, fileId, baseId, &answer.deltaBase, &answer.pending);
        if (state)
            FcDepFreeState(state);
        return answer;
    }
    // Hands over a stream as the server sent it.
    void HandOver (u32 fileId, u32 deltaBase, u32 checksum, u32 outputBytes, const std::string & stream) {
        void * data = MemAllocCopy(stream.data(), stream.size(), 0, __FILE__, __LINE__);
        FcArchiveHandOver(fileId, deltaBase, checksum, outputBytes, (u32)stream.size(), data);
    }
    // Asks for the file and hands over the whole content, compressed.
    void Receive (u32 fileId, u32 baseId, const std::string & content, unsigned priority = 1) {
        Answer answer = Check(fileId, baseId, priority);
        ASSERT_FALSE(answer.held);
        HandOver(fileId, answer.deltaBase, ArchChecksum(content, fileId), (u32)content.size(), ArchCompress(content));
    }
    // One background step, repeated while it waits for the archive to read.
    unsigned Step () {
        unsigned result = FcArchiveStep(FC_LIST_BACKGROUND, false);
        for (unsigned i = 0; i < 5000 && result == FC_STEP_WAIT; ++i) {
            Sleep(1);
            result = FcArchiveStep(FC_LIST_BACKGROUND, false);
        }
        return result;
    }
    // Held in its current version: stored under the file id, the base id linked to it.
    void ExpectStored (u32 fileId, u32 baseId, const std::string & content) {
        EXPECT_EQ(scratch.Get(fileId), content);
        EXPECT_EQ(scratch.Range(fileId), std::make_pair(baseId, fileId));
        EXPECT_FALSE(scratch.Has(fileId, 255)) << "the parked copy outlives the store";
        EXPECT_TRUE(Check(fileId, baseId).held);
    }

    CArchScratch scratch{ L"FcArchive" };
};

// The test's own reader of a parked copy: {data, trailer words}, the data
// being what lies before the zero padding.
struct ArchParked {
    std::string data;
    u32         checksum, outputBytes, compressedBytes;
    bool        padded;
};
ArchParked ArchReadParked (const std::string & stream) {
    ArchParked parked{};
    if (stream.size() < 12 || stream.size() % 4)
        return parked;
    size_t end = stream.size() - 12;
    auto   word = [&](size_t at) {
        u32 value;
        memcpy(&value, stream.data() + at, 4);
        return value;
    };
    parked.checksum        = word(end);
    parked.outputBytes     = word(end + 4);
    parked.compressedBytes = word(end + 8);
    size_t size            = parked.compressedBytes ? parked.compressedBytes : parked.outputBytes;
    if (size > end)
        return parked;
    parked.data   = stream.substr(0, size);
    parked.padded = end - size < 4 && stream.find_first_not_of('\0', size) >= end;
    return parked;
}

} // namespace

TEST_F(FcArchiveTest, StoresWholeRawAndDeltaFilesAndAsksAgainForBadOnes) {
    const u32         base = 0x2001, oldFile = 0x3001, file = 0x3002;
    const std::string old  = ArchContent(1, 5000);
    std::string       next = old;
    next.replace(1000, 40, "a changed line in the middle of the file\n");
    next += "and a new end\n";

    struct Case {
        const char * name;
        bool         delta;     // an older version is in the archive
        bool         raw;       // sent as stored (compressed size = output size)
        bool         badCrc;
    } cases[] = {
        { "whole", false, false, false },
        { "raw", false, true, false },
        { "delta", true, false, false },
        { "bad checksum", false, false, true },
        { "bad delta checksum", true, false, true },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        FcArchiveStop();
        scratch.Close();
        TestRemoveTree(scratch.Path());
        DeleteFileW(scratch.Path().c_str());
        scratch.Open();
        FcArchiveStart(scratch.Handle(), nullptr);
        g_archCalls = ArchCalls();
        if (c.delta) {
            scratch.Put(oldFile, old);
            scratch.Link(base, oldFile);
        }

        Answer answer = Check(file, base);
        ASSERT_FALSE(answer.held);
        EXPECT_FALSE(answer.pending);
        EXPECT_EQ(answer.deltaBase, c.delta ? oldFile : 0u);
        if (c.delta) {
            // The base id misses now, and the older version waits under saved ids.
            EXPECT_FALSE(scratch.Has(base));
            EXPECT_FALSE(scratch.Has(oldFile));
            EXPECT_EQ(scratch.Range(oldFile | kSaved), std::make_pair(base | kSaved, oldFile | kSaved));
        }

        std::string stream   = c.raw ? next : ArchCompress(next, c.delta ? &old : nullptr);
        u32         checksum = ArchChecksum(next, file) ^ (c.badCrc ? 0x10u : 0u);
        if (c.delta) {
            ASSERT_LT(stream.size(), next.size() / 4) << "the stream is no delta";
        }
        HandOver(file, answer.deltaBase, checksum, (u32)next.size(), stream);

        if (c.badCrc) {
            EXPECT_EQ(Step(), (unsigned)FC_STEP_NOTHING);
            EXPECT_EQ(g_archCalls.requestAgain, (std::vector<std::pair<u32, u32>>{ { file, base } }));
            EXPECT_FALSE(scratch.Has(file));
            // Asked again whole, and nothing waits.
            answer = Check(file, base);
            EXPECT_FALSE(answer.held);
            EXPECT_FALSE(answer.pending);
            EXPECT_EQ(answer.deltaBase, 0u);
            continue;
        }
        EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
        EXPECT_TRUE(g_archCalls.requestAgain.empty());
        ExpectStored(file, base, next);
        // The older version served its turn.
        EXPECT_FALSE(scratch.Has(oldFile | kSaved));
        EXPECT_FALSE(scratch.Has(base | kSaved));
    }
}

TEST_F(FcArchiveTest, RemovedDeltaBaseLeadsToWholeFileRequest) {
    const u32         base = 0x2001, oldFile = 0x3001, file = 0x3005;
    const std::string old  = ArchContent(1, 4000);
    const std::string next = old + "one more line\n";
    scratch.Put(oldFile, old);
    scratch.Link(base, oldFile);

    Answer answer = Check(file, base);
    ASSERT_EQ(answer.deltaBase, oldFile);
    // The saved copy goes before the delta arrives.
    EXPECT_TRUE(ExeFileArchiveRemove(FileArchiveGetStore(scratch.Handle()), oldFile | kSaved));
    EXPECT_TRUE(ExeFileArchiveRemove(FileArchiveGetStore(scratch.Handle()), base | kSaved));
    HandOver(file, oldFile, ArchChecksum(next, file), (u32)next.size(), ArchCompress(next, &old));
    // A file behind it is not held up by the request.
    const std::string other = ArchContent(4);
    Receive(0x3009, 0x2009, other);

    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
    ExpectStored(0x3009, 0x2009, other);
    EXPECT_EQ(g_archCalls.requestAgain, (std::vector<std::pair<u32, u32>>{ { file, base } }));
    answer = Check(file, base);
    EXPECT_EQ(answer.deltaBase, 0u);
    EXPECT_FALSE(answer.pending);

    // The whole file then stores.
    HandOver(file, 0, ArchChecksum(next, file), (u32)next.size(), ArchCompress(next));
    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
    ExpectStored(file, base, next);
}

TEST_F(FcArchiveTest, ParksBelowServedPriorityInTheDocumentedLayoutAndStoresOnceServed) {
    const u32         base = 0x2001, file = 0x3001;
    const std::string content(6000, 'z');   // compresses to a few bytes, so its run shows it was not
    const std::string odd = ArchContent(7, 3001);

    // A stream whose length is no multiple of 4 shows the padding: a raw one
    // (the compressor's streams are whole words).
    Answer answer = Check(file, base, 0);
    ASSERT_FALSE(answer.held);
    HandOver(file, 0, ArchChecksum(odd, file), (u32)odd.size(), odd);
    ArchParked parked = ArchReadParked(scratch.Get(file, 255));
    EXPECT_EQ(parked.data, odd);
    EXPECT_TRUE(parked.padded);
    EXPECT_EQ(parked.checksum, ArchChecksum(odd, file));
    EXPECT_EQ(parked.outputBytes, odd.size());
    EXPECT_EQ(parked.compressedBytes, odd.size());
    EXPECT_TRUE(Check(file, base, 0).pending);

    // A compressed one keeps its stream and both sizes.
    const u32         packedFile = 0x3003;
    const std::string packed     = ArchContent(8, 5000);
    const std::string stream     = ArchCompress(packed);
    Receive(packedFile, 0x2003, packed, 0);
    parked = ArchReadParked(scratch.Get(packedFile, 255));
    EXPECT_EQ(parked.data, stream);
    EXPECT_EQ(parked.outputBytes, packed.size());
    EXPECT_EQ(parked.compressedBytes, stream.size());

    // Below the served priority nothing is stored; serving it stores it.
    EXPECT_EQ(Step(), (unsigned)FC_STEP_NOTHING);
    EXPECT_FALSE(scratch.Has(file));
    FcArchiveSetMode(0, false);
    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
    ExpectStored(file, base, odd);
    ExpectStored(packedFile, 0x2003, packed);

    // A raw file is parked as sent, without the archive's compression: its
    // bytes stand in the archive file itself.
    const u32 rawFile = 0x3002;
    FcArchiveSetMode(1, false);
    answer = Check(rawFile, 0x2002, 0);
    ASSERT_FALSE(answer.held);
    HandOver(rawFile, 0, ArchChecksum(content, rawFile), (u32)content.size(), content);
    parked = ArchReadParked(scratch.Get(rawFile, 255));
    EXPECT_EQ(parked.data, content);
    EXPECT_EQ(parked.compressedBytes, content.size());
    FcArchiveStop();
    scratch.Close();
    EXPECT_NE(TestReadFile(scratch.Path()).find(content), std::string::npos);
    scratch.Open();
    FcArchiveStart(scratch.Handle(), nullptr);
}

TEST_F(FcArchiveTest, StopParksFilesInMemoryAndTheNextRunStoresThemWithoutDownload) {
    const std::string a = ArchContent(1), b = ArchContent(2);
    Receive(0x3001, 0x2001, a);
    Receive(0x3002, 0x2002, b);
    EXPECT_FALSE(scratch.Has(0x3001, 255)) << "served files wait in memory";

    FcArchiveStop();
    scratch.Close();
    scratch.Open();
    FcArchiveStart(scratch.Handle(), nullptr);

    for (u32 file : { 0x3001u, 0x3002u }) {
        Answer answer = Check(file, file - 0x1000);
        EXPECT_FALSE(answer.held);
        EXPECT_TRUE(answer.pending) << std::hex << file;
    }
    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
    EXPECT_EQ(Step(), (unsigned)FC_STEP_NOTHING);
    EXPECT_TRUE(g_archCalls.requestAgain.empty());
    ExpectStored(0x3001, 0x2001, a);
    ExpectStored(0x3002, 0x2002, b);
}

TEST_F(FcArchiveTest, DamagedParkedCopiesAreRemovedAndAskedForAgain) {
    const u32         file = 0x3001, base = 0x2001;
    const std::string content = ArchContent(3, 100);
    const std::string stream  = ArchCompress(content);
    auto trailer = [&](u32 checksum, u32 output, u32 compressed) {
        return ArchLe32(checksum) + ArchLe32(output) + ArchLe32(compressed);
    };
    u32 crc = ArchChecksum(content, file);
    std::string padded = stream + std::string((4 - stream.size() % 4) % 4, '\0');

    struct Case {
        const char * name;
        std::string  parked;
        bool         stores;
    } cases[] = {
        { "good", padded + trailer(crc, (u32)content.size(), (u32)stream.size()), true },
        { "good, decompressed", content + trailer(crc, (u32)content.size(), 0), true },
        { "trailer only", trailer(crc, (u32)content.size(), (u32)stream.size()), false },
        { "shorter than a trailer", "abcdefgh", false },
        { "no sizes", padded + trailer(crc, 0, 0), false },
        { "data longer than the stream", padded + trailer(crc, (u32)content.size(), (u32)padded.size() + 1), false },
        { "output past the cap", padded + trailer(crc, FC_FILE_BYTES_MAX + 1, (u32)stream.size()), false },
        { "huge output, decompressed", padded + trailer(crc, 0xFFFFFFF0u, 0), false },
        { "bad checksum", padded + trailer(crc ^ 1, (u32)content.size(), (u32)stream.size()), false },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        g_archCalls = ArchCalls();
        ExeFileArchiveRemove(FileArchiveGetStore(scratch.Handle()), file);
        ExeFileArchiveRemove(FileArchiveGetStore(scratch.Handle()), base);
        scratch.Put(file, c.parked, 255);

        Answer answer = Check(file, base);
        ASSERT_FALSE(answer.held);
        EXPECT_TRUE(answer.pending);
        unsigned result = Step();
        if (c.stores) {
            EXPECT_EQ(result, (unsigned)FC_STEP_FINISHED);
            EXPECT_TRUE(g_archCalls.requestAgain.empty());
            ExpectStored(file, base, content);
            continue;
        }
        EXPECT_EQ(result, (unsigned)FC_STEP_NOTHING);
        EXPECT_EQ(g_archCalls.requestAgain, (std::vector<std::pair<u32, u32>>{ { file, base } }));
        EXPECT_FALSE(scratch.Has(file, 255));
        answer = Check(file, base);
        EXPECT_FALSE(answer.pending);
        // The whole file then stores.
        HandOver(file, 0, crc, (u32)content.size(), stream);
        EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
        ExpectStored(file, base, content);
    }
}

TEST_F(FcArchiveTest, ParkedLayoutParserRefusesWhatDoesNotFit) {
    struct Case {
        const char * name;
        std::string  stream;
        bool         valid;
        unsigned     dataBytes;
    } cases[] = {
        { "one byte and trailer", std::string("x\0\0\0", 4) + ArchLe32(7) + ArchLe32(1) + ArchLe32(0), true, 1 },
        { "compressed size wins", std::string(8, 'c') + ArchLe32(7) + ArchLe32(100) + ArchLe32(5), true, 5 },
        { "exactly the trailer", ArchLe32(7) + ArchLe32(1) + ArchLe32(0), false, 0 },
        { "size one past", std::string(4, 'c') + ArchLe32(7) + ArchLe32(5) + ArchLe32(0), false, 0 },
        { "cap", std::string(4, 'c') + ArchLe32(7) + ArchLe32(FC_FILE_BYTES_MAX) + ArchLe32(4), true, 4 },
        { "past the cap", std::string(4, 'c') + ArchLe32(7) + ArchLe32(FC_FILE_BYTES_MAX + 1) + ArchLe32(4),
          false, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        FcParkedTrailer trailer{};
        unsigned        dataBytes = 0;
        EXPECT_EQ(FcParkedParse((unsigned)c.stream.size(), c.stream.data(), &trailer, &dataBytes), c.valid);
        if (c.valid) {
            EXPECT_EQ(dataBytes, c.dataBytes);
            EXPECT_EQ(trailer.checksum, 7u);
        }
    }
}

TEST_F(FcArchiveTest, NewTableDropsFilesAndIsStoredAsReceived) {
    const u32   tableOld = 0x5001, tableNew = 0x5002;
    std::string oldTable = ArchTable({ { 0x3001, 0x2001 }, { 0x3002, 0x2002, 0x2001 }, { 0x3003, 0x2003 } });
    std::string newTable = ArchTable({ { 0x3001, 0x2001 }, { 0x3004, 0x2003 } });
    scratch.Put(tableOld, oldTable);
    scratch.Link(FC_BASE_DEPEND_TABLE, tableOld);
    for (u32 i = 1; i <= 3; ++i) {
        scratch.Put(0x3000 + i, ArchContent(i, 100));
        scratch.Link(0x2000 + i, 0x3000 + i);
    }
    // An older version of the dropped file, kept as a delta base.
    scratch.Put(0x3000 | kSaved, ArchContent(9, 100));
    scratch.Link(0x2002 | kSaved, 0x3000 | kSaved);

    Answer answer = Check(tableNew, FC_BASE_DEPEND_TABLE, 2);
    ASSERT_EQ(answer.deltaBase, tableOld);
    HandOver(tableNew, tableOld, ArchChecksum(newTable, tableNew), (u32)newTable.size(),
             ArchCompress(newTable, &oldTable));
    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);

    EXPECT_EQ(g_archCalls.tableBase, std::vector<u32>{ FC_BASE_DEPEND_TABLE });
    EXPECT_EQ(g_archCalls.tables, std::vector<std::string>{ newTable });
    ExpectStored(tableNew, FC_BASE_DEPEND_TABLE, newTable);
    for (u32 gone : { 0x3002u, 0x2002u, 0x2002u | kSaved, 0x3000u | kSaved })
        EXPECT_FALSE(scratch.Has(gone)) << std::hex << gone;
    EXPECT_EQ(scratch.Range(0x3001), std::make_pair(0x2001u, 0x3001u));
    EXPECT_EQ(scratch.Range(0x3003), std::make_pair(0x2003u, 0x3003u));
}

TEST_F(FcArchiveTest, TableUnderEitherTableIdIsNeverExpanded) {
    // Content that would be a forbidden chunk file anywhere else.
    for (u32 base : { FC_BASE_RESERVED_TABLE, FC_BASE_DEPEND_TABLE }) {
        SCOPED_TRACE(base);
        g_archCalls = ArchCalls();
        u32         file  = 0x5000 + base;
        std::string table = ArchRiff(1);
        Receive(file, base, table);
        EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
        EXPECT_EQ(g_archCalls.tableBase, std::vector<u32>{ base });
        EXPECT_EQ(g_archCalls.tables, std::vector<std::string>{ table });
        ExpectStored(file, base, table);
    }
}

TEST_F(FcArchiveTest, RelinkMakesChangedBaseAndOldIdsSavedIds) {
    std::string table = ArchTable({ { 0x3005, 0x2001 }, { 0x3002, 0x2002 }, { 0x1500, 0x1007 } });
    ASSERT_EQ(FcDepParse((unsigned)table.size(), table.data()), (unsigned)FC_DEP_OK);
    const std::string a = ArchContent(1, 300), b = ArchContent(2, 300), own = ArchContent(3, 300);
    scratch.Put(0x3001, a);
    scratch.Link(0x2001, 0x3001);
    scratch.Put(0x3002, b);
    scratch.Link(0x2002, 0x3002);
    // The client's own ids are never re-linked.
    scratch.Put(0x1400, own);
    scratch.Link(0x1007, 0x1400);

    FcArchiveRelink();

    EXPECT_FALSE(scratch.Has(0x2001));
    EXPECT_FALSE(scratch.Has(0x3001));
    EXPECT_EQ(scratch.Range(0x2001 | kSaved), std::make_pair(0x2001u | kSaved, 0x3001u | kSaved));
    EXPECT_EQ(scratch.Get(0x3001 | kSaved), a);
    EXPECT_EQ(scratch.Range(0x3002), std::make_pair(0x2002u, 0x3002u));
    EXPECT_EQ(scratch.Range(0x1400), std::make_pair(0x1007u, 0x1400u));

    // The old version is offered as delta base, and a reopened archive keeps it all.
    FcArchiveStop();
    scratch.Close();
    scratch.Open();
    FcArchiveStart(scratch.Handle(), nullptr);
    EXPECT_EQ(Check(0x3005, 0x2001).deltaBase, 0x3001u);
    EXPECT_TRUE(Check(0x3002, 0x2002).held);
}

TEST_F(FcArchiveTest, FilesOfTheSnapshotArchiveAreHeld) {
    CArchScratch snapshot(L"FcArchiveSnapshot");
    snapshot.Put(0x3001, ArchContent(1, 100));
    snapshot.Link(0x2001, 0x3001);
    FcArchiveStop();
    FcArchiveStart(scratch.Handle(), snapshot.Handle());

    EXPECT_TRUE(Check(0x3001, 0x2001).held);
    // Another version there is no current one.
    Answer answer = Check(0x3002, 0x2001);
    EXPECT_FALSE(answer.held);
    EXPECT_EQ(answer.deltaBase, 0u);
    FcArchiveStop();
    FcArchiveStart(scratch.Handle(), nullptr);
}

TEST_F(FcArchiveTest, RaisingAPriorityRaisesTheFilesItNeeds) {
    std::string table = ArchTable({ { 0x3001, 0x2001, 0x2003 }, { 0x3003, 0x2003 } });
    ASSERT_EQ(FcDepParse((unsigned)table.size(), table.data()), (unsigned)FC_DEP_OK);
    const std::string a = ArchContent(1), c = ArchContent(3);
    Receive(0x3003, 0x2003, c, 0);
    Receive(0x3001, 0x2001, a, 0);
    EXPECT_EQ(Step(), (unsigned)FC_STEP_NOTHING);

    Answer answer = Check(0x3001, 0x2001, 1);
    EXPECT_TRUE(answer.pending);
    // A cancel puts everything back below the served priority.
    FcArchiveDemoteAll();
    EXPECT_EQ(Step(), (unsigned)FC_STEP_NOTHING);
    Check(0x3001, 0x2001, 2);
    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
    ExpectStored(0x3003, 0x2003, c);
    ExpectStored(0x3001, 0x2001, a);
}

// Files asked for at high priority (the start-up files) that the archive
// holds are read through their stored check, once per run, before they count
// as held: a sound one then counts, a damaged one goes with its ids and is
// asked for again whole.
TEST_F(FcArchiveTest, HeldFilesAskedAtHighPriorityAreReadThroughTheirCheckFirst) {
    const std::string sound = ArchContent(1, 400), damaged = ArchContent(2, 400);
    for (u32 file : { 0x3001u, 0x3002u }) {
        const std::string & bytes  = file == 0x3001 ? sound : damaged;
        ExeFileArchive *    store  = FileArchiveGetStore(scratch.Handle());
        ExeFileStream *     opened = nullptr;
        // Plain, so that the bytes can be found in the file.
        ASSERT_TRUE(ExeFileWrite(store, file, 0, bytes.data(), (unsigned)bytes.size(), EXE_FILE_WRITE_UNCOMPRESSED,
                                 &opened));
        ExeFileClose(store, file, 0, &opened);
        scratch.Link(file - 0x1000, file);
    }
    FcArchiveStop();
    scratch.Close();
    std::string bytes = TestReadFile(scratch.Path());
    size_t      at    = bytes.find(damaged);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 200] ^= 0x04;
    FILE * out = _wfopen(scratch.Path().c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    fclose(out);
    scratch.Open();
    FcArchiveStart(scratch.Handle(), nullptr);

    // Below high priority the links alone answer.
    EXPECT_TRUE(Check(0x3002, 0x2002, 1).held);
    for (u32 file : { 0x3001u, 0x3002u }) {
        Answer answer = Check(file, file - 0x1000, 2);
        EXPECT_FALSE(answer.held) << std::hex << file;
        EXPECT_TRUE(answer.pending) << std::hex << file;
    }
    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
    EXPECT_TRUE(Check(0x3001, 0x2001, 2).held);
    EXPECT_EQ(Step(), (unsigned)FC_STEP_NOTHING);
    EXPECT_EQ(g_archCalls.requestAgain, (std::vector<std::pair<u32, u32>>{ { 0x3002, 0x2002 } }));
    EXPECT_FALSE(scratch.Has(0x3002));
    EXPECT_FALSE(scratch.Has(0x2002));
    EXPECT_EQ(scratch.Get(0x3001), sound);

    // Asked for again and received whole, it is stored; and read once, it
    // counts as held at once from now on.
    Answer again = Check(0x3002, 0x2002, 2);
    EXPECT_FALSE(again.held);
    EXPECT_FALSE(again.pending);
    Receive(0x3002, 0x2002, damaged, 2);
    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
    ExpectStored(0x3002, 0x2002, damaged);
    EXPECT_TRUE(Check(0x3001, 0x2001, 2).held);
}

// A held file's expanded form kept beside the download (a map's loadable
// copy, stream 1, which the game reads in its place) is read through its
// check with the download: damage in it alone makes the file go and be asked
// for again, to be expanded anew, as damage in the download does.
TEST_F(FcArchiveTest, DamageInTheKeptExpansionAloneIsFoundAndTheFileAskedForAgain) {
    ExeFileArchive * store = FileArchiveGetStore(scratch.Handle());
    for (u32 file : { 0x3004u, 0x3005u }) {
        for (unsigned stream : { 0u, 1u }) {
            const std::string bytes  = ArchContent(file + 0x100 * stream, 400 + 200 * stream);
            ExeFileStream *   opened = nullptr;
            // Plain, so that the bytes can be found in the file.
            ASSERT_TRUE(ExeFileWrite(store, file, stream, bytes.data(), (unsigned)bytes.size(),
                                     EXE_FILE_WRITE_UNCOMPRESSED, &opened));
            ExeFileClose(store, file, stream, &opened);
        }
        scratch.Link(file - 0x1000, file);
    }
    FcArchiveStop();
    scratch.Close();
    const std::string expansion = ArchContent(0x3005 + 0x100, 600);
    std::string       bytes     = TestReadFile(scratch.Path());
    size_t            at        = bytes.find(expansion);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(expansion, at + 1), std::string::npos);
    bytes[at + 300] ^= 0x04;
    FILE * out = _wfopen(scratch.Path().c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    fclose(out);
    scratch.Open();
    FcArchiveStart(scratch.Handle(), nullptr);

    for (u32 file : { 0x3004u, 0x3005u })
        EXPECT_TRUE(Check(file, file - 0x1000, 2).pending) << std::hex << file;
    for (unsigned i = 0; i < 4 && Step() != FC_STEP_NOTHING; ++i) {
    }
    EXPECT_EQ(g_archCalls.requestAgain, (std::vector<std::pair<u32, u32>>{ { 0x3005, 0x2005 } }));
    EXPECT_FALSE(scratch.Has(0x3005));
    EXPECT_FALSE(scratch.Has(0x3005, 1));
    EXPECT_FALSE(scratch.Has(0x2005));
    EXPECT_TRUE(Check(0x3004, 0x2004, 2).held);
    EXPECT_EQ(scratch.Get(0x3004, 1), ArchContent(0x3004 + 0x100, 600));
}

// The request that found the file pending does not come back to it: one
// removed before it was read is asked for again all the same.
TEST_F(FcArchiveTest, HeldFileGoneBeforeItIsReadIsAskedForAgain) {
    scratch.Put(0x3003, ArchContent(3, 400));
    scratch.Link(0x2003, 0x3003);
    Answer answer = Check(0x3003, 0x2003, 2);
    EXPECT_FALSE(answer.held);
    EXPECT_TRUE(answer.pending);
    ExeFileArchive * store = FileArchiveGetStore(scratch.Handle());
    ASSERT_TRUE(ExeFileArchiveRemove(store, 0x2003));
    ASSERT_TRUE(ExeFileArchiveRemove(store, 0x3003));
    Step();
    EXPECT_EQ(g_archCalls.requestAgain, (std::vector<std::pair<u32, u32>>{ { 0x3003, 0x2003 } }));
    EXPECT_FALSE(Check(0x3003, 0x2003, 2).pending);
}

TEST_F(FcArchiveTest, HandOverRefusesFilesItDidNotAskFor) {
    const std::string content = ArchContent(1, 100);
    const std::string stream  = ArchCompress(content);
    u32               crc     = ArchChecksum(content, 0x3001);
    auto copy = [&] { return MemAllocCopy(stream.data(), stream.size(), 0, __FILE__, __LINE__); };
    // A refused hand-over leaves the data with the caller.
    auto refused = [&](u32 file, const char * text) {
        void * data = copy();
        EXPECT_ASSERTION(FcArchiveHandOver(file, 0, crc, (u32)content.size(), (u32)stream.size(), data), text);
        MemFree(data);
    };

    refused(0x3009, "rec");
    Check(0x3001, 0x2001);
    FcArchiveHandOver(0x3001, 0, crc, (u32)content.size(), (u32)stream.size(), copy());
    refused(0x3001, "!rec->data");
    Check(0x3002, 0x2002, 0);
    FcArchiveHandOver(0x3002, 0, crc, (u32)content.size(), (u32)stream.size(), copy());   // parked at once
    refused(0x3002, "!rec->savedDataOnDisk");

    // The writer goes on as before.
    EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
    ExpectStored(0x3001, 0x2001, content);
}

// What the expander of the test does with each file it is handed.
struct ArchExpander {
    int         result;         // its success
    unsigned    slices;         // calls that leave the expansion unfinished
    std::string output;         // bytes it produces, when any
    unsigned    calls;
};
ArchExpander g_archExpander;

TEST_F(FcArchiveTest, ExpansionOutputSlicesAndFailures) {
    DnBloatSetExpanderForTest([](unsigned, u32, unsigned, const void *, TArray<u8> * newData, void ** slice) {
        ++g_archExpander.calls;
        if (slice && g_archExpander.slices) {
            --g_archExpander.slices;
            *slice = &g_archExpander;
            return 1;
        }
        if (slice)
            *slice = nullptr;
        if (newData)
            newData->Append((const u8 *)g_archExpander.output.data(), (unsigned)g_archExpander.output.size());
        return g_archExpander.result;
    });
    const std::string texture = "QTEX" + ArchContent(1, 400);
    const std::string model   = ArchRiff(2);

    struct Case {
        const char * name;
        std::string  content;
        bool         hold;          // the hold mode allows slices
        ArchExpander expander;
        unsigned     waits;         // steps that end waiting before the last
        const char * stored;        // null: asked for again
    } cases[] = {
        { "texture output", texture, false, { 1, 0, texture + "more", 0 }, 0, "output" },
        { "texture fails", texture, false, { 0, 0, "", 0 }, 0, nullptr },
        { "model in slices", model, true, { 1, 2, "", 0 }, 2, "content" },
        { "model without slices outside the hold", model, false, { 1, 2, "", 0 }, 0, "content" },
        { "model fails", model, false, { 0, 0, "", 0 }, 0, nullptr },
    };
    u32 file = 0x3001;
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        g_archCalls    = ArchCalls();
        g_archExpander = c.expander;
        FcArchiveSetMode(1, c.hold);
        ++file;
        Receive(file, file - 0x1000, c.content);
        for (unsigned i = 0; i < c.waits; ++i)
            EXPECT_EQ(FcArchiveStep(FC_LIST_BACKGROUND, false), (unsigned)FC_STEP_WAIT);
        EXPECT_EQ(FcArchiveStep(FC_LIST_BACKGROUND, false),
                  c.stored ? (unsigned)FC_STEP_FINISHED : (unsigned)FC_STEP_WAIT);
        EXPECT_EQ(g_archExpander.calls, c.waits + 1);
        if (!c.stored) {
            EXPECT_EQ(g_archCalls.requestAgain, (std::vector<std::pair<u32, u32>>{ { file, file - 0x1000 } }));
            EXPECT_FALSE(scratch.Has(file));
            EXPECT_FALSE(Check(file, file - 0x1000).pending);
            continue;
        }
        EXPECT_TRUE(g_archCalls.requestAgain.empty());
        ExpectStored(file, file - 0x1000, std::string(c.stored) == "output" ? c.expander.output : c.content);
    }
    DnBloatSetExpanderForTest(nullptr);
}

TEST_F(FcArchiveTest, BackgroundTimerStoresAndReportsTheStep) {
    FcArchiveSetManualForTest(false);
    const std::string content = ArchContent(5);
    Receive(0x3001, 0x2001, content);
    for (unsigned i = 0; i < 2000 && !g_archCalls.finished; ++i)
        Sleep(10);
    EXPECT_EQ(g_archCalls.finished, 1u);
    FcArchiveSetManualForTest(true);
    ExpectStored(0x3001, 0x2001, content);
}

// Maps are stored only in the client's interactive context, and held back
// there while the hold is on.
TEST(FcArchiveHeavy, MapsWaitForTheInteractiveContextAndTheEndOfTheHold) {
    // Whether and when a map is stored is the question here; its expansion
    // is the map services' and has tests of its own, so any map expands.
    DnBloatSetExpanderForTest([](unsigned, u32, unsigned, const void *, TArray<u8> *, void ** slice) {
        if (slice)
            *slice = nullptr;
        return 1;
    });
    struct Restore {
        ~Restore () { DnBloatSetExpanderForTest(nullptr); }
    } restore;
    g_archCalls = ArchCalls();
    FcArchiveSetSinkForTest(&g_archSink);
    FcArchiveSetManualForTest(true);
    CArchScratch scratch(L"FcArchiveHeavy");
    CEventDrive  drive;
    drive.Start();
    drive.InTurn([&] { FcArchiveStart(scratch.Handle(), nullptr); });

    const u32         map = 0x3001, plain = 0x3002;
    const std::string mapData = ArchRiff(3), plainData = ArchContent(2);
    SortFileDepend *  state = nullptr;
    u32               delta;
    bool              pending;
    for (u32 file : { map, plain }) {
        ASSERT_FALSE(FcArchiveCheck(&state, 1, file, file - 0x1000, &delta, &pending));
        const std::string & content = file == map ? mapData : plainData;
        std::string         stream  = ArchCompress(content);
        FcArchiveHandOver(file, 0, ArchChecksum(content, file), (u32)content.size(), (u32)stream.size(),
                          MemAllocCopy(stream.data(), stream.size(), 0, __FILE__, __LINE__));
    }
    FcArchiveSetMode(1, true);

    // The background passes the map on and stores the plain file.
    EXPECT_EQ(FcArchiveStep(FC_LIST_BACKGROUND, false), (unsigned)FC_STEP_FINISHED);
    EXPECT_EQ(scratch.Get(plain), plainData);
    EXPECT_EQ(FcArchiveStep(FC_LIST_BACKGROUND, false), (unsigned)FC_STEP_NOTHING);
    EXPECT_FALSE(scratch.Has(map));

    unsigned result      = 0;
    auto     foreground = [&] {
        do {
            drive.InTurn([&] { result = FcArchiveStep(FC_LIST_FOREGROUND, false); });
        } while (result == FC_STEP_WAIT && (Sleep(1), true));
    };
    foreground();
    EXPECT_EQ(result, (unsigned)FC_STEP_NOTHING);
    EXPECT_FALSE(scratch.Has(map));
    EXPECT_TRUE(scratch.Has(map, 255)) << "a held map waits parked";

    FcArchiveSetMode(1, false);
    foreground();
    EXPECT_EQ(result, (unsigned)FC_STEP_FINISHED);
    EXPECT_EQ(scratch.Get(map), mapData);
    EXPECT_FALSE(scratch.Has(map, 255));
    EXPECT_TRUE(FcArchiveCheck(&state, 1, map, map - 0x1000, &delta, &pending));

    // A map still in memory at quit is parked by the quit handler.
    const u32 late = 0x3003;
    ASSERT_FALSE(FcArchiveCheck(&state, 1, late, late - 0x1000, &delta, &pending));
    std::string stream = ArchCompress(mapData);
    FcArchiveHandOver(late, 0, ArchChecksum(mapData, late), (u32)mapData.size(), (u32)stream.size(),
                      MemAllocCopy(stream.data(), stream.size(), 0, __FILE__, __LINE__));
    EXPECT_EQ(FcArchiveStep(FC_LIST_BACKGROUND, false), (unsigned)FC_STEP_NOTHING);
    drive.Quit();
    FcArchiveStop();
    EXPECT_TRUE(scratch.Has(late, 255));
    EXPECT_FALSE(scratch.Has(late));
    if (state)
        FcDepFreeState(state);
    FcArchiveSetSinkForTest(nullptr);
    FcArchiveSetManualForTest(false);
}

// A map's expansion reads the models it names from the archive, and a table
// has the map come before the models asked for with it: a map that arrives
// first waits, in memory, until no other file asked for at its priority or
// above is still to come or to be stored, and is then expanded once. Files
// asked for at a lower priority do not hold it up.
TEST(FcArchiveHeavy, MapWaitsForTheFilesAskedForWithIt) {
    struct Expansions {
        unsigned maps = 0;
        bool     modelStored = false;       // when the last map was expanded
    };
    static Expansions s_expansions;
    static CArchScratch * s_scratch;
    DnBloatSetExpanderForTest([](unsigned kind, u32, unsigned, const void *, TArray<u8> *, void ** slice) {
        if (slice)
            *slice = nullptr;
        if (kind == DN_KIND_MAP) {
            ++s_expansions.maps;
            s_expansions.modelStored = s_scratch->Has(0x3002);
        }
        return 1;
    });
    struct Restore {
        ~Restore () { DnBloatSetExpanderForTest(nullptr); }
    } restore;
    g_archCalls = ArchCalls();
    FcArchiveSetSinkForTest(&g_archSink);
    FcArchiveSetManualForTest(true);
    CArchScratch scratch(L"FcArchiveMapWaits");
    s_scratch = &scratch;
    CEventDrive drive;
    drive.Start();
    drive.InTurn([&] { FcArchiveStart(scratch.Handle(), nullptr); });
    FcArchiveSetMode(0, false);

    SortFileDepend * state = nullptr;
    u32              delta;
    bool             pending;
    auto ask = [&](u32 file, unsigned priority) {
        ASSERT_FALSE(FcArchiveCheck(&state, priority, file, file - 0x1000, &delta, &pending));
    };
    auto arrive = [&](u32 file, const std::string & content) {
        std::string stream = ArchCompress(content);
        FcArchiveHandOver(file, 0, ArchChecksum(content, file), (u32)content.size(), (u32)stream.size(),
                          MemAllocCopy(stream.data(), stream.size(), 0, __FILE__, __LINE__));
    };
    unsigned result     = 0;
    auto     foreground = [&] {
        do {
            drive.InTurn([&] { result = FcArchiveStep(FC_LIST_FOREGROUND, false); });
        } while (result == FC_STEP_WAIT && (Sleep(1), true));
    };
    auto background = [&] {
        unsigned step;
        while ((step = FcArchiveStep(FC_LIST_BACKGROUND, false)) == FC_STEP_WAIT)
            Sleep(1);
        return step;
    };

    // The map and its model at one priority, a file of a lower one beside them.
    const u32 map = 0x3001, model = 0x3002, later = 0x3003;
    ask(map, 2);
    ask(model, 2);
    ask(later, 1);
    arrive(map, ArchRiff(3));
    // The background hands the map to the foreground, which keeps it.
    background();
    foreground();
    EXPECT_EQ(s_expansions.maps, 0u);
    EXPECT_FALSE(scratch.Has(map));

    arrive(model, ArchContent(2));
    EXPECT_EQ(background(), (unsigned)FC_STEP_FINISHED);
    ASSERT_TRUE(scratch.Has(model));
    foreground();
    EXPECT_EQ(result, (unsigned)FC_STEP_FINISHED);
    EXPECT_EQ(s_expansions.maps, 1u);
    EXPECT_TRUE(s_expansions.modelStored);
    EXPECT_TRUE(scratch.Has(map));
    EXPECT_TRUE(g_archCalls.requestAgain.empty());

    arrive(later, ArchContent(3));
    background();
    EXPECT_TRUE(scratch.Has(later));
    drive.Quit();
    FcArchiveStop();
    if (state)
        FcDepFreeState(state);
    FcArchiveSetSinkForTest(nullptr);
    FcArchiveSetManualForTest(false);
}

// A server-side map or a chunk file no download may carry is refused as a
// damaged download is: an Error, every copy of it gone (the one parked by an
// earlier run too, so no later start meets it), asked for again, and the
// program goes on to store the good file that comes next.
TEST_F(FcArchiveTest, ForbiddenChunkFilesAreRefusedAndAskedForAgain) {
    const u32 file = 0x3001, base = 0x2001;
    const struct {
        unsigned     type;
        const char * text;
    } cases[] = {
        { 1, "FcArchive: Server map: file 0x3001 (type 1) is refused" },
        { 4, "FcArchive: Invalid riff type: file 0x3001 (type 4) is refused" },
        { 6, "FcArchive: Invalid riff type: file 0x3001 (type 6) is refused" },
        { 7, "FcArchive: Invalid riff type: file 0x3001 (type 7) is refused" },
    };
    for (const auto & c : cases) {
        for (bool parked : { false, true }) {
            SCOPED_TRACE(std::to_string(c.type) + (parked ? " parked by an earlier run" : " handed over"));
            g_archCalls = ArchCalls();
            ExeFileArchiveRemove(FileArchiveGetStore(scratch.Handle()), file);
            ExeFileArchiveRemove(FileArchiveGetStore(scratch.Handle()), base);
            CTestLogCapture   log;
            const std::string content = ArchRiff(c.type);
            const std::string stream  = ArchCompress(content);
            const u32         crc     = ArchChecksum(content, file);
            if (parked) {
                scratch.Put(file, stream + std::string((4 - stream.size() % 4) % 4, '\0') + ArchLe32(crc) +
                                      ArchLe32((u32)content.size()) + ArchLe32((u32)stream.size()),
                            255);
                EXPECT_TRUE(Check(file, base).pending);
            }
            else {
                Receive(file, base, content);
            }
            EXPECT_EQ(Step(), (unsigned)FC_STEP_NOTHING);
            EXPECT_EQ(log.Count(std::wstring(c.text, c.text + strlen(c.text)).c_str()), 1);
            EXPECT_EQ(g_archCalls.requestAgain, (std::vector<std::pair<u32, u32>>{ { file, base } }));
            EXPECT_FALSE(scratch.Has(file, 255));
            EXPECT_FALSE(scratch.Has(file, 0));
            EXPECT_FALSE(Check(file, base).pending);

            const std::string good = ArchContent(c.type, 200);
            HandOver(file, 0, ArchChecksum(good, file), (u32)good.size(), ArchCompress(good));
            EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
            ExpectStored(file, base, good);
        }
    }
}

// Without the expander start-up hands over, no kind is known: maps and even
// a server map are stored as received by the background, never parked for
// a context nor ending the program.
TEST_F(FcArchiveTest, WithoutAnExpanderEveryFileIsStoredAsReceived) {
    FcSetExpander(nullptr);
    struct Restore {
        ~Restore () { DnBloatRegister(); }
    } restore;
    struct Case {
        u32         fileId;
        std::string content;
    };
    const Case cases[] = {
        { 0x3001, ArchContent(3) },
        { 0x3002, ArchRiff(3) },  // a map
        { 0x3003, ArchRiff(1) },  // a server map
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.fileId);
        Receive(c.fileId, c.fileId - 0x1000, c.content);
        EXPECT_EQ(Step(), (unsigned)FC_STEP_FINISHED);
        ExpectStored(c.fileId, c.fileId - 0x1000, c.content);
    }
}
