// CommCliTest: the communication client without a game server: the result texts, the chat window's lines and a
// chat line sent while no game connection exists.
#include "Base/Rtl/Log.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"
#include "Game/Comm/CommCliForTest.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct CommHeard {
    u32          msgId;
    u32          channel;
    std::wstring text;
};
std::vector<CommHeard>    g_heard;
std::vector<std::wstring> g_passedOn;
std::vector<u32>          g_namesAsked;

void CommHear (u32 msgId, const CommCliTextMsg * msg) {
    g_heard.push_back({ msgId, msg->channel, msg->text });
}

void CommPassOn (const wchar_t * text) {
    g_passedOn.push_back(text);
}

// Player 7 is known by a coded name; every other player is unknown.
const wchar_t * CommPlayerName (u32 playerId) {
    g_namesAsked.push_back(playerId);
    return playerId == 7 ? TextBuild(4321) : nullptr;
}

class CommCliTest : public ::testing::Test {
protected:
    void SetUp () override {
        TextSetStringCount(TEXT_STRING_COUNT, nullptr);
        g_heard.clear();
        g_passedOn.clear();
        g_namesAsked.clear();
        CommCliReset();
        CommCliSetBroadcastForTest(CommHear);
        CommCliSetPassOnForTest(CommPassOn);
        CommCliSetPlayerNameProc(CommPlayerName);
    }

    void TearDown () override {
        CommCliReset();
        CommCliSetBroadcastForTest(nullptr);
        CommCliSetPassOnForTest(nullptr);
        CommCliSetPlayerNameProc(nullptr);
        TextFrameCleanup();
    }
};

TEST_F(CommCliTest, ResultCodesNameTheirTexts) {
    struct Case {
        u32 code;
        u32 text;
    };
    const Case cases[] = {
        { 2, 1646 },   { 118, 1646 },  { 21, 501 },   { 23, 501 },   { 28, 715 },   { 31, 1275 },  { 36, 499 },
        { 37, 500 },   { 44, 1268 },   { 52, 1922 },  { 53, 1920 },  { 54, 1921 },  { 55, 1918 },  { 65, 1924 },
        { 91, 502 },   { 117, 1919 },  { 123, 1294 }, { 231, 83574 },
        // Every other code, next to the named ones and far off.
        { 0, 1272 },   { 1, 1272 },    { 3, 1272 },   { 22, 1272 },  { 119, 1272 }, { 232, 1272 }, { 0xFFFFFFFF, 1272 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(CommCliGetResultText(c.code), c.text) << "code " << c.code;
}

TEST_F(CommCliTest, PostedTextGoesToTheChatWindowWithItsPlayerNamesResolved) {
    const wchar_t * coded = TextBuildParams(500, TEXT_PARAM_REF1, 7u, TEXT_PARAM_NUM1, 9u, TEXT_PARAM_END);
    CommCliPostCodedText(10, coded);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].msgId, 0x1000007fu);
    EXPECT_EQ(g_heard[0].channel, 10u);
    // The name reference became the player's coded name; the number stayed a number.
    const std::wstring expected =
        TextBuildParams(500, TEXT_PARAM_CODED1, TextBuild(4321), TEXT_PARAM_NUM1, 9u, TEXT_PARAM_END);
    EXPECT_EQ(g_heard[0].text, expected);
    EXPECT_EQ(g_namesAsked, std::vector<u32>{ 7 });
}

TEST_F(CommCliTest, EachOfTheThreeNameReferencesIsResolved) {
    const wchar_t * coded =
        TextBuildParams(500, TEXT_PARAM_REF1, 1u, TEXT_PARAM_REF1 + 1, 2u, TEXT_PARAM_REF3, 3u, TEXT_PARAM_END);
    CommCliPostCodedText(14, coded);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].channel, 14u);
    EXPECT_EQ(g_namesAsked, (std::vector<u32>{ 1, 2, 3 }));
}

TEST_F(CommCliTest, WithoutAGameConnectionTheLineIsKeptAndNothingIsSent) {
    CTestLogCapture log;
    CommCliSend(L"hello", 3);
    EXPECT_EQ(log.Count(L"CommCliSend (message 100): no game connection"), 1);
    CommCliPassOnText(0);
    EXPECT_EQ(g_passedOn, std::vector<std::wstring>{ L"hello" });
}

TEST_F(CommCliTest, SlotsBeyondTheRingAreRefusedWithAnErrorLine) {
    CommCliSend(L"kept", 3);
    CTestLogCapture log;
    const u32 slots[] = { 16, 17, 0x7FFFFFFF, 0xFFFFFFFF };
    for (u32 slot : slots)
        CommCliPassOnText(slot);
    EXPECT_TRUE(g_passedOn.empty());
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(L"CommCliPassOnText (message 262") != std::wstring::npos;
    EXPECT_EQ(errors, 4);
}

}  // namespace
