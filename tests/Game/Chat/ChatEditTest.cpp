// ChatEditTest: the edit line's history stepping, the suffix cut of names, the unfinished texts, and the whisper partners with the names they offer.
#include "ChatEditTestFixture.h"

#include <string>
#include <vector>

//============================================================================
// History
//============================================================================
namespace {

enum HistoryOp { OP_ADD, OP_OLDER, OP_NEWER, OP_RESET };

// One step: Add takes the text; Older and Newer expect it (null: none).
struct HistoryStep {
    HistoryOp       op;
    const wchar_t * text;
};

struct HistoryCase {
    const char *             name;
    std::vector<HistoryStep> steps;
};

const HistoryCase kHistoryCases[] = {
    { "stepping from the newest to the oldest and back",
      { { OP_ADD, L"a" }, { OP_ADD, L"b" }, { OP_OLDER, L"b" }, { OP_OLDER, L"a" }, { OP_OLDER, L"a" },
        { OP_NEWER, L"b" }, { OP_NEWER, nullptr } } },
    { "nothing to step through",
      { { OP_OLDER, nullptr }, { OP_NEWER, nullptr }, { OP_OLDER, nullptr } } },
    { "stepping newer first stays at the end",
      { { OP_ADD, L"a" }, { OP_NEWER, nullptr }, { OP_OLDER, L"a" }, { OP_NEWER, nullptr } } },
    // The shown line sent again is not kept twice.
    { "the line shown is not added again",
      { { OP_ADD, L"a" }, { OP_ADD, L"b" }, { OP_OLDER, L"b" }, { OP_ADD, L"b" }, { OP_RESET, nullptr },
        { OP_OLDER, L"b" }, { OP_OLDER, L"a" }, { OP_OLDER, L"a" } } },
    // With the marker out of the list every text is a new line.
    { "after a reset the same text is a new line",
      { { OP_ADD, L"a" }, { OP_ADD, L"b" }, { OP_OLDER, L"b" }, { OP_RESET, nullptr }, { OP_ADD, L"b" },
        { OP_OLDER, L"b" }, { OP_OLDER, L"b" }, { OP_OLDER, L"a" }, { OP_OLDER, L"a" } } },
    // An older line sent again becomes where stepping starts next time.
    { "an older line sent again is where stepping starts",
      { { OP_ADD, L"a" }, { OP_ADD, L"b" }, { OP_ADD, L"c" }, { OP_OLDER, L"c" }, { OP_OLDER, L"b" },
        { OP_ADD, L"b" }, { OP_RESET, nullptr }, { OP_OLDER, L"b" }, { OP_NEWER, L"c" }, { OP_NEWER, nullptr } } },
    // A new line does not move the marker: stepping goes on where it was.
    { "a line added while stepping leaves the marker",
      { { OP_ADD, L"a" }, { OP_ADD, L"b" }, { OP_OLDER, L"b" }, { OP_OLDER, L"a" }, { OP_ADD, L"c" },
        { OP_NEWER, L"b" }, { OP_NEWER, L"c" }, { OP_NEWER, nullptr } } },
};

std::wstring Shown (const wchar_t * text) {
    return text ? std::wstring(text) : std::wstring(L"(null)");
}

} // namespace

TEST_F(ChatEditTest, HistorySteppingFollowsTheMarkerAndTheHint) {
    for (const HistoryCase & test : kHistoryCases) {
        SCOPED_TRACE(test.name);
        ChatEditReset();
        for (size_t i = 0; i < test.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const HistoryStep & step = test.steps[i];
            switch (step.op) {
                case OP_ADD:   ChatEditHistoryAdd(step.text); break;
                case OP_OLDER: EXPECT_EQ(Shown(ChatEditHistoryOlder()), Shown(step.text)); break;
                case OP_NEWER: EXPECT_EQ(Shown(ChatEditHistoryNewer()), Shown(step.text)); break;
                case OP_RESET: ChatEditHistoryReset(); break;
            }
        }
    }
}

TEST_F(ChatEditTest, TheFiftyFirstLineDropsTheOldestAndTheMarkerKeepsItsLines) {
    for (int i = 1; i <= CHAT_EDIT_HISTORY_LINES + 1; ++i)
        ChatEditHistoryAdd(std::to_wstring(i).c_str());
    // Line 1 is gone: stepping ends at line 2.
    for (int i = CHAT_EDIT_HISTORY_LINES + 1; i >= 2; --i)
        EXPECT_EQ(Shown(ChatEditHistoryOlder()), std::to_wstring(i));
    EXPECT_EQ(Shown(ChatEditHistoryOlder()), L"2");

    // A line added while stepping drops the oldest under the marker: the
    // line shown stays the one before it.
    ChatEditReset();
    for (int i = 1; i <= CHAT_EDIT_HISTORY_LINES; ++i)
        ChatEditHistoryAdd(std::to_wstring(i).c_str());
    EXPECT_EQ(Shown(ChatEditHistoryOlder()), L"50");
    EXPECT_EQ(Shown(ChatEditHistoryOlder()), L"49");
    ChatEditHistoryAdd(L"x");
    EXPECT_EQ(Shown(ChatEditHistoryNewer()), L"50");
    EXPECT_EQ(Shown(ChatEditHistoryNewer()), L"x");
    EXPECT_EQ(Shown(ChatEditHistoryNewer()), L"(null)");
}

TEST_F(ChatEditTest, AnEmptyLineIsAProgramFault) {
    EXPECT_ASSERTION(ChatEditHistoryAdd(L""), "length");
}

//============================================================================
// The suffix cut
//============================================================================
TEST_F(ChatEditTest, CopyTextCutsTheSuffixAndTheBlanksBeforeIt) {
    struct Case {
        const wchar_t * source;
        unsigned        destChars;
        const wchar_t * expected;
    };
    const Case cases[] = {
        { L"Name [Guild]", 20, L"Name" },
        { L"Some Name  (x)", 20, L"Some Name" },
        { L"Name", 4, L"Nam" },
        { L"Name", 1, L"" },
        { L"Tab\t\r\n\v\f ", 20, L"Tab" },
        { L"(Hero)", 20, L"" },
        { L"A b(c) [d]", 20, L"A b" },
        // Only blanks that reach the cut are dropped, not those at the limit.
        { L"Ab  cd", 4, L"Ab " },
    };
    for (const Case & test : cases) {
        SCOPED_TRACE(testing::Message() << std::string(test.source, test.source + StrLen(test.source)) << " into "
                                        << test.destChars);
        wchar_t dest[32];
        for (wchar_t & ch : dest)
            ch = L'#';
        ChatCopyText(dest, test.source, test.destChars);
        EXPECT_EQ(std::wstring(dest), std::wstring(test.expected));
        // Nothing is written past the terminator.
        EXPECT_EQ(dest[StrLen(test.expected) + 1], L'#');
    }
}

//============================================================================
// The unfinished texts
//============================================================================
TEST_F(ChatEditTest, FragmentsAreKeptWithTheirFlagsAndStayAfterReading) {
    ChatEditStoreMessageFragment(L"half a line", true);
    ChatEditStoreWhisperFragment(L"Ann", false);
    for (int read = 0; read < 2; ++read) {
        TArray<wchar_t> text;
        bool            focus = false;
        ChatEditGetMessageFragment(&text, &focus);
        EXPECT_EQ(std::wstring(text.Data(), text.Count()), std::wstring(L"half a line", 12));
        EXPECT_TRUE(focus);
        ChatEditGetWhisperFragment(&text, &focus);
        EXPECT_EQ(std::wstring(text.Data(), text.Count()), std::wstring(L"Ann", 4));
        EXPECT_FALSE(focus);
    }
    // A reset empties the stores; the chat module's start fills them again.
    ChatEditReset();
    TArray<wchar_t> text;
    bool            focus;
    EXPECT_ASSERTION(ChatEditGetMessageFragment(&text, &focus), "s_fragmentMessage.Count()");
    EXPECT_ASSERTION(ChatEditGetWhisperFragment(&text, &focus), "s_fragmentWhisperName.Count()");
}

//============================================================================
// Whisper partners
//============================================================================
TEST_F(ChatEditTest, ANinthPartnerReplacesTheOldestAndAKnownOneMovesToTheFront) {
    ChatEditEnable();
    const wchar_t * names[] = { L"P1", L"P2", L"P3", L"P4", L"P5", L"P6", L"P7", L"P8", L"P9" };
    for (const wchar_t * name : names)
        ChatEditAddWhisperPartner(name);
    EXPECT_EQ(Shown(ChatEditGetLastWhisperName()), L"P9");
    ChatEditFlushPending();
    EXPECT_EQ(ChatEditCurrent(), ChatEditExpected({ L"P9", L"P8", L"P7", L"P6", L"P5", L"P4", L"P3", L"P2" }));

    // A partner already listed only moves: no new entry, no broadcast.
    size_t heard = g_chatEditHeard.size();
    ChatEditAddWhisperPartner(L"P4");
    EXPECT_EQ(g_chatEditHeard.size(), heard);
    EXPECT_EQ(Shown(ChatEditGetLastWhisperName()), L"P4");
    ChatEditFlushPending();
    EXPECT_EQ(ChatEditCurrent(), ChatEditExpected({ L"P4", L"P9", L"P8", L"P7", L"P6", L"P5", L"P3", L"P2" }));
}

TEST_F(ChatEditTest, WhileTheDialogIsClosedThePartnersStayAsTheyAre) {
    // Closed from the start: nothing is kept.
    ChatEditAddWhisperPartner(L"Early");
    EXPECT_EQ(ChatEditGetLastWhisperName(), nullptr);

    ChatEditEnable();
    ChatEditAddWhisperPartner(L"Ann");
    ChatEditAddWhisperPartner(L"Bob");
    ChatEditDisable();
    ChatEditAddWhisperPartner(L"Cid");
    ChatEditAddWhisperPartner(L"Ann");
    ChatEditFlushPending();
    EXPECT_EQ(Shown(ChatEditGetLastWhisperName()), L"Bob");

    ChatEditEnable();
    EXPECT_EQ(ChatEditCurrent(), ChatEditExpected({ L"Bob", L"Ann" }));
}

TEST_F(ChatEditTest, TheSameNamesAreNotBroadcastAgain) {
    ChatEditEnable();
    // No names at all, as before: nothing to tell.
    EXPECT_EQ(g_chatEditHeard.size(), 0u);
    ChatEditAddWhisperPartner(L"Ann");
    ASSERT_EQ(g_chatEditHeard.size(), 1u);
    EXPECT_EQ(g_chatEditHeard[0], ChatEditExpected({ L"Ann" }));
    ChatEditFlushPending();
    ChatEditDisable();
    ChatEditEnable();
    EXPECT_EQ(g_chatEditHeard.size(), 1u);

    // A friend online is a new name.
    FriendAdd(L"Fay", L"FayAccount", FRIEND_CATEGORY_LOCAL);
    ChatEditFlushPending();
    ASSERT_EQ(g_chatEditHeard.size(), 2u);
    EXPECT_EQ(g_chatEditHeard[1], ChatEditExpected({ L"Ann", L"Fay" }));
    ChatEditFlushPending();
    EXPECT_EQ(g_chatEditHeard.size(), 2u);
}
