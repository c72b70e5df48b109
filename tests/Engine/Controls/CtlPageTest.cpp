// CtlPageTest: the page control: adding pages and which one is current, selecting by tab and by message, the hidden
// single tab and the skins that take over when a second tab comes, narrowing the tabs into the row, the pages'
// notifications passed on, and the page codes checked.
#include "CtlTestFixture.h"

#include <stdint.h>

namespace {

// Tabs measure as wide as this table says for their page code; the skin hands the tabs one of two procedures,
// one for a lone tab and one for a row.
float s_tabWidth[4] = { 60, 60, 60, 60 };

i32 TabWidthProc (const FrameMsgHdr * hdr, void * data, void * result) {
    // No border, so that the measured width is the table's.
    if (hdr->msgId == FRAME_MSG_NC_EXTENTS) {
        *(FrameNcExtents *)result = {};
        return 0;
    }
    i32 answer = FrameCallNext(hdr, data, result);
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        i32 code                                = ~FrameGetChildCode(hdr->frameId);
        ((FrameMeasureData *)data)->size[0]     = code >= 0 && code < 4 ? s_tabWidth[code] : 0;
        ((FrameMeasureData *)data)->size[1]     = 20;
    }
    return answer;
}
i32 LoneTabProc (const FrameMsgHdr * hdr, void * data, void * result) {
    return TabWidthProc(hdr, data, result);
}

i32 PageSkinProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlPageProc;
            return 0;
        case CTL_PAGE_MSG_GET_METRICS: {
            bool           single  = (uintptr_t)data != 0;
            CtlPageMetrics metrics = { nullptr, single ? LoneTabProc : TabWidthProc, 0, 1, 0, 20, 0 };
            *(CtlPageMetrics *)result = metrics;
            return 0;
        }
    }
    return FrameCallNext(hdr, data, result);
}

// A page measures 100 + 10 × code wide and 50 + 20 × code high.
i32 PageProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        i32 code                            = FrameGetChildCode(hdr->frameId);
        ((FrameMeasureData *)data)->size[0] = 100 + 10 * (float)code;
        ((FrameMeasureData *)data)->size[1] = 50 + 20 * (float)code;
        return 0;
    }
    return FrameCallNext(hdr, data, result);
}

class CtlPageTest : public CtlTextFixture {
protected:
    void SetUp () override {
        CtlTextFixture::SetUp();
        for (float & w : s_tabWidth)
            w = 60;
    }

    // The control fills the parent's corner, W × 200, and the parent writes down what it hears from it.
    FrameId Pages (u32 style, float width = 300, FrameProc proc = CtlPageProc) {
        FrameId parent = Place("parent", 0, 0, 0, 600, 400);
        Answer(parent, FRAME_MSG_NOTIFY, [this] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == CTL_PAGE_NOTIFY_SELECTED)
                m_notes.push_back("7:" + std::to_string((i32)(intptr_t)record->data));
            else if (record->notifyId == CTL_PAGE_NOTIFY_PAGE) {
                const CtlPageNote * note = (const CtlPageNote *)record->data;
                if (note->notifyId >= FRAME_NOTIFY_EX)
                    m_notes.push_back("8:" + std::to_string(note->pageCode) + "/" + std::to_string(note->notifyId) +
                                      "/" + std::to_string((uintptr_t)note->value));
            }
            return FrameCallNext(hdr, data, result);
        });
        FrameId pages = FrameCreate(parent, style, 3, proc, nullptr, nullptr);
        FrameSetRect(pages, { 0, 0 }, { width, 200 });
        return pages;
    }
    static FrameId Add (FrameId pages, i32 code) { return CtlPageAdd(pages, nullptr, 0, code, PageProc, nullptr); }
    static i32 Current (FrameId pages) {
        i32 code = -2;
        FrameSend(pages, CTL_PAGE_MSG_GET_CURRENT, nullptr, &code);
        return code;
    }
    static std::string Rect (FrameId id) {
        FrameRectInfo info;
        FrameGetRectInfo(&info, id);
        char text[64];
        snprintf(text, sizeof(text), "%g %g %g %g", info.x, info.y, info.width, info.height);
        return text;
    }
    static bool Checked (FrameId tab) {
        u32 checked = 0;
        FrameSend(tab, CTLBTN_MSG_IS_CHECKED, nullptr, &checked);
        return checked != 0;
    }
    std::string Notes () {
        std::string out;
        for (const std::string & note : m_notes)
            out += (out.empty() ? "" : " ") + note;
        m_notes.clear();
        return out;
    }

    std::vector<std::string> m_notes;
};

TEST_F(CtlPageTest, TheFirstPageBecomesCurrentQuietlyAndASecondLeavesItSo) {
    In([&] {
        FrameId pages = Pages(0);
        EXPECT_EQ(-1, Current(pages));
        FrameId first = Add(pages, 4);
        EXPECT_EQ(4, Current(pages));
        FrameId second = Add(pages, 9);
        EXPECT_EQ(4, Current(pages));
        EXPECT_EQ("", Notes());
        EXPECT_TRUE(FrameIsShown(first));
        EXPECT_FALSE(FrameIsShown(second));
        EXPECT_TRUE(Checked(FrameGetChild(pages, ~4)));
        EXPECT_FALSE(Checked(FrameGetChild(pages, ~9)));
        EXPECT_EQ(first, CtlPageGetPage(pages, 4));
        EXPECT_EQ(9, CtlPageGetPageCode(pages, ~9));
    });
}

TEST_F(CtlPageTest, PressingATabShowsItsPageAndTellsTheParentButSelectingTheCurrentPageDoesNothing) {
    FrameId pages = 0, first = 0, second = 0;
    In([&] {
        pages  = Pages(0, 300, PageSkinProc);
        first  = Add(pages, 0);
        second = Add(pages, 1);
        FrameLayoutProcess();
    });
    // The row is 20 high at the top, tabs from the left edge one unit apart.
    Vec2 at {};
    In([&] {
        FrameRectInfo info;
        FrameGetRectInfo(&info, FrameGetChild(pages, ~1));
        at = { info.x + info.width / 2, info.y + info.height / 2 };
        EXPECT_EQ(180.0f, info.y);
    });
    Press(at.x, at.y);
    Release(at.x, at.y);
    In([&] {
        EXPECT_EQ(1, Current(pages));
        EXPECT_EQ("7:1", Notes());
        EXPECT_FALSE(FrameIsShown(first));
        EXPECT_TRUE(FrameIsShown(second));
        EXPECT_FALSE(Checked(FrameGetChild(pages, ~0)));
        EXPECT_TRUE(Checked(FrameGetChild(pages, ~1)));

        FrameSend(pages, CTL_PAGE_MSG_SELECT, (void *)(intptr_t)1, nullptr);
        EXPECT_EQ("", Notes());
        EXPECT_TRUE(FrameIsShown(second));
        // By message the page changes without a word to the parent.
        FrameSend(pages, CTL_PAGE_MSG_SELECT, (void *)(intptr_t)0, nullptr);
        EXPECT_EQ(0, Current(pages));
        EXPECT_EQ("", Notes());
        EXPECT_TRUE(FrameIsShown(first));
        EXPECT_FALSE(FrameIsShown(second));
    });
}

TEST_F(CtlPageTest, ALoneTabHidesUntilASecondComesAndTheRowSkinReplacesTheLoneOne) {
    In([&] {
        FrameId pages = Pages(CTL_PAGE_STYLE_HIDE_SINGLE_TAB, 300, PageSkinProc);
        FrameId first = Add(pages, 0);
        FrameId tab0  = FrameGetChild(pages, ~0);
        FrameLayoutProcess();
        EXPECT_TRUE(CtlPageIsSingleTab(pages));
        EXPECT_FALSE(FrameIsShown(tab0));
        EXPECT_EQ("0 0 300 200", Rect(first));
        EXPECT_TRUE(FrameHasClass(tab0, LoneTabProc));

        FrameId second = Add(pages, 1);
        FrameLayoutProcess();
        FrameId tab1 = FrameGetChild(pages, ~1);
        EXPECT_FALSE(CtlPageIsSingleTab(pages));
        EXPECT_TRUE(FrameIsShown(tab0));
        EXPECT_TRUE(FrameIsShown(tab1));
        EXPECT_FALSE(FrameHasClass(tab0, LoneTabProc));
        EXPECT_TRUE(FrameHasClass(tab0, TabWidthProc));
        EXPECT_TRUE(FrameHasClass(tab1, TabWidthProc));
        EXPECT_EQ("0 0 300 180", Rect(first));
        EXPECT_EQ("0 0 300 180", Rect(second));
        EXPECT_EQ("0 180 60 20", Rect(tab0));
        EXPECT_EQ("61 180 60 20", Rect(tab1));
    });
}

TEST_F(CtlPageTest, TabsTooWideForTheRowAreCutFromTheWidestDown) {
    struct Case {
        float       widths[3];
        float       width;
        const char * placed;
    };
    const Case cases[] = {
        { { 100, 80, 30 }, 150, "0:50 51:50 102:30" },  // cut to 100, to 80, then to an equal share of 50
        { { 40, 50, 30 }, 150, "0:40 41:50 92:30" },    // they fit as they are
        { { 100, 100, 100 }, 150, "0:50 51:50 102:50" },
        { { 100, 80, 30 }, 3, "0:1 2:1 4:1" },          // all cut to the narrowest: they share what there is
    };
    for (const Case & c : cases) {
        In([&] {
            for (int i = 0; i < 3; ++i)
                s_tabWidth[i] = c.widths[i];
            FrameId pages = Pages(0, c.width, PageSkinProc);
            for (i32 code = 0; code < 3; ++code)
                Add(pages, code);
            FrameLayoutProcess();
            std::string placed;
            for (i32 code = 0; code < 3; ++code) {
                FrameRectInfo info;
                FrameGetRectInfo(&info, FrameGetChild(pages, ~code));
                char text[32];
                snprintf(text, sizeof(text), "%g:%g", info.x, info.width);
                placed += (placed.empty() ? "" : " ") + std::string(text);
            }
            EXPECT_EQ(c.placed, placed) << c.widths[0] << " " << c.widths[1] << " " << c.widths[2] << " in " << c.width;
            FrameDestroy(FrameGetParent(pages));
        });
    }
}

TEST_F(CtlPageTest, WrappedTabsStartNewRowsDownwardsAndTheMeasureCountsThem) {
    In([&] {
        FrameId pages = Pages(CTL_PAGE_STYLE_WRAP_TABS, 130, PageSkinProc);
        s_tabWidth[0] = 200;    // wider than the control: keeps the first row rather than leaving it empty
        for (i32 code = 0; code < 4; ++code)
            Add(pages, code);
        FrameLayoutProcess();
        EXPECT_EQ("0 180 200 20", Rect(FrameGetChild(pages, ~0)));
        EXPECT_EQ("0 160 60 20", Rect(FrameGetChild(pages, ~1)));
        EXPECT_EQ("61 160 60 20", Rect(FrameGetChild(pages, ~2)));
        EXPECT_EQ("0 140 60 20", Rect(FrameGetChild(pages, ~3)));
        EXPECT_EQ("0 0 130 140", Rect(FrameGetChild(pages, 0)));
        // The tallest page, 110, two more rows and the first.
        Vec2 size;
        FrameMeasure(pages, Vec2 { 0, 0 }, &size);
        EXPECT_EQ(170.0f, size.y);
    });
}

TEST_F(CtlPageTest, ThePagesNotificationsReachTheParentWithTheirPageCode) {
    In([&] {
        FrameId pages  = Pages(0);
        Add(pages, 2);
        FrameId second = Add(pages, 5);
        Notes();
        FrameNotify(second, 12, (void *)(uintptr_t)33, nullptr);
        EXPECT_EQ("8:5/12/33", Notes());
    });
}

TEST_F(CtlPageTest, TheMeasureIsTheLargestPageOrTheCurrentOnePlusTheTabRow) {
    struct Case {
        u32          style;
        const char * size;
    };
    // Page 0 is 100 × 50, page 2 is 120 × 90; page 0 is current.
    const Case cases[] = {
        { 0, "120 110" },
        { CTL_PAGE_STYLE_FIT_CURRENT_HEIGHT, "120 70" },
        { CTL_PAGE_STYLE_FIT_CURRENT_WIDTH, "100 110" },
        { CTL_PAGE_STYLE_FIT_CURRENT_HEIGHT | CTL_PAGE_STYLE_FIT_CURRENT_WIDTH, "100 70" },
    };
    for (const Case & c : cases) {
        In([&] {
            FrameId pages = Pages(c.style);
            Add(pages, 0);
            Add(pages, 2);
            Vec2 size;
            FrameMeasure(pages, Vec2 { 0, 0 }, &size);
            char text[32];
            snprintf(text, sizeof(text), "%g %g", size.x, size.y);
            EXPECT_EQ(c.size, std::string(text)) << c.style;
            FrameDestroy(FrameGetParent(pages));
        });
    }
}

TEST_F(CtlPageTest, DisablingAPageDisablesItsTab) {
    In([&] {
        FrameId pages = Pages(0);
        Add(pages, 0);
        Add(pages, 1);
        FrameSend(pages, CTL_PAGE_MSG_DISABLE, (void *)(intptr_t)1, nullptr);
        EXPECT_EQ(0u, CtlPageIsPageEnabled(pages, 1));
        EXPECT_EQ(1u, CtlPageIsPageEnabled(pages, 0));
        FrameSend(pages, CTL_PAGE_MSG_ENABLE, (void *)(intptr_t)1, nullptr);
        EXPECT_EQ(1u, CtlPageIsPageEnabled(pages, 1));
    });
}

TEST_F(CtlPageTest, PageAndButtonCodesAreCheckedForTheirSign) {
    In([&] {
        FrameId pages = Pages(0);
        Add(pages, 0);
        FrameId page = 0;
        EXPECT_ASSERTION(FrameSend(pages, CTL_PAGE_MSG_GET_PAGE, (void *)(intptr_t)-1, &page), "!IsBtnCode(pageCode)");
        EXPECT_ASSERTION(CtlPageGetPageCode(pages, 0), "IsBtnCode(btnCode)");
        EXPECT_ASSERTION(CtlPageAdd(pages, nullptr, 0, -3, PageProc, nullptr), "!IsBtnCode(item.code)");
        EXPECT_ASSERTION(FrameSend(pages, CTL_PAGE_MSG_SELECT, (void *)(intptr_t)-1, nullptr), "!IsBtnCode(code)");
        EXPECT_ASSERTION(FrameSend(pages, CTL_PAGE_MSG_DISABLE, (void *)(intptr_t)-1, nullptr),
                         "!IsBtnCode(pageCode)");
    });
}

}   // namespace
