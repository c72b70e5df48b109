// SndCallsTest: the play calls the world makes reach the device: buffers by file, volumes, stops, the listener,
// levels below silence, and stereo files asked for in space, on the recording device.
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

#include "Mp3/Mp3FrameWriter.h"
#include "SndRecordDevice.h"

#include <gtest/gtest.h>

namespace {

class SndCallsTest : public ::testing::Test {
protected:
    void SetUp () override { m_engine.Start(L"SndCallsTest"); }
    void TearDown () override {
        for (HSound sound : m_handles)
            HandleCloseSafe(sound);
        m_engine.Stop();
        SndResetSettings();
    }
    HSound Keep (HSound sound) {
        m_handles.push_back(sound);
        return sound;
    }
    SndRecord::Engine   m_engine;
    std::vector<HSound> m_handles;
};

} // namespace

TEST_F(SndCallsTest, APlayReachesTheDeviceWithItsFileAndAMissingFileNever) {
    std::wstring wind = m_engine.WriteSound(L"wind.wav", "wind");
    HSound       a    = Keep(SndPlay(wind.c_str(), SND_TYPE_BACKGROUND));
    HSound       b    = Keep(SndPlay((m_engine.Folder() + L"\\none.wav").c_str(), SND_TYPE_BACKGROUND));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(SndIsPlaying(a));
    EXPECT_FALSE(SndIsPlaying(b));
    std::vector<const SndRecord::Buffer *> played = m_engine.device.Played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]->name, "wind");
    EXPECT_EQ(played[0]->params.flags & SND_FLAG_TYPE_MASK, (u32)SND_TYPE_BACKGROUND);
    EXPECT_EQ(played[0]->format.channels, 1u);
    EXPECT_EQ(played[0]->bytes, 44100u);
}

TEST_F(SndCallsTest, VolumesStopsAndTheListenerReachTheDevice) {
    std::wstring path = m_engine.WriteSound(L"a.wav", "a");
    HSound       one  = Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT | SND_FLAG_LOOPING));
    HSound       two  = Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT | SND_FLAG_LOOPING));
    std::vector<const SndRecord::Buffer *> live = m_engine.device.Live("a");
    ASSERT_EQ(live.size(), 2u);
    SndSetHandleVolume(one, 0.5f);
    EXPECT_EQ(live[0]->volume, SndGetTypeVolumeMb(SND_TYPE_EFFECT) + SndVolumeToMb(0.5f));

    SndStop(one, 0);
    EXPECT_FALSE(SndIsPlaying(one));
    EXPECT_TRUE(live[0]->released);
    EXPECT_FALSE(live[1]->released);
    EXPECT_EQ(SndSetPosition(one, Vec3{}), 0) << "a stopped sound reports itself finished";

    SndSetListener(Vec3{ 100, 200, 300 }, Vec3{ 0, 1, 0 });
    m_engine.Frames(1, 1000);
    EXPECT_EQ(m_engine.device.listener[2], 300.0f);
    EXPECT_EQ(m_engine.device.forward[1], 1.0f);

    // Stopped with a fade, the last sound is held until the fade is done.
    SndStopAll(500);
    EXPECT_FALSE(SndIsPlaying(two));
    EXPECT_EQ(live[1]->fades, 1u);
    EXPECT_FALSE(live[1]->released);
    SndRecord::ClockMs() += 500;
    SndDecodeRunPassForTest();
    m_engine.Frames(2);
    EXPECT_EQ(live[1]->volume, -10000);
    EXPECT_TRUE(live[1]->released);
}

TEST_F(SndCallsTest, ALevelBelowSilenceActsAsSilence) {
    // Type and handle volumes add up; the device gets no level below -10,000.
    struct Case {
        float type, handle;
        i32   sum;
    };
    const Case cases[] = { { 0.1f, 0.005f, -12000 }, { 1.0f, 0.005f, -10000 }, { 0.1f, 0.1f, -4000 } };
    std::wstring path = m_engine.WriteSound(L"v.wav", "v");
    for (const Case & c : cases) {
        SndSetTypeVolume(SND_TYPE_EFFECT, c.type);
        HSound sound = Keep(SndPlay(path.c_str(), SND_TYPE_EFFECT | SND_FLAG_LOOPING));
        SndSetHandleVolume(sound, c.handle);
        ASSERT_EQ(SndGetTypeVolumeMb(SND_TYPE_EFFECT) + SndVolumeToMb(c.handle), c.sum);
        EXPECT_EQ(m_engine.device.Live().back()->volume, c.sum < -10000 ? -10000 : c.sum) << c.sum;
        SndStop(sound, 0);
    }
}

TEST_F(SndCallsTest, AStereoFileAskedForInSpacePlaysUnpositioned) {
    // Real decodes of two silent files, one frame of each channel mode.
    SndDecodeSetRawPcmForTest(false);
    SndDecodeSetManualForTest(true);
    struct Case {
        int  mode;      // 0 stereo, 3 one channel
        bool inSpace;
    };
    const Case cases[] = { { 0, false }, { 3, true } };
    for (const Case & c : cases) {
        Mp3TestFrame frame;
        frame.mode = c.mode;
        std::vector<uint8_t> data;
        for (int i = 0; i < 8; ++i) {
            std::vector<uint8_t> one = Mp3WriteFrame(frame);
            data.insert(data.end(), one.begin(), one.end());
        }
        std::wstring path = m_engine.Folder() + (c.mode ? L"\\mono.mp3" : L"\\stereo.mp3");
        m_engine.WriteFile(path, std::string(data.begin(), data.end()));

        m_engine.device.ForgetPlays();
        HSound sound = Keep(SndPlay3d(path.c_str(), SND_TYPE_EFFECT, Vec3{ 10, 0, 0 }, 0.0f));
        for (int pass = 0; pass < 16 && SndDecodePendingCountForTest(); ++pass)
            SndDecodeRunPassForTest();
        m_engine.Frames(1, 10);
        std::vector<const SndRecord::Buffer *> played = m_engine.device.Played();
        ASSERT_EQ(played.size(), 1u) << c.mode;
        EXPECT_EQ(played[0]->format.channels, c.mode ? 1u : 2u);
        EXPECT_EQ((played[0]->params.flags & SND_FLAG_3D) != 0, c.inSpace) << c.mode;
        EXPECT_TRUE(SndIsPlaying(sound));
    }
    SndDecodeSetRawPcmForTest(true);
}
