// FrameNonClientTest: a window's title bar, borders and buttons under the mouse: the drags that move and size it,
// its sizing cursors, its close button, and its title decoded again when the language changes.
#include "FrameRouteTestFixture.h"

#include "FrameStringFiles.h"

#include <memory>

namespace {

// The window's outer rect, as its hit-test handler divides it.
constexpr float WIN_X = 100, WIN_Y = 100, WIN_W = 200, WIN_H = 150;
constexpr float BORDER = 8;     // the sizing handles
constexpr float BAR    = 30;    // the title bar below the top border, and its buttons' width

class FrameNcTest : public FrameRouteTest {
protected:
    void SetUp () override {
        FrameRouteTest::SetUp();
        Messages().clear();
        RecordBeforeRouting(Record);
    }
    void TearDown () override {
        FrameRouteTest::TearDown();
        Messages().clear();
    }

    // A window whose handler answers the non-client elements by position: borders and corners, then the title bar
    // with the collapse button on its left and the close button on its right; the rest is the client.
    FrameId Window () {
        FrameId w = 0;
        In([&] {
            w = Place("w", 0, WIN_X, WIN_Y, WIN_W, WIN_H);
            FrameLayoutProcess();
        });
        Answer(w, FRAME_MSG_NC_HIT_TEST, [] (const FrameMsgHdr *, void * data, void *) {
            const FrameHitTestData * hit = (const FrameHitTestData *)data;
            if (*hit->code != 1)
                return 1;
            bool left = hit->x < BORDER, right = hit->x >= hit->width - BORDER;
            bool bottom = hit->y < BORDER, top = hit->y >= hit->height - BORDER;
            u32  code   = 1;
            if (top && left)
                code = FRAME_NC_TOP_LEFT;
            else if (top && right)
                code = FRAME_NC_TOP_RIGHT;
            else if (bottom && right)
                code = FRAME_NC_BOTTOM_RIGHT;
            else if (bottom && left)
                code = FRAME_NC_BOTTOM_LEFT;
            else if (top)
                code = FRAME_NC_TOP;
            else if (right)
                code = FRAME_NC_RIGHT;
            else if (bottom)
                code = FRAME_NC_BOTTOM;
            else if (left)
                code = FRAME_NC_LEFT;
            else if (hit->y >= hit->height - BAR)
                code = hit->x >= hit->width - BAR ? FRAME_NC_CLOSE : hit->x < BAR ? FRAME_NC_COLLAPSE : FRAME_NC_CAPTION;
            *hit->code = code;
            return 1;
        });
        // The pointer starts away from the window.
        Move(500, 500);
        TakeMessages();
        return w;
    }

    // The outer rect relative to the root, laid out.
    FrameRectF Outer (FrameId w) {
        FrameRectF r = {};
        In([&] {
            FrameLayoutProcess();
            FrameRectInfo info;
            FrameGetRectInfo(&info, w);
            r = {info.x, info.y, info.x + info.width, info.y + info.height};
        });
        return r;
    }

    // Press there, move by (dx, dy) in two steps, release.
    void Drag (float x, float y, float dx, float dy) {
        Press(x, y);
        Move(x + dx / 2, y + dy / 2);
        Move(x + dx, y + dy);
        Release(x + dx, y + dy);
    }

    // The non-client messages as "w:43(changed,pressed,hovered)", "w:64".."w:67", "w:7" (close) and
    // "w:51(collapsed)"; taking them empties the log.
    static std::string TakeMessages () {
        std::string out;
        for (const std::string & entry : Messages())
            out += (out.empty() ? "" : " ") + entry;
        Messages().clear();
        return out;
    }
    // Without the element changes.
    static std::string TakeDrags () {
        std::string out;
        for (const std::string & entry : Messages())
            if (entry.find(":43") == std::string::npos)
                out += (out.empty() ? "" : " ") + entry;
        Messages().clear();
        return out;
    }

private:
    static std::vector<std::string> & Messages () {
        static std::vector<std::string> s_messages;
        return s_messages;
    }

    static void Record (const FrameMsgHdr * hdr, void * data) {
        std::string entry = FrameScriptName(hdr->frameId) + ":" + std::to_string(hdr->msgId);
        switch (hdr->msgId) {
            case FRAME_MSG_NC_ELEMENTS: {
                const FrameNcElementsMsg * msg = (const FrameNcElementsMsg *)data;
                entry += "(" + std::to_string(msg->changed) + "," + std::to_string(msg->pressed) + "," +
                         std::to_string(msg->hovered) + ")";
                break;
            }
            case FRAME_MSG_NC_COLLAPSE:
                entry += "(" + std::to_string(((const FrameNcCollapseMsg *)data)->collapsed) + ")";
                break;
            case FRAME_MSG_CLOSE:
            case FRAME_MSG_NC_MOVE_BEGIN:
            case FRAME_MSG_NC_MOVE_END:
            case FRAME_MSG_NC_SIZE_BEGIN:
            case FRAME_MSG_NC_SIZE_END:
                break;
            default:
                return;
        }
        Messages().push_back(entry);
    }
};

void ExpectRect (const FrameRectF & r, float x0, float y0, float x1, float y1) {
    EXPECT_NEAR(r.x0, x0, 0.5f);
    EXPECT_NEAR(r.y0, y0, 0.5f);
    EXPECT_NEAR(r.x1, x1, 0.5f);
    EXPECT_NEAR(r.y1, y1, 0.5f);
}

constexpr float X1 = WIN_X + WIN_W, Y1 = WIN_Y + WIN_H;

TEST_F(FrameNcTest, DraggingABorderSizesTheWindowKeepingTheOppositeEdges) {
    struct Case {
        const char * name;
        float        x, y, dx, dy;
        FrameRectF   after;
    };
    const Case cases[] = {
        {"bottom-right 30 right, 20 down", X1 - 4, WIN_Y + 4, 30, -20, {WIN_X, WIN_Y - 20, X1 + 30, Y1}},
        {"top 15 up", WIN_X + 100, Y1 - 4, 0, 15, {WIN_X, WIN_Y, X1, Y1 + 15}},
        {"left 20 left", WIN_X + 4, WIN_Y + 50, -20, 0, {WIN_X - 20, WIN_Y, X1, Y1}},
        {"top-left 10 left, 10 up", WIN_X + 4, Y1 - 4, -10, 10, {WIN_X - 10, WIN_Y, X1, Y1 + 10}},
        {"bottom-left 10 right, 10 down", WIN_X + 4, WIN_Y + 4, 10, -10, {WIN_X + 10, WIN_Y - 10, X1, Y1}},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        FrameId w = Window();
        Press(c.x, c.y);
        Move(c.x + c.dx, c.y + c.dy);
        In([&] { EXPECT_TRUE(FrameLookup(w)->state & FRAME_STATE_NC_SIZING); });
        Release(c.x + c.dx, c.y + c.dy);
        EXPECT_EQ(TakeDrags(), "w:66 w:67");
        In([&] { EXPECT_FALSE(FrameLookup(w)->state & FRAME_STATE_NC_SIZING); });
        ExpectRect(Outer(w), c.after.x0, c.after.y0, c.after.x1, c.after.y1);
        In([&] { FrameDestroy(w); });
    }
}

TEST_F(FrameNcTest, SizesStopAtTenOrTheDefaultSizeAndAtTheSizeHint) {
    struct Case {
        const char * name;
        i16          defW, defH, hintW, hintH;
        float        dx, dy;
        float        w, h;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, -500, 500, 10, 10},
        {"default size", 50, 40, 0, 0, -500, 500, 50, 40},
        {"default width only", 50, 0, 0, 0, -500, 500, 50, 10},
        {"size hint", 0, 0, 240, 180, 100, -100, 240, 180},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        FrameId w = Window();
        In([&] {
            FrameSetDefSize(w, c.defW, c.defH);
            FrameSetSizeHint(w, c.hintW, c.hintH);
        });
        Drag(X1 - 4, WIN_Y + 4, c.dx, c.dy);
        // The top-left corner stays.
        ExpectRect(Outer(w), WIN_X, Y1 - c.h, WIN_X + c.w, Y1);
        In([&] { FrameDestroy(w); });
    }
}

TEST_F(FrameNcTest, DraggingTheTitleBarMovesTheWindowOncePastFourUnits) {
    struct Case {
        float       dx, dy;
        const char * messages;
    };
    const Case cases[] = {
        {40, 25, "w:64 w:65"},
        {3, 0, ""},
        {0, -3, ""},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.dx);
        FrameId w = Window();
        Drag(WIN_X + 100, Y1 - 15, c.dx, c.dy);
        EXPECT_EQ(TakeDrags(), c.messages);
        bool moved = c.messages[0] != 0;
        ExpectRect(Outer(w), WIN_X + (moved ? c.dx : 0), WIN_Y + (moved ? c.dy : 0), X1 + (moved ? c.dx : 0),
                   Y1 + (moved ? c.dy : 0));
        In([&] {
            EXPECT_FALSE(FrameLookup(w)->state & FRAME_STATE_NC_MOVING);
            FrameDestroy(w);
        });
    }
}

TEST_F(FrameNcTest, TheCloseButtonClosesOnlyWhenReleasedOverItself) {
    for (bool away : {true, false}) {
        SCOPED_TRACE(away);
        FrameId w = Window();
        Press(X1 - 15, Y1 - 15);
        EXPECT_EQ(TakeMessages(), "w:43(5,2,2)");
        float x = away ? WIN_X + 100 : X1 - 12;
        Move(x, Y1 - 15);
        // The pressed button stays pressed; only the hovered element follows the mouse.
        EXPECT_EQ(TakeMessages(), away ? "w:43(4100,2,12)" : "");
        Release(x, Y1 - 15);
        EXPECT_EQ(TakeDrags(), away ? "" : "w:7");
        In([&] {
            EXPECT_EQ(FrameIsValid(w), away);
            if (away)
                FrameDestroy(w);
        });
    }
}

TEST_F(FrameNcTest, TheCollapseButtonTogglesWhereverItIsReleased) {
    FrameId w = Window();
    Press(WIN_X + 15, Y1 - 15);
    Release(WIN_X + 100, WIN_Y + 50);
    EXPECT_EQ(TakeDrags(), "w:51(1)");
    Press(WIN_X + 15, Y1 - 15);
    Release(WIN_X + 15, Y1 - 15);
    EXPECT_EQ(TakeDrags(), "w:51(0)");
    In([&] { FrameDestroy(w); });
}

TEST_F(FrameNcTest, HoveringSelectsTheElementsCursor) {
    FrameId w = Window();
    Move(WIN_X + 4, WIN_Y + 50);
    EXPECT_EQ(TakeMessages(), "w:43(2049,0,11)");
    In([] { EXPECT_EQ(FrameNcGetCursor(), 2u); });
    Move(WIN_X + 100, Y1 - 15);
    EXPECT_EQ(TakeMessages(), "w:43(6144,0,12)");
    In([] { EXPECT_EQ(FrameNcGetCursor(), 0u); });
    Move(X1 - 4, Y1 - 4);
    EXPECT_EQ(TakeMessages(), "w:43(4128,0,5)");
    In([] { EXPECT_EQ(FrameNcGetCursor(), 4u); });
    Move(WIN_X + 100, Y1 - 4);
    EXPECT_EQ(TakeMessages(), "w:43(288,0,8)");
    In([] { EXPECT_EQ(FrameNcGetCursor(), 3u); });
    // Over the client no element is hovered.
    Move(WIN_X + 100, WIN_Y + 50);
    EXPECT_EQ(TakeMessages(), "w:43(257,0,0)");
    In([&] {
        EXPECT_EQ(FrameNcGetCursor(), 0u);
        FrameDestroy(w);
    });
}

TEST_F(FrameNcTest, TheBuildRecordNamesTheElementsOfTheFrameUnderThePointer) {
    FrameId w = Window();
    u32     pressed = 99, hovered = 99;
    Answer(w, FRAME_MSG_BUILD_CONTENT, [&] (const FrameMsgHdr *, void * data, void *) {
        pressed = ((FrameBuildContent *)data)->pressedElement;
        hovered = ((FrameBuildContent *)data)->hoveredElement;
        return 1;
    });
    Press(X1 - 15, Y1 - 15);
    In([&] { FrameClearContent(w); });
    drive.Turn(16);
    EXPECT_EQ(pressed, 2u);
    EXPECT_EQ(hovered, 2u);
    Release(WIN_X + 100, WIN_Y + 50);
    Move(500, 500);
    In([&] { FrameClearContent(w); });
    drive.Turn(16);
    EXPECT_EQ(pressed, 0u);
    EXPECT_EQ(hovered, 0u);
    In([&] { FrameDestroy(w); });
}

// A window that goes while the user drags it must not stay marked, nor hold the pointer.
TEST_F(FrameNcTest, ADragCutShortByDisablingEndsIt) {
    FrameId w = Window();
    Press(WIN_X + 100, Y1 - 15);
    Move(WIN_X + 150, Y1 - 15);
    EXPECT_EQ(TakeDrags(), "w:64");
    In([&] {
        FrameEnable(w, false);
        EXPECT_FALSE(FrameLookup(w)->state & FRAME_STATE_NC_MOVING);
        u32 pressed = 9, hovered = 9;
        FrameNcGetElements(FrameLookup(w), &pressed, &hovered);
        EXPECT_EQ(pressed, 0u);
        EXPECT_EQ(hovered, 0u);
    });
    EXPECT_EQ(TakeMessages(), "w:65 w:43(4097,0,0)");
    Release(WIN_X + 150, Y1 - 15);
    EXPECT_EQ(TakeMessages(), "");
    In([&] { FrameDestroy(w); });
}

//============================================================================
// Titles
//============================================================================
// Language 0 reads files 7601 and 7602, language 1 file 7611 once the test puts it.
class FrameNcTitleTest : public FrameNcTest {
protected:
    void SetUp () override {
        FrameNcTest::SetUp();
        strings = std::make_unique<CFrameStringFiles>(L"FrameNcTitle", 7601);
        In([this] {
            strings->Use();
            TextUseStringFiles(1, 7611, 1);
        });
    }
    void TearDown () override {
        In([] { TextSetLanguage(0); });
        FrameNcTest::TearDown();
        strings.reset();
    }

    static std::string Narrow (const wchar_t * text) {
        if (!text)
            return "(none)";
        std::string out;
        for (; *text; ++text)
            out += (char)*text;
        return out;
    }

    std::unique_ptr<CFrameStringFiles> strings;
};

TEST_F(FrameNcTitleTest, ALanguageChangeDecodesTheTitleAgainAndRedrawsWhenItArrives) {
    FrameId w     = 0;
    u32     built = 0;
    In([&] {
        w = Place("w", 0, WIN_X, WIN_Y, WIN_W, WIN_H);
        FrameSetTitle(w, TextWordsOfRef(1).c_str());
        FrameSetHotkeyText(w, TextWordsOfRef(2).c_str());
        EXPECT_EQ(Narrow(FrameGetTitle(w)), "one");
        EXPECT_EQ(Narrow(FrameGetHotkeyText(w)), "two");
    });
    Answer(w, FRAME_MSG_BUILD_CONTENT, [&] (const FrameMsgHdr *, void *, void *) {
        ++built;
        return 1;
    });
    In([&] { FrameClearContent(w); });
    EXPECT_GT(built, 0u);

    built = 0;
    In([&] {
        TextSetLanguage(1);
        FrameSetFontSet(0, 1);
        // The new language's file is not there yet.
        EXPECT_EQ(Narrow(FrameGetTitle(w)), "(none)");
        EXPECT_EQ(Narrow(FrameGetHotkeyText(w)), "two");
    });
    drive.Turn(16);
    EXPECT_EQ(built, 0u);

    strings->Put(7611, TextFileOf({TextRecordPlain(L"null"), TextRecordPlain(L"eins"), TextRecordPlain(L"zwei"),
                                   TextRecordPlain(L"drei")}));
    In([&] {
        TextCacheAge(32);
        EXPECT_EQ(Narrow(FrameGetTitle(w)), "eins");
        EXPECT_EQ(Narrow(FrameGetHotkeyText(w)), "two");
    });
    drive.Turn(16);
    EXPECT_GT(built, 0u);
    In([&] { FrameDestroy(w); });
}

TEST_F(FrameNcTitleTest, ATitleSetAgainReplacesThePendingOne) {
    FrameId w = 0;
    In([&] {
        w = Place("w", 0, WIN_X, WIN_Y, WIN_W, WIN_H);
        FrameSetTitle(w, TextWordsOfRef(5).c_str());  // waits for the second file
        FrameSetTitle(w, TextWordsOfRef(3).c_str());
        EXPECT_EQ(Narrow(FrameGetTitle(w)), "three");
        EXPECT_ASSERTION(FrameSetTitle(w, nullptr), "encodedTitle");
        EXPECT_ASSERTION(FrameSetHotkeyText(w, nullptr), "encodedHotkey");
    });
    strings->Put(strings->Second(), TextFileOf({TextRecordPlain(L"four"), TextRecordPlain(L"five"),
                                                TextRecordPlain(L"six"), TextRecordPlain(L"seven")}));
    In([&] {
        TextCacheAge(32);
        EXPECT_EQ(Narrow(FrameGetTitle(w)), "three");
        FrameDestroy(w);
    });
}

}  // namespace
