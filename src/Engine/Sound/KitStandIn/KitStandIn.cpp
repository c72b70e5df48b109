// KitStandIn: the project's own sound kit, VdSoundKit.dll: the kit's entries as a thin layer over DirectSound 8
// software buffers (one buffer per sound, a duplicate per channel), plus the test switch (recording and
// injected failures).
#include "Engine/Sound/SndKit.h"

#include <math.h>
#include <stdio.h>
#include <string>
#include <vector>
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#define KIT_EXPORT extern "C" __declspec(dllexport)

struct KitDriver {
    std::string name;
    unsigned    caps;
    int         minFrequency, maxFrequency, speakerMode;
};

struct SndKitSystem {
    IDirectSound8 *          ds;
    IDirectSoundBuffer *     primary;
    IDirectSound3DListener * listener;
    std::vector<KitDriver>   drivers;
    std::vector<SndKitChannel *> channels;
    int                      speakerMode;
    int                      output;
    bool                     initialized;
};

struct SndKitSound {
    SndKitSystem *       system;
    IDirectSoundBuffer * buffer;
    unsigned             mode;
    unsigned             bytes;
    WAVEFORMATEX         format;
};

struct SndKitChannel {
    SndKitSystem *         system;
    SndKitSound *          sound;
    IDirectSoundBuffer *   buffer;
    IDirectSound3DBuffer * buffer3d;
    int                    loopCount;
    bool                   paused;
};

static unsigned                      s_flags;
static std::string                   s_record;
static std::vector<SndKitTestDriver> s_testDrivers;

//============================================================================
// The test switch
//============================================================================
KIT_EXPORT unsigned SND_KIT_API SndKitSetTest (unsigned flags) {
    unsigned previous = s_flags;
    if ((flags & SND_KIT_TEST_RECORD) && !(previous & SND_KIT_TEST_RECORD))
        s_record.clear();
    s_flags = flags;
    return previous;
}

KIT_EXPORT unsigned SND_KIT_API SndKitTakeRecord (char * out, unsigned size) {
    unsigned length = (unsigned)s_record.size();
    if (out && size) {
        unsigned copied = length < size - 1 ? length : size - 1;
        memcpy(out, s_record.data(), copied);
        out[copied] = 0;
    }
    s_record.clear();
    return length;
}

KIT_EXPORT void SND_KIT_API SndKitSetTestDrivers (const SndKitTestDriver * drivers, int count) {
    s_testDrivers.assign(drivers, drivers + (count > 0 ? count : 0));
}

static void Record (const char * format, ...) {
    if (!(s_flags & SND_KIT_TEST_RECORD))
        return;
    char    line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    s_record += line;
    s_record += '\n';
}

// The failure a set bit injects; recorded as such.
static bool Failing (unsigned bit, const char * what) {
    if (!(s_flags & bit))
        return false;
    Record("%s failed", what);
    return true;
}

//============================================================================
// The system
//============================================================================
static BOOL CALLBACK AddDriver (LPGUID guid, LPCSTR description, LPCSTR, LPVOID context) {
    SndKitSystem * system = (SndKitSystem *)context;
    KitDriver      d;
    d.name         = description ? description : "";
    d.caps         = 0;
    d.minFrequency = 0;
    d.maxFrequency = 0;
    d.speakerMode  = SND_KIT_SPEAKER_STEREO;
    IDirectSound8 * ds = nullptr;
    if (SUCCEEDED(DirectSoundCreate8(guid, &ds, nullptr)) && ds) {
        DSCAPS caps = {};
        caps.dwSize = sizeof(caps);
        if (SUCCEEDED(ds->GetCaps(&caps))) {
            d.caps         = (caps.dwFlags & DSCAPS_EMULDRIVER) ? SND_KIT_CAPS_HARDWARE_EMULATED : 0;
            d.minFrequency = (int)caps.dwMinSecondarySampleRate;
            d.maxFrequency = (int)caps.dwMaxSecondarySampleRate;
        }
        ds->Release();
    }
    system->drivers.push_back(d);
    return TRUE;
}

static void FindDrivers (SndKitSystem * system) {
    system->drivers.clear();
    if (s_flags & SND_KIT_TEST_DRIVERS) {
        for (const SndKitTestDriver & t : s_testDrivers)
            system->drivers.push_back({ t.name, t.caps, t.minFrequency, t.maxFrequency, t.speakerMode });
        return;
    }
    DirectSoundEnumerateA(AddDriver, system);
}

KIT_EXPORT int SND_KIT_API SndKitSystemCreate (SndKitSystem ** system) {
    Record("SystemCreate");
    *system = nullptr;
    if (Failing(SND_KIT_TEST_FAIL_CREATE, "SystemCreate"))
        return 1;
    SndKitSystem * s = new SndKitSystem();
    s->speakerMode   = SND_KIT_SPEAKER_STEREO;
    FindDrivers(s);
    *system = s;
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitChannelStop (SndKitChannel * channel);

KIT_EXPORT int SND_KIT_API SndKitSystemRelease (SndKitSystem * system) {
    Record("SystemRelease");
    if (!system)
        return 1;
    while (!system->channels.empty())
        SndKitChannelStop(system->channels.back());
    if (system->listener)
        system->listener->Release();
    if (system->primary)
        system->primary->Release();
    if (system->ds)
        system->ds->Release();
    delete system;
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitGetNumDrivers (SndKitSystem * system, int * count) {
    *count = (int)system->drivers.size();
    Record("GetNumDrivers %d", *count);
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitGetDriverName (SndKitSystem * system, int id, char * name, int chars) {
    Record("GetDriverName %d", id);
    if (id < 0 || id >= (int)system->drivers.size() || chars <= 0)
        return 1;
    snprintf(name, (size_t)chars, "%s", system->drivers[(size_t)id].name.c_str());
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitGetDriverCaps (SndKitSystem * system, int id, unsigned * caps, int * minFrequency,
                                                 int * maxFrequency, int * speakerMode) {
    Record("GetDriverCaps %d", id);
    if (Failing(SND_KIT_TEST_FAIL_CAPS, "GetDriverCaps"))
        return 1;
    if (id < 0 || id >= (int)system->drivers.size())
        return 1;
    const KitDriver & d = system->drivers[(size_t)id];
    if (caps)
        *caps = d.caps;
    if (minFrequency)
        *minFrequency = d.minFrequency;
    if (maxFrequency)
        *maxFrequency = d.maxFrequency;
    if (speakerMode)
        *speakerMode = d.speakerMode;
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitSetSoftwareChannels (SndKitSystem *, int count) {
    Record("SetSoftwareChannels %d", count);
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitSetSpeakerMode (SndKitSystem * system, int mode) {
    Record("SetSpeakerMode %d", mode);
    system->speakerMode = mode;
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitSetDspBufferSize (SndKitSystem *, unsigned samples, int count) {
    Record("SetDspBufferSize %u %d", samples, count);
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitSetOutput (SndKitSystem * system, int output) {
    Record("SetOutput %d", output);
    system->output = output;
    return SND_KIT_OK;
}

// Every output but ASIO plays through DirectSound, which mixes the kit's buffers.
KIT_EXPORT int SND_KIT_API SndKitInit (SndKitSystem * system, int channels, unsigned flags, void * window) {
    Record("Init %d 0x%X", channels, flags);
    if (Failing(SND_KIT_TEST_FAIL_INIT, "Init"))
        return 1;
    if (system->output == SND_KIT_OUTPUT_ASIO || system->initialized)
        return 1;
    if (FAILED(DirectSoundCreate8(nullptr, &system->ds, nullptr)) || !system->ds)
        return 1;
    HWND hwnd = window && IsWindow((HWND)window) ? (HWND)window : GetDesktopWindow();
    if (FAILED(system->ds->SetCooperativeLevel(hwnd, DSSCL_PRIORITY))) {
        system->ds->Release();
        system->ds = nullptr;
        return 1;
    }
    DSBUFFERDESC desc = {};
    desc.dwSize       = sizeof(desc);
    desc.dwFlags      = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    if (SUCCEEDED(system->ds->CreateSoundBuffer(&desc, &system->primary, nullptr)) && system->primary)
        system->primary->QueryInterface(IID_IDirectSound3DListener, (void **)&system->listener);
    system->initialized = true;
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitUpdate (SndKitSystem * system) {
    if (system->listener)
        system->listener->CommitDeferredSettings();
    return SND_KIT_OK;
}

// Software mixing only: no hardware channels.
KIT_EXPORT int SND_KIT_API SndKitGetHardwareChannels (SndKitSystem *, int * channels2d, int * channels3d) {
    *channels2d = 0;
    *channels3d = 0;
    Record("GetHardwareChannels");
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitSet3dSettings (SndKitSystem * system, float doppler, float distanceFactor,
                                                 float rolloff) {
    Record("Set3dSettings %g %g %g", doppler, distanceFactor, rolloff);
    if (system->listener) {
        system->listener->SetDopplerFactor(doppler, DS3D_DEFERRED);
        system->listener->SetDistanceFactor(distanceFactor, DS3D_DEFERRED);
        system->listener->SetRolloffFactor(rolloff < DS3D_MAXROLLOFFFACTOR ? rolloff : DS3D_MAXROLLOFFFACTOR,
                                           DS3D_DEFERRED);
    }
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitSet3dListener (SndKitSystem * system, int listener, const SndKitVector * position,
                                                 const SndKitVector * velocity, const SndKitVector * forward,
                                                 const SndKitVector * up) {
    Record("Set3dListener %d %g %g %g", listener, position->x, position->y, position->z);
    if (system->listener && listener == 0) {
        system->listener->SetPosition(position->x, position->y, position->z, DS3D_DEFERRED);
        system->listener->SetVelocity(velocity->x, velocity->y, velocity->z, DS3D_DEFERRED);
        system->listener->SetOrientation(forward->x, forward->y, forward->z, up->x, up->y, up->z, DS3D_DEFERRED);
    }
    return SND_KIT_OK;
}

//============================================================================
// Sounds
//============================================================================
KIT_EXPORT int SND_KIT_API SndKitCreateSound (SndKitSystem * system, const void * data, unsigned mode,
                                               SndKitCreateInfo * info, SndKitSound ** sound) {
    *sound = nullptr;
    if (!info || info->size != (int)sizeof(SndKitCreateInfo))
        return 1;
    Record("CreateSound 0x%X %u %d %d %d", mode, info->length, info->channels, info->defaultFrequency, info->format);
    if (Failing(SND_KIT_TEST_FAIL_SOUND, "CreateSound"))
        return 1;
    if (!system->ds || !data || !info->length || info->format != SND_KIT_FORMAT_PCM16 || info->channels < 1 ||
        info->channels > 2 || info->defaultFrequency < DSBFREQUENCY_MIN || info->defaultFrequency > DSBFREQUENCY_MAX)
        return 1;
    // DirectSound places only single-channel buffers in space.
    if ((mode & SND_KIT_MODE_3D) && info->channels != 1)
        return 1;
    WAVEFORMATEX format    = {};
    format.wFormatTag      = WAVE_FORMAT_PCM;
    format.nChannels       = (WORD)info->channels;
    format.nSamplesPerSec  = (DWORD)info->defaultFrequency;
    format.wBitsPerSample  = 16;
    format.nBlockAlign     = (WORD)(2 * info->channels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    DSBUFFERDESC desc      = {};
    desc.dwSize            = sizeof(desc);
    desc.dwFlags = DSBCAPS_LOCSOFTWARE | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY |
                   ((mode & SND_KIT_MODE_3D) ? DSBCAPS_CTRL3D : DSBCAPS_CTRLPAN);
    desc.dwBufferBytes = info->length - info->length % format.nBlockAlign;
    desc.lpwfxFormat   = &format;
    if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX)
        return 1;
    IDirectSoundBuffer * buffer = nullptr;
    if (FAILED(system->ds->CreateSoundBuffer(&desc, &buffer, nullptr)) || !buffer)
        return 1;
    void * p1 = nullptr;
    void * p2 = nullptr;
    DWORD  b1 = 0, b2 = 0;
    if (SUCCEEDED(buffer->Lock(0, desc.dwBufferBytes, &p1, &b1, &p2, &b2, 0))) {
        memcpy(p1, data, b1);
        if (p2)
            memcpy(p2, (const char *)data + b1, b2);
        buffer->Unlock(p1, b1, p2, b2);
    }
    SndKitSound * s = new SndKitSound();
    s->system       = system;
    s->buffer       = buffer;
    s->mode         = mode;
    s->bytes        = desc.dwBufferBytes;
    s->format       = format;
    *sound          = s;
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitSoundLock (SndKitSound * sound, unsigned offset, unsigned bytes, void ** ptr1,
                                             void ** ptr2, unsigned * bytes1, unsigned * bytes2) {
    Record("SoundLock %u %u", offset, bytes);
    DWORD b1 = 0, b2 = 0;
    if (!sound || offset >= sound->bytes || bytes > sound->bytes ||
        FAILED(sound->buffer->Lock(offset, bytes, ptr1, &b1, ptr2, &b2, 0)))
        return 1;
    *bytes1 = b1;
    *bytes2 = b2;
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitSoundUnlock (SndKitSound * sound, void * ptr1, void * ptr2, unsigned bytes1,
                                               unsigned bytes2) {
    Record("SoundUnlock %u %u", bytes1, bytes2);
    return sound && SUCCEEDED(sound->buffer->Unlock(ptr1, bytes1, ptr2, bytes2)) ? SND_KIT_OK : 1;
}

KIT_EXPORT int SND_KIT_API SndKitSoundRelease (SndKitSound * sound) {
    Record("SoundRelease");
    if (!sound)
        return 1;
    std::vector<SndKitChannel *> & channels = sound->system->channels;
    for (size_t i = channels.size(); i--;)
        if (channels[i]->sound == sound)
            SndKitChannelStop(channels[i]);
    sound->buffer->Release();
    delete sound;
    return SND_KIT_OK;
}

//============================================================================
// Channels
//============================================================================
KIT_EXPORT int SND_KIT_API SndKitPlaySound (SndKitSystem * system, SndKitSound * sound, int paused,
                                             SndKitChannel ** channel) {
    Record("PlaySound %d", paused);
    *channel = nullptr;
    if (Failing(SND_KIT_TEST_FAIL_PLAY, "PlaySound"))
        return 1;
    IDirectSoundBuffer * copy = nullptr;
    if (!sound || FAILED(system->ds->DuplicateSoundBuffer(sound->buffer, &copy)) || !copy)
        return 1;
    SndKitChannel * c = new SndKitChannel();
    c->system         = system;
    c->sound          = sound;
    c->buffer         = copy;
    c->loopCount      = (sound->mode & SND_KIT_MODE_LOOP_NORMAL) ? -1 : 0;
    c->paused         = true;
    if (sound->mode & SND_KIT_MODE_3D)
        copy->QueryInterface(IID_IDirectSound3DBuffer, (void **)&c->buffer3d);
    system->channels.push_back(c);
    *channel = c;
    if (!paused) {
        c->paused = false;
        copy->Play(0, 0, c->loopCount ? DSBPLAY_LOOPING : 0);
    }
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitChannelStop (SndKitChannel * channel) {
    Record("ChannelStop");
    if (!channel)
        return 1;
    std::vector<SndKitChannel *> & channels = channel->system->channels;
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i] == channel) {
            channels.erase(channels.begin() + (long)i);
            break;
        }
    channel->buffer->Stop();
    if (channel->buffer3d)
        channel->buffer3d->Release();
    channel->buffer->Release();
    delete channel;
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitChannelSetPaused (SndKitChannel * channel, int paused) {
    Record("ChannelSetPaused %d", paused);
    channel->paused = paused != 0;
    HRESULT hr      = paused ? channel->buffer->Stop() : channel->buffer->Play(0, 0, channel->loopCount ? DSBPLAY_LOOPING : 0);
    return SUCCEEDED(hr) ? SND_KIT_OK : 1;
}

KIT_EXPORT int SND_KIT_API SndKitChannelSetVolume (SndKitChannel * channel, float volume) {
    Record("ChannelSetVolume %g", volume);
    long mb = volume <= 0.00001f ? DSBVOLUME_MIN : (long)(2000.0 * log10((double)volume));
    mb      = mb < DSBVOLUME_MIN ? DSBVOLUME_MIN : mb > DSBVOLUME_MAX ? DSBVOLUME_MAX : mb;
    return SUCCEEDED(channel->buffer->SetVolume(mb)) ? SND_KIT_OK : 1;
}

KIT_EXPORT int SND_KIT_API SndKitChannelSetFrequency (SndKitChannel * channel, float hz) {
    Record("ChannelSetFrequency %g", hz);
    DWORD f = hz < DSBFREQUENCY_MIN ? DSBFREQUENCY_MIN : hz > DSBFREQUENCY_MAX ? DSBFREQUENCY_MAX : (DWORD)hz;
    return SUCCEEDED(channel->buffer->SetFrequency(f)) ? SND_KIT_OK : 1;
}

KIT_EXPORT int SND_KIT_API SndKitChannelSetPan (SndKitChannel * channel, float pan) {
    Record("ChannelSetPan %g", pan);
    if (channel->buffer3d)
        return SND_KIT_OK;
    pan = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
    return SUCCEEDED(channel->buffer->SetPan((LONG)(pan * DSBPAN_RIGHT))) ? SND_KIT_OK : 1;
}

KIT_EXPORT int SND_KIT_API SndKitChannelGetPosition (SndKitChannel * channel, unsigned * bytes) {
    DWORD play = 0, write = 0;
    if (FAILED(channel->buffer->GetCurrentPosition(&play, &write)))
        return 1;
    *bytes = play;
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitChannelSet3dAttributes (SndKitChannel * channel, const SndKitVector * position,
                                                          const SndKitVector * velocity) {
    Record("ChannelSet3dAttributes %g %g %g", position->x, position->y, position->z);
    if (!channel->buffer3d)
        return 1;
    channel->buffer3d->SetPosition(position->x, position->y, position->z, DS3D_DEFERRED);
    channel->buffer3d->SetVelocity(velocity->x, velocity->y, velocity->z, DS3D_DEFERRED);
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitChannelSet3dMinMaxDistance (SndKitChannel * channel, float minDistance,
                                                              float maxDistance) {
    Record("ChannelSet3dMinMaxDistance %g %g", minDistance, maxDistance);
    if (!channel->buffer3d)
        return 1;
    channel->buffer3d->SetMinDistance(minDistance, DS3D_DEFERRED);
    channel->buffer3d->SetMaxDistance(maxDistance, DS3D_DEFERRED);
    return SND_KIT_OK;
}

KIT_EXPORT int SND_KIT_API SndKitChannelIsPlaying (SndKitChannel * channel, int * playing) {
    DWORD status = 0;
    if (FAILED(channel->buffer->GetStatus(&status)))
        return 1;
    *playing = (status & DSBSTATUS_PLAYING) || channel->paused ? 1 : 0;
    return SND_KIT_OK;
}

// Loop count 0 lets a looping buffer run to its end: DirectSound takes the new
// flags when Play is called again on a playing buffer.
KIT_EXPORT int SND_KIT_API SndKitChannelSetLoopCount (SndKitChannel * channel, int count) {
    Record("ChannelSetLoopCount %d", count);
    channel->loopCount = count;
    DWORD status       = 0;
    if (!channel->paused && SUCCEEDED(channel->buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING))
        channel->buffer->Play(0, 0, count ? DSBPLAY_LOOPING : 0);
    return SND_KIT_OK;
}
