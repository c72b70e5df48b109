// DsSoundBench: the sound engine on Wine's DirectSound: SndPlay of a cached sound up to the device's Play, and
// SndUpdate with 64 playing 3-D voices, against the same device work done bare, and on the sound kit against
// the same frames on DirectSound.
#include "Bench.h"
#include "BenchArchive.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Sound/Ds/DsForTest.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

#include "../tests/Engine/Sound/Ds/DsTestProxy.h"

#include <stdio.h>
#include <vector>

#define PLAYS    32
#define VOICES   64
#define FRAMES   1000
#define FRAME_MS 16
// Wine's mixer thread takes the device's lock beside the frames: the best of
// many short runs steadies the figure.
#define UPDATE_RUNS 20

static u32 s_nowMs;
static u32 BenchClock () {
    return s_nowMs;
}

// Starts the engine on a device (null: any) with room for every voice.
static bool StartOn (int device, CSndDevice * expected) {
    SndSetDevice(device);
    SndLoadProfile(nullptr);
    SndDecodeSetRawPcmForTest(true);
    SndSetSpeakerMode(4);
    SndInitialize(1);
    if (expected && SndGetCurrentDevice() != expected) {
        SndShutdown();
        return false;
    }
    CSndCategory * category = SndCategoryGet(SND_CATEGORY_DEFAULT_ID);
    category->minSounds = category->maxSounds = category->limit = 1000;
    return true;
}

// DirectSound, through the counting proxy or bare.
static bool StartEngine (HWND window, bool counted) {
    DsProxyReset();
    DsSetWrapForTest(counted ? DsProxy::Wrap : nullptr);
    SndSetDirectSound(window);
    if (!StartOn(SND_DEVICE_DSOUND, SndGetDsDevice())) {
        printf("DsSoundBench: DirectSound did not start\n");
        return false;
    }
    return true;
}

// The frames of SndUpdate once every voice plays, on the engine's device; shuts the engine down after.
static double TimeVoices (const std::wstring & path, unsigned * voiced) {
    std::vector<HSound> voices;
    for (unsigned i = 0; i < VOICES; ++i) {
        Vec3 at((float)(i % 8) * 100.0f, (float)(i / 8) * 100.0f, 0.0f);
        voices.push_back(SndPlay3d(path.c_str(), SND_TYPE_EFFECT | SND_FLAG_LOOPING, at, 480.0f));
    }
    // The data arrive in the background: frames pass until every sound has its voice.
    *voiced = 0;
    for (int i = 0; i < 1000 && *voiced < VOICES; ++i) {
        s_nowMs += FRAME_MS;
        SndSetListener(Vec3((float)i, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        SndUpdate();
        *voiced = 0;
        for (HSound v : voices)
            *voiced += SndHasVoiceForTest(v);
        if (*voiced < VOICES)
            Sleep(1);
    }
    double seconds = BenchTime([] {
        for (int f = 0; f < FRAMES; ++f) {
            s_nowMs += FRAME_MS;
            SndSetListener(Vec3((float)(f & 63) * 10.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
            SndUpdate();
        }
    }, UPDATE_RUNS);
    for (HSound v : voices)
        HandleClose(v);
    SndShutdown();
    return seconds;
}

int main () {
    BenchArchive scratch(L"VdDsSoundBench", FILE_OPEN_WRITE);
    if (!scratch.archive)
        return 1;
    // 16-bit mono PCM at 22,050 Hz: a short shot and a long loop.
    const std::wstring shot = scratch.folder + L"\\shot.wav";
    const std::wstring loop = scratch.folder + L"\\loop.wav";
    for (const std::wstring * path : { &shot, &loop }) {
        std::vector<char> data(path == &shot ? 8820 : 441000, 0x11);
        HFile             file = FileOpen(path->c_str(), FILE_OPEN_WRITE, nullptr);
        if (!file || !FileWrite(file, data.data(), (unsigned)data.size()))
            return 1;
        HandleClose(file);
    }
    HWND window = CreateWindowExW(0, L"STATIC", L"DsSoundBench", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                  nullptr);
    SndSetClockForTest(BenchClock);
    s_nowMs = 1000;

    // Which frame a cached sound starts in: the proxy counts the device's Play calls.
    if (!StartEngine(window, true))
        return 1;
    HSound   first     = SndPlay(shot.c_str(), SND_TYPE_EFFECT);
    for (int i = 0; i < 1000 && !SndHasVoiceForTest(first); ++i) {
        s_nowMs += FRAME_MS;
        SndUpdate();
        Sleep(1);
    }
    HandleClose(first);
    unsigned sameFrame = 0;
    for (unsigned i = 0; i < 50; ++i) {
        size_t before = DsProxySettings().volumes.size();
        HSound sound  = SndPlay(shot.c_str(), SND_TYPE_EFFECT);
        // Play sets the volume first: a start inside SndPlay is one in this frame.
        sameFrame += DsProxySettings().volumes.size() > before;
        HandleClose(sound);
        s_nowMs += FRAME_MS;
        SndUpdate();
    }
    SndShutdown();
    printf("SndPlay of a cached sound: %u of 50 reached DirectSound's Play in the same frame: %s\n", sameFrame,
           sameFrame == 50 ? "met" : "MISSED");

    // SndPlay up to Play, timed without the proxy.
    if (!StartEngine(window, false))
        return 1;
    first = SndPlay(shot.c_str(), SND_TYPE_EFFECT);
    for (int i = 0; i < 1000 && !SndHasVoiceForTest(first); ++i) {
        s_nowMs += FRAME_MS;
        SndUpdate();
        Sleep(1);
    }
    HandleClose(first);
    // Each run starts when the last run's shots have played out at Wine's pace.
    std::vector<HSound> sounds(PLAYS);
    auto playOut = [&] {
        for (HSound & s : sounds)
            HandleCloseSafe(s);
        for (int i = 0; i < 5000 && SndGetTypeInfo(0); ++i) {
            s_nowMs += FRAME_MS;
            SndUpdate();
            Sleep(1);
        }
    };
    unsigned voiced = 0;
    double   play   = BenchTimeAfter(playOut, [&] {
        for (HSound & s : sounds)
            s = SndPlay(shot.c_str(), SND_TYPE_EFFECT);
    });
    for (HSound s : sounds)
        voiced += SndHasVoiceForTest(s);
    playOut();
    printf("%u of %u sounds of the last run had a voice\n", voiced, PLAYS);

    // Bare: the device's duplicate of the cached buffer, its volume and its start.
    CSndDevice *              device = SndGetDsDevice();
    SndWaveFormat             format = { 1, 1, 22050, 44100, 2, 16, 0 };
    std::vector<char>         pcm(8820, 0x11);
    SndDevBuffer              master = device->CreateSound(0, format, 8820, pcm.data());
    std::vector<SndDevBuffer> copies(PLAYS);
    SndPlayParams             params = {};
    params.pitch                     = 1.0f;
    params.volume                    = -193;
    double bare = BenchTimeAfter(
        [&] {
            for (SndDevBuffer & b : copies) {
                if (b)
                    device->Release(b);
                b = nullptr;
            }
        },
        [&] {
            for (SndDevBuffer & b : copies) {
                b = device->DuplicateSound(master);
                device->Play(params, format, b);
            }
        });
    for (SndDevBuffer & b : copies) {
        if (b)
            device->Release(b);
    }
    device->Release(master);
    BenchReport("SndPlay of a cached sound", play, "duplicate and Play, bare", bare, PLAYS);
    double playMs = play * 1000.0 / PLAYS;
    printf("SndPlay to Play: %.4f ms a sound, goal within the frame of %d ms: %s\n", playMs, FRAME_MS,
           playMs < FRAME_MS ? "met" : "MISSED");

    // SndUpdate with 64 looping 3-D voices around a moving listener, on
    // DirectSound, on the sound kit (over DirectSound's software buffers) and
    // on the mute device, whose calls cost nothing.
    unsigned voicedDs = 0;
    double   update   = TimeVoices(loop, &voicedDs);
    unsigned voicedKit = 0;
    double   kit       = 0.0;
    if (StartOn(SND_DEVICE_KIT, SndGetFModDevice()))
        kit = TimeVoices(loop, &voicedKit);
    else
        printf("DsSoundBench: the sound kit did not start\n");
    unsigned voicedMute = 0;
    double   mute       = 0.0;
    if (StartOn(SND_DEVICE_MUTE, nullptr))
        mute = TimeVoices(loop, &voicedMute);
    printf("SndUpdate with 64 3-D sounds: %u voiced on DirectSound, %u on the kit, %u on the mute device, %d frames\n",
           voicedDs, voicedKit, voicedMute, FRAMES);
    BenchReport("SndUpdate, 64 3-D voices, DirectSound", update, "the same on the mute device", mute, FRAMES);
    if (kit > 0.0) {
        BenchReport("SndUpdate, 64 3-D voices, kit", kit, "the same on DirectSound", update, FRAMES);
        const double ratio = kit / update;
        printf("SndUpdate: kit %.4f ms, DirectSound %.4f ms a frame, goal the kit within 1.5x: %s\n",
               kit * 1000.0 / FRAMES, update * 1000.0 / FRAMES,
               voicedKit == VOICES && voicedDs == VOICES && ratio <= 1.5 ? "met" : "MISSED");
    }

    SndDecodeSetRawPcmForTest(false);
    SndSetDirectSound(nullptr);
    DestroyWindow(window);
    return 0;
}
