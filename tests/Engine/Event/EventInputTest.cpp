// EventInputTest: tests of input polling.
// Records turned into events in order, the held state behind them, relative mouse, gamepads, the queries.
#include "Engine/Event/EventInput.h"
#include "Engine/Event/EventForTest.h"

#include "Base/Os/Win32/OsGamepad.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/Win32ForTest.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/EvtGr.h"
#include "Engine/Gr/GrDdi.h"
#include "EventTestDrive.h"
#include "TestUtil.h"

#include <limits>
#include <string.h>

namespace {

struct Seen {
    unsigned        id;
    std::vector<u8> data;
};

std::vector<Seen>          g_seen;
std::vector<OsInputRecord> g_inject;
unsigned                   g_releases;

void Record (const EventInfo * info, const void * data) {
    // The frame update and the timer sweep arrive every turn.
    if (info->id == EVENT_UPDATE || info->id == EVENT_TIMERS_RAN)
        return;
    const u8 * bytes = (const u8 *)data;
    g_seen.push_back({ info->id, std::vector<u8>(bytes, bytes + info->bytes) });
}

void InjectPoll (EventContext * context) {
    std::vector<OsInputRecord> records = std::move(g_inject);
    g_inject.clear();
    for (const OsInputRecord & r : records)
        EventInputTranslate(context, r);
}

bool CaptureYes () {
    return true;
}

bool CaptureNo () {
    return false;
}

void CountRelease () {
    ++g_releases;
}

OsInputRecord Rec (u32 type, i32 x = 0, i32 y = 0, i32 value = 0, i32 flag = 0, void * payload = nullptr) {
    OsInputRecord r = {};
    r.type          = type;
    r.x             = x;
    r.y             = y;
    r.value         = value;
    r.flag          = flag;
    r.payload       = payload;
    return r;
}

std::vector<u8> Words (std::initializer_list<u32> words) {
    std::vector<u8> out(words.size() * 4);
    memcpy(out.data(), words.begin(), out.size());
    return out;
}

u32 F (float f) {
    u32 w;
    memcpy(&w, &f, 4);
    return w;
}

std::vector<u8> Mouse (u32 button, u32 flag, float x, float y, u32 held, u32 mods) {
    return Words({ button, flag, F(x), F(y), held, mods });
}

std::vector<u8> Touch (u32 slot, float x, float y, u32 flag, u32 held) {
    return Words({ slot, F(x), F(y), flag, held });
}

class EventInput : public EventDriveTest {
protected:
    void SetUp () override {
        g_seen.clear();
        g_inject.clear();
        g_releases = 0;
        EventInputResetForTest();
        EventInputSetCursorProcsForTest(CaptureYes, CountRelease);
        drive.Start([] {
            for (unsigned id = 0; id < EVENTS; ++id) {
                if (id != EVENT_TIMER)
                    EventSetHandler(id, Record, 0);
            }
        });
        EventSetInputKeep(EventInputKeep);
        CEventDrive::s_pollHook = InjectPoll;
        g_seen.clear();
    }

    void TearDown () override {
        EventDriveTest::TearDown();
        EventInputSetCursorProcsForTest(nullptr, nullptr);
        EventInputSetGamepadProcForTest(nullptr);
        EventInputResetForTest();
    }

    // One turn that translates the records; the events it delivered.
    std::vector<Seen> Run (std::vector<OsInputRecord> records) {
        g_seen.clear();
        g_inject = std::move(records);
        drive.Turn();
        return std::move(g_seen);
    }

    static void Expect (const std::vector<Seen> & seen, const std::vector<Seen> & expected) {
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].id, expected[i].id) << "event " << i;
            EXPECT_EQ(seen[i].data, expected[i].data) << "event " << i << " id " << seen[i].id;
        }
    }
};

TEST_F(EventInput, KeysModifiersAndDeactivation) {
    Expect(Run({ Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_SHIFT), Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_A, 1),
                 Rec(OS_INPUT_KEY_UP, 0, 0, KEY_A), Rec(OS_INPUT_KEY_UP, 0, 0, KEY_A + 1),
                 Rec(OS_INPUT_KEY_UP, 0, 0, KEY_PRINTSCREEN), Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_CONTROL),
                 Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_F1), Rec(OS_INPUT_KEY_DOWN, 0, 0, OS_INPUT_KEYS),
                 Rec(OS_INPUT_KEY_UP, 0, 0, -1) }),
           {
               { EVENT_KEY_DOWN, Words({ KEY_SHIFT, 0, 4 }) },
               { EVENT_KEY_DOWN, Words({ KEY_A, 1, 4 }) },
               { EVENT_KEY_UP, Words({ KEY_A, 0, 4 }) },
               // B was never pressed; Print Screen reports only its release.
               { EVENT_KEY_DOWN, Words({ KEY_PRINTSCREEN, 0, 4 }) },
               { EVENT_KEY_UP, Words({ KEY_PRINTSCREEN, 0, 4 }) },
               { EVENT_KEY_DOWN, Words({ KEY_CONTROL, 0, 6 }) },
               { EVENT_KEY_DOWN, Words({ KEY_F1, 0, 6 }) },
           });
    EXPECT_TRUE(EventOsIsKeyDown(KEY_SHIFT));
    EXPECT_TRUE(EventOsIsKeyDown(KEY_F1));
    EXPECT_FALSE(EventOsIsKeyDown(KEY_A));
    EXPECT_FALSE(EventOsIsKeyDown(KEY_PRINTSCREEN));

    // Activation leaves the keys; deactivation lets them go in key order.
    Expect(Run({ Rec(OS_INPUT_WINDOW_ACTIVATE, 0, 0, 1) }), {});
    Expect(Run({ Rec(OS_INPUT_WINDOW_ACTIVATE, 0, 0, 0), Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_A) }),
           {
               { EVENT_KEY_UP, Words({ KEY_CONTROL, 0, 0 }) },
               { EVENT_KEY_UP, Words({ KEY_SHIFT, 0, 0 }) },
               { EVENT_KEY_UP, Words({ KEY_F1, 0, 0 }) },
               { EVENT_KEY_DOWN, Words({ KEY_A, 0, 0 }) },
           });
    EXPECT_FALSE(EventOsIsKeyDown(KEY_SHIFT));
    EXPECT_FALSE(EventOsIsKeyDown(KEY_F1));
    EXPECT_TRUE(EventOsIsKeyDown(KEY_A));
}

TEST_F(EventInput, MouseButtonsAndCaptureLoss) {
    Expect(Run({ Rec(OS_INPUT_WINDOW_SIZE, 200, 100), Rec(OS_INPUT_DPI_CHANGED, 144, 120) }),
           {
               { EVENT_WINDOW_RESIZED, Words({ 200, 100 }) },
               { EVENT_DPI, Words({ 144, 120 }) },
           });
    i32 pair[2];
    EventGetDisplaySize(pair);
    EXPECT_EQ(pair[0], 200);
    EXPECT_EQ(pair[1], 100);
    EventGetWindowSize(pair);
    EXPECT_EQ(pair[0], 144);
    EXPECT_EQ(pair[1], 120);

    Expect(Run({ Rec(OS_INPUT_MOUSE_MOVE, 50, 49), Rec(OS_INPUT_MOUSE_MOVE, 50, 49),
                 Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_ALT), Rec(OS_INPUT_BUTTON_DOWN, 100, 24, OS_INPUT_BUTTON_LEFT, 1),
                 Rec(OS_INPUT_BUTTON_DOWN, 100, 24, OS_INPUT_BUTTON_LEFT),
                 Rec(OS_INPUT_BUTTON_DOWN, 20, 74, OS_INPUT_BUTTON_RIGHT),
                 Rec(OS_INPUT_BUTTON_DOWN, 20, 74, EVENT_INPUT_BUTTONS),
                 Rec(OS_INPUT_BUTTON_UP, 0, 0, OS_INPUT_BUTTON_MIDDLE),
                 Rec(OS_INPUT_WHEEL, 0, 99, -120) }),
           {
               { EVENT_MOUSE_MOVE, Mouse(5, 0, 0.25f, 0.5f, 0, 0) },
               { EVENT_KEY_DOWN, Words({ KEY_ALT, 0, 1 }) },
               { EVENT_MOUSE_DOWN, Mouse(0, 1, 0.5f, 0.75f, 1, 1) },
               { EVENT_MOUSE_DOWN, Mouse(2, 0, 0.1f, 0.25f, 5, 1) },
               { EVENT_MOUSE_WHEEL, Mouse(F(-120.0f), 0, 0.0f, 0.0f, 5, 1) },
           });
    EXPECT_TRUE(EventIsMouseButtonDown(OS_INPUT_BUTTON_LEFT));
    EXPECT_FALSE(EventIsMouseButtonDown(OS_INPUT_BUTTON_MIDDLE));
    EXPECT_TRUE(EventIsMouseButtonDown(OS_INPUT_BUTTON_RIGHT));

    // Both buttons come up at the kept position, lowest first.
    Expect(Run({ Rec(OS_INPUT_CAPTURE_LOST), Rec(OS_INPUT_BUTTON_UP, 0, 0, OS_INPUT_BUTTON_LEFT) }),
           {
               { EVENT_MOUSE_UP, Mouse(0, 0, 0.1f, 0.25f, 4, 1) },
               { EVENT_MOUSE_UP, Mouse(2, 0, 0.1f, 0.25f, 0, 1) },
           });
    EXPECT_FALSE(EventIsMouseButtonDown(OS_INPUT_BUTTON_RIGHT));
    EXPECT_EQ(g_releases, 0u);
}

TEST_F(EventInput, NormalisationWithoutASize) {
    Expect(Run({ Rec(OS_INPUT_MOUSE_MOVE, 50, 49), Rec(OS_INPUT_MOUSE_RELATIVE, 3, 4) }),
           { { EVENT_MOUSE_RELATIVE, Mouse(5, 0, 0.0f, 0.0f, 0, 0) } });
    Expect(Run({ Rec(OS_INPUT_WINDOW_SIZE, 100, 50), Rec(OS_INPUT_MOUSE_RELATIVE, 10, -5) }),
           {
               { EVENT_WINDOW_RESIZED, Words({ 100, 50 }) },
               { EVENT_MOUSE_RELATIVE, Mouse(5, 0, 0.1f, 0.1f, 0, 0) },
           });
}

TEST_F(EventInput, RelativeMouseMode) {
    Run({ Rec(OS_INPUT_WINDOW_SIZE, 100, 100), Rec(OS_INPUT_BUTTON_DOWN, 10, 9, OS_INPUT_BUTTON_LEFT) });
    g_seen.clear();
    drive.InTurn([] {
        EventIsKeyDown(OS_INPUT_BUTTON_RIGHT);   // not held: nothing
        EventIsKeyDown(OS_INPUT_BUTTON_LEFT);
    });
    Expect(g_seen, { { EVENT_RELATIVE_MOUSE, Words({ 0 }) } });

    Expect(Run({ Rec(OS_INPUT_BUTTON_DOWN, 50, 49, OS_INPUT_BUTTON_RIGHT), Rec(OS_INPUT_MOUSE_MOVE, 20, 10),
                 Rec(OS_INPUT_WHEEL, 0, 0, 120) }),
           {
               { EVENT_MOUSE_DOWN, Mouse(2, 0, std::numeric_limits<float>::infinity(), 0.5f, 5, 0) },
               { EVENT_MOUSE_RELATIVE, Mouse(5, 0, 0.2f, -0.1f, 5, 0) },
           });

    // The right button was not captured; the left one ends the mode.
    Expect(Run({ Rec(OS_INPUT_BUTTON_UP, 50, 49, OS_INPUT_BUTTON_RIGHT),
                 Rec(OS_INPUT_BUTTON_UP, 50, 49, OS_INPUT_BUTTON_LEFT), Rec(OS_INPUT_MOUSE_MOVE, 0, 99) }),
           {
               { EVENT_MOUSE_UP, Mouse(2, 0, std::numeric_limits<float>::infinity(), 0.5f, 1, 0) },
               { EVENT_RELATIVE_MOUSE, Words({ 1 }) },
               { EVENT_MOUSE_UP, Mouse(0, 0, 0.5f, 0.5f, 0, 0) },
               { EVENT_MOUSE_MOVE, Mouse(5, 0, 0.0f, 0.0f, 0, 0) },
           });
    EXPECT_EQ(g_releases, 1u);

    // Lost capture ends it too; a refused capture starts nothing.
    Run({ Rec(OS_INPUT_BUTTON_DOWN, 10, 9, OS_INPUT_BUTTON_MIDDLE) });
    drive.InTurn([] { EventIsKeyDown(OS_INPUT_BUTTON_MIDDLE); });
    Expect(Run({ Rec(OS_INPUT_CAPTURE_LOST) }),
           {
               { EVENT_RELATIVE_MOUSE, Words({ 1 }) },
               { EVENT_MOUSE_UP, Mouse(1, 0, 0.1f, 0.9f, 0, 0) },
           });
    EXPECT_EQ(g_releases, 2u);

    EventInputSetCursorProcsForTest(CaptureNo, CountRelease);
    Run({ Rec(OS_INPUT_BUTTON_DOWN, 10, 9, OS_INPUT_BUTTON_LEFT) });
    g_seen.clear();
    drive.InTurn([] { EventIsKeyDown(OS_INPUT_BUTTON_LEFT); });
    Expect(g_seen, {});
}

TEST_F(EventInput, Touches) {
    Expect(Run({ Rec(OS_INPUT_WINDOW_SIZE, 10, 10), Rec(OS_INPUT_TOUCH_DOWN, 5, 4, 3, 7),
                 Rec(OS_INPUT_TOUCH_DOWN, 5, 4, 3), Rec(OS_INPUT_TOUCH_MOVE, 0, 9, 3),
                 Rec(OS_INPUT_TOUCH_UP, 0, 9, 4), Rec(OS_INPUT_TOUCH_DOWN, 0, 0, OS_INPUT_MAX_TOUCHES),
                 Rec(OS_INPUT_TOUCH_DOWN, 0, 0, -1), Rec(OS_INPUT_TOUCH_DOWN, 0, 0, 31),
                 Rec(OS_INPUT_TOUCH_UP, 0, 9, 3), Rec(OS_INPUT_TOUCH_DOWN, 0, 9, 1),
                 Rec(OS_INPUT_TOUCH_CANCEL) }),
           {
               { EVENT_WINDOW_RESIZED, Words({ 10, 10 }) },
               { EVENT_TOUCH_DOWN, Touch(3, 0.5f, 0.5f, 7, 1u << 3) },
               { EVENT_TOUCH_MOVE, Touch(3, 0.0f, 0.0f, 0, 1u << 3) },
               { EVENT_TOUCH_DOWN, Touch(31, 0.0f, 0.9f, 0, 1u << 3 | 1u << 31) },
               { EVENT_TOUCH_UP, Touch(3, 0.0f, 0.0f, 0, 1u << 31) },
               { EVENT_TOUCH_DOWN, Touch(1, 0.0f, 0.0f, 0, 1u << 31 | 1u << 1) },
               // Cancelled touches come up at the kept mouse position.
               { EVENT_TOUCH_UP, Touch(1, 0.0f, 0.0f, 0, 1u << 31) },
               { EVENT_TOUCH_UP, Touch(31, 0.0f, 0.0f, 0, 0) },
           });
}

TEST_F(EventInput, SimpleRecordsAndTheCaret) {
    Expect(Run({ Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_CONTROL), Rec(OS_INPUT_CHAR, 0, 0, 0x10041, 1),
                 Rec(OS_INPUT_IME_CHAR, 0, 0, 0x4E2D), Rec(OS_INPUT_GRAPHICS_RESET_NEEDED),
                 Rec(OS_INPUT_GRAPHICS_RESET_DONE),
                 Rec(OS_INPUT_IME_CANDIDATES_CLOSE), Rec(OS_INPUT_IME_LANGUAGE, 7, 0, 30, 40),
                 Rec(OS_INPUT_IME_READING_CLOSE), Rec(OS_INPUT_IME_SELECTION, 1, 0, 2, 3), Rec(OS_INPUT_FOCUS_LOST),
                 Rec(OS_INPUT_MOUSE_LEAVE), Rec(OS_INPUT_WINDOW_MOVED, -5, 6), Rec(OS_INPUT_OSK_DISMISSED),
                 Rec(OS_INPUT_APP_ACTIVATE, 0, 0, 5), Rec(OS_INPUT_APP_ACTIVATE), Rec(OS_INPUT_FOCUS_GAINED),
                 Rec(OS_INPUT_DEVICE_CHANGE, 0, 0, 1), Rec(OS_INPUT_TIMER), Rec(99) }),
           {
               { EVENT_KEY_DOWN, Words({ KEY_CONTROL, 0, 2 }) },
               { EVENT_CHAR, Words({ 0x41, 1, 2 }) },
               { EVENT_IME_CHAR, Words({ 0x4E2D, 0, 2 }) },
               { EVENT_GRAPHICS_RESET_NEEDED, {} },
               { EVENT_GRAPHICS_RESET_DONE, {} },
               { EVENT_IME_CANDIDATES_CLOSE, {} },
               { EVENT_IME_POSITION, Words({ 7, 30, 40 }) },
               { EVENT_IME_READING_CLOSE, {} },
               { EVENT_IME_VALUE, Words({ 1, 2, 3 }) },
               { EVENT_FOCUS_LOST, {} },
               { EVENT_MOUSE_LEFT, {} },
               { EVENT_WINDOW_MOVED, Words({ (u32)-5, 6 }) },
               { EVENT_OSK_DISMISSED, {} },
               { EVENT_ACTIVATE, Words({ 1 }) },
               { EVENT_ACTIVATE, Words({ 0 }) },
               { EVENT_FOCUS_GAINED, {} },
           });
    EXPECT_EQ(EventGetCaretX(), 30u);
    EXPECT_EQ(EventGetCaretY(), 40u);
}

void * Block (std::initializer_list<u32> words, unsigned extraBytes) {
    unsigned bytes = (unsigned)words.size() * 4 + extraBytes;
    u8 *     block = (u8 *)MEM_ALLOCZ(bytes);
    memcpy(block, words.begin(), words.size() * 4);
    for (unsigned i = 0; i < extraBytes; ++i)
        block[words.size() * 4 + i] = (u8)(0xA0 + i);
    return block;
}

TEST_F(EventInput, InputMethodBlocks) {
    std::vector<u8> tail = { 0xA0, 0xA1, 0xA2 };
    auto            with = [](std::vector<u8> head, const std::vector<u8> & rest) {
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    };
    Expect(Run({
               Rec(OS_INPUT_IME_CANDIDATES, 0, 0, 0, 0, Block({ 1, 2, 3, 4, 5, 6, 7, 3 }, 3)),
               Rec(OS_INPUT_IME_CANDIDATES_OPEN, 0, 0, 0, 0, Block({ 1, 2, 3, 4, 5, 6, 7, 0 }, 0)),
               Rec(OS_INPUT_IME_READING, 0, 0, 0, 0, Block({ 9, 8, 7, 2 }, 3)),
               Rec(OS_INPUT_IME_COMPOSITION, 0, 0, 0, 0, Block({ 1, 2, 3, 4, 5, 6, 2, 1 }, 3)),
               // Counts past the block's end, a block shorter than its
               // header and no block at all give nothing.
               Rec(OS_INPUT_IME_CANDIDATES, 0, 0, 0, 0, Block({ 1, 2, 3, 4, 5, 6, 7, 4 }, 3)),
               Rec(OS_INPUT_IME_COMPOSITION, 0, 0, 0, 0, Block({ 1, 2, 3, 4, 5, 6, 0xFFFFFFFF, 5 }, 3)),
               Rec(OS_INPUT_IME_READING, 0, 0, 0, 0, Block({ 9, 8 }, 0)),
               Rec(OS_INPUT_IME_CANDIDATES_OPEN),
           }),
           {
               { EVENT_IME_CANDIDATES, with(Words({ 1, 2, 3, 4, 5, 6, 7, 3 }), tail) },
               { EVENT_IME_CANDIDATES_OPEN, Words({ 1, 2, 3, 4, 5, 6, 7, 0 }) },
               { EVENT_IME_READING, with(Words({ 9, 8, 7, 2 }), { 0xA0, 0xA1 }) },
               { EVENT_IME_COMPOSITION, with(Words({ 1, 2, 3, 4, 5, 6, 2, 1, 3 }), tail) },
           });
}

TEST_F(EventInput, GamepadsWithoutPadsGiveNothing) {
    CEventDrive::s_pollHook = EventInputPoll;
    g_seen.clear();
    drive.Turn();
    drive.Turn();
    Expect(g_seen, {});
}

// Pad 1 is the only one plugged in, in the state the test sets.
bool           g_padPresent;
OsGamepadState g_pad;

bool PadState (unsigned index, OsGamepadState * state) {
    if (index != 1 || !g_padPresent)
        return false;
    *state = g_pad;
    return true;
}

TEST_F(EventInput, GamepadChangesAndUnplugging) {
    CEventDrive::s_pollHook = EventInputPoll;
    EventInputSetGamepadProcForTest(PadState);
    g_padPresent = true;
    g_pad        = {};
    g_pad.leftX  = 0.5f;
    g_pad.buttons = OS_GAMEPAD_A | OS_GAMEPAD_DPAD_RIGHT;
    g_seen.clear();
    drive.Turn();
    Expect(g_seen, {
                       { EVENT_PAD_CONNECTED, Words({ 1 }) },
                       { EVENT_PAD_AXIS, Words({ 1, 0, F(0.5f), F(0.0f) }) },
                       { EVENT_PAD_BUTTON_DOWN, Words({ 1, 1 }) },
                       { EVENT_PAD_BUTTON_DOWN, Words({ 1, 16 }) },
                   });

    g_pad.rightY       = -1.0f;
    g_pad.leftTrigger  = 0.25f;
    g_pad.rightTrigger = 1.0f;
    g_pad.buttons      = OS_GAMEPAD_B | OS_GAMEPAD_DPAD_RIGHT;
    g_seen.clear();
    drive.Turn();
    Expect(g_seen, {
                       { EVENT_PAD_AXIS, Words({ 1, 1, F(0.0f), F(-1.0f) }) },
                       { EVENT_PAD_AXIS, Words({ 1, 2, F(0.25f), F(0.0f) }) },
                       { EVENT_PAD_AXIS, Words({ 1, 3, F(1.0f), F(0.0f) }) },
                       { EVENT_PAD_BUTTON_UP, Words({ 1, 1 }) },
                       { EVENT_PAD_BUTTON_DOWN, Words({ 1, 2 }) },
                   });

    // Unplugged while deflected: everything returns to rest before the disconnect.
    g_padPresent = false;
    g_seen.clear();
    drive.Turn();
    drive.Turn();
    EventInputSetGamepadProcForTest(nullptr);
    Expect(g_seen, {
                       { EVENT_PAD_AXIS, Words({ 1, 0, F(0.0f), F(0.0f) }) },
                       { EVENT_PAD_AXIS, Words({ 1, 1, F(0.0f), F(0.0f) }) },
                       { EVENT_PAD_AXIS, Words({ 1, 2, F(0.0f), F(0.0f) }) },
                       { EVENT_PAD_AXIS, Words({ 1, 3, F(0.0f), F(0.0f) }) },
                       { EVENT_PAD_BUTTON_UP, Words({ 1, 2 }) },
                       { EVENT_PAD_BUTTON_UP, Words({ 1, 16 }) },
                       { EVENT_PAD_DISCONNECTED, Words({ 1 }) },
                   });
}

TEST_F(EventInput, PollTranslatesBufferedMessages) {
    CEventDrive::s_pollHook = EventInputPoll;
    OsInputResetForTest();
    OsInputMsg msg = {};
    msg.message    = OS_INPUT_MSG_GRAPHICS_RESET_NEEDED;
    ASSERT_TRUE(OsInputPostMessage(msg));
    msg.message = 0x0102;   // WM_CHAR
    msg.wParam  = 'z';
    ASSERT_TRUE(OsInputPostMessage(msg));
    g_seen.clear();
    drive.Turn();
    OsInputFlushQueue(nullptr);
    OsInputResetForTest();
    Expect(g_seen, {
                       { EVENT_GRAPHICS_RESET_NEEDED, {} },
                       { EVENT_CHAR, Words({ 'z', 0, 0 }) },
                   });
}

// GrDdi.h rule 5: a back-end's reset report reaches the event engine through the hook start-up installs,
// in order with the window's own input; with no hook it goes nowhere.
TEST_F(EventInput, GraphicsResetReportsArriveAsTheirEventsThroughTheHook) {
    CEventDrive::s_pollHook = EventInputPoll;
    OsInputResetForTest();
    GrDdiSetResetHook(nullptr);
    GrDdiReportReset(GR_RESET_NEEDED, nullptr);
    EventGrInstallResetHook();
    GrDdiReportReset(GR_RESET_NEEDED, nullptr);
    OsInputMsg msg = {};
    msg.message    = 0x0102;   // WM_CHAR
    msg.wParam     = 'q';
    ASSERT_TRUE(OsInputPostMessage(msg));
    GrDdiReportReset(GR_RESET_DONE, nullptr);
    g_seen.clear();
    drive.Turn();
    OsInputFlushQueue(nullptr);
    OsInputResetForTest();
    GrDdiSetResetHook(nullptr);
    Expect(g_seen, {
                       { EVENT_GRAPHICS_RESET_NEEDED, {} },
                       { EVENT_CHAR, Words({ 'q', 0, 0 }) },
                       { EVENT_GRAPHICS_RESET_DONE, {} },
                   });
}

TEST_F(EventInput, QueriesOutOfRangeAreProgrammingErrors) {
    EXPECT_ASSERTION(EventOsIsKeyDown(OS_INPUT_KEYS), "key < KEYS");
    EXPECT_ASSERTION(EventIsKeyToggled(OS_INPUT_KEYS), "key < KEYS");
    EXPECT_ASSERTION(EventIsMouseButtonDown(EVENT_INPUT_BUTTONS), "button < BUTTONS");
    EXPECT_ASSERTION_DEATH(drive.InTurn([] { EventIsKeyDown(OS_INPUT_BUTTON_LEFT); }), "s_asyncState.buttonState");
}

TEST_F(EventInput, InitializeRegistersBothHooks) {
    // With both hooks off, only what the initialisation plugs in can turn the
    // buffered message into an event (the poll) and keep its size (the keep).
    EventSetInputPoll(nullptr);
    EventSetInputKeep(nullptr);
    EventInputInitialize();
    OsInputResetForTest();
    OsInputMsg msg = {};
    msg.message    = 0x0005;   // WM_SIZE
    msg.lParam     = 240u << 16 | 320u;
    ASSERT_TRUE(OsInputPostMessage(msg));
    g_seen.clear();
    drive.Turn();
    OsInputFlushQueue(nullptr);
    OsInputResetForTest();
    Expect(g_seen, { { EVENT_WINDOW_RESIZED, Words({ 320, 240 }) } });
    i32 size[2] = {};
    EventGetDisplaySize(size);
    EXPECT_EQ(size[0], 320);
    EXPECT_EQ(size[1], 240);
}

}  // namespace
