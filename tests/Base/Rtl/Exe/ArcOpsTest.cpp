// ArcOpsTest: tests of the archive engine's operations.
// Best-fit space, streams, links, removal, commits and their failures, and the cut to the logical end at close.
#include "Base/Rtl/Exe/ArcEngine.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Exe/RtlExeForTest.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "TestArcWriter.h"
#include "TestDisk.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <atomic>
#include <map>
#include <memory>
#include <random>

using TestArc::Bytes;

namespace {

//============================================================================
// Space alone: an object with no file behind it.
//============================================================================
class ArcSpace : public ::testing::Test {
protected:
    TestDisk     disk;
    ExeArchive * arc = nullptr;

    void SetUp () override {
        ArcDisk procs = disk.Procs();
        arc           = ArcObjectCreate(0, true, &procs, nullptr);
    }
    void TearDown () override {
        ArcObjectDestroy(arc);
    }

    // Allocates n blocks at the end, one range each.
    void Grow (unsigned ranges) {
        for (unsigned i = 0; i < ranges; ++i)
            ArcSpaceAlloc(arc, 512);
    }
    // Frees a range through the commit lists, as a completed commit would.
    void FreeNow (u64 offset, u32 bytes) {
        ArcSpaceFree(arc, offset, bytes);
        std::swap(arc->m_committing, arc->m_pending);
        ArcSpaceReleaseCommitting(arc);
    }
    std::vector<ArcFreeRange> FreeRanges () {
        std::vector<ArcFreeRange> out;
        BTreeIter iter;
        BTreeIterInit(&iter);
        for (void * item = BTreeIterLast(&iter, &arc->m_freeByOffset); item; item = BTreeIterPrev(&iter))
            out.insert(out.begin(), *(ArcFreeRange *)item);
        EXPECT_EQ((int)out.size(), BTreeValidate(&arc->m_freeBySize));
        return out;
    }
};

} // namespace

TEST_F(ArcSpace, AllocatesAtTheEndInWholeBlocks) {
    EXPECT_EQ(0u, ArcSpaceAlloc(arc, 32));
    EXPECT_EQ(512u, ArcSpaceAlloc(arc, 513));
    EXPECT_EQ(1536u, ArcSpaceAlloc(arc, 512));
    EXPECT_EQ(2048u, ExeArchiveGetLogicalEnd(arc));
}

TEST_F(ArcSpace, BestFitSmallestFirstLowestOffsetOnTiesRestSplitOff) {
    Grow(20);                       // blocks 0..19, end 10240
    FreeNow(1 * 512, 3 * 512);      // [1,4)  3 blocks
    FreeNow(6 * 512, 2 * 512);      // [6,8)  2 blocks
    FreeNow(10 * 512, 4 * 512);     // [10,14) 4 blocks
    FreeNow(15 * 512, 2 * 512);     // [15,17) 2 blocks, ties with [6,8)

    // Two blocks: the smallest fitting ranges are the two of 2; the lower wins.
    EXPECT_EQ(6u * 512, ArcSpaceAlloc(arc, 1024));
    // One block: still the smallest fitting, [15,17), whose rest stays free.
    EXPECT_EQ(15u * 512, ArcSpaceAlloc(arc, 100));
    std::vector<ArcFreeRange> free = FreeRanges();
    ASSERT_EQ(3u, free.size());
    EXPECT_EQ(16u * 512, free[2].offset);
    EXPECT_EQ(512u, free[2].size);
    // Three and a half blocks round up to four: [10,14) exactly, nothing left of it.
    EXPECT_EQ(10u * 512, ArcSpaceAlloc(arc, 3 * 512 + 1));
    free = FreeRanges();
    ASSERT_EQ(2u, free.size());
    EXPECT_EQ(1u * 512, free[0].offset);
    EXPECT_EQ(16u * 512, free[1].offset);
    // Nothing holds five blocks: at the end.
    EXPECT_EQ(20u * 512, ArcSpaceAlloc(arc, 5 * 512));
    EXPECT_EQ(25u * 512, ExeArchiveGetLogicalEnd(arc));
}

TEST_F(ArcSpace, FreedNeighboursMerge) {
    Grow(10);
    FreeNow(2 * 512, 512);
    FreeNow(4 * 512, 512);
    FreeNow(3 * 512, 512);          // joins both sides
    std::vector<ArcFreeRange> free = FreeRanges();
    ASSERT_EQ(1u, free.size());
    EXPECT_EQ(2u * 512, free[0].offset);
    EXPECT_EQ(3u * 512, free[0].size);
    // The merged range serves an allocation of three blocks.
    EXPECT_EQ(2u * 512, ArcSpaceAlloc(arc, 3 * 512));
    EXPECT_TRUE(FreeRanges().empty());
}

TEST_F(ArcSpace, EndShrinksAndAbsorbsATouchingFreeRange) {
    Grow(10);
    FreeNow(6 * 512, 2 * 512);      // [6,8) free inside
    FreeNow(9 * 512, 512);          // the last block: the end comes down to 9
    EXPECT_EQ(9u * 512, ExeArchiveGetLogicalEnd(arc));
    FreeNow(8 * 512, 512);          // reaches the end: down to 8, then [6,8) touches it
    EXPECT_EQ(6u * 512, ExeArchiveGetLogicalEnd(arc));
    EXPECT_TRUE(FreeRanges().empty());
    EXPECT_EQ(6u * 512, ArcSpaceAlloc(arc, 512));
}

TEST_F(ArcSpace, FreedSpaceWaitsForTheCommit) {
    Grow(4);
    ArcSpaceFree(arc, 512, 512);
    // Pending only: not reusable (note 2).
    EXPECT_EQ(4u * 512, ArcSpaceAlloc(arc, 512));
    std::swap(arc->m_committing, arc->m_pending);
    EXPECT_EQ(5u * 512, ArcSpaceAlloc(arc, 512));
    ArcSpaceReleaseCommitting(arc);
    EXPECT_EQ(512u, ArcSpaceAlloc(arc, 512));
}

TEST_F(ArcSpace, RebuildFromEntriesAndOverlap) {
    arc->m_entryArray.Reserve(20);
    arc->m_entryArray.count = 20;
    memset(arc->m_entryArray.data, 0, 20 * sizeof(ArcEntry));
    ArcEntry * e = arc->m_entryArray.data;
    e[1]  = { 0, 32, 0, 3, 0, 0, 0 };
    e[3]  = { 4096, 480, 0, 3, 0, 0, 0 };
    e[16] = { 1024, 600, 0, 3, 0, 0, 0 };       // owns 1024..2048
    e[17] = { 3072, 1, 0, 3, 0, 0, 0 };
    ASSERT_TRUE(ArcSpaceRebuild(arc));
    EXPECT_EQ(4608u, ExeArchiveGetLogicalEnd(arc));
    std::vector<ArcFreeRange> free = FreeRanges();
    ASSERT_EQ(3u, free.size());
    EXPECT_EQ(512u, free[0].offset);
    EXPECT_EQ(512u, free[0].size);
    EXPECT_EQ(2048u, free[1].offset);
    EXPECT_EQ(1024u, free[1].size);
    EXPECT_EQ(3584u, free[2].offset);
    // Two pieces in one block.
    e[18] = { 1536, 8, 0, 3, 0, 0, 0 };
    EXPECT_FALSE(ArcSpaceRebuild(arc));
}

//============================================================================
// Operations on an archive in a test disk
//============================================================================
namespace {

Bytes OpsPattern (size_t bytes, unsigned seed) {
    Bytes b(bytes);
    for (size_t i = 0; i < bytes; ++i)
        b[i] = (u8)(seed * 131 + i * 7 + (i >> 8));
    return b;
}

// Errors logged while it lives.
class LogWatch {
public:
    LogWatch () : m_log(LogQueueCreate(0)) {}
    ~LogWatch () {
        LogQueueDestroy(m_log);
    }
    unsigned Errors () {
        int severity;
        while (LogQueueRead(m_log, &severity))
            if (severity == LOG_ERROR)
                ++m_errors;
        return m_errors;
    }

private:
    LogQueue * m_log;
    unsigned   m_errors = 0;
};

class ArcOps : public ::testing::Test {
protected:
    TestDisk     disk;
    ExeArchive * arc = nullptr;

    // The archive's content as the tests expect it: linked ids share one file.
    std::map<FileId, std::shared_ptr<TestArc::FileContent>> files;
    TestArc::ArchiveContent Model () {
        TestArc::ArchiveContent content;
        for (auto & f : files)
            content[f.first] = *f.second;
        return content;
    }

    void SetUp () override {
        Open();
    }
    void TearDown () override {
        if (arc)
            ExeArchiveClose(arc);
    }
    void Open (bool writable = true) {
        ArcDisk procs = disk.Procs(writable);
        arc           = ExeArchiveOpen(disk.Length(), writable, &procs, nullptr);
        disk.archive  = arc;
        ASSERT_TRUE(arc);
    }
    void Reopen (bool writable = true) {
        ExeArchiveClose(arc);
        arc = nullptr;
        Open(writable);
    }

    unsigned Store (FileId id, unsigned stream, const Bytes & bytes, unsigned extra = 0) {
        unsigned index = ExeArchiveWriteStream(arc, id, stream, bytes.data(), (u32)bytes.size(), extra);
        if (index) {
            if (!files.count(id))
                files[id] = std::make_shared<TestArc::FileContent>();
            (*files[id])[stream] = { bytes, extra };
        }
        return index;
    }
    bool Link (FileId link, FileId existing) {
        bool ok = ExeArchiveLink(arc, link, existing);
        if (ok && link != existing)
            files[link] = files[existing];
        return ok;
    }
    bool Remove (FileId id) {
        bool ok = ExeArchiveRemove(arc, id);
        files.erase(id);
        return ok;
    }

    // The stored bytes of a stream through the engine; false when absent.
    bool Read (FileId id, unsigned stream, Bytes * out) {
        unsigned index, extra;
        u32      size;
        if (!ExeArchiveGetStreamInfo(arc, id, stream, &index, &size, &extra))
            return false;
        out->assign(size, 0);
        if (size) {
            u32 crc = 0;
            EXPECT_TRUE(ExeArchiveReadStream(arc, index, out->data(), &crc));
            EXPECT_EQ(TestArc::Crc32(out->data(), size), crc);
        }
        return true;
    }

    // The disk passes the strict reader and holds exactly the model.
    void ExpectDiskHoldsModel () {
        TestArc::Image image;
        std::string    why;
        ASSERT_TRUE(TestArc::Read(disk.image, &image, &why)) << why;
        EXPECT_EQ(Model(), image.content);
        // The engine's end also covers blocks that wait for a commit.
        EXPECT_LE(image.logicalEnd, ExeArchiveGetLogicalEnd(arc));
    }
    // Flags of an entry; 0 for one beyond the array's end.
    unsigned EntryFlags (unsigned index) {
        return index < arc->m_entryArray.count ? arc->m_entryArray.data[index].flags : 0;
    }
    // Whether the block at the offset is in the free-space index.
    bool IsFree (u64 offset) {
        BTreeIter iter;
        BTreeIterInit(&iter);
        bool found = false;
        for (void * item = BTreeIterLast(&iter, &arc->m_freeByOffset); item; item = BTreeIterPrev(&iter)) {
            const ArcFreeRange * r = (const ArcFreeRange *)item;
            if (offset >= r->offset && offset < r->offset + r->size)
                found = true;
        }
        return found;
    }
    TestArc::Image DiskImage () {
        TestArc::Image image;
        std::string    why;
        EXPECT_TRUE(TestArc::Read(disk.image, &image, &why)) << why;
        return image;
    }
};

} // namespace

TEST_F(ArcOps, FreshArchiveHasTheExactLayout) {
    // Header in block 0, an MFT of 16 entries at 512, nothing else.
    TestArc::Writer expected;
    Bytes           layout = expected.Build();
    ASSERT_EQ(1024u, layout.size());
    layout.resize(512 + 384);
    EXPECT_EQ(layout, disk.image);
    EXPECT_EQ(1024u, ExeArchiveGetLogicalEnd(arc));

    ArcHeader header;
    memcpy(&header, disk.image.data(), sizeof(header));
    EXPECT_EQ(512u, header.mftOffset);
    EXPECT_EQ(384u, header.mftSize);
    EXPECT_EQ(0u, header.flags);
    TestArc::Image image = DiskImage();
    EXPECT_EQ(1u, image.generation);
    EXPECT_EQ(16u, image.entries.size());
    EXPECT_EQ(0u, image.entries[2].offset);
    EXPECT_EQ(0u, image.entries[2].size);
    EXPECT_EQ(0u, image.entries[2].crc);
    EXPECT_FALSE(ExeArchiveIsDirty(arc));
}

TEST_F(ArcOps, EveryCommittedStateIsAValidArchiveHoldingTheModel) {
    std::mt19937 rng(7);
    for (int step = 0; step < 300; ++step) {
        FileId id = 1 + rng() % 40;
        switch (rng() % 8) {
            case 0:
            case 1:
            case 2:
                Store(id, 0, OpsPattern(rng() % 3000, step));
                break;
            case 3:
                if (files.count(id))
                    Store(id, rng() % 3 ? 1 + rng() % 3 : 255, OpsPattern(rng() % 900, step), 0);
                break;
            case 4: {
                Bytes packed = OpsPattern(50 + rng() % 400, step);
                Bytes trailer = TestArc::CompressedTrailer(100000);
                packed.insert(packed.end(), trailer.begin(), trailer.end());
                Store(id, 0, packed, 8);
                break;
            }
            case 5: {
                bool present = files.count(id) != 0;
                EXPECT_EQ(present, Remove(id));
                break;
            }
            case 6: {
                FileId existing = 1 + rng() % 40;
                bool   present  = files.count(existing) != 0;
                EXPECT_EQ(present || id == existing, Link(id, existing));
                break;
            }
            case 7:
                Store(id, 0, Bytes());
                break;
        }
        ASSERT_FALSE(ExeArchiveIsDirty(arc));
        ExpectDiskHoldsModel();
        if (HasFatalFailure() || HasFailure())
            return;
    }
    // The engine reads back what it holds, and so does a reopened archive.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto & file : Model())
            for (auto & stream : file.second) {
                Bytes got;
                ASSERT_TRUE(Read(file.first, stream.first, &got));
                EXPECT_EQ(stream.second.bytes, got);
            }
        Reopen();
    }
    ExpectDiskHoldsModel();
}

TEST_F(ArcOps, ArchiveBuiltByteByByteOpensAndReads) {
    ExeArchiveClose(arc);
    arc = nullptr;
    TestArc::Writer w;
    TestArc::File   a, b;
    a.ids = { 10, 11, 12 };
    a.streams.push_back({ 0, OpsPattern(1200, 1), 0 });
    a.streams.push_back({ 4, OpsPattern(3, 2), 0 });
    Bytes packed = OpsPattern(90, 3), trailer = TestArc::CompressedTrailer(4000);
    packed.insert(packed.end(), trailer.begin(), trailer.end());
    a.streams.push_back({ 255, packed, 8 });
    b.ids = { 20 };
    b.streams.push_back({ 0, Bytes(), 0 });
    w.files      = { a, b };
    w.generation = 0x1234;
    w.padByte    = 0xEE;
    disk.image   = w.Build();
    for (auto & f : w.files) {
        auto content = std::make_shared<TestArc::FileContent>();
        for (auto & s : f.streams)
            (*content)[s.stream] = { s.bytes, s.extraBytes };
        for (FileId id : f.ids)
            files[id] = content;
    }

    for (bool writable : { false, true }) {
        Open(writable);
        for (auto & file : Model())
            for (auto & stream : file.second) {
                Bytes    got;
                unsigned index, extra;
                u32      size;
                ASSERT_TRUE(ExeArchiveGetStreamInfo(arc, file.first, stream.first, &index, &size, &extra));
                EXPECT_EQ(stream.second.extraBytes, extra);
                ASSERT_TRUE(Read(file.first, stream.first, &got));
                EXPECT_EQ(stream.second.bytes, got);
            }
        FileId low, high;
        EXPECT_TRUE(ExeArchiveGetLinkRange(arc, 11, &low, &high));
        EXPECT_EQ(10u, low);
        EXPECT_EQ(12u, high);
        EXPECT_EQ(0u, ExeArchiveFindStream(arc, 10, 1));
        EXPECT_EQ(0u, ExeArchiveFindStream(arc, 13, 0));
        if (!writable) {
            ExeArchiveClose(arc);
            arc = nullptr;
        }
    }
    // Changes go into the free blocks and leave a valid archive.
    Store(30, 0, OpsPattern(5000, 4));
    Remove(11);
    ExpectDiskHoldsModel();
}

TEST_F(ArcOps, EmptyStreamHasNoPieceAndNoWrite) {
    ExeArchiveSetAutoCommit(arc, 0);
    Store(1, 0, OpsPattern(10, 1));
    unsigned writes = disk.writes;
    unsigned index  = Store(2, 0, Bytes());
    EXPECT_EQ(writes, disk.writes);
    EXPECT_EQ(0u, arc->m_entryArray[index].offset);
    EXPECT_EQ(0u, arc->m_entryArray[index].size);
    EXPECT_EQ(0u, arc->m_entryArray[index].crc);
    ExeArchiveSetAutoCommit(arc, 1);
    ExpectDiskHoldsModel();
}

TEST_F(ArcOps, RewrittenBlocksAreReusableOnlyAfterTheNextCommit) {
    ExeArchiveSetAutoCommit(arc, 0);
    unsigned a = Store(1, 0, OpsPattern(512, 1));
    ExeArchiveSetAutoCommit(arc, 0);                // commits once
    ASSERT_FALSE(ExeArchiveIsDirty(arc));
    u64 oldOffset = arc->m_entryArray[a].offset;

    Store(1, 0, OpsPattern(512, 2));
    EXPECT_NE(oldOffset, arc->m_entryArray[a].offset);
    EXPECT_FALSE(IsFree(oldOffset));
    // However much is stored meanwhile, the old blocks are not handed out (note 2).
    for (FileId id = 2; id < 6; ++id)
        EXPECT_NE(oldOffset, arc->m_entryArray[Store(id, 0, OpsPattern(512, id))].offset);
    ExeArchiveSetAutoCommit(arc, 0);
    EXPECT_TRUE(IsFree(oldOffset));
    ExeArchiveSetAutoCommit(arc, 1);
    ExpectDiskHoldsModel();
}

TEST_F(ArcOps, ChangeDuringACommitIsCommittedRightAfterIt) {
    disk.deferred = true;
    Store(1, 0, OpsPattern(100, 1));
    EXPECT_EQ((unsigned)STATE_FLUSHING, ExeArchiveGetWriteState(arc));
    u32 generation = DiskImage().generation;

    Store(2, 0, OpsPattern(100, 2));                   // finds the commit in flight
    EXPECT_TRUE(ExeArchiveIsDirty(arc));
    EXPECT_EQ((unsigned)STATE_FLUSHING, ExeArchiveGetWriteState(arc));

    ASSERT_TRUE(disk.CompleteNext());               // flush: the header is written
    EXPECT_EQ((unsigned)STATE_HEADER, ExeArchiveGetWriteState(arc));
    EXPECT_EQ(generation + 1, DiskImage().generation);
    ASSERT_TRUE(disk.CompleteNext());               // second flush
    ASSERT_TRUE(disk.CompleteNext());               // marker: the next commit starts
    EXPECT_EQ((unsigned)STATE_FLUSHING, ExeArchiveGetWriteState(arc));
    EXPECT_FALSE(ExeArchiveIsDirty(arc));
    disk.CompleteAll();
    EXPECT_EQ((unsigned)STATE_READY, ExeArchiveGetWriteState(arc));
    EXPECT_EQ(generation + 2, DiskImage().generation);
    ExpectDiskHoldsModel();

    // Completions that do not fit the state change nothing.
    ExeArchiveOnIoComplete(arc, ARC_COMPLETE_MARKER, 0);
    ExeArchiveOnIoComplete(arc, ARC_COMPLETE_FLUSH, 0);
    ExeArchiveOnIoComplete(arc, 7, 0);
    EXPECT_EQ((unsigned)STATE_READY, ExeArchiveGetWriteState(arc));
}

TEST_F(ArcOps, WithoutAutoCommitChangesWaitForOneCommit) {
    ExeArchiveSetAutoCommit(arc, 0);
    u32 generation = DiskImage().generation;
    Store(1, 0, OpsPattern(700, 1));
    Store(2, 0, OpsPattern(70, 2));
    Link(3, 1);
    Remove(2);
    EXPECT_TRUE(ExeArchiveIsDirty(arc));
    TestArc::Image before = DiskImage();
    EXPECT_EQ(generation, before.generation);
    EXPECT_TRUE(before.content.empty());
    EXPECT_EQ((u32)ArcHeader::FLAG_MODIFICATION_IN_PROGRESS, before.flags);

    ExeArchiveSetAutoCommit(arc, 0);
    EXPECT_FALSE(ExeArchiveIsDirty(arc));
    EXPECT_EQ(generation + 1, DiskImage().generation);
    EXPECT_EQ(0u, DiskImage().flags);
    ExpectDiskHoldsModel();
}

TEST_F(ArcOps, LinksShareDataUntilTheLastIdGoes) {
    Store(5, 0, OpsPattern(600, 1));
    Store(5, 2, OpsPattern(60, 2));
    Store(9, 0, OpsPattern(900, 3));
    EXPECT_TRUE(ExeArchiveLink(arc, 5, 5));
    EXPECT_FALSE(Link(7, 8));
    EXPECT_TRUE(Link(7, 5));
    EXPECT_TRUE(Link(3, 5));
    EXPECT_EQ(ExeArchiveFindStream(arc, 5, 2), ExeArchiveFindStream(arc, 3, 2));

    FileId low, high;
    EXPECT_TRUE(ExeArchiveGetLinkRange(arc, 7, &low, &high));
    EXPECT_EQ(3u, low);
    EXPECT_EQ(7u, high);
    EXPECT_FALSE(ExeArchiveGetLinkRange(arc, 4, &low, &high));
    EXPECT_EQ(0u, low);
    EXPECT_EQ(0u, high);

    // Linking 9 elsewhere drops its own data, which no other id names.
    unsigned nine = ExeArchiveFindStream(arc, 9, 0);
    EXPECT_TRUE(Link(9, 5));
    EXPECT_EQ(0u, EntryFlags(nine));
    ExpectDiskHoldsModel();

    unsigned first = ExeArchiveFindStream(arc, 5, 0);
    EXPECT_TRUE(Remove(5));
    EXPECT_TRUE(Remove(9));
    EXPECT_TRUE(Remove(3));
    EXPECT_FALSE(Remove(3));
    EXPECT_NE(0u, EntryFlags(first));
    EXPECT_TRUE(Remove(7));
    EXPECT_EQ(0u, EntryFlags(first));
    ExpectDiskHoldsModel();
}

TEST_F(ArcOps, ManyIdsGrowTheHash) {
    Store(1, 0, OpsPattern(10, 1));
    ExeArchiveSetAutoCommit(arc, 0);
    for (FileId id = 2; id < 3000; ++id)
        ASSERT_TRUE(Link(id, id % 2 ? 1 : id - 1));
    EXPECT_GE(arc->m_bucketCount, 2048u);
    FileId low, high;
    EXPECT_TRUE(ExeArchiveGetLinkRange(arc, 1500, &low, &high));
    EXPECT_EQ(1u, low);
    EXPECT_EQ(2999u, high);
    for (FileId id = 1; id < 3000; id += 2)
        ASSERT_TRUE(Remove(id));
    EXPECT_TRUE(ExeArchiveGetLinkRange(arc, 1500, &low, &high));
    EXPECT_EQ(2u, low);
    ExeArchiveSetAutoCommit(arc, 1);
    ExpectDiskHoldsModel();
    Reopen();
    EXPECT_TRUE(ExeArchiveGetLinkRange(arc, 1500, &low, &high));
    EXPECT_EQ(2u, low);
    EXPECT_EQ(2998u, high);
}

TEST_F(ArcOps, ListStreamsOncePerFileThroughItsHighestId) {
    Store(4, 0, OpsPattern(1000, 1));
    Store(4, 9, OpsPattern(10, 2), 0);
    Link(2, 4);
    Link(6, 4);
    Store(8, 0, Bytes());
    TArray<ArcCopyRecord> records;
    ExeArchiveListStreams(arc, &records);
    ASSERT_EQ(3u, records.Count());
    std::map<unsigned, ArcCopyRecord> byStream;
    for (unsigned i = 0; i < records.Count(); ++i)
        if (records[i].highestFileId == 6)
            byStream[records[i].stream] = records[i];
    ASSERT_EQ(2u, byStream.size());
    EXPECT_EQ(2u, byStream[0].lowestFileId);
    EXPECT_EQ(1000u, byStream[0].bytes);
    EXPECT_EQ(arc->m_entryArray[ExeArchiveFindStream(arc, 4, 0)].offset, byStream[0].offset);
    EXPECT_EQ(0, byStream[9].copyFlags);
}

TEST_F(ArcOps, RepairRequestReachesTheHeader) {
    ExeArchiveRequestRepair(arc);
    EXPECT_EQ((u32)ArcHeader::FLAG_REPAIR_REQUESTED, DiskImage().flags);
}

//============================================================================
// Failed writes and flushes
//============================================================================
TEST_F(ArcOps, FailedDataWriteLeavesTheStreamAsItWas) {
    Store(1, 0, OpsPattern(800, 1));
    Store(1, 3, OpsPattern(80, 2));
    LogWatch log;
    struct Case {
        FileId   id;
        unsigned stream;
    } cases[] = { { 1, 0 }, { 1, 5 }, { 2, 0 } };   // rewrite, new stream, new file
    for (const Case & c : cases) {
        u64 end     = ExeArchiveGetLogicalEnd(arc);
        disk.failWriteBytes = 3000;
        EXPECT_EQ(0u, Store(c.id, c.stream, OpsPattern(3000, 9)));
        disk.failWriteBytes = 0;
        EXPECT_EQ(end, ExeArchiveGetLogicalEnd(arc));
        for (auto & file : Model())
            for (auto & stream : file.second) {
                Bytes got;
                ASSERT_TRUE(Read(file.first, stream.first, &got));
                EXPECT_EQ(stream.second.bytes, got);
            }
        EXPECT_EQ(0u, ExeArchiveFindStream(arc, 1, 5));
        EXPECT_EQ(0u, ExeArchiveFindStream(arc, 2, 0));
    }
    EXPECT_EQ(3u, log.Errors());
    ExeArchiveSetAutoCommit(arc, 1);
    ExpectDiskHoldsModel();
}

TEST_F(ArcOps, FailedCommitWriteOrFlushStopsBeforeTheHeader) {
    Store(1, 0, OpsPattern(800, 1));
    TestArc::ArchiveContent committed = Model();
    struct Case {
        const char * what;
        unsigned     write;     // which write of a store fails (1 mark, 2 data, 3 directory, 4 MFT), 0 none
        unsigned     flush;     // which flush fails (1 before the header, 2 after it), 0 none
        bool         headerWritten;
    } cases[] = {
        { "directory write", 3, 0, false },
        { "MFT write", 4, 0, false },
        { "flush before the header", 0, 1, false },
        { "flush after the header", 0, 2, true },
    };
    FileId id = 10;
    for (const Case & c : cases) {
        LogWatch log;
        u32      generation = DiskImage().generation;
        disk.failWrite      = c.write ? disk.writes + c.write : 0;
        disk.failFlush      = c.flush ? disk.flushes + c.flush : 0;
        ASSERT_TRUE(Store(id, 0, OpsPattern(700, id))) << c.what;
        disk.failWrite = disk.failFlush = 0;

        EXPECT_TRUE(ExeArchiveIsDirty(arc)) << c.what;
        EXPECT_EQ((unsigned)STATE_READY, ExeArchiveGetWriteState(arc)) << c.what;
        EXPECT_GE(log.Errors(), 1u) << c.what;
        TestArc::Image image = DiskImage();
        EXPECT_EQ((u32)ArcHeader::FLAG_MODIFICATION_IN_PROGRESS, image.flags) << c.what;
        if (c.headerWritten)
            EXPECT_EQ(generation + 1, image.generation) << c.what;
        else {
            EXPECT_EQ(generation, image.generation) << c.what;
            EXPECT_EQ(committed, image.content) << c.what;
        }

        // The next change commits everything.
        ++id;
        Store(id, 0, OpsPattern(300, id));
        EXPECT_FALSE(ExeArchiveIsDirty(arc)) << c.what;
        ExpectDiskHoldsModel();
        committed = Model();
        ++id;
    }
}

TEST_F(ArcOps, FailedHeaderWriteKeepsTheArchiveDirty) {
    Store(1, 0, OpsPattern(800, 1));
    disk.failWriteAt = ArcHeader::MUTABLE_OFFSET;
    // The modified mark fails too; the store itself still goes through.
    ASSERT_TRUE(Store(2, 0, OpsPattern(100, 2)));
    EXPECT_TRUE(ExeArchiveIsDirty(arc));
    disk.failWriteAt = UINT64_MAX;
    ExeArchiveSetAutoCommit(arc, 1);
    EXPECT_FALSE(ExeArchiveIsDirty(arc));
    ExpectDiskHoldsModel();
}

//============================================================================
// Sizes read from the file
//============================================================================
TEST_F(ArcOps, SizesReadFromTheFileAreBoundedNotTrusted) {
    ExeArchiveClose(arc);
    arc = nullptr;
    TestArc::Writer w;
    TestArc::File   a, b;
    a.ids = { 1 };
    a.streams.push_back({ 0, OpsPattern(900, 1), 0 });
    b.ids = { 2 };
    b.streams.push_back({ 0, OpsPattern(90, 2), 0 });
    w.files = { a, b };
    // A record naming an index far beyond any MFT: it must neither size an
    // array nor survive the load; nor may one naming index 0.
    w.extraRecords = { { 3, 0xFFFFFFF0u }, { 4, 0 } };
    Bytes good = w.Build();

    {
        LogWatch log;
        disk.image = good;
        Open(false);
        Bytes got;
        EXPECT_TRUE(Read(1, 0, &got));
        EXPECT_EQ(OpsPattern(900, 1), got);
        EXPECT_TRUE(Read(2, 0, &got));
        EXPECT_EQ(0u, ExeArchiveFindStream(arc, 3, 0));
        EXPECT_EQ(0u, ExeArchiveFindStream(arc, 4, 0));
        EXPECT_LE(arc->m_mftArray.count, arc->m_entryArray.count);
        EXPECT_GE(log.Errors(), 2u);
        ExeArchiveClose(arc);
        arc = nullptr;
    }

    // A header naming an MFT of nearly 4 GiB (a whole number of entries) in
    // a file of a few blocks: corrupt, found again by the scan, never fatal.
    Bytes huge = good;
    TestArc::Put32(huge, 24, 0xFFFFFFF0u);
    disk.image = huge;
    Open(false);
    Bytes got;
    EXPECT_TRUE(Read(1, 0, &got));
    EXPECT_EQ(OpsPattern(900, 1), got);
}

//============================================================================
// Misuse
//============================================================================
TEST_F(ArcOps, MisuseIsAnAssertion) {
    u8 byte = 0;
    EXPECT_ASSERTION(ExeArchiveWriteStream(arc, 0, 0, &byte, 1, 0), "fileId != FILE_ID_UNUSED");
    EXPECT_ASSERTION(ArcCommit(arc), "archive->m_dirty");
    EXPECT_ASSERTION(ArcDirAdd(arc, 0, 16), "fileId != FILE_ID_UNUSED");
}

//============================================================================
// A disk file, opened as the program opens its archive: the archive is cut
// to its logical end at close.
//============================================================================
namespace {

// Requests of the file layer issued and not yet completed.
std::atomic<int> s_inFlight;

void CountRequests (const ExeFileTraceEvent & event) {
    s_inFlight += event.done ? -1 : 1;
}

// Counts while it lives, whatever way the test ends.
struct CountingRequests {
    CountingRequests () : previous(ExeFileSetTraceForTest(CountRequests)) { s_inFlight = 0; }
    ~CountingRequests () { ExeFileSetTraceForTest(previous); }
    ExeFileTraceProc previous;
};

// Until the archive's commits are done. The file layer commits in the
// background: changes made while a commit is in flight go together into the
// next one, and only a completed commit releases the space it freed. A
// completion may issue the next request before it lets go of the file lock,
// so idleness counts only when it is still there once the lock was had.
void WaitIdle (ExeFileArchive * store) {
    for (int round = 0; round < 10000; ++round) {
        if (!s_inFlight.load()) {
            ExeFileArchiveFind(store, 1, 0);    // takes the file lock
            if (!s_inFlight.load())
                return;
        }
        Sleep(1);
    }
    ADD_FAILURE() << "requests never completed";
}

bool StoreFile (ExeFileArchive * store, FileId fileId, const Bytes & bytes) {
    ExeFileStream * opened = nullptr;
    // Stored as they are, so that the big file takes all its bytes on disk.
    bool stored = ExeFileWrite(store, fileId, 0, bytes.data(), (unsigned)bytes.size(), EXE_FILE_WRITE_UNCOMPRESSED,
                               &opened);
    ExeFileClose(store, fileId, 0, &opened);
    return stored;
}

Bytes DiskBytes (const wchar_t * path) {
    std::string text = TestReadFile(path);
    return Bytes(text.begin(), text.end());
}

} // namespace

TEST(ArcOnDisk, CreatesReopensAndCutsTheFileAtClose) {
    std::wstring    folder = TestScratchFolder(L"ArcOnDisk");
    std::wstring    file   = folder + L"\\data.arc";
    const wchar_t * path   = file.c_str();

    CountingRequests counting;
    unsigned         error   = 99;
    HArchive         archive = FileArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_TRUE(archive);
    EXPECT_EQ(0u, error);
    ExeFileArchive * store = FileArchiveGetStore(archive);
    Bytes bigFile = OpsPattern(100000, 1), smallFile = OpsPattern(1000, 2);
    ASSERT_TRUE(StoreFile(store, 1, smallFile));
    WaitIdle(store);
    ASSERT_TRUE(StoreFile(store, 2, bigFile));
    WaitIdle(store);
    ASSERT_TRUE(ExeFileArchiveRemove(store, 2));
    WaitIdle(store);
    // Later commits release what the removal freed and the MFT copies above
    // it, and the end comes down.
    for (FileId id = 3; id < 6; ++id) {
        ASSERT_TRUE(StoreFile(store, id, smallFile));
        WaitIdle(store);
    }
    HandleClose(archive);

    // The file ends where the archive's last used block ends.
    Bytes          image = DiskBytes(path);
    TestArc::Image img;
    std::string    why;
    ASSERT_TRUE(TestArc::Read(image, &img, &why)) << why;
    EXPECT_LT(img.logicalEnd, 100000u);
    EXPECT_EQ(img.logicalEnd, image.size());
    EXPECT_EQ(4u, img.content.size());
    for (FileId id : { 1u, 3u, 4u, 5u })
        EXPECT_EQ(smallFile, img.content[id][0].bytes) << "file " << id;

    archive = FileArchiveOpen(path, FILE_OPEN_READ, &error, nullptr);
    ASSERT_TRUE(archive);
    store                  = FileArchiveGetStore(archive);
    ExeFileStream * opened = nullptr;
    ASSERT_TRUE(ExeFileOpen(store, 3, 0, FILE_OPEN_READ, &opened));
    unsigned   size = 0;
    const u8 * data = (const u8 *)ExeFileRead(store, 3, 0, &size, opened);
    EXPECT_EQ(smallFile, Bytes(data, data + size));
    ExeFileReadRelease(data);
    ExeFileClose(store, 3, 0, &opened);
    EXPECT_EQ(0u, ExeFileArchiveFind(store, 2, 0));
    HandleClose(archive);
    // Reading changed nothing.
    EXPECT_EQ(image, DiskBytes(path));

    // A file that is no archive cannot be opened read-only.
    std::wstring none = folder + L"\\none.arc";
    EXPECT_FALSE(FileArchiveOpen(none.c_str(), FILE_OPEN_READ, &error, nullptr));
    EXPECT_EQ((unsigned)FILE_ERROR_NOT_FOUND, error);
    TestRemoveTree(folder);
}
