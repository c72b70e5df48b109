// CtlLayoutTest: layout nodes measure and place the children of a frame, docked into what their group leaves.
#include "Engine/Frame/FrameTestFixture.h"

#include "Engine/Controls/CtlInstance.h"

#include <algorithm>
#include <map>

namespace {

// Children that want a fixed size; each remembers what it was offered last.
std::map<FrameId, Vec2> s_layoutWant;
std::map<FrameId, Vec2> s_layoutOffered;

i32 LayoutChildProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        const FrameMeasureData * measure = (const FrameMeasureData *)data;
        s_layoutOffered[hdr->frameId]    = { measure->availWidth, measure->availHeight };
        measure->size[0]                 = s_layoutWant[hdr->frameId].x;
        measure->size[1]                 = s_layoutWant[hdr->frameId].y;
        return 0;
    }
    return FrameCallNext(hdr, data, result);
}

class CtlLayoutTest : public FrameSystemTest {
protected:
    void SetUp () override {
        FrameSystemTest::SetUp();
        s_layoutWant.clear();
        s_layoutOffered.clear();
    }

    static FrameId Child (FrameId parent, i32 code, float w, float h, u32 style = 0) {
        FrameId id      = FrameCreate(parent, style, code, LayoutChildProc, nullptr, nullptr);
        s_layoutWant[id] = { w, h };
        return id;
    }

    // Where the layout put the child: {x0, y0, x1, y1} in the parent's client area.
    static FrameRectF Placed (FrameId id) {
        FramePlacement p;
        FrameGetPosition(id, &p);
        EXPECT_EQ(p.flags, (u32)(FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM));
        return { p.x0, p.y0, p.x1, p.y1 };
    }
};

#define EXPECT_RECT(rect, a, b, c, d)   \
    do {                                \
        FrameRectF r_ = (rect);         \
        EXPECT_FLOAT_EQ(r_.x0, (a));    \
        EXPECT_FLOAT_EQ(r_.y0, (b));    \
        EXPECT_FLOAT_EQ(r_.x1, (c));    \
        EXPECT_FLOAT_EQ(r_.y1, (d));    \
    } while (0)

TEST_F(CtlLayoutTest, AnEmptyLayoutMeasuresNothingAndPlacesNothing) {
    In([] {
        FrameId     parent = Make("parent");
        FrameId     child  = Child(parent, 1, 30, 10);
        Ui::CLayout layout;
        layout.SetFrame(parent);
        Vec2 dims = { 7, 7 };
        layout.Measure(&dims, { 50, 50 });
        EXPECT_EQ(dims.x, 0.0f);
        EXPECT_EQ(dims.y, 0.0f);
        FramePlacement before, after;
        FrameGetPosition(child, &before);
        layout.Arrange({ 0, 0, 200, 100 });
        FrameGetPosition(child, &after);
        EXPECT_EQ(MemCmp(&before, &after, sizeof(before)), 0);
    });
}

// A column of three frames stacked from the top; the middle one hidden, or missing.
TEST_F(CtlLayoutTest, AHiddenChildTakesNoSpaceUnlessItKeepsIt) {
    In([] {
        FrameId parent = Make("parent");
        FrameId a      = Child(parent, 1, 30, 10);
        FrameId b      = Child(parent, 2, 40, 20, FRAME_STYLE_HIDDEN);
        FrameId c      = Child(parent, 3, 50, 30);
        for (bool keep : { false, true }) {
            Ui::CLayout layout;
            layout.SetFrame(parent);
            layout.BeginRow(0, 0, true);
            layout.AddFrame(1, 0, 0, true);
            layout.AddFrame(2, 0, 0, true)->SetKeepSpace(keep);
            layout.AddFrame(4, 0, 0, true);     // never created
            layout.AddFrame(3, 0, 0, true);
            layout.End();
            Vec2 dims;
            layout.Measure(&dims, { 200, 100 });
            EXPECT_FLOAT_EQ(dims.x, keep ? 50 : 50);
            EXPECT_FLOAT_EQ(dims.y, keep ? 60 : 40) << "keep " << keep;
            layout.Arrange({ 0, 0, 200, 100 });
            EXPECT_RECT(Placed(a), 0, 90, 30, 100);
            EXPECT_RECT(Placed(c), 0, keep ? 40 : 60, 50, keep ? 70 : 90);
            if (keep)
                EXPECT_RECT(Placed(b), 0, 70, 40, 90);
        }
    });
}

TEST_F(CtlLayoutTest, ACentredNodeInAColumnDoesNotPushTheNext) {
    In([] {
        FrameId     parent = Make("parent");
        FrameId     a      = Child(parent, 1, 40, 10);
        FrameId     b      = Child(parent, 2, 60, 20);
        Ui::CLayout layout;
        layout.SetFrame(parent);
        layout.BeginRow(3, 3, false);
        layout.AddFrame(1, 1, 1, true);     // centred on both axes: no stacking bit
        layout.AddFrame(2, 0, 0, true);
        layout.End();
        layout.Arrange({ 0, 0, 200, 100 });
        EXPECT_RECT(Placed(a), 80, 45, 120, 55);
        EXPECT_RECT(Placed(b), 0, 80, 60, 100);
    });
}

TEST_F(CtlLayoutTest, AnExactWidthGroupMeasuresItsWidthPlusMarginsAndItsChildrensHeight) {
    In([] {
        FrameId parent = Make("parent");
        Child(parent, 1, 30, 10);
        Child(parent, 2, 250, 20);
        Ui::CLayout layout;
        layout.SetFrame(parent);
        Ui::CLayout::SizeNode * group = layout.BeginRow(0, 0, true);
        group->SetDims({ 100, 0 }, Ui::CLayout::DIMS_TYPE_EXACT);
        group->SetMargins({ 3, 5, 7, 11 });
        layout.AddFrame(1, 0, 0, true);
        layout.AddFrame(2, 0, 0, true);
        layout.End();
        Vec2 dims;
        layout.Measure(&dims, { 500, 500 });
        EXPECT_FLOAT_EQ(dims.x, 110);
        EXPECT_FLOAT_EQ(dims.y, 46);
        // The children were offered the exact width less the margins.
        EXPECT_FLOAT_EQ(s_layoutOffered[FrameGetChild(parent, 2)].x, 90);
    });
}

TEST_F(CtlLayoutTest, MeasuringWithNothingAvailableOffersTheUnboundedLength) {
    In([] {
        FrameId     parent = Make("parent");
        FrameId     a      = Child(parent, 1, 30, 10);
        Ui::CLayout layout;
        layout.SetFrame(parent);
        layout.BeginColumn(0, 0, false);
        layout.AddFrame(1, 0, 0, true);
        layout.End();
        Vec2 dims;
        layout.Measure(&dims, { 0, 0 });
        EXPECT_FLOAT_EQ(s_layoutOffered[a].x, 100000);
        EXPECT_FLOAT_EQ(s_layoutOffered[a].y, 100000);
        EXPECT_FLOAT_EQ(dims.x, 30);
        EXPECT_FLOAT_EQ(dims.y, 10);
    });
}

TEST_F(CtlLayoutTest, TopFramesStackDownAndNeverOverlapABottomFrame) {
    In([] {
        FrameId     parent = Make("parent");
        FrameId     top1   = Child(parent, 1, 30, 10);
        FrameId     top2   = Child(parent, 2, 30, 20);
        FrameId     bottom = Child(parent, 3, 30, 15);
        Ui::CLayout layout;
        layout.SetFrame(parent);
        layout.BeginRow(1, 0, true);
        layout.AddFrame(1, 3, 0, true);
        layout.AddFrame(3, 3, 2, true);
        layout.AddFrame(2, 3, 0, true);
        layout.End();
        Vec2 dims;
        layout.Measure(&dims, { 200, 100 });
        EXPECT_FLOAT_EQ(dims.y, 45);
        layout.Arrange({ 0, 0, 200, 100 });
        // The column sits at the top, as tall as its children, centred on the width they need.
        EXPECT_RECT(Placed(top1), 85, 90, 115, 100);
        EXPECT_RECT(Placed(top2), 85, 70, 115, 90);
        EXPECT_RECT(Placed(bottom), 85, 55, 115, 70);
    });
}

TEST_F(CtlLayoutTest, MisusesAreAssertions) {
    In([] {
        FrameId     parent = Make("parent");
        Ui::CLayout layout;
        layout.SetFrame(parent);
        EXPECT_ASSERTION(layout.AddFrame(1, 0, 0, true), "m_nodes.Count() != 0");
        EXPECT_ASSERTION(layout.End(), "m_nodes.Count() != 0");
        EXPECT_ASSERTION(layout.BeginRow(4, 0, true), "No valid case for switch variable 'hPlace'");
        Ui::CLayout::SizeNode * group = layout.BeginRow(0, 0, true);
        EXPECT_ASSERTION(group->SetDims({ 1, 1 }, 3), "No valid case for switch variable 'dimsType'");
        EXPECT_ASSERTION(layout.AddSpace(5, 3, 0), "!(flags & (FILL_H | FILL_V))");
        layout.AddSpace(5, 0, 0);
        Vec2 dims;
        EXPECT_ASSERTION(layout.Measure(&dims, { 10, 10 }), "node == NULL");
    });
}

// A window of the instance template: a row of two buttons-to-be, laid out by the frame system's own pass.
struct LayoutWindow : CtlInstanceBase {
    void OnCreate (Ui::CLayout * layout) override {
        Child(m_frameId, 1, 30, 10);
        Child(m_frameId, 2, 40, 20);
        layout->BeginColumn(0, 2, true);
        layout->AddFrame(1, 0, 2, true)->SetMargins({ 5, 0, 0, 0 });
        layout->AddFrame(2, 0, 2, true);
        layout->End();
    }
    static FrameId Child (FrameId parent, i32 code, float w, float h) {
        FrameId id       = FrameCreate(parent, 0, code, LayoutChildProc, nullptr, nullptr);
        s_layoutWant[id] = { w, h };
        return id;
    }
};

TEST_F(CtlLayoutTest, AnInstanceWindowArrangesItsChildrenWhenPlacedAndMeasuresThem) {
    In([] {
        FrameId window = FrameCreate(0, 0, 7, CtlInstance<LayoutWindow>::Proc, nullptr, nullptr);
        FrameSetRect(window, { 10, 10 }, { 0, 0 });
        FrameLayoutProcess();
        Vec2 size;
        FrameMeasure(window, { 0, 0 }, &size);
        EXPECT_FLOAT_EQ(size.x, 75);
        EXPECT_FLOAT_EQ(size.y, 20);
        FrameRectInfo info;
        FrameGetRectInfo(&info, window);
        EXPECT_FLOAT_EQ(info.width, 75);
        EXPECT_FLOAT_EQ(info.height, 20);
        EXPECT_RECT(Placed(FrameGetChild(window, 1)), 5, 0, 35, 10);
        EXPECT_RECT(Placed(FrameGetChild(window, 2)), 35, 0, 75, 20);
        FrameDestroy(window);
    });
}

// An instance that hears its messages and says when it lives.
struct HearingWindow : CtlInstanceBase {
    HearingWindow () { ++s_alive; }
    ~HearingWindow () override { --s_alive; }
    void OnMessage (const FrameMsgHdr * hdr, void * data, void * result) override {
        s_heard.push_back(hdr->msgId);
        if (hdr->msgId == FRAME_MSG_EX)
            *(u32 *)result = m_frameId;
    }
    static inline int              s_alive;
    static inline std::vector<u32> s_heard;
};

TEST_F(CtlLayoutTest, AnInstanceLivesFromCreationToDestructionAndHearsItsMessages) {
    In([] {
        HearingWindow::s_heard.clear();
        FrameId window = FrameCreate(0, 0, 0, CtlInstance<HearingWindow>::Proc, nullptr, nullptr);
        EXPECT_EQ(HearingWindow::s_alive, 1);
        u32 answer = 0;
        FrameSend(window, FRAME_MSG_EX, nullptr, &answer);
        EXPECT_EQ(answer, window) << "the instance knows its frame";
        EXPECT_NE(std::find(HearingWindow::s_heard.begin(), HearingWindow::s_heard.end(), (u32)FRAME_MSG_CREATED),
                  HearingWindow::s_heard.end());
        // Its class word must hold it whenever it hears a message; a second create is refused.
        Frame * frame = FrameLookup(window);
        void *  held  = frame->msg.m_classes[0].param;
        FrameMsgHdr hdr = { window, FRAME_MSG_EX, &frame->msg.m_classes[0].param, 0, 0, 0 };
        frame->msg.m_classes[0].param = nullptr;
        EXPECT_ASSERTION(CtlInstance<HearingWindow>::Proc(&hdr, nullptr, &answer),
                         "hdr.param == NULL || *hdr.param != NULL");
        frame->msg.m_classes[0].param = held;
        hdr.msgId                     = FRAME_MSG_CREATE;
        EXPECT_ASSERTION(CtlInstance<HearingWindow>::Proc(&hdr, nullptr, nullptr), "!*hdr.param");
        FrameDestroy(window);
        EXPECT_EQ(HearingWindow::s_alive, 0);
    });
}

}   // namespace
