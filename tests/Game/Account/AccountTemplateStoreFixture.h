// AccountTemplateStoreFixture: a property context of its own with the account client's template store, a user data folder of the test's own, its files, and what the store broadcast.
#pragma once

#include "Base/Os/Win32/Install/InstallForTest.h"
#include "Base/Rtl/Prop.h"
#include "Game/Account/AccountCli.h"
#include "Game/Account/AccountCliInt.h"
#include "Game/Account/AccountTemplateStore.h"
#include "Game/Account/AccountTemplateStoreForTest.h"
#include "Game/Const/ConstSkill.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

// One broadcast of the store: its id and its record word.
struct TfsHeard {
    u32 msgId;
    u32 value;
    bool operator== (const TfsHeard & other) const { return msgId == other.msgId && value == other.value; }
};

inline std::ostream & operator<< (std::ostream & out, const TfsHeard & heard) {
    return out << "{0x" << std::hex << heard.msgId << ", " << std::dec << heard.value << "}";
}

inline std::vector<TfsHeard> g_tfsHeard;

inline void TfsHear (u32 msgId, u32 value) {
    g_tfsHeard.push_back({ msgId, value });
}

// Skills of the table the cases stand on (checked in SetUpTestSuite): a
// common one, two of profession 1, and a common one kept out of templates.
const u32 TFS_SKILL_COMMON      = 1;
const u32 TFS_SKILL_PROF1       = 17;
const u32 TFS_SKILL_PROF1_B     = 30;
const u32 TFS_SKILL_NO_TEMPLATE = 432;
// The primary attribute of profession 1.
const u32 TFS_ATTRIB_PROF1      = 17;

inline AccountTemplateSkillData TfsSkills (std::initializer_list<u32> skills) {
    AccountTemplateSkillData data = {};
    data.profPrimary              = 1;
    data.attribCount              = 1;
    data.attrib[0]                = TFS_ATTRIB_PROF1;
    data.attribValue[0]           = 10;
    unsigned slot                 = 0;
    for (u32 skill : skills)
        data.skill[slot++] = skill;
    return data;
}

// One item with one upgrade, or two items when `second` is set.
inline AccountTemplateEquipData TfsEquip (bool second = false) {
    AccountTemplateEquipData data = {};
    data.itemCount                = second ? 2 : 1;
    data.item[0]                  = { 2, 5, 1, { 7, 0, 0 }, 0 };
    if (second)
        data.item[1] = { 4, 300, 0, { 0, 0, 0 }, 13 };
    return data;
}

inline std::string TfsSkillCode (const AccountTemplateSkillData & data) {
    wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
    AccountCliTemplateEncodeSkills(&data, code, arrsize(code));
    return std::string(code, code + wcslen(code));
}

inline std::string TfsEquipCode (const AccountTemplateEquipData & data) {
    wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
    AccountCliTemplateEncodeEquipment(&data, code, arrsize(code));
    return std::string(code, code + wcslen(code));
}

template <class T>
bool TfsSame (const T & a, const T & b) {
    return !memcmp(&a, &b, sizeof(T));
}

template <class T>
bool TfsIsZero (const T & data) {
    static const T zero = {};
    return !memcmp(&data, &zero, sizeof(T));
}

class AccountTemplateStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite () {
        struct SkillRow {
            u32 skill, profession, flag;
        };
        for (SkillRow row : { SkillRow { TFS_SKILL_COMMON, 0, 1 }, SkillRow { TFS_SKILL_PROF1, 1, 1 },
                              SkillRow { TFS_SKILL_PROF1_B, 1, 1 }, SkillRow { TFS_SKILL_NO_TEMPLATE, 0, 0 } }) {
            ASSERT_EQ(row.profession, ConstSkillGet(row.skill)->profession) << row.skill;
            ASSERT_EQ(row.flag, ConstSkillGet(row.skill)->templateFlag) << row.skill;
        }
    }

    void SetUp () override {
        static bool s_registered = [] {
            AccountCliRegister();
            return true;
        }();
        (void)s_registered;
        m_folder = TestScratchFolder(L"AcctTemplateUser");
        InSetUserDataPathForTest(m_folder.c_str());
        g_tfsHeard.clear();
        AccountCliTemplateSetBroadcastForTest(TfsHear);
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        ASSERT_NE(AccountCliGetTemplateStore(), nullptr);
    }

    void TearDown () override {
        DestroyContext();
        AccountCliTemplateSetBroadcastForTest(nullptr);
        InSetUserDataPathForTest(nullptr);
        TestRemoveTree(m_folder);
    }

    void DestroyContext () {
        if (!m_context)
            return;
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
        m_context = nullptr;
    }

    static const wchar_t * KindFolder (unsigned kind) {
        return kind == ACCOUNT_TEMPLATE_TYPE_SKILL ? L"\\Templates\\Skills" : L"\\Templates\\Equipment";
    }

    // The full path of a template file (or folder, ext empty) of the kind.
    std::wstring PathOf (unsigned kind, const std::wstring & relative, const wchar_t * ext = L".txt") const {
        return m_folder + KindFolder(kind) + L"\\" + relative + ext;
    }

    // Writes a file below the kind's folder, making the folders on the way.
    void WriteFile (unsigned kind, const std::wstring & relative, const std::string & bytes) const {
        std::wstring path = PathOf(kind, relative);
        for (size_t at = m_folder.size() + 1; (at = path.find(L'\\', at)) != std::wstring::npos; ++at)
            CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << std::string(path.begin(), path.end());
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr));
        CloseHandle(file);
    }

    // A template file in the kind's folder, listed with the others; the
    // broadcasts so far are forgotten. Returns its id.
    u32 LoadOne (unsigned kind, const wchar_t * name, const std::string & bytes) const {
        WriteFile(kind, name, bytes);
        AccountCliTemplateLoadType(kind);
        g_tfsHeard.clear();
        return IdOf(kind, L"", name);
    }

    void MakeFolder (unsigned kind, const std::wstring & relative) const {
        std::wstring path = PathOf(kind, relative, L"") + L"\\";
        for (size_t at = m_folder.size() + 1; (at = path.find(L'\\', at)) != std::wstring::npos; ++at)
            CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    }

    bool Exists (unsigned kind, const std::wstring & relative) const {
        return GetFileAttributesW(PathOf(kind, relative).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string Content (unsigned kind, const std::wstring & relative) const {
        return TestReadFile(PathOf(kind, relative));
    }

    // Every file name below the kind's folder, relative to it.
    std::vector<std::wstring> FilesBelow (unsigned kind, const std::wstring & relative = L"") const {
        std::vector<std::wstring> names;
        std::wstring              folder = m_folder + KindFolder(kind) + (relative.empty() ? L"" : L"\\" + relative);
        WIN32_FIND_DATAW          data;
        HANDLE                    find = FindFirstFileW((folder + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = relative.empty() ? name : relative + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                for (const std::wstring & below : FilesBelow(kind, child))
                    names.push_back(below);
            }
            else
                names.push_back(child);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }

    // The id of the kind's template of that name in the folder, 0 when none.
    static u32 IdOf (unsigned kind, const wchar_t * folder, const wchar_t * name) {
        u32 id = 0;
        while (AccountCliTemplateEnumInDir(kind, folder, &id)) {
            if (!wcscmp(AccountCliTemplateGetName(id), name))
                return id;
        }
        return 0;
    }

    static std::vector<std::wstring> DirsIn (unsigned kind, const wchar_t * folder) {
        std::vector<std::wstring> paths;
        for (u32 id = 0; AccountCliTemplateEnumDirs(kind, folder, &id);)
            paths.push_back(AccountCliTemplateGetDirPath(id));
        return paths;
    }

    static std::vector<std::wstring> NamesIn (unsigned kind, const wchar_t * folder) {
        std::vector<std::wstring> names;
        for (u32 id = 0; AccountCliTemplateEnumInDir(kind, folder, &id);)
            names.push_back(AccountCliTemplateGetName(id));
        return names;
    }

    static unsigned SaveSkills (const wchar_t * name, const AccountTemplateSkillData & data, unsigned * error) {
        return AccountCliTemplateSaveSkills(ACCOUNT_TEMPLATE_STORE_LOCAL, name, &data, error);
    }

    PropContext * m_context = nullptr;
    std::wstring  m_folder;
};
