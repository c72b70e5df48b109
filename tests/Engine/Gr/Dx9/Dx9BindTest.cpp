// Dx9BindTest: the Direct3D 9 binding, the adapter table and the adapter commands, on this machine's Direct3D
// and through a proxy that answers other identities and capabilities.
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9ForTest.h"
#include "Engine/Gr/GrDdi.h"
#include "Dx9TestBinding.h"
#include "Dx9TestD3dProxy.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include <windows.h>
#include <d3d9.h>
#include <dxgi.h>

namespace Dx9BindTest {

//============================================================================
// The proxy: the real object's answers, with the identity, capabilities and multisampling a test sets
//============================================================================
// The binding's proxy answers what a test sets in these, and records the adapter queries.
typedef Dx9D3dProxy::Answers      BindProxyConfig;
static BindProxyConfig &          s_config = Dx9D3dProxy::Settings().answers;
static std::vector<std::string> & s_calls  = Dx9D3dProxy::Settings().calls;

static IDirect3D9 * WrapInProxy (IDirect3D9 * real) {
    return Dx9D3dProxy::Wrap(real);
}

//============================================================================
// A DXGI factory whose one adapter reports the memory a test sets
//============================================================================
static SIZE_T s_dedicated, s_shared;

template <class Interface>
class BindDxgiObject : public Interface {
public:
    HRESULT WINAPI QueryInterface (REFIID, void ** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef () override { return ++m_refs; }
    ULONG WINAPI Release () override {
        ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }
    HRESULT WINAPI SetPrivateData (REFGUID, UINT, const void *) override { return E_NOTIMPL; }
    HRESULT WINAPI SetPrivateDataInterface (REFGUID, const IUnknown *) override { return E_NOTIMPL; }
    HRESULT WINAPI GetPrivateData (REFGUID, UINT *, void *) override { return E_NOTIMPL; }
    HRESULT WINAPI GetParent (REFIID, void **) override { return E_NOTIMPL; }
    virtual ~BindDxgiObject () {}

private:
    ULONG m_refs = 1;
};

class BindDxgiAdapter final : public BindDxgiObject<IDXGIAdapter> {
public:
    HRESULT WINAPI EnumOutputs (UINT, IDXGIOutput **) override { return DXGI_ERROR_NOT_FOUND; }
    HRESULT WINAPI GetDesc (DXGI_ADAPTER_DESC * desc) override {
        memset(desc, 0, sizeof(*desc));
        wcscpy(desc->Description, L"Proxied adapter");
        desc->DedicatedVideoMemory = s_dedicated;
        desc->SharedSystemMemory   = s_shared;
        return S_OK;
    }
    HRESULT WINAPI CheckInterfaceSupport (REFGUID, LARGE_INTEGER *) override { return E_NOTIMPL; }
};

class BindDxgiFactory final : public BindDxgiObject<IDXGIFactory> {
public:
    HRESULT WINAPI EnumAdapters (UINT index, IDXGIAdapter ** adapter) override {
        *adapter = index == 0 ? new BindDxgiAdapter : nullptr;
        return index == 0 ? S_OK : DXGI_ERROR_NOT_FOUND;
    }
    HRESULT WINAPI MakeWindowAssociation (HWND, UINT) override { return E_NOTIMPL; }
    HRESULT WINAPI GetWindowAssociation (HWND *) override { return E_NOTIMPL; }
    HRESULT WINAPI CreateSwapChain (IUnknown *, DXGI_SWAP_CHAIN_DESC *, IDXGISwapChain **) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI CreateSoftwareAdapter (HMODULE, IDXGIAdapter **) override { return E_NOTIMPL; }
};

static IDXGIFactory * ReplaceDxgiFactory (IDXGIFactory * real) {
    real->Release();
    return new BindDxgiFactory;
}

//============================================================================
// Helpers
//============================================================================
static DdiResult Identify (u32 adapter, u32 * flags, u32 * memory, wchar_t * desc = nullptr, u32 chars = 0) {
    DdiCmdIdentifyAdapter cmd = {};
    cmd.hdr.size              = sizeof(cmd);
    cmd.hdr.type              = DDI_CMD_IDENTIFY_ADAPTER;
    cmd.adapter               = adapter;
    cmd.descChars             = chars;
    cmd.desc                  = desc;
    cmd.flags                 = flags;
    cmd.data                  = memory;
    return Dx9DdiEntry(0, sizeof(cmd), &cmd);
}

struct BindMode {
    u32 width, height, bits, refresh;
};

static DdiResult GetMode (u32 adapter, u32 index, BindMode * mode) {
    DdiCmdGetDisplayMode cmd = {};
    cmd.hdr.size             = sizeof(cmd);
    cmd.hdr.type             = DDI_CMD_GET_DISPLAY_MODE;
    cmd.adapter              = adapter;
    cmd.index                = index;
    cmd.width                = &mode->width;
    cmd.height               = &mode->height;
    cmd.colorBits            = &mode->bits;
    cmd.refreshRate          = &mode->refresh;
    return Dx9DdiEntry(0, sizeof(cmd), &cmd);
}

// Drops a binding that no device holds, so that the next use binds (and enumerates) afresh.
static void Rebind () {
    Dx9TestLetBindingGo();
    ASSERT_EQ(0u, Dx9BindGetRefCountForTest());
    Dx9BindAcquire();
    Dx9BindRelease();
    ASSERT_FALSE(Dx9BindIsBoundForTest());
}

class Dx9Bind : public ::testing::Test {
protected:
    void SetUp () override {
        s_config = BindProxyConfig();
        s_calls.clear();
        Rebind();
    }
    void TearDown () override {
        Dx9BindSetWrapForTest(nullptr);
        Dx9BindSetDxgiWrapForTest(nullptr);
        Dx9BindSetNoDxgiForTest(false);
        Dx9EnumSetNoDirectDrawForTest(false);
        Rebind();
    }
    // Binds through the proxy and returns adapter 0's record.
    DxDeviceInfo BindProxied () {
        Dx9BindSetWrapForTest(WrapInProxy);
        DxDeviceInfo info = {};
        EXPECT_NE(nullptr, Dx9BindGet());
        EXPECT_TRUE(Dx9EnumGetDevice(0, &info));
        return info;
    }
};

//============================================================================
// This machine's adapter
//============================================================================
TEST_F(Dx9Bind, IdentifyAdapterZeroAsThisMachineGivesIt) {
    u32     flags = 0, memory = 0;
    wchar_t desc[128];
    wmemset(desc, L'x', 128);
    ASSERT_EQ(DDI_OK, Identify(0, &flags, &memory, desc, 128));
    printf("adapter 0: flags 0x%x memory 0x%x \"%ls\"\n", flags, memory, desc);

    u32 present = DEVCAP_D3D9 | DEVCAP_HAL | DEVCAP_HW_RASTER | DEVCAP_VS_1_1 | DEVCAP_VERTEX_SHADERS
                  | DEVCAP_MSAA_4;
    EXPECT_EQ(present, flags & present);
    EXPECT_EQ(0u, flags & (DEVCAP_REFERENCE | DEVCAP_STENCIL | DEVCAP_RENDER_TARGET));
    // This machine's Direct3D offers 4 samples only.
    EXPECT_EQ((u32)DEVCAP_MSAA_4, flags & (DEVCAP_MSAA_2 | DEVCAP_MSAA_3 | DEVCAP_MSAA_4 | DEVCAP_MSAA_8));
    EXPECT_NE(0u, memory);
    EXPECT_LE(memory, 0xDFFFFFFFu);
    EXPECT_NE(0u, wcslen(desc)) << "terminated within the buffer";

    // The description is the identifier's, truncated to the capacity and terminated.
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(D3D_OK, Dx9BindGet()->GetAdapterIdentifier(0, 0, &id));
    wchar_t expected[128];
    MultiByteToWideChar(CP_ACP, 0, id.Description, -1, expected, 128);
    EXPECT_STREQ(expected, desc);
    wchar_t shortDesc[4] = { L'x', L'x', L'x', L'x' };
    ASSERT_EQ(DDI_OK, Identify(0, nullptr, nullptr, shortDesc, 4));
    EXPECT_EQ(0, wcsncmp(expected, shortDesc, 3));
    EXPECT_EQ(L'\0', shortDesc[3]);

    // The record the devices copy agrees with the command.
    DxDeviceInfo info;
    ASSERT_TRUE(Dx9EnumGetDevice(0, &info));
    EXPECT_EQ(flags, info.capFlags);
    EXPECT_EQ(memory, info.videoMemory);
    EXPECT_EQ((u32)D3DDEVTYPE_HAL, info.devType);
    EXPECT_EQ(id.VendorId, info.vendorId);
    EXPECT_EQ(128u, info.vsLimit);
    EXPECT_GE(info.vsConstants, 96u);
    EXPECT_LE(info.vsConstants, 256u);
    printf("adapter 0: vendor 0x%x device 0x%x compat 0x%x\n", info.vendorId, info.deviceId, info.compatFlags);
}

TEST_F(Dx9Bind, TheCrashReportNamesAdapterZero) {
    // Another identity first, so that the record is seen to follow each binding.
    s_config.vendor   = true;
    s_config.vendorId = 0x1234;
    s_config.deviceId = 0x5678;
    BindProxied();
    OsSysInfo info;
    OsGetSystemInfo(&info);
    EXPECT_EQ(0x1234u, info.videoVendorId);
    EXPECT_EQ(0x5678u, info.videoDeviceId);
    Rebind();
    Dx9BindSetWrapForTest(nullptr);

    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(D3D_OK, Dx9BindGet()->GetAdapterIdentifier(0, 0, &id));
    DxDeviceInfo device;
    ASSERT_TRUE(Dx9EnumGetDevice(0, &device));
    OsGetSystemInfo(&info);
    printf("crash report video: vendor 0x%x device 0x%x %u MB \"%s\" %s\n", info.videoVendorId, info.videoDeviceId,
           info.videoMemMb, info.videoName, info.videoDriver);
    EXPECT_EQ((u32)id.VendorId, info.videoVendorId);
    EXPECT_EQ((u32)id.DeviceId, info.videoDeviceId);
    EXPECT_EQ(device.videoMemory >> 20, info.videoMemMb);
    char driver[20];
    snprintf(driver, sizeof(driver), "%u.%u.%u.%u", (unsigned)(id.DriverVersion.HighPart >> 16),
             (unsigned)(id.DriverVersion.HighPart & 0xFFFF), (unsigned)(id.DriverVersion.LowPart >> 16),
             (unsigned)(id.DriverVersion.LowPart & 0xFFFF));
    EXPECT_EQ(0, strncmp(driver, info.videoDriver, 15));
    EXPECT_NE(0u, strlen(info.videoName));
}

TEST_F(Dx9Bind, AdapterQueriesLeaveNoSlotAndNoOwner) {
    u32 flags = 0;
    EXPECT_EQ(DDI_OK, Identify(0, &flags, nullptr));
    EXPECT_EQ(0u, Dx9DdiGetSlotCountForTest());
    EXPECT_EQ(DDI_NO_DEVICE, Identify(Dx9EnumGetCount(), &flags, nullptr));
    EXPECT_EQ(0u, Dx9DdiGetSlotCountForTest());
    EXPECT_EQ(0u, Dx9BindGetRefCountForTest()) << "a query holds no reference";
    EXPECT_TRUE(Dx9BindIsBoundForTest()) << "the binding stays for the device to come";

    // Another thread may query: nothing owns the back-end.
    HANDLE thread = CreateThread(
        nullptr, 0, [](void *) -> DWORD { return Identify(0, nullptr, nullptr); }, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD answer = 99;
    GetExitCodeThread(thread, &answer);
    CloseHandle(thread);
    EXPECT_EQ((DWORD)DDI_OK, answer);
}

TEST_F(Dx9Bind, DisplayModesOfTheAdapter) {
    IDirect3D9 * d3d = Dx9BindGet();
    ASSERT_NE(nullptr, d3d);
    u32 count = d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    ASSERT_GT(count, 0u);

    struct Case {
        u32       adapter;
        u32       index;
        DdiResult expected;
    } cases[] = {
        { 0, 0, DDI_OK },
        { 0, count - 1, DDI_OK },
        { 0, count, DDI_NO_SUCH_MODE },
        { 0, 0xFFFFFFFF, DDI_NO_SUCH_MODE },
        { Dx9EnumGetCount(), 0, DDI_NO_DEVICE },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.index);
        BindMode mode = { 1, 1, 1, 1 };
        EXPECT_EQ(c.expected, GetMode(c.adapter, c.index, &mode));
        if (c.expected != DDI_OK)
            continue;
        D3DDISPLAYMODE real;
        ASSERT_EQ(D3D_OK, d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, c.index, &real));
        EXPECT_EQ(real.Width, mode.width);
        EXPECT_EQ(real.Height, mode.height);
        EXPECT_EQ(real.RefreshRate, mode.refresh);
        EXPECT_EQ(24u, mode.bits) << "an X8R8G8B8 mode";
    }
    // Mode queries keep the slot they were sent for; the next adapter query drops it.
    EXPECT_EQ(1u, Dx9DdiGetSlotCountForTest());
    EXPECT_EQ(DDI_OK, Identify(0, nullptr, nullptr));
    EXPECT_EQ(0u, Dx9DdiGetSlotCountForTest());
}

// Runs in a child whose d3d9.dll is disabled; exits with a bit per failed expectation.
static void BindWithoutDirect3D () {
    unsigned failed = 0;
    u32      flags  = 0x55;
    BindMode mode   = {};
    failed |= GetMode(0, 0, &mode) != DDI_NO_LIBRARY ? 0x1 : 0;
    failed |= Identify(0, &flags, nullptr) != DDI_NO_LIBRARY ? 0x2 : 0;
    failed |= flags != 0x55 ? 0x4 : 0;
    failed |= Dx9DdiGetSlotCountForTest() != 0 || Dx9BindIsBoundForTest() ? 0x8 : 0;

    // A device cannot be made, and its destroy releases cleanly.
    DdiCmdCreateDevice create = {};
    create.hdr.size           = sizeof(create);
    create.hdr.type           = DDI_CMD_CREATE_DEVICE;
    failed |= Dx9DdiEntry(0, sizeof(create), &create) != DDI_NO_LIBRARY ? 0x10 : 0;
    failed |= Dx9BindGetRefCountForTest() != 1 ? 0x20 : 0;
    DdiCommand destroy = { sizeof(DdiCommand), DDI_CMD_DESTROY_DEVICE };
    failed |= Dx9DdiEntry(0, sizeof(destroy), &destroy) != DDI_OK ? 0x40 : 0;
    failed |= Dx9BindGetRefCountForTest() != 0 || Dx9DdiGetSlotCountForTest() != 0 ? 0x80 : 0;

    // Unowned: another thread may call.
    HANDLE thread = CreateThread(
        nullptr, 0, [](void *) -> DWORD { return Identify(0, nullptr, nullptr); }, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD answer = 0;
    GetExitCodeThread(thread, &answer);
    CloseHandle(thread);
    failed |= answer != DDI_NO_LIBRARY ? 0x100 : 0;
    exit((int)failed);
}

// Wine hands its own WINEDLLOVERRIDES to every child whatever the parent sets, so the child disables d3d9
// through the same override in its registry form, kept to a copy of this program under its own name.
#define BIND_CHILD_MARK "VD_DX9_BIND_CHILD"
#define BIND_CHILD_EXE  "Dx9TestsWithoutD3d9.exe"
#define BIND_CHILD_KEY  "Software\\Wine\\AppDefaults\\" BIND_CHILD_EXE

TEST_F(Dx9Bind, WithoutDirect3DTheCommandsAnswerFive) {
    if (GetEnvironmentVariableA(BIND_CHILD_MARK, nullptr, 0))
        BindWithoutDirect3D();

    char self[MAX_PATH], copy[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameA(nullptr, self, MAX_PATH));
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, copy));
    strcat(copy, BIND_CHILD_EXE);
    ASSERT_TRUE(CopyFileA(self, copy, FALSE));
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, BIND_CHILD_KEY "\\DllOverrides", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegSetValueExA(key, "d3d9", 0, REG_SZ, (const BYTE *)"", 1);    // empty: disabled
    RegCloseKey(key);

    SetEnvironmentVariableA(BIND_CHILD_MARK, "1");
    char command[2 * MAX_PATH];
    snprintf(command, sizeof(command), "\"%s\" --gtest_filter=Dx9Bind.WithoutDirect3DTheCommandsAnswerFive", copy);
    STARTUPINFOA startup = {};
    startup.cb           = sizeof(startup);
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA(BIND_CHILD_MARK, nullptr);
    DWORD exitCode = 0xFFFFFFFF;
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, BIND_CHILD_KEY);
    DeleteFileA(copy);
    ASSERT_TRUE(started);
    EXPECT_EQ(0u, exitCode) << "bits of the failed expectations";
}

//============================================================================
// Through the proxy
//============================================================================
TEST_F(Dx9Bind, QualityLevelsStandInForSampleCounts) {
    struct Case {
        u32 vendorId;
        u32 qualityLevels;
        u32 msaa;
        u32 table[5];
    } cases[] = {
        { 0x10DE, 2, DEVCAP_MSAA_2 | DEVCAP_MSAA_3 | DEVCAP_MSAA_4, { 0, 0, 1, 2, 2 } },
        { 0x10DE, 1, DEVCAP_MSAA_2 | DEVCAP_MSAA_3, { 0, 0, 1, 2, 2 } },
        { 0x10DE, 0, DEVCAP_MSAA_2, { 0, 0, 1, 2, 2 } },
        { 0x1234, 2, DEVCAP_MSAA_2 | DEVCAP_MSAA_4, { 0, 0, 0, 1, 1 } },
        { 0x1234, 0, DEVCAP_MSAA_2, { 0, 0, 0, 1, 1 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vendorId << " " << c.qualityLevels);
        s_config.vendor        = true;
        s_config.vendorId      = c.vendorId;
        s_config.deviceId      = 0xFFFF;     // in no family: no rule turns multisampling off
        s_config.multisample   = true;
        s_config.nonMaskable   = true;
        s_config.qualityLevels = c.qualityLevels;
        DxDeviceInfo info      = BindProxied();
        ASSERT_EQ(0u, info.compatFlags & COMPAT_NO_MULTISAMPLE);
        u32 all = DEVCAP_MSAA_2 | DEVCAP_MSAA_3 | DEVCAP_MSAA_4 | DEVCAP_MSAA_8;
        EXPECT_EQ(c.msaa, info.capFlags & all);
        EXPECT_EQ(1u, info.msaaQualityBased);
        ASSERT_NE(nullptr, info.msaaQuality);
        for (int level = 0; level < 5; ++level)
            EXPECT_EQ(c.table[level], info.msaaQuality[level]) << level;
        // Every question was about the full-screen X8R8G8B8 back buffer of the HAL.
        for (const std::string & call : s_calls) {
            if (call.rfind("CheckDeviceMultiSampleType", 0) == 0) {
                EXPECT_EQ("CheckDeviceMultiSampleType 0 1 22 0", call);
            }
        }
        Rebind();
    }
}

TEST_F(Dx9Bind, SampleCountsAsTheAdapterAnswers) {
    struct Case {
        std::vector<int> samples;
        bool             nonMaskable;
        u32              msaa;
        u32              qualityBased;
    } cases[] = {
        { { 2, 4 }, true, DEVCAP_MSAA_2 | DEVCAP_MSAA_4, 0 },
        { { 3 }, true, DEVCAP_MSAA_3, 0 },
        { { 8 }, false, DEVCAP_MSAA_8, 0 },
        { { 8 }, true, DEVCAP_MSAA_2 | DEVCAP_MSAA_8 | DEVCAP_MSAA_4, 1 },   // 8 alone does not count
        { {}, false, 0, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.msaa);
        s_config.vendor        = true;
        s_config.vendorId      = 0x1234;
        s_config.deviceId      = 0xFFFF;
        s_config.multisample   = true;
        s_config.nonMaskable   = c.nonMaskable;
        s_config.qualityLevels = 1;
        for (int n : c.samples)
            s_config.samples[n] = true;
        DxDeviceInfo info = BindProxied();
        u32 all           = DEVCAP_MSAA_2 | DEVCAP_MSAA_3 | DEVCAP_MSAA_4 | DEVCAP_MSAA_8;
        EXPECT_EQ(c.msaa, info.capFlags & all);
        EXPECT_EQ(c.qualityBased, info.msaaQualityBased);
        Rebind();
        s_config = BindProxyConfig();
    }
}

TEST_F(Dx9Bind, ShaderVersionsGiveTheShaderFlags) {
    static u32 s_vs, s_ps, s_constants;
    struct Case {
        u32 vs, ps, constants;
        u32 flags;      // of VS_1_1, VERTEX_SHADERS, PS_*
        u32 vsConstants, vsLimit;
    } cases[] = {
        { D3DVS_VERSION(2, 0), 0, 256, 0, 0, 0 },   // vertex shaders without pixel shaders count for nothing
        { D3DVS_VERSION(2, 0), D3DPS_VERSION(1, 1), 64, DEVCAP_VS_1_1 | DEVCAP_VERTEX_SHADERS | DEVCAP_PS_1_1, 96,
          128 },
        { D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 4), 1000,
          DEVCAP_VS_1_1 | DEVCAP_VERTEX_SHADERS | DEVCAP_PS_1_1 | DEVCAP_PS_1_4, 256, 128 },
        { D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), 200,
          DEVCAP_VS_1_1 | DEVCAP_VERTEX_SHADERS | DEVCAP_PS_1_1 | DEVCAP_PS_1_4 | DEVCAP_PS_2_0 | DEVCAP_PS_3_0, 200,
          128 },
        { D3DVS_VERSION(1, 0), D3DPS_VERSION(2, 0), 256, DEVCAP_PS_1_1 | DEVCAP_PS_1_4 | DEVCAP_PS_2_0, 0, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vs << " " << c.ps);
        s_vs = c.vs, s_ps = c.ps, s_constants = c.constants;
        s_config.vendor   = true;
        s_config.vendorId = 0x1234;
        s_config.deviceId = 0xFFFF;
        s_config.caps     = [](D3DCAPS9 * caps) {
            caps->VertexShaderVersion  = s_vs;
            caps->PixelShaderVersion   = s_ps;
            caps->MaxVertexShaderConst = s_constants;
        };
        DxDeviceInfo info = BindProxied();
        u32 shaderFlags   = DEVCAP_VS_1_1 | DEVCAP_VERTEX_SHADERS | DEVCAP_PS_1_1 | DEVCAP_PS_1_4 | DEVCAP_PS_2_0
                          | DEVCAP_PS_3_0;
        EXPECT_EQ(c.flags, info.capFlags & shaderFlags);
        EXPECT_EQ(c.vsConstants, info.vsConstants);
        EXPECT_EQ(c.vsLimit, info.vsLimit);
        Rebind();
    }
}

TEST_F(Dx9Bind, FilteringAndTextureCapabilities) {
    static D3DCAPS9 s_set;
    struct Case {
        DWORD textureFilter, cubeFilter, maxAniso, textureCaps, caps2, devCaps;
        u32   flags;
    } cases[] = {
        { D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MIPFLINEAR, D3DPTFILTERCAPS_MIPFPOINT, 16,
          D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, D3DCAPS2_FULLSCREENGAMMA,
          D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT,
          DEVCAP_ANISO_4 | DEVCAP_ANISO_8 | DEVCAP_ANISO_16 | DEVCAP_TRILINEAR | DEVCAP_CUBE_MIPMAP | DEVCAP_NONPOW2
              | DEVCAP_GAMMA | DEVCAP_HW_TNL },
        { D3DPTFILTERCAPS_MINFANISOTROPIC, 0, 8, D3DPTEXTURECAPS_POW2, 0, D3DDEVCAPS_HWRASTERIZATION,
          DEVCAP_ANISO_4 | DEVCAP_ANISO_8 },
        { 0, 0, 16, 0, 0, D3DDEVCAPS_HWRASTERIZATION, DEVCAP_NONPOW2 },    // no anisotropic minification
        { D3DPTFILTERCAPS_MINFANISOTROPIC, 0, 2, D3DPTEXTURECAPS_POW2, 0, D3DDEVCAPS_HWRASTERIZATION, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.flags);
        s_set.TextureFilterCaps     = c.textureFilter;
        s_set.CubeTextureFilterCaps = c.cubeFilter;
        s_set.MaxAnisotropy         = c.maxAniso;
        s_set.TextureCaps           = c.textureCaps;
        s_set.Caps2                 = c.caps2;
        s_set.DevCaps               = c.devCaps;
        s_config.vendor             = true;
        s_config.vendorId           = 0x1234;
        s_config.deviceId           = 0xFFFF;
        s_config.caps               = [](D3DCAPS9 * caps) {
            caps->TextureFilterCaps     = s_set.TextureFilterCaps;
            caps->CubeTextureFilterCaps = s_set.CubeTextureFilterCaps;
            caps->MaxAnisotropy         = s_set.MaxAnisotropy;
            caps->TextureCaps           = s_set.TextureCaps;
            caps->Caps2                 = s_set.Caps2;
            caps->DevCaps               = s_set.DevCaps;
        };
        DxDeviceInfo info = BindProxied();
        u32 tested = DEVCAP_ANISO_4 | DEVCAP_ANISO_8 | DEVCAP_ANISO_16 | DEVCAP_TRILINEAR | DEVCAP_CUBE_MIPMAP
                     | DEVCAP_NONPOW2 | DEVCAP_GAMMA | DEVCAP_HW_TNL;
        EXPECT_EQ(c.flags, info.capFlags & tested);
        EXPECT_EQ((u32)(DEVCAP_D3D9 | DEVCAP_HAL | DEVCAP_HW_RASTER),
                  info.capFlags & (DEVCAP_D3D9 | DEVCAP_HAL | DEVCAP_HW_RASTER));
        Rebind();
    }
}

TEST_F(Dx9Bind, AnAdapterWithoutHardwareRasterisingIsNotListed) {
    s_config.caps = [](D3DCAPS9 * caps) { caps->DevCaps &= ~(DWORD)D3DDEVCAPS_HWRASTERIZATION; };
    Dx9BindSetWrapForTest(WrapInProxy);
    u32 flags = 0;
    EXPECT_EQ(DDI_NO_DEVICE, Identify(0, &flags, nullptr));
    EXPECT_EQ(0u, Dx9EnumGetCount());
    BindMode mode;
    EXPECT_EQ(DDI_NO_DEVICE, GetMode(0, 0, &mode));
}

TEST_F(Dx9Bind, DxgiMemoryIsDedicatedPlusSharedAtMostTheCeiling) {
    const u64 mb = 1024 * 1024;
    struct Case {
        u64 dedicated, shared;
        u32 expected;
    } cases[] = {
        { 256 * mb, 512 * mb, 768 * 1024 * 1024 },
        { 3072 * mb, 2048 * mb, 0xDFFFFFFF },      // 5 GB
        { 0xDFFFFFFF, 0, 0xDFFFFFFF },             // reaching the ceiling
        { 0xDFFFFFFE, 0, 0xDFFFFFFE },
        { 0xFFFFFFFF, 1, 0xDFFFFFFF },             // past 32 bits
    };
    // An unknown adapter: no rule sets the memory figure.
    s_config.vendor   = true;
    s_config.vendorId = 0x1234;
    s_config.deviceId = 0xFFFF;
    for (const Case & c : cases) {
        SCOPED_TRACE(c.dedicated + c.shared);
        s_dedicated = (SIZE_T)c.dedicated;
        s_shared    = (SIZE_T)c.shared;
        Dx9BindSetDxgiWrapForTest(ReplaceDxgiFactory);
        DxDeviceInfo info = BindProxied();
        EXPECT_EQ(c.expected, info.videoMemory);
        EXPECT_STREQ(L"Proxied adapter", info.description) << "the DXGI description replaces the identifier's";
        Rebind();
    }
    // No memory from DXGI: DirectDraw gives the figure; the description is still DXGI's.
    s_dedicated = s_shared = 0;
    Dx9BindSetDxgiWrapForTest(ReplaceDxgiFactory);
    DxDeviceInfo info = BindProxied();
    EXPECT_NE(0u, info.videoMemory);
    EXPECT_NE(0x20000000u, info.videoMemory) << "DirectDraw answered on this machine";
    EXPECT_STREQ(L"Proxied adapter", info.description);
}

TEST_F(Dx9Bind, WithoutDxgiAndDirectDrawTheMemoryIs512Mb) {
    Dx9BindSetNoDxgiForTest(true);
    Dx9EnumSetNoDirectDrawForTest(true);
    // An unknown adapter: no rule sets the memory figure.
    s_config.vendor   = true;
    s_config.vendorId = 0x1234;
    s_config.deviceId = 0xFFFF;
    Dx9BindSetWrapForTest(WrapInProxy);
    u32 memory = 0;
    ASSERT_EQ(DDI_OK, Identify(0, nullptr, &memory));
    EXPECT_EQ(0x20000000u, memory);
}

TEST_F(Dx9Bind, DirectDrawAloneGivesAFigure) {
    Dx9BindSetNoDxgiForTest(true);
    s_config.vendor   = true;
    s_config.vendorId = 0x1234;
    s_config.deviceId = 0xFFFF;
    Dx9BindSetWrapForTest(WrapInProxy);
    u32 memory = 0;
    ASSERT_EQ(DDI_OK, Identify(0, nullptr, &memory));
    printf("video memory through DirectDraw: 0x%x\n", memory);
    EXPECT_NE(0u, memory);
    EXPECT_LE(memory, 0xDFFFFFFFu);
}

TEST_F(Dx9Bind, RulesOfTheAdapterOverrideMemoryAndVertexShaders) {
    // Intel 0x2582 (family 30) runs vertex shaders in software and counts 64 MB, whatever the drivers say.
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(D3D_OK, Dx9BindGet()->GetAdapterIdentifier(0, 0, &id));
    DxDeviceInfo probe = {};
    probe.devType      = D3DDEVTYPE_HAL;
    Dx9CompatIdentity identity = { 0x8086, 0x2582,
                                   ((u64)(u32)id.DriverVersion.HighPart << 32) | id.DriverVersion.LowPart,
                                   GetVersion(), "" };
    Dx9CompatApplyIdentity(&probe, identity);
    ASSERT_EQ(0x4000040u | 0x10000000u, probe.compatFlags & (0x4000040u | 0x10000000u | 0x8000000u));
    Rebind();

    static u32 s_vs;
    s_vs = D3DVS_VERSION(0, 0);
    s_config.vendor   = true;
    s_config.vendorId = 0x8086;
    s_config.deviceId = 0x2582;
    s_config.caps     = [](D3DCAPS9 * caps) {
        caps->VertexShaderVersion = s_vs;
        caps->PixelShaderVersion  = D3DPS_VERSION(2, 0);
        caps->DevCaps &= ~(DWORD)D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    };
    DxDeviceInfo info = BindProxied();
    EXPECT_EQ(0x4000000u, info.videoMemory);
    EXPECT_EQ(D3DVS_VERSION(1, 1), info.vsVersion);
    u32 forced = DEVCAP_VS_1_1 | DEVCAP_VERTEX_SHADERS | DEVCAP_HW_TNL;
    EXPECT_EQ(forced, info.capFlags & forced);
    EXPECT_EQ(128u, info.vsLimit);
    u32 memory = 0;
    ASSERT_EQ(DDI_OK, Identify(0, nullptr, &memory));
    EXPECT_EQ(0x4000000u, memory);
}

TEST_F(Dx9Bind, UnexpectedQueryFailuresAreFatal) {
    // The failure comes after the enumeration, so that command 26's own query meets it.
    EXPECT_ASSERTION_DEATH(
        {
            Dx9BindSetWrapForTest(WrapInProxy);
            Dx9BindGet();
            s_config.identifierResult = D3DERR_INVALIDCALL;
            Identify(0, nullptr, nullptr);
        },
        "!FAILED(result), result = 0x8876086c");
    EXPECT_ASSERTION_DEATH(
        {
            s_config.modeResult = D3DERR_NOTAVAILABLE;
            Dx9BindSetWrapForTest(WrapInProxy);
            BindMode mode;
            GetMode(0, 0, &mode);
        },
        "!FAILED(result), result = 0x8876086a");
}

TEST_F(Dx9Bind, AReleaseWithoutAReferenceIsFatal) {
    EXPECT_ASSERTION(Dx9BindRelease(), "m_refCount");
}

TEST_F(Dx9Bind, AnAcquireCountsEvenWhenBound) {
    EXPECT_TRUE(Dx9BindAcquire());
    EXPECT_TRUE(Dx9BindAcquire());
    EXPECT_EQ(2u, Dx9BindGetRefCountForTest());
    Dx9BindRelease();
    EXPECT_TRUE(Dx9BindIsBoundForTest());
    Dx9BindRelease();
    EXPECT_FALSE(Dx9BindIsBoundForTest());
}

}  // namespace Dx9BindTest
