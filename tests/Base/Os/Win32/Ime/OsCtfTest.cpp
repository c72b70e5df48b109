// OsCtfTest: tests of the text store and the text-services sinks, called as a text service calls them.
#include "Base/Os/Win32/Ime/OsCtfInt.h"
#include "Base/Os/Win32/Ime/ImeForTest.h"
#include "Base/Os/Win32/OsInputInt.h"

#include "Base/Rtl/Mem.h"

#include <gtest/gtest.h>
#include <olectl.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

//============================================================================
// What the bridge posted, read back from the input buffer
//============================================================================
struct CtfPosted {
    u32             message;
    OsInputRecord   record;     // message OS_INPUT_MSG_IME_FIRST
    std::vector<u8> payload;    // the other messages' payloads
};

size_t CtfPayloadBytes (u32 message, const void * payload) {
    switch (message) {
        case 0x8005u: {
            const OsImeComposition * comp = (const OsImeComposition *)payload;
            return sizeof(*comp) + comp->textBytes + comp->clauseBytes;
        }
        case 0x8006u:
        case 0x8007u:
            return sizeof(OsImeCandidates) + ((const OsImeCandidates *)payload)->stringBytes;
        case 0x8009u:
            return sizeof(OsImeReading) + ((const OsImeReading *)payload)->bytes;
    }
    return 0;
}

std::vector<CtfPosted> CtfDrain () {
    std::vector<CtfPosted> posted;
    OsInputMsg             msg;
    while (OsInputBufferRead(&msg)) {
        CtfPosted entry = {};
        entry.message   = msg.message;
        if (msg.payload) {
            if (msg.message == OS_INPUT_MSG_IME_FIRST)
                entry.record = *(const OsInputRecord *)msg.payload;
            else {
                const u8 * bytes = (const u8 *)msg.payload;
                entry.payload.assign(bytes, bytes + CtfPayloadBytes(msg.message, msg.payload));
            }
            MemFree(msg.payload);
        }
        posted.push_back(entry);
    }
    return posted;
}

std::vector<std::wstring> CtfCandidateStrings (const CtfPosted & posted) {
    const OsImeCandidates * head = (const OsImeCandidates *)posted.payload.data();
    const wchar_t *         s    = (const wchar_t *)(head + 1);
    std::vector<std::wstring> strings;
    for (u32 i = 0; i < head->strings; ++i) {
        strings.push_back(s);
        s += strings.back().size() + 1;
    }
    return strings;
}

//============================================================================
// A text service's sink
//============================================================================
class CtfTestSink final : public ITextStoreACPSink {
public:
    std::function<HRESULT(DWORD)> onGrant;
    std::vector<DWORD>            grants;
    unsigned                      layoutChanges = 0;

    STDMETHODIMP QueryInterface (REFIID riid, void ** object) override {
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ITextStoreACPSink))
            return E_NOINTERFACE;
        *object = static_cast<ITextStoreACPSink *>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef () override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release () override {
        ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }
    STDMETHODIMP OnTextChange (DWORD, const TS_TEXTCHANGE *) override { return S_OK; }
    STDMETHODIMP OnSelectionChange () override { return S_OK; }
    STDMETHODIMP OnLayoutChange (TsLayoutCode code, TsViewCookie) override {
        EXPECT_EQ(code, TS_LC_CHANGE);
        ++layoutChanges;
        return S_OK;
    }
    STDMETHODIMP OnStatusChange (DWORD) override { return S_OK; }
    STDMETHODIMP OnAttrsChange (LONG, LONG, ULONG, const TS_ATTRID *) override { return S_OK; }
    STDMETHODIMP OnLockGranted (DWORD kind) override {
        grants.push_back(kind);
        return onGrant ? onGrant(kind) : S_OK;
    }
    STDMETHODIMP OnStartEditTransaction () override { return S_OK; }
    STDMETHODIMP OnEndEditTransaction () override { return S_OK; }

private:
    ULONG m_refs = 1;
};

class CtfStore : public ::testing::Test {
protected:
    void SetUp () override {
        CtfDrain();
        CtfTestReset();
        store = CtfTestCreateStore(nullptr);
        sink  = new CtfTestSink();
        ASSERT_EQ(store->AdviseSink(IID_ITextStoreACPSink, sink, TS_AS_ALL_SINKS), S_OK);
    }
    void TearDown () override {
        store->UnadviseSink(sink);
        sink->Release();
        store->Release();
        CtfTestReset();
        g_osImeFlags = {};
        CtfDrain();
    }

    // Runs `body` under a lock of the kind; returns the session result.
    HRESULT Locked (DWORD kind, std::function<void()> body) {
        sink->onGrant = [body](DWORD) {
            body();
            return S_OK;
        };
        HRESULT session = E_FAIL;
        EXPECT_EQ(store->RequestLock(kind, &session), S_OK);
        sink->onGrant = nullptr;
        return session;
    }

    std::wstring Text () {
        std::wstring text;
        Locked(TS_LF_READ, [&] {
            WCHAR      buffer[64];
            ULONG      chars = 0, runs = 0;
            TS_RUNINFO run;
            LONG       next;
            EXPECT_EQ(store->GetText(0, -1, buffer, 64, &chars, &run, 1, &runs, &next), S_OK);
            text.assign(buffer, chars);
        });
        return text;
    }

    TS_SELECTION_ACP Selection () {
        TS_SELECTION_ACP selection = {};
        Locked(TS_LF_READ, [&] {
            ULONG fetched = 0;
            EXPECT_EQ(store->GetSelection(TS_DEFAULT_SELECTION, 1, &selection, &fetched), S_OK);
            EXPECT_EQ(fetched, 1u);
        });
        return selection;
    }

    void Select (LONG start, LONG end, TsActiveSelEnd ase = TS_AE_END) {
        Locked(TS_LF_READWRITE, [&] {
            TS_SELECTION_ACP selection = {start, end, {ase, FALSE}};
            EXPECT_EQ(store->SetSelection(1, &selection), S_OK);
        });
    }

    CtfTextStore * store = nullptr;
    CtfTestSink *  sink  = nullptr;
};

//============================================================================
// Locks
//============================================================================
TEST_F(CtfStore, WriteRequestUnderReadLockIsQueuedAndGrantedRightAfter) {
    HRESULT inner = E_FAIL;
    bool    wrote = false;
    sink->onGrant = [&](DWORD kind) {
        if (kind == TS_LF_READ) {
            EXPECT_EQ(store->RequestLock(TS_LF_READWRITE, &inner), S_OK);
            // Still under the read lock: no write yet.
            EXPECT_EQ(sink->grants.size(), 1u);
            return S_OK;
        }
        LONG start, end;
        wrote = store->InsertTextAtSelection(0, L"ab", 2, &start, &end, nullptr) == S_OK;
        return S_OK;
    };
    HRESULT session = E_FAIL;
    ASSERT_EQ(store->RequestLock(TS_LF_READ, &session), S_OK);
    EXPECT_EQ(session, S_OK);
    EXPECT_EQ(inner, TS_S_ASYNC);
    EXPECT_EQ(sink->grants, (std::vector<DWORD>{TS_LF_READ, TS_LF_READWRITE}));
    EXPECT_TRUE(wrote);
    // The text service hears once that what it wrote changed the layout.
    EXPECT_EQ(sink->layoutChanges, 1u);
    sink->onGrant = nullptr;
    EXPECT_EQ(Text(), L"ab");
}

TEST_F(CtfStore, RequestsWhileALockIsHeld) {
    struct Case {
        DWORD   held;
        DWORD   requested;
        HRESULT session;
    };
    const Case cases[] = {
        {TS_LF_READ,      TS_LF_READWRITE | TS_LF_SYNC, TS_E_SYNCHRONOUS},
        {TS_LF_READ,      TS_LF_READ | TS_LF_SYNC,      TS_E_SYNCHRONOUS},
        {TS_LF_READ,      TS_LF_READ,                   E_FAIL},
        {TS_LF_READWRITE, TS_LF_READWRITE,              E_FAIL},
        {TS_LF_READWRITE, TS_LF_READ,                   E_FAIL},
        {TS_LF_READWRITE, TS_LF_READWRITE | TS_LF_SYNC, TS_E_SYNCHRONOUS},
    };
    for (const Case & c : cases) {
        sink->grants.clear();
        HRESULT inner = S_OK;
        Locked(c.held, [&] { EXPECT_EQ(store->RequestLock(c.requested, &inner), S_OK); });
        EXPECT_EQ(inner, c.session) << c.held << " " << c.requested;
        // Refused requests are not granted later either.
        EXPECT_EQ(sink->grants.size(), 1u) << c.held << " " << c.requested;
    }
}

TEST_F(CtfStore, MethodsNeedTheirLock) {
    CtfSetText(L"abcdef", 6);
    struct Case {
        const char *            name;
        bool                    write;
        std::function<HRESULT()> call;
    };
    WCHAR            buffer[16];
    ULONG            chars, runs, fetched;
    TS_RUNINFO       run;
    LONG             next, start, end, acp;
    TS_SELECTION_ACP selection = {1, 2, {TS_AE_END, FALSE}};
    TS_TEXTCHANGE    change;
    IDataObject *    data = nullptr;
    RECT             rect;
    BOOL             clipped;
    const Case cases[] = {
        {"GetText", false, [&] { return store->GetText(0, -1, buffer, 16, &chars, &run, 1, &runs, &next); }},
        {"GetSelection", false, [&] { return store->GetSelection(0, 1, &selection, &fetched); }},
        {"GetFormattedText", false, [&] { return store->GetFormattedText(0, 2, &data); }},
        {"GetEndACP", false, [&] { return store->GetEndACP(&acp); }},
        {"GetTextExt", false, [&] { return store->GetTextExt(0, 0, 1, &rect, &clipped); }},
        {"SetSelection", true, [&] { return store->SetSelection(1, &selection); }},
        {"InsertTextAtSelection", true,
         [&] { return store->InsertTextAtSelection(0, L"x", 1, &start, &end, &change); }},
        {"SetText", true, [&] { return store->SetText(0, 0, 1, L"x", 1, &change); }},
    };
    for (const Case & c : cases) {
        EXPECT_EQ(c.call(), TS_E_NOLOCK) << c.name << " without a lock";
        if (c.write)
            Locked(TS_LF_READ, [&] { EXPECT_EQ(c.call(), TS_E_NOLOCK) << c.name << " under a read lock"; });
    }
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(Text(), L"abcdef");
    // Nothing was posted by the refused selection.
    EXPECT_TRUE(CtfDrain().empty());
}

//============================================================================
// Text and selection
//============================================================================
TEST_F(CtfStore, ReadsTheMirroredText) {
    CtfSetText(L"abcdef", 6);
    CtfSetSelection(2, 2, 4);
    Locked(TS_LF_READ, [&] {
        struct Case {
            LONG         start, end;
            ULONG        bufferChars;
            HRESULT      result;
            std::wstring text;
            LONG         next;
        };
        const Case cases[] = {
            {1, -1, 16, S_OK, L"bcdef", 6},
            {1, 4, 16, S_OK, L"bcd", 4},
            {1, -1, 2, S_OK, L"bc", 3},          // cut to the buffer
            {6, -1, 16, S_OK, L"", 6},
            {7, -1, 16, TS_E_INVALIDPOS, L"", 0},
            {4, 2, 16, TS_E_INVALIDPOS, L"", 0},
        };
        for (const Case & c : cases) {
            WCHAR      buffer[16];
            ULONG      chars = 99, runs = 99;
            TS_RUNINFO run   = {};
            LONG       next  = 0;
            EXPECT_EQ(store->GetText(c.start, c.end, buffer, c.bufferChars, &chars, &run, 1, &runs, &next),
                      c.result)
                << c.start << ".." << c.end;
            if (c.result != S_OK)
                continue;
            EXPECT_EQ(std::wstring(buffer, chars), c.text);
            EXPECT_EQ(next, c.next);
            EXPECT_EQ(runs, chars ? 1u : 0u);
            if (chars) {
                EXPECT_EQ(run.uCount, chars);
                EXPECT_EQ(run.type, TS_RT_PLAIN);
            }
        }
        TS_STATUS status;
        EXPECT_EQ(store->GetStatus(&status), S_OK);
        EXPECT_EQ(status.dwStaticFlags, (DWORD)TS_SS_NOHIDDENTEXT);
    });
    TS_SELECTION_ACP selection = Selection();
    EXPECT_EQ(selection.acpStart, 2);
    EXPECT_EQ(selection.acpEnd, 4);
    EXPECT_EQ(selection.style.ase, TS_AE_START);     // the caret is at the start
    CtfSetSelection(4, 2, 4);
    EXPECT_EQ(Selection().style.ase, TS_AE_END);
}

TEST_F(CtfStore, InsertReplacesTheSelection) {
    CtfSetText(L"abcdef", 6);
    CtfSetSelection(4, 2, 4);
    Locked(TS_LF_READWRITE, [&] {
        LONG          start = -1, end = -1;
        TS_TEXTCHANGE change = {};
        EXPECT_EQ(store->InsertTextAtSelection(TS_IAS_QUERYONLY, L"zz", 2, &start, &end, &change), S_OK);
        EXPECT_EQ(start, 2);
        EXPECT_EQ(end, 4);
        EXPECT_EQ(store->InsertTextAtSelection(0, L"XYZ", 3, &start, &end, &change), S_OK);
        EXPECT_EQ(start, 2);
        EXPECT_EQ(end, 5);
        EXPECT_EQ(change.acpStart, 2);
        EXPECT_EQ(change.acpOldEnd, 4);
        EXPECT_EQ(change.acpNewEnd, 5);
        // The range is not asked for: the pointers may be null.
        EXPECT_EQ(store->InsertTextAtSelection(TS_IAS_NOQUERY, L"", 0, nullptr, nullptr, &change), S_OK);
        EXPECT_EQ(change.acpOldEnd, 5);
        EXPECT_EQ(change.acpNewEnd, 2);
        EXPECT_EQ(store->SetText(0, 0, 1, L"Q", 1, &change), S_OK);
        LONG query0 = -1, query1 = -1;
        EXPECT_EQ(store->QueryInsert(1, 3, 1, &query0, &query1), S_OK);
        EXPECT_EQ(query0, 1);
        EXPECT_EQ(query1, 3);
        EXPECT_EQ(store->QueryInsert(3, 9, 1, &query0, &query1), E_INVALIDARG);
    });
    EXPECT_EQ(Text(), L"Qbef");
    EXPECT_EQ(sink->layoutChanges, 1u);
}

TEST_F(CtfStore, SetSelectionPostsOnlyWithoutCompositionText) {
    CtfSetText(L"abcdef", 6);
    Select(1, 99, TS_AE_START);
    std::vector<CtfPosted> posted = CtfDrain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, 0x8004u);
    EXPECT_EQ(posted[0].record.type, (u32)OS_INPUT_IME_SELECTION);
    EXPECT_EQ(posted[0].record.x, 1);           // the active end
    EXPECT_EQ(posted[0].record.value, 1);
    EXPECT_EQ(posted[0].record.flag, 6);        // clamped to the text

    // A composition with text: the edit control follows its record instead.
    WINBOOL ok = FALSE;
    store->OnStartComposition(nullptr, &ok);
    EXPECT_TRUE(ok);
    store->CompositionUpdated(2, 4);
    Select(3, 3);
    EXPECT_TRUE(CtfDrain().empty());

    store->OnEndComposition(nullptr);
    Select(4, 5);
    posted = CtfDrain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].record.x, 5);
    EXPECT_EQ(posted[0].record.value, 4);
    EXPECT_EQ(posted[0].record.flag, 5);
}

TEST_F(CtfStore, EditControlCallsUnderALockAreDropped) {
    CtfSetText(L"abc", 3);
    CtfSetSelection(1, 1, 1);
    Locked(TS_LF_READ, [&] {
        CtfSetText(L"zzzzzz", 6);
        CtfSetSelection(5, 0, 5);
        CtfSetCompositionRect(1, 2, 3, 4);
    });
    EXPECT_EQ(Text(), L"abc");
    TS_SELECTION_ACP selection = Selection();
    EXPECT_EQ(selection.acpStart, 1);
    EXPECT_EQ(selection.acpEnd, 1);
    // Outside a lock they take effect.
    CtfSetText(L"zzzzzz", 6);
    EXPECT_EQ(Text(), L"zzzzzz");
}

TEST_F(CtfStore, CompositionRecordCarriesTextSelectionAndClauses) {
    CtfSetText(L"xyABCD", 6);
    CtfSetSelection(6, 2, 6);
    WINBOOL ok = FALSE;
    store->OnStartComposition(nullptr, &ok);
    store->CompositionUpdated(2, 6);
    store->SetAttributes(2, 4, TF_ATTR_TARGET_CONVERTED);
    store->SetAttributes(4, 6, TF_ATTR_CONVERTED);
    store->PostComposition();
    std::vector<CtfPosted> posted = CtfDrain();
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_EQ(posted[0].message, 0x8005u);
    const OsImeComposition * comp = (const OsImeComposition *)posted[0].payload.data();
    EXPECT_EQ(comp->start, 2u);
    EXPECT_EQ(comp->end, 6u);
    EXPECT_EQ(comp->composing, 1u);
    EXPECT_EQ(std::wstring((const wchar_t *)(comp + 1)), L"xyABCD");
    ASSERT_EQ(comp->clauseCount, 2u);
    const OsImeClause * clauses = (const OsImeClause *)((const u8 *)(comp + 1) + comp->textBytes);
    EXPECT_EQ(clauses[0].start, 2u);
    EXPECT_EQ(clauses[0].end, 4u);
    EXPECT_EQ(clauses[0].attribute, (u32)TF_ATTR_TARGET_CONVERTED);
    EXPECT_EQ(clauses[1].start, 4u);
    EXPECT_EQ(clauses[1].end, 6u);
    EXPECT_EQ(clauses[1].attribute, (u32)TF_ATTR_CONVERTED);

    // The front two characters were committed: the selection reaches past them.
    CtfSetSelection(2, 2, 2);
    store->CompositionUpdated(4, 6);
    EXPECT_EQ(Selection().acpEnd, 4);

    store->OnEndComposition(nullptr);
    store->PostComposition();
    posted = CtfDrain();
    ASSERT_EQ(posted.size(), 1u);
    comp = (const OsImeComposition *)posted[0].payload.data();
    EXPECT_EQ(comp->composing, 0u);
    EXPECT_EQ(comp->clauseCount, 0u);
    EXPECT_EQ(comp->start, comp->end);          // the end follows the start once the range was not empty
}

// Text a service types into a classed composition shifts the classes with their characters.
TEST_F(CtfStore, AttributesFollowTheirCharacters) {
    CtfSetText(L"xyABCD", 6);
    WINBOOL ok = FALSE;
    store->OnStartComposition(nullptr, &ok);
    store->SetAttributes(2, 4, TF_ATTR_TARGET_CONVERTED);
    store->SetAttributes(4, 6, TF_ATTR_CONVERTED);
    Locked(TS_LF_READWRITE, [&] {
        TS_TEXTCHANGE change;
        EXPECT_EQ(store->SetText(0, 4, 5, L"QR", 2, &change), S_OK);     // C becomes QR
    });
    store->CompositionUpdated(2, 7);
    store->PostComposition();
    std::vector<CtfPosted> posted = CtfDrain();
    ASSERT_EQ(posted.size(), 1u);
    const OsImeComposition * comp = (const OsImeComposition *)posted[0].payload.data();
    EXPECT_EQ(std::wstring((const wchar_t *)(comp + 1)), L"xyABQRD");
    const OsImeClause * clauses = (const OsImeClause *)((const u8 *)(comp + 1) + comp->textBytes);
    std::vector<std::vector<u32>> runs;
    for (u32 i = 0; i < comp->clauseCount; ++i)
        runs.push_back({clauses[i].start, clauses[i].end, clauses[i].attribute});
    EXPECT_EQ(runs, (std::vector<std::vector<u32>>{
                        {2, 4, (u32)TF_ATTR_TARGET_CONVERTED}, {4, 6, (u32)TF_ATTR_INPUT}, {6, 7, (u32)TF_ATTR_CONVERTED}}));
}

TEST_F(CtfStore, AdviseSinkRules) {
    CtfTestSink * other = new CtfTestSink();
    EXPECT_EQ(store->AdviseSink(IID_ITextStoreACPServices, other, TS_AS_ALL_SINKS), E_INVALIDARG);
    EXPECT_EQ(store->AdviseSink(IID_ITextStoreACPSink, other, TS_AS_ALL_SINKS), CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(store->AdviseSink(IID_ITextStoreACPSink, sink, TS_AS_TEXT_CHANGE), S_OK);   // a new mask
    EXPECT_EQ(store->UnadviseSink(other), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(store->UnadviseSink(sink), S_OK);
    HRESULT session = S_OK;
    EXPECT_EQ(store->RequestLock(TS_LF_READ, &session), E_UNEXPECTED);
    // With the first gone, another may come.
    EXPECT_EQ(store->AdviseSink(IID_ITextStoreACPSink, other, TS_AS_ALL_SINKS), S_OK);
    EXPECT_EQ(store->RequestLock(TS_LF_READ, &session), S_OK);
    EXPECT_EQ(other->grants.size(), 1u);
    EXPECT_EQ(store->UnadviseSink(other), S_OK);
    other->Release();
    ASSERT_EQ(store->AdviseSink(IID_ITextStoreACPSink, sink, TS_AS_ALL_SINKS), S_OK);
}

TEST_F(CtfStore, LayoutNeedsAWindow) {
    CtfSetText(L"ab", 2);
    Locked(TS_LF_READ, [&] {
        RECT    rect;
        BOOL    clipped;
        HWND    window;
        EXPECT_EQ(store->GetTextExt(0, 0, 1, &rect, &clipped), TS_E_NOLAYOUT);
        EXPECT_EQ(store->GetScreenExt(0, &rect), TS_E_NOLAYOUT);
        EXPECT_EQ(store->GetTextExt(1, 0, 1, &rect, &clipped), E_INVALIDARG);
        EXPECT_EQ(store->GetWnd(0, &window), S_OK);
        EXPECT_EQ(window, nullptr);
        EXPECT_EQ(store->GetEmbedded(0, GUID_NULL, IID_IUnknown, nullptr), E_NOTIMPL);
    });
}

TEST(CtfStoreWindow, TextExtentIsTheCompositionRectOnTheScreen) {
    CtfDrain();
    HWND window = CreateWindowExW(0, L"STATIC", L"ctf", WS_POPUP, 200, 150, 300, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window);
    CtfTextStore * store = CtfTestCreateStore(window);
    CtfTestSink *  sink  = new CtfTestSink();
    ASSERT_EQ(store->AdviseSink(IID_ITextStoreACPSink, sink, TS_AS_ALL_SINKS), S_OK);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    struct Case {
        RECT client;
        BOOL clipped;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, FALSE},
        {{290, 20, 310, 40}, TRUE},     // past the right edge
        {{-5, 0, 10, 10}, TRUE},
    };
    for (const Case & c : cases) {
        CtfSetCompositionRect(c.client.left, c.client.top, c.client.right, c.client.bottom);
        sink->onGrant = [&](DWORD) {
            RECT rect;
            BOOL clipped = 2;
            EXPECT_EQ(store->GetTextExt(0, 0, 1, &rect, &clipped), S_OK);
            EXPECT_EQ(rect.left, c.client.left + origin.x);
            EXPECT_EQ(rect.top, c.client.top + origin.y);
            EXPECT_EQ(rect.right, c.client.right + origin.x);
            EXPECT_EQ(rect.bottom, c.client.bottom + origin.y);
            EXPECT_EQ(clipped, c.clipped) << c.client.left;
            return S_OK;
        };
        HRESULT session;
        EXPECT_EQ(store->RequestLock(TS_LF_READ, &session), S_OK);
    }
    RECT screen;
    EXPECT_EQ(store->GetScreenExt(0, &screen), S_OK);
    EXPECT_EQ(screen.left, origin.x);
    EXPECT_EQ(screen.right - screen.left, 300);
    store->UnadviseSink(sink);
    sink->Release();
    store->Release();
    CtfTestReset();
    DestroyWindow(window);
    CtfDrain();
}

//============================================================================
// The data object
//============================================================================
TEST_F(CtfStore, DataObjectFormatsAndErrors) {
    CtfSetText(L"abcdef", 6);
    IDataObject * data = nullptr;
    Locked(TS_LF_READ, [&] { EXPECT_EQ(store->GetFormattedText(1, 4, &data), S_OK); });
    ASSERT_TRUE(data);

    FORMATETC format = {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    EXPECT_EQ(medium.tymed, (DWORD)TYMED_HGLOBAL);
    EXPECT_EQ(GlobalSize(medium.hGlobal), 4 * sizeof(wchar_t));
    EXPECT_EQ(std::wstring((const wchar_t *)GlobalLock(medium.hGlobal)), L"bcd");
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);

    struct Case {
        CLIPFORMAT format;
        DWORD      aspect;
        DWORD      tymed;
        HRESULT    get;
        HRESULT    query;
    };
    const Case cases[] = {
        {CF_TEXT, DVASPECT_CONTENT, TYMED_HGLOBAL, DV_E_CLIPFORMAT, DV_E_CLIPFORMAT},
        {CF_UNICODETEXT, DVASPECT_CONTENT, TYMED_ISTREAM, DV_E_TYMED, DV_E_TYMED},
        {CF_UNICODETEXT, DVASPECT_ICON, TYMED_HGLOBAL, S_OK, DV_E_DVASPECT},
        {CF_UNICODETEXT, DVASPECT_CONTENT, TYMED_HGLOBAL | TYMED_ISTREAM, S_OK, S_OK},
    };
    for (const Case & c : cases) {
        FORMATETC f = {c.format, nullptr, c.aspect, -1, c.tymed};
        STGMEDIUM m = {};
        EXPECT_EQ(data->GetData(&f, &m), c.get) << c.format << " " << c.tymed;
        if (c.get == S_OK)
            ReleaseStgMedium(&m);
        EXPECT_EQ(data->QueryGetData(&f), c.query) << c.format << " " << c.aspect << " " << c.tymed;
    }

    // Into the caller's block: too small, then large enough.
    STGMEDIUM here = {};
    here.tymed     = TYMED_HGLOBAL;
    here.hGlobal   = GlobalAlloc(GMEM_MOVEABLE, 3 * sizeof(wchar_t));
    EXPECT_EQ(data->GetDataHere(&format, &here), STG_E_MEDIUMFULL);
    GlobalFree(here.hGlobal);
    here.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8 * sizeof(wchar_t));
    EXPECT_EQ(data->GetDataHere(&format, &here), S_OK);
    EXPECT_EQ(std::wstring((const wchar_t *)GlobalLock(here.hGlobal)), L"bcd");
    GlobalUnlock(here.hGlobal);
    GlobalFree(here.hGlobal);

    FORMATETC out = {};
    EXPECT_EQ(data->GetCanonicalFormatEtc(&format, &out), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(out.cfFormat, CF_UNICODETEXT);
    IEnumFORMATETC * formats = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), E_NOTIMPL);
    EXPECT_EQ(data->Release(), 0u);
}

//============================================================================
// UI elements
//============================================================================
// A text service's candidate list with its own paging.
class CtfTestCandidates final : public ITfCandidateListUIElementBehavior {
public:
    std::vector<std::wstring> strings;
    std::vector<UINT>         pageStarts;
    UINT                      selection = 0;
    UINT                      page      = 0;
    DWORD                     updated   = 0;
    std::vector<UINT>         setPages;     // what SetPageIndex was given
    int                       selectedByClient = -1;
    bool                      aborted          = false;

    STDMETHODIMP QueryInterface (REFIID riid, void ** object) override {
        *object = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ITfUIElement) ||
            IsEqualIID(riid, g_ctfIidCandidateList) || IsEqualIID(riid, g_ctfIidCandidateBehavior)) {
            *object = static_cast<ITfCandidateListUIElementBehavior *>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef () override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release () override { return --m_refs; }     // owned by the test
    STDMETHODIMP GetDescription (BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP GetGUID (GUID * guid) override {
        *guid = GUID_NULL;
        return S_OK;
    }
    STDMETHODIMP Show (WINBOOL) override { return S_OK; }
    STDMETHODIMP IsShown (WINBOOL * shown) override {
        *shown = FALSE;
        return S_OK;
    }
    STDMETHODIMP GetUpdatedFlags (DWORD * flags) override {
        *flags = updated;
        return S_OK;
    }
    STDMETHODIMP GetDocumentMgr (ITfDocumentMgr **) override { return E_NOTIMPL; }
    STDMETHODIMP GetCount (UINT * count) override {
        *count = (UINT)strings.size();
        return S_OK;
    }
    STDMETHODIMP GetSelection (UINT * index) override {
        *index = selection;
        return S_OK;
    }
    STDMETHODIMP GetString (UINT index, BSTR * string) override {
        if (index >= strings.size())
            return E_INVALIDARG;
        *string = SysAllocString(strings[index].c_str());
        return S_OK;
    }
    STDMETHODIMP GetPageIndex (UINT * index, UINT size, UINT * pageCount) override {
        *pageCount = (UINT)pageStarts.size();
        if (!index)
            return S_OK;
        if (size < pageStarts.size())
            return E_INVALIDARG;
        for (size_t i = 0; i < pageStarts.size(); ++i)
            index[i] = pageStarts[i];
        return S_OK;
    }
    STDMETHODIMP SetPageIndex (UINT * index, UINT pageCount) override {
        setPages.assign(index, index + pageCount);
        pageStarts = setPages;
        return S_OK;
    }
    STDMETHODIMP GetCurrentPage (UINT * current) override {
        *current = page;
        return S_OK;
    }
    STDMETHODIMP SetSelection (UINT index) override {
        selectedByClient = (int)index;
        return S_OK;
    }
    STDMETHODIMP Finalize () override { return S_OK; }
    STDMETHODIMP Abort () override {
        aborted = true;
        return S_OK;
    }

private:
    ULONG m_refs = 1;
};

class CtfTestReading final : public ITfReadingInformationUIElement {
public:
    std::wstring text;
    BOOL         vertical = FALSE;
    UINT         error    = 0;

    STDMETHODIMP QueryInterface (REFIID riid, void ** object) override {
        *object = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ITfUIElement) ||
            IsEqualIID(riid, g_ctfIidReadingInformation)) {
            *object = static_cast<ITfReadingInformationUIElement *>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef () override { return 2; }
    STDMETHODIMP_(ULONG) Release () override { return 1; }
    STDMETHODIMP GetDescription (BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP GetGUID (GUID * guid) override {
        *guid = GUID_NULL;
        return S_OK;
    }
    STDMETHODIMP Show (WINBOOL) override { return S_OK; }
    STDMETHODIMP IsShown (WINBOOL * shown) override {
        *shown = FALSE;
        return S_OK;
    }
    STDMETHODIMP GetUpdatedFlags (DWORD * flags) override {
        *flags = 0;
        return S_OK;
    }
    STDMETHODIMP GetContext (ITfContext **) override { return E_NOTIMPL; }
    STDMETHODIMP GetString (BSTR * string) override {
        *string = SysAllocString(text.c_str());
        return S_OK;
    }
    STDMETHODIMP GetMaxReadingStringLength (UINT * length) override {
        *length = 8;
        return S_OK;
    }
    STDMETHODIMP GetErrorIndex (UINT * index) override {
        *index = error;
        return S_OK;
    }
    STDMETHODIMP IsVerticalOrderPreferred (BOOL * preferred) override {
        *preferred = vertical;
        return S_OK;
    }
};

// The thread manager's element manager: ids 1 and 2 name the two elements.
class CtfTestElements final : public ITfUIElementMgr {
public:
    CtfTestCandidates candidates;
    CtfTestReading    reading;

    STDMETHODIMP QueryInterface (REFIID riid, void ** object) override {
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ITfUIElementMgr))
            return E_NOINTERFACE;
        *object = static_cast<ITfUIElementMgr *>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef () override { return 2; }
    STDMETHODIMP_(ULONG) Release () override { return 1; }
    STDMETHODIMP BeginUIElement (ITfUIElement *, WINBOOL *, DWORD *) override { return E_NOTIMPL; }
    STDMETHODIMP UpdateUIElement (DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EndUIElement (DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetUIElement (DWORD id, ITfUIElement ** element) override {
        *element = nullptr;
        if (id == 1)
            *element = &candidates;
        else if (id == 2)
            *element = &reading;
        else
            return E_INVALIDARG;
        (*element)->AddRef();
        return S_OK;
    }
    STDMETHODIMP EnumUIElements (IEnumTfUIElements **) override { return E_NOTIMPL; }
};

class CtfElements : public ::testing::Test {
protected:
    void SetUp () override {
        CtfDrain();
        CtfTestReset();
        g_osImeFlags.clientDraws = true;
        g_ctf.langId             = 0x0411;     // Japanese
        sink                     = CtfTestCreateUiSink(&elements);
    }
    void TearDown () override {
        sink->Release();
        CtfTestReset();
        g_osImeFlags = {};
        g_ctf.langId = 0;
        CtfDrain();
    }

    void Fill (unsigned count, std::vector<UINT> pages) {
        elements.candidates.strings.clear();
        for (unsigned i = 0; i < count; ++i)
            elements.candidates.strings.push_back(L"c" + std::to_wstring(i));
        elements.candidates.pageStarts = pages;
    }

    CtfTestElements elements;
    CtfUiSink *     sink = nullptr;
};

TEST_F(CtfElements, CandidatePageOfThreeReportsNine) {
    Fill(3, {0});
    elements.candidates.strings[1] = L" a\tb ";     // spacing the list draws itself
    elements.candidates.selection  = 2;
    WINBOOL show                   = TRUE;
    ASSERT_EQ(sink->BeginUIElement(1, &show), S_OK);
    EXPECT_FALSE(show);
    sink->UpdateUIElement(1);
    sink->UpdateUIElement(1);
    sink->EndUIElement(1);
    std::vector<CtfPosted> posted = CtfDrain();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].message, 0x8006u);     // opened
    EXPECT_EQ(posted[1].message, 0x8007u);     // changed
    EXPECT_EQ(posted[2].message, 0x8008u);     // closed
    const OsImeCandidates * head = (const OsImeCandidates *)posted[0].payload.data();
    EXPECT_EQ(head->vertical, 1u);
    EXPECT_EQ(head->total, 3u);
    EXPECT_EQ(head->layoutFlag, 1u);
    EXPECT_EQ(head->selected, 2);
    EXPECT_EQ(head->pageStart, 0u);
    EXPECT_EQ(head->pageSize, 9u);
    EXPECT_EQ(CtfCandidateStrings(posted[0]), (std::vector<std::wstring>{L"c0", L"ab", L"c2"}));
}

TEST_F(CtfElements, NewPageStartsArePagedAgain) {
    struct Case {
        std::vector<UINT> serviceStarts;
        UINT              page;
        std::vector<UINT> expectedStarts;
        UINT              pageStart;
        UINT              strings;
    };
    const Case cases[] = {
        {{0, 5, 10, 15, 20}, 1, {0, 9, 18}, 9, 9},
        {{0, 10, 20}, 2, {0, 10, 20}, 20, 3},           // a page of 10 keeps pages of 10
        {{0, 4, 16}, 0, {0, 10, 20}, 0, 10},            // one page of 12: pages of 10
    };
    for (const Case & c : cases) {
        Fill(23, c.serviceStarts);
        elements.candidates.updated = CTF_CLUIE_PAGEINDEX | CTF_CLUIE_COUNT;
        elements.candidates.page    = c.page;
        elements.candidates.setPages.clear();
        WINBOOL show = TRUE;
        sink->BeginUIElement(1, &show);
        sink->UpdateUIElement(1);
        sink->EndUIElement(1);
        EXPECT_EQ(elements.candidates.setPages, c.expectedStarts);
        std::vector<CtfPosted> posted = CtfDrain();
        ASSERT_EQ(posted.size(), 2u);
        const OsImeCandidates * head = (const OsImeCandidates *)posted[0].payload.data();
        EXPECT_EQ(head->total, 23u);
        EXPECT_EQ(head->pageStart, c.pageStart);
        EXPECT_EQ(head->strings, c.strings);
        EXPECT_EQ(head->pageSize, c.strings > 9 ? c.strings : 9u);
        EXPECT_EQ(CtfCandidateStrings(posted[0])[0], L"c" + std::to_wstring(c.pageStart));
    }
}

TEST_F(CtfElements, CommandsReachTheOpenList) {
    Fill(3, {0});
    CtfSelectCandidate(1);      // no list open: nothing to reach
    EXPECT_EQ(elements.candidates.selectedByClient, -1);
    WINBOOL show = TRUE;
    sink->BeginUIElement(1, &show);
    CtfSelectCandidate(2);
    EXPECT_EQ(elements.candidates.selectedByClient, 2);
    CtfAbortCandidate();
    EXPECT_TRUE(elements.candidates.aborted);
    sink->EndUIElement(1);
    CtfDrain();
}

TEST_F(CtfElements, ReadingStringAndShownElements) {
    elements.reading.text     = L"ab";
    elements.reading.vertical = TRUE;
    elements.reading.error    = 1;
    WINBOOL show              = TRUE;
    sink->BeginUIElement(2, &show);
    EXPECT_FALSE(show);
    sink->UpdateUIElement(2);
    sink->EndUIElement(2);
    std::vector<CtfPosted> posted = CtfDrain();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, 0x8009u);
    const OsImeReading * reading = (const OsImeReading *)posted[0].payload.data();
    EXPECT_EQ(reading->horizontal, 0u);
    EXPECT_EQ(reading->chars, 2u);
    EXPECT_EQ(reading->cursor, 1);
    EXPECT_EQ(((const u32 *)(reading + 1))[1], (u32)L'b');
    EXPECT_EQ(posted[1].message, 0x800Au);

    // When the client does not draw them, the text service shows its own and nothing is posted.
    g_osImeFlags.clientDraws = false;
    for (DWORD id : {1u, 2u}) {
        show = FALSE;
        sink->BeginUIElement(id, &show);
        EXPECT_TRUE(show) << id;
        sink->UpdateUIElement(id);
        sink->EndUIElement(id);
    }
    EXPECT_TRUE(CtfDrain().empty());
}

TEST_F(CtfElements, VerticalByLanguage) {
    struct Case {
        unsigned langId;
        u32      vertical;
    };
    const Case cases[] = {
        {0x0411, 1},    // Japanese
        {0x0412, 0},    // Korean
        {0x0404, 1},    // Traditional Chinese
        {0x0804, 1},    // Simplified Chinese, any list but one
        {0x0409, 0},
    };
    Fill(2, {0});
    for (const Case & c : cases) {
        g_ctf.langId = c.langId;
        WINBOOL show = TRUE;
        sink->BeginUIElement(1, &show);
        sink->UpdateUIElement(1);
        sink->EndUIElement(1);
        std::vector<CtfPosted> posted = CtfDrain();
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(((const OsImeCandidates *)posted[0].payload.data())->vertical, c.vertical) << c.langId;
    }
}

//============================================================================
// Shutdown and the real thread manager
//============================================================================
TEST_F(CtfStore, NothingIsPostedAfterShutdown) {
    CtfTestElements elements;
    elements.candidates.strings = {L"a", L"b"};
    elements.candidates.pageStarts = {0};
    g_osImeFlags.clientDraws       = true;
    g_osImeFlags.enabled           = true;
    CtfUiSink * ui                 = CtfTestCreateUiSink(&elements);
    CtfSetText(L"abc", 3);
    WINBOOL show = TRUE;
    ui->BeginUIElement(1, &show);

    CtfShutdown();
    // Callbacks still arrive from text services that hold the objects.
    Select(1, 2);
    WINBOOL ok;
    store->OnStartComposition(nullptr, &ok);
    store->CompositionUpdated(0, 2);
    store->PostComposition();
    ui->UpdateUIElement(1);
    ui->EndUIElement(1);
    CtfEnable();
    EXPECT_TRUE(CtfDrain().empty());
    ui->Release();
}

TEST_F(CtfStore, IndicatorOnEnable) {
    g_ctf.langId = 0x0412;
    CtfEnable();
    g_ctf.langId = 0x0804;
    CtfEnable();
    std::vector<CtfPosted> posted = CtfDrain();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].record.type, (u32)OS_INPUT_IME_LANGUAGE);
    EXPECT_EQ(posted[0].record.x, 1);
    EXPECT_EQ(posted[0].record.value, 0);       // no compartment says open
    EXPECT_EQ(posted[0].record.flag, IME_LANG_KOREAN);
    EXPECT_EQ(posted[1].record.flag, IME_LANG_CHS);
    g_ctf.langId = 0;
}

TEST_F(CtfStore, ProfileActivationPostsTheIndicator) {
    static const CLSID unflagged = {0x037b2c25, 0x480c, 0x4d7f, {0xb0, 0x27, 0xd6, 0xca, 0x6b, 0x69, 0x78, 0x8a}};
    static const CLSID other     = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    struct Case {
        DWORD        type;
        LANGID       langId;
        const CLSID *clsid;
        const GUID * category;
        DWORD        flags;
        bool         posted;
        i32          language;
        u32          profileFlag;
    };
    const Case cases[] = {
        {TF_PROFILETYPE_INPUTPROCESSOR, 0x0411, &other, &GUID_TFCAT_TIP_KEYBOARD, TF_IPSINK_FLAG_ACTIVE, true,
         IME_LANG_JAPANESE, 1},
        {TF_PROFILETYPE_INPUTPROCESSOR, 0x0804, &unflagged, &GUID_TFCAT_TIP_KEYBOARD, TF_IPSINK_FLAG_ACTIVE, true,
         IME_LANG_CHS, 0},
        // A keyboard layout, not a text service: no input-method language.
        {TF_PROFILETYPE_KEYBOARDLAYOUT, 0x0412, &other, &GUID_TFCAT_TIP_KEYBOARD, TF_IPSINK_FLAG_ACTIVE, true,
         IME_LANG_NONE, 1},
        {TF_PROFILETYPE_INPUTPROCESSOR, 0x0411, &other, &GUID_TFCAT_TIP_KEYBOARD, 0, false, 0, 1},
        {TF_PROFILETYPE_INPUTPROCESSOR, 0x0411, &other, &GUID_TFCAT_TIP_SPEECH, TF_IPSINK_FLAG_ACTIVE, false, 0, 1},
    };
    g_osImeFlags.enabled  = true;
    CtfProfileSink * sink = new CtfProfileSink();
    for (const Case & c : cases) {
        g_ctf.profileFlag = 1;
        sink->OnActivated(c.type, c.langId, *c.clsid, *c.category, GUID_NULL, nullptr, c.flags);
        std::vector<CtfPosted> posted = CtfDrain();
        ASSERT_EQ(posted.size(), c.posted ? 1u : 0u) << c.langId;
        EXPECT_EQ(g_ctf.profileFlag, c.profileFlag) << c.langId;
        if (!c.posted)
            continue;
        EXPECT_EQ(posted[0].record.type, (u32)OS_INPUT_IME_LANGUAGE);
        EXPECT_EQ(posted[0].record.flag, c.language);
    }
    // Disabled: the indicator waits until the input method is enabled.
    g_osImeFlags.enabled = false;
    sink->OnActivated(TF_PROFILETYPE_INPUTPROCESSOR, 0x0411, other, GUID_TFCAT_TIP_KEYBOARD, GUID_NULL, nullptr,
                      TF_IPSINK_FLAG_ACTIVE);
    EXPECT_TRUE(CtfDrain().empty());
    sink->Release();
    g_ctf.langId = 0;
}

// An edit session of a text service: types text at the selection.
class CtfTestEditSession final : public ITfEditSession {
public:
    ITfContext * context  = nullptr;
    HRESULT      inserted = E_FAIL;

    STDMETHODIMP QueryInterface (REFIID riid, void ** object) override {
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ITfEditSession))
            return E_NOINTERFACE;
        *object = static_cast<ITfEditSession *>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef () override { return 2; }
    STDMETHODIMP_(ULONG) Release () override { return 1; }
    STDMETHODIMP DoEditSession (TfEditCookie cookie) override {
        ITfInsertAtSelection * insert = nullptr;
        if (FAILED(context->QueryInterface(IID_ITfInsertAtSelection, (void **)&insert)))
            return E_FAIL;
        ITfRange * range = nullptr;
        inserted         = insert->InsertTextAtSelection(cookie, 0, L"xyz", 3, &range);
        if (range)
            range->Release();
        insert->Release();
        return S_OK;
    }
};

// Wine's thread manager may or may not start; either way the bridge must come
// up, mirror text and go down without leaving anything behind.
TEST(CtfThreadMgr, StartsAttachesAndShutsDown) {
    CtfDrain();
    CtfTestReset();
    HWND window = CreateWindowExW(0, L"STATIC", L"ctf", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window);
    for (int round = 0; round < 2; ++round) {
        if (CtfInitialize()) {
            CtfAttachWindow(window);
            // A thread manager that starts takes the client's store into a context.
            EXPECT_TRUE(g_ctf.context);
            EXPECT_TRUE(g_ctf.store);
            CtfSetText(L"abc", 3);
            CtfSetSelection(3, 3, 3);
            CtfSetCompositionRect(0, 0, 10, 10);
            // A text service's edit reaches the store under a lock and ends in a composition record.
            CtfTestEditSession session;
            session.context   = g_ctf.context;
            HRESULT   result  = E_FAIL;
            EXPECT_EQ(g_ctf.context->RequestEditSession(g_ctf.clientId, &session, TF_ES_SYNC | TF_ES_READWRITE,
                                                        &result), S_OK);
            EXPECT_EQ(session.inserted, S_OK);
            EXPECT_EQ(std::wstring(g_ctf.store->Text()), L"abcxyz");
            std::vector<CtfPosted> posted = CtfDrain();
            ASSERT_FALSE(posted.empty());
            EXPECT_EQ(posted.back().message, 0x8005u);
            EXPECT_EQ(std::wstring((const wchar_t *)((const OsImeComposition *)posted.back().payload.data() + 1)),
                      L"abcxyz");

            CtfEnable();
            posted = CtfDrain();
            ASSERT_FALSE(posted.empty());
            EXPECT_EQ(posted.back().record.type, (u32)OS_INPUT_IME_LANGUAGE);
            // The open/close compartment set by a text service reaches the indicator.
            g_osImeFlags.enabled        = true;
            ITfCompartmentMgr * manager = nullptr;
            ITfCompartment *    open    = nullptr;
            ASSERT_EQ(g_ctf.threadMgr->GetGlobalCompartment(&manager), S_OK);
            ASSERT_EQ(manager->GetCompartment(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, &open), S_OK);
            VARIANT value;
            VariantInit(&value);
            value.vt   = VT_I4;
            value.lVal = 1;
            EXPECT_EQ(open->SetValue(g_ctf.clientId, &value), S_OK);
            open->Release();
            manager->Release();
            posted = CtfDrain();
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].record.type, (u32)OS_INPUT_IME_LANGUAGE);
            EXPECT_EQ(posted[0].record.value, 1);
            g_osImeFlags.enabled = false;
            CtfFocusChanged(true);
            CtfDisable();
            CtfTerminateComposition();
            MSG msg = {};
            msg.hwnd    = window;
            msg.message = WM_KEYDOWN;
            msg.wParam  = 'A';
            CtfKeyEaten(msg);
            CtfPumpPeek();
        }
        CtfShutdown();
        EXPECT_EQ(g_ctf.threadMgr, nullptr);
        EXPECT_EQ(g_ctf.store, nullptr);
        EXPECT_EQ(g_ctf.context, nullptr);
        EXPECT_FALSE(g_ctf.comInitialized);
    }
    DestroyWindow(window);
    CtfTestReset();
    g_osImeFlags = {};
    CtfDrain();
}

} // namespace
