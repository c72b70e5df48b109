// OsSysInfoTest: tests of the machine record, its feature and DirectX tables and file versions.
#include "Base/Os/Win32/OsSysInfo.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <stddef.h>
#include <string.h>

// Reports are read byte by byte by other programs: the layout may not move.
static_assert(sizeof(OsSysInfo) == 180, "record size");
static_assert(offsetof(OsSysInfo, version)       ==   0, "layout");
static_assert(offsetof(OsSysInfo, size)          ==   2, "layout");
static_assert(offsetof(OsSysInfo, processors)    ==   4, "layout");
static_assert(offsetof(OsSysInfo, cpuFeatures)   ==   6, "layout");
static_assert(offsetof(OsSysInfo, cpuMhz)        ==   8, "layout");
static_assert(offsetof(OsSysInfo, cpuSignature)  ==  10, "layout");
static_assert(offsetof(OsSysInfo, cpuVendor)     ==  12, "layout");
static_assert(offsetof(OsSysInfo, osMajor)       ==  24, "layout");
static_assert(offsetof(OsSysInfo, osMinor)       ==  25, "layout");
static_assert(offsetof(OsSysInfo, osBuild)       ==  28, "layout");
static_assert(offsetof(OsSysInfo, physMemMb)     ==  32, "layout");
static_assert(offsetof(OsSysInfo, dxLevel)       ==  36, "layout");
static_assert(offsetof(OsSysInfo, videoDeviceId) ==  40, "layout");
static_assert(offsetof(OsSysInfo, videoVendorId) ==  44, "layout");
static_assert(offsetof(OsSysInfo, videoMemMb)    ==  48, "layout");
static_assert(offsetof(OsSysInfo, videoName)     ==  52, "layout");
static_assert(offsetof(OsSysInfo, videoDriver)   == 116, "layout");
static_assert(offsetof(OsSysInfo, soundName)     == 136, "layout");
static_assert(offsetof(OsSysInfo, soundVersion)  == 160, "layout");
static_assert(offsetof(OsSysInfo, soundValues)   == 176, "layout");
static_assert(sizeof(((OsSysInfo *)0)->videoName)    == 64, "field width");
static_assert(sizeof(((OsSysInfo *)0)->videoDriver)  == 20, "field width");
static_assert(sizeof(((OsSysInfo *)0)->soundName)    == 24, "field width");
static_assert(sizeof(((OsSysInfo *)0)->soundVersion) == 16, "field width");

namespace {

// Length of a text that must end inside its field; the field's size when it does not.
size_t FieldTextLen (const char * field, size_t size) {
    size_t n = 0;
    while (n < size && field[n])
        ++n;
    return n;
}

} // namespace

TEST(OsSysInfo, FilledRecord) {
    // Texts that fill their whole input arrays, unterminated, so that the copy
    // into the record has to cut them.
    OsSysInfoVideo video;
    video.vendorId = 0x10de;
    video.deviceId = 0x1234;
    video.memMb    = 512;
    memset(video.name, 'V', sizeof(video.name));
    memset(video.driverVersion, 'D', sizeof(video.driverVersion));
    OsSysInfoSetVideo(&video);
    char soundName[24];
    memset(soundName, 'S', sizeof(soundName));
    OsSysInfoSetSound(soundName, "1.2.3", 5, 7, 3);

    OsSysInfo info;
    memset(&info, 0xcd, sizeof(info));
    OsGetSystemInfo(&info);
    const u8 * bytes = (const u8 *)&info;

    EXPECT_EQ(3, info.version);
    EXPECT_EQ(180, info.size);
    EXPECT_EQ(3, bytes[0]);
    EXPECT_EQ(180, bytes[2] | bytes[3] << 8);
    EXPECT_GT(info.processors, 0);
    EXPECT_GT(info.physMemMb, 0u);
    EXPECT_GT(info.osMajor, 0);

    for (char ch : info.cpuVendor)
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "vendor byte " << (int)(u8)ch;
    // Every x86-64 processor has these; a wrong mapping loses some of them.
    const u16 base = OS_CPU_CMOV | OS_CPU_MMX | OS_CPU_SSE | OS_CPU_SSE2 | OS_CPU_TSC;
    EXPECT_EQ(base, info.cpuFeatures & base);
    EXPECT_NE(0, info.cpuSignature);
    EXPECT_EQ(0, info.cpuSignature & 0xf000);
    EXPECT_GT(info.cpuMhz, 0);

    // d3d9.dll carries a version resource on every system we run on.
    EXPECT_EQ(OS_DXLEVEL_9, info.dxLevel);

    EXPECT_EQ(0x1234u, info.videoDeviceId);
    EXPECT_EQ(0x10deu, info.videoVendorId);
    EXPECT_EQ(512u, info.videoMemMb);
    EXPECT_EQ(std::string(63, 'V'), std::string(info.videoName));
    EXPECT_EQ(std::string(16, 'D'), std::string(info.videoDriver));
    EXPECT_EQ(std::string(23, 'S'), std::string(info.soundName));
    EXPECT_STREQ("1.2.3", info.soundVersion);
    EXPECT_EQ(((5u | 7u << 12) << 4) | 3u, info.soundValues);
    EXPECT_EQ(0x70053u, info.soundValues);

    // Every byte not named by a field is zero, and every text is terminated
    // with nothing but zeros after it.
    OsSysInfo rest = info;
    rest.version = 0;
    rest.size = 0;
    rest.processors = 0;
    rest.cpuFeatures = 0;
    rest.cpuMhz = 0;
    rest.cpuSignature = 0;
    memset(rest.cpuVendor, 0, sizeof(rest.cpuVendor));
    rest.osMajor = 0;
    rest.osMinor = 0;
    rest.osBuild = 0;
    rest.physMemMb = 0;
    rest.dxLevel = 0;
    rest.videoDeviceId = 0;
    rest.videoVendorId = 0;
    rest.videoMemMb = 0;
    rest.soundValues = 0;
    struct { char * field; size_t size; } texts[] = {
        { rest.videoName,    sizeof(rest.videoName) },
        { rest.videoDriver,  sizeof(rest.videoDriver) },
        { rest.soundName,    sizeof(rest.soundName) },
        { rest.soundVersion, sizeof(rest.soundVersion) },
    };
    for (auto & text : texts) {
        size_t len = FieldTextLen(text.field, text.size);
        EXPECT_LT(len, text.size) << "text not terminated at offset " << (text.field - (char *)&rest);
        memset(text.field, 0, len);
    }
    const u8 * restBytes = (const u8 *)&rest;
    for (size_t i = 0; i < sizeof(rest); ++i)
        EXPECT_EQ(0, restBytes[i]) << "byte " << i;
}

TEST(OsSysInfo, FeatureBits) {
    struct Case { const char * vendor; u32 features, features2, ext; u16 bits; } cases[] = {
        { "GenuineIntel", 0,          0,         0,          0 },
        { "GenuineIntel", 1u << 15,   0,         0,          OS_CPU_CMOV },
        { "GenuineIntel", 0,          1u << 7,   0,          OS_CPU_SPEEDSTEP },
        { "GenuineIntel", 1u << 28,   0,         0,          OS_CPU_HTT },
        { "GenuineIntel", 1u << 23,   0,         0,          OS_CPU_MMX },
        { "GenuineIntel", 1u << 18,   0,         0,          OS_CPU_PSN },
        { "GenuineIntel", 1u << 25,   0,         0,          OS_CPU_SSE },
        { "GenuineIntel", 1u << 26,   0,         0,          OS_CPU_SSE2 },
        { "GenuineIntel", 0,          1u << 0,   0,          OS_CPU_SSE3 },
        { "GenuineIntel", 1u << 4,    0,         0,          OS_CPU_TSC },
        // Extended bit 31 means 3DNow! only on AMD processors.
        { "AuthenticAMD", 0,          0,         1u << 31,   OS_CPU_3DNOW },
        { "GenuineIntel", 0,          0,         1u << 31,   0 },
        { "AuthenticAMX", 0,          0,         1u << 31,   0 },
        // Neighbouring bits mean nothing here.
        { "AuthenticAMD", ~((1u << 15) | (1u << 28) | (1u << 23) | (1u << 18) | (1u << 25) | (1u << 26) | (1u << 4)),
                          ~((1u << 7) | 1u), ~(1u << 31), 0 },
        { "AuthenticAMD", 0xffffffff, 0xffffffff, 0xffffffff, 0x3ff },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.bits, OsSysInfoCalcFeatures(c.vendor, c.features, c.features2, c.ext))
            << c.vendor << " " << std::hex << c.features << " " << c.features2 << " " << c.ext;
}

TEST(OsSysInfo, DirectXLevel) {
    struct Case { bool d3d9; OsFileVersion d3d8, ddraw; u16 level; } cases[] = {
        // d3d9 wins whatever the others say.
        { true,  { 0, 0, 0, 0 },       { 0, 0, 0, 0 },       OS_DXLEVEL_9 },
        { true,  { 5, 1, 2600, 901 },  { 5, 1, 2600, 0 },    OS_DXLEVEL_9 },
        // d3d8, 4.x line.
        { false, { 4, 8, 1, 901 },     { 0, 0, 0, 0 },       OS_DXLEVEL_81B },
        { false, { 4, 8, 2, 0 },       { 0, 0, 0, 0 },       OS_DXLEVEL_81B },
        { false, { 4, 9, 0, 0 },       { 0, 0, 0, 0 },       OS_DXLEVEL_81B },
        { false, { 4, 8, 1, 900 },     { 0, 0, 0, 0 },       OS_DXLEVEL_81 },
        { false, { 4, 8, 1, 881 },     { 0, 0, 0, 0 },       OS_DXLEVEL_81 },
        { false, { 4, 8, 1, 880 },     { 0, 0, 0, 0 },       OS_DXLEVEL_NONE },
        { false, { 4, 7, 9, 999 },     { 0, 0, 0, 0 },       OS_DXLEVEL_NONE },
        // d3d8, 5.x line.
        { false, { 5, 1, 2600, 901 },  { 0, 0, 0, 0 },       OS_DXLEVEL_81B },
        { false, { 5, 1, 2601, 0 },    { 0, 0, 0, 0 },       OS_DXLEVEL_81B },
        { false, { 5, 2, 0, 0 },       { 0, 0, 0, 0 },       OS_DXLEVEL_81B },
        { false, { 5, 1, 2600, 900 },  { 0, 0, 0, 0 },       OS_DXLEVEL_81 },
        { false, { 5, 1, 2600, 881 },  { 0, 0, 0, 0 },       OS_DXLEVEL_81 },
        { false, { 5, 1, 2600, 880 },  { 0, 0, 0, 0 },       OS_DXLEVEL_NONE },
        { false, { 5, 0, 9999, 9999 }, { 0, 0, 0, 0 },       OS_DXLEVEL_NONE },
        // Versions compare only within their own major number.
        { false, { 6, 0, 0, 0 },       { 0, 0, 0, 0 },       OS_DXLEVEL_NONE },
        { false, { 3, 99, 0, 0 },      { 6, 0, 0, 0 },       OS_DXLEVEL_NONE },
        // ddraw decides when d3d8 says nothing.
        { false, { 0, 0, 0, 0 },       { 4, 8, 0, 400 },     OS_DXLEVEL_80 },
        { false, { 0, 0, 0, 0 },       { 4, 8, 0, 399 },     OS_DXLEVEL_NONE },
        { false, { 0, 0, 0, 0 },       { 4, 9, 0, 0 },       OS_DXLEVEL_80 },
        { false, { 0, 0, 0, 0 },       { 5, 1, 2258, 400 },  OS_DXLEVEL_80 },
        { false, { 0, 0, 0, 0 },       { 5, 1, 2258, 399 },  OS_DXLEVEL_NONE },
        { false, { 0, 0, 0, 0 },       { 5, 3, 0, 0 },       OS_DXLEVEL_80 },
        { false, { 4, 8, 1, 880 },     { 4, 8, 0, 400 },     OS_DXLEVEL_80 },
        // A good d3d8 is not lowered by ddraw.
        { false, { 4, 8, 1, 881 },     { 0, 0, 0, 0 },       OS_DXLEVEL_81 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.level, OsSysInfoCalcDxLevel(c.d3d9, c.d3d8, c.ddraw))
            << c.d3d9 << " d3d8 " << c.d3d8.major << "." << c.d3d8.minor << "." << c.d3d8.build << "." << c.d3d8.revision
            << " ddraw " << c.ddraw.major << "." << c.ddraw.minor << "." << c.ddraw.build << "." << c.ddraw.revision;
}

TEST(OsSysInfo, FileVersionWordsSplit) {
    OsFileVersion v = OsFileVersionFromWords(0x00050001, 0x0a280385);
    EXPECT_EQ(5, v.major);
    EXPECT_EQ(1, v.minor);
    EXPECT_EQ(2600, v.build);
    EXPECT_EQ(901, v.revision);
}

TEST(OsSysInfo, FileVersion) {
    u32 ms = 1, ls = 1;
    OsGetFileVersion(L"kernel32.dll", &ms, &ls);
    EXPECT_NE(0u, ms);

    ms = ls = 1;
    OsGetFileVersion(L"no such file.dll", &ms, &ls);
    EXPECT_EQ(0u, ms);
    EXPECT_EQ(0u, ls);

    // The test program has no version resource.
    wchar_t self[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameW(nullptr, self, MAX_PATH));
    ms = ls = 1;
    OsGetFileVersion(self, &ms, &ls);
    EXPECT_EQ(0u, ms);
    EXPECT_EQ(0u, ls);
}
