// ModelTrackBindTest: the track names and texture-transform slots a geometry resolves once against its skeleton, and the refusal of names and slots the skeleton or the geometry flags do not give.
#include "ModelTestFile.h"

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrStage.h"

#include <functional>

namespace ModelTrackBindTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

class ModelTrackBind : public ModelTestFile::Fixture {
public:
    // The first stage of a material's first pass as the back-end reads it.
    GrStageRecord FirstStage (HGrMaterial material) {
        typedef u32 (*GetPass)(u32, u32, u32[], GrStageRecord[], u32 *, u32 *, u32 *);
        GetPass       get = (GetPass)m_backend.upcalls->entry[GR_UPCALL_GET_SHADER_PASS_DATA];
        u32           shader, shaderFlags, textureSet, flags, sortOrder;
        u32           counts[8] = { 32 };
        GrStageRecord records[32] {};
        u32           passFlags, mask, last = 0;
        GrMaterialGetDrawInfo(material, &shader, &shaderFlags, &textureSet, &flags, &sortOrder);
        EXPECT_TRUE(get(shader, 0, counts, records, &passFlags, &mask, &last));
        return records[0];
    }
};

// Texture animations named A, B, B (slots 0 to 2), so the identity slot is
// 3 and the projection slot 4 with both reserved; scalar tracks named S, T.
enum : u32 { kNameA = 0xa1, kNameB = 0xb2, kNameS = 0x51, kNameT = 0x7e, kNameNone = 0x99 };

struct Rig {
    File                            file;
    ModelTexAnim                    anims[3] = {};
    std::vector<u32>                layerAnims;
    std::vector<ModelConstRec>      bindings;
    std::vector<ModelParamAnim>     params;

    // Three mesh parts, three materials of one layer each.
    explicit Rig (const wchar_t * name) : file(name, 2, 3), layerAnims(3, 0u) {
        anims[0].name = kNameA;
        anims[1].name = kNameB;
        anims[2].name = kNameB;
        file.scalarTracks = { ModelNamedTrack { kNameS, {} }, ModelNamedTrack { kNameT, {} } };
        file.skel.m_texAnimCount     = 3;
        file.skel.m_texAnims         = anims;
        file.geom.m_geometryFlags    = MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM |
                                    MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
    }
    void Publish () {
        file.geom.m_layerTexAnims   = layerAnims.data();
        file.geom.m_constCount      = (u32)bindings.size();
        file.geom.m_consts          = bindings.data();
        file.geom.m_paramAnimCount  = (u32)params.size();
        file.geom.m_paramAnims      = params.data();
    }
};

TEST_F(ModelTrackBind, LayersBindingsAndParametersGetTheirSlotsAndTracksOnce) {
    Rig rig(L"Bind.mdl");
    // Layer 0 reads animation 1 projected; layer 1 names B; layer 2 has no transform.
    rig.file.layerFlags[0] = GR_TEXFLAG_TRANSFORM;
    rig.file.layerB[0]     = 1;
    rig.layerAnims[1]      = kNameB;
    // A binding's own value is replaced by the slot its name or flag asks for.
    rig.bindings = { { kNameB, 7, 0 }, { kNameA, 7, MODEL_TEX_BINDING_PROJECTION },
                     { 0, 7, MODEL_TEX_BINDING_PROJECTION }, { 0, 7, 0 } };
    rig.params   = { { MODEL_PARAM_SCALAR, kNameT, 0, {} }, { MODEL_PARAM_SCALAR, kNameNone, 0, {} },
                     { MODEL_PARAM_COLOUR, kNameT, 0, {} } };
    rig.Publish();
    Serve(rig.file);
    CModel * first = Obj(Create(L"Bind.mdl"));
    ASSERT_TRUE(first->m_stateFlags & MODEL_STATE_READY);
    const CModelGeom *   geom   = first->m_geom;
    const ModelMtlFile & view   = geom->m_mtlFile;
    struct Layer {
        u32 flags;
        i32 valueB;
    };
    const Layer wanted[3] = { { GR_TEXFLAG_TRANSFORM, 1 }, { GR_TEXFLAG_TRANSFORM, 1 }, { GR_TEXFLAG_TRANSFORM, 3 } };
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(view.layers.flags[i], wanted[i].flags) << i;
        EXPECT_EQ(view.layers.valueB[i], wanted[i].valueB) << i;
    }
    // The materials drawn read those slots.
    for (u32 i = 0; i < 3; ++i) {
        const GrStageRecord stage = FirstStage(ModelMtlSetMaterial(first->m_mtl.opaque, i));
        EXPECT_TRUE(stage.texFlags & GR_TEXFLAG_TRANSFORM) << i;
        EXPECT_EQ(stage.texTransform, wanted[i].valueB) << i;
    }
    ASSERT_EQ(view.constTotal, 4u);
    const u32 slots[4] = { 1, 0, 4, 3 };
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(view.consts[i].value, slots[i]) << i;
    ASSERT_EQ(geom->m_paramAnimTracks.Count(), 3u);
    // T is the second scalar track; no scalar track is named 0x99; a colour
    // parameter looks among the colour tracks, of which there are none.
    EXPECT_EQ(geom->m_paramAnimTracks[0], 2u);
    EXPECT_EQ(geom->m_paramAnimTracks[1], 0u);
    EXPECT_EQ(geom->m_paramAnimTracks[2], 0u);
    ASSERT_EQ(geom->m_texAnimProjected.Count(), 3u);
    EXPECT_EQ(geom->m_texAnimProjected[0], 0);
    EXPECT_EQ(geom->m_texAnimProjected[1], 1);
    EXPECT_EQ(geom->m_texAnimProjected[2], 0);
    // A second instance resolves nothing again: names changed since stay unread.
    rig.layerAnims[1] = kNameA;
    rig.bindings[0]   = ModelConstRec { kNameA, 7, 0 };
    rig.params[0]     = ModelParamAnim { MODEL_PARAM_SCALAR, kNameS, 0, {} };
    CModel * second   = Obj(Create(L"Bind.mdl"));
    ASSERT_EQ(second->m_geom, geom);
    EXPECT_EQ(view.layers.valueB[1], 1);
    EXPECT_EQ(view.consts[0].value, 1u);
    EXPECT_EQ(geom->m_paramAnimTracks[0], 2u);
}

TEST_F(ModelTrackBind, AProjectedLayersAnimationIsPosedProjected) {
    Rig rig(L"Project.mdl");
    rig.file.layerFlags[0] = GR_TEXFLAG_TRANSFORM;
    rig.file.layerB[0]     = 1;
    rig.Publish();
    Serve(rig.file);
    CModel * model = Obj(Create(L"Project.mdl"));
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    ModelPose(model, 0);
    u32              count = 0;
    const GrMatrix * tex   = IGrModelGetTextureTransforms(Gr(model), &count);
    ASSERT_GE(count, 3u);
    // Animation 0 is only centred; animation 1 takes the projection's half
    // scale and flip after the centring.
    EXPECT_FLOAT_EQ(tex[0].m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(tex[0].m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(tex[1].m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(tex[1].m[1][1], -0.5f);
    EXPECT_FLOAT_EQ(tex[2].m[1][1], 1.0f);
}

TEST_F(ModelTrackBind, NamesAndSlotsTheModelLacksRefuseTheFile) {
    struct Refusal {
        const char *               why;
        std::function<void(Rig &)> spoil;
    };
    const Refusal cases[] = {
        { "layer texture animation index",
          [](Rig & r) {
              r.file.layerFlags[0] = GR_TEXFLAG_TRANSFORM;
              r.file.layerB[0]     = 3;
          } },
        { "layer texture animation index",
          [](Rig & r) {
              r.file.layerFlags[2] = GR_TEXFLAG_TRANSFORM;
              r.file.layerB[2]     = -1;
          } },
        { "layer texture animation name", [](Rig & r) { r.layerAnims[1] = kNameNone; } },
        { "texture binding slot", [](Rig & r) { r.bindings = { { kNameNone, 0, 0 } }; } },
        { "texture binding slot",
          [](Rig & r) {
              r.bindings = { { 0, 0, MODEL_TEX_BINDING_PROJECTION } };
              r.file.geom.m_geometryFlags &= ~MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
          } },
        { "texture binding slot",
          [](Rig & r) {
              r.bindings = { { 0, 0, 0 } };
              r.file.geom.m_geometryFlags &= ~MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
          } },
    };
    for (const Refusal & c : cases) {
        Rig rig(L"BadBind.mdl");
        c.spoil(rig);
        rig.Publish();
        Serve(rig.file);
        LogReader log;
        HModel    model = Create(L"BadBind.mdl");
        EXPECT_FALSE(ModelIsReady(model)) << c.why;
        EXPECT_EQ(log.Count(LOG_ERROR, (std::string("(") + c.why + ")").c_str()), 1u) << c.why;
        HandleClose(model);
        Forget(model);
        ModelShutdown();
        rig.file.Withdraw();
    }
}

} // namespace ModelTrackBindTest
