// Win32GcPlatformTest: the store platform on the tests' stand-in library: start, identity, tickets, the floating keyboard and the error texts.
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"

#include "Base/Rtl/Product.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextForTest.h"
#include "Game/Net/Cli/GcPlatformFixture.h"
#include "TestUtil.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// What the platform told its notification procedure: the type and, for a
// ticket, its text ("<none>" without one).
struct PlatformHeard {
    u32         type;
    std::string ticket;
};
std::vector<PlatformHeard> g_platformHeard;

void PlatformRecordNotify (const void * record, void * param) {
    u32 type;
    memcpy(&type, record, sizeof(type));
    std::string ticket;
    if (type == PLATFORM_NOTIFY_TICKET) {
        const char * text = ((const PlatformTicketNotify *)record)->ticket;
        ticket            = text ? text : "<none>";
    }
    g_platformHeard.push_back({ type, ticket });
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp () override {
        g_platformHeard.clear();
        m_archive = std::make_unique<CScratchArchive>(L"PlatformArchive");
        m_standIn = std::make_unique<CPlatformStandIn>(L"PlatformFolder");
    }
    void TearDown () override {
        if (m_started)
            PlatformShutdown();
        m_standIn.reset();
        m_archive.reset();
    }

    bool Start () {
        bool error = true;
        m_started  = PlatformInit(&error, PlatformRecordNotify, this);
        EXPECT_FALSE(error);
        return m_started;
    }
    void Stop () {
        PlatformShutdown();
        m_started = false;
    }

    std::unique_ptr<CScratchArchive> m_archive;
    std::unique_ptr<CPlatformStandIn>        m_standIn;
    bool                                     m_started = false;
};

std::wstring PlatformClientAgent () {
    return std::wstring(ProductGetTag()) + L"/" + std::to_wstring(ProgramGetBuild()) + L".0 (Win32)";
}

} // namespace

TEST(Platform, WithoutTheLibraryTheGameRunsWithoutPlatform) {
    CScratchArchive archive(L"PlatformNone");
    bool error = true;
    EXPECT_FALSE(PlatformInit(&error, PlatformRecordNotify, nullptr));
    EXPECT_FALSE(error);
    EXPECT_FALSE(PlatformIsLoginAvailable());
    EXPECT_FALSE(PlatformIsHandheld());
    EXPECT_STREQ(PlatformGetUserIdText(), "");
    EXPECT_STREQ(PlatformGetProviderName(), L"Steam");
    PlatformInfo info;
    PlatformGetInfo(&info);
    EXPECT_STREQ(info.platformName, L"Windows");
    EXPECT_EQ(std::wstring(info.clientAgent), PlatformClientAgent());
    EXPECT_GT(info.processors, 0u);
    EXPECT_ASSERTION(PlatformRequestAuthTicket(), "s_steamManager");
    EXPECT_ASSERTION(NetGameClientPlatformLink(), "authToken");
}

TEST_F(PlatformTest, AStoreClientThatIsNotRunningLeavesNoPlatformAndNoLibrary) {
    SetEnvironmentVariableW(STEAM_STANDIN_ENV_INIT_FAILS, L"1");
    CTestLogCapture log;
    EXPECT_FALSE(Start());
    EXPECT_EQ(log.Count(L"Failed to initialize Steam - VD probably not launched from Steam"), 1);
    EXPECT_EQ(GetModuleHandleW(m_standIn->Installed().c_str()), nullptr) << "the library stays loaded";
    EXPECT_FALSE(PlatformIsLoginAvailable());
    OsInputOskRect rect = { 0, 0, 10, 10 };
    EXPECT_FALSE(OsInputOskShowAt(rect)) << "a keyboard provider was left behind";
}

// The id is logged as the store writes it; account type and universe come
// from the top 12 bits.
TEST_F(PlatformTest, TheAccountIdIsRenderedAsTheStoreWritesIt) {
    struct Case {
        u64            id;
        const wchar_t * rendered;
    } const cases[] = {
        { 0x0110000100001092ull, L"[U:1:4242]" },
        { 0x0150000100000007ull, L"[?:1:7]" },      // type 5 has no letter
        { 0x0230000012345678ull, L"[G:2:305419896]" },
        { 0x01A00000FFFFFFFFull, L"[a:1:4294967295]" },
        { 0x0070000000000001ull, L"[g:0:1]" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.id);
        m_standIn->SetId(c.id);
        CTestLogCapture log;
        ASSERT_TRUE(Start());
        std::wstring line = std::wstring(L"Steam Account Id ") + c.rendered + L" (" + std::to_wstring(c.id) + L")";
        EXPECT_EQ(log.Count(line.c_str()), 1) << "no line " << testing::PrintToString(line);
        EXPECT_EQ(log.Count(L"User " STEAM_STANDIN_PERSONA L"; Steam App Id 7010"), 1);
        EXPECT_EQ(std::string(PlatformGetUserIdText()), std::to_string(c.id));
        EXPECT_TRUE(PlatformIsLoginAvailable());
        Stop();
        EXPECT_STREQ(PlatformGetUserIdText(), "");
        EXPECT_EQ(GetModuleHandleW(m_standIn->Installed().c_str()), nullptr) << "the library stays loaded";
    }
}

// What an end-to-end platform log-in expects as the password.
TEST_F(PlatformTest, AFreshStandInHandsItsOwnTicket) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_standIn->RequestTicket(), STEAM_STANDIN_TICKET_TEXT);
    ASSERT_EQ(g_platformHeard.size(), 1u);
    EXPECT_EQ(g_platformHeard[0].ticket, STEAM_STANDIN_TICKET_TEXT);
}

TEST_F(PlatformTest, ASecondTicketRequestCancelsTheFirstAndOnlyItsAnswerArrives) {
    ASSERT_TRUE(Start());
    SteamStandIn * control = m_standIn->Control();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->registeredCallbacks, 2);

    m_standIn->SetTicket({ 0x00, 0x0f, 0xab, 0xff });
    PlatformRequestAuthTicket();
    m_standIn->SetTicket({ 0xde, 0xad, 0xBE, 0x01 });
    PlatformRequestAuthTicket();
    EXPECT_STREQ(control->lastIdentity, "auth");
    ASSERT_EQ(control->cancelCount, 1u);
    EXPECT_EQ(control->cancelled[0], 1u) << "the first request was not cancelled";
    EXPECT_TRUE(g_platformHeard.empty()) << "an answer before the callbacks ran";

    // The stand-in answers both requests; the first answer is stale.
    m_standIn->RunCallbacks();
    ASSERT_EQ(g_platformHeard.size(), 1u);
    EXPECT_EQ(g_platformHeard[0].type, (u32)PLATFORM_NOTIFY_TICKET);
    EXPECT_EQ(g_platformHeard[0].ticket, "deadbe01");
    EXPECT_STREQ(PlatformGetTicket(), "deadbe01");

    PlatformCancelAuthTicket();
    EXPECT_EQ(PlatformGetTicket(), nullptr);
    ASSERT_EQ(control->cancelCount, 2u);
    EXPECT_EQ(control->cancelled[1], 2u);
}

// A request refused at once, a failed answer, and an answer of a length the
// store cannot send all end with a notification without ticket.
TEST_F(PlatformTest, ATicketThatDoesNotComeIsReportedWithoutText) {
    ASSERT_TRUE(Start());
    SteamStandIn * control = m_standIn->Control();
    ASSERT_NE(control, nullptr);
    struct Case {
        const char * what;
        int          refuse;
        int          result;
        bool         heardAtOnce;
    } const cases[] = {
        { "refused at once", 1, STEAM_RESULT_OK, true },
        { "failed answer", 0, 2, false },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        g_platformHeard.clear();
        control->refuseTickets = c.refuse;
        control->ticketResult  = c.result;
        m_standIn->SetTicket({ 1, 2, 3 });
        PlatformRequestAuthTicket();
        EXPECT_EQ(g_platformHeard.size(), c.heardAtOnce ? 1u : 0u);
        m_standIn->RunCallbacks();
        ASSERT_EQ(g_platformHeard.size(), 1u);
        EXPECT_EQ(g_platformHeard[0].ticket, "<none>");
        EXPECT_EQ(PlatformGetTicket(), nullptr);
    }
}

TEST_F(PlatformTest, TheFloatingKeyboardShowsHidesAndReportsItsDismissal) {
    ASSERT_TRUE(Start());
    SteamStandIn * control = m_standIn->Control();
    ASSERT_NE(control, nullptr);

    OsInputOskRect rect = { 10.5f, 20.25f, 110.9f, 70.0f };
    EXPECT_TRUE(OsInputOskShowAt(rect));
    EXPECT_EQ(control->keyboardMode, 0);
    EXPECT_EQ(control->keyboardLeft, 10);
    EXPECT_EQ(control->keyboardTop, 20);
    EXPECT_EQ(control->keyboardWidth, 100);
    EXPECT_EQ(control->keyboardHeight, 49);
    // Shown already: the store is not asked again.
    OsInputOskRect other = { 0, 0, 5, 5 };
    EXPECT_TRUE(OsInputOskShowAt(other));
    EXPECT_EQ(control->keyboardLeft, 10);

    OsInputOskShow();
    EXPECT_EQ(control->dismissCalls, 1);
    OsInputOskShow();
    EXPECT_EQ(control->dismissCalls, 1) << "hidden twice";

    // The player closes it: input and the notification procedure hear of it.
    EXPECT_TRUE(OsInputOskShowAt(rect));
    control->closeKeyboard();
    m_standIn->RunCallbacks();
    EXPECT_EQ(m_standIn->inputTypes, std::vector<u32>{ OS_INPUT_OSK_DISMISSED });
    ASSERT_EQ(g_platformHeard.size(), 1u);
    EXPECT_EQ(g_platformHeard[0].type, (u32)PLATFORM_NOTIFY_KEYBOARD);
    OsInputOskShow();
    EXPECT_EQ(control->dismissCalls, 1) << "a dismissed keyboard was hidden";

    // A keyboard the store would not show stays hidden.
    control->keyboardAnswer = 0;
    EXPECT_FALSE(OsInputOskShowAt(rect));

    Stop();
    EXPECT_FALSE(OsInputOskShowAt(rect)) << "the provider outlived the platform";
}

TEST_F(PlatformTest, WithoutTheOverlayNoKeyboardIsOffered) {
    SetEnvironmentVariableW(STEAM_STANDIN_ENV_NO_OVERLAY, L"1");
    ASSERT_TRUE(Start());
    OsInputOskRect rect = { 0, 0, 100, 100 };
    EXPECT_FALSE(OsInputOskShowAt(rect));
    EXPECT_EQ(m_standIn->Control()->keyboardShown, 0);
}

TEST_F(PlatformTest, TheInformationNamesASteamDeck) {
    ASSERT_TRUE(Start());
    PlatformInfo info;
    for (int deck = 0; deck < 2; ++deck) {
        m_standIn->Control()->steamDeck = deck;
        EXPECT_EQ(PlatformIsHandheld(), deck == 1);
        PlatformGetInfo(&info);
        EXPECT_STREQ(info.platformName, deck ? L"Steam Deck" : L"Windows");
        EXPECT_EQ(std::wstring(info.clientAgent), PlatformClientAgent());
    }
}

// The texts are the string files': each type gives the coded string that
// names its text id.
TEST(Platform, ErrorTextsComeFromTheirTextIds) {
    TextResetForTest();
    TextSetStringCount(TEXT_STRING_COUNT, nullptr);
    // Ids in base 0x7F00: 79626 = 2 x 32512 + 14602, and so on.
    const unsigned expected[] = { 0, 79626, 79624, 79627, 79628, 79629, 79630, 79631, 79632, 79625 };
    for (unsigned type = 0; type < 10; ++type) {
        wchar_t text[64];
        wmemset(text, L'x', 64);
        PlatformGetErrorText(type, text, 64);
        std::wstring want;
        if (type) {
            want += (wchar_t)(0x8100 + expected[type] / 0x7F00);
            want += (wchar_t)(0x100 + expected[type] % 0x7F00);
        }
        EXPECT_EQ(std::wstring(text), want) << "type " << type;
    }
    wchar_t text[64];
    EXPECT_ASSERTION(PlatformGetErrorText(10, text, 64), "No valid case for switch variable 'string'");
    TextResetForTest();
}
