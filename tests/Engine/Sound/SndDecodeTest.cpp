// SndDecodeTest: the decode thread's tasks driven pass by pass on a recording device: memory decodes, trims, streams, fades, results and reaping.
#include "Engine/Sound/Mp3/Mp3.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevNull.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Mp3/Mp3FrameWriter.h"

#include "Base/Rtl/Handle.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

typedef std::vector<uint8_t> DecBytes;

//============================================================================
// The recording device: buffers in memory, the play position set by the
// test, every lock and every byte written into a ring kept in order.
//============================================================================
struct DecRecBuffer {
    std::vector<u8> data;
    u32             flags    = 0;
    int             refs     = 1;
    bool            endLoop  = false;
    i32             volume   = 0;
    u32             play     = 0;
    std::vector<u8> stream;     // what the unlocks handed over, in order
};

struct DecLockRec {
    u32 offset;
    u32 bytes;
};

class DecRecDevice : public CSndNullDevice {
public:
    std::vector<DecRecBuffer *> buffers;
    std::vector<DecLockRec>     locks;
    bool                        failLock = false;

    ~DecRecDevice () {
        for (DecRecBuffer * b : buffers)
            delete b;
    }
    void AddRef (SndDevBuffer buffer) override { ++((DecRecBuffer *)buffer)->refs; }
    SndDevBuffer CreateSound (u32 flags, const SndWaveFormat &, u32 bytes, const void * data) override {
        DecRecBuffer * b = new DecRecBuffer;
        b->flags         = flags;
        b->data.assign(bytes, 0xEE);
        if (data)
            memcpy(b->data.data(), data, bytes);
        buffers.push_back(b);
        return b;
    }
    void Release (SndDevBuffer buffer) override { --((DecRecBuffer *)buffer)->refs; }
    bool GetPosition (SndDevBuffer buffer, u32 * position) override {
        *position = ((DecRecBuffer *)buffer)->play;
        return true;
    }
    bool Lock (SndDevBuffer buffer, u32 offset, u32 bytes, void ** p1, u32 * b1, void ** p2, u32 * b2) override {
        if (failLock)
            return false;
        DecRecBuffer * b    = (DecRecBuffer *)buffer;
        u32            size = (u32)b->data.size();
        locks.push_back({ offset, bytes });
        u32 first = bytes < size - offset ? bytes : size - offset;
        *p1       = b->data.data() + offset;
        *b1       = first;
        *p2       = first < bytes ? b->data.data() : nullptr;
        *b2       = bytes - first;
        return true;
    }
    void Unlock (SndDevBuffer buffer, void * p1, u32 b1, void * p2, u32 b2, u32 written) override {
        DecRecBuffer * b = (DecRecBuffer *)buffer;
        u32 n1 = written < b1 ? written : b1;
        b->stream.insert(b->stream.end(), (u8 *)p1, (u8 *)p1 + n1);
        if (p2 && written > b1)
            b->stream.insert(b->stream.end(), (u8 *)p2, (u8 *)p2 + (written - b1 < b2 ? written - b1 : b2));
    }
    void EndLoop (SndDevBuffer buffer) override { ((DecRecBuffer *)buffer)->endLoop = true; }
    void SetVolume (SndDevBuffer buffer, i32 volume) override { ((DecRecBuffer *)buffer)->volume = volume; }
};

//============================================================================
// MP3 data from the tests' frame writer: every frame a little different.
//============================================================================
DecBytes DecMp3File (int frames) {
    DecBytes out;
    for (int i = 0; i < frames; ++i) {
        Mp3TestFrame f;
        for (int g = 0; g < 2; ++g) {
            Mp3TestGranule & gr = f.gr[g][0];
            gr.bigValues        = 20 + (i * 7 + g * 3) % 60;
            gr.globalGain       = 180 + (i * 5) % 40;
            gr.tableSelect[0] = gr.tableSelect[1] = gr.tableSelect[2] = 1;
            gr.mainBits       = Mp3TestPairs("000", gr.bigValues, true);
        }
        DecBytes frame = Mp3WriteFrame(f);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// The file's PCM straight from the decoder.
std::vector<u8> DecReferencePcm (const DecBytes & file) {
    static Mp3State state;
    std::vector<u8> pcm;
    EXPECT_EQ(1, Mp3Open(&state, file.data(), (u32)file.size(), nullptr));
    u8 frame[MP3_MAX_FRAME_PCM_BYTES];
    for (;;) {
        u8 * p    = frame;
        u32  left = sizeof(frame);
        if (Mp3Decode(&state, &p, &left) != 1)
            break;
        pcm.insert(pcm.end(), frame, p);
    }
    return pcm;
}

DecBytes DecTrimHeader (u32 start, u32 end) {
    DecBytes h = { 'Q', 'M', 'P' };
    for (u32 v : { start, end })
        for (int i = 0; i < 4; ++i)
            h.push_back((u8)(v >> (8 * i)));
    return h;
}

DecBytes DecJoin (const DecBytes & a, const DecBytes & b) {
    DecBytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

u32 s_decClockMs;
u32 DecClock () {
    return s_decClockMs;
}

int  s_decCallbacks;
void DecCallback (void *) {
    ++s_decCallbacks;
}

class SndDecodeTest : public ::testing::Test {
protected:
    void SetUp () override {
        s_decClockMs   = 10000;
        s_decCallbacks = 0;
        m_oldClock     = SndSetClockForTest(DecClock);
        SndDecodeSetDeviceForTest(&m_device);
        SndDecodeSetManualForTest(true);
        SndDecodeThreadStart();
    }
    void TearDown () override {
        SndDecodeThreadStop();
        SndDecodeSetManualForTest(false);
        SndDecodeSetDeviceForTest(nullptr);
        SndSetClockForTest(m_oldClock);
    }
    // Passes until the task is no longer pending; false when it never ends.
    bool RunUntilDone (unsigned limit = 10000) {
        for (unsigned i = 0; i < limit; ++i) {
            if (!SndDecodePendingCountForTest())
                return true;
            SndDecodeRunPassForTest();
        }
        return false;
    }
    // A memory decode's result.
    std::vector<u8> DecodeInMemory (const DecBytes & file, SndDevBuffer * bufferOut = nullptr) {
        HDecodeTask task = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), 0, nullptr);
        EXPECT_TRUE(RunUntilDone());
        SndDevBuffer  buffer = nullptr;
        u32           bytes  = 0;
        SndWaveFormat wfx{};
        EXPECT_EQ(1, SndDecodeTaskGetResult(&task, &buffer, &bytes, &wfx));
        EXPECT_EQ(nullptr, task);
        if (bufferOut)
            *bufferOut = buffer;
        if (!buffer)
            return {};
        EXPECT_EQ(bytes, ((DecRecBuffer *)buffer)->data.size());
        EXPECT_EQ(16, wfx.bitsPerSample);
        return ((DecRecBuffer *)buffer)->data;
    }
    // Plays a stream's ring: the play position runs one granule ahead of
    // the write position, pass after pass, until the task ends.
    DecRecBuffer * PlayStream (HDecodeTask * task, u32 granule, unsigned maxPasses) {
        EXPECT_EQ(166u, SndDecodeRunPassForTest());
        SndDevBuffer  buffer = nullptr;
        u32           bytes  = 0;
        SndWaveFormat wfx{};
        EXPECT_EQ(1, SndDecodeTaskGetResult(task, &buffer, &bytes, &wfx));
        EXPECT_NE(nullptr, *task);
        DecRecBuffer * b = (DecRecBuffer *)buffer;
        if (!b)
            return nullptr;
        EXPECT_EQ(granule * 152, bytes);
        for (unsigned i = 0; i < maxPasses && SndDecodePendingCountForTest(); ++i) {
            b->play = (b->play + 16 * granule) % bytes;
            SndDecodeRunPassForTest();
        }
        return b;
    }

    DecRecDevice m_device;
    SndClockProc m_oldClock = nullptr;
};

//============================================================================
// Memory or stream
//============================================================================
TEST_F(SndDecodeTest, WantsStreamBySizeTrimAndLoop) {
    DecBytes frame = DecMp3File(1);
    // A 32 kbps frame: its file's PCM is 22 times its size.
    Mp3TestFrame slow;
    slow.bitrateIndex = 1;
    DecBytes slowFrame = Mp3WriteFrame(slow);
    auto sized = [](const DecBytes & head, const DecBytes & body, u32 bytes) {
        DecBytes out = DecJoin(head, body);
        out.resize(bytes, 0);
        return out;
    };
    struct Case {
        DecBytes data;
        u32      flags;
        bool     stream;
    } cases[] = {
        { sized({}, frame, 262144), SND_FLAG_LOOPING, false },
        { sized({}, frame, 262145), 0, true },
        { sized(DecTrimHeader(1105, 0), frame, 262145), SND_FLAG_LOOPING, false },
        { sized(DecTrimHeader(0, 7), frame, 262145), SND_FLAG_TIMED, false },
        { sized(DecTrimHeader(1105, 0), frame, 262145), 0, true },
        { sized(DecTrimHeader(0, 0), frame, 262145), SND_FLAG_LOOPING, true },
        // Above 64 MiB of PCM a trimmed loop streams instead.
        { sized(DecTrimHeader(1, 1), slowFrame, 5 * 512 * 1024), SND_FLAG_LOOPING, false },
        { sized(DecTrimHeader(1, 1), slowFrame, 4 * 1024 * 1024), SND_FLAG_LOOPING, true },
        // No frame to tell its size by: stream.
        { sized(DecTrimHeader(1, 1), {}, 262145), SND_FLAG_LOOPING, true },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.stream, SndDecodeWantsStream(c.data.data(), (u32)c.data.size(), c.flags))
            << c.data.size() << " flags " << c.flags;
}

//============================================================================
// Memory decodes
//============================================================================
TEST_F(SndDecodeTest, MemoryDecodeMatchesDecoderAndTrims) {
    DecBytes        file = DecMp3File(40);
    std::vector<u8> ref  = DecReferencePcm(file);
    ASSERT_GT(ref.size(), 4000u);
    EXPECT_EQ(ref, DecodeInMemory(file));

    struct Case {
        u32 start;
        u32 end;
        u32 front;      // bytes removed at the front
        u32 back;
    } cases[] = {
        { 1105, 0, 2210, 0 },
        { 0, 300, 0, 600 },
        { 5, 6, 10, 12 },
        // Counts past the PCM are clamped to it.
        { 0xFFFFFFFFu, 0, (u32)ref.size(), 0 },
        { 0, 0xFFFFFFFFu, 0, (u32)ref.size() },
        { (u32)ref.size() / 4, 0xFFFFFFF0u, (u32)ref.size() / 2, (u32)ref.size() - (u32)ref.size() / 2 },
    };
    for (const Case & c : cases) {
        SndDevBuffer    buffer = nullptr;
        std::vector<u8> pcm    = DecodeInMemory(DecJoin(DecTrimHeader(c.start, c.end), file), &buffer);
        std::vector<u8> want(ref.begin() + c.front, ref.end() - c.back);
        EXPECT_EQ(want, pcm) << c.start << " " << c.end;
        // Nothing left: ready without a buffer.
        EXPECT_EQ(want.empty(), buffer == nullptr);
    }
}

TEST_F(SndDecodeTest, MemoryDecodeOfNoMp3IsReadyWithoutBuffer) {
    DecBytes junk(5000, 0x55);
    EXPECT_TRUE(DecodeInMemory(junk).empty());
}

//============================================================================
// Streams
//============================================================================
TEST_F(SndDecodeTest, NonLoopingStreamPlaysItsRingOutOnceAndStops) {
    DecBytes        file = DecMp3File(200);
    std::vector<u8> ref  = DecReferencePcm(file);
    u32             g    = 2304;    // mono 44,100 Hz
    ASSERT_GT(ref.size(), (size_t)g * 152);
    HDecodeTask    task = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), SND_FLAG_STREAMING, nullptr);
    DecRecBuffer * b    = PlayStream(&task, g, 1000);
    ASSERT_TRUE(b);
    EXPECT_EQ(0u, SndDecodePendingCountForTest());
    EXPECT_TRUE(b->endLoop);
    EXPECT_TRUE(b->flags & SND_FLAG_STREAMING);
    // The file's PCM, then silence up to the ring's end.
    ASSERT_GE(b->stream.size(), ref.size());
    EXPECT_EQ(0u, b->stream.size() % b->data.size());
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), b->stream.begin()));
    for (size_t i = ref.size(); i < b->stream.size(); ++i)
        ASSERT_EQ(0, b->stream[i]) << i;
    SndDecodeTaskSetCallback(task, nullptr, nullptr);
    m_device.Release(b);
}

TEST_F(SndDecodeTest, LoopingStreamRestartsWithoutGap) {
    DecBytes        file = DecMp3File(30);
    std::vector<u8> ref  = DecReferencePcm(file);
    HDecodeTask     task = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), SND_FLAG_STREAMING | SND_FLAG_LOOPING, nullptr);
    DecRecBuffer *  b    = PlayStream(&task, 2304, 20);
    ASSERT_TRUE(b);
    EXPECT_EQ(1u, SndDecodePendingCountForTest());
    EXPECT_FALSE(b->endLoop);
    ASSERT_GE(b->stream.size(), 3 * ref.size());
    for (size_t i = 0; i < 3 * ref.size(); ++i)
        ASSERT_EQ(ref[i % ref.size()], b->stream[i]) << i;
    // Setting a callback ends the stream at its next step; it runs when the
    // reaper destroys the task.
    SndDecodeTaskSetCallback(task, DecCallback, nullptr);
    SndDecodeRunPassForTest();
    EXPECT_EQ(0u, SndDecodePendingCountForTest());
    s_decClockMs += 1000;
    SndDecodeTaskReap();
    EXPECT_EQ(1, s_decCallbacks);
    EXPECT_EQ(0u, SndDecodeDoneCountForTest());
    HandleClose(task);
    m_device.Release(b);
}

TEST_F(SndDecodeTest, LoopingSourceWithoutPcmEndsAfterEmptyPass) {
    // One frame whose main data reach back before the file: it opens but
    // never yields PCM. Re-opening it forever would hang the thread.
    Mp3TestFrame f;
    f.mainDataBegin = 100;
    DecBytes     file = Mp3WriteFrame(f);
    HDecodeTask  task = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), SND_FLAG_STREAMING | SND_FLAG_LOOPING, nullptr);
    DecRecBuffer * b  = PlayStream(&task, 2304, 400);
    ASSERT_TRUE(b);
    EXPECT_EQ(0u, SndDecodePendingCountForTest());
    EXPECT_TRUE(b->endLoop);
    for (u8 v : b->stream)
        ASSERT_EQ(0, v);
    HandleClose(task);
    m_device.Release(b);
}

TEST_F(SndDecodeTest, RefillKeepsDistanceToPlayPosition) {
    DecBytes file = DecMp3File(400);
    u32      g    = 2304;
    struct Case {
        u32 play;
        u32 lockBytes;  // 0: no refill
    } cases[] = {
        { g + 32, 0 },
        { g + 33, g },
        { 2 * g + 31, g },
        { 2 * g + 32, 2 * g },
        { 10 * g + 40, 10 * g },
    };
    for (const Case & c : cases) {
        HDecodeTask task = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), SND_FLAG_STREAMING, nullptr);
        SndDecodeRunPassForTest();
        SndDevBuffer  buffer = nullptr;
        u32           bytes  = 0;
        SndWaveFormat wfx{};
        ASSERT_EQ(1, SndDecodeTaskGetResult(&task, &buffer, &bytes, &wfx));
        m_device.locks.clear();
        ((DecRecBuffer *)buffer)->play = c.play;
        SndDecodeRunPassForTest();
        if (!c.lockBytes) {
            EXPECT_TRUE(m_device.locks.empty()) << c.play;
        }
        else {
            ASSERT_EQ(1u, m_device.locks.size()) << c.play;
            EXPECT_EQ(0u, m_device.locks[0].offset);
            EXPECT_EQ(c.lockBytes, m_device.locks[0].bytes) << c.play;
        }
        HandleClose(task);
        m_device.Release(buffer);
        SndDecodeRunPassForTest();
    }
}

TEST_F(SndDecodeTest, FailedLockEndsStreamWithoutBuffer) {
    DecBytes file = DecMp3File(20);
    m_device.failLock = true;
    HDecodeTask task  = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), SND_FLAG_STREAMING, nullptr);
    SndDecodeRunPassForTest();
    EXPECT_EQ(0u, SndDecodePendingCountForTest());
    SndDevBuffer  buffer = (SndDevBuffer)1;
    u32           bytes  = 0;
    SndWaveFormat wfx{};
    EXPECT_EQ(1, SndDecodeTaskGetResult(&task, &buffer, &bytes, &wfx));
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(nullptr, task);
    ASSERT_EQ(1u, m_device.buffers.size());
    EXPECT_EQ(0, m_device.buffers[0]->refs);
}

//============================================================================
// Results, callbacks, reaping and the thread's sleeps
//============================================================================
TEST_F(SndDecodeTest, ResultAfterTaskWentReturnsOne) {
    DecBytes    file = DecMp3File(5);
    HDecodeTask task = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), 0, nullptr);
    SndDecodeThreadStop();
    SndDecodeThreadStart();
    SndDevBuffer  buffer = (SndDevBuffer)1;
    u32           bytes  = 0;
    SndWaveFormat wfx{};
    EXPECT_EQ(1, SndDecodeTaskGetResult(&task, &buffer, &bytes, &wfx));
    EXPECT_EQ(nullptr, task);
    EXPECT_EQ(nullptr, buffer);
    // A callback on a task that went runs at once.
    HDecodeTask other = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), SND_FLAG_STREAMING, nullptr);
    SndDecodeThreadStop();
    SndDecodeThreadStart();
    SndDecodeTaskSetCallback(other, DecCallback, nullptr);
    EXPECT_EQ(1, s_decCallbacks);
    HandleClose(other);
}

TEST_F(SndDecodeTest, StoppingWithPendingTasksCallsNoCallback) {
    // The real thread this time: it starts, and the stop joins it.
    SndDecodeThreadStop();
    SndDecodeSetManualForTest(false);
    SndDecodeThreadStart();
    DecBytes    file = DecMp3File(50);
    HDecodeTask a    = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), SND_FLAG_STREAMING, nullptr);
    HDecodeTask b    = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), 0, nullptr);
    SndDecodeTaskSetCallback(a, DecCallback, nullptr);
    SndDecodeTaskSetCallback(b, DecCallback, nullptr);
    SndDecodeThreadStop();
    EXPECT_EQ(0, s_decCallbacks);
    EXPECT_EQ(0u, SndDecodePendingCountForTest() + SndDecodeDoneCountForTest());
    HandleClose(a);
    HandleClose(b);
    SndDecodeSetManualForTest(true);
    SndDecodeThreadStart();
}

TEST_F(SndDecodeTest, ReaperWaitsForOwnerAndRunsEvery166Ms) {
    DecBytes    file = DecMp3File(3);
    HDecodeTask kept = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), 0, nullptr);
    HDecodeTask let  = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), 0, nullptr);
    ASSERT_TRUE(RunUntilDone());
    ASSERT_EQ(2u, SndDecodeDoneCountForTest());
    // Both owners hold their handles: the first stops the walk and goes last.
    SndDecodeTaskReap();
    EXPECT_EQ(2u, SndDecodeDoneCountForTest());
    SndDecodeTaskSetCallback(let, DecCallback, nullptr);
    HandleClose(let);
    // Not before 166 ms.
    s_decClockMs += 165;
    SndDecodeTaskReap();
    EXPECT_EQ(2u, SndDecodeDoneCountForTest());
    EXPECT_EQ(0, s_decCallbacks);
    s_decClockMs += 1;
    SndDecodeTaskReap();
    EXPECT_EQ(1u, SndDecodeDoneCountForTest());
    EXPECT_EQ(1, s_decCallbacks);
    // Closing the handle lets the last one go without a callback.
    HandleClose(kept);
    s_decClockMs += 166;
    SndDecodeTaskReap();
    EXPECT_EQ(0u, SndDecodeDoneCountForTest());
    EXPECT_EQ(1, s_decCallbacks);
}

TEST_F(SndDecodeTest, ThreadSleepsAsItsTasksAsk) {
    EXPECT_EQ(0xFFFFFFFFu, SndDecodeRunPassForTest());
    DecBytes     file   = DecMp3File(300);
    SndDevBuffer buffer = m_device.CreateSound(0, SndWaveFormat{}, 64, nullptr);
    SndDecodeFadeOut(buffer, 0, 1000);
    EXPECT_EQ(50u, SndDecodeRunPassForTest());
    HDecodeTask stream = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), SND_FLAG_STREAMING, nullptr);
    EXPECT_EQ(50u, SndDecodeRunPassForTest());
    HDecodeTask mem = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), 0, nullptr);
    EXPECT_EQ(1u, SndDecodeRunPassForTest());
    s_decClockMs += 1000;
    EXPECT_EQ(1u, SndDecodeRunPassForTest());     // the fade ended, the decode goes on
    while (SndDecodePendingCountForTest() > 1)
        SndDecodeRunPassForTest();
    EXPECT_EQ(166u, SndDecodeRunPassForTest());
    HandleClose(stream);
    HandleClose(mem);
    m_device.Release(buffer);
}

TEST_F(SndDecodeTest, FadeFollowsTheClock) {
    SndDevBuffer buffer = m_device.CreateSound(0, SndWaveFormat{}, 64, nullptr);
    DecRecBuffer * b    = (DecRecBuffer *)buffer;
    struct Case {
        u32  fadeMs;
        i32  offset;
        u32  atMs;
        i32  volume;
        bool ends;
    } cases[] = {
        { 1000, 0, 0, 0, false },
        { 1000, 0, 500, -602, false },
        { 1000, 0, 989, -3917, false },
        { 1000, 0, 991, -10000, false },
        { 1000, 0, 1000, -10000, true },
        { 1000, -300, 500, -902, false },
        { 1000, -300, 1200, -10000, true },
        // A fade of no time ends at once.
        { 0, 0, 0, -10000, true },
    };
    for (const Case & c : cases) {
        u32 start = s_decClockMs;
        SndDecodeFadeOut(buffer, c.offset, c.fadeMs);
        EXPECT_EQ(2, b->refs);
        s_decClockMs = start + c.atMs;
        SndDecodeRunPassForTest();
        EXPECT_EQ(c.volume, b->volume) << c.fadeMs << " at " << c.atMs;
        EXPECT_EQ(c.ends ? 0u : 1u, SndDecodePendingCountForTest()) << c.fadeMs << " at " << c.atMs;
        SndDecodeThreadStop();
        SndDecodeThreadStart();
        // The fade's reference went with it.
        EXPECT_EQ(1, b->refs);
    }
    m_device.Release(buffer);
}

} // namespace
