// SndTest: tests of the sound variables, the category and room-effect profiles, and shutdown.
#include "Engine/Sound/Snd.h"

#include "Base/Services/Profile.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SndTest : public ::testing::Test {
protected:
    void SetUp () override {
        SndShutdown();
        m_folder = TestScratchFolder(L"SndTest");
    }
    void TearDown () override {
        SndShutdown();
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

    std::wstring m_folder;
};

TEST_F(SndTest, VariablesAreSetOverwrittenAndRead) {
    u32 value = 99;
    EXPECT_FALSE(SndGetVariable(0x30027BEA, &value));
    EXPECT_EQ(99u, value);

    SndSetVariable({ 0x30027BEA, 1 });
    SndSetVariable({ 0x636FFF0F, 1 });
    SndSetVariable({ 0x30027BEA, 5 });
    ASSERT_TRUE(SndGetVariable(0x30027BEA, &value));
    EXPECT_EQ(5u, value);
    ASSERT_TRUE(SndGetVariable(0x636FFF0F, &value));
    EXPECT_EQ(1u, value);
    EXPECT_FALSE(SndGetVariable(0x30311CD0, &value));
}

TEST_F(SndTest, AnEmptyPathSelectsTheBuiltInDefaults) {
    SndLoadProfile(L"");
    SndLoadRoomEffects(L"");
    EXPECT_GT(SndGetCategoryCount(), 0u);
    EXPECT_NE(nullptr, SndFindCategory(L"default"));
    EXPECT_GT(SndGetRoomEffectCount(), 0u);
}

TEST_F(SndTest, CategoriesComeFromTheProfileWithDefaultsForMissingKeys) {
    const Entry entries[] = {
        { L"Music", L"Volume", L"0.5" },
        { L"Music", L"MaxSounds", L"2" },
        { L"Music", L"SoundType", L"1" },
        { L"Steps", L"Effects", L"3" },
        { L"Steps", L"MinSounds", L"1" },
        { L"Steps", L"3DMode", L"2" },
    };
    std::wstring path = WriteProfile(L"Sound.ini", entries, arrsize(entries));
    SndLoadProfile(L"");
    SndLoadProfile(path.c_str());

    ASSERT_EQ(2u, SndGetCategoryCount());
    const SndCategory * music = SndFindCategory(L"MUSIC");
    ASSERT_NE(nullptr, music);
    EXPECT_FLOAT_EQ(0.5f, music->volume);
    EXPECT_EQ(2u, music->maxSounds);
    EXPECT_EQ(1u, music->soundType);
    const SndCategory * steps = SndGetCategory(1);
    EXPECT_STREQ(L"Steps", steps->name);
    EXPECT_FLOAT_EQ(1.0f, steps->volume);
    EXPECT_EQ(3u, steps->effects);
    EXPECT_EQ(1u, steps->minSounds);
    EXPECT_EQ(2u, steps->mode3d);
    EXPECT_EQ(nullptr, SndFindCategory(L"Default")) << "a profile replaces the built-in table";
}

TEST_F(SndTest, AMissingFileKeepsWhatWasLoaded) {
    SndLoadProfile(L"");
    unsigned categories = SndGetCategoryCount();
    std::wstring missing = m_folder + L"\\Missing.ini";
    SndLoadProfile(missing.c_str());
    SndLoadRoomEffects(missing.c_str());
    EXPECT_EQ(categories, SndGetCategoryCount());
    EXPECT_EQ(0u, SndGetRoomEffectCount());
}

TEST_F(SndTest, RoomEffectsComeFromTheProfile) {
    const Entry entries[] = {
        { L"Cave", L"RoomEffect", L"-200" },
        { L"Cave", L"RoomEffectHF", L"-300" },
        { L"Cave", L"RoomRolloffFactor", L"0.25" },
        { L"Cave", L"DecayTime", L"2.9" },
        { L"Cave", L"DecayLFRatio", L"0.5" },
    };
    std::wstring path = WriteProfile(L"Rooms.ini", entries, arrsize(entries));
    SndLoadRoomEffects(path.c_str());

    ASSERT_EQ(1u, SndGetRoomEffectCount());
    const SndRoomEffect * cave = SndFindRoomEffect(L"cave");
    ASSERT_NE(nullptr, cave);
    EXPECT_EQ(-200, cave->roomEffect);
    EXPECT_EQ(-300, cave->roomEffectHF);
    EXPECT_EQ(0, cave->roomEffectLF);
    EXPECT_FLOAT_EQ(0.25f, cave->roomRolloffFactor);
    EXPECT_FLOAT_EQ(2.9f, cave->decayTime);
    EXPECT_FLOAT_EQ(0.83f, cave->decayHFRatio);
    EXPECT_FLOAT_EQ(0.5f, cave->decayLFRatio);
}

TEST_F(SndTest, ShutdownReleasesEverything) {
    SndSetDevice(SND_DEVICE_MUTE);
    SndSetVariable({ 0x636FFF0F, 1 });
    SndLoadProfile(L"");
    SndInitialize(0);
    SndSetAppActive(true);
    EXPECT_TRUE(SndIsInitialized());
    EXPECT_EQ((unsigned)SND_DEVICE_MUTE, SndGetDevice());

    SndShutdown();
    u32 value;
    EXPECT_FALSE(SndIsInitialized());
    EXPECT_FALSE(SndIsAppActive());
    EXPECT_EQ((unsigned)SND_DEVICE_DEFAULT, SndGetDevice());
    EXPECT_FALSE(SndGetVariable(0x636FFF0F, &value));
    EXPECT_EQ(0u, SndGetCategoryCount());
    EXPECT_ASSERTION(SndSetDevice(SND_DEVICE_NONE + 1), "device <= SND_DEVICE_NONE");
}

}  // namespace
