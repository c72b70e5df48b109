// FrameLifeTest: frame ids, creation and destruction with their messages, the close request, stale ids.
#include "FrameTestFixture.h"

#include <algorithm>

namespace {

// The entries of the log that end with one of the suffixes.
std::string LifeFiltered (const std::vector<std::string> & suffixes) {
    std::string out;
    for (const std::string & entry : FrameScripts().log) {
        for (const std::string & suffix : suffixes) {
            if (entry.size() >= suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0) {
                out += (out.empty() ? "" : " ") + entry;
                break;
            }
        }
    }
    return out;
}

class FrameLifeTest : public FrameSystemTest {};

TEST_F(FrameLifeTest, TheRootIsIdOneAndParentZeroMeansTheRoot) {
    In([] {
        EXPECT_TRUE(FrameIsValid(1));
        EXPECT_FALSE(FrameIsValid(0));
        EXPECT_EQ(FrameGetParent(1), 0u);
        FrameId a = Make("a", 0, 0, 0, 7);
        EXPECT_EQ(a, 2u);
        EXPECT_EQ(FrameGetParent(a), 1u);
        EXPECT_EQ(FrameGetChild(0, 7), a);
        EXPECT_EQ(FrameGetChild(1, 7), a);
    });
}

TEST_F(FrameLifeTest, CreationInstallsTheChainThenCreatesNotifiesAndFinishes) {
    static int  s_topParam, s_baseParam;
    static void * s_seen[2];
    static u32    s_seenFlags[2];
    In([] {
        FrameId parent = Make("p");
        FrameScripts().log.clear();
        FrameScripts().base[2] = FrameScriptProc<1>;
        FrameScripts().on[2]   = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
                FrameClassCreate * record = (FrameClassCreate *)data;
                EXPECT_EQ(record->createParam, &s_topParam);
                EXPECT_EQ(record->baseCreateParam, &s_topParam) << "preset to the class's own";
                record->baseCreateParam = &s_baseParam;
                record->baseFlags       = 0x5;
            }
            if (hdr->msgId == FRAME_MSG_CREATE) {
                s_seen[1]      = *(void **)data;
                s_seenFlags[1] = hdr->flags;
            }
            return FrameCallNext(hdr, data, result);
        };
        FrameScripts().on[1] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_CREATE) {
                s_seen[0]      = *(void **)data;
                s_seenFlags[0] = hdr->flags;
                EXPECT_EQ(*hdr->param, nullptr);
            }
            return FrameCallNext(hdr, data, result);
        };
        FrameScripts().creating = "a";
        FrameId a               = FrameCreate(parent, 0, 3, FrameScriptProc<2>, &s_topParam, nullptr);
        FrameScripts().names[a] = "a";
        // Messages 5 and 4 carry no frame; 9 goes bottom up; notify 2 reaches the parent; 10 last.
        EXPECT_EQ(Log(), "P2:5 0.P2:4 P1:5 0.P1:4 a.P1:9 a.P2:9 a.P2:50/2 a.P1:50/2 p:49/2 a.P2:10 a.P1:10");
        EXPECT_EQ(s_seen[1], &s_topParam);
        EXPECT_EQ(s_seen[0], &s_baseParam);
        EXPECT_EQ(s_seenFlags[1], 0u) << "message 9 shows the flags before the dispatchable bit";
        EXPECT_EQ(s_seenFlags[0], 0x5u);
        EXPECT_TRUE(FrameLookup(a)->state & FRAME_STATE_CREATED);
        EXPECT_EQ(FrameLookup(a)->msg.m_classes[0].flags, 0x5u | CLASS_FLAG_DISPATCHABLE);
    });
}

TEST_F(FrameLifeTest, StylesHiddenAndDisabledShowAtMessageNine) {
    static u32 s_stateAtCreate;
    struct Case {
        u32 style;
        u32 state;
    };
    const Case cases[] = {
        { 0, 0 },
        { FRAME_STYLE_HIDDEN, FRAME_STATE_HIDDEN },
        { FRAME_STYLE_DISABLED, FRAME_STATE_DISABLED },
        { FRAME_STYLE_HIDDEN | FRAME_STYLE_DISABLED, FRAME_STATE_HIDDEN | FRAME_STATE_DISABLED },
    };
    In([&] {
        FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_CREATE)
                s_stateAtCreate = FrameLookup(hdr->frameId)->state & (FRAME_STATE_HIDDEN | FRAME_STATE_DISABLED);
            return 0;
        };
        for (const Case & c : cases) {
            s_stateAtCreate = 0xFFFFFFFF;
            FrameId a       = Make("a", 0, 0, c.style);
            EXPECT_EQ(s_stateAtCreate, c.state) << "style " << c.style;
            EXPECT_EQ(FrameLookup(a)->state & (FRAME_STATE_HIDDEN | FRAME_STATE_DISABLED), c.state);
            FrameDestroy(a);
        }
    });
}

TEST_F(FrameLifeTest, ADestroyedIdStaysDeadUntilTheUpdatePassThenComesBackLastInFirst) {
    FrameId b = 0, c = 0;
    In([&] {
        Make("a");
        b = Make("b");
        c = Make("c");
        FrameDestroy(b);
        FrameDestroy(c);
        EXPECT_FALSE(FrameIsValid(b));
        EXPECT_FALSE(FrameIsValid(c));
        FrameId d = Make("d");
        EXPECT_NE(d, b);
        EXPECT_NE(d, c);
    });
    // The next turn's update pass; the ids are still dead after it, until reused.
    In([&] {
        EXPECT_FALSE(FrameIsValid(b));
        EXPECT_FALSE(FrameIsValid(c));
        EXPECT_EQ(Make("e"), c);
        EXPECT_EQ(Make("f"), b);
    });
}

TEST_F(FrameLifeTest, ChildrenDieLastFirstEachSubtreeWhole) {
    In([] {
        FrameId a = Make("a");
        FrameId b = Make("b", a);
        Make("b1", b);
        Make("b2", b);
        FrameId c = Make("c", a);
        Make("c1", c);
        FrameScripts().log.clear();
        FrameDestroy(a);
        EXPECT_EQ(LifeFiltered({ ":50/3", ":11" }),
                  "a:50/3 c:50/3 c1:50/3 c1:11 c:11 b:50/3 b2:50/3 b2:11 b1:50/3 b1:11 b:11 a:11");
        EXPECT_EQ(FrameGetRelative(1, FRAME_REL_FIRST_CHILD, 0), 0u);
    });
}

TEST_F(FrameLifeTest, DestroyChildrenKeepsTheFrameAndDestroyingShowsFromTheFirstNotice) {
    static std::vector<bool> s_destroyingAtNotice;
    s_destroyingAtNotice.clear();
    In([] {
        FrameId a = Make("a");
        Make("b", a);
        Make("c", a);
        EXPECT_FALSE(FrameIsDestroying(a));
        FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_NOTIFY_SELF && ((const FrameNotifyRecord *)data)->notifyId == FRAME_NOTIFY_DESTROYING)
                s_destroyingAtNotice.push_back(FrameIsDestroying(hdr->frameId));
            return 0;
        };
        FrameScripts().log.clear();
        FrameDestroyChildren(a);
        EXPECT_EQ(LifeFiltered({ ":50/3", ":11" }), "c:50/3 c:11 b:50/3 b:11");
        EXPECT_TRUE(FrameIsValid(a));
        EXPECT_FALSE(FrameIsDestroying(a));
        EXPECT_EQ(FrameGetRelative(a, FRAME_REL_FIRST_CHILD, 0), 0u);
        EXPECT_EQ(s_destroyingAtNotice, (std::vector<bool> { true, true }));
    });
}

TEST_F(FrameLifeTest, DestroyingAgainFromAHandlerDestroysOnce) {
    // Who destroys which frame again, and at which message.
    struct Case {
        const char * name;
        const char * handler;     // the frame whose class destroys
        u32          msgId;
        u32          notifyId;
        const char * target;
        const char * expected;    // the notify-3 and message-11 entries
    };
    const Case cases[] = {
        { "its own notify 3", "a", FRAME_MSG_NOTIFY_SELF, FRAME_NOTIFY_DESTROYING, "a", "a:50/3 a1:50/3 a1:11 a:11" },
        { "the parent's notify 3", "p", FRAME_MSG_NOTIFY, FRAME_NOTIFY_DESTROYING, "a",
          "a:50/3 a1:50/3 a1:11 a:11" },
        { "a child while it dies", "a1", FRAME_MSG_NOTIFY_SELF, FRAME_NOTIFY_DESTROYING, "a",
          "a:50/3 a1:50/3 a1:11 a:11" },
    };
    static FrameId     s_target;
    static std::string s_handler;
    static u32         s_msgId, s_notifyId;
    for (const Case & c : cases) {
        In([&] {
            FrameId p  = Make("p");
            FrameId a  = Make("a", p);
            FrameId a1 = Make("a1", a);
            s_target   = std::string(c.target) == "a" ? a : a1;
            s_handler  = c.handler;
            s_msgId    = c.msgId;
            s_notifyId = c.notifyId;
            FrameScripts().log.clear();
            FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
                if (FrameScriptName(hdr->frameId) == s_handler && hdr->msgId == s_msgId &&
                    ((const FrameNotifyRecord *)data)->notifyId == s_notifyId)
                    FrameDestroy(s_target);
                return 0;
            };
            FrameDestroy(a);
            EXPECT_EQ(LifeFiltered({ ":50/3", ":11" }), c.expected) << c.name;
            EXPECT_FALSE(FrameIsValid(a)) << c.name;
            EXPECT_FALSE(FrameIsValid(a1)) << c.name;
            EXPECT_EQ(FrameGetRelative(p, FRAME_REL_FIRST_CHILD, 0), 0u) << c.name;
            FrameScripts().on[0] = nullptr;
            FrameDestroy(p);
        });
    }
}

TEST_F(FrameLifeTest, CloseRequestTable) {
    enum Who { NOBODY, CLOSE_MSG, OWN_NOTIFY, OWN_HANDLED, PARENT_NOTIFY, DESTROY_AT_CLOSE };
    struct Case {
        const char * name;
        Who          who;
        bool         gone;
        const char * heard;     // without the destruction's messages
    };
    const Case cases[] = {
        { "nobody refuses", NOBODY, true, "a:7 a:50/1 p:49/1" },
        { "message 7 refuses", CLOSE_MSG, false, "a:7" },
        { "its own notify refuses", OWN_NOTIFY, false, "a:7 a:50/1 p:49/1" },
        { "handled keeps the parent out", OWN_HANDLED, true, "a:7 a:50/1" },
        { "the parent refuses", PARENT_NOTIFY, false, "a:7 a:50/1 p:49/1" },
        { "destroyed by its message 7", DESTROY_AT_CLOSE, true, "a:7" },
    };
    static Who s_who;
    for (const Case & c : cases) {
        In([&] {
            s_who     = c.who;
            FrameId p = Make("p");
            FrameId a = Make("a", p);
            FrameScripts().log.clear();
            FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
                bool isA = FrameScriptName(hdr->frameId) == "a";
                if (hdr->msgId == FRAME_MSG_CLOSE && isA) {
                    if (s_who == CLOSE_MSG)
                        *(u32 *)result = 1;
                    if (s_who == DESTROY_AT_CLOSE) {
                        *(u32 *)result = 1;     // refused, but dead: a dead frame is closed
                        FrameDestroy(hdr->frameId);
                    }
                }
                if (hdr->msgId == FRAME_MSG_NOTIFY_SELF && isA) {
                    const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
                    if (record->notifyId == FRAME_NOTIFY_CLOSE_REQUEST && s_who == OWN_NOTIFY)
                        *(u32 *)record->result = 1;
                    if (record->notifyId == FRAME_NOTIFY_CLOSE_REQUEST && s_who == OWN_HANDLED)
                        *(u32 *)result = 1;
                }
                if (hdr->msgId == FRAME_MSG_NOTIFY && !isA && s_who == PARENT_NOTIFY) {
                    const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
                    if (record->notifyId == FRAME_NOTIFY_CLOSE_REQUEST)
                        *(u32 *)record->result = 1;
                }
                return 0;
            };
            EXPECT_EQ(FrameTryClose(FrameLookup(a)), c.gone) << c.name;
            EXPECT_EQ(FrameIsValid(a), !c.gone) << c.name;
            std::string heard = LifeFiltered({ ":7", "/1" });
            EXPECT_EQ(heard, c.heard) << c.name;
            EXPECT_EQ(LifeFiltered({ "a:11" }), c.gone ? "a:11" : "") << c.name;
            FrameScripts().on[0] = nullptr;
            FrameClose(p);
            EXPECT_FALSE(FrameIsValid(p)) << c.name;
        });
    }
}

TEST_F(FrameLifeTest, MessageSixReachesEveryProcedureOnceAfterTheLastFrame) {
    In([&] {
        FrameScripts().base[2] = FrameScriptProc<1>;
        FrameId a              = Make("a", 0, 2);
        Make("b", a, 0);
        Make("c", 0, 0);
        Make("d", 0, 3);
        FrameDestroy(a);
        std::string afterSome = Log();
        EXPECT_EQ(afterSome.find(":6"), std::string::npos) << "frames remain: " << afterSome;
        FrameScripts().log.clear();
        FrameShutdown();
        std::vector<std::string> terms;
        size_t                   lastDestroy = 0;
        for (size_t i = 0; i < FrameScripts().log.size(); ++i) {
            const std::string & entry = FrameScripts().log[i];
            if (entry.size() > 2 && entry.compare(entry.size() - 2, 2, ":6") == 0 && entry[0] == 'P')
                terms.push_back(entry);
            if (entry.size() > 3 && entry.compare(entry.size() - 3, 3, ":11") == 0)
                lastDestroy = i;
        }
        std::sort(terms.begin(), terms.end());
        EXPECT_EQ(terms, (std::vector<std::string> { "P0:6", "P1:6", "P2:6", "P3:6" })) << "once each, with frame id 0";
        EXPECT_EQ(FrameScripts().log.size() - terms.size(), lastDestroy + 1) << "after every destruction: " << Log();
    });
}

TEST_F(FrameLifeTest, MessageFiveOncePerProcedure) {
    In([] {
        Make("a");
        Make("b");
        Make("c", 0, 1);
        EXPECT_EQ(LifeFiltered({ ":5" }), "P0:5 P1:5");
    });
}

//============================================================================
// Stale ids: every operation either ignores the id or asserts before it
// reads the record, which is freed.
//============================================================================
TEST_F(FrameLifeTest, EveryOperationRefusesAZeroOrDestroyedId) {
    struct Case {
        const char *                 name;
        std::function<void(FrameId)> op;
        const char *                 onStale;   // assertion text, or null: ignored
    };
    static FrameId s_live;
    const Case cases[] = {
        { "FrameDestroy", [] (FrameId id) { FrameDestroy(id); }, nullptr },
        { "FrameDestroyChildren", [] (FrameId id) { FrameDestroyChildren(id); }, nullptr },
        { "FrameClose", [] (FrameId id) { FrameClose(id); }, nullptr },
        { "FrameIsDestroying", [] (FrameId id) { FrameIsDestroying(id); }, "Validate(id)" },
        { "FrameSend", [] (FrameId id) { FrameSend(id, FRAME_MSG_EX, nullptr, nullptr); }, "Validate(id)" },
        { "FrameNotify", [] (FrameId id) { FrameNotify(id, FRAME_NOTIFY_EX, nullptr, nullptr); }, "Validate(id)" },
        { "FrameRegister", [] (FrameId id) { FrameRegister(id, FRAME_MSG_UI_FIRST); }, "Validate(id)" },
        { "FrameUnregister", [] (FrameId id) { FrameUnregister(id, FRAME_MSG_UI_FIRST); }, "Validate(id)" },
        { "FrameAddClass", [] (FrameId id) { FrameAddClass(id, FrameScriptProc<4>, 0); }, "Validate(id)" },
        { "FrameReplaceClass", [] (FrameId id) { FrameReplaceClass(id, 0, FrameScriptProc<4>, 0); }, "Validate(id)" },
        { "FrameRemoveTopClass", [] (FrameId id) { FrameRemoveTopClass(id, 0); }, "Validate(id)" },
        { "FrameSetClassFlags", [] (FrameId id) { FrameSetClassFlags(id, FrameScriptProc<0>, 1, 0); }, "Validate(id)" },
        { "FrameHasClass", [] (FrameId id) { FrameHasClass(id, FrameScriptProc<0>); }, "Validate(id)" },
        { "FrameGetChildCode", [] (FrameId id) { FrameGetChildCode(id); }, "Validate(id)" },
        { "FrameGetParent", [] (FrameId id) { FrameGetParent(id); }, "Validate(id)" },
        { "FrameGetRelative", [] (FrameId id) { FrameGetRelative(id, FRAME_REL_FIRST_CHILD, 0); }, "Validate(id)" },
        { "FrameGetRelative from", [] (FrameId id) { FrameGetRelative(1, FRAME_REL_NEXT_CHILD, id ? id : 0xFFFF); },
          "Validate(id)" },
        { "FrameReorder", [] (FrameId id) { FrameReorder(id, FRAME_PLACE_AFTER, 0); }, "Validate(id)" },
        { "FrameReorder sibling", [] (FrameId id) { FrameReorder(s_live, FRAME_PLACE_AFTER, id ? id : 0xFFFF); },
          "Validate(id)" },
        { "FrameSetDepth", [] (FrameId id) { FrameSetDepth(id, 1); }, "Validate(id)" },
        { "FrameIsAncestor", [] (FrameId id) { FrameIsAncestor(id, 1); }, "Validate(id)" },
        { "FrameIsAncestor other", [] (FrameId id) { FrameIsAncestor(1, id ? id : 0xFFFF); }, "Validate(id)" },
        { "FrameActivate", [] (FrameId id) { FrameActivate(id); }, "Validate(id)" },
        { "FrameCreate under it", [] (FrameId id) { FrameCreate(id ? id : 0xFFFF, 0, 0, nullptr, nullptr, nullptr); },
          "Validate(id)" },
        { "FrameGetChild of it", [] (FrameId id) { FrameGetChild(id ? id : 0xFFFF, 0); }, "Validate(id)" },
    };
    In([&] {
        s_live       = Make("live");
        FrameId dead = Make("dead", 0, 0);
        FrameRegister(dead, FRAME_MSG_UI_FIRST);
        FrameDestroy(dead);
        ASSERT_FALSE(FrameIsValid(dead));
        FrameScripts().log.clear();
        for (const Case & c : cases) {
            if (c.onStale)
                EXPECT_ASSERTION(c.op(dead), c.onStale);
            else
                c.op(dead);
            // Where the id is the frame argument, zero is refused by name; where it
            // means the root or a missing relative, the sentinel above stands for it.
            bool zeroMeansRoot = std::string(c.name).find(' ') != std::string::npos;
            if (!zeroMeansRoot)
                EXPECT_ASSERTION(c.op(0), std::string(c.name) == "FrameNotify" ? "childId" : "frameId");
        }
        EXPECT_FALSE(FrameIsValid(dead));
        EXPECT_EQ(Log(), "") << "no class of the dead frame ran";
        // A header of a dead frame leads nowhere.
        FrameMsgHdr hdr = { dead, FRAME_MSG_EX, nullptr, 0, 0, 0 };
        EXPECT_EQ(FrameCallNext(&hdr, nullptr, nullptr), 0);
        // Broadcasts forgot it.
        FrameBroadcast(FRAME_MSG_UI_FIRST, nullptr, nullptr);
        EXPECT_EQ(Log(), "");
    });
}

}  // namespace
