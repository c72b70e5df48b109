// Mp3Api: the decoder's entry points: start-up and shutdown of the tables, opening a stream and handing out its PCM.
#include "Engine/Sound/Mp3/Mp3.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Sound/Mp3/Mp3ForTest.h"
#include "Engine/Sound/Mp3/Mp3Int.h"

#include <string.h>

static int      s_mp3Started;
static int      s_simdOverride = -1;

static void * AlignUp16 (void * p) {
    return (void *)(((uintptr_t)p + 15) & ~(uintptr_t)15);
}

void Mp3Startup () {
    if (s_mp3Started)
        return;
    s_mp3Started = 1;
    Mp3BuildKernelTables();
    Mp3ChooseKernels(s_simdOverride >= 0 ? (unsigned)s_simdOverride : CpuDetectSimd());
    Mp3BuildHuffman();
    Mp3BuildLayer3Tables();
}

int Mp3Shutdown () {
    Mp3FreeHuffman();
    Mp3FreeLayer3Tables();
    s_mp3Started = 0;
    return 1;
}

// The tables are freed at process exit.
static struct Mp3Exit {
    ~Mp3Exit () { Mp3Shutdown(); }
} s_mp3Exit;

int Mp3Open (Mp3State * mp, const void * data, u32 bytes, Mp3WaveFormat * format) {
    ASSERT(s_mp3Started);
    ASSERT(mp);
    memset(mp, 0, sizeof(*mp));
    mp->data = (const u8 *)data;
    mp->size = data ? bytes : 0;
    mp->banks = (Mp3SynthBank *)AlignUp16(mp->bankStore);
    mp->staging = (u8 *)AlignUp16(mp->stagingStore);
    if (!Mp3SyncFrame(mp, 0))
        return 0;
    mp->seekPos = 0;
    if (format) {
        format->formatTag      = 1;
        format->channels       = (u16)mp->channels;
        format->samplesPerSec  = (u32)mp->sampleRate;
        format->avgBytesPerSec = (u32)(mp->channels * mp->sampleRate * 2);
        format->blockAlign     = (u16)(mp->channels * 2);
        format->bitsPerSample  = 16;
        format->extraSize      = 0;
    }
    return 1;
}

// Frames that yield no PCM (one whose main data reach back before the data
// held, as the first frame of a cut stream) are passed over in the same
// call, so 0 always means the data ended.
int Mp3Decode (Mp3State * mp, u8 ** dstPtr, u32 * dstBytes) {
    ASSERT(s_mp3Started);
    ASSERT(mp);
    ASSERT(dstPtr);
    ASSERT(dstBytes);
    for (;;) {
        mp->produced = 0;
        mp->handed = 0;
        if (!Mp3SyncFrame(mp, mp->seekPos))
            return 0;
        mp->seekPos = -1;
        if (!mp->decodeFrame(mp))
            return 0;
        u32 n = (u32)(mp->produced - mp->handed);
        if (!n)
            continue;
        if (n > *dstBytes)
            return -2;
        memcpy(*dstPtr, mp->staging + mp->handed, n);
        *dstPtr += n;
        *dstBytes -= n;
        mp->handed += (i32)n;
        return 1;
    }
}

int Mp3GetFrameBytes (unsigned sampleRate, unsigned channels, unsigned bytesPerSample) {
    ASSERT(s_mp3Started);
    ASSERT_TEXT(channels == 1 || channels == 2, "channels==1 || channels==2");
    ASSERT_TEXT(bytesPerSample == 2, "bytesPerSample == 2");
    int samples = sampleRate < 32000 ? 576 : 1152;
    return samples * (int)channels * (int)bytesPerSample;
}

void Mp3SetSimdForTest (int simd) {
    s_simdOverride = simd;
    if (s_mp3Started)
        Mp3ChooseKernels(simd >= 0 ? (unsigned)simd : CpuDetectSimd());
}
