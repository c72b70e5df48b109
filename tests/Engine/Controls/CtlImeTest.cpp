// CtlImeTest: the input method's candidate and reading windows, fed the input layer's reports as the key routing
// delivers them to the focused edit: which side controls show, what the entries and the indicator read, what a
// click asks of the input method, how the reading string measures, and reports that do not fit.
#include "CtlTestFixture.h"

#include "Engine/Controls/CtlInt.h"
#include "Engine/Frame/FrameForTest.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <string.h>

// The input layer's seam for its synthetic key presses (ImeForTest.h, whose text-services headers do not mix with
// this program's Windows headers).
void OsImeSetKeyPressForTest (void (* proc)(u8 vk));

namespace {

const FrameId IME_ROOT = 1;
// The reading window's borders: 3 left and right, 2 top and bottom.
const float IME_READING_BORDER_W = 6, IME_READING_BORDER_H = 4;

// The input layer's candidate report: vertical, total, first label, selected, page start, page size, on page.
struct ImeCandWords {
    u32 vertical;
    u32 total;
    u32 firstLabel;
    i32 selected;
    u32 pageStart;
    u32 pageSize;
    u32 curPageSize;
};

std::vector<std::wstring> ImeTexts (u32 count, const wchar_t * prefix = L"c") {
    std::vector<std::wstring> out;
    for (u32 i = 0; i < count; ++i)
        out.push_back(prefix + std::to_wstring(i));
    return out;
}

// How many of the models the last render drew show the solid colour.
u32 ImeSolidModels (u32 argb) {
    HGrTexture ref = GrBuildSolidColorTexture(&argb);
    void *     refBits = nullptr;
    u32        refFormat;
    Coord2u    refDims;
    IGrTexture2dGetData(IGrTextureFromHandle(ref))->GetLevel(0, &refBits, &refFormat, &refDims);
    u32              found  = 0;
    u32              count  = 0;
    const HGrModel * models = FrameCacheGetModelsForTest(&count);
    for (u32 i = 0; i < count; ++i) {
        const CGrModel * object = IGrModelFromHandle(models[i]);
        if (!object->m_submodel.Count() || !object->m_submodel[0].material->m_textureSet)
            continue;
        CIGrTexture * texture = object->m_submodel[0].material->m_textureSet->m_texture[0];
        void *        bits    = nullptr;
        u32           format;
        Coord2u       dims;
        if (!texture)
            continue;
        IGrTexture2dGetData(texture)->GetLevel(0, &bits, &format, &dims);
        found += bits && refBits && format == refFormat && dims.x == refDims.x && dims.y == refDims.y &&
                 !memcmp(bits, refBits, ImgCalcFormatLevelSize(format, dims, 0));
    }
    HandleClose(ref);
    return found;
}

std::string ImeNarrow (const TArray<wchar_t> & text) {
    return text.Count() ? CtlTestNarrow(text.Data()) : std::string();
}

class CtlImeTest : public CtlTextFixture {
protected:
    // The focused edit, as far as the input method's windows see it: it forwards the candidate reports to its child
    // 1 and the reading reports to its child 2, creating each on the first, and places them under itself.
    void SetUp () override {
        CtlTextFixture::SetUp();
        In([this] {
            edit = Place("edit", 0, 100, 400, 300, 20);
            FrameSetFocus(edit);
        });
        auto forward = [this] (i32 code, FrameProc proc) {
            return [this, code, proc] (const FrameMsgHdr *, void * data, void *) {
                FrameId window = FrameGetChild(edit, code);
                if (!window)
                    window = FrameCreate(edit, 0x120, code, proc, nullptr, nullptr);
                FrameSend(window, CTL_IME_MSG_REPORT, data, nullptr);
                Vec2 size = {};
                FrameMeasure(window, Vec2 { 0, 0 }, &size);
                FrameSetRect(window, Vec2 { 0, -size.y }, size);
                return 1;
            };
        };
        Answer(edit, FRAME_MSG_IME_CANDIDATES, forward(1, CtlImeCandProc));
        Answer(edit, FRAME_MSG_IME_CANDIDATES_OPEN, forward(1, CtlImeCandProc));
        Answer(edit, FRAME_MSG_IME_READING, forward(2, CtlImeReadingProc));
    }

    void FeedCandidates (const ImeCandWords & w, const std::vector<std::wstring> & texts) {
        std::vector<wchar_t> block;
        for (const std::wstring & text : texts)
            block.insert(block.end(), text.c_str(), text.c_str() + text.size() + 1);
        FeedCandidateBlock(w, block.data(), (u32)(block.size() * sizeof(wchar_t)));
    }

    void FeedCandidateBlock (const ImeCandWords & w, const wchar_t * block, u32 bytes) {
        u32  words[8] = { w.vertical, w.total, w.firstLabel, (u32)w.selected, w.pageStart, w.pageSize,
                          w.curPageSize, bytes };
        u8 * payload  = (u8 *)MEM_ALLOC(sizeof(words) + bytes);
        memcpy(payload, words, sizeof(words));
        memcpy(payload + sizeof(words), block, bytes);
        Feed({ Rec(OS_INPUT_IME_CANDIDATES_OPEN, 0, 0, 0, 0, payload) });
    }

    // The input layer's reading report: one 32-bit unit per character.
    void FeedReading (u32 horizontal, const std::wstring & chars, i32 cursor, u32 count) {
        u32  head[4] = { horizontal, count, (u32)cursor, (u32)chars.size() * 4 };
        u8 * payload = (u8 *)MEM_ALLOC(sizeof(head) + chars.size() * 4);
        memcpy(payload, head, sizeof(head));
        for (size_t i = 0; i < chars.size(); ++i) {
            u32 unit = (u16)chars[i];
            memcpy(payload + sizeof(head) + i * 4, &unit, 4);
        }
        Feed({ Rec(OS_INPUT_IME_READING, 0, 0, 0, 0, payload) });
    }

    FrameId Cand () { return FrameGetChild(edit, 1); }
    FrameId Reading () { return FrameGetChild(edit, 2); }
    FrameId Child (i32 code) { return FrameGetChild(Cand(), code); }
    FrameId Entry (u32 k) { return Child(2 + (i32)k); }

    // "shown" or "hidden", then "/enabled" or "/disabled".
    std::string SideState (i32 code) {
        FrameId child = Child(code);
        return std::string(FrameIsShown(child) ? "shown" : "hidden") + (FrameIsEnabled(child) ? "/enabled" : "/disabled");
    }

    std::string Indicator () {
        TArray<wchar_t> text;
        CtlTextGetText(Child(14), &text);
        return ImeNarrow(text);
    }

    // One letter per entry: '-' hidden, 'x' shown but disabled, 'o' enabled, 'S' enabled and selected.
    std::string Entries () {
        std::string out;
        for (u32 k = 0; k < 10; ++k) {
            FrameId entry = Entry(k);
            out += !FrameIsShown(entry)                  ? '-'
                 : !FrameIsEnabled(entry)                ? 'x'
                 : CtlTextSelectableGetSelection(entry) ? 'S'
                                                        : 'o';
        }
        return out;
    }

    // The input method's commands that reached the device: "command:value:value2".
    std::string TakeImeCommands () {
        std::string out;
        for (const DdiCommand * record : m_backend.AllRecords()) {
            if (record->type != DDI_CMD_IME)
                continue;
            const DdiCmdIme * ime = (const DdiCmdIme *)record;
            out += (out.empty() ? "" : " ") + std::to_string(ime->command) + ":" + std::to_string(ime->value) + ":" +
                   std::to_string(ime->value2);
        }
        m_backend.Clear();
        return out;
    }

    // Where a child of the candidate window stands in the window's client area: {x0, y0, x1, y1}.
    static FrameRectF Box (FrameId child) {
        FrameRectInfo info = {};
        FrameGetRectInfo(&info, child);
        return FrameRectF { info.x, info.y, info.x + info.width, info.y + info.height };
    }

    void ClickEntry (u32 k) { ClickChild(2 + (i32)k); }

    void ClickChild (i32 code) {
        Vec2 centre = {};
        In([&] {
            FrameRectF box = Box(Child(code));
            FrameMapPoint(Cand(), IME_ROOT, Vec2 { (box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2 }, &centre);
        });
        Press(centre.x, centre.y);
        Release(centre.x, centre.y);
    }

    FrameId edit = 0;
};

//============================================================================
// Candidates
//============================================================================
TEST_F(CtlImeTest, AVerticalReportWithASelectionShowsOnlyTheScrollBar) {
    FeedCandidates({ 1, 25, 1, 12, 10, 10, 10 }, ImeTexts(10));
    In([&] {
        ASSERT_TRUE(Cand());
        EXPECT_EQ(SideState(13), "shown/enabled");
        EXPECT_FALSE(FrameIsShown(Child(0))) << "next page";
        EXPECT_FALSE(FrameIsShown(Child(1))) << "previous page";
        EXPECT_FALSE(FrameIsShown(Child(14))) << "indicator";
        CtlScrollRange range = {};
        CtlScrollGetRange(&range, Child(13));
        u32 page = 0;
        i32 pos  = 0;
        FrameSend(Child(13), CTL_SCROLL_MSG_GET_SIZE, nullptr, &page);
        FrameSend(Child(13), CTL_SCROLL_MSG_GET_POS, nullptr, &pos);
        EXPECT_EQ(range.min, 0);
        EXPECT_EQ(range.max, 24);
        EXPECT_EQ(page, 10u);
        EXPECT_EQ(pos, 10);
        EXPECT_EQ(Entries(), "ooSooooooo") << "candidate 12 is the page's third";
        TArray<wchar_t> text;
        CtlTextSelectableGetText(Entry(9), &text);
        EXPECT_EQ(ImeNarrow(text), "c9");
        CtlTextSelectableNumber number = {};
        FrameSend(Entry(9), CTLTEXTSEL_MSG_GET_NUMBER, nullptr, &number);
        EXPECT_EQ(number.number, 0) << "label 10 reads 0";
        EXPECT_EQ(number.columnWidth, 24.0f);
    });
    // The scroll bar sits at the right edge at full height; the entries fill the rest from the top down.
    Feed({});
    In([&] {
        Vec2 window = {};
        FrameMeasure(Cand(), Vec2 { 0, 0 }, &window);
        FrameRectF bar = Box(Child(13)), first = Box(Entry(0)), second = Box(Entry(1)), last = Box(Entry(9));
        EXPECT_EQ(bar.x1, window.x);
        EXPECT_EQ(bar.y0, 0.0f);
        EXPECT_EQ(bar.y1, window.y);
        EXPECT_EQ(first.x0, 0.0f);
        EXPECT_EQ(first.x1, bar.x0);
        EXPECT_EQ(first.y1, window.y);
        EXPECT_EQ(second.y1, first.y0);
        EXPECT_EQ(last.y0, 0.0f) << "the entries fill the height they measured";
    });
}

TEST_F(CtlImeTest, AHorizontalReportOnPageTwoOfThreeWithoutASelectionEnablesBothPageButtonsAndReadsTwoOfThree) {
    FeedCandidates({ 0, 25, 1, -1, 10, 10, 10 }, ImeTexts(10));
    In([&] {
        EXPECT_EQ(SideState(0), "hidden/enabled");
        EXPECT_EQ(SideState(1), "hidden/enabled");
        EXPECT_FALSE(FrameIsShown(Child(13)));
        EXPECT_TRUE(FrameIsShown(Child(14)));
        EXPECT_EQ(Indicator(), "2/3");
        EXPECT_EQ(Entries(), "oooooooooo");
        EXPECT_EQ(CtlTextSelectableGetState(Entry(0)), 0u) << "nothing to select without a selection";
        CtlTextSelectableNumber number = {};
        FrameSend(Entry(0), CTLTEXTSEL_MSG_GET_NUMBER, nullptr, &number);
        EXPECT_EQ(number.number, 1);
        EXPECT_EQ(number.columnWidth, 16.0f);
    });
}

TEST_F(CtlImeTest, TheCandidateWindowLaysATranslucentBackgroundUnderItsEntries) {
    Feed({});
    In([&] { EXPECT_EQ(ImeSolidModels(0x80000000u), 0u); });
    FeedCandidates({ 1, 3, 1, 0, 0, 3, 3 }, ImeTexts(3));
    Feed({});
    In([&] { EXPECT_EQ(ImeSolidModels(0x80000000u), 1u); });
}

// The page buttons follow the page; with a selection the horizontal window shows them and counts candidates.
struct ImeSideCase {
    const char * name;
    ImeCandWords words;
    u32          texts;
    const char * next;
    const char * prev;
    const char * indicator;
    const char * entries;
};

class CtlImeSideTest : public CtlImeTest, public ::testing::WithParamInterface<ImeSideCase> {};

TEST_P(CtlImeSideTest, PageButtonsAndIndicatorFollowThePage) {
    const ImeSideCase & c = GetParam();
    FeedCandidates(c.words, ImeTexts(c.texts));
    In([&] {
        EXPECT_EQ(SideState(0), c.next);
        EXPECT_EQ(SideState(1), c.prev);
        EXPECT_EQ(Indicator(), c.indicator);
        EXPECT_EQ(Entries(), c.entries);
        EXPECT_FALSE(FrameIsShown(Child(13)));
    });
}

const ImeSideCase s_imeSideCases[] = {
    { "FirstPage", { 0, 25, 1, 3, 0, 10, 10 }, 10, "shown/enabled", "shown/disabled", "4/25", "oooSoooooo" },
    { "LastPagePartly", { 0, 25, 1, 24, 20, 10, 5 }, 5, "shown/disabled", "shown/enabled", "25/25", "ooooSxxxxx" },
    { "OnePageOfFive", { 0, 5, 1, -1, 0, 5, 5 }, 5, "hidden/disabled", "hidden/disabled", "1/1", "ooooo-----" },
};
INSTANTIATE_TEST_SUITE_P(Cases, CtlImeSideTest, ::testing::ValuesIn(s_imeSideCases),
                         [] (const ::testing::TestParamInfo<ImeSideCase> & info) { return info.param.name; });

TEST_F(CtlImeTest, TheShownSelectionMovesBetweenReportsAndLeavesThePage) {
    FeedCandidates({ 1, 25, 1, 1, 0, 10, 10 }, ImeTexts(10));
    FeedCandidates({ 1, 25, 1, 7, 0, 10, 10 }, ImeTexts(10));
    In([&] { EXPECT_EQ(Entries(), "oooooooSoo"); });
    FeedCandidates({ 1, 25, 1, 7, 10, 10, 10 }, ImeTexts(10));
    In([&] { EXPECT_EQ(Entries(), "oooooooooo") << "the selected candidate is on another page"; });
}

// The entry at index k of the page chooses candidate page start + k, then closes the list. The fourth entry
// (child 5) chooses page start + 3, the fifth (child 6) page start + 4.
TEST_F(CtlImeTest, ClickingAnEntryChoosesItsCandidateAndClosesTheList) {
    FeedCandidates({ 1, 25, 1, 12, 10, 10, 10 }, ImeTexts(10));
    Feed({});
    TakeImeCommands();
    const struct {
        u32         entry;
        const char * commands;
    } cases[] = { { 3, "3:0:13 2:0:0" }, { 4, "3:0:14 2:0:0" }, { 0, "3:0:10 2:0:0" }, { 9, "3:0:19 2:0:0" } };
    for (const auto & c : cases) {
        ClickEntry(c.entry);
        EXPECT_EQ(TakeImeCommands(), c.commands) << "entry " << c.entry;
    }
}

// The synthetic key presses the page buttons make, as the system would receive them: "next" (Page Down) or
// "prior" (Page Up), one word a press.
std::string g_imeKeyPresses;

void ImeRecordKeyPress (u8 vk) {
    if (!g_imeKeyPresses.empty())
        g_imeKeyPresses += ' ';
    g_imeKeyPresses += vk == 0x22 ? "next" : vk == 0x21 ? "prior" : std::to_string(vk);
}

// The presses go to the recorder while it lives, to the system again after.
struct ImeKeyPressRecorder {
    ImeKeyPressRecorder () { OsImeSetKeyPressForTest(ImeRecordKeyPress); }
    ~ImeKeyPressRecorder () { OsImeSetKeyPressForTest(nullptr); }
};

// ">" turns the input method's page with a Page Down press, "<" with a Page Up; a disabled button at either end of
// the list presses nothing, and neither sends the input method a command of its own.
TEST_F(CtlImeTest, ThePageButtonsPressPageDownAndPageUpForTheInputMethod) {
    ImeKeyPressRecorder recorder;
    const struct {
        const char * name;
        ImeCandWords words;
        u32          texts;
        const char * next;   // what clicking ">" presses
        const char * prev;   // what clicking "<" presses
    } cases[] = {
        { "page two of three", { 0, 25, 1, 12, 10, 10, 10 }, 10, "next", "prior" },
        { "the first page", { 0, 25, 1, 3, 0, 10, 10 }, 10, "next", "" },
        { "the last page", { 0, 25, 1, 24, 20, 10, 5 }, 5, "", "prior" },
    };
    for (const auto & c : cases) {
        FeedCandidates(c.words, ImeTexts(c.texts));
        Feed({});
        TakeImeCommands();
        g_imeKeyPresses.clear();
        ClickChild(0);
        EXPECT_EQ(g_imeKeyPresses, c.next) << c.name << ": >";
        g_imeKeyPresses.clear();
        ClickChild(1);
        EXPECT_EQ(g_imeKeyPresses, c.prev) << c.name << ": <";
        EXPECT_EQ(TakeImeCommands(), "") << c.name;
    }
}

TEST_F(CtlImeTest, TheScrollBarTurnsThePageFromThePageStart) {
    FeedCandidates({ 1, 40, 1, 12, 10, 10, 10 }, ImeTexts(10));
    TakeImeCommands();
    const struct {
        u32         notify;
        i32         data;
        const char * commands;
    } cases[] = {
        { CTL_SCROLL_NOTIFY_LINE_NEXT, 0, "4:0:11" },
        { CTL_SCROLL_NOTIFY_LINE_PREV, 0, "4:0:9" },
        { CTL_SCROLL_NOTIFY_PAGE_NEXT, 0, "4:0:19" },
        { CTL_SCROLL_NOTIFY_PAGE_PREV, 0, "4:0:1" },
        { CTL_SCROLL_NOTIFY_POS, 27, "4:0:27" },
        // The bar keeps inside its range, its last page starting at 30, and the input method hears what it kept.
        { CTL_SCROLL_NOTIFY_POS, 100, "4:0:30" },
    };
    for (const auto & c : cases) {
        In([&] {
            // Each time from page start 10: the window moves only with the input method's next report.
            FrameNotify(Child(13), c.notify, (void *)(intptr_t)c.data, nullptr);
        });
        EXPECT_EQ(TakeImeCommands(), c.commands) << "notification " << c.notify;
    }
}

TEST_F(CtlImeTest, AHorizontalWindowMeasuresItsEntriesAndSideControlsInARow) {
    FeedCandidates({ 0, 25, 1, 3, 0, 3, 3 }, ImeTexts(3, L"ab"));
    Feed({});
    In([&] {
        Vec2 size = {};
        FrameMeasure(Cand(), Vec2 { 0, 0 }, &size);
        float entries = 0, tallest = 0;
        for (u32 k = 0; k < 3; ++k) {
            Vec2 one = {};
            FrameMeasure(Entry(k), Vec2 { 0, 0 }, &one);
            entries += one.x;
            tallest = one.y > tallest ? one.y : tallest;
        }
        float sides = 0;
        for (i32 code : { 14, 0, 1 }) {
            Vec2 one = {};
            FrameMeasure(Child(code), Vec2 { 0, tallest }, &one);
            sides += one.x;
        }
        EXPECT_EQ(size.x, entries + sides + 6 + 0 + 2) << "the gaps left of the indicator and the previous page";
        EXPECT_EQ(size.y, tallest);
        // Placed: the indicator at the right edge, then ">" and "<" leftwards; the entries side by side up to them.
        FrameRectF indicator = Box(Child(14)), next = Box(Child(0)), prev = Box(Child(1));
        FrameRectF first = Box(Entry(0)), last = Box(Entry(2));
        EXPECT_EQ(indicator.x1, size.x);
        EXPECT_EQ(next.x1, indicator.x0 - 6);
        EXPECT_EQ(prev.x1, next.x0);
        EXPECT_EQ(first.x0, 0.0f);
        EXPECT_EQ(last.x1, prev.x0 - 2);
        EXPECT_EQ(last.y1 - last.y0, size.y);
    });
}

TEST_F(CtlImeTest, ALayoutChangeBetweenReportsLaysTheEntriesOutAgain) {
    FeedCandidates({ 1, 3, 1, 0, 0, 3, 3 }, ImeTexts(3));
    Feed({});
    In([&] { EXPECT_EQ(Box(Entry(1)).y1, Box(Entry(0)).y0) << "stacked"; });
    FeedCandidates({ 0, 3, 1, 0, 0, 3, 3 }, ImeTexts(3));
    Feed({});
    In([&] {
        EXPECT_EQ(Box(Entry(1)).x0, Box(Entry(0)).x1) << "side by side";
        EXPECT_EQ(Box(Entry(1)).y0, Box(Entry(0)).y0);
        CtlTextSelectableNumber number = {};
        FrameSend(Entry(0), CTLTEXTSEL_MSG_GET_NUMBER, nullptr, &number);
        EXPECT_EQ(number.columnWidth, 16.0f);
    });
}

// Page sizes beyond the ten entries, a page size of 0, a page that claims more texts than came, a selection past
// the list and a last text without its terminator are brought inside and logged.
struct ImeBadCase {
    const char *              name;
    ImeCandWords              words;
    std::vector<std::wstring> texts;
    const char *              entries;
    const char *              indicator;
};

class CtlImeBadTest : public CtlImeTest, public ::testing::WithParamInterface<ImeBadCase> {};

TEST_P(CtlImeBadTest, AReportThatDoesNotFitIsShownWithinItsBoundsAndLogged) {
    const ImeBadCase & c = GetParam();
    CTestLogCapture    log;
    FeedCandidates(c.words, c.texts);
    In([&] {
        ASSERT_TRUE(Cand());
        EXPECT_EQ(Entries(), c.entries);
        EXPECT_EQ(Indicator(), c.indicator);
    });
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(L"candidate report") != std::wstring::npos;
    EXPECT_EQ(errors, 1);
}

const ImeBadCase s_imeBadCases[] = {
    { "PageSizeAboveTen", { 0, 40, 1, -1, 0, 50, 50 }, ImeTexts(12), "oooooooooo", "1/4" },
    { "PageSizeZero", { 0, 3, 1, -1, 1, 0, 0 }, ImeTexts(0), "x---------", "2/3" },
    { "FewerTextsThanOnThePage", { 0, 25, 1, -1, 0, 10, 10 }, ImeTexts(3), "oooxxxxxxx", "1/3" },
    { "SelectionPastTheList", { 0, 25, 1, 25, 0, 10, 10 }, ImeTexts(10), "oooooooooo", "1/3" },
    { "PageStartPastTheList", { 0, 5, 1, -1, 90, 5, 5 }, ImeTexts(5), "xxxxx-----", "2/1" },
    { "LabelPastTen", { 0, 5, 77, -1, 0, 5, 5 }, ImeTexts(5), "ooooo-----", "1/1" },
};
INSTANTIATE_TEST_SUITE_P(Cases, CtlImeBadTest, ::testing::ValuesIn(s_imeBadCases),
                         [] (const ::testing::TestParamInfo<ImeBadCase> & info) { return info.param.name; });

TEST_F(CtlImeTest, ALastTextWithoutItsTerminatorEndsAtTheBlock) {
    const wchar_t block[] = { L'a', 0, L'b', L'c' };
    FeedCandidateBlock({ 0, 2, 1, -1, 0, 2, 2 }, block, sizeof(block));
    In([&] {
        TArray<wchar_t> text;
        CtlTextSelectableGetText(Entry(1), &text);
        EXPECT_EQ(ImeNarrow(text), "bc");
        EXPECT_EQ(Entries(), "oo--------");
    });
}

TEST_F(CtlImeTest, TheSetUpRecordLetsASkinChangeTheMetrics) {
    static float s_minWidth;
    s_minWidth = 200;
    auto skin  = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
        if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
            ((FrameClassCreate *)data)->baseProc = CtlImeCandProc;
            return 0;
        }
        if (hdr->msgId == CTL_IME_CAND_MSG_SETUP) {
            i32 answer = FrameCallNext(hdr, data, result);
            ((CtlImeCandSetup *)result)->minWidthV = s_minWidth;
            return answer;
        }
        return FrameCallNext(hdr, data, result);
    };
    In([&] {
        FrameId window = FrameCreate(edit, 0x120, 1, skin, nullptr, nullptr);
        EXPECT_EQ(FrameGetChild(window, 13) != 0, true);
    });
    FeedCandidates({ 1, 2, 1, -1, 0, 2, 2 }, ImeTexts(2));
    In([&] {
        Vec2 size = {};
        FrameMeasure(Cand(), Vec2 { 0, 0 }, &size);
        EXPECT_EQ(size.x, 200.0f);
    });
}

//============================================================================
// Reading string
//============================================================================
TEST_F(CtlImeTest, OneReadingTextInVerticalLayoutMeasuresFourLines) {
    FeedReading(0, L"a", -1, 1);
    In([&] {
        ASSERT_TRUE(Reading());
        float font = FrameGetFontHeight(Reading());
        Vec2  text = FrameMeasureText(Reading(), L"a", (u32)-1, FrameRectF { 0, 0, 1000, 1000 }, FRAME_TEXT_ONE_LINE,
                                      FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
        ASSERT_EQ(text.y, font);
        Vec2 size = {};
        FrameMeasure(Reading(), Vec2 { 0, 0 }, &size);
        EXPECT_EQ(size.y, 4 * font + 3 * 2 + IME_READING_BORDER_H) << "four lines two units apart";
        EXPECT_EQ(size.x, (font > text.x ? font : text.x) + IME_READING_BORDER_W);
        FrameNcExtents extents = {};
        FrameGetNonclientExtents(&extents, Reading());
        EXPECT_EQ(extents.left, 3.0f);
        EXPECT_EQ(extents.bottom, 2.0f);
        EXPECT_EQ(extents.right, 3.0f);
        EXPECT_EQ(extents.top, 2.0f);
    });
    // Six texts: six lines, no empty ones.
    FeedReading(0, L"abcdef", 2, 6);
    In([&] {
        float font = FrameGetFontHeight(Reading());
        Vec2  size = {};
        FrameMeasure(Reading(), Vec2 { 0, 0 }, &size);
        EXPECT_EQ(size.y, 6 * font + 5 * 2 + IME_READING_BORDER_H);
    });
}

TEST_F(CtlImeTest, AHorizontalReadingStringMeasuresItsTextsThreeUnitsApart) {
    FeedReading(1, L"ab", -1, 2);
    In([&] {
        auto width = [&] (const wchar_t * text) {
            return FrameMeasureText(Reading(), text, (u32)-1, FrameRectF { 0, 0, 1000, 1000 },
                                    FRAME_TEXT_ONE_LINE | FRAME_TEXT_CENTER_Y, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr).x;
        };
        Vec2 size = {};
        FrameMeasure(Reading(), Vec2 { 0, 0 }, &size);
        EXPECT_EQ(size.x, width(L"a") + width(L"b") + 3 + IME_READING_BORDER_W);
        EXPECT_EQ(size.y, FrameGetFontHeight(Reading()) + IME_READING_BORDER_H);
    });
}

// A reading string's texts are cut at twenty, each at 127 characters; a report claiming more texts than its block
// holds shows what it holds and is logged.
TEST_F(CtlImeTest, AReadingReportIsKeptWithinTwentyTextsAndItsBlock) {
    CTestLogCapture log;
    std::wstring    many(25, L'x');
    FeedReading(0, many, -1, 25);
    In([&] {
        float font = FrameGetFontHeight(Reading());
        Vec2  size = {};
        FrameMeasure(Reading(), Vec2 { 0, 0 }, &size);
        EXPECT_EQ(size.y, 20 * font + 19 * 2 + IME_READING_BORDER_H);
    });
    EXPECT_EQ(log.Count(L"reading report"), 0) << "more than twenty is the window's own limit";
    FeedReading(0, L"ab", -1, 9);
    In([&] {
        float font = FrameGetFontHeight(Reading());
        Vec2  size = {};
        FrameMeasure(Reading(), Vec2 { 0, 0 }, &size);
        EXPECT_EQ(size.y, 4 * font + 3 * 2 + IME_READING_BORDER_H) << "two texts";
    });
    EXPECT_EQ(log.Count(L"reading report of 9 texts holds 2"), 1);
}

// A skin above the reading window that notes what it is asked to draw and leaves the drawing to the window.
std::vector<std::string> s_imeReadingDrawn;

i32 ImeReadingSkinProc (const FrameMsgHdr * hdr, void * data, void * result) {
    char line[96];
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlImeReadingProc;
            return 0;
        case FRAME_MSG_DRAW_ELEMENT: {
            const FrameDrawElement * add = (const FrameDrawElement *)data;
            if (add->element == 0)
                break;
            snprintf(line, sizeof(line), "element %u layer %u {%g %g %g %g}", add->element, add->layer, add->x0,
                     add->y0, add->x1, add->y1);
            s_imeReadingDrawn.push_back(line);
            break;
        }
        case CTL_IME_READING_MSG_DRAW_TEXT: {
            const FrameTextRecord * record = (const FrameTextRecord *)data;
            snprintf(line, sizeof(line), "%c {%g %g %g %g} flags %u", (char)record->text[0], record->x0, record->y0,
                     record->x1, record->y1, record->words[0]);
            s_imeReadingDrawn.push_back(line);
            break;
        }
    }
    return FrameCallNext(hdr, data, result);
}

TEST_F(CtlImeTest, TheVerticalReadingStringDrawsTopDownAndMarksTheSelectedText) {
    s_imeReadingDrawn.clear();
    float font = 0;
    In([&] {
        FrameCreate(edit, 0x120, 2, ImeReadingSkinProc, nullptr, nullptr);
        font = FrameGetFontHeight(Reading());
    });
    ASSERT_EQ(font, 10.0f);
    FeedReading(0, L"abc", 1, 3);
    Feed({});
    Vec2 size = {};
    In([&] { FrameMeasure(Reading(), Vec2 { 0, 0 }, &size); });
    float w = size.x - IME_READING_BORDER_W, top = size.y - IME_READING_BORDER_H;
    char  expected[256];
    snprintf(expected, sizeof(expected),
             "a {0 %g %g %g} flags 16 | element 1 layer 4 {0 %g %g %g} | b {0 %g %g %g} flags 16 | "
             "c {0 %g %g %g} flags 16",
             top - 10, w, top, top - 22, w, top - 12, top - 22, w, top - 12, top - 34, w, top - 24);
    std::string drawn;
    for (const std::string & line : s_imeReadingDrawn)
        drawn += (drawn.empty() ? "" : " | ") + line;
    EXPECT_EQ(drawn, expected);
    s_imeReadingDrawn.clear();
}

TEST_F(CtlImeTest, TheHorizontalReadingStringDrawsItsTextsThreeUnitsApart) {
    s_imeReadingDrawn.clear();
    In([&] { FrameCreate(edit, 0x120, 2, ImeReadingSkinProc, nullptr, nullptr); });
    FeedReading(1, L"ab", 0, 2);
    Feed({});
    float wa = 0, wb = 0, h = 0;
    In([&] {
        auto width = [&] (const wchar_t * text) {
            return FrameMeasureText(Reading(), text, (u32)-1, FrameRectF { 0, 0, 1000, 1000 },
                                    FRAME_TEXT_ONE_LINE | FRAME_TEXT_CENTER_Y, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr).x;
        };
        wa = width(L"a");
        wb = width(L"b");
        Vec2 size = {};
        FrameMeasure(Reading(), Vec2 { 0, 0 }, &size);
        h = size.y - IME_READING_BORDER_H;
    });
    char expected[160];
    snprintf(expected, sizeof(expected), "a {0 0 %g %g} flags 20 | b {%g 0 %g %g} flags 20", wa, h, wa + 3,
             wa + 3 + wb, h);
    std::string drawn;
    for (const std::string & line : s_imeReadingDrawn)
        drawn += (drawn.empty() ? "" : " | ") + line;
    EXPECT_EQ(drawn, expected) << "no mark in a row";
    s_imeReadingDrawn.clear();
}

TEST_F(CtlImeTest, TheInstanceAccessorsAssertBeforeCreation) {
    In([&] {
        FrameMsgHdr hdr   = {};
        void *      empty = nullptr;
        hdr.param         = &empty;
        hdr.msgId         = CTL_IME_MSG_REPORT;
        FrameImeBlock block = {};
        EXPECT_ASSERTION(CtlImeCandProc(&hdr, &block, nullptr), "ptr");
        FrameImeReading reading = {};
        EXPECT_ASSERTION(CtlImeReadingProc(&hdr, &reading, nullptr), "ptr");
    });
}

}  // namespace
