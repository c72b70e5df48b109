// InstallRegistry: the install strings and registry data, the administrator check, shell helpers.
#include "Base/Os/Win32/Install/InstallInt.h"
#include "Base/Os/Win32/Install/InstallForTest.h"

#include <shlobj.h>

#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsReg.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

static const char * s_installStrings[IN_STRING_COUNT];
static wchar_t      s_localizedTitle[IN_PATH_CHARS];
static Guid         s_gameExplorerGuid;
static wchar_t      s_registryFolder[IN_PATH_CHARS];
static bool         s_runElevated;
static wchar_t      s_userDataPathForTest[IN_PATH_CHARS];

static InHostSettings     s_settings = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, nullptr, nullptr, false};

// Where-found flags of a value read.
enum {
    FOUND_MACHINE = 1,
    FOUND_USER    = 2,
};

//============================================================================
// Settings and strings
//============================================================================
void InSetHostSettings (const InHostSettings & settings) {
    s_settings = settings;
}
void InGetHostSettings (InHostSettings * settings) {
    *settings = s_settings;
}
const InHostSettings & InSettings () {
    return s_settings;
}

void InSetRegistryFolder (const char * const strings[IN_STRING_COUNT], const Guid & gameExplorerGuid) {
    ASSERT(!s_registryFolder[0]);
    for (unsigned i = 0; i < IN_STRING_COUNT; ++i)
        s_installStrings[i] = strings[i];
    OsStrToWide(s_localizedTitle, s_installStrings[0] ? s_installStrings[0] : "", arrsize(s_localizedTitle));
    s_gameExplorerGuid = gameExplorerGuid;
    StrPrintf(s_registryFolder, arrsize(s_registryFolder), L"Software\\Orvane\\%s", ProductGetName());
}

const wchar_t * InRegistryFolder () {
    ASSERT(s_registryFolder[0]);
    return s_registryFolder;
}
const Guid & InGameExplorerGuid () {
    return s_gameExplorerGuid;
}

const char * InStringGet (unsigned index) {
    ASSERT(index < arrsize(s_installStrings));
    return s_installStrings[index] ? s_installStrings[index] : "";
}

void InStringGetWide (unsigned index, unsigned chars, wchar_t * dest) {
    OsStrToWide(dest, InStringGet(index), chars);
}

const wchar_t * IInStrGetLocalizedGameName () {
    return s_localizedTitle;
}

void InStringSetDialogTexts (HWND dialog, unsigned count, const unsigned controlIds[], const unsigned stringIndices[]) {
    for (unsigned i = 0; i < count; ++i) {
        wchar_t text[1024];
        InStringGetWide(stringIndices[i], arrsize(text), text);
        HWND window = controlIds[i] ? GetDlgItem(dialog, (int)controlIds[i]) : dialog;
        if (window)
            OsSetWindowText(window, text);
    }
}

//============================================================================
// Install data
//============================================================================
// The user's hive is read first; *found says where the value was.
static void GetString (const wchar_t * value, unsigned chars, wchar_t * dest, unsigned * found) {
    const wchar_t * folder = InRegistryFolder();
    dest[0]                = 0;
    *found                 = 0;
    HKEY roots[2]          = {s_settings.userRoot, s_settings.machineRoot};
    for (unsigned i = 0; i < 2 && !dest[0]; ++i) {
        HKEY key = OsRegOpenKey(roots[i], folder, KEY_READ);
        OsRegGetString(key, value, chars, dest);
        OsRegCloseKey(key);
        if (dest[0])
            *found = i ? FOUND_MACHINE : FOUND_USER;
    }
}

// The "Path" value and where it was found; empty (found 0) when missing or invalid.
unsigned InGetInstallPathFound (unsigned chars, wchar_t * path);
unsigned InGetInstallPathFound (unsigned chars, wchar_t * path) {
    wchar_t  raw[IN_PATH_CHARS];
    unsigned found;
    GetString(L"Path", arrsize(raw), raw, &found);
    if (!raw[0] || !PathFromString(path, raw, chars)) {
        path[0] = 0;
        return 0;
    }
    return found;
}

void InGetInstallPath (unsigned chars, wchar_t * path) {
    InGetInstallPathFound(chars, path);
}

void InGetUserDataPath (wchar_t * userDataPath, unsigned chars) {
    ASSERT(userDataPath);
    ASSERT(chars);
    if (s_userDataPathForTest[0]) {
        StrCopy(userDataPath, s_userDataPathForTest, chars);
        return;
    }
    if (LOBYTE(LOWORD(GetVersion())) < 6) {
        PathGetProgramDirectory(userDataPath, chars);
        return;
    }
    wchar_t personal[IN_PATH_CHARS];
    if (!InGetShellFolder(CSIDL_PERSONAL, true, arrsize(personal), personal)) {
        userDataPath[0] = 0;
        return;
    }
    StrPrintf(userDataPath, chars, L"%s\\%s", personal, s_localizedTitle);
}

void InSetUserDataPathForTest (const wchar_t * path) {
    StrCopy(s_userDataPathForTest, path ? path : L"", arrsize(s_userDataPathForTest));
}

int InGetTerritory () {
    const wchar_t * folder = InRegistryFolder();
    HKEY            roots[2] = {s_settings.userRoot, s_settings.machineRoot};
    for (HKEY root : roots) {
        HKEY key = OsRegOpenKey(root, folder, KEY_READ);
        u32  territory;
        bool ok = OsRegGetDword(key, L"Territory", &territory);
        OsRegCloseKey(key);
        if (ok)
            return (int)territory;
    }
    return -1;
}

// One action applied and dropped: the value goes where the installation is.
static void SetInstallValue (const wchar_t * value, const wchar_t * text, const u32 * number) {
    wchar_t  path[IN_PATH_CHARS];
    unsigned found = InGetInstallPathFound(arrsize(path), path);
    if (!found)
        return;
    HKEY       root   = (found & FOUND_USER) ? s_settings.userRoot : s_settings.machineRoot;
    InAction * action = number ? InNewRegNumber(0, root, InRegistryFolder(), value, *number)
                               : InNewRegString(0, root, InRegistryFolder(), value, text);
    action->Apply();
    delete action;
}

void InSetTerritory (int territory) {
    u32 number = (u32)territory;
    SetInstallValue(L"Territory", nullptr, &number);
}

void InSetChapter (int chapter) {
    wchar_t name[64];
    StrPrintf(name, arrsize(name), L"%s %d", L"Chapter", chapter);
    SetInstallValue(name, L"1", nullptr);
}

void InGetCdValue (unsigned chars, wchar_t * dest) {
    unsigned found;
    GetString(L"CD", chars, dest, &found);
}

//============================================================================
// Known folders
//============================================================================
static const struct {
    int             csidl;
    const wchar_t * name;
} s_folderNames[] = {
    {CSIDL_COMMON_PROGRAMS, L"CommonPrograms"},
    {CSIDL_PROGRAMS, L"Programs"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, L"CommonDesktop"},
    {CSIDL_DESKTOPDIRECTORY, L"Desktop"},
    {CSIDL_COMMON_APPDATA, L"CommonAppData"},
    {CSIDL_LOCAL_APPDATA, L"LocalAppData"},
    {CSIDL_COMMON_STARTMENU, L"CommonStartMenu"},
    {CSIDL_PERSONAL, L"Personal"},
    {CSIDL_PROGRAM_FILES, L"ProgramFiles"},
};

bool InGetShellFolder (int csidl, bool create, unsigned chars, wchar_t * dest) {
    dest[0] = 0;
    if (s_settings.shellFolderRoot) {
        for (const auto & entry : s_folderNames) {
            if (entry.csidl != csidl)
                continue;
            StrPrintf(dest, chars, L"%s\\%s", s_settings.shellFolderRoot, entry.name);
            if (create)
                PathCreateDirectory(dest, PATH_CREATE_PARENTS);
            if (GetFileAttributesW(dest) == INVALID_FILE_ATTRIBUTES) {
                dest[0] = 0;
                return false;
            }
            return true;
        }
        return false;
    }
    wchar_t path[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path)))
        return false;
    StrCopy(dest, path, chars);
    return dest[0] != 0;
}

//============================================================================
// Rights to install
//============================================================================
typedef BOOL (WINAPI * CheckTokenMembershipProc)(HANDLE, PSID, PBOOL);

static InAccessSeam s_access;

void InSetAccessSeamForTest (const InAccessSeam * seam) {
    s_access = seam ? *seam : InAccessSeam();
}

static bool IsAdministratorsMember () {
    HMODULE advapi = nullptr;
    CheckTokenMembershipProc check = s_access.checkTokenMembership;
    if (!check) {
        advapi = LoadLibraryW(L"Advapi32.dll");
        if (!advapi)
            advapi = LoadLibraryW(L"Advapi.dll");
        if (!advapi)
            return true;
        check = (CheckTokenMembershipProc)(void *)GetProcAddress(advapi, "CheckTokenMembership");
    }
    bool member = false;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID group = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &group)) {
        LogPrint(LOG_ERROR, "AllocateAndInitializeSid failed: %#x", (unsigned)GetLastError());
    }
    else {
        BOOL isMember = FALSE;
        if (!check || !check(nullptr, group, &isMember))
            LogPrint(LOG_ERROR, "Failed to check if member of the Administrators group: %#x", (unsigned)GetLastError());
        else
            member = isMember != FALSE;
        FreeSid(group);
    }
    if (advapi)
        FreeLibrary(advapi);
    return member;
}

// The policy is read below the machine root in force, which tests point at a
// scratch key.
static bool IsUacOn () {
    const wchar_t * keyName = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
    HKEY            key     = nullptr;
    LONG            result  = RegOpenKeyExW(s_settings.machineRoot, keyName, 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS) {
        LogPrintW(LOG_DEBUG, L"Failed to open registry key (%u): %s", (unsigned)result, keyName);
        return false;
    }
    DWORD value = 0, type = 0, bytes = sizeof(value);
    result = RegQueryValueExW(key, L"EnableLUA", nullptr, &type, (BYTE *)&value, &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        LogPrintW(LOG_DEBUG, L"Failed to read registry value(%u): %s", (unsigned)result, L"EnableLUA");
        return false;
    }
    return type == REG_DWORD && value != 0;
}

static void GetProgramFile (unsigned chars, wchar_t * dest) {
    if (s_access.programFile)
        StrCopy(dest, s_access.programFile, chars);
    else
        OsPathGetModuleFile(dest, chars);
}

bool InIsAdministrator () {
    DWORD    version = s_access.getVersion ? s_access.getVersion() : GetVersion();
    unsigned major   = LOBYTE(LOWORD(version));
    unsigned minor   = HIBYTE(LOWORD(version));
    if (major < 6)
        return true;
    if (IsAdministratorsMember())
        return true;
    bool uac = IsUacOn();

    wchar_t self[IN_PATH_CHARS];
    GetProgramFile(arrsize(self), self);
    if ((uac || (major > 5 && minor > 1)) && !StrCmpI(OsPathGetExtension(self), L".exe")) {
        s_runElevated = true;
        return false;
    }
    if (!s_settings.quiet) {
        wchar_t text[1024];
        InStringGetWide(5, arrsize(text), text);
        if (s_access.messageBox)
            s_access.messageBox(nullptr, text, s_localizedTitle, MB_OK | MB_ICONERROR);
        else
            MessageBoxW(nullptr, text, s_localizedTitle, MB_OK | MB_ICONERROR);
    }
    return false;
}

void OsRunElevated () {
    if (!s_runElevated)
        return;
    s_runElevated = false;

    // The saved command line without its first token (the program itself).
    const wchar_t * args = s_access.commandLine ? s_access.commandLine : OsGetCommandLine();
    while (*args == L' ' || *args == L'\t')
        ++args;
    if (*args == L'"') {
        for (++args; *args && *args != L'"'; ++args) {}
        if (*args)
            ++args;
    }
    else {
        while (*args && *args != L' ' && *args != L'\t')
            ++args;
    }
    while (*args == L' ' || *args == L'\t')
        ++args;

    wchar_t self[IN_PATH_CHARS];
    GetProgramFile(arrsize(self), self);
    SHELLEXECUTEINFOW cmd = {};
    cmd.cbSize            = sizeof(cmd);
    cmd.fMask             = SEE_MASK_UNICODE;
    cmd.lpVerb            = L"runas";
    cmd.lpFile            = self;
    cmd.lpParameters      = args;
    cmd.nShow             = SW_SHOWNORMAL;
    if (s_access.shellExecute)
        s_access.shellExecute(&cmd);
    else
        ShellExecuteExW(&cmd);
}

//============================================================================
// Shell execution
//============================================================================
BOOL InShellExecute (SHELLEXECUTEINFOW * cmd) {
    ASSERT(cmd);
    ASSERT(cmd->lpVerb);
    ASSERT(cmd->fMask & SEE_MASK_UNICODE);
    if (!OsAnsiIsNarrow())
        return ShellExecuteExW(cmd);

    char verb[64], file[IN_PATH_CHARS * 2], dir[IN_PATH_CHARS * 2], params[IN_PATH_CHARS * 2];
    OsStrToNarrow(verb, cmd->lpVerb, arrsize(verb));
    OsStrToNarrow(file, cmd->lpFile ? cmd->lpFile : L"", arrsize(file));
    OsStrToNarrow(dir, cmd->lpDirectory ? cmd->lpDirectory : L"", arrsize(dir));
    OsStrToNarrow(params, cmd->lpParameters ? cmd->lpParameters : L"", arrsize(params));
    SHELLEXECUTEINFOA narrow = {};
    narrow.cbSize            = sizeof(narrow);
    narrow.fMask             = cmd->fMask & ~SEE_MASK_UNICODE;
    narrow.hwnd              = cmd->hwnd;
    narrow.lpVerb            = verb;
    narrow.lpFile            = file;
    narrow.lpParameters      = cmd->lpParameters ? params : nullptr;
    narrow.lpDirectory       = cmd->lpDirectory ? dir : nullptr;
    narrow.nShow             = cmd->nShow;
    BOOL ok                  = ShellExecuteExA(&narrow);
    cmd->hInstApp            = narrow.hInstApp;
    cmd->hProcess            = narrow.hProcess;
    return ok;
}
