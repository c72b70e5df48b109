// ModelLoadTest: model files read once per name from their expanded streams or from disk, expanded when missing and again when broken, and the animation files their skeletons name.
#include "ModelChunkWriter.h"
#include "ModelFileWriter.h"
#include "ModelPackedWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

#include "Engine/Gr/GrTex.h"

#include <string>

namespace ModelLoadTest {

namespace Mw = ModelFileWriter;
namespace Cw = ModelChunkWriter;
namespace Pw = ModelPackedWriter;
using ModelTestFile::LogReader;

// The lines holding the text (a log reader hands each line out once).
static size_t CountIn (const std::vector<std::string> & lines, const std::string & part) {
    size_t count = 0;
    for (const std::string & line : lines)
        count += line.find(part) != std::string::npos;
    return count;
}

// A skeleton chunk of a version the loader does not read.
static Mw::Chunk BrokenSkeleton () {
    Mw::Bytes b;
    b.Word(37);
    b.data.append(84, '\0');
    return Mw::Chunk { 4001, b.data };
}

class ModelLoadFixture : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        // The default archive changes outside any property context.
        m_folder       = TestScratchFolder(L"ModelLoad");
        unsigned error = 0;
        m_archive      = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_TRUE(m_archive);
        FileArchiveSetDefault(m_archive);
        s_expansions = 0;
        ModelSetExpanderForTest(CopyingExpander);
        ModelTestFile::Fixture::SetUp();
    }
    void TearDown () override {
        ModelTestFile::Fixture::TearDown();
        ModelSetExpanderForTest(nullptr);
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        TestRemoveTree(m_folder);
    }
    // The stored form of these tests is the expanded file itself.
    static int CopyingExpander (u32 fileId, unsigned bytes, const void * data, void **) {
        ++s_expansions;
        HFile file = FileOpenArchive(nullptr, fileId, 2, FILE_OPEN_WRITE, nullptr);
        if (!file)
            return 0;
        FileWrite(file, data, bytes);
        HandleClose(file);
        return 1;
    }
    static void Put (FileId id, unsigned stream, const std::string & bytes) {
        HFile file = FileOpenArchive(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
        ASSERT_TRUE(file);
        EXPECT_TRUE(FileWrite(file, bytes.data(), (unsigned)bytes.size()));
        HandleClose(file);
    }
    // A disk file under the scratch folder; its full path.
    std::wstring Write (const std::wstring & name, const std::string & bytes) {
        const std::wstring path = m_folder + L"\\" + name;
        FILE *             out  = _wfopen(path.c_str(), L"wb");
        EXPECT_TRUE(out);
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        return path;
    }
    static std::wstring Path (FileId id) {
        wchar_t path[3];
        EXPECT_TRUE(MakeArchiveFilePath(id, path));
        return std::wstring(path, 2);
    }
    static std::string Narrow (const std::wstring & text) { return std::string(text.begin(), text.end()); }
    // Both records of the name; the table keeps them.
    struct Records {
        CModelGeom * geom = nullptr;
        CModelSkel * skel = nullptr;
    };
    static Records Load (const std::wstring & name) {
        Records r;
        ModelFileLoad(name.c_str(), &r.geom, &r.skel);
        return r;
    }

    static inline int s_expansions;
    std::wstring      m_folder;
    HArchive          m_archive = nullptr;
};

TEST_F(ModelLoadFixture, AMissingExpandedStreamIsExpandedOnceAndTheNameReadOnce) {
    Put(0x510, 0, Mw::File({ Mw::NameList(4006, { u"\x100\x105" }) }));
    const Records first = Load(Path(0x510));
    EXPECT_EQ(s_expansions, 1);
    ASSERT_TRUE(first.geom->m_valid);
    ASSERT_TRUE(first.skel->m_valid);
    EXPECT_EQ(first.skel->m_soundPathCount, 1u);
    EXPECT_EQ(first.geom->m_fileFlags & MODEL_FILE_FLAG_DISK, 0u);
    EXPECT_TRUE(ModelFileIsLoaded(CModelFile::KIND_SKELETON, Path(0x510).c_str()));
    // Found again without reading.
    const Records again = Load(Path(0x510));
    EXPECT_EQ(again.geom, first.geom);
    EXPECT_EQ(again.skel, first.skel);
    EXPECT_EQ(s_expansions, 1);
}

TEST_F(ModelLoadFixture, AnArchiveFileWithNoStreamsStaysEmptyAndSilent) {
    LogReader     log;
    const Records r = Load(Path(0x520));
    EXPECT_FALSE(r.geom->m_valid);
    EXPECT_FALSE(r.skel->m_valid);
    EXPECT_EQ(r.skel->m_bounds[2].y, 72.0f);
    EXPECT_EQ(s_expansions, 0);
    EXPECT_TRUE(log.Lines(LOG_ERROR).empty());
    // The empty records are found the next time: no second attempt.
    Put(0x520, 0, Mw::File({}));
    EXPECT_EQ(Load(Path(0x520)).geom, r.geom);
    EXPECT_EQ(s_expansions, 0);
}

TEST_F(ModelLoadFixture, ADiskFileIsFoundInAnyCaseAndMarked) {
    const std::wstring path = Write(L"Crate.mdl", Mw::File({ Mw::NameList(4005, { u"crate.tex" }) }, 5));
    const Records      r    = Load(path);
    ASSERT_TRUE(r.geom->m_valid);
    EXPECT_EQ(r.geom->m_fileFlags & MODEL_FILE_FLAG_DISK, (u32)MODEL_FILE_FLAG_DISK);
    ASSERT_EQ(r.geom->m_texCount, 1u);
    EXPECT_STREQ(r.geom->m_texPaths[0], L"crate.tex");
    std::wstring other = m_folder + L"\\cRATE.MDL";
    _wremove(path.c_str());
    const Records again = Load(other);
    EXPECT_EQ(again.geom, r.geom);
    EXPECT_EQ(again.skel, r.skel);
    // One kind asked for finds that kind only.
    CModelGeom * geom = nullptr;
    EXPECT_TRUE(ModelFileLoad(other.c_str(), &geom, nullptr));
    EXPECT_EQ(geom, r.geom);
}

TEST_F(ModelLoadFixture, BytesThatAreNoModelFileAreLoggedAndGiveEmptyRecords) {
    const struct {
        const wchar_t * name;
        std::string     bytes;
    } cases[] = {
        { L"Type3.mdl", Mw::File({}, 3) },
        { L"Text.mdl", "not a model" },
        { L"Empty.mdl", "" },
    };
    for (const auto & c : cases) {
        const std::wstring path = Write(c.name, c.bytes);
        LogReader          log;
        HFile              file = nullptr;
        CModelGeom *       geom = nullptr;
        EXPECT_FALSE(ModelFileLoad(path.c_str(), &geom, nullptr, &file));
        EXPECT_FALSE(geom->m_valid);
        EXPECT_EQ(log.Count(LOG_ERROR, ("Model: invalid model file '" + Narrow(path) + "'").c_str()), 1u)
            << Narrow(path);
        // The file that was read is handed back all the same.
        EXPECT_TRUE(file);
        if (file)
            HandleClose(file);
    }
}

TEST_F(ModelLoadFixture, ABrokenSkeletonIsExpandedAgainOnce) {
    Put(0x530, 0, Mw::File({ Mw::NameList(4006, { u"\x100\x106" }) }));
    Put(0x530, 2, Mw::File({ BrokenSkeleton() }));
    LogReader     log;
    const Records r     = Load(Path(0x530));
    auto          lines = log.Lines(LOG_ERROR);
    EXPECT_EQ(CountIn(lines, "Model: load failed on '0x000530' (6)"), 1u);
    EXPECT_EQ(CountIn(lines, "Model: rebloating '0x000530'"), 1u);
    EXPECT_EQ(s_expansions, 1);
    ASSERT_TRUE(r.skel->m_valid) << "the new copy is read";
    EXPECT_EQ(r.skel->m_soundPathCount, 1u);
    EXPECT_TRUE(r.geom->m_valid);

    // Broken in the stored form too: the skeleton stays reset, once.
    Put(0x531, 0, Mw::File({ BrokenSkeleton() }));
    Put(0x531, 2, Mw::File({ BrokenSkeleton() }));
    const Records broken = Load(Path(0x531));
    lines                = log.Lines(LOG_ERROR);
    EXPECT_EQ(CountIn(lines, "Model: rebloating '0x000531'"), 1u);
    EXPECT_EQ(CountIn(lines, "Model: load failed on '0x000531' (6)"), 2u);
    EXPECT_FALSE(broken.skel->m_valid);
    for (const Vec3 & b : broken.skel->m_bounds) {
        EXPECT_EQ(b.x, 36.0f);
        EXPECT_EQ(b.y, 72.0f);
        EXPECT_EQ(b.z, 0.0f);
    }
}

TEST_F(ModelLoadFixture, OpeningTheExpandedFileExpandsOnlyForReading) {
    Put(0x540, 0, Mw::File({}));
    HFile written = ModelFileOpen(Path(0x540).c_str(), FILE_OPEN_WRITE);
    ASSERT_TRUE(written) << "writing makes the stream";
    HandleClose(written);
    EXPECT_EQ(s_expansions, 0);
    Put(0x541, 0, Mw::File({}));
    HFile read = ModelFileOpen(Path(0x541).c_str(), FILE_OPEN_READ);
    ASSERT_TRUE(read);
    HandleClose(read);
    EXPECT_EQ(s_expansions, 1);
    EXPECT_EQ(ModelFileOpen(Path(0x542).c_str(), FILE_OPEN_READ), nullptr);
    EXPECT_EQ(ModelFileOpen((m_folder + L"\\absent.mdl").c_str(), FILE_OPEN_READ), nullptr);
}

// Names that leave the model's folder are skipped with a line each; an
// animation file without sequences fails the skeleton (code 2 logged for
// the model) and leaves no record of its own behind.
TEST_F(ModelLoadFixture, AnimationFileNamesAreCheckedAndOneWithoutSequencesFailsTheSkeleton) {
    CreateDirectoryW((m_folder + L"\\anims").c_str(), nullptr);
    Write(L"anims\\idle.mdl", Mw::File({}));
    const std::wstring model = Write(
        L"Hero.mdl", Mw::File({ Mw::NameList(4008, { u"C:\\abs.mdl", u"..\\up.mdl", u"anims/idle.mdl" }) }));
    LogReader     log;
    const Records r     = Load(model);
    auto          lines = log.Lines(LOG_ERROR);
    EXPECT_EQ(CountIn(lines, "skips an animation file (its name is not relative to the model)"), 2u);
    EXPECT_EQ(CountIn(lines, "Model: load failed on '" + Narrow(model) + "' (2)"), 1u);
    EXPECT_FALSE(r.skel->m_valid);
    EXPECT_EQ(r.skel->m_lineageCount, 0u);
    EXPECT_FALSE(ModelFileIsLoaded(CModelFile::KIND_SKELETON, (m_folder + L"\\anims\\idle.mdl").c_str()));
    EXPECT_TRUE(r.geom->m_valid) << "the header is read all the same";
}

TEST_F(ModelLoadFixture, AFileThatNamesItselfThroughAnotherIsSkipped) {
    Write(L"B.mdl", Mw::File({ Mw::NameList(4008, { u"A.mdl" }) }));
    const std::wstring a = Write(L"A.mdl", Mw::File({ Mw::NameList(4008, { u"B.mdl", u"a.MDL" }) }));
    LogReader          log;
    CModelSkel *       skel = nullptr;
    ModelFileLoad(a.c_str(), nullptr, &skel);
    auto lines = log.Lines(LOG_ERROR);
    EXPECT_EQ(CountIn(lines, "skips an animation file (it names the model again)"), 1u);
    // B has no sequences: A fails with it.
    EXPECT_EQ(CountIn(lines, "Model: load failed on '" + Narrow(a) + "' (2)"), 1u);
}

TEST_F(ModelLoadFixture, MoreThan255AnimationFilesAreCutWithOneLine) {
    std::vector<std::u16string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back(u"..\\a" + std::u16string(1, (char16_t)('0' + i % 10)) + u".mdl");
    const std::wstring model = Write(L"Many.mdl", Mw::File({ Mw::NameList(4008, names) }));
    LogReader          log;
    const Records      r     = Load(model);
    auto               lines = log.Lines(LOG_ERROR);
    EXPECT_EQ(CountIn(lines, "skips an animation file (more than 255 files)"), 1u);
    EXPECT_EQ(CountIn(lines, "skips an animation file (its name is not relative to the model)"), 255u);
    ASSERT_TRUE(r.skel->m_valid);
    EXPECT_EQ(r.skel->m_lineageCount, 255u) << "skipped files keep their places";
}

// A model of one material and the geosets given (level 2 index counts),
// with an impostor skeleton whose cylinder slot 0 is (40, height, third),
// and as many particle clouds (of one emitter each).
static std::string ImpostorModel (const std::vector<uint32_t> & level2, float height, float third, uint32_t clouds = 0) {
    Cw::Header h;
    h.layered.push_back(Cw::LayeredMtl());
    h.clouds.resize(clouds);
    h.emitters.resize(clouds);
    for (uint32_t i = 0; i < clouds; ++i) {
        h.clouds[i].body     = Cw::PlainCloudBody();
        h.emitters[i].record = Cw::PlainEmitterRecord(0);
    }
    for (uint32_t n : level2) {
        Cw::Geoset g;
        g.counts[0] = g.counts[1] = g.counts[2] = n;
        g.lists[0].assign(n, 0);
        h.geosets.push_back(g);
    }
    Cw::Skeleton s;
    s.sectionFlags = 0x2;
    s.cylinders    = { Cw::Cylinder { 0, 40, height, third } };
    return Mw::File({ Cw::HeaderChunk(h), Cw::SkeletonChunk(s), Mw::NameList(4005, { u"skin.tex" }) });
}

// Flag 0x1 goes from a model with little to show (under 300 level 2 indices
// and fewer than 2 parts) or a cylinder of next to no height.
TEST_F(ModelLoadFixture, AnImpostorSkeletonOfALittleModelLosesItsFlag) {
    const struct {
        std::vector<uint32_t> level2;
        float                 third;
        bool                  kept;
        uint32_t              clouds = 0;
    } cases[] = {
        { { 120 }, 0, false },
        { { 300 }, 0, true },
        { { 300 }, 99, false },
        { { 120, 120 }, 0, true },
        { { 120 }, 98, false },
        { { 150, 150 }, 0, true },
        { { 120 }, 0, true, 1 },    // a cloud is a part of its own
    };
    int n = 0;
    for (const auto & c : cases) {
        const std::wstring path = Write(L"Imp" + std::to_wstring(n++) + L".mdl", ImpostorModel(c.level2, 100, c.third, c.clouds));
        const Records      r    = Load(path);
        ASSERT_TRUE(r.geom->m_valid) << n;
        ASSERT_TRUE(r.skel->m_valid) << n;
        EXPECT_EQ(r.geom->m_meshPartCount, (u32)c.level2.size());
        EXPECT_EQ(r.geom->m_fileFlags & MODEL_FILE_FLAG_DISK, (u32)MODEL_FILE_FLAG_DISK);
        EXPECT_EQ((r.skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR) != 0, c.kept) << n;
    }
    // Loaded apart, the skeleton keeps its flag: only both new together are checked.
    const std::wstring path = Write(L"Apart.mdl", ImpostorModel({ 120 }, 100, 0));
    CModelSkel *       skel = nullptr;
    ModelFileLoad(path.c_str(), nullptr, &skel);
    EXPECT_TRUE(skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR);
}

static std::string AnimFile (uint32_t id) {
    Cw::Skeleton s;
    s.sequences[0].id = id;
    return Mw::File({ Cw::SkeletonChunk(s) });
}

TEST_F(ModelLoadFixture, AnimationFilesBecomeTheSkeletonsLineageAndAreHeldWhileItLives) {
    CreateDirectoryW((m_folder + L"\\anims").c_str(), nullptr);
    const std::wstring walk = Write(L"anims\\walk.mdl", AnimFile(7));
    Cw::Skeleton       own;
    own.sequences[0].id = 3;
    const std::wstring model =
        Write(L"Rider.mdl", Mw::File({ Cw::SkeletonChunk(own),
                                       Mw::NameList(4008, { u"anims\\walk.mdl", u"ANIMS/Walk.mdl", u"..\\x.mdl" }) }));
    LogReader    log;
    CModelSkel * skel = nullptr;
    ASSERT_TRUE(ModelFileLoad(model.c_str(), nullptr, &skel));
    const auto lines = log.Lines(LOG_ERROR);
    EXPECT_EQ(CountIn(lines, "skips an animation file (listed twice)"), 1u);
    EXPECT_EQ(CountIn(lines, "skips an animation file (its name is not relative to the model)"), 1u);
    ASSERT_EQ(skel->m_lineageCount, 3u);
    EXPECT_STREQ(skel->m_lineageNames[0], walk.c_str());
    EXPECT_STREQ(skel->m_lineageNames[1], model.c_str()) << "a skipped file's place";
    ASSERT_EQ(ModelSkelAnimFileCount(skel), 3u);
    const CModelSkel * anim = ModelSkelAnimFile(skel, 0);
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->m_seqs[0].id, 7u);
    EXPECT_EQ(anim->m_instanceCount, 1);
    EXPECT_EQ(ModelSkelAnimFile(skel, 1), nullptr);
    // A model of it plays a sequence of the file with the file's tracks, and
    // one of a skipped file with its own.
    HModel            m = Create(model.c_str());
    const ModelSeqRec first { 7, 1, 0, 100, 0, {} }, second { 9, 2, 0, 100, 0, {} };
    EXPECT_EQ(ModelPlaySkeleton(Obj(m), &first), anim);
    EXPECT_EQ(ModelPlaySkeleton(Obj(m), &second), skel);
}

TEST_F(ModelLoadFixture, TheNodeChunkGivesTheCamerasOrItsCode) {
    const Mw::CameraDesc camera { 0xCA, { 1, 2, 3, 0, 0, 0, 1, 0.5f }, {} };
    const struct {
        const char * what;
        std::string  bytes;
        u32          code;
        u32          cameras;
    } cases[] = {
        { "absent", Mw::File({}), 0, 0 },
        { "one camera", Mw::File({ Mw::CameraChunk({ camera }) }), 0, 1 },
        { "another version", Mw::File({ Mw::CameraChunk({ camera }, UINT32_MAX, 4009, 2) }), 6, 0 },
        { "too short", Mw::File({ Mw::Chunk { 4009, std::string("\x01\x00", 2) } }), 6, 0 },
        { "more records than bytes", Mw::File({ Mw::CameraChunk({ camera }, 3) }), 26, 0 },
    };
    for (const auto & c : cases) {
        CModelSkel skel(L"Nodes.mdl");
        HRiff      riff = RiffOpenData(RIFF_OPEN_IN_PLACE, (unsigned)c.bytes.size(), c.bytes.data());
        ASSERT_TRUE(riff) << c.what;
        EXPECT_EQ(ModelNodesLoad(&skel, riff), c.code) << c.what;
        EXPECT_EQ(skel.m_cameraCount, c.cameras) << c.what;
        HandleClose(riff);
    }
}

TEST_F(ModelLoadFixture, CamerasAreReadFromTheExpandedStream) {
    const Mw::CameraDesc camera { 0xCA, { 1, 2, 3, 0, 0, 0, 1, 0.5f }, {} };
    Put(0x550, 0, Mw::File({ Mw::CameraChunk({ camera }) }));
    Put(0x551, 0, Mw::File({ Mw::CameraChunk({ camera }) }));
    Put(0x551, 2, Mw::File({}));
    const FileId ids[]    = { 0x550, 0x551 };
    const u32    counts[] = { 1, 0 };
    for (int i = 0; i < 2; ++i) {
        CModelSkel * skel = nullptr;
        ModelFileLoad(Path(ids[i]).c_str(), nullptr, &skel);
        ModelSkelReadCameras(skel);
        EXPECT_EQ(skel->m_cameraCount, counts[i]) << i;
    }
    EXPECT_EQ(s_expansions, 1);
}

// The stored form as downloaded, through the product's own expander: the
// loader reads what it wrote.
TEST_F(ModelLoadFixture, AStoredModelIsExpandedByTheExpanderAndLoaded) {
    ModelSetExpanderForTest(nullptr);
    Pw::Skeleton s;
    s.cylinders = { { 0, 10, 20, 30 } };
    s.bones     = { Pw::Bone() };
    s.sequences = { Pw::Sequence { 4, 0, 50000 }, Pw::Sequence { 9, 50000, 70000 } };
    Put(0x560, 0, Mw::File({ Pw::SkeletonChunk(s), Mw::StoredNameList(3004, { u"\x100\x107" }) }));
    const Records r = Load(Path(0x560));
    EXPECT_TRUE(FileArchiveFileExists(nullptr, 0x560, 2));
    ASSERT_TRUE(r.skel->m_valid);
    ASSERT_EQ(r.skel->m_seqCount, 2u);
    EXPECT_EQ(r.skel->m_seqs[1].id, 9u);
    EXPECT_EQ(r.skel->m_seqs[1].endTime, 70000);
    EXPECT_EQ(r.skel->m_bounds[0].y, 20.0f);
    EXPECT_EQ(r.skel->m_soundPathCount, 1u);
    EXPECT_TRUE(r.geom->m_valid);
}

//============================================================================
// Interface pictures
//============================================================================
// An uncompressed 32-bit TGA of side x side pixels.
static std::string Tga (char side = 4) {
    std::string t(18, '\0');
    t[2]  = 2;
    t[12] = side;
    t[14] = side;
    t[16] = 32;
    t[17] = 8;
    t.append(4 * side * side, '\x7f');
    return t;
}

static u32 TextureFormat (HGrTexture texture) {
    CIGrTexture * ref = IGrTextureFromHandle(texture);
    return ref && ref->m_data ? ref->m_data->GetFormat() : 0;
}

static std::string ReadStream (FileId id, unsigned stream) {
    HFile file = FileOpenArchive(nullptr, id, stream, FILE_OPEN_READ, nullptr);
    if (!file)
        return "(none)";
    unsigned     bytes = 0;
    const void * data  = FileRead(file, &bytes);
    std::string  out((const char *)data, bytes);
    FileReadRelease(file, data);
    HandleClose(file);
    return out;
}

TEST_F(ModelLoadFixture, APictureWhoseStreamExistsLeavesTheStoredFileAlone) {
    const std::string picture = Tga();
    Put(0x570, 1, picture);
    Put(0x570, 0, Mw::File({ Mw::UiImageChunk({ "other bytes" }) }, 5));
    HGrTexture first = (HGrTexture)1, second = (HGrTexture)1;
    LoadUiTextureWorker(Path(0x570).c_str(), 0, 0, &first, &second);
    EXPECT_TRUE(first);
    EXPECT_EQ(second, nullptr) << "no second picture stream";
    EXPECT_EQ(ReadStream(0x570, 1), picture);
    EXPECT_EQ(ReadStream(0x570, 12), "(none)");
    if (first)
        HandleClose(first);
}

TEST_F(ModelLoadFixture, PictureStreamsAreUnpackedFromTheStoredFileOnce) {
    Put(0x571, 0, Mw::File({ Mw::UiImageChunk({ Tga() }), Mw::UiImageChunk({ Tga() }, 4010) }, 5));
    HGrTexture first = nullptr, second = nullptr;
    LoadUiTextureWorker(Path(0x571).c_str(), 0, 0, &first, &second);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_NE(ReadStream(0x571, 1), "(none)");
    for (HGrTexture t : { first, second })
        if (t)
            HandleClose(t);
    // Nothing stored: no textures.
    first = second = (HGrTexture)1;
    LoadUiTextureWorker(Path(0x572).c_str(), 0, 0, &first, &second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
}

TEST_F(ModelLoadFixture, ADiskModelGivesItsPictureOrThePlaceholder) {
    const struct {
        const wchar_t * name;
        std::string     bytes;
        bool            texture;
        bool            placeholder;
    } cases[] = {
        { L"Pictured.mdl", Mw::File({ Mw::UiImageChunk({ Tga() }) }, 5), true, false },
        { L"Garbled.mdl", Mw::File({ Mw::UiImageChunk({ "no image at all" }) }, 5), true, true },
        { L"Tiny.mdl", Mw::File({ Mw::UiImageChunk({ Tga(2) }) }, 5), true, true },
        { L"Odd.mdl", Mw::File({ Mw::UiImageChunk({ Tga(6) }) }, 5), true, true },
        { L"Bare.mdl", Mw::File({}, 5), false, false },
        { L"WrongWord.mdl", Mw::File({ Mw::UiImageChunk({ Tga(), 0, UINT32_MAX, 1, 2 }) }, 5), false, false },
        { L"Other.bin", Mw::File({ Mw::UiImageChunk({ Tga() }) }, 3), false, false },
    };
    for (const auto & c : cases) {
        const std::wstring path  = Write(c.name, c.bytes);
        HGrTexture         first = (HGrTexture)1, second = (HGrTexture)1;
        LoadUiTextureWorker(path.c_str(), 0, 0, &first, &second);
        EXPECT_EQ(second, nullptr) << Narrow(path);
        EXPECT_EQ(first != nullptr, c.texture) << Narrow(path);
        if (first) {
            EXPECT_EQ(TextureFormat(first) == GR_FORMAT_DXT1, c.placeholder) << Narrow(path);
            HandleClose(first);
        }
    }
}

} // namespace ModelLoadTest
