// Mp3DecodeBench: decoding a 128 kbps stereo stream, against mpg123 decoding the same file natively in the same run.
#include "Bench.h"

#include "Engine/Sound/Mp3/Mp3.h"

#include <stdlib.h>
#include <vector>

int main () {
    // run-benchmarks.sh encodes the stream and times mpg123 -t on it.
    const char * path = getenv("VD_MP3_BENCH_FILE");
    const char * refText = getenv("VD_MP3_REF_SECONDS");
    if (!path || !refText) {
        printf("Mp3DecodeBench: skipped, no stream (run it through scripts/run-benchmarks.sh)\n");
        return 0;
    }
    std::vector<u8> data;
    if (!BenchReadFile(path, &data)) {
        printf("Mp3DecodeBench: cannot open %s\n", path);
        return 1;
    }

    Mp3Startup();
    static Mp3State s_state;
    Mp3WaveFormat format = {};
    u64 frames = 0, pcmBytes = 0;
    double seconds = BenchTime([&] {
        frames = pcmBytes = 0;
        Mp3Open(&s_state, data.data(), (u32)data.size(), &format);
        for (;;) {
            u8 pcm[MP3_MAX_FRAME_PCM_BYTES];
            u8 * p = pcm;
            u32 left = sizeof(pcm);
            if (Mp3Decode(&s_state, &p, &left) <= 0)
                break;
            ++frames;
            pcmBytes += (u64)(p - pcm);
            BenchKeep(pcm);
        }
    });
    if (!frames || !format.avgBytesPerSec) {
        printf("Mp3DecodeBench: the stream did not decode\n");
        return 1;
    }
    double ref = atof(refText);
    BenchReport("Mp3Decode 128 kbps stereo frame", seconds, "mpg123 -t (native)", ref, frames);
    double audio = (double)pcmBytes / format.avgBytesPerSec;
    double realTime = audio / seconds;
    printf("%-34s %9.1f x real time (goal 100)   %.3f%% of a core per second of music (goal 1%%)   ratio to mpg123 %.2f (goal 3)\n",
           "Mp3Decode one core", realTime, 100.0 / realTime, ref > 0 ? seconds / ref : 0.0);
    return 0;
}
