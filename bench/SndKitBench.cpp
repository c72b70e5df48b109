// SndKitBench: the sound engine's frame with 64 playing voices in space on the sound-kit device, against the same
// kit calls made bare; and a cached sound's play from SndPlay to the kit's channel.
#include "Bench.h"
#include "BenchArchive.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

#include <stdio.h>
#include <vector>
#include <windows.h>

#define VOICES 64
#define FRAMES 500
#define FRAME_MS 16
#define PLAYS 200

static u32 s_nowMs;
static u32 BenchClock () {
    return s_nowMs;
}

int main () {
    BenchArchive scratch(L"VdSndKitBench", FILE_OPEN_WRITE);
    if (!scratch.archive)
        return 1;
    const std::wstring path = scratch.folder + L"\\loop.wav";
    std::vector<char>  data(44100, 0);
    HFile              file = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
    if (!file || !FileWrite(file, data.data(), (unsigned)data.size()))
        return 1;
    HandleClose(file);
    HWND window = CreateWindowW(L"STATIC", L"SndKitBench", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

    SndSetClockForTest(BenchClock);
    s_nowMs = 1000;
    SndSetDirectSound(window);
    SndSetDevice(SND_DEVICE_KIT);
    SndLoadProfile(nullptr);
    SndDecodeSetRawPcmForTest(true);
    SndInitialize(1);
    if (SndGetCurrentDevice() != SndGetFModDevice()) {
        printf("SndKitBench: the kit did not start\n");
        return 1;
    }
    SndSetSpeakerMode(4);
    CSndCategory * category = SndCategoryGet(SND_CATEGORY_DEFAULT_ID);
    category->minSounds = category->maxSounds = category->limit = 1000;

    std::vector<HSound> sounds;
    for (unsigned i = 0; i < VOICES; ++i)
        sounds.push_back(SndPlay3d(path.c_str(), SND_TYPE_EFFECT | SND_FLAG_LOOPING,
                                   Vec3((float)(i % 8) * 50.0f, (float)(i / 8) * 50.0f, 0.0f), 0.0f));
    for (int i = 0; i < 100 && SndGetTypeInfo(0) < VOICES; ++i) {
        s_nowMs += FRAME_MS;
        SndSetListener(Vec3((float)i, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        SndUpdate();
        Sleep(1);
    }
    if (SndGetTypeInfo(0) != VOICES) {
        printf("SndKitBench: %u of %u voices play\n", SndGetTypeInfo(0), VOICES);
        return 1;
    }

    printf("SndUpdate with %u looping voices in space on the sound kit, %d frames\n", VOICES, FRAMES);
    double update = BenchTime([] {
        for (int f = 0; f < FRAMES; ++f) {
            s_nowMs += FRAME_MS;
            SndSetListener(Vec3((float)(f & 63) * 30.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
            SndUpdate();
        }
    });
    // The reference: the calls such a frame makes of the kit, made bare on
    // buffers of the same sound: the listener, every voice's position, the kit's update.
    CSndDevice *              device = SndGetFModDevice();
    SndWaveFormat             format = { 1, 1, 22050, 44100, 2, 16, 0 };
    SndDevBuffer              master = device->CreateSound(SND_FLAG_3D | SND_FLAG_LOOPING, format, 44100, data.data());
    std::vector<SndDevBuffer> buffers;
    SndPlayParams             params = {};
    params.flags                     = SND_FLAG_3D | SND_FLAG_LOOPING;
    for (unsigned i = 0; i < VOICES; ++i) {
        buffers.push_back(device->DuplicateSound(master));
        device->Play(params, format, buffers.back());
    }
    double bare = BenchTime([&] {
        for (int f = 0; f < FRAMES; ++f) {
            const float at[3] = { (float)(f & 63) * 30.0f, 0.0f, 0.0f }, ahead[3] = { 0.0f, 1.0f, 0.0f };
            device->UpdateListener(at, ahead);
            for (SndDevBuffer b : buffers)
                device->SetPosition(b, at);
            device->Update();
        }
    });
    BenchReport("SndUpdate, 64 voices in space on the kit", update, "bare kit calls", bare, FRAMES);
    printf("SndUpdate on the kit: %.4f ms per frame (against the DirectSound device: DsSoundBench)\n",
           update * 1000.0 / FRAMES);
    for (SndDevBuffer b : buffers)
        device->Release(b);
    device->Release(master);

    // A cached sound's play reaches a playing kit channel within the call.
    // The plain play is a cache entry of its own beside the one in space, and
    // its file is read anew, arriving at Wine's pace: it is cached once its
    // first play has a voice, and plays asked before that wait for the file.
    HSound first = SndPlay(path.c_str(), SND_TYPE_UI);
    for (int i = 0; i < 1000 && !SndHasVoiceForTest(first); ++i) {
        s_nowMs += FRAME_MS;
        SndUpdate();
        Sleep(1);
    }
    if (!SndHasVoiceForTest(first)) {
        printf("SndKitBench: the plain play's file did not arrive\n");
        return 1;
    }
    SndStop(first, 0);
    HandleClose(first);
    unsigned within = 0;
    double   play   = BenchTime([&] {
        for (int i = 0; i < PLAYS; ++i) {
            HSound sound = SndPlay(path.c_str(), SND_TYPE_UI);
            within += SndIsVoicePlayingForTest(sound);
            SndStop(sound, 0);
            HandleClose(sound);
        }
    }, 1);
    SndDevBuffer plain = device->CreateSound(0, format, 44100, data.data());
    SndDevBuffer one   = device->DuplicateSound(plain);
    double       ref = BenchTime([&] {
        for (int i = 0; i < PLAYS; ++i)
            device->Play(params, format, one);
    }, 1);
    BenchReport("SndPlay of a cached sound to the kit's channel", play, "bare device Play", ref, PLAYS);
    printf("SndPlay on the kit: %u of %d plays had a playing kit channel within the call, goal within the frame: %s\n", within,
           PLAYS, within == PLAYS ? "met" : "MISSED");
    device->Release(one);
    device->Release(plain);

    for (HSound sound : sounds)
        HandleClose(sound);
    SndShutdown();
    return 0;
}
