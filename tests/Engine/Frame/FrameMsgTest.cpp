// FrameMsgTest: dispatch down class chains, the next class, notifications, broadcasts and changing a live chain.
#include "FrameTestFixture.h"

namespace {

const u32 MSG_TEST = FRAME_MSG_EX + 16;
const u32 BC_A     = FRAME_MSG_UI_FIRST + 0x200;
const u32 BC_B     = FRAME_MSG_UI_FIRST + 0x201;

class FrameMsgTest : public FrameSystemTest {};

TEST_F(FrameMsgTest, OnlyTheTopClassGetsAMessageUnlessItCallsTheNext) {
    struct Case {
        const char * name;
        bool         topCallsNext;
        i32          expected;
        std::string  heard;
    };
    const std::string m       = std::to_string(MSG_TEST);
    const Case        cases[] = {
        { "the top passes it on", true, 21, "a.P2:" + m + " a.P1:" + m },
        { "the top keeps it", false, 7, "a.P2:" + m },
    };
    static bool s_callNext;
    for (const Case & c : cases) {
        In([&] {
            s_callNext             = c.topCallsNext;
            FrameScripts().base[2] = FrameScriptProc<1>;
            FrameScripts().on[2]   = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
                if (hdr->msgId == MSG_TEST && !s_callNext)
                    return 7;
                return FrameCallNext(hdr, data, result);
            };
            FrameScripts().on[1] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
                return hdr->msgId == MSG_TEST ? 21 : FrameCallNext(hdr, data, result);
            };
            FrameId a = Make("a", 0, 2);
            FrameScripts().log.clear();
            EXPECT_EQ(FrameSend(a, MSG_TEST, nullptr, nullptr), c.expected) << c.name;
            EXPECT_EQ(Log(), c.heard) << c.name;
            FrameDestroy(a);
        });
    }
}

TEST_F(FrameMsgTest, CallNextIsZeroFromTheBottomAndInertInCreateAndDestroy) {
    static std::vector<i32> s_nextAnswers;
    s_nextAnswers.clear();
    In([] {
        FrameScripts().base[2] = FrameScriptProc<1>;
        FrameScripts().on[2]   = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            i32 next = FrameCallNext(hdr, data, result);
            if (hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY)
                s_nextAnswers.push_back(next);
            return next;
        };
        FrameScripts().on[1] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            i32 next = FrameCallNext(hdr, data, result);
            if (hdr->msgId == MSG_TEST)
                s_nextAnswers.push_back(next);
            return hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY ? 55 : next;
        };
        FrameId a = Make("a", 0, 2);
        FrameSend(a, MSG_TEST, nullptr, nullptr);
        FrameDestroy(a);
    });
    // 9 from the top, the bottom's answer to the test message, 11 from the top.
    EXPECT_EQ(s_nextAnswers, (std::vector<i32> { 0, 0, 0 }));
    std::string log = Log();
    EXPECT_EQ(log.find("a.P1:9"), log.rfind("a.P1:9")) << "the bottom heard its 9 once: " << log;
    EXPECT_EQ(log.find("a.P1:11"), log.rfind("a.P1:11")) << log;
}

TEST_F(FrameMsgTest, ASendCarriesTheEntrysParamFlagsAndIndex) {
    static std::vector<FrameMsgHdr> s_headers;
    static int                      s_instance;
    s_headers.clear();
    In([] {
        FrameScripts().base[2] = FrameScriptProc<1>;
        FrameScripts().on[2]   = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
                ((FrameClassCreate *)data)->baseFlags = 0x30;
                *((FrameClassCreate *)data)->style |= 0x8000;
            }
            if (hdr->msgId == FRAME_MSG_CREATE)
                *hdr->param = &s_instance;
            if (hdr->msgId == FRAME_MSG_DESTROY)
                *hdr->param = nullptr;
            if (hdr->msgId == MSG_TEST)
                s_headers.push_back(*hdr);
            return FrameCallNext(hdr, data, result);
        };
        FrameScripts().on[1] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == MSG_TEST)
                s_headers.push_back(*hdr);
            return 0;
        };
        FrameId a = Make("a", 0, 2, 0x10000);
        FrameSetClassFlags(a, FrameScriptProc<2>, 0x3, 0);
        FrameSend(a, MSG_TEST, nullptr, nullptr);
        ASSERT_EQ(s_headers.size(), 2u);
        EXPECT_EQ(s_headers[0].frameId, a);
        EXPECT_EQ(s_headers[0].style, 0x18000u) << "message 4 may change the style";
        EXPECT_EQ(s_headers[0].flags, 0x3u | CLASS_FLAG_DISPATCHABLE);
        EXPECT_EQ(s_headers[0].reserved, 1u);
        EXPECT_EQ(*s_headers[0].param, &s_instance);
        EXPECT_EQ(s_headers[1].flags, 0x30u | CLASS_FLAG_DISPATCHABLE);
        EXPECT_EQ(s_headers[1].reserved, 0u);
        EXPECT_EQ(*s_headers[1].param, nullptr);
        EXPECT_ASSERTION(FrameSend(a, FRAME_MSG_EX - 1, nullptr, nullptr), "msgId >= FRAME_MSG_EX");
        EXPECT_ASSERTION(FrameSetClassFlags(a, FrameScriptProc<2>, CLASS_FLAG_DISPATCHABLE, 0),
                         "!(set & CLASS_FLAG_DISPATCHABLE)");
        EXPECT_ASSERTION(FrameSetClassFlags(a, FrameScriptProc<2>, 0, CLASS_FLAG_DISPATCHABLE),
                         "!(clear & CLASS_FLAG_DISPATCHABLE)");
        EXPECT_ASSERTION(FrameSetClassFlags(a, nullptr, 0, 0), "subclassFrameProc");
        EXPECT_ASSERTION(FrameMsgDispatch(FrameLookup(a), FRAME_MSG_CREATE, nullptr, nullptr),
                         "msgId != FRAME_MSG_CREATE");
        EXPECT_ASSERTION(FrameMsgDispatch(FrameLookup(a), FRAME_MSG_DESTROY, nullptr, nullptr),
                         "msgId != FRAME_MSG_DESTROY");
        EXPECT_TRUE(FrameHasClass(a, FrameScriptProc<1>));
        EXPECT_FALSE(FrameHasClass(a, FrameScriptProc<3>));
    });
}

TEST_F(FrameMsgTest, ASetHandledWordStopsTheParent) {
    struct Case {
        bool         handled;
        i32          expected;
        const char * heard;
    };
    const Case cases[] = {
        { false, 33, "a:50/9 p:49/9" },
        { true, 0, "a:50/9" },
    };
    static bool              s_handled;
    static FrameNotifyRecord s_atParent;
    static int               s_data, s_result;
    for (const Case & c : cases) {
        In([&] {
            s_handled            = c.handled;
            FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
                if (hdr->msgId == FRAME_MSG_NOTIFY_SELF && s_handled)
                    *(u32 *)result = 1;
                if (hdr->msgId == FRAME_MSG_NOTIFY) {
                    s_atParent = *(const FrameNotifyRecord *)data;
                    EXPECT_EQ(result, nullptr);
                    return 33;
                }
                return 0;
            };
            FrameId p = Make("p");
            FrameId a = Make("a", p, 0, 0, -5);
            FrameScripts().log.clear();
            EXPECT_EQ(FrameNotify(a, 9, &s_data, &s_result), c.expected);
            EXPECT_EQ(Log(), c.heard);
            if (!c.handled) {
                EXPECT_EQ(s_atParent.childId, a);
                EXPECT_EQ(s_atParent.childCode, -5);
                EXPECT_EQ(s_atParent.notifyId, 9u);
                EXPECT_EQ(s_atParent.data, &s_data);
                EXPECT_EQ(s_atParent.result, &s_result);
            }
            FrameScripts().on[0] = nullptr;
            FrameDestroy(p);
        });
    }
    In([] {
        FrameScripts().log.clear();
        EXPECT_EQ(FrameNotify(1, FRAME_NOTIFY_EX, nullptr, nullptr), 0) << "the root has no parent to tell";
        EXPECT_ASSERTION(FrameNotify(1, FRAME_NOTIFY_EX - 1, nullptr, nullptr), "notifyId >= FRAME_NOTIFY_EX");
    });
}

//============================================================================
// Broadcasts
//============================================================================
TEST_F(FrameMsgTest, BroadcastReachesRegisteredFramesInOrderOnce) {
    In([] {
        FrameId a = Make("a");
        FrameId b = Make("b");
        FrameId c = Make("c");
        FrameRegister(b, BC_A);
        FrameRegister(a, BC_A);
        FrameRegister(a, BC_A);
        FrameRegister(c, BC_B);
        u32 shared = 0;
        FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == BC_A)
                ++*(u32 *)result;
            return 0;
        };
        FrameScripts().log.clear();
        FrameBroadcast(BC_A, nullptr, &shared);
        EXPECT_EQ(Log(), "b:" + std::to_string(BC_A) + " a:" + std::to_string(BC_A));
        EXPECT_EQ(shared, 2u) << "one result for all";
        FrameScripts().log.clear();
        FrameUnregister(b, BC_A);
        FrameUnregister(b, BC_A);
        FrameBroadcast(BC_A, nullptr, &shared);
        EXPECT_EQ(Log(), "a:" + std::to_string(BC_A));
        EXPECT_ASSERTION(FrameBroadcast(FRAME_MSG_EX - 1, nullptr, nullptr), "msgId >= FRAME_MSG_EX");
    });
}

// The lists a broadcast finds are remembered by id: an id broadcast while
// nobody listened must reach the frames that register later, and ids that
// share a remembered place must each reach their own frames.
TEST_F(FrameMsgTest, BroadcastReachesFramesRegisteredAfterABroadcastToNobody) {
    In([] {
        const u32 early = FRAME_MSG_EX + 0x7100;    // ids no other test registers
        const u32 other = early + 64;
        const u32 third = early + 128;
        FrameId a = Make("a");
        FrameId b = Make("b");
        FrameScripts().log.clear();
        FrameBroadcast(early, nullptr, nullptr);
        FrameBroadcast(other, nullptr, nullptr);
        EXPECT_EQ(Log(), "");
        FrameRegister(a, early);
        FrameBroadcast(early, nullptr, nullptr);
        EXPECT_EQ(Log(), "a:" + std::to_string(early));
        FrameScripts().log.clear();
        FrameRegister(b, other);
        FrameBroadcast(other, nullptr, nullptr);
        FrameBroadcast(early, nullptr, nullptr);
        FrameBroadcast(third, nullptr, nullptr);
        EXPECT_EQ(Log(), "b:" + std::to_string(other) + " a:" + std::to_string(early));
    });
}

TEST_F(FrameMsgTest, ChangesDuringABroadcastTakeEffectAsTheyShould) {
    enum Change { REGISTER_NEW, DESTROY_UNREACHED, UNREGISTER_UNREACHED, DESTROY_SELF };
    struct Case {
        const char * name;
        Change       change;
        const char * first;     // receivers of the broadcast during which a changes things
        const char * second;    // of the next one
    };
    const Case cases[] = {
        // Each receiver goes back to the end of the list as it is served: the
        // newcomer stands behind those served before it registered.
        { "a frame registered meanwhile waits for the next", REGISTER_NEW, "a b c", "a n b c" },
        { "a destroyed frame not yet reached is skipped", DESTROY_UNREACHED, "a c", "a c" },
        { "an unregistered frame not yet reached is skipped", UNREGISTER_UNREACHED, "a c", "a c" },
        { "the receiver destroying itself", DESTROY_SELF, "a b c", "b c" },
    };
    static Change  s_change;
    static FrameId s_b, s_n;
    for (const Case & c : cases) {
        In([&] {
            s_change  = c.change;
            FrameId a = Make("a");
            s_b       = Make("b");
            FrameId d = Make("c");
            s_n       = Make("n");
            FrameRegister(a, BC_A);
            FrameRegister(s_b, BC_A);
            FrameRegister(d, BC_A);
            FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
                if (hdr->msgId != BC_A || FrameScriptName(hdr->frameId) != "a" || *(int *)data != 1)
                    return 0;
                switch (s_change) {
                    case REGISTER_NEW: FrameRegister(s_n, BC_A); break;
                    case DESTROY_UNREACHED: FrameDestroy(s_b); break;
                    case UNREGISTER_UNREACHED: FrameUnregister(s_b, BC_A); break;
                    case DESTROY_SELF: FrameDestroy(hdr->frameId); break;
                }
                return 0;
            };
            for (int round = 1; round <= 2; ++round) {
                FrameScripts().log.clear();
                FrameBroadcast(BC_A, &round, nullptr);
                std::string heard;
                for (const std::string & entry : FrameScripts().log) {
                    if (entry.find(":" + std::to_string(BC_A)) != std::string::npos)
                        heard += (heard.empty() ? "" : " ") + entry.substr(0, entry.find(':'));
                }
                EXPECT_EQ(heard, round == 1 ? c.first : c.second) << c.name << ", round " << round;
            }
            FrameScripts().on[0] = nullptr;
            FrameDestroyChildren(1);
        });
    }
}

//============================================================================
// Changing a live chain
//============================================================================
TEST_F(FrameMsgTest, AddClassInitialisesOnlyANewProcedureAndPutsItOnTop) {
    struct Case {
        const char * name;
        int          cls;
        const char * heard;
    };
    const Case cases[] = {
        { "a procedure no frame had", 3, "P3:5 a.P3:9" },
        { "a procedure already installed", 0, "a:9" },
    };
    static void * s_createParam;
    static u32    s_reserved;
    for (const Case & c : cases) {
        In([&] {
            FrameId a = Make("a");
            FrameScripts().log.clear();
            FrameScripts().on[c.cls] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
                if (hdr->msgId == FRAME_MSG_CREATE) {
                    s_createParam = *(void **)data;
                    s_reserved    = hdr->reserved;
                    return 17;
                }
                return FrameCallNext(hdr, data, result);
            };
            s_createParam = &s_createParam;
            EXPECT_EQ(FrameAddClass(a, s_frameScriptProcs[c.cls], 0x4), 1) << c.name;
            EXPECT_EQ(Log(), c.heard) << c.name;
            EXPECT_EQ(s_createParam, nullptr) << c.name;
            EXPECT_EQ(s_reserved, 1u) << c.name;
            FrameScripts().log.clear();
            FrameSend(a, MSG_TEST, nullptr, nullptr);
            std::string top = FrameScripts().log.empty() ? "" : FrameScripts().log[0];
            EXPECT_EQ(top, std::string("a") + (c.cls ? ".P" + std::to_string(c.cls) : "") + ":" + std::to_string(MSG_TEST))
                << c.name;
            FrameScripts().on[c.cls] = nullptr;
            FrameDestroy(a);
        });
    }
}

TEST_F(FrameMsgTest, ReplaceAndRemoveTheirRules) {
    static int  s_instance;
    static bool s_clearAtDestroy;
    In([] {
        FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_CREATE)
                *hdr->param = &s_instance;
            if (hdr->msgId == FRAME_MSG_DESTROY && s_clearAtDestroy)
                *hdr->param = nullptr;
            return 0;
        };
        s_clearAtDestroy = true;
        FrameId a        = Make("a");
        FrameScripts().log.clear();
        FrameReplaceClass(a, 0, FrameScriptProc<1>, 0);
        EXPECT_EQ(Log(), "a:11 P1:5 a.P1:9") << "the old class ends first";
        EXPECT_TRUE(FrameHasClass(a, FrameScriptProc<1>));
        EXPECT_FALSE(FrameHasClass(a, FrameScriptProc<0>));
        EXPECT_ASSERTION(FrameReplaceClass(a, 1, FrameScriptProc<1>, 0), "index < m_classes.Count()");
        FrameAddClass(a, FrameScriptProc<2>, 0);
        EXPECT_ASSERTION(FrameRemoveTopClass(a, 0), "index == m_classes.Count() - 1");
        FrameScripts().log.clear();
        FrameRemoveTopClass(a, 1);
        EXPECT_EQ(Log(), "") << "removed without a message";
        EXPECT_FALSE(FrameHasClass(a, FrameScriptProc<2>));

        // A class that kept its instance through its message 11 cannot be replaced.
        s_clearAtDestroy = false;
        FrameId b        = Make("b");
        EXPECT_ASSERTION(FrameReplaceClass(b, 0, FrameScriptProc<3>, 0), "!m_classes[index].param");
        s_clearAtDestroy = true;
    });
}

}  // namespace
