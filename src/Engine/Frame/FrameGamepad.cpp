// FrameGamepad: gamepad buttons and sticks turned into actions, notices and keys through three modifier layers,
// the gamepad focus with its button overrides, the gamepad's modal stack, and who owns the input.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/Event.h"

#include <new>

// A button whose press an action took: its release is swallowed too.
#define BUTTON_CONSUMED     0xFFFFFFFFu
// A button held this long is a hold, shorter a tap.
#define HOLD_MS             250
// Input from the other side this long after the last gamepad use takes the input back.
#define MOUSE_IDLE_MS       2000
#define KEY_TAKEOVER_MS     2000
#define MOUSE_DROP_MS       1000

// Action of each button: confirm, cancel and the d-pad's four directions.
static const u8 ACTION_MAPPING[GAMEPAD_BUTTON_COUNT] = {
    0, FRAME_GAMEPAD_ACTION_CONFIRM, FRAME_GAMEPAD_ACTION_CANCEL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    FRAME_GAMEPAD_ACTION_DOWN, FRAME_GAMEPAD_ACTION_LEFT, FRAME_GAMEPAD_ACTION_UP, FRAME_GAMEPAD_ACTION_RIGHT,
    0, 0, 0, 0,
};

// A button with a tap or a hold key, waiting to learn which it is.
struct HeldButton {
    u32 button;
    u32 holdKey;
    u32 tapKey;
    u32 heldMs;
};

struct ModalEntry {
    Frame * frame;
    Frame * savedFocus;
};

static bool                   s_running;
static FrameGamepadButtonKeys s_storedMap[OS_GAMEPAD_MODIFIER_COUNT][GAMEPAD_BUTTON_COUNT];
static FrameGamepadButtonKeys s_activeMap[OS_GAMEPAD_MODIFIER_COUNT][GAMEPAD_BUTTON_COUNT];
static u32                    s_axisMap[OS_GAMEPAD_MODIFIER_COUNT][GAMEPAD_AXIS_COUNT];
static u32                    s_modifierKeys[OS_GAMEPAD_MODIFIER_COUNT] = {FRAME_KEYS, FRAME_KEYS, FRAME_KEYS};
static bool                   s_modifierHeld[OS_GAMEPAD_MODIFIER_COUNT];
// Each layer at most once, 0 always at the bottom; the last entry is the active layer.
static u32                    s_modifierStack[OS_GAMEPAD_MODIFIER_COUNT] = {FRAME_GAMEPAD_MODIFIER_NONE};
static u32                    s_modifierDepth = 1;
static bool                   s_latch;
static TArray<ModalEntry>     s_modalStack;
static Frame *                s_focus;
static bool                   s_overridesApplied;
static u32                    s_buttonKey[GAMEPAD_BUTTON_COUNT];     // 0 none
static TArray<HeldButton>     s_held;
static LIST_DECL(Frame, gamepad.m_link) s_noticeList;
static u32                    s_nowMs;
static u32                    s_padMs;
static bool                   s_padUsed;
static u32                    s_mouseMs;
static bool                   s_mouseUsed;
static bool                   s_cursorHidden;    // the gamepad's use hid the mouse cursor

// Until the game turns gamepad support on, the gamepad's events and keys pass by untouched.
static bool Support () {
    return s_running && FrameIsGamepadSupported();
}

u32 FrameGamepadNow () {
    return s_nowMs;
}

//============================================================================
// The part
//============================================================================
void FrameGamepadBuild (Frame * frame) {
    FrameGamepadPart * part = &frame->gamepad;
    new (&part->m_link) TLink;
    part->m_flags         = 0;
    part->m_cursorUser    = 0;
    part->m_overrideCount = 0;
    part->m_overrides     = nullptr;
    part->m_bias          = 0;
}

void FrameGamepadTeardown (Frame * frame) {
    FrameGamepadPart * part = &frame->gamepad;
    if (part->m_overrides)
        MemFree(part->m_overrides);
    part->m_overrides     = nullptr;
    part->m_overrideCount = 0;
    part->m_link.~TLink();
}

void FrameSetGamepadFlags (FrameId frameId, u32 set, u32 clear) {
    ASSERT_TEXT(frameId, "frameId");
    Frame * frame          = FrameLookup(frameId);
    frame->gamepad.m_flags = (frame->gamepad.m_flags | set) & ~clear;
}

void FrameGamepadBringToFront (FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    Frame * frame = FrameLookup(frameId);
    s_noticeList.LinkTail(frame);
}

static void ApplyOverrides (Frame * frame, u32 count, const FrameGamepadOverride * overrides);

void FrameInitGamepad (FrameId frameId, u32 count, const FrameGamepadOverride * overrides) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT(!count || overrides);
    Frame * frame = FrameLookup(frameId);
    ApplyOverrides(frame, count, overrides);
    // The focus's new overrides take the place of its old ones at once.
    if (frame == s_focus)
        FrameGamepadSetFocus(frame);
}

static void ApplyOverrides (Frame * frame, u32 count, const FrameGamepadOverride * overrides) {
    FrameGamepadPart * part = &frame->gamepad;
    if (part->m_overrides)
        MemFree(part->m_overrides);
    part->m_overrides     = nullptr;
    part->m_overrideCount = 0;
    if (!count)
        return;
    part->m_overrides = (FrameGamepadOverride *)MEM_ALLOC(count * sizeof(FrameGamepadOverride));
    for (u32 i = 0; i < count; ++i) {
        // A button or key the routing cannot take would never fire: it is left out with a word.
        if (overrides[i].button >= GAMEPAD_BUTTON_COUNT || overrides[i].key >= FRAME_KEYS) {
            LogPrint(LOG_ERROR, "Frame: gamepad override %u -> %u ignored", overrides[i].button, overrides[i].key);
            continue;
        }
        part->m_overrides[part->m_overrideCount++] = overrides[i];
    }
}

void FrameSetGamepadValue (FrameId frameId, float bias) {
    ASSERT_TEXT(frameId, "frameId");
    FrameLookup(frameId)->gamepad.m_bias = bias;
}

//============================================================================
// Maps and modifier keys
//============================================================================
static u32 CheckedKey (u32 key) {
    if (key < FRAME_KEYS)
        return key;
    LogPrint(LOG_ERROR, "Frame: gamepad map key %u ignored", key);
    return 0;
}

void FrameSetGamepadButtonMap (u32 layer, const FrameGamepadButtonKeys * buttons, u32 buttonCount,
                               const u32 * axisKeys, u32 axisCount) {
    ASSERT(layer < OS_GAMEPAD_MODIFIER_COUNT);
    ASSERT(buttons && buttonCount == GAMEPAD_BUTTON_COUNT);
    ASSERT(axisKeys && axisCount == GAMEPAD_AXIS_COUNT);
    for (u32 b = 0; b < GAMEPAD_BUTTON_COUNT; ++b) {
        FrameGamepadButtonKeys keys = {CheckedKey(buttons[b].key), CheckedKey(buttons[b].tapKey),
                                       CheckedKey(buttons[b].holdKey)};
        s_storedMap[layer][b] = keys;
        s_activeMap[layer][b] = keys;
    }
    for (u32 a = 0; a < GAMEPAD_AXIS_COUNT; ++a)
        s_axisMap[layer][a] = CheckedKey(axisKeys[a]);
    // The focus's overrides stay in force over the new layer-0 map.
    if (layer == FRAME_GAMEPAD_MODIFIER_NONE && s_focus) {
        const FrameGamepadPart & part = s_focus->gamepad;
        for (u32 i = 0; i < part.m_overrideCount; ++i)
            s_activeMap[0][part.m_overrides[i].button] = {part.m_overrides[i].key, 0, 0};
    }
}

void FrameSetGamepadModifierKeys (u32 count, const u32 * keys) {
    ASSERT(count == OS_GAMEPAD_MODIFIER_COUNT);
    ASSERT(keys);
    for (u32 i = 0; i < OS_GAMEPAD_MODIFIER_COUNT; ++i)
        s_modifierKeys[i] = keys[i] < FRAME_KEYS ? keys[i] : FRAME_KEYS;
}

u32 FrameGetGamepadModifierKey (u32 layer) {
    ASSERT(layer >= 1 && layer < OS_GAMEPAD_MODIFIER_COUNT);
    return s_modifierKeys[layer];
}

static u32 TopLayer () {
    return s_modifierStack[s_modifierDepth - 1];
}

bool FrameIsGamepadModifierActive (u32 layer) {
    return layer == FRAME_GAMEPAD_MODIFIER_NONE || layer == TopLayer();
}

static void BroadcastModifier (u32 layer, bool active) {
    FrameMsgGamepadModifier msg = {layer, active ? 1u : 0u};
    FrameMsgBroadcast(FRAME_MSG_GAMEPAD_MODIFIER, &msg, nullptr);
}

static void RemoveLayer (u32 layer) {
    for (u32 i = 1; i < s_modifierDepth; ++i) {
        if (s_modifierStack[i] != layer)
            continue;
        for (u32 j = i + 1; j < s_modifierDepth; ++j)
            s_modifierStack[j - 1] = s_modifierStack[j];
        --s_modifierDepth;
        return;
    }
}

static void PushLayer (u32 layer) {
    u32 old = TopLayer();
    if (layer == old)
        return;
    RemoveLayer(layer);
    if (old != FRAME_GAMEPAD_MODIFIER_NONE)
        BroadcastModifier(old, false);
    s_modifierStack[s_modifierDepth++] = layer;
    BroadcastModifier(layer, true);
}

static void PopLayer (u32 layer) {
    bool wasTop = TopLayer() == layer;
    RemoveLayer(layer);
    if (!wasTop)
        return;
    BroadcastModifier(layer, false);
    if (TopLayer() != FRAME_GAMEPAD_MODIFIER_NONE)
        BroadcastModifier(TopLayer(), true);
}

static void ResetLayers () {
    u32 top         = TopLayer();
    s_modifierDepth = 1;
    if (top != FRAME_GAMEPAD_MODIFIER_NONE)
        BroadcastModifier(top, false);
}

void FrameSetGamepadModifierLatch (bool latch) {
    s_latch = latch;
    if (!latch)
        ResetLayers();
}

static u32 ModifierLayerOf (u32 key) {
    if (key >= FRAME_KEYS)
        return 0;
    for (u32 layer = 1; layer < OS_GAMEPAD_MODIFIER_COUNT; ++layer)
        if (s_modifierKeys[layer] == key)
            return layer;
    return 0;
}

bool FrameGamepadKeyHook (u32 key, bool down) {
    if (!Support())
        return false;
    if (u32 layer = ModifierLayerOf(key)) {
        // An auto-repeat is no new press: a latched layer must not flip with it.
        bool repeat           = down && s_modifierHeld[layer];
        s_modifierHeld[layer] = down;
        if (repeat)
            return true;
        if (s_latch) {
            if (down) {
                bool wasTop = TopLayer() == layer;
                ResetLayers();
                if (!wasTop)
                    PushLayer(layer);
            }
        }
        else if (down)
            PushLayer(layer);
        else
            PopLayer(layer);
        return true;
    }
    if (FrameIsGamepadActive() && (!s_padUsed || s_nowMs - s_padMs >= KEY_TAKEOVER_MS))
        FrameSetGamepadActive(false, -1);
    return false;
}

//============================================================================
// Who owns the input
//============================================================================
void FrameGamepadHideMouseCursor () {
    if (s_cursorHidden)
        return;
    s_cursorHidden = true;
    FrameCursorShow(false);
}

static void ShowMouseCursor () {
    if (!s_cursorHidden)
        return;
    s_cursorHidden = false;
    FrameCursorShow(true);
}

static void MarkActivity (u32 gamepad) {
    // The time first: switching the mode releases keys, whose routing asks when the gamepad was used.
    s_padMs   = s_nowMs;
    s_padUsed = true;
    FrameSetGamepadActive(true, (i32)gamepad);
    if (!s_mouseUsed || s_nowMs - s_mouseMs > MOUSE_IDLE_MS) {
        FrameGamepadHideMouseCursor();
        FrameGamepadCursorPrefer(true);
    }
}

bool FrameGamepadMouseHook (bool button) {
    if (!Support())
        return false;
    bool recent = s_padUsed && s_nowMs - s_padMs < MOUSE_DROP_MS;
    if (FrameGetPointerMode() == FRAME_POINTER_GAMEPAD && recent)
        return button;
    if (FrameGetPointerMode() == FRAME_POINTER_GAMEPAD)
        FrameGamepadCursorPrefer(false);
    s_mouseMs   = s_nowMs;
    s_mouseUsed = true;
    ShowMouseCursor();
    return false;
}

void FrameGamepadOnActiveChanged (bool) {
    FrameGamepadCursorEvaluate();
}

//============================================================================
// Gamepad focus and the modal stack
//============================================================================
Frame * FrameGamepadGetFocus () {
    return s_focus;
}

Frame * FrameGamepadGetModalTop () {
    return s_modalStack.Count() ? s_modalStack[s_modalStack.Count() - 1].frame : nullptr;
}

void FrameGamepadSetFocus (Frame * frame) {
    s_focus = frame;
    for (u32 b = 0; b < GAMEPAD_BUTTON_COUNT; ++b)
        s_activeMap[0][b] = s_storedMap[0][b];
    bool applied = false;
    if (frame) {
        const FrameGamepadPart & part = frame->gamepad;
        for (u32 i = 0; i < part.m_overrideCount; ++i)
            s_activeMap[0][part.m_overrides[i].button] = {part.m_overrides[i].key, 0, 0};
        applied = part.m_overrideCount != 0;
    }
    if (applied != s_overridesApplied) {
        s_overridesApplied = applied;
        FrameMsgBroadcast(FRAME_MSG_GAMEPAD_OVERRIDES, nullptr, nullptr);
    }
}

void FrameGamepadStateChanged (Frame * frame, u32 changed) {
    if ((changed & FRAME_STATE_CREATED) && (frame->state & FRAME_STATE_CREATED) &&
        (frame->style & FRAME_STYLE_MODAL) && s_running) {
        s_modalStack.Add({frame, s_focus});
        if (s_focus)
            FrameGamepadSetFocus(nullptr);
    }
    if ((changed & FRAME_STATE_LAID_OUT) && (frame->state & FRAME_STATE_LAID_OUT))
        FrameGamepadCursorLaidOut(frame);
    if (changed & FRAME_STATE_HIDDEN_MASK)
        FrameGamepadCursorVisibilityChanged();
}

void FrameGamepadRolesEnd (Frame * frame) {
    if (frame->gamepad.m_link.IsLinked())
        s_noticeList.Unlink(frame);
    for (ModalEntry & entry : s_modalStack)
        if (entry.savedFocus == frame)
            entry.savedFocus = nullptr;
    if (s_focus == frame)
        FrameGamepadSetFocus(nullptr);
    if ((frame->style & FRAME_STYLE_MODAL) && (frame->state & FRAME_STATE_CREATED) && s_running) {
        u32 index = s_modalStack.Count();
        while (index && s_modalStack[index - 1].frame != frame)
            --index;
        ASSERT_TEXT(index, "modal frame on the gamepad's stack");
        Frame * saved = s_modalStack[index - 1].savedFocus;
        s_modalStack.DeleteRange(index - 1, 1);
        FrameGamepadSetFocus(saved);
    }
    FrameGamepadCursorRolesEnd(frame);
}

//============================================================================
// Messages to the frames
//============================================================================
// Depth-first from the top: the frame, then its children in child order.
static void CollectTree (Frame * frame, u32 flag, TArray<FrameId> * ids) {
    if (frame->gamepad.m_flags & flag)
        ids->Add(frame->msg.m_id);
    FrameRelation * rel = &frame->relation;
    for (FrameRelation * child = (FrameRelation *)rel->m_childList.Head(); child;
         child = (FrameRelation *)rel->m_childList.Next(child)) {
        if (child->m_frame)
            CollectTree(child->m_frame, flag, ids);
    }
}

static bool SendAction (u32 gamepad, u32 action) {
    FrameGamepadAction msg    = {gamepad, action, 0};
    FrameId            keyId  = FrameGetFocus();
    if (keyId) {
        Frame * focus = FrameTryLookup(keyId);
        if (focus && (focus->gamepad.m_flags & FRAME_GAMEPAD_ACTIONS)) {
            u32 result = 0;
            FrameMsgDispatch(focus, FRAME_MSG_GAMEPAD_ACTION, &msg, &result);
            if (result)
                return true;
        }
    }
    if (!s_focus)
        return false;
    TArray<FrameId> ids;
    CollectTree(s_focus, FRAME_GAMEPAD_ACTIONS, &ids);
    for (FrameId id : ids) {
        Frame * frame = FrameTryLookup(id);
        if (!frame || id == keyId)
            continue;
        u32 result = 0;
        FrameMsgDispatch(frame, FRAME_MSG_GAMEPAD_ACTION, &msg, &result);
        if (result)
            return true;
    }
    return false;
}

// The notice list's frames with the flag inside the top modal frame, the deepest depth key first; among equal
// keys the one brought to the front last.
static void CollectNotices (u32 flag, TArray<FrameId> * ids) {
    Frame *          modal = FrameGamepadGetModalTop();
    TArray<Frame *>  frames;
    for (Frame * frame = s_noticeList.Tail(); frame; frame = s_noticeList.Prev(frame)) {
        if ((frame->gamepad.m_flags & flag) && (!modal || FrameRelationInSubtree(frame, modal)))
            frames.Add(frame);
    }
    // Insertion sort keeps equal keys in their order.
    for (u32 i = 1; i < frames.Count(); ++i) {
        Frame * frame = frames[i];
        u32     j     = i;
        while (j && frames[j - 1]->relation.m_depth < frame->relation.m_depth) {
            frames[j] = frames[j - 1];
            --j;
        }
        frames[j] = frame;
    }
    for (Frame * frame : frames)
        ids->Add(frame->msg.m_id);
}

static bool SendNotices (u32 flag, u32 msgId, void * data) {
    TArray<FrameId> ids;
    CollectNotices(flag, &ids);
    for (FrameId id : ids) {
        Frame * frame = FrameTryLookup(id);
        if (!frame)
            continue;
        u32 result = 0;
        FrameMsgDispatch(frame, msgId, data, &result);
        if (result)
            return true;
    }
    return false;
}

//============================================================================
// Buttons
//============================================================================
// The engine reports every bit the pad sets; only the buttons of the map are ours.
static bool CheckButton (u32 button) {
    if (button < GAMEPAD_BUTTON_COUNT)
        return true;
    LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Frame: gamepad button %u out of range", button);
    return false;
}

static void PressKey (u32 key) {
    if (key && key < FRAME_KEYS)
        FrameKeyDown(key, 0);
}

static void ReleaseKey (u32 key) {
    if (key && key < FRAME_KEYS)
        FrameKeyUp(key);
}

static void ButtonDown (u32 gamepad, u32 button) {
    if (!CheckButton(button))
        return;
    MarkActivity(gamepad);
    if (FrameGamepadCursorShown() && button == 1) {
        FrameGamepadCursorClick(true);
        return;
    }
    u32 action = ACTION_MAPPING[button];
    if (action && TopLayer() == FRAME_GAMEPAD_MODIFIER_NONE) {
        bool consumed = false;
        if (action == FRAME_GAMEPAD_ACTION_CANCEL && FrameMouseEscape())
            consumed = true;
        else if (SendAction(gamepad, action))
            consumed = true;
        else if (FrameGamepadCursorShown() && FrameGamepadCursorHasUser() && action >= FRAME_GAMEPAD_ACTION_LEFT) {
            FrameNavigate(action - FRAME_GAMEPAD_ACTION_LEFT);
            consumed = true;
        }
        if (consumed) {
            s_buttonKey[button] = BUTTON_CONSUMED;
            return;
        }
    }
    FrameGamepadButton notice = {gamepad, button};
    SendNotices(FRAME_GAMEPAD_BUTTONS, FRAME_MSG_GAMEPAD_BUTTON_DOWN, &notice);

    FrameGamepadButtonKeys keys = s_activeMap[TopLayer()][button];
    if (ModifierLayerOf(s_activeMap[0][button].key))
        keys = {s_activeMap[0][button].key, 0, 0};
    if (keys.tapKey || keys.holdKey) {
        for (u32 i = 0; i < s_held.Count(); ++i)
            if (s_held[i].button == button)
                return;
        s_held.Add({button, keys.holdKey, keys.tapKey, 0});
        return;
    }
    s_buttonKey[button] = keys.key;
    PressKey(keys.key);
}

static void ButtonUp (u32 gamepad, u32 button) {
    if (!CheckButton(button))
        return;
    MarkActivity(gamepad);
    if (button == 1 && FrameGamepadCursorClickDown()) {
        FrameGamepadCursorClick(false);
        return;
    }
    if (s_buttonKey[button] == BUTTON_CONSUMED) {
        s_buttonKey[button] = 0;
        return;
    }
    FrameGamepadButton notice = {gamepad, button};
    SendNotices(FRAME_GAMEPAD_BUTTONS, FRAME_MSG_GAMEPAD_BUTTON_UP, &notice);
    for (u32 i = 0; i < s_held.Count(); ++i) {
        if (s_held[i].button != button)
            continue;
        HeldButton held = s_held[i];
        s_held.DeleteRange(i, 1);
        if (held.heldMs <= HOLD_MS) {
            PressKey(held.tapKey);
            ReleaseKey(held.tapKey);
            return;
        }
        break;
    }
    u32 key             = s_buttonKey[button];
    s_buttonKey[button] = 0;
    ReleaseKey(key);
}

// Records held long enough become holds: the hold key goes down and stays until the button's release.
static void RunHeldTimers (u32 ms) {
    for (u32 i = 0; i < s_held.Count();) {
        HeldButton & held = s_held[i];
        held.heldMs += ms;
        if (held.heldMs < HOLD_MS) {
            ++i;
            continue;
        }
        u32 button          = held.button;
        u32 key             = held.holdKey;
        s_held.DeleteRange(i, 1);
        s_buttonKey[button] = key;
        PressKey(key);
    }
}

//============================================================================
// Event handlers
//============================================================================
static bool ReadWords (const EventInfo * info, const void * data, u32 * words, u32 count) {
    if (info->bytes < count * sizeof(u32)) {
        LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Frame: gamepad event %u of %u bytes", info->id, info->bytes);
        return false;
    }
    MemCopy(words, data, count * sizeof(u32));
    return true;
}

static void OnConnected (const EventInfo * info, const void * data) {
    u32 index;
    if (!Support() || !ReadWords(info, data, &index, 1))
        return;
    FrameMsgBroadcast(FRAME_MSG_GAMEPAD_CONNECTED, &index, nullptr);
}

static void OnDisconnected (const EventInfo * info, const void * data) {
    u32 index;
    if (!Support() || !ReadWords(info, data, &index, 1))
        return;
    FrameMsgBroadcast(FRAME_MSG_GAMEPAD_DISCONNECTED, &index, nullptr);
    if (FrameIsGamepadActive() && FrameGetActiveGamepad() == (i32)index)
        FrameSetGamepadActive(false, -1);
}

static void OnAxis (const EventInfo * info, const void * data) {
    u32 words[4];
    if (!Support() || !ReadWords(info, data, words, 4))
        return;
    u32   gamepad = words[0], axis = words[1];
    float x, y;
    MemCopy(&x, &words[2], sizeof(x));
    MemCopy(&y, &words[3], sizeof(y));
    if (axis >= GAMEPAD_AXIS_COUNT) {
        LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Frame: gamepad axis %u out of range", axis);
        return;
    }
    MarkActivity(gamepad);
    if (FrameGamepadCursorShown() && axis <= 1) {
        FrameGamepadCursorSetStick(axis, x, y);
        return;
    }
    u32 key = s_axisMap[TopLayer()][axis];
    if (!key)
        return;
    FrameGamepadStick msg = {gamepad, key, x, y};
    SendNotices(FRAME_GAMEPAD_AXES, FRAME_MSG_GAMEPAD_STICK, &msg);
}

static void OnButtonDown (const EventInfo * info, const void * data) {
    u32 words[2];
    if (Support() && ReadWords(info, data, words, 2))
        ButtonDown(words[0], words[1]);
}

static void OnButtonUp (const EventInfo * info, const void * data) {
    u32 words[2];
    if (Support() && ReadWords(info, data, words, 2))
        ButtonUp(words[0], words[1]);
}

//============================================================================
// Passes, start and end
//============================================================================
void FrameGamepadUpdate (u32 ms) {
    s_nowMs += ms;
    if (!FrameIsGamepadSupported())
        return;
    RunHeldTimers(ms);
    FrameGamepadCursorStep(ms);
}

void FrameGamepadInitialize () {
    s_running          = true;
    s_focus            = nullptr;
    s_overridesApplied = false;
    s_nowMs            = 0;
    s_padMs            = 0;
    s_padUsed          = false;
    s_mouseMs          = 0;
    s_mouseUsed        = false;
    s_cursorHidden     = false;
    for (u32 & key : s_buttonKey)
        key = 0;
    for (bool & held : s_modifierHeld)
        held = false;
    EventSetHandler(EVENT_PAD_CONNECTED, OnConnected, 0);
    EventSetHandler(EVENT_PAD_DISCONNECTED, OnDisconnected, 0);
    EventSetHandler(EVENT_PAD_AXIS, OnAxis, 0);
    EventSetHandler(EVENT_PAD_BUTTON_DOWN, OnButtonDown, 0);
    EventSetHandler(EVENT_PAD_BUTTON_UP, OnButtonUp, 0);
}

void FrameGamepadShutdown () {
    FrameGamepadCursorShutdown();
    s_held.SetCountExact(0);
    s_modalStack.SetCountExact(0);
    s_noticeList.UnlinkAll();
    s_focus           = nullptr;
    s_modifierDepth   = 1;
    s_latch           = false;
    s_running         = false;
    for (u32 layer = 0; layer < OS_GAMEPAD_MODIFIER_COUNT; ++layer) {
        for (u32 b = 0; b < GAMEPAD_BUTTON_COUNT; ++b)
            s_storedMap[layer][b] = s_activeMap[layer][b] = {0, 0, 0};
        for (u32 a = 0; a < GAMEPAD_AXIS_COUNT; ++a)
            s_axisMap[layer][a] = 0;
        s_modifierKeys[layer] = FRAME_KEYS;
    }
}
