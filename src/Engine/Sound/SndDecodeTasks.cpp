// SndDecodeTasks: the decode thread's task kinds: MP3 files decoded into memory, and streams into looping rings.
#include "Engine/Sound/SndDecodeInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <string.h>

#define MEM_DECODE_WAIT    1u
#define STREAM_WAIT        166u
#define PCM_GROWTH_CHUNK   256u
#define LIB_RING_MS        4000u
#define LIB_RING_MAX_BYTES (16u * 1024u * 1024u)
#define LIB_GRANULES       100u

static HFile DuplicateFile (HFile file) {
    return file ? HandleDuplicate(file) : nullptr;
}

//============================================================================
// CMemDecodeTask: a whole MP3 file into one buffer
//============================================================================
class CMemDecodeTask : public CDecodeTask {
public:
    CMemDecodeTask () : m_pcm(PCM_GROWTH_CHUNK), m_trimStart(0), m_trimEnd(0), m_mp3(new Mp3State()), m_opened(false),
                        m_source(nullptr), m_sourceBytes(0), m_file(nullptr) {}
    ~CMemDecodeTask () override {
        SndCacheDecodeEnd();
        delete m_mp3;
        HandleCloseSafe(m_file);
    }
    int Step () override;
    u32 WaitMs () override { return MEM_DECODE_WAIT; }
    int DecodeMore ();
    void ApplyTrim ();
    void Finish ();

    TArray<u8> m_pcm;
    u32        m_trimStart;
    u32        m_trimEnd;
    Mp3State * m_mp3;
    bool       m_opened;
    const u8 * m_source;
    u32        m_sourceBytes;
    HFile      m_file;
};

CDecodeTask * SndDecodeNewMemTask (HFile file, const void * data, u32 bytes, u32 flags, SndFilter * filter) {
    CMemDecodeTask * task = new CMemDecodeTask;
    task->m_flags         = flags;
    task->m_file          = DuplicateFile(file);
    task->m_source        = (const u8 *)data;
    task->m_sourceBytes   = bytes;
    task->m_filter = filter;
    SndFilterChainAddRef(filter);
    SndCacheDecodeBegin();
    if (SndDecodeRawPcmForTest()) {
        SndWaveFormat & f = task->m_format;
        f.formatTag       = 1;
        f.channels        = 1;
        f.samplesPerSec   = 22050;
        f.avgBytesPerSec  = 44100;
        f.blockAlign      = 2;
        f.bitsPerSample   = 16;
        task->m_pcm.Append((const u8 *)data, bytes & ~1u);
        return task;
    }
    if (SndDecodeReadTrim(task->m_source, bytes, &task->m_trimStart, &task->m_trimEnd)) {
        task->m_source      += 11;
        task->m_sourceBytes -= 11;
    }
    // A first guess at the PCM, never past what a memory decode may hold.
    u64 guess = (u64)task->m_sourceBytes * 16;
    task->m_pcm.Resize((unsigned)(guess < SND_DECODE_MEM_PCM_LIMIT ? guess : SND_DECODE_MEM_PCM_LIMIT), 0);
    Mp3WaveFormat wfx;
    task->m_opened = Mp3Open(task->m_mp3, task->m_source, task->m_sourceBytes, &wfx) != 0;
    if (task->m_opened)
        SndDecodeCopyFormat(&task->m_format, wfx);
    if (task->m_opened)
        SndFilterChainAttach(filter, task->m_format, task->m_sourceBytes);
    return task;
}

int CMemDecodeTask::DecodeMore () {
    int result = 0;
    if (m_opened) {
        if (m_pcm.Count() + MP3_MAX_FRAME_PCM_BYTES > SND_DECODE_MEM_PCM_LIMIT) {
            LogPrint(LOG_ERROR, "Sound decode: PCM past %u bytes, the sound is cut there", SND_DECODE_MEM_PCM_LIMIT);
        }
        else {
            unsigned old  = m_pcm.Count();
            u8 *     dest = m_pcm.GrowBy(MP3_MAX_FRAME_PCM_BYTES);
            u32      left = MP3_MAX_FRAME_PCM_BYTES;
            result        = Mp3Decode(m_mp3, &dest, &left);
            m_pcm.Trim(old + (MP3_MAX_FRAME_PCM_BYTES - left));
        }
    }
    if (result == 1)
        return 1;
    ApplyTrim();
    return 0;
}

// Trim counts come with the file: they are clamped to the PCM there is.
void CMemDecodeTask::ApplyTrim () {
    if (!m_trimStart && !m_trimEnd)
        return;
    u64 unit  = m_format.bitsPerSample / 8;
    u64 total = m_pcm.Count();
    u64 front = (u64)m_trimStart * unit;
    u64 back  = (u64)m_trimEnd * unit;
    if (front > total)
        front = total;
    if (back > total - front)
        back = total - front;
    unsigned keep = (unsigned)(total - front - back);
    if (front && keep)
        memmove(m_pcm.Data(), m_pcm.Data() + front, keep);
    m_pcm.Trim(keep);
}

int CMemDecodeTask::Step () {
    u32 batch = SndGetQualityConfig().decodeSteps;
    if (!batch)
        return 1;
    for (u32 i = 0; i < batch; ++i) {
        if (!DecodeMore()) {
            Finish();
            return 0;
        }
    }
    return 1;
}

void CMemDecodeTask::Finish () {
    m_bufferSize = m_pcm.Count();
    if (m_bufferSize) {
        m_buffer = SndDecodeDevice()->CreateSound(m_flags, m_format, m_bufferSize, m_pcm.Data());
        SndFilterChainProcess(m_filter, (const i16 *)m_pcm.Data(), m_bufferSize);
    }
    SndDecodeSetReady(this);
}

//============================================================================
// CStreamTask: a source kept flowing into a looping ring
//============================================================================
class CStreamTask : public CDecodeTask {
public:
    CStreamTask () : m_writePos(0), m_granule(0) {}
    int  Step () override;
    u32  WaitMs () override { return STREAM_WAIT; }
    bool IsStream () const override { return true; }
    bool Refill ();
    virtual bool Open ()                                   = 0;
    // Writes into dest; nonzero while the source has more.
    virtual int  Fill (void * dest, u32 bytes, u32 * written) = 0;
    virtual void OnEnd () {}
    bool CreateRing (u32 size);

    u32 m_writePos;
    u32 m_granule;
};

int CStreamTask::Step () {
    bool ok;
    if (!m_buffer) {
        ok = Open();
        SndDecodeSetReady(this);
    }
    else {
        ok = Refill();
    }
    return ok && SndDecodeOwnerWaits(this);
}

bool CStreamTask::CreateRing (u32 size) {
    CSndDevice * dev = SndDecodeDevice();
    m_buffer         = dev->CreateSound(m_flags, m_format, size, nullptr);
    if (!m_buffer)
        return false;
    m_bufferSize = size;
    SndFilterChainAttach(m_filter, m_format, size);
    void * p1 = nullptr;
    void * p2 = nullptr;
    u32    b1 = 0;
    u32    b2 = 0;
    if (!dev->Lock(m_buffer, 0, size, &p1, &b1, &p2, &b2)) {
        dev->Release(m_buffer);
        m_buffer = nullptr;
        return false;
    }
    u32 written = 0;
    Fill(p1, b1, &written);
    if (written > b1)
        written = b1;
    SndFilterChainProcess(m_filter, (const i16 *)p1, written);
    memset((u8 *)p1 + written, 0, b1 - written);
    dev->Unlock(m_buffer, p1, b1, p2, b2, written);
    m_writePos = 0;
    return true;
}

bool CStreamTask::Refill () {
    CSndDevice * dev  = SndDecodeDevice();
    u32          play = 0;
    if (!dev->GetPosition(m_buffer, &play))
        return true;
    u32 ring = m_bufferSize;
    if (play >= ring)
        play %= ring;
    u32 free = play >= m_writePos ? play - m_writePos : play + ring - m_writePos;
    if (free <= m_granule + SND_DECODE_PLAY_GAP)
        return true;
    u32 n = (free - SND_DECODE_PLAY_GAP) / m_granule * m_granule;
    if (!n || n > ring)
        return true;
    void * p1 = nullptr;
    void * p2 = nullptr;
    u32    b1 = 0;
    u32    b2 = 0;
    if (!dev->Lock(m_buffer, m_writePos, n, &p1, &b1, &p2, &b2))
        return false;
    u32  w1   = 0;
    u32  w2   = 0;
    bool more    = Fill(p1, b1, &w1) != 0;
    bool wrapped = false;
    SndFilterChainProcess(m_filter, (const i16 *)p1, w1);
    if (p2 && b2 && more) {
        more    = Fill(p2, b2, &w2) != 0;
        wrapped = true;
        SndFilterChainProcess(m_filter, (const i16 *)p2, w2);
    }
    dev->Unlock(m_buffer, p1, b1, p2, b2, w1 + w2);
    // A source that ended in the wrapped piece has its tail at the ring's
    // start, which a ring played out to its end would never reach: go on
    // padding until the source's end lies before the ring's end.
    if (more || wrapped || m_writePos + n < ring) {
        m_writePos = (m_writePos + w1 + w2) % ring;
        return true;
    }
    // The source ended and the ring is padded to its end: it plays out once.
    dev->EndLoop(m_buffer);
    OnEnd();
    return false;
}

//============================================================================
// CMp3StreamTask: a long MP3 file
//============================================================================
class CMp3StreamTask : public CStreamTask {
public:
    CMp3StreamTask () : m_mp3(new Mp3State()), m_source(nullptr), m_sourceBytes(0), m_file(nullptr), m_carryPos(0),
                        m_carryBytes(0), m_pcmSinceOpen(0) {}
    ~CMp3StreamTask () override {
        delete m_mp3;
        HandleCloseSafe(m_file);
    }
    bool Open () override;
    int  Fill (void * dest, u32 bytes, u32 * written) override;

    Mp3State * m_mp3;
    const u8 * m_source;
    u32        m_sourceBytes;
    HFile      m_file;
    // One frame's PCM that did not fit the last piece.
    u8         m_carry[MP3_MAX_FRAME_PCM_BYTES];
    u32        m_carryPos;
    u32        m_carryBytes;
    u32        m_pcmSinceOpen;
};

CDecodeTask * SndDecodeNewMp3Stream (HFile file, const void * data, u32 bytes, u32 flags, SndFilter * filter) {
    CMp3StreamTask * task = new CMp3StreamTask;
    task->m_flags         = flags | SND_FLAG_STREAMING;
    task->m_file          = DuplicateFile(file);
    task->m_source        = (const u8 *)data;
    task->m_sourceBytes   = bytes;
    task->m_filter        = filter;
    SndFilterChainAddRef(filter);
    return task;
}

bool CMp3StreamTask::Open () {
    Mp3WaveFormat wfx;
    if (!Mp3Open(m_mp3, m_source, m_sourceBytes, &wfx))
        return false;
    SndDecodeCopyFormat(&m_format, wfx);
    m_flags |= SND_FLAG_STREAMING;
    int frame = Mp3GetFrameBytes(wfx.samplesPerSec, wfx.channels, 2);
    if (frame <= 0) {
        LogPrint(LOG_ERROR, "Sound stream: no PCM per frame at %u Hz, %u channels", wfx.samplesPerSec, wfx.channels);
        return false;
    }
    m_granule      = (u32)frame;
    m_pcmSinceOpen = 0;
    return CreateRing(m_granule * SND_DECODE_RING_FRAMES);
}

int CMp3StreamTask::Fill (void * dest, u32 bytes, u32 * written) {
    u8 * out  = (u8 *)dest;
    u32  left = bytes;
    *written  = bytes;
    for (;;) {
        if (m_carryBytes) {
            u32 n = m_carryBytes < left ? m_carryBytes : left;
            memcpy(out, m_carry + m_carryPos, n);
            out          += n;
            left         -= n;
            m_carryPos   += n;
            m_carryBytes -= n;
        }
        if (!left)
            return 1;
        u8 * frame     = m_carry;
        u32  frameLeft = sizeof(m_carry);
        int  result    = Mp3Decode(m_mp3, &frame, &frameLeft);
        if (result == 1) {
            m_carryPos      = 0;
            m_carryBytes    = sizeof(m_carry) - frameLeft;
            m_pcmSinceOpen += m_carryBytes;
            continue;
        }
        // A looping source starts over, unless the pass just made gave
        // nothing: such a source would be opened forever.
        if (result == 0 && (m_flags & SND_DECODE_LOOP_FLAGS) && m_pcmSinceOpen &&
            Mp3Open(m_mp3, m_source, m_sourceBytes, nullptr)) {
            m_pcmSinceOpen = 0;
            continue;
        }
        memset(out, 0, left);
        return 0;
    }
}

//============================================================================
// CMusicLibStreamTask: the outside music library's output
//============================================================================
class CMusicLibStreamTask : public CStreamTask {
public:
    ~CMusicLibStreamTask () override { SndMusicLibStop(m_context); }
    bool Open () override;
    int  Fill (void * dest, u32 bytes, u32 * written) override;

    void * m_context;
};

CDecodeTask * SndDecodeNewLibStream (void * context) {
    CMusicLibStreamTask * task = new CMusicLibStreamTask;
    task->m_context            = context;
    task->m_flags              = SND_FLAG_STREAMING;
    return task;
}

bool CMusicLibStreamTask::Open () {
    if (!SndMusicLibGetFormat(m_context, &m_format))
        return false;
    u64 ring = (u64)m_format.avgBytesPerSec * LIB_RING_MS / 1000;
    if (!m_format.blockAlign || ring > LIB_RING_MAX_BYTES) {
        LogPrint(LOG_ERROR, "Sound library stream: format refused (%u bytes/s, block %u)", m_format.avgBytesPerSec,
                 m_format.blockAlign);
        return false;
    }
    ring -= ring % m_format.blockAlign;
    m_granule = (u32)ring / LIB_GRANULES;
    if (!m_granule) {
        LogPrint(LOG_ERROR, "Sound library stream: a ring of %u bytes is too small", (u32)ring);
        return false;
    }
    return CreateRing((u32)ring);
}

int CMusicLibStreamTask::Fill (void * dest, u32 bytes, u32 * written) {
    ASSERT_TEXT(dest, "dest");
    u32 got = 0;
    while (got < bytes) {
        u32 n = SndMusicLibRead(m_context, (u8 *)dest + got, bytes - got);
        if (!n || n > bytes - got)
            break;
        got += n;
    }
    if (!got) {
        memset(dest, 0, bytes);
        *written = bytes;
        return 0;
    }
    *written = got;
    return 1;
}
