// OsRegTest: tests of values in the real registry, wrong types, oversized data and null keys.
#include "Base/Os/Win32/OsReg.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "TestUtil.h"

namespace {

// Every key lives below a per-process key under the current user, removed again by the fixture.
class OsReg : public ::testing::Test {
protected:
    std::wstring m_program;  // relative to "Software"
    std::wstring m_path;     // relative to HKEY_CURRENT_USER
    HKEY         m_key = nullptr;

    void SetUp () override {
        m_program = L"ValdrenRegTest" + std::to_wstring(GetCurrentProcessId());
        m_path    = L"Software\\" + m_program;
        m_key     = OsRegCreateKey(HKEY_CURRENT_USER, m_path.c_str(), KEY_ALL_ACCESS);
        ASSERT_NE(m_key, nullptr);
    }
    void TearDown () override {
        OsRegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
    }
    void SetRaw (const wchar_t * name, DWORD type, const void * data, DWORD bytes) {
        ASSERT_EQ(RegSetValueExW(m_key, name, 0, type, (const BYTE *) data, bytes), ERROR_SUCCESS);
    }
};

TEST_F(OsReg, StringAndDwordRoundTrip) {
    OsRegSetString(m_key, L"Path", L"C:\\Games\\Valdren\\Valdren.exe");
    OsRegSetDword(m_key, L"Territory", 0xdeadbeef);

    // Read back through a separately opened key, as another caller would.
    HKEY key = OsRegOpenKey(HKEY_CURRENT_USER, m_path.c_str(), KEY_READ);
    ASSERT_NE(key, nullptr);
    wchar_t text[MAX_PATH];
    OsRegGetString(key, L"Path", arrsize(text), text);
    EXPECT_STREQ(text, L"C:\\Games\\Valdren\\Valdren.exe");
    u32 number = 0;
    EXPECT_TRUE(OsRegGetDword(key, L"Territory", &number));
    EXPECT_EQ(number, 0xdeadbeefu);

    // Stored byte size includes the terminator.
    DWORD type = 0, bytes = 0;
    ASSERT_EQ(RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD) REG_SZ);
    EXPECT_EQ(bytes, (DWORD) (wcslen(L"C:\\Games\\Valdren\\Valdren.exe") + 1) * 2);

    OsRegDeleteValue(m_key, L"Path");
    text[0] = L'x';
    OsRegGetString(key, L"Path", arrsize(text), text);
    EXPECT_STREQ(text, L"");
    OsRegCloseKey(key);
}

TEST_F(OsReg, StringReadsThatGiveEmpty) {
    static const wchar_t expand[] = L"%TEMP%\\x";
    SetRaw(L"Expand", REG_EXPAND_SZ, expand, sizeof(expand));
    static const wchar_t big[] = L"0123456789";  // 11 characters with the terminator
    SetRaw(L"Big", REG_SZ, big, sizeof(big));
    DWORD dword = 5;
    SetRaw(L"Number", REG_DWORD, &dword, sizeof(dword));

    struct Case {
        HKEY            key;
        const wchar_t * name;
        unsigned        chars;
    } const cases[] = {
        {m_key, L"Expand", 64},    // not REG_SZ
        {m_key, L"Number", 64},    // not REG_SZ
        {m_key, L"Missing", 64},
        {m_key, L"Big", 10},       // 22 bytes do not fit in 20: the system reports more data
        {m_key, L"Big", 5},
        {nullptr, L"Big", 64},
    };
    for (const Case & c : cases) {
        wchar_t text[64];
        wmemset(text, L'x', arrsize(text));
        OsRegGetString(c.key, c.name, c.chars, text);
        EXPECT_STREQ(text, L"") << c.name << " " << c.chars;
    }

    // Exactly fits with its terminator.
    wchar_t text[11];
    OsRegGetString(m_key, L"Big", 11, text);
    EXPECT_STREQ(text, L"0123456789");
}

TEST_F(OsReg, UnterminatedStringIsCutToTheBuffer) {
    // Exactly chars characters without a terminator: the last is given up for one.
    // The stored data is followed by a non-zero character in memory, or the
    // system would count a terminator that follows it.
    static const wchar_t raw[] = {L'a', L'b', L'c', L'd', L'z'};
    SetRaw(L"Raw", REG_SZ, raw, 4 * sizeof(wchar_t));
    wchar_t text[4];
    OsRegGetString(m_key, L"Raw", arrsize(text), text);
    EXPECT_STREQ(text, L"abc");

    // Shorter than the buffer without a terminator: ends where the data ends.
    SetRaw(L"Short", REG_SZ, raw, 2 * sizeof(wchar_t));
    wchar_t longer[16];
    wmemset(longer, L'x', arrsize(longer));
    OsRegGetString(m_key, L"Short", arrsize(longer), longer);
    EXPECT_STREQ(longer, L"ab");

    // The stored sizes hold no terminator.
    DWORD bytes = 0;
    ASSERT_EQ(RegQueryValueExW(m_key, L"Raw", nullptr, nullptr, nullptr, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, 4 * sizeof(wchar_t));
}

TEST_F(OsReg, DwordReadsThatFail) {
    static const wchar_t text[] = L"12";
    SetRaw(L"Text", REG_SZ, text, sizeof(text));
    u64 wide = 7;
    SetRaw(L"Qword", REG_QWORD, &wide, sizeof(wide));
    for (const wchar_t * name : {L"Text", L"Qword", L"Missing"}) {
        u32 number = 99;
        EXPECT_FALSE(OsRegGetDword(m_key, name, &number)) << name;
        EXPECT_EQ(number, 0u) << name;
    }
    u32 number = 99;
    EXPECT_FALSE(OsRegGetDword(nullptr, L"Text", &number));
    EXPECT_EQ(number, 0u);

    // Writes to a null key are silently dropped.
    OsRegSetDword(nullptr, L"X", 1);
    OsRegSetString(nullptr, L"X", L"y");
    OsRegDeleteValue(nullptr, L"X");
    OsRegCloseKey(nullptr);
}

TEST_F(OsReg, KeysAreCreatedAlongThePathAndDeletedOnlyWhenEmpty) {
    std::wstring deep = m_path + L"\\A\\B";
    EXPECT_EQ(OsRegOpenKey(HKEY_CURRENT_USER, deep.c_str(), KEY_READ), nullptr);
    HKEY key = OsRegCreateKey(HKEY_CURRENT_USER, deep.c_str(), KEY_ALL_ACCESS);
    ASSERT_NE(key, nullptr);
    OsRegCloseKey(key);

    std::wstring middle = m_path + L"\\A";
    EXPECT_NE(OsRegDeleteKey(HKEY_CURRENT_USER, middle.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(OsRegDeleteKey(HKEY_CURRENT_USER, deep.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(OsRegDeleteKey(HKEY_CURRENT_USER, middle.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(OsRegOpenKey(HKEY_CURRENT_USER, middle.c_str(), KEY_READ), nullptr);
}

TEST_F(OsReg, ProgramStringFallsBackToTheUsersHive) {
    OsRegSetString(m_key, L"Folder", L"D:\\Elsewhere");
    wchar_t text[MAX_PATH];
    OsRegGetProgramString(m_program.c_str(), L"Folder", text, arrsize(text));
    EXPECT_STREQ(text, L"D:\\Elsewhere");

    std::wstring missing = m_program + L"Missing";
    text[0] = L'x';
    OsRegGetProgramString(missing.c_str(), L"Folder", text, arrsize(text));
    EXPECT_STREQ(text, L"");
}

// Not a fixture test: a death test's child ends before any tear-down, so it must create no keys.
TEST(OsRegAssert, Assertions) {
    wchar_t text[4];
    EXPECT_ASSERTION(OsRegOpenKey(nullptr, L"Software", KEY_READ), "key");
    EXPECT_ASSERTION(OsRegCreateKey(HKEY_CURRENT_USER, nullptr, KEY_READ), "keyName");
    EXPECT_ASSERTION(OsRegGetString(nullptr, L"x", 0, text), "chars");
    EXPECT_ASSERTION(OsRegGetDword(nullptr, L"x", nullptr), "result");
    EXPECT_ASSERTION(OsRegSetString(nullptr, nullptr, L"x"), "value");
    EXPECT_ASSERTION(OsRegGetProgramString(L"p", L"v", text, 0), "chars");
}

}  // namespace
