// FrameKey: the keyboard focus and the key routing: registered keys, character listeners, the remap table, the
// modal stack, the held keys and the input method's notices.
#include "Engine/Frame/FrameInt.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"

#include <new>

static_assert(FRAME_KEYS == OS_INPUT_KEYS, "the platform's key codes are the ones routed");

// The function-key block, where a registered frame beats the focus.
#define KEY_FUNCTION_FIRST  KEY_F1
#define KEY_FUNCTION_LAST   (KEY_F1 + 11)
#define KEY_LISTENER        0xFFFFFFFFu

// A registered key, or the listener node (key KEY_LISTENER).
struct KeyReg {
    u32     key;
    u32     flags;
    Frame * frame;
    TLink   keyLink;      // in the key's registrations or among the listeners
    TLink   frameLink;    // in the frame's m_registerList
};

// A key routed to a frame and not yet released.
struct KeyDispatch {
    u32     key;          // the code it was routed as
    u32     flags;        // the winning registration's, 0 for the focus
    Frame * frame;
    TLink   heldLink;
    TLink   frameLink;    // in the frame's m_dispatchList
};

struct RemapTable {
    u32 words[FRAME_KEYS];
};
static constexpr RemapTable IdentityRemap () {
    RemapTable table = {};
    for (u32 key = 0; key < FRAME_KEYS; ++key)
        table.words[key] = key;
    return table;
}

static bool                                s_running;
static Frame *                             s_focus;
static TArray<Frame *>                     s_modalStack;
static TArray<Frame *>                     s_modalSaved;    // the focus each modal frame found
static RemapTable                          s_remapTable = IdentityRemap();
static LIST_DECL(KeyReg, keyLink)          s_registrations[FRAME_KEYS];
static LIST_DECL(KeyReg, keyLink)          s_listeners;
static LIST_DECL(KeyDispatch, heldLink)    s_held[FRAME_KEYS];
static bool                                s_isHeld[FRAME_KEYS];
static u32                                 s_keyModifiers;
static u32                                 s_stateWord;
// Every press takes a dispatch node and its release gives it back: a few are kept for the next presses.
#define KEY_SPARE_NODES 32
static TArray<void *>                      s_spareDispatch;

static FrameId IdOf (const Frame * frame) {
    return frame ? frame->msg.m_id : 0;
}

//============================================================================
// The part
//============================================================================
void FrameKeyBuild (Frame * frame) {
    new (&frame->key.m_dispatchList) TListBase(offsetof(KeyDispatch, frameLink));
    new (&frame->key.m_registerList) TListBase(offsetof(KeyReg, frameLink));
}

void FrameKeyTeardown (Frame * frame) {
    ASSERT_TEXT(frame->key.m_dispatchList.Empty(), "m_dispatchList.Empty()");
    ASSERT_TEXT(frame->key.m_registerList.Empty(), "m_registerList.Empty()");
    frame->key.m_dispatchList.~TListBase();
    frame->key.m_registerList.~TListBase();
}

u32 FrameKeyGetModifiers () {
    return s_keyModifiers;
}

//============================================================================
// Focus
//============================================================================
static bool Visible (const Frame * frame) {
    return FrameIsEffectivelyVisible(frame);
}

// One walk up for both rules: no hidden frame up to the root, no disabled one up to the nearest popup or overlay.
static bool VisibleAndEnabled (const Frame * frame) {
    if (!frame)
        return false;
    bool enabledSettled = false;
    for (const FrameRelation * walk = &frame->relation; walk; walk = walk->m_parent) {
        const Frame * up = walk->m_frame;
        if (up->state & FRAME_STATE_HIDDEN_MASK)
            return false;
        if (!enabledSettled) {
            if (up->state & FRAME_STATE_DISABLED)
                return false;
            enabledSettled = (up->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)) != 0;
        }
    }
    return true;
}

static void SendValue (Frame * frame, u32 msgId, uintptr_t value) {
    FrameMsgDispatch(frame, msgId, (void *)value, nullptr);
}

static bool SetFocus (Frame * next) {
    if (next == s_focus)
        return true;
    if (next && !Visible(next))
        return false;
    FrameId nextId = IdOf(next);
    Frame * old    = s_focus;
    s_focus        = nullptr;
    if (old) {
        FrameId oldId = old->msg.m_id;
        FrameChangeState(old, 0, FRAME_STATE_FOCUS, 0);
        if (FrameIsValid(oldId))
            SendValue(old, FRAME_MSG_FOCUS, 0);
    }
    if (s_focus || !next)
        return true;
    next = FrameTryLookup(nextId);
    if (!next)
        return false;
    s_focus = next;
    FrameChangeState(next, FRAME_STATE_FOCUS, 0, 0);
    SendValue(next, FRAME_MSG_FOCUS, 1);
    return true;
}

bool FrameSetFocus (FrameId frameId) {
    return SetFocus(frameId ? FrameLookup(frameId) : nullptr);
}

FrameId FrameGetFocus () {
    return IdOf(s_focus);
}

//============================================================================
// Which frame gets a key
//============================================================================
bool FrameKeyIsEligible (const Frame * frame) {
    if (!VisibleAndEnabled(frame))
        return false;
    if (frame == s_focus || !s_modalStack.Count())
        return true;
    return FrameRelationInSubtree(frame, s_modalStack[s_modalStack.Count() - 1]);
}

// True when the candidate takes the key from the current best, both eligible; physical is the key pressed. An
// eligible candidate always beats a best that is not.
static bool Wins (Frame * best, u32 bestFlags, Frame * candidate, u32 candidateFlags, u32 physical) {
    u32 x = bestFlags ^ candidateFlags;
    if (physical >= KEY_FUNCTION_FIRST && physical <= KEY_FUNCTION_LAST && (x & FRAME_KEY_REGISTERED))
        return (candidateFlags & FRAME_KEY_REGISTERED) != 0;
    if (x & FRAME_KEY_PREFERRED)
        return (candidateFlags & FRAME_KEY_PREFERRED) != 0;
    if (best == s_focus)
        return false;
    if (candidate == s_focus)
        return true;
    if (x & FRAME_KEY_ANY_MODIFIERS)
        return !(candidateFlags & FRAME_KEY_ANY_MODIFIERS);
    return FrameCacheDrawnAfter(candidate, best);
}

// The modifiers a registration without FRAME_KEY_ANY_MODIFIERS needs; a modifier key needs its own bit.
static u32 RequiredModifiers (u32 flags, u32 key) {
    return ((flags & FRAME_KEY_ALT) || key == 0 ? 0x1 : 0) | ((flags & FRAME_KEY_CONTROL) || key == 1 ? 0x2 : 0) |
           ((flags & FRAME_KEY_SHIFT) || key == 2 ? 0x4 : 0);
}

// The winning eligible registration, or null.
static KeyReg * BestIn (const TList<KeyReg> & list, u32 key, u32 modifiers, u32 physical) {
    KeyReg * best = nullptr;
    for (KeyReg * node = list.Head(); node; node = list.Next(node)) {
        if (key != KEY_LISTENER && !(node->flags & FRAME_KEY_ANY_MODIFIERS) &&
            modifiers != RequiredModifiers(node->flags, key))
            continue;
        if (!FrameKeyIsEligible(node->frame))
            continue;
        if (!best || Wins(best->frame, best->flags, node->frame, node->flags, physical))
            best = node;
    }
    return best;
}

//============================================================================
// Registrations
//============================================================================
static void FreeReg (KeyReg * node) {
    node->~KeyReg();
    MemFree(node);
}

static void AddReg (TListBase * list, Frame * frame, u32 key, u32 flags) {
    KeyReg * node = new (MEM_ALLOC(sizeof(KeyReg))) KeyReg;
    node->key     = key;
    node->flags   = flags;
    node->frame   = frame;
    list->LinkTail(node);
    frame->key.m_registerList.LinkTail(node);
}

void FrameRegisterKey (FrameId frameId, u32 key, u32 flags) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(key < FRAME_KEYS, "key < KEYS");
    Frame *     frame = FrameLookup(frameId);
    TListBase & mine  = frame->key.m_registerList;
    flags |= FRAME_KEY_REGISTERED;
    for (KeyReg * node = (KeyReg *)mine.Head(); node; node = (KeyReg *)mine.Next(node)) {
        if (node->key == key && (node->flags == flags || (node->flags & FRAME_KEY_ANY_MODIFIERS)))
            return;
    }
    if (flags & FRAME_KEY_ANY_MODIFIERS) {
        KeyReg * next;
        for (KeyReg * node = (KeyReg *)mine.Head(); node; node = next) {
            next = (KeyReg *)mine.Next(node);
            if (node->key == key)
                FreeReg(node);
        }
    }
    AddReg(&s_registrations[key], frame, key, flags);
}

void FrameUnregisterKey (FrameId frameId, u32 key, u32 flags) {
    ASSERT_TEXT(frameId, "frameId");
    TListBase & mine = FrameLookup(frameId)->key.m_registerList;
    KeyReg *    next;
    for (KeyReg * node = (KeyReg *)mine.Head(); node; node = next) {
        next = (KeyReg *)mine.Next(node);
        if (node->key == key && ((node->flags ^ flags) & ~FRAME_KEY_REGISTERED) == 0)
            FreeReg(node);
    }
}

static void FreeAllRegs (Frame * frame) {
    while (KeyReg * node = (KeyReg *)frame->key.m_registerList.Head())
        FreeReg(node);
}

void FrameUnregisterAllKeys (FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    FreeAllRegs(FrameLookup(frameId));
}

void FrameRemoveKeyListener (FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    TListBase & mine = FrameLookup(frameId)->key.m_registerList;
    KeyReg *    next;
    for (KeyReg * node = (KeyReg *)mine.Head(); node; node = next) {
        next = (KeyReg *)mine.Next(node);
        if (node->key == KEY_LISTENER)
            FreeReg(node);
    }
}

void FrameAddKeyListener (FrameId frameId, u32 flags) {
    FrameRemoveKeyListener(frameId);
    AddReg(&s_listeners, FrameLookup(frameId), KEY_LISTENER, flags);
}

//============================================================================
// Remap table
//============================================================================
void FrameSetKeyRemap (unsigned count, const u32 * map) {
    ASSERT_TEXT(count == FRAME_KEYS, "count == arrsize(s_remapTable)");
    ASSERT(map);
    // The table comes from the preferences the server keeps: an entry beyond the key codes routes its key as
    // itself.
    u32 refused = 0, first = 0;
    for (u32 key = 0; key < FRAME_KEYS; ++key) {
        u32 code = map[key];
        if (code >= FRAME_KEYS) {
            if (!refused++)
                first = key;
            code = key;
        }
        s_remapTable.words[key] = code;
    }
    if (refused)
        LogPrintOnce(LOG_ERROR, __FILE__, __LINE__,
                     "Frame: %u key remap entries beyond the key codes (the first for key %u, %u) route their keys "
                     "as themselves",
                     refused, first, map[first]);
    FrameMsgBroadcast(FRAME_MSG_KEY_REMAP, nullptr, nullptr);
}

void FrameGetKeyRemap (unsigned count, u32 * map) {
    ASSERT_TEXT(count == FRAME_KEYS, "count == arrsize(s_remapTable)");
    ASSERT(map);
    MemCopy(map, s_remapTable.words, sizeof(s_remapTable.words));
}

bool FrameEnumKeysForOsKey (u32 code, u32 * enumIndex, u32 * key) {
    ASSERT_TEXT(enumIndex, "enumIndex");
    ASSERT_TEXT(key, "osKey");
    for (u32 index = *enumIndex; index < FRAME_KEYS; ++index) {
        if (s_remapTable.words[index] == code) {
            *key       = index;
            *enumIndex = index + 1;
            return true;
        }
    }
    *enumIndex = FRAME_KEYS;
    return false;
}

//============================================================================
// Key state
//============================================================================
bool FrameIsKeyDown (u32 key) {
    ASSERT_TEXT(key < FRAME_KEYS, "key < KEYS");
    // The gamepad cursor stands for a held key.
    if (FrameGetPointerMode() == FRAME_POINTER_GAMEPAD)
        return true;
    return EventOsIsKeyDown(key);
}

bool FrameGetKeyState (u32 key) {
    ASSERT_TEXT(key < FRAME_KEYS, "key < KEYS");
    return EventOsIsKeyDown(key);
}

//============================================================================
// Routing
//============================================================================
static void SendKey (Frame * frame, u32 msgId, u32 key, u32 repeat, u32 modifiers) {
    FrameKeyMsg msg = {key, repeat, modifiers};
    FrameMsgDispatch(frame, msgId, &msg, nullptr);
}

void FrameKeyDown (u32 key, u32 repeat) {
    ASSERT_TEXT(key < FRAME_KEYS, "key < KEYS");
    if (key == KEY_ESCAPE && FrameMouseEscape())
        return;
    if (FrameGamepadKeyHook(key, true))
        return;
    if (!repeat) {
        if (s_isHeld[key])
            return;
        s_isHeld[key] = true;
    }
    u32      modifiers = s_keyModifiers;
    Frame *  target    = s_focus;
    bool     eligible  = target && FrameKeyIsEligible(target);
    u32      routed    = key;
    u32      flags     = 0;
    KeyReg * best      = BestIn(s_registrations[key], key, modifiers, key);
    if (best && (!eligible || Wins(target, flags, best->frame, best->flags, key))) {
        target   = best->frame;
        flags    = best->flags;
        eligible = true;
    }
    u32 remapped = s_remapTable.words[key];
    if (remapped != key) {
        best = BestIn(s_registrations[remapped], remapped, modifiers, key);
        if (best && (!eligible || Wins(target, flags, best->frame, best->flags, key))) {
            target = best->frame;
            flags  = best->flags;
            routed = remapped;
        }
    }
    if (!target)
        return;
    if (repeat && target != s_focus && !(flags & FRAME_KEY_REPEATS))
        return;
    if (!repeat) {
        void *        block = s_spareDispatch.Count() ? s_spareDispatch.Pop() : MEM_ALLOC(sizeof(KeyDispatch));
        KeyDispatch * node  = new (block) KeyDispatch;
        node->key          = routed;
        node->flags        = flags;
        node->frame        = target;
        s_held[key].LinkTail(node);
        target->key.m_dispatchList.LinkTail(node);
    }
    SendKey(target, FRAME_MSG_KEY_DOWN, routed, repeat, modifiers);
}

static void FreeDispatch (KeyDispatch * node) {
    node->~KeyDispatch();
    if (s_spareDispatch.Count() < KEY_SPARE_NODES)
        s_spareDispatch.Add(node);
    else
        MemFree(node);
}

void FrameKeyUp (u32 key) {
    ASSERT_TEXT(key < FRAME_KEYS, "key < KEYS");
    if (FrameGamepadKeyHook(key, false))
        return;
    if (!s_isHeld[key])
        return;
    s_isHeld[key] = false;
    while (KeyDispatch * node = s_held[key].Head()) {
        Frame * frame  = node->frame;
        u32     routed = node->key;
        FreeDispatch(node);
        SendKey(frame, FRAME_MSG_KEY_UP, routed, 1, s_keyModifiers);
    }
}

//============================================================================
// Release of a frame's roles
//============================================================================
static void ReleaseDispatch (Frame * frame) {
    FrameId id = frame->msg.m_id;
    while (KeyDispatch * node = (KeyDispatch *)frame->key.m_dispatchList.Head()) {
        u32 routed = node->key;
        FreeDispatch(node);
        SendKey(frame, FRAME_MSG_KEY_UP, routed, 0, 0);
        if (!FrameIsValid(id))
            return;
    }
}

static void LeaveModalStack (Frame * frame) {
    for (u32 index = 0; index < s_modalSaved.Count(); ++index) {
        if (s_modalSaved[index] == frame)
            s_modalSaved[index] = nullptr;
    }
    if (!(frame->style & FRAME_STYLE_MODAL) || !(frame->state & FRAME_STATE_CREATED))
        return;
    u32 index = s_modalStack.Count();
    while (index-- && s_modalStack[index] != frame) {
    }
    ASSERT_TEXT(index < s_modalStack.Count(), "modal frame on the stack");
    Frame * saved = s_modalSaved[index];
    s_modalStack.DeleteOrdered(index);
    s_modalSaved.DeleteOrdered(index);
    if (saved && Visible(saved))
        SetFocus(saved);
}

void FrameKeyStateChanged (Frame * frame, u32 changed) {
    bool died     = (changed & FRAME_STATE_DESTROYING) && (frame->state & FRAME_STATE_DESTROYING);
    bool disabled = (changed & FRAME_STATE_DISABLED) && (frame->state & FRAME_STATE_DISABLED);
    if (died || disabled) {
        FrameId id = frame->msg.m_id;
        ReleaseDispatch(frame);
        if (!died || !FrameIsValid(id))
            return;
        FreeAllRegs(frame);
        if (s_focus == frame)
            SetFocus(nullptr);
        if (FrameIsValid(id))
            LeaveModalStack(frame);
        return;
    }
    if ((changed & FRAME_STATE_HIDDEN_MASK) && s_focus && !Visible(s_focus))
        SetFocus(nullptr);
    if ((changed & FRAME_STATE_CREATED) && (frame->state & FRAME_STATE_CREATED) &&
        (frame->style & FRAME_STYLE_MODAL)) {
        s_modalStack.Add(frame);
        s_modalSaved.Add(s_focus);
        SetFocus(nullptr);
    }
}

// The classes are gone: whatever the frame took again while it died ends without a word.
void FrameKeyRolesEnd (Frame * frame) {
    while (KeyDispatch * node = (KeyDispatch *)frame->key.m_dispatchList.Head())
        FreeDispatch(node);
    FreeAllRegs(frame);
    if (s_focus == frame)
        s_focus = nullptr;
    for (u32 index = 0; index < s_modalStack.Count(); ++index) {
        if (s_modalStack[index] == frame) {
            s_modalStack.DeleteOrdered(index);
            s_modalSaved.DeleteOrdered(index);
            break;
        }
    }
    for (u32 index = 0; index < s_modalSaved.Count(); ++index) {
        if (s_modalSaved[index] == frame)
            s_modalSaved[index] = nullptr;
    }
}

//============================================================================
// Input-method notices, their records checked against the event's bytes (FrameImeRecord)
//============================================================================
static Frame * ImeTarget () {
    return VisibleAndEnabled(s_focus) ? s_focus : nullptr;
}

static void ImeRefused (const EventInfo * info) {
    LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Frame: input-method event %u of %u bytes does not fit; dropped",
                 info->id, info->bytes);
}

static void OnImeBlock (const EventInfo * info, const void * data) {
    Frame * focus = ImeTarget();
    if (!s_running || !focus)
        return;
    FrameImeBlock msg;
    if (!FrameImeReadBlock(data, info->bytes, &msg)) {
        ImeRefused(info);
        return;
    }
    u32 msgId = info->id == EVENT_IME_CANDIDATES ? FRAME_MSG_IME_CANDIDATES : FRAME_MSG_IME_CANDIDATES_OPEN;
    FrameMsgDispatch(focus, msgId, &msg, nullptr);
}

static void OnImeSignal (const EventInfo * info, const void *) {
    Frame * focus = ImeTarget();
    if (!s_running || !focus)
        return;
    u32 msgId = info->id == EVENT_IME_CANDIDATES_CLOSE ? FRAME_MSG_IME_CANDIDATES_CLOSE : FRAME_MSG_IME_READING_CLOSE;
    FrameMsgDispatch(focus, msgId, nullptr, nullptr);
}

static void OnImeTriple (const EventInfo * info, const void * data) {
    Frame * focus = ImeTarget();
    if (!s_running || !focus)
        return;
    u32 words[3];
    if (!FrameImeReadTriple(data, info->bytes, words)) {
        ImeRefused(info);
        return;
    }
    FrameMsgDispatch(focus, info->id == EVENT_IME_CHAR ? FRAME_MSG_CHAR : FRAME_MSG_IME_VALUE, words, nullptr);
}

static void OnImeReading (const EventInfo * info, const void * data) {
    Frame * focus = ImeTarget();
    if (!s_running || !focus)
        return;
    FrameImeReading msg;
    if (!FrameImeReadReading(data, info->bytes, &msg)) {
        ImeRefused(info);
        return;
    }
    if (!msg.words[1]) {
        FrameMsgDispatch(focus, FRAME_MSG_IME_READING_CLOSE, nullptr, nullptr);
        return;
    }
    FrameMsgDispatch(focus, FRAME_MSG_IME_READING, &msg, nullptr);
}

static void OnImeComposition (const EventInfo * info, const void * data) {
    Frame * focus = ImeTarget();
    if (!s_running || !focus)
        return;
    FrameImeComposition msg;
    if (!FrameImeReadComposition(data, info->bytes, &msg)) {
        ImeRefused(info);
        return;
    }
    FrameMsgDispatch(focus, FRAME_MSG_IME_COMPOSITION, &msg, nullptr);
}

u32 FrameKeySetStateWord (u32 w1, u32 w2) {
    u32 previous = s_stateWord;
    s_stateWord  = w2;
    if (Frame * focus = ImeTarget()) {
        u32 words[2] = {w1, w2};
        FrameMsgDispatch(focus, FRAME_MSG_IME_STATE, words, nullptr);
    }
    return previous;
}

//============================================================================
// Key and character events
//============================================================================
static void ReadKeyEvent (const EventInfo * info, const void * data, u32 words[3]) {
    ASSERT_TEXT(info->bytes == 3 * sizeof(u32), "hdr.bytes == sizeof(*data)");
    MemCopy(words, data, 3 * sizeof(u32));
    // The event engine delivers only the codes of its key table, the range of the remap table.
    ASSERT_TEXT(words[0] < FRAME_KEYS, "key < KEYS");
}

static void OnKeyDown (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    u32 words[3];
    ReadKeyEvent(info, data, words);
    s_keyModifiers = words[2];
    FrameKeyDown(words[0], words[1]);
}

static void OnKeyUp (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    u32 words[3];
    ReadKeyEvent(info, data, words);
    s_keyModifiers = words[2];
    FrameKeyUp(words[0]);
}

static void OnChar (const EventInfo * info, const void * data) {
    if (!s_running)
        return;
    ASSERT_TEXT(info->bytes == 3 * sizeof(u32), "hdr.bytes == sizeof(*data)");
    u16 character;
    u32 words[3];
    MemCopy(&character, data, sizeof(character));
    MemCopy(words, data, sizeof(words));
    s_keyModifiers = words[2];
    FrameKeyMsg msg = {character, words[1], words[2]};
    if (KeyReg * listener = BestIn(s_listeners, KEY_LISTENER, s_keyModifiers, KEY_LISTENER)) {
        if (!msg.repeat || (listener->flags & FRAME_KEY_REPEATS))
            FrameMsgDispatch(listener->frame, FRAME_MSG_CHAR, &msg, nullptr);
        return;
    }
    if (VisibleAndEnabled(s_focus) && !s_focus->key.m_dispatchList.Empty())
        FrameMsgDispatch(s_focus, FRAME_MSG_CHAR, &msg, nullptr);
}

//============================================================================
// Start and end
//============================================================================
void FrameKeyInitialize () {
    s_focus        = nullptr;
    s_keyModifiers = 0;
    s_stateWord    = 0;
    s_modalStack.Clear();
    s_modalSaved.Clear();
    for (u32 key = 0; key < FRAME_KEYS; ++key) {
        while (KeyDispatch * node = s_held[key].Head())
            FreeDispatch(node);
        s_isHeld[key] = false;
    }
    s_running = true;
    EventSetHandler(EVENT_CHAR, OnChar, 0);
    EventSetHandler(EVENT_IME_CANDIDATES, OnImeBlock, 0);
    EventSetHandler(EVENT_IME_CANDIDATES_CLOSE, OnImeSignal, 0);
    EventSetHandler(EVENT_IME_CANDIDATES_OPEN, OnImeBlock, 0);
    EventSetHandler(EVENT_IME_CHAR, OnImeTriple, 0);
    EventSetHandler(EVENT_IME_READING, OnImeReading, 0);
    EventSetHandler(EVENT_IME_READING_CLOSE, OnImeSignal, 0);
    EventSetHandler(EVENT_IME_VALUE, OnImeTriple, 0);
    EventSetHandler(EVENT_IME_COMPOSITION, OnImeComposition, 0);
    EventSetHandler(EVENT_KEY_DOWN, OnKeyDown, 0);
    EventSetHandler(EVENT_KEY_UP, OnKeyUp, 0);
}

void FrameKeyShutdown () {
    ASSERT_TEXT(!s_modalStack.Count(), "!s_modalStack.Count()");
    for (void * block : s_spareDispatch)
        MemFree(block);
    s_spareDispatch.Free();
    s_running = false;
}
