// ArcFormatTest: tests of the archive's byte layout and a reader's checks on hand-built archives.
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Exe/ArcFormat.h"
#include "TestArcWriter.h"

#include <gtest/gtest.h>
#include <string.h>

using TestArc::Bytes;

namespace {

// A small archive: two files, one of them with three streams and two ids.
TestArc::Writer TwoFiles () {
    TestArc::Writer w;
    TestArc::File   a;
    a.ids = { 7, 9 };
    a.streams.push_back({ 0, Bytes(700, 'a'), 0 });
    a.streams.push_back({ 3, Bytes(10, 'b'), 0 });
    Bytes packed(40, 'z');
    Bytes trailer = TestArc::CompressedTrailer(1000);
    packed.insert(packed.end(), trailer.begin(), trailer.end());
    a.streams.push_back({ 255, packed, 8 });
    TestArc::File b;
    b.ids = { 0x80000001 };
    b.streams.push_back({ 0, Bytes(), 0 });
    w.files = { a, b };
    return w;
}

struct Parsed {
    ArcHeader             header;
    std::vector<ArcEntry> entries;
};

Parsed Parse (const Bytes & file) {
    Parsed p;
    memcpy(&p.header, file.data(), sizeof(p.header));
    p.entries.resize(p.header.mftSize / sizeof(ArcEntry));
    memcpy(p.entries.data(), file.data() + p.header.mftOffset, p.header.mftSize);
    return p;
}

bool MftValid (const Bytes & file) {
    Parsed p = Parse(file);
    return ArcMftIsValid(p.entries.data(), (unsigned)p.entries.size(), p.header.mftOffset, p.header.mftSize,
                         p.header.blockSize, file.size());
}

} // namespace

TEST(ArcFormat, RecordsReadTheBytesOfTheLayout) {
    Bytes  file = TwoFiles().Build();
    Parsed p    = Parse(file);
    EXPECT_EQ(0, memcmp(p.header.magic, "3QX\x1A", 4));
    EXPECT_EQ(32u, p.header.headerSize);
    EXPECT_EQ(512u, p.header.blockSize);
    EXPECT_TRUE(ArcHeaderIsValid(p.header, file.size()));

    ArcDescriptor d;
    memcpy(&d, &p.entries[INDEX_DESCRIPTOR], sizeof(d));
    EXPECT_EQ((u32)ArcDescriptor::SIGNATURE, d.signature);
    EXPECT_EQ(0, memcmp(&d.signature, "Mft\x1A", 4));
    EXPECT_EQ(1u, d.generation);
    EXPECT_EQ(p.entries.size(), d.entryCount);

    // Entry 16: the first stream of the first file; 17 and 18 its chain.
    const ArcEntry & first = p.entries[16];
    EXPECT_EQ(512u, first.offset);
    EXPECT_EQ(700u, first.size);
    EXPECT_EQ(3, first.flags);
    EXPECT_EQ(17u, first.nextStream);
    EXPECT_EQ(CrcUpdate(0, file.data() + 512, 700), first.crc);
    EXPECT_EQ(1536u, p.entries[17].offset);      // 700 bytes own two blocks
    EXPECT_EQ(3, p.entries[17].stream);
    EXPECT_EQ(1, p.entries[17].flags);
    EXPECT_EQ(255, p.entries[18].stream);
    EXPECT_EQ(8, p.entries[18].extraBytes);
    EXPECT_EQ(0u, p.entries[19].offset);          // empty stream
    EXPECT_EQ(0u, p.entries[19].crc);
    EXPECT_TRUE(MftValid(file));

    // Directory: three records, two naming 16.
    const ArcEntry & dir = p.entries[INDEX_DIRECTORY];
    ASSERT_EQ(24u, dir.size);
    ArcDirRecord records[3];
    memcpy(records, file.data() + dir.offset, sizeof(records));
    EXPECT_EQ(7u, records[0].fileId);
    EXPECT_EQ(16u, records[1].mftIndex);
    EXPECT_EQ(0x80000001u, records[2].fileId);
    EXPECT_EQ(19u, records[2].mftIndex);
    EXPECT_TRUE(ArcDirIsValid(records, sizeof(records), dir.crc));
}

TEST(ArcFormat, MftCheckLeavesOutEntryThree) {
    Bytes  file = TwoFiles().Build();
    Parsed p    = Parse(file);
    u32    check = ArcMftCheck(p.entries.data(), (unsigned)p.entries.size());
    EXPECT_EQ(p.entries[INDEX_MFT].crc, check);
    p.entries[INDEX_MFT].crc ^= 1;
    EXPECT_EQ(check, ArcMftCheck(p.entries.data(), (unsigned)p.entries.size()));
    p.entries[19].size ^= 1;
    EXPECT_NE(check, ArcMftCheck(p.entries.data(), (unsigned)p.entries.size()));
}

TEST(ArcFormat, HeaderChecks) {
    Bytes file = TwoFiles().Build();
    ArcHeader h;
    memcpy(&h, file.data(), sizeof(h));
    EXPECT_FALSE(ArcHeaderIsValid(h, 31));

    struct Case {
        const char * what;
        void (*spoil)(ArcHeader *);
        bool valid;
    } cases[] = {
        { "magic", [](ArcHeader * x) { x->magic[1] = 'q'; }, false },
        { "header size 31", [](ArcHeader * x) { x->headerSize = 31; x->headerCheck = ArcHeaderCheck(*x); }, false },
        { "header size 48", [](ArcHeader * x) { x->headerSize = 48; x->headerCheck = ArcHeaderCheck(*x); }, true },
        { "block size 0", [](ArcHeader * x) { x->blockSize = 0; x->headerCheck = ArcHeaderCheck(*x); }, false },
        { "block size 768", [](ArcHeader * x) { x->blockSize = 768; x->headerCheck = ArcHeaderCheck(*x); }, false },
        { "block size 65536", [](ArcHeader * x) { x->blockSize = 65536; x->headerCheck = ArcHeaderCheck(*x); }, true },
        { "block size 131072", [](ArcHeader * x) { x->blockSize = 131072; x->headerCheck = ArcHeaderCheck(*x); }, false },
        { "check", [](ArcHeader * x) { x->headerCheck ^= 0x100; }, false },
        { "tail is not checked", [](ArcHeader * x) { x->mftOffset = 12345; x->flags = 3; }, true },
    };
    for (const Case & c : cases) {
        ArcHeader copy = h;
        c.spoil(&copy);
        EXPECT_EQ(c.valid, ArcHeaderIsValid(copy, file.size())) << c.what;
    }

    ArcHeader zero = {};
    EXPECT_FALSE(ArcHeaderIsValid(zero, 32));

    ArcHeader fresh;
    ArcHeaderInit(&fresh);
    EXPECT_TRUE(ArcHeaderIsValid(fresh, 32));
    EXPECT_EQ(0, memcmp(&fresh, file.data(), 16));
}

TEST(ArcFormat, MftRules) {
    TestArc::Writer base = TwoFiles();
    base.Layout();

    struct Case {
        const char * what;
        void (*spoil)(TestArc::Writer *);
    } cases[] = {
        { "descriptor zero word", [](TestArc::Writer * w) { w->descriptorZero = 1; } },
        { "descriptor count", [](TestArc::Writer * w) { w->descriptorCount = 21; } },
        { "entry 1 moved", [](TestArc::Writer * w) { w->entries[1].offset = 512; } },
        { "entry 1 size", [](TestArc::Writer * w) { w->entries[1].size = 33; } },
        { "entry 2 trailer", [](TestArc::Writer * w) { w->entries[2].extraBytes = 1; } },
        { "entry 2 flags", [](TestArc::Writer * w) { w->entries[2].flags = 1; } },
        { "entry 3 stream", [](TestArc::Writer * w) { w->entries[3].stream = 1; } },
        { "entry 3 chain", [](TestArc::Writer * w) { w->entries[3].nextStream = 16; } },
        { "entry 3 offset", [](TestArc::Writer * w) { w->entries[3].offset += 512; } },
        { "entry 3 size", [](TestArc::Writer * w) { w->entries[3].size += 24; } },
        { "piece unaligned", [](TestArc::Writer * w) { w->entries[17].offset += 8; } },
        { "piece beyond the file", [](TestArc::Writer * w) { w->entries[16].size = 0x40000000; } },
        // 700 bytes from 512 end at 1212: a piece at 1536 is fine, one at 1024 shares a block.
        { "pieces share a block", [](TestArc::Writer * w) { w->entries[17].offset = 1024; } },
        { "chain loops", [](TestArc::Writer * w) { w->entries[18].nextStream = 17; } },
        { "chain to itself", [](TestArc::Writer * w) { w->entries[19].nextStream = 19; } },
        { "chain below 16", [](TestArc::Writer * w) { w->entries[18].nextStream = 5; } },
        { "chain beyond the MFT", [](TestArc::Writer * w) { w->entries[18].nextStream = 20; } },
    };
    EXPECT_TRUE(MftValid(TestArc::Writer(base).Emit()));
    for (const Case & c : cases) {
        TestArc::Writer w = base;
        w.Layout();
        c.spoil(&w);
        EXPECT_FALSE(MftValid(w.Emit())) << c.what;
    }

    // The check itself.
    TestArc::Writer w = base;
    w.Layout();
    w.fixChecks = false;
    w.Emit();
    w.entries[3].crc ^= 1;
    EXPECT_FALSE(MftValid(w.Emit()));
}

TEST(ArcFormat, MftSizeRules) {
    EXPECT_TRUE(ArcMftSizeIsValid(512, 384, 1024));
    EXPECT_FALSE(ArcMftSizeIsValid(512, 384 + 1, 2048));     // not a multiple of 24
    EXPECT_FALSE(ArcMftSizeIsValid(512, 360, 2048));         // 15 entries
    EXPECT_FALSE(ArcMftSizeIsValid(512, 384, 895));          // ends beyond the file
    // A huge offset cannot wrap around into "inside the file".
    EXPECT_FALSE(ArcMftSizeIsValid(0xFFFFFFFFFFFFFF00ull, 384, 1024));
    EXPECT_FALSE(ArcMftSizeIsValid(512, 0xFFFFFFF0u, 1024));

    // Rejected by size even with a matching check: 15 entries.
    std::vector<ArcEntry> entries(15);
    ArcDescriptor d = { ArcDescriptor::SIGNATURE, 1, 0, 15, 0 };
    memcpy(&entries[0], &d, sizeof(d));
    entries[INDEX_MFT].crc = ArcMftCheck(entries.data(), 15);
    EXPECT_FALSE(ArcMftIsValid(entries.data(), 15, 512, 360, 512, 4096));
}

TEST(ArcFormat, DirectoryRules) {
    ArcDirRecord records[3] = { { 5, 16 }, { 0, 0 }, { 6, 16 } };
    u32 crc = CrcUpdate(0, records, sizeof(records));
    EXPECT_TRUE(ArcDirIsValid(records, sizeof(records), crc));
    EXPECT_FALSE(ArcDirIsValid(records, sizeof(records), crc ^ 1));
    EXPECT_FALSE(ArcDirIsValid(records, sizeof(records) - 4, CrcUpdate(0, records, sizeof(records) - 4)));
    records[2].fileId = 5;
    EXPECT_FALSE(ArcDirIsValid(records, sizeof(records), CrcUpdate(0, records, sizeof(records))));
    // Free records may repeat.
    ArcDirRecord free2[2] = { { 0, 0 }, { 0, 0 } };
    EXPECT_TRUE(ArcDirIsValid(free2, sizeof(free2), CrcUpdate(0, free2, sizeof(free2))));
    EXPECT_TRUE(ArcDirIsValid(nullptr, 0, 0));
}

TEST(ArcFormat, Trailers) {
    struct Case {
        const char * what;
        Bytes        trailer;
        EArcTrailer  result;
        u32          expanded;
    } cases[] = {
        { "one 0x8001 record", { 8, 0, 0x01, 0x80, 0x10, 0x27, 0, 0 }, ARC_TRAILER_COMPRESSED, 10000 },
        { "none", {}, ARC_TRAILER_PLAIN, 0 },
        { "skippable record", { 6, 0, 0x05, 0x00, 1, 2 }, ARC_TRAILER_PLAIN, 0 },
        { "skippable then 0x8001", { 4, 0, 0x7F, 0x7F, 8, 0, 1, 0x80, 5, 0, 0, 0 }, ARC_TRAILER_COMPRESSED, 5 },
        { "unknown must-understand type", { 4, 0, 0x02, 0x80 }, ARC_TRAILER_UNKNOWN, 0 },
        { "unknown type beside 0x8001", { 8, 0, 1, 0x80, 5, 0, 0, 0, 6, 0, 0xFF, 0xFF, 1, 2 }, ARC_TRAILER_UNKNOWN, 0 },
        { "unknown type, records short", { 4, 0, 0x02, 0x80, 9 }, ARC_TRAILER_CORRUPT, 0 },
        { "unknown type beside a bad 0x8001", { 4, 0, 0x02, 0x80, 6, 0, 1, 0x80, 1, 0 }, ARC_TRAILER_CORRUPT, 0 },
        { "0x8001 of wrong length", { 12, 0, 0x01, 0x80, 1, 0, 0, 0, 0, 0, 0, 0 }, ARC_TRAILER_CORRUPT, 0 },
        { "record past the end", { 8, 0, 0x01, 0x80, 1, 0 }, ARC_TRAILER_CORRUPT, 0 },
        { "bytes left over", { 8, 0, 0x01, 0x80, 1, 0, 0, 0, 9 }, ARC_TRAILER_CORRUPT, 0 },
        { "length zero", { 0, 0, 0x00, 0x00, 0, 0, 0, 0 }, ARC_TRAILER_CORRUPT, 0 },
        { "length below 4", { 2, 0, 0x00, 0x00 }, ARC_TRAILER_CORRUPT, 0 },
    };
    for (const Case & c : cases) {
        u32 expanded = 0;
        EXPECT_EQ(c.result, ArcTrailerParse(c.trailer.data(), (unsigned)c.trailer.size(), &expanded)) << c.what;
        if (c.result == ARC_TRAILER_COMPRESSED) {
            EXPECT_EQ(c.expanded, expanded) << c.what;
        }
    }
    Bytes t = TestArc::CompressedTrailer(77);
    ArcTrailerCompressed stored;
    memcpy(&stored, t.data(), sizeof(stored));
    EXPECT_EQ(8, stored.record.length);
    EXPECT_EQ(0x8001, stored.record.type);
    EXPECT_EQ(77u, stored.expandedSize);
}

TEST(ArcFormat, Generations) {
    EXPECT_EQ(2u, ArcGenerationNext(1));
    EXPECT_EQ(1u, ArcGenerationNext(0xFFFFFFFF));
    EXPECT_TRUE(ArcGenerationIsNewer(1, 0xFFFFFFFF));
    EXPECT_TRUE(ArcGenerationIsNewer(8, 7));
    EXPECT_FALSE(ArcGenerationIsNewer(7, 7));
    EXPECT_FALSE(ArcGenerationIsNewer(7, 8));
}
