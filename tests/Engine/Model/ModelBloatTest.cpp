// Model expansion tests: stored model files expanded into the archive's main, info and picture streams; geosets from packed normals and coordinate runs; failing chunks and the animation files a model names.
#include "Engine/Model/ModelBloatInt.h"
#include "Engine/Model/ModelFileInt.h"
#include "ModelPackedWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

#include <cmath>
#include <functional>
#include <map>

namespace {

namespace Bw = ModelPackedWriter;
namespace Fw = ModelFileWriter;

static uint32_t Get32 (const std::string & s, size_t at) {
    uint32_t w = 0;
    memcpy(&w, s.data() + at, 4);
    return w;
}

static float GetF (const std::string & s, size_t at) {
    float f = 0;
    memcpy(&f, s.data() + at, 4);
    return f;
}

// The chunks of a chunk file, by id.
static std::map<uint32_t, std::string> Chunks (const std::string & file) {
    std::map<uint32_t, std::string> chunks;
    for (size_t at = 5; at + 8 <= file.size();) {
        const uint32_t id = Get32(file, at), length = Get32(file, at + 4);
        chunks[id]        = file.substr(at + 8, length);
        at += 8 + length;
    }
    return chunks;
}

class ModelBloat : public ::testing::Test {
protected:
    void SetUp () override {
        m_folder      = TestScratchFolder(L"ModelBloat");
        unsigned error = 99;
        m_archive      = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_TRUE(m_archive);
        FileArchiveSetDefault(m_archive);
    }
    void TearDown () override {
        MdlBloatSetReducerForTest(nullptr);
        FileArchiveSetDefault(nullptr);
        if (m_archive)
            HandleClose(m_archive);
        TestRemoveTree(m_folder);
    }
    static bool Has (FileId id, unsigned stream) {
        HFile file = FileOpenArchive(nullptr, id, stream, FILE_OPEN_READ, nullptr);
        if (file)
            HandleClose(file);
        return file != nullptr;
    }
    static std::string Get (FileId id, unsigned stream) {
        HFile file = FileOpenArchive(nullptr, id, stream, FILE_OPEN_READ, nullptr);
        if (!file)
            return std::string();
        unsigned     bytes;
        const void * data = FileRead(file, &bytes);
        std::string  out((const char *)data, bytes);
        FileReadRelease(file, data);
        HandleClose(file);
        return out;
    }
    static void Put (FileId id, unsigned stream, const std::string & bytes) {
        HFile file = FileOpenArchive(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
        ASSERT_TRUE(file);
        EXPECT_TRUE(FileWrite(file, bytes.data(), (unsigned)bytes.size()));
        HandleClose(file);
    }
    static int Decompress (FileId id, const std::string & file, void ** slice = nullptr) {
        return ModelFileDecompress(id, (unsigned)file.size(), file.data(), slice);
    }
    static std::map<uint32_t, std::string> Main (FileId id) { return Chunks(Get(id, 2)); }

    std::wstring m_folder;
    HArchive     m_archive = nullptr;
};

static Bw::Skeleton SmallSkeleton () {
    Bw::Skeleton s;
    s.cylinders = { { 0, 10, 20, 30 }, { 2, 1, 2, 3 } };
    s.bones     = { Bw::Bone {} };
    s.sequences = { { 7, 0, 100 } };
    return s;
}

static Bw::Header OneGeosetHeader (const Bw::Geoset & g) {
    Bw::Header h;
    h.flags   = 0x8;
    h.geosets = { g };
    return h;
}

//============================================================================
// The streams
//============================================================================
TEST_F(ModelBloat, StoredTypesGiveTheirStreams) {
    const std::vector<Fw::Chunk> body = { Bw::HeaderChunk(OneGeosetHeader(Bw::GridGeoset(3, 3))),
                                          Bw::SkeletonChunk(SmallSkeleton()) };
    ASSERT_EQ(Decompress(0x101, Fw::File(body, 2)), 1);
    EXPECT_TRUE(Has(0x101, 2));
    EXPECT_TRUE(Has(0x101, 11));
    EXPECT_FALSE(Has(0x101, 1));
    EXPECT_FALSE(Has(0x101, 12));
    EXPECT_EQ(Get(0x101, 2)[4], 2);
    EXPECT_EQ(Get(0x101, 11)[4], 2);

    std::vector<Fw::Chunk> pictured = body;
    pictured.push_back(Fw::Chunk { 4003, "picture one" });
    pictured.push_back(Fw::Chunk { 4010, "picture two" });
    ASSERT_EQ(Decompress(0x102, Fw::File(pictured, 5)), 1);
    EXPECT_EQ(Get(0x102, 2)[4], 5);
    EXPECT_EQ(Get(0x102, 11)[4], 2);
    EXPECT_EQ(Get(0x102, 1), "picture one");
    EXPECT_EQ(Get(0x102, 12), "picture two");
    const auto main = Main(0x102);
    EXPECT_EQ(main.count(4000), 1u);
    EXPECT_EQ(main.count(4001), 1u);
    const auto info = Chunks(Get(0x102, 11));
    ASSERT_EQ(info.count(4007), 1u);
    EXPECT_EQ(Get32(info.at(4007), 4), 2u);
    ASSERT_EQ(info.count(4012), 1u);
}

TEST_F(ModelBloat, ContextIsReleasedAfterOneCallOrTwo) {
    const std::vector<Fw::Chunk> body = { Bw::SkeletonChunk(SmallSkeleton()), Fw::Chunk { 4003, "pic" } };
    void *                       slice = nullptr;
    EXPECT_EQ(Decompress(0x201, Fw::File(body, 2), &slice), 1);
    EXPECT_EQ(slice, nullptr);

    const std::string pictured = Fw::File(body, 5);
    EXPECT_EQ(Decompress(0x202, pictured, &slice), 1);
    ASSERT_NE(slice, nullptr);
    EXPECT_TRUE(Has(0x202, 2));
    EXPECT_FALSE(Has(0x202, 1)) << "the pictures wait for the second call";
    EXPECT_EQ(Decompress(0x202, pictured, &slice), 1);
    EXPECT_EQ(slice, nullptr);
    EXPECT_EQ(Get(0x202, 1), "pic");
}

TEST_F(ModelBloat, NonModelBytesFailWithAnError) {
    const std::string cases[] = { Fw::File({ Bw::SkeletonChunk(SmallSkeleton()) }, 3), "ffxq", "not a model" };
    for (const std::string & bytes : cases) {
        ModelTestFile::LogReader log;
        void *                   slice = nullptr;
        EXPECT_EQ(Decompress(0x301, bytes, &slice), 0);
        EXPECT_EQ(slice, nullptr);
        EXPECT_EQ(log.Count(LOG_ERROR, "invalid model file"), 1u);
        EXPECT_FALSE(Has(0x301, 2));
    }
}

TEST_F(ModelBloat, UnopenableStreamsKeepTheStoredFileSound) {
    FileArchiveSetDefault(nullptr);
    ModelTestFile::LogReader log;
    EXPECT_EQ(Decompress(0x302, Fw::File({ Bw::SkeletonChunk(SmallSkeleton()) })), 1);
    EXPECT_EQ(log.Count(LOG_ERROR, "cannot be opened for writing"), 1u);
    FileArchiveSetDefault(m_archive);
    EXPECT_FALSE(Has(0x302, 2));
}

TEST_F(ModelBloat, SmallChunksExpand) {
    const std::string nodes = Fw::CameraChunk({}).data;
    Fw::Chunk         outlines { 3002, std::string() };
    {
        Bw::Out o;
        o.U32(2);
        o.U32(1);
        o.Zeros(16);
        outlines.data = o.data;
    }
    Fw::Chunk planes = Fw::HullChunk({ Fw::Hull { 0, Fw::CubePlanes(1) } });
    planes.id        = 3007;
    const std::vector<Fw::Chunk> body = { Fw::StoredNameList(3003, { u"tex.dds" }), Fw::Chunk { 3006, nodes },
                                          outlines, planes, Bw::SkeletonChunk(SmallSkeleton()),
                                          Fw::StoredNameList(3009, { u"a", u"b" }) };
    ASSERT_EQ(Decompress(0x401, Fw::File(body)), 1);
    const auto main = Main(0x401);
    EXPECT_EQ(main.at(4005), Fw::NameListBytes({ u"tex.dds" }));
    EXPECT_EQ(main.at(4014), Fw::NameListBytes({ u"a", u"b" }));
    EXPECT_EQ(main.at(4009), nodes);
    EXPECT_EQ(main.count(4006), 0u);
    const auto info = Chunks(Get(0x401, 11));
    EXPECT_EQ(info.at(4004), outlines.data);
    EXPECT_EQ(info.at(4011), planes.data);
}

// Each broken chunk fails alone: the others still expand.
TEST_F(ModelBloat, FailedChunkIsReportedWithItsChecksum) {
    Bw::Header h = OneGeosetHeader(Bw::GridGeoset(2, 2));
    h.classFlags = 0x77;
    h.tail       = "abc";
    const Fw::Chunk header = Bw::HeaderChunk(h);
    Fw::Chunk       names  = Fw::StoredNameList(3004, { u"x" });
    names.data[0]          = 2;
    ModelTestFile::LogReader log;
    ASSERT_EQ(Decompress(0x501, Fw::File({ header, names, Bw::SkeletonChunk(SmallSkeleton()) })), 0);
    const Bw::ErrorLines errors { log.Lines(LOG_ERROR) };
    char                 line[128];
    snprintf(line, sizeof(line), "Model Decomp failed on '0x000501' chunk 3000 size %u flags 77",
             (unsigned)header.data.size());
    EXPECT_EQ(errors.Count(line), 1u) << line;
    snprintf(line, sizeof(line), "checksum %x", MdlBloatChecksum(header.data.data(), (unsigned)header.data.size()));
    EXPECT_EQ(errors.Count(line), 1u) << line;
    EXPECT_EQ(errors.Count("chunk 3004 size 12 flags 0"), 1u);
    const auto main = Main(0x501);
    EXPECT_EQ(main.count(4000), 0u);
    EXPECT_EQ(main.count(4006), 0u);
    EXPECT_EQ(main.count(4001), 1u);
}

TEST_F(ModelBloat, ShortHeaderSourceExpandsEmpty) {
    ASSERT_EQ(Decompress(0x502, Fw::File({ Fw::Chunk { 3000, "abcd" }, Bw::SkeletonChunk(SmallSkeleton()) })), 1);
    EXPECT_EQ(Main(0x502).count(4000), 0u);
}

//============================================================================
// Geosets
//============================================================================
// A triangle of three vertices with the given normals, one set.
static Bw::Geoset Triangle (std::vector<std::pair<uint16_t, uint16_t>> normals) {
    Bw::Geoset g;
    g.indices          = { 0, 1, 2 };
    g.positions        = { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    g.normals          = normals;
    g.u                = Bw::Runs { { 3 }, { 0 } };
    g.v                = Bw::Runs { { 3 }, { 0 } };
    g.fractions        = { { 0, 0 }, { 0, 0 }, { 0, 0 } };
    g.groupSizes       = { 3 };
    g.groupTransforms  = { 1 };
    g.transformIndices = { 0 };
    return g;
}

TEST_F(ModelBloat, GeosetDecodesPackedNormals) {
    ASSERT_EQ(Decompress(0x601, Fw::File({ Bw::HeaderChunk(OneGeosetHeader(
                                    Triangle({ { 0, 0x8000 }, { 0x7FFF, 0x3FFF }, { 65535, 0 } }))) })),
              1);
    const std::string header = Main(0x601).at(4000);
    EXPECT_EQ(Get32(header, 68), 1u);
    const size_t g = 84;
    EXPECT_EQ(Get32(header, g + 20), 0x15u) << "position, normal, one set";
    const size_t v      = g + 36 + 6;
    const float  want[3][3] = { { -1, -1, -0.0f }, { 0, 0, 1 }, { 1, -1, 0 } };
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(GetF(header, v + 32 * i + 12 + 4 * k), want[i][k], 1e-4) << i << " " << k;
    EXPECT_TRUE(std::signbit(GetF(header, v + 12 + 8))) << "z of (0, 0x8000) is -0";
}

TEST_F(ModelBloat, CoordinateRunsAdvanceAlone) {
    Bw::Geoset g;
    g.indices          = { 0, 1, 2, 3, 4, 5 };
    g.positions.assign(18, 0.0f);
    for (int i = 0; i < 6; ++i)
        g.positions[3 * i] = (float)i;
    g.normals.assign(6, { 0x7FFF, 0x3FFF });
    g.u                = Bw::Runs { { 4, 2 }, { 2, -1 } };
    g.v                = Bw::Runs { { 1, 5 }, { 5, 6 } };
    g.fractions        = { { 0, 0 }, { 0, 65535 }, { 65535, 0 }, { 65535, 0 }, { 32768, 0 }, { 0, 0 } };
    g.groupSizes       = { 6 };
    g.groupTransforms  = { 1 };
    g.transformIndices = { 0 };
    ASSERT_EQ(Decompress(0x602, Fw::File({ Bw::HeaderChunk(OneGeosetHeader(g)) })), 1);
    const std::string header = Main(0x602).at(4000);
    const size_t      v      = 84 + 36 + 12;
    const double      u[6]   = { 2, 2, 3, 3, -1 + 32768.0 / 65535, -1 };
    const double      w[6]   = { 5, 7, 6, 6, 6, 6 };
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(GetF(header, v + 32 * i + 24), u[i], 1e-6) << i;
        EXPECT_NEAR(GetF(header, v + 32 * i + 28), w[i], 1e-6) << i;
    }
}

static u32 s_keep;
static void KeepFirst (u32, u32 indexCount, const u16 * indices, float, TArray<u16> * out) {
    const u32 keep = s_keep < indexCount ? s_keep : indexCount;
    for (u32 i = 0; i < keep; ++i)
        out->Add(indices[i % indexCount]);
    for (u32 i = indexCount; i < s_keep; ++i)
        out->Add(0);
}

TEST_F(ModelBloat, ReducedListsAreKeptOnlyWhenTheySave) {
    Bw::Geoset g = Bw::GridGeoset(6, 6);
    g.indices.resize(102);                 // a tenth saved is 91.8 indices or fewer
    const struct {
        u32         keep;
        float       t1, t2;
        uint32_t    flags;
        uint32_t    counts[3];
    } cases[] = {
        { 95, 0.5f, 0, 0, { 102, 102, 102 } },
        { 89, 0.5f, 0, 0, { 102, 89, 89 } },
        { 89, 0.5f, 0.2f, 0, { 102, 89, 89 } },
        { 60, 0, 0.2f, 0, { 102, 102, 60 } },
        { 60, 0.5f, 0.2f, 0x2, { 102, 102, 60 } },
        { 60, 0.5f, 0.2f, 0x6, { 102, 102, 102 } },
    };
    MdlBloatSetReducerForTest(KeepFirst);
    for (const auto & c : cases) {
        s_keep       = c.keep;
        Bw::Header h = OneGeosetHeader(g);
        h.geosets[0].flags = c.flags;
        h.target1          = c.t1;
        h.target2          = c.t2;
        ASSERT_EQ(Decompress(0x701, Fw::File({ Bw::HeaderChunk(h) })), 1) << c.keep;
        const std::string header = Main(0x701).at(4000);
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(Get32(header, 84 + 4 + 4 * l), c.counts[l]) << c.keep << " level " << l;
        // The lists present follow their counts, then the vertices.
        uint32_t lists = c.counts[0] + (c.counts[1] != c.counts[0] ? c.counts[1] : 0)
                         + (c.counts[2] != c.counts[1] ? c.counts[2] : 0);
        EXPECT_EQ(header.size(), 84 + 36 + 2 * lists + 36 * 32 + 4 + 4) << c.keep;
    }
    // A list the expanded head cannot count fails the header.
    s_keep       = 65535;
    Bw::Header h = OneGeosetHeader(g);
    h.target1    = 0.5f;
    ModelTestFile::LogReader log;
    EXPECT_EQ(Decompress(0x702, Fw::File({ Bw::HeaderChunk(h) })), 0);
    EXPECT_EQ(log.Count(LOG_ERROR, "ib1->Count()<MDLEXP_GEOSET_MAX_TRIS"), 1u);
}

TEST_F(ModelBloat, BrokenHeadersFailTheirChunk) {
    std::vector<std::pair<const char *, Bw::Header>> cases;
    auto add = [&](const char * what, std::function<void(Bw::Header &)> spoil) {
        Bw::Header h = OneGeosetHeader(Bw::GridGeoset(3, 3));
        spoil(h);
        cases.push_back({ what, h });
    };
    add("index past the vertices", [](Bw::Header & h) { h.geosets[0].indices[4] = 9; });
    add("indices not whole triangles", [](Bw::Header & h) { h.geosets[0].indices.pop_back(); });
    add("runs too short", [](Bw::Header & h) { h.geosets[0].u.lengths[0] = 8; });
    add("groups not covering the vertices", [](Bw::Header & h) { h.geosets[0].groupSizes[0] = 5; });
    add("group transforms past the transforms", [](Bw::Header & h) { h.geosets[0].groupTransforms[0] = 2; });
    add("nine texture sets", [](Bw::Header & h) {
        h.geosets[0].sets = 9;
        h.geosets[0].fractions.resize(81, { 0, 0 });
        h.geosets[0].u.lengths[0] = h.geosets[0].v.lengths[0] = 81;
    });
    add("position out of range", [](Bw::Header & h) { h.geosets[0].positions[7] = -2e7f; });
    add("seam vertex past the vertices", [](Bw::Header & h) { h.geosets[0].seams = { { 9, 1, 2 } }; });
    add("no groups", [](Bw::Header & h) {
        h.geosets[0].groupSizes.clear();
        h.geosets[0].groupTransforms.clear();
    });
    add("geoset cut short", [](Bw::Header & h) { h.geosets[0].indexCountOverride = 999; });
    add("255 geosets", [](Bw::Header & h) { h.geosets.resize(255, h.geosets[0]); });
    add("five lights", [](Bw::Header & h) {
        h.flags |= 0x2;
        Bw::Out o;
        o.U32(5);
        o.Zeros(5 * 28);
        h.lights = o.data;
    });
    add("layered shaders not adding up", [](Bw::Header & h) {
        h.counts[0] = 1;
        h.counts[4] = 2;
        Bw::Out o;
        o.Zeros(7);
        o.U8(1);
        o.Zeros(2 * 9);
        h.layered = o.data;
    });
    add("texture array index -4", [](Bw::Header & h) {
        h.counts[0] = 1;
        h.counts[4] = 1;
        Bw::Out o;
        o.Zeros(7);
        o.U8(1);
        o.U16(0);
        o.U8(0xFC);
        o.Zeros(6);
        h.layered = o.data;
    });
    add("cloth count 0", [](Bw::Header & h) {
        h.flags |= 0x20;
        h.cloths = std::string(8, '\0');
    });
    add("cloth soft lock on a locked vertex", [](Bw::Header & h) {
        h.flags |= 0x20;
        Bw::Cloth c;
        c.vertices = { 0, 0, 0, 1, 0, 0, 0, 0, 1 };
        c.indices  = { 0, 1, 2 };
        c.locked   = 2;
        c.softs    = { { 0, 1 } };
        h.cloths   = Bw::ClothSection({ c });
    });
    add("streak systems 33", [](Bw::Header & h) {
        h.flags |= 0x200;
        Bw::Out o;
        o.U32(33);
        o.U32(1);
        o.Zeros(16 * 33 + 84);
        h.streaks = o.data;
    });
    add("clouds without emitters", [](Bw::Header & h) {
        h.flags |= 0x4;
        Bw::Out o;
        o.U32(0);
        o.U32(1);
        o.U32(0);
        o.U32(0);
        h.clouds = o.data;
    });
    for (const auto & c : cases) {
        ModelTestFile::LogReader log;
        EXPECT_EQ(Decompress(0x801, Fw::File({ Bw::HeaderChunk(c.second) })), 0) << c.first;
        EXPECT_EQ(log.Count(LOG_ERROR, "chunk 3000"), 1u) << c.first;
        EXPECT_EQ(Main(0x801).count(4000), 0u) << c.first;
    }
}

TEST_F(ModelBloat, SectionsMoveTheirCountsIntoTheHead) {
    Bw::Header h = OneGeosetHeader(Bw::GridGeoset(2, 2));
    h.flags |= 0x2 | 0x20 | 0x200 | 0x100 | 0x4;
    Bw::Out lights;
    lights.U32(2);
    lights.Zeros(56);
    h.lights = lights.data;
    Bw::Cloth c;
    c.vertices = { 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    c.indices  = { 0, 1, 2 };
    c.locked   = 2;
    c.flags    = 0x02;
    h.cloths   = Bw::ClothSection({ c });
    Bw::Out streaks;
    streaks.U32(2);
    streaks.U32(3);
    streaks.Zeros(32 + 3 * 84);
    h.streaks = streaks.data;
    Bw::Out vis;
    vis.U32(1);
    vis.U32(1);
    vis.U32(5);
    vis.U32(6);
    h.visLists = vis.data;
    Bw::Out clouds;
    clouds.U32(88 + 80);
    clouds.U32(1);
    clouds.U32(1);
    clouds.U32(0);
    clouds.Zeros(88 + 80);
    h.clouds = clouds.data;
    ASSERT_EQ(Decompress(0x901, Fw::File({ Bw::HeaderChunk(h) })), 1);
    const std::string out = Main(0x901).at(4000);
    EXPECT_EQ((uint8_t)out[48], 2);
    EXPECT_EQ((uint8_t)out[49], 2);
    EXPECT_EQ((uint8_t)out[50], 3);
    EXPECT_EQ(Get32(out, 52), 168u);
    EXPECT_EQ(Get32(out, 56), 1u);
    EXPECT_EQ(Get32(out, 68), 1u);
    EXPECT_EQ(Get32(out, 72), 1u);
    // The cloth section's size word counts the expanded records.
    const size_t cloth = 84 + 56;
    EXPECT_EQ(Get32(out, cloth + 4), 1u);
    const uint32_t clothBytes = Get32(out, cloth);
    EXPECT_EQ(clothBytes, 46u + 4 + 4 + 4 * 2 + 36 + 6 + 2 * 8);
    EXPECT_EQ((uint8_t)out[cloth + 8 + 12], 0x02);
}

//============================================================================
// Animation files
//============================================================================
class ModelBloatAnim : public ModelBloat {
protected:
    // An animation file on disk beside the model: an expanded skeleton (and,
    // for the nested walk, its own list).
    void WriteDisk (const std::wstring & name, const std::vector<Fw::Chunk> & chunks) {
        const std::string bytes = Fw::File(chunks);
        FILE *            out   = _wfopen((m_folder + L"\\" + name).c_str(), L"wb");
        ASSERT_TRUE(out);
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
    }
    static Fw::Chunk AnimSkeleton (const std::vector<Bw::Sequence> & seqs, uint32_t keys = 0, uint32_t sig = 0x51) {
        std::vector<uint32_t> times(keys, 5);
        std::vector<uint8_t>  values(keys, 3);
        return Bw::ExpandedSkeletonChunk(sig, 0x52, 1, seqs, times, values);
    }
    // Expands a disk model whose stored list names `names`.
    bool Bloat (const std::vector<std::u16string> & names, MdlSkelBloatResult * result, std::string * chunk,
                Bw::Skeleton skel = SmallSkeleton()) {
        const Fw::Chunk s    = Bw::SkeletonChunk(skel);
        const Fw::Chunk list = Bw::AnimList(names);
        const std::wstring model = m_folder + L"\\model.mdl";
        TArray<u8>         out;
        const bool ok = MdlBloatSkeleton(model.c_str(), s.data.data(), (unsigned)s.data.size(), list.data.data(),
                                         (unsigned)list.data.size(), &out, result);
        chunk->assign((const char *)out.Data(), out.Count());
        return ok;
    }
    static std::vector<std::pair<uint32_t, uint8_t>> Sequences (const std::string & chunk) {
        std::vector<std::pair<uint32_t, uint8_t>> seqs;
        const uint32_t                            count = Get32(chunk, 24);
        const uint32_t                            keys  = (uint8_t)chunk[60] | ((uint8_t)chunk[61] << 8);
        const size_t at = 88 + 16 * Get32(chunk, 20) + 16 * Get32(chunk, 44) + 6 * Get32(chunk, 44) + 5 * keys;
        for (uint32_t i = 0; i < count; ++i)
            seqs.push_back({ Get32(chunk, at + 23 * i + 1), (uint8_t)chunk[at + 23 * i] });
        return seqs;
    }
};

TEST_F(ModelBloatAnim, SharedIdKeepsTheModelsOwn) {
    WriteDisk(L"walk.anm", { AnimSkeleton({ { 3, 0, 10, 0, 1 }, { 7, 0, 10, 1, 2 }, { 8, 0, 10, 2, 2 } }, 2) });
    MdlSkelBloatResult result;
    std::string        chunk;
    ASSERT_TRUE(Bloat({ u"walk.anm" }, &result, &chunk));
    const std::vector<std::pair<uint32_t, uint8_t>> want { { 3, 1 }, { 7, 0 }, { 8, 1 } };
    EXPECT_EQ(Sequences(chunk), want);
    EXPECT_EQ(result.animFileCount, 1u);
    EXPECT_EQ(std::u16string((const char16_t *)result.animFiles.Data()), u"walk.anm");
    EXPECT_EQ(chunk[60], 1) << "the combined keys";
}

TEST_F(ModelBloatAnim, RefusedNamesCyclesAndMismatchesAreSkipped) {
    WriteDisk(L"a.anm", { AnimSkeleton({ { 20, 0, 1 } }), Bw::AnimList({ u"b.anm", u"a.anm" }) });
    WriteDisk(L"b.anm", { AnimSkeleton({ { 30, 0, 1 } }), Bw::AnimList({ u"a.anm" }) });
    WriteDisk(L"other.anm", { AnimSkeleton({ { 40, 0, 1 } }, 0, 0x99) });
    ModelTestFile::LogReader log;
    MdlSkelBloatResult       result;
    std::string              chunk;
    ASSERT_TRUE(Bloat({ u"..\\up.anm", u"C:\\abs.anm", u"a.anm", u"other.anm", u"missing.anm" }, &result, &chunk));
    const std::vector<std::pair<uint32_t, uint8_t>> want { { 7, 0 }, { 20, 1 }, { 30, 2 } };
    EXPECT_EQ(Sequences(chunk), want);
    const Bw::ErrorLines errors { log.Lines(LOG_ERROR) };
    EXPECT_EQ(result.animFileCount, 2u);
    EXPECT_EQ(errors.Count("animation file name '..\\up.anm' refused"), 1u);
    EXPECT_EQ(errors.Count("animation file name 'C:\\abs.anm' refused"), 1u);
    EXPECT_EQ(errors.Count("listed again"), 2u);
    EXPECT_EQ(errors.Count("MdlBloat: Model signatures differ"), 1u);
    EXPECT_EQ(errors.Count("MdlBloat: unable to find anim file"), 1u);
    EXPECT_EQ(errors.Count("failed to combine skeleton"), 2u);
}

TEST_F(ModelBloatAnim, KeysPast255DropTheirSequencesWithOneLine) {
    WriteDisk(L"k.anm", { AnimSkeleton({ { 10, 0, 1, 0, 200 }, { 11, 0, 1, 0, 100 }, { 12, 0, 1, 0, 100 },
                                         { 13, 0, 1, 0, 50 } },
                                       200) });
    ModelTestFile::LogReader log;
    MdlSkelBloatResult       result;
    std::string              chunk;
    ASSERT_TRUE(Bloat({ u"k.anm" }, &result, &chunk));
    const std::vector<std::pair<uint32_t, uint8_t>> want { { 7, 0 }, { 10, 1 }, { 13, 1 } };
    EXPECT_EQ(Sequences(chunk), want);
    EXPECT_EQ((uint8_t)chunk[60], 250);
    EXPECT_EQ(log.Count(LOG_ERROR, "sequence keys pass 255"), 1u);
}

TEST_F(ModelBloatAnim, MoreThan255FilesAreCutWithOneLine) {
    std::vector<std::u16string> names;
    for (int i = 0; i < 257; ++i) {
        const std::wstring name = L"f" + std::to_wstring(i) + L".anm";
        WriteDisk(name, { AnimSkeleton({ { (uint32_t)(100 + i), 0, 1 } }) });
        names.push_back(std::u16string(name.begin(), name.end()));
    }
    ModelTestFile::LogReader log;
    MdlSkelBloatResult       result;
    std::string              chunk;
    ASSERT_TRUE(Bloat(names, &result, &chunk));
    EXPECT_EQ(result.animFileCount, 255u);
    const auto seqs = Sequences(chunk);
    ASSERT_EQ(seqs.size(), 256u);
    EXPECT_EQ(seqs.back(), (std::pair<uint32_t, uint8_t>(354, 255)));
    EXPECT_EQ(log.Count(LOG_ERROR, "more than 255 animation files"), 1u);
}

// Each file names the next: the walk goes as deep as the cap and no deeper.
TEST_F(ModelBloatAnim, NestedChainStopsAtTheCap) {
    for (int i = 0; i < 300; ++i) {
        const std::wstring next = L"c" + std::to_wstring(i + 1) + L".anm";
        WriteDisk(L"c" + std::to_wstring(i) + L".anm", { AnimSkeleton({ { (uint32_t)(1000 + i), 0, 1 } }),
                                                         Bw::AnimList({ std::u16string(next.begin(), next.end()) }) });
    }
    ModelTestFile::LogReader log;
    MdlSkelBloatResult       result;
    std::string              chunk;
    ASSERT_TRUE(Bloat({ u"c0.anm" }, &result, &chunk));
    EXPECT_EQ(result.animFileCount, 255u);
    EXPECT_EQ(Sequences(chunk).size(), 256u);
    EXPECT_EQ(log.Count(LOG_ERROR, "more than 255 animation files"), 1u);
}

TEST_F(ModelBloat, PicturesUnpackFromTheStoredFile) {
    Put(0xA01, 0, Fw::File({ Fw::Chunk { 4010, "second only" } }, 5));
    EXPECT_TRUE(IMdlDecompUnpackUiImpostor(0xA01));
    EXPECT_FALSE(Has(0xA01, 1));
    EXPECT_EQ(Get(0xA01, 12), "second only");
    EXPECT_FALSE(IMdlDecompUnpackUiImpostor(0xA02)) << "no stored file";
    Put(0xA03, 0, std::string());
    ModelTestFile::LogReader log;
    EXPECT_FALSE(IMdlDecompUnpackUiImpostor(0xA03));
    EXPECT_EQ(log.Count(LOG_ERROR, "IMdlDecompUnpackUiImpostor: unable to lock file a03"), 1u);
}

TEST_F(ModelBloatAnim, ArchivedModelNamesArchivedAnimationFiles) {
    Put(0x1001, 2, Fw::File({ AnimSkeleton({ { 9, 0, 1 } }) }));
    wchar_t animPath[3], modelPath[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x1001, animPath));
    ASSERT_TRUE(MakeArchiveFilePath(0x1002, modelPath));
    const std::u16string name((const char16_t *)animPath, 2);
    const Fw::Chunk      s    = Bw::SkeletonChunk(SmallSkeleton());
    const Fw::Chunk      list = Bw::AnimList({ name, u"rel.anm" });
    ModelTestFile::LogReader log;
    MdlSkelBloatResult   result;
    TArray<u8>           out;
    ASSERT_TRUE(MdlBloatSkeleton(modelPath, s.data.data(), (unsigned)s.data.size(), list.data.data(),
                                 (unsigned)list.data.size(), &out, &result));
    EXPECT_EQ(result.animFileCount, 1u);
    EXPECT_EQ(std::u16string((const char16_t *)result.animFiles.Data()), name);
    EXPECT_EQ(log.Count(LOG_ERROR, "'rel.anm' refused"), 1u) << "an archived model has no folder";
}

}  // namespace
