// CtlViewTest: the scrolling view: which scroll bars a page brings and where they, the header and the page go, how
// the bars, the wheel and requests to show a rect move the page, and what passes between the page and the caller.
#include "CtlTestFixture.h"

#include <stdio.h>
#include <string.h>

namespace {

// The page asks for viewPageDims whatever it is offered, and notes what reaches it.
Vec2                     viewPageDims;
std::vector<std::string> viewPageHeard;
FrameProc                viewPageSkin;

i32 ViewPageProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_MEASURE: {
            const FrameMeasureData * measure = (const FrameMeasureData *)data;
            measure->size[0]                 = viewPageDims.x;
            measure->size[1]                 = viewPageDims.y;
            return 0;
        }
        case FRAME_MSG_FOCUS:
            viewPageHeard.push_back("33:" + std::to_string((uintptr_t)data));
            break;
        case CTL_VIEW_MSG_GET_SKIN:
            if (viewPageSkin) {
                *(FrameProc *)result = viewPageSkin;
                return 0;
            }
            break;
        default:
            if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId < 1000) {
                viewPageHeard.push_back(std::to_string(hdr->msgId) + ":" + std::to_string((uintptr_t)data));
                if (result)
                    *(u32 *)result = 4321;
            }
            break;
    }
    return FrameCallNext(hdr, data, result);
}

// A header 20 high across whatever width it gets.
i32 ViewHeaderProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        const FrameMeasureData * measure = (const FrameMeasureData *)data;
        measure->size[0]                 = 30;
        measure->size[1]                 = 20;
        return 0;
    }
    return FrameCallNext(hdr, data, result);
}

// A skin class put above each new bar.
i32 ViewBarSkinProc (const FrameMsgHdr * hdr, void * data, void * result) {
    return FrameCallNext(hdr, data, result);
}

std::string ViewRect (FrameId id) {
    if (!id)
        return "none";
    FrameRectInfo info;
    FrameGetRectInfo(&info, id);
    char text[64];
    snprintf(text, sizeof(text), "%g %g %g %g", info.x, info.y, info.width, info.height);
    return text;
}

// The usual view: 200 x 100 at (50, 50) of a parent at the root's corner.
class CtlViewTest : public CtlTextFixture {
protected:
    void SetUp () override {
        CtlTextFixture::SetUp();
        viewPageDims = { 0, 0 };
        viewPageHeard.clear();
        viewPageSkin = nullptr;
    }

    FrameId View (u32 style, Vec2 page, Vec2 dims = { 200, 100 }) {
        m_parent                   = Place("parent", 0, 0, 0, 600, 500);
        viewPageDims               = page;
        CtlViewCreateData rec      = { 0, ViewPageProc, nullptr };
        FrameId           view     = FrameCreate(m_parent, style, 5, CtlViewProc, &rec, nullptr);
        FrameScripts().names[view] = "view";
        FrameSetRect(view, { 50, 50 }, dims);
        FrameLayoutProcess();
        return view;
    }
    static FrameId           VBar (FrameId view) { return FrameGetChild(view, CTL_VIEW_CHILD_VERT_SCROLL); }
    static FrameId           HBar (FrameId view) { return FrameGetChild(view, CTL_VIEW_CHILD_HORZ_SCROLL); }
    static FrameId           Box (FrameId view) { return FrameGetChild(view, CTL_VIEW_CHILD_CONTAINER); }
    static CtlViewScrollData VData (FrameId view) {
        CtlViewScrollData data;
        memset(&data, 0xCD, sizeof(data));
        CtlViewGetScrollData(view, &data);
        return data;
    }
    static CtlViewScrollData HData (FrameId view) {
        CtlViewScrollData data;
        memset(&data, 0xCD, sizeof(data));
        CtlViewGetHorzScrollData(view, &data);
        return data;
    }
    static std::string Data (const CtlViewScrollData & data) {
        return std::to_string(data.size) + " " + std::to_string(data.range.min) + ".." +
               std::to_string(data.range.max) + " @" + std::to_string(data.pos);
    }
    // Turns enough for a bar's glide to end.
    void Glide () {
        for (int turn = 0; turn < 60; ++turn)
            Feed({});
    }
    void Wheel (float x, float y, i32 delta) { Feed({ Rec(OS_INPUT_WHEEL, Px(x), Py(y), delta) }); }

    FrameId m_parent = 0;
};

TEST_F(CtlViewTest, ThePageBringsTheBarsItNeedsAndTheyNarrowTheViewport) {
    const u32 rb = CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_SCROLL_ON_BOTTOM;
    const u32 lt = CTL_VIEW_STYLE_SCROLL_ON_LEFT | CTL_VIEW_STYLE_SCROLL_ON_TOP;
    struct Case {
        const char * name;
        u32          style;
        Vec2         page;
        const char * vbar;
        const char * hbar;
        const char * container;
    };
    // Bars are 12 wide with a gap of 4 beside them; the vertical bar takes the full height first.
    const Case cases[] = {
        { "fits", rb, { 150, 80 }, "none", "none", "0 0 200 100" },
        { "taller by less than 0.1", rb, { 150, 100.05f }, "none", "none", "0 0 200 100" },
        { "taller by more", rb, { 150, 100.25f }, "188 0 12 100", "none", "0 0 184 100" },
        // 190 fits 200 but not the 184 left beside the vertical bar: still no horizontal bar.
        { "narrowed", rb, { 190, 300 }, "188 0 12 100", "none", "0 0 184 100" },
        { "wide", rb, { 300, 80 }, "none", "0 0 200 12", "0 16 200 84" },
        { "both", rb, { 300, 300 }, "188 0 12 100", "0 0 184 12", "0 16 184 84" },
        { "left and top", lt, { 300, 300 }, "0 0 12 100", "16 88 184 12", "16 0 184 84" },
        { "always", rb | CTL_VIEW_STYLE_SCROLL_ALWAYS, { 10, 10 }, "188 0 12 100", "0 0 184 12", "0 16 184 84" },
        { "no bar allowed", 0, { 300, 300 }, "none", "none", "0 0 200 100" },
        { "only vertical allowed", CTL_VIEW_STYLE_SCROLL_ON_RIGHT, { 300, 80 }, "none", "none", "0 0 200 100" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        In([&] {
            FrameId view = View(c.style, c.page);
            EXPECT_EQ(ViewRect(VBar(view)), c.vbar);
            EXPECT_EQ(ViewRect(HBar(view)), c.hbar);
            EXPECT_EQ(ViewRect(Box(view)), c.container);
            if (VBar(view)) {
                EXPECT_EQ(FrameTestStyles(VBar(view), CTL_SCROLL_STYLE_HORIZONTAL), 0u);
            }
            if (HBar(view)) {
                EXPECT_NE(FrameTestStyles(HBar(view), CTL_SCROLL_STYLE_HORIZONTAL), 0u);
            }
            EXPECT_EQ((FrameGetMouseFlags(view) & FRAME_MOUSE_WHEEL) != 0, VBar(view) || HBar(view))
                << "the wheel is taken only with a bar";
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlViewTest, ABarReportsTheViewportAsItsPageAndThePageAsItsRange) {
    In([&] {
        FrameId view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_SCROLL_ON_BOTTOM, { 300.5f, 1000.25f });
        EXPECT_EQ(Data(VData(view)), "84 0..1001 @0");
        EXPECT_EQ(Data(HData(view)), "184 0..301 @0");
        FrameDestroy(m_parent);
        view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, { 100, 50 });
        EXPECT_EQ(Data(VData(view)), "0 0..0 @0") << "no bar: all zero";
        EXPECT_EQ(Data(HData(view)), "0 0..0 @0");
        // A page beyond the positions a bar holds ends its range at the largest.
        FrameDestroy(m_parent);
        view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, { 100, 5e9f });
        EXPECT_EQ(Data(VData(view)), "100 0..2147483647 @0");
        CtlViewSetScrollPos(view, INT32_MAX);
        EXPECT_EQ(VData(view).pos, INT32_MAX - 99);
    });
}

TEST_F(CtlViewTest, AnExistingBarGoesWhenThePageFitsUnlessScrollAlways) {
    for (u32 always : { 0u, (u32)CTL_VIEW_STYLE_SCROLL_ALWAYS }) {
        SCOPED_TRACE(always);
        In([&] {
            FrameId view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT | always, { 150, 300 });
            ASSERT_NE(VBar(view), 0u);
            viewPageDims = { 150, 50 };
            FrameUpdateLayout(CtlViewGetPage(view));
            FrameLayoutProcess();
            EXPECT_EQ(VBar(view) != 0, always != 0);
            EXPECT_EQ(ViewRect(Box(view)), always ? "0 0 184 100" : "0 0 200 100");
            viewPageDims = { 150, 300 };
            FrameUpdateLayout(CtlViewGetPage(view));
            FrameLayoutProcess();
            EXPECT_EQ(ViewRect(VBar(view)), "188 0 12 100") << "and comes back when needed";
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlViewTest, AShortPageTouchesTheTopOrWithAlignBottomTheBottom) {
    const u32 r = CTL_VIEW_STYLE_SCROLL_ON_RIGHT;
    struct Case {
        u32          style;
        Vec2         page;
        const char * rect;
    };
    const Case cases[] = {
        { r, { 150, 40 }, "0 60 150 40" },
        { r | CTL_VIEW_STYLE_ALIGN_BOTTOM, { 150, 40 }, "0 0 150 40" },
        { r | CTL_VIEW_STYLE_ALIGN_RIGHT, { 150, 40 }, "50 60 150 40" },
        { r | CTL_VIEW_STYLE_ALIGN_RIGHT | CTL_VIEW_STYLE_ALIGN_BOTTOM, { 150, 40 }, "50 0 150 40" },
        // A tall page's top meets the viewport's top either way.
        { r | CTL_VIEW_STYLE_ALIGN_BOTTOM, { 150, 300 }, "0 -200 150 300" },
        { r | CTL_VIEW_STYLE_ALIGN_RIGHT, { 300, 40 }, "0 60 300 40" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.rect);
        In([&] {
            FrameId view = View(c.style, c.page);
            EXPECT_EQ(ViewRect(CtlViewGetPage(view)), c.rect);
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlViewTest, OneWheelMessageScrollsOneLineHoweverManyNotchesItHolds) {
    FrameId view = 0;
    In([&] {
        view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, { 150, 1000 });
        CtlViewSetScrollPos(view, 100);
        FrameLayoutProcess();
        EXPECT_EQ(ViewRect(CtlViewGetPage(view)), "0 -800 150 1000");
    });
    struct Step {
        i32 delta;
        i32 pos;
    };
    // Up (positive) scrolls towards the page's top; 100 then -130 drops the 100 and leaves -10 over.
    const Step steps[] = { { 360, 68 }, { -120, 100 }, { 60, 100 },   { 60, 68 },
                           { 100, 68 }, { -130, 100 }, { -100, 100 }, { -10, 132 } };
    for (const Step & step : steps) {
        SCOPED_TRACE(step.delta);
        Wheel(150, 100, step.delta);
        Glide();
        In([&] {
            EXPECT_EQ(VData(view).pos, step.pos);
            FrameLayoutProcess();
            EXPECT_EQ(ViewRect(CtlViewGetPage(view)), "0 " + std::to_string(-900 + step.pos) + " 150 1000");
        });
    }
    // A wide page alone scrolls across with the wheel.
    In([&] {
        FrameDestroy(m_parent);
        view = View(CTL_VIEW_STYLE_SCROLL_ON_BOTTOM, { 1000, 80 });
        CtlViewSetParam(view, 50);
    });
    Wheel(150, 100, -240);
    Glide();
    In([&] {
        EXPECT_EQ(HData(view).pos, 50);
        FrameLayoutProcess();
        EXPECT_EQ(ViewRect(CtlViewGetPage(view)), "-50 4 1000 80");
    });
}

TEST_F(CtlViewTest, TheBarsRequestsMoveThePage) {
    FrameId view = 0;
    In([&] {
        view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, { 150, 1000 });
        FrameNotify(VBar(view), CTL_SCROLL_NOTIFY_POS, (void *)(intptr_t)50, nullptr);
        EXPECT_EQ(VData(view).pos, 50);
        FrameLayoutProcess();
        EXPECT_EQ(ViewRect(CtlViewGetPage(view)), "0 -850 150 1000");
    });
    struct Step {
        u32 notifyId;
        i32 pos;
    };
    // Lines of 32, pages of the viewport (100) less a line.
    const Step steps[] = { { CTL_SCROLL_NOTIFY_LINE_NEXT, 82 },
                           { CTL_SCROLL_NOTIFY_PAGE_NEXT, 150 },
                           { CTL_SCROLL_NOTIFY_PAGE_PREV, 82 },
                           { CTL_SCROLL_NOTIFY_LINE_PREV, 50 } };
    for (const Step & step : steps) {
        SCOPED_TRACE(step.notifyId);
        In([&] { FrameNotify(VBar(view), step.notifyId, nullptr, nullptr); });
        Glide();
        In([&] { EXPECT_EQ(VData(view).pos, step.pos); });
    }
}

TEST_F(CtlViewTest, AFortyThousandUnitPageScrollsToItsEnd) {
    In([&] {
        FrameId view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, { 150, 40000 });
        FrameId page = CtlViewGetPage(view);
        EXPECT_EQ(ViewRect(page), "0 -39900 150 40000");
        // The page's bottom, in page coordinates.
        CtlViewEnsureVisible(view, FrameRectF { 0, 0, 10, 10 });
        EXPECT_EQ(VData(view).pos, 39900);
        FrameLayoutProcess();
        EXPECT_EQ(ViewRect(page), "0 0 150 40000") << "the bottom meets the viewport's bottom";
        // Its top again.
        CtlViewEnsureVisible(view, FrameRectF { 0, 39990, 10, 40000 });
        EXPECT_EQ(VData(view).pos, 0);
        CtlViewSetScrollPos(view, 40000);
        EXPECT_EQ(Data(VData(view)), "100 0..40000 @39901");
        FrameLayoutProcess();
        EXPECT_EQ(ViewRect(page), "0 1 150 40000");
        // A rect already in view moves nothing.
        CtlViewEnsureVisible(view, FrameRectF { 0, 50, 10, 60 });
        EXPECT_EQ(VData(view).pos, 39901);
    });
}

TEST_F(CtlViewTest, TheHorizontalPositionMovesThePageLeft) {
    In([&] {
        FrameId view = View(CTL_VIEW_STYLE_SCROLL_ON_BOTTOM, { 1000, 80 });
        FrameId page = CtlViewGetPage(view);
        CtlViewSetHorzScrollPos(view, 300);
        EXPECT_EQ(HData(view).pos, 300);
        FrameLayoutProcess();
        EXPECT_EQ(ViewRect(page), "-300 4 1000 80");
        CtlViewEnsureVisible(view, FrameRectF { 900, 0, 950.5f, 10 });
        EXPECT_EQ(HData(view).pos, 751);
        CtlViewEnsureVisible(view, FrameRectF { 10.5f, 0, 20, 10 });
        EXPECT_EQ(HData(view).pos, 10);
        CtlViewSetScrollPos(view, 5);
        EXPECT_EQ(HData(view).pos, 10) << "no vertical bar: nothing moves";
    });
}

TEST_F(CtlViewTest, PageNotificationsFromSevenOnBecomeTheViewsWithTheirValue) {
    In([&] {
        FrameId view  = View(0, { 150, 80 });
        FrameId page  = CtlViewGetPage(view);
        void *  value = nullptr;
        FrameId from  = 0;
        Answer(m_parent, FRAME_MSG_NOTIFY, [&] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == 9) {
                value = record->data;
                from  = record->childId;
            }
            return FrameCallNext(hdr, data, result);
        });
        TakeNotes();
        FrameUpdateLayout(page);
        FrameNotify(page, 9, (void *)(intptr_t)77, nullptr);
        EXPECT_EQ(TakeNotes(), "9");
        EXPECT_EQ(value, (void *)(intptr_t)77);
        EXPECT_EQ(from, view);
    });
}

TEST_F(CtlViewTest, ALayoutThatResizesThePageTellsTheParentBeforeAndAfter) {
    In([&] {
        std::vector<CtlViewResizeInfo> infos;
        m_parent = Place("parent", 0, 0, 0, 600, 500);
        Answer(m_parent, FRAME_MSG_NOTIFY, [&] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == CTL_VIEW_NOTIFY_RESIZED)
                infos.push_back(*(const CtlViewResizeInfo *)record->data);
            return FrameCallNext(hdr, data, result);
        });
        viewPageDims           = { 150, 300 };
        CtlViewCreateData rec  = { 0, ViewPageProc, nullptr };
        FrameId           view = FrameCreate(m_parent, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, 5, CtlViewProc, &rec, nullptr);
        FrameSetRect(view, { 50, 50 }, { 200, 100 });
        FrameLayoutProcess();
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0].pageBefore.x, 0);
        EXPECT_EQ(infos[0].pageBefore.y, 0);
        EXPECT_EQ(Data(infos[0].vertBefore), "0 0..0 @0");
        EXPECT_EQ(infos[0].pageAfter.x, 150);
        EXPECT_EQ(infos[0].pageAfter.y, 300);
        EXPECT_EQ(Data(infos[0].vertAfter), "100 0..300 @0");
        EXPECT_EQ(Data(infos[0].horzAfter), "0 0..0 @0");

        CtlViewSetScrollPos(view, 150);
        viewPageDims = { 150, 400 };
        FrameUpdateLayout(CtlViewGetPage(view));
        FrameLayoutProcess();
        ASSERT_EQ(infos.size(), 2u);
        EXPECT_EQ(infos[1].pageBefore.y, 300);
        EXPECT_EQ(Data(infos[1].vertBefore), "100 0..300 @150");
        EXPECT_EQ(infos[1].pageAfter.y, 400);
        EXPECT_EQ(Data(infos[1].vertAfter), "100 0..400 @150");

        FrameInvalidateLayout(view);
        FrameLayoutProcess();
        EXPECT_EQ(infos.size(), 2u) << "the same size tells nothing";
    });
}

TEST_F(CtlViewTest, TheHeaderTakesTheTopBesideTheVerticalBar) {
    In([&] {
        // 90 fits the 100 of the view but not the 80 the header leaves.
        FrameId view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, { 150, 90 });
        EXPECT_EQ(VBar(view), 0u);
        EXPECT_EQ(CtlViewGetHeader(view), 0u);
        CtlViewCreateHeader(view, 0, ViewHeaderProc, nullptr);
        FrameLayoutProcess();
        FrameId header = CtlViewGetHeader(view);
        ASSERT_NE(header, 0u);
        EXPECT_EQ(FrameTestStyles(header, FRAME_STYLE_REARRANGE_PARENT | FRAME_STYLE_REMEASURE_PARENT), 0x300u);
        EXPECT_EQ(ViewRect(header), "0 80 184 20");
        EXPECT_EQ(ViewRect(VBar(view)), "188 0 12 100");
        EXPECT_EQ(ViewRect(Box(view)), "0 0 184 80");
        EXPECT_EQ(ViewRect(CtlViewGetPage(view)), "0 -10 150 90");

        CtlViewShowHeader(view, false);
        FrameLayoutProcess();
        EXPECT_EQ(VBar(view), 0u);
        EXPECT_EQ(ViewRect(Box(view)), "0 0 200 100");
        CtlViewShowHeader(view, true);
        FrameLayoutProcess();
        EXPECT_EQ(ViewRect(Box(view)), "0 0 184 80");

        // A new header replaces the old.
        CtlViewCreateHeader(view, 0, ViewHeaderProc, nullptr);
        EXPECT_FALSE(FrameIsValid(header));
        EXPECT_NE(CtlViewGetHeader(view), 0u);
    });
}

TEST_F(CtlViewTest, HiddenBarsStillScrollButTakeNoWheel) {
    In([&] {
        FrameId view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, { 150, 300 });
        CtlViewSetLayoutValue(view, false);
        FrameLayoutProcess();
        ASSERT_NE(VBar(view), 0u);
        EXPECT_FALSE(FrameIsShown(VBar(view)));
        EXPECT_EQ(FrameGetMouseFlags(view) & FRAME_MOUSE_WHEEL, 0u);
        EXPECT_EQ(ViewRect(Box(view)), "0 0 184 100") << "the bar keeps its space";
        CtlViewSetScrollPos(view, 40);
        FrameLayoutProcess();
        EXPECT_EQ(ViewRect(CtlViewGetPage(view)), "0 -160 150 300");
        CtlViewSetLayoutValue(view, true);
        FrameLayoutProcess();
        EXPECT_TRUE(FrameIsShown(VBar(view)));
        EXPECT_NE(FrameGetMouseFlags(view) & FRAME_MOUSE_WHEEL, 0u);
    });
}

TEST_F(CtlViewTest, ThePageHearsTheControlMessagesAndTheFocusOfTheView) {
    In([&] {
        FrameId view   = View(0, { 150, 80 });
        u32     answer = 0;
        FrameSend(view, 200, (void *)(intptr_t)12, &answer);
        EXPECT_EQ(answer, 4321u) << "the page's answer comes back";
        ASSERT_TRUE(FrameSetFocus(view));
        FrameSetFocus(0);
        std::string heard;
        for (const std::string & entry : viewPageHeard)
            heard += entry + " ";
        EXPECT_EQ(heard, "200:12 33:1 33:0 ");
    });
}

TEST_F(CtlViewTest, ASkinThePageNamesGoesAboveEveryNewBar) {
    In([&] {
        viewPageSkin = ViewBarSkinProc;
        FrameId view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_SCROLL_ON_BOTTOM, { 300, 300 });
        ASSERT_NE(VBar(view), 0u);
        EXPECT_TRUE(FrameHasClass(VBar(view), ViewBarSkinProc));
        EXPECT_TRUE(FrameHasClass(HBar(view), ViewBarSkinProc));
        EXPECT_TRUE(FrameHasClass(HBar(view), CtlScrollProc));
        FrameDestroy(m_parent);
        viewPageSkin = nullptr;
        view         = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, { 150, 300 });
        EXPECT_FALSE(FrameHasClass(VBar(view), ViewBarSkinProc));
    });
}

TEST_F(CtlViewTest, ANewPageReplacesTheOldAndTheViewMeasuresAsItsPage) {
    In([&] {
        FrameId view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, { 150, 300 });
        FrameId old  = CtlViewGetPage(view);
        Vec2    size = { 0, 0 };
        FrameMeasure(view, Vec2 { 100, 1000 }, &size);
        EXPECT_EQ(size.x, 100) << "capped by the offered width";
        EXPECT_EQ(size.y, 300);
        viewPageDims = { 150, 50 };
        CtlViewCreatePage(view, 0, ViewPageProc, nullptr);
        FrameLayoutProcess();
        EXPECT_FALSE(FrameIsValid(old));
        FrameId page = CtlViewGetPage(view);
        ASSERT_NE(page, 0u);
        EXPECT_EQ(FrameGetParent(page), Box(view));
        EXPECT_EQ(VBar(view), 0u);
        EXPECT_EQ(ViewRect(page), "0 50 150 50");
    });
}

TEST_F(CtlViewTest, AViewWithoutAPageHasNoBarsAndMeasuresAsDefault) {
    In([&] {
        m_parent     = Place("parent", 0, 0, 0, 600, 500);
        FrameId view = FrameCreate(m_parent, CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_SCROLL_ALWAYS, 5,
                                   CtlViewProc, nullptr, nullptr);
        FrameSetRect(view, { 50, 50 }, { 200, 100 });
        FrameLayoutProcess();
        EXPECT_EQ(CtlViewGetPage(view), 0u);
        EXPECT_EQ(VBar(view), 0u);
        u32 answer = 99;
        FrameSend(view, 200, nullptr, &answer);
        EXPECT_EQ(answer, 99u) << "nothing to pass it to";
        CtlViewEnsureVisible(view, FrameRectF { 0, 0, 1, 1 });
        CtlViewSetScrollPos(view, 10);
    });
}

TEST_F(CtlViewTest, TheGamepadCursorGoesToTheBarWhenAskedForAnAncestorsPoint) {
    In([&] {
        FrameId view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_SCROLL_ON_BOTTOM, { 300, 300 });
        auto    ask  = [&] (u32 ancestorQuery) {
            FrameGamepadSnapQuery  query  = { 10, 10 };
            FrameGamepadSnapAnswer answer = { 0, FRAME_GAMEPAD_NO_SNAP, FRAME_GAMEPAD_NO_SNAP, 0, ancestorQuery, 0 };
            FrameMsgDispatch(FrameLookup(view), FRAME_MSG_GAMEPAD_SNAP, &query, &answer);
            return answer;
        };
        FrameGamepadSnapAnswer answer = ask(0);
        EXPECT_EQ(answer.frame, CtlViewGetPage(view));
        EXPECT_EQ(answer.flags, 0u);
        answer = ask(1);
        EXPECT_EQ(answer.frame, VBar(view));
        EXPECT_EQ(answer.flags, 1u);
        FrameDestroy(m_parent);
        view   = View(CTL_VIEW_STYLE_SCROLL_ON_BOTTOM, { 300, 80 });
        answer = ask(1);
        EXPECT_EQ(answer.frame, HBar(view)) << "without a vertical bar the horizontal one";
        FrameDestroy(m_parent);
        view   = View(CTL_VIEW_STYLE_SCROLL_ON_BOTTOM, { 30, 80 });
        answer = ask(1);
        EXPECT_EQ(answer.frame, CtlViewGetPage(view)) << "without a bar the page";
    });
}

TEST_F(CtlViewTest, MisuseIsAnAssertion) {
    In([&] {
        void *      param = nullptr;
        FrameMsgHdr hdr   = { 77,     FRAME_MSG_CREATE,
                              &param, CTL_VIEW_STYLE_SCROLL_ON_LEFT | CTL_VIEW_STYLE_SCROLL_ON_RIGHT,
                              0,      0 };
        EXPECT_ASSERTION(CtlViewProc(&hdr, nullptr, nullptr),
                         "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_LEFT) && "
                         "FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_RIGHT))");
        hdr.style = CTL_VIEW_STYLE_SCROLL_ON_BOTTOM | CTL_VIEW_STYLE_SCROLL_ON_TOP;
        EXPECT_ASSERTION(CtlViewProc(&hdr, nullptr, nullptr),
                         "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && "
                         "FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_TOP))");
        EXPECT_EQ(param, nullptr);

        FrameId view = View(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, { 150, 300 });
        EXPECT_ASSERTION(CtlViewEnsureVisible(view, FrameRectF { 0, 10, 5, 0 }), "MathRectIsValid(data)");
        EXPECT_ASSERTION(CtlViewShowHeader(view, true), "headerId");
        EXPECT_ASSERTION(FrameSend(view, CTL_VIEW_MSG_GET_HEADER, nullptr, nullptr), "headerId");
        EXPECT_ASSERTION(FrameSend(view, CTL_VIEW_MSG_GET_PAGE, nullptr, nullptr), "pageId");
        EXPECT_ASSERTION(CtlViewGetScrollData(view, nullptr), "scrollData");
        EXPECT_ASSERTION(CtlViewGetHorzScrollData(view, nullptr), "scrollData");
    });
}

} // namespace
