// SndUpdateBench: the sound engine's frame with 256 playing sounds and 64 scheduled scripts on the mute device
// against a bare walk that asks the device what a quiet frame asks.
#include "Bench.h"
#include "BenchArchive.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

#include "../tests/Engine/Sound/SndScriptWriter.h"

#include <stdio.h>
#include <vector>

#define SOUNDS 256
#define SCRIPTS 64
#define FRAMES 2000
#define FRAME_MS 16
// BenchTime's runs, each FRAMES frames of engine time.
#define RUNS 5
// The file arrives and decodes in the background: on a loaded machine that
// takes what it takes, and only a hung engine waits this long.
#define ARRIVAL_LIMIT_MS 60000

static u32 s_nowMs;
static u32 BenchClock () {
    return s_nowMs;
}

int main () {
    BenchArchive scratch(L"VdSndUpdateBench", FILE_OPEN_WRITE);
    if (!scratch.archive)
        return 1;
    // Long enough that no sound ends while it is measured: the runs take
    // RUNS x FRAMES x FRAME_MS = 160 s of engine time, and 8 MiB of 16-bit
    // mono at 22,050 Hz plays for 190 s.
    const std::wstring path = scratch.folder + L"\\long.wav";
    std::vector<char>  data(8u << 20, 0x11);
    HFile              file = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
    if (!file || !FileWrite(file, data.data(), (unsigned)data.size()))
        return 1;
    HandleClose(file);
    // A script due every frame: 20 instructions of counting and a wait of one frame.
    using namespace SndScriptWriter;
    Asm script;
    for (int i = 0; i < 4; ++i)
        script.PushL(0).PushI(1).Op(ADD).StoreL(0).Op(DROP);
    script.PushI(FRAME_MS).Op(WAIT).Jmp(0);
    std::vector<std::wstring> names;
    const std::string         scriptFile = File(&names, &script.code);
    const std::wstring        scriptPath = scratch.folder + L"\\frame.sfx";
    file                                 = FileOpen(scriptPath.c_str(), FILE_OPEN_WRITE, nullptr);
    if (!file || !FileWrite(file, scriptFile.data(), (unsigned)scriptFile.size()))
        return 1;
    HandleClose(file);

    SndSetClockForTest(BenchClock);
    s_nowMs = 1000;
    // The bytes are taken as 16-bit PCM and decoded into memory at once, so
    // that every sound plays a duplicate of one master buffer, as the
    // reference's do. They are no sound file the decoder reads: left to it,
    // the file (past the size decoded into memory) would stream, its stream
    // would fail to open on the decode thread and every sound of it would be
    // dropped, whether before the sounds were counted or while they were
    // measured being up to that thread's timing.
    SndDecodeSetRawPcmForTest(true);
    SndSetDevice(SND_DEVICE_MUTE);
    SndLoadProfile(nullptr);
    SndInitialize(1);
    CSndCategory * category = SndCategoryGet(SND_CATEGORY_DEFAULT_ID);
    category->minSounds = category->maxSounds = category->limit = 1000;

    std::vector<HSound> sounds;
    // Ends the engine and lets go of the sounds, so that no file of theirs is
    // open when the program ends.
    auto shutdown = [&sounds] {
        for (HSound sound : sounds)
            HandleClose(sound);
        SndShutdown();
    };
    // Frames pass until `playing` sounds have their voices and `scheduled`
    // scripts run: the files arrive in the background, however long the
    // machine's load makes that.
    auto arrive = [](unsigned playing, unsigned scheduled) {
        const DWORD start = GetTickCount();
        while ((SndGetTypeInfo(0) < playing || SndGetTypeInfo(2) < scheduled) &&
               GetTickCount() - start < ARRIVAL_LIMIT_MS) {
            s_nowMs += FRAME_MS;
            SndUpdate();
            Sleep(1);
        }
        if (SndGetTypeInfo(0) == playing && SndGetTypeInfo(2) == scheduled)
            return true;
        printf("SndUpdateBench: %u of %u sounds play, %u of %u scripts run\n", SndGetTypeInfo(0), playing,
               SndGetTypeInfo(2), scheduled);
        return false;
    };
    // The scripts first: a script waiting for its file holds a place among
    // the 256 queued sounds, and a sound that starts while they are all taken
    // is refused, so scripts and sounds asked at once would leave some of
    // either out, depending on which file arrived first.
    for (unsigned i = 0; i < SCRIPTS; ++i)
        sounds.push_back(SndPlay(scriptPath.c_str(), SND_TYPE_EFFECT));
    // Half loop, half end by themselves: both kinds of bookkeeping run.
    bool arrived = arrive(0, SCRIPTS);
    for (unsigned i = 0; arrived && i < SOUNDS; ++i)
        sounds.push_back(SndPlay(path.c_str(), SND_TYPE_EFFECT | ((i & 1) ? SND_FLAG_LOOPING : 0)));
    if (!arrived || !arrive(SOUNDS, SCRIPTS)) {
        shutdown();
        return 1;
    }

    printf("SndUpdate with %u playing sounds and %u scripts on the mute device, %d frames\n", SOUNDS, SCRIPTS, FRAMES);
    double update = BenchTime(
        [] {
            for (int f = 0; f < FRAMES; ++f) {
                s_nowMs += FRAME_MS;
                SndSetListener(Vec3((float)(f & 63) * 10.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
                SndUpdate();
            }
        },
        RUNS);
    // What was measured was the frame of every sound and script.
    const unsigned stillPlaying = SndGetTypeInfo(0), stillScheduled = SndGetTypeInfo(2);

    // The reference: what a frame asks of the device when nothing changes,
    // done bare: the listener's update and one sound's IsPlaying, over the
    // same buffers (every sound of one file shares the mute device's buffer).
    CSndDevice *              device = SndGetMuteDevice();
    std::vector<SndDevBuffer> buffers;
    SndWaveFormat             format = { 1, 1, 22050, 44100, 2, 16, 0 };
    SndDevBuffer              master = device->CreateSound(SND_FLAG_LOOPING, format, (unsigned)data.size(), nullptr);
    for (unsigned i = 0; i < SOUNDS; ++i)
        buffers.push_back(device->DuplicateSound(master));
    const float listener[3] = { 0.0f, 0.0f, 0.0f };
    double      bare        = BenchTime(
        [&] {
            unsigned playing = 0;
            for (int f = 0; f < FRAMES; ++f) {
                s_nowMs += FRAME_MS;
                device->UpdateListener(listener, listener);
                playing += device->IsPlaying(buffers[f % SOUNDS]);
            }
            BenchKeep(playing);
        },
        RUNS);
    BenchReport("SndUpdate, 256 sounds, 64 scripts", update, "bare device calls", bare, FRAMES);
    double ms = update * 1000.0 / FRAMES;
    printf("SndUpdate: %.4f ms per frame, goal <= 0.3 ms: %s\n", ms, ms <= 0.3 ? "met" : "MISSED");
    printf("after the measured frames %u of %u sounds play, %u of %u scripts run\n", stillPlaying, SOUNDS,
           stillScheduled, SCRIPTS);

    for (SndDevBuffer buffer : buffers)
        device->Release(buffer);
    device->Release(master);
    shutdown();
    return stillPlaying == SOUNDS && stillScheduled == SCRIPTS ? 0 : 1;
}
