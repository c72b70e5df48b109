// FrameRectTest: placements turned into rectangles by the layout pass, measuring, popups, clipping and hit tests.
#include "FrameTestFixture.h"

#include "Engine/Gr/GrTrans.h"

#include <math.h>

namespace {

// What class 0 answers per frame: message 56's size, message 21's insets, message 23's code.
struct RectAnswers {
    std::map<FrameId, Vec2>           measure;
    std::map<FrameId, FrameNcExtents> extents;
    std::map<FrameId, u32>            ncCode;
    std::vector<Vec2>                 measureAsked;   // the available sizes message 56 saw
};

RectAnswers & RectWorld () {
    static RectAnswers s_answers;
    return s_answers;
}

class FrameRectTest : public FrameSystemTest {
protected:
    void SetUp () override {
        FrameSystemTest::SetUp();
        RectWorld() = RectAnswers();
        FrameScripts().on[0] = [](const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            RectAnswers & world = RectWorld();
            if (hdr->msgId == FRAME_MSG_MEASURE) {
                FrameMeasureData * m = (FrameMeasureData *)data;
                world.measureAsked.push_back({ m->availWidth, m->availHeight });
                auto it = world.measure.find(hdr->frameId);
                if (it != world.measure.end()) {
                    m->size[0] = it->second.x;
                    m->size[1] = it->second.y;
                }
                return 1;
            }
            if (hdr->msgId == FRAME_MSG_NC_EXTENTS) {
                auto it = world.extents.find(hdr->frameId);
                if (it != world.extents.end())
                    *(FrameNcExtents *)result = it->second;
                return 1;
            }
            if (hdr->msgId == FRAME_MSG_NC_HIT_TEST) {
                auto it = world.ncCode.find(hdr->frameId);
                if (it != world.ncCode.end() && *((FrameHitTestData *)data)->code == 1)
                    *((FrameHitTestData *)data)->code = it->second;
                return 1;
            }
            return FrameCallNext(hdr, data, result);
        };
    }
    void TearDown () override {
        FrameSystemTest::TearDown();
        RectWorld() = RectAnswers();
    }

    static FrameRectF Outer (FrameId id) { return FrameLookup(id)->rect.m_outer; }
    static FrameRectF Client (FrameId id) { return FrameLookup(id)->rect.m_client; }
    static FrameRectF Root () {
        FrameRectF r;
        FrameGetRootRect(&r);
        return r;
    }
    // The messages 52 and 55 in the log, with their first words.
    static std::string TakePlacements () {
        std::string out;
        for (const std::string & entry : FrameScripts().log) {
            if (entry.size() > 3 && (entry.compare(entry.size() - 3, 3, ":52") == 0 ||
                                     entry.compare(entry.size() - 3, 3, ":55") == 0))
                out += (out.empty() ? "" : " ") + entry;
        }
        FrameScripts().log.clear();
        return out;
    }
};

#define EXPECT_RECT(actual, ex0, ey0, ex1, ey1)                                                      \
    do {                                                                                             \
        FrameRectF r_ = (actual);                                                                    \
        EXPECT_NEAR(r_.x0, (ex0), 0.01f);                                                            \
        EXPECT_NEAR(r_.y0, (ey0), 0.01f);                                                            \
        EXPECT_NEAR(r_.x1, (ex1), 0.01f);                                                            \
        EXPECT_NEAR(r_.y1, (ey1), 0.01f);                                                            \
    } while (0)

TEST_F(FrameRectTest, EdgeWordsPerAxisFlagsTable) {
    // A parent of 200 x 100 at (50, 40); the child's rect relative to the parent's client origin.
    struct Case {
        const char *   name;
        FramePlacement placement;
        FrameRectF     rel;
    };
    const Case cases[] = {
        { "stretched both ways by insets", { 0x2 | 0x8 | 0x4 | 0x10, 10, 5, 20, 15 }, { 10, 5, 180, 85 } },
        { "insets beyond the parent: zero size at the low inset", { 0x2 | 0x8 | 0x4 | 0x10, 150, 70, 100, 60 },
          { 150, 70, 150, 70 } },
        { "left and bottom: edges from the low sides", { 0x2 | 0x4, 5, 6, 25, 36 }, { 5, 6, 25, 36 } },
        { "right and top: edges from the high sides", { 0x8 | 0x10, 30, 20, 10, 5 }, { 170, 80, 190, 95 } },
        { "neither: distances from the centre", { 0, 10, 5, 30, 15 }, { 90, 45, 130, 65 } },
        { "from-form without a form: as the axis flags say", { 0x1 | 0x2 | 0x4, 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
    };
    In([&] {
        FrameId parent = Make("parent");
        FrameSetRect(parent, { 50, 40 }, { 200, 100 });
        FrameLayoutProcess();
        for (const Case & c : cases) {
            SCOPED_TRACE(c.name);
            FrameId child = Make("child", parent);
            FrameSetPosition(child, c.placement);
            FrameLayoutProcess();
            EXPECT_RECT(Outer(child), 50 + c.rel.x0, 40 + c.rel.y0, 50 + c.rel.x1, 40 + c.rel.y1);
            FramePlacement back;
            FrameGetPosition(child, &back);
            EXPECT_EQ(back.flags, c.placement.flags);
            EXPECT_EQ(back.x1, c.placement.x1);
        }
    });
}

TEST_F(FrameRectTest, SetPlacementEncodesTheSameRectForEveryAnchoring) {
    // Offset (30, 10) and size (40, 20) in a 200 x 100 parent land on one rect whichever edges hold it.
    const u32 flagSets[] = { 0x2 | 0x4, 0x8 | 0x10, 0x2 | 0x8 | 0x4 | 0x10, 0, 0x2 | 0x10, 0x8 | 0x4 };
    In([&] {
        FrameId parent = Make("parent");
        FrameSetRect(parent, { 0, 0 }, { 200, 100 });
        FrameLayoutProcess();
        // position (0, 0) is the bottom-left corner
        EXPECT_RECT(Outer(parent), 0, 0, 200, 100);
        for (u32 flags : flagSets) {
            SCOPED_TRACE(flags);
            FrameId child = Make("child", parent);
            FrameSetPlacement(child, { 30, 10 }, { 40, 20 }, flags);
            FrameLayoutProcess();
            EXPECT_RECT(Outer(child), 30, 10, 70, 30);
            // Moving keeps the size; the placement becomes left and bottom.
            FrameMoveTo(child, { 5, 6 });
            FrameLayoutProcess();
            EXPECT_RECT(Outer(child), 5, 6, 45, 26);
            FramePlacement p;
            FrameGetPosition(child, &p);
            EXPECT_EQ(p.flags, 0x6u);
        }
    });
}

TEST_F(FrameRectTest, AWindowDragHoldsTheTopLeftCornerFromTheParentsTop) {
    In([] {
        FrameId parent = Make("parent");
        FrameSetRect(parent, { 0, 0 }, { 200, 100 });
        FrameId window = Make("window", parent);
        FrameSetRect(window, { 30, 10 }, { 40, 20 });
        FrameLayoutProcess();
        Vec2 point = FrameRectGetDragPoint(FrameLookup(window));
        EXPECT_NEAR(point.x, 30, 0.01f);
        EXPECT_NEAR(point.y, 100 - 30, 0.01f);
        FrameRectDragTo(FrameLookup(window), { 50, 5 });
        FrameLayoutProcess();
        EXPECT_RECT(Outer(window), 50, 100 - 5 - 20, 90, 95);
        FramePlacement p;
        FrameGetPosition(window, &p);
        EXPECT_EQ(p.flags, 0x12u);
        // The parent grows: the window keeps its distance from the top.
        FrameSetRect(parent, { 0, 0 }, { 200, 150 });
        FrameLayoutProcess();
        EXPECT_RECT(Outer(window), 50, 150 - 5 - 20, 90, 145);
        // Bit 0x20 is carried.
        FrameSetPosition(window, { 0x20 | 0x2 | 0x4, 0, 0, 10, 10 });
        FrameRectDragTo(FrameLookup(window), { 1, 2 });
        FrameGetPosition(window, &p);
        EXPECT_EQ(p.flags, 0x32u);
    });
}

TEST_F(FrameRectTest, ResizingKeepsTheAnchoredEdge) {
    struct Case {
        const char * name;
        u32          flags;
        float        width;
        float        x0, x1;    // relative, in a 200-wide parent, from a 40-wide rect at 30
    };
    const Case cases[] = {
        { "left: the left edge stays", 0x2 | 0x4, 60, 30, 90 },
        { "right: the right edge stays", 0x8 | 0x4, 60, 10, 70 },
        { "centred: the centre stays", 0x4, 60, 20, 80 },
        { "stretched: untouched", 0x2 | 0x8 | 0x4, 60, 30, 70 },
        { "negative counts as 1", 0x2 | 0x4, -5, 30, 31 },
    };
    In([&] {
        FrameId parent = Make("parent");
        FrameSetRect(parent, { 0, 0 }, { 200, 100 });
        FrameLayoutProcess();
        for (const Case & c : cases) {
            SCOPED_TRACE(c.name);
            FrameId child = Make("child", parent);
            FrameSetPlacement(child, { 30, 10 }, { 40, 20 }, c.flags);
            FrameSetWidth(child, c.width);
            FrameLayoutProcess();
            EXPECT_NEAR(Outer(child).x0, c.x0, 0.01f);
            EXPECT_NEAR(Outer(child).x1, c.x1, 0.01f);
        }
    });
}

TEST_F(FrameRectTest, ATopAnchoredMeasuredFrameHangsDown) {
    In([] {
        FrameId parent = Make("parent");
        FrameSetRect(parent, { 100, 100 }, { 300, 200 });
        FrameLayoutProcess();
        FrameId child = Make("child", parent);
        RectWorld().measure[child] = { 0, 30 };
        // 50 wide from the left, no height, 10 below the parent's top.
        FrameSetPosition(child, { 0x2 | 0x10, 0, 10, 50, 10 });
        FrameLayoutProcess();
        EXPECT_RECT(Outer(child), 100, 100 + 200 - 10 - 30, 150, 100 + 200 - 10);
    });
}

TEST_F(FrameRectTest, PopupsArePushedBackOntoTheRootAndClamped) {
    struct Case {
        const char * name;
        Vec2         pos, size;
        FrameRectF   expected;     // relative to the root's far edges where noted by negative values
    };
    In([] {
        FrameRectF root = Root();
        const Case cases[] = {
            { "off the left and the top", { -50, root.y1 - 68 }, { 200, 100 },
              { 0, root.y1 - 100, 200, root.y1 } },
            { "off the right and the bottom", { root.x1 - 150, -30 }, { 200, 100 },
              { root.x1 - 200, 0, root.x1, 100 } },
            { "wider than the root: the left edge on the root, clamped", { -10, 10 }, { root.x1 + 500, 50 },
              { 0, 10, root.x1, 60 } },
            { "on the root: unchanged", { 10, 20 }, { 30, 40 }, { 10, 20, 40, 60 } },
        };
        // Placed under an offset parent: a popup answers to the root alone.
        FrameId parent = Make("parent");
        FrameSetRect(parent, { 0, 0 }, { 300, 300 });
        FrameLayoutProcess();
        for (const Case & c : cases) {
            SCOPED_TRACE(c.name);
            FrameId popup = Make("popup", 0, 0, FRAME_STYLE_POPUP);
            FrameSetRect(popup, c.pos, c.size);
            FrameLayoutProcess();
            EXPECT_RECT(Outer(popup), c.expected.x0, c.expected.y0, c.expected.x1, c.expected.y1);
            EXPECT_EQ(FrameLookup(popup)->state & FRAME_STATE_CLIPPED, 0u);
        }
    });
}

TEST_F(FrameRectTest, ModalPopupStyleCentresOnTheRootWhateverItsParent) {
    In([] {
        FrameRectF root   = Root();
        FrameId    parent = Make("parent");
        FrameSetRect(parent, { 13, 17 }, { 300, 200 });
        FrameLayoutProcess();
        FrameId dialog = Make("dialog", parent, 0, FRAME_STYLE_MODAL | FRAME_STYLE_POPUP);
        FrameSetRect(dialog, { 5, 5 }, { 100, 50 });
        FrameLayoutProcess();
        EXPECT_RECT(Outer(dialog), root.x1 / 2 - 50, root.y1 / 2 - 25, root.x1 / 2 + 50, root.y1 / 2 + 25);
    });
}

TEST_F(FrameRectTest, MeasuringOffersTheUnboundedLimitAndNoLessThanTheDefaultSize) {
    struct Case {
        const char * name;
        Vec2         available;
        Vec2         offered;
    };
    // Default size 300 x 20, insets 4 left, 2 bottom, 6 right, 8 top.
    const Case cases[] = {
        { "0 is unbounded", { 0, 0 }, { 100000 - 10, 100000 - 10 } },
        { "negative is unbounded", { -1, -7 }, { 100000 - 10, 100000 - 10 } },
        { "below the default size: the default size", { 100, 15 }, { 300 - 10, 20 - 10 } },
        { "above it: as given", { 400, 60 }, { 400 - 10, 60 - 10 } },
    };
    In([&] {
        FrameId frame = Make("frame");
        FrameSetDefSize(frame, 300, 20);
        RectWorld().extents[frame] = { 4, 2, 6, 8 };
        RectWorld().measure[frame] = { 7, 9 };
        for (const Case & c : cases) {
            SCOPED_TRACE(c.name);
            RectWorld().measureAsked.clear();
            Vec2 size;
            FrameMeasure(frame, c.available, &size);
            ASSERT_EQ(RectWorld().measureAsked.size(), 1u);
            EXPECT_EQ(RectWorld().measureAsked[0].x, c.offered.x);
            EXPECT_EQ(RectWorld().measureAsked[0].y, c.offered.y);
            EXPECT_EQ(size.x, 7 + 10.0f) << "the answer plus the insets";
            EXPECT_EQ(size.y, 9 + 10.0f);
        }
        // Laid out with no size of its own, the measured frame still gets its default size.
        FrameLayoutProcess();
        EXPECT_NEAR(Outer(frame).x1 - Outer(frame).x0, 300, 0.01f);
        EXPECT_NEAR(Outer(frame).y1 - Outer(frame).y0, 20, 0.01f);
        EXPECT_RECT(Client(frame), Outer(frame).x0 + 4, Outer(frame).y0 + 2, Outer(frame).x1 - 6,
                    Outer(frame).y1 - 8);
    });
}

TEST_F(FrameRectTest, FirstPassPlacesOnceAndUnchangedRectsSendNothing) {
    In([] {
        FrameId parent = Make("parent");
        FrameSetRect(parent, { 10, 10 }, { 200, 100 });
        FrameId child = Make("child", parent);
        FrameSetRect(child, { 5, 5 }, { 50, 20 });
        TakeLog();
        FrameLayoutProcess();
        EXPECT_EQ(TakePlacements(), "parent:55 parent:52 child:55 child:52");
        // A change within the tolerance is no change.
        FrameSetRect(child, { 5.05f, 5 }, { 50, 20 });
        FrameLayoutProcess();
        EXPECT_EQ(TakePlacements(), "");
        // A move places again; the client size is the same, so no 55.
        FrameSetRect(parent, { 20, 10 }, { 200, 100 });
        FrameLayoutProcess();
        EXPECT_EQ(TakePlacements(), "parent:52 child:52");
        // the parent's move reached the child in the same pass
        EXPECT_RECT(Outer(child), 25.05f, 15, 75.05f, 35);
        FrameInvalidateLayout(child);
        FrameLayoutProcess();
        EXPECT_EQ(TakePlacements(), "child:55");
    });
}

TEST_F(FrameRectTest, AFrameDestroyingItselfOnClientResizedGetsNoPlaced) {
    In([] {
        FrameId parent = Make("parent");
        FrameSetRect(parent, { 0, 0 }, { 200, 100 });
        FrameLayoutProcess();
        FrameId doomed = Make("doomed", parent, 1);
        FrameId inner  = Make("inner", doomed);
        FrameSetRect(doomed, { 0, 0 }, { 50, 50 });
        FrameSetRect(inner, { 0, 0 }, { 10, 10 });
        FrameScripts().on[1] = [](const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_CLIENT_RESIZED) {
                FrameDestroy(hdr->frameId);
                return 0;
            }
            return FrameCallNext(hdr, data, result);
        };
        TakeLog();
        FrameLayoutProcess();
        EXPECT_EQ(TakePlacements(), "doomed.P1:55");
        EXPECT_FALSE(FrameIsValid(doomed));
        EXPECT_FALSE(FrameIsValid(inner));
    });
}

TEST_F(FrameRectTest, AFrameOutsideItsClipIsClippedUntilItOverlapsAgain) {
    In([] {
        FrameId parent = Make("parent", 0, 0, FRAME_STYLE_VIEW_3D);
        FrameSetRect(parent, { 0, 0 }, { 100, 100 });
        FrameId child = Make("child", parent);
        FrameSetRect(child, { 150, 10 }, { 20, 20 });
        FrameLayoutProcess();
        EXPECT_NE(FrameLookup(child)->state & FRAME_STATE_CLIPPED, 0u);
        FrameMoveTo(child, { 90, 10 });
        FrameLayoutProcess();
        EXPECT_EQ(FrameLookup(child)->state & FRAME_STATE_CLIPPED, 0u);
    });
}

TEST_F(FrameRectTest, ScrollOffsetsBeyondSixteenBitsMoveTheChildren) {
    // A page taller than 32,767 units scrolled to its far end.
    const i32 offsets[] = { 40000, -40000, 32767, -70000 };
    In([&] {
        FrameId view = Make("view");
        FrameSetRect(view, { 0, 0 }, { 200, 100 });
        FrameId page = Make("page", view);
        FrameSetRect(page, { 0, 0 }, { 200, 80000 });
        FrameLayoutProcess();
        for (i32 offset : offsets) {
            SCOPED_TRACE(offset);
            FrameSetScrollOffset(view, -7, offset);
            FrameLayoutProcess();
            EXPECT_RECT(Outer(page), -7, (float)offset, 193, (float)offset + 80000);
        }
        EXPECT_NE(FrameLookup(view)->state & FRAME_STATE_SCROLLED, 0u);
        FrameRectF clip;
        FrameGetRect(&clip, view);
        // a scrolled frame clips its children to its client
        EXPECT_RECT(clip, 0, 0, 200, 100);
    });
}

TEST_F(FrameRectTest, HitTestsAreHalfOpenAndAskTheHandlers) {
    struct Case {
        const char * name;
        Vec2         point;
        u32          code;
    };
    // The frame spans 10..60 across and 20..50 up; its parent, a 3-D view, clips it at 0..100.
    const Case cases[] = {
        { "inside", { 30, 30 }, 1 },
        { "left edge", { 10, 30 }, 1 },
        { "bottom edge", { 30, 20 }, 1 },
        { "right edge", { 60, 30 }, 0 },
        { "top edge", { 30, 50 }, 0 },
        { "outside", { 70, 30 }, 0 },
        { "outside the clip", { 100, 30 }, 0 },
    };
    In([&] {
        FrameId parent = Make("parent", 0, 0, FRAME_STYLE_VIEW_3D);
        FrameSetRect(parent, { 0, 0 }, { 100, 100 });
        FrameId frame = Make("frame", parent);
        FrameSetRect(frame, { 10, 20 }, { 50, 30 });
        FrameLayoutProcess();
        for (const Case & c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(FrameRectHitTest(FrameLookup(frame), c.point), c.code);
        }
        // A non-client answer stands; the client test is not asked.
        RectWorld().ncCode[frame] = 7;
        TakeLog();
        EXPECT_EQ(FrameRectHitTest(FrameLookup(frame), { 30, 30 }), 7u);
        EXPECT_EQ(TakeLog(), "frame:23");
        RectWorld().ncCode.erase(frame);
        EXPECT_EQ(FrameRectHitTest(FrameLookup(frame), { 30, 30 }), 1u);
        EXPECT_EQ(TakeLog(), "frame:23 frame:22");
        // Near: 3 units right of the right edge is within radius 4 (distance² 9) but not radius 2.
        float d = -1;
        EXPECT_EQ(FrameRectHitTestNear(FrameLookup(frame), { 63, 30 }, 16, &d), 1u);
        EXPECT_NEAR(d, 9, 0.01f);
        EXPECT_EQ(FrameRectHitTestNear(FrameLookup(frame), { 63, 30 }, 4, &d), 0u);
        d = -1;
        EXPECT_EQ(FrameRectHitTestNear(FrameLookup(frame), { 103, 30 }, 4, &d), 0u) << "too far outside the clip";
        EXPECT_EQ(d, -1.0f);
    });
}

// The clip a child is hit-tested in follows its parent's inner rect through a layout and a change of the pixel
// size, whatever was asked before.
TEST_F(FrameRectTest, TheClipFollowsTheParentsLayoutAndThePixelSize) {
    In([] {
        FrameComputeMetrics(1024, 768, 1.0f);
        ASSERT_NEAR(FrameGetPixelSize(), 1.0f, 1e-6f);
        // A 3-D view 101.05 units wide clips its child, which reaches 200 across.
        FrameId parent = Make("parent", 0, 0, FRAME_STYLE_VIEW_3D);
        FrameSetRect(parent, { 0, 0 }, { 101.05f, 100 });
        FrameId child = Make("child", parent);
        FrameSetRect(child, { 0, 0 }, { 200, 50 });
        FrameLayoutProcess();
        Frame * frame = FrameLookup(child);
        // One unit a pixel: the clip's right edge snaps out to 102.
        EXPECT_EQ(FrameRectHitTest(frame, { 101.5f, 10 }), 1u);
        EXPECT_EQ(FrameRectHitTest(frame, { 102.0f, 10 }), 0u);
        // A pixel of 10/9 units: 101.05 is 90.945 pixels, out to 91, which is 101.11 units.
        FrameComputeMetrics(800, 600, 1.0f);
        ASSERT_NEAR(FrameGetPixelSize(), 10.0f / 9.0f, 1e-5f);
        EXPECT_EQ(FrameRectHitTest(frame, { 101.0f, 10 }), 1u);
        EXPECT_EQ(FrameRectHitTest(frame, { 101.5f, 10 }), 0u);
        FrameComputeMetrics(1024, 768, 1.0f);
        EXPECT_EQ(FrameRectHitTest(frame, { 101.5f, 10 }), 1u);
        // The parent narrowed to 50: the clip ends at 50 at the next layout.
        FrameSetSize(parent, { 50, 100 });
        FrameLayoutProcess();
        frame = FrameLookup(child);
        EXPECT_EQ(FrameRectHitTest(frame, { 49.5f, 10 }), 1u);
        EXPECT_EQ(FrameRectHitTest(frame, { 75.0f, 10 }), 0u);
        float d = -1;
        EXPECT_EQ(FrameRectHitTestNear(frame, { 75.0f, 10 }, 16, &d), 0u) << "25 units outside the clip";
        // Widened again, under a parent that inherits its inner rect from the view.
        FrameSetSize(parent, { 101.05f, 100 });
        FrameId inner = Make("inner", parent);
        FrameSetRect(inner, { 0, 0 }, { 200, 50 });
        FrameId leaf = Make("leaf", inner);
        FrameSetRect(leaf, { 0, 0 }, { 200, 50 });
        FrameLayoutProcess();
        EXPECT_EQ(FrameRectHitTest(FrameLookup(leaf), { 101.5f, 10 }), 1u);
        FrameSetSize(parent, { 50, 100 });
        FrameLayoutProcess();
        EXPECT_EQ(FrameRectHitTest(FrameLookup(leaf), { 75.0f, 10 }), 0u);
    });
}

TEST_F(FrameRectTest, PointsMapBetweenFrames) {
    In([] {
        FrameId a = Make("a");
        FrameSetRect(a, { 10, 20 }, { 100, 50 });
        FrameId b = Make("b");
        FrameSetRect(b, { 200, 300 }, { 40, 40 });
        FrameLayoutProcess();
        Vec2 out;
        FrameMapPoint(a, b, { 5, 6 }, &out);
        EXPECT_NEAR(out.x, 15 - 200, 0.01f);
        EXPECT_NEAR(out.y, 26 - 300, 0.01f);
        FrameMapNormalizedPoint(&out, a, { 25, 50 });
        EXPECT_NEAR(out.x, -0.5f, 0.0001f);
        EXPECT_NEAR(out.y, 1.0f, 0.0001f);
        FrameUnmapNormalizedPoint(&out, a, { -1, 0 });
        EXPECT_NEAR(out.x, 0, 0.0001f);
        EXPECT_NEAR(out.y, 25, 0.0001f);
        FrameRectInfo info;
        FrameGetRectInfo(&info, a);
        EXPECT_NEAR(info.x, 10, 0.01f);
        EXPECT_NEAR(info.height, 50, 0.01f);
        EXPECT_NEAR(info.parentWidth, Root().x1, 0.01f);
        EXPECT_ASSERTION(FrameMapPoint(a, a, { 0, 0 }, &out), "srcFrameId != dstFrameId");
    });
}

TEST_F(FrameRectTest, RelayoutAllPlacesEveryFrameAgainParentsFirst) {
    In([] {
        FrameId parent = Make("parent");
        FrameSetRect(parent, { 10, 10 }, { 200, 100 });
        FrameId child = Make("child", parent);
        FrameSetRect(child, { 5, 5 }, { 50, 20 });
        FrameLayoutProcess();
        TakeLog();
        FrameRelayoutAll();
        EXPECT_EQ(FrameLookup(child)->state & FRAME_STATE_LAID_OUT, 0u);
        FrameLayoutProcess();
        EXPECT_EQ(TakePlacements(), "parent:55 parent:52 child:55 child:52");
        EXPECT_RECT(Outer(child), 15, 15, 65, 35);
    });
}

TEST_F(FrameRectTest, ALayoutChangeReachesTheParentByItsStyleBits) {
    In([] {
        FrameId parent = Make("parent");
        FrameSetRect(parent, { 0, 0 }, { 200, 100 });
        FrameId child = Make("child", parent, 0, FRAME_STYLE_REARRANGE_PARENT);
        FrameSetRect(child, { 0, 0 }, { 10, 10 });
        FrameLayoutProcess();
        TakeLog();
        FrameUpdateLayout(child);
        EXPECT_NE(FrameLookup(parent)->state & FRAME_STATE_RELAYOUT, 0u);
        FrameLayoutProcess();
        EXPECT_EQ(TakePlacements(), "parent:55") << "the parent arranges its children again";
        // Its creation and its end tell the parent too.
        FrameId other = Make("other", parent, 0, FRAME_STYLE_REARRANGE_PARENT);
        FrameSetRect(other, { 0, 0 }, { 10, 10 });
        FrameLayoutProcess();
        EXPECT_EQ(TakePlacements(), "other:55 other:52 parent:55");
        FrameDestroy(other);
        FrameLayoutProcess();
        EXPECT_EQ(TakePlacements(), "parent:55");
    });
}

}   // namespace

namespace {

class FrameRectDrawTest : public FrameSystemTest {};

TEST_F(FrameRectDrawTest, DrawingTransformsMapClientUnitsOntoTheClipArea) {
    In([] {
        // A 3-D view clips its child to 0..200 x 0..100; the child's client starts at (10.4, 20.6).
        FrameId view = FrameCreate(0, FRAME_STYLE_VIEW_3D, 0, nullptr, nullptr, nullptr);
        FrameSetRect(view, { 0, 0 }, { 200, 100 });
        FrameId child = FrameCreate(view, 0, 0, nullptr, nullptr, nullptr);
        FrameSetRect(child, { 10.4f, 20.6f }, { 50, 30 });
        FrameLayoutProcess();
        struct Case {
            const char * name;
            Vec3         point;      // client units
            float        x, y;       // over the clip area, -1..1
        };
        // The origin goes to the snapped (10, 21).
        const Case cases[] = {
            { "client origin", { 0, 0, 0 }, 10.0f / 100 - 1, 21.0f / 50 - 1 },
            { "the clip's far corner", { 190, 79, 0 }, 1, 1 },
            { "the clip's near corner", { -10, -21, 0 }, -1, -1 },
        };
        for (const Case & c : cases) {
            SCOPED_TRACE(c.name);
            FrameRectSetClipTransform(FrameLookup(child));
            Vec3 p = c.point;
            GrTransformPoints(GR_TRANSFORM_PROJECTION, 0, 1, &p);
            EXPECT_NEAR(p.x, c.x, 0.0001f);
            EXPECT_NEAR(p.y, c.y, 0.0001f);
        }
        // The inner transform uses the inner clip rect: the same here, as the child inherits its parent's.
        FrameRectSetInnerTransform(FrameLookup(child));
        Vec3 p = { 190, 79, 0 };
        GrTransformPoints(GR_TRANSFORM_PROJECTION, 0, 1, &p);
        EXPECT_NEAR(p.x, 1, 0.0001f);
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    });
}

}   // namespace

namespace {

class FrameRectPerspectiveTest : public FrameSystemTest {};

TEST_F(FrameRectPerspectiveTest, APerspectiveSpansTheClientRect) {
    struct Case {
        const char * name;
        u32          flags;
        float        halfHeight;   // of the view at the far distance 10, for an angle of 1 radian
    };
    // The client is 200 x 100 (aspect 2). A 4:3 frame's diagonal is 5/3 of its height and 5/4 of its width.
    const float t      = tanf(0.5f);
    const float a      = 1.777778f;   // the diagonal angle holds no wider than 16:9
    const Case  cases[] = {
        { "the diagonal, as given", 0, 10 * t / sqrtf(1 + a * a) },
        { "the height of a 4:3 frame's diagonal angle", 2, 10 * t * 3 / 5 },
        { "the width of a 4:3 frame's diagonal angle", 1, 10 * t * 4 / 5 / 2 },
    };
    In([&] {
        FrameId view = FrameCreate(0, FRAME_STYLE_VIEW_3D, 0, nullptr, nullptr, nullptr);
        FrameSetRect(view, { 0, 0 }, { 200, 100 });
        FrameId empty = FrameCreate(0, 0, 0, nullptr, nullptr, nullptr);
        FrameSetRect(empty, { 0, 0 }, { 0, 100 });
        FrameLayoutProcess();
        for (const Case & c : cases) {
            SCOPED_TRACE(c.name);
            FrameSetPerspective(view, 1.0f, 10.0f, c.flags);
            const GrMatrix * m = GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
            EXPECT_NEAR(m->m[1][1], 1 / c.halfHeight, 1e-4f);
            EXPECT_NEAR(m->m[0][0], 1 / (2 * c.halfHeight), 1e-4f);
        }
        // An empty client leaves the identity.
        FrameSetPerspective(empty, 1.0f, 10.0f, 0);
        const GrMatrix * m = GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
        EXPECT_EQ(m->m[0][0], 1.0f);
        EXPECT_EQ(m->m[1][1], 1.0f);
        EXPECT_EQ(m->m[2][2], 1.0f);
        EXPECT_ASSERTION(FrameSetPerspective(view, 0.0f, 10.0f, 0), "fov > 0.0f");
        EXPECT_ASSERTION(FrameSetPerspective(view, 1.0f, 0.0f, 0), "zFar > 0.0f");
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    });
}

}   // namespace
