// SndDeviceTest: the mute and null devices' buffers and timing, and the level meter.
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndForTest.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

u32 s_clockMs;
u32 TestClock () {
    return s_clockMs;
}

// The engine started on the mute device with its clock in the test's hand.
class SndMuteFixture : public ::testing::Test {
protected:
    void SetUp () override {
        SndShutdown();
        m_oldClock = SndSetClockForTest(TestClock);
        s_clockMs  = 1000;
        SndSetDevice(SND_DEVICE_MUTE);
        SndInitialize(1);
        SndUpdate();
        m_device = SndGetMuteDevice();
    }
    void TearDown () override {
        SndShutdown();
        SndSetDevice(SND_DEVICE_DEFAULT);
        SndSetClockForTest(m_oldClock);
    }
    // One engine update after ms; the listener moves, so the mute device keeps time.
    void Advance (u32 ms) {
        s_clockMs += ms;
        SndSetListener(Vec3((float)s_clockMs, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        SndUpdate();
    }
    SndWaveFormat Format (u32 rate, u16 channels) {
        SndWaveFormat f = {};
        f.formatTag      = 1;
        f.channels       = channels;
        f.samplesPerSec  = rate;
        f.bitsPerSample  = 16;
        f.blockAlign     = (u16)(2 * channels);
        f.avgBytesPerSec = rate * f.blockAlign;
        return f;
    }
    SndClockProc  m_oldClock;
    CSndDevice *  m_device;
};

} // namespace

TEST_F(SndMuteFixture, BuffersKeepTimeLoopingOrStoppingAtTheEnd) {
    // 176,400 bytes at 176,400 B/s: one second.
    SndWaveFormat format = Format(44100, 2);
    SndPlayParams params;
    params.flags = 0;
    SndDevBuffer looping = m_device->CreateSound(SND_FLAG_LOOPING, format, 176400, nullptr);
    SndDevBuffer once    = m_device->CreateSound(0, format, 176400, nullptr);
    ASSERT_TRUE(looping && once);
    m_device->Play(params, format, looping);
    m_device->Play(params, format, once);

    u32 position = 0;
    Advance(100);
    ASSERT_TRUE(m_device->GetPosition(looping, &position));
    EXPECT_EQ(position, 17640u);
    // 1,000 ms more, in steps the engine caps at 200 ms.
    for (int i = 0; i < 5; ++i)
        Advance(200);
    ASSERT_TRUE(m_device->GetPosition(looping, &position));
    EXPECT_EQ(position, 17640u);
    EXPECT_TRUE(m_device->IsPlaying(looping));
    ASSERT_TRUE(m_device->GetPosition(once, &position));
    EXPECT_EQ(position, 176399u);
    EXPECT_FALSE(m_device->IsPlaying(once));

    // A duplicate is the same buffer with one more reference.
    EXPECT_EQ(m_device->DuplicateSound(looping), looping);
    m_device->Release(looping);
    m_device->Release(looping);
    m_device->Release(once);
}

TEST_F(SndMuteFixture, OneRegionIsLockedAtATimeAndTheScratchGrows) {
    SndDevBuffer b = m_device->CreateSound(SND_FLAG_STREAMING, Format(22050, 1), 8000000, nullptr);
    void *       p1 = nullptr, *p2 = (void *)1;
    u32          n1 = 0, n2 = 7;
    ASSERT_TRUE(m_device->Lock(b, 0, 6000000, &p1, &n1, &p2, &n2));
    EXPECT_EQ(n1, 6000000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    // The whole region is writable.
    ((u8 *)p1)[5999999] = 1;
    m_device->Unlock(b, p1, n1, p2, n2, n1);
    EXPECT_ASSERTION(m_device->Unlock(b, p1, n1, p2, n2, n1), "s_bufferLocked");
    m_device->Release(b);
}

// The decode thread makes, fills and drops buffers while the game thread's
// updates walk them: the device's list and scratch must stay whole.
TEST_F(SndMuteFixture, TheDecodeThreadAndTheGameThreadShareTheBuffers) {
    SndWaveFormat format = Format(22050, 1);
    SndPlayParams params;
    params.flags = 0;
    std::thread decoder([&] {
        for (int i = 0; i < 2000; ++i) {
            SndDevBuffer b  = m_device->CreateSound(SND_FLAG_STREAMING, format, 4096, nullptr);
            void *       p1 = nullptr;
            u32          n1 = 0;
            if (m_device->Lock(b, 0, 4096, &p1, &n1, nullptr, nullptr)) {
                ((u8 *)p1)[n1 - 1] = 0;
                m_device->Unlock(b, p1, n1, nullptr, 0, n1);
            }
            m_device->Release(b);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        SndDevBuffer b = m_device->CreateSound(0, format, 44100, nullptr);
        m_device->Play(params, format, b);
        const float position[3] = { 0.0f, 0.0f, 0.0f }, forward[3] = { 0.0f, 1.0f, 0.0f };
        m_device->UpdateListener(position, forward);
        m_device->Release(b);
    }
    decoder.join();
}

TEST(SndNullDevice, MakesNothingAndNeverFails) {
    CSndDevice *  device = SndGetNullDevice();
    SndWaveFormat format = {};
    format.channels      = 1;
    EXPECT_EQ(device->CreateSound(0, format, 100, nullptr), nullptr);
    EXPECT_FALSE(device->HasFailed());
    EXPECT_FALSE(device->Initialize());
    EXPECT_STREQ(device->GetDeviceName(), "Unknown Device");
    EXPECT_STREQ(device->GetVendorName(), "Unknown Vendor");
    void * p = nullptr;
    u32    n = 0;
    EXPECT_FALSE(device->Lock(nullptr, 0, 10, &p, &n, nullptr, nullptr));
}

// A meter over a 1 kHz block length: 1,000 samples a second.
class SndFilterTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_filter             = SndFilterCreate(0);
        SndWaveFormat format = {};
        format.channels      = 1;
        format.samplesPerSec = 8000;
        m_filter->Attach(format, 1000);
    }
    void TearDown () override { SndFilterChainRelease(m_filter); }
    // Runs `blocks` whole blocks of 8 samples of the value, alternating sign.
    void Feed (i16 value, unsigned blocks) {
        std::vector<i16> samples(8 * blocks);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (i & 1) ? (i16)-value : value;
        m_filter->Process(samples.data(), (u32)(samples.size() * sizeof(i16)));
    }
    SndFilter * m_filter;
};

TEST_F(SndFilterTest, SilenceStaysAtZero) {
    Feed(0, 50);
    EXPECT_EQ(m_filter->m_level, 0.0f);
}

TEST_F(SndFilterTest, ASquareRisesByAtMostTheStepAndNeverPastTheCap) {
    // The first block only fills; each later one moves the level.
    Feed(32767, 1);
    Feed(32767, 1);
    EXPECT_FLOAT_EQ(m_filter->m_level, 0.00009f) << "the first rise is the step";
    float previous = m_filter->m_level, velocity = m_filter->m_velocity;
    for (int block = 0; block < 20000; ++block) {
        Feed(-32768, 1);
        float v = m_filter->m_level - previous;
        ASSERT_LE(v - velocity, 0.00009f + 1e-7f) << block;
        ASSERT_LE(m_filter->m_level, 0.4f);
        velocity = m_filter->m_velocity;
        previous = m_filter->m_level;
    }
    EXPECT_FLOAT_EQ(m_filter->m_level, 0.4f);
}

TEST_F(SndFilterTest, ReadingAtTheWriteIndexGivesZero) {
    Feed(20000, 3);
    m_filter->m_readStep  = 1;
    m_filter->m_readIndex = m_filter->m_writeIndex;
    float level           = 1.0f;
    m_filter->GetLevel(&level);
    EXPECT_EQ(level, 0.0f);
    // One entry behind: that entry, then the reader is caught up.
    m_filter->m_readIndex = m_filter->m_writeIndex - 1;
    m_filter->GetLevel(&level);
    EXPECT_EQ(level, m_filter->m_ring[m_filter->m_writeIndex - 1]);
    EXPECT_EQ(m_filter->m_readIndex, m_filter->m_writeIndex);
}

