// SndDecode: the sound decode thread: its task lists, passes, handles, results, fades and reaping.
#include "Engine/Sound/SndDecodeInt.h"
#include "Engine/Sound/SndForTest.h"

#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <atomic>

#define DECODE_TASK_KEY   HANDLE_KEY('s', 'd', 'e', 'c')
#define DECODE_REAP_MS    166u
#define DECODE_FADE_WAIT  50u

//============================================================================
// Module state
//============================================================================
// The lock, the event and the lists live as long as the program: a sound
// call may come before the thread starts and after it stops.
struct DecodeGlobals {
    DecodeGlobals () {
        OsCritSectInit(&lock);
        OsEventInit(&wake, true);
        pending.prev = pending.next = &pending;
        pending.task = nullptr;
        done.prev = done.next = &done;
        done.task = nullptr;
    }
    OsCritSect lock;
    OsEvent    wake;
    DecodeLink pending;
    DecodeLink done;
};

static DecodeGlobals &  Globals () {
    static DecodeGlobals s_globals;
    return s_globals;
}

static void *            s_decodeThread;
static std::atomic<bool> s_running;
static u32               s_lastReapMs;
static bool              s_reapedOnce;
static bool              s_manualForTest;
static CSndDevice *      s_deviceForTest;
static bool              s_rawPcmForTest;

//============================================================================
// Lists
//============================================================================
static void ListUnlink (DecodeLink * link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->prev = link->next = link;
}

static void ListInsertBefore (DecodeLink * link, DecodeLink * before) {
    link->prev         = before->prev;
    link->next         = before;
    before->prev->next = link;
    before->prev       = link;
}

static unsigned ListCount (DecodeLink * head) {
    unsigned n = 0;
    for (DecodeLink * l = head->next; l != head; l = l->next)
        ++n;
    return n;
}

void SndDecodeLock () {
    OsCritSectEnter(&Globals().lock);
}

void SndDecodeUnlock () {
    OsCritSectLeave(&Globals().lock);
}

void SndDecodeSetReady (CDecodeTask * task) {
    SndDecodeLock();
    task->m_ready = true;
    SndDecodeUnlock();
}

bool SndDecodeOwnerWaits (CDecodeTask * task) {
    SndDecodeLock();
    bool waits = task->m_handleRec && !task->m_callback;
    SndDecodeUnlock();
    return waits;
}

CSndDevice * SndDecodeDevice () {
    return s_deviceForTest ? s_deviceForTest : SndGetCurrentDevice();
}

//============================================================================
// Tasks and their handles
//============================================================================
CDecodeTaskRef::~CDecodeTaskRef () {
    SndDecodeLock();
    if (m_task)
        m_task->m_handleRec = nullptr;
    SndDecodeUnlock();
}

CDecodeTask::CDecodeTask ()
    : m_handleRec(nullptr), m_flags(0), m_buffer(nullptr), m_ready(false), m_bufferSize(0), m_format(),
      m_filter(nullptr), m_callback(nullptr), m_callbackParam(nullptr) {
    m_link.prev = m_link.next = &m_link;
    m_link.task = this;
}

CDecodeTask::~CDecodeTask () {
    SndFilterChainRelease(m_filter);
    if (m_buffer)
        SndDecodeDevice()->Release(m_buffer);
    SndDecodeLock();
    if (m_handleRec)
        m_handleRec->m_task = nullptr;
    SndDecodeCallback callback = m_callback;
    void *            param    = m_callbackParam;
    SndDecodeUnlock();
    if (callback && s_running)
        callback(param);
    SndDecodeLock();
    ListUnlink(&m_link);
    SndDecodeUnlock();
}

// Only marks the end of one pass in the pending list.
class CMarkerTask : public CDecodeTask {
public:
    int Step () override { return 0; }
    u32 WaitMs () override { return OS_WAIT_INFINITE; }
};

static void Queue (CDecodeTask * task) {
    SndDecodeLock();
    ListInsertBefore(&task->m_link, &Globals().pending);
    SndDecodeUnlock();
    OsEventSignal(&Globals().wake);
}

static HDecodeTask MakeHandle (CDecodeTask * task) {
    CDecodeTaskRef * ref = new CDecodeTaskRef;
    ref->m_task          = task;
    task->m_handleRec    = ref;
    return HandleCreate(ref, "HDecodeTask", DECODE_TASK_KEY, nullptr, nullptr);
}

static CDecodeTaskRef * GetRef (HDecodeTask handle) {
    CDecodeTaskRef * ref = static_cast<CDecodeTaskRef *>(HandleGetObject(handle, DECODE_TASK_KEY));
    ASSERT_TEXT(ref, "handle");
    return ref;
}

//============================================================================
// The thread
//============================================================================
static void ReapDone ();

static u32 RunPass () {
    DecodeGlobals & g = Globals();
    CMarkerTask     marker;
    SndDecodeLock();
    ListInsertBefore(&marker.m_link, &g.pending);
    u32 wait = OS_WAIT_INFINITE;
    while (g.pending.next != &marker.m_link) {
        CDecodeTask * task = g.pending.next->task;
        SndDecodeUnlock();
        int stay = task->Step();
        SndDecodeLock();
        ListUnlink(&task->m_link);
        if (!stay) {
            ListInsertBefore(&task->m_link, &g.done);
        }
        else {
            u32 ms = task->WaitMs();
            if (ms < wait)
                wait = ms;
            // Behind the marker: each task steps once per pass.
            ListInsertBefore(&task->m_link, &g.pending);
        }
    }
    ListUnlink(&marker.m_link);
    SndDecodeUnlock();
    return wait;
}

static unsigned DecodeThreadProc (ExeThreadRec *) {
    bool leaveCom = OsThreadBeginDeviceWork();
    u32  wait     = OS_WAIT_INFINITE;
    for (;;) {
        OsEventWait(&Globals().wake, wait);
        wait = RunPass();
        if (!s_running || SndDecodeDevice()->HasFailed())
            break;
    }
    OsThreadEndDeviceWork(leaveCom);
    return 0;
}

bool SndDecodeThreadStart () {
    Globals();
    Mp3Startup();
    SndMusicLibInit();
    s_running    = true;
    s_reapedOnce = false;
    ASSERT_TEXT(!s_decodeThread, "!s_decodeThread");
    if (!s_manualForTest)
        s_decodeThread = ExeThreadCreate(DecodeThreadProc, nullptr, L"DsDecodeThread");
    return true;
}

static void DestroyList (DecodeLink * head) {
    for (;;) {
        SndDecodeLock();
        CDecodeTask * task = head->next != head ? head->next->task : nullptr;
        SndDecodeUnlock();
        if (!task)
            break;
        delete task;
    }
}

void SndDecodeThreadStop () {
    s_running = false;
    if (s_decodeThread) {
        OsEventSignal(&Globals().wake);
        ExeThreadJoin(s_decodeThread);
        s_decodeThread = nullptr;
    }
    DestroyList(&Globals().pending);
    DestroyList(&Globals().done);
    SndMusicLibShutdown();
}

//============================================================================
// Creating tasks and collecting their results
//============================================================================
HDecodeTask SndDecodeTaskCreate (HandleRec * file, const void * data, u32 bytes, u32 flags, SndFilter * filter) {
    ASSERT_TEXT(data, "fileDataPtr");
    CDecodeTask * task = (flags & SND_FLAG_STREAMING) ? SndDecodeNewMp3Stream(file, data, bytes, flags, filter)
                                                      : SndDecodeNewMemTask(file, data, bytes, flags, filter);
    HDecodeTask handle = MakeHandle(task);
    Queue(task);
    if (s_rawPcmForTest)
        RunPass();
    return handle;
}

HDecodeTask SndDecodeTaskCreateLibStream (void * context) {
    ASSERT_TEXT(context, "m_context");
    CDecodeTask * task = SndDecodeNewLibStream(context);
    HDecodeTask handle = MakeHandle(task);
    Queue(task);
    return handle;
}

int SndDecodeTaskGetResult (HDecodeTask * handle, SndDevBuffer * buffer, u32 * bytes, SndWaveFormat * format) {
    CDecodeTaskRef * ref = GetRef(*handle);
    SndDecodeLock();
    CDecodeTask * task = ref->m_task;
    if (task && !task->m_ready) {
        SndDecodeUnlock();
        return 0;
    }
    bool keep = false;
    *buffer   = nullptr;
    *bytes    = 0;
    if (task && task->m_buffer) {
        ASSERT_TEXT(format, "wfx");
        SndDecodeDevice()->AddRef(task->m_buffer);
        *buffer = task->m_buffer;
        *bytes  = task->m_bufferSize;
        *format = task->m_format;
        keep    = task->IsStream();
    }
    SndDecodeUnlock();
    if (!keep) {
        HandleClose(*handle);
        *handle = nullptr;
        // Decodes done at once are gone at once as well.
        if (s_rawPcmForTest)
            ReapDone();
    }
    return 1;
}

void SndDecodeTaskClose (HDecodeTask handle) {
    HandleCloseSafe(handle);
}

void SndDecodeTaskSetCallback (HDecodeTask handle, void (*callback)(void *), void * param) {
    CDecodeTaskRef * ref = GetRef(handle);
    SndDecodeLock();
    CDecodeTask * task = ref->m_task;
    if (task) {
        task->m_callback      = callback;
        task->m_callbackParam = param;
    }
    SndDecodeUnlock();
    if (!task && callback)
        callback(param);
}

bool SndDecodeReadTrim (const u8 * data, u32 bytes, u32 * trimStart, u32 * trimEnd) {
    if (bytes <= 10 || data[0] != 'Q' || data[1] != 'M' || data[2] != 'P')
        return false;
    *trimStart = (u32)data[3] | (u32)data[4] << 8 | (u32)data[5] << 16 | (u32)data[6] << 24;
    *trimEnd   = (u32)data[7] | (u32)data[8] << 8 | (u32)data[9] << 16 | (u32)data[10] << 24;
    return true;
}

void SndDecodeCopyFormat (SndWaveFormat * dest, const Mp3WaveFormat & source) {
    dest->formatTag      = source.formatTag;
    dest->channels       = source.channels;
    dest->samplesPerSec  = source.samplesPerSec;
    dest->avgBytesPerSec = source.avgBytesPerSec;
    dest->blockAlign     = source.blockAlign;
    dest->bitsPerSample  = source.bitsPerSample;
    dest->extraSize      = source.extraSize;
}

// The PCM a whole file decodes to, from its first frame's bit rate and
// format; 0 when that cannot be told (no frame, free format).
static u64 EstimatePcmBytes (const u8 * data, u32 bytes) {
    Mp3State *    mp = new Mp3State();
    Mp3WaveFormat wfx;
    u64           pcm = 0;
    if (Mp3Open(mp, data, bytes, &wfx) && mp->bitrate > 0)
        pcm = (u64)bytes * 8 * wfx.avgBytesPerSec / (u64)mp->bitrate;
    delete mp;
    return pcm;
}

bool SndDecodeWantsStream (const void * data, u32 bytes, u32 flags) {
    if (s_rawPcmForTest)
        return false;
    if (bytes <= SND_DECODE_MEM_SOURCE_MAX)
        return false;
    u32 trimStart = 0;
    u32 trimEnd   = 0;
    if (!(flags & SND_DECODE_LOOP_FLAGS) || !SndDecodeReadTrim((const u8 *)data, bytes, &trimStart, &trimEnd) ||
        (!trimStart && !trimEnd))
        return true;
    // A trimmed loop is seamless only from memory, but only as far as its
    // PCM fits the memory decode; past that it streams with its seam.
    u64 pcm = EstimatePcmBytes((const u8 *)data + 11, bytes - 11);
    return !pcm || pcm > SND_DECODE_MEM_PCM_LIMIT;
}

//============================================================================
// Fades
//============================================================================
class CFadeTask : public CDecodeTask {
public:
    int Step () override {
        u32   elapsed = SndReadClockMs() - m_startMs;
        float t       = m_fadeMs ? 1.0f - (float)elapsed / (float)m_fadeMs : 0.0f;
        if (t < 0.0f)
            t = 0.0f;
        i32 mb = SndVolumeToMb(t) + m_volumeOffset;
        if (mb < SND_MIN_VOLUME)
            mb = SND_MIN_VOLUME;
        SndDecodeDevice()->SetVolume(m_buffer, mb);
        return t != 0.0f;
    }
    u32 WaitMs () override { return DECODE_FADE_WAIT; }

    u32 m_fadeMs;
    u32 m_startMs;
    i32 m_volumeOffset;
};

void SndDecodeFadeOut (SndDevBuffer buffer, i32 volumeOffset, u32 fadeMs) {
    ASSERT_TEXT(buffer, "buffer");
    CFadeTask * task = new CFadeTask;
    SndDecodeDevice()->AddRef(buffer);
    task->m_buffer       = buffer;
    task->m_fadeMs       = fadeMs;
    task->m_startMs      = SndReadClockMs();
    task->m_volumeOffset = volumeOffset;
    Queue(task);
}

//============================================================================
// Reaping
//============================================================================
void SndDecodeTaskReap () {
    u32 now = SndReadClockMs();
    if (s_reapedOnce && now - s_lastReapMs < DECODE_REAP_MS)
        return;
    s_reapedOnce = true;
    s_lastReapMs = now;
    ReapDone();
}

static void ReapDone () {
    DecodeGlobals & g = Globals();
    DecodeLink      reaped;
    reaped.prev = reaped.next = &reaped;
    reaped.task = nullptr;
    SndDecodeLock();
    unsigned count = ListCount(&g.done);
    for (unsigned i = 0; i < count; ++i) {
        DecodeLink * link = g.done.next;
        CDecodeTask * task = link->task;
        ListUnlink(link);
        if (task->m_handleRec && !task->m_callback) {
            ListInsertBefore(link, &g.done);
            break;
        }
        ListInsertBefore(link, &reaped);
    }
    SndDecodeUnlock();
    while (reaped.next != &reaped)
        delete reaped.next->task;
}

//============================================================================
// TEST SEAM ONLY
//============================================================================
void SndDecodeSetManualForTest (bool manual) {
    s_manualForTest = manual;
}

void SndDecodeSetRawPcmForTest (bool raw) {
    s_rawPcmForTest = raw;
    s_manualForTest = raw;
}

bool SndDecodeRawPcmForTest () {
    return s_rawPcmForTest;
}

u32 SndDecodeRunPassForTest () {
    return RunPass();
}

void SndDecodeSetDeviceForTest (CSndDevice * device) {
    s_deviceForTest = device;
}

unsigned SndDecodePendingCountForTest () {
    COsCritSectLock lock(&Globals().lock);
    return ListCount(&Globals().pending);
}

unsigned SndDecodeDoneCountForTest () {
    COsCritSectLock lock(&Globals().lock);
    return ListCount(&Globals().done);
}
