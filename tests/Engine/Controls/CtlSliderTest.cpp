// CtlSliderTest: the slider and the progress bar: dragging the thumb onto whole values, stepping towards a held
// pointer, keys, a range of one value, skins that size the thumb; the bar's fill, its automatic texts for any max,
// counting by itself, and the texts a vertical or automatic bar refuses.
#include "CtlTestFixture.h"

#include "Engine/Gr/GrModelInt.h"

#include <stdint.h>

namespace {

// A skin above either control: the metrics it answers (none while zero), and what it is asked to draw.
CtlSliderMetrics         s_sliderSkinMetrics;
std::vector<std::string> s_drawn;

std::string RectText (float x0, float y0, float x1, float y1) {
    char text[64];
    snprintf(text, sizeof(text), "{%g %g %g %g}", x0, y0, x1, y1);
    return text;
}

i32 SkinRecord (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_DRAW_ELEMENT) {
        const FrameDrawElement * add = (const FrameDrawElement *)data;
        if (add->element)
            s_drawn.push_back("part " + std::to_string(add->element) + " " +
                              RectText(add->x0, add->y0, add->x1, add->y1));
    }
    return FrameCallNext(hdr, data, result);
}

i32 SliderSkinProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlSliderProc;
            return 0;
        case CTL_SLIDER_MSG_GET_METRICS:
            if (s_sliderSkinMetrics.thumbWidth != 0) {
                *(CtlSliderMetrics *)result = s_sliderSkinMetrics;
                return 0;
            }
            break;
    }
    return SkinRecord(hdr, data, result);
}

i32 ProgressSkinProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlProgressProc;
            return 0;
        case CTL_PROGRESS_MSG_DRAW_TEXT: {
            const FrameTextRecord * record = (const FrameTextRecord *)data;
            s_drawn.push_back("text " + CtlTestNarrow(std::wstring(record->text, record->length).c_str()));
            break;
        }
    }
    return SkinRecord(hdr, data, result);
}

std::string TakeDrawn () {
    std::string out;
    for (const std::string & line : s_drawn)
        out += (out.empty() ? "" : ", ") + line;
    s_drawn.clear();
    return out;
}

// Sliders stand at (10, 100) in a parent at the root's corner; the usual one is 104 × 16 over [0, 10] with the
// default 4 × 16 thumb, so its travel is 100 units and each value 10 of them.
class CtlSliderTest : public CtlTextFixture {
protected:
    void SetUp () override {
        CtlTextFixture::SetUp();
        s_sliderSkinMetrics = {};
        s_drawn.clear();
    }

    FrameId Control (FrameProc proc, u32 style, void * param, Vec2 dims) {
        m_parent = Place("parent", 0, 0, 0, 600, 400);
        Answer(m_parent, FRAME_MSG_NOTIFY, [this] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId >= FRAME_NOTIFY_EX)
                m_notes.push_back(std::to_string(record->notifyId) + ":" +
                                  std::to_string((i32)(intptr_t)record->data));
            return FrameCallNext(hdr, data, result);
        });
        FrameId id = FrameCreate(m_parent, style, 2, proc, param, nullptr);
        FrameSetRect(id, m_origin, dims);
        Rebuild();
        return id;
    }
    FrameId Slider (CtlSliderRange range, u32 style = 0, Vec2 dims = { 104, 16 }) {
        m_range = range;
        return Control(SliderSkinProc, style, &m_range, dims);
    }
    FrameId Bar (u32 style, Vec2 dims = { 100, 20 }) { return Control(ProgressSkinProc, style, nullptr, dims); }
    static void Rebuild () {
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
    }
    static i32 Value (FrameId slider) {
        i32 value = -99;
        FrameSend(slider, CTL_SLIDER_MSG_GET_VALUE, nullptr, &value);
        return value;
    }
    static u32 Curr (FrameId bar) {
        u32 curr = 99;
        FrameSend(bar, CTL_PROGRESS_MSG_GET_CURR, nullptr, &curr);
        return curr;
    }
    std::string Notes () {
        std::string out;
        for (const std::string & note : m_notes)
            out += (out.empty() ? "" : " ") + note;
        m_notes.clear();
        return out;
    }
    // The pointer at a place of the slider's client area.
    void PressAt (float x, float y) { Press(m_origin.x + x, m_origin.y + y); }
    void MoveTo (float x, float y) { Move(m_origin.x + x, m_origin.y + y); }
    void ReleaseAt (float x, float y) { Release(m_origin.x + x, m_origin.y + y); }
    // Timer passes of 0.045 s each; the passes that changed the value, with what the parent heard.
    std::string Passes (int count) {
        std::string out;
        In([&] {
            Notes();
            for (int pass = 1; pass <= count; ++pass) {
                FrameUpdateTimers(0.045f);
                if (!m_notes.empty())
                    out += (out.empty() ? "" : " ") + std::to_string(pass) + "=" + Notes();
            }
        });
        return out;
    }

    FrameId                  m_parent = 0;
    Vec2                     m_origin = { 10, 100 };
    CtlSliderRange           m_range  = {};
    std::vector<std::string> m_notes;
};

TEST_F(CtlSliderTest, ADraggedThumbSnapsToTheNearestWholeValue) {
    FrameId slider = 0;
    In([&] { slider = Slider({ 0, 10 }); });
    // The thumb's middle, then 43% of the travel further.
    PressAt(2, 8);
    MoveTo(45, 8);
    In([&] {
        EXPECT_EQ(4, Value(slider));
        // The thumb's model moved to value 4's place without a rebuild.
        const TArray<HGrModel> & thumb = FrameLookup(slider)->content.m_layers[5];
        ASSERT_EQ(1u, thumb.Count());
        const GrMatrix * world = IGrModelGetWorldMatrix(IGrModelFromHandle(thumb[0]), 0);
        EXPECT_EQ(40.0f, world->m[0][3]);
        EXPECT_EQ(0.0f, world->m[1][3]);
        Rebuild();
    });
    ReleaseAt(45, 8);
    In([&] {
        EXPECT_EQ("7:0 8:4 9:4", Notes());
        EXPECT_EQ(4, Value(slider));
        // Moved back to exactly value 4: rebuilding the thumb draws it at 0, where its translation starts.
        TakeDrawn();
        FrameClearContent(slider);
        Rebuild();
        EXPECT_EQ("part 2 {0 0 4 16}, part 1 {0 4 104 12}", TakeDrawn());
    });
}

TEST_F(CtlSliderTest, AVerticalSliderGrowsUpwardsAndItsThumbIsGrabbedWhereItIsDrawn) {
    FrameId slider = 0;
    In([&] { slider = Slider({ 0, 10 }, CTL_SLIDER_STYLE_VERTICAL, { 20, 116 }); });
    // The 4-wide thumb is drawn at x 8 to 12 of the 20-wide slider.
    PressAt(10, 8);
    MoveTo(10, 69);
    ReleaseAt(10, 69);
    In([&] {
        EXPECT_EQ("7:0 8:6 9:6", Notes());
        EXPECT_EQ(6, Value(slider));
    });
}

TEST_F(CtlSliderTest, AHeldPressOnTheTrackStepsTowardsThePointerAndStopsThere) {
    FrameId slider = 0;
    In([&] { slider = Slider({ 0, 10 }); });
    // Value 4's place: the first step at once, the next after 0.25 s (the sixth pass), then one every 0.1 s: a timer
    // restarted while the timers run already counts the pass that restarted it, so every second pass.
    PressAt(42, 8);
    In([&] { EXPECT_EQ("7:0 8:1", Notes()); });
    EXPECT_EQ("6=8:2 8=8:3 10=8:4", Passes(30));
    In([&] { EXPECT_EQ(4, Value(slider)); });
    ReleaseAt(42, 8);
    In([&] { EXPECT_EQ("9:4", Notes()); });
    EXPECT_EQ("", Passes(10)) << "the release kills the timer";
}

TEST_F(CtlSliderTest, APressAndReleaseWithoutMovementReportsTheSameValue) {
    FrameId slider = 0;
    In([&] {
        slider = Slider({ -5, 5 });
        FrameSend(slider, CTL_SLIDER_MSG_SET_VALUE, (void *)(intptr_t)2, nullptr);
        EXPECT_EQ("", Notes()) << "a value set by message is not news";
    });
    // Value 2 of [-5, 5] is 70% along: the thumb spans 70 to 74.
    PressAt(72, 8);
    ReleaseAt(72, 8);
    In([&] {
        EXPECT_EQ("7:0 9:2", Notes());
        EXPECT_EQ(2, Value(slider));
    });
}

TEST_F(CtlSliderTest, ArrowKeysMoveOneValue) {
    FrameId slider = 0;
    In([&] {
        slider = Slider({ 0, 4 });
        FrameSetFocus(slider);
    });
    KeyDown(KEY_RIGHT);
    KeyDown(KEY_DOWN);
    KeyDown(KEY_LEFT);
    In([&] {
        EXPECT_EQ("8:1 8:2 8:1", Notes());
        EXPECT_EQ(1, Value(slider));
    });
    KeyDown(KEY_UP);
    KeyDown(KEY_UP);
    In([&] {
        EXPECT_EQ("8:0", Notes()) << "nothing below min";
    });
}

TEST_F(CtlSliderTest, ARangeOfOneValueStaysAtMinWithoutSteps) {
    FrameId slider = 0;
    In([&] {
        slider = Slider({ 5, 5 });
        EXPECT_EQ(5, Value(slider));
        FrameSend(slider, CTL_SLIDER_MSG_SET_VALUE, (void *)(intptr_t)5, nullptr);
        EXPECT_EQ(5, Value(slider));
        Vec2 size;
        FrameMeasure(slider, Vec2 { 0, 0 }, &size);
        EXPECT_EQ(16.0f, size.y);
        FrameSetFocus(slider);
    });
    PressAt(80, 8);
    In([&] { EXPECT_EQ("7:0", Notes()); });
    EXPECT_EQ("", Passes(10));
    ReleaseAt(80, 8);
    KeyDown(KEY_RIGHT);
    In([&] {
        EXPECT_EQ("9:5", Notes());
        EXPECT_EQ(5, Value(slider));
    });
}

TEST_F(CtlSliderTest, ASkinAnsweringTheMetricsSizesTheThumbTrackAndMeasure) {
    s_sliderSkinMetrics = { 10, 30, 6 };
    In([&] {
        FrameId slider = Slider({ 0, 10 }, 0, { 110, 40 });
        EXPECT_EQ("part 2 {0 5 10 35}, part 1 {0 17 110 23}", TakeDrawn());
        Vec2 size;
        FrameMeasure(slider, Vec2 { 0, 0 }, &size);
        EXPECT_EQ(150.0f, size.x);
        EXPECT_EQ(30.0f, size.y);
    });
    s_sliderSkinMetrics = {};
    In([&] {
        FrameId slider = Slider({ 0, 10 }, CTL_SLIDER_STYLE_VERTICAL, { 20, 116 });
        EXPECT_EQ("part 2 {8 0 12 16}, part 1 {6 0 14 116}", TakeDrawn());
        Vec2 size;
        FrameMeasure(slider, Vec2 { 0, 0 }, &size);
        EXPECT_EQ(8.0f, size.x);
        EXPECT_EQ(40.0f, size.y);
    });
}

TEST_F(CtlSliderTest, AValueOutsideTheRangeIsRefused) {
    In([&] {
        FrameId slider = Slider({ 0, 10 });
        EXPECT_ASSERTION(FrameSend(slider, CTL_SLIDER_MSG_SET_VALUE, (void *)(intptr_t)11, nullptr),
                         "value <= m_range.max");
        EXPECT_ASSERTION(FrameSend(slider, CTL_SLIDER_MSG_SET_VALUE, (void *)(intptr_t)-1, nullptr),
                         "value >= m_range.min");
    });
}

//============================================================================
// Progress bar
//============================================================================
TEST_F(CtlSliderTest, TheBarFillsCurrOutOfMaxAndNothingWithoutAMax) {
    struct Case {
        u32          style;
        u32          max, curr;
        const char * drawn;
    };
    const Case cases[] = {
        { CTL_PROGRESS_STYLE_TEXT_PERCENT, 100, 40, "part 1 {0 0 40 20}, text 40%" },
        { CTL_PROGRESS_STYLE_TEXT_PERCENT, 0, 5, "text 0%" },
        // curr × 100 passes 32 bits here.
        { CTL_PROGRESS_STYLE_TEXT_PERCENT, 100000000, 50000000, "part 1 {0 0 50 20}, text 50%" },
        { CTL_PROGRESS_STYLE_TEXT_COUNT, 7, 14, "part 1 {0 0 100 20}, text 14 / 7" },
        { 0, 4, 1, "part 1 {0 0 25 20}" },
    };
    for (const Case & c : cases) {
        In([&] {
            FrameId bar = Bar(c.style);
            FrameSend(bar, CTL_PROGRESS_MSG_SET_MAX, (void *)(uintptr_t)c.max, nullptr);
            FrameSend(bar, CTL_PROGRESS_MSG_SET_CURR, (void *)(uintptr_t)c.curr, nullptr);
            TakeDrawn();
            Rebuild();
            EXPECT_EQ(c.drawn, TakeDrawn()) << c.curr << " of " << c.max;
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlSliderTest, APercentSetsCurrFromMax) {
    In([&] {
        FrameId bar = Bar(0);
        FrameSend(bar, CTL_PROGRESS_MSG_SET_MAX, (void *)(uintptr_t)4000000000u, nullptr);
        FrameSend(bar, CTL_PROGRESS_MSG_SET_PERCENT, (void *)(uintptr_t)75, nullptr);
        EXPECT_EQ(3000000000u, Curr(bar));
        EXPECT_EQ(4000000000u, CtlProgressGetMax(bar));
    });
}

TEST_F(CtlSliderTest, AVerticalBarFillsTurnedAndShowsNoText) {
    In([&] {
        FrameId bar = Bar(CTL_PROGRESS_STYLE_TEXT_PERCENT, { 20, 100 });
        FrameSend(bar, CTL_PROGRESS_MSG_SET_CURR, (void *)(uintptr_t)40, nullptr);
        TakeDrawn();
        Rebuild();
        EXPECT_EQ("part 1 {0 -20 40 0}", TakeDrawn());
        // The quarter turn brings the fill back into the bar, rising from its bottom: 20 wide, 40 high.
        const TArray<HGrModel> & fill = FrameLookup(bar)->content.m_layers[4];
        ASSERT_EQ(1u, fill.Count());
        const GrMatrix * world = IGrModelGetWorldMatrix(IGrModelFromHandle(fill[0]), 0);
        auto             turn  = [&] (float x, float y) {
            float tx = world->m[0][0] * x + world->m[0][1] * y + world->m[0][3];
            float ty = world->m[1][0] * x + world->m[1][1] * y + world->m[1][3];
            return RectText(tx, ty, 0, 0);
        };
        EXPECT_EQ("{0 40 0 0}", turn(40, 0));
        EXPECT_EQ("{20 0 0 0}", turn(0, -20));
        FrameRectF rect = { 0, 0, 20, 100 };
        CtlProgressRotateRect(&rect);
        EXPECT_EQ("{0 -20 100 0}", RectText(rect.x0, rect.y0, rect.x1, rect.y1));
        FrameRectF wide = { 0, 0, 100, 20 };
        EXPECT_ASSERTION(CtlProgressRotateRect(&wide), "CtlProgressRectIsVertical(*rect)");
    });
}

TEST_F(CtlSliderTest, CountingDownStopsAtZeroAndSaysSoOnce) {
    In([&] {
        FrameId bar = Bar(0);
        FrameSend(bar, CTL_PROGRESS_MSG_SET_CURR, (void *)(uintptr_t)3, nullptr);
        CtlProgressSetIncrementsPerSecond(bar, -5);
        std::vector<u32> seen;
        for (int tick = 0; tick < 20; ++tick) {
            FrameMsgUpdate update = { 0.1f, 0.1f };
            FrameDispatch(bar, FRAME_MSG_UPDATE, &update, nullptr);
            if (seen.empty() || seen.back() != Curr(bar))
                seen.push_back(Curr(bar));
        }
        EXPECT_EQ((std::vector<u32> { 3, 2, 1, 0 }), seen);
        EXPECT_EQ("7:0", Notes());
    });
}

TEST_F(CtlSliderTest, CountingUpStopsAtMax) {
    In([&] {
        FrameId bar = Bar(0);
        FrameSend(bar, CTL_PROGRESS_MSG_SET_MAX, (void *)(uintptr_t)10, nullptr);
        CtlProgressSetIncrementsPerSecond(bar, 40);
        FrameMsgUpdate update = { 1.0f, 1.0f };
        FrameDispatch(bar, FRAME_MSG_UPDATE, &update, nullptr);
        EXPECT_EQ(10u, Curr(bar));
        EXPECT_EQ("7:0", Notes());
        FrameDispatch(bar, FRAME_MSG_UPDATE, &update, nullptr);
        EXPECT_EQ("", Notes());
    });
}

TEST_F(CtlSliderTest, ACodedTextShowsOnAPlainBarAndIsRefusedByAnAutomaticOne) {
    const std::wstring coded = TextWordsOfRef(2);
    In([&] {
        FrameId bar = Bar(0);
        FrameSend(bar, CTL_PROGRESS_MSG_SET_TEXT, (void *)coded.c_str(), nullptr);
        TakeDrawn();
        Rebuild();
        EXPECT_EQ("text two", TakeDrawn()) << "curr 0: no fill";
        FrameSend(bar, CTL_PROGRESS_MSG_SET_TEXT, nullptr, nullptr);
        FrameClearContent(bar);
        Rebuild();
        EXPECT_EQ("", TakeDrawn()) << "no text, and an empty bar";
        FrameId autoBar = Bar(CTL_PROGRESS_STYLE_TEXT_COUNT);
        EXPECT_ASSERTION(FrameSend(autoBar, CTL_PROGRESS_MSG_SET_TEXT, (void *)L"x", nullptr),
                         "!FrameTestStyles(m_frameId, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK)");
    });
}

}   // namespace
