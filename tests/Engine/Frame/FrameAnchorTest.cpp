// FrameAnchorTest: anchor layouts placing children at the nine anchors and beside one another, and measuring.
#include "FrameTestFixture.h"

namespace {

// Message 56's answer per frame, given by class 0.
std::map<FrameId, Vec2> & AnchorSizes () {
    static std::map<FrameId, Vec2> s_sizes;
    return s_sizes;
}

class FrameAnchorTest : public FrameSystemTest {
protected:
    void SetUp () override {
        FrameSystemTest::SetUp();
        AnchorSizes().clear();
        FrameScripts().quiet[0] = true;
        FrameScripts().on[0]    = [](const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_MEASURE) {
                auto it = AnchorSizes().find(hdr->frameId);
                if (it != AnchorSizes().end()) {
                    ((FrameMeasureData *)data)->size[0] = it->second.x;
                    ((FrameMeasureData *)data)->size[1] = it->second.y;
                }
                return 1;
            }
            return FrameCallNext(hdr, data, result);
        };
    }
    void TearDown () override {
        FrameSystemTest::TearDown();
        AnchorSizes().clear();
    }

    // A 200 x 100 frame at the root's origin.
    static FrameId Area () {
        FrameId area = Make("area");
        FrameSetRect(area, { 0, 0 }, { 200, 100 });
        return area;
    }
    static FrameId Child (const char * name, FrameId parent, i32 code, Vec2 size) {
        FrameId id        = Make(name, parent, 0, 0, code);
        AnchorSizes()[id] = size;
        return id;
    }
    static FrameRectF Outer (FrameId id) { return FrameLookup(id)->rect.m_outer; }
};

#define EXPECT_PLACED(id, ex, ey, ew, eh)                                                            \
    do {                                                                                             \
        FrameRectF r_ = Outer(id);                                                                   \
        EXPECT_NEAR(r_.x0, (ex), 0.01f);                                                             \
        EXPECT_NEAR(r_.y0, (ey), 0.01f);                                                             \
        EXPECT_NEAR(r_.x1 - r_.x0, (ew), 0.01f);                                                     \
        EXPECT_NEAR(r_.y1 - r_.y0, (eh), 0.01f);                                                     \
    } while (0)

TEST_F(FrameAnchorTest, TheFirstAnchorFillsTheArea) {
    struct Case {
        const char * name;
        u32          flags;
        float        x, y, w, h;
    };
    // A child that measures 20 x 10 in a 200 x 100 area.
    const Case cases[] = {
        { "right: right-aligned, vertically centred", FRAME_ANCHOR_RIGHT, 180, 45, 20, 10 },
        { "bottom: on the bottom edge, centred across", FRAME_ANCHOR_BOTTOM, 90, 0, 20, 10 },
        { "top left", FRAME_ANCHOR_TOP | FRAME_ANCHOR_LEFT, 0, 90, 20, 10 },
        { "nothing: the centre", 0, 90, 45, 20, 10 },
        { "fill width on the bottom", FRAME_ANCHOR_FILL_WIDTH | FRAME_ANCHOR_BOTTOM, 0, 0, 200, 10 },
    };
    In([&] {
        for (const Case & c : cases) {
            SCOPED_TRACE(c.name);
            FrameId area  = Area();
            FrameId child = Child("child", area, 5, { 20, 10 });
            FrameLayoutAddAnchor(area, 5, c.flags, -1);
            FrameLayoutProcess();
            EXPECT_PLACED(child, c.x, c.y, c.w, c.h);
        }
    });
}

TEST_F(FrameAnchorTest, AMeasuredChildRelaysItsParentWhenItChanges) {
    In([] {
        FrameId area  = Area();
        FrameId child = Child("child", area, 5, { 20, 10 });
        FrameLayoutAddAnchor(area, 5, FRAME_ANCHOR_RIGHT, -1);
        FrameLayoutProcess();
        EXPECT_EQ(FrameLookup(child)->style & 0x300u, 0x300u);
        // Its text grew: the parent measures and arranges it again in the next pass.
        AnchorSizes()[child] = { 40, 10 };
        FrameUpdateLayout(child);
        FrameLayoutProcess();
        EXPECT_PLACED(child, 160, 45, 40, 10);
    });
}

TEST_F(FrameAnchorTest, ChildrenGoBesideTheirSiblings) {
    struct Case {
        const char * name;
        u32          firstFlags;
        bool         firstPresent;
        bool         firstHidden;
        u32          secondFlags;
        float        x, y;         // of the second, 10 x 10; the first measures 20 x 30
    };
    const float G = FrameTextStyleGetFontHeight(0);
    const Case cases[] = {
        { "right of a left one", FRAME_ANCHOR_LEFT, true, false, FRAME_ANCHOR_RIGHT_OF, 20, 45 },
        { "right of it with a gap", FRAME_ANCHOR_LEFT, true, false, FRAME_ANCHOR_RIGHT_OF | FRAME_ANCHOR_GAP,
          20 + G, 45 },
        { "above it, aligned left", FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_LEFT, true, false,
          FRAME_ANCHOR_ABOVE | FRAME_ANCHOR_LEFT, 0, 30 },
        { "left of an absent one on the right: a zero rect still stands", FRAME_ANCHOR_RIGHT, false, false,
          FRAME_ANCHOR_LEFT_OF, 190, 45 },
        { "a hidden one that takes no space", FRAME_ANCHOR_LEFT | FRAME_ANCHOR_SKIP_HIDDEN, true, true,
          FRAME_ANCHOR_RIGHT_OF, 0, 45 },
        { "a hidden one that keeps its space", FRAME_ANCHOR_LEFT, true, true, FRAME_ANCHOR_RIGHT_OF, 20, 45 },
    };
    In([&] {
        for (const Case & c : cases) {
            SCOPED_TRACE(c.name);
            FrameId area = Area();
            if (c.firstPresent) {
                FrameId first = Child("first", area, 1, { 20, 30 });
                if (c.firstHidden)
                    FrameChangeState(FrameLookup(first), FRAME_STATE_HIDDEN, 0, 0);
            }
            FrameId second = Child("second", area, 2, { 10, 10 });
            FrameLayoutAddAnchor(area, 1, c.firstFlags, -1);
            FrameLayoutAddAnchor(area, 2, c.secondFlags, -1);
            FrameLayoutProcess();
            EXPECT_PLACED(second, c.x, c.y, 10, 10);
        }
    });
}

TEST_F(FrameAnchorTest, AGroupGoesBesideTheWholeBand) {
    struct Case {
        const char * name;
        u32          thirdFlags;
        float        x;
    };
    // A (20 x 30) on the left, B (50 x 10) below it on the left, C right of A.
    const Case cases[] = {
        { "beside A alone", FRAME_ANCHOR_RIGHT_OF, 20 },
        { "beside the left column, which B widens", FRAME_ANCHOR_RIGHT_OF | FRAME_ANCHOR_GROUP, 50 },
        { "matching A's height", FRAME_ANCHOR_RIGHT_OF | FRAME_ANCHOR_MATCH_SIBLING, 20 },
    };
    In([&] {
        for (const Case & c : cases) {
            SCOPED_TRACE(c.name);
            FrameId area = Area();
            FrameId a    = Child("a", area, 1, { 20, 30 });
            FrameId b    = Child("b", area, 2, { 50, 10 });
            FrameId third = Child("c", area, 3, { 10, 10 });
            FrameLayoutAddAnchor(area, 1, FRAME_ANCHOR_LEFT, -1);
            FrameLayoutAddAnchor(area, 2, FRAME_ANCHOR_BELOW | FRAME_ANCHOR_LEFT, -1);
            FrameLayoutAddAnchor(area, 3, c.thirdFlags, 1);
            FrameLayoutProcess();
            EXPECT_PLACED(a, 0, 35, 20, 30);
            EXPECT_PLACED(b, 0, 25, 50, 10);
            float h = (c.thirdFlags & FRAME_ANCHOR_MATCH_SIBLING) ? 30 : 10;
            EXPECT_PLACED(third, c.x, (100 - h) / 2, 10, h);
        }
    });
}

TEST_F(FrameAnchorTest, MeasuringCombinesTheRegions) {
    In([] {
        // A 20 x 10 child in the centre and a 10 x 10 one left of it, in an area offered as 100 x 100:
        // the centre region spans 30..60, so the centre row needs 2 * max(60 - 50, 50 - 30) = 40.
        FrameId area = Make("area");
        Child("a", area, 1, { 20, 10 });
        Child("b", area, 2, { 10, 10 });
        FrameLayoutAddAnchor(area, 1, 0, -1);
        FrameLayoutAddAnchor(area, 2, FRAME_ANCHOR_LEFT_OF, -1);
        Vec2 size;
        FrameMeasure(area, { 100, 100 }, &size);
        EXPECT_NEAR(size.x, 40, 0.01f);
        EXPECT_NEAR(size.y, 10, 0.01f);

        // Two filled sides of a row need their widths and one gap.
        FrameId row = Make("row");
        Child("l", row, 1, { 20, 10 });
        Child("r", row, 2, { 30, 10 });
        FrameLayoutAddAnchor(row, 1, FRAME_ANCHOR_LEFT, -1);
        FrameLayoutAddAnchor(row, 2, FRAME_ANCHOR_FILL | FRAME_ANCHOR_RIGHT, -1);
        FrameMeasure(row, { 100, 100 }, &size);
        EXPECT_NEAR(size.x, 20 + 30 + FrameTextStyleGetFontHeight(0), 0.01f);

        // A later filling anchor beside its sibling adds a gap on both sides of the centre column:
        // 2 * (G + 20) + 10 beats the centre row's G + 10 + 2 * 20.
        FrameId beside = Make("beside");
        Child("s", beside, 1, { 20, 10 });
        Child("c", beside, 2, { 10, 10 });
        FrameLayoutAddAnchor(beside, 1, FRAME_ANCHOR_LEFT, -1);
        FrameLayoutAddAnchor(beside, 2, FRAME_ANCHOR_FILL | FRAME_ANCHOR_RIGHT_OF, -1);
        FrameMeasure(beside, { 100, 100 }, &size);
        EXPECT_NEAR(size.x, 2 * (FrameTextStyleGetFontHeight(0) + 20) + 10, 0.01f);

        FrameId empty = Make("empty");
        FrameGetPreferredSize(empty, &size);
        EXPECT_EQ(size.x, 0.0f);
        EXPECT_EQ(size.y, 0.0f);
    });
}

}   // namespace
