// MdlCombineTest: characters built from part files: they draw and animate, a broken or foreign part file is left out, and materials, tracks and texture paths merge as the combiner groups them.
#include "MdlCombineFixture.h"

#include "Engine/Gr/GrGeo.h"

#include <algorithm>

namespace MdlCombineTest {

using namespace MdlCombineFixture;
using ModelTestFile::File;
using ModelTestFile::LogReader;

class MdlCombine : public Fixture {};

static std::wstring Tail (const wchar_t * path) {
    std::wstring p(path);
    const size_t at = p.find_last_of(L"\\/");
    return at == std::wstring::npos ? p : p.substr(at + 1);
}

TEST_F(MdlCombine, ACharacterOfEightPartFilesBuildsDrawsAndAnimates) {
    // A root and eight limbs; limb 3 moves 5 along x over the sequence.
    Cw::Skeleton s = Composited({ 0, 1, 1, 1, 1, 1, 1, 1, 1 });
    s.bones[3].position = Cw::KeyTrack { { 0, 100000 }, { 5, 0, 0, 5, 0, 0 } };
    const std::wstring skel = WriteSkeleton(L"Hero.skl", s);
    std::vector<std::wstring> parts;
    for (uint32_t i = 0; i < 8; ++i) {
        Part p = OneTriangle(i + 1, Layered(), (float)i);
        // Skin on even limbs, cloth on odd ones: two materials in all.
        p.textures = { i % 2 ? u"cloth.tex" : u"skin.tex" };
        parts.push_back(WritePart(L"Part" + std::to_wstring(i) + L".mdl", p));
    }
    std::vector<u32> results;
    HModel           model = Build(skel, parts, &results);
    EXPECT_EQ(results, std::vector<u32>(8, 1u));
    ASSERT_TRUE(ModelIsReady(model));

    const CModelGeom * geom = Geom(model);
    ASSERT_EQ(geom->m_meshPartCount, 2u);
    ASSERT_EQ(geom->m_texCount, 2u);
    EXPECT_EQ(Tail(geom->m_texPaths[0]), L"skin.tex");
    EXPECT_EQ(Tail(geom->m_texPaths[1]), L"cloth.tex");
    for (u32 k = 0; k < 2; ++k) {
        EXPECT_EQ(geom->m_meshParts[k].geoset->vertexCount, 12u);
        EXPECT_EQ(geom->m_meshParts[k].indexCounts[0], 12u);
    }
    // Drawn as two submodels, each one geoset of four triangles.
    CGrModel * gr = Gr(Obj(model));
    ASSERT_EQ(gr->m_submodel.Count(), 2u);
    for (u32 k = 0; k < 2; ++k)
        EXPECT_EQ(IGrGeosetGetIndexCount(gr->m_submodel[k].geoset), 12u);

    // The root holds the limbs but needs no transform: limb 3 is transform 2.
    const CModelSkel * skeleton = Skel(model);
    ASSERT_EQ(skeleton->m_boneCount, 9u);
    EXPECT_TRUE(skeleton->m_bones[0].flags & MDL_COMBINE_NO_TRANSFORM);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    ModelPose(Obj(model), 0);
    EXPECT_FLOAT_EQ(IGrModelGetWorldMatrix(gr, 2)->m[0][3], 5.0f);
    EXPECT_FLOAT_EQ(IGrModelGetWorldMatrix(gr, 1)->m[0][3], 0.0f);
}

// Each broken file is the middle one of three; the others are combined.
TEST_F(MdlCombine, ABrokenPartFileIsLeftOutWithOneErrorAndTheOthersCombine) {
    const struct {
        const char *              what;
        std::function<void(Part &)> spoil;
        size_t                    errors;
    } cases[] = {
        { "a foreign skeleton signature", [](Part & p) { p.header.signature = 0xbad; }, 0 },
        { "a foreign visibility signature", [](Part & p) { p.header.visSignature = 0xbad; }, 0 },
        { "a geoset without normals", [](Part & p) {
              p.header.geosets[0].modelFvf = 0x13;
              p.header.geosets[0].vertices.clear();
          }, 1 },
        { "a geoset with colours", [](Part & p) {
              p.header.geosets[0].modelFvf = 0x1f;
              p.header.geosets[0].vertices.clear();
          }, 1 },
        { "a light", [](Part & p) { p.header.lights.push_back(std::string(28, '\0')); }, 1 },
        { "a transform on a bone the skeleton lacks", [](Part & p) { p.header.geosets[0].transforms = { 40 }; }, 1 },
        { "a texture transform without its flag", [](Part & p) { p.header.layered[0].shaders[0].transform = 7; }, 1 },
        { "a visibility object of an unknown type", [](Part & p) { p.header.visLists = { { { 9, 0 } } }; }, 1 },
    };
    Cw::Skeleton s = Composited({ 0, 1, 1, 1 });
    s.visTracks.push_back(Cw::VisTrack());
    const std::wstring skel = WriteSkeleton(L"Body.skl", s);
    int n = 0;
    for (const auto & c : cases) {
        Part broken = OneTriangle(2, Layered(), 5);
        c.spoil(broken);
        const std::wstring a = WritePart(L"A" + std::to_wstring(n) + L".mdl", OneTriangle(1));
        const std::wstring b = WritePart(L"B" + std::to_wstring(n) + L".mdl", broken);
        const std::wstring d = WritePart(L"C" + std::to_wstring(n) + L".mdl", OneTriangle(3, Layered(), 9));
        ++n;
        LogReader        log;
        std::vector<u32> results;
        HModel           model = Build(skel, { a, b, d }, &results);
        EXPECT_EQ(results, (std::vector<u32> { 1, 0, 1 })) << c.what;
        EXPECT_EQ(log.Count(LOG_ERROR, "left out"), c.errors) << c.what;
        ASSERT_TRUE(ModelIsReady(model)) << c.what;
        ASSERT_EQ(Geom(model)->m_meshPartCount, 1u) << c.what;
        EXPECT_EQ(Geom(model)->m_meshParts[0].geoset->vertexCount, 6u) << c.what;
        // The broken file's bone is not kept for it.
        EXPECT_EQ(Skel(model)->m_boneCount, 3u) << c.what;
    }
}

// Eight part files of a character, one of them broken: the other seven
// combine, and only the broken one's bone is dropped.
TEST_F(MdlCombine, OneBrokenFileOfEightIsLeftOutAndTheSevenCombine) {
    const struct {
        uint32_t                    broken;
        const char *                what;
        std::function<void(Part &)> spoil;
        size_t                      errors;
    } cases[] = {
        { 0, "a geoset without normals", [](Part & p) {
              p.header.geosets[0].modelFvf = 0x13;
              p.header.geosets[0].vertices.clear();
          }, 1 },
        { 3, "a transform on a bone the skeleton lacks", [](Part & p) { p.header.geosets[0].transforms = { 40 }; }, 1 },
        { 7, "a foreign skeleton signature", [](Part & p) { p.header.signature = 0xbad; }, 0 },
    };
    const std::wstring skel = WriteSkeleton(L"Eight.skl", Composited({ 0, 1, 1, 1, 1, 1, 1, 1, 1 }));
    for (const auto & c : cases) {
        std::vector<std::wstring> parts;
        for (uint32_t i = 0; i < 8; ++i) {
            // Skin on even limbs, cloth on odd ones.
            Part p     = OneTriangle(i + 1, Layered(), (float)i);
            p.textures = { i % 2 ? u"cloth.tex" : u"skin.tex" };
            if (i == c.broken)
                c.spoil(p);
            parts.push_back(WritePart(L"Eight" + std::to_wstring(c.broken) + L"_" + std::to_wstring(i) + L".mdl", p));
        }
        LogReader        log;
        std::vector<u32> results;
        HModel           model = Build(skel, parts, &results);
        std::vector<u32> want(8, 1u);
        want[c.broken] = 0;
        EXPECT_EQ(results, want) << c.what;
        EXPECT_EQ(log.Count(LOG_ERROR, "left out"), c.errors) << c.what;
        ASSERT_TRUE(ModelIsReady(model)) << c.what;
        const CModelGeom * geom = Geom(model);
        ASSERT_EQ(geom->m_meshPartCount, 2u) << c.what;
        // Four triangles of one material, three of the broken file's.
        std::vector<u32> counts;
        for (u32 k = 0; k < 2; ++k)
            counts.push_back(geom->m_meshParts[k].geoset->vertexCount);
        std::sort(counts.begin(), counts.end());
        EXPECT_EQ(counts, (std::vector<u32> { 9, 12 })) << c.what;
        EXPECT_EQ(Skel(model)->m_boneCount, 8u) << c.what;
    }
}

// A vertex names its bone group by one byte: a combination needing more
// groups than that in one geoset is refused and the model is not drawn.
TEST_F(MdlCombine, MoreThan256BoneGroupsInOneGeosetRefuseTheCombination) {
    const struct {
        uint32_t groups;
        bool     combined;
    } cases[] = { { 256, true }, { 257, false } };
    for (const auto & c : cases) {
        // A root and a bone per group; vertex v alone in group v, on bone v + 1.
        std::vector<uint32_t> parents(c.groups + 1, 1u);
        parents[0]              = 0;
        const std::wstring skel = WriteSkeleton(L"Many" + std::to_wstring(c.groups) + L".skl", Composited(parents));
        Part        p = OneTriangle(1);
        Cw::Geoset & g = p.header.geosets[0];
        std::vector<Vertex> vertices;
        std::vector<uint16_t> fan;
        g.groupTransforms.clear();
        g.transforms.clear();
        for (uint32_t v = 0; v < c.groups; ++v) {
            vertices.push_back({ { (float)v, (float)(v % 2), 0 }, v, { 0, 0, 1 }, { 0, 0 } });
            g.groupTransforms.push_back(1);
            g.transforms.push_back(v + 1);
            if (v >= 2)
                fan.insert(fan.end(), { 0, (uint16_t)(v - 1), (uint16_t)v });
        }
        g.vertexCount = c.groups;
        g.vertices    = VertexBytes(vertices);
        g.lists[0]    = fan;
        for (uint32_t & count : g.counts)
            count = (uint32_t)fan.size();
        const std::wstring part = WritePart(L"Many" + std::to_wstring(c.groups) + L".mdl", p);
        LogReader          log;
        std::vector<u32>   results;
        HModel             model = Build(skel, { part }, &results);
        EXPECT_EQ(results, std::vector<u32>({ c.combined ? 1u : 0u })) << c.groups;
        EXPECT_EQ(log.Count(LOG_ERROR, "Too many groups"), c.combined ? 0u : 1u) << c.groups;
        EXPECT_EQ(ModelIsReady(model), c.combined) << c.groups;
        if (c.combined) {
            EXPECT_EQ(Geom(model)->m_meshParts[0].geoset->groupCount, c.groups);
        }
    }
}

TEST_F(MdlCombine, AVertexFormatOtherThanTheFilesBeforeLeavesTheLaterFileOut) {
    Cw::Skeleton       s    = Composited({ 0, 1, 1 });
    const std::wstring skel = WriteSkeleton(L"Two.skl", s);
    Part               wide = OneTriangle(2);
    // Two texture sets: the same material, another vertex layout.
    wide.header.geosets[0].modelFvf = 0x37;
    wide.header.geosets[0].vertices.clear();
    const std::wstring a = WritePart(L"First.mdl", OneTriangle(1));
    const std::wstring b = WritePart(L"Wide.mdl", wide);
    LogReader          log;
    std::vector<u32>   results;
    HModel             model = Build(skel, { a, b }, &results);
    EXPECT_EQ(results, (std::vector<u32> { 1, 0 }));
    EXPECT_EQ(log.Count(LOG_ERROR, "left out"), 1u);
    ASSERT_TRUE(ModelIsReady(model));
    EXPECT_EQ(Geom(model)->m_meshParts[0].geoset->vertexCount, 3u);
}

TEST_F(MdlCombine, MaterialsTracksAndPathsMergeAsTheCombinerGroupsThem) {
    Cw::Skeleton s = Composited({ 0, 1, 1 });
    s.visTracks.push_back(Cw::VisTrack());
    const std::wstring skel = WriteSkeleton(L"Mix.skl", s);
    struct Case {
        const char *                what;
        std::function<void(Part &)> first, second;
        const wchar_t *             secondFolder;
        u32                         meshParts;
        u32                         texPaths;
        const wchar_t *             firstPath = L"skin.tex";
    };
    auto none = [](Part &) {};
    const Case cases[] = {
        { "equal materials on one track", none, none, L"", 1, 1 },
        { "the same material on two tracks", [](Part & p) { p.header.visLists = { { { 0, 0 } } }; }, none, L"", 2, 1 },
        { "another texture operation", none, [](Part & p) { p.header.layered[0].shaders[0].op = 2; }, L"", 2, 1 },
        { "blit slot 3 keeps its first path",
          [](Part & p) { p.header.layered[0] = Layered(0, 3); p.textures = { u"first.tex" }; },
          [](Part & p) { p.header.layered[0] = Layered(0, 3); p.textures = { u"second.tex" }; }, L"", 1, 1, L"first.tex" },
        { "a relative path in another folder", none, none, L"other\\", 2, 2 },
    };
    int n = 0;
    for (const Case & c : cases) {
        Part first = OneTriangle(1), second = OneTriangle(2, Layered(), 3);
        c.first(first);
        c.second(second);
        const std::wstring tag = std::to_wstring(n++);
        const std::wstring a   = WritePart(L"M" + tag + L"a.mdl", first);
        const std::wstring b   = WritePart(std::wstring(c.secondFolder) + L"M" + tag + L"b.mdl", second);
        std::vector<u32>   results;
        HModel             model = Build(skel, { a, b }, &results);
        EXPECT_EQ(results, (std::vector<u32> { 1, 1 })) << c.what;
        ASSERT_TRUE(ModelIsReady(model)) << c.what;
        const CModelGeom * geom = Geom(model);
        EXPECT_EQ(geom->m_meshPartCount, c.meshParts) << c.what;
        EXPECT_EQ(geom->m_texCount, c.texPaths) << c.what;
        // Told apart by folder, each named as its part file names it; a blit
        // slot's textures all take the first path met.
        for (u32 k = 0; k < geom->m_texCount && k < c.texPaths; ++k)
            EXPECT_EQ(Tail(geom->m_texPaths[k]), c.firstPath) << c.what;
    }
}

TEST_F(MdlCombine, TheTrackOfAPartsGeosetBecomesTheCombinedGeosetsTrack) {
    Cw::Skeleton s = Composited({ 0, 1, 1 });
    s.visTracks.push_back(Cw::VisTrack());
    s.visTracks.push_back(Cw::VisTrack());
    const std::wstring skel   = WriteSkeleton(L"Vis.skl", s);
    Part               shown  = OneTriangle(1, Layered(0, 6, 1));
    shown.header.visLists     = { {}, { { 0, 0 } } };
    const std::wstring a      = WritePart(L"Plain.mdl", OneTriangle(2));
    const std::wstring b      = WritePart(L"Shown.mdl", shown);
    HModel             model  = Build(skel, { a, b });
    ASSERT_TRUE(ModelIsReady(model));
    const CModelGeom * geom = Geom(model);
    ASSERT_EQ(geom->m_visListCount, 2u);
    EXPECT_EQ(geom->m_visLists[0].count, 0u);
    ASSERT_EQ(geom->m_visLists[1].count, 1u);
    EXPECT_EQ(geom->m_visLists[1].objects[0].type, (u32)MODEL_VIS_MESH);
    EXPECT_EQ(geom->m_visLists[1].objects[0].index, 1u);
}

// Bit 0 of the creation flags: a material that reads an empty blit slot leaves its geometry out.
TEST_F(MdlCombine, AnEmptyBlitSlotUnderTheBlitRuleLeavesItsGeosetsOut) {
    const std::wstring skel   = WriteSkeleton(L"Blit.skl", Composited({ 0, 1, 1 }));
    const std::wstring plain  = WritePart(L"Own.mdl", OneTriangle(1));
    const std::wstring slot2  = WritePart(L"Slot2.mdl", OneTriangle(2, Layered(0, 2), 4));
    for (u32 flags : { 0u, 1u }) {
        HModel model = Build(skel, { plain, slot2 }, nullptr, flags);
        ASSERT_TRUE(ModelIsReady(model)) << flags;
        const CModelGeom * geom = Geom(model);
        u32 vertices = 0;
        for (u32 k = 0; k < geom->m_meshPartCount; ++k)
            vertices += geom->m_meshParts[k].geoset->vertexCount;
        EXPECT_EQ(vertices, flags ? 3u : 6u) << flags;
    }
}

TEST_F(MdlCombine, BinaryMaterialsOfOneMaterialFileMergeWhateverTheirFilesNumberIt) {
    const std::wstring skel = WriteSkeleton(L"Bin.skl", Composited({ 0, 1, 1 }));
    auto binaryPart = [](uint32_t bone, uint8_t qmat, std::vector<std::u16string> files) {
        Part p;
        p.header.option = 1;
        Cw::BinaryMtl m;
        m.qmat = qmat;
        m.textures.push_back(Cw::BinaryTexture { 0, 0, 0 });
        p.header.binary.push_back(m);
        p.header.geosets.push_back(Triangle(0, bone, (float)bone));
        p.mtlFiles = files;
        return p;
    };
    const std::wstring a = WritePart(L"BinA.mdl", binaryPart(1, 0, { u"mat.qmat" }));
    const std::wstring b = WritePart(L"BinB.mdl", binaryPart(2, 1, { u"other.qmat", u"mat.qmat" }));
    const std::wstring c = WritePart(L"BinC.mdl", binaryPart(2, 0, { u"other.qmat" }));
    std::vector<u32> results;
    HModel           model = Build(skel, { a, b, c }, &results);
    EXPECT_EQ(results, (std::vector<u32> { 1, 1, 1 }));
    ASSERT_TRUE(ModelIsReady(model));
    const CModelGeom * geom = Geom(model);
    ASSERT_EQ(geom->m_binaryMtlCount, 2u);
    ASSERT_EQ(geom->m_mtlFileCount, 2u);
    EXPECT_EQ(std::wstring(geom->m_mtlFileNames[geom->m_binaryMtls[0].nameIndex]), L"mat.qmat");
    EXPECT_EQ(std::wstring(geom->m_mtlFileNames[geom->m_binaryMtls[1].nameIndex]), L"other.qmat");
    ASSERT_EQ(geom->m_meshPartCount, 2u);
    EXPECT_EQ(geom->m_meshParts[0].geoset->vertexCount, 6u);
}

// Parents that leave a bone's parent off the stack make no encoding: the
// character is refused whole, with its own skeleton back, and nothing asserts.
TEST_F(MdlCombine, ParentsThatMakeNoStackRefuseTheCombinationInOrder) {
    // Bone 3's parent, bone 1, was left when bone 2 (a child of the root) came.
    const std::wstring skel = WriteSkeleton(L"Tangle.skl", Composited({ 0, 1, 1, 2 }));
    const std::wstring a    = WritePart(L"TangleA.mdl", OneTriangle(2));
    const std::wstring b    = WritePart(L"TangleB.mdl", OneTriangle(3, Layered(), 2));
    LogReader          log;
    std::vector<u32>   results;
    HModel             model = Build(skel, { a, b }, &results);
    EXPECT_EQ(results, (std::vector<u32> { 0, 0 }));
    EXPECT_EQ(log.Count(LOG_ERROR, "make no stack"), 1u);
    EXPECT_FALSE(ModelIsReady(model));
    EXPECT_EQ(Skel(model)->m_boneCount, 4u);
    EXPECT_EQ(Skel(model)->m_bones[3].flags, 2u);
}

// A type 1 object (a light) cannot come through the loader with a part the
// combiner takes: the combiner is called here directly.
TEST_F(MdlCombine, AnUnsupportedVisibilityObjectIsLoggedAndThePartCombined) {
    File body(L"Direct.skl", 2, 0);
    body.skel.m_skeletonFlags = MODEL_SKELETON_FLAG_COMPOSITED;
    body.visTracks.push_back(ModelVisTrack {});
    body.Finish();
    File arm(L"DirectArm.mdl", 2, 1);
    arm.meshParts[0].geoset = CombinableTriangle();
    static const ModelVisObject kObjects[2] = { { MODEL_VIS_LIGHT, 0 }, { MODEL_VIS_MESH, 0 } };
    arm.visLists.push_back(ModelVisList { 2, kObjects });
    arm.Finish();
    arm.geom.m_fileFlags = 0x30;

    CModelSkel * skel = new CModelSkel(L"Direct.skl");
    *static_cast<ModelSkeletonData *>(skel) = body.skel;
    CModelGeom * part = new CModelGeom(L"DirectArm.mdl");
    *static_cast<ModelFileData *>(part) = arm.geom;
    part->m_valid = true;
    CModelGeom * dest = new CModelGeom(L"");
    LogReader    log;
    u32          flags[1]    = { 7 };
    u8           combined[1] = { 7 };
    EXPECT_TRUE(MdlCombineFiles(dest, 1, &part, skel, nullptr, flags, combined));
    EXPECT_EQ(combined[0], 1u);
    EXPECT_EQ(flags[0], 0x30u);
    EXPECT_EQ(dest->m_fileFlags, 0x30u);
    EXPECT_EQ(log.Count(LOG_ERROR, "unsupported visobject"), 1u);
    EXPECT_EQ(dest->m_meshPartCount, 1u);
    ASSERT_EQ(dest->m_visListCount, 1u);
    ASSERT_EQ(dest->m_visLists[0].count, 1u);
    EXPECT_EQ(dest->m_visLists[0].objects[0].type, (u32)MODEL_VIS_MESH);
    // The skeleton's new arrays live in the destination: it goes last.
    *static_cast<ModelFileData *>(part) = ModelFileData();
    delete part;
    delete skel;
    delete dest;
}

// A character's vertex and index blocks outlive its geometry for the next
// one of their sizes, which must write every vertex and index as into new
// blocks: the character combined between leaves other bytes in them.
TEST_F(MdlCombine, ACombinationIntoKeptBlocksWritesWhatFreshBlocksHold) {
    const std::wstring body = WriteSkeleton(L"Body.skl", Composited({ 0, 1, 1, 1 }));
    CModelSkel *       skel = nullptr;
    ASSERT_TRUE(ModelFileLoad(body.c_str(), nullptr, &skel) && skel);
    ModelFileTakeInstance(skel);
    // Two characters of the same size, apart in x and wound the other way
    // round; one geoset of three triangles each, every level its own list.
    CModelGeom * files[2][3] = {};
    for (u32 c = 0; c < 2; ++c)
        for (u32 k = 0; k < 3; ++k) {
            Part       p = OneTriangle(k + 1, Layered(), (float)(10 * c + 3 * k));
            Cw::Geoset & g = p.header.geosets[0];
            g.counts[1]    = 2;
            g.counts[2]    = 1;
            g.lists[0]     = c ? std::vector<uint16_t> { 2, 1, 0 } : std::vector<uint16_t> { 0, 1, 2 };
            g.lists[1]     = { (uint16_t)c, 2 };
            g.lists[2]     = { (uint16_t)(1 - c) };
            const std::wstring name = L"Char" + std::to_wstring(c) + L"Part" + std::to_wstring(k) + L".mdl";
            const std::wstring path = WritePart(name, p);
            ASSERT_TRUE(ModelFileLoad(path.c_str(), &files[c][k], nullptr) && files[c][k]);
            ModelFileTakeInstance(files[c][k]);
        }
    struct Combined {
        CModelSkel * skel;
        CModelGeom * geom;
    };
    auto combine = [&](u32 c) {
        Combined out { ModelSkelMakePrivate(skel), new CModelGeom(L"combined") };
        EXPECT_TRUE(MdlCombineFiles(out.geom, 3, files[c], out.skel, nullptr, nullptr, nullptr));
        return out;
    };
    auto release = [](const Combined & c) {
        ModelSkelReleaseContents(c.skel);
        delete c.skel;
        delete c.geom;
    };
    // The vertices' bytes, then each level's indices.
    auto written = [](const Combined & c) {
        EXPECT_EQ(c.geom->m_meshPartCount, 1u);
        if (c.geom->m_meshPartCount != 1)
            return std::vector<std::string>();
        const ModelMeshPart &     part = c.geom->m_meshParts[0];
        const ModelMeshGeometry * g    = part.geoset;
        std::vector<std::string>  out { std::string((const char *)g->vertices, (size_t)g->vertexCount * kVertexBytes) };
        for (u32 level = 0; level < 3; ++level)
            out.push_back(std::string((const char *)g->indices[level], 2 * (size_t)part.indexCounts[level]));
        return out;
    };
    auto blocks = [](const Combined & c) {
        const ModelMeshGeometry * g = c.geom->m_meshParts[0].geoset;
        return std::vector<const void *> { g->vertices, g->indices[0], g->indices[1], g->indices[2] };
    };

    ModelChunkStoreFreeKept();
    const Combined                 fresh    = combine(1);
    const std::vector<std::string> expected = written(fresh);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(expected[0].size(), 9 * kVertexBytes);
    EXPECT_EQ(expected[1].size(), 18u);
    EXPECT_EQ(expected[2].size(), 12u);
    EXPECT_EQ(expected[3].size(), 6u);
    release(fresh);
    EXPECT_EQ(ModelChunkStoreKeptCountForTest(), 4u);

    const Combined other = combine(0);
    EXPECT_EQ(ModelChunkStoreKeptCountForTest(), 0u);
    const std::vector<const void *> kept = blocks(other);
    const std::vector<std::string>  was  = written(other);
    ASSERT_EQ(was.size(), 4u);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_NE(was[i], expected[i]) << i;
    release(other);

    const Combined again = combine(1);
    EXPECT_EQ(blocks(again), kept);
    EXPECT_EQ(written(again), expected);
    release(again);

    ModelChunkStoreFreeKept();
    EXPECT_EQ(ModelChunkStoreKeptCountForTest(), 0u);
    for (auto & character : files)
        for (CModelGeom * file : character)
            ModelFileReleaseInstance(file);
    ModelFileReleaseInstance(skel);
}
} // namespace MdlCombineTest
