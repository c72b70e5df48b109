// SndDecodeThreadBench: the decode thread's time per second of streamed music, against bare decoding of the same file.
#include "Bench.h"

#include "Engine/Sound/Mp3/Mp3.h"
#include "Engine/Sound/SndDevNull.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

#include "Base/Rtl/Handle.h"

#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

// A ring in memory whose play position runs 166 ms ahead at every pass, as
// a device's does while the thread sleeps between passes.
class BenchRingDevice : public CSndNullDevice {
public:
    std::vector<u8> ring;
    u32             play    = 0;
    u32             step    = 0;
    u64             written = 0;
    bool            ended   = false;

    SndDevBuffer CreateSound (u32, const SndWaveFormat & format, u32 bytes, const void *) override {
        ring.assign(bytes, 0);
        step = format.avgBytesPerSec * 166 / 1000;
        step -= step % format.blockAlign;
        return ring.data();
    }
    bool GetPosition (SndDevBuffer, u32 * position) override {
        play      = (play + step) % (u32)ring.size();
        *position = play;
        return true;
    }
    bool Lock (SndDevBuffer, u32 offset, u32 bytes, void ** p1, u32 * b1, void ** p2, u32 * b2) override {
        u32 size  = (u32)ring.size();
        u32 first = bytes < size - offset ? bytes : size - offset;
        *p1       = ring.data() + offset;
        *b1       = first;
        *p2       = first < bytes ? ring.data() : nullptr;
        *b2       = bytes - first;
        return true;
    }
    void Unlock (SndDevBuffer, void *, u32, void *, u32, u32 bytes) override { written += bytes; }
    void EndLoop (SndDevBuffer) override { ended = true; }
};

} // namespace

int main () {
    // run-benchmarks.sh encodes a 128 kbps stereo stream for the decoder's benchmark.
    const char * path = getenv("VD_MP3_BENCH_FILE");
    if (!path) {
        printf("SndDecodeThreadBench: skipped, no stream (run it through scripts/run-benchmarks.sh)\n");
        return 0;
    }
    std::vector<u8> data;
    if (!BenchReadFile(path, &data)) {
        printf("SndDecodeThreadBench: cannot open %s\n", path);
        return 1;
    }

    static BenchRingDevice s_device;
    SndDecodeSetDeviceForTest(&s_device);
    SndDecodeSetManualForTest(true);
    SndDecodeThreadStart();

    // The thread's passes over one stream, from its ring's creation to its end.
    u64    ringBytes = 0;
    u32    avgBytes  = 0;
    double seconds   = BenchTimeAfter(
        [&] {
            s_device.written = 0;
            s_device.play    = 0;
            s_device.ended   = false;
        },
        [&] {
            HDecodeTask task =
                SndDecodeTaskCreate(nullptr, data.data(), (u32)data.size(), SND_FLAG_STREAMING, nullptr);
            while (SndDecodePendingCountForTest())
                SndDecodeRunPassForTest();
            SndDevBuffer  buffer = nullptr;
            u32           bytes  = 0;
            SndWaveFormat wfx{};
            SndDecodeTaskGetResult(&task, &buffer, &bytes, &wfx);
            avgBytes  = wfx.avgBytesPerSec;
            ringBytes = s_device.written;
            HandleCloseSafe(task);
            SndDecodeTaskReap();
        },
        3);
    SndDecodeThreadStop();
    if (!s_device.ended || !avgBytes) {
        printf("SndDecodeThreadBench: the stream did not play out\n");
        return 1;
    }

    // The bare program: the same file decoded frame by frame into a ring.
    static Mp3State       s_state;
    std::vector<u8>       ring(s_device.ring.size());
    double                bare = BenchTime(
        [&] {
            Mp3Open(&s_state, data.data(), (u32)data.size(), nullptr);
            u32 pos = 0;
            for (;;) {
                u8 * p    = ring.data() + pos;
                u32  left = MP3_MAX_FRAME_PCM_BYTES;
                if (pos + left > ring.size())
                    pos = 0, p = ring.data();
                if (Mp3Decode(&s_state, &p, &left) <= 0)
                    break;
                pos = (u32)(p - ring.data());
            }
            BenchKeep(ring);
        },
        3);

    double music = (double)ringBytes / avgBytes;
    BenchReport("decode thread, one second of music", seconds / music, "bare Mp3Decode into a ring",
                bare / music, 1);
    printf("%-34s %.3f%% of a core per second of streamed music (goal <= 1%%)\n", "decode thread", 100.0 * seconds / music);
    return 0;
}
