// Model file format tests: the chunk-file types of model files and their small chunks (name lists, the interface picture, record lists, nodes, class flags).
#include "ModelFileWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

#include "Engine/Model/ModelFileInt.h"

namespace {

namespace Mfw = ModelFileWriter;

using ModelTestFile::LogReader;

// A chunk of a model file written by the writer, read back through the chunk file.
class ChunkOfFile {
public:
    ChunkOfFile (const std::string & file, u32 id) : m_file(file) {
        m_riff = ModelFileOpen(L"Test.mdl", m_file.data(), (unsigned)m_file.size(), 0);
        EXPECT_TRUE(m_riff);
        if (m_riff)
            m_data = RiffChunkLockRead(m_riff, id, &m_bytes);
        m_id = id;
    }
    ~ChunkOfFile () {
        if (m_data)
            RiffChunkUnlockRead(m_riff, m_id);
        if (m_riff)
            HandleClose(m_riff);
    }
    const void * Data () const { return m_data; }
    unsigned     Bytes () const { return m_bytes; }

private:
    std::string  m_file;
    HRiff        m_riff  = nullptr;
    const void * m_data  = nullptr;
    unsigned     m_bytes = 0;
    u32          m_id    = 0;
};

static std::vector<std::u16string> Names (const ModelNameList & list) {
    std::vector<std::u16string> names;
    for (u32 i = 0; i < list.count; ++i)
        names.push_back(std::u16string((const char16_t *)list.names[i]));
    return names;
}

//============================================================================
// The file
//============================================================================
TEST(ModelFileFormat, OnlyTypesTwoAndFiveAreModelFiles) {
    const std::vector<Mfw::Chunk> chunks = { Mfw::NameList(MDL_CHUNK_TEXTURE_NAMES, { u"a.dds" }) };
    for (uint8_t type = 1; type < 9; ++type) {
        const std::string file  = Mfw::File(chunks, type);
        const bool        model = type == 2 || type == 5;
        LogReader         log;
        EXPECT_EQ(ModelFileType(L"Items\\Sword.mdl", file.data(), (unsigned)file.size()), model ? type : 0u)
            << "type " << (int)type;
        HRiff riff = ModelFileOpen(L"Items\\Sword.mdl", file.data(), (unsigned)file.size(), 0);
        EXPECT_EQ(riff != nullptr, model) << "type " << (int)type;
        if (riff)
            HandleClose(riff);
        EXPECT_EQ(log.Count(LOG_ERROR, "Model: invalid model file 'Items\\Sword.mdl'"), model ? 0u : 2u)
            << "type " << (int)type;
    }
    // Bytes that are no chunk file at all, and none.
    LogReader log;
    EXPECT_EQ(ModelFileType(L"x.mdl", "ffxq", 4), 0u);
    EXPECT_EQ(ModelFileType(L"x.mdl", nullptr, 0), 0u);
    EXPECT_EQ(log.Count(LOG_ERROR, "Model: invalid model file 'x.mdl'"), 2u);
}

//============================================================================
// Name lists
//============================================================================
TEST(ModelFileFormat, NameListReadsIntoOneBlock) {
    const std::vector<std::u16string> names = { u"Art\\a.dds", u"", u"b\u00e9.dds" };
    ChunkOfFile   chunk(Mfw::File({ Mfw::NameList(MDL_CHUNK_TEXTURE_NAMES, names) }), MDL_CHUNK_TEXTURE_NAMES);
    ModelNameList list;
    EXPECT_TRUE(ModelNameListRead(MDL_CHUNK_TEXTURE_NAMES, chunk.Data(), chunk.Bytes(), &list));
    EXPECT_EQ(Names(list), names);
    // The names follow the pointers inside the block.
    const u8 * block = (const u8 *)list.names;
    for (u32 i = 0; i < list.count; ++i) {
        EXPECT_GE((const u8 *)list.names[i], block + 3 * sizeof(wchar_t *));
        EXPECT_LT((const u8 *)list.names[i], block + 3 * sizeof(wchar_t *) + chunk.Bytes() - 4);
    }
    ModelNameListFree(&list);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.names, nullptr);
}

TEST(ModelFileFormat, BadNameListsAreEmpty) {
    const std::string two = Mfw::NameListBytes({ u"one", u"two" });
    const struct {
        const char * what;
        std::string  bytes;
        bool         refused;
    } cases[] = {
        { "three bytes", two.substr(0, 3), true },
        { "the last name without its terminator", Mfw::NameListBytes({ u"one", u"two" }, UINT32_MAX, false), true },
        { "a name cut in its last character", two.substr(0, two.size() - 1), true },
        { "a count past the names", Mfw::NameListBytes({ u"one" }, 2), true },
        { "a count too large to allocate", Mfw::NameListBytes({ u"one" }, 0x80000000u), true },
        { "a count whose bytes wrap in 32 bits", Mfw::NameListBytes({ u"one" }, 0xfffffffeu), true },
        { "a count of zero", Mfw::NameListBytes({}), false },
    };
    for (const auto & c : cases) {
        LogReader     log;
        ModelNameList list { 7, (wchar_t **)&log };
        EXPECT_EQ(ModelNameListRead(MDL_CHUNK_SOUND_PATHS, c.bytes.data(), (unsigned)c.bytes.size(), &list),
                  !c.refused)
            << c.what;
        EXPECT_EQ(list.count, 0u) << c.what;
        EXPECT_EQ(list.names, nullptr) << c.what;
        EXPECT_EQ(log.Count(LOG_ERROR, "Model: chunk 4006 refused"), c.refused ? 1u : 0u) << c.what;
    }
    // An absent chunk is an empty list, quietly.
    LogReader     log;
    ModelNameList list;
    EXPECT_TRUE(ModelNameListRead(MDL_CHUNK_SOUND_PATHS, nullptr, 0, &list));
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(log.Lines(LOG_ERROR).size(), 0u);
}

// Bytes after the last name are not the list's.
TEST(ModelFileFormat, NameListIgnoresBytesAfterItsNames) {
    const std::string bytes = Mfw::NameListBytes({ u"one", u"two" }, 1) + "x";
    ModelNameList     list;
    EXPECT_TRUE(ModelNameListRead(MDL_CHUNK_SKEL_NAMES, bytes.data(), (unsigned)bytes.size(), &list));
    EXPECT_EQ(Names(list), std::vector<std::u16string>({ u"one" }));
    ModelNameListFree(&list);
}

TEST(ModelFileFormat, StoredNameListExpandsToTheListAfterItsVersion) {
    const std::vector<std::u16string> names = { u"snd\\a.wav", u"snd\\b.wav" };
    const Mfw::Chunk stored = Mfw::StoredNameList(MDL_PACKED_SOUND_PATHS, names);
    TArray<u8>       out;
    EXPECT_TRUE(ModelStoredNameListExpand(stored.id, stored.data.data(), (unsigned)stored.data.size(), &out));
    EXPECT_EQ(std::string((const char *)out.Data(), out.Count()), Mfw::NameListBytes(names));

    // The animation file list has the stored list's form.
    const Mfw::Chunk anims = Mfw::StoredNameList(MDL_PACKED_ANIM_FILES, { u"run.mdl", u"0x1234" });
    ModelNameList    list;
    EXPECT_TRUE(ModelStoredNameListRead(anims.id, anims.data.data(), (unsigned)anims.data.size(), &list));
    EXPECT_EQ(Names(list), std::vector<std::u16string>({ u"run.mdl", u"0x1234" }));
    ModelNameListFree(&list);

    // Another version, or a chunk too short for one, fails and writes nothing.
    const std::string bad[] = { Mfw::StoredNameList(MDL_PACKED_SOUND_PATHS, names, 2).data, std::string("\1\0\0", 3) };
    for (const std::string & b : bad) {
        LogReader  log;
        TArray<u8> none;
        EXPECT_FALSE(ModelStoredNameListExpand(MDL_PACKED_SOUND_PATHS, b.data(), (unsigned)b.size(), &none));
        EXPECT_EQ(none.Count(), 0u);
        EXPECT_FALSE(ModelStoredNameListRead(MDL_PACKED_SOUND_PATHS, b.data(), (unsigned)b.size(), &list));
        EXPECT_EQ(list.count, 0u);
        EXPECT_EQ(log.Count(LOG_ERROR, "Model: chunk 3004 refused (version)"), 2u);
    }
    // The version alone is an empty list.
    const std::string alone("\1\0\0\0", 4);
    EXPECT_TRUE(ModelStoredNameListRead(MDL_PACKED_SKEL_NAMES, alone.data(), 4, &list));
    EXPECT_EQ(list.count, 0u);
}

//============================================================================
// Interface pictures
//============================================================================
TEST(ModelFileFormat, UiImageIsTheRestOfTheChunk) {
    const std::string image = "BM-an image of any format";
    const struct {
        const char *     what;
        Mfw::UiImageDesc desc;
        bool             found;
        size_t           at;   // where the image starts in the chunk
    } cases[] = {
        { "offset 16", { image }, true, 16 },
        { "offset past a gap", { image, 8 }, true, 24 },
        { "offset at the end", { "", 0 }, true, 16 },
        { "offset 15", { image, 0, 15 }, false, 0 },
        { "offset past the end", { image, 0, 17 + (uint32_t)image.size() }, false, 0 },
        { "version 2", { image, 0, UINT32_MAX, 2 }, false, 0 },
        { "word 8 not 1", { image, 0, UINT32_MAX, 1, 0 }, false, 0 },
    };
    for (const auto & c : cases) {
        const std::string file = Mfw::File({ Mfw::UiImageChunk(c.desc), Mfw::UiImageChunk({ "second" }, 4010) }, 5);
        ChunkOfFile       chunk(file, MDL_CHUNK_UI_IMAGE);
        LogReader         log;
        const void *      found;
        unsigned          bytes;
        EXPECT_EQ(ModelUiImageFind(chunk.Data(), chunk.Bytes(), &found, &bytes), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(found, (const u8 *)chunk.Data() + c.at) << c.what;
            EXPECT_EQ(std::string((const char *)found, bytes), c.desc.image) << c.what;
        }
        else {
            EXPECT_EQ(found, nullptr) << c.what;
            EXPECT_EQ(bytes, 0u) << c.what;
        }
        EXPECT_EQ(log.Count(LOG_ERROR, "Model: chunk 4003 refused"), c.found ? 0u : 1u) << c.what;
    }
    // A head cut short; an absent chunk is no picture, quietly.
    const std::string head = Mfw::UiImageChunk({ image }).data.substr(0, 15);
    const void *      found;
    unsigned          bytes;
    LogReader         log;
    EXPECT_FALSE(ModelUiImageFind(head.data(), 15, &found, &bytes));
    EXPECT_FALSE(ModelUiImageFind(nullptr, 0, &found, &bytes));
    EXPECT_EQ(log.Count(LOG_ERROR, "Model: chunk 4003 refused"), 1u);
}

//============================================================================
// Record lists and class flags
//============================================================================
TEST(ModelFileFormat, RecordListsCheckVersionAndCount) {
    const std::vector<std::vector<uint32_t>> records = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
    const struct {
        const char * what;
        Mfw::Chunk   chunk;
        u32          version;
        bool         ok;
        u32          count;
    } cases[] = {
        { "outlines", Mfw::ListChunk(MDL_CHUNK_OUTLINES, 2, records), MDL_OUTLINES_VERSION, true, 2 },
        { "cylinders", Mfw::ListChunk(MDL_CHUNK_BOUNDING_CYLINDERS, 1, records), MDL_CYLINDERS_VERSION, true, 2 },
        { "fewer records than the chunk holds", Mfw::ListChunk(MDL_CHUNK_OUTLINES, 2, records, 1), 2, true, 1 },
        { "no records", Mfw::ListChunk(MDL_CHUNK_OUTLINES, 2, {}), 2, true, 0 },
        { "wrong version", Mfw::ListChunk(MDL_CHUNK_OUTLINES, 1, records), 2, false, 0 },
        { "count past the end", Mfw::ListChunk(MDL_CHUNK_OUTLINES, 2, records, 3), 2, false, 0 },
        { "count wrapping in 32 bits", Mfw::ListChunk(MDL_CHUNK_OUTLINES, 2, records, 0x10000001u), 2, false, 0 },
        { "no count", Mfw::Chunk { MDL_CHUNK_OUTLINES, std::string("\2\0\0\0\2\0\0", 7) }, 2, false, 0 },
    };
    for (const auto & c : cases) {
        LogReader    log;
        const void * found;
        u32          count;
        EXPECT_EQ(ModelRecordListFind(c.chunk.id, c.version, c.chunk.data.data(), (unsigned)c.chunk.data.size(),
                                      &found, &count),
                  c.ok)
            << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(found != nullptr, c.ok) << c.what;
        if (c.count) {
            EXPECT_EQ(memcmp(found, c.chunk.data.data() + 8, 16 * c.count), 0) << c.what;
        }
        EXPECT_EQ(log.Count(LOG_ERROR, "refused"), c.ok ? 0u : 1u) << c.what;
    }
    // What the writer makes reads back.
    TArray<u8> out;
    const u32  words[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    ModelRecordListWrite(&out, MDL_OUTLINES_VERSION, 2, words);
    EXPECT_EQ(std::string((const char *)out.Data(), out.Count()), cases[0].chunk.data);
}

TEST(ModelFileFormat, ClassFlagsRoundTrip) {
    TArray<u8> out;
    ModelClassFlagsWrite(&out, 0x11, 0x22);
    EXPECT_EQ(std::string((const char *)out.Data(), out.Count()), Mfw::InfoChunk(0x22, 0x11).data);
    u32 header = 0, skel = 0;
    EXPECT_TRUE(ModelClassFlagsRead(out.Data(), out.Count(), &header, &skel));
    EXPECT_EQ(header, 0x11u);
    EXPECT_EQ(skel, 0x22u);

    LogReader         log;
    const std::string wrong = Mfw::InfoChunk(1, 2, 2).data;
    EXPECT_FALSE(ModelClassFlagsRead(wrong.data(), (unsigned)wrong.size(), &header, &skel));
    EXPECT_FALSE(ModelClassFlagsRead(out.Data(), 11, &header, &skel));
    EXPECT_FALSE(ModelClassFlagsRead(nullptr, 0, &header, &skel));
    EXPECT_EQ(log.Count(LOG_ERROR, "Model: chunk 4012 refused"), 2u);
}

//============================================================================
// Nodes
//============================================================================
static i32 TimeAt (const std::string & chunk, size_t offset) {
    i32 t;
    memcpy(&t, chunk.data() + offset, 4);
    return t;
}

TEST(ModelFileFormat, NodeTimesBecomeTicks) {
    Mfw::CameraDesc node { 3, { 1, 2, 3, 0, 0, 0, 1, 0 },
                           { { { 0.5f, 1.25f }, { 1, 2, 3, 4, 5, 6 } },
                             { { 0, 2.0f }, { 0, 0, 0, 1, 0, 0, 0, 1 } },
                             { { 0.25f, 0.01f }, { 1, 2 } } } };
    Mfw::CameraDesc still { 9, {}, {} };
    std::string     chunk = Mfw::CameraChunk({ node, still }).data;
    const std::string before = chunk;
    u32 count = 0;
    EXPECT_TRUE(ModelNodesConvert(chunk.data(), (unsigned)chunk.size(), &count));
    EXPECT_EQ(count, 2u);
    // Head at 8; position times at 56, rotation times after the position keys,
    // scale times after the rotation keys.
    EXPECT_EQ(TimeAt(chunk, 56), 50000);
    EXPECT_EQ(TimeAt(chunk, 60), 125000);
    EXPECT_EQ(TimeAt(chunk, 88), 0);
    EXPECT_EQ(TimeAt(chunk, 92), 200000);
    EXPECT_EQ(TimeAt(chunk, 128), 25000);
    EXPECT_EQ(TimeAt(chunk, 132), 1000);
    // Heads and values are untouched.
    EXPECT_EQ(chunk.substr(0, 56), before.substr(0, 56));
    EXPECT_EQ(chunk.substr(64, 24), before.substr(64, 24));
    EXPECT_EQ(chunk.substr(136), before.substr(136));
}

TEST(ModelFileFormat, BadNodeChunksAreLeftAsTheyWere) {
    Mfw::CameraDesc good { 3, {}, { { { 0.5f, 1.25f }, { 1, 2, 3, 4, 5, 6 } }, {}, {} } };
    Mfw::CameraDesc huge = good;
    huge.tracks[0].seconds = { 0.5f, 30000.0f };
    Mfw::CameraDesc long4 = good;
    long4.tracks[0] = { { 0, 1, 2, 3 }, std::vector<float>(12, 1.0f) };
    Mfw::CameraDesc nan = good;
    nan.tracks[0].seconds = { 0.5f, NAN };
    const std::string whole = Mfw::CameraChunk({ good }).data;
    const struct {
        const char * what;
        std::string  bytes;
        const char * logged;
    } cases[] = {
        { "version 2", Mfw::CameraChunk({ good }, UINT32_MAX, 4009, 2).data, "(version)" },
        { "three bytes", whole.substr(0, 3), "(version)" },
        { "no count", whole.substr(0, 6), "shorter than its count" },
        { "records past the end", whole.substr(0, whole.size() - 4), "keys run past the end" },
        { "a count past the records", Mfw::CameraChunk({ good }, 2).data, "more records" },
        { "a second record missing", Mfw::CameraChunk({ long4 }, 2).data, "a record runs past the end" },
        { "a count that wraps in 32 bits", Mfw::CameraChunk({ good }, 0x15555556u).data, "more records" },
        { "bytes after the records", whole + "abcd", "do not end at the chunk's end" },
        { "a time past the ticks", Mfw::CameraChunk({ huge }).data, "key time" },
        { "a time not a number", Mfw::CameraChunk({ nan }).data, "key time" },
    };
    for (const auto & c : cases) {
        std::string bytes = c.bytes;
        LogReader   log;
        u32         count = 5;
        EXPECT_FALSE(ModelNodesConvert(bytes.data(), (unsigned)bytes.size(), &count)) << c.what;
        EXPECT_EQ(count, 0u) << c.what;
        EXPECT_EQ(bytes, c.bytes) << c.what;
        const std::vector<std::string> lines = log.Lines(LOG_ERROR);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find("Model: chunk 4009 refused"), std::string::npos) << c.what;
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << c.what << ": " << lines[0];
    }
}

TEST(ModelFileFormat, StoredNodesExpandWhole) {
    Mfw::CameraDesc   node { 3, {}, { { { 0.5f, 1.25f }, { 1, 2, 3, 4, 5, 6 } }, {}, {} } };
    const Mfw::Chunk  stored = Mfw::CameraChunk({ node }, UINT32_MAX, MDL_PACKED_NODES);
    TArray<u8>        out;
    EXPECT_TRUE(ModelStoredNodesExpand(stored.data.data(), (unsigned)stored.data.size(), &out));
    EXPECT_EQ(std::string((const char *)out.Data(), out.Count()), stored.data);

    LogReader         log;
    const std::string other = Mfw::CameraChunk({ node }, UINT32_MAX, MDL_PACKED_NODES, 2).data;
    TArray<u8>        none;
    EXPECT_FALSE(ModelStoredNodesExpand(other.data(), (unsigned)other.size(), &none));
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_EQ(log.Count(LOG_ERROR, "Model: chunk 3006 refused (version)"), 1u);
}

} // namespace
