// CtlScrollTest: the scroll bar: its range, page and position, the thumb's size and place, what presses, drags, held
// buttons and keys ask of the parent, the glide towards a target, showing a span, drawing and measuring.
#include "CtlTestFixture.h"

#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTex2d.h"

#include <climits>
#include <string.h>

namespace {

// A skin above the scroll bar: the metrics it answers (none while both are zero) and the parts it is asked to draw,
// which it leaves to the scroll bar's own drawing.
CtlScrollMetrics         s_scrollSkinMetrics;
std::vector<std::string> s_scrollSkinDrawn;

i32 ScrollSkinProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlScrollProc;
            return 0;
        case CTL_SCROLL_MSG_GET_METRICS:
            if (s_scrollSkinMetrics.breadth != 0 || s_scrollSkinMetrics.arrowLength != 0) {
                *(CtlScrollMetrics *)result = s_scrollSkinMetrics;
                return 0;
            }
            break;
        case FRAME_MSG_DRAW_ELEMENT: {
            const FrameDrawElement * add = (const FrameDrawElement *)data;
            if (add->element == 0)
                break;
            char line[96];
            snprintf(line, sizeof(line), "part %u layer %u {%g %g %g %g}", add->element, add->layer, add->x0, add->y0,
                     add->x1, add->y1);
            s_scrollSkinDrawn.push_back(line);
            break;
        }
    }
    return FrameCallNext(hdr, data, result);
}

std::string ScrollTakeDrawn () {
    std::string out;
    for (const std::string & line : s_scrollSkinDrawn)
        out += (out.empty() ? "" : ", ") + line;
    s_scrollSkinDrawn.clear();
    return out;
}

struct ScrollVertex {
    float x, y, z, u, v;
};

// Bars stand in a parent at the root's corner, which takes every position the bar asks for, as the scrolling view
// does. The usual vertical bar is 20 wide and 200 high at (10, 100): its arrows are 20 long, its track runs from
// y 180 (start) down to y 20 (end), 160 long.
class CtlScrollTest : public CtlTextFixture {
protected:
    void SetUp () override {
        CtlTextFixture::SetUp();
        s_scrollSkinMetrics = {};
        s_scrollSkinDrawn.clear();
    }

    FrameId Bar (u32 style, CtlScrollRange range, u32 size, i32 pos, Vec2 origin = { 10, 100 }, Vec2 dims = { 20, 200 },
                 FrameProc proc = ScrollSkinProc) {
        m_parent = Place("parent", 0, 0, 0, 600, 500);
        Answer(m_parent, FRAME_MSG_NOTIFY, [this] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == CTL_SCROLL_NOTIFY_POS) {
                m_notes.push_back("11:" + std::to_string((i32)(intptr_t)record->data));
                if (m_follow)
                    FrameSend(record->childId, CTL_SCROLL_MSG_SET_POS, record->data, nullptr);
            }
            else if (record->notifyId >= FRAME_NOTIFY_EX)
                m_notes.push_back(std::to_string(record->notifyId));
            return FrameCallNext(hdr, data, result);
        });
        FrameId bar               = FrameCreate(m_parent, style, 2, proc, nullptr, nullptr);
        FrameScripts().names[bar] = "bar";
        FrameSetRect(bar, origin, dims);
        FrameSend(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
        FrameSend(bar, CTL_SCROLL_MSG_SET_SIZE, (void *)(uintptr_t)size, nullptr);
        FrameSend(bar, CTL_SCROLL_MSG_SET_POS, (void *)(intptr_t)pos, nullptr);
        Rebuild();
        m_origin = origin;
        return bar;
    }
    static void Rebuild () {
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
    }
    static i32 Pos (FrameId bar) {
        i32 pos = 0;
        FrameSend(bar, CTL_SCROLL_MSG_GET_POS, nullptr, &pos);
        return pos;
    }
    static u32 Element (FrameId bar) {
        u32 element = 99;
        FrameSend(bar, CTL_SCROLL_MSG_GET_ELEMENT, nullptr, &element);
        return element;
    }
    // Only the skin's requests for the thumb.
    static std::string ThumbDrawn () {
        std::string thumb;
        for (const std::string & line : s_scrollSkinDrawn)
            if (line.rfind("part 4", 0) == 0)
                thumb = line.substr(line.find('{'));
        s_scrollSkinDrawn.clear();
        return thumb;
    }
    std::string Notes () {
        std::string out;
        for (const std::string & note : m_notes)
            out += (out.empty() ? "" : " ") + note;
        m_notes.clear();
        return out;
    }
    // The pointer at a height of the usual vertical bar's client area.
    void PressAlong (float y) { Press(m_origin.x + 10, m_origin.y + y); }
    void MoveAlong (float y) { Move(m_origin.x + 10, m_origin.y + y); }
    void ReleaseAlong (float y) { Release(m_origin.x + 10, m_origin.y + y); }

    FrameId                  m_parent = 0;
    Vec2                     m_origin = {};
    bool                     m_follow = true;
    std::vector<std::string> m_notes;
};

TEST_F(CtlScrollTest, ThePositionStaysInsideTheRangeAndAPageCoveringItKeepsItAtMin) {
    struct Case {
        CtlScrollRange range;
        u32            size;
        i32            set;
        i32            pos;
        u32            storedSize;
        bool           needed;
    };
    const Case cases[] = {
        { { 5, 5 }, 1, 9, 5, 1, false },  // one value, a page of one
        { { 5, 5 }, 0, -3, 5, 1, false }, // size 0 stores 1
        { { 0, 99 }, 1, 99, 99, 1, true },
        { { 0, 99 }, 10, 95, 90, 10, true },
        { { 0, 99 }, 100, 50, 0, 100, false },
        { { 0, 99 }, 300, 50, 0, 300, false },
        { { -10, 10 }, 5, -3, -3, 5, true }, // negative positions are no large numbers
        { { -10, 10 }, 5, 20, 6, 5, true },
        { { -10, 10 }, 5, -20, -10, 5, true },
        { { INT_MIN, INT_MAX }, 10, INT_MAX, INT_MAX - 9, 10, true }, // 2^32 positions
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.min << ".." << c.range.max << " size " << c.size << " set "
                                        << c.set);
        In([&] {
            FrameId bar = Bar(0, c.range, c.size, c.set);
            EXPECT_EQ(Pos(bar), c.pos);
            u32 size = 0;
            FrameSend(bar, CTL_SCROLL_MSG_GET_SIZE, nullptr, &size);
            EXPECT_EQ(size, c.storedSize);
            EXPECT_EQ(CtlScrollIsNeeded(bar), c.needed);
            CtlScrollRange range = {};
            EXPECT_EQ(CtlScrollGetRange(&range, bar), &range);
            EXPECT_EQ(range.min, c.range.min);
            EXPECT_EQ(range.max, c.range.max);
            if (!c.needed) {
                EXPECT_EQ(ThumbDrawn(), "{0 20 20 180}") << "the thumb fills the track";
            }
            FrameDestroy(m_parent);
        });
    }
    // A smaller range or a larger page clamps the position again; a stored size of 1 comes from 0 and from 1.
    In([&] {
        FrameId        bar     = Bar(0, { 0, 99 }, 10, 80);
        CtlScrollRange smaller = { 0, 49 };
        FrameSend(bar, CTL_SCROLL_MSG_SET_RANGE, &smaller, nullptr);
        EXPECT_EQ(Pos(bar), 40);
        FrameSend(bar, CTL_SCROLL_MSG_SET_SIZE, (void *)(uintptr_t)20, nullptr);
        EXPECT_EQ(Pos(bar), 30);
        FrameSend(bar, CTL_SCROLL_MSG_SET_SIZE, (void *)(uintptr_t)0, nullptr);
        u32 size = 0;
        FrameSend(bar, CTL_SCROLL_MSG_GET_SIZE, nullptr, &size);
        EXPECT_EQ(size, 1u);
        EXPECT_EQ(Notes(), "") << "setting notifies nothing";
    });
}

TEST_F(CtlScrollTest, ALongRangeGivesA32UnitThumbOrHalfATrackShorterThan64) {
    struct Case {
        u32            style;
        Vec2           dims;
        CtlScrollRange range;
        u32            size;
        const char *   thumb;
    };
    const Case cases[] = {
        // Track 160: 32 units at the start (top).
        { 0, { 20, 200 }, { 0, 99999 }, 10, "{0 148 20 180}" },
        // Track 40 (60 down to 20): half of it.
        { 0, { 20, 80 }, { 0, 99999 }, 10, "{0 40 20 60}" },
        // A thumb in proportion when it is long enough: 160 * 5 / 10.
        { 0, { 20, 200 }, { 0, 9 }, 5, "{0 100 20 180}" },
        // Horizontal: the track from x 20 to 180, then one of 40.
        { CTL_SCROLL_STYLE_HORIZONTAL, { 200, 20 }, { 0, 99999 }, 10, "{20 0 52 20}" },
        { CTL_SCROLL_STYLE_HORIZONTAL, { 80, 20 }, { 0, 99999 }, 10, "{20 0 40 20}" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.dims.x << " x " << c.dims.y);
        In([&] {
            Bar(c.style, c.range, c.size, 0, { 10, 100 }, c.dims);
            EXPECT_EQ(ThumbDrawn(), c.thumb);
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlScrollTest, ARangeOrSpanWithMaxBelowMinAndAMissingAnswerAssert) {
    In([&] {
        FrameId        bar      = Bar(0, { 0, 99 }, 10, 0);
        CtlScrollRange inverted = { 5, 4 };
        EXPECT_ASSERTION(FrameSend(bar, CTL_SCROLL_MSG_SET_RANGE, &inverted, nullptr), "range.max >= range.min");
        EXPECT_ASSERTION(FrameSend(bar, CTL_SCROLL_MSG_SHOW_SPAN, &inverted, nullptr), "range.max >= range.min");
        CtlScrollRange range = {};
        EXPECT_EQ(CtlScrollGetRange(&range, bar)->max, 99) << "the refused range left the old one";
        EXPECT_ASSERTION(FrameSend(bar, CTL_SCROLL_MSG_GET_ELEMENT, nullptr, nullptr), "element");
        EXPECT_ASSERTION(FrameSend(bar, CTL_SCROLL_MSG_GET_SIZE, nullptr, nullptr), "size");
        EXPECT_ASSERTION(FrameSend(bar, CTL_SCROLL_MSG_GET_POS, nullptr, nullptr), "pos");
        EXPECT_ASSERTION(FrameSend(bar, CTL_SCROLL_MSG_GET_RANGE, nullptr, nullptr), "range");
    });
}

// Range 0..9 with a page of 2: the thumb is 32 long and each position moves it 16.
TEST_F(CtlScrollTest, AThumbDraggedPastAnEndStaysInsideTheTrack) {
    FrameId bar = 0;
    In([&] { bar = Bar(0, { 0, 9 }, 2, 0); });
    PressAlong(164);
    In([&] {
        EXPECT_EQ(Element(bar), (u32)CTL_SCROLL_ELEMENT_THUMB);
        EXPECT_EQ(Notes(), "") << "a press on the thumb asks nothing";
    });
    MoveAlong(116);
    EXPECT_EQ(Notes(), "11:3") << "three positions of 16 down";
    MoveAlong(-80);
    EXPECT_EQ(Notes(), "11:8") << "the last position";
    In([&] {
        Rebuild();
        EXPECT_EQ(ThumbDrawn(), "{0 20 20 52}") << "at the end arrow, not under the pointer";
    });
    MoveAlong(-60);
    EXPECT_EQ(Notes(), "") << "no new position further out";
    MoveAlong(350);
    EXPECT_EQ(Notes(), "11:0");
    In([&] {
        Rebuild();
        EXPECT_EQ(ThumbDrawn(), "{0 148 20 180}");
    });
    ReleaseAlong(350);
    In([&] {
        EXPECT_EQ(Element(bar), (u32)CTL_SCROLL_ELEMENT_NONE);
        EXPECT_EQ(Pos(bar), 0);
    });
    // Reversed, a thumb pulled towards the end arrow asks for lower positions.
    In([&] {
        FrameDestroy(m_parent);
        bar = Bar(CTL_SCROLL_STYLE_REVERSE, { 0, 9 }, 2, 8);
    });
    PressAlong(164);
    MoveAlong(116);
    MoveAlong(-80);
    ReleaseAlong(-80);
    EXPECT_EQ(Notes(), "11:5 11:0");
}

TEST_F(CtlScrollTest, TwoSmoothRequestsShareOneTargetAndAPressDropsIt) {
    FrameId bar = 0;
    In([&] {
        bar = Bar(0, { 0, 999 }, 10, 100);
        FrameSend(bar, CTL_SCROLL_MSG_SMOOTH, (void *)(intptr_t)50, nullptr);
        FrameSend(bar, CTL_SCROLL_MSG_SMOOTH, (void *)(intptr_t)50, nullptr);
    });
    for (int turn = 0; turn < 60; ++turn)
        Feed({});
    std::string notes = Notes();
    ASSERT_GE(notes.size(), 6u);
    EXPECT_EQ(notes.substr(notes.size() - 6), "11:200") << notes;
    In([&] { EXPECT_EQ(Pos(bar), 200); });
    for (int turn = 0; turn < 5; ++turn)
        Feed({});
    EXPECT_EQ(Notes(), "") << "the glide ended at its target";
    // Requests beyond the range aim at its end.
    In([&] { FrameSend(bar, CTL_SCROLL_MSG_SMOOTH, (void *)(intptr_t)5000, nullptr); });
    for (int turn = 0; turn < 60; ++turn)
        Feed({});
    notes = Notes();
    EXPECT_EQ(notes.substr(notes.size() - 6), "11:990") << notes;
    // A press on the bar ends a glide at once.
    In([&] { FrameSend(bar, CTL_SCROLL_MSG_SMOOTH, (void *)(intptr_t)-500, nullptr); });
    Feed({});
    Feed({});
    EXPECT_NE(Notes(), "");
    PressAlong(190);
    ReleaseAlong(190);
    notes = Notes();
    EXPECT_EQ(notes.substr(notes.size() - 1), "8") << notes;
    i32 held = 0;
    In([&] { held = Pos(bar); });
    for (int turn = 0; turn < 10; ++turn)
        Feed({});
    EXPECT_EQ(Notes(), "");
    In([&] { EXPECT_EQ(Pos(bar), held); });
}

TEST_F(CtlScrollTest, EachGlideStepFollowsTheCriticallyDampedSpring) {
    In([&] {
        FrameId bar = Bar(0, { 0, 100000 }, 10, 0);
        // The spring of the test's own: smooth time 0.08 s.
        float current = 0, target = 1000, velocity = 0;
        auto  expected = [&] (float dt) {
            const float w = 2 / 0.08f, x = w * dt;
            const float f = 1 / (1 + x + x * x / 2 + x * x * x / 6);
            const float d = current - target, t = (velocity + w * d) * dt;
            current  = target + (d + t) * f;
            velocity = (velocity - w * t) * f;
            return "11:" + std::to_string(lroundf(current));
        };
        auto step = [&] (float dt) {
            FrameMsgUpdate update = { dt, dt };
            FrameMsgDispatch(FrameLookup(bar), FRAME_MSG_UPDATE, &update, nullptr);
            return Notes();
        };
        FrameSend(bar, CTL_SCROLL_MSG_SMOOTH, (void *)(intptr_t)1000, nullptr);
        const float dts[] = { 0.016f, 0.016f, 0.033f, 0.008f, 0.05f, 0.016f };
        for (float dt : dts) {
            std::string want = expected(dt);
            EXPECT_EQ(step(dt), want) << dt;
        }
        // Someone else sets the position mid-glide: a further request glides on from there, with the speed it had.
        FrameSend(bar, CTL_SCROLL_MSG_SET_POS, (void *)(intptr_t)3000, nullptr);
        FrameSend(bar, CTL_SCROLL_MSG_SMOOTH, (void *)(intptr_t)0, nullptr);
        current = 3000;
        for (int i = 0; i < 200 && current != target; ++i) {
            std::string want = expected(0.016f);
            ASSERT_EQ(step(0.016f), want) << i;
            if (lroundf(current) == lroundf(target))
                break;
        }
        EXPECT_EQ(Pos(bar), 1000);
        EXPECT_EQ(step(0.016f), "") << "the glide is over once it rounds to its target";
    });
}

TEST_F(CtlScrollTest, AReversedVerticalBarShowsRangeMinAtTheBottom) {
    struct Case {
        u32          style;
        i32          pos;
        const char * thumb;
    };
    const u32  h       = CTL_SCROLL_STYLE_HORIZONTAL;
    const u32  r       = CTL_SCROLL_STYLE_REVERSE;
    const Case cases[] = {
        { 0, 0, "{0 148 20 180}" },   { r, 0, "{0 20 20 52}" }, { r, 8, "{0 148 20 180}" },
        { r, 3, "{0 68 20 100}" },    { h, 0, "{20 0 52 20}" }, { h | r, 0, "{148 0 180 20}" },
        { h | r, 8, "{20 0 52 20}" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style << std::dec << " pos " << c.pos);
        In([&] {
            const bool horizontal = c.style & h;
            Bar(c.style, { 0, 9 }, 2, c.pos, { 10, 100 }, horizontal ? Vec2 { 200, 20 } : Vec2 { 20, 200 });
            EXPECT_EQ(ThumbDrawn(), c.thumb);
            FrameDestroy(m_parent);
        });
    }
}

// Range 0..99, page 10, position 40: on the usual bar the thumb lies between y 91 and 123 (reversed 77 to 109).
TEST_F(CtlScrollTest, ArrowsPageAreasAndKeysAskTheParentSwappedWhenReversed) {
    struct Case {
        float        y;
        const char * notes;
        const char * reversed;
        u32          element;
    };
    const Case cases[] = {
        { 190, "8", "7", CTL_SCROLL_ELEMENT_START_ARROW }, { 150, "10", "9", CTL_SCROLL_ELEMENT_PAGE_BEFORE },
        { 100, "", "", CTL_SCROLL_ELEMENT_THUMB },         { 50, "9", "10", CTL_SCROLL_ELEMENT_PAGE_AFTER },
        { 10, "7", "8", CTL_SCROLL_ELEMENT_END_ARROW },
    };
    for (bool reverse : { false, true }) {
        FrameId bar = 0;
        In([&] { bar = Bar(reverse ? CTL_SCROLL_STYLE_REVERSE : 0, { 0, 99 }, 10, 40); });
        for (const Case & c : cases) {
            SCOPED_TRACE(testing::Message() << "y " << c.y << (reverse ? " reversed" : ""));
            PressAlong(c.y);
            In([&] { EXPECT_EQ(Element(bar), c.element); });
            ReleaseAlong(c.y);
            EXPECT_EQ(Notes(), reverse ? c.reversed : c.notes);
            In([&] { EXPECT_EQ(Element(bar), (u32)CTL_SCROLL_ELEMENT_NONE); });
        }
        // A press of another button, or with another held, is no press of the bar.
        In([&] { FrameSetMouseFlags(bar, FRAME_MOUSE_RIGHT, 0); });
        Press(20, 290, 1);
        Press(20, 290, 0);
        Release(20, 290, 0);
        Release(20, 290, 1);
        EXPECT_EQ(Notes(), "");
        In([&] { FrameSetFocus(bar); });
        const u32 keys[] = { KEY_PAGEDOWN, KEY_PAGEUP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_HOME, KEY_SPACE };
        for (u32 key : keys) {
            KeyDown(key);
            KeyUp(key);
        }
        EXPECT_EQ(Notes(), reverse ? "10 9 8 7 8 7" : "9 10 7 8 7 8");
        In([&] {
            EXPECT_EQ(Pos(bar), 40) << "the bar moves only when its parent says so";
            FrameDestroy(m_parent);
        });
    }
}

// The repeat timer's passes are 0.04 s each: the first repeat needs 0.5 s, the next ones 0.1 s.
TEST_F(CtlScrollTest, AHeldArrowRepeatsWhileThePointerStaysOnIt) {
    FrameId bar = 0;
    In([&] { bar = Bar(0, { 0, 99 }, 10, 40); });
    auto passes = [&] (int count) {
        std::string out;
        In([&] {
            Notes();
            for (int pass = 1; pass <= count; ++pass) {
                FrameUpdateTimers(0.04f);
                if (!m_notes.empty())
                    out += (out.empty() ? "" : " ") + std::to_string(pass) + ":" + Notes();
            }
        });
        return out;
    };
    PressAlong(10);
    EXPECT_EQ(Notes(), "7");
    EXPECT_EQ(passes(19), "13:7 15:7 17:7 19:7");
    // Held but moved off the arrow onto the page area: the timer runs on, the arrow does not repeat.
    MoveAlong(50);
    EXPECT_EQ(passes(10), "");
    EXPECT_EQ(Notes(), "");
    MoveAlong(12);
    std::string back = passes(4);
    EXPECT_EQ(back.size(), 7u) << back << ": every other pass again";
    ReleaseAlong(12);
    EXPECT_EQ(passes(20), "") << "the release stops it";
    // A held page area repeats the same way.
    PressAlong(150);
    EXPECT_EQ(Notes(), "10");
    EXPECT_EQ(passes(13), "13:10");
    ReleaseAlong(150);
    (void)bar;
}

TEST_F(CtlScrollTest, ShowingASpanAsksForThePositionThatBringsItIntoView) {
    // Position 10 and page 5 show [10, 15) of 0..100.
    struct Case {
        CtlScrollRange span;
        const char *   notes;
    };
    const Case cases[] = {
        { { 3, 6 }, "11:3" },     // before, fits: its start at the top
        { { 2, 9 }, "11:4" },     // before, too long: the page ends at its end
        { { 12, 20 }, "11:12" },  // after, too long: its start at the top
        { { 17, 19 }, "11:14" },  // after, fits: the page ends at its end
        { { 11, 14 }, "" },       // inside
        { { 10, 15 }, "" },       // exactly the page
        { { 5, 20 }, "" },        // around the page
        { { 98, 130 }, "11:96" }, // clamped to the last page
        { { 7, 7 }, "11:7" },     // empty, before
    };
    In([&] {
        FrameId bar = Bar(0, { 0, 100 }, 5, 10);
        m_follow    = false;
        for (const Case & c : cases) {
            FrameSend(bar, CTL_SCROLL_MSG_SHOW_SPAN, (void *)&c.span, nullptr);
            EXPECT_EQ(Notes(), c.notes) << c.span.min << ", " << c.span.max;
            EXPECT_EQ(Pos(bar), 10);
        }
    });
}

// The vertices and colour of the solid quads a layer holds.
std::string ScrollLayerQuads (const TArray<HGrModel> & layer) {
    static const u32 colors[] = { 0xFF606060u, 0xFF808080u, 0xFFC8C8C8u };
    std::string      out;
    for (HGrModel model : layer) {
        const CGrModel *      object = IGrModelFromHandle(model);
        const CGrGeosetData * data   = object->m_submodel[0].geoset->data;
        const ScrollVertex *  v      = (const ScrollVertex *)data->vertices.Data();
        const void * bits  = IGrTexture2dGetData(object->m_submodel[0].material->m_textureSet->m_texture[0])->m_bits[0];
        std::string  color = "?";
        for (u32 argb : colors) {
            HGrTexture reference = GrBuildSolidColorTexture(&argb);
            if (!memcmp(IGrTexture2dGetData(IGrTextureFromHandle(reference))->m_bits[0], bits, 8)) {
                char hex[16];
                snprintf(hex, sizeof(hex), "%08X", argb);
                color = hex;
            }
            HandleClose(reference);
        }
        char line[96];
        // Adding zero turns a snapped -0 into 0.
        snprintf(line, sizeof(line), "{%g %g %g %g} %s", v[0].x + 0.0f, v[0].y + 0.0f, v[3].x + 0.0f, v[3].y + 0.0f,
                 color.c_str());
        out += (out.empty() ? "" : ", ") + std::string(line);
    }
    return out;
}

TEST_F(CtlScrollTest, TheFourPartsAreDrawnInOrderInTheirLayersWithTheirColours) {
    struct Case {
        u32          style;
        Vec2         dims;
        const char * drawn;
        const char * thumbAtLast;
    };
    const u32  h       = CTL_SCROLL_STYLE_HORIZONTAL;
    const Case cases[] = {
        { 0,
          { 20, 200 },
          "part 4 layer 5 {0 148 20 180}, part 3 layer 4 {0 20 20 180}, part 2 layer 4 {0 180 20 200}, "
          "part 1 layer 4 {0 0 20 20}",
          "part 4 layer 5 {0 20 20 52}" },
        { h,
          { 200, 20 },
          "part 4 layer 5 {20 0 52 20}, part 3 layer 4 {20 0 180 20}, part 2 layer 4 {0 0 20 20}, "
          "part 1 layer 4 {180 0 200 20}",
          "part 4 layer 5 {148 0 180 20}" },
        { CTL_SCROLL_STYLE_NO_TRACK, { 20, 200 }, "part 2 layer 4 {0 180 20 200}, part 1 layer 4 {0 0 20 20}", "" },
        // Shorter than two arrows: each arrow takes half, the track and thumb are empty.
        { 0, { 20, 30 }, "part 2 layer 4 {0 15 20 30}, part 1 layer 4 {0 0 20 15}", "" },
        { h, { 30, 20 }, "part 2 layer 4 {0 0 15 20}, part 1 layer 4 {15 0 30 20}", "" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style);
        In([&] {
            FrameId bar = Bar(c.style, { 0, 99 }, 10, 0, { 10, 100 }, c.dims);
            EXPECT_EQ(ScrollTakeDrawn(), c.drawn);
            // A new position rebuilds the thumb alone.
            FrameSend(bar, CTL_SCROLL_MSG_SET_POS, (void *)(intptr_t)90, nullptr);
            Rebuild();
            EXPECT_EQ(ScrollTakeDrawn(), c.thumbAtLast);
            FrameDestroy(m_parent);
        });
    }
    // Without a skin the bar draws flat colours itself.
    In([&] {
        FrameId bar = Bar(0, { 0, 99 }, 10, 0, { 10, 100 }, { 20, 200 }, CtlScrollProc);
        EXPECT_EQ(ScrollLayerQuads(FrameLookup(bar)->content.m_layers[4]),
                  "{0 20 20 180} FFC8C8C8, {0 180 20 200} FF606060, {0 0 20 20} FF606060");
        EXPECT_EQ(ScrollLayerQuads(FrameLookup(bar)->content.m_layers[5]), "{0 148 20 180} FF808080");
    });
}

TEST_F(CtlScrollTest, ASkinsMetricsSetTheArrowsAndTheMeasure) {
    struct Case {
        u32              style;
        CtlScrollMetrics metrics;
        Vec2             avail;
        Vec2             size;
    };
    const u32  h       = CTL_SCROLL_STYLE_HORIZONTAL;
    const u32  n       = CTL_SCROLL_STYLE_NO_TRACK;
    const Case cases[] = {
        { 0, {}, { 50, 300 }, { 12, 300 } },       { 0, {}, { 50, 10 }, { 12, 24 } },
        { h, {}, { 300, 50 }, { 300, 12 } },       { n, {}, { 50, 300 }, { 12, 24 } },
        { 0, { 8, 15 }, { 50, 300 }, { 8, 300 } }, { h | n, { 8, 15 }, { 300, 50 }, { 30, 8 } },
        { 0, { 8, 15 }, { 50, 20 }, { 8, 30 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style << std::dec << " avail " << c.avail.x
                                        << " x " << c.avail.y);
        In([&] {
            s_scrollSkinMetrics = c.metrics;
            FrameId bar         = Bar(c.style, { 0, 99 }, 10, 0);
            Vec2    size;
            FrameMeasure(bar, c.avail, &size);
            EXPECT_EQ(size.x, c.size.x);
            EXPECT_EQ(size.y, c.size.y);
            FrameDestroy(m_parent);
        });
    }
    // Arrows 15 long on a bar 20 wide: the track runs from 185 down to 15.
    In([&] {
        s_scrollSkinMetrics = { 8, 15 };
        s_scrollSkinDrawn.clear();
        Bar(0, { 0, 99 }, 10, 0);
        EXPECT_EQ(ScrollTakeDrawn(), "part 4 layer 5 {0 153 20 185}, part 3 layer 4 {0 15 20 185}, "
                                     "part 2 layer 4 {0 185 20 200}, part 1 layer 4 {0 0 20 15}");
    });
}

TEST_F(CtlScrollTest, TheGamepadCursorIsSentToTheEndArrow) {
    struct Case {
        u32   style;
        Vec2  dims;
        float x, y;
    };
    const Case cases[] = {
        { 0, { 20, 200 }, 10, 10 },
        { CTL_SCROLL_STYLE_HORIZONTAL, { 200, 20 }, 190, 10 },
        // Shorter than two arrows: the end arrow starts at least a breadth in.
        { CTL_SCROLL_STYLE_HORIZONTAL, { 30, 20 }, 25, 10 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.dims.x << " x " << c.dims.y);
        In([&] {
            FrameId bar = Bar(c.style, { 0, 99 }, 10, 0, { 10, 100 }, c.dims);
            FrameGamepadSnapAnswer answer = { 0, FRAME_GAMEPAD_NO_SNAP, FRAME_GAMEPAD_NO_SNAP, 0, 0, 0 };
            FrameGamepadSnapQuery  point  = { 0, 0 };
            FrameMsgDispatch(FrameLookup(bar), FRAME_MSG_GAMEPAD_SNAP, &point, &answer);
            EXPECT_EQ(answer.x, c.x);
            EXPECT_EQ(answer.y, c.y);
            FrameDestroy(m_parent);
        });
    }
}

} // namespace
