// Model skeleton chunk tests: the expanded skeleton chunk written from its layout, parsed into the skeleton record, and one malformed section per parse code.
#include "ModelChunkWriter.h"
#include "TestUtil.h"

#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelInt.h"

#include <functional>
#include <gtest/gtest.h>
#include <string.h>

namespace {

namespace Mcw = ModelChunkWriter;

// A parse of the skeleton's bytes with its storage.
struct SkelParsed {
    ModelSkeletonData   skel = {};
    ModelSkelInfo   info = {};
    ModelChunkStore store;
    u32             code = 0;
    explicit SkelParsed (const std::string & bytes, u32 soundPaths = 4) {
        code = ModelSkelParse(bytes.data(), (unsigned)bytes.size(), soundPaths, &skel, &info, &store);
    }
    explicit SkelParsed (const Mcw::Skeleton & s, u32 soundPaths = 4) : SkelParsed(Mcw::SkeletonBytes(s), soundPaths) {}
    ~SkelParsed () { ModelChunkStoreFree(&store); }
};

static Mcw::KeyTrack SkelTrack (std::vector<uint32_t> times, u32 floatsPerKey, float base) {
    Mcw::KeyTrack t;
    t.times = times;
    for (size_t k = 0; k < times.size() * floatsPerKey; ++k)
        t.values.push_back(base + (float)k);
    return t;
}

// A skeleton with something in every section.
static Mcw::Skeleton FullSkeleton () {
    Mcw::Skeleton s;
    s.sectionFlags = 0x1;
    s.cylinders    = { { 0, 20, 80, 5 }, { 1, 30, 90, 6 }, { 2, 40, 100, 7 } };
    s.actionPoints = { { 1, 2, 3, 4, 0, 0 } };
    s.bones.resize(2);
    s.bones[0].words[0] = 0x3F800000;
    s.bones[0].flags    = 0x100;
    s.bones[0].position = SkelTrack({ 0, 50000 }, 3, 1);
    s.bones[0].rotation = SkelTrack({ 0, 25000, 50000 }, 4, 10);
    s.bones[1].scale    = SkelTrack({ 0, 100000 }, 3, 20);
    s.visTracks         = { { 3, 1, { 0, 10 } } };
    s.keys              = { { 0, 1 }, { 50000, 2 }, { 100000, 3 }, { 7, 4 } };
    s.sequences.clear();
    s.sequences.push_back(Mcw::Sequence { 0, 5, 0, 100000, 0, 3, 77, 1.5f });
    s.sequences.push_back(Mcw::Sequence { 1, 9, 100000, 200000, 3, 3, 0, 0 });
    s.boneLists    = { { 0, 5, 0, { 1, 2 } } };
    s.sounds.resize(3);
    s.sounds[0].seqIndex = 0;
    s.sounds[0].time     = 10;
    s.sounds[0].path     = 3;
    s.sounds[0].value    = 2.5f;
    s.sounds[0].s[2]     = -4;
    s.sounds[1].seqIndex = 1;
    s.sounds[1].time     = 0;
    s.sounds[2].seqIndex = 0x10000;
    s.soundRecords       = { { 1, 2, 3 } };
    s.texAnims.resize(1);
    s.texAnims[0].id   = 0xAB;
    s.texAnims[0].a    = SkelTrack({ 0, 10 }, 3, 0);
    s.section40        = { { 0, 1, std::string(8, 'a') } };
    s.section400       = { { 0, 2, std::string(16, 'b') } };
    s.section800       = { { 0, 0, "" } };
    s.section2000      = { { 0, 1, std::string(5, 'c') } };
    s.section1000      = { { 0, 1, std::string(20, 'd') } };
    s.section8000      = { { 1, 2, 3 } };
    return s;
}

TEST(ModelSkelChunkTest, FullSkeletonFillsTheRecord) {
    SkelParsed p(FullSkeleton());
    ASSERT_EQ(0u, p.code);
    const ModelSkeletonData & s = p.skel;
    EXPECT_EQ(MODEL_SKELETON_FLAG_COMPOSITED | MODEL_SKELETON_FLAG_ANIMATED, s.m_skeletonFlags);
    EXPECT_EQ(40.0f, s.m_bounds[2].x);
    EXPECT_EQ(7.0f, s.m_bounds[2].z);
    ASSERT_EQ(1u, s.m_attachCount);
    EXPECT_EQ(1u, s.m_attach[0].id);
    ASSERT_EQ(2u, s.m_boneCount);
    EXPECT_EQ(1.0f, s.m_bones[0].rest.x);
    EXPECT_EQ(0x100u, s.m_bones[0].flags);
    ASSERT_EQ(3u, s.m_bones[0].rotation.keyCount);
    EXPECT_EQ(25000, s.m_bones[0].rotation.times[1]);
    EXPECT_EQ(14.0f, ((const float *)s.m_bones[0].rotation.values)[4]);
    EXPECT_EQ(2u, s.m_bones[1].scale.keyCount);
    EXPECT_EQ(25.0f, ((const float *)s.m_bones[1].scale.values)[5]);
    ASSERT_EQ(1u, s.m_visTrackCount);
    EXPECT_EQ(3u, s.m_visTracks[0].group);
    EXPECT_EQ(10, s.m_visTracks[0].keys.times[1]);
    ASSERT_EQ(2u, s.m_seqCount);
    EXPECT_EQ(5u, s.m_seqs[0].id);
    EXPECT_EQ(1u, s.m_seqs[1].owner);
    EXPECT_EQ(100000, s.m_seqs[1].startTime);
    EXPECT_EQ(3u, p.info.seqKeyCounts[0]);
    EXPECT_EQ(0u, p.info.seqKeyCounts[1]);   // first key 3, end key 3
    EXPECT_EQ(1.5f, p.info.seqValues[0]);
    // Runtime keys: the byte and the time in seconds.
    const u8 * key = (const u8 *)p.info.seqRuntimeKeys + 8;
    u32        value;
    float      seconds;
    memcpy(&value, key, 4);
    memcpy(&seconds, key + 4, 4);
    EXPECT_EQ(2u, value);
    EXPECT_FLOAT_EQ(0.5f, seconds);
    ASSERT_EQ(1u, s.m_deformers.count);
    EXPECT_EQ(5u, s.m_deformers.records[0].seqId);
    EXPECT_EQ(2u, s.m_deformers.records[0].numbers[1]);
    ASSERT_EQ(3u, s.m_soundEventCount);
    EXPECT_EQ(3u, s.m_soundEvents[0].pathIndex);
    EXPECT_EQ(2.5f, s.m_soundEvents[0].distance);
    EXPECT_EQ(-4, s.m_soundEvents[0].position[2]);
    EXPECT_EQ(0x10000u, s.m_soundEventSeqs[2]);
    EXPECT_EQ(1u, p.info.soundRecordCount);
    ASSERT_EQ(1u, s.m_texAnimCount);
    EXPECT_EQ(0xABu, s.m_texAnims[0].name);
    EXPECT_EQ(2u, s.m_texAnims[0].translation.keyCount);
    EXPECT_EQ(1u, p.info.sectionCounts[1]);
    EXPECT_EQ(24u, p.info.sectionBytes[1]);
    EXPECT_EQ(1u, p.info.section8000Count);
    EXPECT_EQ(5000.0f, s.m_impostorDistance);
    EXPECT_EQ(0u, ModelSkelValidate(Mcw::SkeletonBytes(FullSkeleton()).data(),
                                    (unsigned)Mcw::SkeletonBytes(FullSkeleton()).size()));
}

TEST(ModelSkelChunkTest, CylinderSlotsFillInOrder) {
    Mcw::Skeleton s;
    s.cylinders = { { 0, 10, 20, 1 }, { 2, 30, 40, 2 } };
    SkelParsed p(s);
    ASSERT_EQ(0u, p.code);
    const Vec3 expect[3] = { { 10, 20, 1 }, { 10, 20, 1 }, { 30, 40, 2 } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expect[i].x, p.skel.m_bounds[i].x) << i;
        EXPECT_EQ(expect[i].y, p.skel.m_bounds[i].y) << i;
        EXPECT_EQ(expect[i].z, p.skel.m_bounds[i].z) << i;
    }
    SkelParsed none { Mcw::Skeleton() };
    ASSERT_EQ(0u, none.code);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(36.0f, none.skel.m_bounds[i].x);
        EXPECT_EQ(72.0f, none.skel.m_bounds[i].y);
        EXPECT_EQ(0.0f, none.skel.m_bounds[i].z);
    }
}

TEST(ModelSkelChunkTest, OnlyTheStillSkeletonIsNotAnimated) {
    struct Case {
        const char *                         what;
        std::function<void(Mcw::Skeleton &)> change;
        bool                                 animated;
    };
    const Case cases[] = {
        { "still", [](Mcw::Skeleton &) {}, false },
        { "two sequences", [](Mcw::Skeleton & s) { s.sequences.push_back(Mcw::Sequence { 0, 1 }); }, true },
        { "visibility track", [](Mcw::Skeleton & s) { s.visTracks = { { 0, 0, {} } }; }, true },
        { "two bones", [](Mcw::Skeleton & s) { s.bones.resize(2); }, true },
        { "bone keys", [](Mcw::Skeleton & s) { s.bones[0].scale = SkelTrack({ 0, 1 }, 3, 1); }, true },
        { "negative last pop", [](Mcw::Skeleton & s) { s.lastPop = -1; }, true },
        { "section 0x40", [](Mcw::Skeleton & s) { s.section40 = { { 0, 0, "" } }; }, true },
        { "texture animation", [](Mcw::Skeleton & s) { s.texAnims.resize(1); }, true },
    };
    for (const Case & c : cases) {
        Mcw::Skeleton s;
        c.change(s);
        SkelParsed p(s);
        ASSERT_EQ(0u, p.code) << c.what;
        EXPECT_EQ(c.animated, (p.skel.m_skeletonFlags & MODEL_SKELETON_FLAG_ANIMATED) != 0) << c.what;
    }
}

TEST(ModelSkelChunkTest, SectionFlagsAndViewDistance) {
    struct Case {
        u32   sectionFlags;
        float stored;
        float radius, height;
        u32   flags;
        float distance;
    };
    const Case cases[] = {
        { 0x0, 0, 10, 100, 0, 3000 },
        { 0x2, -5, 2000, 100, MODEL_SKELETON_FLAG_IMPOSTOR, 16000 },
        { 0x4, 4321, 2000, 100, MODEL_SKELETON_FLAG_IMPOSTOR, 4321 },
        { 0x1, 1, 10, 100, MODEL_SKELETON_FLAG_COMPOSITED, 1 },
    };
    for (const Case & c : cases) {
        Mcw::Skeleton s;
        s.sectionFlags = c.sectionFlags;
        s.viewDistance = c.stored;
        s.cylinders    = { { 0, c.radius, c.height, 0 } };
        SkelParsed p(s);
        ASSERT_EQ(0u, p.code);
        EXPECT_EQ(c.flags, p.skel.m_skeletonFlags & ~MODEL_SKELETON_FLAG_ANIMATED) << c.sectionFlags;
        EXPECT_EQ(c.distance, p.info.viewDistance) << c.stored;
        EXPECT_EQ(c.distance, p.skel.m_impostorDistance) << c.stored;
    }
}

TEST(ModelSkelChunkTest, ValidationWantsTheSectionsToFillTheChunk) {
    Mcw::Skeleton s;
    std::string   exact = Mcw::SkeletonBytes(s);
    EXPECT_EQ(0u, ModelSkelValidate(exact.data(), (unsigned)exact.size()));
    s.trailing       = "x";
    std::string more = Mcw::SkeletonBytes(s);
    EXPECT_EQ(4u, ModelSkelValidate(more.data(), (unsigned)more.size()));
    // The loader itself does not mind.
    EXPECT_EQ(0u, SkelParsed(more).code);
}

TEST(ModelSkelChunkTest, SoundEffectsOfNoSequenceComeLast) {
    Mcw::Skeleton s;
    s.sounds.resize(3);
    s.sounds[0].time     = 1;
    s.sounds[1].time     = 2;
    s.sounds[2].seqIndex = 0x10000;
    SkelParsed p(s);
    ASSERT_EQ(0u, p.code);
    EXPECT_EQ(0x10000u, p.skel.m_soundEventSeqs[2]);
    EXPECT_EQ(2, p.skel.m_soundEvents[1].time);
}

} // namespace

namespace {

// What the parser fills is what the runtime's one validation pass accepts.
TEST(ModelSkelChunkTest, ParsedRecordPassesTheValidation) {
    Mcw::Skeleton s;
    s.cylinders = { { 0, 20, 80, 0 } };
    s.bones.resize(2);
    s.bones[1].flags            = 0x1;   // pops back to the root
    s.bones[0].rotation.times  = { 0, 50000 };
    s.bones[0].rotation.values = { 0, 0, 0, 1, 0, 0, 0, 1 };
    s.keys                     = { { 0, 1 } };
    s.sequences                = { Mcw::Sequence { 0, 3, 0, 100000, 0, 1 }, Mcw::Sequence { 0, 4 } };
    s.boneLists                = { { 0, 3, 0, { 1, 2 } } };
    s.visTracks                = { { 2, 1, { 0, 10 } } };
    SkelParsed p(s);
    ASSERT_EQ(0u, p.code);
    CModelSkel * skel                   = new CModelSkel(L"Parsed.mdl");
    *static_cast<ModelSkeletonData *>(skel) = p.skel;
    EXPECT_TRUE(ModelValidateSkel(skel));
    *static_cast<ModelSkeletonData *>(skel) = ModelSkeletonData();
    delete skel;
}

} // namespace
