// FrameTest: tests of frame messages, notifications, destruction, closing, broadcasts, the key map.
#include "Engine/Frame/Frame.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

//============================================================================
// A scripted class: records what it hears and answers as told
//============================================================================
struct Heard {
    std::string who;
    u32         msgId;
    u32         frameId;
    u32         notifyId;   // of FRAME_MSG_NOTIFY / FRAME_MSG_CHILD_NOTIFY, else 0
};

std::vector<Heard> g_heard;

// Ids the tests make up: a notification and a message the frame system does
// not know, and four broadcast ids of the UI range.
const u32 TEST_NOTIFY    = 42;
const u32 TEST_MSG       = 123;
const u32 TEST_BROADCAST = FRAME_MSG_UI_FIRST + 0x140;
const u32 BROADCAST_A    = TEST_BROADCAST + 0;
const u32 BROADCAST_B    = TEST_BROADCAST + 1;
const u32 BROADCAST_C    = TEST_BROADCAST + 2;
const u32 BROADCAST_D    = TEST_BROADCAST + 3;

// The name of a message id as the header spells it, so that the expected
// words below read by name.
std::string MsgName (u32 msgId) {
    switch (msgId) {
        case FRAME_MSG_CLOSE_QUERY:  return "CLOSE_QUERY";
        case FRAME_MSG_DESTROY:      return "DESTROY";
        case FRAME_MSG_CHILD_NOTIFY: return "CHILD_NOTIFY";
        case FRAME_MSG_NOTIFY:       return "NOTIFY";
        case TEST_MSG:               return "TEST_MSG";
        case BROADCAST_A:            return "BROADCAST_A";
        case BROADCAST_B:            return "BROADCAST_B";
        case BROADCAST_C:            return "BROADCAST_C";
        case BROADCAST_D:            return "BROADCAST_D";
    }
    return std::to_string(msgId);
}

std::string NotifyName (u32 notifyId) {
    switch (notifyId) {
        case FRAME_NOTIFY_CLOSE_REQUEST: return "CLOSE_REQUEST";
        case FRAME_NOTIFY_DESTROYING:    return "DESTROYING";
        case TEST_NOTIFY:                return "TEST_NOTIFY";
    }
    return std::to_string(notifyId);
}

struct Script {
    std::string   who;
    u32           closeAnswer   = 0;        // written on FRAME_MSG_CLOSE_QUERY
    u32           notifyAnswer  = 0;        // written through the close request's result
    u32           markHandled   = 0;        // written into the handled word of FRAME_MSG_NOTIFY
    u32           freeOnMsg     = 0;        // frees freeTarget when this message arrives ...
    u32           freeOnNotify  = 0;        // ... and, for notifications, this notification
    FrameRecord * freeTarget    = nullptr;
    u32           lastIndex     = ~0u;
    void *        lastData      = nullptr;
};

void ScriptProc (const FrameMsgHeader * header, const void * data, void * result) {
    Script * script  = (Script *)header->classData;
    u32      notifyId = 0;
    if (header->msgId == FRAME_MSG_NOTIFY || header->msgId == FRAME_MSG_CHILD_NOTIFY)
        notifyId = ((const FrameNotify *)data)->notifyId;
    g_heard.push_back({ script->who, header->msgId, header->frameId, notifyId });
    script->lastIndex = header->classIndex;
    script->lastData  = header->classData;

    if (header->msgId == FRAME_MSG_CLOSE_QUERY && script->closeAnswer)
        *(u32 *)result = script->closeAnswer;
    if (notifyId == FRAME_NOTIFY_CLOSE_REQUEST) {
        const FrameNotify * notify = (const FrameNotify *)data;
        if (script->notifyAnswer)
            *(u32 *)notify->result = script->notifyAnswer;
        if (header->msgId == FRAME_MSG_NOTIFY && script->markHandled)
            *(u32 *)result = script->markHandled;
    }
    if (script->freeTarget && header->msgId == script->freeOnMsg && notifyId == script->freeOnNotify) {
        FrameRecord * target = script->freeTarget;
        script->freeTarget   = nullptr;
        FrameFreeRecord(target);
    }
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp () override { g_heard.clear(); }

    void TearDown () override {
        for (u32 id : m_made) {
            if (FrameRecord * frame = IdMgrGetFrame(id))
                FrameFreeRecord(frame);
        }
    }

    FrameRecord * Make (FrameRecord * parent, Script * script = nullptr) {
        FrameRecord * frame = FrameCreate(parent);
        if (script)
            FrameAttachClass(frame, ScriptProc, script, CLASS_FLAG_DISPATCHABLE);
        m_made.push_back(frame->id);
        return frame;
    }

    // What was heard, as "who:MSG[/NOTIFY]" words.
    static std::string Heard () {
        std::string text;
        for (const auto & h : g_heard) {
            if (!text.empty())
                text += ' ';
            text += h.who + ":" + MsgName(h.msgId);
            if (h.notifyId)
                text += "/" + NotifyName(h.notifyId);
        }
        return text;
    }

    // Classes hear their frames' end, so the scripts outlive every frame
    // of the test (members go after TearDown).
    Script & S (const char * who) {
        m_scripts.emplace_back();
        m_scripts.back().who = who;
        return m_scripts.back();
    }

    std::vector<u32>  m_made;
    std::deque<Script> m_scripts;
};

//============================================================================
// Dispatch
//============================================================================
TEST_F(FrameTest, DispatchGoesToTheTopmostDispatchableClass) {
    Script & low = S("low");
    Script & plain = S("plain");
    Script & high = S("high");
    FrameRecord * frame = Make(nullptr);
    FrameAttachClass(frame, ScriptProc, &low, CLASS_FLAG_DISPATCHABLE);
    FrameAttachClass(frame, ScriptProc, &high, CLASS_FLAG_DISPATCHABLE | 0x5);
    FrameAttachClass(frame, ScriptProc, &plain, 0x5);                       // not dispatchable
    FrameAttachClass(frame, nullptr, nullptr, CLASS_FLAG_DISPATCHABLE);     // no procedure

    FrameMsgDispatch(frame, TEST_MSG, nullptr, nullptr);
    EXPECT_EQ("high:TEST_MSG", Heard());
    EXPECT_EQ(1u, high.lastIndex);
    EXPECT_EQ(&high, high.lastData);
    ASSERT_EQ(1u, g_heard.size());
    EXPECT_EQ(frame->id, g_heard[0].frameId);
}

TEST_F(FrameTest, DispatchWithNoQualifyingClassSendsNothing) {
    Script & plain = S("plain");
    FrameRecord * frame = Make(nullptr);
    FrameAttachClass(frame, ScriptProc, &plain, 0);
    u32 result = 77;
    FrameMsgDispatch(frame, FRAME_MSG_CLOSE_QUERY, nullptr, &result);
    EXPECT_EQ("", Heard());
    EXPECT_EQ(77u, result);
}

TEST_F(FrameTest, DispatchRefusesTheLifeMessagesAndNullFrames) {
    FrameRecord * frame = Make(nullptr);
    EXPECT_ASSERTION(FrameMsgDispatch(frame, FRAME_MSG_CREATE, nullptr, nullptr), "msgId != FRAME_MSG_CREATE");
    EXPECT_ASSERTION(FrameMsgDispatch(frame, FRAME_MSG_DESTROY, nullptr, nullptr), "msgId != FRAME_MSG_DESTROY");
}

//============================================================================
// Notifications
//============================================================================
TEST_F(FrameTest, NotifyGoesToTheFrameThenToItsParent) {
    Script & parentScript = S("parent");
    Script & childScript = S("child");
    FrameRecord * parent = Make(nullptr, &parentScript);
    FrameRecord * child  = Make(parent, &childScript);

    FrameMsgNotify(child, TEST_NOTIFY, nullptr, nullptr);
    EXPECT_EQ("child:NOTIFY/TEST_NOTIFY parent:CHILD_NOTIFY/TEST_NOTIFY", Heard());
    ASSERT_EQ(2u, g_heard.size());
    EXPECT_EQ(child->id, g_heard[0].frameId);
    EXPECT_EQ(parent->id, g_heard[1].frameId);
}

TEST_F(FrameTest, NotifyOfARootFrameSendsNothing) {
    Script & rootScript = S("root");
    FrameRecord * root = Make(nullptr, &rootScript);
    FrameMsgNotify(root, TEST_NOTIFY, nullptr, nullptr);
    EXPECT_EQ("", Heard());
}

TEST_F(FrameTest, HandledNotifyStopsBeforeTheParent) {
    Script & parentScript = S("parent");
    Script & childScript = S("child");
    childScript.markHandled = 1;
    FrameRecord * parent    = Make(nullptr, &parentScript);
    FrameRecord * child     = Make(parent, &childScript);
    u32           result    = 0;
    FrameMsgNotify(child, FRAME_NOTIFY_CLOSE_REQUEST, nullptr, &result);
    EXPECT_EQ("child:NOTIFY/CLOSE_REQUEST", Heard());
    EXPECT_EQ(0u, result) << "marking handled is not an answer";
}

TEST_F(FrameTest, NotifyStopsWhenTheFrameDiedMeanwhile) {
    Script & parentScript = S("parent");
    Script & childScript = S("child");
    FrameRecord * parent     = Make(nullptr, &parentScript);
    FrameRecord * child      = Make(parent, &childScript);
    u32           childId    = child->id;
    childScript.freeOnMsg    = FRAME_MSG_NOTIFY;
    childScript.freeOnNotify = TEST_NOTIFY;
    childScript.freeTarget   = child;

    FrameMsgNotify(child, TEST_NOTIFY, nullptr, nullptr);
    EXPECT_FALSE(IdMgrIsValid(childId));
    // The child's own end is notified; the parent never hears of TEST_NOTIFY.
    EXPECT_EQ("child:NOTIFY/TEST_NOTIFY child:NOTIFY/DESTROYING parent:CHILD_NOTIFY/DESTROYING child:DESTROY", Heard());
}

//============================================================================
// Destruction
//============================================================================
TEST_F(FrameTest, FreeNotifiesOnceDestroysChildrenAndKillsTheIds) {
    Script & rootScript = S("root");
    Script & aScript = S("a");
    Script & bScript = S("b");
    Script & cScript = S("c");
    FrameRecord * root = Make(nullptr, &rootScript);
    FrameRecord * a    = Make(root, &aScript);
    FrameRecord * b    = Make(a, &bScript);
    FrameRecord * c    = Make(a, &cScript);
    u32           ids[] = { a->id, b->id, c->id };
    (void)b;
    (void)c;
    ASSERT_EQ(1u, root->children.Count());

    FrameFreeRecord(a);
    for (u32 id : ids)
        EXPECT_FALSE(IdMgrIsValid(id)) << id;
    EXPECT_TRUE(IdMgrIsValid(root->id));
    EXPECT_EQ(0u, root->children.Count());
    // a hears its end first (its parent too), then the children die one by
    // one the same way, last first; each class hears its own end last.
    EXPECT_EQ("a:NOTIFY/DESTROYING root:CHILD_NOTIFY/DESTROYING "
              "c:NOTIFY/DESTROYING a:CHILD_NOTIFY/DESTROYING c:DESTROY "
              "b:NOTIFY/DESTROYING a:CHILD_NOTIFY/DESTROYING b:DESTROY a:DESTROY",
              Heard());
}

TEST_F(FrameTest, AHandlerMayFreeTheFrameDuringItsDestroyingNotification) {
    Script & parentScript = S("parent");
    Script & childScript = S("child");
    FrameRecord * parent       = Make(nullptr, &parentScript);
    FrameRecord * child        = Make(parent, &childScript);
    Script & grandScript = S("grand");
    FrameRecord * grand        = Make(child, &grandScript);
    u32           grandId      = grand->id;
    parentScript.freeOnMsg     = FRAME_MSG_CHILD_NOTIFY;
    parentScript.freeOnNotify  = FRAME_NOTIFY_DESTROYING;
    parentScript.freeTarget    = child;

    FrameFreeRecord(child);
    EXPECT_FALSE(IdMgrIsValid(grandId));
    EXPECT_EQ(0u, parent->children.Count());
    // The nested free does not notify again; the outer one stops at once.
    EXPECT_EQ("child:NOTIFY/DESTROYING parent:CHILD_NOTIFY/DESTROYING "
              "grand:NOTIFY/DESTROYING child:CHILD_NOTIFY/DESTROYING grand:DESTROY child:DESTROY",
              Heard());
}

TEST_F(FrameTest, AChildMayFreeItsParentWhileTheParentDies) {
    Script & rootScript = S("root");
    Script & parentScript = S("parent");
    Script & childScript = S("child");
    FrameRecord * root       = Make(nullptr, &rootScript);
    FrameRecord * parent     = Make(root, &parentScript);
    FrameRecord * child      = Make(parent, &childScript);
    u32           parentId   = parent->id;
    u32           childId    = child->id;
    childScript.freeOnMsg    = FRAME_MSG_NOTIFY;
    childScript.freeOnNotify = FRAME_NOTIFY_DESTROYING;
    childScript.freeTarget   = parent;

    FrameFreeRecord(parent);
    EXPECT_FALSE(IdMgrIsValid(parentId));
    EXPECT_FALSE(IdMgrIsValid(childId));
    EXPECT_EQ(0u, root->children.Count());
}

TEST_F(FrameTest, FreeRefusesNullAndFramesNotCreated) {
    EXPECT_ASSERTION(FrameFreeRecord(nullptr), "frame");
    FrameRecord notCreated;
    notCreated.id         = 0;
    notCreated.state.bits = 0;
    notCreated.parent     = nullptr;
    EXPECT_ASSERTION(FrameFreeRecord(&notCreated), "frame->state.Test(FRAME_STATE_CREATED)");
}

TEST_F(FrameTest, AStaleIdStaysDeadWhenNewFramesAreMade) {
    FrameRecord * frame = Make(nullptr);
    u32           id    = frame->id;
    FrameFreeRecord(frame);
    for (int i = 0; i < 16; ++i) {
        FrameRecord * other = Make(nullptr);
        EXPECT_NE(id, other->id);
    }
    EXPECT_FALSE(IdMgrIsValid(id));
    EXPECT_FALSE(IdMgrIsValid(0));
    EXPECT_FALSE(IdMgrIsValid(0xFFFFFFFF));
}

//============================================================================
// Close request
//============================================================================
TEST_F(FrameTest, CloseRequestTable) {
    enum Outcome { STAYS, CLOSED };
    struct Case {
        const char * name;
        bool         hasParent;
        u32          closeAnswer;      // the frame's class on FRAME_MSG_CLOSE_QUERY
        u32          ownAnswer;        // the frame's class on the notification
        u32          ownHandled;
        u32          parentAnswer;     // the parent's class on the notification
        int          expected;
        Outcome      outcome;
        std::string  heard;
    };
    // The words of the close request's steps, as Heard() writes them.
    const std::string query      = "frame:CLOSE_QUERY";
    const std::string askOwn     = " frame:NOTIFY/CLOSE_REQUEST";
    const std::string askParent  = " parent:CHILD_NOTIFY/CLOSE_REQUEST";
    const std::string dies       = " frame:NOTIFY/DESTROYING parent:CHILD_NOTIFY/DESTROYING";
    const std::string destroyed  = " frame:DESTROY";
    const Case cases[] = {
        { "nobody refuses",           true,  0, 0, 0, 0, 1, CLOSED, query + askOwn + askParent + dies + destroyed },
        { "the query refuses",        true,  5, 0, 0, 0, 0, STAYS,  query },
        { "own class refuses",        true,  0, 1, 0, 0, 0, STAYS,  query + askOwn + askParent },
        { "own refuses, handled",     true,  0, 1, 1, 0, 0, STAYS,  query + askOwn },
        { "parent refuses",           true,  0, 0, 0, 9, 0, STAYS,  query + askOwn + askParent },
        { "handled keeps parent out", true,  0, 0, 1, 9, 1, CLOSED, query + askOwn + dies + destroyed },
        { "root: no notification",    false, 0, 0, 0, 0, 1, CLOSED, query + destroyed },
        { "root refuses the query",   false, 3, 0, 0, 0, 0, STAYS,  query },
    };
    for (const Case & c : cases) {
        g_heard.clear();
        Script & parentScript = S("parent");
        Script & frameScript = S("frame");
        frameScript.closeAnswer  = c.closeAnswer;
        frameScript.notifyAnswer = c.ownAnswer;
        frameScript.markHandled  = c.ownHandled;
        parentScript.notifyAnswer = c.parentAnswer;
        FrameRecord * parent = c.hasParent ? Make(nullptr, &parentScript) : nullptr;
        FrameRecord * frame  = Make(parent, &frameScript);
        u32           id     = frame->id;

        EXPECT_EQ(c.expected, FrameTryClose(frame)) << c.name;
        EXPECT_EQ(c.outcome == STAYS, IdMgrIsValid(id) == 1) << c.name;
        EXPECT_EQ(c.heard, Heard()) << c.name;
        if (parent)
            FrameFreeRecord(parent);
        else if (IdMgrIsValid(id))
            FrameFreeRecord(frame);
    }
}

TEST_F(FrameTest, CloseOfAFrameWithoutClassesDestroysItAtOnce) {
    FrameRecord * frame = Make(nullptr);
    u32           id    = frame->id;
    EXPECT_EQ(1, FrameTryClose(frame));
    EXPECT_FALSE(IdMgrIsValid(id));
}

TEST_F(FrameTest, AFrameDestroyedByItsCloseHandlerCountsAsClosed) {
    Script & parentScript = S("parent");
    Script & frameScript = S("frame");
    FrameRecord * parent   = Make(nullptr, &parentScript);
    FrameRecord * frame    = Make(parent, &frameScript);
    u32           id       = frame->id;
    frameScript.freeOnMsg  = FRAME_MSG_CLOSE_QUERY;
    frameScript.freeTarget = frame;
    // Also answers "refuse": a dead frame is closed whatever it answered.
    frameScript.closeAnswer = 1;

    EXPECT_EQ(1, FrameTryClose(frame));
    EXPECT_FALSE(IdMgrIsValid(id));
    // No close notification and no second destruction.
    EXPECT_EQ("frame:CLOSE_QUERY frame:NOTIFY/DESTROYING parent:CHILD_NOTIFY/DESTROYING frame:DESTROY", Heard());
}

TEST_F(FrameTest, AFrameDestroyedByItsParentDuringTheNotificationCountsAsClosed) {
    Script & parentScript = S("parent");
    Script & frameScript = S("frame");
    FrameRecord * parent       = Make(nullptr, &parentScript);
    FrameRecord * frame        = Make(parent, &frameScript);
    u32           id           = frame->id;
    parentScript.freeOnMsg     = FRAME_MSG_CHILD_NOTIFY;
    parentScript.freeOnNotify  = FRAME_NOTIFY_CLOSE_REQUEST;
    parentScript.freeTarget    = frame;
    parentScript.notifyAnswer  = 1;

    EXPECT_EQ(1, FrameTryClose(frame));
    EXPECT_FALSE(IdMgrIsValid(id));
    EXPECT_EQ("frame:CLOSE_QUERY frame:NOTIFY/CLOSE_REQUEST parent:CHILD_NOTIFY/CLOSE_REQUEST "
              "frame:NOTIFY/DESTROYING parent:CHILD_NOTIFY/DESTROYING frame:DESTROY",
              Heard());
}

//============================================================================
// Broadcasts
//============================================================================
struct PrefChange {
    u32 pref;
    u32 value;
};

TEST_F(FrameTest, BroadcastReachesTheRegisteredFramesInOrder) {
    Script & aScript = S("a");
    Script & bScript = S("b");
    Script & cScript = S("c");
    FrameRecord * a = Make(nullptr, &aScript);
    FrameRecord * b = Make(nullptr, &bScript);
    FrameRecord * c = Make(nullptr, &cScript);
    FrameRegisterBroadcast(b, BROADCAST_B);
    FrameRegisterBroadcast(a, BROADCAST_B);
    FrameRegisterBroadcast(a, BROADCAST_B);     // once is enough
    FrameRegisterBroadcast(c, BROADCAST_A);

    PrefChange change = { 12, 34 };
    FrameBroadcast(BROADCAST_B, &change, nullptr);
    EXPECT_EQ("b:BROADCAST_B a:BROADCAST_B", Heard());

    g_heard.clear();
    FrameUnregisterBroadcast(b, BROADCAST_B);
    FrameBroadcast(BROADCAST_B, &change, nullptr);
    EXPECT_EQ("a:BROADCAST_B", Heard());

    g_heard.clear();
    FrameBroadcast(BROADCAST_D, &change, nullptr);
    EXPECT_EQ("", Heard());
}

TEST_F(FrameTest, AFrameFreedDuringABroadcastIsSkippedAndForgotten) {
    Script & aScript = S("a");
    Script & bScript = S("b");
    FrameRecord * a = Make(nullptr, &aScript);
    FrameRecord * b = Make(nullptr, &bScript);
    FrameRegisterBroadcast(a, BROADCAST_C);
    FrameRegisterBroadcast(b, BROADCAST_C);
    aScript.freeOnMsg  = BROADCAST_C;
    aScript.freeTarget = b;

    FrameBroadcast(BROADCAST_C, nullptr, nullptr);
    // b is a root frame: its end is not notified, its class only hears FRAME_MSG_DESTROY.
    EXPECT_EQ("a:BROADCAST_C b:DESTROY", Heard());

    // A new frame does not inherit the dead frame's registration.
    g_heard.clear();
    Script & bagain = S("new");
    Make(nullptr, &bagain);
    FrameBroadcast(BROADCAST_C, nullptr, nullptr);
    EXPECT_EQ("a:BROADCAST_C", Heard());
}

TEST_F(FrameTest, BroadcastIdsStartAtTheUiRange) {
    EXPECT_ASSERTION(FrameBroadcast(FRAME_MSG_UI_FIRST - 1, nullptr, nullptr), "msgId >= FRAME_MSG_UI_FIRST");
}

//============================================================================
// Key map
//============================================================================
TEST(FrameKeyMap, StoresTheWordsGiven) {
    u32 map[FRAME_KEY_MAP_WORDS];
    for (unsigned i = 0; i < FRAME_KEY_MAP_WORDS; ++i)
        map[i] = 1000 + i;
    FrameSetKeyRemap(FRAME_KEY_MAP_WORDS, map);
    map[5] = 0;     // the frame system keeps its own copy

    unsigned    count = 0;
    const u32 * kept  = FrameGetKeyRemap(&count);
    ASSERT_EQ((unsigned)FRAME_KEY_MAP_WORDS, count);
    EXPECT_EQ(1005u, kept[5]);
    EXPECT_EQ(1116u, kept[116]);

    EXPECT_ASSERTION(FrameSetKeyRemap(FRAME_KEY_MAP_WORDS + 1, map), "count <= FRAME_KEY_MAP_WORDS");
}

}  // namespace
