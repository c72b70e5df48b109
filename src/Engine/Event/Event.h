// Event: event contexts run turn by turn on the executive's workers, with handlers, queues, timers.
#pragma once

#include "Base/Rtl/Types.h"

struct EventContext;

//============================================================================
// Event ids and payloads (little-endian)
//============================================================================
// Handler chains exist for ids 0..EVENTS-1; the queue also carries the id
// right after them, EVENT_RESOURCE_BIT, which no handler ever sees.
#define EVENTS 46

enum EEventId {
    EVENT_ACTIVATE              = 0,    // u32 1 activated, 0 deactivated
    EVENT_UPDATE                = 1,    // u32 elapsed ms (0..600,000): the frame update
    EVENT_TIMERS_RAN            = 2,    // u32 elapsed ms; info.result is an 8-byte zeroed area
    EVENT_CHAR                  = 3,    // {u16 character, u16 0, u32 repeat, u32 modifiers}
    EVENT_START                 = 4,    // EventStartHeader + the start data
    EVENT_RELATIVE_MOUSE        = 5,    // u32 0 began, 1 ended
    EVENT_QUIT                  = 6,    // none
    EVENT_GRAPHICS_RESET_NEEDED = 8,    // none: the graphics device failed and waits for a reset
    EVENT_GRAPHICS_RESET_DONE   = 9,    // none: the graphics device was reset
    EVENT_DPI                   = 10,   // {u32 x dpi, u32 y dpi}
    EVENT_PAD_CONNECTED         = 11,   // u32 pad
    EVENT_PAD_DISCONNECTED      = 12,   // u32 pad
    EVENT_PAD_AXIS              = 13,   // {u32 pad, u32 axis, float x, float y}
    EVENT_PAD_BUTTON_DOWN       = 14,   // {u32 pad, u32 button bit}
    EVENT_PAD_BUTTON_UP         = 15,
    EVENT_IME_CANDIDATES        = 16,   // candidate list changed: 32-byte header + trailing bytes
    EVENT_IME_CANDIDATES_CLOSE  = 17,   // none: the candidate list closed
    EVENT_IME_CANDIDATES_OPEN   = 18,   // candidate list opened: 32-byte header + trailing bytes
    EVENT_IME_CHAR              = 19,   // as EVENT_CHAR
    EVENT_IME_POSITION          = 20,   // {u32 x, u32 value, u32 flag}
    EVENT_IME_READING           = 21,   // reading string: 16-byte header + trailing bytes
    EVENT_IME_READING_CLOSE     = 22,   // none: the reading string went away
    EVENT_IME_VALUE             = 23,   // {u32 x, u32 value, u32 flag}
    EVENT_IME_COMPOSITION       = 24,   // composition: 36-byte header + trailing bytes
    EVENT_KEY_DOWN              = 26,   // {u32 key 0..116, u32 repeat, u32 modifiers}
    EVENT_KEY_UP                = 27,
    EVENT_FOCUS_LOST            = 28,
    EVENT_MOUSE_RELATIVE        = 29,   // mouse record, button 5
    EVENT_MOUSE_DOWN            = 30,   // mouse record
    EVENT_MOUSE_LEFT            = 31,
    EVENT_MOUSE_MOVE            = 32,   // mouse record, button 5
    EVENT_MOUSE_UP              = 33,
    EVENT_MOUSE_WHEEL           = 34,   // mouse record, first word the delta as float
    EVENT_WINDOW_MOVED          = 35,   // {i32 x, i32 y}
    EVENT_POST                  = 36,   // EventPostHeader + data: game-client notifications
    EVENT_OSK_DISMISSED         = 37,   // none: an on-screen keyboard was dismissed
    EVENT_FOCUS_GAINED          = 38,
    EVENT_WINDOW_RESIZED        = 39,   // {i32 client width, i32 client height}
    EVENT_TIMER                 = 41,   // what a timer procedure sees; no handler may take it
    EVENT_TOUCH_DOWN            = 43,   // touch record
    EVENT_TOUCH_MOVE            = 44,
    EVENT_TOUCH_UP              = 45,
    EVENT_RESOURCE_BIT          = EVENTS, // u32 bit index; never delivered
};

// Mode of every dispatched event: bit 1 marks an event that arose in this process.
#define EVENT_MODE_LIVE 2

// The start event's header, followed by the start data.
struct EventStartHeader {
    u64 fileTime;       // system file time at creation
    u32 createMs;       // creation time, machine ms clock
    u32 bytes;          // start data bytes that follow
};
static_assert(sizeof(EventStartHeader) == 16, "start header is 16 bytes");

// The header of an EVENT_POST payload, followed by `bytes` of data.
struct EventPostHeader {
    u32 code;
    u32 target;
    u32 bytes;
};
static_assert(sizeof(EventPostHeader) == 12, "post header is 12 bytes");

// Payload of a timer call.
struct EventTimerData {
    u32 param;
    float seconds;        // game-clock seconds since the timer was set
};
static_assert(sizeof(EventTimerData) == 8, "timer data is 8 bytes");

//============================================================================
// Handlers
//============================================================================
// Built on the dispatcher's stack for each call.
struct EventInfo {
    u32    mode;        // EVENT_MODE_LIVE for events; 0 for timer calls
    u32    id;
    u32    bytes;       // payload bytes
    u32 *  stop;        // store non-zero to stop the walk after this handler; null for timers
    void * result;      // the 8-byte result area of EVENT_TIMERS_RAN, otherwise null
};

// data points at the payload and is valid only during the call.
typedef void (*EventHandlerProc)(const EventInfo * info, const void * data);

// On the current context. A higher priority runs first; equal priorities run
// in registration order. The same procedure may be registered several times.
void EventSetHandler (unsigned id, EventHandlerProc handler, int priority);
// Removes the first registration of the procedure for the id, whatever its priority.
void EventRemoveHandler (unsigned id, EventHandlerProc handler);

//============================================================================
// Posting (any thread)
//============================================================================
// Queues an EVENT_POST {code, target, bytes} + data. False when the context's
// queue is closed (a quit is queued) or the record would be too large to
// carry (more than EVENT_POST_MAX_BYTES of data): nothing is queued then.
#define EVENT_RECORD_MAX_BYTES  0xFFFFu
#define EVENT_POST_MAX_BYTES    (EVENT_RECORD_MAX_BYTES - sizeof(EventPostHeader))
bool EventPost (EventContext * context, u32 target, u32 code, const void * data, unsigned bytes);

// Queues EVENT_RESOURCE_BIT with the bit index; it reaches no handler.
void EventContextSetBit (EventContext * context, u32 bit);

// Queues EVENT_QUIT on the current context and makes it due at once.
void EventContextPostQuit ();

// Appends one record of data + data2 (either may be empty) under the id
// (below 0x8000). The start event, the input translation and the posts above
// come through here. False when the queue is closed or the record's data
// would exceed EVENT_RECORD_MAX_BYTES. Any thread.
bool EventQueueAppend (EventContext * context, unsigned id, const void * data, unsigned bytes,
                       const void * data2 = nullptr, unsigned bytes2 = 0);

//============================================================================
// Timers (on the current context's game clock; its worker only)
//============================================================================
// One-shot: due after `seconds` of game clock, called as procedure(info, data)
// with info {0, EVENT_TIMER, 8} and data EventTimerData. Each call makes a
// separate timer.
void EventSetTimer (float seconds, EventHandlerProc handler, u32 param);
// Removes the first timer with that procedure and parameter.
void EventClearTimer (EventHandlerProc handler, u32 param);

//============================================================================
// Contexts
//============================================================================
// Context flags.
enum {
    EVENT_FLAG_INTERACTIVE  = 0x01,
    EVENT_FLAG_STARTED      = 0x40,     // the start event has been dispatched
    EVENT_FLAG_QUIT         = 0x80,     // the quit event has been dispatched
    EVENT_FLAG_MODE_SHIFT   = 8,        // bits 8, 9: mode of the event being dispatched
    EVENT_FLAG_MODE_MASK    = 0x300,
};

// Creates the interactive main context and schedules it. The start handler
// gets EVENT_START with an EventStartHeader followed by the data. No property
// context may be current on the calling thread.
void EventStartMain (EventHandlerProc createHandler, unsigned bytes, const void * data);

// The context of the calling thread's current property context.
EventContext * EventContextGetActive ();
// The interactive main context while it exists, else null: for posting from
// other threads (the caller must stop posting once the quit event ran).
EventContext * EventContextGetMain ();
u32  EventContextGetFlags (const EventContext * context);
// The context's game clock (ms).
u32  EventContextGetClock (const EventContext * context);

// The system runs only live contexts: always false.
bool EventIsPlayback ();
// The map id that crash reports show.
void EventContextSetWord (u32 mapId);

// Frames per second of the interactive context; 0 = unpaced.
void EventSetFrameRate (unsigned framesPerSecond);
unsigned EventGetFrameRate ();

// What the window state and the device allow (the UI shell's frame-rate
// limit passes these and sets the result with EventSetFrameRate).
struct EventFrameLimit {
    u32  cap;               // window-state cap: 0 none (active), 60 while inactive
    u32  fpsLimit;          // preference "FpsLimit": 1 = 30, 2 = 60, 3 = the refresh rate, other = none
    bool hasDevice;         // a graphics device exists
    u32  refreshRate;       // the device's refresh-rate metric; 0 = none reported (60 assumed)
    u32  unpacedAtRefresh;  // the device's switch: non-zero leaves a cap at or above the refresh rate unpaced
};
// The frame rate: cap (0 = 400) lowered by the preference, clamped to 15..400,
// 0 (unpaced) at or above the refresh rate when the device asks so. The
// program's own override (the UI's `fps` option) is the caller's to apply.
unsigned EventCalcFrameRate (const EventFrameLimit * limit);

// Makes every context due at once; each one's next turn delivers EVENT_QUIT
// and ends it; the last one's end makes ExeRun return. Any thread.
void EventQuit ();
// Every scheduled context becomes due at that machine time (ms).
void EventMakeAllDue (u32 timeMs);
// Run once when the interactive context is destroyed.
typedef void (*EventDestroyProc)();
void EventSetDestroyCallback (EventDestroyProc proc);

// The scheduler: an idle procedure of the executive, registered while a
// context exists.
u32  EventSchedulerIdleProc (u32 nowMs, unsigned workerNumber);

// The "Game Context" text of the current interactive context, which the
// crash reporter adds to the report of a fault inside a turn; false (and an
// empty text) when none is current.
bool EventGetCrashText (char * text, unsigned chars);

// Slot procedures of the property context's event slot.
void * EventPropCreate ();
void   EventPropDestroy (void * object);

//============================================================================
// Input (plugged in by the input module)
//============================================================================
// Called once at the start of each turn of the interactive context, with its
// property context current; it turns input into records with EventQueueAppend.
typedef void (*EventInputPollProc)(EventContext * context);
// Called for every dispatched event before its handlers, so the input state
// that later queries read follows what the handlers have seen.
typedef void (*EventInputKeepProc)(unsigned id, unsigned bytes, const void * data);
// Null: none (the default).
void EventSetInputPoll (EventInputPollProc proc);
void EventSetInputKeep (EventInputKeepProc proc);
