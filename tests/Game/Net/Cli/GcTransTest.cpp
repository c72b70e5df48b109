// GcTransTest: the transaction queue driven through scripted server states, its results read off the main context.
#include "Engine/Event/EventTestDrive.h"
#include "Game/Net/Cli/GcTrans.h"
#include "TestUtil.h"

#include <array>
#include <string.h>

namespace {

// What the scripted connection layer answers and what was asked of it.
int                      g_status; // answer of queryServer
u32                      g_token;  // session connection id while g_status is 0
bool                     g_authReady;
std::vector<std::string> g_calls;

bool FakeAuthConnect (unsigned choice) {
    g_calls.push_back("auth connect " + std::to_string(choice));
    return false;
}

int FakeQueryServer (u32 protocol, u32 * token) {
    *token = g_status ? 0 : g_token;
    return g_status;
}

void FakeLeaveGame () {
    g_calls.push_back("leave");
}

bool FakeIsAuthReady () {
    return g_authReady;
}

const GcTransLinks s_fakeLinks = { FakeAuthConnect, FakeQueryServer, FakeLeaveGame, FakeIsAuthReady };

// Every post as {kind, first word, second word}: a result record here is
// {result, transaction id}; kind 43 carries one word.
typedef std::array<u32, 3> PostRow;
std::vector<PostRow>       g_posts;

void OnPost (const EventInfo * info, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    u32 words[2] = {};
    memcpy(words, (const u8 *)data + sizeof(header), header.bytes < sizeof(words) ? header.bytes : sizeof(words));
    g_posts.push_back({ header.code, words[0], words[1] });
}

u32 Make (u32 typeWord, u32 kind, bool marksSession = false);

// Set: the next result's poster asks again at once, as a screen does on a result.
bool g_followUp;

// A request whose server is the scripted one; it reports its steps in g_calls.
class CTestTrans : public GcTrans {
public:
    CTestTrans(u32 typeWord, u32 kind, bool marksSession)
        : GcTrans(typeWord, GC_PROTOCOL_AUTH), m_kind(kind), m_marksSession(marksSession) {}

    bool OnConnect () override {
        g_calls.push_back("connect " + std::to_string(m_transId));
        return GcTrans::OnConnect();
    }
    void OnSendTrans () override {
        g_calls.push_back("send " + std::to_string(m_transId));
        if (m_marksSession)
            MarkSessionChanged();
    }
    void OnPostEvent () override {
        m_event.transId = m_transId;
        PostResult(m_kind, &m_event, sizeof(m_event));
        if (g_followUp) {
            g_followUp = false;
            Make(GC_TRANS_WORD(GC_TRANS_CHARACTER_SUMMARY), 36);
        }
    }

    struct {
        u32 result;
        u32 transId;
    } m_event;
    u32  m_kind;
    bool m_marksSession;
};

// Made as the requests make them: construct, then run the queue.
u32 Make (u32 typeWord, u32 kind, bool marksSession) {
    CTestTrans * trans = new CTestTrans(typeWord, kind, marksSession);
    u32          id    = trans->m_transId;
    GcTransRunQueue();
    return id;
}

u32 StateOf (u32 transId) {
    GcTrans * trans = GcTransFind(transId);
    return trans ? trans->m_state : 0xFFFFFFFF;
}

// The screens' requests used below, with their result kinds.
#define SELECT  GC_TRANS_WORD(GC_TRANS_SELECT_CHARACTER), 35
#define SUMMARY GC_TRANS_WORD(GC_TRANS_CHARACTER_SUMMARY), 36
#define RENAME  GC_TRANS_WORD(GC_TRANS_RENAME_CHARACTER), 37
#define JOIN    GC_TRANS_GAME_WORD(GC_TRANS_JOIN_GAME), 29

struct TransCase {
    const char * name;
    void (*script)();
    std::vector<std::string> calls;
    std::vector<PostRow>     posts;
};

// Parameterised runs name the case rather than dump its bytes.
void PrintTo (const TransCase & c, std::ostream * os) {
    *os << c.name;
}

const TransCase s_cases[] = {
    { "SecondRequestWaitsUntouchedUntilTheFirstPosted",
      [] {
          g_status = 0;
          g_token  = 5;
          u32 a    = Make(SELECT);
          u32 b    = Make(SUMMARY);
          EXPECT_EQ(StateOf(a), (u32)GC_TRANS_STATE_SENT);
          EXPECT_EQ(StateOf(b), (u32)GC_TRANS_STATE_NEW);
          GcTransRunQueue(); // a notification while the reply is awaited
          EXPECT_EQ(StateOf(b), (u32)GC_TRANS_STATE_NEW);
          g_calls.push_back("reply");
          EXPECT_TRUE(GcTransComplete(a, 0));
          GcTransRunQueue();
      },
      { "connect 1", "auth connect 1", "send 1", "reply", "connect 2", "auth connect 1", "send 2" },
      { { 35, 0, 1 } } },

    { "CancelledNonHeadPostsErrorOneInListOrder",
      [] {
          g_status = 0;
          g_token  = 5;
          u32 a    = Make(SELECT);
          Make(RENAME);
          Make(SUMMARY);
          NetGameClientCancel(GC_TRANS_RENAME_CHARACTER);
          // Only marked: it is not the head, so nothing is posted yet.
          EXPECT_EQ(GcTransFind(2)->m_error, (u32)GC_ERROR_CANCELLED);
          EXPECT_EQ(StateOf(2), (u32)GC_TRANS_STATE_NEW);
          g_calls.push_back("reply");
          GcTransComplete(a, 0);
          GcTransRunQueue();
      },
      { "connect 1", "auth connect 1", "send 1", "reply", "connect 3", "auth connect 1", "send 3" },
      { { 35, 0, 1 }, { 37, GC_ERROR_CANCELLED, 2 } } },

    { "GameEntryCancelLeavesTheGameAndSparesTheRest",
      [] {
          g_status = 0;
          g_token  = 5;
          Make(SELECT);
          Make(JOIN);
          Make(SUMMARY);
          GcTransCancel(GC_CANCEL_GAME_AND_LEAVE);
          g_calls.push_back("reply");
          GcTransComplete(1, 0);
          GcTransRunQueue();
      },
      { "connect 1", "auth connect 1", "send 1", "leave", "reply", "connect 3", "auth connect 1", "send 3" },
      { { 35, 0, 1 }, { 29, GC_ERROR_CANCELLED, 2 } } },

    { "CompletionForAConnectingTransactionIsIgnored",
      [] {
          g_status = GC_STATUS_PENDING;
          u32 a    = Make(SELECT);
          EXPECT_EQ(StateOf(a), (u32)GC_TRANS_STATE_CONNECTING);
          EXPECT_FALSE(GcTransComplete(a, 0));
          EXPECT_EQ(GcTransFindSent(a, GC_TRANS_ANY_TYPE), nullptr);
          GcTransRunQueue();
          EXPECT_EQ(StateOf(a), (u32)GC_TRANS_STATE_CONNECTING);
          g_status = 0;
          g_token  = 9;
          GcTransRunQueue();
          g_calls.push_back("reply");
          EXPECT_TRUE(GcTransComplete(a, 0));
          GcTransRunQueue();
      },
      { "connect 1", "auth connect 1", "send 1", "reply" },
      { { 35, 0, 1 } } },

    { "ReplyForAnotherTypeOrIdIsDropped",
      [] {
          g_status = 0;
          g_token  = 5;
          u32 a    = Make(SELECT);
          EXPECT_EQ(GcTransFindSent(a, GC_TRANS_RENAME_CHARACTER), nullptr);
          EXPECT_EQ(GcTransFindSent(a + 1, GC_TRANS_ANY_TYPE), nullptr);
          EXPECT_FALSE(GcTransComplete(a + 1, 0));
          EXPECT_EQ(GcTransFindSent(a, GC_TRANS_SELECT_CHARACTER), GcTransHead());
          // A server's refusal passes through as the result.
          EXPECT_FALSE(GcTransComplete(a, 3));
          GcTransRunQueue();
      },
      { "connect 1", "auth connect 1", "send 1" },
      { { 35, 3, 1 } } },

    { "RequestMadeWhileAResultIsPostedRunsAfterIt",
      [] {
          g_status = 0;
          g_token  = 5;
          u32 a    = Make(SELECT);
          Make(RENAME);
          g_followUp = true;
          g_calls.push_back("reply");
          GcTransComplete(a, 0);
          GcTransRunQueue();
          // The request made inside the result waits behind the one before it.
          EXPECT_EQ(StateOf(2), (u32)GC_TRANS_STATE_SENT);
          EXPECT_EQ(StateOf(3), (u32)GC_TRANS_STATE_NEW);
          g_calls.push_back("reply");
          GcTransComplete(2, 0);
          GcTransRunQueue();
      },
      { "connect 1", "auth connect 1", "send 1", "reply", "connect 2", "auth connect 1", "send 2", "reply", "connect 3",
        "auth connect 1", "send 3" },
      { { 35, 0, 1 }, { 37, 0, 2 } } },

    { "IdsWrapFromTheLastWordToOne",
      [] {
          GcTransSetLastId(0xFFFFFFFE);
          g_status = GC_ERROR_NO_ADDRESS;
          Make(SELECT);
          Make(SELECT);
      },
      { "connect 4294967295", "auth connect 1", "connect 1", "auth connect 1" },
      { { 35, GC_ERROR_NO_ADDRESS, 0xFFFFFFFF }, { 35, GC_ERROR_NO_ADDRESS, 1 } } },

    { "ReplacedSessionEndsTheWaitingRequestWithSeven",
      [] {
          g_status = 0;
          g_token  = 5;
          Make(SELECT);
          g_token = 6; // a session is there, but not the one that carried the request
          GcTransRunQueue();
      },
      { "connect 1", "auth connect 1", "send 1" },
      { { 35, GC_ERROR_LOST, 1 } } },

    { "SessionStillBeingMadeWhileAwaitingTheReplyIsLost",
      [] {
          g_status = 0;
          g_token  = 5;
          Make(SELECT);
          g_status = GC_STATUS_PENDING;
          GcTransRunQueue();
      },
      { "connect 1", "auth connect 1", "send 1" },
      { { 35, GC_ERROR_LOST, 1 } } },

    { "ConnectionErrorsEndTheRequestWithTheirCode",
      [] {
          g_status = GC_ERROR_NO_ADDRESS;
          Make(SELECT);
          g_status = GC_ERROR_NO_CONNECTION;
          Make(SUMMARY);
          // Lost after sending, with addresses known but no connection.
          g_status = 0;
          g_token  = 5;
          Make(RENAME);
          g_status = GC_ERROR_NO_CONNECTION;
          GcTransRunQueue();
      },
      { "connect 1", "auth connect 1", "connect 2", "auth connect 1", "connect 3", "auth connect 1", "send 3" },
      { { 35, GC_ERROR_NO_ADDRESS, 1 }, { 36, GC_ERROR_NO_CONNECTION, 2 }, { 37, GC_ERROR_NO_CONNECTION, 3 } } },

    { "SessionResultAndSessionMarkPostKind43AfterTheResult",
      [] {
          g_status    = 0;
          g_token     = 5;
          g_authReady = true;
          u32 a       = Make(SELECT, true);
          GcTransComplete(a, 0);
          GcTransRunQueue();
          g_authReady = false;
          u32 b       = Make(SUMMARY);
          GcTransComplete(b, GC_ERROR_SESSION);
          GcTransRunQueue();
          u32 c = Make(RENAME);
          GcTransComplete(c, 0);
          GcTransRunQueue();
      },
      { "connect 1", "auth connect 1", "send 1", "connect 2", "auth connect 1", "send 2", "connect 3", "auth connect 1",
        "send 3" },
      { { 35, 0, 1 },
        { GC_KIND_AUTH_READY, 1, 0 },
        { 36, GC_ERROR_SESSION, 2 },
        { GC_KIND_AUTH_READY, 0, 0 },
        { 37, 0, 3 } } },
};

class GcTransTest : public EventDriveTest {
protected:
    void SetUp () override {
        g_status    = GC_STATUS_PENDING;
        g_token     = 0;
        g_authReady = false;
        g_followUp  = false;
        g_calls.clear();
        g_posts.clear();
        GcTransSetLinks(&s_fakeLinks);
        GcTransSetLastId(0);
        drive.Start([] { EventSetHandler(EVENT_POST, OnPost, 0); });
        GcTransInit(drive.context);
    }
    void TearDown () override {
        GcTransDestroyAll();
        GcTransSetLinks(nullptr);
        EventDriveTest::TearDown();
    }
};

class GcTransQueueTest : public GcTransTest, public ::testing::WithParamInterface<TransCase> {};

} // namespace

TEST_P(GcTransQueueTest, Queue) {
    const TransCase & c = GetParam();
    c.script();
    drive.Turn();
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(g_posts, c.posts);
}

INSTANTIATE_TEST_SUITE_P(Cases, GcTransQueueTest, ::testing::ValuesIn(s_cases),
                         [] (const ::testing::TestParamInfo<TransCase> & info) {
                             return std::string(info.param.name);
                         });

// Shutdown drops what waits without a word to the screens.
TEST_F(GcTransTest, DestroyAllPostsNothing) {
    g_status = 0;
    g_token  = 5;
    Make(SELECT);
    Make(SUMMARY);
    GcTransDestroyAll();
    EXPECT_EQ(GcTransHead(), nullptr);
    drive.Turn();
    EXPECT_TRUE(g_posts.empty());
}
