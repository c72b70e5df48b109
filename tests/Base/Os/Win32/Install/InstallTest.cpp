// InstallTest: tests of installing and uninstalling in a scratch folder and scratch registry roots.
// Also the texts the installer writes.
#include "Base/Os/Win32/Install/InstallInt.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsReg.h"
#include "InstallTestStart.h"
#include "TestUtil.h"

namespace {

const wchar_t kScratchKey[] = L"Software\\ValdrenInstallTest";

// A root under which no key can be made, as the machine's hive is for a
// process without the right to write it. (Wine lets a read-only handle
// create sub-keys, so a handle that names no key stands in.)
const HKEY kDeniedRoot = (HKEY)(ULONG_PTR)0x0BADBAD0;

std::string ReadWhole (const std::wstring & path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string data(GetFileSize(file, nullptr), '\0');
    DWORD       read = 0;
    ReadFile(file, data.data(), (DWORD)data.size(), &read, nullptr);
    CloseHandle(file);
    return data;
}

void WriteWhole (const std::wstring & path, const std::string & data) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD  written;
    ::WriteFile(file, data.data(), (DWORD)data.size(), &written, nullptr);
    CloseHandle(file);
}

bool Exists (const std::wstring & path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring RegString (HKEY root, const wchar_t * key, const wchar_t * value) {
    wchar_t text[MAX_PATH];
    HKEY    handle = OsRegOpenKey(root, key, KEY_READ);
    OsRegGetString(handle, value, MAX_PATH, text);
    OsRegCloseKey(handle);
    return text;
}

bool KeyExists (HKEY root, const wchar_t * key) {
    HKEY handle = OsRegOpenKey(root, key, KEY_READ);
    OsRegCloseKey(handle);
    return handle != nullptr;
}

// Every value below a key, as "path\name", so that leftovers show by name.
void CollectValues (HKEY key, const std::wstring & path, std::vector<std::wstring> * out) {
    wchar_t name[MAX_PATH];
    for (DWORD i = 0;; ++i) {
        DWORD chars = MAX_PATH;
        if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        out->push_back(path + L"[" + name + L"]");
    }
    for (DWORD i = 0;; ++i) {
        DWORD chars = MAX_PATH;
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            CollectValues(sub, path + L"\\" + name, out);
            RegCloseKey(sub);
        }
    }
}

// Every file below a folder.
void CollectFiles (const std::wstring & folder, std::vector<std::wstring> * out) {
    WIN32_FIND_DATAW data;
    HANDLE           find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectFiles(folder + L"\\" + name, out);
        else
            out->push_back(folder + L"\\" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp () override {
        InstallTestStart();
        InGetHostSettings(&m_saved);
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratchKey);
        m_machine = OsRegCreateKey(HKEY_CURRENT_USER, (std::wstring(kScratchKey) + L"\\Machine").c_str(), KEY_ALL_ACCESS);
        m_user    = OsRegCreateKey(HKEY_CURRENT_USER, (std::wstring(kScratchKey) + L"\\User").c_str(), KEY_ALL_ACCESS);
        ASSERT_TRUE(m_machine && m_user);

        m_scratch = InstallTestDriveFolder(L"VdInstallScratch");
        TestRemoveTree(m_scratch);
        CreateDirectoryW(m_scratch.c_str(), nullptr);
        m_shell = m_scratch + L"\\Shell";
        m_temp  = m_scratch + L"\\Temp";
        CreateDirectoryW(m_shell.c_str(), nullptr);
        CreateDirectoryW(m_temp.c_str(), nullptr);
        Point(m_machine, m_user);
        m_target = m_scratch + L"\\Games\\Valdren\\Valdren.exe";
    }
    void TearDown () override {
        InSetHostSettings(m_saved);
        OsRegCloseKey(m_machine);
        OsRegCloseKey(m_user);
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratchKey);
        TestRemoveTree(m_scratch);
    }
    void Point (HKEY machine, HKEY user) {
        InHostSettings settings = {machine, user, m_shell.c_str(), m_temp.c_str(), true};
        InSetHostSettings(settings);
    }
    std::vector<std::wstring> AllValues () {
        std::vector<std::wstring> values;
        CollectValues(m_machine, L"M", &values);
        CollectValues(m_user, L"U", &values);
        return values;
    }
    std::vector<std::wstring> AllFiles () {
        std::vector<std::wstring> files;
        CollectFiles(m_scratch, &files);
        return files;
    }

    InHostSettings m_saved;
    HKEY           m_machine = nullptr;
    HKEY           m_user    = nullptr;
    std::wstring   m_scratch, m_shell, m_temp, m_target;
    const char     m_image[14] = "MZ fake image";
};

const wchar_t kFolder[]    = L"Software\\Orvane\\Valdren";
const wchar_t kUninstall[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Valdren";

TEST_F(InstallTest, InstallThenUninstallRevertsEverything) {
    ASSERT_TRUE(InInstallToFolder(m_image, sizeof(m_image), m_target.c_str(), false));

    // The machine-wide alternative worked, so no per-user one was applied.
    EXPECT_EQ(std::string(m_image, sizeof(m_image)), ReadWhole(m_target));
    EXPECT_EQ(m_target, RegString(m_machine, kFolder, L"Path"));
    wchar_t self[MAX_PATH];
    OsPathGetModuleFile(self, MAX_PATH);
    EXPECT_EQ(std::wstring(self), RegString(m_machine, kFolder, L"Src"));
    EXPECT_EQ(L"Valdren", RegString(m_machine, kUninstall, L"DisplayName"));
    EXPECT_EQ(L"\"" + m_target + L"\" -uninstall", RegString(m_machine, kUninstall, L"UninstallString"));
    EXPECT_FALSE(KeyExists(m_user, kFolder));
    EXPECT_FALSE(KeyExists(m_user, kUninstall));
    wchar_t path[MAX_PATH];
    InGetInstallPath(MAX_PATH, path);
    EXPECT_EQ(m_target, path);

    // Start menu with its web links, desktop link; per-user rows skipped.
    const std::wstring menu = m_shell + L"\\CommonPrograms\\Valdren";
    EXPECT_TRUE(Exists(menu + L"\\Valdren.lnk"));
    EXPECT_TRUE(Exists(menu + L"\\Valdren Web Site.url"));
    EXPECT_TRUE(Exists(menu + L"\\Valdren Support Web Site.url"));
    EXPECT_TRUE(Exists(m_shell + L"\\CommonDesktop\\Valdren.lnk"));
    EXPECT_FALSE(Exists(m_shell + L"\\Programs\\Valdren\\Valdren.lnk"));
    EXPECT_FALSE(Exists(m_shell + L"\\Desktop\\Valdren.lnk"));

    // What the program leaves beside itself goes as well; other files stay.
    const std::wstring dir = m_scratch + L"\\Games\\Valdren";
    WriteWhole(dir + L"\\Valdren.dat", "d");
    WriteWhole(dir + L"\\Valdren.tmp", "t");
    WriteWhole(dir + L"\\Client.log", "l");
    WriteWhole(m_scratch + L"\\Games\\Keep.log", "k");
    InSetChapter(3);
    InSetTerritory(42);
    EXPECT_EQ(L"1", RegString(m_machine, kFolder, L"Chapter 3"));
    EXPECT_EQ(42, InGetTerritory());

    InUninstall();
    EXPECT_FALSE(Exists(m_target));
    EXPECT_FALSE(Exists(dir));
    EXPECT_FALSE(KeyExists(m_machine, kFolder));
    EXPECT_FALSE(KeyExists(m_machine, L"Software\\Orvane"));
    EXPECT_FALSE(KeyExists(m_machine, kUninstall));
    EXPECT_EQ(std::vector<std::wstring>(), AllValues());
    EXPECT_EQ(std::vector<std::wstring>{m_scratch + L"\\Games\\Keep.log"}, AllFiles());
    EXPECT_EQ(-1, InGetTerritory());
}

TEST_F(InstallTest, WithoutMachineRightsTheUserAlternativesApply) {
    Point(kDeniedRoot, m_user);
    ASSERT_TRUE(InInstallToFolder(m_image, sizeof(m_image), m_target.c_str(), false));
    EXPECT_EQ(m_target, RegString(m_user, kFolder, L"Path"));
    EXPECT_EQ(L"\"" + m_target + L"\" -uninstall", RegString(m_user, kUninstall, L"UninstallString"));
    EXPECT_FALSE(KeyExists(m_machine, kFolder));
    EXPECT_TRUE(Exists(m_shell + L"\\Programs\\Valdren\\Valdren.lnk"));
    EXPECT_TRUE(Exists(m_shell + L"\\Desktop\\Valdren.lnk"));
    EXPECT_FALSE(Exists(m_shell + L"\\CommonPrograms\\Valdren\\Valdren.lnk"));

    InSetChapter(3);
    EXPECT_EQ(L"1", RegString(m_user, kFolder, L"Chapter 3"));

    InUninstall();
    EXPECT_FALSE(Exists(m_target));
    EXPECT_EQ(std::vector<std::wstring>(), AllValues());
    EXPECT_EQ(std::vector<std::wstring>(), AllFiles());
}

TEST_F(InstallTest, AFailedRequiredActionRevertsWhatWasDone) {
    Point(kDeniedRoot, kDeniedRoot);
    EXPECT_FALSE(InInstallToFolder(m_image, sizeof(m_image), m_target.c_str(), false));
    EXPECT_FALSE(Exists(m_target));
    EXPECT_FALSE(Exists(m_scratch + L"\\Games\\Valdren"));
    EXPECT_EQ(std::vector<std::wstring>(), AllValues());
}

TEST_F(InstallTest, InstallingOverTheRunningProgramWritesTheTmpBesideIt) {
    wchar_t self[MAX_PATH];
    OsPathGetModuleFile(self, MAX_PATH);
    std::wstring tmp = self;
    tmp              = tmp.substr(0, tmp.size() - 4) + L".tmp";
    DeleteFileW(tmp.c_str());
    ASSERT_TRUE(InInstallToFolder(m_image, sizeof(m_image), self, false));
    EXPECT_EQ(std::string(m_image, sizeof(m_image)), ReadWhole(tmp));
    EXPECT_EQ(std::wstring(self), RegString(m_machine, kFolder, L"Path"));
    DeleteFileW(tmp.c_str());
}

TEST_F(InstallTest, UninstallRefusesAPathThatIsNotTheInstalledProgram) {
    // A stored path that the uninstall entry does not name, and one at a root.
    const std::wstring other = m_scratch + L"\\Other.exe";
    WriteWhole(other, "x");
    HKEY key = OsRegCreateKey(m_user, kFolder, KEY_ALL_ACCESS);
    OsRegSetString(key, L"Path", other.c_str());
    OsRegCloseKey(key);
    EXPECT_FALSE(InValidateInstalledPath(m_user, other.c_str()));
    InUninstall();
    EXPECT_TRUE(Exists(other));
    EXPECT_EQ(other, RegString(m_user, kFolder, L"Path"));

    key = OsRegCreateKey(m_user, kUninstall, KEY_ALL_ACCESS);
    OsRegSetString(key, L"UninstallString", (L"\"" + other + L"\" -uninstall").c_str());
    OsRegCloseKey(key);
    EXPECT_TRUE(InValidateInstalledPath(m_user, other.c_str()));
    EXPECT_FALSE(InValidateInstalledPath(m_user, L"C:\\Valdren.exe"));
    EXPECT_FALSE(InValidateInstalledPath(m_user, (m_scratch + L"\\Missing.exe").c_str()));
    EXPECT_FALSE(InValidateInstalledPath(m_user, L"Other.exe"));
}

TEST_F(InstallTest, ValuesNeedARegisteredPath) {
    InSetChapter(1);
    InSetTerritory(5);
    EXPECT_EQ(std::vector<std::wstring>(), AllValues());
    EXPECT_EQ(-1, InGetTerritory());
    wchar_t path[MAX_PATH];
    InGetInstallPath(MAX_PATH, path);
    EXPECT_EQ(L"", std::wstring(path));

    // The user's hive is read first.
    HKEY key = OsRegCreateKey(m_machine, kFolder, KEY_ALL_ACCESS);
    OsRegSetString(key, L"CD", L"machine");
    OsRegSetDword(key, L"Territory", 1);
    OsRegCloseKey(key);
    key = OsRegCreateKey(m_user, kFolder, KEY_ALL_ACCESS);
    OsRegSetString(key, L"CD", L"user");
    OsRegCloseKey(key);
    wchar_t cd[32];
    InGetCdValue(32, cd);
    EXPECT_EQ(L"user", std::wstring(cd));
    EXPECT_EQ(1, InGetTerritory());
}

TEST_F(InstallTest, UserDataFolderIsTheTitleInTheDocuments) {
    wchar_t path[MAX_PATH];
    InGetUserDataPath(path, MAX_PATH);
    EXPECT_EQ(m_shell + L"\\Personal\\Valdren", path);
}

// Wine runs every user as a member of the Administrators group.
TEST_F(InstallTest, AnAdministratorMayInstall) {
    EXPECT_TRUE(InIsAdministrator());
}

//============================================================================
// Texts
//============================================================================
TEST(InstallBatch, TextForAFixturePath) {
    TArray<char> text;
    ASSERT_TRUE(InFormatUninstallBatch(L"C:\\Games\\Valdren\\Valdren.exe", L"C:\\Temp\\_uninvd$.bat", &text));
    EXPECT_EQ(":l\r\n"
              "del \"C:\\Games\\Valdren\\Valdren.exe\"\r\n"
              "if exist \"C:\\Games\\Valdren\\Valdren.exe\" goto l\r\n"
              "rmdir \"C:\\Games\\Valdren\"\r\n"
              "del \"C:\\Temp\\_uninvd$.bat\"\r\n",
              std::string(text.Data(), text.Count()));
}

TEST(InstallBatch, PercentSignsAreEscaped) {
    TArray<char> text;
    ASSERT_TRUE(InFormatUninstallBatch(L"C:\\100%\\%PATH%.exe", L"C:\\T\\_uninvd$.bat", &text));
    EXPECT_EQ(":l\r\n"
              "del \"C:\\100%%\\%%PATH%%.exe\"\r\n"
              "if exist \"C:\\100%%\\%%PATH%%.exe\" goto l\r\n"
              "rmdir \"C:\\100%%\"\r\n"
              "del \"C:\\T\\_uninvd$.bat\"\r\n",
              std::string(text.Data(), text.Count()));
}

TEST(InstallBatch, PathsWithoutAnExactAnsiFormAreRefused) {
    // No such file, so no short name either: no batch rather than a '?' wildcard.
    TArray<char> text;
    EXPECT_FALSE(InFormatUninstallBatch(L"C:\\Nowhere\\\u4E2D\u6587\\V.exe", L"C:\\T\\_uninvd$.bat", &text));
    EXPECT_EQ(0u, text.Count());
    EXPECT_FALSE(InFormatUninstallBatch(L"C:\\V.exe", L"C:\\\u0416\\_uninvd$.bat", &text));
}

TEST(InstallMcl, Text) {
    TArray<char> text;
    InFormatMcl(L"Valdren", L"C:\\Games\\Valdren\\Valdren.lnk", &text);
    EXPECT_EQ("<application\r\n"
              "\tTitle=\"Valdren\"\r\n"
              "\tID=\"\"\r\n"
              "\tRun=\"C:\\Games\\Valdren\\Valdren.lnk\"\r\n"
              "\tBGColor=\"RGB(0,0,0)\" \r\n"
              "\tName=\"Valdren\"\r\n"
              "\tCompanyName=\"Orvane\"\r\n"
              "\tStartImage=\"Valdren.jpg\" \r\n"
              "\tThumbnailImage=\"Valdren.jpg\" \r\n"
              "\tSharedViewport=\"\"\r\n"
              "\tNowPlayingDirective=\"\">\r\n"
              "    <capabilitiesRequired\r\n"
              "        directX=\"True\"\r\n"
              "        audio=\"False\"\r\n"
              "        video=\"False\"\r\n"
              "        intensiveRendering=\"True\"\r\n"
              "        console=\"False\"/>\r\n"
              "</application>\r\n",
              std::string(text.Data(), text.Count()));
}

TEST(InstallMcl, ThumbnailIsAJpeg) {
    unsigned   size;
    const u8 * data = (const u8 *)InGetMceThumbnail(&size);
    ASSERT_GT(size, 4u);
    EXPECT_EQ(0xFF, data[0]);
    EXPECT_EQ(0xD8, data[1]);
    EXPECT_EQ(0xFF, data[size - 2]);
    EXPECT_EQ(0xD9, data[size - 1]);
}

TEST_F(InstallTest, AnExistingPathWithoutAnAnsiFormUsesItsShortName) {
    const std::wstring dir = m_scratch + L"\\\u4E2D\u6587 Folder";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring exe   = dir + L"\\Valdren.exe";
    const std::wstring batch = m_temp + L"\\_uninvd$.bat";
    WriteWhole(exe, "x");
    WriteWhole(batch, "");
    TArray<char> text;
    ASSERT_TRUE(InFormatUninstallBatch(exe.c_str(), batch.c_str(), &text));
    std::string batchText(text.Data(), text.Count());
    EXPECT_EQ(std::string::npos, batchText.find('?'));
    // The short name names the same file.
    size_t      start = batchText.find("del \"") + 5;
    std::string named = batchText.substr(start, batchText.find('"', start) - start);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(named.c_str())) << named;
}

TEST_F(InstallTest, UninstallListRemovesLeftoversAndShellEntries) {
    CreateDirectoryW((m_shell + L"\\CommonAppData").c_str(), nullptr);
    InActionList list;
    InActionListInit(&list);
    InBuildActions(&list, L"C:\\Games\\Valdren\\Valdren.exe", L"C:\\Games\\Valdren\\Valdren.exe", nullptr, 0);
    std::vector<std::wstring> described;
    for (InAction * action = list.Head(); action; action = list.Next(action)) {
        wchar_t text[1024];
        action->Describe(1024, text);
        described.push_back(text);
    }
    InActionListDestroy(&list);
    ASSERT_GE(described.size(), 3u);
    EXPECT_EQ(L"delete C:\\Games\\Valdren\\Valdren.dat", described[described.size() - 3]);
    EXPECT_EQ(L"delete C:\\Games\\Valdren\\Valdren.tmp", described[described.size() - 2]);
    EXPECT_EQ(L"delete C:\\Games\\Valdren\\*.log", described[described.size() - 1]);
    const std::wstring play = L"link " + m_shell
                            + L"\\CommonAppData\\Microsoft\\Windows\\GameExplorer\\{12345678-9ABC-DEF0-0102-030405060708}"
                              L"\\PlayTasks\\0\\Play.lnk -> C:\\Games\\Valdren\\Valdren.exe ";
    EXPECT_NE(described.end(), std::find(described.begin(), described.end(), play)) << ::testing::PrintToString(described);
}

TEST_F(InstallTest, Assertions) {
    EXPECT_ASSERTION(InStringGet(15), "index < arrsize(s_installStrings)");
    EXPECT_ASSERTION(InSetRegistryFolder(kStrings, kGuid), "!s_registryFolder[0]");
    SHELLEXECUTEINFOW cmd = {};
    cmd.fMask             = SEE_MASK_UNICODE;
    EXPECT_ASSERTION(InShellExecute(&cmd), "cmd->lpVerb");
    cmd.lpVerb = L"open";
    cmd.fMask  = 0;
    EXPECT_ASSERTION(InShellExecute(&cmd), "cmd->fMask & SEE_MASK_UNICODE");
    EXPECT_STREQ("Uninstall Successful", InStringGet(14));
    wchar_t wide[8];
    InStringGetWide(0, 8, wide);
    EXPECT_STREQ(L"Valdren", wide);
}

}  // namespace
