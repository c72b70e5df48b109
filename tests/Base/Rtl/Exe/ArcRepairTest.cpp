// ArcRepairTest: tests of the repair of damaged archives.
// The scan for the newest intact MFT, stale copies, rewritten pieces, cut-off files, damaged streams, progress.
#include "Base/Rtl/Exe/ArcEngine.h"
#include "Base/Rtl/Exe/ArcOpen.h"
#include "TestArcDamage.h"
#include "TestArcWriter.h"
#include "TestDisk.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <set>

using namespace TestArcDamage;
using TestArc::Bytes;

namespace {

std::set<uint32_t> Ids (ExeArchive * arc) {
    std::set<uint32_t> ids;
    TArray<ArcCopyRecord> records;
    ExeArchiveListStreams(arc, &records);
    for (const ArcCopyRecord & r : records) {
        for (uint32_t id = r.lowestFileId; id <= r.highestFileId; ++id)
            if (ExeArchiveFindStream(arc, id, 0))
                ids.insert(id);
    }
    return ids;
}

uint32_t ImageGeneration (const Bytes & image) {
    TestArc::Image img;
    std::string    why;
    EXPECT_TRUE(TestArc::Read(image, &img, &why)) << why;
    return img.generation;
}

// Breaks the MFT the header names (its check), so that only a scan can help.
void BreakCurrentMft (Bytes & image) {
    uint64_t mft = TestArc::Get64(&image[16]);
    image[mft + 72 + FIELD_CRC] ^= 0x01;
}

} // namespace

//============================================================================
// Which copy the scan keeps
//============================================================================
// Copies of generations around the wrap, in several file orders; each copy
// names file 1's data under one more id of its own, so the listing tells
// which copy was kept. Generation 1 follows 0xFFFFFFFF and wins every time (note 3).
TEST(ArcRepair, HighestGenerationWinsAcrossTheWrap) {
    const std::vector<std::vector<uint32_t>> orders = {
        { 0xFFFFFFFE, 0xFFFFFFFF, 1 },
        { 1, 0xFFFFFFFF, 0xFFFFFFFE },
        { 0xFFFFFFFF, 1, 0xFFFFFFFE },
    };
    for (size_t o = 0; o < orders.size(); ++o) {
        SCOPED_TRACE(o);
        History h;
        h.current.generation = 2;
        h.current.files      = { MakeFile(1, { 600 }), MakeFile(2, { 100 }) };
        for (uint32_t generation : orders[o]) {
            TestArc::Writer w;
            w.generation = generation;
            w.files      = { MakeFile(1, { 600 }) };
            w.files[0].ids.push_back(100 + (generation & 0xFF));
            h.stale.push_back(w);
        }
        Bytes image = h.Build();
        BreakCurrentMft(image);

        TestDisk     disk(image);
        ExeArchive * arc = OpenOnDisk(disk, false);
        ASSERT_TRUE(arc);
        EXPECT_EQ((std::set<uint32_t>{ 1, 101 }), Ids(arc));
        ExeArchiveClose(arc);

        TestDisk writable(image);
        arc = OpenOnDisk(writable, true);
        ASSERT_TRUE(arc);
        // The next generation after the kept one.
        EXPECT_EQ(2u, ImageGeneration(writable.image));
        ExeArchiveClose(arc);
    }
}

// The comparison is a signed difference, not an order: a later candidate
// replaces the kept one only when it is ahead by 1 to 2^31 - 1.
TEST(ArcRepair, LaterCandidateReplacesOnlyWhenAhead) {
    struct Case {
        std::vector<uint32_t> order;
        uint32_t              kept;
    } cases[] = {
        { { 5, 6 }, 6 },
        { { 6, 5 }, 6 },
        { { 5, 5 + 0x7FFFFFFFu }, 5 + 0x7FFFFFFFu },
        { { 5, 5 + 0x80000000u }, 5 },       // a half turn ahead counts as behind
        { { 5 + 0x80000000u, 5 }, 5 + 0x80000000u },
    };
    for (const Case & c : cases) {
        History h;
        h.current.generation = 0x40000000;
        h.current.files      = { MakeFile(1, { 100 }) };
        for (uint32_t generation : c.order) {
            TestArc::Writer w;
            w.generation = generation;
            w.files      = { MakeFile(1, { 100 }) };
            w.files[0].ids = { generation };
            h.stale.push_back(w);
        }
        Bytes image = h.Build();
        BreakCurrentMft(image);
        TestDisk     disk(image);
        ExeArchive * arc = OpenOnDisk(disk, false);
        ASSERT_TRUE(arc);
        EXPECT_EQ((std::set<uint32_t>{ c.kept }), Ids(arc)) << c.order[0] << " then " << c.order[1];
        ExeArchiveClose(arc);
    }
}

// Only a copy whose directory passes its check is a candidate (note 3).
TEST(ArcRepair, NewestCopyWhoseDirectoryFailsIsPassedOver) {
    History h;
    h.current.generation = 9;
    h.current.files      = { MakeFile(1, { 600 }) };
    for (uint32_t generation : { 4, 5 }) {
        TestArc::Writer w;
        w.generation = generation;
        w.files      = { MakeFile(1, { 600 }) };
        w.files[0].ids = { generation };
        h.stale.push_back(w);
    }
    Bytes image = h.Build();
    BreakCurrentMft(image);
    // Generation 5's directory sits just before its MFT.
    image[h.staleMftOffsets[1] - 512] ^= 0x10;

    TestDisk     disk(image);
    ExeArchive * arc = OpenOnDisk(disk, false);
    ASSERT_TRUE(arc);
    EXPECT_EQ((std::set<uint32_t>{ 4 }), Ids(arc));
    ExeArchiveClose(arc);
}

// A stale copy names pieces as they were: one rewritten since fails its
// check and its file goes, the others come back.
TEST(ArcRepair, StaleCopyLosesOnlyTheFilesRewrittenSince) {
    History h;
    h.current.generation = 7;
    h.current.files      = { MakeFile(1, { 700, 100 }), MakeFile(2, { 1500 }, 99), MakeFile(3, { 300 }) };
    TestArc::Writer old;
    old.generation = 6;
    // File 2 had other bytes of the same size in the same place then.
    old.files = { MakeFile(1, { 700, 100 }), MakeFile(2, { 1500 }, 98) };
    old.files[0].ids.push_back(11);     // a link that the current copy no longer has
    h.stale.push_back(old);
    Bytes image = h.Build();
    BreakCurrentMft(image);

    LogCapture   log;
    TestDisk     disk(image);
    ExeArchive * arc = OpenOnDisk(disk, false);
    ASSERT_TRUE(arc);
    EXPECT_TRUE(log.Has(LOG_ERROR, "Entry 18 is damaged: removing the file of entry 18"));
    EXPECT_EQ((std::set<uint32_t>{ 1, 11 }), Ids(arc));
    EXPECT_EQ(MakeFile(1, { 700, 100 }).streams[1].bytes, *ReadStored(arc, 11, 1));
    EXPECT_EQ(image, disk.image);
    ExeArchiveClose(arc);
}

// Damage in a further stream takes the whole file with every id that names it (note 3).
TEST(ArcRepair, DamagedFurtherStreamDropsTheWholeFileAndItsLinks) {
    History h;
    h.current.generation = 3;
    h.current.flags      = ArcHeader::FLAG_REPAIR_REQUESTED;
    h.current.files      = { MakeFile(1, { 700, 100, 50 }), MakeFile(2, { 200 }) };
    h.current.files[0].ids = { 1, 5, 6 };
    Bytes image = h.Build();
    image[h.current.entries[18].offset + 3] ^= 0x01;

    LogCapture   log;
    TestDisk     disk(image);
    ExeArchive * arc = OpenOnDisk(disk, true);
    ASSERT_TRUE(arc);
    EXPECT_TRUE(log.Has(LOG_ERROR, "Entry 18 is damaged: removing the file of entry 16"));
    EXPECT_EQ((std::set<uint32_t>{ 2 }), Ids(arc));
    TestArc::Image img;
    std::string    why;
    ASSERT_TRUE(TestArc::Read(disk.image, &img, &why)) << why;
    EXPECT_EQ(1u, img.content.size());
    ExeArchiveClose(arc);
}

//============================================================================
// Cut-off files: the tail of the archive file is gone
//============================================================================
namespace {

History CutHistory () {
    History h;
    h.current.generation = 2;
    h.current.files      = { MakeFile(1, { 700 }), MakeFile(2, { 900 }), MakeFile(3, { 1300 }) };
    TestArc::Writer old;
    old.generation = 1;
    old.files      = { MakeFile(1, { 700 }) };
    h.stale.push_back(old);
    return h;
}

} // namespace

TEST(ArcRepair, CutInsideAPieceLosesOnlyThatFile) {
    History h = CutHistory();
    h.moveToEnd = { 18 };           // file 3 behind the MFT and directory
    Bytes image = h.Build();
    image.resize(image.size() - 700);

    TestDisk     readOnly(image);
    ExeArchive * arc = OpenOnDisk(readOnly, false);
    ASSERT_TRUE(arc);
    EXPECT_EQ((std::set<uint32_t>{ 1, 2 }), Ids(arc));
    EXPECT_EQ(image, readOnly.image);
    ExeArchiveClose(arc);

    TestDisk disk(image);
    arc = OpenOnDisk(disk, true);
    ASSERT_TRUE(arc);
    // The newest MFT was kept, not the stale copy.
    EXPECT_EQ(3u, ImageGeneration(disk.image));
    disk.image.resize(ExeArchiveClose(arc));
    EXPECT_EQ(3u, ImageGeneration(disk.image));
}

TEST(ArcRepair, CutInsideTheDirectoryOrMftFallsBackToTheStaleCopy) {
    History h     = CutHistory();
    Bytes   whole = h.Build();
    // The current MFT, then its directory, end the file.
    for (uint64_t cut : { h.dirOffset + 8, h.mftOffset + 100, h.mftOffset + 24 }) {
        SCOPED_TRACE(cut);
        Bytes image(whole.begin(), whole.begin() + cut);
        TestDisk     disk(image);
        ExeArchive * arc = OpenOnDisk(disk, true);
        ASSERT_TRUE(arc);
        EXPECT_EQ((std::set<uint32_t>{ 1 }), Ids(arc));
        EXPECT_EQ(2u, ImageGeneration(disk.image));
        ExeArchiveClose(arc);
    }
}

TEST(ArcRepair, CutWithNoCopyLeftIsNoArchive) {
    History h = CutHistory();
    h.stale.clear();
    Bytes image = h.Build();
    image.resize(h.mftOffset + 200);

    TestDisk readOnly(image);
    EXPECT_FALSE(OpenOnDisk(readOnly, false));
    EXPECT_EQ(image, readOnly.image);

    // Ours all the same: a writable open starts afresh.
    TestDisk     disk(image);
    ExeArchive * arc = OpenOnDisk(disk, true);
    ASSERT_TRUE(arc);
    EXPECT_TRUE(Ids(arc).empty());
    EXPECT_EQ(1u, ImageGeneration(disk.image));
    ExeArchiveClose(arc);
}

//============================================================================
// Trailers: checked by the file scan as well as the bytes
//============================================================================
// A must-understand record this version does not know may come from a later
// version that can read the file: its bytes stay (note 3) and only readers of
// this version find it corrupt. A known record that is malformed drops the file.
TEST(ArcRepair, FileScanDropsMalformedTrailersAndKeepsUnknownOnes) {
    struct Case {
        const char * name;
        Bytes        trailer;
        bool         kept;
    } cases[] = {
        { "compressed", TestArc::CompressedTrailer(5000), true },
        { "skipped record", { 0x06, 0x00, 0x10, 0x00, 0xAA, 0xBB }, true },
        { "unknown must-understand", { 0x08, 0x00, 0x02, 0x80, 0, 0, 0, 0 }, true },
        { "unknown beside compressed", { 0x08, 0x00, 0x01, 0x80, 0x88, 0x13, 0, 0, 0x04, 0x00, 0x33, 0xC0 }, true },
        { "unknown, records short", { 0x04, 0x00, 0x02, 0x80, 0xCC }, false },
        { "compressed of wrong length", { 0x0A, 0x00, 0x01, 0x80, 0x88, 0x13, 0, 0, 0, 0 }, false },
        { "length 0", { 0x00, 0x00, 0x01, 0x80, 0, 0, 0, 0 }, false },
        { "records short of the trailer", { 0x04, 0x00, 0x10, 0x00, 0xCC }, false },
        { "expansion unbounded", TestArc::CompressedTrailer(0xFFFFFFFF), false },
        { "expansion below the data", TestArc::CompressedTrailer(10), false },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        History h;
        h.current.flags = ArcHeader::FLAG_REPAIR_REQUESTED;
        h.current.files = { MakeFile(1, { 300 }), MakeFile(2, { 400 }) };
        TestArc::Stream & s = h.current.files[1].streams[0];
        s.bytes.insert(s.bytes.end(), c.trailer.begin(), c.trailer.end());
        s.extraBytes = (unsigned)c.trailer.size();
        Bytes image  = h.Build();

        for (bool writable : { false, true }) {
            TestDisk     disk(image);
            ExeArchive * arc = OpenOnDisk(disk, writable);
            ASSERT_TRUE(arc);
            EXPECT_EQ(c.kept ? (std::set<uint32_t>{ 1, 2 }) : (std::set<uint32_t>{ 1 }), Ids(arc)) << writable;
            ExeArchiveClose(arc);
            if (writable && c.kept) {
                // The mended archive names the same bytes it found.
                TestArc::Image img;
                ASSERT_TRUE(TestArc::Read(disk.image, &img, nullptr));
                ASSERT_EQ(1u, img.content.count(2));
                EXPECT_EQ(s.bytes, img.content[2][0].bytes);
                EXPECT_EQ(s.extraBytes, img.content[2][0].extraBytes);
            }
        }
    }
}

// A trailer longer than its piece would send a reader before the piece's
// start: the load itself drops the file, repair or not (note 3).
TEST(ArcRepair, TrailerLongerThanItsPieceDropsTheFileAtLoad) {
    History h;
    h.current.files = { MakeFile(1, { 300 }), MakeFile(2, { 40 }) };
    h.damage        = [](TestArc::Writer & w) { w.entries[17].extraBytes = 41; };
    for (bool writable : { false, true }) {
        LogCapture   log;
        TestDisk     disk(h.Build());
        ExeArchive * arc = OpenOnDisk(disk, writable);
        ASSERT_TRUE(arc);
        EXPECT_TRUE(log.Has(LOG_ERROR, "Entry 17 has a trailer longer than its piece"));
        EXPECT_EQ(0u, log.Count("Repairing"));
        EXPECT_EQ((std::set<uint32_t>{ 1 }), Ids(arc));
        if (writable) {
            EXPECT_EQ(2u, ImageGeneration(disk.image));
        }
        ExeArchiveClose(arc);
    }
}

//============================================================================
// Large pieces and files: reads in parts, chunks and block sizes
//============================================================================
// A piece of more than one read part, whose trailer straddles the part
// boundary, and an MFT copy beyond the first chunk.
TEST(ArcRepair, PiecesAndCopiesBeyondOneChunk) {
    for (bool goodTrailer : { true, false }) {
        SCOPED_TRACE(goodTrailer);
        History h;
        h.current.generation = 4;
        h.current.files      = { MakeFile(1, { ARC_REPAIR_CHUNK - 4 }), MakeFile(2, { 3000 }) };
        // The bad one expands to less than its data: only the part after the boundary tells.
        Bytes trailer        = TestArc::CompressedTrailer(goodTrailer ? ARC_REPAIR_CHUNK * 2 : ARC_REPAIR_CHUNK / 2);
        TestArc::Stream & s = h.current.files[0].streams[0];
        s.bytes.insert(s.bytes.end(), trailer.begin(), trailer.end());
        s.extraBytes = 8;
        TestArc::Writer old;
        old.generation = 3;
        old.files      = h.current.files;
        old.files[1].ids = { 3 };
        h.stale.push_back(old);
        Bytes image = h.Build();
        ASSERT_GT(h.staleMftOffsets[0], (uint64_t)ARC_REPAIR_CHUNK);
        BreakCurrentMft(image);

        TestDisk     disk(image);
        ExeArchive * arc = OpenOnDisk(disk, false);
        ASSERT_TRUE(arc);
        EXPECT_EQ(goodTrailer ? (std::set<uint32_t>{ 1, 3 }) : (std::set<uint32_t>{ 3 }), Ids(arc));
        ExeArchiveClose(arc);
    }
}

// The file scan reads in file order; pieces whose order differs from their
// entries' order are judged each on its own all the same.
TEST(ArcRepair, PiecesInReverseOfTheirEntries) {
    History h;
    h.current.flags = ArcHeader::FLAG_REPAIR_REQUESTED;
    for (uint32_t id = 1; id <= 6; ++id)
        h.current.files.push_back(MakeFile(id, { 600 + id }));
    h.damage = [](TestArc::Writer & w) {
        for (uint32_t k = 0; k < 3; ++k)
            std::swap(w.entries[16 + k].offset, w.entries[21 - k].offset);
    };
    Bytes image = h.Build();
    ASSERT_GT(h.current.entries[16].offset, h.current.entries[21].offset);
    image[h.current.entries[18].offset + 599] ^= 0x80;     // file 3

    LogCapture   log;
    TestDisk     disk(image);
    ExeArchive * arc = OpenOnDisk(disk, false);
    ASSERT_TRUE(arc);
    EXPECT_EQ((std::set<uint32_t>{ 1, 2, 4, 5, 6 }), Ids(arc));
    EXPECT_EQ(1u, log.Count("is damaged"));
    for (uint32_t id : { 1, 2, 4, 5, 6 })
        EXPECT_EQ(MakeFile(id, { 600 + id }).streams[0].bytes, *ReadStored(arc, id));
    ExeArchiveClose(arc);
}

TEST(ArcRepair, ScanStepsByTheHeadersBlockSize) {
    History h;
    h.current.blockSize  = 4096;
    h.current.generation = 12;
    h.current.files      = { MakeFile(1, { 5000 }), MakeFile(2, { 10 }) };
    TestArc::Writer old;
    old.blockSize  = 4096;
    old.generation = 11;
    old.files      = { MakeFile(1, { 5000 }) };
    h.stale.push_back(old);
    Bytes image = h.Build();
    BreakCurrentMft(image);

    TestDisk     disk(image);
    ExeArchive * arc = OpenOnDisk(disk, true);
    ASSERT_TRUE(arc);
    EXPECT_EQ((std::set<uint32_t>{ 1 }), Ids(arc));
    TestArc::Image img;
    std::string    why;
    ASSERT_TRUE(TestArc::Read(disk.image, &img, &why)) << why;
    EXPECT_EQ(4096u, img.blockSize);
    EXPECT_EQ(12u, img.generation);
    ExeArchiveClose(arc);
}

//============================================================================
// Progress
//============================================================================
TEST(ArcRepair, ProgressOfAThreeMegabyteFile) {
    History h;
    h.current.files = { MakeFile(1, { 1000 }), MakeFile(2, { 2000 }), MakeFile(3, { 3000 }), MakeFile(4, { 10 }) };
    Bytes image     = h.Build();
    image.resize(3 * ARC_REPAIR_CHUNK, 0);      // free space up to 3 MiB
    BreakCurrentMft(image);
    EXPECT_EQ(3u, ArcRepairMftSteps(image.size(), true));
    EXPECT_EQ(0u, ArcRepairMftSteps(image.size(), false));
    EXPECT_EQ(10u, ArcRepairFileSteps(image.size()));
    EXPECT_EQ(11u, ArcRepairFileSteps(10 * ARC_REPAIR_CHUNK + 1));

    // The header's MFT failed, so no MFT is found: the scan still ends the progress.
    ProgressLog::Calls().clear();
    TestDisk disk(image);
    EXPECT_FALSE(OpenOnDisk(disk, false, &ProgressLog::Proc));
    const auto & calls = ProgressLog::Calls();
    ASSERT_GE(calls.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::make_pair((uint64_t)i, (uint64_t)13), calls[i]);
    EXPECT_EQ(std::make_pair((uint64_t)13, (uint64_t)13), calls.back());
}

TEST(ArcRepair, ProgressRisesToTheEnd) {
    History h;
    h.current.generation = 5;
    for (uint32_t id = 1; id <= 40; ++id)
        h.current.files.push_back(MakeFile(id, { 100 + id }));
    TestArc::Writer old;
    old.generation = 4;
    old.files      = h.current.files;
    h.stale.push_back(old);
    Bytes image = h.Build();
    image.resize(2 * ARC_REPAIR_CHUNK + 1, 0);
    BreakCurrentMft(image);

    ProgressLog::Calls().clear();
    TestDisk     disk(image);
    ExeArchive * arc = OpenOnDisk(disk, false, &ProgressLog::Proc);
    ASSERT_TRUE(arc);
    EXPECT_EQ(40u, Ids(arc).size());
    const auto & calls = ProgressLog::Calls();
    // 3 chunks of MFT scan and 10 steps of file scan, each reported once, then the end.
    ASSERT_EQ(14u, calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(std::make_pair((uint64_t)i, (uint64_t)13), calls[i]);
    ExeArchiveClose(arc);
}
