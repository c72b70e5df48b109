// FrameTooltipTest: the tip frame shown for the hovered owner, where it sits, and what ends it.
#include "FrameRouteTestFixture.h"

namespace {

// What each tip frame saw of its creation data, in creation order.
std::vector<std::string> & TooltipCreations () {
    static std::vector<std::string> s_creations;
    return s_creations;
}

// A 40 x 20 tip; its create param, when given, is a text. A child over its whole area takes the hover.
i32 TooltipTipProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const char * text = *(const char **)data;
            TooltipCreations().push_back(text ? text : "");
            return 1;
        }
        case FRAME_MSG_CREATED: {
            FrameSetSize(hdr->frameId, {40, 20});
            FrameId inner = FrameCreate(hdr->frameId, 0, 0, s_frameScriptProcs[1], nullptr, nullptr);
            FrameScripts().names[inner] = "inner";
            FrameSetPlacement(inner, {0, 0}, {0, 0},
                              FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_RIGHT | FRAME_PLACE_TOP);
            return 1;
        }
        case FRAME_MSG_MEASURE: {
            float * size = ((FrameMeasureData *)data)->size;
            size[0]      = 40;
            size[1]      = 20;
            return 1;
        }
    }
    return FrameCallNext(hdr, data, result);
}

class FrameTooltipTest : public FrameRouteTest {
protected:
    void SetUp () override {
        TooltipCreations().clear();
        FrameRouteTest::SetUp();
        FrameScripts().quiet[1] = true;
    }
    void TearDown () override {
        FrameRouteTest::TearDown();
        TooltipCreations().clear();
    }

    // The owner's outer rect is (100, 100) to (300, 200); a frame without a tooltip lies at (500, 100).
    void Build () {
        In([&] {
            m_owner = Place("owner", 0, 100, 100, 200, 100);
            m_bare  = Place("bare", 0, 500, 100, 100, 100);
            FrameLayoutProcess();
        });
    }
    FrameId Tip () {
        FrameId tip = 0;
        In([&] { tip = FrameGetChild(0, FRAME_CODE_TOOLTIP); });
        return tip;
    }
    // The tip's outer rect as "x,y wxh", or "none".
    std::string TipRect () {
        std::string out = "none";
        In([&] {
            FrameId tip = FrameGetChild(0, FRAME_CODE_TOOLTIP);
            if (!tip)
                return;
            FrameLayoutProcess();
            FrameRectInfo info;
            FrameGetRectInfo(&info, tip);
            char text[64];
            snprintf(text, sizeof(text), "%g,%g %gx%g", info.x, info.y, info.width, info.height);
            out = text;
        });
        return out;
    }

    FrameId m_owner = 0;
    FrameId m_bare  = 0;
};

TEST_F(FrameTooltipTest, TheFlagsPlaceTheTipAgainstTheOwner) {
    struct Case {
        bool        setParams;
        u32         anchor, align;
        Vec2        offset;
        const char * rect;
    } cases[] = {
        // Defaults: bottom-left on the owner's top-right.
        {false, 0, 0, {0, 0}, "300,200 40x20"},
        // Top-right on the owner's bottom-left.
        {true, 0x2 | 0x1, 0x4 | 0x8, {0, 0}, "60,80 40x20"},
        // No bits: centre on centre; the offset is added.
        {true, 0, 0, {5, -7}, "185,133 40x20"},
        {true, 0x4 | 0x1, 0x2 | 0x8, {0, 0}, "300,80 40x20"},
    };
    Build();
    for (const Case & c : cases) {
        In([&] {
            if (c.setParams)
                FrameSetTooltipParams(m_owner, c.anchor, c.align, c.offset);
            FrameSetTooltip(m_owner, 0, TooltipTipProc, nullptr, 0);
        });
        Move(150, 150);
        EXPECT_EQ(TipRect(), c.rect) << c.anchor << "/" << c.align;
        FrameId tip = Tip();
        In([&] { EXPECT_EQ(FrameGetMouseFlags(tip), 0u); });
        Move(550, 150);
        EXPECT_EQ(TipRect(), "none");
    }
}

TEST_F(FrameTooltipTest, MovingIntoTheTipKeepsItAndOntoABareFrameRemovesIt) {
    Build();
    In([&] { FrameSetTooltip(m_owner, 0, TooltipTipProc, nullptr, 0); });
    Move(150, 150);
    FrameId tip = Tip();
    ASSERT_NE(tip, 0u);
    // Within the tip, over its child.
    Move(320, 210);
    EXPECT_EQ(Tip(), tip);
    EXPECT_EQ(TooltipCreations().size(), 1u);
    Move(550, 150);
    EXPECT_EQ(Tip(), 0u);
    In([&] { EXPECT_FALSE(FrameIsValid(tip)); });
    // Back on the owner it shows again.
    Move(150, 150);
    EXPECT_NE(Tip(), 0u);
    EXPECT_EQ(TooltipCreations().size(), 2u);
}

TEST_F(FrameTooltipTest, MoreCreationBytesReplaceTheRecordKeepingFlagsAndOffset) {
    Build();
    char first[]  = "abc";
    char second[] = "defghij";
    In([&] {
        FrameSetTooltipParams(m_owner, 0x2 | 0x1, 0x4 | 0x8, {1, 2});
        FrameSetTooltip(m_owner, 0, TooltipTipProc, first, sizeof(first));
        FrameSetTooltip(m_owner, 0, TooltipTipProc, second, sizeof(second));
    });
    // The record holds its own copy.
    memcpy(second, "XXXXXXX", sizeof(second));
    Move(150, 150);
    EXPECT_EQ(TipRect(), "61,82 40x20");
    ASSERT_EQ(TooltipCreations().size(), 1u);
    EXPECT_EQ(TooltipCreations()[0], "defghij");

    // New data for the tip on show re-creates it at once.
    FrameId old = Tip();
    char third[] = "kl";
    In([&] { FrameSetTooltip(m_owner, 0, TooltipTipProc, third, sizeof(third)); });
    ASSERT_EQ(TooltipCreations().size(), 2u);
    EXPECT_EQ(TooltipCreations()[1], "kl");
    EXPECT_NE(Tip(), old);
    EXPECT_EQ(TipRect(), "61,82 40x20");
}

TEST_F(FrameTooltipTest, TheTipEnds) {
    struct Case {
        const char *                       what;
        std::function<void(FrameId owner)> end;
    } cases[] = {
        {"gamepad mode", [] (FrameId) { FrameSetGamepadActive(true, 0); }},
        {"cleared", [] (FrameId owner) { FrameClearTooltip(owner); }},
        {"owner destroyed", [] (FrameId owner) { FrameDestroy(owner); }},
    };
    In([] { FrameEnableGamepadSupport(); });
    for (const Case & c : cases) {
        In([] { FrameSetGamepadActive(false, 0); });
        Build();
        In([&] { FrameSetTooltip(m_owner, 0, TooltipTipProc, nullptr, 0); });
        Move(150, 150);
        ASSERT_NE(Tip(), 0u) << c.what;
        In([&] { c.end(m_owner); });
        EXPECT_EQ(Tip(), 0u) << c.what;
        In([&] {
            FrameDestroy(m_owner);
            FrameDestroy(m_bare);
        });
        Move(550, 150);
    }
}

TEST_F(FrameTooltipTest, OnlyARecordWithAProcedureIsATooltip) {
    Build();
    In([&] {
        EXPECT_FALSE(FrameHasTooltip(m_owner));
        FrameSetTooltipParams(m_owner, 0, 0, {0, 0});
        EXPECT_FALSE(FrameHasTooltip(m_owner));
        FrameSetTooltip(m_owner, 0, TooltipTipProc, nullptr, 0);
        EXPECT_TRUE(FrameHasTooltip(m_owner));
        FrameClearTooltip(m_owner);
        EXPECT_FALSE(FrameHasTooltip(m_owner));
    });
    // A record without a procedure shows nothing.
    Move(150, 150);
    EXPECT_EQ(Tip(), 0u);
}

// While something is dragged the drop target, not the hovered frame, owns the tip.
TEST_F(FrameTooltipTest, DuringADragTheDropTargetsTipShows) {
    Build();
    FrameId source = 0;
    In([&] {
        source = Place("source", 0, 100, 300, 100, 100);
        FrameSetTooltip(source, 0, TooltipTipProc, nullptr, 0);
        FrameSetTooltip(m_owner, 0, TooltipTipProc, nullptr, 0);
        FrameSetMouseFlags(m_owner, FRAME_MOUSE_DROP, FRAME_MOUSE_HOVER);
        FrameLayoutProcess();
    });
    Move(150, 150);
    EXPECT_EQ(Tip(), 0u);
    Press(150, 350);
    In([&] { FrameBeginDrag(source, 0, 0, 7, nullptr, 0); });
    Move(150, 150);
    EXPECT_EQ(TipRect(), "300,200 40x20");
    Release(150, 150);
}

} // namespace
