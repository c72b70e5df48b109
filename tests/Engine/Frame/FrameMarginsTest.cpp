// FrameMarginsTest: children placed one at a time against the free rect's edges, what they take from it, and the
// measure that adds up what they need.
#include "FrameTestFixture.h"

namespace {

class FrameMarginsTest : public FrameSystemTest {
protected:
    void SetUp () override {
        FrameSystemTest::SetUp();
        for (FrameProc & base : FrameScripts().base)
            base = FrameDefProc;
        FrameScripts().quiet[0] = true;
        // A frame wants the size its user word holds: width in the low half, height in the high half.
        FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) {
            if (hdr->msgId == FRAME_MSG_MEASURE) {
                u32 user                                = FrameGetUserData(hdr->frameId);
                ((FrameMeasureData *)data)->size[0] = (float)(user & 0xffff);
                ((FrameMeasureData *)data)->size[1] = (float)(user >> 16);
                return 1;
            }
            return FrameCallNext(hdr, data, result);
        };
        In([] { FrameComputeMetrics(1024, 768, 1.0f); });
    }

    static FrameId Wanting (FrameId parent, u32 width, u32 height) {
        FrameId id = Make("child", parent);
        FrameSetUserData(id, width | height << 16);
        return id;
    }
    static FrameId Parent (float width, float height) {
        FrameId id = Make("parent");
        FrameSetRect(id, Vec2 { 0, 0 }, Vec2 { width, height });
        return id;
    }
    // {x, y, width, height} in the parent's client area, once laid out.
    static std::vector<float> Placed (FrameId id) {
        FrameLayoutProcess();
        FrameRectInfo info;
        FrameGetRectInfo(&info, id);
        return { info.x, info.y, info.width, info.height };
    }
    static std::vector<float> Rect (const FrameRectF & r) { return { r.x0, r.y0, r.x1, r.y1 }; }
    static std::vector<float> Output (const FrameMarginsParams & p) {
        return { p.outputX, p.outputY, p.outputWidth, p.outputHeight };
    }
};

TEST_F(FrameMarginsTest, ABodyBetweenAToolbarAndAStatusLineGetsExactlyTheSpaceBetween) {
    In([] {
        FrameId    parent  = Parent(400, 300);
        FrameId    toolbar = Wanting(parent, 120, 30);
        FrameId    status  = Wanting(parent, 90, 20);
        FrameId    body    = Wanting(parent, 10, 10);
        FrameRectF free    = { 0, 0, 400, 300 };
        FrameMarginsPlace(toolbar, FRAME_MARGINS_TOP | FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_TAKE_HEIGHT, &free,
                          nullptr);
        FrameMarginsPlace(status, FRAME_MARGINS_BOTTOM | FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_TAKE_HEIGHT,
                          &free, nullptr);
        FrameMarginsParams out = {};
        FrameMarginsPlace(body, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &free, &out);
        EXPECT_EQ(Placed(toolbar), (std::vector<float> { 0, 270, 400, 30 }));
        EXPECT_EQ(Placed(status), (std::vector<float> { 0, 0, 400, 20 }));
        EXPECT_EQ(Placed(body), (std::vector<float> { 0, 20, 400, 250 }));
        EXPECT_EQ(Output(out), (std::vector<float> { 0, 20, 400, 250 }));
        EXPECT_EQ(Rect(free), (std::vector<float> { 0, 20, 400, 270 })) << "the body takes nothing";
    });
}

TEST_F(FrameMarginsTest, AGivenWidthAgainstTheLeftEdgeIsCentredVertically) {
    In([] {
        FrameId            parent = Parent(400, 50);
        FrameId            child  = Wanting(parent, 30, 10);
        FrameRectF         free   = { 0, 0, 400, 50 };
        FrameMarginsParams params = { FRAME_MARGINS_INPUT_WIDTH, 100, 0, 0, 0, 0, 0 };
        FrameMarginsPlace(child, FRAME_MARGINS_LEFT | FRAME_MARGINS_CENTRE, &free, &params);
        EXPECT_EQ(Placed(child), (std::vector<float> { 0, 20, 100, 10 }));
        EXPECT_EQ(Rect(free), (std::vector<float> { 0, 0, 400, 50 }));
    });
}

TEST_F(FrameMarginsTest, TheInputMaskBindsTheMeasuredSize) {
    static const struct {
        u32   mask;
        float width, height;
        float outWidth, outHeight;
    } cases[] = {
        { 0, 5, 5, 30, 10 },
        { FRAME_MARGINS_INPUT_MAX_WIDTH | FRAME_MARGINS_INPUT_MAX_HEIGHT, 20, 40, 20, 10 },
        { FRAME_MARGINS_INPUT_MIN_WIDTH | FRAME_MARGINS_INPUT_MIN_HEIGHT, 20, 40, 30, 40 },
        { FRAME_MARGINS_INPUT_WIDTH | FRAME_MARGINS_INPUT_HEIGHT, 7, 9, 7, 9 },
    };
    In([] {
        FrameId parent = Parent(400, 300);
        FrameId child  = Wanting(parent, 30, 10);
        for (const auto & c : cases) {
            FrameRectF         free   = { 0, 0, 400, 300 };
            FrameMarginsParams params = { c.mask, c.width, c.height, 0, 0, 0, 0 };
            FrameMarginsPlace(child, FRAME_MARGINS_RIGHT | FRAME_MARGINS_TOP, &free, &params);
            EXPECT_EQ(Output(params), (std::vector<float> { 400 - c.outWidth, 300 - c.outHeight, c.outWidth,
                                                            c.outHeight }))
                << "mask " << c.mask;
        }
    });
}

TEST_F(FrameMarginsTest, FillingAndTakingTheWidthCollapsesTheFreeRectToItsCentre) {
    In([] {
        FrameId    parent = Parent(400, 100);
        FrameId    band   = Wanting(parent, 10, 40);
        FrameId    next   = Wanting(parent, 30, 10);
        FrameRectF free   = { 0, 0, 400, 100 };
        FrameMarginsPlace(band, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_BOTTOM | FRAME_MARGINS_TAKE_WIDTH, &free,
                          nullptr);
        EXPECT_EQ(Rect(free), (std::vector<float> { 200, 0, 200, 100 }));
        FrameMarginsPlace(next, FRAME_MARGINS_LEFT | FRAME_MARGINS_BOTTOM, &free, nullptr);
        EXPECT_EQ(Placed(band), (std::vector<float> { 0, 0, 400, 40 }));
        EXPECT_EQ(Placed(next), (std::vector<float> { 200, 0, 30, 10 })) << "its own width";
    });
}

TEST_F(FrameMarginsTest, MeasuringStackedChildrenSumsTheirHeightsAndTakesTheWidest) {
    In([] {
        FrameId    parent = Parent(400, 300);
        FrameId    kids[] = { Wanting(parent, 50, 10), Wanting(parent, 80, 20), Wanting(parent, 60, 30) };
        FrameRectF free   = { 0, 0, 400, 300 };
        Vec2       used   = { 0, 0 };
        std::vector<float> before = Placed(kids[1]);
        for (FrameId kid : kids)
            FrameMarginsMeasure(kid, FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_HEIGHT, &free,
                                &used, nullptr);
        EXPECT_EQ(used.x, 80.0f);
        EXPECT_EQ(used.y, 60.0f);
        EXPECT_EQ(Rect(free), (std::vector<float> { 0, 0, 400, 240 }));
        EXPECT_EQ(Placed(kids[1]), before) << "measuring moves nothing";
        // Side by side the widths add up.
        free = { 0, 0, 400, 300 };
        used = { 0, 0 };
        for (FrameId kid : kids)
            FrameMarginsMeasure(kid, FRAME_MARGINS_LEFT | FRAME_MARGINS_TOP | FRAME_MARGINS_TAKE_WIDTH, &free,
                                &used, nullptr);
        EXPECT_EQ(used.x, 190.0f);
        EXPECT_EQ(used.y, 30.0f);
    });
}

TEST_F(FrameMarginsTest, AnInsetBeyondTheFreeSpaceStopsAtTheOppositeEdge) {
    static const struct {
        u32                edges;
        float              distance;
        std::vector<float> rect;
        float              takenWidth, takenHeight;
    } cases[] = {
        { FRAME_MARGINS_BOTTOM, 70, { 0, 50, 100, 50 }, 0, 50 },
        { FRAME_MARGINS_TOP, 70, { 0, 0, 100, 0 }, 0, 50 },
        { FRAME_MARGINS_LEFT, 200, { 100, 0, 100, 50 }, 100, 0 },
        { FRAME_MARGINS_RIGHT, 200, { 0, 0, 0, 50 }, 100, 0 },
        { FRAME_MARGINS_BOTTOM | FRAME_MARGINS_TOP, 30, { 0, 30, 100, 30 }, 0, 50 },
        { FRAME_MARGINS_LEFT | FRAME_MARGINS_RIGHT, 10, { 10, 0, 90, 50 }, 20, 0 },
    };
    for (const auto & c : cases) {
        FrameRectF free = { 0, 0, 100, 50 };
        Vec2       used = { 1, 2 };
        FrameMarginsInsetMeasure(c.distance, c.edges, &free, &used);
        EXPECT_EQ(Rect(free), c.rect) << "edges " << c.edges;
        EXPECT_EQ(used.x, 1 + c.takenWidth) << "edges " << c.edges;
        EXPECT_EQ(used.y, 2 + c.takenHeight) << "edges " << c.edges;
    }
}

TEST_F(FrameMarginsTest, BadArgumentsAssert) {
    In([] {
        FrameId    parent = Parent(400, 300);
        FrameId    child  = Wanting(parent, 30, 10);
        FrameRectF free   = { 0, 0, 400, 300 };
        FrameRectF bad    = { 10, 0, 5, 300 };
        Vec2       used   = { 0, 0 };
        FrameMarginsParams wide = { 64, 0, 0, 0, 0, 0, 0 };
        EXPECT_ASSERTION(FrameMarginsPlace(child, FRAME_MARGINS_LEFT | FRAME_MARGINS_TOP, &bad, nullptr),
                         "MathRectIsValid(*margins)");
        EXPECT_ASSERTION(FrameMarginsPlace(child, FRAME_MARGINS_LEFT | FRAME_MARGINS_TOP, &free, &wide),
                         "params->inputMask < INPUT_ILLEGAL_BIT_FIRST");
        EXPECT_ASSERTION(FrameMarginsPlace(child, FRAME_MARGINS_TOP, &free, nullptr),
                         "No horizontal placement flags were specified.");
        EXPECT_ASSERTION(FrameMarginsMeasure(child, FRAME_MARGINS_LEFT, &free, &used, nullptr),
                         "No vertical placement flags were specified.");
        EXPECT_ASSERTION(FrameMarginsPlace(child, FRAME_MARGINS_CENTRE | FRAME_MARGINS_TAKE_WIDTH, &free, nullptr),
                         "marginsFlags & EDGE_FLAGS");
        EXPECT_ASSERTION(FrameMarginsMeasure(child, FRAME_MARGINS_CENTRE, &free, nullptr, nullptr), "occupiedDims");
        EXPECT_ASSERTION(FrameMarginsPlace(0, FRAME_MARGINS_CENTRE, &free, nullptr), "frameId");
    });
}

}  // namespace
