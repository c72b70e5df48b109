// OsImeTest: tests of the input-method manager path of the input-method bridge, driven through a real hidden window.
// Wine has no IME: the table of loaded manager entries is filled with the test's own procedures.
#include "Base/Os/Win32/Ime/OsImeImm.h"
#include "Base/Os/Win32/Ime/ImeForTest.h"

#include "Base/Rtl/Mem.h"
#include "Base/Os/Win32/Win32ForTest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace {

//============================================================================
// The fake input-method manager
//============================================================================
#define IME_FAKE_WINDOW_CONTEXT ((HIMC)(uintptr_t)0x1000)

struct ImeFake {
    HIMC                      attached;          // the window's context
    unsigned                  created;
    std::vector<HIMC>         destroyed;
    unsigned                  locks;
    std::wstring              comp;
    std::wstring              result;
    LONG                      cursor;
    std::vector<u32>          clauses;
    std::vector<u8>           attrs;
    std::vector<u8>           candidates;        // a CANDIDATELIST block
    UINT                      virtualKey;
    BOOL                      open;
    DWORD                     conversion;
    std::vector<DWORD>        notified;          // action, index, value per call
    std::set<int>             keysDown;
    std::set<int>             keysToggled;
};

ImeFake s_imeFake;

LONG ImeCopyOut (const void * data, size_t bytes, void * buffer, DWORD size) {
    if (!buffer || !size)
        return (LONG)bytes;
    size_t n = bytes < size ? bytes : size;
    memcpy(buffer, data, n);
    return (LONG)n;
}

HIMC WINAPI ImeFakeGetContext (HWND) { return s_imeFake.attached; }
BOOL WINAPI ImeFakeRelease (HWND, HIMC) { return TRUE; }
HIMC WINAPI ImeFakeAssociate (HWND, HIMC himc) {
    HIMC previous      = s_imeFake.attached;
    s_imeFake.attached = himc;
    return previous;
}
HIMC WINAPI ImeFakeCreate () { return (HIMC)(uintptr_t)(0x2000 + ++s_imeFake.created); }
BOOL WINAPI ImeFakeDestroy (HIMC himc) {
    s_imeFake.destroyed.push_back(himc);
    return TRUE;
}
OsImeInputContext * WINAPI ImeFakeLockIMC (HIMC) {
    ++s_imeFake.locks;
    return nullptr;
}
BOOL WINAPI ImeFakeUnlock (HIMC) { return TRUE; }
void * WINAPI ImeFakeLockIMCC (HIMCC) {
    ++s_imeFake.locks;
    return nullptr;
}
BOOL WINAPI ImeFakeUnlockIMCC (HIMCC) { return TRUE; }
DWORD WINAPI ImeFakeIMCCSize (HIMCC) { return 4096; }
BOOL WINAPI ImeFakeConversion (HIMC, DWORD * conversion, DWORD * sentence) {
    *conversion = s_imeFake.conversion;
    *sentence   = 0;
    return TRUE;
}
BOOL WINAPI ImeFakeOpen (HIMC) { return s_imeFake.open; }
LONG WINAPI ImeFakeCompString (HIMC, DWORD index, void * buffer, DWORD size) {
    switch (index) {
        case GCS_COMPSTR:    return ImeCopyOut(s_imeFake.comp.data(), s_imeFake.comp.size() * 2, buffer, size);
        case GCS_RESULTSTR:  return ImeCopyOut(s_imeFake.result.data(), s_imeFake.result.size() * 2, buffer, size);
        case GCS_CURSORPOS:  return s_imeFake.cursor;
        case GCS_COMPCLAUSE: return ImeCopyOut(s_imeFake.clauses.data(), s_imeFake.clauses.size() * 4, buffer, size);
        case GCS_COMPATTR:   return ImeCopyOut(s_imeFake.attrs.data(), s_imeFake.attrs.size(), buffer, size);
    }
    return IMM_ERROR_GENERAL;
}
DWORD WINAPI ImeFakeCandidates (HIMC, DWORD, CANDIDATELIST * list, DWORD size) {
    return (DWORD)ImeCopyOut(s_imeFake.candidates.data(), s_imeFake.candidates.size(), list, size);
}
UINT WINAPI ImeFakeFileName (HKL, LPSTR, UINT) { return 0; }
UINT WINAPI ImeFakeVirtualKey (HWND) { return s_imeFake.virtualKey; }
BOOL WINAPI ImeFakeNotify (HIMC, DWORD action, DWORD index, DWORD value) {
    s_imeFake.notified.insert(s_imeFake.notified.end(), { action, index, value });
    return TRUE;
}

const OsImeImmProcs s_imeFakeProcs = {
    ImeFakeGetContext, ImeFakeLockIMC, ImeFakeUnlock, ImeFakeRelease, ImeFakeAssociate, ImeFakeCreate,
    ImeFakeDestroy, ImeFakeLockIMCC, ImeFakeUnlockIMCC, ImeFakeIMCCSize, ImeFakeConversion, ImeFakeOpen,
    ImeFakeCompString, ImeFakeCandidates, ImeFakeFileName, ImeFakeVirtualKey, ImeFakeNotify,
    nullptr, nullptr, nullptr,
};

SHORT ImeFakeKeyState (int vk) {
    return (SHORT)((s_imeFake.keysDown.count(vk) ? 0x8000 : 0) | (s_imeFake.keysToggled.count(vk) ? 1 : 0));
}

// A CANDIDATELIST block of the strings.
std::vector<u8> ImeCandidateList (const std::vector<std::wstring> & strings, DWORD selection, DWORD pageStart,
                                  DWORD pageSize) {
    size_t head = offsetof(CANDIDATELIST, dwOffset) + strings.size() * sizeof(DWORD);
    size_t size = head;
    for (const std::wstring & s : strings)
        size += (s.size() + 1) * sizeof(wchar_t);
    std::vector<u8> block(size);
    CANDIDATELIST * list = (CANDIDATELIST *)block.data();
    list->dwSize      = (DWORD)size;
    list->dwStyle     = IME_CAND_READ;
    list->dwCount     = (DWORD)strings.size();
    list->dwSelection = selection;
    list->dwPageStart = pageStart;
    list->dwPageSize  = pageSize;
    size_t at = head;
    for (size_t i = 0; i < strings.size(); ++i) {
        list->dwOffset[i] = (DWORD)at;
        memcpy(block.data() + at, strings[i].c_str(), (strings[i].size() + 1) * sizeof(wchar_t));
        at += (strings[i].size() + 1) * sizeof(wchar_t);
    }
    return block;
}

//============================================================================
// The window and the records
//============================================================================
unsigned s_imeProcessKeys;  // VK_PROCESSKEY key downs that reached the window

LRESULT CALLBACK ImeTestWndProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && wParam == VK_PROCESSKEY)
        ++s_imeProcessKeys;
    if (message == WM_DESTROY)
        OsImeWindowDestroyed(window);
    if (OsInputWndProc(window, message, wParam, lParam))
        return 0;
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR)
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND ImeCreateWindow () {
    static ATOM s_class;
    if (!s_class) {
        WNDCLASSW wc     = {};
        wc.lpfnWndProc   = ImeTestWndProc;
        wc.hInstance     = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VdImeTest";
        s_class          = RegisterClassW(&wc);
    }
    return CreateWindowExW(0, L"VdImeTest", L"ime", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// A record with its payload, freed with it.
struct ImeRecord {
    OsInputRecord record = {};
    bool          found  = false;
    ImeRecord () = default;
    ImeRecord (const ImeRecord &) = delete;
    ~ImeRecord () {
        if (record.payload)
            MemFree(record.payload);
    }
};

// Reads every record; keeps the last of the type, frees the rest.
void ImeTake (u32 type, ImeRecord * out, unsigned * count = nullptr) {
    OsInputRecord record;
    unsigned      n = 0;
    while (OsInputTranslateMessage(&record)) {
        if (record.type == type) {
            ++n;
            if (out->record.payload)
                MemFree(out->record.payload);
            out->record = record;
            out->found  = true;
        }
        else if (record.payload)
            MemFree(record.payload);
    }
    if (count)
        *count = n;
}

std::wstring ImeText (const OsImeComposition * comp) {
    return std::wstring((const wchar_t *)(comp + 1));
}

const OsImeClause * ImeClauses (const OsImeComposition * comp) {
    return (const OsImeClause *)((const u8 *)(comp + 1) + comp->textBytes);
}

std::vector<std::wstring> ImeStrings (const OsImeCandidates * cands) {
    std::vector<std::wstring> strings;
    const wchar_t * s = (const wchar_t *)(cands + 1);
    for (u32 i = 0; i < cands->strings; ++i) {
        strings.emplace_back(s);
        s += strings.back().size() + 1;
    }
    return strings;
}

std::wstring ImeReadingText (const OsImeReading * reading) {
    std::wstring text;
    const u32 * slots = (const u32 *)(reading + 1);
    for (u32 i = 0; i < reading->chars; ++i)
        text += (wchar_t)slots[i];
    return text;
}

}   // namespace

//============================================================================
// Fixture: the bridge on a hidden window, the manager faked, the IME enabled
//============================================================================
class ImeTest : public ::testing::Test {
protected:
    HWND m_window = nullptr;

    void SetUp () override {
        s_imeFake          = ImeFake();
        s_imeFake.attached = IME_FAKE_WINDOW_CONTEXT;
        s_imeProcessKeys   = 0;
        OsInputResetForTest();
        OsImeSetImmForTest(&s_imeFakeProcs);
        OsImeSetKeyStateForTest(ImeFakeKeyState);
    }

    void TearDown () override {
        if (m_window)
            DestroyWindow(m_window);
        OsInputResetForTest();
        OsImeSetImmForTest(nullptr);
        OsImeSetLayoutForTest(0);
        OsImeSetIdentityForTest(nullptr, 0, 0, 0, nullptr);
        OsImeSetTextServicesForTest(false);
        OsImeSetKeyStateForTest(nullptr);
    }

    // The bridge as the game window starts it, on the layout.
    void Start (u32 hkl) {
        OsImeSetLayoutForTest(hkl);
        OsImeInitialize();
        m_window = ImeCreateWindow();
        ASSERT_TRUE(m_window);
        OsImeSetWindow(m_window);
        OsImeCmd1(m_window);
        ImeRecord ignored;
        ImeTake(~0u, &ignored);
    }

    void Send (UINT message, WPARAM wParam, u32 lParam) {
        SendMessageW(m_window, message, wParam, (LPARAM)lParam);
    }
};

#define IME_LAYOUT_JAPANESE 0xE0010411u

//============================================================================
// The system's manager
//============================================================================
// Wine's manager has no IME: the bridge loads it, attaches, reads nothing and lets go.
TEST_F(ImeTest, SystemManagerLoadsAndLetsGo) {
    OsImeSetImmForTest(nullptr);
    Start(IME_LAYOUT_JAPANESE);
    EXPECT_TRUE(g_osImeImm.getContext);
    EXPECT_TRUE(g_osImeImm.associateContext);
    EXPECT_TRUE(g_osImeImm.getCompositionStringW);
    EXPECT_TRUE(g_osImeImm.getCandidateListW);
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPCLAUSE | GCS_COMPATTR);
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
    ImeRecord ignored;
    ImeTake(~0u, &ignored);
    DestroyWindow(m_window);
    m_window = nullptr;
    EXPECT_FALSE(g_osImeImm.getContext);
}

//============================================================================
// Composition
//============================================================================
TEST_F(ImeTest, JapaneseClausesAreAbsolute) {
    struct Case {
        const char *     name;
        std::vector<u32> bounds;
        std::vector<u8>  attrs;
        OsImeClause      second;    // the first is always {1, 3, 1}
    };
    const Case cases[] = {
        { "full boundaries", { 0, 2, 4 }, { 1, 1, 2, 2 }, { 3, 5, 2 } },
        // An attribute beyond the known ones reads as 6.
        { "unknown attribute", { 0, 2, 4 }, { 1, 1, 9, 9 }, { 3, 5, 6 } },
        // Boundaries that stop short: the rest is one clause of attribute 0.
        { "boundaries run out", { 0, 2 }, { 1, 1, 2, 2 }, { 3, 5, 0 } },
    };
    Start(IME_LAYOUT_JAPANESE);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        OsImeSetText(L"ab", 2);
        OsImeSetEditSelection(1, 1, 1);
        s_imeFake.comp    = L"\x304B\x306A\x30AB\x30CA";
        s_imeFake.cursor  = 2;
        s_imeFake.clauses = c.bounds;
        s_imeFake.attrs   = c.attrs;
        Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS | GCS_COMPCLAUSE | GCS_COMPATTR);

        ImeRecord got;
        ImeTake(OS_INPUT_IME_COMPOSITION, &got);
        ASSERT_TRUE(got.found);
        const OsImeComposition * comp = (const OsImeComposition *)got.record.payload;
        ASSERT_TRUE(comp);
        EXPECT_EQ(1u, comp->start);
        EXPECT_EQ(5u, comp->end);
        EXPECT_EQ(3u, comp->cursor);
        EXPECT_EQ(1u, comp->composing);
        EXPECT_EQ(0u, comp->korean);
        EXPECT_EQ(L"a\x304B\x306A\x30AB\x30CA" L"b", ImeText(comp));
        ASSERT_EQ(2u, comp->clauseCount);
        EXPECT_EQ(2 * sizeof(OsImeClause), comp->clauseBytes);
        const OsImeClause * clauses = ImeClauses(comp);
        EXPECT_EQ(1u, clauses[0].start);
        EXPECT_EQ(3u, clauses[0].end);
        EXPECT_EQ(1u, clauses[0].attribute);
        EXPECT_EQ(c.second.start, clauses[1].start);
        EXPECT_EQ(c.second.end, clauses[1].end);
        EXPECT_EQ(c.second.attribute, clauses[1].attribute);
    }
}

TEST_F(ImeTest, ResultMovesStartAndEndAndEndsComposing) {
    Start(IME_LAYOUT_JAPANESE);
    OsImeSetText(L"ab", 2);
    OsImeSetEditSelection(1, 1, 1);
    s_imeFake.comp   = L"\x304B\x306A";
    s_imeFake.cursor = 2;
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    s_imeFake.result = L"\x4EEE\x540D\x5B57";
    Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);

    ImeRecord got;
    ImeTake(OS_INPUT_IME_COMPOSITION, &got);
    ASSERT_TRUE(got.found);
    const OsImeComposition * comp = (const OsImeComposition *)got.record.payload;
    ASSERT_TRUE(comp);
    // The composition "\x304B\x306A" at 1..3 is replaced by the three-character result.
    EXPECT_EQ(L"a\x4EEE\x540D\x5B57" L"b", ImeText(comp));
    EXPECT_EQ(4u, comp->start);
    EXPECT_EQ(4u, comp->end);
    EXPECT_EQ(0u, comp->composing);

    // The end of the composition keeps the text and collapses onto the end.
    Send(WM_IME_ENDCOMPOSITION, 0, 0);
    ImeRecord ended;
    ImeTake(OS_INPUT_IME_COMPOSITION, &ended);
    ASSERT_TRUE(ended.found);
    comp = (const OsImeComposition *)ended.record.payload;
    EXPECT_EQ(4u, comp->start);
    EXPECT_EQ(4u, comp->end);
    EXPECT_EQ(0u, comp->clauseCount);
}

TEST_F(ImeTest, OverlongStringsAreCutAndOutsideSelectionsKeptInside) {
    Start(IME_LAYOUT_JAPANESE);
    OsImeSetText(L"ab", 2);
    // The edit control's selection lies past its text.
    OsImeSetEditSelection(9, 7, 9);
    s_imeFake.comp   = std::wstring(300, L'x');
    s_imeFake.cursor = 1000;
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS);

    ImeRecord got;
    ImeTake(OS_INPUT_IME_COMPOSITION, &got);
    ASSERT_TRUE(got.found);
    const OsImeComposition * comp = (const OsImeComposition *)got.record.payload;
    EXPECT_EQ(2u, comp->start);
    EXPECT_EQ(2u + 255u, comp->end);
    EXPECT_EQ(comp->end, comp->cursor);
    EXPECT_EQ(L"ab" + std::wstring(255, L'x'), ImeText(comp));
}

TEST_F(ImeTest, NoContextYieldsNoComposition) {
    Start(IME_LAYOUT_JAPANESE);
    OsImeCmd0(m_window);
    EXPECT_EQ(nullptr, s_imeFake.attached);
    s_imeFake.comp = L"\x304B";
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    ImeRecord got;
    ImeTake(OS_INPUT_IME_COMPOSITION, &got);
    EXPECT_FALSE(got.found);
}

//============================================================================
// Candidates
//============================================================================
TEST_F(ImeTest, JapanesePageStartFollowsSelection) {
    Start(IME_LAYOUT_JAPANESE);
    std::vector<std::wstring> strings;
    for (int i = 0; i < 23; ++i)
        strings.push_back(L"c" + std::to_wstring(i));
    s_imeFake.candidates = ImeCandidateList(strings, 14, 0, 9);
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);

    ImeRecord got;
    ImeTake(OS_INPUT_IME_CANDIDATES_OPEN, &got);
    ASSERT_TRUE(got.found);
    const OsImeCandidates * cands = (const OsImeCandidates *)got.record.payload;
    ASSERT_TRUE(cands);
    EXPECT_EQ(1u, cands->vertical);
    EXPECT_EQ(23u, cands->total);
    EXPECT_EQ(14, cands->selected);
    EXPECT_EQ(9u, cands->pageStart);
    EXPECT_EQ(9u, cands->pageSize);
    std::vector<std::wstring> page = ImeStrings(cands);
    ASSERT_EQ(9u, page.size());
    EXPECT_EQ(L"c9", page.front());
    EXPECT_EQ(L"c17", page.back());

    Send(WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 1);
    ImeRecord closed;
    ImeTake(OS_INPUT_IME_CANDIDATES_CLOSE, &closed);
    EXPECT_TRUE(closed.found);
}

TEST_F(ImeTest, SimplifiedChinesePagesHoldNineCharacters) {
    struct Case {
        DWORD                     selection;
        u32                       pageStart;
        std::vector<std::wstring> page;
    };
    // Lengths 3, 4, 2 | 2, 5, 1 | 9: a candidate that would pass nine characters starts a page.
    const std::vector<std::wstring> strings = { L"abc", L"defg", L"hi", L"jk", L"lmnop", L"q", L"rstuvwxyz" };
    const Case cases[] = {
        { 0, 0, { L"abc", L"defg", L"hi" } },
        { 3, 3, { L"jk", L"lmnop", L"q" } },
        { 5, 3, { L"jk", L"lmnop", L"q" } },
        { 6, 6, { L"rstuvwxyz" } },
    };
    // A recognised Simplified Chinese IME (file and version of the table).
    OsImeSetIdentityForTest("MSSCIPYA.IME", 5, 3, 0, nullptr);
    Start(0xE0010804u);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.selection);
        s_imeFake.candidates = ImeCandidateList(strings, c.selection, 0, 10);
        Send(WM_IME_NOTIFY, IMN_CHANGECANDIDATE, 1);
        ImeRecord got;
        ImeTake(OS_INPUT_IME_CANDIDATES, &got);
        ASSERT_TRUE(got.found);
        const OsImeCandidates * cands = (const OsImeCandidates *)got.record.payload;
        EXPECT_EQ(0u, cands->vertical);
        EXPECT_EQ((i32)c.selection, cands->selected);
        EXPECT_EQ(c.pageStart, cands->pageStart);
        EXPECT_EQ(c.page.size(), cands->pageSize);
        EXPECT_EQ(c.page, ImeStrings(cands));
    }
}

TEST_F(ImeTest, MalformedCandidateListIsRefused) {
    Start(IME_LAYOUT_JAPANESE);
    // A count far beyond the block it came in.
    s_imeFake.candidates = ImeCandidateList({ L"a", L"b" }, 0, 0, 9);
    ((CANDIDATELIST *)s_imeFake.candidates.data())->dwCount = 0x10000000;
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
    ImeRecord got;
    ImeTake(OS_INPUT_IME_CANDIDATES_OPEN, &got);
    EXPECT_FALSE(got.found);
}

//============================================================================
// Commands
//============================================================================
TEST_F(ImeTest, CommandsNotifyTheContext) {
    Start(IME_LAYOUT_JAPANESE);
    OsImeCmd4(m_window, 0, 7);
    OsImeCmdReset5(m_window);
    OsImeCmdReset6(m_window);
    OsImeCmdCandidatePos(m_window, 0);
    const std::vector<DWORD> expected = {
        NI_SELECTCANDIDATESTR, 0, 7, NI_SETCANDIDATE_PAGESTART, 0, 7, NI_COMPOSITIONSTR, CPS_CANCEL, 0,
        NI_COMPOSITIONSTR, CPS_COMPLETE, 0, NI_CLOSECANDIDATE, 0, 0,
    };
    EXPECT_EQ(expected, s_imeFake.notified);
}

//============================================================================
// Discarded key chords
//============================================================================
TEST_F(ImeTest, ProcessKeyChordsAreDiscarded) {
    struct Case {
        const char * name;
        UINT         message;
        bool         control;
        bool         shift;
        UINT         key;
        bool         discarded;
    };
    const Case cases[] = {
        { "Ctrl+Space", WM_KEYDOWN, true, false, VK_SPACE, true },
        { "Ctrl+Shift+F10", WM_KEYDOWN, true, true, VK_F10, true },
        { "Alt+F10", WM_SYSKEYDOWN, false, false, VK_F10, false },
        { "Shift+F10", WM_KEYDOWN, false, true, VK_F10, false },
        { "F2", WM_KEYDOWN, false, false, VK_F2, true },
        { "Ctrl+A", WM_KEYDOWN, true, false, 'A', false },
    };
    Start(IME_LAYOUT_JAPANESE);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        s_imeFake.keysDown.clear();
        if (c.control)
            s_imeFake.keysDown.insert(VK_CONTROL);
        if (c.shift)
            s_imeFake.keysDown.insert(VK_SHIFT);
        s_imeFake.virtualKey = c.key;
        s_imeProcessKeys     = 0;
        PostMessageW(m_window, c.message, VK_PROCESSKEY, 1);
        bool quit = false;
        while (OsInputPoll(&quit) && !quit) {}
        EXPECT_EQ(c.discarded ? 0u : 1u, s_imeProcessKeys);
    }
    ImeRecord ignored;
    ImeTake(~0u, &ignored);
}

//============================================================================
// Characters of Simplified Chinese IMEs not recognised
//============================================================================
TEST_F(ImeTest, SimplifiedChineseCharactersFromTheIme) {
    struct Case {
        const char * name;
        u32          hkl;       // the device number is the IME's kind
        wchar_t      ch;
        int          keyDown;   // 0: none
        bool         capsLock;
        BOOL         open;
        DWORD        conversion;
        bool         imeChar;
    };
    const Case cases[] = {
        { "open, converting", 0xE0010804u, L'a', 0, false, TRUE, IME_CMODE_NATIVE, true },
        { "open, passing through", 0xE0010804u, L'a', 0, false, TRUE, IME_CMODE_NOCONVERSION | IME_CMODE_SYMBOL, false },
        { "closed", 0xE0010804u, L'a', 0, false, FALSE, IME_CMODE_NATIVE, false },
        { "Shift held", 0xE0010804u, L'a', VK_SHIFT, false, TRUE, IME_CMODE_NATIVE, false },
        { "kind 4, Caps Lock on", 0xE0040804u, L'a', 0, true, FALSE, 0, true },
        { "kind 4, keypad star", 0xE0040804u, L'*', VK_MULTIPLY, true, TRUE, IME_CMODE_NATIVE, false },
        { "kind 5, keypad digit", 0xE0050804u, L'7', VK_NUMPAD7, false, TRUE, IME_CMODE_NATIVE, false },
        { "kind 5, top-row digit", 0xE0050804u, L'7', 0, false, TRUE, IME_CMODE_NATIVE, true },
        { "kind 33", 0xE0210804u, L'a', 0, false, TRUE, IME_CMODE_NATIVE, false },
    };
    OsImeSetIdentityForTest("x.ime", 1, 0, 0, nullptr);
    Start(IME_LAYOUT_JAPANESE);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        Send(WM_INPUTLANGCHANGE, 0, c.hkl);
        s_imeFake.keysDown.clear();
        s_imeFake.keysToggled.clear();
        if (c.keyDown)
            s_imeFake.keysDown.insert(c.keyDown);
        if (c.capsLock)
            s_imeFake.keysToggled.insert(VK_CAPITAL);
        s_imeFake.open       = c.open;
        s_imeFake.conversion = c.conversion;
        Send(WM_CHAR, c.ch, 1);
        ImeRecord got;
        ImeTake(OS_INPUT_IME_CHAR, &got);
        EXPECT_EQ(c.imeChar, got.found);
        if (got.found) {
            EXPECT_EQ((i32)c.ch, got.record.value);
        }
    }
}

//============================================================================
// Input-language indicator
//============================================================================
TEST_F(ImeTest, IndicatorMapping) {
    struct Case {
        const char * name;
        u32          hkl;
        const char * file;      // the IME file (its name picks the kind of some)
        BOOL         open;
        DWORD        conversion;
        i32          value;
        i32          lang;
    };
    const DWORD native = IME_CMODE_NATIVE;
    const Case cases[] = {
        { "Japanese open", IME_LAYOUT_JAPANESE, "x.ime", TRUE, 0, 1, IME_LANG_JAPANESE },
        { "Japanese closed", IME_LAYOUT_JAPANESE, "x.ime", FALSE, native, 0, IME_LANG_JAPANESE },
        { "Korean alphanumeric", 0xE0010412u, "x.ime", TRUE, 0, 0, IME_LANG_KOREAN },
        { "Korean native", 0xE0010412u, "x.ime", TRUE, native, 1, IME_LANG_KOREAN },
        { "Traditional device 6", 0xE0060404u, "x.ime", TRUE, native, 1 | 6 << 16, IME_LANG_CHT },
        { "Traditional device 31", 0xE01F0404u, "x.ime", TRUE, native, 1 | 10 << 16, IME_LANG_CHT },
        { "Traditional device 32", 0xE0200404u, "x.ime", TRUE, native, 1 | 11 << 16, IME_LANG_CHT },
        { "Traditional device 12", 0xE00C0404u, "x.ime", TRUE, native, 1, IME_LANG_CHT },
        { "Traditional alphanumeric", 0xE0060404u, "x.ime", TRUE, 0, 0, IME_LANG_CHT },
        { "Simplified kind 3", 0xE0030804u, "x.ime", TRUE, native, 1 | 3 << 16, IME_LANG_CHS },
        { "Simplified kind 14", 0xE00E0804u, "x.ime", TRUE, native, 1 | 6 << 16, IME_LANG_CHS },
        { "Simplified winabc", 0xE0070804u, "C:\\ime\\WINABC.IME", TRUE, native, 1 | 4 << 16, IME_LANG_CHS },
        { "Simplified pyjj4", 0xE0070804u, "pyjj4.ime", TRUE, native, 1 | 7 << 16, IME_LANG_CHS },
        { "Simplified unispim5", 0xE0070804u, "unispim5.ime", TRUE, native, 1 | 8 << 16, IME_LANG_CHS },
        { "Simplified kind 7", 0xE0070804u, "x.ime", TRUE, native, 1, IME_LANG_CHS },
        { "Simplified closed", 0xE0030804u, "x.ime", FALSE, native, 0, IME_LANG_CHS },
    };
    Start(IME_LAYOUT_JAPANESE);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        OsImeSetIdentityForTest(c.file, 1, 0, 0, nullptr);
        s_imeFake.open       = c.open;
        s_imeFake.conversion = c.conversion;
        Send(WM_INPUTLANGCHANGE, 0, c.hkl);
        ImeRecord got;
        ImeTake(OS_INPUT_IME_LANGUAGE, &got);
        ASSERT_TRUE(got.found);
        EXPECT_EQ(c.value, got.record.value);
        EXPECT_EQ(c.lang, got.record.flag);
    }
}

//============================================================================
// Switching to and from a text service
//============================================================================
TEST_F(ImeTest, SwitchToTextServiceLeavesNoImmContext) {
    OsImeSetTextServicesForTest(true);
    Start(IME_LAYOUT_JAPANESE);
    ASSERT_FALSE(g_osImeFlags.textServicesMode);
    HIMC own = s_imeFake.attached;
    ASSERT_NE(IME_FAKE_WINDOW_CONTEXT, own);
    ASSERT_NE(nullptr, own);

    Send(WM_INPUTLANGCHANGE, 0, 0x04090409u);
    EXPECT_TRUE(g_osImeFlags.textServicesMode);
    // The window's own context is back; ours is gone, and so is the manager.
    EXPECT_EQ(IME_FAKE_WINDOW_CONTEXT, s_imeFake.attached);
    EXPECT_EQ(std::vector<HIMC>{ own }, s_imeFake.destroyed);
    EXPECT_EQ(nullptr, g_osImeImm.getContext);
    // The manager posts no indicator of its own (x 0); text services, now
    // in charge, may post theirs (x 1) when they take the focus.
    ImeRecord none;
    ImeTake(OS_INPUT_IME_LANGUAGE, &none);
    EXPECT_TRUE(!none.found || none.record.x == 1);

    // Back to an IMM IME: a new context of ours, attached since the IME stayed enabled.
    Send(WM_INPUTLANGCHANGE, 0, IME_LAYOUT_JAPANESE);
    EXPECT_FALSE(g_osImeFlags.textServicesMode);
    EXPECT_NE(IME_FAKE_WINDOW_CONTEXT, s_imeFake.attached);
    EXPECT_NE(own, s_imeFake.attached);
    EXPECT_NE(nullptr, s_imeFake.attached);
    ImeRecord back;
    ImeTake(OS_INPUT_IME_LANGUAGE, &back);
    EXPECT_TRUE(back.found);

    // The window's end gives the window its own context back.
    DestroyWindow(m_window);
    m_window = nullptr;
    EXPECT_EQ(IME_FAKE_WINDOW_CONTEXT, s_imeFake.attached);
}

//============================================================================
// Reading string
//============================================================================
namespace {
UINT WINAPI ImeFakeReadingEntry (HIMC, UINT size, LPWSTR buffer, PINT error, BOOL * vertical, PUINT maxLen) {
    static const wchar_t reading[] = L"\x3105\x3106\x3107";
    *error    = 1;
    *vertical = FALSE;
    *maxLen   = 4;
    if (buffer && size >= 3)
        memcpy(buffer, reading, 3 * sizeof(wchar_t));
    return 3;
}
}   // namespace

TEST_F(ImeTest, ReadingStringComesOnlyFromTheImeEntry) {
    struct Case {
        const char *              name;
        OsImeGetReadingStringProc entry;
        std::wstring              text;
        i32                       cursor;
    };
    const Case cases[] = {
        { "with the entry", ImeFakeReadingEntry, L"\x3105\x3106\x3107", 1 },
        // The private block's offsets are 32-bit layouts: never read in a 64-bit process.
        { "without the entry", nullptr, L"", -1 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        // A recognised Traditional Chinese IME whose private notification 16 carries the reading.
        OsImeSetIdentityForTest("TINTLGNT.IME", 5, 0, 0, c.entry);
        if (!m_window)
            Start(0xE0010404u);
        else
            Send(WM_INPUTLANGCHANGE, 0, 0xE0010404u);
        s_imeFake.locks = 0;
        Send(WM_IME_NOTIFY, IMN_PRIVATE, 16);
        ImeRecord got;
        ImeTake(OS_INPUT_IME_READING, &got);
        ASSERT_TRUE(got.found);
        const OsImeReading * reading = (const OsImeReading *)got.record.payload;
        EXPECT_EQ(c.text, ImeReadingText(reading));
        EXPECT_EQ(c.cursor, reading->cursor);
        EXPECT_EQ(reading->chars * 4, reading->bytes);
        if (sizeof(void *) == 8) {
            EXPECT_EQ(0u, s_imeFake.locks);
        }
    }
}

TEST_F(ImeTest, TraditionalCompositionOfUnknownImeIsAReading) {
    Start(0xE0010404u);
    s_imeFake.comp = L"\x3105\x3106";
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    ImeRecord got;
    ImeTake(OS_INPUT_IME_READING, &got);
    ASSERT_TRUE(got.found);
    const OsImeReading * reading = (const OsImeReading *)got.record.payload;
    EXPECT_EQ(1u, reading->horizontal);
    EXPECT_EQ(-1, reading->cursor);
    EXPECT_EQ(L"\x3105\x3106", ImeReadingText(reading));
}

//============================================================================
// Records posted by either path
//============================================================================
TEST_F(ImeTest, PostedRecordsTranslate) {
    Start(IME_LAYOUT_JAPANESE);
    OsInputRecord ready = {};
    ready.type  = OS_INPUT_IME_SELECTION;
    ready.x     = 3;
    ready.value = 1;
    ready.flag  = 4;
    OsImePostRecord(m_window, ready);
    ImeRecord got;
    ImeTake(OS_INPUT_IME_SELECTION, &got);
    ASSERT_TRUE(got.found);
    EXPECT_EQ(3, got.record.x);
    EXPECT_EQ(1, got.record.value);
    EXPECT_EQ(4, got.record.flag);
    EXPECT_EQ(nullptr, got.record.payload);

    struct Case {
        u32  message;
        bool payload;
        u32  type;
    };
    const Case cases[] = {
        { OS_INPUT_MSG_IME_FIRST + 1, true, OS_INPUT_IME_COMPOSITION },
        { OS_INPUT_MSG_IME_FIRST + 2, true, OS_INPUT_IME_CANDIDATES_OPEN },
        { OS_INPUT_MSG_IME_FIRST + 3, true, OS_INPUT_IME_CANDIDATES },
        { OS_INPUT_MSG_IME_FIRST + 4, false, OS_INPUT_IME_CANDIDATES_CLOSE },
        { OS_INPUT_MSG_IME_FIRST + 5, true, OS_INPUT_IME_READING },
        { OS_INPUT_MSG_IME_LAST, false, OS_INPUT_IME_READING_CLOSE },
        { OS_INPUT_MSG_IME_READING, true, OS_INPUT_IME_READING },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.message);
        void * payload = c.payload ? MEM_ALLOCZ(64) : nullptr;
        OsImePost(m_window, c.message, 0, 0, payload);
        ImeRecord record;
        ImeTake(c.type, &record);
        ASSERT_TRUE(record.found);
        EXPECT_EQ(payload, record.record.payload);
        // A message that should carry a payload but has none yields nothing.
        if (c.payload) {
            OsImePost(m_window, c.message, 0, 0, nullptr);
            ImeRecord none;
            ImeTake(c.type, &none);
            EXPECT_FALSE(none.found);
        }
    }
}
