// AlDevice: the OpenAL device: static sounds as shared buffers, streams as queues of pooled buffers, EAX reverb through EFX.
#include "Engine/Sound/OpenAL/AlApi.h"
#include "Engine/Sound/OpenAL/OpenALForTest.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"

#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <windows.h>

#include <atomic>
#include <math.h>
#include <string.h>

#define AL_PI              3.14159265358979323846f
#define AL_CHANNELS_EACH   28
#define AL_POOL_SLOTS      8
#define AL_UNQUEUE_CHUNK   16
#define AL_DEFAULT_LIMIT   5
#define AL_EFX_MIN_LEVEL   3
#define AL_DECAY_LF_MAX    1.9f

static HMODULE   s_library;
static AlEntries s_al;

// The library is not ours and may be absent: it is loaded on first use and
// every entry must be there before any is called.
static bool LoadEntries () {
    if (s_library)
        return true;
    HMODULE library = LoadLibraryW(AL_LIBRARY_NAME);
    if (!library) {
        LogPrint(LOG_ERROR, "OpenAL: OpenAL32.dll did not load (%u)", (unsigned)GetLastError());
        return false;
    }
    AlEntries entries = {};
#define AL_BIND(result, name, args)                                            \
    entries.name = (name##Fn)(void *)GetProcAddress(library, #name);           \
    if (!entries.name) {                                                       \
        LogPrint(LOG_ERROR, "OpenAL: OpenAL32.dll has no entry %s", #name);    \
        FreeLibrary(library);                                                  \
        return false;                                                          \
    }
    AL_CORE_ENTRIES(AL_BIND)
#undef AL_BIND
    s_al      = entries;
    s_library = library;
    return true;
}

// The library's texts, cut to fit and always terminated.
static void CopyName (char * dest, const char * source) {
    unsigned i = 0;
    for (; source && i < SND_DEVICE_NAME_CHARS - 1 && source[i]; ++i)
        dest[i] = source[i];
    dest[i] = 0;
}

//============================================================================
// The device
//============================================================================
class COpenALDevice : public CSndDevice {
public:
    enum { BUFFER_TYPE_STATIC = 0, BUFFER_TYPE_STREAMING = 1 };
    class CStream;

    struct CStaticBuffer {
        std::atomic<i32> m_refCount;
        ALuint           m_buffer;
    };

    struct CPoolBuffer {
        ALuint        m_buffer;
        u32           m_size;
        CStream *     m_owner;
        CPoolBuffer * m_hashNext;
    };

    class CSource {
    public:
        bool Duplicate ();

        std::atomic<i32> m_refCount;
        ALuint           m_alSource;
        u32              m_bufferType;
        CStaticBuffer *  m_static;
        CStream *        m_stream;
    };

    class CStream {
    public:
        CSource * m_source;
        u32       m_bufferSize;
        ALenum    m_format;
        u32       m_rate;
        u32       m_playedBytes;
        u8 *      m_buffer;
        u8 *      m_lock;
    };

    COpenALDevice ();

    void         AddRef (SndDevBuffer buffer) override;
    SndDevBuffer CreateSound (u32 flags, const SndWaveFormat & format, u32 bytes, const void * data) override;
    void         Shutdown () override;
    SndDevBuffer DuplicateSound (SndDevBuffer buffer) override;
    bool         HasFailed () override { return m_failed; }
    int          GetBufferCount () override { return m_liveSources; }
    const char * GetDeviceName () override { return m_deviceName; }
    int          GetRoomEffectLevel () override;
    int          Get2dChannels () override { return AL_CHANNELS_EACH; }
    int          Get3dChannels () override { return AL_CHANNELS_EACH; }
    bool         GetPosition (SndDevBuffer buffer, u32 * position) override;
    int          GetSpeakerLayout () override { return 0; }
    const char * GetVendorName () override { return m_vendorName; }
    bool         Initialize () override;
    bool         Lock (SndDevBuffer buffer, u32 offset, u32 bytes, void ** ptr1, u32 * bytes1, void ** ptr2,
                       u32 * bytes2) override;
    void         Play (const SndPlayParams & params, const SndWaveFormat & format, SndDevBuffer buffer) override;
    bool         IsPlaying (SndDevBuffer buffer) override;
    void         Release (SndDevBuffer buffer) override;
    void         SetRoomEffectLimit (int level) override { m_roomEffectLimit = level; }
    void         SetMaxHardwareBuffers (int) override {}
    void         SetQuality (int) override {}
    void         Set3dParams (float rolloff, float minScale, float maxScale, float defaultDistance) override;
    void         ClearFailure () override { m_failed = false; }
    void         EndLoop (SndDevBuffer buffer) override;
    void         Update () override {}
    void         SetFrequency (SndDevBuffer buffer, u32 samplesPerSec) override;
    void         UpdateListener (const float position[3], const float forward[3]) override;
    void         SetRoomPreset (const SndRoomPreset & preset) override;
    void         SetPan (SndDevBuffer buffer, float pan) override;
    void         SetPosition (SndDevBuffer buffer, const float position[3]) override;
    void         SetSourceEffect (SndDevBuffer buffer, const SndSourceEffect & effect) override;
    void         SetVolume (SndDevBuffer buffer, i32 volume) override;
    void         Unlock (SndDevBuffer buffer, void * ptr1, u32 bytes1, void * ptr2, u32 bytes2, u32 written) override;

    // Errors of calls that must succeed are logged and turn the device's
    // failure on: the engine then turns sound off instead of going on.
    bool Check (const char * what);
    void BindEfx ();
    void CloseDevice ();
    void DestroySource (CSource * source);
    // Under the pool's lock.
    CPoolBuffer * PoolFind (ALuint name);
    void          PoolFree (CPoolBuffer * record);

    ALCdevice *       m_device;
    ALCcontext *      m_context;
    int               m_roomEffectLimit;
    bool              m_efx;
    AlEfxEntries      m_efxEntries;
    char              m_deviceName[SND_DEVICE_NAME_CHARS];
    char              m_vendorName[SND_DEVICE_NAME_CHARS];
    std::atomic<i32>  m_liveSources;
    float             m_minScale;
    float             m_maxScale;
    float             m_defaultDistance;
    float             m_rolloff;
    std::atomic<bool> m_failed;

    // The pool is shared by every stream, and streams are fed from the
    // decode thread while the game thread releases others: one lock.
    OsCritSect            m_poolLock;
    TArray<CPoolBuffer *> m_pool;
    CPoolBuffer *         m_poolHash[AL_POOL_SLOTS];
};

typedef COpenALDevice::CSource CSource;
typedef COpenALDevice::CStream CStream;

COpenALDevice::COpenALDevice ()
    : m_device(nullptr), m_context(nullptr), m_roomEffectLimit(AL_DEFAULT_LIMIT), m_efx(false), m_efxEntries(),
      m_liveSources(0), m_minScale(0.3f), m_maxScale(40.0f), m_defaultDistance(480.0f), m_rolloff(1.5f),
      m_failed(false), m_poolHash() {
    CopyName(m_deviceName, "Unknown Device");
    CopyName(m_vendorName, "Unknown Vendor");
    OsCritSectInit(&m_poolLock);
}

static COpenALDevice s_device;

CSndDevice * SndGetOpenALDevice () {
    return &s_device;
}

bool COpenALDevice::Check (const char * what) {
    ALenum result = s_al.alGetError();
    if (result == AL_NO_ERROR)
        return true;
    LogPrint(LOG_ERROR, "OpenAL: %s: result != AL_NO_ERROR, result = 0x%04x", what, (unsigned)result);
    m_failed = true;
    return false;
}

//============================================================================
// Start and end
//============================================================================
void COpenALDevice::BindEfx () {
    m_efx = false;
    if (!s_al.alcIsExtensionPresent(m_device, AL_EFX_EXTENSION)) {
        LogPrint(LOG_ERROR, "OpenAL: EFX not supported on this device");
        return;
    }
    static const char * const names[AL_EFX_ENTRIES] = { AL_EFX_ENTRY_NAMES };
    AlEfxEntries              entries               = {};
    void **                   slots                 = (void **)&entries;
    for (unsigned i = 0; i < AL_EFX_ENTRIES; ++i) {
        slots[i] = s_al.alGetProcAddress(names[i]);
        if (!slots[i]) {
            LogPrint(LOG_ERROR, "OpenAL: failed to bind EFX function %s", names[i]);
            LogPrint(LOG_ERROR, "OpenAL: EFX not supported on this device");
            return;
        }
    }
    m_efxEntries = entries;
    m_efx        = true;
}

void COpenALDevice::CloseDevice () {
    if (m_context) {
        s_al.alcMakeContextCurrent(nullptr);
        s_al.alcDestroyContext(m_context);
        m_context = nullptr;
    }
    if (m_device) {
        s_al.alcCloseDevice(m_device);
        m_device = nullptr;
    }
    m_efx = false;
}

bool COpenALDevice::Initialize () {
    m_failed = false;
    if (!LoadEntries()) {
        LogPrint(LOG_ERROR, "OpenAL: failed to open default device");
        return false;
    }
    try {
        m_device = s_al.alcOpenDevice(nullptr);
        if (!m_device) {
            LogPrint(LOG_ERROR, "OpenAL: failed to open default device");
            return false;
        }
        m_context = s_al.alcCreateContext(m_device, nullptr);
        if (!m_context || !s_al.alcMakeContextCurrent(m_context)) {
            LogPrint(LOG_ERROR, "OpenAL: failed to create and select a context");
            CloseDevice();
            return false;
        }
        if (m_roomEffectLimit)
            BindEfx();
        s_al.alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        CopyName(m_deviceName, s_al.alcGetString(m_device, ALC_DEVICE_SPECIFIER));
        CopyName(m_vendorName, s_al.alGetString(AL_VENDOR));
        s_al.alGetError();
        return true;
    }
    catch (...) {
        LogPrint(LOG_ERROR, "OpenAL initialization exception caught");
        LogPrint(LOG_ERROR, "OpenAL: Exception during initialization");
        CloseDevice();
        return false;
    }
}

void COpenALDevice::Shutdown () {
    if (!s_library)
        return;
    {
        COsCritSectLock lock(&m_poolLock);
        for (CPoolBuffer * record : m_pool) {
            s_al.alDeleteBuffers(1, &record->m_buffer);
            Check("alDeleteBuffers");
            delete record;
        }
        m_pool.Free();
        memset(m_poolHash, 0, sizeof(m_poolHash));
    }
    CloseDevice();
}

int COpenALDevice::GetRoomEffectLevel () {
    if (!m_efx)
        return 0;
    return m_roomEffectLimit > AL_EFX_MIN_LEVEL ? m_roomEffectLimit : AL_EFX_MIN_LEVEL;
}

void COpenALDevice::Set3dParams (float rolloff, float minScale, float maxScale, float defaultDistance) {
    m_rolloff         = rolloff;
    m_minScale        = minScale;
    m_maxScale        = maxScale;
    m_defaultDistance = defaultDistance;
}

//============================================================================
// Sources and their buffers
//============================================================================
bool CSource::Duplicate () {
    if (m_alSource != AL_INVALID_NAME)
        return true;
    s_al.alGetError();
    ALuint name = AL_INVALID_NAME;
    s_al.alGenSources(1, &name);
    ALenum result = s_al.alGetError();
    if (result != AL_NO_ERROR) {
        LogPrint(LOG_ERROR, "COpenALDevice::CSource::Duplicate() alGenSources failed %#x", (unsigned)result);
        return false;
    }
    // A library that answers with the invalid name has given no source.
    if (name == AL_INVALID_NAME) {
        LogPrint(LOG_ERROR, "COpenALDevice::CSource::Duplicate() alGenSources gave no source");
        return false;
    }
    m_alSource = name;
    if (m_bufferType == COpenALDevice::BUFFER_TYPE_STATIC)
        s_al.alSourcei(m_alSource, AL_BUFFER, (ALint)m_static->m_buffer);
    return true;
}

static CSource * NewSource (u32 type) {
    CSource * source     = new CSource;
    source->m_refCount   = 1;
    source->m_alSource   = AL_INVALID_NAME;
    source->m_bufferType = type;
    source->m_static     = nullptr;
    source->m_stream     = nullptr;
    return source;
}

static ALenum FormatOf (const SndWaveFormat & format) {
    if (format.channels == 1)
        return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

SndDevBuffer COpenALDevice::CreateSound (u32, const SndWaveFormat & format, u32 bytes, const void * data) {
    if (format.channels != 1 && format.channels != 2) {
        LogPrint(LOG_ERROR, "COpenALDevice::CreateSound() failed (unsupported channel count %d)", (int)format.channels);
        return nullptr;
    }
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
        LogPrint(LOG_ERROR, "COpenALDevice::CreateSound() failed (unsupported bitrate %d)", (int)format.bitsPerSample);
        return nullptr;
    }
    if (!s_library || !m_context)
        return nullptr;
    CSource * source;
    if (data) {
        s_al.alGetError();
        ALuint name = AL_NONE;
        s_al.alGenBuffers(1, &name);
        ALenum result = s_al.alGetError();
        if (result != AL_NO_ERROR) {
            LogPrint(LOG_ERROR, "COpenALDevice::CreateSound() failed %#x", (unsigned)result);
            return nullptr;
        }
        s_al.alBufferData(name, FormatOf(format), data, (ALsizei)bytes, (ALsizei)format.samplesPerSec);
        result = s_al.alGetError();
        if (result != AL_NO_ERROR) {
            LogPrint(LOG_ERROR, "COpenALDevice::CreateSound() alBufferData failed %#x", (unsigned)result);
            s_al.alDeleteBuffers(1, &name);
            s_al.alGetError();
            return nullptr;
        }
        CStaticBuffer * shared = new CStaticBuffer;
        shared->m_refCount     = 1;
        shared->m_buffer       = name;
        source                 = NewSource(BUFFER_TYPE_STATIC);
        source->m_static       = shared;
    }
    else {
        if (!bytes)
            return nullptr;
        CStream * stream       = new CStream;
        stream->m_bufferSize   = bytes;
        stream->m_format       = FormatOf(format);
        stream->m_rate         = format.samplesPerSec;
        stream->m_playedBytes  = 0;
        stream->m_buffer       = new u8[bytes];
        stream->m_lock         = nullptr;
        memset(stream->m_buffer, 0, bytes);
        source                 = NewSource(BUFFER_TYPE_STREAMING);
        source->m_stream       = stream;
        stream->m_source       = source;
    }
    ++m_liveSources;
    return source;
}

void COpenALDevice::AddRef (SndDevBuffer buffer) {
    ++((CSource *)buffer)->m_refCount;
}

SndDevBuffer COpenALDevice::DuplicateSound (SndDevBuffer buffer) {
    CSource * original = (CSource *)buffer;
    ASSERT_TEXT(original->m_bufferType == BUFFER_TYPE_STATIC, "m_bufferType == BUFFER_TYPE_STATIC");
    CSource * copy = NewSource(BUFFER_TYPE_STATIC);
    copy->m_static = original->m_static;
    ++copy->m_static->m_refCount;
    ++m_liveSources;
    return copy;
}

void COpenALDevice::DestroySource (CSource * source) {
    if (source->m_alSource != AL_INVALID_NAME) {
        s_al.alDeleteSources(1, &source->m_alSource);
        Check("alDeleteSources");
    }
    if (CStaticBuffer * shared = source->m_static) {
        if (--shared->m_refCount == 0) {
            s_al.alDeleteBuffers(1, &shared->m_buffer);
            Check("alDeleteBuffers");
            delete shared;
        }
    }
    if (CStream * stream = source->m_stream) {
        {
            COsCritSectLock lock(&m_poolLock);
            for (CPoolBuffer * record : m_pool)
                if (record->m_owner == stream)
                    PoolFree(record);
        }
        delete[] stream->m_buffer;
        delete stream;
    }
    delete source;
}

void COpenALDevice::Release (SndDevBuffer buffer) {
    CSource * source = (CSource *)buffer;
    // The decode thread and the game thread both let go: one atomic step
    // tells which of them held the last reference.
    if (--source->m_refCount == 0) {
        --m_liveSources;
        DestroySource(source);
    }
}

bool COpenALDevice::GetPosition (SndDevBuffer buffer, u32 * position) {
    CSource * source = (CSource *)buffer;
    *position        = 0;
    if (source->m_alSource == AL_INVALID_NAME)
        return true;
    ALint offset = 0;
    s_al.alGetSourcei(source->m_alSource, AL_BYTE_OFFSET, &offset);
    if (offset < 0)
        offset = 0;
    if (CStream * stream = source->m_stream)
        *position = (u32)(((u64)stream->m_playedBytes + (u32)offset) % stream->m_bufferSize);
    else
        *position = (u32)offset;
    return true;
}

bool COpenALDevice::IsPlaying (SndDevBuffer buffer) {
    CSource * source = (CSource *)buffer;
    if (source->m_alSource == AL_INVALID_NAME)
        return false;
    ALint state = AL_INITIAL;
    s_al.alGetSourcei(source->m_alSource, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

//============================================================================
// Streams
//============================================================================
COpenALDevice::CPoolBuffer * COpenALDevice::PoolFind (ALuint name) {
    for (CPoolBuffer * record = m_poolHash[name % AL_POOL_SLOTS]; record; record = record->m_hashNext)
        if (record->m_buffer == name)
            return record;
    return nullptr;
}

void COpenALDevice::PoolFree (CPoolBuffer * record) {
    record->m_owner = nullptr;
    record->m_size  = 0;
}

bool COpenALDevice::Lock (SndDevBuffer buffer, u32 offset, u32 bytes, void ** ptr1, u32 * bytes1, void ** ptr2,
                          u32 * bytes2) {
    CSource * source = (CSource *)buffer;
    ASSERT_TEXT(source->m_bufferType == BUFFER_TYPE_STREAMING, "m_bufferType == BUFFER_TYPE_STREAMING");
    CStream * stream = source->m_stream;
    ASSERT_TEXT(!stream->m_lock, "!m_lock");
    ASSERT_TEXT(bytes <= stream->m_bufferSize, "size <= m_bufferSize");
    ASSERT_TEXT(offset < stream->m_bufferSize, "position < m_bufferSize");
    stream->m_lock = stream->m_buffer + offset;
    u32 first      = bytes < stream->m_bufferSize - offset ? bytes : stream->m_bufferSize - offset;
    *ptr1          = stream->m_lock;
    *bytes1        = first;
    if (ptr2) {
        *ptr2 = first < bytes ? stream->m_buffer : nullptr;
        if (bytes2)
            *bytes2 = bytes - first;
    }
    return true;
}

void COpenALDevice::Unlock (SndDevBuffer buffer, void * ptr1, u32 bytes1, void * ptr2, u32 bytes2, u32 written) {
    CSource * source = (CSource *)buffer;
    ASSERT_TEXT(source->m_bufferType == BUFFER_TYPE_STREAMING, "m_bufferType == BUFFER_TYPE_STREAMING");
    CStream * stream = source->m_stream;
    ASSERT_TEXT(stream->m_lock, "m_lock");
    ASSERT_TEXT(ptr1 == stream->m_lock, "dest1 == m_lock");
    ASSERT_TEXT(!ptr2 || ptr2 == stream->m_buffer, "!dest2 || dest2 == m_buffer");
    ASSERT_TEXT((u32)((u8 *)ptr1 - stream->m_buffer) + bytes1 <= stream->m_bufferSize, "offset + size1 <= m_bufferSize");
    ASSERT_TEXT(bytes2 <= stream->m_bufferSize, "size2 <= m_bufferSize");
    ASSERT_TEXT(written <= bytes1 + bytes2, "bytesWritten <= size1 + size2");
    stream->m_lock = nullptr;
    if (!written)
        return;

    unsigned      count             = written > bytes1 ? 2 : 1;
    CPoolBuffer * buffers[2]        = {};
    const void *  pieces[2]         = { ptr1, ptr2 };
    u32           sizes[2]          = { written < bytes1 ? written : bytes1, written > bytes1 ? written - bytes1 : 0 };
    ALuint        names[2]          = {};
    {
        COsCritSectLock lock(&m_poolLock);
        unsigned        taken = 0;
        for (CPoolBuffer * record : m_pool) {
            if (taken == count)
                break;
            if (!record->m_owner) {
                record->m_owner   = stream;
                buffers[taken++] = record;
            }
        }
        while (taken < count) {
            s_al.alGetError();
            ALuint name = AL_NONE;
            s_al.alGenBuffers(1, &name);
            if (!Check("alGenBuffers") || name == AL_NONE) {
                for (unsigned i = 0; i < taken; ++i)
                    PoolFree(buffers[i]);
                return;
            }
            CPoolBuffer * record = new CPoolBuffer;
            record->m_buffer     = name;
            record->m_size       = 0;
            record->m_owner      = stream;
            record->m_hashNext   = m_poolHash[name % AL_POOL_SLOTS];
            m_poolHash[name % AL_POOL_SLOTS] = record;
            m_pool.Add(record);
            buffers[taken++] = record;
        }
    }
    for (unsigned i = 0; i < count; ++i) {
        ASSERT_TEXT(buffers[i] && buffers[i]->m_buffer != AL_NONE && buffers[i]->m_owner == stream,
                    "buffers[i] && buffers[i]->m_buffer != AL_NONE && buffers[i]->m_owner == this");
        s_al.alBufferData(buffers[i]->m_buffer, stream->m_format, pieces[i], (ALsizei)sizes[i], (ALsizei)stream->m_rate);
        Check("alBufferData");
        buffers[i]->m_size = sizes[i];
        names[i]           = buffers[i]->m_buffer;
    }
    if (!source->Duplicate()) {
        COsCritSectLock lock(&m_poolLock);
        for (unsigned i = 0; i < count; ++i)
            PoolFree(buffers[i]);
        return;
    }
    s_al.alSourceQueueBuffers(source->m_alSource, (ALsizei)count, names);
    Check("alSourceQueueBuffers");

    ALint processed = 0;
    s_al.alGetSourcei(source->m_alSource, AL_BUFFERS_PROCESSED, &processed);
    while (processed > 0) {
        ALuint  done[AL_UNQUEUE_CHUNK];
        ALsizei n = processed < AL_UNQUEUE_CHUNK ? (ALsizei)processed : AL_UNQUEUE_CHUNK;
        s_al.alSourceUnqueueBuffers(source->m_alSource, n, done);
        if (!Check("alSourceUnqueueBuffers"))
            return;
        processed -= n;
        for (ALsizei i = 0; i < n; ++i) {
            ALint size = 0;
            s_al.alGetBufferi(done[i], AL_SIZE, &size);
            stream->m_playedBytes += size > 0 ? (u32)size : 0;
            COsCritSectLock lock(&m_poolLock);
            CPoolBuffer *   record = PoolFind(done[i]);
            // A name the pool never handed out, or one another stream holds:
            // the library's answer is not ours to trust.
            if (!record || record->m_owner != stream) {
                LogPrint(LOG_ERROR, "OpenAL: buffer %u unqueued is not this stream's", (unsigned)done[i]);
                m_failed = true;
                continue;
            }
            PoolFree(record);
        }
    }
}

//============================================================================
// Playing
//============================================================================
void COpenALDevice::Play (const SndPlayParams & params, const SndWaveFormat &, SndDevBuffer buffer) {
    CSource * source = (CSource *)buffer;
    if (!source->Duplicate())
        return;
    ALuint name = source->m_alSource;
    SetVolume(buffer, params.curVolume);
    if (params.flags & SND_FLAG_PAN)
        SetPan(buffer, params.pan);
    if (params.flags & SND_FLAG_PITCH)
        s_al.alSourcef(name, AL_PITCH, params.pitch);
    if (params.flags & SND_FLAG_3D) {
        float base = (params.flags & SND_FLAG_DISTANCE) ? params.distance : m_defaultDistance;
        s_al.alSourcef(name, AL_REFERENCE_DISTANCE, base * m_minScale);
        s_al.alSourcef(name, AL_MAX_DISTANCE, base * m_maxScale);
        s_al.alSourcef(name, AL_ROLLOFF_FACTOR, m_rolloff);
        s_al.alSource3f(name, AL_POSITION, params.position[0], params.position[1], params.position[2]);
    }
    else {
        s_al.alSourcei(name, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    // A stream's continuity comes from its queue, never from looping.
    bool looping = source->m_bufferType != BUFFER_TYPE_STREAMING && (params.flags & (SND_FLAG_LOOPING | SND_FLAG_TIMED));
    s_al.alSourcei(name, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    s_al.alSourcePlay(name);
}

void COpenALDevice::EndLoop (SndDevBuffer buffer) {
    CSource * source = (CSource *)buffer;
    if (source->Duplicate())
        s_al.alSourceStop(source->m_alSource);
}

void COpenALDevice::SetFrequency (SndDevBuffer buffer, u32 samplesPerSec) {
    CSource * source = (CSource *)buffer;
    if (!source->Duplicate())
        return;
    ALint rate = 0;
    if (source->m_stream)
        rate = (ALint)source->m_stream->m_rate;
    else
        s_al.alGetBufferi(source->m_static->m_buffer, AL_FREQUENCY, &rate);
    if (rate > 0)
        s_al.alSourcef(source->m_alSource, AL_PITCH, (float)samplesPerSec / (float)rate);
}

void COpenALDevice::UpdateListener (const float position[3], const float forward[3]) {
    if (!m_context)
        return;
    const float orientation[6] = { forward[0], forward[1], forward[2], 0.0f, 0.0f, 1.0f };
    s_al.alListenerfv(AL_POSITION, position);
    s_al.alListenerfv(AL_ORIENTATION, orientation);
}

void COpenALDevice::SetPan (SndDevBuffer buffer, float pan) {
    CSource * source = (CSource *)buffer;
    if (!source->Duplicate())
        return;
    float angle = (pan * 0.5f + 0.5f) * (AL_PI / 3.0f) - AL_PI / 6.0f;
    float x     = sinf(angle);
    s_al.alSource3f(source->m_alSource, AL_POSITION, x, 0.0f, sqrtf(1.0f - x * x));
}

void COpenALDevice::SetPosition (SndDevBuffer buffer, const float position[3]) {
    CSource * source = (CSource *)buffer;
    if (source->Duplicate())
        s_al.alSource3f(source->m_alSource, AL_POSITION, position[0], position[1], position[2]);
}

void COpenALDevice::SetVolume (SndDevBuffer buffer, i32 volume) {
    CSource * source = (CSource *)buffer;
    if (!source->Duplicate())
        return;
    if (volume < SND_MIN_VOLUME)
        volume = SND_MIN_VOLUME;
    if (volume > SND_MAX_VOLUME)
        volume = SND_MAX_VOLUME;
    s_al.alSourcef(source->m_alSource, AL_GAIN, powf(10.0f, (float)volume / 2000.0f));
}

//============================================================================
// Reverb
//============================================================================
void COpenALDevice::SetRoomPreset (const SndRoomPreset & preset) {
    if (!m_efx)
        return;
    SndRoomPreset p = preset;
    SndRoomPresetClamp(&p);
    if (p.decayLFRatio > AL_DECAY_LF_MAX)
        p.decayLFRatio = AL_DECAY_LF_MAX;
    AlEaxReverb r;
    SndEaxListenerFromPreset(p, &r);
    static const AlGuid slot0 = AL_EAX_SLOT0_GUID;
    m_efxEntries.EAXSetDirect(m_context, &slot0, AL_EAX_ALL_PARAMETERS, 0, &r, sizeof(r));
    Check("EAXSetDirect reverb");
    s_al.alcProcessContext(m_context);
}

void COpenALDevice::SetSourceEffect (SndDevBuffer buffer, const SndSourceEffect & effect) {
    CSource * source = (CSource *)buffer;
    if (!m_efx || source->m_alSource == AL_INVALID_NAME)
        return;
    ALint relative = AL_FALSE;
    s_al.alGetSourcei(source->m_alSource, AL_SOURCE_RELATIVE, &relative);
    if (relative)
        return;
    SndSourceEffect e = effect;
    SndSourceEffectClamp(&e);
    AlEaxSource s;
    SndEaxSourceFromEffect(e, 1.0f, 0.0f, &s);
    static const AlGuid sourceSet = AL_EAX_SOURCE_GUID;
    m_efxEntries.EAXSetDirect(m_context, &sourceSet, AL_EAX_ALL_PARAMETERS, source->m_alSource, &s, sizeof(s));
    Check("EAXSetDirect source");
    s_al.alcProcessContext(m_context);
}

//============================================================================
// TEST SEAM ONLY
//============================================================================
unsigned AlSourceNameForTest (void * buffer) {
    return ((CSource *)buffer)->m_alSource;
}

void AlPoolCountsForTest (unsigned * total, unsigned * free) {
    COsCritSectLock lock(&s_device.m_poolLock);
    *total = s_device.m_pool.Count();
    *free  = 0;
    for (COpenALDevice::CPoolBuffer * record : s_device.m_pool)
        *free += !record->m_owner;
}

u32 AlPlayedBytesForTest (void * buffer) {
    CSource * source = (CSource *)buffer;
    return source->m_stream ? source->m_stream->m_playedBytes : 0;
}
