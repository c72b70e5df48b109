// ModelPoseTest: key search and interpolation, quaternions against a double-precision reference, bone slots, billboards, blends and texture animations.
#include "ModelTestFile.h"

#include <random>

namespace ModelPoseTest {

using ModelTestFile::File;

static const u32 kPoseSlots = 8;

// A position track of the given keys, with storage owned here.
struct Keys {
    std::vector<i32>   times;
    std::vector<float> values;
    ModelKeyTrack      Track () const { return ModelKeyTrack { (u32)times.size(), times.data(), values.data() }; }
};

// The model's slots read back.
static const GrMatrix & Slot (CModel * model, u32 index) {
    return *IGrModelGetWorldMatrix(IGrModelFromHandle(model->m_grModel), index);
}

class ModelPoseFixture : public ModelTestFile::Fixture {
protected:
    // Mesh parts of one triangle whose vertex groups use kPoseSlots world slots.
    static const ModelMeshGeometry * PoseGeometry () {
        struct V {
            float x, y, z;
            u32   group;
        };
        static V   s_v[kPoseSlots];
        static u32 s_counts[kPoseSlots], s_slots[kPoseSlots];
        static const u16 s_idx[3] = { 0, 1, 2 };
        for (u32 i = 0; i < kPoseSlots; ++i) {
            s_v[i]      = V { (float)i, (float)(i & 1), 0, i };
            s_counts[i] = 1;
            s_slots[i]  = i;
        }
        static const ModelMeshGeometry s_g = { kPoseSlots, GR_FVF_POSITION | GR_FVF_GROUP, s_v, { s_idx, s_idx, s_idx },
                                               kPoseSlots, s_counts, kPoseSlots, s_slots };
        return &s_g;
    }
    File & Serve (File & file) {
        for (ModelMeshPart & part : file.meshParts)
            part.geoset = PoseGeometry();
        return ModelTestFile::Fixture::Serve(file);
    }
    // Poses at the main play's time t from an identity world transform.
    static void PoseAt (CModel * model, i32 t, float w = 0) {
        model->m_mainPlay.time = t;
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        ModelPose(model, w);
    }
};

//============================================================================
// Key search
//============================================================================
TEST(ModelPoseKeys, FractionAndStepAtEveryKindOfTime) {
    const i32           times[3] = { 0, 100, 300 };
    const float         values[3] = { 1, 2, 4 };
    const ModelKeyTrack track     = { 3, times, values };
    struct Case {
        i32   t;
        u32   index;
        float fraction;
        u32   step;
        float value;
    };
    const Case cases[] = {
        { -2147483647 - 1, 0, 0, 0, 1 }, { -5, 0, 0, 0, 1 },   { 0, 0, 0, 0, 1 },       { 50, 0, 0.5f, 0, 1.5f },
        { 99, 0, 0.99f, 0, 1.99f },      { 100, 1, 0, 1, 2 },  { 200, 1, 0.5f, 1, 3 }, { 299, 1, 0.995f, 1, 3.99f },
        { 300, 1, 1, 2, 4 },             { 5000, 1, 1, 2, 4 }, { 2147483647, 1, 1, 2, 4 },
    };
    for (const Case & c : cases) {
        u32   index;
        float fraction;
        ModelKeyFraction(track, c.t, &index, &fraction);
        EXPECT_EQ(index, c.index) << c.t;
        EXPECT_NEAR(fraction, c.fraction, 1e-6) << c.t;
        EXPECT_EQ(ModelKeyStep(track, c.t), c.step) << c.t;
        EXPECT_NEAR(ModelTrackScalar(track, c.t), c.value, 1e-5) << c.t;
    }
    // Key times spanning the whole range do not overflow the fraction.
    const i32           wide[2]  = { -2000000000, 2000000000 };
    const ModelKeyTrack wideTrack = { 2, wide, values };
    u32                 index;
    float               fraction;
    ModelKeyFraction(wideTrack, 0, &index, &fraction);
    EXPECT_NEAR(fraction, 0.5f, 1e-6);
}

TEST(ModelPoseKeys, ColoursTruncateAndScaleTheirAlpha) {
    const i32           times[2]   = { 0, 100 };
    const u8            colours[8] = { 10, 200, 0, 255, 21, 100, 255, 55 };
    const ModelKeyTrack track      = { 2, times, colours };
    EXPECT_EQ(ModelTrackColour(track, -1, 1.0f), 0xff0ac800u);
    EXPECT_EQ(ModelTrackColour(track, 100, 1.0f), 0x371564ffu);
    // 10 + 0.5 x 11 = 15.5, 200 - 50 = 150, 127.5, alpha 155 x 0.5 = 77.5.
    EXPECT_EQ(ModelTrackColour(track, 50, 0.5f), 0x4d0f967fu);
}

//============================================================================
// Quaternions against double precision
//============================================================================
// The same normalised interpolation in double, the polynomial step included.
static void NlerpReference (const float a[4], const float b[4], double f, double out[4]) {
    double dot = 0;
    for (int k = 0; k < 4; ++k)
        dot += (double)a[k] * b[k];
    const double s = dot < 0 ? -1.0 : 1.0;
    double       q[4], n = 0;
    for (int k = 0; k < 4; ++k) {
        q[k] = (1 - f) * a[k] + f * s * b[k];
        n += q[k] * q[k];
    }
    const double k = (n > 1.1 || n < 0.9) ? 1.0 / sqrt(n) : (3 - n) * (12 - n * (3 - n) * (3 - n)) * 0.0625;
    for (int c = 0; c < 4; ++c)
        out[c] = q[c] * k;
}

// Rows of the map v -> conj(q) v q, the rotation the rows describe, built
// by turning the axes with quaternion products.
static void RotationReference (const double q[4], double rows[3][3]) {
    auto mul = [](const double a[4], const double b[4], double o[4]) {
        o[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
        o[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
        o[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
        o[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    };
    const double conj[4] = { -q[0], -q[1], -q[2], q[3] };
    for (int axis = 0; axis < 3; ++axis) {
        double v[4] = { 0, 0, 0, 0 }, t[4], r[4];
        v[axis]     = 1;
        mul(conj, v, t);
        mul(t, q, r);
        for (int row = 0; row < 3; ++row)
            rows[row][axis] = r[row];
    }
}

TEST(ModelPoseQuat, NlerpAndMatrixAgreeWithDoublePrecision) {
    std::mt19937                          random(43);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        float a[4], b[4];
        float la = 0, lb = 0;
        for (int k = 0; k < 4; ++k) {
            a[k] = unit(random);
            b[k] = unit(random);
            la += a[k] * a[k];
            lb += b[k] * b[k];
        }
        for (int k = 0; k < 4; ++k) {
            a[k] /= sqrtf(la);
            b[k] /= sqrtf(lb);
        }
        const float f = i < 4 ? (float)i / 3 : fraction(random);
        float       got[4];
        double      want[4];
        ModelQuatNlerp(a, b, f, got);
        NlerpReference(a, b, f, want);
        double length = 0;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(got[k], want[k], 1e-5) << i;
            length += want[k] * want[k];
        }
        // The polynomial step keeps the length within its bound of one.
        EXPECT_NEAR(length, 1.0, 1e-4) << i;

        // The matrix of a unit quaternion (the rows assume one).
        double unitA[4], la2 = 0;
        for (int k = 0; k < 4; ++k)
            la2 += (double)a[k] * a[k];
        for (int k = 0; k < 4; ++k)
            unitA[k] = a[k] / sqrt(la2);
        float  rows[3][4];
        double ref[3][3];
        ModelQuatRows(a, Vec3 { 1, 2, 3 }, rows);
        RotationReference(unitA, ref);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(rows[r][c], ref[r][c], 1e-5) << i;
            EXPECT_EQ(rows[r][3], (float)(r + 1));
        }
    }
}

TEST(ModelPoseQuat, QAndMinusQInterpolateTheShortWay) {
    const float h    = sqrtf(0.5f);
    const float q[4] = { 0, 0, h, h };
    const float m[4] = { 0, 0, -h, -h };
    for (float f : { 0.0f, 0.25f, 0.5f, 1.0f }) {
        float out[4];
        ModelQuatNlerp(q, m, f, out);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out[k], q[k], 1e-6) << f;
    }
    // 0 to 90 degrees about z and its negation: both give 45 degrees.
    const float id[4]  = { 0, 0, 0, 1 };
    const float nid[4] = { 0, 0, 0, -1 };
    float       a[4], b[4];
    ModelQuatNlerp(id, q, 0.5f, a);
    ModelQuatNlerp(nid, q, 0.5f, b);
    const float s = sinf(0.3926991f), c = cosf(0.3926991f);
    EXPECT_NEAR(a[2], s, 1e-5);
    EXPECT_NEAR(a[3], c, 1e-5);
    EXPECT_NEAR(b[2], -s, 1e-5);
    EXPECT_NEAR(b[3], -c, 1e-5);
}

//============================================================================
// The pose
//============================================================================
TEST_F(ModelPoseFixture, FirstValueBeforeTheFirstKeyLastAtAndAfterTheLast) {
    File file { L"PoseKeys.mdl", 1 };
    Keys pos { { 100, 600 }, { 1, 2, 3, 11, 12, 13 } };
    file.bones[0].position = pos.Track();
    file.bones[0].rest     = Vec3 { 0.5f, 0, 0 };
    Serve(file);
    CModel * model = Obj(Create(L"PoseKeys.mdl"));
    ASSERT_TRUE(model->m_stateFlags & MODEL_STATE_READY);
    struct Case {
        i32   t;
        float x;
    } cases[] = { { -50, 1 }, { 100, 1 }, { 350, 6 }, { 600, 11 }, { 1000, 11 } };
    for (const Case & c : cases) {
        PoseAt(model, c.t);
        // The rest offset moves the bone and is taken back after it: the slot
        // holds the track's position alone.
        EXPECT_NEAR(Slot(model, 0).m[0][3], c.x, 1e-5) << c.t;
        EXPECT_NEAR(Slot(model, 0).m[1][3], c.x + 1, 1e-5) << c.t;
        EXPECT_NEAR(Slot(model, 0).m[2][3], c.x + 2, 1e-5) << c.t;
    }
    // The world transform is as the pose found it.
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][3], 0.0f);
}

TEST_F(ModelPoseFixture, ABoneWithoutASlotShiftsTheFollowingSlotsDown) {
    // Bone 0 the root, bone 1 its child without a slot, bone 2 another child
    // of bone 0, bone 3 a child of bone 2.
    File file { L"PoseSlots.mdl", 4 };
    file.bones[0].rest  = Vec3 { 1, 0, 0 };
    file.bones[1].rest  = Vec3 { 0, 7, 0 };
    file.bones[1].flags = MODEL_BONE_NO_SLOT;
    file.bones[2].flags = 1;
    file.bones[2].rest  = Vec3 { 0, 0, 2 };
    file.bones[3].rest  = Vec3 { 0, 0, 5 };
    Keys move { { 0, 1000 }, { 0, 0, 10, 0, 0, 20 } };
    file.bones[2].position = move.Track();
    file.bones[3].position = move.Track();
    file.skel.m_finalPop   = 3;
    Serve(file);
    CModel * model = Obj(Create(L"PoseSlots.mdl"));
    ASSERT_TRUE(model->m_stateFlags & MODEL_STATE_READY);
    PoseAt(model, 500);
    EXPECT_EQ(Slot(model, 0).m[0][3], 0.0f);
    // Bone 2 in slot 1 (15 up), bone 3 in slot 2 on top of it (30 up).
    EXPECT_NEAR(Slot(model, 1).m[2][3], 15.0f, 1e-5);
    EXPECT_NEAR(Slot(model, 1).m[1][3], 0.0f, 1e-5);
    EXPECT_NEAR(Slot(model, 2).m[2][3], 30.0f, 1e-5);
    // Nothing reached slot 3.
    EXPECT_EQ(Slot(model, 3).m[2][3], 0.0f);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[2][3], 0.0f);
}

TEST_F(ModelPoseFixture, RotationKeysSetTheQuaternionsMatrix) {
    File        file { L"PoseTurn.mdl", 1 };
    const float h = sqrtf(0.5f);
    Keys        turn { { 0, 1000 }, { 0, 0, 0, 1, 0, 0, h, h } };
    file.bones[0].rotation = turn.Track();
    Serve(file);
    CModel * model = Obj(Create(L"PoseTurn.mdl"));
    PoseAt(model, 500);
    // 45 degrees about z; the rows are those of the quaternion form.
    const float s = sqrtf(0.5f);
    EXPECT_NEAR(Slot(model, 0).m[0][0], s, 1e-5);
    EXPECT_NEAR(Slot(model, 0).m[0][1], s, 1e-5);
    EXPECT_NEAR(Slot(model, 0).m[1][0], -s, 1e-5);
    EXPECT_NEAR(Slot(model, 0).m[2][2], 1.0f, 1e-5);
}

TEST_F(ModelPoseFixture, BlendAndExtraPlaysMixTheirTimes) {
    File file { L"PoseBlend.mdl", 2 };
    file.seqs.push_back(ModelSeqRec { 20, 0, 2000, 3000, 0, {} });
    Keys pos { { 0, 3000 }, { 0, 0, 0, 30, 0, 0 } };
    file.bones[0].position = pos.Track();
    file.bones[1].position = pos.Track();
    file.bones[1].flags    = 1;
    Serve(file);
    CModel * model = Obj(Create(L"PoseBlend.mdl"));
    model->m_blendPlay = ModelSeqPlay { 0, 2500, &file.seqs[1] };
    // Main at 5, blend at 25: a quarter of the way.
    PoseAt(model, 500, 0.25f);
    EXPECT_NEAR(Slot(model, 0).m[0][3], 10.0f, 1e-4);
    EXPECT_NEAR(Slot(model, 1).m[0][3], 10.0f, 1e-4);
    // An extra play on bone 1 at phase 0.5 takes it over for that bone alone.
    model->m_extraPlays.Add(ModelExtraPlay { 0, 2500, &file.seqs[1], 1, 0.5f });
    PoseAt(model, 500, 0);
    EXPECT_NEAR(Slot(model, 0).m[0][3], 5.0f, 1e-4);
    EXPECT_NEAR(Slot(model, 1).m[0][3], 15.0f, 1e-4);
}

TEST_F(ModelPoseFixture, BillboardsFaceTheCameraAfterEveryViewChange) {
    File file { L"PoseBoard.mdl", 2 };
    file.bones[0].flags = MODEL_BONE_BILLBOARD;
    file.bones[1].flags = 1 | MODEL_BONE_BILLBOARD_UP;
    Keys turn { { 0, 1000 }, { 0, 0, 0, 1, 0.6f, 0, 0, 0.8f } };
    file.bones[0].rotation = turn.Track();
    file.bones[1].rotation = turn.Track();
    Serve(file);
    CModel *    model = Obj(Create(L"PoseBoard.mdl"));
    const float r     = sqrtf(0.5f);
    const float n     = 1.0f / sqrtf(3.0f);
    const Vec3  dirs[] = { { 1, 0, 0 }, { 0, -r, -r }, { n, n, -n } };
    for (const Vec3 & d : dirs) {
        ModelSetView(5, 5, 5, d.x, d.y, d.z);
        PoseAt(model, 300);
        // The bone's y axis points back along the view, its z axis up the screen.
        const GrMatrix & a = Slot(model, 0);
        EXPECT_NEAR(a.m[0][1], -d.x, 1e-5);
        EXPECT_NEAR(a.m[1][1], -d.y, 1e-5);
        EXPECT_NEAR(a.m[2][1], -d.z, 1e-5);
        // Upright: z stays vertical and y turns to the camera in the plane.
        const GrMatrix & b = Slot(model, 1);
        const float      h = sqrtf(d.x * d.x + d.y * d.y);
        EXPECT_NEAR(b.m[0][2], 0.0f, 1e-6);
        EXPECT_NEAR(b.m[1][2], 0.0f, 1e-6);
        EXPECT_NEAR(b.m[2][2], 1.0f, 1e-6);
        EXPECT_NEAR(b.m[0][1], -d.x / h, 1e-5);
        EXPECT_NEAR(b.m[1][1], -d.y / h, 1e-5);
        EXPECT_NEAR(b.m[2][1], 0.0f, 1e-6);
    }
}

TEST_F(ModelPoseFixture, GlobalTextureAnimationsRunWhileTheSequenceIsFrozen) {
    File         file { L"PoseTex.mdl", 1 };
    Keys         slide { { 0, 1000 }, { 0, 0, 0, 1, 0, 0 } };
    Keys         grow { { 0, 1000 }, { 1, 1, 1, 2, 2, 2 } };
    ModelTexAnim anims[3] = {
        { Vec3 { 0, 0, 0 }, MODEL_TEXANIM_GLOBAL, 0, slide.Track(), {} },
        { Vec3 { 0, 0, 0 }, 0, 0, slide.Track(), {} },
        { Vec3 { 0.25f, 0, 0 }, MODEL_TEXANIM_PROJECTION, 0, {}, grow.Track() },
    };
    file.skel.m_texAnimCount = 3;
    file.skel.m_texAnims     = anims;
    Serve(file);
    CModel * model = Obj(Create(L"PoseTex.mdl"));
    for (int step = 0; step < 3; ++step) {
        PoseAt(model, 400);
        u32              count;
        const GrMatrix * tex = IGrModelGetTextureTransforms(IGrModelFromHandle(model->m_grModel), &count);
        ASSERT_EQ(count, 3u);
        const float clock = (float)(ModelGetTime() % 1000) / 1000.0f;
        EXPECT_NEAR(tex[0].m[0][3], clock - 0.5f, 1e-5) << step;
        EXPECT_NEAR(tex[1].m[0][3], 0.4f - 0.5f, 1e-5) << step;
        // Scale 1.4 at 400; the projection's half scale and flip after the centring.
        EXPECT_NEAR(tex[2].m[0][0], 0.7f, 1e-5);
        EXPECT_NEAR(tex[2].m[1][1], -0.7f, 1e-5);
        EXPECT_NEAR(tex[2].m[0][3], 0.25f, 1e-5);
        ModelAdvanceTime(0.00237f);
    }
}

TEST_F(ModelPoseFixture, DeepHierarchiesAndNonPositiveScalesAreRefused) {
    File deep { L"PoseDeep.mdl", MODEL_BONE_DEPTH_MAX + 1 };
    Serve(deep);
    File flat { L"PoseFlat.mdl", MODEL_BONE_DEPTH_MAX + 1 };
    for (u32 i = 1; i < flat.bones.size(); ++i)
        flat.bones[i].flags = 1;
    Serve(flat);
    File squash { L"PoseSquash.mdl", 1 };
    Keys scale { { 0, 10 }, { 1, 1, 1, 1, 0, 1 } };
    squash.bones[0].scale = scale.Track();
    Serve(squash);
    ModelTestFile::LogReader log;
    EXPECT_FALSE(Obj(Create(L"PoseDeep.mdl"))->m_stateFlags & MODEL_STATE_READY);
    EXPECT_TRUE(Obj(Create(L"PoseFlat.mdl"))->m_stateFlags & MODEL_STATE_READY);
    EXPECT_FALSE(Obj(Create(L"PoseSquash.mdl"))->m_stateFlags & MODEL_STATE_READY);
    const std::vector<std::string> lines = log.Lines(LOG_ERROR);
    size_t depthLines = 0, scaleLines = 0;
    for (const std::string & line : lines) {
        depthLines += line.find("bone depth") != std::string::npos;
        scaleLines += line.find("bone scale") != std::string::npos;
    }
    EXPECT_EQ(depthLines, 1u);
    EXPECT_EQ(scaleLines, 1u);
}

TEST_F(ModelPoseFixture, TheDeepestAcceptedChainPosesInsideTheCallersLevels) {
    // Every bone one level deeper, each turning, scaling and a billboard:
    // the most transform slots and levels a skeleton may take.
    File chain { L"PoseChain.mdl", MODEL_BONE_DEPTH_MAX };
    Keys turn { { 0, 1000 }, { 0, 0, 0, 1, 0, 0.6f, 0, 0.8f } };
    Keys grow { { 0, 1000 }, { 1, 1, 1, 1.01f, 1.01f, 1.01f } };
    for (ModelBone & bone : chain.bones) {
        bone.rotation = turn.Track();
        bone.scale    = grow.Track();
        bone.flags    = MODEL_BONE_BILLBOARD;
        bone.rest     = Vec3 { 0, 0, 1 };
    }
    chain.skel.m_finalPop = MODEL_BONE_DEPTH_MAX;
    Serve(chain);
    CModel * model = Obj(Create(L"PoseChain.mdl"));
    ASSERT_TRUE(model->m_stateFlags & MODEL_STATE_READY);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    for (int level = 0; level < 8; ++level) {
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 1, 0, 0 });
    }
    model->m_mainPlay.time = 1000;
    ModelPose(model, 0);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][3], 8.0f);
    GrTransformPop(GR_TRANSFORM_WORLD, 8);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][3], 0.0f);
}

} // namespace ModelPoseTest
