// EventQueueTest: tests of the event queue and handler chains.
// Priorities and the dispatch walk, posting from any thread, closing on quit, record sizes, unheard ids.
#include "EventTestDrive.h"
#include "TestUtil.h"

#include <atomic>
#include <string.h>

namespace {

std::vector<std::string> g_log;

void Log (const std::string & text) {
    g_log.push_back(text);
}

#define LOG_HANDLER(name)                                   \
    void name (const EventInfo * info, const void * data) { \
        Log(#name);                                         \
    }
LOG_HANDLER(HandlerA)
LOG_HANDLER(HandlerB)
LOG_HANDLER(HandlerC)
LOG_HANDLER(HandlerD)
LOG_HANDLER(HandlerE)

void HandlerStop (const EventInfo * info, const void * data) {
    Log("Stop");
    *info->stop = 1;
}

void HandlerRemovesSelfAndB (const EventInfo * info, const void * data) {
    Log("RemovesSelfAndB");
    EventRemoveHandler(info->id, HandlerRemovesSelfAndB);
    EventRemoveHandler(info->id, HandlerB);
}

void HandlerAddsTwo (const EventInfo * info, const void * data) {
    Log("AddsTwo");
    EventRemoveHandler(info->id, HandlerAddsTwo);
    // Ahead of the running walk: waits for the next dispatch.
    EventSetHandler(info->id, HandlerD, 10);
    // Behind it: runs in this walk.
    EventSetHandler(info->id, HandlerE, -10);
}

// Records every post as "code" and checks its layout.
void HandlerPost (const EventInfo * info, const void * data) {
    EXPECT_EQ(info->mode, (u32)EVENT_MODE_LIVE);
    EXPECT_EQ(info->id, (u32)EVENT_POST);
    EXPECT_EQ(info->result, nullptr);
    ASSERT_GE(info->bytes, sizeof(EventPostHeader));
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    EXPECT_EQ(info->bytes, sizeof(header) + header.bytes);
    Log(std::to_string(header.code));
}

// Per-thread sequences of posts from other threads: target = thread, code = sequence.
std::atomic<unsigned> g_postCount;
std::vector<u32>      g_nextCode;
bool                  g_postOrderBroken;

void HandlerThreadPost (const EventInfo * info, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.target >= g_nextCode.size() || header.code != g_nextCode[header.target])
        g_postOrderBroken = true;
    else
        ++g_nextCode[header.target];
    ++g_postCount;
}

std::vector<u8> g_lastPayload;

void HandlerKeepPayload (const EventInfo * info, const void * data) {
    const u8 * bytes = (const u8 *)data;
    g_lastPayload.assign(bytes, bytes + info->bytes);
}

std::vector<unsigned> g_delivered;

void HandlerAnyId (const EventInfo * info, const void * data) {
    g_delivered.push_back(info->id);
}

std::vector<unsigned> g_kept;

void KeepAll (unsigned id, unsigned bytes, const void * data) {
    g_kept.push_back(id);
}

u32 g_flagsSeen;

void HandlerFlags (const EventInfo * info, const void * data) {
    g_flagsSeen = EventContextGetFlags(EventContextGetActive());
}

class EventQueueTest : public EventDriveTest {
protected:
    void SetUp () override {
        g_log.clear();
        g_delivered.clear();
        g_kept.clear();
        g_lastPayload.clear();
    }
};

} // namespace

//============================================================================
// Handler chains
//============================================================================
TEST_F(EventQueueTest, HigherPriorityFirstAndEqualPrioritiesInRegistrationOrder) {
    drive.Start([] {
        EventSetHandler(EVENT_POST, HandlerA, 0);
        EventSetHandler(EVENT_POST, HandlerB, 1);   // the main frame-update handler's priority
        EventSetHandler(EVENT_POST, HandlerC, 0);
        EventSetHandler(EVENT_POST, HandlerD, 5);
        EventSetHandler(EVENT_POST, HandlerE, -1);
        EventSetHandler(EVENT_POST, HandlerA, 1);   // the same procedure twice
    });
    EXPECT_TRUE(EventPost(drive.context, 0, 1, nullptr, 0));
    drive.Turn();
    EXPECT_EQ(g_log, (std::vector<std::string>{ "HandlerD", "HandlerB", "HandlerA", "HandlerA", "HandlerC", "HandlerE" }));
}

TEST_F(EventQueueTest, StopWordEndsTheWalk) {
    drive.Start([] {
        EventSetHandler(EVENT_POST, HandlerA, 2);
        EventSetHandler(EVENT_POST, HandlerStop, 1);
        EventSetHandler(EVENT_POST, HandlerB, 0);
    });
    EventPost(drive.context, 0, 1, nullptr, 0);
    EventPost(drive.context, 0, 2, nullptr, 0);
    drive.Turn();
    // Each event gets a fresh stop word.
    EXPECT_EQ(g_log, (std::vector<std::string>{ "HandlerA", "Stop", "HandlerA", "Stop" }));
}

TEST_F(EventQueueTest, RemoveTakesTheFirstRegistrationWhateverItsPriority) {
    drive.Start([] {
        EventSetHandler(EVENT_POST, HandlerA, 0);
        EventSetHandler(EVENT_POST, HandlerB, 0);
        EventSetHandler(EVENT_POST, HandlerA, -5);
        EventRemoveHandler(EVENT_POST, HandlerA);
        EventRemoveHandler(EVENT_POST, HandlerC);   // not registered: nothing happens
    });
    EventPost(drive.context, 0, 1, nullptr, 0);
    drive.Turn();
    EXPECT_EQ(g_log, (std::vector<std::string>{ "HandlerB", "HandlerA" }));
}

TEST_F(EventQueueTest, HandlersMayRemoveAndAddHandlersDuringTheWalk) {
    drive.Start([] {
        EventSetHandler(EVENT_POST, HandlerA, 3);
        EventSetHandler(EVENT_POST, HandlerRemovesSelfAndB, 2);
        EventSetHandler(EVENT_POST, HandlerB, 1);
        EventSetHandler(EVENT_POST, HandlerAddsTwo, 0);
        EventSetHandler(EVENT_POST, HandlerC, 0);
    });
    EventPost(drive.context, 0, 1, nullptr, 0);
    EventPost(drive.context, 0, 2, nullptr, 0);
    drive.Turn();
    EXPECT_EQ(g_log, (std::vector<std::string>{ "HandlerA", "RemovesSelfAndB", "AddsTwo", "HandlerC", "HandlerE",
                                                "HandlerD", "HandlerA", "HandlerC", "HandlerE" }));
}

TEST_F(EventQueueTest, WalkMarksTheModeInTheContextFlags) {
    drive.Start([] { EventSetHandler(EVENT_POST, HandlerFlags, 0); });
    EventPost(drive.context, 0, 1, nullptr, 0);
    drive.Turn();
    EXPECT_EQ(g_flagsSeen, (u32)(EVENT_FLAG_INTERACTIVE | EVENT_FLAG_STARTED | 0x200));
    EXPECT_EQ(EventContextGetFlags(drive.context) & EVENT_FLAG_MODE_MASK, 0u);
}

//============================================================================
// Posting and draining
//============================================================================
TEST_F(EventQueueTest, PostCarriesCodeTargetAndData) {
    drive.Start([] { EventSetHandler(EVENT_POST, HandlerKeepPayload, 0); });
    const u8 data[5] = { 1, 2, 3, 4, 5 };
    EXPECT_TRUE(EventPost(drive.context, 0x11223344, 0x55667788, data, sizeof(data)));
    drive.Turn();
    const u8 expected[] = { 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 5, 0, 0, 0, 1, 2, 3, 4, 5 };
    EXPECT_EQ(g_lastPayload, std::vector<u8>(expected, expected + sizeof(expected)));
}

// Posted records may hold secrets (a saved password): every handler sees
// them whole, and their bytes are gone from the queue once the walk ended.
TEST_F(EventQueueTest, APostedRecordIsWipedOnceItsHandlersRan) {
    static std::vector<std::vector<u8>> s_seen;
    static const u8 *                   s_where;
    s_seen.clear();
    s_where = nullptr;
    EventHandlerProc keep = [](const EventInfo * info, const void * data) {
        s_where = (const u8 *)data;
        s_seen.push_back(std::vector<u8>(s_where, s_where + info->bytes));
    };
    drive.Start([keep] {
        EventSetHandler(EVENT_POST, keep, 2);
        EventSetHandler(EVENT_POST, keep, 1);
    });
    const char secret[] = "hunter2-and-more";
    EXPECT_TRUE(EventPost(drive.context, 7, 9, secret, sizeof(secret)));
    drive.Turn();
    ASSERT_EQ(s_seen.size(), 2u);
    EXPECT_EQ(s_seen[0], s_seen[1]) << "the first handler's walk changed what the second saw";
    EXPECT_EQ(std::string((const char *)s_seen[1].data() + sizeof(EventPostHeader)), secret);
    const u8 * body = s_where + sizeof(EventPostHeader);
    EXPECT_EQ(std::vector<u8>(body, body + sizeof(secret)), std::vector<u8>(sizeof(secret), 0));
}

TEST_F(EventQueueTest, EventsPostedInsideAHandlerWaitForTheNextTurn) {
    static EventContext * s_context;
    s_context = nullptr;
    drive.Start([] {
        s_context = EventContextGetActive();
        EventSetHandler(EVENT_POST, [](const EventInfo * info, const void * data) {
            EventPostHeader header;
            memcpy(&header, data, sizeof(header));
            Log(std::to_string(header.code));
            if (header.code < 3)
                EventPost(s_context, 0, header.code + 10, nullptr, 0);
        }, 0);
    });
    EventPost(drive.context, 0, 1, nullptr, 0);
    EventPost(drive.context, 0, 2, nullptr, 0);
    drive.Turn();
    EXPECT_EQ(g_log, (std::vector<std::string>{ "1", "2" }));
    drive.Turn();
    EXPECT_EQ(g_log, (std::vector<std::string>{ "1", "2", "11", "12" }));
}

TEST_F(EventQueueTest, PostsFromOtherThreadsArriveInTheNextTurnInPostOrder) {
    const unsigned threads = 4, posts = 3000;
    g_nextCode.assign(threads, 0);
    g_postCount       = 0;
    g_postOrderBroken = false;
    drive.Start([] { EventSetHandler(EVENT_POST, HandlerThreadPost, 0); });

    // All posted while no turn runs: the next turn delivers every one.
    std::atomic<unsigned>    refused{ 0 };
    std::vector<std::thread> posters;
    for (unsigned t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (u32 i = 0; i < posts / 2; ++i)
                refused += !EventPost(drive.context, t, i, &i, sizeof(i));
        });
    }
    for (std::thread & poster : posters)
        poster.join();
    drive.Turn();
    EXPECT_EQ(refused.load(), 0u);
    EXPECT_EQ(g_postCount.load(), threads * posts / 2);

    // Posted while turns run: none lost, none out of order.
    posters.clear();
    std::atomic<unsigned> done{ 0 };
    for (unsigned t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (u32 i = posts / 2; i < posts; ++i)
                EventPost(drive.context, t, i, nullptr, 0);
            ++done;
        });
    }
    while (done.load() < threads)
        drive.Turn();
    for (std::thread & poster : posters)
        poster.join();
    drive.Turn();
    EXPECT_EQ(g_postCount.load(), threads * posts);
    EXPECT_FALSE(g_postOrderBroken);
}

TEST_F(EventQueueTest, QueuedQuitClosesTheQueueAndEarlierEventsStillArrive) {
    drive.Start([] {
        EventSetHandler(EVENT_POST, HandlerPost, 0);
        EventSetHandler(EVENT_QUIT, HandlerA, 0);
    });
    bool refused = false;
    drive.InTurn([&] {
        EXPECT_TRUE(EventPost(drive.context, 0, 1, nullptr, 0));
        EXPECT_TRUE(EventPost(drive.context, 0, 2, nullptr, 0));
        EventContextPostQuit();
        refused = !EventPost(drive.context, 0, 3, nullptr, 0);
    });
    // Queued at the turn's input poll, so this turn's drain delivers them and the context ends.
    EXPECT_TRUE(refused);
    EXPECT_EQ(g_log, (std::vector<std::string>{ "1", "2", "HandlerA" }));
    EXPECT_FALSE(drive.Alive());
}

TEST_F(EventQueueTest, LargeRecordsTravelWholeAndOversizedOnesAreRefused) {
    drive.Start([] { EventSetHandler(EVENT_POST, HandlerKeepPayload, 0); });
    for (unsigned bytes : { 8176u, 8177u, 20000u, (unsigned)EVENT_POST_MAX_BYTES }) {
        std::vector<u8> data(bytes);
        for (unsigned i = 0; i < bytes; ++i)
            data[i] = (u8)(i * 7 + bytes);
        EXPECT_TRUE(EventPost(drive.context, 0, 1, data.data(), bytes));
        // A small record after the big one shares or follows its node.
        EXPECT_TRUE(EventPost(drive.context, 0, 2, nullptr, 0));
        g_lastPayload.clear();
        drive.Turn();
        ASSERT_EQ(g_lastPayload.size(), sizeof(EventPostHeader));
    }
    for (unsigned bytes : { 8177u, 20000u, (unsigned)EVENT_POST_MAX_BYTES }) {
        std::vector<u8> data(bytes, (u8)bytes);
        EventPost(drive.context, 0, 1, data.data(), bytes);
        drive.Turn();
        ASSERT_EQ(g_lastPayload.size(), sizeof(EventPostHeader) + bytes);
        EXPECT_EQ(0, memcmp(g_lastPayload.data() + sizeof(EventPostHeader), data.data(), bytes));
    }

    // A byte count that the record's 16-bit field cannot carry is refused
    // rather than read back short.
    std::vector<u8> huge(EVENT_RECORD_MAX_BYTES + 1);
    g_lastPayload.clear();
    EXPECT_FALSE(EventPost(drive.context, 0, 1, huge.data(), (unsigned)EVENT_POST_MAX_BYTES + 1));
    EXPECT_FALSE(EventQueueAppend(drive.context, EVENT_POST, huge.data(), 40000, huge.data(), 40000));
    EXPECT_FALSE(EventQueueAppend(drive.context, EVENT_POST, huge.data(), 1, huge.data(), 0xFFFFFFFFu));
    drive.Turn();
    EXPECT_TRUE(g_lastPayload.empty());
}

TEST_F(EventQueueTest, IdsAbove45ReachNoHandlerButTheInputKeeper) {
    drive.Start([] {
        for (unsigned id = 0; id < EVENTS; ++id) {
            if (id != EVENT_TIMER && id != EVENT_UPDATE && id != EVENT_TIMERS_RAN)
                EventSetHandler(id, HandlerAnyId, 0);
        }
    });
    // Registered inside the start walk, the handler of id 4 saw the start event too.
    g_delivered.clear();
    EventSetInputKeep(KeepAll);
    u32 value = 9;
    EventContextSetBit(drive.context, 5);
    EXPECT_TRUE(EventQueueAppend(drive.context, EVENT_RESOURCE_BIT, &value, sizeof(value)));
    EXPECT_TRUE(EventQueueAppend(drive.context, 47, &value, sizeof(value)));
    EXPECT_TRUE(EventQueueAppend(drive.context, 0x7FFF, nullptr, 0));
    EXPECT_TRUE(EventQueueAppend(drive.context, EVENT_KEY_DOWN, &value, sizeof(value)));
    drive.Turn();
    EXPECT_EQ(g_delivered, (std::vector<unsigned>{ EVENT_KEY_DOWN }));
    EXPECT_EQ(g_kept, (std::vector<unsigned>{ EVENT_UPDATE, 46, 46, 47, 0x7FFF, EVENT_KEY_DOWN, EVENT_TIMERS_RAN }));
}

TEST_F(EventQueueTest, AppendJoinsItsTwoParts) {
    drive.Start([] { EventSetHandler(EVENT_IME_CANDIDATES, HandlerKeepPayload, 0); });
    const u8 head[3] = { 1, 2, 3 }, tail[2] = { 4, 5 };
    EXPECT_TRUE(EventQueueAppend(drive.context, EVENT_IME_CANDIDATES, head, sizeof(head), tail, sizeof(tail)));
    EXPECT_TRUE(EventQueueAppend(drive.context, EVENT_IME_CANDIDATES, nullptr, 0, tail, sizeof(tail)));
    drive.Turn();
    EXPECT_EQ(g_lastPayload, (std::vector<u8>{ 4, 5 }));
}

//============================================================================
// Assertions
//============================================================================
TEST_F(EventQueueTest, Assertions) {
    drive.Start();
    EXPECT_ASSERTION(EventSetHandler(EVENT_POST, HandlerA, 0), "context");
    EXPECT_ASSERTION_DEATH(drive.InTurn([] { EventSetHandler(EVENTS, HandlerA, 0); }), "id < EVENTS");
    EXPECT_ASSERTION_DEATH(drive.InTurn([] { EventSetHandler(EVENT_TIMER, HandlerA, 0); }), "id != EVENT_TIMER");
    EXPECT_ASSERTION_DEATH(drive.InTurn([] { EventSetHandler(EVENT_POST, nullptr, 0); }), "handler");
    EXPECT_ASSERTION_DEATH(drive.InTurn([] { EventRemoveHandler(EVENTS, HandlerA); }), "id < EVENTS");
    EXPECT_ASSERTION(EventPost(nullptr, 0, 0, nullptr, 0), "context");
    EXPECT_ASSERTION(EventQueueAppend(drive.context, 0x8000, nullptr, 0), "hdr.id < SOURCE_FLAG");
    EXPECT_ASSERTION(EventQueueAppend(drive.context, EVENT_POST, nullptr, 4), "!bytes || data");
    EXPECT_ASSERTION(EventQueueAppend(drive.context, EVENT_POST, nullptr, 0, nullptr, 4), "!bytes2 || data2");
}
