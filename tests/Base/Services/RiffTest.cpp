// RiffTest: tests of chunk files: header checks, reading, writing and saving, a bounded fuzz.
#include "Base/Services/Riff.h"
#include "Base/Rtl/Log.h"
#include "TestUtil.h"

#include <random>
#include <string>
#include <vector>

namespace {

typedef std::string Bytes;

// Byte layouts of chunk files, little-endian.
Bytes U32 (u32 value) {
    Bytes bytes;
    for (int i = 0; i < 4; ++i)
        bytes += (char)(value >> (8 * i));
    return bytes;
}

Bytes Header (unsigned type) {
    return Bytes("ffxq") + (char)type;
}

Bytes Chunk (u32 id, const Bytes & data) {
    return U32(id) + U32((u32)data.size()) + data;
}

HRiff Open (const Bytes & bytes, unsigned flags = 0) {
    return RiffOpenData(flags, (unsigned)bytes.size(), bytes.data());
}

// The chunk's data, or "<none>"; the read lock is given back.
Bytes Read (HRiff riff, u32 id) {
    unsigned     bytes = 0xDEAD;
    const char * data  = (const char *)RiffChunkLockRead(riff, id, &bytes);
    if (!data) {
        EXPECT_EQ(bytes, 0u);
        return "<none>";
    }
    Bytes content(data, bytes);
    RiffChunkUnlockRead(riff, id);
    return content;
}

Bytes Save (HRiff riff) {
    TArray<u8> output;
    RiffSave(riff, &output);
    return Bytes((const char *)output.Data(), output.Count());
}

void Write (HRiff riff, u32 id, const Bytes & data) {
    TArray<u8> * buffer = RiffChunkLockWrite(riff, id);
    EXPECT_EQ(buffer->Count(), 0u);
    buffer->Append((const u8 *)data.data(), (unsigned)data.size());
    RiffChunkUnlockWrite(riff, id);
}



} // namespace

//============================================================================
// Headers
//============================================================================
TEST(Riff, IsValidChecksSignatureAndType) {
    struct Case { const char * name; Bytes bytes; unsigned type; } cases[] = {
        { "header only",     Header(1),                  1 },
        { "type 8",          Header(8) + Chunk(1, "x"),  8 },
        { "type 0",          Header(0),                  0 },
        { "type 9",          Header(9),                  0 },
        { "type 255",        Header(255),                0 },
        { "four bytes",      Bytes("ffxq"),              0 },
        { "empty",           Bytes(),                    0 },
        { "wrong signature", Bytes("ffxQ") + '\x01',     0 },
        { "riff",            Bytes("RIFF") + '\x01',     0 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(RiffIsValid(c.bytes.data(), (unsigned)c.bytes.size()), c.type) << c.name;
    EXPECT_EQ(RiffIsValid(nullptr, 5), 0u);
}

TEST(Riff, BadHeaderIsLoggedAndRefused) {
    Bytes bad[] = { Bytes(), Bytes("ffx"), Bytes("ffxq"), Header(9), Bytes("xxxx") + '\x01' + Chunk(1, "a") };
    for (const Bytes & bytes : bad) {
        CTestLogCapture log;
        EXPECT_EQ(Open(bytes), nullptr) << bytes.size();
        EXPECT_EQ(Open(bytes, RIFF_OPEN_IN_PLACE), nullptr) << bytes.size();
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].first, LOG_ERROR);
        EXPECT_NE(lines[0].second.find(L"Riff: Invalid chunk file header"), std::wstring::npos);
    }
    CTestLogCapture log;
    EXPECT_EQ(RiffOpenData(0, 0, nullptr), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
}

//============================================================================
// Reading
//============================================================================
TEST(Riff, HeaderOnlyOpensWithoutChunks) {
    HRiff riff = Open(Header(3));
    ASSERT_NE(riff, nullptr);
    EXPECT_EQ(Read(riff, 0), "<none>");
    EXPECT_EQ(Save(riff), Header(3));
    HandleClose(riff);
}

TEST(Riff, ChunksReadBackInOrder) {
    Bytes file = Header(2) + Chunk(0x10, "first") + Chunk(0xFFFFFFFF, Bytes("\0\1\2", 3)) + Chunk(0, "zero id");
    HRiff riff = Open(file);
    ASSERT_NE(riff, nullptr);
    EXPECT_EQ(Read(riff, 0x10), "first");
    EXPECT_EQ(Read(riff, 0xFFFFFFFF), Bytes("\0\1\2", 3));
    EXPECT_EQ(Read(riff, 0), "zero id");
    EXPECT_EQ(Read(riff, 0x11), "<none>");
    EXPECT_EQ(Save(riff), file);
    HandleClose(riff);
}

TEST(Riff, LaterDuplicateWinsAtTheFirstPlace) {
    HRiff riff = Open(Header(1) + Chunk(1, "old") + Chunk(2, "two") + Chunk(1, "newer"));
    ASSERT_NE(riff, nullptr);
    EXPECT_EQ(Read(riff, 1), "newer");
    EXPECT_EQ(Save(riff), Header(1) + Chunk(1, "newer") + Chunk(2, "two"));
    HandleClose(riff);
}

TEST(Riff, ZeroLengthChunksAreLoggedAndDropped) {
    CTestLogCapture log;
    HRiff riff = Open(Header(1) + Chunk(7, "") + Chunk(8, "data") + Chunk(8, "") + Chunk(9, ""));
    ASSERT_NE(riff, nullptr);
    EXPECT_EQ(Read(riff, 7), "<none>");
    // A zero-length duplicate does not wipe the data before it.
    EXPECT_EQ(Read(riff, 8), "data");
    EXPECT_EQ(Save(riff), Header(1) + Chunk(8, "data"));
    HandleClose(riff);

    std::vector<TestLogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], TestLogLine(LOG_PERF, L"Riff: Discarding zero byte chunk 7"));
    EXPECT_EQ(lines[1], TestLogLine(LOG_PERF, L"Riff: Discarding zero byte chunk 8"));
    EXPECT_EQ(lines[2], TestLogLine(LOG_PERF, L"Riff: Discarding zero byte chunk 9"));
}

TEST(Riff, IncompleteTailsAreDroppedSilently) {
    Bytes kept = Header(4) + Chunk(1, "keep");
    struct Case { const char * name; Bytes tail; } cases[] = {
        { "short header",           Bytes("\1\0\0\0\4\0\0", 7) },
        { "data past the end",      U32(2) + U32(5) + "four" },
        { "length 0xFFFFFFFF",      U32(2) + U32(0xFFFFFFFF) + "abc" },
        { "length wraps the total", U32(2) + U32(0xFFFFFFF8) + Bytes(16, 'x') },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        HRiff riff = Open(kept + c.tail);
        ASSERT_NE(riff, nullptr) << c.name;
        EXPECT_EQ(Read(riff, 2), "<none>") << c.name;
        EXPECT_EQ(Save(riff), kept) << c.name;
        HandleClose(riff);
        EXPECT_TRUE(log.Lines().empty()) << c.name;
    }

    // A chunk that ends exactly at the end is whole.
    HRiff riff = Open(kept + Chunk(2, "last"));
    EXPECT_EQ(Read(riff, 2), "last");
    HandleClose(riff);
}

TEST(Riff, CopiesUnlessAskedToReadInPlace) {
    Bytes file = Header(5) + Chunk(1, "abc");
    HRiff copied = Open(file);
    HRiff inPlace = Open(file, RIFF_OPEN_IN_PLACE);
    unsigned bytes;
    const void * data = RiffChunkLockRead(inPlace, 1, &bytes);
    EXPECT_EQ(data, file.data() + RIFF_HEADER_BYTES + sizeof(ChunkHdr));
    RiffChunkUnlockRead(inPlace, 1);

    file[RIFF_HEADER_BYTES + sizeof(ChunkHdr)] = 'X';
    EXPECT_EQ(Read(copied, 1), "abc");
    EXPECT_EQ(Read(inPlace, 1), "Xbc");
    HandleClose(copied);
    HandleClose(inPlace);
}

//============================================================================
// Writing
//============================================================================
TEST(Riff, CreatedFilesWriteAndReadBack) {
    HRiff riff = RiffCreate(6);
    EXPECT_EQ(Save(riff), Header(6));
    Write(riff, 0x20, "alpha");
    Write(riff, 0x10, Bytes(1000, 'b'));
    Write(riff, 0x30, "gamma");
    Write(riff, 0x20, "ALPHA, rewritten");
    Bytes saved = Save(riff);
    EXPECT_EQ(saved, Header(6) + Chunk(0x20, "ALPHA, rewritten") + Chunk(0x10, Bytes(1000, 'b')) + Chunk(0x30, "gamma"));
    HandleClose(riff);

    HRiff reread = Open(saved);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(Read(reread, 0x10), Bytes(1000, 'b'));
    EXPECT_EQ(Save(reread), saved);
    HandleClose(reread);
}

TEST(Riff, EmptiedChunkStaysButIsNotSaved) {
    Bytes file = Header(2) + Chunk(1, "one") + Chunk(2, "two");
    HRiff riff = Open(file, RIFF_CREATE_WRITE);
    ASSERT_NE(riff, nullptr);
    Write(riff, 1, "");
    EXPECT_EQ(Read(riff, 1), "<none>");
    EXPECT_EQ(Save(riff), Header(2) + Chunk(2, "two"));
    // Its place in the order is kept for a later write.
    Write(riff, 1, "back");
    EXPECT_EQ(Save(riff), Header(2) + Chunk(1, "back") + Chunk(2, "two"));
    HandleClose(riff);
}

TEST(Riff, AppendModeAddsNewChunks) {
    HRiff riff = Open(Header(7) + Chunk(1, "kept"), RIFF_CREATE_APPEND);
    Write(riff, 2, "added");
    EXPECT_EQ(Save(riff), Header(7) + Chunk(1, "kept") + Chunk(2, "added"));
    // Saving appends to what the array holds.
    TArray<u8> output;
    output.Add('>');
    RiffSave(riff, &output);
    EXPECT_EQ(Bytes((const char *)output.Data(), output.Count()), ">" + Save(riff));
    HandleClose(riff);
}

TEST(Riff, MisuseIsAnAssertion) {
    Bytes file = Header(1) + Chunk(1, "one");
    EXPECT_ASSERTION({
        HRiff riff = Open(file);
        RiffChunkLockWrite(riff, 2);
    }, "obj->m_flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND)");
    EXPECT_ASSERTION({
        HRiff riff = Open(file, RIFF_CREATE_WRITE);
        unsigned bytes;
        RiffChunkLockRead(riff, 1, &bytes);
        RiffChunkLockWrite(riff, 1);
    }, "!chunk->m_readLock");
    EXPECT_ASSERTION({
        HRiff riff = Open(file, RIFF_CREATE_APPEND);
        RiffChunkLockWrite(riff, 1);
    }, "!(obj->m_flags & RIFF_CREATE_APPEND)");
}

//============================================================================
// Fuzz: chunk files arrive by download, so the reader must take any bytes.
// Every file that opens saves to a file no longer than itself that reads back
// to the same chunks and saves again unchanged.
//============================================================================
static bool CheckAnyInput (const std::vector<u8> & input, unsigned flags) {
    HRiff riff = RiffOpenData(flags, (unsigned)input.size(), input.data());
    if (!riff) {
        EXPECT_EQ(RiffIsValid(input.data(), (unsigned)input.size()), 0u);
        return false;
    }
    Bytes saved = Save(riff);
    EXPECT_LE(saved.size(), input.size());
    EXPECT_EQ(saved.substr(0, RIFF_HEADER_BYTES), Bytes((const char *)input.data(), RIFF_HEADER_BYTES));

    HRiff reread = Open(saved);
    EXPECT_NE(reread, nullptr);
    for (size_t offset = RIFF_HEADER_BYTES; reread && offset + sizeof(ChunkHdr) <= saved.size();) {
        ChunkHdr header;
        memcpy(&header, saved.data() + offset, sizeof(header));
        EXPECT_NE(header.length, 0u);
        Bytes data = saved.substr(offset + sizeof(header), header.length);
        EXPECT_EQ(Read(riff, header.id), data);
        EXPECT_EQ(Read(reread, header.id), data);
        offset += sizeof(header) + header.length;
    }
    if (reread) {
        EXPECT_EQ(Save(reread), saved);
        HandleClose(reread);
    }
    HandleClose(riff);
    return true;
}

TEST(Riff, FuzzedInputsNeverBreakTheReader) {
    CTestLogCapture quiet;  // zero-length chunks log a line each
    std::mt19937 random(20240611);
    auto byte = [&random]() { return (u8)(random() & 0xFF); };

    // A small valid file to mutate: a few chunks with few ids, so that
    // duplicates and zero lengths come up often.
    auto validFile = [&]() {
        std::vector<u8> file = { 'f', 'f', 'x', 'q', (u8)(1 + random() % 8) };
        unsigned chunks = random() % 6;
        for (unsigned i = 0; i < chunks; ++i) {
            u32 id     = random() % 4;
            u32 length = random() % 3 ? random() % 20 : 0;
            for (int b = 0; b < 4; ++b)
                file.push_back((u8)(id >> (8 * b)));
            for (int b = 0; b < 4; ++b)
                file.push_back((u8)(length >> (8 * b)));
            for (u32 j = 0; j < length; ++j)
                file.push_back(byte());
        }
        return file;
    };

    unsigned opened = 0;
    const int ROUNDS = 20000;
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<u8> input;
        switch (round % 3) {
            case 0: {
                // Random bytes, half of them behind a valid header.
                input.resize(random() % 64);
                for (u8 & b : input)
                    b = byte();
                if (random() & 1) {
                    std::vector<u8> header = { 'f', 'f', 'x', 'q', (u8)(random() % 10) };
                    input.insert(input.begin(), header.begin(), header.end());
                }
                break;
            }
            case 1: {
                // A valid file with bytes changed, lengths above all.
                input = validFile();
                unsigned changes = 1 + random() % 4;
                for (unsigned i = 0; i < changes && !input.empty(); ++i) {
                    size_t at = random() % input.size();
                    input[at] = (random() & 1) ? byte() : (u8)(input[at] ^ (1u << (random() % 8)));
                }
                break;
            }
            default: {
                // A valid file cut short or with bytes added.
                input = validFile();
                if (random() & 1)
                    input.resize(random() % (input.size() + 1));
                else
                    for (unsigned i = random() % 12; i; --i)
                        input.push_back(byte());
                break;
            }
        }
        // In place, the reader sees exactly the input's bytes and no more.
        bool inPlace = CheckAnyInput(input, RIFF_OPEN_IN_PLACE);
        bool copied  = CheckAnyInput(input, 0);
        EXPECT_EQ(inPlace, copied);
        opened += inPlace;
        if (HasFailure())
            break;
    }
    // Most inputs must get past the header for the fuzz to reach the chunks.
    EXPECT_GT(opened, (unsigned)ROUNDS / 2);
}
