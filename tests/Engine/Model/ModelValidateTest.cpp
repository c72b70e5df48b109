// ModelValidateTest: the one validation pass: each index, count and track a model reads, refused when bad.
#include "ModelTestFile.h"
#include "TestUtil.h"

#include "Base/Rtl/File.h"

#include <functional>

namespace ModelValidateTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

class ModelValidate : public ModelTestFile::Fixture {
protected:
    // Archived files' expanded streams live in a scratch archive, the
    // default outside any property context.
    void SetUp () override {
        m_folder       = TestScratchFolder(L"ModelValidate");
        unsigned error = 0;
        m_archive      = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_TRUE(m_archive);
        FileArchiveSetDefault(m_archive);
        ModelTestFile::Fixture::SetUp();
    }
    void TearDown () override {
        ModelTestFile::Fixture::TearDown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        TestRemoveTree(m_folder);
    }
    std::wstring m_folder;
    HArchive     m_archive = nullptr;
};

using ModelTestFile::Refusal;

// Times of tracks the cases point at; they outlive the file objects.
const i32   kOneKey[1]       = { 0 };
const i32   kUnordered[3]    = { 0, 50, 50 };
const i32   kOrdered[3]      = { 0, 50, 60 };
const float kValues[12]      = {};
const u32   kBoneZero[1]     = { 0 };
const u32   kBoneThree[1]    = { 3 };
const ModelVisObject kVisBadType[1]  = { { 6, 0 } };
const ModelVisObject kVisMesh[1]     = { { MODEL_VIS_MESH, 2 } };
const ModelVisObject kVisCloud[1]    = { { MODEL_VIS_CLOUD, 0 } };
const ModelVisObject kVisPoint[1]    = { { MODEL_VIS_ATTACHMENT, 1 } };
// A binary material naming material file 0.
const ModelBinaryMtl  kBinary[1]     = { { 0, 0, 0, 0, {}, 0, 0, 0 } };
const wchar_t * const kBadMtlName[1] = { L"..\\Shared.mtl" };
// Collision layers and markers.
const Vec3 kLayerVertices[3]    = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
const Vec3 kLayerNan[3]         = { { 0, 0, 0 }, { NAN, 0, 0 }, { 0, 1, 0 } };
const Vec3 kLayerFar[3]         = { { 0, 0, 0 }, { 0, 2e7f, 0 }, { 0, 1, 0 } };
const u16  kLayerIndices[3]     = { 0, 1, 2 };
const u16  kLayerBadIndex[3]    = { 0, 1, 3 };
const ModelCollisionLayer kLayerShort[1]  = { { 3, kLayerVertices, 2, kLayerIndices } };
const ModelCollisionLayer kLayerOut[1]    = { { 3, kLayerVertices, 3, kLayerBadIndex } };
const ModelCollisionLayer kLayerNoVerts[1] = { { 3, nullptr, 3, kLayerIndices } };
const ModelCollisionLayer kLayerHuge[1]   = { { 0x10000, kLayerVertices, 3, kLayerIndices } };
const ModelCollisionLayer kLayerNaN[1]    = { { 3, kLayerNan, 3, kLayerIndices } };
const ModelCollisionLayer kLayerFarOut[1] = { { 3, kLayerFar, 3, kLayerIndices } };
const ModelMarkerRec kMarkerNan[1]        = { { 0, 0, 0, 0, NAN } };
const ModelMarkerRec kMarkerNegative[1]   = { { 0, 0, 0, 0, -1 } };

void SpoilLayer (File & f, const ModelCollisionLayer * layer) {
    f.geom.m_collisionCount  = 1;
    f.geom.m_collisionLayers = layer;
}
void SpoilMarkers (File & f, const ModelMarkerRec * markers) {
    f.skel.m_markerCount = 1;
    f.skel.m_markers     = markers;
}

void SpoilBinary (File & f, u32 nameCount) {
    f.geom.m_binaryMtlCount = 1;
    f.geom.m_binaryMtls     = kBinary;
    f.geom.m_mtlFileCount   = nameCount;
    f.geom.m_mtlFileNames   = nameCount ? kBadMtlName : nullptr;
}

TEST_F(ModelValidate, EachBadValueRefusesTheFile) {
    const Refusal cases[] = {
        { "material index", [](File & f) { f.meshParts[0].material = 2; } },
        { "material index", [](File & f) { f.AddCloud(5); } },
        { "material index", [](File & f) { f.AddCloth(9); } },
        { "visibility type",
          [](File & f) {
              f.visTracks.push_back(ModelVisTrack {});
              f.visLists.push_back(ModelVisList { 1, kVisBadType });
          } },
        { "visibility index",
          [](File & f) {
              f.visTracks.push_back(ModelVisTrack {});
              f.visLists.push_back(ModelVisList { 1, kVisMesh });
          } },
        { "visibility index",
          [](File & f) {
              f.visTracks.push_back(ModelVisTrack {});
              f.visLists.push_back(ModelVisList { 1, kVisCloud });
          } },
        { "visibility index",
          [](File & f) {
              f.AddPoint(1, Vec3 {});
              f.visTracks.push_back(ModelVisTrack {});
              f.visLists.push_back(ModelVisList { 1, kVisPoint });
          } },
        { "visibility lists without tracks", [](File & f) { f.visLists.push_back(ModelVisList { 0, nullptr }); } },
        { "more than 32 visibility tracks", [](File & f) { f.visTracks.resize(33); } },
        { "visibility track",
          [](File & f) {
              f.visTracks.push_back(ModelVisTrack { 0, 0, { 1, kOneKey, nullptr } });
          } },
        { "visibility track", [](File & f) { f.visTracks.push_back(ModelVisTrack { 0, 2, {} }); } },
        { "track", [](File & f) { f.colourTracks.push_back(ModelNamedTrack { 1, { 1, kOneKey, kValues } }); } },
        { "track", [](File & f) { f.colourTracks.push_back(ModelNamedTrack { 1, { 3, kUnordered, kValues } }); } },
        { "track", [](File & f) { f.colourTracks.push_back(ModelNamedTrack { 1, { 3, kOrdered, nullptr } }); } },
        { "bone track", [](File & f) { f.bones[1].rotation = ModelKeyTrack { 3, kUnordered, kValues }; } },
        { "bone track", [](File & f) { f.bones[0].position = ModelKeyTrack { 1, kOneKey, kValues }; } },
        { "pop count", [](File & f) { f.bones[0].flags |= 1; } },
        { "pop count", [](File & f) { f.bones[1].flags |= 2; } },
        { "pop count", [](File & f) { f.skel.m_finalPop = 3; } },
        { "attachment count", [](File & f) { f.bones[1].flags |= 1u << MODEL_BONE_ATTACH_SHIFT; } },
        { "attachment count",
          [](File & f) {
              f.AddPoint(4, Vec3 {});
              f.bones[0].flags &= ~MODEL_BONE_ATTACH_MASK;
          } },
        { "sequence owner", [](File & f) { f.seqs[0].owner = 1; } },
        { "lineage",
          [](File & f) {
              f.lineageNames.push_back(nullptr);
              f.lineageDeformers.push_back(ModelDeformerTable {});
          } },
        { "lineage", [](File & f) { f.lineageNames.push_back(L"Other.mdl"); } },
        { "sequence order",
          [](File & f) {
              f.seqs.push_back(ModelSeqRec { 4, 0, 0, 10, 0, {} });
          } },
        { "sequence times", [](File & f) { f.seqs[0].endTime = -1; } },
        { "deformers", [](File & f) { f.SetDeformers({ { { 10, 0 }, { 0 } } }); } },
        { "deformers", [](File & f) { f.SetDeformers({ { { 10, 0 }, { 3 } } }); } },
        { "deformers", [](File & f) { f.SetDeformers({ { { 10, 1 }, { 1 } }, { { 10, 0 }, { 1 } } }); } },
        { "emitter cloud",
          [](File & f) {
              f.AddPoint(1, Vec3 {});
              f.AddEmitter(0, 0);
          } },
        { "emitter attachment point",
          [](File & f) {
              f.AddCloud(0);
              f.AddEmitter(0, 0);
          } },
        { "texture name", [](File & f) { f.texPaths.push_back(L"..\\Secret.tex"); } },
        { "texture name", [](File & f) { f.texPaths.push_back(L"C:\\Windows\\a.tex"); } },
        { "texture name", [](File & f) { f.texPaths.push_back(nullptr); } },
        { "scale", [](File & f) { f.skel.m_scale = NAN; } },
        { "layer count", [](File & f) { f.AddLayered(0, std::vector<i32>(16, 0)); } },
        { "layer count", [](File & f) { f.layered[0].shaderCount = 2; } },
        { "pixel shader", [](File & f) { f.layered[1].pixelShaderId = 3; } },
        { "material sort order", [](File & f) { f.layered[0].sortOrder = 17; } },
        { "texture operation", [](File & f) { f.layerOps[1] = 16; } },
        { "texture operation", [](File & f) { f.layerOps[0] = -1; } },
        { "texture index", [](File & f) { f.layerPath[1] = 0x81; } },
        { "material file index", [](File & f) { SpoilBinary(f, 0); } },
        { "material file name", [](File & f) { SpoilBinary(f, 1); } },
        { "missing records", [](File & f) { SpoilLayer(f, nullptr); } },
        { "collision layer", [](File & f) { SpoilLayer(f, kLayerShort); } },
        { "collision layer", [](File & f) { SpoilLayer(f, kLayerNoVerts); } },
        { "collision layer", [](File & f) { SpoilLayer(f, kLayerHuge); } },
        { "collision layer index", [](File & f) { SpoilLayer(f, kLayerOut); } },
        { "collision layer vertex", [](File & f) { SpoilLayer(f, kLayerNaN); } },
        { "collision layer vertex", [](File & f) { SpoilLayer(f, kLayerFarOut); } },
        { "markers", [](File & f) { SpoilMarkers(f, nullptr); } },
        { "marker range", [](File & f) { SpoilMarkers(f, kMarkerNan); } },
        { "marker range", [](File & f) { SpoilMarkers(f, kMarkerNegative); } },
    };
    ModelTestFile::ExpectRefusals("Refused", cases);
}

TEST_F(ModelValidate, TheSameDataUnspoiltIsAccepted) {
    // The parts the refusals spoil, in good order.
    File file(L"Fine.mdl", 3, 2);
    file.AddPoint(1, Vec3 {});
    file.AddPoint(2, Vec3 {});
    file.AddCloud(1);
    file.AddEmitter(0, 0);
    file.AddEmitter(0, 1, MODEL_EMIT_HOST);
    file.visTracks.resize(32);
    file.visTracks[0] = ModelVisTrack { 3, 1, { 3, kOrdered, nullptr } };
    file.visLists.push_back(ModelVisList { 1, kVisPoint });
    file.colourTracks.push_back(ModelNamedTrack { 1, { 3, kOrdered, kValues } });
    file.bones[1].flags = 1;                 // back to the root level
    file.bones[2].flags = 0;
    file.bones[2].rotation = ModelKeyTrack { 3, kOrdered, kValues };
    file.skel.m_finalPop = 2;
    file.lineageNames.push_back(L"Other.mdl");
    file.lineageDeformers.push_back(ModelDeformerTable {});
    file.seqs.push_back(ModelSeqRec { 10, 1, 0, 10, 0, {} });
    file.seqs.push_back(ModelSeqRec { 12, 0, 5, 5, 0, {} });
    file.SetDeformers({ { { 10, 0 }, { 1, 3 } }, { { 10, 1 }, { 2 } } });
    file.texPaths.push_back(L"Tex\\a..b.tex");
    Serve(file);
    LogReader log;
    HModel    model = Create(L"Fine.mdl");
    EXPECT_TRUE(ModelIsReady(model));
    EXPECT_EQ(log.Count(LOG_ERROR, "invalid model file"), 0u);
}

TEST_F(ModelValidate, AnArchivedModelNamesOnlyArchiveFiles) {
    wchar_t modelPath[3], texPath[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x4321, modelPath));
    ASSERT_TRUE(MakeArchiveFilePath(0x4322, texPath));
    File archived(modelPath);
    archived.texPaths.push_back(texPath);
    Serve(archived);
    EXPECT_TRUE(ModelIsReady(Create(modelPath)));

    wchar_t otherPath[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x4323, otherPath));
    File onDisk(otherPath);
    onDisk.texPaths.push_back(L"Tex\\a.tex");
    Serve(onDisk);
    LogReader log;
    EXPECT_FALSE(ModelIsReady(Create(otherPath)));
    EXPECT_EQ(log.Count(LOG_ERROR, "Model: invalid model file '0x004323' (texture name)"), 1u);
}

TEST_F(ModelValidate, AGeometryRefusedWithItsSkeletonIsLoggedOnce) {
    File file(L"PairOnce.mdl");
    file.AddCloud(0);
    file.AddEmitter(0, 0);
    Serve(file);
    LogReader log;
    EXPECT_FALSE(ModelIsReady(Create(L"PairOnce.mdl")));
    EXPECT_FALSE(ModelIsReady(Create(L"PairOnce.mdl")));
    EXPECT_EQ(log.Count(LOG_ERROR, "invalid model file 'PairOnce.mdl' (emitter attachment point)"), 1u);
}

} // namespace ModelValidateTest
