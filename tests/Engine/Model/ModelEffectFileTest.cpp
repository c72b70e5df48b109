// ModelEffectFileTest: clouds, emitters, streaks, lightning systems, light animations, cloths and the skeleton's named tracks read back from a written model file as the records they were written from, and checked as any model's records.
#include "ModelFileWriter.h"
#include "ModelTestFile.h"

#include <stdio.h>

#include <string.h>

namespace ModelEffectFileTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

class ModelEffectFileFixture : public ModelTestFile::Fixture {
protected:
    // Both records of the name as the loader left them.
    static CModelGeom * LoadGeom (const wchar_t * name) {
        CModelGeom * geom = nullptr;
        CModelSkel * skel = nullptr;
        EXPECT_TRUE(ModelFileLoad(name, &geom, &skel));
        return geom;
    }
    static CModelSkel * LoadSkel (const wchar_t * name) {
        CModelGeom * geom = nullptr;
        CModelSkel * skel = nullptr;
        EXPECT_TRUE(ModelFileLoad(name, &geom, &skel));
        return skel;
    }
};

// A file with two of every effect, each field of its own value, whose
// emitters hang on the points in the other order than their clouds.
static void Fill (File & f) {
    f.AddPoint(7, Vec3 { 1, 2, 3 });
    f.AddPoint(8, Vec3 { 4, 5, 6 });
    f.AddLayered(0, { 0 });
    for (u32 i = 0; i < 2; ++i) {
        const u32       c = f.AddCloud(i);
        ModelCloudRec & r = f.clouds[c];
        r.transformSlot   = i ? 1 : -1;
        r.flags           = 1 + i;
        r.scale           = 1.5f + i;
        r.force           = Vec3 { 0.25f, -0.5f, 0.75f + i };
        r.acceleration    = Vec3 { -1.25f, 2.5f, -3.75f - i };
        r.drag            = 0.125f + i;
        r.lifetime[0]     = 0.5f + i;
        r.lifetime[1]     = 2.5f + i;
        r.scaleAnim       = 0x51 + i;
        r.flipbook[0]     = 4;
        r.flipbook[1]     = 2;
        r.flipbook[2]     = 1 + i;
        r.flipbook[3]     = 5;
        r.flipbookFps     = 12.5f + i;
    }
    // Cloud 1's emitter on point 0, cloud 0's on point 1.
    for (u32 i = 0; i < 2; ++i) {
        const u32         e = f.AddEmitter(1 - i, i, i ? MODEL_EMIT_LINE : MODEL_EMIT_RECT);
        ModelEmitterRec & r = f.emitters[e];
        r.period            = 0.03f + i;
        r.spread[0]         = 0.1f;
        r.spread[1]         = 0.2f + i;
        r.velocity          = Vec3 { 3, -4, 5.5f + i };
        r.inherit[0]        = 0.3f;
        r.inherit[1]        = 0.4f + i;
        r.radial[0]         = 0.6f;
        r.radial[1]         = 0.7f + i;
        r.randomSpeed[0]    = 1.1f;
        r.randomSpeed[1]    = 1.2f + i;
        r.mass[0]           = 2.1f;
        r.mass[1]           = 2.2f + i;
    }
    for (u32 i = 0; i < 2; ++i) {
        const u32 s = f.AddStreak(i, 1 - i);
        f.streaks[s].transformSlot = i ? 2 : -1;
        ModelStreakEmitterRec & r = f.streakEmitters[s];
        r.flags        = 0x8 | (2 + i);
        r.colourTrack  = 0x71 + i;
        r.ends[0]      = Vec3 { -1, -2, -3.5f - i };
        r.ends[1]      = Vec3 { 1, 2, 3.5f + i };
        r.lifeTime     = 0.75f + i;
        r.period       = 0.05f + i;
        r.textureScale = 1.25f + i;
    }
    for (u32 i = 0; i < 2; ++i) {
        const u32           l = f.AddLightning(i, 1 - i, i);
        ModelLightningRec & r = f.lightnings[l];
        r.flags        = MODEL_LIGHTNING_TARGET_Z << i;
        r.grFlags      = 1 - i;
        r.lifetime[0]  = 0.2f + i;
        r.lifetime[1]  = 0.9f + i;
        r.rejitterRate = 7.5f + i;
        r.segments     = 6 + i;
        r.scrollRate   = -0.5f - i;
        r.repeatLength = 33 + i;
        r.halfWidth    = 2.5f + i;
        r.jitter       = 0.35f + i;
        ModelLightningEnd & source = f.lightningEnds[2 * l];
        source.kind       = 2;
        source.period     = 0.15f + i;
        source.spread[0]  = 0.5f;
        source.spread[1]  = 1.5f + i;
        source.targetMask = 0x5 + i;
        ModelLightningEnd & target = f.lightningEnds[2 * l + 1];
        target.kind      = 1;
        target.spread[0] = 0.25f;
        target.spread[1] = 0.75f + i;
    }
    f.AddCloth(1);
}

static void ExpectSameEnds (const ModelLightningEnd * got, const ModelLightningEnd * want, u32 count) {
    for (u32 k = 0; k < count; ++k) {
        EXPECT_EQ(got[k].attachPoint, want[k].attachPoint);
        EXPECT_EQ(got[k].kind, want[k].kind);
        EXPECT_EQ(got[k].period, want[k].period);
        EXPECT_EQ(got[k].spread[0], want[k].spread[0]);
        EXPECT_EQ(got[k].spread[1], want[k].spread[1]);
        EXPECT_EQ(got[k].targetMask, want[k].targetMask);
    }
}

TEST_F(ModelEffectFileFixture, EffectRecordsComeBackFromTheFileAsWritten) {
    File f(L"EffectAll.mdl");
    Fill(f);
    Serve(f);
    ASSERT_TRUE(f.OnDisk());
    const CModelGeom * g = LoadGeom(L"EffectAll.mdl");
    ASSERT_TRUE(g && g->m_valid);

    ASSERT_EQ(g->m_cloudCount, 2u);
    for (u32 i = 0; i < 2; ++i)
        EXPECT_EQ(memcmp(&g->m_clouds[i], &f.clouds[i], sizeof(ModelCloudRec)), 0) << "cloud " << i;
    // In point order, each still naming its own cloud.
    ASSERT_EQ(g->m_emitterCount, 2u);
    for (u32 i = 0; i < 2; ++i)
        EXPECT_EQ(memcmp(&g->m_emitters[i], &f.emitters[i], sizeof(ModelEmitterRec)), 0) << "emitter " << i;
    EXPECT_EQ(g->m_emitters[0].cloud, 1u);

    ASSERT_EQ(g->m_streakSystemCount, 2u);
    ASSERT_EQ(g->m_streakCount, 2u);
    for (u32 i = 0; i < 2; ++i) {
        EXPECT_EQ(memcmp(&g->m_streakSystems[i], &f.streaks[i], sizeof(ModelStreakRec)), 0) << "streak system " << i;
        EXPECT_EQ(memcmp(&g->m_streakEmitters[i], &f.streakEmitters[i], sizeof(ModelStreakEmitterRec)), 0)
            << "streak " << i;
    }

    ASSERT_EQ(g->m_lightningCount, 2u);
    for (u32 i = 0; i < 2; ++i) {
        const ModelLightningRec & got  = g->m_lightnings[i];
        const ModelLightningRec & want = f.lightnings[i];
        EXPECT_EQ(got.material, want.material);
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_EQ(got.grFlags, want.grFlags);
        EXPECT_EQ(got.lifetime[0], want.lifetime[0]);
        EXPECT_EQ(got.lifetime[1], want.lifetime[1]);
        EXPECT_EQ(got.rejitterRate, want.rejitterRate);
        EXPECT_EQ(got.segments, want.segments);
        EXPECT_EQ(got.scrollRate, want.scrollRate);
        EXPECT_EQ(got.repeatLength, want.repeatLength);
        EXPECT_EQ(got.halfWidth, want.halfWidth);
        EXPECT_EQ(got.jitter, want.jitter);
        ASSERT_EQ(got.sourceCount, 1u);
        ASSERT_EQ(got.targetCount, 1u);
        ExpectSameEnds(got.sources, want.sources, 1);
        ExpectSameEnds(got.targets, want.targets, 1);
    }

    ASSERT_EQ(g->m_clothCount, 1u);
    const ModelClothRec & cloth = g->m_cloths[0];
    const ModelClothRec & want  = f.cloths[0];
    EXPECT_EQ(cloth.material, 1u);
    EXPECT_EQ(cloth.rigidness, want.rigidness);
    EXPECT_EQ(cloth.weight, want.weight);
    ASSERT_EQ(cloth.vertexCount, 3u);
    EXPECT_EQ(memcmp(cloth.vertices, want.vertices, 3 * 5 * sizeof(float)), 0);
    ASSERT_EQ(cloth.constraintCount, 3u);
    EXPECT_EQ(memcmp(cloth.constraintPairs, want.constraintPairs, 3 * 4), 0);
    EXPECT_EQ(memcmp(cloth.restLengths, want.restLengths, 3 * 4), 0);

    // Unbound systems count as the root transform, and moving effects
    // make the geometry animated.
    EXPECT_TRUE(g->m_geometryFlags & MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM);
    EXPECT_TRUE(g->m_geometryFlags & MODEL_GEOMETRY_FLAG_ANIMATED);
}

TEST_F(ModelEffectFileFixture, LightAnimationKeysComeBackOnTheirTicks) {
    File f(L"EffectLamp.mdl");
    f.AddLight(1, 10, 20, 30, 2.0f, 1.0f, 5.0f);
    static const i32 s_times[3]   = { 0, 33333, 1000001 };
    static const u8  s_colours[3][4] = { { 1, 2, 3, 0 }, { 4, 5, 6, 0 }, { 7, 8, 9, 0 } };
    static const float s_values[3] = { 0.5f, 1.5f, 2.5f };
    ModelLightAnim a {};
    a.lightId   = 1;
    a.colour    = ModelKeyTrack { 3, s_times, s_colours };
    a.rangeEnd  = ModelKeyTrack { 2, s_times + 1, s_values };
    f.lightAnims.push_back(a);
    Serve(f);
    ASSERT_TRUE(f.OnDisk());
    const CModelGeom * g = LoadGeom(L"EffectLamp.mdl");
    ASSERT_TRUE(g && g->m_valid);
    ASSERT_EQ(g->m_lightAnimCount, 1u);
    const ModelLightAnim & got = g->m_lightAnims[0];
    EXPECT_EQ(got.lightId, 1u);
    ASSERT_EQ(got.colour.keyCount, 3u);
    for (u32 k = 0; k < 3; ++k)
        EXPECT_EQ(got.colour.times[k], s_times[k]);
    EXPECT_EQ(memcmp(got.colour.values, s_colours, sizeof s_colours), 0);
    EXPECT_EQ(got.intensity.keyCount, 0u);
    ASSERT_EQ(got.rangeEnd.keyCount, 2u);
    EXPECT_EQ(got.rangeEnd.times[1], 1000001);
    EXPECT_EQ(((const float *)got.rangeEnd.values)[1], 1.5f);
}

// Values the header's walk cannot judge reach the checks every model's
// records get: the model is refused with the reason, once.
TEST_F(ModelEffectFileFixture, EffectValuesFromTheFileAreChecked) {
    static const ModelTestFile::Refusal s_cases[] = {
        { "emitter parameters", [](File & f) { f.emitters[0].mass[0] = 0; } },
        { "cloud parameters", [](File & f) { f.clouds[1].lifetime[0] = 0; } },
        { "emitter attachment point", [](File & f) { f.emitters[1].attachPoint = 9; } },
        { "streak system", [](File & f) { f.streakEmitters[1].system = 5; } },
        { "streak parameters", [](File & f) { f.streakEmitters[0].period = 0; } },
        { "lightning parameters", [](File & f) { f.lightnings[1].segments = 0; } },
        { "lightning ends", [](File & f) { f.lightningEnds[3].spread[0] = 9; } },
        { "material index", [](File & f) { f.lightnings[0].material = 40; } },
        { "cloth rigidness", [](File & f) { f.cloths[0].rigidness = 0; } },
    };
    for (size_t i = 0; i < sizeof s_cases / sizeof s_cases[0]; ++i) {
        std::string  narrow = "EffectBad" + std::to_string(i) + ".mdl";
        std::wstring name(narrow.begin(), narrow.end());
        File         f(name.c_str());
        Fill(f);
        s_cases[i].spoil(f);
        Serve(f);
        ASSERT_TRUE(f.OnDisk()) << s_cases[i].what;
        LogReader log;
        HModel    model = Create(name.c_str());
        EXPECT_FALSE(ModelIsReady(model)) << s_cases[i].what;
        const std::string expected = "Model: invalid model file '" + narrow + "' (" + s_cases[i].what + ")";
        EXPECT_EQ(log.Count(LOG_ERROR, expected.c_str()), 1u) << expected;
    }
}

TEST_F(ModelEffectFileFixture, NamedTracksOfEveryKindComeBackWithTheirKeys) {
    static const i32   s_times[2]     = { 0, 70000 };
    static const u8    s_colours[2][4] = { { 10, 20, 30, 40 }, { 50, 60, 70, 80 } };
    static const float s_scalars[2]   = { 0.5f, 2.0f };
    static const u8    s_bytes[2]     = { 7, 200 };
    static const float s_floats[2][4] = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
    File f(L"EffectTracks.mdl");
    f.colourTracks = { { 0xC1, { 2, s_times, s_colours } }, { 0xC2, { 0, nullptr, nullptr } } };
    f.scalarTracks = { { 0x51, { 2, s_times, s_scalars } } };
    Serve(f);
    ASSERT_TRUE(f.OnDisk());
    const CModelSkel * k = LoadSkel(L"EffectTracks.mdl");
    ASSERT_TRUE(k && k->m_valid);
    ASSERT_EQ(k->m_colourTrackCount, 2u);
    EXPECT_EQ(k->m_colourTracks[0].name, 0xC1u);
    EXPECT_EQ(k->m_colourTracks[1].name, 0xC2u);
    ASSERT_EQ(k->m_colourTracks[0].keys.keyCount, 2u);
    EXPECT_EQ(k->m_colourTracks[0].keys.times[1], 70000);
    EXPECT_EQ(memcmp(k->m_colourTracks[0].keys.values, s_colours, sizeof s_colours), 0);
    EXPECT_EQ(k->m_colourTracks[1].keys.keyCount, 0u);
    ASSERT_EQ(k->m_scalarTrackCount, 1u);
    EXPECT_EQ(k->m_scalarTracks[0].name, 0x51u);
    ASSERT_EQ(k->m_scalarTracks[0].keys.keyCount, 2u);
    EXPECT_EQ(((const float *)k->m_scalarTracks[0].keys.values)[1], 2.0f);
    // A colour track animates the skeleton that otherwise would stand still.
    EXPECT_TRUE(k->m_skeletonFlags & MODEL_SKELETON_FLAG_ANIMATED);

    // Byte and four-float tracks have no field of the test file: their
    // records go into the skeleton's data.
    ModelSkeletonData bytesAndFloats {};
    const ModelNamedTrack byteTrack  = { 0xB1, { 2, s_times, s_bytes } };
    const ModelNamedTrack floatTrack = { 0xF1, { 2, s_times, s_floats } };
    File g(L"EffectParamTracks.mdl");
    g.Finish();
    bytesAndFloats = g.skel;
    bytesAndFloats.m_byteTrackCount  = 1;
    bytesAndFloats.m_byteTracks      = &byteTrack;
    bytesAndFloats.m_floatTrackCount = 1;
    bytesAndFloats.m_floatTracks     = &floatTrack;
    std::string                              bytes;
    std::vector<ModelTestFileBytes::Written> anims;
    ASSERT_TRUE(ModelTestFileBytes::Write(bytesAndFloats, g.geom, {}, &bytes, &anims));
    FILE * out = _wfopen(L"EffectParamTracks.mdl", L"wb");
    ASSERT_TRUE(out);
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    const CModelSkel * p = LoadSkel(L"EffectParamTracks.mdl");
    ASSERT_TRUE(p && p->m_valid);
    ASSERT_EQ(p->m_byteTrackCount, 1u);
    EXPECT_EQ(p->m_byteTracks[0].name, 0xB1u);
    ASSERT_EQ(p->m_byteTracks[0].keys.keyCount, 2u);
    EXPECT_EQ(((const u8 *)p->m_byteTracks[0].keys.values)[1], 200);
    ASSERT_EQ(p->m_floatTrackCount, 1u);
    ASSERT_EQ(p->m_floatTracks[0].keys.keyCount, 2u);
    EXPECT_EQ(memcmp(p->m_floatTracks[0].keys.values, s_floats, sizeof s_floats), 0);
}

// A key time past the runtime's signed ticks fails the skeleton with its
// section's code, logged, rather than running backwards.
TEST_F(ModelEffectFileFixture, ATrackTimeBeyondTheTicksFailsTheSkeleton) {
    ModelChunkWriter::Skeleton s;
    ModelFileWriter::Bytes     keys;
    keys.Word(0);
    keys.Word(0x01020304);
    keys.Word(0x80000000u);
    keys.Word(0x05060708);
    s.section40 = { ModelChunkWriter::Counted { 0xC1, 2, keys.data } };
    const std::string bytes = ModelFileWriter::File({ ModelChunkWriter::SkeletonChunk(s) });
    FILE *            out   = _wfopen(L"EffectLateKey.mdl", L"wb");
    ASSERT_TRUE(out);
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    LogReader    log;
    CModelGeom * geom = nullptr;
    CModelSkel * k    = nullptr;
    EXPECT_FALSE(ModelFileLoad(L"EffectLateKey.mdl", &geom, &k));
    if (k) {
        EXPECT_FALSE(k->m_valid);
        EXPECT_EQ(k->m_colourTrackCount, 0u);
    }
    EXPECT_EQ(log.Count(LOG_ERROR, "Model: load failed on 'EffectLateKey.mdl' (18)"), 1u);
}

} // namespace ModelEffectFileTest
