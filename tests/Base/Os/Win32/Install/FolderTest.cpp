// FolderTest: tests of the install folder choice: the default folder, the folder check and the folder picker.
#include "Base/Os/Win32/Install/InstallInt.h"
#include "Base/Os/Win32/Install/InstallForTest.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsReg.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Str.h"
#include "InstallTestStart.h"
#include "TestUtil.h"

namespace {

const wchar_t kFolderScratchKey[] = L"Software\\ValdrenFolderTest";

std::wstring FolderCurrentDir () {
    return TestCurrentFolder();
}

bool FolderExists (const std::wstring & path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void FolderWriteFile (const std::wstring & path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << "cannot write " << ::testing::PrintToString(path);
    CloseHandle(file);
}

// Every entry below a folder, folders too, so that a leftover shows by name.
void FolderCollect (const std::wstring & folder, std::vector<std::wstring> * out) {
    WIN32_FIND_DATAW data;
    HANDLE           find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        out->push_back(folder + L"\\" + name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            FolderCollect(folder + L"\\" + name, out);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

std::wstring FolderSystemText (DWORD error) {
    wchar_t text[1024];
    OsGetErrorText(error, 1024, text);
    return text;
}

// A scratch folder, scratch registry roots and shell folders, and every seam
// of the folder choice reset around each test.
class FolderTest : public ::testing::Test {
protected:
    void SetUp () override {
        InstallTestStart();
        InGetHostSettings(&m_saved);
        RegDeleteTreeW(HKEY_CURRENT_USER, kFolderScratchKey);
        m_machine = OsRegCreateKey(HKEY_CURRENT_USER, (std::wstring(kFolderScratchKey) + L"\\Machine").c_str(),
                                   KEY_ALL_ACCESS);
        m_user    = OsRegCreateKey(HKEY_CURRENT_USER, (std::wstring(kFolderScratchKey) + L"\\User").c_str(),
                                   KEY_ALL_ACCESS);
        ASSERT_TRUE(m_machine && m_user);

        m_scratch = FolderCurrentDir() + L"\\FolderScratch";
        TestRemoveTree(m_scratch);
        ASSERT_TRUE(CreateDirectoryW(m_scratch.c_str(), nullptr));
        m_shell = m_scratch + L"\\Shell";
        CreateDirectoryW(m_shell.c_str(), nullptr);
        InHostSettings settings = {m_machine, m_user, m_shell.c_str(), m_scratch.c_str(), true};
        InSetHostSettings(settings);

        InFolderSetDiskFreeForTest(true, 100000ull * 1000000ull);
        InFolderSetWin9xForTest(0);
        InFolderSetProgramFileForTest(nullptr);
        InFolderCaptureMessagesForTest(true);
        InFolderSetSystemDialogForTest(nullptr);
        InFolderSetDialogHookForTest(nullptr, nullptr);
    }
    void TearDown () override {
        InFolderSetDiskFreeForTest(false, 0);
        InFolderSetWin9xForTest(-1);
        InFolderSetProgramFileForTest(nullptr);
        InFolderCaptureMessagesForTest(false);
        InFolderSetSystemDialogForTest(nullptr);
        InFolderSetDialogHookForTest(nullptr, nullptr);
        InSetHostSettings(m_saved);
        OsRegCloseKey(m_machine);
        OsRegCloseKey(m_user);
        RegDeleteTreeW(HKEY_CURRENT_USER, kFolderScratchKey);
        TestRemoveTree(m_scratch);
    }
    std::vector<std::wstring> Entries () {
        std::vector<std::wstring> entries;
        FolderCollect(m_scratch, &entries);
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    // The last message box: its text, or "<none>".
    std::wstring Message (unsigned * count = nullptr) {
        const wchar_t * text = nullptr;
        unsigned        n    = InFolderGetMessageForTest(nullptr, &text, nullptr);
        if (count)
            *count = n;
        return n ? std::wstring(text) : std::wstring(L"<none>");
    }

    InHostSettings m_saved;
    HKEY           m_machine = nullptr;
    HKEY           m_user    = nullptr;
    std::wstring   m_scratch, m_shell;
};

//============================================================================
// The default folder
//============================================================================
enum FolderProgramFiles { FOLDER_PF_NONE, FOLDER_PF_USABLE, FOLDER_PF_BLOCKED };

struct FolderDefaultCase {
    const char *       name;
    bool               registered;    // "Path" names scratch\Games\Valdren\Valdren.exe
    const wchar_t *    programName;   // the program's own file, in scratch\Setup
    FolderProgramFiles programFiles;  // the shell's program files folder
    bool               personal;      // the shell's personal folder exists
    bool               registryDir;   // "ProgramFilesDir" names scratch\PF (not there yet)
    const wchar_t *    expected;      // "~" stands for the scratch folder
};

TEST_F(FolderTest, DefaultFolderCases) {
    const FolderDefaultCase cases[] = {
        {"registered install first", true, L"VdSetup.exe", FOLDER_PF_USABLE, true, true, L"~\\Games\\Valdren"},
        {"set-up program's folder", false, L"VdSetup.exe", FOLDER_PF_USABLE, true, true, L"~\\Setup"},
        {"full set-up program's folder", false, L"VdSetupFull.exe", FOLDER_PF_USABLE, true, true, L"~\\Setup"},
        {"set-up name only exactly", false, L"vdsetup.exe", FOLDER_PF_USABLE, true, true,
         L"~\\Shell\\ProgramFiles\\Valdren"},
        {"program files", false, L"Vd.exe", FOLDER_PF_USABLE, true, true, L"~\\Shell\\ProgramFiles\\Valdren"},
        {"unusable program files", false, L"Vd.exe", FOLDER_PF_BLOCKED, true, true, L"~\\Shell\\Personal\\Valdren"},
        {"no program files", false, L"Vd.exe", FOLDER_PF_NONE, true, true, L"~\\Shell\\Personal\\Valdren"},
        {"registered program files", false, L"Vd.exe", FOLDER_PF_NONE, false, true, L"~\\PF\\Valdren"},
        {"nothing usable", false, L"Vd.exe", FOLDER_PF_BLOCKED, false, false, L"C:\\Valdren"},
    };
    const std::wstring games = m_scratch + L"\\Games\\Valdren\\Valdren.exe";
    for (const FolderDefaultCase & row : cases) {
        SCOPED_TRACE(row.name);
        TestRemoveTree(m_shell);
        CreateDirectoryW(m_shell.c_str(), nullptr);
        RegDeleteTreeW(m_user, L"Software");
        RegDeleteTreeW(m_machine, L"Software");
        if (row.registered) {
            HKEY key = OsRegCreateKey(m_user, L"Software\\Orvane\\Valdren", KEY_ALL_ACCESS);
            OsRegSetString(key, L"Path", games.c_str());
            OsRegCloseKey(key);
        }
        const std::wstring program = m_scratch + L"\\Setup\\" + row.programName;
        InFolderSetProgramFileForTest(program.c_str());
        if (row.programFiles != FOLDER_PF_NONE) {
            CreateDirectoryW((m_shell + L"\\ProgramFiles").c_str(), nullptr);
            if (row.programFiles == FOLDER_PF_BLOCKED)
                FolderWriteFile(m_shell + L"\\ProgramFiles\\Valdren");
        }
        if (row.personal)
            CreateDirectoryW((m_shell + L"\\Personal").c_str(), nullptr);
        if (row.registryDir) {
            HKEY key = OsRegCreateKey(m_machine, L"Software\\Microsoft\\Windows\\CurrentVersion", KEY_ALL_ACCESS);
            OsRegSetString(key, L"ProgramFilesDir", (m_scratch + L"\\PF").c_str());
            OsRegCloseKey(key);
        }
        const std::vector<std::wstring> before = Entries();

        wchar_t folder[MAX_PATH];
        InGetDefaultInstallFolder(MAX_PATH, folder);
        std::wstring expected = row.expected;
        if (expected[0] == L'~')
            expected = m_scratch + expected.substr(1);
        EXPECT_EQ(expected, std::wstring(folder));
        // Trying a candidate leaves nothing behind, its new parents included.
        EXPECT_EQ(before, Entries());
    }
}

TEST_F(FolderTest, DefaultFolderAssertions) {
    wchar_t folder[4];
    EXPECT_ASSERTION(InGetDefaultInstallFolder(0, folder), "chars");
    EXPECT_ASSERTION(InGetDefaultInstallFolder(4, nullptr), "directory");
}

//============================================================================
// The folder check
//============================================================================
TEST_F(FolderTest, RefusedNamesSayWhy) {
    const std::wstring file = m_scratch + L"\\AFile";
    FolderWriteFile(file);
    const struct {
        std::wstring folder;
        std::wstring message;
    } cases[] = {
        {L"", L"Invalid folder name " + FolderSystemText(3) + L" (3)"},
        {file, L"Error: unable to create folder. " + FolderSystemText(ERROR_ALREADY_EXISTS) + L" (183)"},
    };
    for (const auto & row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.folder));
        InFolderCaptureMessagesForTest(true);
        wchar_t folder[MAX_PATH];
        StrCopy(folder, row.folder.c_str(), MAX_PATH);
        HWND owner = (HWND)(ULONG_PTR)0x1234;
        EXPECT_FALSE(InValidateFolder(owner, MAX_PATH, folder));
        const wchar_t * caption = nullptr;
        const wchar_t * text    = nullptr;
        HWND            shownTo = nullptr;
        EXPECT_EQ(1u, InFolderGetMessageForTest(&caption, &text, &shownTo));
        EXPECT_EQ(row.message, std::wstring(text));
        EXPECT_EQ(std::wstring(L"Invalid folder name"), caption);
        EXPECT_EQ(owner, shownTo);
        // A refused folder is left as the user typed it.
        EXPECT_EQ(row.folder, std::wstring(folder));
    }
    EXPECT_EQ(std::vector<std::wstring>({file, m_shell}), Entries());
}

TEST_F(FolderTest, DiskSpaceNeedDependsOnTheSystemFamily) {
    const struct {
        int          win9x;
        u64          freeBytes;
        const char * message;   // null: accepted
    } cases[] = {
        {0, 3599999999ull, "Not enough space.\nRequired:  3600 MB\nAvailable: 3599 MB"},
        {0, 3600000000ull, nullptr},
        {1, 3599999999ull, nullptr},
        {1, 1999999999ull, "Not enough space.\nRequired:  2000 MB\nAvailable: 1999 MB"},
        {0, 0, "Not enough space.\nRequired:  3600 MB\nAvailable: 0 MB"},
    };
    for (const auto & row : cases) {
        SCOPED_TRACE(::testing::Message() << "9x " << row.win9x << ", " << row.freeBytes << " bytes");
        InFolderSetWin9xForTest(row.win9x);
        InFolderSetDiskFreeForTest(true, row.freeBytes);
        InFolderCaptureMessagesForTest(true);
        wchar_t folder[MAX_PATH];
        StrCopy(folder, (m_scratch + L"\\New\\Valdren").c_str(), MAX_PATH);
        EXPECT_EQ(row.message == nullptr, InValidateFolder(nullptr, MAX_PATH, folder));
        wchar_t expected[256] = L"<none>";
        if (row.message)
            OsStrToWide(expected, row.message, 256);
        EXPECT_EQ(std::wstring(expected), Message());
        // Refused or not, the folders the check made are gone.
        EXPECT_EQ(std::vector<std::wstring>({m_shell}), Entries());
    }
}

TEST_F(FolderTest, CheckKeepsWhatWasThereAndRemovesWhatItMade) {
    const std::wstring kept  = m_scratch + L"\\Kept";
    const std::wstring empty = m_scratch + L"\\Empty";
    CreateDirectoryW(kept.c_str(), nullptr);
    FolderWriteFile(kept + L"\\Valdren.dat");
    CreateDirectoryW(empty.c_str(), nullptr);
    const std::vector<std::wstring> before = Entries();

    // Relative names come back full; each passes and leaves the disk as it was.
    const struct {
        std::wstring given;
        std::wstring full;
    } cases[] = {
        {L"FolderScratch\\Kept", kept},
        {empty, empty},
        {L"FolderScratch\\A\\B\\C", m_scratch + L"\\A\\B\\C"},
        {kept + L"\\Sub", kept + L"\\Sub"},
    };
    for (const auto & row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.given));
        wchar_t folder[MAX_PATH];
        StrCopy(folder, row.given.c_str(), MAX_PATH);
        EXPECT_TRUE(InValidateFolder(nullptr, MAX_PATH, folder));
        EXPECT_EQ(row.full, std::wstring(folder));
        EXPECT_EQ(before, Entries());
        EXPECT_EQ(L"<none>", Message());
    }
}

//============================================================================
// The folder picker
//============================================================================
unsigned     g_folderDialogOpened;
HRESULT      g_folderSystemResult;
const wchar_t * g_folderSystemChoice;

HRESULT FolderSystemDialog (unsigned chars, wchar_t * folder) {
    if (SUCCEEDED(g_folderSystemResult))
        StrCopy(folder, g_folderSystemChoice, chars);
    return g_folderSystemResult;
}

void FolderCountOpen (HWND dialog, void *) {
    ++g_folderDialogOpened;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
}

TEST_F(FolderTest, SystemDialogDecidesUnlessItFails) {
    const struct {
        HRESULT         result;
        bool            chosen;
        const wchar_t * folder;   // afterwards
        unsigned        fallbackOpened;
    } cases[] = {
        {HRESULT_FROM_WIN32(ERROR_CANCELLED), false, L"C:\\Given", 0},
        {S_OK, true, L"D:\\Chosen", 0},
        {E_NOINTERFACE, false, L"C:\\Given", 1},
    };
    InFolderSetSystemDialogForTest(FolderSystemDialog);
    InFolderSetDialogHookForTest(FolderCountOpen, nullptr);
    for (const auto & row : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << row.result);
        g_folderDialogOpened = 0;
        g_folderSystemResult = row.result;
        g_folderSystemChoice = L"D:\\Chosen";
        wchar_t folder[MAX_PATH] = L"C:\\Given";
        EXPECT_EQ(row.chosen, InBrowseForFolder(MAX_PATH, folder));
        EXPECT_EQ(std::wstring(row.folder), std::wstring(folder));
        EXPECT_EQ(row.fallbackOpened, g_folderDialogOpened);
    }
}

// What a test hook saw of the dialog as it opened.
struct FolderDialogProbe {
    HWND                      dialog = nullptr;
    std::wstring              caption, editText, treeClass, editClass, rootText;
    std::vector<std::wstring> texts;   // labels 101, 102, buttons 1, 2
    LOGFONTW                  editFont        = {};
    HFONT                     editFontHandle  = nullptr;
    HFONT                     labelFontHandle = nullptr;
    std::wstring              dialogFace, treeFace;
    SIZE                      client = {}, expectedClient = {};
    POINT                     offCentre = {};
    bool                      treeIcons = false;
    unsigned                  treeItems = 0;
};

std::wstring FolderFontFace (HWND window) {
    LOGFONTW font = {};
    GetObjectW((HFONT)SendMessageW(window, WM_GETFONT, 0, 0), sizeof(font), &font);
    return font.lfFaceName;
}

std::wstring FolderWindowText (HWND window) {
    wchar_t text[MAX_PATH] = {};
    GetWindowTextW(window, text, MAX_PATH);
    return text;
}

std::wstring FolderClassName (HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring FolderTreeText (HWND tree, HTREEITEM handle) {
    wchar_t text[MAX_PATH] = {};
    TVITEMW item           = {};
    item.mask              = TVIF_TEXT;
    item.hItem             = handle;
    item.pszText           = text;
    item.cchTextMax        = MAX_PATH;
    if (!handle || !TreeView_GetItem(tree, &item))
        return L"<no item>";
    return text;
}

// The steps a test takes in the open dialog, one per timer tick, so that
// each runs from the dialog's own message loop after the one before.
typedef void (*FolderStep)(HWND dialog);
std::vector<FolderStep> g_folderSteps;
size_t                  g_folderStepNext;
FolderDialogProbe *     g_folderProbe;

void CALLBACK FolderNextStep (HWND dialog, UINT, UINT_PTR id, DWORD) {
    if (g_folderStepNext >= g_folderSteps.size()) {
        KillTimer(dialog, id);
        return;
    }
    g_folderSteps[g_folderStepNext++](dialog);
}

void FolderPress (HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

void FolderProbeDialog (HWND dialog, void * param) {
    FolderDialogProbe * probe = (FolderDialogProbe *)param;
    ++g_folderDialogOpened;
    probe->dialog    = dialog;
    probe->caption   = FolderWindowText(dialog);
    probe->editText  = FolderWindowText(GetDlgItem(dialog, 103));
    probe->treeClass = FolderClassName(GetDlgItem(dialog, 104));
    probe->editClass = FolderClassName(GetDlgItem(dialog, 103));
    for (int id : {101, 102, IDOK, IDCANCEL})
        probe->texts.push_back(FolderWindowText(GetDlgItem(dialog, id)));
    probe->editFontHandle  = (HFONT)SendDlgItemMessageW(dialog, 103, WM_GETFONT, 0, 0);
    probe->labelFontHandle = (HFONT)SendDlgItemMessageW(dialog, 101, WM_GETFONT, 0, 0);
    GetObjectW(probe->editFontHandle, sizeof(probe->editFont), &probe->editFont);
    RECT client;
    GetClientRect(dialog, &client);
    probe->client = {client.right, client.bottom};
    RECT units    = {0, 0, 313, 178};
    MapDialogRect(dialog, &units);
    probe->expectedClient = {units.right, units.bottom};
    RECT frame;
    GetWindowRect(dialog, &frame);
    int screenWidth, screenHeight;
    OsGetScreenSize(&screenWidth, &screenHeight);
    probe->offCentre  = {(frame.left + frame.right) / 2 - screenWidth / 2, (frame.top + frame.bottom) / 2 - screenHeight / 2};
    probe->dialogFace = FolderFontFace(dialog);
    probe->treeFace   = FolderFontFace(GetDlgItem(dialog, 104));
    probe->treeIcons  = TreeView_GetImageList(GetDlgItem(dialog, 104), TVSIL_NORMAL) != nullptr;

    HWND tree        = GetDlgItem(dialog, 104);
    probe->treeItems = (unsigned)TreeView_GetCount(tree);
    probe->rootText  = FolderTreeText(tree, TreeView_GetRoot(tree));

    g_folderStepNext = 0;
    SetTimer(dialog, 1, 10, FolderNextStep);
}

class FolderDialogTest : public FolderTest {
protected:
    void SetUp () override {
        FolderTest::SetUp();
        g_folderDialogOpened = 0;
        g_folderSystemResult = E_NOINTERFACE;
        InFolderSetSystemDialogForTest(FolderSystemDialog);
        InFolderSetDialogHookForTest(FolderProbeDialog, &m_probe);
        g_folderProbe = &m_probe;
        g_folderSteps.clear();
    }
    FolderDialogProbe m_probe;
};

TEST_F(FolderDialogTest, OpensWithItsControlsAndTextsAndCancels) {
    g_folderSteps = {[](HWND dialog) { FolderPress(dialog, IDCANCEL); }};
    wchar_t folder[MAX_PATH] = L"C:\\Games\\Valdren";
    EXPECT_FALSE(InBrowseForFolder(MAX_PATH, folder));
    EXPECT_EQ(1u, g_folderDialogOpened);
    EXPECT_EQ(std::wstring(L"C:\\Games\\Valdren"), folder);

    EXPECT_EQ(L"Select installation folder", m_probe.caption);
    EXPECT_EQ(std::vector<std::wstring>({L"&Location", L"&Folders", L"OK", L"Cancel"}), m_probe.texts);
    EXPECT_EQ(L"C:\\Games\\Valdren", m_probe.editText);
    EXPECT_EQ(L"SysTreeView32", m_probe.treeClass);
    EXPECT_EQ(0, _wcsicmp(L"Edit", m_probe.editClass.c_str()));
    EXPECT_EQ(m_probe.expectedClient.cx, m_probe.client.cx);
    EXPECT_EQ(m_probe.expectedClient.cy, m_probe.client.cy);
    EXPECT_EQ(std::wstring(L"MS Shell Dlg"), m_probe.editFont.lfFaceName);
    EXPECT_EQ(12, m_probe.editFont.lfHeight);
    EXPECT_EQ(FW_NORMAL, m_probe.editFont.lfWeight);
    EXPECT_EQ(DEFAULT_CHARSET, m_probe.editFont.lfCharSet);
    EXPECT_EQ(OUT_TT_ONLY_PRECIS, m_probe.editFont.lfOutPrecision);
    EXPECT_EQ(FF_SWISS | VARIABLE_PITCH, m_probe.editFont.lfPitchAndFamily);
    EXPECT_EQ(m_probe.editFontHandle, m_probe.labelFontHandle);
    // The template's own font stays on the dialog and its tree.
    EXPECT_EQ(L"MS Sans Serif", m_probe.dialogFace);
    EXPECT_EQ(L"MS Sans Serif", m_probe.treeFace);
    EXPECT_NEAR(0, m_probe.offCentre.x, 1);
    EXPECT_NEAR(0, m_probe.offCentre.y, 1);
    EXPECT_TRUE(m_probe.treeIcons);
    // The tree starts with the desktop alone.
    EXPECT_EQ(1u, m_probe.treeItems);
    EXPECT_NE(L"", m_probe.rootText);
}

TEST_F(FolderDialogTest, WindowsNineXFamilyUsesTheSystemGuiFont) {
    InFolderSetWin9xForTest(1);
    g_folderSteps = {[](HWND dialog) { FolderPress(dialog, IDCANCEL); }};
    wchar_t folder[MAX_PATH] = L"C:\\Games\\Valdren";
    EXPECT_FALSE(InBrowseForFolder(MAX_PATH, folder));
    EXPECT_EQ((HFONT)GetStockObject(DEFAULT_GUI_FONT), m_probe.editFontHandle);
}

TEST_F(FolderDialogTest, OkTakesACheckedFolderOnly) {
    // An empty name is refused in a box owned by the dialog, which stays
    // open; then a new folder passes, comes back full and is not left on disk.
    const std::wstring picked = m_scratch + L"\\Picked\\Valdren";
    g_folderSteps = {
        [](HWND dialog) { SetDlgItemTextW(dialog, 103, L""); },
        [](HWND dialog) { FolderPress(dialog, IDOK); },
        [](HWND dialog) { SetDlgItemTextW(dialog, 103, L"FolderScratch\\Picked\\Valdren"); },
        [](HWND dialog) { FolderPress(dialog, IDOK); },
    };
    wchar_t folder[MAX_PATH] = L"C:\\Games\\Valdren";
    EXPECT_TRUE(InBrowseForFolder(MAX_PATH, folder));
    EXPECT_EQ(picked, std::wstring(folder));
    EXPECT_FALSE(FolderExists(m_scratch + L"\\Picked"));

    const wchar_t * text  = nullptr;
    HWND            owner = nullptr;
    EXPECT_EQ(1u, InFolderGetMessageForTest(nullptr, &text, &owner));
    EXPECT_EQ(L"Invalid folder name " + FolderSystemText(3) + L" (3)", std::wstring(text));
    EXPECT_EQ(m_probe.dialog, owner);
}

// The edit box after selecting the item: the item's folder + "\Valdren", or
// the folder the dialog opened with for an item outside the file system.
std::wstring FolderSelect (HWND dialog, HTREEITEM item) {
    TreeView_SelectItem(GetDlgItem(dialog, 104), item);
    return FolderWindowText(GetDlgItem(dialog, 103));
}

std::vector<HTREEITEM> FolderChildren (HWND tree, HTREEITEM parent) {
    TreeView_Expand(tree, parent, TVE_EXPAND);
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = TreeView_GetChild(tree, parent); child; child = TreeView_GetNextSibling(tree, child))
        children.push_back(child);
    return children;
}

bool FolderIsPathPrefix (const std::wstring & prefix, const std::wstring & path) {
    if (prefix.size() > path.size() || _wcsnicmp(prefix.c_str(), path.c_str(), prefix.size()))
        return false;
    return prefix.size() == path.size() || prefix.back() == L'\\' || path[prefix.size()] == L'\\';
}

// Walks from the desktop down to the folder as a person would, expanding
// the item whose selection names a folder on the way; where no item of a
// level leads there, the items outside the file system (the computer) are
// opened in turn.
HTREEITEM FolderWalkFrom (HWND dialog, HTREEITEM at, const std::wstring & target, unsigned depth,
                          unsigned * outsideItems) {
    if (!at || depth >= 32)
        return nullptr;
    HWND                   tree = GetDlgItem(dialog, 104);
    HTREEITEM              next = nullptr;
    std::vector<HTREEITEM> outside;
    for (HTREEITEM child : FolderChildren(tree, at)) {
        std::wstring text = FolderSelect(dialog, child);
        if (text == L"C:\\Games\\Valdren") {
            ++*outsideItems;
            outside.push_back(child);
            continue;
        }
        const std::wstring suffix = L"\\Valdren";
        if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix))
            continue;
        std::wstring folder = text.substr(0, text.size() - suffix.size());
        if (folder.size() > 3 && folder.back() == L'\\')
            folder.pop_back();
        if (!_wcsicmp(folder.c_str(), target.c_str()))
            return child;
        // The rest of the level is still looked at, for the items outside.
        if (!next && FolderIsPathPrefix(folder, target))
            next = child;
    }
    if (next)
        return FolderWalkFrom(dialog, next, target, depth + 1, outsideItems);
    for (HTREEITEM item : outside)
        if (HTREEITEM found = FolderWalkFrom(dialog, item, target, depth + 1, outsideItems))
            return found;
    return nullptr;
}

HTREEITEM FolderWalkTo (HWND dialog, const std::wstring & target, unsigned * outsideItems) {
    return FolderWalkFrom(dialog, TreeView_GetRoot(GetDlgItem(dialog, 104)), target, 0, outsideItems);
}

struct FolderTreeSeen {
    bool                      found = false;
    unsigned                  outsideItems = 0;
    std::vector<std::wstring> children, childEdits;
    int                       emptyChildren = -1;   // cChildren of the empty folder once expanded
    int                       fullChildren  = -1;   // of a folder that holds one
};
FolderTreeSeen  g_folderTreeSeen;
std::wstring    g_folderTreeTarget;

TEST_F(FolderDialogTest, TreeOffersVisibleFoldersInOrder) {
    // Folders only, hidden ones left out, in the shell's order of names.
    const std::wstring root = InstallTestDriveFolder(L"VdFolderTree");
    TestRemoveTree(root);
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr)) << ::testing::PrintToString(root);
    for (const wchar_t * name : {L"Beta", L"alpha", L"Gamma", L"b2", L"Hidden", L"Gamma\\Inner"})
        CreateDirectoryW((root + L"\\" + name).c_str(), nullptr);
    SetFileAttributesW((root + L"\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    FolderWriteFile(root + L"\\file.txt");
    TestRemoveTree(m_shell);
    g_folderTreeTarget = root;
    g_folderTreeSeen   = FolderTreeSeen();

    g_folderSteps = {
        [](HWND dialog) {
            FolderTreeSeen & seen = g_folderTreeSeen;
            HWND             tree = GetDlgItem(dialog, 104);
            HTREEITEM        item = FolderWalkTo(dialog, g_folderTreeTarget, &seen.outsideItems);
            seen.found            = item != nullptr;
            if (!item)
                return;
            for (HTREEITEM child : FolderChildren(tree, item)) {
                std::wstring text = FolderTreeText(tree, child);
                seen.children.push_back(text);
                seen.childEdits.push_back(FolderSelect(dialog, child));
                int * count = text == L"alpha" ? &seen.emptyChildren : text == L"Gamma" ? &seen.fullChildren : nullptr;
                if (!count)
                    continue;
                FolderChildren(tree, child);
                TVITEMW query = {};
                query.mask    = TVIF_CHILDREN;
                query.hItem   = child;
                TreeView_GetItem(tree, &query);
                *count = query.cChildren;
            }
        },
        [](HWND dialog) { FolderPress(dialog, IDCANCEL); },
    };
    wchar_t folder[MAX_PATH] = L"C:\\Games\\Valdren";
    EXPECT_FALSE(InBrowseForFolder(MAX_PATH, folder));
    TestRemoveTree(root);
    EXPECT_EQ(std::wstring(L"C:\\Games\\Valdren"), folder);

    const FolderTreeSeen & seen = g_folderTreeSeen;
    ASSERT_TRUE(seen.found) << "no way down to " << ::testing::PrintToString(root);
    // The computer itself is outside the file system.
    EXPECT_GE(seen.outsideItems, 1u);
    EXPECT_EQ(std::vector<std::wstring>({L"alpha", L"b2", L"Beta", L"Gamma"}), seen.children);
    EXPECT_EQ(std::vector<std::wstring>({root + L"\\alpha\\Valdren", root + L"\\b2\\Valdren",
                                         root + L"\\Beta\\Valdren", root + L"\\Gamma\\Valdren"}),
              seen.childEdits);
    EXPECT_EQ(0, seen.emptyChildren);
    EXPECT_EQ(1, seen.fullChildren);
}

}  // namespace
