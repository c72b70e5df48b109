// AccountTemplateStoreTest: the template files: cleaned names, saving, renaming and deleting, reading codes from files, ids reused, folders listed, and paths too long for the system.
#include "AccountTemplateStoreFixture.h"

#include "Game/Account/AccountTemplateCodeInt.h"
#include "Game/Account/AccountTemplateStoreInt.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Fields packed least significant bit first and written six bits at a time
// in the code alphabet, apart from the product's code.
std::string TfsPack (std::initializer_list<std::pair<unsigned, u32>> fields) {
    std::vector<u8> bytes;
    unsigned        bit = 0;
    for (const std::pair<unsigned, u32> & field : fields) {
        for (unsigned i = 0; i < field.first; ++i, ++bit) {
            if (bit / 8 >= bytes.size())
                bytes.push_back(0);
            if (field.second >> i & 1)
                bytes[bit / 8] |= (u8)(1 << bit % 8);
        }
    }
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string       text;
    for (unsigned at = 0; at < bytes.size() * 8; at += 6) {
        unsigned value = 0;
        for (unsigned i = 0; i < 6 && at + i < bytes.size() * 8; ++i)
            value |= (bytes[(at + i) / 8] >> (at + i) % 8 & 1) << i;
        text += alphabet[value];
    }
    return text;
}

//============================================================================
// Names
//============================================================================
struct TfsNameCase {
    const char * name;
    std::wstring given;
    std::wstring clean;   // empty: refused
};

TEST_F(AccountTemplateStoreTest, NamesAreCleanedBeforeUse) {
    const TfsNameCase cases[] = {
        { "BlanksDotsAndQuestionMark", L"  ..My Build?  ", L"My Build" },
        { "DotsAndBlanksOnly", L" . .. .  ", L"" },
        { "Empty", L"", L"" },
        { "LeadingControlsThenDots", L"\t\x01..x", L"x" },
        { "BlankAfterLeadingDotsKept", L". x", L" x" },
        { "EveryDroppedCharacter", L"a*b:c/d<e>f|g\"h?i.j", L"abcdefghij" },
        { "ControlInside", L"Mid\x07" L"dle\x1F", L"Middle" },
        { "Folders", L"Folder\\Sub\\Name", L"Folder\\Sub\\Name" },
        { "EmptyAndBlankParts", L"\\\\Folder\\ \\Name \\", L"Folder\\Name" },
        { "NoClimbingOut", L"..\\..\\Escape", L"Escape" },
        { "DeviceName", L"con", L"" },
        { "DeviceNameInFolder", L"Sub\\LpT1 ", L"" },
        { "DeviceNameInLongerName", L"console", L"console" },
        { "NotADevice", L"com10", L"com10" },
        { "CutAt259", std::wstring(300, L'a'), std::wstring(259, L'a') },
        { "CutThenTrailingBlankDropped", std::wstring(258, L'a') + L"  b", std::wstring(258, L'a') },
    };
    for (const TfsNameCase & c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t  clean[ACCOUNT_TEMPLATE_PATH_CHARS];
        unsigned chars = AcctTemplateCleanName(c.given.c_str(), clean, arrsize(clean));
        EXPECT_EQ(chars, c.clean.size());
        EXPECT_EQ(std::wstring(clean), c.clean);
    }
}

TEST_F(AccountTemplateStoreTest, ACleanedNameNamesTheFile) {
    const AccountTemplateSkillData data  = TfsSkills({ TFS_SKILL_PROF1 });
    unsigned                       error = 99;
    ASSERT_EQ(1u, SaveSkills(L"  ..My Build?  ", data, &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_NONE, error);
    EXPECT_EQ(std::vector<std::wstring>{ L"My Build.txt" }, FilesBelow(ACCOUNT_TEMPLATE_TYPE_SKILL));
    // The file holds the code alone: no line end, no terminator.
    EXPECT_EQ(TfsSkillCode(data), Content(ACCOUNT_TEMPLATE_TYPE_SKILL, L"My Build"));
    ASSERT_EQ(1u, g_tfsHeard.size());
    EXPECT_EQ(UI_MSG_ACCOUNT_TEMPLATE_ADDED, g_tfsHeard[0].msgId);
    u32 id = g_tfsHeard[0].value;
    EXPECT_STREQ(L"My Build", AccountCliTemplateGetName(id));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_TYPE_SKILL, AccountCliTemplateGetKind(id));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_STORE_LOCAL, AccountCliTemplateGetStore(id));

    // A name with folders lies in them, made on the way.
    const AccountTemplateEquipData equip = TfsEquip();
    ASSERT_EQ(1u, AccountCliTemplateSaveEquipment(ACCOUNT_TEMPLATE_STORE_LOCAL, L"PvP\\Sets\\Monk", &equip, &error));
    EXPECT_EQ(TfsEquipCode(TfsEquip()), Content(ACCOUNT_TEMPLATE_TYPE_EQUIP, L"PvP\\Sets\\Monk"));
    EXPECT_STREQ(L"Monk", AccountCliTemplateGetName(g_tfsHeard.back().value));
}

TEST_F(AccountTemplateStoreTest, ANameOfNothingIsRefused) {
    for (const wchar_t * name : { L" . .. .  ", L"", L"?*", L"Sub\\NUL" }) {
        SCOPED_TRACE(testing::Message() << std::string(name, name + wcslen(name)));
        unsigned error = 99;
        EXPECT_EQ(0u, SaveSkills(name, TfsSkills({}), &error));
        EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_INVALID_NAME, error);
    }
    EXPECT_TRUE(FilesBelow(ACCOUNT_TEMPLATE_TYPE_SKILL).empty());
    EXPECT_TRUE(g_tfsHeard.empty());
}

//============================================================================
// Saving, renaming, deleting
//============================================================================
TEST_F(AccountTemplateStoreTest, SavingTwiceReplacesTheDataOfTheSameId) {
    const AccountTemplateSkillData first  = TfsSkills({ TFS_SKILL_PROF1 });
    const AccountTemplateSkillData second = TfsSkills({ TFS_SKILL_PROF1_B, TFS_SKILL_COMMON });
    unsigned                       error  = 99;
    ASSERT_EQ(1u, SaveSkills(L"Build", first, &error));
    ASSERT_EQ(1u, g_tfsHeard.size());
    const u32 id = g_tfsHeard[0].value;
    // The same name in other letters' case is the same template.
    ASSERT_EQ(1u, SaveSkills(L"bUILD", second, &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_NONE, error);
    EXPECT_EQ((std::vector<TfsHeard>{ { UI_MSG_ACCOUNT_TEMPLATE_ADDED, id }, { UI_MSG_ACCOUNT_TEMPLATE_REPLACED, id } }),
              g_tfsHeard);
    EXPECT_EQ(TfsSkillCode(second), Content(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Build"));
    AccountTemplateSkillData back;
    ASSERT_EQ(1u, AccountCliTemplateGetSkills(id, &back, &error));
    EXPECT_TRUE(TfsSame(second, back));
    EXPECT_EQ(std::vector<std::wstring>{ L"Build" }, NamesIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L""));
}

TEST_F(AccountTemplateStoreTest, RenamingOntoAnExistingFileKeepsTheTemplate) {
    const AccountTemplateSkillData data = TfsSkills({ TFS_SKILL_PROF1 });
    WriteFile(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Taken", "other");
    const u32 id = LoadOne(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Old", TfsSkillCode(data));
    ASSERT_NE(0u, id);

    unsigned error = 99;
    EXPECT_EQ(0u, AccountCliTemplateRename(id, L"taken", &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_FILE, error);
    EXPECT_STREQ(L"Old", AccountCliTemplateGetName(id));
    EXPECT_EQ(TfsSkillCode(data), Content(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Old"));
    EXPECT_EQ("other", Content(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Taken"));
    EXPECT_TRUE(g_tfsHeard.empty());

    // Onto its own name likewise, even with its file gone: the save would
    // find no file to refuse, and the delete after it would take the
    // template away.
    AccountTemplateSkillData back;
    ASSERT_EQ(1u, AccountCliTemplateGetSkills(id, &back, &error));
    ASSERT_TRUE(DeleteFileW(PathOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Old").c_str()));
    EXPECT_EQ(0u, AccountCliTemplateRename(id, L" old ", &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_FILE, error);
    EXPECT_STREQ(L"Old", AccountCliTemplateGetName(id));
    EXPECT_TRUE(g_tfsHeard.empty());
}

// A template never read is read before it is written under its new name,
// not written as the zeros it holds until then.
TEST_F(AccountTemplateStoreTest, RenamingATemplateNeverReadWritesItsData) {
    const AccountTemplateSkillData data = TfsSkills({ TFS_SKILL_PROF1, 0, TFS_SKILL_COMMON });
    const u32 oldId = LoadOne(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Old", TfsSkillCode(data) + "\r\n");
    ASSERT_NE(0u, oldId);

    unsigned error = 99;
    ASSERT_EQ(1u, AccountCliTemplateRename(oldId, L"Folder\\New", &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_NONE, error);
    EXPECT_EQ(TfsSkillCode(data), Content(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Folder\\New"));
    EXPECT_FALSE(Exists(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Old"));
    const u32 newId = IdOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Folder", L"New");
    ASSERT_NE(0u, newId);
    EXPECT_EQ((std::vector<TfsHeard>{ { UI_MSG_ACCOUNT_TEMPLATE_ADDED, newId },
                                      { UI_MSG_ACCOUNT_TEMPLATE_REMOVED, oldId } }),
              g_tfsHeard);
    AccountTemplateSkillData back;
    ASSERT_EQ(1u, AccountCliTemplateGetSkills(newId, &back, &error));
    EXPECT_TRUE(TfsSame(data, back));
}

TEST_F(AccountTemplateStoreTest, ATemplateThatDoesNotLoadIsNotRenamed) {
    WriteFile(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Bad", "!!!");
    WriteFile(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Gone", TfsSkillCode(TfsSkills({})));
    AccountCliTemplateLoadType(ACCOUNT_TEMPLATE_TYPE_SKILL);
    const u32 bad  = IdOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"", L"Bad");
    const u32 gone = IdOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"", L"Gone");
    ASSERT_TRUE(bad && gone);
    ASSERT_TRUE(DeleteFileW(PathOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Gone").c_str()));
    g_tfsHeard.clear();

    CTestLogCapture log;
    unsigned        error = 99;
    EXPECT_EQ(0u, AccountCliTemplateRename(bad, L"New", &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_INVALID_DATA, error);
    EXPECT_EQ(0u, AccountCliTemplateRename(gone, L"New", &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_FILE, error);
    EXPECT_FALSE(Exists(ACCOUNT_TEMPLATE_TYPE_SKILL, L"New"));
    EXPECT_EQ("!!!", Content(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Bad"));
    EXPECT_STREQ(L"Bad", AccountCliTemplateGetName(bad));
    EXPECT_STREQ(L"Gone", AccountCliTemplateGetName(gone));
    EXPECT_TRUE(g_tfsHeard.empty());
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(L"AccountCliTemplateRename") == 0;
    EXPECT_EQ(2, errors);
}

TEST_F(AccountTemplateStoreTest, DeletingRemovesTheFileAndTheTemplate) {
    unsigned error = 99;
    ASSERT_EQ(1u, SaveSkills(L"One", TfsSkills({}), &error));
    ASSERT_EQ(1u, SaveSkills(L"Two", TfsSkills({}), &error));
    const u32 one = IdOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"", L"One");
    const u32 two = IdOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"", L"Two");
    g_tfsHeard.clear();

    ASSERT_EQ(1u, AccountCliTemplateDelete(one, &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_NONE, error);
    EXPECT_FALSE(Exists(ACCOUNT_TEMPLATE_TYPE_SKILL, L"One"));
    EXPECT_EQ((std::vector<TfsHeard>{ { UI_MSG_ACCOUNT_TEMPLATE_REMOVED, one } }), g_tfsHeard);
    EXPECT_EQ(std::vector<std::wstring>{ L"Two" }, NamesIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L""));

    // A file that cannot be deleted leaves the template as it was.
    ASSERT_TRUE(DeleteFileW(PathOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Two").c_str()));
    g_tfsHeard.clear();
    EXPECT_EQ(0u, AccountCliTemplateDelete(two, &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_FILE, error);
    EXPECT_STREQ(L"Two", AccountCliTemplateGetName(two));
    EXPECT_TRUE(g_tfsHeard.empty());
}

//============================================================================
// Reading codes from files
//============================================================================
struct TfsFileCase {
    const char * name;
    unsigned     kind;
    std::string  bytes;
    unsigned     ok;
    unsigned     error;
};

TEST_F(AccountTemplateStoreTest, FilesLoadAsTheirKindsCode) {
    const std::string skill = TfsSkillCode(TfsSkills({ TFS_SKILL_PROF1, TFS_SKILL_COMMON }));
    const std::string equip = TfsEquipCode(TfsEquip(true));
    // The skill code without its kind and version: its body from the first field on.
    const std::string bare =
        TfsPack({ { 4, 3 }, { 2, 0 }, { 4, 1 }, { 4, 0 }, { 4, 1 }, { 4, 1 }, { 5, TFS_ATTRIB_PROF1 }, { 4, 10 },
                  { 4, 0 }, { 8, TFS_SKILL_PROF1 }, { 8, TFS_SKILL_COMMON }, { 8, 0 }, { 8, 0 }, { 8, 0 }, { 8, 0 },
                  { 8, 0 }, { 8, 0 } });
    const unsigned    none    = ACCOUNT_TEMPLATE_ERROR_NONE;
    const unsigned    invalid = ACCOUNT_TEMPLATE_ERROR_INVALID_DATA;
    const std::string fill(ACCT_TEMPLATE_FILE_BYTES_MAX - skill.size() - 2, ' ');
    const TfsFileCase cases[] = {
        { "SkillCode", ACCOUNT_TEMPLATE_TYPE_SKILL, skill, 1, none },
        { "SkillCodeLineEnd", ACCOUNT_TEMPLATE_TYPE_SKILL, skill + "\r\n", 1, none },
        { "SkillCodeAndNote", ACCOUNT_TEMPLATE_TYPE_SKILL, skill + " [my build]", 1, none },
        { "SkillBodyAlone", ACCOUNT_TEMPLATE_TYPE_SKILL, bare, 1, none },
        { "EquipCodeInSkills", ACCOUNT_TEMPLATE_TYPE_SKILL, equip, 0, invalid },
        { "SkillCodeCutShort", ACCOUNT_TEMPLATE_TYPE_SKILL, skill.substr(0, skill.size() - 3), 0, invalid },
        { "EmptyFile", ACCOUNT_TEMPLATE_TYPE_SKILL, "", 0, invalid },
        { "NoCode", ACCOUNT_TEMPLATE_TYPE_SKILL, "[not a code]", 0, invalid },
        { "LargestFile", ACCOUNT_TEMPLATE_TYPE_SKILL, skill + "\r\n" + fill, 1, none },
        { "FileTooLarge", ACCOUNT_TEMPLATE_TYPE_SKILL, skill + "\r\n" + fill + " ", 0, invalid },
        { "EquipCode", ACCOUNT_TEMPLATE_TYPE_EQUIP, equip + "\n", 1, none },
        { "SkillCodeInEquipment", ACCOUNT_TEMPLATE_TYPE_EQUIP, skill, 0, invalid },
    };
    for (const TfsFileCase & c : cases)
        WriteFile(c.kind, std::wstring(c.name, c.name + strlen(c.name)), c.bytes);
    AccountCliTemplateLoadType(ACCOUNT_TEMPLATE_TYPE_SKILL);
    AccountCliTemplateLoadType(ACCOUNT_TEMPLATE_TYPE_EQUIP);

    for (const TfsFileCase & c : cases) {
        SCOPED_TRACE(c.name);
        const u32 id = IdOf(c.kind, L"", std::wstring(c.name, c.name + strlen(c.name)).c_str());
        ASSERT_NE(0u, id);
        unsigned error = 99;
        CTestLogCapture log;
        if (c.kind == ACCOUNT_TEMPLATE_TYPE_SKILL) {
            AccountTemplateSkillData data;
            memset(&data, 0xAB, sizeof(data));
            EXPECT_EQ(c.ok, AccountCliTemplateGetSkills(id, &data, &error));
            if (c.ok)
                EXPECT_TRUE(TfsSame(TfsSkills({ TFS_SKILL_PROF1, TFS_SKILL_COMMON }), data));
            else
                EXPECT_TRUE(TfsIsZero(data));
        }
        else {
            AccountTemplateEquipData data;
            memset(&data, 0xAB, sizeof(data));
            EXPECT_EQ(c.ok, AccountCliTemplateGetEquipment(id, &data, &error));
            if (c.ok)
                EXPECT_TRUE(TfsSame(TfsEquip(true), data));
            else
                EXPECT_TRUE(TfsIsZero(data));
        }
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(c.ok ? 0 : 1, log.Count(L"holds no template code of its kind"));
    }
}

// A file larger than any template is refused from its size alone: held
// open by another program where it could not be opened, it is still
// invalid data rather than a file that failed to open.
TEST_F(AccountTemplateStoreTest, AFileTooLargeIsRefusedUnread) {
    WriteFile(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Large", std::string(ACCT_TEMPLATE_FILE_BYTES_MAX + 1, 'A'));
    WriteFile(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Small", TfsSkillCode(TfsSkills({})));
    AccountCliTemplateLoadType(ACCOUNT_TEMPLATE_TYPE_SKILL);
    HANDLE large = CreateFileW(PathOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Large").c_str(), GENERIC_READ, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    HANDLE small = CreateFileW(PathOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Small").c_str(), GENERIC_READ, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(large, INVALID_HANDLE_VALUE);
    ASSERT_NE(small, INVALID_HANDLE_VALUE);
    AccountTemplateSkillData data;
    unsigned                 error = 99;
    EXPECT_EQ(0u, AccountCliTemplateGetSkills(IdOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"", L"Large"), &data, &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_INVALID_DATA, error);
    // The held file of a fitting size is opened, and that fails.
    EXPECT_EQ(0u, AccountCliTemplateGetSkills(IdOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"", L"Small"), &data, &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_FILE, error);
    CloseHandle(large);
    CloseHandle(small);
}

// Only the first read goes to the file; the error word is optional.
TEST_F(AccountTemplateStoreTest, DataIsReadOnce) {
    const AccountTemplateEquipData data = TfsEquip();
    const u32 id = LoadOne(ACCOUNT_TEMPLATE_TYPE_EQUIP, L"Set", TfsEquipCode(data));
    AccountTemplateEquipData back;
    ASSERT_EQ(1u, AccountCliTemplateGetEquipment(id, &back, nullptr));
    ASSERT_TRUE(DeleteFileW(PathOf(ACCOUNT_TEMPLATE_TYPE_EQUIP, L"Set").c_str()));
    memset(&back, 0xAB, sizeof(back));
    unsigned error = 99;
    ASSERT_EQ(1u, AccountCliTemplateGetEquipment(id, &back, &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_NONE, error);
    EXPECT_TRUE(TfsSame(data, back));
}

// A skill kept out of templates loads from a file as an empty hot key,
// where a pasted code holding it is refused.
TEST_F(AccountTemplateStoreTest, ASkillKeptOutOfTemplatesLoadsEmptied) {
    const AccountTemplateSkillData stored = TfsSkills({ TFS_SKILL_NO_TEMPLATE, TFS_SKILL_PROF1, TFS_SKILL_COMMON });
    const std::string              code   = TfsSkillCode(stored);
    const u32                      id     = LoadOne(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Kept", code);
    AccountTemplateSkillData       data;
    unsigned                       error = 99;
    ASSERT_EQ(1u, AccountCliTemplateGetSkills(id, &data, &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_NONE, error);
    EXPECT_TRUE(TfsSame(TfsSkills({ 0, TFS_SKILL_PROF1, TFS_SKILL_COMMON }), data));

    const std::wstring wide(code.begin(), code.end());
    EXPECT_EQ(0u, AccountCliTemplateDecodeSkills(wide.c_str(), &data, &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_TYPES, AccountCliTemplateClassifyCode(wide.c_str()));
}

TEST_F(AccountTemplateStoreTest, PastedCodesAreClassified) {
    const std::string skill = TfsSkillCode(TfsSkills({ TFS_SKILL_PROF1 }));
    const std::string equip = TfsEquipCode(TfsEquip());
    const struct {
        std::string code;
        unsigned    kind;
    } cases[] = {
        { skill, ACCOUNT_TEMPLATE_TYPE_SKILL },
        { skill + "]", ACCOUNT_TEMPLATE_TYPE_SKILL },
        { equip, ACCOUNT_TEMPLATE_TYPE_EQUIP },
        { skill.substr(0, 4), ACCOUNT_TEMPLATE_TYPES },
        { "", ACCOUNT_TEMPLATE_TYPES },
    };
    for (const auto & c : cases) {
        const std::wstring wide(c.code.begin(), c.code.end());
        EXPECT_EQ(c.kind, AccountCliTemplateClassifyCode(wide.c_str())) << c.code;
    }
    EXPECT_TRUE(g_tfsHeard.empty());
}

//============================================================================
// Ids
//============================================================================
TEST_F(AccountTemplateStoreTest, FreedIdsAreReusedLastFreedFirst) {
    unsigned error = 99;
    for (const wchar_t * name : { L"A", L"B", L"C" })
        ASSERT_EQ(1u, SaveSkills(name, TfsSkills({}), &error));
    ASSERT_EQ(1u, AccountCliTemplateDelete(2, &error));
    ASSERT_EQ(1u, AccountCliTemplateDelete(1, &error));
    g_tfsHeard.clear();
    for (const wchar_t * name : { L"D", L"E", L"F" })
        ASSERT_EQ(1u, SaveSkills(name, TfsSkills({}), &error));
    EXPECT_EQ((std::vector<TfsHeard>{ { UI_MSG_ACCOUNT_TEMPLATE_ADDED, 1 },
                                      { UI_MSG_ACCOUNT_TEMPLATE_ADDED, 2 },
                                      { UI_MSG_ACCOUNT_TEMPLATE_ADDED, 4 } }),
              g_tfsHeard);
    EXPECT_STREQ(L"D", AccountCliTemplateGetName(1));
    EXPECT_STREQ(L"E", AccountCliTemplateGetName(2));
}

// The unload frees the ids in ascending order, so the next load hands them
// out highest first: the template listed first takes the last one freed.
TEST_F(AccountTemplateStoreTest, IdsFreedByAnUnloadAreReusedLastFreedFirst) {
    for (const wchar_t * name : { L"A", L"B", L"C" })
        WriteFile(ACCOUNT_TEMPLATE_TYPE_SKILL, name, TfsSkillCode(TfsSkills({})));
    MakeFolder(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Sub");
    AccountCliTemplateLoadType(ACCOUNT_TEMPLATE_TYPE_SKILL);
    std::vector<std::pair<std::wstring, u32>> first;
    for (u32 id = 0; AccountCliTemplateEnumInDir(ACCOUNT_TEMPLATE_TYPE_SKILL, L"", &id);)
        first.push_back({ AccountCliTemplateGetName(id), id });
    ASSERT_EQ(3u, first.size());
    g_tfsHeard.clear();

    AccountCliTemplateUnloadType(ACCOUNT_TEMPLATE_TYPE_SKILL);
    EXPECT_FALSE(AccountCliTemplateIsReady(ACCOUNT_TEMPLATE_TYPE_SKILL));
    EXPECT_EQ((std::vector<TfsHeard>{ { UI_MSG_ACCOUNT_TEMPLATE_REMOVED, 1 },
                                      { UI_MSG_ACCOUNT_TEMPLATE_REMOVED, 2 },
                                      { UI_MSG_ACCOUNT_TEMPLATE_REMOVED, 3 } }),
              g_tfsHeard);
    EXPECT_TRUE(NamesIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L"").empty());
    EXPECT_TRUE(DirsIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L"").empty());

    AccountCliTemplateLoadType(ACCOUNT_TEMPLATE_TYPE_SKILL);
    for (const std::pair<std::wstring, u32> & entry : first)
        EXPECT_EQ(4 - entry.second, IdOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"", entry.first.c_str()))
            << std::string(entry.first.begin(), entry.first.end());
}

//============================================================================
// Kinds and listing
//============================================================================
TEST_F(AccountTemplateStoreTest, AKindIsListedOnceUntilUnloaded) {
    WriteFile(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Sub\\One", "x");
    WriteFile(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Sub\\Note", "x");
    WriteFile(ACCOUNT_TEMPLATE_TYPE_EQUIP, L"Set", "x");
    // Only ".txt" files are templates.
    ASSERT_TRUE(MoveFileW(PathOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Sub\\Note").c_str(),
                          PathOf(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Sub\\Note", L".txt1").c_str()));
    EXPECT_FALSE(AccountCliTemplateIsReady(ACCOUNT_TEMPLATE_TYPE_SKILL));
    AccountCliTemplateLoadType(ACCOUNT_TEMPLATE_TYPE_SKILL);
    EXPECT_TRUE(AccountCliTemplateIsReady(ACCOUNT_TEMPLATE_TYPE_SKILL));
    EXPECT_FALSE(AccountCliTemplateIsReady(ACCOUNT_TEMPLATE_TYPE_EQUIP));
    EXPECT_EQ((std::vector<TfsHeard>{ { UI_MSG_ACCOUNT_TEMPLATE_LOADED, ACCOUNT_TEMPLATE_TYPE_SKILL } }), g_tfsHeard);
    EXPECT_EQ(std::vector<std::wstring>{ L"One" }, NamesIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Sub"));
    EXPECT_EQ(std::vector<std::wstring>{ L"Sub" }, DirsIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L""));
    EXPECT_TRUE(NamesIn(ACCOUNT_TEMPLATE_TYPE_EQUIP, L"").empty());

    // A second load and a template saved meanwhile make no second record.
    unsigned error = 99;
    ASSERT_EQ(1u, SaveSkills(L"Sub\\Two", TfsSkills({}), &error));
    AccountCliTemplateLoadType(ACCOUNT_TEMPLATE_TYPE_SKILL);
    EXPECT_EQ(2u, g_tfsHeard.size());
    AccountCliTemplateUnloadType(ACCOUNT_TEMPLATE_TYPE_SKILL);
    g_tfsHeard.clear();
    AccountCliTemplateLoadType(ACCOUNT_TEMPLATE_TYPE_SKILL);
    std::vector<std::wstring> names = NamesIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L"Sub");
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{ L"One", L"Two" }), names);
    EXPECT_EQ((std::vector<TfsHeard>{ { UI_MSG_ACCOUNT_TEMPLATE_LOADED, ACCOUNT_TEMPLATE_TYPE_SKILL } }), g_tfsHeard);

    // The other kind's templates stay when one kind is unloaded.
    AccountCliTemplateLoadType(ACCOUNT_TEMPLATE_TYPE_EQUIP);
    AccountCliTemplateUnloadType(ACCOUNT_TEMPLATE_TYPE_SKILL);
    EXPECT_EQ(std::vector<std::wstring>{ L"Set" }, NamesIn(ACCOUNT_TEMPLATE_TYPE_EQUIP, L""));
}

// A folder lists what lies directly in it: not deeper, and not what lies in
// another folder whose name merely begins with its own.
TEST_F(AccountTemplateStoreTest, AFolderListsWhatLiesDirectlyInIt) {
    for (const wchar_t * name : { L"Top", L"A\\InA", L"A\\B\\InB", L"AB\\InAB", L"XA\\InXA" })
        WriteFile(ACCOUNT_TEMPLATE_TYPE_SKILL, name, "x");
    MakeFolder(ACCOUNT_TEMPLATE_TYPE_SKILL, L"C");
    AccountCliTemplateLoadType(ACCOUNT_TEMPLATE_TYPE_SKILL);

    auto sorted = [](std::vector<std::wstring> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ((std::vector<std::wstring>{ L"A", L"AB", L"C", L"XA" }), sorted(DirsIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L"")));
    EXPECT_EQ(std::vector<std::wstring>{ L"A\\B" }, DirsIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L"A"));
    EXPECT_EQ(std::vector<std::wstring>{ L"A\\B" }, DirsIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L"a\\"));
    EXPECT_TRUE(DirsIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L"C").empty());
    EXPECT_EQ(std::vector<std::wstring>{ L"Top" }, NamesIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L""));
    EXPECT_EQ(std::vector<std::wstring>{ L"InA" }, NamesIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L"A"));
    EXPECT_EQ(std::vector<std::wstring>{ L"InA" }, NamesIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L"A\\"));
    EXPECT_EQ(std::vector<std::wstring>{ L"InB" }, NamesIn(ACCOUNT_TEMPLATE_TYPE_SKILL, L"A\\B\\"));
    EXPECT_TRUE(NamesIn(ACCOUNT_TEMPLATE_TYPE_EQUIP, L"A").empty());
}

// The store goes with the account client's context, telling the windows of each template.
TEST_F(AccountTemplateStoreTest, TheContextsEndRemovesEveryTemplate) {
    unsigned error = 99;
    ASSERT_EQ(1u, SaveSkills(L"S", TfsSkills({}), &error));
    const AccountTemplateEquipData equip = TfsEquip();
    ASSERT_EQ(1u, AccountCliTemplateSaveEquipment(ACCOUNT_TEMPLATE_STORE_LOCAL, L"E", &equip, &error));
    g_tfsHeard.clear();
    DestroyContext();
    EXPECT_EQ((std::vector<TfsHeard>{ { UI_MSG_ACCOUNT_TEMPLATE_REMOVED, 1 }, { UI_MSG_ACCOUNT_TEMPLATE_REMOVED, 2 } }),
              g_tfsHeard);
    EXPECT_TRUE(Exists(ACCOUNT_TEMPLATE_TYPE_SKILL, L"S"));
}

//============================================================================
// Paths
//============================================================================
// A path that does not fit is refused with an Error line, never cut into
// the path of another file.
TEST_F(AccountTemplateStoreTest, APathLongerThanTheSystemTakesIsRefused) {
    wchar_t folder[ACCOUNT_TEMPLATE_PATH_CHARS];
    AccountCliTemplateGetKindDir(ACCOUNT_TEMPLATE_TYPE_SKILL, 0, folder, arrsize(folder));
    ASSERT_EQ(m_folder + L"\\Templates\\Skills", std::wstring(folder));
    // Folder, separator, name and ".txt" in 259 characters.
    const unsigned fits = ACCOUNT_TEMPLATE_PATH_CHARS - 1 - (unsigned)wcslen(folder) - 1 - 4;
    ASSERT_GT(fits, 1u);
    ASSERT_LT(fits, 259u);

    CTestLogCapture log;
    unsigned        error = 99;
    EXPECT_EQ(0u, SaveSkills(std::wstring(fits + 1, L'n').c_str(), TfsSkills({}), &error));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_ERROR_FILE, error);
    EXPECT_EQ(1, log.Count(L"longer than 259 characters"));
    EXPECT_TRUE(FilesBelow(ACCOUNT_TEMPLATE_TYPE_SKILL).empty());
    EXPECT_TRUE(g_tfsHeard.empty());

    ASSERT_EQ(1u, SaveSkills(std::wstring(fits, L'n').c_str(), TfsSkills({}), &error));
    EXPECT_EQ(std::vector<std::wstring>{ std::wstring(fits, L'n') + L".txt" }, FilesBelow(ACCOUNT_TEMPLATE_TYPE_SKILL));
}

} // namespace
