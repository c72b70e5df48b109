// StandInOpenAL: the tests' own OpenAL32.dll: the ALC and AL entries the device calls and EFX's nine, mixing into a sink.
#include "Engine/Sound/OpenAL/AlApi.h"
#include "Engine/Sound/OpenAL/StandIn/AlStandIn.h"

#include <windows.h>

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#define AL_EXPORT extern "C" __declspec(dllexport)

struct ALCdevice {
    int unused;
};
struct ALCcontext {
    int unused;
};

namespace {

struct SiBuffer {
    std::vector<unsigned char> data;
    ALenum                     format = AL_FORMAT_MONO16;
    int                        freq   = 0;
    unsigned FrameBytes () const {
        return format == AL_FORMAT_STEREO16 ? 4 : format == AL_FORMAT_MONO8 ? 1 : 2;
    }
    unsigned Frames () const { return (unsigned)data.size() / FrameBytes(); }
};

struct SiSource {
    float              gain     = 1.0f;
    float              pitch    = 1.0f;
    float              position[3] = {};
    int                relative = 0;
    int                looping  = 0;
    ALenum             state    = AL_INITIAL;
    ALuint             buffer   = 0;
    std::deque<ALuint> queue;
    unsigned           cursor   = 0;    // the queue's current buffer; those before it are processed
    double             frame    = 0.0;  // within the current buffer
};

CRITICAL_SECTION            s_lock;
unsigned                    s_flags;
std::string                 s_record;
ALenum                      s_error = AL_NO_ERROR;
ALCdevice                   s_device;
ALCcontext                  s_context;
std::map<ALuint, SiSource>  s_sources;
std::map<ALuint, SiBuffer>  s_buffers;
ALuint                      s_nextName = 1;
std::vector<unsigned char>  s_lastEax;

struct Guard {
    Guard () { EnterCriticalSection(&s_lock); }
    ~Guard () { LeaveCriticalSection(&s_lock); }
};

void Record (const char * format, ...) {
    if (!(s_flags & AL_STANDIN_RECORD))
        return;
    char    line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    s_record += line;
    s_record += '\n';
}

void Raise (ALenum error) {
    if (s_error == AL_NO_ERROR)
        s_error = error;
}

SiSource * FindSource (ALuint name) {
    auto it = s_sources.find(name);
    if (it == s_sources.end()) {
        Raise(AL_INVALID_NAME);
        return nullptr;
    }
    return &it->second;
}

SiBuffer * FindBuffer (ALuint name) {
    auto it = s_buffers.find(name);
    return it == s_buffers.end() ? nullptr : &it->second;
}

SiBuffer * Current (SiSource & s) {
    if (s.buffer)
        return FindBuffer(s.buffer);
    return s.cursor < s.queue.size() ? FindBuffer(s.queue[s.cursor]) : nullptr;
}

unsigned ByteOffset (SiSource & s) {
    SiBuffer * b = Current(s);
    unsigned   offset = b ? (unsigned)s.frame * b->FrameBytes() : 0;
    for (unsigned i = 0; !s.buffer && i < s.cursor && i < s.queue.size(); ++i)
        if (SiBuffer * q = FindBuffer(s.queue[i]))
            offset += (unsigned)q->data.size();
    return offset;
}

// Moves past the buffers the source has played out: a queue's become
// processed and its end stops it; a static buffer loops or stops.
SiBuffer * Settle (SiSource & s) {
    SiBuffer * b = Current(s);
    while (b && (unsigned)s.frame >= b->Frames()) {
        if (s.buffer) {
            if (!s.looping || !b->Frames()) {
                s.state = AL_STOPPED;
                s.frame = 0.0;
                return nullptr;
            }
            s.frame -= b->Frames();
        }
        else {
            s.frame -= b->Frames();
            ++s.cursor;
            b = Current(s);
        }
    }
    if (!b) {
        s.state = AL_STOPPED;
        s.frame = 0.0;
    }
    return b;
}

// One frame of the source's current buffer, moving on by its rate and pitch.
void MixFrame (SiSource & s, int * left, int * right) {
    SiBuffer * b = Settle(s);
    if (!b)
        return;
    unsigned              at = (unsigned)s.frame;
    const unsigned char * p  = b->data.data() + at * b->FrameBytes();
    int                   l, r;
    if (b->format == AL_FORMAT_MONO8) {
        l = r = ((int)p[0] - 128) << 8;
    }
    else {
        l = r = (short)(p[0] | p[1] << 8);
        if (b->format == AL_FORMAT_STEREO16)
            r = (short)(p[2] | p[3] << 8);
    }
    *left += (int)lround(l * s.gain);
    *right += (int)lround(r * s.gain);
    s.frame += (double)b->freq * s.pitch / AL_STANDIN_SINK_RATE;
    Settle(s);
}

} // namespace

BOOL WINAPI DllMain (HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        InitializeCriticalSection(&s_lock);
    else if (reason == DLL_PROCESS_DETACH)
        DeleteCriticalSection(&s_lock);
    return TRUE;
}

//============================================================================
// The test switch
//============================================================================
AL_EXPORT unsigned __stdcall VdAlStandInSetTest (unsigned flags) {
    Guard    guard;
    unsigned old = s_flags;
    if ((flags & AL_STANDIN_RECORD) && !(old & AL_STANDIN_RECORD))
        s_record.clear();
    s_flags = flags;
    return old;
}

AL_EXPORT unsigned __stdcall VdAlStandInTakeRecord (char * out, unsigned size) {
    Guard    guard;
    unsigned length = (unsigned)s_record.size();
    if (size) {
        unsigned n = length < size - 1 ? length : size - 1;
        memcpy(out, s_record.data(), n);
        out[n] = 0;
    }
    s_record.clear();
    return length;
}

AL_EXPORT unsigned __stdcall VdAlStandInMix (short * out, unsigned frames) {
    Guard    guard;
    unsigned playing = 0;
    for (auto & it : s_sources)
        playing += it.second.state == AL_PLAYING;
    for (unsigned f = 0; f < frames; ++f) {
        int left = 0, right = 0;
        for (auto & it : s_sources)
            if (it.second.state == AL_PLAYING)
                MixFrame(it.second, &left, &right);
        out[2 * f]     = (short)(left < -32768 ? -32768 : left > 32767 ? 32767 : left);
        out[2 * f + 1] = (short)(right < -32768 ? -32768 : right > 32767 ? 32767 : right);
    }
    return playing;
}

AL_EXPORT unsigned __stdcall VdAlStandInLastEax (void * out, unsigned size) {
    Guard    guard;
    unsigned n = (unsigned)s_lastEax.size() < size ? (unsigned)s_lastEax.size() : size;
    memcpy(out, s_lastEax.data(), n);
    return (unsigned)s_lastEax.size();
}

AL_EXPORT void __stdcall VdAlStandInCounts (unsigned * sources, unsigned * buffers) {
    Guard guard;
    *sources = (unsigned)s_sources.size();
    *buffers = (unsigned)s_buffers.size();
}

//============================================================================
// ALC
//============================================================================
AL_EXPORT ALCdevice * alcOpenDevice (const ALCchar *) {
    Guard guard;
    Record("alcOpenDevice");
    return (s_flags & AL_STANDIN_FAIL_OPEN) ? nullptr : &s_device;
}

AL_EXPORT ALCboolean alcCloseDevice (ALCdevice *) {
    Guard guard;
    Record("alcCloseDevice");
    return AL_TRUE;
}

AL_EXPORT ALCcontext * alcCreateContext (ALCdevice *, const ALCint *) {
    Guard guard;
    Record("alcCreateContext");
    return (s_flags & AL_STANDIN_FAIL_CONTEXT) ? nullptr : &s_context;
}

AL_EXPORT ALCboolean alcMakeContextCurrent (ALCcontext * context) {
    Guard guard;
    Record("alcMakeContextCurrent %s", context ? "context" : "none");
    return AL_TRUE;
}

AL_EXPORT void alcProcessContext (ALCcontext *) {
    Guard guard;
    Record("alcProcessContext");
}

AL_EXPORT void alcDestroyContext (ALCcontext *) {
    Guard guard;
    Record("alcDestroyContext");
}

AL_EXPORT const ALCchar * alcGetString (ALCdevice *, ALCenum param) {
    return param == ALC_DEVICE_SPECIFIER ? AL_STANDIN_DEVICE : "";
}

AL_EXPORT ALCboolean alcIsExtensionPresent (ALCdevice *, const ALCchar * name) {
    Guard guard;
    Record("alcIsExtensionPresent %s", name);
    return strcmp(name, AL_EFX_EXTENSION) == 0 && !(s_flags & AL_STANDIN_NO_EFX);
}

//============================================================================
// EFX: bound as a test of the extension; only the EAX entry does anything
//============================================================================
AL_EXPORT void alAuxiliaryEffectSloti (ALuint, ALenum, ALint) {}
AL_EXPORT void alDeleteAuxiliaryEffectSlots (ALsizei, const ALuint *) {}
AL_EXPORT void alDeleteEffects (ALsizei, const ALuint *) {}
AL_EXPORT void alEffectf (ALuint, ALenum, ALfloat) {}
AL_EXPORT void alEffectfv (ALuint, ALenum, const ALfloat *) {}
AL_EXPORT void alEffecti (ALuint, ALenum, ALint) {}
AL_EXPORT void alGenAuxiliaryEffectSlots (ALsizei n, ALuint * slots) {
    for (ALsizei i = 0; i < n; ++i)
        slots[i] = 0;
}
AL_EXPORT void alGenEffects (ALsizei n, ALuint * effects) {
    for (ALsizei i = 0; i < n; ++i)
        effects[i] = 0;
}

AL_EXPORT ALenum EAXSetDirect (ALCcontext *, const AlGuid * set, ALuint property, ALuint source, ALvoid * data,
                               ALuint size) {
    Guard guard;
    Record("EAXSetDirect %08X %u %u %u", set->data1, property, source, size);
    s_lastEax.assign((unsigned char *)data, (unsigned char *)data + size);
    return AL_NO_ERROR;
}

AL_EXPORT void * alGetProcAddress (const ALchar * name) {
    Guard guard;
    Record("alGetProcAddress %s", name);
    struct Entry {
        const char * name;
        void *       proc;
    } static const entries[] = {
        { "alAuxiliaryEffectSloti", (void *)alAuxiliaryEffectSloti },
        { "alDeleteAuxiliaryEffectSlots", (void *)alDeleteAuxiliaryEffectSlots },
        { "alDeleteEffects", (void *)alDeleteEffects },
        { "alEffectf", (void *)alEffectf },
        { "alEffectfv", (void *)alEffectfv },
        { "alEffecti", (void *)alEffecti },
        { "alGenAuxiliaryEffectSlots", (void *)alGenAuxiliaryEffectSlots },
        { "alGenEffects", (void *)alGenEffects },
        { "EAXSetDirect", (void *)EAXSetDirect },
    };
    for (const Entry & e : entries)
        if (strcmp(e.name, name) == 0)
            return (s_flags & AL_STANDIN_NO_EAX_ENTRY) && strcmp(name, "EAXSetDirect") == 0 ? nullptr : e.proc;
    return nullptr;
}

//============================================================================
// AL
//============================================================================
AL_EXPORT ALenum alGetError () {
    Guard  guard;
    ALenum error = s_error;
    s_error      = AL_NO_ERROR;
    return error;
}

AL_EXPORT const ALchar * alGetString (ALenum param) {
    return param == AL_VENDOR ? AL_STANDIN_VENDOR : "";
}

AL_EXPORT void alDistanceModel (ALenum model) {
    Guard guard;
    Record("alDistanceModel 0x%04X", model);
}

AL_EXPORT void alListenerfv (ALenum param, const ALfloat * v) {
    Guard guard;
    if (param == AL_ORIENTATION)
        Record("alListenerfv 0x%04X %.4f %.4f %.4f %.4f %.4f %.4f", param, v[0], v[1], v[2], v[3], v[4], v[5]);
    else
        Record("alListenerfv 0x%04X %.4f %.4f %.4f", param, v[0], v[1], v[2]);
}

AL_EXPORT void alGenSources (ALsizei n, ALuint * sources) {
    Guard guard;
    if (s_flags & AL_STANDIN_FAIL_GEN_SOURCES) {
        Raise(AL_OUT_OF_MEMORY);
        Record("alGenSources %d failed", n);
        return;
    }
    for (ALsizei i = 0; i < n; ++i) {
        sources[i]           = s_nextName++;
        s_sources[sources[i]] = SiSource();
        Record("alGenSources -> %u", sources[i]);
    }
}

AL_EXPORT void alDeleteSources (ALsizei n, const ALuint * sources) {
    Guard guard;
    for (ALsizei i = 0; i < n; ++i) {
        Record("alDeleteSources %u", sources[i]);
        if (!s_sources.erase(sources[i]))
            Raise(AL_INVALID_NAME);
    }
    if (s_flags & AL_STANDIN_FAIL_DELETE)
        Raise(AL_INVALID_NAME);
}

AL_EXPORT void alSourcei (ALuint source, ALenum param, ALint value) {
    Guard guard;
    Record("alSourcei %u 0x%04X %d", source, param, value);
    SiSource * s = FindSource(source);
    if (!s)
        return;
    if (param == AL_BUFFER) {
        s->buffer = (ALuint)value;
        s->frame  = 0.0;
    }
    else if (param == AL_LOOPING)
        s->looping = value;
    else if (param == AL_SOURCE_RELATIVE)
        s->relative = value;
}

AL_EXPORT void alSourcef (ALuint source, ALenum param, ALfloat value) {
    Guard guard;
    Record("alSourcef %u 0x%04X %.4f", source, param, value);
    SiSource * s = FindSource(source);
    if (!s)
        return;
    if (param == AL_GAIN)
        s->gain = value;
    else if (param == AL_PITCH)
        s->pitch = value;
}

AL_EXPORT void alSource3f (ALuint source, ALenum param, ALfloat v1, ALfloat v2, ALfloat v3) {
    Guard guard;
    Record("alSource3f %u 0x%04X %.4f %.4f %.4f", source, param, v1, v2, v3);
    SiSource * s = FindSource(source);
    if (s && param == AL_POSITION) {
        s->position[0] = v1;
        s->position[1] = v2;
        s->position[2] = v3;
    }
}

AL_EXPORT void alGetSourcei (ALuint source, ALenum param, ALint * value) {
    Guard      guard;
    SiSource * s = FindSource(source);
    if (!s)
        return;
    switch (param) {
    case AL_SOURCE_STATE: *value = s->state; break;
    case AL_BYTE_OFFSET: *value = (ALint)ByteOffset(*s); break;
    case AL_BUFFERS_QUEUED: *value = (ALint)s->queue.size(); break;
    case AL_BUFFERS_PROCESSED:
        *value = (ALint)(s->state == AL_STOPPED ? s->queue.size() : s->cursor < s->queue.size() ? s->cursor : s->queue.size());
        break;
    case AL_SOURCE_RELATIVE: *value = s->relative; break;
    case AL_LOOPING: *value = s->looping; break;
    default: Raise(AL_INVALID_VALUE); break;
    }
}

AL_EXPORT void alSourcePlay (ALuint source) {
    Guard guard;
    Record("alSourcePlay %u", source);
    if (SiSource * s = FindSource(source)) {
        if (s->state != AL_PLAYING) {
            s->frame = 0.0;
            if (s->state == AL_STOPPED)
                s->cursor = 0;
        }
        s->state = AL_PLAYING;
    }
}

AL_EXPORT void alSourceStop (ALuint source) {
    Guard guard;
    Record("alSourceStop %u", source);
    if (SiSource * s = FindSource(source))
        s->state = AL_STOPPED;
}

AL_EXPORT void alSourceQueueBuffers (ALuint source, ALsizei n, const ALuint * buffers) {
    Guard guard;
    Record("alSourceQueueBuffers %u %d", source, n);
    SiSource * s = FindSource(source);
    if (!s)
        return;
    for (ALsizei i = 0; i < n; ++i) {
        if (!FindBuffer(buffers[i])) {
            Raise(AL_INVALID_NAME);
            return;
        }
    }
    // A stopped source that ran out of its queue starts again from what is queued now.
    if (s->state == AL_STOPPED && s->cursor >= s->queue.size())
        s->state = AL_INITIAL;
    for (ALsizei i = 0; i < n; ++i)
        s->queue.push_back(buffers[i]);
}

AL_EXPORT void alSourceUnqueueBuffers (ALuint source, ALsizei n, ALuint * buffers) {
    Guard guard;
    Record("alSourceUnqueueBuffers %u %d", source, n);
    SiSource * s = FindSource(source);
    if (!s)
        return;
    unsigned processed = s->state == AL_STOPPED ? (unsigned)s->queue.size() : s->cursor;
    if ((unsigned)n > processed) {
        Raise(AL_INVALID_VALUE);
        return;
    }
    for (ALsizei i = 0; i < n; ++i) {
        buffers[i] = s->queue.front();
        s->queue.pop_front();
    }
    s->cursor = s->cursor > (unsigned)n ? s->cursor - (unsigned)n : 0;
}

AL_EXPORT void alGenBuffers (ALsizei n, ALuint * buffers) {
    Guard guard;
    for (ALsizei i = 0; i < n; ++i) {
        buffers[i]            = s_nextName++;
        s_buffers[buffers[i]] = SiBuffer();
        Record("alGenBuffers -> %u", buffers[i]);
    }
}

AL_EXPORT void alDeleteBuffers (ALsizei n, const ALuint * buffers) {
    Guard guard;
    for (ALsizei i = 0; i < n; ++i) {
        Record("alDeleteBuffers %u", buffers[i]);
        if (!s_buffers.erase(buffers[i]))
            Raise(AL_INVALID_NAME);
    }
    if (s_flags & AL_STANDIN_FAIL_DELETE)
        Raise(AL_INVALID_NAME);
}

AL_EXPORT void alBufferData (ALuint buffer, ALenum format, const ALvoid * data, ALsizei size, ALsizei freq) {
    Guard guard;
    Record("alBufferData %u 0x%04X %d %d", buffer, format, size, freq);
    SiBuffer * b = FindBuffer(buffer);
    if (!b) {
        Raise(AL_INVALID_NAME);
        return;
    }
    if (s_flags & AL_STANDIN_FAIL_BUFFER_DATA) {
        Raise(AL_OUT_OF_MEMORY);
        return;
    }
    b->format = format;
    b->freq   = freq;
    b->data.assign((const unsigned char *)data, (const unsigned char *)data + size);
}

AL_EXPORT void alGetBufferi (ALuint buffer, ALenum param, ALint * value) {
    Guard      guard;
    SiBuffer * b = FindBuffer(buffer);
    if (!b) {
        Raise(AL_INVALID_NAME);
        return;
    }
    if (param == AL_SIZE)
        *value = (ALint)b->data.size();
    else if (param == AL_FREQUENCY)
        *value = b->freq;
    else
        Raise(AL_INVALID_VALUE);
}
