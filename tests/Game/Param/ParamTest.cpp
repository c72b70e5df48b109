// ParamTest: tests of the command-line options, their set values and the process's command line.
#include "Game/Param/Param.h"
#include "Base/Rtl/CmdParser.h"
#include "Base/Rtl/Log.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <stdio.h>
#include <string>
#include <vector>

namespace {

enum Kind { SWITCH, TEXT, NUMBER };

struct Option {
    const wchar_t * name;
    Kind            kind;
    unsigned        id;
};

// The options as the program documents them, kept apart from the program's own table.
const Option s_expected[] = {
    { L"authsrv",        TEXT,   45 },
    { L"autologin",      SWITCH, 1 },
    { L"bmp",            SWITCH, 2 },
    { L"character",      TEXT,   46 },
    { L"diag",           SWITCH, 4 },
    { L"dsound",         SWITCH, 5 },
    { L"email",          TEXT,   47 },
    { L"exit",           SWITCH, 42 },
    { L"fps",            NUMBER, 59 },
    { L"fqdn",           SWITCH, 10 },
    { L"lodfull",        SWITCH, 14 },
    { L"image",          SWITCH, 6 },
    { L"log",            SWITCH, 15 },
    { L"map",            TEXT,   48 },
    { L"mce",            SWITCH, 29 },
    { L"mock",           TEXT,   49 },
    { L"mute",           SWITCH, 18 },
    { L"nofqdn",         SWITCH, 9 },
    { L"nopatchui",      SWITCH, 21 },
    { L"noshaders",      SWITCH, 22 },
    { L"nosound",        SWITCH, 23 },
    { L"noui",           SWITCH, 24 },
    { L"oldfov",         SWITCH, 25 },
    { L"fmod",           SWITCH, 26 },
    { L"password",       TEXT,   51 },
    { L"perf",           SWITCH, 27 },
    { L"port",           NUMBER, 57 },
    { L"portal",         TEXT,   55 },
    { L"portaldll",      TEXT,   54 },
    { L"prefresetlocal", SWITCH, 41 },
    { L"repair",         SWITCH, 30 },
    { L"resetmap",       SWITCH, 31 },
    { L"sndasio",        SWITCH, 32 },
    { L"sndfastbuf",     SWITCH, 33 },
    { L"sndwinmm",       SWITCH, 34 },
    { L"sai",            NUMBER, 62 },
    { L"stress",         NUMBER, 61 },
    { L"uisizenormal",   SWITCH, 43 },
    { L"uninstall",      SWITCH, 37 },
    { L"update",         SWITCH, 38 },
    { L"windowed",       SWITCH, 40 },
};
static_assert(arrsize(s_expected) == 41, "41 options");

const unsigned ID_COUNT = 63;

// What an option is given in the tests: its id makes every value distinct.
std::wstring TextFor (unsigned id) {
    return L"text" + std::to_wstring(id);
}
u32 NumberFor (unsigned id) {
    return 1000 + id;
}

std::wstring Argument (const Option & option) {
    switch (option.kind) {
        case SWITCH: return std::wstring(L"-") + option.name;
        case TEXT:   return std::wstring(L"-") + option.name + L"=" + TextFor(option.id);
        case NUMBER: return std::wstring(L"-") + option.name + L"=" + std::to_wstring(NumberFor(option.id));
    }
    return L"";
}

const Option * FindById (unsigned id) {
    for (const Option & option : s_expected) {
        if (option.id == id)
            return &option;
    }
    return nullptr;
}

std::string Narrow (const std::wstring & text) {
    return std::string(text.begin(), text.end());
}

// Every id reads as its default, except those in `given`, which read as the test gave them.
void ExpectStores (const std::vector<unsigned> & given) {
    for (unsigned id = 0; id < ID_COUNT; ++id) {
        SCOPED_TRACE("id " + std::to_string(id));
        bool set = false;
        for (unsigned g : given)
            set = set || g == id;
        if (id < PARAM_STRING_FIRST)
            EXPECT_EQ(ParamGetFlag((ParamId)id), set ? 1u : 0u);
        else if (id < PARAM_VALUE_FIRST)
            EXPECT_EQ(std::wstring(ParamGetString((ParamId)id)), set ? TextFor(id) : L"");
        else
            EXPECT_EQ(ParamGetValue((ParamId)id), set ? NumberFor(id) : 0u);
    }
}

} // namespace

TEST(Param, IdsAreInTheirKindsRange) {
    for (const Option & option : s_expected) {
        SCOPED_TRACE(Narrow(option.name));
        switch (option.kind) {
            case SWITCH: EXPECT_LT(option.id, 44u); break;
            case TEXT:   EXPECT_TRUE(option.id >= 44 && option.id <= 56); break;
            case NUMBER: EXPECT_TRUE(option.id >= 57 && option.id <= 62); break;
        }
        EXPECT_EQ(FindById(option.id), &option) << "ids are unique";
    }
}

TEST(Param, EveryIdDefaultsToZeroOrEmpty) {
    ParamParse(L"");
    ExpectStores({});
}

TEST(Param, EachOptionAloneSetsOnlyItsId) {
    for (const Option & option : s_expected) {
        std::wstring cmdLine = Argument(option);
        SCOPED_TRACE(Narrow(cmdLine));
        ParamParse(cmdLine.c_str());
        ExpectStores({ option.id });
    }
}

TEST(Param, AllOptionsTogether) {
    std::wstring         cmdLine;
    std::vector<unsigned> ids;
    for (const Option & option : s_expected) {
        cmdLine += Argument(option) + L" ";
        ids.push_back(option.id);
    }
    ParamParse(cmdLine.c_str());
    ExpectStores(ids);

    // A later parse replaces everything.
    ParamParse(L"-log");
    ExpectStores({ PARAM_LOG });
}

TEST(Param, NamesMatchIgnoringCaseAndLongestFirst) {
    ParamParse(L"/LOG -Portal=http://x/ -portaldll:y.dll -port 6112 -FPS=30 -nofqdn");
    EXPECT_EQ(ParamGetFlag(PARAM_LOG), 1u);
    EXPECT_STREQ(ParamGetString(PARAM_PORTAL), L"http://x/");
    EXPECT_STREQ(ParamGetString(PARAM_PORTALDLL), L"y.dll");
    EXPECT_EQ(ParamGetValue(PARAM_PORT), 6112u);
    EXPECT_EQ(ParamGetValue(PARAM_FPS), 30u);
    EXPECT_EQ(ParamGetFlag(PARAM_NOFQDN), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_FQDN), 0u);
}

TEST(Param, MalformedCommandLines) {
    struct Row {
        const wchar_t * cmdLine;
        u32             log, windowed, port;
        const wchar_t * email;
    };
    const Row rows[] = {
        // Given twice: the last one counts; a switch is not toggled back.
        { L"-port=1 -port=2 -log -log",          1, 0, 2,  L"" },
        { L"-email=a@b -email c@d",              0, 0, 0,  L"c@d" },
        // An unknown option ends the parse: what came before stands.
        { L"-log -zzz -windowed",                1, 0, 0,  L"" },
        // An option without its value leaves it unset.
        { L"-windowed -port",                    0, 1, 0,  L"" },
        { L"-email",                             0, 0, 0,  L"" },
        // Text after a number is ignored with a warning; the number stands.
        { L"-port=80abc -log",                   1, 0, 80, L"" },
        { L"-windowed- -log+",                   1, 0, 0,  L"" },
        { L"-email=\"Sir Ulf\" -log",            1, 0, 0,  L"Sir Ulf" },
    };
    for (const Row & row : rows) {
        SCOPED_TRACE(Narrow(row.cmdLine));
        ParamParse(row.cmdLine);
        EXPECT_EQ(ParamGetFlag(PARAM_LOG), row.log);
        EXPECT_EQ(ParamGetFlag(PARAM_WINDOWED), row.windowed);
        EXPECT_EQ(ParamGetValue(PARAM_PORT), row.port);
        EXPECT_STREQ(ParamGetString(PARAM_EMAIL), row.email);
    }
}

TEST(Param, LongTextIsCut) {
    std::wstring longText(300, L'x');
    longText[258] = L'y';
    longText[259] = L'z';
    std::wstring cmdLine = L"-password=" + longText;
    ParamParse(cmdLine.c_str());
    EXPECT_EQ(std::wstring(ParamGetString(PARAM_PASSWORD)), longText.substr(0, 259));

    longText[258] = L'w';
    EXPECT_TRUE(ParamSetString(PARAM_MOCK, longText.c_str()));
    EXPECT_EQ(std::wstring(ParamGetString(PARAM_MOCK)), longText.substr(0, 259));
}

TEST(Param, SetValuesReadBack) {
    ParamParse(L"");
    EXPECT_TRUE(ParamSetFlag(PARAM_FQDN, 1));
    EXPECT_EQ(ParamGetFlag(PARAM_FQDN), 1u);
    // Ids no option uses are stores as well.
    EXPECT_TRUE(ParamSetFlag((ParamId)0, 7));
    EXPECT_TRUE(ParamSetFlag((ParamId)43, 2));
    EXPECT_EQ(ParamGetFlag((ParamId)0), 7u);
    EXPECT_EQ(ParamGetFlag((ParamId)43), 2u);
    EXPECT_TRUE(ParamSetString(PARAM_AUTHSRV, L"auth.example"));
    EXPECT_TRUE(ParamSetString((ParamId)56, L"last"));
    EXPECT_STREQ(ParamGetString(PARAM_AUTHSRV), L"auth.example");
    EXPECT_STREQ(ParamGetString((ParamId)44), L"");
    EXPECT_STREQ(ParamGetString((ParamId)56), L"last");
    EXPECT_TRUE(ParamSetString(PARAM_AUTHSRV, L""));
    EXPECT_STREQ(ParamGetString(PARAM_AUTHSRV), L"");
    ParamParse(L"");
    EXPECT_EQ(ParamGetFlag(PARAM_FQDN), 0u);
}

TEST(ParamDeath, IdsOutsideTheirRange) {
    EXPECT_ASSERTION(ParamGetFlag((ParamId)44), "flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0]))");
    EXPECT_ASSERTION(ParamGetString((ParamId)43), "string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0]))");
    EXPECT_ASSERTION(ParamSetString((ParamId)57, L"x"), "string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0]))");
    EXPECT_ASSERTION(ParamGetValue((ParamId)63), "value - PARAM_VALUE_FIRST < (sizeof(s_values) / sizeof((s_values)[0]))");
}

//============================================================================
// The process's own command line: this executable is started again with
// options before the test filter, and the child checks what it was given.
//============================================================================
namespace {

const wchar_t CHILD_ENV[]    = L"VD_PARAM_CHILD";
const char    CHILD_MARKER[] = "ParamChild.txt";

} // namespace

TEST(ParamChild, ReadsOwnCommandLine) {
    if (!GetEnvironmentVariableW(CHILD_ENV, nullptr, 0))
        GTEST_SKIP() << "runs only when started by ParamInitialize.ReadsTheProcessCommandLine";

    ParamInitialize();
    bool ok = ParamGetFlag(PARAM_LOG) == 1 && ParamGetFlag(PARAM_WINDOWED) == 0 && ParamGetValue(PARAM_PORT) == 6112
              && std::wstring(ParamGetString(PARAM_CHARACTER)) == L"Sir Ulf"
              && std::wstring(ParamGetString(PARAM_MAP)) == L"";
    // Once only: a second call keeps what was stored since.
    ParamSetFlag(PARAM_LOG, 5);
    ParamInitialize();
    ok = ok && ParamGetFlag(PARAM_LOG) == 5;

    FILE * file = fopen(CHILD_MARKER, "wb");
    ASSERT_NE(file, nullptr);
    fputs(ok ? "ok" : "wrong", file);
    fclose(file);
}

TEST(ParamInitialize, ReadsTheProcessCommandLine) {
    remove(CHILD_MARKER);
    wchar_t exe[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    // The program's name is quoted, as the shell writes it.
    std::wstring cmdLine = std::wstring(L"\"") + exe
                           + L"\" -log -port=6112 -character \"Sir Ulf\" -windowed- --gtest_filter=ParamChild.* --gtest_brief=1";

    SetEnvironmentVariableW(CHILD_ENV, L"1");
    STARTUPINFOW        startup = {};
    startup.cb                  = sizeof(startup);
    PROCESS_INFORMATION process = {};
    BOOL created = CreateProcessW(exe, &cmdLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(CHILD_ENV, nullptr);
    ASSERT_TRUE(created);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);

    char   result[16] = {};
    FILE * file       = fopen(CHILD_MARKER, "rb");
    ASSERT_NE(file, nullptr) << "the child did not run";
    fread(result, 1, sizeof(result) - 1, file);
    fclose(file);
    remove(CHILD_MARKER);
    EXPECT_STREQ(result, "ok");
}

TEST(ParamWipeString, LeavesNothingOfTheText) {
    ParamParse(L"-password SecretWord123 -email a@b.c");
    ASSERT_STREQ(ParamGetString(PARAM_PASSWORD), L"SecretWord123");
    const wchar_t * slot = ParamGetString(PARAM_PASSWORD);
    ParamWipeString(PARAM_PASSWORD);
    EXPECT_STREQ(ParamGetString(PARAM_PASSWORD), L"");
    for (unsigned i = 0; i < PARAM_STRING_CHARS; ++i)
        ASSERT_EQ(slot[i], 0) << i;
    // Other texts keep theirs.
    EXPECT_STREQ(ParamGetString(PARAM_EMAIL), L"a@b.c");
    ParamParse(L"");
}

// Every problem of the command line and its response files is logged at
// severity Error, so that the log shows why an option did not take.
TEST(ParamProblems, AreLoggedAsErrors) {
    std::wstring folder = TestScratchFolder(L"ParamProblems");
    auto write = [&](const wchar_t * name, const std::string & bytes) {
        std::wstring path = folder + L"\\" + name;
        FILE * file = _wfopen(path.c_str(), L"wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return L"\"@" + path + L"\"";
    };
    auto utf16 = [](const std::wstring & text) {
        std::string bytes = "\xFF\xFE";
        for (wchar_t unit : text) {
            bytes += (char)(unit & 0xFF);
            bytes += (char)(unit >> 8);
        }
        return bytes;
    };
    std::wstring garbage = write(L"garbage.rsp", "-log -windowed");
    std::wstring large   = write(L"large.rsp", utf16(L"-log ") + std::string(CMD_MAX_FILE_BYTES, ' '));
    std::wstring self    = folder + L"\\self.rsp";
    std::wstring nested  = write(L"self.rsp", utf16(L"\"@" + self + L"\""));
    std::wstring missing = L"\"@" + folder + L"\\missing.rsp\"";

    struct Row {
        std::wstring cmdLine;
        const wchar_t * logged;
    };
    const Row rows[] = {
        { garbage, L"is not UTF-16 text" },
        { large, L"is too large" },
        { nested, L"nested too deeply" },
        { missing, L"cannot open response file" },
        { L"-zzz", L"Command line: Invalid argument: zzz" },
        { L"-port=80abc", L"Command line: Argument port invalid value: 80abc" },
        { L"-log stray -windowed", L"Command line: the stray word \"stray\" ends the options" },
        // A stray word after a password may be part of it and is not written.
        { L"-password Secret Word", L"Command line: a stray word of 4 characters ends the options" },
        // An option not understood may be the password's misspelt: its value is not written.
        { L"-pasword=SecretWord", L"Command line: the stray word \"-pasword=***\" ends the options" },
    };
    for (const Row & row : rows) {
        SCOPED_TRACE(Narrow(row.cmdLine.c_str()));
        CTestLogCapture capture;
        ParamParse(row.cmdLine.c_str());
        std::vector<TestLogLine> lines = capture.Lines();
        bool found = false;
        for (const TestLogLine & line : lines) {
            EXPECT_EQ(line.first, LOG_ERROR) << Narrow(line.second.c_str());
            EXPECT_EQ(line.second.find(L"Word"), std::wstring::npos) << Narrow(line.second.c_str());
            found |= line.second.find(row.logged) != std::wstring::npos;
        }
        EXPECT_TRUE(found) << Narrow(row.logged);
    }

    CTestLogCapture capture;
    ParamParse(L"-log -port=6112 -email=a@b.c");
    EXPECT_TRUE(capture.Lines().empty());
    ParamParse(L"");
    TestRemoveTree(folder);
}
