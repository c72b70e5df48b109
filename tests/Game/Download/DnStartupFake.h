// DnStartupFake: the file client's start-up calls, the machine's rights and timing, the installers and the download windows, scripted and watched by the start-up road's tests.
#pragma once

#include "DnFake.h"

#include "Base/Os/Win32/Install/Install.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"
#include "Game/Download/DownloadForTest.h"

#include <functional>
#include <string>
#include <vector>
#include <windows.h>

struct DnStartupFakeState {
    // File client.
    unsigned initializes;
    unsigned shutdowns;
    unsigned buildState;
    unsigned build;
    unsigned programRequests;
    bool     received;          // fcGetReceivedProgram answers
    unsigned receivedBytes;
    u32      receivedCrc;
    // Machine.
    bool                  administrator;
    std::vector<unsigned> sleeps;
    int                   screenWidth;
    int                   screenHeight;
    // Installers: (target, bytes) of each call.
    std::vector<std::pair<std::wstring, unsigned>> patches;
    std::vector<std::pair<std::wstring, unsigned>> folderInstalls;
    bool                                           installResult;
    // Windows: every call in order, e.g. "update 3", "percent 40".
    std::vector<std::string> calls;
    unsigned                 updatesBeforeClose;  // 0: never closed
    std::vector<std::string> errors;
    std::function<bool(unsigned disc)> askForDisc;
};

inline DnStartupFakeState g_dnStartup;
inline int                g_dnStartupDlgToken;

inline DnDlg * DnStartupFakeDlg () {
    return (DnDlg *)&g_dnStartupDlgToken;
}

inline void DnStartupFakeCall (const char * what, unsigned value) {
    char text[64];
    StrPrintfA(text, sizeof(text), "%s %u", what, value);
    g_dnStartup.calls.push_back(text);
}

inline const DnStartupExtern g_dnStartupFakeExtern = {
    [](HArchive, HArchive, bool) { ++g_dnStartup.initializes; },
    []() { ++g_dnStartup.shutdowns; },
    [](unsigned * build) {
        *build = g_dnStartup.build;
        return g_dnStartup.buildState;
    },
    []() {
        ++g_dnStartup.programRequests;
        return g_dnFake.nextSequence++;
    },
    [](u32, unsigned * bytes, u32 * crc) {
        *bytes = g_dnStartup.receivedBytes;
        *crc   = g_dnStartup.receivedCrc;
        return g_dnStartup.received;
    },
    []() { return g_dnStartup.administrator; },
    [](unsigned ms) { g_dnStartup.sleeps.push_back(ms); },
    [](int * width, int * height) {
        *width  = g_dnStartup.screenWidth;
        *height = g_dnStartup.screenHeight;
    },
    [](const void *, unsigned size, const wchar_t * target, bool) {
        g_dnStartup.patches.push_back({ target ? target : L"", size });
        return g_dnStartup.installResult;
    },
    [](const void *, unsigned size, const wchar_t * target, bool) {
        g_dnStartup.folderInstalls.push_back({ target ? target : L"", size });
        return g_dnStartup.installResult;
    },
    [](wchar_t *, unsigned) {
        DnStartupFakeCall("install", 0);
        return DnStartupFakeDlg();
    },
    [](bool small) {
        DnStartupFakeCall("updatewindow", small ? 1u : 0u);
        return DnStartupFakeDlg();
    },
    [](DnDlg *, unsigned state, const FcProgress &) {
        DnStartupFakeCall("update", state);
        unsigned updates = 0;
        for (const std::string & call : g_dnStartup.calls)
            updates += call.rfind("update ", 0) == 0;
        return !g_dnStartup.updatesBeforeClose || updates < g_dnStartup.updatesBeforeClose;
    },
    [](const DnDlg *) { return true; },
    [](DnDlg *) { DnStartupFakeCall("installerror", 0); },
    []() {
        DnStartupFakeCall("repair", 0);
        return DnStartupFakeDlg();
    },
    []() {
        DnStartupFakeCall("disc", 0);
        return DnStartupFakeDlg();
    },
    [](DnDlg *, unsigned value) { DnStartupFakeCall("bar", value); },
    [](DnDlg *, unsigned percent) { DnStartupFakeCall("percent", percent); },
    [](DnDlg *, unsigned disc) {
        DnStartupFakeCall("ask", disc);
        return g_dnStartup.askForDisc ? g_dnStartup.askForDisc(disc) : false;
    },
    [](DnDlg *) { DnStartupFakeCall("redraw", 0); },
    [](DnDlg *, bool) {
        DnStartupFakeCall("pump", 0);
        return true;
    },
    [](DnDlg *) { DnStartupFakeCall("destroy", 0); },
    [](const char * text) { g_dnStartup.errors.push_back(text); },
};

inline void DnStartupFakeReset () {
    DnFakeReset();
    g_dnStartup               = {};
    g_dnStartup.buildState    = FILECLI_STATE_DONE;
    g_dnStartup.build         = ConstGetBuildNumber();
    g_dnStartup.administrator = true;
    g_dnStartup.screenWidth   = 1920;
    g_dnStartup.screenHeight  = 1080;
    g_dnStartup.installResult = true;
    DnSetTestStartupExtern(&g_dnStartupFakeExtern);
}

inline void DnStartupFakeRestore () {
    DnFakeRestore();
    DnSetTestStartupExtern(nullptr);
}

// The install data's registry folder under the test prefix's current user;
// the install texts are set once per process, as start-up does.
inline std::wstring DnStartupRegistryFolder () {
    static bool set;
    if (!set) {
        static const char * strings[IN_STRING_COUNT] = {};
        for (unsigned i = 0; i < IN_STRING_COUNT; ++i)
            strings[i] = ConstTxtEmbGet(27 + i);
        InSetRegistryFolder(strings, Guid {});
        set = true;
    }
    return std::wstring(L"Software\\Orvane\\") + ProductGetName();
}

inline void DnStartupSetInstallValue (const wchar_t * name, const std::wstring & value) {
    std::wstring folder = DnStartupRegistryFolder();
    if (value.empty()) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, folder.c_str(), name);
        return;
    }
    RegSetKeyValueW(HKEY_CURRENT_USER, folder.c_str(), name, REG_SZ, value.c_str(),
                    (DWORD)((value.size() + 1) * sizeof(wchar_t)));
}

inline std::wstring DnStartupGetInstallValue (const wchar_t * name) {
    wchar_t buffer[512] = {};
    DWORD   bytes       = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, DnStartupRegistryFolder().c_str(), name, RRF_RT_REG_SZ, nullptr, buffer,
                     &bytes) != ERROR_SUCCESS)
        return L"";
    return buffer;
}
