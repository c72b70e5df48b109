// CtlListLayoutTest: the multi-column list's measuring, layout and drawing: the undecoded cell's line, rows
// stacked from the bottom, the scroll bar shown only when the rows need it and the cells narrowed by it, a row
// taller than the list, the selection bar and the list's desired size.
#include "CtlListFixture.h"

namespace {

class CtlListLayoutTest : public CtlListFixture {
protected:
    static Vec2 Measured (FrameId list, Vec2 available) {
        Vec2 size = { -1, -1 };
        FrameMeasure(list, available, &size);
        return size;
    }
    static u32 Layer (FrameId list, u32 layer) { return FrameLookup(list)->content.m_layers[layer].Count(); }
};

TEST_F(CtlListLayoutTest, AnUndecodedCellIsThreeUnitsHighWithABlackLine) {
    In([&] {
        FrameId list = List(0);
        Row(list, { 5 }); // waits for the second string file
        Rebuild();
        EXPECT_EQ(3.0f, Measured(list, { 200, 0 }).y);
        EXPECT_EQ("", TakeDrawn()) << "no text";
        EXPECT_EQ(1u, Layer(list, 6)) << "the line";
    });
    Arrive();
    In([&] {
        FrameContentUpdate(0.016f);
        Rebuild();
        EXPECT_EQ(10.0f, Measured(m_list, { 200, 0 }).y) << "measured again once decoded";
        EXPECT_EQ("103 f_ive", TakeDrawn());
    });
}

TEST_F(CtlListLayoutTest, TheBottomOriginStacksRowsFromTheBottom) {
    In([&] {
        FrameId list = List(CTL_LIST_STYLE_ORIGIN_BOTTOM);
        Rows(list, 3);
        Rebuild();
        EXPECT_EQ("0/0", Hit(list, 50, 5));
        EXPECT_EQ("1/0", Hit(list, 50, 15));
        EXPECT_EQ("2/0", Hit(list, 50, 25));
        EXPECT_EQ("-1/-1", Hit(list, 50, 45));
        FrameId top = List(0);
        Rows(top, 3);
        Rebuild();
        EXPECT_EQ("0/0", Hit(top, 50, 45));
        EXPECT_EQ("2/0", Hit(top, 50, 25));
        EXPECT_EQ("-1/-1", Hit(top, 50, 5));
    });
}

TEST_F(CtlListLayoutTest, TheBarShowsOnlyWhenRowsOverflowAndNarrowsTheCells) {
    In([&] {
        FrameId list = List(CTL_LIST_STYLE_OWNER_DRAW);
        Rows(list, 5);
        Rebuild();
        FrameId bar = Bar(list);
        EXPECT_FALSE(FrameIsShown(bar)) << "five rows fit";
        const std::string fit = Notes(CTL_LIST_NOTIFY_MEASURE_CELL);
        EXPECT_NE(std::string::npos, fit.find("12:0/200")) << fit;

        Rows(list, 1);
        Rebuild();
        EXPECT_TRUE(FrameIsShown(bar));
        Vec2 barSize = { 0, 0 };
        FrameMeasure(bar, { 0, 50 }, &barSize);
        char expected[32];
        snprintf(expected, sizeof(expected), "12:0/%g", 200 - barSize.x - 2.5f);
        const std::string notes = Notes(CTL_LIST_NOTIFY_MEASURE_CELL);
        EXPECT_NE(std::string::npos, notes.find(expected)) << notes << ": every cell measured again, narrower";

        FrameSend(list, CTL_LIST_MSG_CLEAR, nullptr, nullptr);
        Rebuild();
        EXPECT_FALSE(FrameIsShown(bar));

        FrameId always = List(CTL_LIST_STYLE_SCROLL_ALWAYS);
        Rows(always, 1);
        Rebuild();
        EXPECT_TRUE(FrameIsShown(Bar(always)));
    });
}

TEST_F(CtlListLayoutTest, RowsTallerThanTheListStillShowOneRow) {
    In([&] {
        CtlListTestSupport::OwnerHeight() = 80;
        FrameId list                      = List(CTL_LIST_STYLE_OWNER_DRAW);
        Rows(list, 3);
        Rebuild();
        u32 page = 0;
        FrameSend(Bar(list), CTL_SCROLL_MSG_GET_SIZE, nullptr, &page);
        EXPECT_EQ(1u, page);
        EXPECT_EQ("10:0", Notes(CTL_LIST_NOTIFY_DRAW_CELL));
        FrameNotify(Bar(list), CTL_SCROLL_NOTIFY_LINE_NEXT, nullptr, nullptr);
        Rebuild();
        EXPECT_EQ("10:1", Notes(CTL_LIST_NOTIFY_DRAW_CELL));
    });
}

TEST_F(CtlListLayoutTest, TheSelectedRowGetsTheSelectionBarAndItsOwnTextMessage) {
    In([&] {
        FrameId list = List(0);
        Rows(list, 3);
        Row(list, { 3 }, CTL_LIST_STATE_UNSELECTABLE);
        Select(list, 1);
        Rebuild();
        EXPECT_EQ("103 zero, 105 one, 103 two, 104 three, part 1/4 {0 30 200 40}", TakeDrawn());
    });
}

TEST_F(CtlListLayoutTest, TheDesiredSizeTakesTheWidestRowAndTheRowsThatFit) {
    In([&] {
        float         shares[1] = { 0.5f };
        CtlListCreate create    = { { 2, shares }, 0, nullptr };
        FrameId       list      = List(0, &create);
        Row(list, { 0, 1 });
        Row(list, { 3, 3 });
        Row(list, { 2, 2 });
        const Vec2 all = Measured(list, { 400, 0 });
        EXPECT_EQ(30.0f, all.y);
        const Vec2 two = Measured(list, { 400, 25 });
        EXPECT_EQ(20.0f, two.y) << "the rows that fit in the height offered";
        // The widest row is "three three".
        Vec2 three = FrameMeasureText(list, L"three", (u32)-1, FrameRectF { 0, 0, 200, 50 }, 0,
                                      FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
        EXPECT_FLOAT_EQ(2 * three.x, all.x);
    });
}

TEST_F(CtlListLayoutTest, BordersAndSpacingsPlaceTheCells) {
    In([&] {
        CtlListTestSupport::SkinMetrics() = { nullptr, 5, 3, 7, 2, 2, 4 };
        float         shares[1]           = { 0.25f };
        CtlListCreate create              = { { 2, shares }, 0, nullptr };
        FrameId       list                = List(0, &create, { 200, 50 });
        Row(list, { 0, 1 });
        Row(list, { 2, 3 });
        Select(list, 1);
        Rebuild();
        // Content 200 - 5 - 7 - 2 × 4 = 180 wide: columns of 45 and 135, from x 5 and 54; rows from 48 down.
        EXPECT_EQ("0/0", Hit(list, 6, 45));
        EXPECT_EQ("0/1", Hit(list, 55, 45));
        EXPECT_EQ("-1/-1", Hit(list, 51, 45)) << "between the columns";
        EXPECT_EQ("-1/-1", Hit(list, 55, 37)) << "between the rows";
        EXPECT_EQ("1/1", Hit(list, 55, 35));
        EXPECT_NE(std::string::npos, TakeDrawn().find("part 1/4 {5 26 185 36}"));
    });
}
i32 WideBarProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == CTL_SCROLL_MSG_GET_METRICS) {
        *(CtlScrollMetrics *)result = { 20, 0 };
        return 0;
    }
    return FrameCallNext(hdr, data, result);
}

TEST_F(CtlListLayoutTest, TheSkinsBarProcedureSizesTheBarAndCellsStartAfterABarOnTheLeft) {
    In([&] {
        CtlListTestSupport::SkinMetrics()            = {};
        CtlListTestSupport::SkinMetrics().scrollProc = WideBarProc;
        FrameId list                                 = List(CTL_LIST_STYLE_SCROLL_ON_LEFT);
        Rows(list, 6);
        Rebuild();
        ASSERT_TRUE(FrameIsShown(Bar(list)));
        // The bar 20 wide and a quarter line beside it.
        EXPECT_EQ("-1/-1", Hit(list, 22, 45));
        EXPECT_EQ("0/0", Hit(list, 23, 45));
        EXPECT_EQ("0/0", Hit(list, 199, 45));
        FrameRectInfo info;
        FrameGetRectInfo(&info, Bar(list));
        EXPECT_EQ(0.0f, info.x) << "anchored on the left";
        EXPECT_EQ(20.0f, info.width);
    });
}

} // namespace
