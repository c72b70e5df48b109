// ChatLogRingTest: the chat log's ring of the last lines and its walk, the channels the preferences hide, and the module's start and end.
#include "ChatLogTestFixture.h"

namespace {

// Every line the walk gives from the start: {type, text}.
std::vector<std::pair<u32, std::wstring>> ChatLogWalk () {
    std::vector<std::pair<u32, std::wstring>> lines;
    u32 cursor = 0;
    u32 type   = 0;
    while (const wchar_t * text = ChatLogEnum(&cursor, &type, nullptr))
        lines.push_back({ type, text });
    EXPECT_EQ(type, (u32)COMM_TYPES) << "the end of the walk reports no type";
    return lines;
}

std::wstring ChatLogNumbered (unsigned n) {
    return L"line " + std::to_wstring(n);
}

} // namespace

TEST_F(ChatLogTest, The513thLineReplacesTheFirstAndTheWalkStartsWithTheSecond) {
    InTurn([] {
        for (unsigned n = 1; n <= CHAT_LOG_LINES; ++n)
            ChatLogAddText(ChatLogNumbered(n).c_str(), n % 2);
        std::vector<std::pair<u32, std::wstring>> full = ChatLogWalk();
        ASSERT_EQ(full.size(), (size_t)CHAT_LOG_LINES);
        EXPECT_EQ(full.front().second, ChatLogNumbered(1));
        EXPECT_EQ(full.back().second, ChatLogNumbered(CHAT_LOG_LINES));

        ChatLogAddText(ChatLogNumbered(CHAT_LOG_LINES + 1).c_str(), 3);
        std::vector<std::pair<u32, std::wstring>> lines = ChatLogWalk();
        ASSERT_EQ(lines.size(), (size_t)CHAT_LOG_LINES);
        for (unsigned i = 0; i < CHAT_LOG_LINES; ++i) {
            EXPECT_EQ(lines[i].second, ChatLogNumbered(i + 2)) << i;
            EXPECT_EQ(lines[i].first, i + 1 < CHAT_LOG_LINES ? (i + 2) % 2 : 3u) << i;
        }
    });
}

TEST_F(ChatLogTest, TheWalkGivesEachLinesTypeAndTimeAndMovesTheCursorPastIt) {
    u64 times[3] = {};
    const u32 types[3] = { 0, 14, 10 };
    for (unsigned i = 0; i < 3; ++i) {
        InTurn([&] {
            times[i] = TimeGetReal64();
            ChatLogAddText(ChatLogNumbered(i).c_str(), types[i]);
            // Channel 7 is the servers' own: never kept.
            ChatLogAddText(L"internal", 7);
        }, 5000);
    }
    ASSERT_LT(times[0], times[2]) << "the context's real time moves with its turns";
    InTurn([&] {
        u32 cursor = 0;
        for (unsigned i = 0; i < 3; ++i) {
            u32 type = 99;
            u64 time = 0;
            const wchar_t * text = ChatLogEnum(&cursor, &type, &time);
            ASSERT_NE(text, nullptr) << i;
            EXPECT_EQ(std::wstring(text), ChatLogNumbered(i));
            EXPECT_EQ(type, types[i]);
            EXPECT_EQ(time, times[i]);
            // The empty slots before the oldest line are passed over.
            EXPECT_EQ(cursor, CHAT_LOG_LINES - 3 + i + 1);
        }
        u32 type = 0;
        u64 time = 1;
        EXPECT_EQ(ChatLogEnum(&cursor, &type, &time), nullptr);
        EXPECT_EQ(type, (u32)COMM_TYPES);
        EXPECT_EQ(time, 0u);
    });
    u32 cursor = 0;
    u32 type   = 0;
    EXPECT_ASSERTION(ChatLogEnum(nullptr, &type, nullptr), "index");
    EXPECT_ASSERTION(ChatLogEnum(&cursor, nullptr, nullptr), "type");
}

TEST_F(ChatLogTest, NothingIsKeptWithoutTheModuleAndShutdownForgetsEveryLine) {
    InTurn([] {
        ChatLogAddText(L"kept", 0);
        ChatShutdown();
        ChatLogAddText(L"before the start", 0);
        ChatLogDisable();
        EXPECT_TRUE(ChatLogWalk().empty());
        ChatInitialize();
        EXPECT_TRUE(ChatLogWalk().empty());
        ChatLogAddText(L"after", 0);
        EXPECT_EQ(ChatLogWalk(), (std::vector<std::pair<u32, std::wstring>>{ { 0, L"after" } }));
    });
    EXPECT_ASSERTION(ChatLogAddText(nullptr, 0), "text");
}

TEST_F(ChatLogTest, EachHideablechannelHasItsPreferenceAndOnlyItHidesIt) {
    const u32 prefs[COMM_TYPES] = { 4, 9, 108, 8, 108, 108, 6, 108, 108, 7, 108, 9, 10, 108, 108 };
    for (u32 type = 0; type < COMM_TYPES; ++type) {
        EXPECT_EQ(ChatChannelGetHidePref(type), prefs[type]) << type;
        EXPECT_EQ(ChatChannelIsVisible(type), type != 7) << type;
    }
    // Each preference set alone hides exactly the types it names.
    for (unsigned pref : { 4u, 6u, 7u, 8u, 9u, 10u, 108u }) {
        g_chatLogPrefsSet = { pref };
        for (u32 type = 0; type < COMM_TYPES; ++type)
            EXPECT_EQ(ChatChannelIsHidden(type), pref != CHAT_HIDE_PREF_NONE && prefs[type] == pref)
                << "pref " << pref << " type " << type;
    }
    // Without the preferences handed over nothing is hidden.
    g_chatLogPrefsSet = { 4, 6, 7, 8, 9, 10 };
    ChatSetHooks(nullptr);
    for (u32 type = 0; type < COMM_TYPES; ++type)
        EXPECT_FALSE(ChatChannelIsHidden(type)) << type;
    EXPECT_ASSERTION(ChatChannelGetHidePref(COMM_TYPES), "commType < COMM_TYPES");
    EXPECT_ASSERTION(ChatChannelIsHidden(COMM_TYPES), "commType < COMM_TYPES");
}

TEST_F(ChatLogTest, EnablingWithoutTheModuleIsFatal) {
    InTurn([] { ChatShutdown(); });
    EXPECT_ASSERTION(ChatLogEnable(), "s_log");
}
