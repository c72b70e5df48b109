// SndCache: the sound cache's limit on the bytes it keeps, by the machine's memory.
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

#include "Base/Rtl/Mem.h"

#define SND_CACHE_SMALL  (16u * 1024 * 1024)
#define SND_CACHE_MEDIUM (32u * 1024 * 1024)
#define SND_CACHE_LARGE  (64u * 1024 * 1024)

static u32 s_cacheLimit;
static u32 s_memoryForTest;

void SndCacheSetMemoryForTest (u32 megabytes) {
    s_memoryForTest = megabytes;
}

void SndCacheSetLimit () {
    u32 megabytes = s_memoryForTest;
    if (!megabytes) {
        MemStatus status;
        MemGetStatus(&status);
        megabytes = (u32)status.totalPhysMb;
    }
    if (megabytes < 272 || SndGetDeviceCode() == SND_DEVICE_OPENAL)
        s_cacheLimit = SND_CACHE_SMALL;
    else if (megabytes < 400)
        s_cacheLimit = SND_CACHE_MEDIUM;
    else
        s_cacheLimit = SND_CACHE_LARGE;
}

u32 SndCacheGetLimit () {
    return s_cacheLimit;
}
