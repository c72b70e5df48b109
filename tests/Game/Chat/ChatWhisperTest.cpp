// ChatWhisperTest: whispers received as chat lines: the sound for a new whisperer, the chat filter, the queue while delivery is off, preference 85; the whisper results and chat notices; bad records refused.
#include "ChatLogTestFixture.h"

#include "Base/Rtl/Log.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthTrans.h"
#include "Game/Party/PartyCliInt.h"
#include "Game/Trade/TradeCli.h"

#include <string.h>
#include <windows.h>

namespace {

// Lines and texts as the log's notifications show them.
#define CHAT_WHISPER_TEST_LINE      1645
#define CHAT_WHISPER_TEST_CHANNEL   14u
#define CHAT_SYSTEM_TEST_CHANNEL    10u
#define CHAT_NOTICE_TEST_CHANNEL    13u
#define CHAT_WHISPER_TEST_PREF      85

// The notifications nothing posts yet, as the service's API is to post them.
#define CHAT_TEST_KIND_FLAG         47u
#define CHAT_TEST_KIND_RESULT       49u

// The whisper record: a word, the sender's name, the text up to its end.
std::vector<u8> WhisperRecord (const wchar_t * sender, const wchar_t * text) {
    GcTextNotice notice = {};
    wcsncpy(notice.name, sender, arrsize(notice.name) - 1);
    wcsncpy(notice.text, text, arrsize(notice.text) - 1);
    size_t bytes = offsetof(GcTextNotice, text) + (wcslen(notice.text) + 1) * sizeof(wchar_t);
    return std::vector<u8>((const u8 *)&notice, (const u8 *)&notice + bytes);
}

GcMessageNotice ResultRecord (u32 result, u32 number, const wchar_t * name, const wchar_t * text) {
    GcMessageNotice notice = {};
    notice.value           = result;
    notice.secondValue     = number;
    wcsncpy(notice.text1, name, arrsize(notice.text1) - 1);
    wcsncpy(notice.text2, text, arrsize(notice.text2) - 1);
    return notice;
}

class ChatWhisperTest : public ChatLogTest {
protected:
    void Whisper (const wchar_t * sender, const wchar_t * text, u32 advanceMs = 1) {
        std::vector<u8> record = WhisperRecord(sender, text);
        Post(GC_KIND_TEXT, record.data(), (unsigned)record.size(), advanceMs);
    }

    ChatLogLine WhisperLine (const wchar_t * sender, const wchar_t * text) {
        return { CHAT_WHISPER_TEST_CHANNEL, Built([&] {
                     return TextBuildParams(CHAT_WHISPER_TEST_LINE, TEXT_PARAM_STR1, sender, TEXT_PARAM_STR1 + 1, text,
                                            TEXT_PARAM_END);
                 }) };
    }

    ChatLogLine Line (u32 channel, std::function<const wchar_t *()> build) { return { channel, Built(build) }; }

    void Enable () {
        InTurn([] { ChatLogEnable(); });
    }

    std::wstring LastPartner () {
        std::wstring name;
        InTurn([&] {
            const wchar_t * last = ChatEditGetLastWhisperName();
            name                 = last ? last : L"<none>";
        }, 0);
        return name;
    }

    // The player's word file in the user data folder.
    void FilterFile (const std::wstring & lines) const {
        // A UTF-16 profile file with its byte-order mark.
        std::string bytes = "\xFF\xFE" + ChatLogUtf16(L"[ChatFilter]\r\n" + lines + L"\r\n");
        HANDLE file = CreateFileW((m_userFolder + L"\\ChatFilter.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr));
        CloseHandle(file);
    }

    // The context's clock, read in a turn that does not move it.
    u32 Now () {
        u32 now = 0;
        InTurn([&] { now = TimeGetMs(); }, 0);
        return now;
    }
};

} // namespace

//============================================================================
// Delivery
//============================================================================
TEST_F(ChatWhisperTest, AWhisperBecomesALineOnChannel14AndItsSenderTheNewestPartner) {
    Enable();
    Whisper(L"Ann", L"hello there");
    EXPECT_EQ(g_chatLogLines, (std::vector<ChatLogLine>{ WhisperLine(L"Ann", L"hello there") }));
    EXPECT_EQ(LastPartner(), L"Ann");
    EXPECT_EQ(Sounds(), 1u);
    // The engine marks a sound played without a handle as detached.
    EXPECT_EQ(m_sound.device.Played(CHAT_LOG_TEST_SOUND_TAG)[0]->params.flags &
                  ~(SndRecord::ENGINE_FLAGS | SND_FLAG_DETACHED),
              SND_FLAG_NO_HANDLE);
}

TEST_F(ChatWhisperTest, TheSoundPlaysForAWhispererNotHeardFromForThreeMinutes) {
    Enable();
    u32 start = Now();
    Whisper(L"Ann", L"one", 0);
    EXPECT_EQ(Sounds(), 1u);
    // Again just within three minutes of the last whisper: quiet, and the
    // three minutes start again.
    Whisper(L"Ann", L"two", 179999);
    ASSERT_EQ(Now() - start, 179999u) << "each turn moves the context's clock by what the test gives";
    EXPECT_EQ(Sounds(), 1u);
    Whisper(L"Bob", L"other", 1000);
    EXPECT_EQ(Sounds(), 2u) << "another whisperer sounds at once";
    Whisper(L"Ann", L"three", 178999);
    EXPECT_EQ(Sounds(), 2u);
    // After a four-minute pause.
    Whisper(L"Ann", L"four", 240000);
    EXPECT_EQ(Sounds(), 3u);
    // Exactly three minutes is no longer recent.
    Whisper(L"Ann", L"five", 180000);
    EXPECT_EQ(Sounds(), 4u);
    EXPECT_EQ(g_chatLogLines.size(), 6u);
}

TEST_F(ChatWhisperTest, PastTheRecentWhisperersKeptTheOneQuietLongestIsForgotten) {
    Enable();
    // Each sound ends before the next whisper: the engine's voices are few.
    auto whisper = [this] (const std::wstring & sender) {
        Whisper(sender.c_str(), L"hi");
        for (const SndRecord::Buffer * buffer : m_sound.device.Live(CHAT_LOG_TEST_SOUND_TAG))
            m_sound.device.End(buffer);
        m_sound.Frames(1);
    };
    // 1,025 whisperers within three minutes: each new, each heard.
    for (unsigned n = 0; n <= 1024; ++n)
        whisper(L"P" + std::to_wstring(n));
    EXPECT_EQ(Sounds(), 1025u);
    // The first was forgotten to keep the last: it sounds again, and its
    // return forgets the second; the third is still recent.
    whisper(L"P0");
    EXPECT_EQ(Sounds(), 1026u);
    whisper(L"P2");
    EXPECT_EQ(Sounds(), 1026u);
    whisper(L"P1");
    EXPECT_EQ(Sounds(), 1027u);
}

TEST_F(ChatWhisperTest, TheFilterDropsAnEmptiedWhisperBeforeTheSoundAndKeepsACensoredSendersName) {
    FilterFile(L"spam=Suppress\r\nrude=Censor");
    Enable();
    struct Case {
        const wchar_t * sender;
        const wchar_t * text;
        const wchar_t * shownText;      // null: dropped
    };
    const Case cases[] = {
        { L"Ann", L"buy SPAM now", nullptr },
        { L"Spammer", L"hello", nullptr },
        { L"Ann", L"a rude word", L"a ---- word" },
        { L"Rudeboy", L"hi", L"hi" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(std::string(c.sender, c.sender + wcslen(c.sender)));
        g_chatLogLines.clear();
        size_t sounds = Sounds();
        Whisper(c.sender, c.text);
        if (!c.shownText) {
            EXPECT_TRUE(g_chatLogLines.empty());
            EXPECT_EQ(Sounds(), sounds);
            EXPECT_NE(LastPartner(), c.sender);
        }
        else {
            EXPECT_EQ(g_chatLogLines, (std::vector<ChatLogLine>{ WhisperLine(c.sender, c.shownText) }));
            EXPECT_EQ(Sounds(), sounds + 1) << "the first whisper that passed sounds";
            EXPECT_EQ(LastPartner(), c.sender);
        }
    }
}

TEST_F(ChatWhisperTest, TheFilterWorksAtThePlayersRegionMode) {
    // The message-of-the-day file's lists count only at a level above 0.
    std::string motd = "\xFF\xFE" + ChatLogUtf16(L"[ChatFilter]\r\nspam=Suppress\r\n");
    m_archive->Put(10, TextBytes(motd.begin(), motd.end()));
    GcAccountSetChatFilterReady();
    Enable();
    Whisper(L"Ann", L"spam");
    EXPECT_EQ(g_chatLogLines, (std::vector<ChatLogLine>{ WhisperLine(L"Ann", L"spam") }));
    g_chatLogLines.clear();
    g_chatLogRegionMode = 2;
    Whisper(L"Ann", L"spam");
    EXPECT_TRUE(g_chatLogLines.empty());
}

TEST_F(ChatWhisperTest, WhispersReceivedWhileDeliveryIsOffAppearInOrderWhenItIsOn) {
    Whisper(L"Ann", L"first");
    Whisper(L"Bob", L"second");
    Whisper(L"Ann", L"third");
    EXPECT_TRUE(g_chatLogLines.empty());
    EXPECT_EQ(Sounds(), 0u);
    Enable();
    EXPECT_EQ(g_chatLogLines, (std::vector<ChatLogLine>{ WhisperLine(L"Ann", L"first"), WhisperLine(L"Bob", L"second"),
                                                         WhisperLine(L"Ann", L"third") }));
    EXPECT_EQ(Sounds(), 2u);
    EXPECT_EQ(LastPartner(), L"Ann");

    // Off again (before a disconnection), and on again.
    g_chatLogLines.clear();
    InTurn([] { ChatLogDisable(); });
    Whisper(L"Cid", L"fourth");
    EXPECT_TRUE(g_chatLogLines.empty());
    Enable();
    EXPECT_EQ(g_chatLogLines, (std::vector<ChatLogLine>{ WhisperLine(L"Cid", L"fourth") }));
    Enable();
    EXPECT_EQ(g_chatLogLines.size(), 1u) << "the queue was emptied";
}

TEST_F(ChatWhisperTest, TheQueueHolds1024WhispersAndRefusesMoreWithAnError) {
    CTestLogCapture log;
    for (unsigned n = 0; n <= 1024; ++n) {
        std::vector<u8> record = WhisperRecord(L"Ann", std::to_wstring(n).c_str());
        ASSERT_TRUE(EventPost(drive.context, 0, GC_KIND_TEXT, record.data(), (unsigned)record.size()));
        if (n % 64 == 63 || n == 1024)
            drive.Turn();
    }
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(L"ChatLogOnWhisper") != std::wstring::npos;
    EXPECT_EQ(errors, 1);
    Enable();
    ASSERT_EQ(g_chatLogLines.size(), 1024u);
    EXPECT_EQ(g_chatLogLines.front(), WhisperLine(L"Ann", L"0"));
    EXPECT_EQ(g_chatLogLines.back(), WhisperLine(L"Ann", L"1023"));
}

TEST_F(ChatWhisperTest, Preference85LetsThroughOnlyThePartyFriendsAndTheTradePartner) {
    Enable();
    InTurn([] {
        // Player 5, "Pal", in the own party.
        CharCliContext * chars = CharCliGetContext();
        chars->players.GrowZeroed(6);
        chars->players[5].name   = StrDup(L"Pal");
        PartyCliContext * party  = PartyCliGetContext();
        party->m_parties.GrowZeroed(8);
        PartyClient::Party * own = PartyCliPartyNew(party, 7);
        party->m_parties[7]      = own;
        own->members.Add(PartyMember{ 5, 0, PARTY_MEMBER_FLAG_1 });
        party->m_partyClient = own;
        FriendAdd(L"", L"Local", FRIEND_CATEGORY_LOCAL);
        FriendAdd(L"", L"Trader", 4);
        FriendAdd(L"", L"Other4", 4);
        TradeCliSetPartnerName(L"Trader");
    });
    struct Case {
        const wchar_t * sender;
        bool            passes;
    };
    const Case cases[] = {
        { L"Stranger", false }, { L"Pal", true }, { L"Local", true }, { L"Trader", true }, { L"Other4", false },
    };
    g_chatLogPrefsSet = { CHAT_WHISPER_TEST_PREF };
    for (const Case & c : cases) {
        SCOPED_TRACE(std::string(c.sender, c.sender + wcslen(c.sender)));
        g_chatLogLines.clear();
        size_t sounds = Sounds();
        Whisper(c.sender, L"psst");
        EXPECT_EQ(g_chatLogLines.size(), c.passes ? 1u : 0u);
        EXPECT_EQ(Sounds(), sounds + (c.passes ? 1 : 0));
    }
    // Without the preference anyone's whisper passes.
    g_chatLogPrefsSet.clear();
    g_chatLogLines.clear();
    Whisper(L"Stranger", L"psst");
    EXPECT_EQ(g_chatLogLines, (std::vector<ChatLogLine>{ WhisperLine(L"Stranger", L"psst") }));
}

//============================================================================
// Results and notices
//============================================================================
TEST_F(ChatWhisperTest, WhisperResultsPostTheirLineAndSomeNameTheNewestPartner) {
    Enable();
    struct Case {
        u32             result;
        bool            partner;
        bool            awayLine;
        bool            tip;
    };
    const Case cases[] = {
        { 2, true, false, false },
        { 118, true, true, false },
        { 231, false, false, true },
        { 5, false, false, false },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.result);
        InTurn([] {
            ChatShutdown();
            ChatInitialize();
            ChatEditEnable();
        });
        g_chatLogLines.clear();
        g_chatLogTips.clear();
        GcMessageNotice notice = ResultRecord(c.result, 42, L"Zed", L"the text");
        Post(GC_KIND_MESSAGE, &notice, sizeof(notice));
        std::vector<ChatLogLine> expected;
        if (c.awayLine)
            expected.push_back(Line(CHAT_SYSTEM_TEST_CHANNEL, [] {
                return TextBuildParams(1917, TEXT_PARAM_STR1, L"Zed", TEXT_PARAM_END);
            }));
        expected.push_back(Line(CHAT_SYSTEM_TEST_CHANNEL, [&] {
            return TextBuildParams(CommCliGetResultText(c.result), TEXT_PARAM_NUM1, 42u, TEXT_PARAM_STR1, L"Zed",
                                   TEXT_PARAM_STR1 + 1, L"the text", TEXT_PARAM_END);
        }));
        EXPECT_EQ(g_chatLogLines, expected);
        EXPECT_EQ(LastPartner(), c.partner ? L"Zed" : L"<none>");
        const std::vector<std::vector<u32>> tips = c.tip ? std::vector<std::vector<u32>>{ { 0, 0, 1 } }
                                                         : std::vector<std::vector<u32>>{};
        EXPECT_EQ(g_chatLogTips, tips);
    }
}

TEST_F(ChatWhisperTest, ChatNoticesPostTheirTexts) {
    const u8 key[16]   = { 9, 8, 7 };
    const u8 other[16] = { 1 };
    GcAccountAddNote(3, 1000, key, L"Writer", L"Second", L"note text");

    struct ChatResultNoticeRecord {
        u32     code;
        wchar_t name[20];
        wchar_t text[16];
    };
    const ChatResultNoticeRecord ok   = { 0, L"ignored", L"done" };
    const ChatResultNoticeRecord fail = { 5, L"ignored", L"why" };
    const u32 zero = 0, one = 1, count29 = 29, count30 = 30;

    struct Case {
        const char *                             name;
        u32                                      code;
        const void *                             record;
        unsigned                                 bytes;
        std::vector<std::pair<u32, std::function<const wchar_t *()>>> lines;
    };
    const Case cases[] = {
        { "47 flag 0", CHAT_TEST_KIND_FLAG, &zero, 4, {} },
        { "47 flag 1", CHAT_TEST_KIND_FLAG, &one, 4, { { CHAT_NOTICE_TEST_CHANNEL, [] { return TextBuild(1925); } } } },
        { "48 known key", GC_KIND_NOTE, key, 16,
          { { CHAT_SYSTEM_TEST_CHANNEL,
              [] { return TextBuildParams(1891, TEXT_PARAM_STR1, L"Writer", TEXT_PARAM_END); } } } },
        { "48 unknown key", GC_KIND_NOTE, other, 16, {} },
        { "49 code 0", CHAT_TEST_KIND_RESULT, &ok, sizeof(ok),
          { { CHAT_SYSTEM_TEST_CHANNEL,
              [] { return TextBuildParams(1890, TEXT_PARAM_STR1, L"done", TEXT_PARAM_END); } } } },
        { "49 code 5", CHAT_TEST_KIND_RESULT, &fail, sizeof(fail),
          { { CHAT_SYSTEM_TEST_CHANNEL,
              [] { return TextBuildParams(CommCliGetResultText(5), TEXT_PARAM_STR1, L"why", TEXT_PARAM_END); } } } },
        { "50 count 29", GC_KIND_NOTE_COUNT, &count29, 4,
          { { CHAT_SYSTEM_TEST_CHANNEL,
              [] { return TextBuildParams(1892, TEXT_PARAM_NUM1, 29u, TEXT_PARAM_END); } } } },
        { "50 count 30", GC_KIND_NOTE_COUNT, &count30, 4,
          { { CHAT_SYSTEM_TEST_CHANNEL, [] { return TextBuildParams(1892, TEXT_PARAM_NUM1, 30u, TEXT_PARAM_END); } },
            { CHAT_SYSTEM_TEST_CHANNEL, [] { return TextBuild(1926); } } } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        g_chatLogLines.clear();
        Post(c.code, c.record, c.bytes);
        std::vector<ChatLogLine> expected;
        for (const auto & line : c.lines)
            expected.push_back(Line(line.first, line.second));
        EXPECT_EQ(g_chatLogLines, expected);
    }
}

//============================================================================
// Bad records
//============================================================================
TEST_F(ChatWhisperTest, RecordsTooShortOrWithUnendedTextsAreRefusedWithAnError) {
    Enable();
    std::vector<u8> whisper = WhisperRecord(L"Ann", L"hi");
    // The sender's twenty units without an end.
    std::vector<u8> longName = whisper;
    for (unsigned i = 0; i < 20; ++i)
        memcpy(&longName[4 + 2 * i], L"x", 2);
    // The text cut before its end.
    std::vector<u8> cutText(whisper.begin(), whisper.end() - 2);
    // A text that runs to the end of its 256 units.
    GcTextNotice full;
    memset(&full, 0, sizeof(full));
    wcscpy(full.name, L"Ann");
    for (wchar_t & ch : full.text)
        ch = L'y';
    GcMessageNotice result = ResultRecord(2, 1, L"Zed", L"t");
    GcMessageNotice noEnd  = result;
    for (wchar_t & ch : noEnd.text2)
        ch = L'z';
    u8 bytes[64] = {};

    struct Case {
        const char * op;
        u32          code;
        const void * record;
        unsigned     bytes;
    };
    const Case cases[] = {
        { "ChatLogOnWhisper", GC_KIND_TEXT, whisper.data(), 44 },
        { "ChatLogOnWhisper", GC_KIND_TEXT, longName.data(), (unsigned)longName.size() },
        { "ChatLogOnWhisper", GC_KIND_TEXT, cutText.data(), (unsigned)cutText.size() },
        { "ChatLogOnWhisper", GC_KIND_TEXT, &full, sizeof(full) },
        { "ChatLogOnWhisperResult", GC_KIND_MESSAGE, &result, sizeof(result) - 2 },
        { "ChatLogOnWhisperResult", GC_KIND_MESSAGE, &noEnd, sizeof(noEnd) },
        { "ChatLogOnFlagNotice", CHAT_TEST_KIND_FLAG, bytes, 3 },
        { "ChatLogOnNote", GC_KIND_NOTE, bytes, 15 },
        { "ChatLogOnResultNotice", CHAT_TEST_KIND_RESULT, bytes, 44 },
        { "ChatLogOnResultNotice", CHAT_TEST_KIND_RESULT, longName.data(), (unsigned)longName.size() - 2 },
        { "ChatLogOnNoteCount", GC_KIND_NOTE_COUNT, bytes, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.op + std::string(" ") + std::to_string(c.bytes));
        g_chatLogLines.clear();
        CTestLogCapture log;
        Post(c.code, c.record, c.bytes);
        EXPECT_TRUE(g_chatLogLines.empty());
        std::vector<std::wstring> errors;
        for (const TestLogLine & line : log.Lines())
            if (line.first == LOG_ERROR)
                errors.push_back(line.second);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(std::wstring(c.op, c.op + strlen(c.op)) + L":"), std::wstring::npos)
            << std::string(errors[0].begin(), errors[0].end());
    }
    EXPECT_EQ(Sounds(), 0u);
    EXPECT_EQ(LastPartner(), L"<none>");
}
