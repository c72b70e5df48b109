// SndDevMute: the mute device: buffers that keep time as if they played, and make no sound.
#include "Engine/Sound/SndDevNull.h"
#include "Engine/Sound/SndInt.h"

#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"

#define MUTE_SCRATCH_BYTES 4410000
#define MUTE_LOCK_SLACK    4096

namespace {

struct MuteBuffer {
    i32           m_refCount;
    MuteBuffer *  m_prev;
    MuteBuffer *  m_next;
    SndWaveFormat m_format;
    u32           m_flags;
    u32           m_playing;
    u32           m_looping;
    u32           m_size;
    u32           m_position;
};

class CSndMuteDevice : public CSndNullDevice {
public:
    void         AddRef (SndDevBuffer buffer) override;
    SndDevBuffer CreateSound (u32 flags, const SndWaveFormat & format, u32 bytes, const void * data) override;
    void         Shutdown () override;
    SndDevBuffer DuplicateSound (SndDevBuffer buffer) override;
    bool         GetPosition (SndDevBuffer buffer, u32 * position) override;
    bool         Initialize () override;
    bool         Lock (SndDevBuffer buffer, u32 offset, u32 bytes, void ** ptr1, u32 * bytes1, void ** ptr2,
                       u32 * bytes2) override;
    void         Play (const SndPlayParams & params, const SndWaveFormat & format, SndDevBuffer buffer) override;
    bool         IsPlaying (SndDevBuffer buffer) override;
    void         Release (SndDevBuffer buffer) override;
    void         EndLoop (SndDevBuffer buffer) override;
    void         UpdateListener (const float position[3], const float forward[3]) override;
    void         Unlock (SndDevBuffer buffer, void * ptr1, u32 bytes1, void * ptr2, u32 bytes2, u32 written) override;
};

// The decode thread and the game thread both reach the scratch array, the
// lock flag and the buffer list, so one critical section guards all three.
struct MuteLock {
    MuteLock () { OsCritSectInit(&cs); }
    ~MuteLock () { OsCritSectDelete(&cs); }
    OsCritSect cs;
};

} // namespace

static CSndMuteDevice s_muteDevice;
static MuteLock       s_lock;
static MuteBuffer *   s_buffers;
static TArray<u8>     s_scratch;
static bool           s_bufferLocked;
// A test's device answers in the mute device's place while it is set.
static CSndDevice *   s_testDevice;

CSndDevice * SndGetMuteDevice () {
    return s_testDevice ? s_testDevice : &s_muteDevice;
}

CSndDevice * SndSetMuteDeviceForTest (CSndDevice * device) {
    CSndDevice * old = SndGetMuteDevice();
    s_testDevice     = device;
    return old;
}

static MuteBuffer * Buf (SndDevBuffer buffer) {
    ASSERT(buffer);
    return (MuteBuffer *)buffer;
}

bool CSndMuteDevice::Initialize () {
    COsCritSectLock lock(&s_lock.cs);
    if (s_scratch.Count() < MUTE_SCRATCH_BYTES)
        s_scratch.SetCount(MUTE_SCRATCH_BYTES);
    return true;
}

void CSndMuteDevice::Shutdown () {
    COsCritSectLock lock(&s_lock.cs);
    s_scratch.Free();
}

void CSndMuteDevice::AddRef (SndDevBuffer buffer) {
    COsCritSectLock lock(&s_lock.cs);
    ++Buf(buffer)->m_refCount;
}

SndDevBuffer CSndMuteDevice::CreateSound (u32 flags, const SndWaveFormat & format, u32 bytes, const void *) {
    MuteBuffer * b = new MuteBuffer;
    b->m_refCount  = 1;
    b->m_prev      = nullptr;
    b->m_format    = format;
    b->m_flags     = flags;
    b->m_playing   = 0;
    b->m_looping   = (flags & (SND_FLAG_STREAMING | SND_FLAG_TIMED | SND_FLAG_LOOPING)) ? 1 : 0;
    b->m_size      = bytes;
    b->m_position  = 0;
    COsCritSectLock lock(&s_lock.cs);
    b->m_next = s_buffers;
    if (s_buffers)
        s_buffers->m_prev = b;
    s_buffers = b;
    return b;
}

SndDevBuffer CSndMuteDevice::DuplicateSound (SndDevBuffer buffer) {
    AddRef(buffer);
    return buffer;
}

void CSndMuteDevice::Release (SndDevBuffer buffer) {
    MuteBuffer * b = Buf(buffer);
    COsCritSectLock lock(&s_lock.cs);
    ASSERT(b->m_refCount > 0);
    if (--b->m_refCount)
        return;
    if (b->m_prev)
        b->m_prev->m_next = b->m_next;
    else
        s_buffers = b->m_next;
    if (b->m_next)
        b->m_next->m_prev = b->m_prev;
    delete b;
}

bool CSndMuteDevice::GetPosition (SndDevBuffer buffer, u32 * position) {
    ASSERT(position);
    COsCritSectLock lock(&s_lock.cs);
    *position = Buf(buffer)->m_position;
    return true;
}

bool CSndMuteDevice::Lock (SndDevBuffer, u32, u32 bytes, void ** ptr1, u32 * bytes1, void ** ptr2, u32 * bytes2) {
    ASSERT(ptr1 && bytes1);
    COsCritSectLock lock(&s_lock.cs);
    ASSERT(!s_bufferLocked);
    s_bufferLocked = true;
    if (bytes >= s_scratch.Count())
        s_scratch.SetCount(bytes + MUTE_LOCK_SLACK);
    *ptr1   = s_scratch.Data();
    *bytes1 = bytes;
    if (ptr2)
        *ptr2 = nullptr;
    if (bytes2)
        *bytes2 = 0;
    return true;
}

void CSndMuteDevice::Unlock (SndDevBuffer, void *, u32, void *, u32, u32) {
    COsCritSectLock lock(&s_lock.cs);
    ASSERT(s_bufferLocked);
    s_bufferLocked = false;
}

void CSndMuteDevice::Play (const SndPlayParams &, const SndWaveFormat &, SndDevBuffer buffer) {
    COsCritSectLock lock(&s_lock.cs);
    MuteBuffer * b = Buf(buffer);
    b->m_position  = 0;
    b->m_playing   = 1;
}

bool CSndMuteDevice::IsPlaying (SndDevBuffer buffer) {
    COsCritSectLock lock(&s_lock.cs);
    return Buf(buffer)->m_playing != 0;
}

void CSndMuteDevice::EndLoop (SndDevBuffer buffer) {
    COsCritSectLock lock(&s_lock.cs);
    Buf(buffer)->m_looping = 0;
}

// Runs once per engine update: the buffers advance by the time since the last one.
void CSndMuteDevice::UpdateListener (const float[3], const float[3]) {
    u32             elapsed = SndGetElapsedMs();
    COsCritSectLock lock(&s_lock.cs);
    for (MuteBuffer * b = s_buffers; b; b = b->m_next) {
        if (!b->m_playing)
            continue;
        u64 position = b->m_position + (u64)elapsed * b->m_format.avgBytesPerSec / 1000;
        if (position < b->m_size) {
            b->m_position = (u32)position;
        }
        else if (b->m_looping && b->m_size) {
            b->m_position = (u32)(position % b->m_size);
        }
        else {
            b->m_playing  = 0;
            b->m_position = b->m_size ? b->m_size - 1 : 0;
        }
    }
}
