// FrameKeyTest: keys, characters and input-method notices from the platform's records to the frames: the focus,
// registered keys, the remap table, the modal stack and the held keys.
#include "FrameRouteTestFixture.h"

namespace {

using FrameKeyTest = FrameRouteTest;

struct KeyWinCase {
    const char * name;
    u32          key;
    u32          flags;
    bool         registeredWins;
};

class FrameKeyWinTest : public FrameRouteTest, public ::testing::WithParamInterface<KeyWinCase> {};

TEST_P(FrameKeyWinTest, ARegisteredFrameAgainstTheFocus) {
    const KeyWinCase & c = GetParam();
    In([&] {
        FrameId focus = Make("focus");
        FrameId hot   = Make("hot");
        FrameRegisterKey(hot, c.key, c.flags);
        EXPECT_TRUE(FrameSetFocus(focus));
    });
    TakeRouted();
    KeyDown(c.key);
    KeyUp(c.key);
    std::string k = std::to_string(c.key);
    std::string winner = c.registeredWins ? "hot" : "focus";
    EXPECT_EQ(TakeRouted(), winner + ":32(" + k + ",0) " + winner + ":34(" + k + ",1)");
}

const KeyWinCase s_keyWinCases[] = {
    {"FunctionKey", KEY_F4, 0, true},
    {"PlainKey", KEY_A, 0, false},
    {"PreferredPlainKey", KEY_A, FRAME_KEY_PREFERRED, true},
    {"PreferredFunctionKey", KEY_F1 + 11, FRAME_KEY_PREFERRED, true},
    {"PastTheFunctionKeys", KEY_F1 + 12, 0, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, FrameKeyWinTest, ::testing::ValuesIn(s_keyWinCases),
                         [] (const ::testing::TestParamInfo<KeyWinCase> & info) { return info.param.name; });

TEST_F(FrameKeyTest, AnAltRegistrationFiresOnlyWithExactlyAlt) {
    In([&] { FrameRegisterKey(Make("hot"), 5, FRAME_KEY_ALT); });
    KeyDown(5);
    KeyUp(5);
    EXPECT_EQ(TakeRouted(), "") << "no modifier";
    KeyDown(KEY_ALT);
    KeyDown(5);
    KeyUp(5);
    EXPECT_EQ(TakeRouted(), "hot:32(5,0) hot:34(5,1)");
    KeyDown(KEY_CONTROL);
    KeyDown(5);
    KeyUp(5);
    KeyUp(KEY_CONTROL);
    KeyUp(KEY_ALT);
    EXPECT_EQ(TakeRouted(), "") << "Alt and Control";
}

TEST_F(FrameKeyTest, AHiddenFrameIsRefusedTheFocusAndHidingTheFocusClearsIt) {
    In([&] {
        FrameId parent = Make("parent");
        FrameId child  = Make("child", parent);
        FrameId hidden = Make("hidden", 0, 0, FRAME_STYLE_HIDDEN);
        EXPECT_FALSE(FrameSetFocus(hidden));
        EXPECT_TRUE(FrameSetFocus(child));
        FrameChangeState(FrameLookup(parent), FRAME_STATE_HIDDEN, 0, 0);
        EXPECT_EQ(FrameGetFocus(), 0u);
    });
    EXPECT_EQ(TakeRouted(), "child:33(1) child:33(0)");
}

TEST_F(FrameKeyTest, AHeldKeysFrameDestroyedHearsAForcedRelease) {
    FrameId focus = 0;
    In([&] {
        focus = Make("focus");
        FrameSetFocus(focus);
    });
    KeyDown(KEY_A);
    TakeRouted();
    In([&] { FrameDestroy(focus); });
    EXPECT_EQ(TakeRouted({FRAME_MSG_KEY_UP}), "focus:34(65,0)");
    KeyUp(KEY_A);
    EXPECT_EQ(TakeRouted(), "");
}

TEST_F(FrameKeyTest, AModalFrameTakesTheFocusAndGivesItBack) {
    FrameId before = 0, modal = 0, inside = 0;
    In([&] {
        before = Make("before");
        FrameSetFocus(before);
        modal  = Make("modal", 0, 0, FRAME_STYLE_MODAL);
        EXPECT_EQ(FrameGetFocus(), 0u);
        inside = Make("inside", modal);
        FrameSetFocus(inside);
        FrameRegisterKey(before, KEY_F4, 0);
    });
    EXPECT_EQ(TakeRouted(), "before:33(1) before:33(0) inside:33(1)");
    KeyDown(KEY_F4);
    KeyUp(KEY_F4);
    EXPECT_EQ(TakeRouted(), "inside:32(35,0) inside:34(35,1)") << "nothing outside the modal frame takes keys";
    In([&] { FrameDestroy(modal); });
    EXPECT_EQ(TakeRouted(), "inside:33(0) before:33(1)");
    In([&] { EXPECT_EQ(FrameGetFocus(), before); });

    // A focus destroyed while the modal frame is open is not given back.
    In([&] {
        modal = Make("modal", 0, 0, FRAME_STYLE_MODAL);
        FrameDestroy(before);
        FrameDestroy(modal);
        EXPECT_EQ(FrameGetFocus(), 0u);
    });
}

TEST_F(FrameKeyTest, RepeatsReachARegistrationOnlyWithTheRepeatFlag) {
    FrameId hot = 0;
    In([&] {
        hot = Make("hot");
        FrameRegisterKey(hot, KEY_A, 0);
    });
    KeyDown(KEY_A);
    KeyDown(KEY_A, 1);
    KeyUp(KEY_A);
    EXPECT_EQ(TakeRouted(), "hot:32(65,0) hot:34(65,1)");
    In([&] { FrameRegisterKey(hot, KEY_A, FRAME_KEY_ANY_MODIFIERS | FRAME_KEY_REPEATS); });
    KeyDown(KEY_A);
    KeyDown(KEY_A, 1);
    KeyUp(KEY_A);
    EXPECT_EQ(TakeRouted(), "hot:32(65,0) hot:32(65,1) hot:34(65,1)");
}

TEST_F(FrameKeyTest, ARemappedKeyReachesTheRegistrationOfItsNewCode) {
    FrameId hot = 0, focus = 0;
    In([&] {
        u32 map[FRAME_KEYS];
        for (u32 k = 0; k < FRAME_KEYS; ++k)
            map[k] = k;
        map[KEY_ENTER] = KEY_SPACE;
        FrameSetKeyRemap(FRAME_KEYS, map);
        hot = Make("hot");
        FrameRegisterKey(hot, KEY_SPACE, 0);
        focus = Make("focus");
    });
    KeyDown(KEY_ENTER);
    KeyUp(KEY_ENTER);
    EXPECT_EQ(TakeRouted(), "hot:32(21,0) hot:34(21,1)") << "nothing has the focus";
    In([&] { FrameSetFocus(focus); });
    TakeRouted();
    KeyDown(KEY_ENTER);
    KeyUp(KEY_ENTER);
    EXPECT_EQ(TakeRouted(), "focus:32(20,0) focus:34(20,1)");
    In([&] { FrameRegisterKey(hot, KEY_SPACE, FRAME_KEY_PREFERRED); });
    KeyDown(KEY_ENTER);
    KeyUp(KEY_ENTER);
    EXPECT_EQ(TakeRouted(), "hot:32(21,0) hot:34(21,1)");
    In([&] {
        u32 key = 0, index = 0;
        EXPECT_TRUE(FrameEnumKeysForOsKey(KEY_SPACE, &index, &key));
        EXPECT_EQ(key, (u32)KEY_ENTER);
        EXPECT_TRUE(FrameEnumKeysForOsKey(KEY_SPACE, &index, &key));
        EXPECT_EQ(key, (u32)KEY_SPACE);
        EXPECT_FALSE(FrameEnumKeysForOsKey(KEY_SPACE, &index, &key));
    });
}

// The table comes from the preferences the server keeps.
TEST_F(FrameKeyTest, ARemapEntryBeyondTheKeyCodesRoutesTheKeyAsItself) {
    In([&] {
        u32 map[FRAME_KEYS];
        for (u32 k = 0; k < FRAME_KEYS; ++k)
            map[k] = k;
        map[KEY_ENTER]  = FRAME_KEYS;
        map[KEY_SPACE]  = 0xFFFFFFFFu;
        map[KEY_A]      = KEY_A + 1;
        FrameSetKeyRemap(FRAME_KEYS, map);
        u32 kept[FRAME_KEYS];
        FrameGetKeyRemap(FRAME_KEYS, kept);
        EXPECT_EQ(kept[KEY_ENTER], (u32)KEY_ENTER);
        EXPECT_EQ(kept[KEY_SPACE], (u32)KEY_SPACE);
        EXPECT_EQ(kept[KEY_A], (u32)KEY_A + 1);
        FrameRegisterKey(Make("hot"), KEY_ENTER, 0);
        EXPECT_ASSERTION(FrameSetKeyRemap(FRAME_KEYS - 1, map), "count == arrsize(s_remapTable)");
    });
    KeyDown(KEY_ENTER);
    KeyUp(KEY_ENTER);
    EXPECT_EQ(TakeRouted(), "hot:32(20,0) hot:34(20,1)");
}

// The event engine delivers only the codes of its key table.
TEST_F(FrameKeyTest, AKeyBeyondTheCodesIsAFault) {
    u32 bad[3] = {FRAME_KEYS, 0, 0};
    EXPECT_ASSERTION_DEATH(
        {
            EventQueueAppend(drive.context, EVENT_KEY_DOWN, bad, sizeof(bad));
            drive.Turn();
        },
        "key < KEYS");
    EXPECT_ASSERTION_DEATH(
        {
            EventQueueAppend(drive.context, EVENT_KEY_UP, bad, sizeof(bad));
            drive.Turn();
        },
        "key < KEYS");
}

TEST_F(FrameKeyTest, CharactersGoToAListenerOrToTheFocusThatHadTheKey) {
    FrameId focus = 0, listener = 0;
    In([&] {
        focus = Make("focus");
        FrameSetFocus(focus);
    });
    TakeRouted();
    Feed({Rec(OS_INPUT_CHAR, 0, 0, 'x')});
    EXPECT_EQ(TakeRouted(), "") << "the focus had no key down";
    Feed({Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_A), Rec(OS_INPUT_CHAR, 0, 0, 'a')});
    EXPECT_EQ(TakeRouted(), "focus:32(65,0) focus:3(97,0)");
    In([&] {
        listener = Make("listener");
        FrameAddKeyListener(listener, 0);
    });
    Feed({Rec(OS_INPUT_CHAR, 0, 0, 'b'), Rec(OS_INPUT_CHAR, 0, 0, 'c', 1)});
    EXPECT_EQ(TakeRouted(), "listener:3(98,0)") << "a repeat is filtered and still taken";
    KeyUp(KEY_A);
}

TEST_F(FrameKeyTest, KeyStateFollowsTheDeliveredEvents) {
    KeyDown(KEY_A);
    In([] {
        EXPECT_TRUE(FrameIsKeyDown(KEY_A));
        EXPECT_TRUE(FrameGetKeyState(KEY_A));
        EXPECT_FALSE(FrameIsKeyDown(KEY_A + 1));
    });
    KeyUp(KEY_A);
    In([] { EXPECT_FALSE(FrameIsKeyDown(KEY_A)); });
}

TEST_F(FrameKeyTest, AFadeWithTheFocusFlagGivesTheFocusWhenItEnds) {
    FrameId a = 0;
    In([&] {
        a = Make("a");
        FrameSetRect(a, {0, 0}, {10, 10});
        FrameFade(a, 0, 1, 0.01f, FRAME_FADE_FLAG_FOCUS);
    });
    Feed({});
    Feed({});
    In([&] { EXPECT_EQ(FrameGetFocus(), a); });
}

//============================================================================
// The input method
//============================================================================
TEST_F(FrameKeyTest, ACompositionReachesTheFocusWithItsTextAndAttributes) {
    FrameId focus = 0;
    In([&] {
        focus = Make("focus");
        FrameSetFocus(focus);
    });
    std::wstring text, attributes;
    u32          attributeBytes = 0;
    Answer(focus, FRAME_MSG_IME_COMPOSITION, [&] (const FrameMsgHdr *, void * data, void *) {
        const FrameImeComposition * msg = (const FrameImeComposition *)data;
        text.assign(msg->text, msg->length);
        attributeBytes = msg->attributeBytes;
        if (msg->attributes)
            attributes.assign((const wchar_t *)msg->attributes, msg->attributeBytes / 2);
        return 1;
    });
    // The input method's block: eight words (the sixth the attribute bytes, the seventh the text bytes, the
    // eighth the bytes after the text), then the text and the attributes.
    u32 words[8] = {1, 2, 3, 4, 5, 2, 4, 2};
    u8 * block   = (u8 *)MEM_ALLOC(sizeof(words) + 6);
    memcpy(block, words, sizeof(words));
    memcpy(block + sizeof(words), L"hiZ", 6);
    TakeRouted();
    Feed({Rec(OS_INPUT_IME_COMPOSITION, 0, 0, 0, 0, block)});
    EXPECT_EQ(TakeRouted(), "focus:31");
    EXPECT_EQ(text, L"hi");
    EXPECT_EQ(attributes, L"Z");
    EXPECT_EQ(attributeBytes, 2u);
}

// Records the event engine never builds, delivered as events: every count is checked against the bytes.
struct ImeCase {
    const char *     name;
    u32              event;
    std::vector<u32> words;
    u32              extraBytes;
};

class FrameImeTest : public FrameRouteTest, public ::testing::WithParamInterface<ImeCase> {};

TEST_P(FrameImeTest, ARecordThatDoesNotFitIsDropped) {
    const ImeCase & c = GetParam();
    FrameId         focus = 0;
    In([&] {
        focus = Make("focus");
        FrameSetFocus(focus);
    });
    TakeRouted();
    std::vector<u8> bytes(c.words.size() * 4 + c.extraBytes, 0);
    if (!c.words.empty())
        memcpy(bytes.data(), c.words.data(), c.words.size() * 4);
    ASSERT_TRUE(EventQueueAppend(drive.context, c.event, bytes.data(), (unsigned)bytes.size()));
    drive.Turn();
    EXPECT_EQ(TakeRouted(), "");
}

const ImeCase s_imeCases[] = {
    {"CandidatesShort", EVENT_IME_CANDIDATES, {1, 2, 3}, 0},
    {"CandidatesOverrun", EVENT_IME_CANDIDATES, {1, 2, 3, 4, 5, 6, 7, 9}, 8},
    {"CandidatesOpenOverrun", EVENT_IME_CANDIDATES_OPEN, {1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFFu}, 8},
    {"ReadingShort", EVENT_IME_READING, {1, 1}, 0},
    {"ReadingOverrun", EVENT_IME_READING, {1, 1, 0, 5}, 4},
    {"CompositionShort", EVENT_IME_COMPOSITION, {1, 2, 3, 4, 5, 0, 4, 0}, 4},
    {"CompositionTextOverrun", EVENT_IME_COMPOSITION, {1, 2, 3, 4, 5, 0, 100, 0, 100}, 6},
    {"CompositionSumWraps", EVENT_IME_COMPOSITION, {1, 2, 3, 4, 5, 0, 0xFFFFFFFEu, 4, 2}, 2},
    {"CompositionAttributesOverrun", EVENT_IME_COMPOSITION, {1, 2, 3, 4, 5, 8, 4, 2, 6}, 6},
    {"ValueShort", EVENT_IME_VALUE, {1, 2}, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, FrameImeTest, ::testing::ValuesIn(s_imeCases),
                         [] (const ::testing::TestParamInfo<ImeCase> & info) { return info.param.name; });

TEST_F(FrameKeyTest, InputMethodNoticesReachAVisibleEnabledFocus) {
    FrameId focus = 0;
    In([&] {
        focus = Make("focus");
        FrameSetFocus(focus);
    });
    TakeRouted();
    u8 * reading = (u8 *)MEM_ALLOC(16 + 2);
    u32  head[4] = {1, 1, 0, 2};
    memcpy(reading, head, sizeof(head));
    memcpy(reading + 16, L"r", 2);
    Feed({Rec(OS_INPUT_IME_READING, 0, 0, 0, 0, reading), Rec(OS_INPUT_IME_READING_CLOSE),
          Rec(OS_INPUT_IME_SELECTION, 1, 0, 2, 3), Rec(OS_INPUT_IME_LANGUAGE, 0, 0, 1, 4)});
    EXPECT_EQ(TakeRouted(), "focus:29 focus:28 focus:30 focus:27");
    In([&] { FrameChangeState(FrameLookup(focus), FRAME_STATE_DISABLED, 0, 0); });
    Feed({Rec(OS_INPUT_IME_READING_CLOSE)});
    EXPECT_EQ(TakeRouted(), "") << "a disabled focus";
}

}  // namespace
