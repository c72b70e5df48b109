// DsStreamTest: an MP3 stream's ring on Wine's DirectSound: the decode thread's refills follow the real play cursor.
#include "../Mp3/Mp3FrameWriter.h"

#include "Engine/Sound/Ds/DsForTest.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevNull.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

#include "Base/Rtl/Handle.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

struct DsStreamLock {
    u32 cursor;     // the play cursor the refill read just before
    u32 offset;
    u32 bytes;
};

// The DirectSound device with the stream's cursor reads and locks noted.
class DsStreamRecorder : public CSndNullDevice {
public:
    explicit DsStreamRecorder (CSndDevice * ds) : m_ds(ds) {}
    std::vector<DsStreamLock> locks;
    u32                       lastCursor = 0;

    void AddRef (SndDevBuffer b) override { m_ds->AddRef(b); }
    SndDevBuffer CreateSound (u32 flags, const SndWaveFormat & f, u32 bytes, const void * data) override {
        return m_ds->CreateSound(flags, f, bytes, data);
    }
    bool HasFailed () override { return m_ds->HasFailed(); }
    bool GetPosition (SndDevBuffer b, u32 * position) override {
        bool ok    = m_ds->GetPosition(b, position);
        lastCursor = *position;
        return ok;
    }
    bool Lock (SndDevBuffer b, u32 offset, u32 bytes, void ** p1, u32 * n1, void ** p2, u32 * n2) override {
        locks.push_back({ lastCursor, offset, bytes });
        return m_ds->Lock(b, offset, bytes, p1, n1, p2, n2);
    }
    void Unlock (SndDevBuffer b, void * p1, u32 n1, void * p2, u32 n2, u32 written) override {
        m_ds->Unlock(b, p1, n1, p2, n2, written);
    }
    void Release (SndDevBuffer b) override { m_ds->Release(b); }
    void EndLoop (SndDevBuffer b) override { m_ds->EndLoop(b); }
    void SetVolume (SndDevBuffer b, i32 volume) override { m_ds->SetVolume(b, volume); }

private:
    CSndDevice * m_ds;
};

std::vector<u8> StreamFile (int frames) {
    std::vector<u8> out;
    for (int i = 0; i < frames; ++i) {
        Mp3TestFrame f;
        for (int g = 0; g < 2; ++g) {
            Mp3TestGranule & gr = f.gr[g][0];
            gr.bigValues        = 20 + (i * 7 + g * 3) % 60;
            gr.globalGain       = 180 + (i * 5) % 40;
            gr.tableSelect[0] = gr.tableSelect[1] = gr.tableSelect[2] = 1;
            gr.mainBits       = Mp3TestPairs("000", gr.bigValues, true);
        }
        std::vector<u8> frame = Mp3WriteFrame(f);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

} // namespace

TEST(DsStream, TheRingIsRefilledUpToThirtyTwoBytesBehindTheCursorAtWinesPace) {
    HWND window = CreateWindowExW(0, L"STATIC", L"DsStream", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    SndSetDirectSound(window);
    DsSetWrapForTest(nullptr);
    CSndDevice * ds = SndGetDsDevice();
    ASSERT_TRUE(ds->Initialize());
    DsStreamRecorder recorder(ds);
    SndDecodeSetDeviceForTest(&recorder);
    SndDecodeSetManualForTest(true);
    SndDecodeThreadStart();

    std::vector<u8> file = StreamFile(400);
    HDecodeTask     task = SndDecodeTaskCreate(nullptr, file.data(), (u32)file.size(), SND_FLAG_STREAMING, nullptr);
    SndDecodeRunPassForTest();
    SndDevBuffer  buffer = nullptr;
    u32           ring   = 0;
    SndWaveFormat format = {};
    ASSERT_EQ(1, SndDecodeTaskGetResult(&task, &buffer, &ring, &format));
    ASSERT_TRUE(buffer);
    ASSERT_EQ(recorder.locks.size(), 1u) << "the ring's first fill";
    SndPlayParams params = {};
    params.flags         = SND_FLAG_STREAMING;
    params.pitch         = 1.0f;
    ds->Play(params, format, buffer);

    // Wine plays at its own pace and tells of it by the cursor alone: passes
    // run until a few refills have followed it, for at most ten seconds.
    const u32 granule = 2304;
    for (unsigned i = 0; i < 10000 && recorder.locks.size() < 5; ++i) {
        SndDecodeRunPassForTest();
        if (recorder.locks.size() < 5)
            Sleep(1);
    }
    ASSERT_GE(recorder.locks.size(), 5u) << "the cursor never moved";
    u32 written = 0;
    for (size_t i = 1; i < recorder.locks.size(); ++i) {
        const DsStreamLock & l = recorder.locks[i];
        // Each refill takes on where the last one ended, in whole granules.
        EXPECT_EQ(l.offset, written % ring) << i;
        EXPECT_EQ(l.bytes % granule, 0u) << i;
        // It ends at least 32 bytes before the cursor it read, and leaves less than a granule more.
        u32 room = (l.cursor + ring - l.offset) % ring;
        EXPECT_GE(room, l.bytes + 32) << i;
        EXPECT_LT(room - 32 - l.bytes, granule) << i;
        written = l.offset + l.bytes;
    }
    EXPECT_FALSE(ds->HasFailed());

    HandleClose(task);
    ds->Release(buffer);
    SndDecodeRunPassForTest();
    SndDecodeThreadStop();
    SndDecodeSetManualForTest(false);
    SndDecodeSetDeviceForTest(nullptr);
    ds->Shutdown();
    SndSetDirectSound(nullptr);
    DestroyWindow(window);
}
