// ModelBuildTest: the instance build: the placeholder, submodel order, the shared detail geosets, the state bits, lights, and the refusal of bad effect data.
#include "ModelTestFile.h"

#include "Engine/Gr/GrCloudInt.h"
#include "Engine/Gr/GrDyn.h"

#include <functional>

namespace ModelBuildTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

class ModelBuild : public ModelTestFile::Fixture {};

// The box around a graphics model's first submodel's vertices.
static void SubmodelBox (CGrModel * model, Vec3 * lo, Vec3 * hi) {
    const CGrGeosetData * data = model->m_submodel[0].geoset->data;
    *lo                        = Vec3 { 1e9f, 1e9f, 1e9f };
    *hi                        = Vec3 { -1e9f, -1e9f, -1e9f };
    for (u32 i = 0; i < data->vertexCount; ++i) {
        const float * p = reinterpret_cast<const float *>(data->vertices.Data() + (size_t)i * data->vertexSize);
        *lo             = Vec3 { fminf(lo->x, p[0]), fminf(lo->y, p[1]), fminf(lo->z, p[2]) };
        *hi             = Vec3 { fmaxf(hi->x, p[0]), fmaxf(hi->y, p[1]), fmaxf(hi->z, p[2]) };
    }
}

TEST_F(ModelBuild, SequencesWithoutComponentsOrTheReverseIsThePlaceholder) {
    struct Case {
        const wchar_t *           name;
        std::function<void(File &)> spoil;
    };
    const Case cases[] = {
        { L"NoParts.mdl", [](File & f) { f.meshParts.clear(); } },
        { L"NoSeqs.mdl", [](File & f) { f.seqs.clear(); } },
    };
    for (const Case & c : cases) {
        File file(c.name);
        c.spoil(file);
        Serve(file);
        HModel model = Create(c.name);
        EXPECT_FALSE(ModelIsReady(model));
        CModel * obj = Obj(model);
        ASSERT_TRUE(obj->m_grModel);
        Vec3 lo, hi;
        SubmodelBox(Gr(obj), &lo, &hi);
        EXPECT_NEAR(lo.z, -72.0f, 1e-4f);
        EXPECT_NEAR(hi.z, 0.0f, 1e-4f);
        EXPECT_NEAR(hi.x, 36.0f, 1e-3f);
        EXPECT_NEAR(lo.x, -36.0f, 1e-3f);
        EXPECT_EQ(Gr(obj)->m_submodel.Count(), 1u);
    }
}

TEST_F(ModelBuild, SubmodelsComeMeshPartsCloudsClothsLightningStreaks) {
    File file(L"Order.mdl", 2, 2);
    file.AddPoint(7, Vec3 {});
    file.AddCloud();
    file.AddEmitter(0, 0);
    file.AddCloth();
    file.AddLightning(0, 0);
    file.AddStreak(0);
    Serve(file);
    HModel model = Create(L"Order.mdl");
    ASSERT_TRUE(ModelIsReady(model));
    CModel *   obj = Obj(model);
    CGrModel * gr  = Gr(obj);
    ASSERT_EQ(gr->m_submodel.Count(), 6u);
    EXPECT_EQ(gr->m_submodel[0].geoset, IGrGeosetFromHandle(obj->m_geom->m_lodGeosets[0][0]));
    EXPECT_EQ(gr->m_submodel[1].geoset, IGrGeosetFromHandle(obj->m_geom->m_lodGeosets[0][1]));
    const HandleRec * effects[4] = { obj->m_clouds[0].cloud, obj->m_iCloths[0], obj->m_iLightnings[0],
                                     obj->m_iStreaks[0] };
    for (u32 i = 0; i < 4; ++i) {
        ASSERT_TRUE(gr->m_submodel[2 + i].dynamic) << i;
        EXPECT_EQ(gr->m_submodel[2 + i].dynamic,
                  dynamic_cast<CGrDynGeometry *>(HandleGetObject(const_cast<HandleRec *>(effects[i]), GR_GEOSET_KEY)))
            << i;
    }
    EXPECT_EQ(obj->m_streakStates.Count(), 1u);
}

TEST_F(ModelBuild, ASecondInstanceSharesTheDetailGeosets) {
    File file(L"Twice.mdl", 2, 2);
    Serve(file);
    CModel * first = Obj(Create(L"Twice.mdl"));
    const HGrGeometry level0 = first->m_geom->m_lodGeosets[0][1];
    CModel * second = Obj(Create(L"Twice.mdl"));
    EXPECT_EQ(second->m_geom->m_lodGeosets[0].Count(), 2u);
    EXPECT_EQ(second->m_geom->m_lodGeosets[0][1], level0);
    EXPECT_EQ(Gr(second)->m_submodel[1].geoset, Gr(first)->m_submodel[1].geoset);
}

TEST_F(ModelBuild, LevelsOfEqualIndexCountShareOneGeoset) {
    static const Vec3 kQuad[4] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } };
    static const u16  kSix[6]  = { 0, 1, 2, 1, 3, 2 };
    static const ModelMeshGeometry kMesh = { 4, GR_FVF_POSITION, kQuad, { kSix, kSix, kSix }, 0, nullptr, 0, nullptr };
    struct Case {
        u32  counts[3];
        bool sameAsPrevious[2];   // levels 1 and 2
    };
    const Case cases[] = {
        { { 3, 3, 3 }, { true, true } },
        { { 6, 3, 3 }, { false, true } },
        { { 6, 6, 3 }, { true, false } },
        { { 6, 3, 0 }, { false, false } },
    };
    for (const Case & c : cases) {
        File file(L"Levels.mdl", 2, 1);
        file.meshParts[0].geoset = &kMesh;
        for (u32 l = 0; l < 3; ++l)
            file.meshParts[0].indexCounts[l] = c.counts[l];
        Serve(file);
        HModel           model = Create(L"Levels.mdl");
        const CModelGeom * g   = Obj(model)->m_geom;
        ASSERT_TRUE(ModelIsReady(model));
        for (u32 l = 1; l < 3; ++l) {
            const CGrGeoset * prev = IGrGeosetFromHandle(g->m_lodGeosets[l - 1][0]);
            const CGrGeoset * here = IGrGeosetFromHandle(g->m_lodGeosets[l][0]);
            EXPECT_EQ(here == prev, c.sameAsPrevious[l - 1]) << c.counts[0] << c.counts[1] << c.counts[2] << " " << l;
            EXPECT_EQ(IGrGeosetGetIndexCount(here), c.counts[l]);
        }
        HandleClose(model);
        Forget(model);
        ModelShutdown();
        file.Withdraw();
    }
}

TEST_F(ModelBuild, EachLevelOfDetailDrawsItsGeosetSet) {
    static const Vec3 kQuad[4] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } };
    static const u16  kSix[6]  = { 0, 1, 2, 1, 3, 2 };
    static const ModelMeshGeometry kMesh = { 4, GR_FVF_POSITION, kQuad, { kSix, kSix, kSix }, 0, nullptr, 0, nullptr };
    File file(L"Far.mdl", 2, 1);
    file.meshParts[0].geoset      = &kMesh;
    file.meshParts[0].indexCounts[0] = 6;
    Serve(file);
    CModel * model = Obj(Create(L"Far.mdl"));
    const struct {
        float distance;
        u32   set;
    } cases[] = { { 2000, 2 }, { 600, 1 }, { 10, 0 } };
    for (const auto & c : cases) {
        model->m_position = Vec3 { 0, c.distance, 0 };
        ModelChooseDetail(model, 0);
        EXPECT_EQ(Gr(model)->m_submodel[0].geoset, IGrGeosetFromHandle(model->m_geom->m_lodGeosets[c.set][0]))
            << c.distance;
    }
    EXPECT_EQ(IGrGeosetGetIndexCount(Gr(model)->m_submodel[0].geoset), 6u);
}

TEST_F(ModelBuild, StateBitsFollowWhatTheFileHas) {
    struct Case {
        const char *               what;
        std::function<void(File &)> add;
        u32                        bits;
    };
    static const i32 kTimes[2]   = { 0, 100 };
    static const u32 kColours[2] = { 0xffffffff, 0xff000000 };
    static const float kMoves[6] = { 0, 0, 0, 1, 0, 0 };
    const Case cases[] = {
        { "nothing", [](File &) {}, 0 },
        { "a light", [](File & f) { f.AddLight(0, 1, 2, 3, 1); }, MODEL_STATE_ANIMATED },
        { "a cloth", [](File & f) { f.AddCloth(); }, MODEL_STATE_ANIMATED },
        { "a streak emitter", [](File & f) { f.AddPoint(1, Vec3 {}); f.AddStreak(0); }, MODEL_STATE_ANIMATED },
        { "an animated skeleton",
          [](File & f) {
              f.bones[0].position = ModelKeyTrack { 2, kTimes, kMoves };
              f.skel.m_skeletonFlags = MODEL_SKELETON_FLAG_ANIMATED;
          },
          MODEL_STATE_ANIMATED },
        { "colour tracks", [](File & f) { f.colourTracks.push_back(ModelNamedTrack { 5, { 2, kTimes, kColours } }); },
          MODEL_STATE_ANIMATED | MODEL_STATE_SKEL_COLOURS },
    };
    for (const Case & c : cases) {
        // One bone: a skeleton that moves only where a case makes it.
        File file(L"Bits.mdl", 1);
        c.add(file);
        Serve(file);
        HModel model = Create(L"Bits.mdl");
        const u32 mask = MODEL_STATE_ANIMATED | MODEL_STATE_SKEL_COLOURS | MODEL_STATE_MTL_PARAMS | MODEL_STATE_READY;
        EXPECT_EQ(Obj(model)->m_stateFlags & mask, c.bits | MODEL_STATE_READY) << c.what;
        HandleClose(model);
        Forget(model);
        ModelShutdown();
        file.Withdraw();
    }
}

TEST_F(ModelBuild, TagsTheModelWithItsKindOfFile) {
    File file(L"Tag.mdl");
    Serve(file);
    EXPECT_EQ(Gr(Obj(Create(L"Tag.mdl")))->m_tag, 0xf0000000u);
}

TEST_F(ModelBuild, ReservedTextureTransformsAndTheRootSlot) {
    static const i32   kTimes[2] = { 0, 100 };
    static const float kMoves[6] = { 0, 0, 0, 1, 1, 0 };
    File file(L"Reserve.mdl");
    ModelTexAnim anim {};
    anim.translation = ModelKeyTrack { 2, kTimes, kMoves };
    std::vector<ModelTexAnim> anims { anim };
    file.skel.m_texAnimCount = 1;
    file.skel.m_texAnims     = anims.data();
    file.geom.m_geometryFlags = MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM |
                                MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM | MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM;
    file.geom.m_rootSlot = 3;
    // The part's one group is drawn by slot 3.
    static const u32               kSlot3[1] = { 3 };
    static const ModelMeshGeometry kMesh     = { 3, GR_FVF_POSITION, ModelTestFile::Triangle()->vertices,
                                                 { ModelTestFile::Triangle()->indices[0],
                                                   ModelTestFile::Triangle()->indices[0],
                                                   ModelTestFile::Triangle()->indices[0] },
                                                 0, nullptr, 1, kSlot3 };
    file.meshParts[0].geoset = &kMesh;
    Serve(file);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 5, 6, 7 });
    CModel * model = Obj(Create(L"Reserve.mdl"));
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    u32              count = 0;
    const GrMatrix * tex   = IGrModelGetTextureTransforms(Gr(model), &count);
    ASSERT_GE(count, 3u);
    // Slot 1 (after the one animation) identity, slot 2 the projection.
    const float identity[3][4]   = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } };
    const float projection[3][4] = { { 0.5f, 0, 0, 0.5f }, { 0, -0.5f, 0, 0.5f }, { 0, 0, 1, 0 } };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(tex[1].m[r][c], identity[r][c]) << r << c;
            EXPECT_FLOAT_EQ(tex[2].m[r][c], projection[r][c]) << r << c;
        }
    for (u32 slot : { 0u, 3u }) {
        const GrMatrix * world = IGrModelGetWorldMatrix(Gr(model), slot);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(world->m[r][c], identity[r][c]) << slot << r << c;
    }
}

TEST_F(ModelBuild, OneLightPerRecord) {
    File file(L"Lights.mdl");
    file.AddLight(1, 255, 128, 0, 2.0f);
    file.AddLight(0, 10, 20, 30, 1.0f, 5, 50);
    Serve(file);
    CModel * model = Obj(Create(L"Lights.mdl"));
    ASSERT_EQ(model->m_lights.Count(), 2u);
    EXPECT_TRUE(model->m_lights[0]);
    EXPECT_TRUE(model->m_lights[1]);
}

TEST_F(ModelBuild, AModelBuiltBelowFullOpacityStartsTranslucent) {
    File file(L"Faded.mdl");
    Serve(file);
    CModel * model = Obj(Create(L"Faded.mdl"));
    GrModelClose(model->m_grModel);
    model->m_grModel = nullptr;
    ModelReleaseEffects(model);
    model->m_currentOpacity = 100;
    ModelBuildInstance(model);
    ASSERT_TRUE(model->m_grModel);
    const CIGrMaterial * translucent =
        IGrMaterialFromHandle(ModelMtlSetMaterial(model->m_mtl.translucent, file.meshParts[0].material));
    EXPECT_EQ(Gr(model)->m_submodel[0].material, translucent);
    EXPECT_EQ(Gr(model)->m_submodel[0].color >> 24, 100u);
}

//============================================================================
// Bad data
//============================================================================
TEST_F(ModelBuild, EachBadEffectValueRefusesTheFile) {
    static const u16 kFar[3] = { 0, 1, 3 };
    static const ModelMeshGeometry kFarMesh = { 3, GR_FVF_POSITION, ModelTestFile::Triangle()->vertices,
                                                { kFar, kFar, kFar }, 0, nullptr, 0, nullptr };
    const ModelTestFile::Refusal cases[] = {
        { "mesh vertices", [](File & f) { f.meshParts[0].geoset = nullptr; } },
        { "mesh index", [](File & f) { f.meshParts[0].geoset = &kFarMesh; } },
        { "cloud scale", [](File & f) { f.clouds[f.AddCloud()].scale = -1; } },
        { "cloud scale", [](File & f) { f.clouds[f.AddCloud()].scale = NAN; } },
        { "cloud parameters", [](File & f) { f.clouds[f.AddCloud()].lifetime[0] = 0; } },
        { "flipbook", [](File & f) { f.clouds[f.AddCloud()].flipbook[1] = 2; } },
        { "flipbook",
          [](File & f) {
              ModelCloudRec & c = f.clouds[f.AddCloud()];
              c.flipbook[0] = 2, c.flipbook[1] = 2, c.flipbook[2] = 3, c.flipbook[3] = 2;
          } },
        { "emitter parameters",
          [](File & f) {
              f.AddPoint(1, Vec3 {});
              f.emitters[f.AddEmitter(f.AddCloud(), 0)].mass[0] = 0;
          } },
        { "emitter parameters",
          [](File & f) {
              f.AddPoint(1, Vec3 {});
              f.emitters[f.AddEmitter(f.AddCloud(), 0)].period = 0;
          } },
        { "cloth rigidness", [](File & f) { f.cloths[f.AddCloth()].rigidness = 0; } },
        { "cloth rigidness", [](File & f) { f.cloths[f.AddCloth()].rigidness = 32; } },
        { "cloth soft locks",
          [](File & f) {
              ModelClothRec & c = f.cloths[f.AddCloth()];
              c.flags |= MODEL_CLOTH_SOFT_LOCKS;
              c.softLockCount = 3;
          } },
        { "light id",
          [](File & f) {
              f.AddLight(0, 1, 1, 1, 1);
              f.lightAnims.push_back(ModelLightAnim { 0, {}, {}, {}, {} });
          } },
        { "light id",
          [](File & f) {
              f.AddLight(0, 1, 1, 1, 1);
              f.lightAnims.push_back(ModelLightAnim { 2, {}, {}, {}, {} });
          } },
        { "light bones", [](File & f) { f.bones[0].flags |= MODEL_BONE_LIGHT; } },
        { "light parameters", [](File & f) { f.AddLight(0, 1, 1, 1, NAN); } },
        { "lightning parameters",
          [](File & f) {
              f.AddPoint(1, Vec3 {});
              f.lightnings[f.AddLightning(0, 0)].segments = 0;
          } },
        { "lightning attachment point", [](File & f) { f.AddLightning(0, 0); } },
        { "lightning ends",
          [](File & f) {
              f.AddPoint(1, Vec3 {});
              f.AddLightning(0, 0);
              f.lightningEnds[0].period = 0;
          } },
        { "cloud parameters", [](File & f) { f.clouds[f.AddCloud()].force.y = INFINITY; } },
        { "root slot", [](File & f) { f.geom.m_rootSlot = -1; } },
    };
    ModelTestFile::ExpectRefusals("BadFx", cases);
}

TEST_F(ModelBuild, AMissingCloudScaleTrackIsLoggedAndTheCloudBuiltWithoutIt) {
    static const i32   kTimes[2]  = { 0, 100 };
    static const float kScales[2] = { 1, 2 };
    // The log keeps a repeated line quiet for a while: a name of its own per run.
    static u32   s_run;
    std::wstring name = L"Puff" + std::to_wstring(++s_run) + L".mdl";
    File file(name.c_str());
    file.clouds[file.AddCloud()].scaleAnim = 77;
    file.clouds[file.AddCloud()].scaleAnim = 78;
    file.scalarTracks.push_back(ModelNamedTrack { 78, { 2, kTimes, kScales } });
    Serve(file);
    LogReader log;
    CModel * model = Obj(Create(name.c_str()));
    EXPECT_TRUE(model->m_stateFlags & MODEL_STATE_READY);
    EXPECT_EQ(model->m_clouds.Count(), 2u);
    // A refusal that could repeat is an Error, written once for the call site.
    Create(name.c_str());
    const std::string line(name.begin(), name.end());
    EXPECT_EQ(log.Count(LOG_ERROR, (line + ": missing cloud scale anim").c_str()), 1u);
}

TEST_F(ModelBuild, ACloudTakesItsMaterialsColourTrackAsItsAgeRamp) {
    static const i32 kTimes[2]  = { 0, 100000 };
    static const u8  kRed[8]    = { 255, 0, 0, 255, 255, 0, 0, 255 };
    File file(L"Red.mdl", 2, 1);
    file.colourTracks.push_back(ModelNamedTrack { 9, { 2, kTimes, kRed } });
    static const ModelMtlColour kLooks[1] = { { 1, 0 } };
    file.geom.m_mtlColours = kLooks;
    file.AddCloud(0);
    Serve(file);
    CModel *           model = Obj(Create(L"Red.mdl"));
    const TArray<u32> & table = IGrCloudFromHandle(model->m_clouds[0].cloud)->m_colorTable;
    ASSERT_GT(table.Count(), 0u);
    for (u32 colour : table)
        EXPECT_EQ(colour, 0xffff0000u);
}

TEST_F(ModelBuild, AClothTheCoreRefusesGivesThePlaceholder) {
    File file(L"Unlocked.mdl");
    file.cloths[file.AddCloth()].lockCount = 0;
    Serve(file);
    LogReader log;
    HModel    model = Create(L"Unlocked.mdl");
    EXPECT_FALSE(ModelIsReady(model));
    EXPECT_EQ(Gr(Obj(model))->m_submodel.Count(), 1u);
    EXPECT_EQ(Obj(model)->m_iCloths.Count(), 0u);
    EXPECT_EQ(log.Count(LOG_ERROR, "invalid model file 'Unlocked.mdl' (cloth)"), 1u);
}

} // namespace ModelBuildTest
