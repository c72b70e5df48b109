// AlDeviceTest: the OpenAL device over the tests' own OpenAL32.dll: start, formats, playing into the sink, streams, reverb and failures.
#include "Engine/Sound/Artistry/Artistry.h"
#include "Engine/Sound/OpenAL/AlApi.h"
#include "Engine/Sound/OpenAL/OpenALForTest.h"
#include "Engine/Sound/OpenAL/StandIn/AlStandIn.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndScriptInt.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

namespace {

SndWaveFormat AlFormat (u16 channels, u16 bits, u32 rate = AL_STANDIN_SINK_RATE) {
    SndWaveFormat f  = {};
    f.formatTag      = 1;
    f.channels       = channels;
    f.samplesPerSec  = rate;
    f.bitsPerSample  = bits;
    f.blockAlign     = (u16)(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

class AlDeviceTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_library = LoadLibraryW(L"OpenAL32.dll");
        ASSERT_NE(nullptr, m_library) << "the tests' OpenAL32.dll beside the test program";
        m_setTest    = (AlStandInSetTestFn)(void *)GetProcAddress(m_library, AL_STANDIN_SET_TEST);
        m_takeRecord = (AlStandInTakeRecordFn)(void *)GetProcAddress(m_library, AL_STANDIN_TAKE_RECORD);
        m_mix        = (AlStandInMixFn)(void *)GetProcAddress(m_library, AL_STANDIN_MIX);
        m_lastEax    = (AlStandInLastEaxFn)(void *)GetProcAddress(m_library, AL_STANDIN_LAST_EAX);
        m_counts     = (AlStandInCountsFn)(void *)GetProcAddress(m_library, AL_STANDIN_COUNTS);
        ASSERT_TRUE(m_setTest && m_takeRecord && m_mix && m_lastEax && m_counts);
        m_setTest(AL_STANDIN_RECORD);
        m_device = SndGetOpenALDevice();
        m_device->SetRoomEffectLimit(5);
    }
    void TearDown () override {
        if (!m_library)
            return;
        m_setTest(0);
        m_device->ClearFailure();
        m_device->Shutdown();
        m_device->SetRoomEffectLimit(5);
        FreeLibrary(m_library);
    }
    std::string Take () {
        std::vector<char> text(1 << 16);
        m_takeRecord(text.data(), (unsigned)text.size());
        return text.data();
    }
    bool Has (const std::string & record, const std::string & line) {
        return record.find(line + "\n") != std::string::npos;
    }
    // A static sound of frames of one value.
    SndDevBuffer Constant (i16 value, unsigned frames, u16 channels = 1) {
        std::vector<i16> pcm(frames * channels, value);
        return m_device->CreateSound(0, AlFormat(channels, 16), (u32)(pcm.size() * 2), pcm.data());
    }
    std::vector<i16> Mix (unsigned frames) {
        std::vector<i16> out(frames * 2);
        m_mix(out.data(), frames);
        return out;
    }
    std::string Name (SndDevBuffer buffer) { return std::to_string(AlSourceNameForTest(buffer)); }

    HMODULE               m_library    = nullptr;
    AlStandInSetTestFn    m_setTest    = nullptr;
    AlStandInTakeRecordFn m_takeRecord = nullptr;
    AlStandInMixFn        m_mix        = nullptr;
    AlStandInLastEaxFn    m_lastEax    = nullptr;
    AlStandInCountsFn     m_counts     = nullptr;
    CSndDevice *          m_device     = nullptr;
};

//============================================================================
// Start
//============================================================================
TEST_F(AlDeviceTest, InitializeReadsTheNamesAndBindsEfx) {
    EXPECT_STREQ("Unknown Device", m_device->GetDeviceName());
    ASSERT_TRUE(m_device->Initialize());
    EXPECT_STREQ(AL_STANDIN_DEVICE, m_device->GetDeviceName());
    EXPECT_STREQ(AL_STANDIN_VENDOR, m_device->GetVendorName());
    EXPECT_EQ(5, m_device->GetRoomEffectLevel());
    EXPECT_EQ(28, m_device->Get2dChannels());
    EXPECT_EQ(28, m_device->Get3dChannels());
    EXPECT_FALSE(m_device->HasFailed());
    std::string record = Take();
    EXPECT_TRUE(Has(record, "alcIsExtensionPresent ALC_EXT_EFX"));
    // The nine entries in their order.
    size_t at = 0;
    for (const char * name : { AL_EFX_ENTRY_NAMES }) {
        size_t found = record.find(std::string("alGetProcAddress ") + name + "\n", at);
        EXPECT_NE(std::string::npos, found) << name;
        at = found;
    }
    EXPECT_TRUE(Has(record, "alDistanceModel 0xD002"));
    // A lower limit still reports the third generation.
    m_device->SetRoomEffectLimit(2);
    EXPECT_EQ(3, m_device->GetRoomEffectLevel());
}

TEST_F(AlDeviceTest, LimitZeroBindsNoEfxAndIgnoresPresets) {
    m_device->SetRoomEffectLimit(0);
    ASSERT_TRUE(m_device->Initialize());
    EXPECT_EQ(0, m_device->GetRoomEffectLevel());
    m_device->SetRoomPreset(s_sndBasePreset);
    std::string record = Take();
    EXPECT_EQ(std::string::npos, record.find("alcIsExtensionPresent"));
    EXPECT_EQ(std::string::npos, record.find("alGetProcAddress"));
    EXPECT_EQ(std::string::npos, record.find("EAXSetDirect"));
}

TEST_F(AlDeviceTest, StartFailuresTakeTheirPaths) {
    struct Case {
        unsigned     flags;
        bool         started;
        int          level;
        const wchar_t * logged;
    } cases[] = {
        { AL_STANDIN_FAIL_OPEN, false, 0, L"OpenAL: failed to open default device" },
        { AL_STANDIN_FAIL_CONTEXT, false, 0, L"OpenAL: failed to create and select a context" },
        { AL_STANDIN_NO_EFX, true, 0, L"OpenAL: EFX not supported on this device" },
        { AL_STANDIN_NO_EAX_ENTRY, true, 0, L"OpenAL: failed to bind EFX function EAXSetDirect" },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        m_setTest(AL_STANDIN_RECORD | c.flags);
        EXPECT_EQ(c.started, m_device->Initialize()) << c.flags;
        EXPECT_EQ(c.level, m_device->GetRoomEffectLevel()) << c.flags;
        EXPECT_EQ(1, log.Count(c.logged)) << c.flags;
        m_device->Shutdown();
        std::string record = Take();
        // What was made is taken down again.
        if (c.flags == AL_STANDIN_FAIL_CONTEXT) {
            EXPECT_TRUE(Has(record, "alcCloseDevice")) << record;
        }
    }
}

//============================================================================
// Static sounds
//============================================================================
TEST_F(AlDeviceTest, FormatsOutsideMonoAndStereoOf8Or16BitsAreRefused) {
    ASSERT_TRUE(m_device->Initialize());
    struct Case {
        u16             channels;
        u16             bits;
        const wchar_t * logged;
    } cases[] = {
        { 3, 16, L"COpenALDevice::CreateSound() failed (unsupported channel count 3)" },
        { 0, 16, L"COpenALDevice::CreateSound() failed (unsupported channel count 0)" },
        { 2, 24, L"COpenALDevice::CreateSound() failed (unsupported bitrate 24)" },
    };
    i16 data[8] = {};
    for (const Case & c : cases) {
        CTestLogCapture log;
        EXPECT_EQ(nullptr, m_device->CreateSound(0, AlFormat(c.channels, c.bits), sizeof(data), data));
        EXPECT_EQ(1, log.Count(c.logged));
    }
    EXPECT_EQ(0, m_device->GetBufferCount());
    // Data the library cannot take: the buffer is deleted again.
    CTestLogCapture log;
    m_setTest(AL_STANDIN_RECORD | AL_STANDIN_FAIL_BUFFER_DATA);
    EXPECT_EQ(nullptr, m_device->CreateSound(0, AlFormat(1, 16), sizeof(data), data));
    EXPECT_EQ(1, log.Count(L"COpenALDevice::CreateSound() alBufferData failed 0xa005"));
    unsigned sources = 0, buffers = 0;
    m_counts(&sources, &buffers);
    EXPECT_EQ(0u, buffers);
}

TEST_F(AlDeviceTest, AStaticSoundPlaysIntoTheSinkAndShareItsBuffer) {
    ASSERT_TRUE(m_device->Initialize());
    SndDevBuffer sound = Constant(1000, 441);
    ASSERT_NE(nullptr, sound);
    SndDevBuffer copy = m_device->DuplicateSound(sound);
    EXPECT_EQ(2, m_device->GetBufferCount());
    SndPlayParams params = {};
    params.curVolume     = -602;
    m_device->Play(params, AlFormat(1, 16), sound);
    std::string record = Take();
    EXPECT_TRUE(Has(record, "alSourcei " + Name(sound) + " 0x0202 1"));
    EXPECT_TRUE(Has(record, "alSourcei " + Name(sound) + " 0x1007 0"));
    EXPECT_TRUE(m_device->IsPlaying(sound));
    std::vector<i16> out = Mix(100);
    EXPECT_EQ(500, out[0]);
    EXPECT_EQ(500, out[199]);
    u32 position = 0;
    EXPECT_TRUE(m_device->GetPosition(sound, &position));
    EXPECT_EQ(200u, position);
    // The copy has no source until it plays; then both sound at once.
    EXPECT_FALSE(m_device->IsPlaying(copy));
    params.curVolume = 0;
    m_device->Play(params, AlFormat(1, 16), copy);
    out = Mix(1);
    EXPECT_EQ(1500, out[0]);
    Mix(400);
    EXPECT_FALSE(m_device->IsPlaying(sound));
    m_device->Release(sound);
    EXPECT_EQ(1, m_device->GetBufferCount());
    unsigned sources = 0, buffers = 0;
    m_counts(&sources, &buffers);
    EXPECT_EQ(1u, buffers);
    m_device->Release(copy);
    m_counts(&sources, &buffers);
    EXPECT_EQ(0u, sources);
    EXPECT_EQ(0u, buffers);
    EXPECT_EQ(0, m_device->GetBufferCount());
}

TEST_F(AlDeviceTest, PanPlacesTheSourceOnAnArcInFront) {
    ASSERT_TRUE(m_device->Initialize());
    SndDevBuffer sound = Constant(0, 16);
    struct Case {
        float       pan;
        const char * position;
    } cases[] = {
        { -1.0f, "-0.5000 0.0000 0.8660" },
        { 0.0f, "0.0000 0.0000 1.0000" },
        { 1.0f, "0.5000 0.0000 0.8660" },
    };
    for (const Case & c : cases) {
        Take();
        m_device->SetPan(sound, c.pan);
        std::string record = Take();
        EXPECT_TRUE(Has(record, "alSource3f " + Name(sound) + " 0x1004 " + c.position)) << c.pan << "\n" << record;
    }
    m_device->Release(sound);
}

TEST_F(AlDeviceTest, ThreeDSoundsTakeTheirDistancesAndLoopFlags) {
    ASSERT_TRUE(m_device->Initialize());
    m_device->Set3dParams(1.5f, 0.5f, 10.0f, 400.0f);
    SndDevBuffer sound = Constant(0, 16);
    SndPlayParams params = {};
    params.flags         = SND_FLAG_3D | SND_FLAG_DISTANCE | SND_FLAG_LOOPING;
    params.distance      = 100.0f;
    params.position[0]   = 1.0f;
    params.position[1]   = 2.0f;
    params.position[2]   = 3.0f;
    m_device->Play(params, AlFormat(1, 16), sound);
    std::string record = Take();
    std::string name   = Name(sound);
    EXPECT_TRUE(Has(record, "alSourcef " + name + " 0x1020 50.0000")) << record;
    EXPECT_TRUE(Has(record, "alSourcef " + name + " 0x1023 1000.0000"));
    EXPECT_TRUE(Has(record, "alSourcef " + name + " 0x1021 1.5000"));
    EXPECT_TRUE(Has(record, "alSource3f " + name + " 0x1004 1.0000 2.0000 3.0000"));
    EXPECT_TRUE(Has(record, "alSourcei " + name + " 0x1007 1"));
    EXPECT_EQ(std::string::npos, record.find(" 0x0202 1"));
    m_device->Release(sound);
}

//============================================================================
// Streams
//============================================================================
TEST_F(AlDeviceTest, StreamPositionCountsThePlayedQueueBuffers) {
    ASSERT_TRUE(m_device->Initialize());
    const u32     ring   = 30000;
    SndDevBuffer  stream = m_device->CreateSound(SND_FLAG_STREAMING, AlFormat(2, 16), ring, nullptr);
    ASSERT_NE(nullptr, stream);
    auto write = [&](u32 offset, u32 bytes) {
        void * p1 = nullptr;
        void * p2 = nullptr;
        u32    b1 = 0;
        u32    b2 = 0;
        ASSERT_TRUE(m_device->Lock(stream, offset, bytes, &p1, &b1, &p2, &b2));
        memset(p1, 0x11, b1);
        if (p2)
            memset(p2, 0x11, b2);
        m_device->Unlock(stream, p1, b1, p2, b2, bytes);
    };
    write(0, ring);
    SndPlayParams params = {};
    params.flags         = SND_FLAG_STREAMING | SND_FLAG_LOOPING;
    m_device->Play(params, AlFormat(2, 16), stream);
    EXPECT_TRUE(Has(Take(), "alSourcei " + Name(stream) + " 0x1007 0"));
    write(0, 10000);
    Mix(7500);
    write(10000, 10000);
    EXPECT_EQ(30000u, AlPlayedBytesForTest(stream));
    Mix(2500);
    write(20000, 10000);
    EXPECT_EQ(40000u, AlPlayedBytesForTest(stream));
    Mix(1000);
    u32 position = 0;
    EXPECT_TRUE(m_device->GetPosition(stream, &position));
    EXPECT_EQ((40000u + 4000u) % ring, position);
    EXPECT_TRUE(m_device->IsPlaying(stream));
    m_device->Release(stream);
    unsigned total = 0, free = 0;
    AlPoolCountsForTest(&total, &free);
    EXPECT_EQ(total, free);
}

TEST_F(AlDeviceTest, UnlockQueuesOneBufferPerPieceWritten) {
    ASSERT_TRUE(m_device->Initialize());
    const u32    ring   = 8000;
    SndDevBuffer stream = m_device->CreateSound(SND_FLAG_STREAMING, AlFormat(1, 16), ring, nullptr);
    struct Case {
        u32         offset;
        u32         bytes;
        u32         written;
        const char * queued;    // null: nothing queued
    } cases[] = {
        { 0, 4000, 0, nullptr },
        { 6000, 4000, 0, nullptr },
        { 0, 4000, 4000, " 1" },
        { 6000, 4000, 4000, " 2" },
        { 6000, 4000, 1500, " 1" },
        { 6000, 4000, 2001, " 2" },
    };
    for (const Case & c : cases) {
        Take();
        void * p1 = nullptr;
        void * p2 = nullptr;
        u32    b1 = 0;
        u32    b2 = 0;
        ASSERT_TRUE(m_device->Lock(stream, c.offset, c.bytes, &p1, &b1, &p2, &b2));
        EXPECT_EQ(c.offset + c.bytes > ring, p2 != nullptr);
        m_device->Unlock(stream, p1, b1, p2, b2, c.written);
        std::string record = Take();
        std::string queue  = "alSourceQueueBuffers " + Name(stream);
        if (c.queued)
            EXPECT_TRUE(Has(record, queue + c.queued)) << c.offset << " " << c.written << "\n" << record;
        else
            EXPECT_EQ(std::string::npos, record.find("alSourceQueueBuffers")) << c.offset << "\n" << record;
    }
    m_device->Release(stream);
}

TEST_F(AlDeviceTest, StreamsOnTwoThreadsShareThePoolSafely) {
    ASSERT_TRUE(m_device->Initialize());
    m_setTest(0);
    const u32    ring       = 16384;
    const int    writes     = 300;
    SndDevBuffer streams[2] = {
        m_device->CreateSound(SND_FLAG_STREAMING, AlFormat(1, 16), ring, nullptr),
        m_device->CreateSound(SND_FLAG_STREAMING, AlFormat(1, 16), ring, nullptr),
    };
    // Nothing plays, so every write takes a buffer of its own: both threads
    // grow the pool at once.
    auto feed = [&](SndDevBuffer stream) {
        u32 offset = 0;
        for (int i = 0; i < writes; ++i) {
            void * p1 = nullptr;
            void * p2 = nullptr;
            u32    b1 = 0;
            u32    b2 = 0;
            m_device->Lock(stream, offset, 3000, &p1, &b1, &p2, &b2);
            u32 written = b1 < 3000 ? b1 : 3000;
            m_device->Unlock(stream, p1, b1, p2, b2, written);
            offset = (offset + written) % ring;
        }
    };
    std::thread other(feed, streams[1]);
    feed(streams[0]);
    other.join();
    EXPECT_FALSE(m_device->HasFailed());
    unsigned total = 0, free = 0;
    AlPoolCountsForTest(&total, &free);
    EXPECT_EQ(2u * writes, total);
    EXPECT_EQ(0u, free);
    m_device->Release(streams[0]);
    AlPoolCountsForTest(&total, &free);
    EXPECT_EQ((unsigned)writes, free);
    m_device->Release(streams[1]);
    AlPoolCountsForTest(&total, &free);
    EXPECT_EQ(total, free);
    unsigned sources = 0, buffers = 0;
    m_counts(&sources, &buffers);
    EXPECT_EQ(0u, sources);
    EXPECT_EQ(total, buffers);
}

//============================================================================
// Reverb
//============================================================================
TEST_F(AlDeviceTest, TheRoomPresetGoesOutAsTheEaxReverbRecord) {
    ASSERT_TRUE(m_device->Initialize());
    SndRoomPreset preset = s_sndBasePreset;
    preset.room          = -1000;
    preset.roomHF        = -100;
    preset.roomLF        = -10;
    preset.decayTime     = 1.5f;
    preset.decayLFRatio  = 2.0f;
    preset.reflections   = -2000;
    preset.reverbPan[1]  = 0.5f;
    Take();
    m_device->SetRoomPreset(preset);
    std::string record = Take();
    EXPECT_TRUE(Has(record, "EAXSetDirect C4D79F1E 1 0 112")) << record;
    EXPECT_TRUE(Has(record, "alcProcessContext"));
    AlEaxReverb r = {};
    ASSERT_EQ(112u, m_lastEax(&r, sizeof(r)));
    EXPECT_EQ(0u, r.environment);
    EXPECT_EQ(7.5f, r.environmentSize);
    EXPECT_EQ(preset.environmentDiffusion, r.environmentDiffusion);
    EXPECT_EQ(-1000, r.room);
    EXPECT_EQ(-100, r.roomHF);
    EXPECT_EQ(-10, r.roomLF);
    EXPECT_EQ(1.5f, r.decayTime);
    EXPECT_EQ(preset.decayHFRatio, r.decayHFRatio);
    EXPECT_EQ(1.9f, r.decayLFRatio);
    EXPECT_EQ(-2000, r.reflections);
    EXPECT_EQ(preset.reflectionsDelay, r.reflectionsDelay);
    EXPECT_EQ(preset.reverb, r.reverb);
    EXPECT_EQ(preset.reverbDelay, r.reverbDelay);
    EXPECT_EQ(0.5f, r.reverbPan[1]);
    EXPECT_EQ(preset.echoTime, r.echoTime);
    EXPECT_EQ(preset.echoDepth, r.echoDepth);
    EXPECT_EQ(preset.modulationTime, r.modulationTime);
    EXPECT_EQ(preset.modulationDepth, r.modulationDepth);
    EXPECT_EQ(preset.airAbsorptionHF, r.airAbsorptionHF);
    EXPECT_EQ(5000.0f, r.hfReference);
    EXPECT_EQ(250.0f, r.lfReference);
    EXPECT_EQ(preset.roomRolloffFactor, r.roomRolloffFactor);
    EXPECT_EQ(0x20u, r.flags);
}

TEST_F(AlDeviceTest, ASourceEffectGoesOutForThreeDSourcesOnly) {
    ASSERT_TRUE(m_device->Initialize());
    SndDevBuffer    positioned = Constant(0, 16);
    SndDevBuffer    plain      = Constant(0, 16);
    SndPlayParams   params     = {};
    params.flags               = SND_FLAG_3D;
    m_device->Play(params, AlFormat(1, 16), positioned);
    params.flags = 0;
    m_device->Play(params, AlFormat(1, 16), plain);
    SndSourceEffect effect;
    SndSourceEffectDefault(&effect);
    effect.direct             = -300;
    effect.directHF           = -200;
    effect.room               = -100;
    effect.roomHF             = -50;
    effect.obstruction        = -1200;
    effect.obstructionLFRatio = 0.5f;
    effect.occlusion          = -800;
    effect.occlusionLFRatio   = 0.3f;
    effect.exclusion          = -400;
    effect.exclusionLFRatio   = 0.75f;
    Take();
    m_device->SetSourceEffect(plain, effect);
    EXPECT_EQ(std::string::npos, Take().find("EAXSetDirect"));
    m_device->SetSourceEffect(positioned, effect);
    EXPECT_TRUE(Has(Take(), "EAXSetDirect 1B86B823 1 " + Name(positioned) + " 72"));
    AlEaxSource s = {};
    ASSERT_EQ(72u, m_lastEax(&s, sizeof(s)));
    EXPECT_EQ(-300, s.direct);
    EXPECT_EQ(-200, s.directHF);
    EXPECT_EQ(-100, s.room);
    EXPECT_EQ(-50, s.roomHF);
    EXPECT_EQ(-1200, s.obstruction);
    EXPECT_EQ(0.5f, s.obstructionLFRatio);
    EXPECT_EQ(-800, s.occlusion);
    EXPECT_EQ(0.3f, s.occlusionLFRatio);
    EXPECT_EQ(1.5f, s.occlusionRoomRatio);
    EXPECT_EQ(1.0f, s.occlusionDirectRatio);
    EXPECT_EQ(-400, s.exclusion);
    EXPECT_EQ(0.75f, s.exclusionLFRatio);
    EXPECT_EQ(0, s.outsideVolumeHF);
    EXPECT_EQ(1.0f, s.dopplerFactor);
    EXPECT_EQ(0.0f, s.rolloffFactor);
    EXPECT_EQ(0.0f, s.roomRolloffFactor);
    EXPECT_EQ(0.0f, s.airAbsorptionFactor);
    EXPECT_EQ(7u, s.flags);
    m_device->Release(positioned);
    m_device->Release(plain);
}

//============================================================================
// Failures of the library
//============================================================================
TEST_F(AlDeviceTest, ASourceThatCannotBeMadeLeavesTheSoundSilent) {
    ASSERT_TRUE(m_device->Initialize());
    SndDevBuffer sound = Constant(1000, 64);
    m_setTest(AL_STANDIN_RECORD | AL_STANDIN_FAIL_GEN_SOURCES);
    CTestLogCapture log;
    SndPlayParams   params = {};
    m_device->Play(params, AlFormat(1, 16), sound);
    EXPECT_EQ(1, log.Count(L"COpenALDevice::CSource::Duplicate() alGenSources failed 0xa005"));
    EXPECT_FALSE(m_device->IsPlaying(sound));
    EXPECT_EQ(0, Mix(1)[0]);
    EXPECT_FALSE(m_device->HasFailed());
    m_device->Release(sound);
}

TEST_F(AlDeviceTest, AnErrorOfACallThatMustSucceedIsLoggedAndFailsTheDevice) {
    ASSERT_TRUE(m_device->Initialize());
    SndDevBuffer  sound  = Constant(0, 16);
    SndPlayParams params = {};
    m_device->Play(params, AlFormat(1, 16), sound);
    m_setTest(AL_STANDIN_RECORD | AL_STANDIN_FAIL_DELETE);
    CTestLogCapture log;
    m_device->Release(sound);
    EXPECT_EQ(1, log.Count(L"OpenAL: alDeleteSources: result != AL_NO_ERROR, result = 0xa001"));
    EXPECT_TRUE(m_device->HasFailed());
    m_device->ClearFailure();
    EXPECT_FALSE(m_device->HasFailed());
}

u32 s_alClockMs;
u32 AlClock () {
    return s_alClockMs;
}

TEST_F(AlDeviceTest, TheEngineTurnsSoundOffWhenTheDeviceFails) {
    SndShutdown();
    SndClockProc old = SndSetClockForTest(AlClock);
    s_alClockMs      = 5000;
    SndDecodeSetManualForTest(true);
    SndSetOpenAL(true);
    SndInitialize(1);
    EXPECT_EQ(m_device, SndGetCurrentDevice());
    SndUpdate();
    EXPECT_FALSE(SndIsOff());
    // A call that must succeed fails: the next update turns sound off.
    SndDevBuffer sound = Constant(0, 16);
    SndPlayParams params = {};
    m_device->Play(params, AlFormat(1, 16), sound);
    m_setTest(AL_STANDIN_FAIL_DELETE);
    m_device->Release(sound);
    CTestLogCapture log;
    s_alClockMs += 20;
    SndUpdate();
    EXPECT_EQ(1, log.Count(L"A serious sound error occurred, turning off sound."));
    EXPECT_TRUE(SndIsOff());
    EXPECT_FALSE(m_device->HasFailed());
    SndSetOpenAL(false);
    SndSetDevice(SND_DEVICE_DEFAULT);
    SndDecodeSetManualForTest(false);
    SndSetClockForTest(old);
}

//============================================================================
// Music from the outside library, heard in the sink
//============================================================================
TEST_F(AlDeviceTest, TheMusicLibrarysToneReachesTheSink) {
    SndShutdown();
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    folder              = folder.substr(0, folder.find_last_of(L"\\/"));
    HKEY key            = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\" ARTISTRY_REG_KEY, 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &key, nullptr));
    RegSetValueExW(key, ARTISTRY_REG_VALUE, 0, REG_SZ, (const BYTE *)folder.c_str(),
                   (DWORD)((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    SndClockProc old = SndSetClockForTest(AlClock);
    s_alClockMs      = 5000;
    SndDecodeSetManualForTest(true);
    SndSetMasterVolume(1.0f);
    SndSetTypeVolume(SND_TYPE_MUSIC, 1.0f);
    SndSetOpenAL(true);
    SndInitialize(1);
    EXPECT_EQ(m_device, SndGetCurrentDevice());
    EXPECT_EQ(2u, SndMusicLibGetState());

    SndPlayParams params = {};
    params.flags         = SND_TYPE_MUSIC;
    HMusic music         = SndMusicPlay(L"library.mp3", params);
    for (int i = 0; i < 10; ++i) {
        s_alClockMs += 20;
        SndDecodeRunPassForTest();
        SndUpdate();
    }
    EXPECT_TRUE(SndMusicIsActive(music));
    EXPECT_EQ(3u, SndMusicLibGetState());
    // 441 Hz at the sink's 44,100: a period of 100 frames, peaks near 8,000.
    std::vector<i16> out = Mix(1000);
    int peak = 0;
    for (i16 v : out)
        peak = v > peak ? v : peak;
    EXPECT_NEAR(8000, peak, 80);
    EXPECT_EQ(out[2 * 130], out[2 * 230]);
    EXPECT_EQ(out[2 * 130], out[2 * 130 + 1]);
    EXPECT_NE(out[2 * 130], out[2 * 155]);

    HandleClose(music);
    SndShutdown();
    EXPECT_EQ(0u, SndMusicLibGetState());
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\" ARTISTRY_REG_KEY);
    SndSetOpenAL(false);
    SndSetDevice(SND_DEVICE_DEFAULT);
    SndSetTypeVolume(SND_TYPE_MUSIC, 0.8f);
    SndDecodeSetManualForTest(false);
    SndSetClockForTest(old);
}

} // namespace
