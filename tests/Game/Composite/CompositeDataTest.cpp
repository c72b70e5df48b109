// CompositeDataTest: the composite data file parsed from bytes the test writer lays out, and the queries on what it holds.
#include "CompositeDataWriter.h"
#include "TestUtil.h"

#include "Base/Rtl/Log.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/CompositeInt.h"

#include <gtest/gtest.h>
#include <vector>

namespace Cw = CompositeDataWriter;

namespace {

class CompositeDataTest : public ::testing::Test {
protected:
    void TearDown () override { CompositeDataFree(); }

    static bool Load (const Cw::File & file) {
        const std::string bytes = file.Bytes();
        return CompositeDataLoad(bytes.data(), (unsigned)bytes.size(), "CompositeDataTest");
    }
    static std::vector<u16> Choices (u32 type, u32 race, u32 profession) {
        u32         count = 0xDEAD;
        const u16 * ids   = CompositeDataGetChoices(type, race, profession, &count);
        EXPECT_EQ(ids == nullptr, count == 0);
        return ids ? std::vector<u16>(ids, ids + count) : std::vector<u16>();
    }
    static std::vector<u32> Collect (std::vector<u32> ids) {
        TArray<u32> files;
        CompositeCollectFiles((u32)ids.size(), ids.data(), &files);
        return std::vector<u32>(files.begin(), files.end());
    }
};

TEST_F(CompositeDataTest, NoTablesStillParseAndEveryChoiceIsEmpty) {
    Cw::File file;
    file.Add(0).Add(Cw::Word(14, 2, 0, 0x001), { 0x500 });
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(CompositeDataGetTableCount(), 0u);
    EXPECT_EQ(CompositeDataGetEntryCount(), 2u);
    for (u32 type = 0; type < COMPOSITE_LIST_TYPES; ++type)
        for (u32 race : { 0u, 1u, 255u })
            EXPECT_TRUE(Choices(type, race, 7).empty()) << type << " " << race;
    EXPECT_EQ(CompositeGetItemKind(1), 14u) << "the entries after the tables are read";
}

// An empty list falls back to the race before the profession's chapter.
TEST_F(CompositeDataTest, AnEmptyListFallsBackToTheRaceOfTheProfessionsChapter) {
    Cw::File file;
    file.tables = 3;
    file.List(1, 7, 12, { 5, 6 })     // chapter 2: race 1's own
        .List(0, 3, 10, { 7 })        // chapter 0: race 0's
        .List(0, 7, 13, { 9 })        // never reached from race 1: chapter 2 falls back to race 1
        .List(2, 3, 10, { 8, 8, 8 });
    file.Add(0);
    ASSERT_TRUE(Load(file));
    const struct {
        u32              type, race, profession;
        std::vector<u16> ids;
    } cases[] = {
        { 12, 2, 7, { 5, 6 } },
        { 12, 1, 7, { 5, 6 } },
        { 10, 1, 3, { 7 } },
        { 10, 2, 3, { 8, 8, 8 } },
        { 13, 1, 7, {} },
        { 13, 0, 7, { 9 } },
        { 12, 3, 7, {} },    // no table for race 3
        { 12, 0, 7, { 5, 6 } },  // race 0 too wears race 1's for a profession of chapter 2
    };
    for (const auto & c : cases)
        EXPECT_EQ(Choices(c.type, c.race, c.profession), c.ids) << c.type << " " << c.race << " " << c.profession;
}

// A chapter whose race has no table falls back to race 0.
TEST_F(CompositeDataTest, AFallBackRaceWithoutATableIsRaceZero) {
    Cw::File file;
    file.tables = 2;
    file.List(0, 9, 1, { 4 }).List(2, 9, 1, { 3 });
    file.Add(0);
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Choices(1, 1, 9), std::vector<u16>({ 4 })) << "profession 9 is of chapter 3: race 2 has no table";
}

TEST_F(CompositeDataTest, AMaskReadsOneFileForEachBitLowestFirst) {
    Cw::File file;
    file.Add(0)
        .Add(Cw::Word(14, 0, 0, 0x401), { 0x100, 0x1AA })
        .Add(Cw::Word(15, 0, 0, 0x7FF), { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 })
        .Add(Cw::Word(16, 0, 0, 0x000))
        .Add(Cw::Word(17, 0, 0, 0x022), { 0x30, 0x32 });
    ASSERT_TRUE(Load(file));
    ASSERT_EQ(CompositeDataGetEntryCount(), 5u) << "each entry took exactly its mask's files";
    const CompositeEntry * a = CompositeDataGetEntry(1);
    ASSERT_TRUE(a);
    for (u32 slot = 0; slot < COMPOSITE_FILE_SLOTS; ++slot)
        EXPECT_EQ(a->file[slot], slot == 0 ? 0x100u : slot == 10 ? 0x1AAu : 0u) << slot;
    const CompositeEntry * d = CompositeDataGetEntry(4);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->file[1], 0x30u);
    EXPECT_EQ(d->file[5], 0x32u);
    EXPECT_EQ(CompositeDataGetEntry(0), nullptr) << "entry 0 is the placeholder";
    EXPECT_EQ(CompositeDataGetEntry(5), nullptr);
}

// What ends the file well and what makes it corrupt.
TEST_F(CompositeDataTest, TrailingBytesAreIgnoredAndShortOrBadRecordsAreCorrupt) {
    auto withEntries = [](std::string trailing) {
        Cw::File f;
        f.tables = 1;
        f.List(0, 1, 3, { 1 });
        f.Add(0).Add(Cw::Word(3, 1, 0, 0x003), { 0x40, 0x42 });
        f.trailing = trailing;
        return f.Bytes();
    };
    // One table: the first list holds one id, the last list's count lacks a byte.
    std::string listShort(1, '\1');
    Cw::PutU16(&listShort, 1);
    Cw::PutU16(&listShort, 5);
    listShort.append(2 * 218 + 1, '\0');
    // One table whose first list counts more ids than the file holds.
    std::string idsShort(1, '\1');
    Cw::PutU16(&idsShort, 300);
    idsShort.append(438, '\0');
    const std::string missingFile = withEntries("").substr(0, withEntries("").size() - 2);
    const struct {
        const char * name;
        std::string  bytes;
        bool         ok;
        u32          entries;
    } cases[] = {
        { "three trailing bytes", withEntries("abc"), true, 2 },
        { "no trailing bytes", withEntries(""), true, 2 },
        { "a mask bit without its four bytes", missingFile, false, 0 },
        { "a mask bit with two of its bytes", withEntries("") + std::string("\x01\x00\x00\x00\x12\x34", 6), false, 0 },
        { "an empty file", "", false, 0 },
        { "a list count cut short", listShort, false, 0 },
        { "a list shorter than its count", idsShort, false, 0 },
        { "more tables than bytes", std::string(1, '\xFF'), false, 0 },
        { "kind 20", Cw::File().Add(0).Add(Cw::Word(20, 0, 0, 0)).Bytes(), false, 0 },
        { "kind 1023", Cw::File().Add(0x3FFu << 22).Bytes(), false, 0 },
        { "kind 19", Cw::File().Add(0).Add(Cw::Word(19, 0, 0, 0)).Bytes(), true, 2 },
        { "file id 0", Cw::File().Add(0).Add(Cw::Word(14, 0, 0, 1), { 0 }).Bytes(), false, 0 },
        { "file id with bit 31", Cw::File().Add(0).Add(Cw::Word(14, 0, 0, 1), { 0x80000010 }).Bytes(), false, 0 },
    };
    for (const auto & c : cases) {
        CTestLogCapture log;
        EXPECT_EQ(CompositeDataLoad(c.bytes.data(), (unsigned)c.bytes.size(), "CompositeDataTest"), c.ok) << c.name;
        EXPECT_EQ(CompositeDataGetEntryCount(), c.entries) << c.name;
        if (!c.ok) {
            EXPECT_EQ(CompositeDataGetTableCount(), 0u) << c.name << ": a refused file leaves nothing loaded";
        }
    }
}

TEST_F(CompositeDataTest, AKindOfTwentyOrMoreIsLoggedAsAnError) {
    const std::string bytes = Cw::File().Add(0).Add(Cw::Word(25, 0, 0, 0)).Bytes();
    CTestLogCapture   log;
    EXPECT_FALSE(CompositeDataLoad(bytes.data(), (unsigned)bytes.size(), "CompositeDataTest"));
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(L"CompositeDataTest: composite 1 has kind 25") == 0;
    EXPECT_EQ(errors, 1);
}

TEST_F(CompositeDataTest, KindQueriesAnswerForEveryId) {
    Cw::File file;
    file.Add(0)
        .Add(Cw::Word(13, 4, 0, 0))
        .Add(Cw::Word(14, 4, 0, 0))
        .Add(Cw::Word(19, 10, Cw::kDev, 0))
        .Add(Cw::Word(0, 0, 0, 0));
    ASSERT_TRUE(Load(file));
    const struct {
        u32 id, kind, usable;
    } cases[] = {
        { 0, 20, 0 }, { 1, 13, 0 }, { 2, 14, 1 }, { 3, 19, 1 }, { 4, 0, 0 }, { 5, 20, 0 }, { 0xFFFFFFFF, 20, 0 },
    };
    for (const auto & c : cases) {
        EXPECT_EQ(CompositeGetItemKind(c.id), c.kind) << c.id;
        EXPECT_EQ(CompositeItemIsUsable(c.id), c.usable) << c.id;
    }
    EXPECT_EQ(CompositeItemIsKind(2, 4, 14), 1u);
    EXPECT_EQ(CompositeItemIsKind(2, 5, 14), 0u) << "another profession";
    EXPECT_EQ(CompositeItemIsKind(2, 4, 13), 0u) << "another kind";
    EXPECT_EQ(CompositeItemIsKind(3, 10, 19), 1u);
    EXPECT_EQ(CompositeItemIsKind(0, 0, 0), 0u);
    EXPECT_EQ(CompositeItemIsKind(5, 0, 20), 0u);
}

TEST_F(CompositeDataTest, CollectedFilesFollowTheSlotsAndSkipDevelopmentPieces) {
    Cw::File file;
    file.Add(0)
        .Add(Cw::Word(14, 0, 0, 0x423), { 0x100, 0x110, 0x120 })     // slots 0, 1, 5, 10: one short
        .Add(Cw::Word(15, 0, Cw::kDev, 0x001), { 0x200 })
        .Add(Cw::Word(10, 0, 0, 0x041), { 0x300, 0x310 });           // a face: slots 0 and 6
    file.entries[1].files.push_back(0x130);
    ASSERT_TRUE(Load(file));

    CTestLogCapture log;
    EXPECT_EQ(Collect({ 1 }), std::vector<u32>({ 0x100, 0x110, 0x120, 0x130 }));
    EXPECT_EQ(Collect({ 2 }), std::vector<u32>()) << "development pieces are never fetched";
    EXPECT_EQ(Collect({ 3, 1 }), std::vector<u32>({ 0x300, 0x310, 0x100, 0x110, 0x120, 0x130 }));
    EXPECT_EQ(Collect({ 0, 4, 99 }), std::vector<u32>()) << "ids outside the entries bring nothing";
    int perf = 0, errors = 0;
    for (const TestLogLine & line : log.Lines()) {
        perf += line.first == LOG_PERF && line.second.find(L"Non-item composite 3 requested for manifest") == 0;
        errors += line.first == LOG_ERROR && line.second.find(L"CompositeCollectFiles") == 0;
    }
    EXPECT_EQ(perf, 1);
    EXPECT_EQ(errors, 3);

    // Everything: geometry as it is, each texture by its half-resolution companion.
    TArray<u32> all;
    all.Add(7);
    CompositeCollectAllFiles(&all);
    EXPECT_EQ(std::vector<u32>(all.begin(), all.end()),
              std::vector<u32>({ 7, 0x100, 0x111, 0x120, 0x130, 0x300, 0x311 }));
}

TEST_F(CompositeDataTest, AReloadReplacesTheCatalogue) {
    Cw::File first;
    first.tables = 1;
    first.List(0, 1, 12, { 3 });
    first.Add(0).Add(Cw::Word(14, 0, 0, 0)).Add(Cw::Word(14, 0, 0, 0));
    ASSERT_TRUE(Load(first));
    Cw::File second;
    second.tables = 1;
    second.List(0, 1, 13, { 4, 5 });
    second.Add(0).Add(Cw::Word(15, 0, 0, 0));
    ASSERT_TRUE(Load(second));
    EXPECT_EQ(CompositeDataGetEntryCount(), 2u);
    EXPECT_EQ(CompositeGetItemKind(1), 15u);
    EXPECT_TRUE(Choices(12, 0, 1).empty());
    EXPECT_EQ(Choices(13, 0, 1), std::vector<u16>({ 4, 5 })) << "the pool starts again with the new file";
}

} // namespace
