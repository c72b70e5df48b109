// SndMapTest: the map's sound calls on the recording seam: plays, marked failures, stops, volumes and the listener.
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndForTest.h"

#include "Base/Rtl/Handle.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

class SndMapTest : public ::testing::Test {
protected:
    void SetUp () override { SndRecordForTest(true); }
    void TearDown () override {
        SndRecordForTest(false);
        SndClearFailuresForTest();
    }
};

} // namespace

TEST_F(SndMapTest, MarkedNamesFailToPlay) {
    SndFailForTest(L"Wind.wav");
    EXPECT_EQ(SndPlay(L"wind.WAV", 0), nullptr);
    HSound music = SndPlay(L"music.mp3", 3);
    ASSERT_NE(music, nullptr);
    const TArray<SndCallForTest> & calls = SndGetCallsForTest();
    ASSERT_EQ(calls.Count(), 1u);
    EXPECT_EQ(calls[0].kind, (u32)SND_CALL_PLAY_2D);
    EXPECT_STREQ(calls[0].path, L"music.mp3");
    EXPECT_EQ(calls[0].flags, 3u);
    SndClearFailuresForTest();
    HSound wind = SndPlay(L"wind.wav", 0);
    EXPECT_NE(wind, nullptr);
    HandleClose(wind);
    HandleClose(music);
}

TEST_F(SndMapTest, StopsVolumesAndListenerAreRecorded) {
    HSound sound = SndPlay(L"a.wav", 0);
    ASSERT_NE(sound, nullptr);
    u32 serial = SndGetCallsForTest()[0].sound;
    SndSetHandleVolume(sound, 0.25f);
    SndStop(sound, 1000);
    SndStopAll(500);
    SndSetListener(Vec3{ 1, 2, 3 }, Vec3{ 0, 1, 0 });
    SndUpdate();
    const TArray<SndCallForTest> & calls = SndGetCallsForTest();
    ASSERT_EQ(calls.Count(), 6u);
    EXPECT_EQ(calls[1].kind, (u32)SND_CALL_VOLUME);
    EXPECT_EQ(calls[1].sound, serial);
    EXPECT_EQ(calls[1].volume, 0.25f);
    EXPECT_EQ(calls[2].kind, (u32)SND_CALL_STOP);
    EXPECT_EQ(calls[2].value, 1000u);
    EXPECT_EQ(calls[3].kind, (u32)SND_CALL_STOP_ALL);
    EXPECT_EQ(calls[3].value, 500u);
    EXPECT_EQ(calls[4].kind, (u32)SND_CALL_LISTENER);
    EXPECT_EQ(calls[4].position.z, 3.0f);
    EXPECT_EQ(calls[4].forward.y, 1.0f);
    EXPECT_EQ(calls[5].kind, (u32)SND_CALL_UPDATE);
    // A stopped sound reports itself finished.
    EXPECT_EQ(SndSetPosition(sound, Vec3{}), 0);
    HandleClose(sound);
}
