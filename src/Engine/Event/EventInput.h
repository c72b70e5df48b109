// EventInput: input records and gamepads turned into events each interactive turn.
// Also what the handlers have seen of keys, buttons, DPI, size and caret.
#pragma once

#include "Base/Rtl/Types.h"

struct EventContext;
struct OsInputRecord;
struct OsGamepadState;

// Mouse buttons of the held-button masks.
constexpr u32 EVENT_INPUT_BUTTONS = 5;

// Mouse record of events 29, 30, 32, 33, 34.
struct EventMouseRecord {
    u32   button;       // 5 for motion; the wheel's first word is the delta as float
    u32   flag;         // 1 for a double click
    float x;            // normalised, origin bottom left; +infinity while the cursor is captured
    float y;
    u32   held;         // held buttons after this event
    u32   modifiers;    // bit 0 Alt, bit 1 Control, bit 2 Shift
};
static_assert(sizeof(EventMouseRecord) == 24, "mouse record is 24 bytes");

// Touch record of events 43..45.
struct EventTouchRecord {
    u32   slot;
    float x;
    float y;
    u32   flag;
    u32   held;         // held touches after this event
};
static_assert(sizeof(EventTouchRecord) == 20, "touch record is 20 bytes");

// Plugs the poll and the dispatch-side keeping into the event engine; called
// once by the program's start-up before the main context starts.
void EventInputInitialize ();

// The interactive turn's step: pump, translate, gamepads, on-screen keyboards, quit.
void EventInputPoll (EventContext * context);
// Called for every dispatched event: keeps the state the queries below read.
void EventInputKeep (unsigned id, unsigned bytes, const void * data);
// Translates one input record into events on the context (the poll and the
// on-screen keyboard providers come through here). Takes over its payload.
void EventInputTranslate (EventContext * context, const OsInputRecord & record);

// Starts relative mouse mode for a button that is held; called while a
// button press is handled. It reports no key state: "key" here is the held
// mouse button, and the name stays because every handler calls it by it.
void EventIsKeyDown (unsigned button);

bool EventOsIsKeyDown (unsigned key);
bool EventIsKeyToggled (unsigned key);
bool EventIsMouseButtonDown (unsigned button);
// The DPI pair of the last dispatched DPI event.
void EventGetWindowSize (i32 size[2]);
// The client size of the last dispatched resize event.
void EventGetDisplaySize (i32 size[2]);

// Where the input-method layer places its windows.
void EventSetCaretPos (u32 x, u32 y);
u32  EventGetCaretX ();
u32  EventGetCaretY ();
