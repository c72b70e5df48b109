// GcPlatformFixture: the store platform started on the tests' stand-in library, installed from the default archive, with a ticket to hand.
// The stand-in (tests/Game/Net/Cli/Win32/StandIn) is built beside the test
// programs; CPlatformStandIn puts its bytes into the default archive as the
// store's library and sends the library installs to a scratch folder. The
// platform then starts as in the product: by PlatformInit directly, or by
// GcApiInit. Its callbacks run only when RunCallbacks stands in for the
// input pump.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Path.h"
#include "Game/Net/Cli/Win32/Win32GcDllLoader.h"
#include "Game/Net/Cli/Win32/GcApiWin32ForTest.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Net/Cli/Win32/Win32GcSteamApi.h"
#include "GcScratchArchive.h"
#include "TestUtil.h"

#include <string.h>
#include <string>
#include <vector>
#include <windows.h>

// The bytes of a test library built beside the test programs
// ("VdTestSteamApiStandIn.dll", "VdTestTinyLib.dll"); empty when missing.
inline std::string PlatformTestLibrary (const wchar_t * name) {
    wchar_t folder[MAX_PATH];
    PathGetProgramDirectory(folder, MAX_PATH);
    return TestReadFile(std::wstring(folder) + name);
}

// The stand-in as the store's library of the default archive, installed into
// a scratch folder of its own. The account id and whether the store client
// "runs" are read when the platform starts.
class CPlatformStandIn {
public:
    // An individual account ("[U:1:4242]") of the public universe.
    static constexpr u64 kDefaultId = 0x0110000100001092ull;

    explicit CPlatformStandIn (const wchar_t * folderName, u64 steamId = kDefaultId) {
        m_folder = TestScratchFolder(folderName);
        GcDllSetFolderForTest(m_folder.c_str());
        std::string image = PlatformTestLibrary(L"VdTestSteamApiStandIn.dll");
        EXPECT_FALSE(image.empty()) << "the stand-in library was not built beside the tests";
        CScratchArchive::Put(GC_DLL_FILE_STEAM_API, image);
        SetId(steamId);
        SetEnvironmentVariableW(STEAM_STANDIN_ENV_INIT_FAILS, nullptr);
        SetEnvironmentVariableW(STEAM_STANDIN_ENV_NO_OVERLAY, nullptr);
    }
    ~CPlatformStandIn () {
        SetEnvironmentVariableW(STEAM_STANDIN_ENV_ID, nullptr);
        SetEnvironmentVariableW(STEAM_STANDIN_ENV_INIT_FAILS, nullptr);
        SetEnvironmentVariableW(STEAM_STANDIN_ENV_NO_OVERLAY, nullptr);
        GcDllSetFolderForTest(nullptr);
        TestRemoveTree(m_folder);
    }
    CPlatformStandIn (const CPlatformStandIn &)             = delete;
    CPlatformStandIn & operator= (const CPlatformStandIn &) = delete;

    void SetId (u64 steamId) {
        SetEnvironmentVariableW(STEAM_STANDIN_ENV_ID, std::to_wstring(steamId).c_str());
    }

    // The stand-in's control once the platform loaded it; null before.
    SteamStandIn * Control () const {
        HMODULE module = GetModuleHandleW(Installed().c_str());
        if (!module)
            return nullptr;
        SteamStandInControlProc proc = (SteamStandInControlProc)(void *)GetProcAddress(module, STEAM_STANDIN_ENTRY_CONTROL);
        return proc ? proc() : nullptr;
    }

    // The answer to the ticket requests to come.
    void SetTicket (const std::vector<u8> & bytes) {
        SteamStandIn * control = Control();
        ASSERT_NE(control, nullptr);
        ASSERT_LE(bytes.size(), sizeof(control->ticket));
        control->ticketBytes = (u32)bytes.size();
        memcpy(control->ticket, bytes.data(), bytes.size());
    }

    // Runs the store client's callbacks as the input pump does; the records
    // the platform hands input are kept in inputTypes.
    void RunCallbacks () { OsInputOskNotifyAll(KeepInput, this); }

    // Requests a ticket and runs the callbacks that deliver it: its text
    // (STEAM_STANDIN_TICKET_TEXT unless SetTicket chose another), or empty
    // when none came. With GcApiInit's platform, kind 213 is posted.
    std::string RequestTicket () {
        PlatformRequestAuthTicket();
        RunCallbacks();
        const char * ticket = PlatformGetTicket();
        return ticket ? ticket : "";
    }

    std::wstring Installed () const { return m_folder + L"\\" + STEAM_API_FILE_NAME; }
    const std::wstring & Folder () const { return m_folder; }

    std::vector<u32> inputTypes;

private:
    static void KeepInput (const OsInputRecord & record, void * param) {
        ((CPlatformStandIn *)param)->inputTypes.push_back(record.type);
    }

    std::wstring m_folder;
};
