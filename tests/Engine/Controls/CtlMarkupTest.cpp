// CtlMarkupTest: the markup walker over a host of fixed-width characters (tags, parameters, the tag stack, images
// and the faults of downloaded texts), and the markup text control in the recording back-end: colours drawn,
// anchors as buttons or collected, measuring.
#include "CtlTestFixture.h"
#include "CtlTexels.h"

#include "Engine/Controls/CtlMarkupInt.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrTex2d.h"
#include "TestUtil.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

//============================================================================
// The walker over a host whose characters are one unit wide and whose lines
// are ten units high
//============================================================================
struct MarkupPiece {
    std::string text;
    u32         attributes;
    u32         color;
    i32         style;
    u32         anchorId;
    u32         inAnchor;
    std::string anchorText;
    float       x, y;
};

struct MarkupHost {
    std::vector<MarkupPiece>      pieces;
    std::vector<CtlTextMl::ImagePlace> images;
    u32                     imageCount = 0;
    u32                     fileId     = 0;     // the one archive file there is

    static void Snippet (void * user, CtlTextMl::Snippet * s) {
        MarkupHost * self  = (MarkupHost *)user;
        u32        room  = s->right > s->x ? (u32)(s->right - s->x) : 0;
        u32        fit   = 0;
        // A line feed ends the line with it; otherwise as many as there is room for.
        while (fit < s->count && fit < room && s->text[fit] != L'\n')
            ++fit;
        if (fit < s->count && s->text[fit] == L'\n')
            ++fit;
        s->fit  = fit;
        s->penX = s->x + (float)(fit && s->text[fit - 1] == L'\n' ? fit - 1 : fit);
        if (!fit)
            return;
        MarkupPiece p = { CtlTestNarrow(std::wstring(s->text, fit).c_str()), s->state->attributes, s->state->textColor,
                    s->state->textStyle, s->state->anchorId, s->state->inAnchor,
                    CtlTestNarrow(s->state->anchorText), s->x, s->y };
        self->pieces.push_back(p);
    }
    static void Image (void * user, const CtlTextMl::ImagePlace & place) {
        ((MarkupHost *)user)->images.push_back(place);
    }
    static float Height (void *, i32 style) { return style == 3 ? 20.0f : 10.0f; }
    static i32 Find (void *, const wchar_t * name) { return CtlTestNarrow(name) == "Header1" ? 3 : -1; }
    static bool Exists (void * user, u32 id) { return id && id == ((MarkupHost *)user)->fileId; }

    CtlTextMl::Host Make () {
        CtlTextMl::Host host           = {};
        host.user           = this;
        host.baseFontHeight = 10;
        host.pixelSize      = 1;
        host.imageCount     = imageCount;
        host.fontHeight     = Height;
        host.findStyle      = Find;
        host.fileExists     = Exists;
        host.snippet        = Snippet;
        host.image          = Image;
        return host;
    }

    // The walk of a text 40 units wide and 100 high.
    bool Walk (const wchar_t * text, CtlTextMl::Rect * out = nullptr, float width = 40) {
        CtlTextMl::SnippetState initial = {};
        initial.textStyle    = -1;
        CtlTextMl::Host host = Make();
        return CtlTextMl::Markup(initial, host, CtlTextMl::Rect { 0, 0, width, 100 }, out, text);
    }

    std::string Text () const {
        std::string out;
        for (const MarkupPiece & p : pieces)
            out += p.text;
        return out;
    }
    // Pieces joined, a "|" where a new line starts.
    std::string Lines () const {
        std::string out;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i && pieces[i].y != pieces[i - 1].y)
                out += "|";
            out += pieces[i].text;
        }
        return out;
    }
};

std::vector<std::wstring> MarkupErrors (CTestLogCapture & capture) {
    std::vector<std::wstring> out;
    for (const TestLogLine & line : capture.Lines())
        if (line.first == LOG_ERROR)
            out.push_back(line.second);
    return out;
}

bool MarkupMentions (const std::vector<std::wstring> & errors, const wchar_t * text) {
    for (const std::wstring & e : errors)
        if (e.find(text) != std::wstring::npos)
            return true;
    return false;
}

TEST(CtlMarkupWalkTest, TagNamesAreMatchedWholeSoThatTheLongestTagWins) {
    struct Case {
        const wchar_t * text;
        const char *    lines;
        u32             attributes;     // of the last piece
        bool            logged;
    };
    const Case cases[] = {
        { L"a<br>b", "a|b", 0, false },
        { L"a<brx>b", "a|b", 0, false },
        { L"a<b>b", "ab", 0x1, false },
        { L"a<BR>b", "a|b", 0, false },
        { L"a<bold>b", "ab", 0, true },         // no "<b" with "old" left over
        { L"a<brr>b", "ab", 0, true },
        { L"a<u>b", "ab", 0x100, false },
        { L"a<s>b", "ab", 0x80, false },
        { L"a<b x>b", "ab", 0x1, true },        // the tag stands; its parameter is refused
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(CtlTestNarrow(c.text));
        CTestLogCapture capture;
        MarkupHost        host;
        EXPECT_TRUE(host.Walk(c.text));
        EXPECT_EQ(host.Lines(), c.lines);
        ASSERT_FALSE(host.pieces.empty());
        EXPECT_EQ(host.pieces.back().attributes, c.attributes);
        EXPECT_EQ(!MarkupErrors(capture).empty(), c.logged);
    }
}

TEST(CtlMarkupWalkTest, BreaksAdvanceByTheirShareOfTheLineStep) {
    // Lines of 10 step by 12; "<brx" by 1.5 steps, "<p" by two.
    struct Case {
        const wchar_t * text;
        float           secondTop;
    };
    const Case cases[] = {
        { L"a<br>b", 88 },
        { L"a<brx>b", 82 },
        { L"a<p>b", 76 },
        { L"a\nb", 88 },
        { L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", 88 },  // 40 fit, the 41st wraps
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(CtlTestNarrow(c.text));
        MarkupHost host;
        host.Walk(c.text);
        ASSERT_EQ(host.pieces.size(), 2u);
        EXPECT_EQ(host.pieces[0].y, 100.0f);
        EXPECT_EQ(host.pieces[1].y, c.secondTop);
        EXPECT_EQ(host.pieces[1].x, 0.0f);
    }
}

TEST(CtlMarkupWalkTest, ColourValuesInEveryForm) {
    struct Case {
        const wchar_t * text;
        u32             color;
        const wchar_t * logged;     // null: nothing
    };
    const Case cases[] = {
        { L"<c=@Quest>x", 0xFF00FF00u, nullptr },
        { L"<c=@quest>x", 0xFF00FF00u, nullptr },
        { L"<c=#32F00d>x", 0xFF32F00Du, nullptr },
        { L"<c=0x80112233>x", 0x80112233u, nullptr },
        { L"<c=255>x", 255u, nullptr },
        { L"<c>x", 0xFFFFFFFFu, nullptr },
        { L"<c=4294967296000>x", 0xFFFFFFFFu, nullptr },          // saturates, never wraps
        { L"<c=99999999999999999999999>x", 0xFFFFFFFFu, nullptr },
        { L"<c=#32G00d>x", 0xFFFFFFFFu, L"A non-hex character" },
        { L"<c=@NoSuchColour>x", 0xFFFFFFFFu, L"Invalid unsigned integer detected" },
        { L"<c=12,345>x", 12u, L"unexpected digit separator" },
        { L"<c=12.5>x", 12u, L"unexpected digit separator" },
        { L"<c=$Header1>x", 3u, nullptr },
        { L"<c=$Nothing>x", 0xFFFFFFFFu, L"Invalid unsigned integer detected" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(CtlTestNarrow(c.text));
        CTestLogCapture capture;
        MarkupHost        host;
        host.Walk(c.text);
        ASSERT_EQ(host.Text(), "x") << "the tag is never shown";
        EXPECT_EQ(host.pieces[0].color, c.color);
        std::vector<std::wstring> errors = MarkupErrors(capture);
        if (c.logged)
            EXPECT_TRUE(MarkupMentions(errors, c.logged));
        else
            EXPECT_TRUE(errors.empty());
        // Every log line names the tag, cut after its ">".
        for (const std::wstring & e : errors)
            EXPECT_NE(e.find(std::wstring(c.text, std::wstring(c.text).find(L'>') + 1) + L"\""), std::wstring::npos);
    }
}

TEST(CtlMarkupWalkTest, ASeparatorKeepsTheDigitsBeforeItAndTheRestIsNoParameter) {
    CTestLogCapture capture;
    MarkupHost        host;
    host.Walk(L"<a=1,234>x");
    std::vector<std::wstring> errors = MarkupErrors(capture);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find(L"ConvertParamUnsigned() WARNING: An unexpected digit separator"), std::wstring::npos);
    EXPECT_NE(errors[1].find(L"ConvertParamSeries() ERROR: Invalid parameter name detected"), std::wstring::npos);
    EXPECT_EQ(host.pieces[0].anchorId, 1u);
}

TEST(CtlMarkupWalkTest, ClosingTagsRemoveOnlyTheNewestOpenOfTheirKind) {
    struct Case {
        const wchar_t * text;
        u32             attributes;
        u32             color;
    };
    const Case cases[] = {
        { L"<b><b></b>x", 0x1, 0 },
        { L"<b></b>x", 0, 0 },
        { L"</b>x", 0, 0 },
        { L"<c=1><b><c=2></c>x", 0x1, 1 },
        { L"<c=1><b><c=2></b>x", 0, 2 },
        { L"<b><u></b></u>x", 0, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(CtlTestNarrow(c.text));
        MarkupHost host;
        host.Walk(c.text);
        ASSERT_EQ(host.Text(), "x");
        EXPECT_EQ(host.pieces[0].attributes, c.attributes);
        EXPECT_EQ(host.pieces[0].color, c.color);
    }
}

TEST(CtlMarkupWalkTest, AQuoteShowsItsCountOfCharactersAsText) {
    struct Case {
        const wchar_t * text;
        const char *    shown;
        u32             lastAttributes;
    };
    const Case cases[] = {
        { L"<quote=3><b>x", "<b>x", 0 },
        { L"<quote=2><b>x", "<b", 0 },          // ">x" is text after the quote too
        { L"<quote><b>x<c", "<b>x<c", 0 },      // the rest of the text
        { L"<quote=99>ab", "ab", 0 },
        { L"<quote=0><b>x", "x", 0x1 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(CtlTestNarrow(c.text));
        MarkupHost host;
        host.Walk(c.text);
        std::string shown = host.Text();
        EXPECT_EQ(shown.substr(0, strlen(c.shown)), c.shown);
        EXPECT_EQ(host.pieces.back().attributes, c.lastAttributes);
    }
}

TEST(CtlMarkupWalkTest, AnUnknownTagIsLoggedAndSkippedAnUnclosedOneEndsTheWalk) {
    {
        CTestLogCapture capture;
        MarkupHost        host;
        EXPECT_TRUE(host.Walk(L"a<nope x=1>b"));
        EXPECT_EQ(host.Text(), "ab");
        std::vector<std::wstring> errors = MarkupErrors(capture);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(L"CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"<nope x=1>\"."),
                  std::wstring::npos);
    }
    {
        CTestLogCapture capture;
        MarkupHost        host;
        EXPECT_FALSE(host.Walk(L"ab<c=1 cd"));
        EXPECT_EQ(host.Text(), "ab");
        EXPECT_EQ(MarkupErrors(capture).size(), 1u);
    }
}

TEST(CtlMarkupWalkTest, ParameterFaultsAreLoggedAndSetNothing) {
    struct Case {
        const wchar_t * text;
        const wchar_t * logged;
    };
    const Case cases[] = {
        { L"<a=1 =2>", L"Redundant tag parameter found and ignored" },
        { L"<a color=red>", L"Invalid color detected" },
        { L"<a size=(1,2>", L"the coordinate's end was not found" },
        { L"<a size=1,2>", L"must begin with a left parenthesis" },
        { L"<a size=(1)>", L"only 1 dimension(s) could be parsed out" },
        { L"<a size=(1;2)>", L"A dimension delimeter was expected" },
        { L"<a size=(x,2)>", L"only 0 dimension(s)" },
        { L"<a halign=middle>", L"Unknown alignment name detected" },
        { L"<a frobnicate=1>", L"Invalid parameter name detected" },
        { L"<a fileId=x>", L"Invalid unsigned integer detected" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(CtlTestNarrow(c.text));
        CTestLogCapture capture;
        MarkupHost        host;
        std::wstring    text = std::wstring(c.text) + L"x";
        host.Walk(text.c_str());
        EXPECT_EQ(host.Text(), "x");
        EXPECT_TRUE(MarkupMentions(MarkupErrors(capture), c.logged));
        // The first "=" stands; nothing else reached the anchor.
        EXPECT_EQ(host.pieces[0].anchorId, wcsncmp(c.text, L"<a=1", 4) ? 0u : 1u);
        EXPECT_EQ(host.pieces[0].inAnchor, 1u);
    }
}

TEST(CtlMarkupWalkTest, AnAnchorCarriesItsIdColoursAndStoredText) {
    MarkupHost host;
    host.Walk(L"<a=7 color=#102030 text=see the map>go</a> on");
    ASSERT_EQ(host.pieces.size(), 2u);
    EXPECT_EQ(host.pieces[0].anchorId, 7u);
    EXPECT_EQ(host.pieces[0].inAnchor, 1u);
    EXPECT_EQ(host.pieces[0].anchorText, "see the map");
    EXPECT_EQ(host.pieces[1].inAnchor, 0u);
    EXPECT_EQ(CtlTextMl::BrightenColor(0xFF1020F0u), 0xFF2E3EFFu) << "30 per channel, capped";
}

TEST(CtlMarkupWalkTest, ImagesNeedAnExistingSourceAndAPositiveSize) {
    struct Case {
        const wchar_t * text;
        u32             imageCount;
        const wchar_t * logged;     // null: placed
    };
    const Case cases[] = {
        { L"<img=0 size=(8,8)>", 0, L"The image index of an image tag is 0, but only 0 image filenames" },
        { L"<img=2 size=(8,8)>", 2, L"(max image index = 1)" },
        { L"<img fileId=99 size=(8,8)>", 0, L"file ID 99 does not exist" },
        { L"<img size=(8,8)>", 1, L"Either the image index or file ID" },
        { L"<img=0>", 1, L"The placement size of an image tag must be specified" },
        { L"<img=0 size=(8,0)>", 1, L"greater than zero" },
        { L"<img=0 size=(8,8) viewSize=(0,4)>", 1, L"greater than zero" },
        { L"<img=0 size=(8,8)>", 1, nullptr },
        { L"<img fileId=5 size=(8,8)>", 0, nullptr },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(CtlTestNarrow(c.text));
        CTestLogCapture capture;
        MarkupHost        host;
        host.imageCount = c.imageCount;
        host.fileId     = 5;
        host.Walk(c.text);
        std::vector<std::wstring> errors = MarkupErrors(capture);
        if (c.logged) {
            EXPECT_TRUE(MarkupMentions(errors, c.logged));
            EXPECT_TRUE(host.images.empty());
        }
        else {
            EXPECT_TRUE(errors.empty());
            ASSERT_EQ(host.images.size(), 1u);
        }
    }
}

TEST(CtlMarkupWalkTest, TextFlowsBesideASideImageAndReturnsBelowItUnlessItsFlowIsZero) {
    // A 10-wide, 15-high image at the left: the first two lines start at 10; below it at 0 with flow 1, still at
    // 10 with flow 0. A right image takes the right bound.
    struct Case {
        const wchar_t * text;
        float           x[3];
        float           right;      // the first line's width
    };
    const Case cases[] = {
        { L"<img=0 size=(10,15)>a\nb\nc", { 10, 10, 0 }, 0 },
        { L"<img=0 size=(10,15) textFlow=0>a\nb\nc", { 10, 10, 10 }, 0 },
        { L"<img=0 size=(10,15) halign=right>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", { 0, 0, 0 }, 30 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(CtlTestNarrow(c.text));
        MarkupHost host;
        host.imageCount = 1;
        host.Walk(c.text);
        ASSERT_GE(host.pieces.size(), 2u);
        ASSERT_EQ(host.images.size(), 1u);
        if (c.right) {
            EXPECT_EQ(host.images[0].x0, 30.0f);
            EXPECT_EQ(host.pieces[0].text.size(), (size_t)c.right);
            continue;
        }
        EXPECT_EQ(host.images[0].x0, 0.0f);
        EXPECT_EQ(host.images[0].y1, 100.0f);
        ASSERT_EQ(host.pieces.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(host.pieces[i].x, c.x[i]) << i;
    }
}

TEST(CtlMarkupWalkTest, IndentationMovesTheMarginAndAListItemPlacesItsBullet) {
    // Three base font heights per level; the bullet's right edge half a font height left of the item's text,
    // moved by the offset, its top at the line's top moved by the offset.
    MarkupHost      host;
    CtlTextMl::Host h = host.Make();
    h.bullet          = { { 16, 16 }, { 0, 0 }, { 6, 4 }, { 1, -2 } };
    CtlTextMl::SnippetState initial = {};
    initial.textStyle               = -1;
    CtlTextMl::Markup(initial, h, CtlTextMl::Rect { 0, 0, 100, 100 }, nullptr,
                      L"a<indent>b<br>c</indent><br>d<li>e</li><li size=(2,2)>f");
    ASSERT_EQ(host.Lines(), "ab|c|d|e|f");
    EXPECT_EQ(host.pieces[1].x, 30.0f) << "gained inside a line: the pen moves to the margin";
    EXPECT_EQ(host.pieces[2].x, 30.0f);
    EXPECT_EQ(host.pieces[3].x, 0.0f);
    EXPECT_EQ(host.pieces[4].x, 30.0f) << "a list item starts a line, indented";
    ASSERT_EQ(host.images.size(), 2u);
    EXPECT_TRUE(host.images[0].bullet);
    EXPECT_EQ(host.images[0].x1, 30.0f - 5 + 1);
    EXPECT_EQ(host.images[0].x1 - host.images[0].x0, 6.0f) << "the view size without a size";
    EXPECT_EQ(host.images[0].y1, host.pieces[4].y - 2);
    EXPECT_EQ(host.images[0].y1 - host.images[0].y0, 4.0f);
    EXPECT_EQ(host.images[1].x1 - host.images[1].x0, 2.0f) << "the tag's size";
}

TEST(CtlMarkupWalkTest, TheOutRectangleCoversWhatWasPlaced) {
    MarkupHost host;
    CtlTextMl::Rect out = { 40, 100, 0, 0 };
    host.Walk(L"abc<br>de", &out);
    EXPECT_EQ(out.x0, 0.0f);
    EXPECT_EQ(out.x1, 3.0f);
    EXPECT_EQ(out.y1, 100.0f);
    EXPECT_EQ(out.y0, 78.0f);
}

TEST(CtlMarkupWalkTest, OpenTagsBeyondTheStackAreLoggedAndIgnored) {
    std::wstring text;
    for (int i = 0; i < 256; ++i)
        text += L"<b>";
    text += L"<c=5>x</b>y";
    CTestLogCapture capture;
    MarkupHost      host;
    host.Walk(text.c_str());
    ASSERT_EQ(host.Text(), "xy");
    EXPECT_EQ(host.pieces[0].color, 0u) << "the tag past the stack's room";
    EXPECT_EQ(host.pieces[0].attributes, 0x1u);
    EXPECT_EQ(host.pieces[1].attributes, 0x1u) << "255 bold tags still open";
    EXPECT_TRUE(MarkupMentions(MarkupErrors(capture), L"Too many open tags"));
}

TEST(CtlMarkupWalkTest, AWordThatFitsNowhereEndsTheWalkInsteadOfLooping) {
    MarkupHost host;
    EXPECT_FALSE(host.Walk(L"abc", nullptr, 0.5f));
    EXPECT_TRUE(host.pieces.empty());
}

//============================================================================
// The control
//============================================================================
class CtlMarkupTest : public CtlTextFixture {
protected:
    // A markup control 200 x 100 in a scripted parent, showing the text as its decoded text.
    FrameId Control (u32 style, const wchar_t * markup, float width = 200) {
        m_parent   = Place("parent", 0, 0, 0, 400, 200);
        FrameId id = FrameCreate(m_parent, style, 5, CtlTextMlProc, nullptr, nullptr);
        FrameScripts().names[id] = "markup";
        FrameSetRect(id, { 10, 10 }, { width, 100 });
        Show(id, markup);
        return id;
    }
    // The coded text waits for a file that never comes; its decoded text is the test's.
    static void Show (FrameId id, const wchar_t * markup) {
        CtlTextMlSetCodedText(id, TextWordsOfRef(5).c_str());
        FrameTextDecoded decoded = { 0, markup };
        FrameMsgDispatch(FrameLookup(id), FRAME_MSG_TEXT_DECODED, &decoded, nullptr);
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
    }
    static std::vector<FrameId> Children (FrameId id, i32 code) {
        std::vector<FrameId> out;
        for (FrameId child = FrameGetRelative(id, FRAME_REL_FIRST_CHILD, 0); child;
             child         = FrameGetRelative(id, FRAME_REL_NEXT_CHILD, child))
            if (FrameGetChildCode(child) == code)
                out.push_back(child);
        return out;
    }
    static TArray<HGrModel> & TextLayer (FrameId id) { return FrameLookup(id)->content.m_layers[6]; }

    FrameId m_parent = 0;
};

TEST_F(CtlMarkupTest, NamedAndHexColoursDrawTheTextInThatColour) {
    struct Case {
        const wchar_t * markup;
        u32             color;
    };
    const Case cases[] = {
        { L"<c=@Quest>xy", 0xFF00FF00u },
        { L"<c=#32F00d>xy", 0xFF32F00Du },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(CtlTestNarrow(c.markup));
        In([&] {
            FrameId id = Control(0, c.markup);
            ASSERT_EQ(TextLayer(id).Count(), 1u);
            std::vector<u16> drawn = CtlTextTexels(TextLayer(id)[0]);
            TArray<HGrModel> reference;
            FrameTextBuild(id, L"xy", (u32)-1, FrameRectF { 0, 0, 200, 100 }, 0, FRAME_TEXT_STYLE_DEFAULT, 0, c.color,
                           nullptr, &reference);
            ASSERT_EQ(reference.Count(), 1u);
            EXPECT_EQ(drawn, CtlTextTexels(reference[0]));
            TArray<HGrModel> white;
            FrameTextBuild(id, L"xy", (u32)-1, FrameRectF { 0, 0, 200, 100 }, 0, FRAME_TEXT_STYLE_DEFAULT, 0,
                           0xFFFFFFFFu, nullptr, &white);
            EXPECT_NE(drawn, CtlTextTexels(white[0])) << "the colour shows";
            HandleClose(reference[0]);
            HandleClose(white[0]);
            FrameDestroy(m_parent);
        });
    }
}

TEST_F(CtlMarkupTest, AnAnchorBecomesATextButtonWhoseClickNotifiesItsId) {
    In([&] {
        FrameId id = Control(0, L"see <a=7>here</a> now");
        std::vector<FrameId> buttons = Children(id, 2);
        ASSERT_EQ(buttons.size(), 1u);
        wchar_t text[32];
        CtlTextBtnGetText(buttons[0], text, 32);
        EXPECT_EQ(CtlTestNarrow(text), "here");
        std::vector<u32> ids;
        Answer(m_parent, FRAME_MSG_NOTIFY, [&] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == CTLTEXTML_NOTIFY_ANCHOR)
                ids.push_back(((const CtlTextMlAnchorNote *)record->data)->anchorId);
            return FrameCallNext(hdr, data, result);
        });
        FrameSend(buttons[0], CTLTEXTBTN_MSG_CLICK, nullptr, nullptr);
        EXPECT_EQ(ids, std::vector<u32> { 7 });
        // The anchor's text is the button's to draw: the control drew the rest only.
        EXPECT_EQ(TextLayer(id).Count(), 2u);
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlMarkupTest, AClickOnTheAnchorButtonReachesTheParentWithTheAnchorId) {
    FrameId button = 0;
    Vec2    centre = {};
    std::vector<u32> ids;
    In([&] {
        FrameId id = Control(0, L"see <a=7>here</a> now");
        ASSERT_EQ(Children(id, 2).size(), 1u);
        button = Children(id, 2)[0];
        FrameRectInfo info;
        FrameGetRectInfo(&info, button);
        centre = { 10 + info.x + info.width / 2, 10 + info.y + info.height / 2 };
        Answer(m_parent, FRAME_MSG_NOTIFY, [&] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == CTLTEXTML_NOTIFY_ANCHOR)
                ids.push_back(((const CtlTextMlAnchorNote *)record->data)->anchorId);
            return FrameCallNext(hdr, data, result);
        });
    });
    Move(centre.x, centre.y);
    Press(centre.x, centre.y);
    Release(centre.x, centre.y);
    EXPECT_EQ(ids, std::vector<u32> { 7 });
    In([&] { FrameDestroy(m_parent); });
}

TEST_F(CtlMarkupTest, LinkColoursReachTheButtonsAndAnUnchangedOneRedrawsNothing) {
    In([&] {
        FrameId id = Control(0, L"<a=1>one</a> <a=2 color=#102030>two</a>");
        std::vector<FrameId> buttons = Children(id, 2);
        ASSERT_EQ(buttons.size(), 2u);
        u32 color = 0, hover = 0;
        FrameSend(buttons[0], CTLTEXTBTN_MSG_GET_COLOR, nullptr, &color);
        FrameSend(buttons[0], CTLTEXTBTN_MSG_GET_HOVER_COLOR, nullptr, &hover);
        EXPECT_EQ(color, 0xFF64BEEBu);
        EXPECT_EQ(hover, 0xFF78D2FFu);
        FrameSend(buttons[1], CTLTEXTBTN_MSG_GET_COLOR, nullptr, &color);
        FrameSend(buttons[1], CTLTEXTBTN_MSG_GET_HOVER_COLOR, nullptr, &hover);
        EXPECT_EQ(color, 0xFF102030u);
        EXPECT_EQ(hover, 0xFF2E3E4Eu) << "brightened by 30 per channel";

        u32 & invalid = FrameLookup(id)->content.m_invalidLayers;
        ASSERT_EQ(invalid, 0u);
        u32 link = 0xFF00FF00u;
        FrameSend(id, CTLTEXTML_MSG_SET_LINK_COLOR, &link, nullptr);
        EXPECT_NE(invalid, 0u);
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        buttons = Children(id, 2);
        ASSERT_EQ(buttons.size(), 2u);
        FrameSend(buttons[0], CTLTEXTBTN_MSG_GET_COLOR, nullptr, &color);
        EXPECT_EQ(color, 0xFF00FF00u) << "the buttons are made again with it";
        FrameSend(id, CTLTEXTML_MSG_SET_LINK_COLOR, &link, nullptr);
        EXPECT_EQ(invalid, 0u);
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlMarkupTest, AWrappedAnchorIsTwoButtonsWhoseTextsJoin) {
    In([&] {
        float   word  = FrameMeasureText(0, L"abcd ", (u32)-1, FrameRectF { 0, 0, 500, 50 }, 0, 0, 0, nullptr).x;
        FrameId id    = Control(0, L"<a=7 text=stored>abcd efgh</a><a=8>x</a>", word + 2);
        std::vector<FrameId> buttons = Children(id, 2);
        ASSERT_EQ(buttons.size(), 3u);
        wchar_t text[32];
        CtlTextMlGetAnchorText(id, 7, text, 32);
        std::string joined = CtlTestNarrow(text);
        EXPECT_EQ(joined.substr(0, 4), "abcd");
        EXPECT_EQ(joined.substr(joined.size() - 4), "efgh");
        CtlTextMlGetAnchorText(id, 7, text, 3);
        EXPECT_EQ(CtlTestNarrow(text), "ab") << "cut to the buffer";
        CtlTextMlGetAnchorStoredText(id, 7, text, 32);
        EXPECT_EQ(CtlTestNarrow(text), "stored");
        CtlTextMlGetAnchorText(id, 8, text, 32);
        EXPECT_EQ(CtlTestNarrow(text), "x");
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlMarkupTest, CollectedAnchorsArriveByNotificationAndAreNotDrawn) {
    In([&] {
        std::vector<std::pair<u32, std::string>> anchors;
        m_parent = Place("parent", 0, 0, 0, 400, 200);
        Answer(m_parent, FRAME_MSG_NOTIFY, [&] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == CTLTEXTML_NOTIFY_ANCHORS) {
                const CtlTextMlAnchors * list = (const CtlTextMlAnchors *)record->data;
                for (u32 i = 0; i < list->count; ++i)
                    anchors.push_back({ list->anchors[i].anchorId, CtlTestNarrow(list->anchors[i].text) });
            }
            return FrameCallNext(hdr, data, result);
        });
        FrameId id = FrameCreate(m_parent, CTLTEXTML_STYLE_COLLECT_ANCHORS, 5, CtlTextMlProc, nullptr, nullptr);
        FrameSetRect(id, { 10, 10 }, { 200, 100 });
        Show(id, L"a<a=7>link</a><br><a=9>other</a>");
        ASSERT_EQ(anchors.size(), 2u);
        EXPECT_EQ(anchors[0], (std::pair<u32, std::string> { 7, "link" }));
        EXPECT_EQ(anchors[1], (std::pair<u32, std::string> { 9, "other" }));
        EXPECT_TRUE(Children(id, 2).empty());
        EXPECT_EQ(TextLayer(id).Count(), 1u) << "only the plain text";
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlMarkupTest, AnImageIndexWithoutImagesIsLoggedAndShowsNothing) {
    In([&] {
        CTestLogCapture capture;
        FrameId         id = Control(0, L"<img=0 size=(16,16)>text");
        EXPECT_TRUE(MarkupMentions(MarkupErrors(capture), L"The image index of an image tag is 0, but only 0 image filenames"));
        EXPECT_TRUE(Children(id, 0).empty());
        EXPECT_EQ(TextLayer(id).Count(), 1u) << "the text after it is shown";
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlMarkupTest, ItMeasuresItsTextAndNothingWithoutOne) {
    In([&] {
        FrameId id = Control(0, L"abc");
        Vec2    size;
        FrameMeasure(id, { 300, 300 }, &size);
        Vec2 expected = FrameMeasureText(id, L"abc", (u32)-1, FrameRectF { 0, 0, 300, 300 }, 0,
                                         FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
        EXPECT_EQ(size.x, expected.x);
        EXPECT_EQ(size.y, expected.y);
        FrameId empty = FrameCreate(m_parent, 0, 6, CtlTextMlProc, nullptr, nullptr);
        FrameMeasure(empty, { 300, 300 }, &size);
        EXPECT_EQ(size.x, 0.0f);
        EXPECT_EQ(size.y, 0.0f);
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlMarkupTest, TheParentMayEditTheDecodedTextAndTheTailIsItsAnswer) {
    In([&] {
        m_parent = Place("parent", 0, 0, 0, 400, 200);
        Answer(m_parent, FRAME_MSG_NOTIFY, [&] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == CTLTEXTML_NOTIFY_EDIT) {
                TArray<wchar_t> * text = (TArray<wchar_t> *)record->data;
                text->Clear();
                text->Append(L"edited", 7);
            }
            return FrameCallNext(hdr, data, result);
        });
        FrameId id = FrameCreate(m_parent, 0, 5, CtlTextMlProc, nullptr, nullptr);
        CtlTextMlSetEditOnDecode(id, 1);
        Show(id, L"original");
        TArray<wchar_t> tail;
        CtlTextMlGetTail(id, &tail);
        EXPECT_EQ(CtlTestNarrow(tail.Data()), "edited");
        CtlTextMlGetBaseText(id, &tail);
        EXPECT_EQ(std::wstring(tail.Data()), TextWordsOfRef(5));
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlMarkupTest, AnUnterminatedEditOfTheParentIsCutWhereItEnds) {
    In([&] {
        m_parent = Place("parent", 0, 0, 0, 400, 200);
        Answer(m_parent, FRAME_MSG_NOTIFY, [&] (const FrameMsgHdr * hdr, void * data, void * result) {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId == CTLTEXTML_NOTIFY_EDIT) {
                TArray<wchar_t> * text = (TArray<wchar_t> *)record->data;
                text->Clear();
                text->Append(L"abc", 3);
            }
            return FrameCallNext(hdr, data, result);
        });
        FrameId id = FrameCreate(m_parent, 0, 5, CtlTextMlProc, nullptr, nullptr);
        CtlTextMlSetEditOnDecode(id, 1);
        Show(id, L"original");
        TArray<wchar_t> tail;
        CtlTextMlGetTail(id, &tail);
        EXPECT_EQ(CtlTestNarrow(tail.Data()), "abc");
        FrameDestroy(m_parent);
    });
}

TEST_F(CtlMarkupTest, MisusesAreAssertions) {
    In([&] {
        FrameId id = Control(0, L"x");
        EXPECT_ASSERTION(CtlTextMlSetCodedText(id, nullptr), "codedText");
        CtlTextMlImagesMsg msg = { nullptr, 0, nullptr };
        EXPECT_ASSERTION(FrameSend(id, CTLTEXTML_MSG_SET_CODED_TEXT_IMAGES, &msg, nullptr), "msg.codedText");
        msg = { L"x", 2, nullptr };
        EXPECT_ASSERTION(FrameSend(id, CTLTEXTML_MSG_SET_CODED_TEXT_IMAGES, &msg, nullptr),
                         "!(msg.imageCount && !msg.imageFilenames)");
        FrameDestroy(m_parent);
    });
}

}   // namespace
