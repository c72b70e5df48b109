// ChatEditNamesTest: the names offered for whispers gathered from the partners, the own party, the friend list and the own guild, and rebuilt on the friend list's notifications.
#include "ChatEditTestFixture.h"
#include "Engine/Event/EventTestDrive.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Friend/FriendForTest.h"
#include "Game/Guild/GuildCliForTest.h"
#include "Game/Guild/GuildCliInt.h"
#include "Game/Guild/GuildCliMsg.h"
#include "Game/Mission/MissionCli.h"
#include "Game/Mission/MissionCliForTest.h"
#include "Game/Net/Cli/GcAuthTrans.h"
#include "Game/Party/PartyCliInt.h"

#include <string.h>
#include <wchar.h>

//============================================================================
// Every source, in a property context of the test's own
//============================================================================
namespace {

class ChatEditNamesTest : public ChatEditTest {
protected:
    void SetUp () override {
        ChatTestRegisterClients();
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        EventContextMarkCreated();
        // The guild client stamps its members with the context's clock.
        TimeContextSet(TIME_EPOCH_2001 + 1000 * TIME_FILETIME_PER_SECOND, 5000);
        ChatEditTest::SetUp();
    }

    void TearDown () override {
        ChatEditTest::TearDown();
        EventContextMarkDestroyed();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    // The own party (id 7) of the members in order.
    static void OwnParty (std::initializer_list<PartyMember> members) {
        PartyCliContext * context = PartyCliGetContext();
        context->m_parties.GrowZeroed(8);
        PartyClient::Party * party = PartyCliPartyNew(context, 7);
        context->m_parties[7]      = party;
        for (const PartyMember & member : members)
            party->members.Add(member);
        context->m_partyClient = party;
    }

    static void PlayerName (PlayerId playerId, const wchar_t * name) {
        CharCliContext * chars = CharCliGetContext();
        if (chars->players.Count() <= playerId)
            chars->players.GrowZeroed(playerId + 1);
        chars->players[playerId].name = StrDup(name);
    }

    static void AddGuildMember (const wchar_t * name, u32 online) {
        GuildCliRecvMsg295 msg = {};
        msg.id                 = 295;
        wcsncpy(msg.f1, name, arrsize(msg.f1) - 1);
        msg.f8 = online;
        msg.f9 = 1;
        EXPECT_TRUE(GuildCliMsgHandleForTest(&msg));
    }

    PropContext * m_context = nullptr;
};

} // namespace

TEST_F(ChatEditNamesTest, NamesComeFromPartnersPartyFriendsAndGuildWithoutTheOwnName) {
    StrCopy(GuildCliGetContext()->m_ownName, L"Me", arrsize(GuildCliGetContext()->m_ownName));
    MissionCliSetPlayerIdForTest(12);
    PlayerName(10, L"Pat [Hero]");
    PlayerName(11, L"Quiet");
    PlayerName(12, L"Me");
    OwnParty({
        { 10, 0, PARTY_MEMBER_FLAG_1 },
        { 11, 0, PARTY_MEMBER_FLAG_READY },             // without the first flag: left out
        { 12, 0, PARTY_MEMBER_FLAG_1 },                 // the player: left out
        { 0x20000001, 0, PARTY_MEMBER_FLAG_1 },         // no player's id: logged and left out
    });
    FriendAdd(L"Fay", L"FayAccount", FRIEND_CATEGORY_LOCAL);
    FriendAdd(L"Me", L"MyOtherAccount", FRIEND_CATEGORY_LOCAL);
    AddGuildMember(L"Gil", 1);
    AddGuildMember(L"Off", 0);
    AddGuildMember(L"Me", 1);

    CTestLogCapture log;
    ChatEditEnable();
    ChatEditAddWhisperPartner(L"Me");
    ChatEditAddWhisperPartner(L"Wes");
    ChatEditFlushPending();
    EXPECT_EQ(ChatEditCurrent(), ChatEditExpected({ L"Wes", L"Pat", L"Fay", L"Gil" }));
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(L"ChatEditRebuildNames") != std::wstring::npos;
    EXPECT_GE(errors, 1);
}

//============================================================================
// The friend list's notifications on the main event context
//============================================================================
namespace {

// The friend list asks the service nothing the test would answer.
const FriendServiceProcs kChatEditNoService = {
    [](const wchar_t *, const wchar_t *, u32) {},
    [](const u8 *, const wchar_t *, u32) {},
    [](const u8 *, const wchar_t *) {},
    [](u32) {},
};

class ChatEditPostTest : public EventDriveTest {
protected:
    void SetUp () override {
        TextSetStringCount(TEXT_STRING_COUNT, nullptr);
        FriendSetServiceForTest(&kChatEditNoService);
        g_chatEditHeard.clear();
        ChatEditSetBroadcastForTest(ChatEditHear);
        drive.Start();
        // The edit line takes the notifications before the friend list does:
        // its rebuild must still read the list as the notification left it.
        drive.InTurn([] {
            ChatEditInitialize();
            FriendInitialize();
            ChatEditEnable();
        });
    }

    void TearDown () override {
        if (drive.Alive())
            drive.InTurn([] {
                ChatEditDisable();
                ChatEditReset();
                FriendShutdown();
            });
        EventDriveTest::TearDown();
        FriendSetServiceForTest(nullptr);
        ChatEditSetBroadcastForTest(nullptr);
        TextFrameCleanup();
    }

    template <class T>
    void Post (u32 code, const T & record) {
        ASSERT_TRUE(EventPost(drive.context, 0, code, &record, sizeof(T)));
        drive.Turn();
    }
};

} // namespace

TEST_F(ChatEditPostTest, AFriendFiledOrGoneOfflineChangesTheNames) {
    GcFriendResult added = {};
    added.listKind       = 1;
    added.friendId[0]    = 5;
    wcscpy(added.charName, L"Cat");
    wcscpy(added.friendName, L"CatAccount");
    Post(GC_KIND_FRIEND, added);
    ASSERT_EQ(g_chatEditHeard.size(), 1u);
    EXPECT_EQ(g_chatEditHeard[0], ChatEditExpected({ L"Cat" }));

    GcFriendNotice offline = {};
    offline.value          = 0;
    offline.friendId[0]    = 5;
    wcscpy(offline.name, L"CatAccount");
    wcscpy(offline.secondName, L"Cat");
    Post(GC_KIND_FRIEND_NOTICE, offline);
    ASSERT_EQ(g_chatEditHeard.size(), 2u);
    EXPECT_EQ(g_chatEditHeard[1], ChatEditExpected({}));

    // Another notification of the list changes nothing here.
    GcFriendNotice online = offline;
    online.value          = 1;
    Post(GC_KIND_PLAYER_40, GcPlayerRecord{});
    EXPECT_EQ(g_chatEditHeard.size(), 2u);
    Post(GC_KIND_FRIEND_NOTICE, online);
    EXPECT_EQ(g_chatEditHeard.size(), 3u);
}
