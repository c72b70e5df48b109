// PrefStoreTest: tests of the local preferences in archive file 3.
// Written on flush, read back after a restart, damaged entries refused or clamped, failed saves kept pending.
#include "Game/Pref/PrefTestFixture.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"

#include <string>

class PrefStoreTest : public PrefTest {
protected:
    void SetUp () override {
        PrefTest::SetUp();
        m_root = TestScratchFolder(L"PrefStoreScratch");
        unsigned error = 99;
        m_archive = FileArchiveOpen((m_root + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(m_archive, nullptr) << error;
        FileArchiveSetDefault(m_archive);
    }

    void TearDown () override {
        PrefTest::TearDown();
        FileArchiveSetDefault(nullptr);
        if (m_archive)
            HandleClose(m_archive);
        TestRemoveTree(m_root);
    }

    // The file as text, without its byte-order mark; "<missing>" when absent.
    static std::wstring ReadLocalFile () {
        wchar_t path[3];
        MakeArchiveFilePath(3, path);
        HFile file = FileOpen(path, FILE_OPEN_READ, nullptr);
        if (!file)
            return L"<missing>";
        unsigned        chars;
        const wchar_t * text = FileReadText(file, &chars);
        std::wstring    content(text + 1, chars - 1);
        FileReadRelease(file, text);
        HandleClose(file);
        return content;
    }

    static void WriteLocalFile (const std::wstring & text) {
        wchar_t path[3];
        MakeArchiveFilePath(3, path);
        HFile file = FileOpen(path, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        std::wstring content = L"\xFEFF" + text;
        EXPECT_TRUE(FileWrite(file, content.data(), (unsigned)(content.size() * sizeof(wchar_t))));
        HandleClose(file);
    }

    void Restart () {
        PrefReset();
        Start();
    }

    std::wstring m_root;
    HArchive     m_archive = nullptr;
};

TEST_F(PrefStoreTest, LocalPreferencesSurviveARestart) {
    Start();
    EXPECT_EQ(ReadLocalFile(), L"<missing>");
    PrefSetFlag(PREF_FLAG_WINDOWED, 0);
    PrefSetFlag(PREF_FLAG_SOUND_EAX, 1);
    PrefSetEnum(PREF_ENUM_UI_SCALE, 4);
    PrefSetEnum(PREF_ENUM_FPS_LIMIT, 2);
    PrefSetValue(PREF_VALUE_VOL_MUSIC, 10);
    PrefSetValue(PREF_VALUE_LANGUAGE, 17);
    PrefSetValue(PREF_VALUE_SCREEN_SIZE_X, 1920);
    PrefSetValue(PREF_VALUE_LAST_LOGIN_METHOD, 2);
    PrefSetValue(PREF_VALUE_PREGAME_SCENE, 1);
    PrefSetValue(PREF_VALUE_MOBILE_UI_SCALE, (u32)-1);
    PrefSetString(PREF_STRING_EMAIL, L"a,b c@example.com");
    PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, L"Some Name");
    // Account preferences are no part of the file.
    PrefSetValue(PREF_VALUE_VOTE, 9);
    PrefSetString(PREF_STRING_SLOT_ORDER, L"slots");

    AdvanceBy(3000);
    EXPECT_FALSE(IsDirty(PREF_LOCATION_LOCAL));
    std::wstring text = ReadLocalFile();
    EXPECT_EQ(text.find(L"[Prefs]\r\n"), 0u) << "one section";
    EXPECT_NE(text.find(L"Windowed=0\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"UiScale=5\r\n"), std::wstring::npos) << "the index, not the value";
    EXPECT_NE(text.find(L"VolMusic=10\r\n"), std::wstring::npos);
    EXPECT_EQ(text.find(L"Vote"), std::wstring::npos);
    EXPECT_EQ(text.find(L"SlotOrder"), std::wstring::npos);
    // Flags first, then enumerations, values and strings, each in index order.
    EXPECT_LT(text.find(L"LanguageAudioMatchText="), text.find(L"HideAccountName="));
    EXPECT_LT(text.find(L"HideAccountName="), text.find(L"CharSortOrder="));
    EXPECT_LT(text.find(L"FpsLimit="), text.find(L"ChatState="));
    EXPECT_LT(text.find(L"PregameScene="), text.find(L"Email="));

    Restart();
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_WINDOWED), 0u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_SOUND_EAX), 1u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 4u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_FPS_LIMIT), 2u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), 10u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_LANGUAGE), 17u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_SCREEN_SIZE_X), 1920u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_LAST_LOGIN_METHOD), 2u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_PREGAME_SCENE), 1u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_MOBILE_UI_SCALE), (u32)-1);
    EXPECT_STREQ(PrefGetString(PREF_STRING_EMAIL), L"a,b c@example.com");
    EXPECT_STREQ(PrefGetString(PREF_STRING_SECURITY_CHARACTER_NAME), L"Some Name");
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOTE), 0u);
    EXPECT_EQ(PrefIntGetDirtyFlags(), 0u) << "reading the file marks nothing";
}

TEST_F(PrefStoreTest, FlushWritesAtOnceAndOnlyWhenSomethingChanged) {
    Start();
    PrefFlush();
    EXPECT_EQ(ReadLocalFile(), L"<missing>");

    PrefSetValue(PREF_VALUE_VOL_UI, 20);
    PrefFlush();
    EXPECT_NE(ReadLocalFile().find(L"VolUi=20\r\n"), std::wstring::npos);
    EXPECT_FALSE(IsDirty(PREF_LOCATION_LOCAL));
    EXPECT_FALSE(HasTimer(PREF_LOCATION_LOCAL)) << "nothing left for the timer";

    // Account changes are not written at quit.
    PrefSetValue(PREF_VALUE_VOTE, 3);
    ASSERT_TRUE(FileArchiveRemove(m_archive, 3));
    PrefFlush();
    EXPECT_EQ(ReadLocalFile(), L"<missing>");
}

TEST_F(PrefStoreTest, AFailedSaveStaysPendingAndIsRetried) {
    Start();
    FileArchiveSetDefault(nullptr);
    CTestLogCapture log;
    PrefSetValue(PREF_VALUE_VOL_EFFECT, 30);
    AdvanceBy(3000);
    EXPECT_EQ(log.Count(L"Failed to write preferences file to archive."), 1);
    EXPECT_TRUE(IsDirty(PREF_LOCATION_LOCAL)) << "the change is not lost";

    // The next flush writes it once the archive takes it.
    FileArchiveSetDefault(m_archive);
    PrefFlush();
    EXPECT_FALSE(IsDirty(PREF_LOCATION_LOCAL));
    EXPECT_NE(ReadLocalFile().find(L"VolEffect=30\r\n"), std::wstring::npos);

    // A failure by the timer, then a later change: it goes at once.
    FileArchiveSetDefault(nullptr);
    PrefSetValue(PREF_VALUE_VOL_EFFECT, 31);
    AdvanceBy(3000);
    EXPECT_TRUE(IsDirty(PREF_LOCATION_LOCAL));
    FileArchiveSetDefault(m_archive);
    AdvanceBy(10000);
    PrefSetValue(PREF_VALUE_VOL_EFFECT, 32);
    AdvanceBy(0);
    EXPECT_FALSE(IsDirty(PREF_LOCATION_LOCAL));
    EXPECT_NE(ReadLocalFile().find(L"VolEffect=32\r\n"), std::wstring::npos);
}

TEST_F(PrefStoreTest, BadEntriesAreRefusedOrClampedNeverFatal) {
    PrefWorld().systemLanguage = 2;
    WriteLocalFile(L"[Prefs]\r\n"
                   L"UiScale=9\r\n"                 // no such index: refused
                   L"MultiSample=4\r\n"
                   L"Windowed=7\r\n"                // a flag is 0 or 1: refused
                   L"SoundEax=1\r\n"
                   L"CameraFov=120\r\n"             // clamped to 50
                   L"VolMusic=500\r\n"              // strict, but only the client is held to that: clamped to 0
                   L"Language=12\r\n"               // the system language
                   L"ScreenSizeX=abc\r\n"           // not a number: the default
                   L"PregameScene=9\r\n"            // not in the table: the first pair
                   L"Email=" + std::wstring(300, L'e') + L"\r\n");
    CTestLogCapture log;
    Start();
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 0u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_MULTI_SAMPLE), 4u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_WINDOWED), 1u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_SOUND_EAX), 1u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), 50u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), 0u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_LANGUAGE), 2u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_SCREEN_SIZE_X), 1024u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_PREGAME_SCENE), 0u);
    EXPECT_EQ(std::wstring(PrefGetString(PREF_STRING_EMAIL)), std::wstring(254, L'e'));

    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(L"Pref: ") != std::wstring::npos;
    EXPECT_EQ(errors, 5) << "index, flag, and three values out of range";
    EXPECT_EQ(PrefIntGetDirtyFlags(), 0u);
}

TEST_F(PrefStoreTest, OptionsAtStart) {
    WriteLocalFile(L"[Prefs]\r\nVolMusic=10\r\nUiScale=4\r\nMobileUiScale=0\r\n");

    ParamParse(L"-prefresetlocal");
    Start();
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), 75u) << "the file is not read";

    ParamParse(L"-uisizenormal");
    Restart();
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), 10u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 0u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_MOBILE_UI_SCALE), 2u);
    EXPECT_EQ(PrefIntGetDirtyFlags(), 0u);
}
