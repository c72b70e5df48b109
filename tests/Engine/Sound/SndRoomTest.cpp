// SndRoomTest: room presets blended from environment sounds, the effects switch, and occlusion through a sight query of the test's own.
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Services/Profile.h"
#include "Base/Services/Riff.h"
#include "SndScriptWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <math.h>

#include <string>

namespace {

u32 s_roomMs;
u32 RoomClock () {
    return s_roomMs;
}

// The map's sight query as the test sets it: every segment blocked at s_hitAt.
float    s_hitAt;
unsigned s_queries;
u32      s_queryFlags;
bool     Sight (const Vec3 &, const Vec3 &, u32 flags, float * fraction, float) {
    ++s_queries;
    s_queryFlags = flags;
    *fraction    = s_hitAt;
    return s_hitAt < 1.0f;
}

// A sound whose script names an environment.
class EnvSound : public CSndRoomEnvSource {
public:
    EnvSound (i32 environment, i32 volume) : m_volume(volume) {
        using namespace SndScriptWriter;
        std::vector<std::wstring> names;
        std::string               code = Asm().Call(ENV, { environment }).Call(WAIT, { 100 }).code;
        std::string               file = File(&names, &code);
        HRiff                     riff = RiffOpenData(0, (unsigned)file.size(), file.data());
        m_code                         = SndScriptCodeLoad(L"Sounds\\env.sfx", riff);
        HandleClose(riff);
        m_context = SndScriptContextCreate(m_code, nullptr, 0.0f, 0);
        SndScriptRun(m_context);
    }
    ~EnvSound () {
        SndRoomEnvironmentRemove(this);
        HandleClose(m_context);
        HandleClose(m_code);
    }
    HandleRec * RoomScriptContext () override { return m_context; }
    i32         RoomVolumeMb () override { return m_volume; }

    HSndScriptCode    m_code;
    HSndScriptContext m_context;
    i32               m_volume;
};

class SndRoomTest : public ::testing::Test {
protected:
    void SetUp () override {
        SndShutdown();
        m_oldClock = SndSetClockForTest(RoomClock);
        s_roomMs   = 10000;
        s_hitAt    = 1.0f;
        s_queries  = 0;
        m_folder   = TestScratchFolder(L"SndRoomTest");
        SndSetDevice(SND_DEVICE_MUTE);
        SndInitialize(1);
        SndSetRoomEffects(true);
        SndSetSpeakerMode(3);
        SndSetSightQuery(Sight);
        SndSetListener(Vec3(0.0f, 0.0f, 120.0f), Vec3(0.0f, 1.0f, 0.0f));
        // The room fader at full scale, whatever ran before.
        SndRoomFadeTo(1.0f, 0);
        SndRoomFaderUpdate();
    }
    void TearDown () override {
        SndSetSightQuery(nullptr);
        SndShutdown();
        SndResetSettings();
        SndSetDevice(SND_DEVICE_DEFAULT);
        SndSetClockForTest(m_oldClock);
        TestRemoveTree(m_folder);
    }
    // Two presets: a cave with every key and a hall with only its room.
    void LoadPresets () {
        HProfile profile = ProfileCreate();
        ProfileSetString(profile, L"Cave", L"RoomEffect", L"-200", 0);
        ProfileSetString(profile, L"Cave", L"RoomEffectHF", L"-3000", 0);
        ProfileSetString(profile, L"Cave", L"DecayTime", L"8.5", 0);
        ProfileSetString(profile, L"Cave", L"Reverb", L"1000", 0);
        ProfileSetString(profile, L"Cave", L"ReverbPan", L"1", 0);
        ProfileSetString(profile, L"Cave", L"ReverbPan", L"-0.5", 1);
        ProfileSetString(profile, L"Hall", L"RoomEffect", L"-700", 0);
        std::wstring path = m_folder + L"\\rooms.ini";
        ASSERT_TRUE(ProfileSave(profile, path.c_str()));
        HandleClose(profile);
        ASSERT_TRUE(SndLoadRoomEffects(path.c_str()));
        ASSERT_EQ(SndRoomPresetCount(), 2u);
    }

    SndClockProc m_oldClock = nullptr;
    std::wstring m_folder;
};

} // namespace

TEST_F(SndRoomTest, AbsentKeysTakeTheBasePreset) {
    LoadPresets();
    const SndRoomPreset * hall = SndRoomPresetGet(1);
    SndRoomPreset         want = s_sndBasePreset;
    want.room                  = -700;
    EXPECT_EQ(memcmp(hall, &want, sizeof(want)), 0);
    EXPECT_EQ(SndRoomPresetGet(0)->reverbPan[1], -0.5f);
}

TEST_F(SndRoomTest, OneEnvironmentAtFullVolumeGivesItsPresetAndHalfVolumeHalfway) {
    LoadPresets();
    const SndRoomPreset & cave = *SndRoomPresetGet(0);
    {
        EnvSound sound(0, 0);
        SndRoomEnvironmentAdd(&sound);
        SndRoomEnvironmentsUpdate();
        const SndRoomPreset & now = SndRoomGetCurrentForTest();
        EXPECT_EQ(now.room, cave.room);
        EXPECT_EQ(now.roomHF, cave.roomHF);
        EXPECT_EQ(now.reverb, cave.reverb);
        EXPECT_FLOAT_EQ(now.decayTime, cave.decayTime);
        EXPECT_FLOAT_EQ(now.reverbPan[1], cave.reverbPan[1]);
        EXPECT_FLOAT_EQ(now.echoTime, cave.echoTime);
    }
    {
        // 10^(-602 / 2000) is about one half.
        EnvSound sound(0, -602);
        SndRoomEnvironmentAdd(&sound);
        SndRoomEnvironmentsUpdate();
        const SndRoomPreset & now = SndRoomGetCurrentForTest();
        EXPECT_NEAR(now.room, (-10000 + cave.room) / 2, 5);
        EXPECT_NEAR(now.reverb, (-10000 + cave.reverb) / 2, 5);
        EXPECT_NEAR(now.decayTime, (0.1f + cave.decayTime) / 2, 0.01f);
        EXPECT_NEAR(now.reverbPan[1], (-1.0f + cave.reverbPan[1]) / 2, 0.01f);
    }
}

TEST_F(SndRoomTest, IdenticalUpdatesSendOnce) {
    LoadPresets();
    EnvSound sound(1, 0);
    SndRoomEnvironmentAdd(&sound);
    SndRoomEnvironmentAdd(&sound);
    const unsigned before = SndRoomGetPresetSendsForTest();
    SndRoomEnvironmentsUpdate();
    SndRoomEnvironmentsUpdate();
    EXPECT_EQ(SndRoomGetPresetSendsForTest(), before + 1);
    EXPECT_EQ(SndRoomGetCurrentForTest().room, -700);
}

TEST_F(SndRoomTest, AnEnvironmentBeyondThePresetsNamesNone) {
    LoadPresets();
    EnvSound beyond(2, 0), negative(-1, 0);
    SndRoomEnvironmentAdd(&beyond);
    SndRoomEnvironmentAdd(&negative);
    const unsigned before = SndRoomGetPresetSendsForTest();
    SndRoomEnvironmentsUpdate();
    EXPECT_EQ(SndRoomGetPresetSendsForTest(), before);
}

TEST_F(SndRoomTest, EffectsOffSilenceTheRoom) {
    SndSetRoomEffects(false);
    const SndRoomPreset & now = SndRoomGetCurrentForTest();
    EXPECT_EQ(now.room, -10000);
    EXPECT_EQ(now.roomHF, 0);
    EXPECT_EQ(now.roomLF, 0);
    EXPECT_EQ(now.reverb, s_sndBasePreset.reverb);
    SndSourceEffect effect;
    SndSourceEffectDefault(&effect);
    float       target = 1.0f, next = 0.0f;
    const float at[3]  = { 1000.0f, 0.0f, 0.0f };
    SndSourceEffectUpdate(at, -500, &effect, &target, &next);
    EXPECT_EQ(effect.room, -10000);
    EXPECT_EQ(effect.roomHF, -10000);
    EXPECT_EQ(s_queries, 0u);
    SndSetRoomEffects(true);
    SndSourceEffectUpdate(at, -500, &effect, &target, &next);
    EXPECT_EQ(effect.room, -500);
}

TEST_F(SndRoomTest, OcclusionTargetsByDistanceAndQuality) {
    struct Case {
        float distance;
        int   quality;
        float hitAt;
        bool  ray;
        float target;
    };
    const Case cases[] = {
        { 250.0f, 3, 0.5f, true, 0.4f - 0.2f * (62500.0f / 35942400.0f) },
        { 250.0f, 3, 0.8f, true, 1.0f },         // a hit past three quarters does not occlude
        { 200.0f, 3, 0.5f, false, 1.0f },
        { 250.0f, 2, 0.5f, false, 1.0f },
        { 9000.0f, 4, 0.1f, true, 0.2f },
    };
    for (const Case & c : cases) {
        SndSetSpeakerMode(c.quality);
        SndRoomFaderUpdate();
        s_hitAt   = c.hitAt;
        s_queries = 0;
        SndSourceEffect effect;
        SndSourceEffectDefault(&effect);
        float       target = 1.0f, next = 0.0f;
        const float at[3]  = { c.distance, 0.0f, 0.0f };
        SndSourceEffectUpdate(at, 0, &effect, &target, &next);
        EXPECT_EQ(s_queries, c.ray ? 1u : 0u) << c.distance;
        EXPECT_NEAR(target, c.target, 1e-5f) << c.distance;
        // The first update jumps to the target.
        EXPECT_EQ(effect.occlusion, SndVolumeToMb(target)) << c.distance;
        if (c.ray) {
            EXPECT_EQ(s_queryFlags, 0x1Cu);
            EXPECT_GE(next, 10.0f + 1.5f);
            EXPECT_LE(next, 10.0f + 2.0f);
        }
    }
}

TEST_F(SndRoomTest, AtMostThreeRaysAnUpdateForSoundsWithAResult) {
    s_hitAt = 0.5f;
    struct Sound {
        SndSourceEffect effect;
        float           target;
        float           next;
    } sounds[5];
    const float at[3] = { 1000.0f, 0.0f, 0.0f };
    SndRoomFaderUpdate();
    for (Sound & s : sounds) {
        SndSourceEffectDefault(&s.effect);
        s.target = 1.0f;
        s.next   = 0.0f;
        SndSourceEffectUpdate(at, 0, &s.effect, &s.target, &s.next);
    }
    // A sound's first call always looks.
    EXPECT_EQ(s_queries, 5u);
    const i32 first = sounds[0].effect.occlusion;
    EXPECT_LT(first, -700);
    // Two updates, so that the second has an elapsed time of its own.
    for (int i = 0; i < 2; ++i) {
        s_roomMs += 1500;
        SndUpdate();
    }
    SndRoomFaderUpdate();
    s_queries = 0;
    for (Sound & s : sounds)
        SndSourceEffectUpdate(at, 0, &s.effect, &s.target, &s.next);
    EXPECT_EQ(s_queries, 3u);
    EXPECT_EQ(SndRoomGetRaysForTest(), 3u);
    // The three that looked stay occluded; the two left without a ray head for
    // the clear level no faster than half a unit a second (0.1 in 200 ms).
    EXPECT_EQ(sounds[0].effect.occlusion, first);
    EXPECT_EQ(sounds[4].target, 1.0f);
    const float level = powf(10.0f, first / 2000.0f) + 0.1f;
    EXPECT_NEAR(sounds[4].effect.occlusion, SndVolumeToMb(level), 2);
}

TEST_F(SndRoomTest, NoMapNoRay) {
    SndSetSightQuery(nullptr);
    s_hitAt = 0.5f;
    SndSourceEffect effect;
    SndSourceEffectDefault(&effect);
    float       target = 0.3f, next = 0.0f;
    const float at[3]  = { 1000.0f, 0.0f, 0.0f };
    SndSourceEffectUpdate(at, 0, &effect, &target, &next);
    EXPECT_EQ(target, 1.0f);
    EXPECT_EQ(s_queries, 0u);
}

TEST_F(SndRoomTest, ClampsKeepEveryFieldInRange) {
    SndSourceEffect e = { 5000, 5, -20000, 9, 11.0f, 3, -7.0f, 2.0f, -12000, -1.0f, 1, 3.0f };
    SndSourceEffectClamp(&e);
    const SndSourceEffect want = { 1000, 0, -10000, 0, 10.0f, 0, -7.0f, 1.0f, -10000, 0.0f, 0, 1.0f };
    EXPECT_EQ(memcmp(&e, &want, sizeof(e)), 0);
    SndRoomPreset p = s_sndBasePreset;
    p.decayTime     = 0.0f;
    p.reflections   = 4000;
    p.reverbPan[2]  = NAN;
    SndRoomPresetClamp(&p);
    EXPECT_EQ(p.decayTime, 0.1f);
    EXPECT_EQ(p.reflections, 1000);
    EXPECT_EQ(p.reverbPan[2], -1.0f);
}
