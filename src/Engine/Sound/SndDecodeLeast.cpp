// SndDecodeLeast: the decode thread's calls until the thread is built.
// LEAST STAND-IN: no thread runs and nothing streams; a task completes at once with a buffer holding the
// file's bytes as 16-bit mono PCM at 22,050 Hz. The decode thread and its tasks replace this file.
#include "Engine/Sound/SndInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#define SND_LEAST_RATE 22050

struct SndDecodeTask {
    SndDevBuffer  buffer;
    u32           bytes;
    SndWaveFormat format;
    SndFilter *   meter;
};

bool SndDecodeThreadStart () {
    return true;
}

void SndDecodeThreadStop () {
}

void SndDecodeTaskReap () {
}

bool SndDecodeWantsStream (const void *, u32, u32) {
    return false;
}

HDecodeTask SndDecodeTaskCreate (HandleRec *, const void * data, u32 bytes, u32 flags, SndFilter * meter) {
    HDecodeTask task      = (HDecodeTask)MEM_ALLOCZ(sizeof(SndDecodeTask));
    task->format.formatTag      = 1;
    task->format.channels       = 1;
    task->format.samplesPerSec  = SND_LEAST_RATE;
    task->format.avgBytesPerSec = SND_LEAST_RATE * 2;
    task->format.blockAlign     = 2;
    task->format.bitsPerSample  = 16;
    // Whole samples only: a last odd byte is no sample.
    task->bytes = bytes & ~1u;
    if (data && task->bytes)
        task->buffer = SndGetCurrentDevice()->CreateSound(flags, task->format, task->bytes, data);
    if (!task->buffer)
        task->bytes = 0;
    task->meter = meter;
    return task;
}

bool SndDecodeTaskGetResult (HDecodeTask task, SndDevBuffer * buffer, u32 * bytes, SndWaveFormat * format) {
    ASSERT(task && buffer && bytes && format);
    *buffer      = task->buffer;
    *bytes       = task->bytes;
    *format      = task->format;
    task->buffer = nullptr;
    return true;
}

void SndDecodeTaskClose (HDecodeTask task) {
    if (!task)
        return;
    if (task->buffer)
        SndGetCurrentDevice()->Release(task->buffer);
    if (task->meter)
        SndFilterChainRelease(task->meter);
    MemFree(task);
}

void SndDecodeFadeOut (SndDevBuffer, i32, u32) {
}
