// DsDeviceTest: the DirectSound device under Wine's DirectSound on the null sound device, and through a proxy that
// grants hardware buffers, answers reverb support and injects driver failures and exceptions.
#include "../SndPlayCheck.h"
#include "DsTestProxy.h"

#include "Engine/Sound/Ds/DsForTest.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

#include "Base/Os/Win32/ErrDump/EdReport.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <thread>
#include <vector>

namespace {

const GUID kEax2Listener = { 0x0306A6A8, 0xB224, 0x11D2, { 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22 } };
const GUID kEax2Buffer   = { 0x0306A6A7, 0xB224, 0x11D2, { 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22 } };
const GUID kEax3Listener = { 0xA8FA6882, 0xB476, 0x11D3, { 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87 } };
const GUID kEax3Buffer   = { 0xA8FA6881, 0xB476, 0x11D3, { 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87 } };
const GUID kEax4Sets[6] = {
    { 0x1D4870AD, 0x0DEF, 0x43C0, { 0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42 } },
    { 0xC4D79F1E, 0xF1AC, 0x436B, { 0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69 } },
    { 0x08C00E96, 0x74BE, 0x4491, { 0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17 } },
    { 0x1D433B88, 0xF0F6, 0x4637, { 0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD } },
    { 0xEFFF08EA, 0xC7D8, 0x44AB, { 0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64 } },
    { 0x1B86B823, 0x22DF, 0x4EAE, { 0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27 } },
};
const GUID kEax5Sets[6] = {
    { 0x57E13437, 0xB932, 0x4AB2, { 0xB8, 0xBD, 0x52, 0x66, 0xC1, 0xA8, 0x87, 0xEE } },
    { 0x91F9590F, 0xC388, 0x407A, { 0x84, 0xB0, 0x1B, 0xAE, 0x0E, 0xF7, 0x1A, 0xBC } },
    { 0x8F5F7ACA, 0x9608, 0x4965, { 0x81, 0x37, 0x82, 0x13, 0xC7, 0xB9, 0xD9, 0xDE } },
    { 0x3C0F5252, 0x9834, 0x46F0, { 0xA1, 0xD8, 0x5B, 0x95, 0xC4, 0xA0, 0x0A, 0x30 } },
    { 0xE2EB0EAA, 0xE806, 0x45E7, { 0x9F, 0x86, 0x06, 0xC1, 0x57, 0x1A, 0x6F, 0xA3 } },
    { 0x5EDF82F0, 0x24A7, 0x4F38, { 0x8E, 0x64, 0x2F, 0x09, 0xCA, 0x05, 0xDE, 0xE1 } },
};

// The generation's sets as a driver of that generation answers them.
void SupportEax (int level) {
    DsProxyConfig & c = DsProxySettings();
    if (level == 2) {
        c.Support(kEax2Listener, 1);
        c.Support(kEax2Buffer, 1);
    }
    else if (level == 3) {
        c.Support(kEax3Listener, 1);
        c.Support(kEax3Buffer, 1);
    }
    else {
        const GUID * sets = level == 4 ? kEax4Sets : kEax5Sets;
        c.Support(sets[0], 1);
        for (int i = 1; i < 5; ++i)
            c.Support(sets[i], 0x10001);
        c.Support(sets[5], 1);
    }
}

SndWaveFormat MonoFormat () {
    SndWaveFormat f  = {};
    f.formatTag      = 1;
    f.channels       = 1;
    f.samplesPerSec  = 22050;
    f.bitsPerSample  = 16;
    f.blockAlign     = 2;
    f.avgBytesPerSec = 44100;
    return f;
}

i32 I32At (const std::vector<char> & data, size_t offset) {
    i32 v;
    memcpy(&v, data.data() + offset, 4);
    return v;
}
float F32At (const std::vector<char> & data, size_t offset) {
    float v;
    memcpy(&v, data.data() + offset, 4);
    return v;
}

// The device on a hidden window, through the proxy unless a test takes it away.
class DsFixture : public ::testing::Test {
protected:
    void SetUp () override {
        SndShutdown();
        m_window = CreateWindowExW(0, L"STATIC", L"DsDevice", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                   nullptr);
        ASSERT_TRUE(m_window);
        SndSetDirectSound(m_window);
        DsProxyReset();
        DsSetWrapForTest(DsProxy::Wrap);
        DsResetSettingsForTest();
        m_device = SndGetDsDevice();
    }
    void TearDown () override {
        SndShutdown();
        m_device->Shutdown();
        SndSetHardware3d(false);
        SndSetDevice(SND_DEVICE_DEFAULT);
        SndDecodeSetRawPcmForTest(false);
        DsSetWrapForTest(nullptr);
        DsResetSettingsForTest();
        SndSetDirectSound(nullptr);
        DestroyWindow(m_window);
        for (HFile file : m_files)
            HandleCloseSafe(file);
        if (!m_folder.empty())
            TestRemoveTree(m_folder);
    }
    // The engine on the device; with hardware 3-D on and hardware buffers
    // without limit, the engine's hardware mode becomes 0.
    void StartEngine (bool hardware3d) {
        SndSetHardware3d(hardware3d);
        SndSetDevice(SND_DEVICE_DSOUND);
        SndDecodeSetRawPcmForTest(true);
        SndInitialize(1);
        ASSERT_EQ(SndGetCurrentDevice(), m_device);
    }
    std::wstring WriteSound (const wchar_t * name, unsigned bytes) {
        if (m_folder.empty())
            m_folder = TestScratchFolder(L"DsDeviceTest");
        std::wstring      path = m_folder + L"\\" + name;
        std::vector<char> data(bytes, 0x11);
        HFile             file = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
        EXPECT_TRUE(file && FileWrite(file, data.data(), bytes));
        HandleCloseSafe(file);
        HFile        held  = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        unsigned     count = 0;
        const void * read  = held ? FileRead(held, &count) : nullptr;
        EXPECT_TRUE(read);
        if (read)
            FileReadRelease(held, read);
        m_files.push_back(held);
        return path;
    }
    const DsProxyPropertySet * LastSet (const GUID & set) {
        const auto & sets = DsProxySettings().sets;
        for (size_t i = sets.size(); i--;) {
            if (sets[i].set == set)
                return &sets[i];
        }
        return nullptr;
    }

    HWND               m_window = nullptr;
    CSndDevice *       m_device = nullptr;
    std::wstring       m_folder;
    std::vector<HFile> m_files;
};

class DsWineFixture : public DsFixture {
protected:
    void SetUp () override {
        DsFixture::SetUp();
        DsSetWrapForTest(nullptr);
    }
};

} // namespace

//============================================================================
// Wine's own DirectSound
//============================================================================
TEST_F(DsWineFixture, AHiddenWindowStartsTheDeviceWithoutHardwareAndReportsIt) {
    DsEnumerateAgainForTest();
    ASSERT_TRUE(m_device->Initialize());
    EXPECT_EQ(m_device->Get3dChannels(), 0);
    EXPECT_EQ(m_device->Get2dChannels(), 0);
    EXPECT_EQ(m_device->GetRoomEffectLevel(), 0);
    EXPECT_EQ(m_device->GetBufferCount(), 0);
    EXPECT_EQ(DsGetDescriptorSizeForTest(), (u32)sizeof(DSBUFFERDESC));

    std::string info = DsGetInfoTextForTest();
    EXPECT_NE(info.find("3D channels  = 0\r\n2D channels  = 0\r\nEAX support  = None\r\nDevice count = "),
              std::string::npos)
        << info;
    // The crash report carries it under its title.
    EdReport * report = EdReportAlloc();
    ASSERT_TRUE(report);
    EdCopyExtraText(report);
    std::string extra(report->text, report->length);
    EdReportFree(report);
    EXPECT_NE(extra.find("*--> DirectSound Device Info <--*\r\n" + info), std::string::npos) << extra;
    // Wine's null ALSA device is one driver.
    size_t count = info.find("Device count = ");
    ASSERT_NE(count, std::string::npos);
    EXPECT_GE(atoi(info.c_str() + count + 15), 1) << info;
    // The names are the default driver's when its file carries them.
    std::string name = m_device->GetDeviceName();
    if (info.find("Description  = ") == std::string::npos) {
        EXPECT_EQ(name, "Unknown Device");
    }
    else {
        EXPECT_NE(info.find("Description  = " + name + "\r\n"), std::string::npos) << info;
    }
    std::string vendor = m_device->GetVendorName();
    if (info.find("Company      = ") == std::string::npos) {
        EXPECT_EQ(vendor, "Unknown Vendor");
    }
    else {
        EXPECT_NE(info.find("Company      = " + vendor + "\r\n"), std::string::npos) << info;
    }
}

TEST_F(DsWineFixture, ASoftwareBufferPlaysItsDataAndEnds) {
    ASSERT_TRUE(m_device->Initialize());
    std::vector<i16> samples(2205, 1000);
    SndDevBuffer     b = m_device->CreateSound(0, MonoFormat(), (u32)(samples.size() * 2), samples.data());
    ASSERT_TRUE(b);
    SndPlayParams params = {};
    params.flags         = 0;
    params.volume        = -600;
    params.pitch         = 1.0f;
    m_device->Play(params, MonoFormat(), b);
    // Wine's mixer plays at its own pace and tells of it by the cursor
    // alone: it is polled, for at most ten seconds of a tenth of a second's sound.
    u32 position = 0, highest = 0;
    for (int i = 0; i < 10000 && m_device->IsPlaying(b); ++i) {
        ASSERT_TRUE(m_device->GetPosition(b, &position));
        highest = position > highest ? position : highest;
        Sleep(1);
    }
    EXPECT_FALSE(m_device->IsPlaying(b));
    EXPECT_GT(highest, 0u);
    EXPECT_FALSE(m_device->HasFailed());
    m_device->Release(b);
}

// A file whose content has arrived plays from the SndPlay that asks for it:
// also when the same file plays in space, which is an entry of its own.
TEST_F(DsWineFixture, EverySoundSndPlayAcceptsPlaysFromTheCall) {
    StartEngine(false);
    const std::wstring path = WriteSound(L"shot.wav", 44100);
    SndExpectEveryPlayStartsFromTheCall(path, m_folder);
}

TEST_F(DsWineFixture, WithoutAWindowTheDeviceFailsAndTheEngineRunsSilent) {
    SndSetDirectSound(nullptr);
    EXPECT_FALSE(m_device->Initialize());
    SndSetDevice(SND_DEVICE_DSOUND);
    SndInitialize(1);
    EXPECT_TRUE(SndIsOff());
    EXPECT_EQ(SndGetCurrentDevice(), SndGetNullDevice());
}

//============================================================================
// Through the proxy
//============================================================================
TEST_F(DsFixture, HardwareChannelsCountWhatTheDriverGrants) {
    struct Case {
        int limit;
        int channels;
    };
    const Case cases[] = { { 0, 0 }, { 40, 40 }, { -1, 256 } };
    for (const Case & c : cases) {
        DsProxyReset();
        DsProxySettings().hwLimit = c.limit;
        ASSERT_TRUE(m_device->Initialize()) << c.limit;
        EXPECT_EQ(m_device->Get3dChannels(), c.channels) << c.limit;
        EXPECT_EQ(m_device->Get2dChannels(), c.channels) << c.limit;
        // The test buffers are gone again.
        EXPECT_EQ(DsProxySettings().hwLive, c.limit ? 1 : 0) << "only the reverb probe stays";
        m_device->Shutdown();
        EXPECT_EQ(DsProxySettings().hwLive, 0);
    }
}

TEST_F(DsFixture, TheReverbLevelIsTheDriversUnderTheLimitAndAtMostThree) {
    struct Case {
        std::vector<int> generations;
        int              limit;
        int              detected;
        int              used;
        const char *     name;
    };
    const Case cases[] = {
        { {}, 5, 0, 0, "None" },
        { { 2 }, 5, 2, 2, "EAX 2" },
        { { 2, 3 }, 5, 3, 3, "EAX 3" },
        { { 2, 3, 4 }, 5, 4, 3, "EAX 4" },
        { { 2, 3, 4, 5 }, 5, 5, 3, "EAX 5" },
        { { 2, 3, 4, 5 }, 2, 2, 2, "EAX 2" },
        { { 2, 3, 4, 5 }, 1, 0, 0, "None" },
        { { 3, 5 }, 4, 3, 3, "EAX 3" },
    };
    for (const Case & c : cases) {
        DsProxyReset();
        DsProxySettings().hwLimit = -1;
        for (int g : c.generations)
            SupportEax(g);
        m_device->SetRoomEffectLimit(c.limit);
        DsEnumerateAgainForTest();
        ASSERT_TRUE(m_device->Initialize());
        EXPECT_EQ(DsGetDetectedLevelForTest(), c.detected) << c.name << " limit " << c.limit;
        EXPECT_EQ(m_device->GetRoomEffectLevel(), c.used) << c.name << " limit " << c.limit;
        EXPECT_NE(std::string(DsGetInfoTextForTest()).find(std::string("EAX support  = ") + c.name + "\r\n"),
                  std::string::npos)
            << DsGetInfoTextForTest();
        m_device->Shutdown();
    }
}

TEST_F(DsFixture, StereoQualitySetsTheSpeakersBeforeTheCooperativeLevel) {
    m_device->SetQuality(1);
    ASSERT_TRUE(m_device->Initialize());
    int speakers = DsProxySettings().Find("SetSpeakerConfig:" + std::to_string(DSSPEAKER_STEREO));
    int priority = DsProxySettings().Find("SetCooperativeLevel:" + std::to_string(DSSCL_PRIORITY));
    ASSERT_GE(speakers, 0);
    ASSERT_GE(priority, 0);
    EXPECT_LT(speakers, priority);
    m_device->Shutdown();

    DsProxyReset();
    m_device->SetQuality(0);
    ASSERT_TRUE(m_device->Initialize());
    EXPECT_LT(DsProxySettings().Find("SetSpeakerConfig:" + std::to_string(DSSPEAKER_STEREO)), 0);
}

TEST_F(DsFixture, TheSpeakerLayoutFollowsTheConfigurationsLowByte) {
    struct Case {
        DWORD speakers;
        int   layout;
    };
    const Case cases[] = {
        { DSSPEAKER_QUAD, 1 },  { DSSPEAKER_SURROUND, 2 }, { DSSPEAKER_5POINT1, 3 },
        { DSSPEAKER_7POINT1, 4 }, { DSSPEAKER_STEREO, 0 }, { DSSPEAKER_HEADPHONE, 0 },
        { DSSPEAKER_COMBINED(DSSPEAKER_SURROUND, DSSPEAKER_GEOMETRY_WIDE), 2 },
    };
    for (const Case & c : cases) {
        DsProxyReset();
        DsProxySettings().answerSpeakers = true;
        DsProxySettings().speakers       = c.speakers;
        ASSERT_TRUE(m_device->Initialize());
        EXPECT_EQ(m_device->GetSpeakerLayout(), c.layout) << c.speakers;
        m_device->Shutdown();
    }
}

TEST_F(DsFixture, EachDescriptorIsItsOwnSizeAndTheOlderOneIsKeptOnceNeeded) {
    // The 64-bit layouts: the 3-D algorithm's 16 bytes after an 8-byte-aligned format pointer.
    EXPECT_EQ(sizeof(DSBUFFERDESC), 40u);
    EXPECT_EQ(sizeof(DSBUFFERDESC1), 24u);
    // Every creation succeeds here: a refused one would try the older descriptor.
    DsProxySettings().hwLimit = -1;
    ASSERT_TRUE(m_device->Initialize());
    EXPECT_EQ(DsGetDescriptorSizeForTest(), (u32)sizeof(DSBUFFERDESC));
    for (DWORD size : DsProxySettings().descSizes) {
        EXPECT_EQ(size, sizeof(DSBUFFERDESC));
    }
    m_device->Shutdown();

    DsProxyReset();
    DsProxySettings().refuseNewDescriptor = true;
    DsProxySettings().hwLimit             = 3;
    ASSERT_TRUE(m_device->Initialize());
    EXPECT_EQ(DsGetDescriptorSizeForTest(), (u32)sizeof(DSBUFFERDESC1));
    EXPECT_EQ(m_device->Get3dChannels(), 3);
    // After the first refusal every creation goes straight to the older descriptor.
    const std::vector<DWORD> & sizes = DsProxySettings().descSizes;
    ASSERT_GE(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], sizeof(DSBUFFERDESC));
    for (size_t i = 1; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], sizeof(DSBUFFERDESC1)) << i;
    SndDevBuffer b = m_device->CreateSound(SND_FLAG_PAN, MonoFormat(), 4096, nullptr);
    EXPECT_TRUE(b);
    if (b)
        m_device->Release(b);
}

TEST_F(DsFixture, TheListenersReverbRecordsCarryThePresetFieldByField) {
    SndRoomPreset p = {};
    p.room = -1000; p.roomHF = -200; p.roomLF = -30; p.roomRolloffFactor = 0.25f; p.decayTime = 1.49f;
    p.decayHFRatio = 0.83f; p.decayLFRatio = 1.1f; p.reflections = -2602; p.reflectionsDelay = 0.007f;
    p.reflectionsPan[0] = 0.1f; p.reflectionsPan[1] = 0.2f; p.reflectionsPan[2] = 0.3f; p.echoTime = 0.25f;
    p.echoDepth = 0.1f; p.modulationTime = 0.3f; p.modulationDepth = 0.4f; p.reverb = 200; p.reverbDelay = 0.011f;
    p.reverbPan[0] = 0.4f; p.reverbPan[1] = 0.5f; p.reverbPan[2] = 0.6f; p.environmentDiffusion = 0.9f;
    p.airAbsorptionHF = -5.0f;

    // EAX 2: 56 bytes.
    DsProxySettings().hwLimit = -1;
    SupportEax(2);
    ASSERT_TRUE(m_device->Initialize());
    ASSERT_EQ(m_device->GetRoomEffectLevel(), 2);
    m_device->SetRoomPreset(p);
    const DsProxyPropertySet * s = LastSet(kEax2Listener);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->id, 1u);
    EXPECT_TRUE(s->probe);
    ASSERT_EQ(s->data.size(), 56u);
    EXPECT_EQ(I32At(s->data, 0), -1000);
    EXPECT_EQ(I32At(s->data, 4), -200);
    EXPECT_EQ(F32At(s->data, 8), 0.25f);
    EXPECT_EQ(F32At(s->data, 12), 1.49f);
    EXPECT_EQ(F32At(s->data, 16), 0.83f);
    EXPECT_EQ(I32At(s->data, 20), -2602);
    EXPECT_EQ(F32At(s->data, 24), 0.007f);
    EXPECT_EQ(I32At(s->data, 28), 200);
    EXPECT_EQ(F32At(s->data, 32), 0.011f);
    EXPECT_EQ(I32At(s->data, 36), 0);
    EXPECT_EQ(F32At(s->data, 40), 7.5f);
    EXPECT_EQ(F32At(s->data, 44), 0.9f);
    EXPECT_EQ(F32At(s->data, 48), -5.0f);
    EXPECT_EQ(I32At(s->data, 52), 0x20);
    m_device->Shutdown();

    // EAX 3: 112 bytes.
    DsProxyReset();
    DsProxySettings().hwLimit = -1;
    SupportEax(3);
    ASSERT_TRUE(m_device->Initialize());
    ASSERT_EQ(m_device->GetRoomEffectLevel(), 3);
    m_device->SetRoomPreset(p);
    s = LastSet(kEax3Listener);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->data.size(), 112u);
    const struct {
        size_t offset;
        bool   integer;
        double value;
    } fields[] = {
        { 0, true, 0 },       { 4, false, 7.5 },     { 8, false, 0.9f },    { 12, true, -1000 },  { 16, true, -200 },
        { 20, true, -30 },    { 24, false, 1.49f },  { 28, false, 0.83f },  { 32, false, 1.1f },  { 36, true, -2602 },
        { 40, false, 0.007f }, { 44, false, 0.1f },  { 48, false, 0.2f },   { 52, false, 0.3f },  { 56, true, 200 },
        { 60, false, 0.011f }, { 64, false, 0.4f },  { 68, false, 0.5f },   { 72, false, 0.6f },  { 76, false, 0.25f },
        { 80, false, 0.1f },  { 84, false, 0.3f },   { 88, false, 0.4f },   { 92, false, -5.0f }, { 96, false, 5000 },
        { 100, false, 250 },  { 104, false, 0.25f }, { 108, true, 0x20 },
    };
    for (const auto & f : fields) {
        if (f.integer) {
            EXPECT_EQ(I32At(s->data, f.offset), (i32)f.value) << f.offset;
        }
        else {
            EXPECT_EQ(F32At(s->data, f.offset), (float)f.value) << f.offset;
        }
    }

    // A refused record turns reverb off for good.
    DsProxySettings().setResult = E_FAIL;
    m_device->SetRoomPreset(p);
    EXPECT_EQ(m_device->GetRoomEffectLevel(), 0);
    size_t count = DsProxySettings().sets.size();
    m_device->SetRoomPreset(p);
    EXPECT_EQ(DsProxySettings().sets.size(), count);
}

TEST_F(DsFixture, HardwareBuffersCarryTheSourceRecordsFieldByField) {
    SndSourceEffect e = {};
    e.direct = -100; e.directHF = -200; e.room = -300; e.roomHF = -400; e.roomRolloffFactor = 0.5f;
    e.obstruction = -500; e.occlusionRoomRatio = 9.0f; e.obstructionLFRatio = 0.25f; e.occlusion = -600;
    e.occlusionLFRatio = 0.75f; e.exclusion = -700; e.exclusionLFRatio = 0.125f;

    // Hardware 3-D for 3-D sounds only: a duplicate of a 3-D sound is a hardware copy.
    SndSetHardware3d(true);
    ASSERT_EQ(SndGetHwMode(), 1u);
    for (int level : { 2, 3 }) {
        DsProxyReset();
        DsProxySettings().hwLimit = -1;
        SupportEax(level);
        ASSERT_TRUE(m_device->Initialize());
        ASSERT_EQ(m_device->GetRoomEffectLevel(), level);
        SndDevBuffer software = m_device->CreateSound(SND_FLAG_3D, MonoFormat(), 4096, nullptr);
        ASSERT_TRUE(software);
        // A software buffer gets no record.
        m_device->SetSourceEffect(software, e);
        EXPECT_FALSE(LastSet(level == 2 ? kEax2Buffer : kEax3Buffer));
        int          before   = m_device->GetBufferCount();
        SndDevBuffer hardware = m_device->DuplicateSound(software);
        ASSERT_TRUE(hardware);
        EXPECT_EQ(m_device->GetBufferCount(), before + 1);
        m_device->SetSourceEffect(hardware, e);
        const DsProxyPropertySet * s = LastSet(level == 2 ? kEax2Buffer : kEax3Buffer);
        ASSERT_TRUE(s) << level;
        EXPECT_EQ(s->id, 1u);
        EXPECT_FALSE(s->probe);
        if (level == 2) {
            ASSERT_EQ(s->data.size(), 52u);
            const double expect[13] = { -100, -200, -300, -400, 0.5, -500, 0.25, -600, 0.75, 0.5, 0, 0, 7 };
            const bool   integer[13] = { 1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1 };
            for (int i = 0; i < 13; ++i) {
                if (integer[i]) {
                    EXPECT_EQ(I32At(s->data, i * 4), (i32)expect[i]) << i;
                }
                else {
                    EXPECT_EQ(F32At(s->data, i * 4), (float)expect[i]) << i;
                }
            }
        }
        else {
            ASSERT_EQ(s->data.size(), 72u);
            const double expect[18] = { -100, -200, -300, -400, -500, 0.25, -600, 0.75, 1.5,
                                        1.0,  -700, 0.125, 0,  0,    0,    0,    1.0,  7 };
            const bool   integer[18] = { 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1 };
            for (int i = 0; i < 18; ++i) {
                if (integer[i]) {
                    EXPECT_EQ(I32At(s->data, i * 4), (i32)expect[i]) << i;
                }
                else {
                    EXPECT_EQ(F32At(s->data, i * 4), (float)expect[i]) << i;
                }
            }
        }
        m_device->Release(hardware);
        EXPECT_EQ(m_device->GetBufferCount(), before);
        m_device->Release(software);
        m_device->Shutdown();
    }
}

TEST_F(DsFixture, AtTheHardwareLimitInFullHardwareModeADuplicateIsRefused) {
    DsProxySettings().hwLimit = -1;
    StartEngine(true);
    ASSERT_EQ(SndGetHwMode(), 0u);
    SndDevBuffer original = m_device->CreateSound(SND_FLAG_3D, MonoFormat(), 4096, nullptr);
    ASSERT_TRUE(original);
    int before = m_device->GetBufferCount();

    m_device->SetMaxHardwareBuffers(before + 1);
    SndDevBuffer copy = m_device->DuplicateSound(original);
    ASSERT_TRUE(copy);
    EXPECT_EQ(m_device->GetBufferCount(), before + 1);
    EXPECT_EQ(m_device->DuplicateSound(original), nullptr) << "the limit is reached";
    m_device->Release(copy);
    EXPECT_EQ(m_device->GetBufferCount(), before);
    m_device->Release(original);
}

TEST_F(DsFixture, TheHardwareCountStaysTrueUnderTwoThreads) {
    DsProxySettings().hwLimit = -1;
    StartEngine(true);
    ASSERT_EQ(SndGetHwMode(), 0u);
    int  before = m_device->GetBufferCount();
    auto churn  = [this] {
        for (int i = 0; i < 300; ++i) {
            SndDevBuffer b = m_device->CreateSound(SND_FLAG_STREAMING, MonoFormat(), 1024, nullptr);
            if (b)
                m_device->Release(b);
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    EXPECT_EQ(m_device->GetBufferCount(), before);
    EXPECT_EQ(DsProxySettings().hwLive, before + 1) << "the reverb probe is one more";
}

TEST_F(DsFixture, VolumesAboveFullPlayAtFullAndBelowSilenceAtSilence) {
    ASSERT_TRUE(m_device->Initialize());
    SndDevBuffer b = m_device->CreateSound(0, MonoFormat(), 4096, nullptr);
    ASSERT_TRUE(b);
    const i32 given[]    = { 100, 0, -2500, -10000, -20000 };
    const i32 expected[] = { 0, 0, -2500, -10000, -10000 };
    for (size_t i = 0; i < arrsize(given); ++i) {
        DsProxySettings().volumes.clear();
        m_device->SetVolume(b, given[i]);
        ASSERT_EQ(DsProxySettings().volumes.size(), 1u);
        EXPECT_EQ(DsProxySettings().volumes[0], expected[i]) << given[i];
    }
    m_device->Release(b);
}

TEST_F(DsFixture, ALostDriverWhilePlayingTurnsTheSoundOffAndTheGameGoesOn) {
    StartEngine(false);
    std::wstring    path = WriteSound(L"a.wav", 8820);
    CTestLogCapture log;
    DsProxySettings().inject["Play"] = DSERR_NODRIVER;
    HSound sound = SndPlay(path.c_str(), 0);
    ASSERT_TRUE(sound);
    for (int i = 0; i < 3 && !SndIsOff(); ++i)
        SndUpdate();
    EXPECT_TRUE(SndIsOff());
    EXPECT_EQ(log.Count(L"A serious sound error occurred, turning off sound."), 1);
    // The game goes on without sound.
    HSound later = SndPlay(path.c_str(), 0);
    SndUpdate();
    HandleCloseSafe(later);
    HandleCloseSafe(sound);
}

TEST_F(DsFixture, DriverLossAtEachCallRaisesTheFailureFlag) {
    const char * methods[] = { "CreateSoundBuffer", "Play", "GetStatus", "DuplicateSoundBuffer" };
    for (const char * method : methods) {
        DsProxyReset();
        ASSERT_TRUE(m_device->Initialize()) << method;
        SndDevBuffer b = m_device->CreateSound(SND_FLAG_LOOPING, MonoFormat(), 4096, nullptr);
        ASSERT_TRUE(b);
        CTestLogCapture log;
        DsProxySettings().inject[method] = DSERR_NODRIVER;
        SndPlayParams params = {};
        params.pitch         = 1.0f;
        if (!strcmp(method, "CreateSoundBuffer")) {
            EXPECT_EQ(m_device->CreateSound(0, MonoFormat(), 4096, nullptr), nullptr);
        }
        else if (!strcmp(method, "Play")) {
            m_device->Play(params, MonoFormat(), b);
        }
        else if (!strcmp(method, "GetStatus")) {
            EXPECT_FALSE(m_device->IsPlaying(b));
        }
        else {
            EXPECT_EQ(m_device->DuplicateSound(b), nullptr);
        }
        EXPECT_TRUE(m_device->HasFailed()) << method;
        if (!strcmp(method, "CreateSoundBuffer")) {
            EXPECT_EQ(log.Count(L"DsDevice::CreateSound() failed 0x88780078"), 1);
        }
        m_device->ClearFailure();
        EXPECT_FALSE(m_device->HasFailed());
        DsProxySettings().inject.clear();
        m_device->Release(b);
        m_device->Shutdown();
    }
}

TEST_F(DsFixture, AnExceptionDuringStartFailsItAndLeavesNothingBehind) {
    CTestLogCapture log;
    DsProxySettings().raise.insert("GetCaps");
    EXPECT_FALSE(m_device->Initialize());
    EXPECT_EQ(log.Count(L"DirectSound initialization exception caught"), 1);
    EXPECT_EQ(m_device->CreateSound(0, MonoFormat(), 4096, nullptr), nullptr);
    // A later start without the fault succeeds.
    DsProxySettings().raise.clear();
    EXPECT_TRUE(m_device->Initialize());
}

TEST_F(DsFixture, TheSecondExceptionInTheListenerCommitTurnsTheDeviceOff) {
    ASSERT_TRUE(m_device->Initialize());
    const float position[3] = { 1.0f, 2.0f, 3.0f };
    const float forward[3]  = { 0.0f, 1.0f, 0.0f };
    m_device->UpdateListener(position, forward);
    EXPECT_FALSE(m_device->HasFailed());

    CTestLogCapture log;
    DsProxySettings().raise.insert("CommitDeferredSettings");
    m_device->UpdateListener(position, forward);
    EXPECT_FALSE(m_device->HasFailed());
    EXPECT_EQ(log.Count(L"DirectSound initialization exception caught"), 1);
    m_device->UpdateListener(position, forward);
    EXPECT_TRUE(m_device->HasFailed());
    EXPECT_EQ(log.Count(L"DsDevice::UpdateListener(): Unhandled exception in CommitDeferredSettings()."), 1);
}

TEST_F(DsFixture, EachSoundGetsTheBufferItsFlagsAskFor) {
    const GUID high  = { 0, 0, 0, { 0, 0, 0, 0xC0, 0, 0, 0, 0 } };
    const DWORD base = DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;
    const DWORD d3   = DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE;
    struct Case {
        u32          flags;
        int          quality;
        DWORD        expected;
        const GUID * algorithm;
    };
    const Case cases[] = {
        { 0, 2, base | DSBCAPS_LOCSOFTWARE, &GUID_NULL },
        { SND_FLAG_STREAMING, 2, base | DSBCAPS_LOCSOFTWARE | DSBCAPS_GETCURRENTPOSITION2, &GUID_NULL },
        { SND_FLAG_PITCH, 2, base | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY, &GUID_NULL },
        { SND_FLAG_PAN, 2, base | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLPAN, &GUID_NULL },
        { SND_FLAG_3D | SND_FLAG_PAN, 0, base | DSBCAPS_LOCSOFTWARE | d3, &DS3DALG_NO_VIRTUALIZATION },
        { SND_FLAG_3D, 2, base | DSBCAPS_LOCSOFTWARE | d3, &DS3DALG_NO_VIRTUALIZATION },
        { SND_FLAG_3D, 3, base | DSBCAPS_LOCSOFTWARE | d3, &high },
        { SND_FLAG_3D | SND_FLAG_PITCH, 4, base | DSBCAPS_LOCSOFTWARE | d3 | DSBCAPS_CTRLFREQUENCY, &high },
    };
    ASSERT_TRUE(m_device->Initialize());
    int quality = SndGetSpeakerMode();
    for (const Case & c : cases) {
        SndSetSpeakerMode(c.quality);
        DsProxySettings().descs.clear();
        SndDevBuffer b = m_device->CreateSound(c.flags, MonoFormat(), 4096, nullptr);
        ASSERT_TRUE(b) << std::hex << c.flags << " quality " << c.quality;
        ASSERT_EQ(DsProxySettings().descs.size(), 1u);
        const DSBUFFERDESC & d = DsProxySettings().descs[0];
        EXPECT_EQ(d.dwFlags, c.expected) << std::hex << c.flags << " quality " << c.quality;
        EXPECT_TRUE(d.guid3DAlgorithm == *c.algorithm) << std::hex << c.flags << " quality " << c.quality;
        EXPECT_EQ(d.dwBufferBytes, 4096u);
        m_device->Release(b);
    }
    SndSetSpeakerMode(quality);
    EXPECT_EQ(m_device->GetBufferCount(), 0);

    // With hardware 3-D in full use a stream is a counted hardware buffer.
    m_device->Shutdown();
    DsProxySettings().hwLimit = -1;
    StartEngine(true);
    DsProxySettings().descs.clear();
    int          before = m_device->GetBufferCount();
    SndDevBuffer stream = m_device->CreateSound(SND_FLAG_STREAMING | SND_FLAG_3D, MonoFormat(), 4096, nullptr);
    ASSERT_TRUE(stream);
    ASSERT_EQ(DsProxySettings().descs.size(), 1u);
    EXPECT_EQ(DsProxySettings().descs[0].dwFlags, base | DSBCAPS_LOCHARDWARE | DSBCAPS_GETCURRENTPOSITION2 | d3);
    EXPECT_TRUE(DsProxySettings().descs[0].guid3DAlgorithm == high);
    EXPECT_EQ(m_device->GetBufferCount(), before + 1);
    m_device->Release(stream);
    EXPECT_EQ(m_device->GetBufferCount(), before);
}

TEST_F(DsFixture, LocksRestoreALostBufferOnceAndFailedLocksLoseNothing) {
    ASSERT_TRUE(m_device->Initialize());
    std::vector<i16> samples(1024);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i16)(i * 31 - 9000);
    SndDevBuffer b = m_device->CreateSound(SND_FLAG_3D, MonoFormat(), 2048, samples.data());
    ASSERT_TRUE(b);

    // A lost buffer is restored and locked again.
    DsProxySettings().inject["Lock"]      = DSERR_BUFFERLOST;
    DsProxySettings().injectTimes["Lock"] = 1;
    void * p1 = nullptr, *p2 = nullptr;
    u32    n1 = 0, n2 = 0;
    ASSERT_TRUE(m_device->Lock(b, 0, 2048, &p1, &n1, &p2, &n2));
    EXPECT_GE(DsProxySettings().Find("Restore"), 0);
    ASSERT_EQ(n1, 2048u);
    EXPECT_EQ(memcmp(p1, samples.data(), 2048), 0) << "the data given at creation";
    m_device->Unlock(b, p1, n1, p2, n2, n1);
    // A region past the end comes back in two pieces.
    ASSERT_TRUE(m_device->Lock(b, 1536, 1024, &p1, &n1, &p2, &n2));
    EXPECT_EQ(n1, 512u);
    EXPECT_EQ(n2, 512u);
    EXPECT_EQ(memcmp(p2, samples.data(), 512), 0);
    m_device->Unlock(b, p1, n1, p2, n2, n1 + n2);

    // A hardware copy whose lock fails falls back to DirectSound's own duplicate.
    SndSetHardware3d(true);
    ASSERT_EQ(SndGetHwMode(), 1u);
    DsProxySettings().hwLimit = -1;
    CTestLogCapture log;
    DsProxySettings().inject["Lock"]      = E_FAIL;
    DsProxySettings().injectTimes["Lock"] = 1;
    int          before = m_device->GetBufferCount();
    SndDevBuffer dup    = m_device->DuplicateSound(b);
    ASSERT_TRUE(dup);
    EXPECT_EQ(log.Count(L"DsDev::DsLock() failed 0x80004005"), 1);
    EXPECT_EQ(m_device->GetBufferCount(), before);
    EXPECT_EQ(DsProxySettings().hwLive, 0) << "the hardware copy is gone";
    m_device->Release(dup);

    // A sound whose data cannot be written is not made.
    DsProxySettings().inject["Lock"] = E_FAIL;
    EXPECT_EQ(m_device->CreateSound(0, MonoFormat(), 2048, samples.data()), nullptr);
    EXPECT_EQ(log.Count(L"DsDev::CreateSound() lock failed 0x80004005"), 1);
    EXPECT_FALSE(m_device->Lock(b, 0, 16, &p1, &n1, nullptr, nullptr));
    DsProxySettings().inject.clear();
    m_device->Release(b);
}
