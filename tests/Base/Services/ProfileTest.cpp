// ProfileTest: tests of profile files.
// Parsing, merging, numbers and their messages, changing, saving and reading back, enumerators.
#include "Base/Services/Profile.h"
#include "Base/Rtl/Log.h"
#include "TestUtil.h"

#include <string>
#include <vector>
#include <windows.h>

namespace {



class ProfileTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_root = TestScratchFolder(L"ProfileTestScratch");
        m_profile = ProfileCreate();
    }
    void TearDown () override {
        HandleClose(m_profile);
        TestRemoveTree(m_root);
    }

    std::wstring Path (const wchar_t * name) const { return m_root + L"\\" + name; }

    void WriteBytes (const wchar_t * name, const std::string & bytes) const {
        HANDLE file = CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
        CloseHandle(file);
    }

    // The text as a UTF-16 little-endian file with its byte-order mark.
    void WriteText (const wchar_t * name, const std::wstring & text) const {
        std::string bytes("\xFF\xFE");
        for (wchar_t ch : text) {
            bytes += (char)(ch & 0xFF);
            bytes += (char)(ch >> 8);
        }
        WriteBytes(name, bytes);
    }

    std::string ReadBytes (const wchar_t * name) const {
        std::string bytes;
        HANDLE file = CreateFileW(Path(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return bytes;
        char  buffer[4096];
        DWORD got;
        while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got)
            bytes.append(buffer, got);
        CloseHandle(file);
        return bytes;
    }

    // "<default>" stands for the default.
    std::wstring Get (HProfile profile, const wchar_t * section, const wchar_t * key, unsigned index) {
        return ProfileGetString(profile, section, key, L"<default>", index);
    }

    std::vector<std::wstring> Sections (HProfile profile) {
        std::vector<std::wstring> names;
        HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
        while (const wchar_t * name = ProfileSectionEnumNext(sections))
            names.push_back(name);
        HandleClose(sections);
        return names;
    }

    std::vector<std::wstring> Keys (HProfile profile, const wchar_t * section) {
        std::vector<std::wstring> names;
        HProfKeyEnum keys = ProfileKeyEnumCreate(profile, section);
        while (const wchar_t * name = ProfileKeyEnumNext(keys))
            names.push_back(name);
        HandleClose(keys);
        return names;
    }

    std::wstring m_root;
    HProfile     m_profile;
};

typedef std::vector<std::wstring> Names;

} // namespace

//============================================================================
// Parsing
//============================================================================
TEST_F(ProfileTest, ParsesTheFileFormat) {
    WriteText(L"parse.ini",
              L"; a comment right after the mark\r\n"
              L"loose=before any header\r\n"
              L"[Main]\r\n"
              L"list=a,b,c\r\n"
              L"quoted=\"x, y; z\"\r\n"
              L"empty=\r\n"
              L"glued=1;not a comment\r\n"
              L"spaced=1 ;a comment\r\n"
              L"  padded key \t=  \tpad  value\t \r\n"
              L"blanks=\" pad \"\r\n"
              L"holes=a,,c,\r\n"
              L"novalue\r\n"
              L"multiline=\"one\r\ntwo\"\r\n"
              L"mixed=a\"b,c\"d\r\n"
              L"twice=1,2\r\n"
              L"twice=3\r\n"
              L"\t; indented comment\r\n"
              L"[open\n"
              L"unix=lf only\n"
              L"[Main] ; back to the first section\r\n"
              L"later=x");
    ASSERT_TRUE(ProfileLoad(m_profile, Path(L"parse.ini").c_str()));

    struct Case { const wchar_t * section; const wchar_t * key; unsigned index; const wchar_t * value; } cases[] = {
        { L"",     L"loose",      0, L"before any header" },
        { L"Main", L"list",       0, L"a" },
        { L"Main", L"list",       1, L"b" },
        { L"Main", L"list",       2, L"c" },
        { L"Main", L"list",       3, L"<default>" },
        { L"MAIN", L"LIST",       1, L"b" },
        { L"Main", L"quoted",     0, L"x, y; z" },
        { L"Main", L"quoted",     1, L"<default>" },
        { L"Main", L"empty",      0, L"<default>" },
        { L"Main", L"glued",      0, L"1;not a comment" },
        { L"Main", L"spaced",     0, L"1" },
        { L"Main", L"padded key", 0, L"pad  value" },
        { L"Main", L"blanks",     0, L" pad " },
        { L"Main", L"holes",      0, L"a" },
        { L"Main", L"holes",      1, L"<default>" },
        { L"Main", L"holes",      2, L"c" },
        { L"Main", L"holes",      3, L"<default>" },
        { L"Main", L"novalue",    0, L"<default>" },
        { L"Main", L"multiline",  0, L"one\ntwo" },
        { L"Main", L"mixed",      0, L"ab,cd" },
        { L"Main", L"twice",      0, L"3" },
        { L"Main", L"twice",      1, L"2" },
        { L"open", L"unix",       0, L"lf only" },
        { L"Main", L"later",      0, L"x" },
        { L"None", L"list",       0, L"<default>" },
    };
    for (const Case & c : cases)
        EXPECT_EQ(Get(m_profile, c.section, c.key, c.index), c.value) << c.section << L":" << c.key << L":" << c.index;

    EXPECT_EQ(Sections(m_profile), (Names{ L"", L"Main", L"open" }));
    EXPECT_EQ(Keys(m_profile, L"main"), (Names{ L"list", L"quoted", L"empty", L"glued", L"spaced", L"padded key",
                                                L"blanks", L"holes", L"novalue", L"multiline", L"mixed", L"twice",
                                                L"later" }));
    EXPECT_EQ(Keys(m_profile, L"unknown"), Names{});
}

TEST_F(ProfileTest, FilesWithoutTheMarkAreIgnored) {
    WriteBytes(L"narrow.ini", "[Main]\r\nkey=1\r\n");
    WriteBytes(L"empty.ini", "");
    WriteBytes(L"odd.ini", "\xFF");
    WriteText(L"good.ini", L"[Main]\r\nother=2\r\n");

    CTestLogCapture log;
    for (const wchar_t * name : { L"narrow.ini", L"empty.ini", L"odd.ini", L"good.ini" })
        EXPECT_TRUE(ProfileLoad(m_profile, Path(name).c_str()));
    EXPECT_EQ(Get(m_profile, L"Main", L"key", 0), L"<default>");
    EXPECT_EQ(Get(m_profile, L"Main", L"other", 0), L"2");
    std::vector<TestLogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const TestLogLine & line : lines) {
        EXPECT_EQ(line.first, LOG_ERROR);
        EXPECT_EQ(line.second, L"Profile: Invalid unicode file");
    }
}

TEST_F(ProfileTest, LoadingSeveralFilesMergesThem) {
    WriteText(L"first.ini", L"[A]\r\nkey=1,2,3\r\nonly1=x\r\n[B]\r\nb=1\r\n");
    WriteText(L"second.ini", L"[C]\r\nc=1\r\n[a]\r\nKEY=9\r\nonly2=y\r\n");
    EXPECT_TRUE(ProfileLoad(m_profile, Path(L"first.ini").c_str()));
    EXPECT_TRUE(ProfileLoad(m_profile, Path(L"second.ini").c_str()));
    EXPECT_FALSE(ProfileLoad(m_profile, Path(L"missing.ini").c_str()));

    // The later file replaces index 0 only; sections keep their first place.
    EXPECT_EQ(Get(m_profile, L"A", L"key", 0), L"9");
    EXPECT_EQ(Get(m_profile, L"A", L"key", 1), L"2");
    EXPECT_EQ(Get(m_profile, L"A", L"key", 2), L"3");
    EXPECT_EQ(Get(m_profile, L"A", L"only1", 0), L"x");
    EXPECT_EQ(Get(m_profile, L"A", L"only2", 0), L"y");
    EXPECT_EQ(Sections(m_profile), (Names{ L"A", L"B", L"C" }));
    EXPECT_EQ(Keys(m_profile, L"A"), (Names{ L"key", L"only1", L"only2" }));
}

TEST_F(ProfileTest, QueuedFilesAreParsedBeforeChanges) {
    WriteText(L"base.ini", L"[S]\r\nk=from file\r\n");
    EXPECT_TRUE(ProfileLoad(m_profile, Path(L"base.ini").c_str()));
    ProfileSetString(m_profile, L"S", L"k", L"set later", 0);
    EXPECT_EQ(Get(m_profile, L"S", L"k", 0), L"set later");
}

//============================================================================
// Numbers
//============================================================================
TEST_F(ProfileTest, NumbersConvertAndLogTheirProblems) {
    WriteText(L"numbers.ini",
              L"[N]\r\n"
              L"dec=42\r\nneg= -17 \r\nhex=0x1F\r\noct=010\r\nbig=0xFFFFFFFF\r\n"
              L"trail=12abc\r\nbad=abc\r\nfloat=1.5\r\nfloatbad=x1.5\r\nfloattrail=2.25kg\r\n"
              L"list=7,8\r\nempty=\r\n");
    ASSERT_TRUE(ProfileLoad(m_profile, Path(L"numbers.ini").c_str()));

    struct Case { const wchar_t * key; unsigned index; int value; const wchar_t * message; int severity; } ints[] = {
        { L"dec",     0, 42,  nullptr, 0 },
        { L"neg",     0, -17, nullptr, 0 },
        { L"hex",     0, 31,  nullptr, 0 },
        { L"oct",     0, 8,   nullptr, 0 },
        { L"list",    1, 8,   nullptr, 0 },
        { L"empty",   0, -1,  nullptr, 0 },
        { L"missing", 0, -1,  nullptr, 0 },
        { L"trail",   0, 12,  L"The profile string [N]:trail:'12abc' contains trailing non-whitespace characters.",
          LOG_PERF },
        { L"bad",     0, -1,  L"The profile string [N]:bad:'abc' is not a valid integer.", LOG_ERROR },
    };
    for (const Case & c : ints) {
        CTestLogCapture log;
        EXPECT_EQ(ProfileGetInt(m_profile, L"N", c.key, -1, c.index), c.value) << c.key;
        std::vector<TestLogLine> lines = log.Lines();
        if (!c.message) {
            EXPECT_TRUE(lines.empty()) << c.key;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.key;
        EXPECT_EQ(lines[0].first, c.severity) << c.key;
        EXPECT_EQ(lines[0].second, c.message);
    }

    EXPECT_EQ(ProfileGetUnsigned(m_profile, L"N", L"big", 5, 0), 0xFFFFFFFFu);
    EXPECT_EQ(ProfileGetUnsigned(m_profile, L"N", L"dec", 5, 0), 42u);
    {
        CTestLogCapture log;
        EXPECT_EQ(ProfileGetUnsigned(m_profile, L"N", L"bad", 5, 0), 5u);
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].second, L"The profile string [N]:bad:'abc' is not a valid unsigned integer.");
    }

    EXPECT_EQ(ProfileGetFloat(m_profile, L"N", L"float", 0.0f, 0), 1.5f);
    EXPECT_EQ(ProfileGetFloat(m_profile, L"N", L"missing", 0.75f, 0), 0.75f);
    {
        CTestLogCapture log;
        EXPECT_EQ(ProfileGetFloat(m_profile, L"N", L"floatbad", 0.75f, 0), 0.75f);
        EXPECT_EQ(ProfileGetFloat(m_profile, L"N", L"floattrail", 0.75f, 0), 2.25f);
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].second, L"The profile string [N]:floatbad:'x1.5' is not a valid float.");
        EXPECT_EQ(lines[0].first, LOG_ERROR);
        EXPECT_EQ(lines[1].first, LOG_PERF);
    }
}

//============================================================================
// Changing and saving
//============================================================================
TEST_F(ProfileTest, SetStoresCopiesAndGrowsTheValues) {
    wchar_t text[] = L"original";
    ProfileSetString(m_profile, L"S", L"k", text, 0);
    text[0] = L'X';
    EXPECT_EQ(Get(m_profile, L"s", L"K", 0), L"original");

    ProfileSetString(m_profile, L"S", L"k", L"third", 2);
    EXPECT_EQ(Get(m_profile, L"S", L"k", 1), L"<default>");
    EXPECT_EQ(Get(m_profile, L"S", L"k", 2), L"third");

    ProfileSetUnsigned(m_profile, L"S", L"n", 4000000000u, 0);
    EXPECT_EQ(Get(m_profile, L"S", L"n", 0), L"4000000000");
    EXPECT_EQ(ProfileGetUnsigned(m_profile, L"S", L"n", 0, 0), 4000000000u);
}

TEST_F(ProfileTest, SaveWritesTheFileFormat) {
    ProfileSetString(m_profile, L"First", L"a", L"1", 0);
    ProfileSetString(m_profile, L"First", L"a", L"3", 2);
    ProfileSetString(m_profile, L"First", L"b", L"", 0);
    ProfileSetString(m_profile, L"Second", L"c", L"x,y", 0);
    ASSERT_TRUE(ProfileSave(m_profile, Path(L"saved.ini").c_str()));

    std::wstring expected = L"[First]\r\na=1,,3\r\nb=\r\n\r\n[Second]\r\nc=\"x,y\"\r\n\r\n";
    std::string  bytes("\xFF\xFE");
    for (wchar_t ch : expected) {
        bytes += (char)ch;
        bytes += '\0';
    }
    EXPECT_EQ(ReadBytes(L"saved.ini"), bytes);
}

TEST_F(ProfileTest, ValuesSurviveSaveAndLoad) {
    // Commas, semicolons, outer blanks and line feeds are what plain
    // writing would lose; quotes keep them.
    const wchar_t * values[] = {
        L"plain",
        L"a,b",
        L"a;b",
        L"a ;b",
        L" leading",
        L"trailing ",
        L"\tboth\t",
        L"line\nfeed",
        L"=[]=",
        L"\x00E9t\x00E9 \x4E00\x56FD",
        L"x",
    };
    for (unsigned i = 0; i < arrsize(values); ++i)
        ProfileSetString(m_profile, L"Values", L"list", values[i], i);
    ProfileSetString(m_profile, L"Values", L"gap", L"after a gap", 3);
    ProfileSetUnsigned(m_profile, L"Numbers", L"n", 123, 0);
    ProfileSetString(m_profile, L"", L"loose", L"in the unnamed section", 0);
    ASSERT_TRUE(ProfileSave(m_profile, Path(L"round.ini").c_str()));

    HProfile loaded = ProfileCreate();
    ASSERT_TRUE(ProfileLoad(loaded, Path(L"round.ini").c_str()));
    for (unsigned i = 0; i < arrsize(values); ++i)
        EXPECT_EQ(Get(loaded, L"Values", L"list", i), values[i]) << i;
    EXPECT_EQ(Get(loaded, L"Values", L"list", arrsize(values)), L"<default>");
    EXPECT_EQ(Get(loaded, L"Values", L"gap", 2), L"<default>");
    EXPECT_EQ(Get(loaded, L"Values", L"gap", 3), L"after a gap");
    EXPECT_EQ(ProfileGetUnsigned(loaded, L"Numbers", L"n", 0, 0), 123u);
    EXPECT_EQ(Get(loaded, L"", L"loose", 0), L"in the unnamed section");
    EXPECT_EQ(Sections(loaded), Sections(m_profile));
    EXPECT_EQ(Keys(loaded, L"Values"), Keys(m_profile, L"Values"));

    // And a second round changes nothing.
    ASSERT_TRUE(ProfileSave(loaded, Path(L"round2.ini").c_str()));
    EXPECT_EQ(ReadBytes(L"round2.ini"), ReadBytes(L"round.ini"));
    HandleClose(loaded);
}

// Files whose first save used to differ from the next one: the saved file
// must read back to the very profile that was saved.
TEST_F(ProfileTest, SavedFilesReadBackUnchanged) {
    using namespace std::string_literals;
    struct Case { std::wstring text; const wchar_t * saved; } cases[] = {
        // An empty value at the end was written as a comma the reader drops.
        { L"[s]\r\nk=a,,\r\nm=,\r\n"s,        L"[s]\r\nk=a\r\nm=\r\n\r\n" },
        // A name ends at a zero character; its blanks were trimmed only on the reread.
        { L"[s]\r\nab \0cd=1\r\n"s,           L"[s]\r\nab=1\r\n\r\n" },
        // Right after a header, ';' starts a comment: a key named ";x" saved
        // on a line of its own would read back as one.
        { L"[s];x=1\r\n[t]\t;y\r\nz=2\r\n"s,  L"[s]\r\n\r\n[t]\r\nz=2\r\n\r\n" },
    };
    for (const Case & c : cases) {
        HProfile profile = ProfileCreate();
        WriteText(L"in.ini", c.text);
        ASSERT_TRUE(ProfileLoad(profile, Path(L"in.ini").c_str()));
        ASSERT_TRUE(ProfileSave(profile, Path(L"first.ini").c_str()));
        HandleClose(profile);
        std::string expected("\xFF\xFE");
        for (const wchar_t * ch = c.saved; *ch; ++ch) {
            expected += (char)*ch;
            expected += '\0';
        }
        EXPECT_EQ(ReadBytes(L"first.ini"), expected) << c.saved;

        HProfile reread = ProfileCreate();
        ASSERT_TRUE(ProfileLoad(reread, Path(L"first.ini").c_str()));
        ASSERT_TRUE(ProfileSave(reread, Path(L"second.ini").c_str()));
        HandleClose(reread);
        EXPECT_EQ(ReadBytes(L"second.ini"), expected) << c.saved;
    }
}

TEST_F(ProfileTest, SaveFailsWhenTheFileCannotBeCreated) {
    ProfileSetString(m_profile, L"S", L"k", L"v", 0);
    EXPECT_FALSE(ProfileSave(m_profile, Path(L"no\\such\\folder.ini").c_str()));
}

//============================================================================
// Enumerators
//============================================================================
TEST_F(ProfileTest, EnumeratorsOutliveTheProfileHandle) {
    HProfile profile = ProfileCreate();
    ProfileSetString(profile, L"One", L"k1", L"v", 0);
    ProfileSetString(profile, L"One", L"k2", L"v", 0);
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    HProfKeyEnum     keys     = ProfileKeyEnumCreate(profile, L"one");
    HandleClose(profile);

    EXPECT_STREQ(ProfileSectionEnumNext(sections), L"One");
    EXPECT_EQ(ProfileSectionEnumNext(sections), nullptr);
    EXPECT_STREQ(ProfileKeyEnumNext(keys), L"k1");
    EXPECT_STREQ(ProfileKeyEnumNext(keys), L"k2");
    EXPECT_EQ(ProfileKeyEnumNext(keys), nullptr);
    HandleClose(sections);
    HandleClose(keys);
}

TEST_F(ProfileTest, EnumeratorsMeetNamesDefinedLater) {
    HProfSectionEnum sections = ProfileSectionEnumCreate(m_profile);
    EXPECT_EQ(ProfileSectionEnumNext(sections), nullptr);
    ProfileSetString(m_profile, L"First", L"k", L"v", 0);
    EXPECT_STREQ(ProfileSectionEnumNext(sections), L"First");
    EXPECT_EQ(ProfileSectionEnumNext(sections), nullptr);
    WriteText(L"more.ini", L"[Second]\r\nk=v\r\n");
    ASSERT_TRUE(ProfileLoad(m_profile, Path(L"more.ini").c_str()));
    EXPECT_STREQ(ProfileSectionEnumNext(sections), L"Second");
    HandleClose(sections);
}

//============================================================================
// Misuse
//============================================================================
TEST_F(ProfileTest, MissingArgumentsAreAssertions) {
    EXPECT_ASSERTION(ProfileSetString(m_profile, L"s", L"k", nullptr, 0), "valuestr");
    EXPECT_ASSERTION(ProfileSectionEnumNext(m_profile), "enumerator");
}
