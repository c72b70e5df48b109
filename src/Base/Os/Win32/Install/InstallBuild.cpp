// InstallBuild: an installation's action list, installing into a folder and uninstalling.
#include "Base/Os/Win32/Install/InstallInt.h"

#include <shlobj.h>

#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsReg.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

unsigned           InGetInstallPathFound (unsigned chars, wchar_t * path);

static const wchar_t s_orvaneKey[]    = L"Software\\Orvane\\";
static const wchar_t s_uninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
static const wchar_t s_gameUxKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade";
static const wchar_t s_gameUxUserKey[]
    = L"Software\\Classes\\Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade";

// A stand-in Media Center thumbnail: a valid 1x1 baseline JPEG.
static const u8 s_mceThumbnail[] = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
    0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09, 0x09, 0x08,
    0x0A, 0x0C, 0x14, 0x0D, 0x0C, 0x0B, 0x0B, 0x0C, 0x19, 0x12, 0x13, 0x0F, 0x14, 0x1D, 0x1A, 0x1F, 0x1E, 0x1D, 0x1A,
    0x1C, 0x1C, 0x20, 0x24, 0x2E, 0x27, 0x20, 0x22, 0x2C, 0x23, 0x1C, 0x1C, 0x28, 0x37, 0x29, 0x2C, 0x30, 0x31, 0x34,
    0x34, 0x34, 0x1F, 0x27, 0x39, 0x3D, 0x38, 0x32, 0x3C, 0x2E, 0x33, 0x34, 0x32, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00,
    0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA,
    0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x2A, 0x9F, 0xFF, 0xD9,
};

const void * InGetMceThumbnail (unsigned * size) {
    *size = sizeof(s_mceThumbnail);
    return s_mceThumbnail;
}

static bool IsNt () {
    return !(GetVersion() & 0x80000000u);
}
static unsigned WinMajor () {
    return LOBYTE(LOWORD(GetVersion()));
}

static void FolderOf (wchar_t (&dest)[IN_PATH_CHARS], const wchar_t * path) {
    PathRemoveFilename(dest, path, arrsize(dest));
    unsigned len = StrLen(dest);
    while (len > 1 && dest[len - 1] == L'\\' && dest[len - 2] != L':')
        dest[--len] = 0;
}

static void Add (InActionList * list, InAction * action) {
    list->LinkTail(action);
}

// The same registry string as a machine-wide and a per-user alternative.
static void AddBoth (InActionList * list, const wchar_t * key, const wchar_t * value, const wchar_t * text) {
    const InHostSettings & settings = InSettings();
    Add(list, InNewRegString(IN_ACTION_MACHINE, settings.machineRoot, key, value, text));
    Add(list, InNewRegString(IN_ACTION_USER, settings.userRoot, key, value, text));
}

//============================================================================
// The .mcl description
//============================================================================
void InFormatMcl (const wchar_t * title, const wchar_t * runPath, TArray<char> * text) {
    char t[IN_PATH_CHARS * 3];
    char run[IN_PATH_CHARS * 3];
    StrToUtf8(t, title, sizeof(t));
    StrToUtf8(run, runPath, sizeof(run));
    text->SetCount(0);
    StrAppendfA(text,
                "<application\r\n"
                "\tTitle=\"%s\"\r\n"
                "\tID=\"\"\r\n"
                "\tRun=\"%s\"\r\n"
                "\tBGColor=\"RGB(0,0,0)\" \r\n"
                "\tName=\"%s\"\r\n"
                "\tCompanyName=\"Orvane\"\r\n"
                "\tStartImage=\"%s.jpg\" \r\n"
                "\tThumbnailImage=\"%s.jpg\" \r\n"
                "\tSharedViewport=\"\"\r\n"
                "\tNowPlayingDirective=\"\">\r\n"
                "    <capabilitiesRequired\r\n"
                "        directX=\"True\"\r\n"
                "        audio=\"False\"\r\n"
                "        video=\"False\"\r\n"
                "        intensiveRendering=\"True\"\r\n"
                "        console=\"False\"/>\r\n"
                "</application>\r\n",
                t, run, t, t, t);
    // The array holds the text without the formatter's terminator.
    while (text->Count() && !(*text)[text->Count() - 1])
        text->SetCount(text->Count() - 1);
}

//============================================================================
// Building the list
//============================================================================
static void AddShellCleanup (InActionList * list, const wchar_t * target) {
    const wchar_t * title = IInStrGetLocalizedGameName();
    wchar_t         guidText[GUID_STRING_CHARS];
    wchar_t         guid[GUID_STRING_CHARS + 2];
    GuidToString(InGameExplorerGuid(), arrsize(guidText), guidText);
    StrPrintf(guid, arrsize(guid), L"{%s}", guidText);
    wchar_t name9[IN_PATH_CHARS], name10[IN_PATH_CHARS];
    InStringGetWide(9, arrsize(name9), name9);
    InStringGetWide(10, arrsize(name10), name10);

    // The address shortcuts of the Game Explorer's support tasks: .url files
    // named after strings 9 and 10.
    static const struct {
        u32 flags;
        int csidl;
    } passes[] = {{13, CSIDL_COMMON_APPDATA}, {14, CSIDL_LOCAL_APPDATA}};
    for (const auto & pass : passes) {
        wchar_t known[IN_PATH_CHARS];
        if (!InGetShellFolder(pass.csidl, false, arrsize(known), known))
            continue;
        wchar_t folder[IN_PATH_CHARS];
        StrPrintf(folder, arrsize(folder), L"%s\\Microsoft\\Windows\\GameExplorer\\%s", known, guid);
        if (WinMajor() >= 6)
            Add(list, InNewGameExplorer(pass.flags, InGameExplorerGuid(), folder));
        wchar_t sub[IN_PATH_CHARS];
        StrPrintf(sub, arrsize(sub), L"%s\\PlayTasks\\0\\", folder);
        Add(list, InNewDirectory(pass.flags, sub, false));
        StrPrintf(sub, arrsize(sub), L"%s\\PlayTasks\\0", folder);
        Add(list, InNewShortcut(pass.flags, sub, L"Play", target, nullptr));
        StrPrintf(sub, arrsize(sub), L"%s\\SupportTasks\\0\\", folder);
        Add(list, InNewDirectory(pass.flags, sub, false));
        StrPrintf(sub, arrsize(sub), L"%s\\SupportTasks\\0", folder);
        Add(list, InNewUrlShortcut(pass.flags, sub, name9, InStringGet(11)));
        StrPrintf(sub, arrsize(sub), L"%s\\SupportTasks\\1\\", folder);
        Add(list, InNewDirectory(pass.flags, sub, false));
        StrPrintf(sub, arrsize(sub), L"%s\\SupportTasks\\1", folder);
        Add(list, InNewUrlShortcut(pass.flags, sub, name10, InStringGet(12)));
    }

    // Wine and most machines are no Media Center: nothing to clean up there.
    if (GetSystemMetrics(SM_MEDIACENTER)) {
        wchar_t known[IN_PATH_CHARS];
        wchar_t folder[IN_PATH_CHARS];
        bool    have;
        if (WinMajor() < 6) {
            have = InGetShellFolder(CSIDL_COMMON_STARTMENU, false, arrsize(known), known);
            StrPrintf(folder, arrsize(folder), L"%s\\Programs\\Accessories\\Media Center\\Media Center Programs", known);
        }
        else {
            have = InGetShellFolder(CSIDL_COMMON_APPDATA, false, arrsize(known), known);
            StrPrintf(folder, arrsize(folder), L"%s\\Media Center Programs", known);
        }
        if (have) {
            wchar_t targetFolder[IN_PATH_CHARS], runPath[IN_PATH_CHARS], file[IN_PATH_CHARS];
            FolderOf(targetFolder, target);
            StrPrintf(runPath, arrsize(runPath), L"%s\\%s.lnk", targetFolder, title);
            Add(list, InNewDirectory(5, folder, false));
            Add(list, InNewShortcut(5, targetFolder, title, target, L"-mce"));
            TArray<char> mcl;
            InFormatMcl(title, runPath, &mcl);
            StrPrintf(file, arrsize(file), L"%s\\%s.mcl", folder, title);
            Add(list, InNewWriteFile(5, file, mcl.Data(), mcl.Count()));
            unsigned     thumbBytes;
            const void * thumb = InGetMceThumbnail(&thumbBytes);
            StrPrintf(file, arrsize(file), L"%s\\%s.jpg", folder, title);
            Add(list, InNewWriteFile(5, file, thumb, thumbBytes));
        }
    }

    if (WinMajor() < 6) {
        const InHostSettings & settings = InSettings();
        wchar_t key[IN_PATH_CHARS], targetFolder[IN_PATH_CHARS];
        FolderOf(targetFolder, target);
        StrPrintf(key, arrsize(key), L"%s\\%s", s_gameUxKey, guid);
        Add(list, InNewRegString(IN_ACTION_MACHINE, settings.machineRoot, key, L"GDFBinaryPath", target));
        Add(list, InNewRegString(IN_ACTION_MACHINE, settings.machineRoot, key, L"GameInstallPath", targetFolder));
        StrPrintf(key, arrsize(key), L"%s\\%s", s_gameUxUserKey, guid);
        Add(list, InNewRegString(IN_ACTION_USER, settings.userRoot, key, L"GDFBinaryPath", target));
        Add(list, InNewRegString(IN_ACTION_USER, settings.userRoot, key, L"GameInstallPath", targetFolder));
    }
}

void InBuildActions (InActionList * list, const wchar_t * target, const wchar_t * imageFile, const void * image,
                     unsigned imageSize) {
    const wchar_t * title = IInStrGetLocalizedGameName();
    wchar_t         targetFolder[IN_PATH_CHARS];
    FolderOf(targetFolder, target);

    Add(list, InNewDirectory(0, targetFolder, false));
    Add(list, InNewExeImage(0, imageFile, image, imageSize));
    AddBoth(list, s_orvaneKey, L"", nullptr);
    AddBoth(list, InRegistryFolder(), L"Path", target);
    wchar_t self[IN_PATH_CHARS];
    OsPathGetModuleFile(self, arrsize(self));
    AddBoth(list, InRegistryFolder(), L"Src", self);

    if (!imageSize)
        AddShellCleanup(list, target);

    static const struct {
        int csidl;
        u32 flags;
        u32 options;
    } ntRows[] = {
        {CSIDL_COMMON_PROGRAMS, 5, 3},
        {CSIDL_PROGRAMS, 6, 3},
        {CSIDL_COMMON_DESKTOPDIRECTORY, 13, 0},
        {CSIDL_DESKTOPDIRECTORY, 14, 0},
    },
      win9xRows[] = {
          {CSIDL_PROGRAMS, 5, 3},
          {CSIDL_DESKTOPDIRECTORY, 13, 0},
      };
    bool     nt    = IsNt();
    auto *   rows  = nt ? ntRows : win9xRows;
    unsigned count = nt ? arrsize(ntRows) : arrsize(win9xRows);
    wchar_t  name9[IN_PATH_CHARS], name10[IN_PATH_CHARS];
    InStringGetWide(9, arrsize(name9), name9);
    InStringGetWide(10, arrsize(name10), name10);
    for (unsigned i = 0; i < count; ++i) {
        wchar_t folder[IN_PATH_CHARS];
        if (!InGetShellFolder(rows[i].csidl, nt, arrsize(folder), folder))
            continue;
        if (rows[i].options & 2) {
            StrCat(folder, L"\\", arrsize(folder));
            StrCat(folder, title, arrsize(folder));
        }
        Add(list, InNewDirectory(rows[i].flags, folder, true));
        Add(list, InNewShortcut(rows[i].flags, folder, title, target, nullptr));
        if (rows[i].options & 1) {
            Add(list, InNewUrlShortcut(rows[i].flags, folder, name9, InStringGet(11)));
            Add(list, InNewUrlShortcut(rows[i].flags, folder, name10, InStringGet(12)));
        }
    }

    wchar_t key[IN_PATH_CHARS];
    StrPrintf(key, arrsize(key), L"%s%s", s_uninstallKey, ProductGetName());
    AddBoth(list, key, L"", nullptr);
    AddBoth(list, key, L"DisplayName", title);
    wchar_t uninstall[IN_PATH_CHARS + 16];
    StrPrintf(uninstall, arrsize(uninstall), L"\"%s\" -uninstall", target);
    AddBoth(list, key, L"UninstallString", uninstall);

    if (!imageSize) {
        wchar_t pattern[IN_PATH_CHARS];
        PathSetExtension(pattern, target, L".dat", arrsize(pattern));
        Add(list, InNewDeleteFiles(0, pattern));
        PathSetExtension(pattern, target, L".tmp", arrsize(pattern));
        Add(list, InNewDeleteFiles(0, pattern));
        StrPrintf(pattern, arrsize(pattern), L"%s\\*.log", targetFolder);
        Add(list, InNewDeleteFiles(0, pattern));
    }
}

//============================================================================
// Installing and uninstalling
//============================================================================
bool InInstallToFolder (const void * image, unsigned imageSize, const wchar_t * targetPath, bool relaunch) {
    wchar_t imageFile[IN_PATH_CHARS];
    StrCopy(imageFile, targetPath, arrsize(imageFile));
    wchar_t self[IN_PATH_CHARS], full[IN_PATH_CHARS];
    OsPathGetModuleFile(self, arrsize(self));
    // The running file cannot be replaced while it runs; the launcher puts
    // the copy in place after this process ends.
    if (PathFromString(full, targetPath, arrsize(full)) && !StrCmpI(full, self))
        PathSetExtension(imageFile, targetPath, L".tmp", arrsize(imageFile));

    InActionList list;
    InActionListInit(&list);
    InBuildActions(&list, targetPath, imageFile, image, imageSize);
    bool ok = InApplyActions(&list);
    InActionListDestroy(&list);
    if (!ok)
        return false;
    // An image that is not a valid executable for this machine is refused.
    if (!InSettings().quiet && !OsPatchInstall(image, imageSize, imageFile, relaunch))
        return false;
    return true;
}

bool InValidateInstalledPath (HKEY root, const wchar_t * path) {
    wchar_t full[IN_PATH_CHARS];
    if (!path[0] || PathIsRelative(path) || !PathFromString(full, path, arrsize(full)) || StrCmpI(full, path))
        return false;
    if (StrCmpI(OsPathGetExtension(path), L".exe"))
        return false;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // The uninstall deletes files and the folder itself: never at a root.
    if (OsPathFolderLength(path) <= OsPathDriveLength(path) + 1)
        return false;

    // The installation registered this very path for its uninstall.
    wchar_t key[IN_PATH_CHARS], expected[IN_PATH_CHARS + 16], stored[IN_PATH_CHARS + 16];
    StrPrintf(key, arrsize(key), L"%s%s", s_uninstallKey, ProductGetName());
    StrPrintf(expected, arrsize(expected), L"\"%s\" -uninstall", path);
    HKEY handle = OsRegOpenKey(root, key, KEY_READ);
    OsRegGetString(handle, L"UninstallString", arrsize(stored), stored);
    OsRegCloseKey(handle);
    return stored[0] && !StrCmpI(stored, expected);
}

void InUninstall () {
    const InHostSettings & settings = InSettings();
    wchar_t                path[IN_PATH_CHARS];
    unsigned               found = InGetInstallPathFound(arrsize(path), path);
    if (!found)
        return;
    HKEY root = (found & 2) ? settings.userRoot : settings.machineRoot;
    if (!InValidateInstalledPath(root, path)) {
        LogPrintW(LOG_ERROR, L"Uninstall: '%s' is not the installed program", path);
        return;
    }

    InActionList list;
    InActionListInit(&list);
    InBuildActions(&list, path, path, nullptr, 0);
    InRevertActions(&list, (found & 2) ? IN_ACTION_MACHINE : IN_ACTION_USER);
    InActionListDestroy(&list);

    OsRegDeleteKey(settings.machineRoot, InRegistryFolder());
    OsRegDeleteKey(settings.userRoot, InRegistryFolder());
    // The company key was kept by the values just deleted; it goes once empty.
    InRegDeleteEmptyKey(settings.machineRoot, L"Software\\Orvane");
    InRegDeleteEmptyKey(settings.userRoot, L"Software\\Orvane");

    if (!settings.quiet) {
        wchar_t text[1024];
        InStringGetWide(14, arrsize(text), text);
        MessageBoxW(nullptr, text, IInStrGetLocalizedGameName(), MB_OK);
    }
}
