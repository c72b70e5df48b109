// SndCache: one entry per sound file and buffer kind: the file while it is read, the decoded master buffer
// or the script code, the sounds that use it, and the limit on the bytes kept for idle entries.
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Riff.h"

#include <new>

#define SND_CACHE_SMALL  (16u * 1024 * 1024)
#define SND_CACHE_MEDIUM (32u * 1024 * 1024)
#define SND_CACHE_LARGE  (64u * 1024 * 1024)
#define SND_CACHE_NAME_CHARS 260
#define SND_CACHE_KEY_FLAGS  (SND_FLAG_PAN | SND_FLAG_PITCH | SND_FLAG_3D)
#define SND_RIFF_TYPE_SCRIPT 8

class CSndCacheImp {
public:
    CSndCacheImp ();
    TLink            m_pendingLink;
    TLink            m_lruLink;
    TList<CSoundImp> m_sounds;
    THashLink        m_hashLink;
    HandleRec *      m_file;
    u32              m_valid;
    SndWaveFormat    m_format;
    u32              m_flags;
    SndDevBuffer     m_master;
    u32              m_cacheBytes;
    HSndScriptCode   m_script;
    const void *     m_data;
    u32              m_dataSize;
    u32              m_bufferSize;
    HDecodeTask      m_task;
    SndFilter *      m_meter;
    float            m_level;
    wchar_t          m_name[SND_CACHE_NAME_CHARS];
};

CSndCacheImp::CSndCacheImp ()
    : m_sounds(SndMemberOffset(&CSoundImp::m_entryLink)), m_file(nullptr), m_valid(1), m_format(), m_flags(0),
      m_master(nullptr), m_cacheBytes(0), m_script(nullptr), m_data(nullptr), m_dataSize(0), m_bufferSize(0),
      m_task(nullptr), m_meter(nullptr), m_level(0.0f) {
    m_name[0] = 0;
}

static THashBase          s_table(SndMemberOffset(&CSndCacheImp::m_hashLink));
static TList<CSndCacheImp> s_pending(SndMemberOffset(&CSndCacheImp::m_pendingLink));
static TList<CSndCacheImp> s_lru(SndMemberOffset(&CSndCacheImp::m_lruLink));
static u32                s_cacheBytes;
static u32                s_cacheLimit;
static u32                s_memoryForTest;
static unsigned           s_decodesRunning;
static u32                s_decodesStartedForTest;

//============================================================================
// Limit
//============================================================================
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

unsigned SndCacheDecodesRunning () {
    return s_decodesRunning;
}

void SndCacheDecodeBegin () {
    ++s_decodesRunning;
}

void SndCacheDecodeEnd () {
    ASSERT(s_decodesRunning);
    --s_decodesRunning;
}

//============================================================================
// Entry operations
//============================================================================
static void CountBytes (CSndCacheImp * entry, u32 bytes) {
    entry->m_cacheBytes += bytes;
    s_cacheBytes += bytes;
}

static void ReleaseData (CSndCacheImp * entry) {
    if (entry->m_data) {
        ASSERT_TEXT(entry->m_file, "m_file");
        FileReadRelease(entry->m_file, entry->m_data);
    }
    entry->m_data     = nullptr;
    entry->m_dataSize = 0;
    entry->m_file     = HandleCloseSafe(entry->m_file);
}

void SndCacheAddSound (CSndCacheImp * entry, CSoundImp * sound) {
    entry->m_sounds.LinkTail(sound);
    entry->m_lruLink.Unlink();
}

void SndCacheRemoveSound (CSndCacheImp * entry, CSoundImp * sound) {
    entry->m_sounds.Unlink(sound);
    if (!entry->m_sounds.Head())
        s_lru.LinkTail(entry);
}

u32 SndCacheStreamStopped (CSndCacheImp * entry) {
    ASSERT_TEXT(s_cacheBytes >= entry->m_bufferSize, "s_cacheBytes >= m_bufferSize");
    ASSERT_TEXT(entry->m_cacheBytes >= entry->m_bufferSize, "m_cacheBytes >= m_bufferSize");
    s_cacheBytes -= entry->m_bufferSize;
    entry->m_cacheBytes -= entry->m_bufferSize;
    return entry->m_bufferSize;
}

const SndWaveFormat & SndCacheGetFormat (const CSndCacheImp * entry) {
    return entry->m_format;
}

const wchar_t * SndCacheGetName (const CSndCacheImp * entry) {
    return entry->m_name;
}

u32 SndCacheGetFlags (const CSndCacheImp * entry) {
    return entry->m_flags;
}

SndDevBuffer SndCacheCreateBuffer (CSndCacheImp * entry) {
    if (!entry->m_valid)
        return nullptr;
    ASSERT_TEXT(!(entry->m_flags & SND_FLAG_STREAMING), "!(m_flags & SND_FLAG_STREAMING)");
    if (!entry->m_master)
        return nullptr;
    CSndDevice * device = SndGetCurrentDevice();
    SndDevBuffer copy   = device->DuplicateSound(entry->m_master);
    if (copy)
        return copy;
    // The device is out of buffers: the master goes so that its memory returns.
    device->Release(entry->m_master);
    ASSERT_TEXT(s_cacheBytes >= entry->m_cacheBytes, "s_cacheBytes >= m_cacheBytes");
    s_cacheBytes -= entry->m_cacheBytes;
    entry->m_cacheBytes = 0;
    entry->m_master     = nullptr;
    return nullptr;
}

HDecodeTask SndCacheCreateDecodeTask (CSndCacheImp * entry) {
    return SndDecodeTaskCreate(entry->m_file, entry->m_data, entry->m_dataSize, entry->m_flags, entry->m_meter);
}

bool SndCachePollStream (CSndCacheImp * entry, HDecodeTask * task, SndDevBuffer * buffer) {
    return SndDecodeTaskGetResult(task, buffer, &entry->m_bufferSize, &entry->m_format);
}

void SndCacheMarkFailed (CSndCacheImp * entry) {
    entry->m_valid = 0;
}

u32 SndCacheCountStreamBytes (CSndCacheImp * entry) {
    CountBytes(entry, entry->m_bufferSize);
    return entry->m_bufferSize;
}

void SndCacheMeterStep (CSndCacheImp * entry, u32 ms) {
    if (!entry->m_meter)
        return;
    SndFilterChainSetReadStep(entry->m_meter, ms);
    entry->m_meter->GetLevel(&entry->m_level);
}

float SndCacheGetLevel (const CSndCacheImp * entry) {
    return entry->m_level;
}

static void EntryDestroy (CSndCacheImp * entry) {
    ASSERT_TEXT(!entry->m_sounds.Head(), "!m_sounds.Head()");
    if (entry->m_master)
        SndGetCurrentDevice()->Release(entry->m_master);
    ASSERT_TEXT(s_cacheBytes >= entry->m_cacheBytes, "s_cacheBytes >= m_cacheBytes");
    s_cacheBytes -= entry->m_cacheBytes;
    ReleaseData(entry);
    HandleCloseSafe(entry->m_script);
    if (entry->m_task)
        SndDecodeTaskClose(entry->m_task);
    if (entry->m_meter) {
        // One reference went with the decode task, which has let go of it.
        SndFilterChainRelease(entry->m_meter);
    }
    s_table.HashRemove(entry);
    entry->m_pendingLink.Unlink();
    entry->m_lruLink.Unlink();
    entry->~CSndCacheImp();
    MemFree(entry);
}

//============================================================================
// Processing
//============================================================================
// True while the entry still waits for its data.
static void LoadData (CSndCacheImp * entry) {
    if (!entry->m_task) {
        if (!entry->m_file) {
            entry->m_valid = 0;
            return;
        }
        if (!FileGetSize(entry->m_file))
            return;
        unsigned     bytes = 0;
        const void * data  = FileRead(entry->m_file, &bytes);
        entry->m_data      = data;
        entry->m_dataSize  = bytes;
        if (data && RiffIsValid(data, bytes) == SND_RIFF_TYPE_SCRIPT) {
            if (HRiff riff = RiffOpenData(0, bytes, data)) {
                entry->m_script = SndScriptCodeLoad(entry->m_name, riff);
                HandleClose(riff);
            }
            CountBytes(entry, bytes);
            ReleaseData(entry);
            if (!entry->m_script)
                entry->m_valid = 0;
            return;
        }
        if (!data || !bytes) {
            entry->m_valid = 0;
            ReleaseData(entry);
            return;
        }
        if (SndIsDroppable(entry->m_flags) &&
            (SndGetVolume(entry->m_flags & SND_FLAG_TYPE_MASK) < 0.01f ||
             s_decodesRunning >= SndGetQualityConfig().decodeLimit)) {
            ReleaseData(entry);
            return;
        }
        if (entry->m_flags & SND_FLAG_FILTER) {
            entry->m_meter = SndFilterCreate(0);
            SndFilterChainAddRef(entry->m_meter);
        }
        if (SndDecodeWantsStream(data, bytes, entry->m_flags)) {
            entry->m_flags |= SND_FLAG_STREAMING;
            return;
        }
        entry->m_task = SndDecodeTaskCreate(entry->m_file, data, bytes, entry->m_flags, entry->m_meter);
        if (!entry->m_task)
            return;
        ++s_decodesStartedForTest;
    }
    if (!SndDecodeTaskGetResult(&entry->m_task, &entry->m_master, &entry->m_bufferSize, &entry->m_format))
        return;
    SndDecodeTaskClose(entry->m_task);
    entry->m_task  = nullptr;
    entry->m_valid = entry->m_master != nullptr;
    CountBytes(entry, entry->m_bufferSize);
    ReleaseData(entry);
}

static void Process (CSndCacheImp * entry) {
    if (!entry->m_master && !entry->m_script && !(entry->m_flags & SND_FLAG_STREAMING) && entry->m_valid)
        LoadData(entry);

    // An entry whose data was skipped or failed has nothing to wait for: its
    // sounds fail now rather than wait for a load that never comes.
    bool waiting = !entry->m_master && !entry->m_script && !(entry->m_flags & SND_FLAG_STREAMING) &&
                   entry->m_valid && (entry->m_file || entry->m_task);
    bool pending = waiting;
    for (CSoundImp * sound = entry->m_sounds.Head(), *next; sound; sound = next) {
        next = entry->m_sounds.Next(sound);
        if (sound->m_buffer || sound->m_context || sound->m_virtual || waiting)
            continue;
        if (sound->m_info.flags & SND_FLAG_STREAMING || (entry->m_flags & SND_FLAG_STREAMING)) {
            if (!entry->m_valid) {
                SndSoundFree(sound);
                continue;
            }
            if (!sound->StartStream())
                pending = true;
            continue;
        }
        if (entry->m_script) {
            if (!sound->AttachScript(entry->m_script))
                SndSoundFree(sound);
            continue;
        }
        // A start may steal the least important sound, which can be the next
        // of this list: the successor is taken once the start is done.
        bool started = SndSoundPlay(sound);
        next         = entry->m_sounds.Next(sound);
        if (!started)
            SndSoundFree(sound);
    }
    if (!pending)
        entry->m_pendingLink.Unlink();
    else if (!entry->m_pendingLink.IsLinked())
        s_pending.LinkTail(entry);
    if (entry->m_meter)
        SndFilterChainReset(entry->m_meter);
}

void SndCacheRequest (const wchar_t * path, CSoundHandle * handle, u32 flags, const SndPlayParams * params) {
    ASSERT(path && params);
    u32                 hash = StrHashI(path, SND_CACHE_NAME_CHARS - 1);
    CSndCacheImp *      entry =
        (CSndCacheImp *)s_table.FindIf(hash, [path, flags](void * node) {
            CSndCacheImp * e = (CSndCacheImp *)node;
            return (e->m_flags & SND_CACHE_KEY_FLAGS) == (flags & SND_CACHE_KEY_FLAGS) &&
                   !StrCmpI(e->m_name, path, SND_CACHE_NAME_CHARS - 1);
        });
    if (entry) {
        if ((flags & SND_FLAG_UNIQUE) && entry->m_sounds.Head())
            return;
        SndSoundCreate(entry, handle, params, flags);
        Process(entry);
        return;
    }
    if (!s_table.SlotCount())
        s_table.HashSetSlotCount(8);
    entry          = new (MEM_ALLOC(sizeof(CSndCacheImp))) CSndCacheImp;
    entry->m_flags = flags;
    StrCopy(entry->m_name, path, SND_CACHE_NAME_CHARS);
    s_table.HashAdd(entry, hash);
    entry->m_file = FileOpen(entry->m_name, FILE_OPEN_READ, nullptr);
    if (!entry->m_file) {
        char name[SND_CACHE_NAME_CHARS];
        SndDisplayName(entry->m_name, name, sizeof(name));
        LogPrint(LOG_ERROR, "Sound '%s' not found", name);
        entry->m_valid = 0;
    }
    s_pending.LinkTail(entry);
    SndSoundCreate(entry, handle, params, flags);
    Process(entry);
}

//============================================================================
// Frame passes and life
//============================================================================
void SndCacheUpdatePending () {
    for (CSndCacheImp * entry = s_pending.Head(), *next; entry; entry = next) {
        next = s_pending.Next(entry);
        Process(entry);
    }
}

void SndCacheTrim () {
    while (s_cacheBytes >= s_cacheLimit && s_lru.Head())
        EntryDestroy(s_lru.Head());
}

void SndCacheUpdateTypeVolume (unsigned type) {
    for (CSndCacheImp * entry = (CSndCacheImp *)s_table.Head(); entry; entry = (CSndCacheImp *)s_table.Next(entry))
        for (CSoundImp * sound = entry->m_sounds.Head(); sound; sound = entry->m_sounds.Next(sound))
            sound->UpdateTypeVolume(type);
}

static void DestroyEntries (bool keepScripts) {
    for (CSndCacheImp * entry = (CSndCacheImp *)s_table.Head(), *next; entry; entry = next) {
        next = (CSndCacheImp *)s_table.Next(entry);
        if (keepScripts && entry->m_script)
            continue;
        // Sounds that never got their data still name the entry.
        while (CSoundImp * sound = entry->m_sounds.Head())
            SndSoundFree(sound);
        EntryDestroy(entry);
    }
}

void SndCacheDropBuffers () {
    DestroyEntries(true);
}

void SndCacheShutdown () {
    DestroyEntries(false);
    ASSERT_TEXT(!s_pending.Head(), "!s_pending.Head()");
    ASSERT_TEXT(!s_lru.Head(), "!s_lru.Head()");
}

//============================================================================
// Test seams
//============================================================================
u32 SndCacheGetBytesForTest () {
    return s_cacheBytes;
}

unsigned SndCacheEntryCountForTest () {
    unsigned count = 0;
    for (void * node = s_table.Head(); node; node = s_table.Next(node))
        ++count;
    return count;
}

u32 SndCacheDecodesStartedForTest () {
    return s_decodesStartedForTest;
}
