// FriendTest: the friend list: the player's requests, the service's notifications posted to the main event context, the ids and the lookups.
#include "Engine/Event/EventTestDrive.h"
#include "TestUtil.h"

#include "Base/Rtl/Log.h"
#include "Engine/Event/Event.h"
#include "Game/Comm/CommCliForTest.h"
#include "Game/Friend/FriendForTest.h"
#include "Game/Net/Cli/GcAuthTrans.h"

#include <string.h>
#include <wchar.h>
#include <string>
#include <vector>

namespace {

//============================================================================
// What the module asked of the service and told the windows
//============================================================================
struct ServiceCall {
    std::string  op;
    std::wstring name1;     // the character name or guid's first byte as text, as the call has it
    std::wstring name2;
    u32          value;
    bool operator== (const ServiceCall & other) const {
        return op == other.op && name1 == other.name1 && name2 == other.name2 && value == other.value;
    }
};

std::ostream & operator<< (std::ostream & out, const ServiceCall & call) {
    return out << call.op << "(" << std::string(call.name1.begin(), call.name1.end()) << ", "
               << std::string(call.name2.begin(), call.name2.end()) << ", " << call.value << ")";
}

std::vector<ServiceCall> g_calls;

std::wstring GuidText (const u8 guid[16]) {
    return L"guid" + std::to_wstring(guid[0]);
}

const FriendServiceProcs kService = {
    [](const wchar_t * characterName, const wchar_t * friendName, u32 category) {
        g_calls.push_back({ "add", characterName, friendName, category });
    },
    [](const u8 guid[16], const wchar_t * friendName, u32 category) {
        g_calls.push_back({ "change", GuidText(guid), friendName, category });
    },
    [](const u8 guid[16], const wchar_t * name) { g_calls.push_back({ "update", GuidText(guid), name, 0 }); },
    [](u32 status) { g_calls.push_back({ "status", L"", L"", status }); },
};

// A broadcast as the windows read it: the record's words copied out.
struct Seen {
    u32          msgId;
    u32          friendId;      // of the record, or the removed id
    u32          a, b;          // the previous category and status; the rename's result
    std::wstring name;          // the record's friend name, or the renamed name
};
std::vector<Seen> g_seen;

void RecordBroadcast (u32 msgId, const void * data) {
    Seen seen = { msgId, 0, 0, 0, L"" };
    switch (msgId) {
        case FRIEND_MSG_ADDED: {
            const FriendRecord * record = ((const FriendMsgRecord *)data)->record;
            seen.friendId               = record->friendId;
            seen.name                   = record->friendName;
            break;
        }
        case FRIEND_MSG_REMOVED:
            seen.friendId = ((const FriendMsgRemoved *)data)->friendId;
            break;
        case FRIEND_MSG_RENAMED:
            seen.name = ((const FriendMsgRenamed *)data)->name;
            seen.a    = ((const FriendMsgRenamed *)data)->result;
            break;
        case FRIEND_MSG_CHANGED: {
            const FriendMsgChanged * msg = (const FriendMsgChanged *)data;
            seen.friendId                = msg->record->friendId;
            seen.name                    = msg->record->friendName;
            seen.a                       = msg->previousCategory;
            seen.b                       = msg->previousStatus;
            break;
        }
        default:
            break;
    }
    g_seen.push_back(seen);
}

std::vector<std::pair<u32, std::wstring>> g_chat;
void RecordChat (u32, const CommCliTextMsg * msg) {
    g_chat.push_back({ msg->channel, msg->text });
}

void PutName (wchar_t (&field)[FRIEND_NAME_CHARS], const wchar_t * name) {
    memset(field, 0, sizeof(field));
    wcsncpy(field, name, FRIEND_NAME_CHARS - 1);
}

GcFriendResult Result38 (u32 result, u32 code, u8 guid, const wchar_t * charName, const wchar_t * friendName) {
    GcFriendResult msg = {};
    msg.result         = result;
    msg.listKind       = code;
    msg.friendId[0]    = guid;
    PutName(msg.charName, charName);
    PutName(msg.friendName, friendName);
    return msg;
}

GcFriendNotice Notice44 (u8 guid, const wchar_t * friendName, const wchar_t * charName, u32 status) {
    GcFriendNotice msg = {};
    msg.value          = status;
    msg.friendId[0]    = guid;
    PutName(msg.name, friendName);
    PutName(msg.secondName, charName);
    return msg;
}

//============================================================================
// The fixture: the main event context, the module taking its notifications
//============================================================================
class FriendTest : public EventDriveTest {
protected:
    void SetUp () override {
        g_calls.clear();
        g_seen.clear();
        g_chat.clear();
        FriendSetServiceForTest(&kService);
        FriendSetBroadcastForTest(RecordBroadcast);
        CommCliSetBroadcastForTest(RecordChat);
        drive.Start();
        drive.InTurn([] { FriendInitialize(); });
    }

    void TearDown () override {
        if (drive.Alive())
            drive.InTurn([] { FriendShutdown(); });
        EventDriveTest::TearDown();
        FriendSetServiceForTest(nullptr);
        FriendSetBroadcastForTest(nullptr);
        CommCliSetBroadcastForTest(nullptr);
    }

    // Posts the record as the game-client API does and runs the turn that delivers it.
    template <class T>
    void Post (u32 code, const T & record, unsigned bytes = sizeof(T)) {
        ASSERT_TRUE(EventPost(drive.context, 0, code, &record, bytes));
        drive.Turn();
    }

    // An entry the service made: notification 38 for a new name.
    const FriendRecord * ServiceEntry (const wchar_t * friendName, u32 category, u8 guid) {
        Post(GC_KIND_FRIEND, Result38(0, category, guid, L"", friendName));
        return FriendFindByName(friendName);
    }

    static const FriendRecord * Local (const wchar_t * friendName, u32 category = FRIEND_CATEGORY_LOCAL) {
        return FriendAdd(L"", friendName, category);
    }

    static std::vector<u32> Ids () {
        std::vector<u32> ids;
        u32              index = 0;
        while (const FriendRecord * record = FriendEnum(&index))
            ids.push_back(record->friendId);
        return ids;
    }
};

} // namespace

//============================================================================
// Ids
//============================================================================
TEST_F(FriendTest, FreedIdsAreReusedMostRecentlyFreedFirstAndIdZeroNever) {
    EXPECT_EQ(Local(L"Ann")->friendId, 1u);
    EXPECT_EQ(Local(L"Bob")->friendId, 2u);
    EXPECT_EQ(Local(L"Cid")->friendId, 3u);
    FriendRemove(1);
    FriendRemove(3);
    EXPECT_EQ(Local(L"Dag")->friendId, 3u);
    EXPECT_EQ(Local(L"Eve")->friendId, 1u);
    EXPECT_EQ(Local(L"Fay")->friendId, 4u);
    EXPECT_EQ(Ids(), (std::vector<u32>{ 1, 2, 3, 4 }));
    EXPECT_EQ(FriendGetCategoryCount(FRIEND_CATEGORY_LOCAL), 4u);
    EXPECT_ASSERTION(FriendGet(0), "data");

    // After a reset the ids start at 1 again, and the counts are empty.
    FriendReset();
    EXPECT_EQ(Ids(), std::vector<u32>{});
    EXPECT_EQ(FriendGetCategoryCount(FRIEND_CATEGORY_LOCAL), 0u);
    EXPECT_EQ(Local(L"Gus")->friendId, 1u);
}

//============================================================================
// The player's requests
//============================================================================
TEST_F(FriendTest, ALocalDuplicateReturnsTheExistingRecordAndAddsNothing) {
    const FriendRecord * first = FriendAdd(L"Anna Char", L"Ann", FRIEND_CATEGORY_LOCAL);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::wstring(first->characterName), L"Anna Char");
    EXPECT_EQ(first->status, 1u);
    // Of the other local category too: the entry stays where it was.
    EXPECT_EQ(FriendAdd(L"Other", L"Ann", 4), first);
    EXPECT_EQ(first->category, (u32)FRIEND_CATEGORY_LOCAL);
    EXPECT_EQ(std::wstring(first->characterName), L"Anna Char");
    EXPECT_EQ(FriendGetCategoryCount(FRIEND_CATEGORY_LOCAL), 1u);
    EXPECT_EQ(FriendGetCategoryCount(4), 0u);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].msgId, FRIEND_MSG_ADDED);
    EXPECT_TRUE(g_calls.empty());
    // An empty character name takes the friend name.
    EXPECT_EQ(std::wstring(Local(L"Bob", 4)->characterName), L"Bob");
}

TEST_F(FriendTest, AddsOfTheServicesCategoriesGoToTheServiceWithTheirCode) {
    struct Case {
        u32 category;
        u32 code;
    };
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 5, 3 }, { 0xFFFFFFFF, 3 } };
    for (const Case & c : cases) {
        g_calls.clear();
        EXPECT_EQ(FriendAdd(L"Char", L"Ann", c.category), nullptr) << c.category;
        EXPECT_EQ(g_calls, (std::vector<ServiceCall>{ { "add", L"Char", L"Ann", c.code } })) << c.category;
    }
    // Nothing is kept until the service answers.
    EXPECT_EQ(FriendFindByName(L"Ann"), nullptr);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(FriendTest, RemovingALocalEntryIsAtOnceAServiceEntryWaitsForTheAnswer) {
    u32 local   = Local(L"Ann")->friendId;
    u32 service = ServiceEntry(L"Bob", 1, 7)->friendId;
    g_seen.clear();
    FriendRemove(local);
    EXPECT_EQ(FriendFindByName(L"Ann"), nullptr);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].msgId, FRIEND_MSG_REMOVED);
    EXPECT_EQ(g_seen[0].friendId, local);
    EXPECT_TRUE(g_calls.empty());

    g_seen.clear();
    FriendRemove(service);
    EXPECT_EQ(g_calls, (std::vector<ServiceCall>{ { "change", L"guid7", L"Bob", 0 } }));
    EXPECT_NE(FriendFindByName(L"Bob"), nullptr);
    EXPECT_TRUE(g_seen.empty());
    // The service's answer takes it out.
    Post(GC_KIND_FRIEND, Result38(0, 0, 7, L"", L"Bob"));
    EXPECT_EQ(FriendFindByName(L"Bob"), nullptr);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].msgId, FRIEND_MSG_REMOVED);
    EXPECT_EQ(g_seen[0].friendId, service);
    EXPECT_EQ(FriendGetCategoryCount(1), 0u);
}

TEST_F(FriendTest, ChangingCategoryMovesALocalEntryToTheServiceAndAsksTheServiceForItsOwn) {
    u32 local = FriendAdd(L"Anna", L"Ann", 4)->friendId;
    FriendChangeCategory(local, 1);
    EXPECT_EQ(g_calls, (std::vector<ServiceCall>{ { "add", L"Anna", L"Ann", 1 } }));
    EXPECT_EQ(FriendFindByName(L"Ann"), nullptr);
    EXPECT_EQ(g_seen.back().msgId, FRIEND_MSG_REMOVED);

    const FriendRecord * bob = ServiceEntry(L"Bob", 1, 9);
    Post(GC_KIND_PLAYER_40, GcPlayerRecord{ { 'B', 'o', 'b' }, 55, 0, 0, 0 });
    EXPECT_EQ(bob->extraValue, 55u);
    g_calls.clear();
    // To a local category: the service gets code 3; the entry waits for its answer.
    FriendChangeCategory(bob->friendId, 4);
    EXPECT_EQ(bob->extraValue, 55u);
    // To the ignored category: the extra value is cleared at once.
    FriendChangeCategory(bob->friendId, FRIEND_CATEGORY_IGNORED);
    EXPECT_EQ(bob->extraValue, 0u);
    EXPECT_EQ(g_calls, (std::vector<ServiceCall>{ { "change", L"guid9", L"Bob", 3 }, { "change", L"guid9", L"Bob", 2 } }));
    EXPECT_EQ(bob->category, 1u);
}

TEST_F(FriendTest, OnlyTheServicesEntriesAreRenamedThroughIt) {
    u32 local = Local(L"Ann")->friendId;
    u32 bob   = ServiceEntry(L"Bob", 1, 3)->friendId;
    u32 cid   = ServiceEntry(L"Cid", 2, 4)->friendId;
    FriendRename(local, L"Anna");
    FriendRename(bob, L"Bobby");
    FriendRename(cid, L"Cidney");
    EXPECT_EQ(g_calls,
              (std::vector<ServiceCall>{ { "update", L"guid3", L"Bobby", 0 }, { "update", L"guid4", L"Cidney", 0 } }));
}

TEST_F(FriendTest, TheOwnStatusGoesToTheServiceAndShutdownSendsZeroButLeavesItUnknown) {
    EXPECT_EQ(FriendGetState(), (u32)FRIEND_STATUS_UNKNOWN);
    FriendSetStatus(2);
    EXPECT_EQ(FriendGetState(), 2u);
    Local(L"Ann");
    drive.InTurn([] { FriendShutdown(); });
    EXPECT_EQ(g_calls, (std::vector<ServiceCall>{ { "status", L"", L"", 2 }, { "status", L"", L"", 0 } }));
    EXPECT_EQ(FriendGetState(), (u32)FRIEND_STATUS_UNKNOWN);
    EXPECT_EQ(FriendFindByName(L"Ann"), nullptr);
    // The notifications are no longer taken.
    Post(GC_KIND_FRIEND, Result38(0, 1, 1, L"", L"Bob"));
    EXPECT_EQ(FriendFindByName(L"Bob"), nullptr);
    drive.InTurn([] { FriendInitialize(); });
}

TEST_F(FriendTest, TheProgramsBadArgumentsAreFatal) {
    Local(L"Ann");
    EXPECT_ASSERTION(FriendGet(2), "friendId < m_array.Count()");
    EXPECT_ASSERTION(FriendRemove(7), "friendId < m_array.Count()");
    EXPECT_ASSERTION(FriendSetStatus(FRIEND_STATUSES), "status < FRIEND_STATUSES");
    EXPECT_ASSERTION(FriendGetCategoryCount(FRIEND_CATEGORIES), "category < FRIEND_CATEGORIES");
    EXPECT_ASSERTION(FriendAdd(L"", L"", FRIEND_CATEGORY_LOCAL), "name && *name");
    EXPECT_EQ(FriendGetState(), (u32)FRIEND_STATUS_UNKNOWN);
}

//============================================================================
// Lookups
//============================================================================
TEST_F(FriendTest, FriendNamesMatchExactlyCharacterNamesWithoutCase) {
    Post(GC_KIND_FRIEND, Result38(0, FRIEND_CATEGORY_IGNORED, 5, L"Grim Char", L"Grim"));
    Post(GC_KIND_FRIEND, Result38(0, 1, 6, L"Kind Char", L"Kind"));
    u8 guid[16] = { 5 };
    EXPECT_EQ(FriendFindByGuid(guid), FriendFindByName(L"Grim"));
    const u8 none[16] = {};
    EXPECT_EQ(FriendFindByGuid(none), nullptr);
    EXPECT_EQ(FriendFindByName(L"grim"), nullptr);
    EXPECT_EQ(FriendFindByCharacterName(L"GRIM CHAR"), FriendFindByName(L"Grim"));
    EXPECT_TRUE(FriendIsIgnored(L"grim char"));
    EXPECT_FALSE(FriendIsIgnored(L"Kind Char"));
    EXPECT_FALSE(FriendIsIgnored(L"Grim"));
}

//============================================================================
// The service's notifications
//============================================================================
TEST_F(FriendTest, Notification38ForANameWithoutEntryAddsOnlyUnderTheServicesCategories) {
    CTestLogCapture log;
    Post(GC_KIND_FRIEND, Result38(0, 0, 1, L"Zed Char", L"Zed"));
    Post(GC_KIND_FRIEND, Result38(0, 3, 1, L"Zed Char", L"Zed"));
    Post(GC_KIND_FRIEND, Result38(0, 7, 1, L"Zed Char", L"Zed"));
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(log.Count(L"no entry to file the new name under"), 2);

    Post(GC_KIND_FRIEND, Result38(0, 2, 8, L"Zed Char", L"Zed"));
    const FriendRecord * zed = FriendFindByName(L"Zed");
    ASSERT_NE(zed, nullptr);
    EXPECT_EQ(zed->category, 2u);
    EXPECT_EQ(zed->status, (u32)FRIEND_STATUS_UNKNOWN);
    EXPECT_EQ(zed->guid[0], 8u);
    EXPECT_EQ(std::wstring(zed->characterName), L"Zed Char");
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].msgId, FRIEND_MSG_ADDED);
    EXPECT_EQ(FriendGetCategoryCount(2), 1u);
}

TEST_F(FriendTest, Notification38ForAnEntryUpdatesItsNamesGuidAndCategory) {
    const FriendRecord * ann = ServiceEntry(L"Ann", 1, 0);
    Post(GC_KIND_FRIEND_NOTICE, Notice44(0, L"Ann", L"", 3));
    Post(GC_KIND_PLAYER_40, GcPlayerRecord{ { 'A', 'n', 'n' }, 9, 0, 0, 0 });
    g_seen.clear();
    Post(GC_KIND_FRIEND, Result38(0, 2, 6, L"Ann Char", L"Ann"));
    EXPECT_EQ(ann->category, 2u);
    EXPECT_EQ(ann->extraValue, 0u);
    EXPECT_EQ(ann->guid[0], 6u);
    EXPECT_EQ(std::wstring(ann->characterName), L"Ann Char");
    EXPECT_EQ(FriendGetCategoryCount(1), 0u);
    EXPECT_EQ(FriendGetCategoryCount(2), 1u);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].msgId, FRIEND_MSG_CHANGED);
    EXPECT_EQ(g_seen[0].a, 1u);
    EXPECT_EQ(g_seen[0].b, 3u);
    // A code beyond the service's categories keeps the category; an empty
    // character name and the zero guid keep theirs.
    Post(GC_KIND_FRIEND, Result38(0, 4, 0, L"", L"Ann"));
    EXPECT_EQ(ann->category, 2u);
    EXPECT_EQ(ann->guid[0], 6u);
    EXPECT_EQ(std::wstring(ann->characterName), L"Ann Char");
    EXPECT_EQ(FriendFindByCharacterName(L"Ann Char"), ann);
}

TEST_F(FriendTest, ARefusedRequestIsShownOnTheFriendChannelWithTheName) {
    Local(L"Ann");
    g_seen.clear();
    Post(GC_KIND_FRIEND, Result38(36, 1, 0, L"", L"Ann"));
    // Text 499 (result 36) with the name as its first literal parameter.
    std::wstring expected;
    expected += (wchar_t)(0x100 + 499);
    expected += (wchar_t)(0x100 + 7);
    expected += L"Ann";
    expected += (wchar_t)1;
    ASSERT_EQ(g_chat.size(), 1u);
    EXPECT_EQ(g_chat[0].first, (u32)FRIEND_CHAT_CHANNEL);
    EXPECT_EQ(g_chat[0].second, expected);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].msgId, FRIEND_MSG_REFUSED);
    // The entry is left as it was.
    EXPECT_EQ(FriendFindByName(L"Ann")->category, (u32)FRIEND_CATEGORY_LOCAL);
}

TEST_F(FriendTest, Notification44StoresAStatusOfFourOrMoreAsUnknown) {
    const FriendRecord * ann = ServiceEntry(L"Ann", 1, 2);
    struct Case {
        u32 status;
        u32 stored;
    };
    const Case cases[] = { { 0, 0 }, { 3, 3 }, { 4, 4 }, { 9, 4 }, { 0xFFFFFFFF, 4 } };
    u32 previous = FRIEND_STATUS_UNKNOWN;
    for (const Case & c : cases) {
        g_seen.clear();
        Post(GC_KIND_FRIEND_NOTICE, Notice44(0, L"Ann", L"", c.status));
        EXPECT_EQ(ann->status, c.stored) << c.status;
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].b, previous) << c.status;
        previous = c.stored;
    }
    // Its names and guid as notification 38's.
    Post(GC_KIND_FRIEND_NOTICE, Notice44(11, L"Ann", L"Ann Now", 1));
    EXPECT_EQ(ann->guid[0], 11u);
    EXPECT_EQ(FriendFindByCharacterName(L"Ann Now"), ann);
    u8 old[16] = { 2 };
    EXPECT_EQ(FriendFindByGuid(old), nullptr);
    // For a name without entry: nothing.
    g_seen.clear();
    Post(GC_KIND_FRIEND_NOTICE, Notice44(0, L"Nobody", L"", 1));
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(FriendTest, Notification39RenamesTheEntryOfTheGuidAndAlwaysTellsTheResult) {
    const FriendRecord * ann = ServiceEntry(L"Ann", 1, 2);
    g_seen.clear();
    GcFriendUpdateResult msg = {};
    msg.friendId[0]          = 2;
    PutName(msg.name, L"Anne");
    Post(GC_KIND_FRIEND_UPDATE, msg);
    EXPECT_EQ(FriendFindByName(L"Anne"), ann);
    EXPECT_EQ(FriendFindByName(L"Ann"), nullptr);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].msgId, FRIEND_MSG_CHANGED);
    EXPECT_EQ(g_seen[1].msgId, FRIEND_MSG_RENAMED);
    EXPECT_EQ(g_seen[1].name, L"Anne");
    EXPECT_EQ(g_seen[1].a, 0u);

    g_seen.clear();
    msg.result = 28;
    PutName(msg.name, L"Other");
    Post(GC_KIND_FRIEND_UPDATE, msg);
    EXPECT_EQ(FriendFindByName(L"Other"), nullptr);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].msgId, FRIEND_MSG_RENAMED);
    EXPECT_EQ(g_seen[0].a, 28u);
}

TEST_F(FriendTest, NotificationsWithANameWithoutItsEndOrCutShortAreRefused) {
    CTestLogCapture      log;
    const FriendRecord * ann = ServiceEntry(L"Ann", 1, 2);
    g_seen.clear();
    GcFriendResult full = Result38(0, 1, 0, L"", L"");
    for (wchar_t & unit : full.friendName)
        unit = L'x';
    Post(GC_KIND_FRIEND, full);
    GcFriendNotice notice = Notice44(0, L"Ann", L"", 1);
    for (wchar_t & unit : notice.secondName)
        unit = L'y';
    Post(GC_KIND_FRIEND_NOTICE, notice);
    EXPECT_EQ(log.Count(L"a name without its end"), 2);
    // Short of the record: its fields are not there to read.
    Post(GC_KIND_FRIEND_NOTICE, Notice44(0, L"Ann", L"", 1), sizeof(GcFriendNotice) - 1);
    EXPECT_EQ(log.Count(L"where the record holds"), 1);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(ann->status, (u32)FRIEND_STATUS_UNKNOWN);
    EXPECT_EQ(Ids(), std::vector<u32>{ ann->friendId });
}
