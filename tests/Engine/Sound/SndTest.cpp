// SndTest: the engine's settings, device choice and life, the category and room-effect files, and name codes.
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

#include "Base/Services/Profile.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

u32 s_engineMs;
u32 EngineClock () {
    return s_engineMs;
}

class SndTest : public ::testing::Test {
protected:
    void SetUp () override {
        SndShutdown();
        SndResetSettings();
        SndSetMasterVolume(1.0f);
        SndSetDevice(SND_DEVICE_DEFAULT);
        SndLoadProfile(nullptr);
        m_oldClock = SndSetClockForTest(EngineClock);
        s_engineMs  = 5000;
        m_folder   = TestScratchFolder(L"SndTest");
    }
    void TearDown () override {
        SndShutdown();
        SndResetSettings();
        SndSetDevice(SND_DEVICE_DEFAULT);
        SndLoadProfile(nullptr);
        SndSetVoiceRatioForTest(1.0f);
        SndCacheSetMemoryForTest(0);
        SndSetClockForTest(m_oldClock);
        TestRemoveTree(m_folder);
    }

    struct Entry {
        const wchar_t * section;
        const wchar_t * key;
        const wchar_t * value;
    };
    std::wstring WriteProfile (const wchar_t * name, const Entry * entries, unsigned count) {
        HProfile profile = ProfileCreate();
        for (unsigned i = 0; i < count; ++i)
            ProfileSetString(profile, entries[i].section, entries[i].key, entries[i].value, 0);
        std::wstring path = m_folder + L"\\" + name;
        EXPECT_TRUE(ProfileSave(profile, path.c_str()));
        HandleClose(profile);
        return path;
    }
    void StartMute () {
        SndSetDevice(SND_DEVICE_MUTE);
        SndInitialize(1);
        ASSERT_FALSE(SndIsOff());
    }

    SndClockProc m_oldClock;
    std::wstring m_folder;
};

} // namespace

TEST_F(SndTest, VolumesConvertAndStoreClamped) {
    EXPECT_EQ(SndVolumeToMb(0.8f), -193);
    EXPECT_EQ(SndVolumeToMb(0.01f), -4000);
    EXPECT_EQ(SndVolumeToMb(0.0099f), -10000);
    EXPECT_EQ(SndVolumeToMb(1.0f), 0);
    struct Case {
        float volume;
        i32   stored;
    };
    const Case cases[] = { { 0.005f, -10000 }, { 1.5f, 0 }, { -2.0f, -10000 }, { 0.8f, -193 } };
    for (const Case & c : cases) {
        SndSetTypeVolume(SND_TYPE_EFFECT, c.volume);
        EXPECT_EQ(SndGetTypeVolumeStoredForTest(SND_TYPE_EFFECT), c.stored) << c.volume;
    }
    EXPECT_ASSERTION(SndGetVolume(SND_NUM_TYPES), "(unsigned)type < arrsize(s_volume)");
}

TEST_F(SndTest, SpeakerModesClampToTheTable) {
    struct Case {
        int level;
        int selected;
        u32 voices;
    };
    const Case cases[] = { { -3, 0, 28 }, { 9, 4, 92 }, { 1, 1, 36 }, { 2, 2, 44 } };
    for (const Case & c : cases) {
        SndSetSpeakerMode(c.level);
        EXPECT_EQ(SndGetSpeakerMode(), c.selected) << c.level;
        EXPECT_EQ(SndGetMaxVoicesForTest(), c.voices) << c.level;
    }
}

TEST_F(SndTest, ASmallListenerMoveIsNotStoredButMarksTheListenerMoved) {
    SndSetSpeakerMode(2);
    SndSetListener(Vec3(100.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(SndGetListenerForTest(0), 100.0f);
    // The software interval of level 2 commits the listener.
    SndUpdate();
    s_engineMs += 100;
    SndUpdate();
    EXPECT_FALSE(SndGetListenerMovedForTest());
    // 20 units under the threshold of 24 at level 2.
    SndSetListener(Vec3(120.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(SndGetListenerForTest(0), 100.0f);
    EXPECT_TRUE(SndGetListenerMovedForTest());
    // A turn past 12 degrees is stored.
    SndSetListener(Vec3(120.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(SndGetListenerForTest(0), 120.0f);
    EXPECT_EQ(SndGetListenerForTest(3), 1.0f);
}

TEST_F(SndTest, OpenALCarriesRoomEffectsWithIt) {
    SndSetOpenAL(true);
    EXPECT_TRUE(SndGetRoomEffects());
    EXPECT_EQ(SndGetDevice(), (unsigned)SND_DEVICE_OPENAL);
    SndSetRoomEffects(false);
    EXPECT_TRUE(SndGetRoomEffects()) << "OpenAL keeps room effects on";
    SndSetOpenAL(false);
    EXPECT_FALSE(SndGetRoomEffects());
    EXPECT_EQ(SndGetDevice(), (unsigned)SND_DEVICE_DEFAULT);
    SndSetRoomEffects(true);
    EXPECT_TRUE(SndGetRoomEffects());
}

TEST_F(SndTest, DeviceChoiceByCode) {
    struct Case {
        unsigned     code;
        bool         hardware3d;
        CSndDevice * (*getter)();
    };
    // The kit does not start here, nor DirectSound without the window the
    // engine was given: those choices end on the null device. OpenAL starts
    // on the tests' own OpenAL32.dll.
    const Case cases[] = {
        { SND_DEVICE_DEFAULT, false, SndGetNullDevice }, { SND_DEVICE_NONE, false, SndGetNullDevice },
        { SND_DEVICE_MUTE, false, SndGetMuteDevice },    { SND_DEVICE_KIT, false, SndGetNullDevice },
        { SND_DEVICE_DSOUND, false, SndGetNullDevice },  { SND_DEVICE_OPENAL, false, SndGetOpenALDevice },
    };
    for (const Case & c : cases) {
        SndShutdown();
        SndSetDevice(c.code);
        SndInitialize(7);
        EXPECT_EQ(SndGetCurrentDevice(), c.getter()) << c.code;
        EXPECT_EQ(SndIsOff(), c.getter() == SndGetNullDevice()) << c.code;
    }
}

TEST_F(SndTest, ADeviceFailingAtReinitialisationLeavesSoundOff) {
    StartMute();
    EXPECT_EQ(SndGetVariable(SND_VAR_STARTED), 0);
    // Hardware 3-D wants DirectSound, which does not start without a window.
    SndSetHardware3d(true);
    EXPECT_TRUE(SndIsOff());
    // Every call stays valid.
    SndSetTypeVolume(SND_TYPE_UI, 0.5f);
    SndSetSpeakerMode(3);
    SndSetListener(Vec3(1.0f, 2.0f, 3.0f), Vec3(0.0f, 1.0f, 0.0f));
    s_engineMs += 100;
    SndUpdate();
    HSound sound = SndPlay(L"a.wav", 0);
    ASSERT_TRUE(sound);
    HandleClose(sound);
    SndSetHardware3d(false);
    EXPECT_TRUE(SndIsOff()) << "the null device is not re-initialised";
}

TEST_F(SndTest, StartUpSetsTheAudibleRangeAndTheCacheLimit) {
    struct Case {
        u32      megabytes;
        unsigned code;
        u32      limitMb;
    };
    const Case cases[] = {
        { 271, SND_DEVICE_MUTE, 16 }, { 272, SND_DEVICE_MUTE, 32 },   { 399, SND_DEVICE_MUTE, 32 },
        { 400, SND_DEVICE_MUTE, 64 }, { 4096, SND_DEVICE_OPENAL, 16 },
    };
    for (const Case & c : cases) {
        SndShutdown();
        SndCacheSetMemoryForTest(c.megabytes);
        SndSetDevice(c.code);
        SndInitialize(1);
        EXPECT_EQ(SndCacheGetLimit(), c.limitMb * 1024u * 1024u) << c.megabytes;
    }
    SndShutdown();
    StartMute();
    EXPECT_FLOAT_EQ(SndGetAudibleDistSq(), 19200.0f * 19200.0f);
}

TEST_F(SndTest, AFaderIsHalfwayAtHalfTime) {
    StartMute();
    SndUpdate();
    SndSetTypeVolumeScale(SND_TYPE_MUSIC, 0.0f, 1000);
    s_engineMs += 500;
    SndUpdate();
    // Halfway from 1.0 to 0.0: 0.5, -602 mB.
    EXPECT_EQ(SndGetFaderForTest(SND_TYPE_MUSIC), -602);
    EXPECT_EQ(SndGetTypeVolumeMb(SND_TYPE_MUSIC), -193 - 602);
    s_engineMs += 600;
    SndUpdate();
    EXPECT_EQ(SndGetFaderForTest(SND_TYPE_MUSIC), -10000);
}

TEST_F(SndTest, TheVoiceRatioStepsTowardTheFreeShare) {
    StartMute();
    SndUpdate();
    // No voice is used: the target is 1.0; from 0.5 it rises 0.03 a second.
    SndSetVoiceRatioForTest(0.5f);
    s_engineMs += 200;
    SndUpdate();
    EXPECT_NEAR(SndGetVoiceRatio(), 0.5f + 0.03f * 0.2f, 1e-6f);
    // Within 0.1 of the target it stays.
    SndSetVoiceRatioForTest(0.95f);
    s_engineMs += 200;
    SndUpdate();
    EXPECT_FLOAT_EQ(SndGetVoiceRatio(), 0.95f);
}

TEST_F(SndTest, VariablesMusicStateAndCallbacks) {
    EXPECT_EQ(SndGetVariable(0x12345678), 0);
    SndSetVariable(0x12345678, -5);
    SndSetVariable(0x12345678, 9);
    EXPECT_EQ(SndGetVariable(0x12345678), 9);
    SndSetMusicState(3, 4);
    EXPECT_EQ(SndGetMusicState(), 3);
    EXPECT_EQ(SndGetVariable(SND_VAR_MUSIC_THEME), 4);
    SndSetMusicVariable(6);
    EXPECT_EQ(SndGetVariable(SND_VAR_MUSIC_VARIABLE), 6);

    static int calls;
    calls = 0;
        int step = 2;
    SndCallbackRegister([](void * user) { calls += *(int *)user; }, 78, &step);
    SndCallbackInvoke(78);
    SndCallbackInvoke(79);
    EXPECT_EQ(calls, 2);
    SndCallbackUnregister(78);
    SndCallbackInvoke(78);
    EXPECT_EQ(calls, 2);
    EXPECT_ASSERTION(SndCallbackRegister(nullptr, 1, nullptr), "fn");
    SndShutdown();
    EXPECT_EQ(SndGetVariable(0x12345678), 0) << "shutdown returns the variables";
}

//============================================================================
// Categories
//============================================================================
TEST_F(SndTest, NameCodes) {
    EXPECT_EQ(SndNameCode("abc"), 0x30000439u);
    EXPECT_EQ(SndNameCode(""), 0x30000000u);
    // j and k share a digit, as do q and v, x and z; capitals count as nothing.
    EXPECT_EQ(SndNameCode("j"), SndNameCode("k"));
    EXPECT_EQ(SndNameCode("q"), SndNameCode("v"));
    EXPECT_EQ(SndNameCode("x"), SndNameCode("z"));
    EXPECT_EQ(SndNameCode("A"), 0x30000000u);
    EXPECT_EQ(SndNameCode("b"), 0x30000001u);
    EXPECT_EQ(SndNameCode("ab"), 0x30000000u + 23u * 1u);
}

TEST_F(SndTest, CategoryLimitsFollowTheVoiceRatio) {
    const Entry entries[] = { { L"amb", L"MinSounds", L"2" }, { L"amb", L"MaxSounds", L"10" } };
    SndLoadProfile(WriteProfile(L"cat.ini", entries, arrsize(entries)).c_str());
    CSndCategory * c = SndCategoryFind(SndNameCode("amb"));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->id, SndNameCode("amb"));
    struct Case {
        float ratio;
        i32   limit;
    };
    const Case cases[] = { { 0.5f, 6 }, { 0.55f, 6 }, { 0.45f, 6 }, { 0.3f, 4 } };
    for (const Case & k : cases) {
        SndSetVoiceRatioForTest(k.ratio);
        SndCategoriesUpdateLimits();
        EXPECT_EQ(c->limit, k.limit) << k.ratio;
    }
}

TEST_F(SndTest, TheCategoryFileWithDefaultsLongNamesAndSolo) {
    const Entry entries[] = {
        { L"music", L"Volume", L"-300" },  { L"music", L"SoundType", L"3" }, { L"voice", L"Solo", L"1" },
        { L"toolongx", L"Volume", L"-1" }, { L"amb", L"3DMode", L"1" },
    };
    CTestLogCapture log;
    SndLoadProfile(WriteProfile(L"cat.ini", entries, arrsize(entries)).c_str());
    EXPECT_TRUE(log.Count(L"Sound: Category name 'toolongx' is longer than seven characters") == 1);
    CSndCategory * music = SndCategoryFind(SndNameCode("music"));
    EXPECT_EQ(music->volume, -300);
    EXPECT_EQ(music->effects, -10000);
    EXPECT_EQ(music->minSounds, 4);
    EXPECT_EQ(music->maxSounds, 8);
    EXPECT_EQ(music->soundType, 3u);
    EXPECT_STREQ(music->name, "music");
    // Solo silences every other category from the next frame on.
    SndCategoriesUpdateLimits();
    EXPECT_EQ(music->limit, 0);
    EXPECT_EQ(SndCategoryFind(SndNameCode("amb"))->limit, 0);
    EXPECT_EQ(SndCategoryFind(SndNameCode("voice"))->limit, 8);
    // A category the loaded file does not name plays nothing; the default stands in for unknown ids.
    CSndCategory * other = SndCategoryGet(SndNameCode("zzz"));
    EXPECT_EQ(other->maxSounds, 0);
    EXPECT_EQ(SndCategoryFind(0x1234)->id, SND_CATEGORY_DEFAULT_ID);
}

TEST_F(SndTest, WithoutACategoryFileEveryCategoryPlays) {
    CTestLogCapture log;
    SndLoadProfile((m_folder + L"\\missing.ini").c_str());
    EXPECT_TRUE(log.Count(L"Sound: Failed to load category init file") == 1);
    CSndCategory * c = SndCategoryGet(SndNameCode("any"));
    EXPECT_EQ(c->minSounds, 4);
    EXPECT_EQ(c->limit, 8);
    EXPECT_EQ(c->maxSounds, 12);
}

TEST_F(SndTest, ABadSoundTypeIsRefusedWithAMessage) {
    const Entry entries[] = { { L"bad", L"SoundType", L"9" }, { L"neg", L"SoundType", L"-1" } };
    CTestLogCapture log;
    SndLoadProfile(WriteProfile(L"cat.ini", entries, arrsize(entries)).c_str());
    EXPECT_TRUE(log.Count(L"Sound: Category 'bad' has sound type 9") == 1);
    EXPECT_EQ(SndCategoryFind(SndNameCode("bad"))->soundType, 0u);
    EXPECT_EQ(SndCategoryFind(SndNameCode("neg"))->soundType, 0u);
}

TEST_F(SndTest, RoomEffectPresetsAppendWithTheBasePresetForMissingKeys) {
    const Entry entries[] = {
        { L"Cave", L"RoomEffect", L"-500" },
        { L"Cave", L"ReverbPan", L"0.5" },
        { L"Hall", L"DecayTime", L"3.5" },
    };
    std::wstring path = WriteProfile(L"rooms.ini", entries, arrsize(entries));
    EXPECT_FALSE(SndLoadRoomEffects(nullptr));
    ASSERT_TRUE(SndLoadRoomEffects(path.c_str()));
    ASSERT_EQ(SndRoomPresetCount(), 2u);
    const SndRoomPreset * cave = SndRoomPresetGet(0);
    EXPECT_EQ(cave->room, -500);
    EXPECT_EQ(cave->roomHF, -100);
    EXPECT_FLOAT_EQ(cave->reverbPan[0], 0.5f);
    EXPECT_FLOAT_EQ(cave->decayTime, 1.49f);
    const SndRoomPreset * hall = SndRoomPresetGet(1);
    EXPECT_FLOAT_EQ(hall->decayTime, 3.5f);
    EXPECT_EQ(hall->reflections, -2602);
    EXPECT_FLOAT_EQ(hall->airAbsorptionHF, -5.0f);
    // A second file appends.
    ASSERT_TRUE(SndLoadRoomEffects(path.c_str()));
    EXPECT_EQ(SndRoomPresetCount(), 4u);

    CTestLogCapture log;
    EXPECT_FALSE(SndLoadRoomEffects((m_folder + L"\\none.ini").c_str()));
    EXPECT_TRUE(log.Count(L"Sound: Failed to load eax init file") == 1);
    SndShutdown();
    EXPECT_EQ(SndRoomPresetCount(), 0u);
}
