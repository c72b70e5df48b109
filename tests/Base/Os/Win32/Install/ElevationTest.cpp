// ElevationTest: tests of the right to install and the elevated restart, driven through the access seam.
#include "Base/Os/Win32/Install/InstallInt.h"
#include "Base/Os/Win32/Install/InstallForTest.h"

#include <string>
#include <vector>

#include "Base/Os/Win32/OsReg.h"
#include "InstallTestStart.h"
#include "TestUtil.h"

namespace {

const wchar_t kElevScratchKey[] = L"Software\\ValdrenElevationTest";
const wchar_t kElevPolicyKey[]  = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// What the code under test asked of the system.
struct ElevSystem {
    DWORD version           = 0x0106;   // major 6, minor 1
    BOOL  checkResult       = TRUE;
    BOOL  member            = FALSE;
    int   membershipAsks    = 0;
    bool  groupIsAdmins     = false;
    bool  tokenIsOwn        = false;
    struct Started {
        std::wstring verb, file, parameters;
        ULONG        mask;
        int          show;
    };
    std::vector<Started>      started;
    std::vector<std::wstring> boxes;   // caption + "|" + text
    UINT                      boxType = 0;
};
ElevSystem g_elev;

DWORD ElevGetVersion () {
    return g_elev.version;
}

BOOL ElevCheckMembership (HANDLE token, PSID group, PBOOL member) {
    ++g_elev.membershipAsks;
    g_elev.tokenIsOwn    = token == nullptr;
    g_elev.groupIsAdmins = group && IsWellKnownSid(group, WinBuiltinAdministratorsSid);
    if (!g_elev.checkResult) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *member = g_elev.member;
    return TRUE;
}

BOOL ElevShellExecute (SHELLEXECUTEINFOW * cmd) {
    ElevSystem::Started start;
    start.verb       = cmd->lpVerb ? cmd->lpVerb : L"<null>";
    start.file       = cmd->lpFile ? cmd->lpFile : L"<null>";
    start.parameters = cmd->lpParameters ? cmd->lpParameters : L"<null>";
    start.mask       = cmd->fMask;
    start.show       = cmd->nShow;
    g_elev.started.push_back(start);
    return TRUE;
}

int ElevMessageBox (HWND, const wchar_t * text, const wchar_t * caption, UINT type) {
    g_elev.boxes.push_back(std::wstring(caption) + L"|" + text);
    g_elev.boxType = type;
    return IDOK;
}

class ElevationTest : public ::testing::Test {
protected:
    void SetUp () override {
        InstallTestStart();
        InGetHostSettings(&m_saved);
        RegDeleteTreeW(HKEY_CURRENT_USER, kElevScratchKey);
        m_machine = OsRegCreateKey(HKEY_CURRENT_USER, (std::wstring(kElevScratchKey) + L"\\Machine").c_str(),
                                   KEY_ALL_ACCESS);
        m_user    = OsRegCreateKey(HKEY_CURRENT_USER, (std::wstring(kElevScratchKey) + L"\\User").c_str(),
                                   KEY_ALL_ACCESS);
        ASSERT_TRUE(m_machine && m_user);
        Quiet(false);

        g_elev              = ElevSystem();
        m_seam              = InAccessSeam();
        m_seam.getVersion   = ElevGetVersion;
        m_seam.checkTokenMembership = ElevCheckMembership;
        m_seam.shellExecute = ElevShellExecute;
        m_seam.messageBox   = ElevMessageBox;
        m_seam.programFile  = L"C:\\Games\\Valdren\\Valdren.exe";
        m_seam.commandLine  = L"\"C:\\Games\\Valdren\\Valdren.exe\" -log  -portal=gate";
        InSetAccessSeamForTest(&m_seam);
        // No restart armed by an earlier test stays behind.
        OsRunElevated();
        g_elev.started.clear();
    }
    void TearDown () override {
        OsRunElevated();
        InSetAccessSeamForTest(nullptr);
        InSetHostSettings(m_saved);
        OsRegCloseKey(m_machine);
        OsRegCloseKey(m_user);
        RegDeleteTreeW(HKEY_CURRENT_USER, kElevScratchKey);
    }
    void Quiet (bool quiet) {
        InHostSettings settings = m_saved;
        settings.machineRoot    = m_machine;
        settings.userRoot       = m_user;
        settings.quiet          = quiet;
        InSetHostSettings(settings);
    }
    void SetUac (DWORD value) {
        HKEY key = OsRegCreateKey(m_machine, kElevPolicyKey, KEY_ALL_ACCESS);
        ASSERT_NE(key, nullptr);
        OsRegSetDword(key, L"EnableLUA", value);
        OsRegCloseKey(key);
    }
    // The restarts OsRunElevated asks for now.
    std::vector<ElevSystem::Started> Restart () {
        g_elev.started.clear();
        OsRunElevated();
        return g_elev.started;
    }

    InHostSettings m_saved = {};
    HKEY           m_machine = nullptr, m_user = nullptr;
    InAccessSeam   m_seam = {};
};

std::wstring ElevRefusalBox () {
    wchar_t text[1024];
    InStringGetWide(5, 1024, text);
    return std::wstring(L"Valdren|") + text;
}

// Before Windows Vista every user may install: the group is not even asked.
TEST_F(ElevationTest, SystemsBeforeSixNeedNoCheck) {
    for (DWORD version : {0x0004u, 0x0105u, 0x0A05u}) {
        g_elev.version = version;
        EXPECT_TRUE(InIsAdministrator()) << version;
    }
    EXPECT_EQ(0, g_elev.membershipAsks);
    EXPECT_TRUE(Restart().empty());
    EXPECT_TRUE(g_elev.boxes.empty());
}

TEST_F(ElevationTest, AMemberOfTheAdministratorsMayInstall) {
    g_elev.member = TRUE;
    SetUac(1);
    EXPECT_TRUE(InIsAdministrator());
    EXPECT_EQ(1, g_elev.membershipAsks);
    EXPECT_TRUE(g_elev.groupIsAdmins);
    EXPECT_TRUE(g_elev.tokenIsOwn);
    EXPECT_TRUE(Restart().empty());
    EXPECT_TRUE(g_elev.boxes.empty());
}

// A non-member is refused; whether it arms the elevated restart or tells the
// user depends on the system, the account control and the program's kind.
TEST_F(ElevationTest, NonMemberArmsTheRestartOrTellsTheUser) {
    struct ElevCase {
        DWORD           version;
        int             uac;   // -1: no policy value
        const wchar_t * program;
        bool            armed;
    };
    const ElevCase cases[] = {
        {0x0006, 1, L"C:\\Games\\Valdren\\Valdren.exe", true},     // Vista, account control on
        {0x0006, 0, L"C:\\Games\\Valdren\\Valdren.exe", false},    // Vista, off
        {0x0106, -1, L"C:\\Games\\Valdren\\Valdren.exe", false},   // 7, no policy
        {0x0106, 1, L"C:\\Games\\Valdren\\VALDREN.EXE", true},     // the extension in any case
        {0x0206, 0, L"C:\\Games\\Valdren\\Valdren.exe", true},     // 8 and later restart anyway
        {0x0306, -1, L"C:\\Games\\Valdren\\Valdren.exe", true},
        {0x0206, 1, L"C:\\Games\\Valdren\\Valdren.scr", false},    // not a program to restart
        {0x0106, 1, L"C:\\Games\\Valdren\\Valdren", false},
    };
    for (const ElevCase & c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.version << " uac " << c.uac << " "
                                          << ::testing::PrintToString(std::wstring(c.program)));
        RegDeleteTreeW(m_machine, L"Software");
        if (c.uac >= 0)
            SetUac((DWORD)c.uac);
        g_elev          = ElevSystem();
        g_elev.version  = c.version;
        m_seam.programFile = c.program;
        InSetAccessSeamForTest(&m_seam);

        EXPECT_FALSE(InIsAdministrator());
        EXPECT_EQ(1, g_elev.membershipAsks);
        if (c.armed)
            EXPECT_TRUE(g_elev.boxes.empty());
        else
            EXPECT_EQ(std::vector<std::wstring>({ElevRefusalBox()}), g_elev.boxes);
        EXPECT_EQ(c.armed ? 1u : 0u, Restart().size());
    }
}

TEST_F(ElevationTest, QuietRefusalShowsNoBox) {
    Quiet(true);
    EXPECT_FALSE(InIsAdministrator());
    EXPECT_TRUE(g_elev.boxes.empty());
    EXPECT_TRUE(Restart().empty());
}

TEST_F(ElevationTest, RefusalBoxIsAnErrorWithTheTitle) {
    EXPECT_FALSE(InIsAdministrator());
    ASSERT_EQ(1u, g_elev.boxes.size());
    EXPECT_EQ(ElevRefusalBox(), g_elev.boxes[0]);
    EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), g_elev.boxType);
}

// A failed check is logged and counts as no membership.
TEST_F(ElevationTest, FailedMembershipCheckIsAnErrorAndNoMember) {
    g_elev.checkResult = FALSE;
    g_elev.member      = TRUE;
    SetUac(1);
    CTestLogCapture log;
    EXPECT_FALSE(InIsAdministrator());
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        if (line.first == LOG_ERROR && line.second.find(L"Administrators group") != std::wstring::npos)
            ++errors;
    EXPECT_EQ(1, errors);
    EXPECT_EQ(1u, Restart().size());
}

// The restart runs the program itself with the verb that asks for the
// rights, passing on the options it was started with; it happens once.
TEST_F(ElevationTest, ArmedRestartRunsTheProgramElevatedOnce) {
    struct ElevLine {
        const wchar_t * commandLine;
        const wchar_t * parameters;
    };
    const ElevLine lines[] = {
        {L"\"C:\\Games\\Valdren\\Valdren.exe\" -log  -portal=gate", L"-log  -portal=gate"},
        {L"  Valdren.exe\t -password=x \"-a b\"", L"-password=x \"-a b\""},
        {L"\"C:\\Program Files\\Valdren.exe\"", L""},
        {L"Valdren.exe", L""},
        {L"\"unterminated", L""},
    };
    SetUac(1);
    for (const ElevLine & line : lines) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(line.commandLine)));
        m_seam.commandLine = line.commandLine;
        InSetAccessSeamForTest(&m_seam);
        EXPECT_FALSE(InIsAdministrator());
        const std::vector<ElevSystem::Started> started = Restart();
        ASSERT_EQ(1u, started.size());
        EXPECT_EQ(L"runas", started[0].verb);
        EXPECT_EQ(L"C:\\Games\\Valdren\\Valdren.exe", started[0].file);
        EXPECT_EQ(line.parameters, started[0].parameters);
        EXPECT_TRUE(started[0].mask & SEE_MASK_UNICODE);
        EXPECT_EQ(SW_SHOWNORMAL, started[0].show);
        EXPECT_TRUE(Restart().empty());
    }
}

}  // namespace
