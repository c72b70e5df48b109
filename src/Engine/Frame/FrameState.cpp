// FrameState: the frame's own settings (shown, enabled, styles, user word), the interface's input state
// (gamepad mode, keys and buttons held) and the hit tests over the drawn frames.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Event/EventInput.h"

// The gamepad mode changes only once the game turned gamepad support on.
static bool s_gamepadSupport;
static bool s_gamepadActive;
static i32  s_gamepadIndex = -1;

//============================================================================
// Shown and enabled: edge-triggered, so a handler hears only real changes
//============================================================================
void FrameShow (FrameId frameId, bool show) {
    ASSERT(frameId);
    Frame * frame = FrameLookup(frameId);
    if (!(frame->state & FRAME_STATE_HIDDEN) == show)
        return;
    FrameChangeState(frame, 0, 0, FRAME_STATE_HIDDEN);
    // A handler of the state change may have destroyed the frame.
    if (Frame * live = FrameTryLookup(frameId))
        FrameMsgDispatch(live, FRAME_MSG_SHOW, (void *)(uintptr_t)(show ? 1 : 0), nullptr);
}

void FrameEnable (FrameId frameId, bool enable) {
    ASSERT(frameId);
    Frame * frame = FrameLookup(frameId);
    if (!(frame->state & FRAME_STATE_DISABLED) == enable)
        return;
    FrameChangeState(frame, 0, 0, FRAME_STATE_DISABLED);
    if (Frame * live = FrameTryLookup(frameId))
        FrameMsgDispatch(live, FRAME_MSG_ENABLE, (void *)(uintptr_t)(enable ? 1 : 0), nullptr);
}

bool FrameIsShown (FrameId frameId) {
    ASSERT(frameId);
    return !(FrameLookup(frameId)->state & FRAME_STATE_HIDDEN);
}

bool FrameIsEnabled (FrameId frameId) {
    ASSERT(frameId);
    return !(FrameLookup(frameId)->state & FRAME_STATE_DISABLED);
}

bool FrameIsVisible (FrameId frameId) {
    ASSERT(frameId);
    return FrameIsEffectivelyVisible(FrameLookup(frameId));
}

bool FrameIsEnabledInTree (FrameId frameId) {
    ASSERT(frameId);
    return FrameIsEffectivelyEnabled(FrameLookup(frameId));
}

bool FrameHasFocus (FrameId frameId) {
    ASSERT(frameId);
    return (FrameLookup(frameId)->state & FRAME_STATE_FOCUS) != 0;
}

bool FrameHasMouseFocus (FrameId frameId) {
    ASSERT(frameId);
    return (FrameLookup(frameId)->state & FRAME_STATE_MOUSE_FOCUS) != 0;
}

//============================================================================
// Other state bits, the style and the user word
//============================================================================
static void SetStateBit (FrameId frameId, u32 bit, bool on) {
    ASSERT(frameId);
    Frame * frame = FrameLookup(frameId);
    FrameChangeState(frame, on ? bit : 0, on ? 0 : bit, 0);
}

void FrameSetHideWithUi (FrameId frameId, bool hideWithUi) {
    SetStateBit(frameId, FRAME_STATE_HIDE_WITH_UI, hideWithUi);
}

void FrameSetOwnOpacity (FrameId frameId, bool ownOpacity) {
    SetStateBit(frameId, FRAME_STATE_OWN_OPACITY, ownOpacity);
}

void FrameEnableRender3d (FrameId frameId, bool enable) {
    SetStateBit(frameId, FRAME_STATE_NO_RENDER_3D, !enable);
}

u32 FrameTestStyles (FrameId frameId, u32 mask) {
    ASSERT(frameId);
    return FrameLookup(frameId)->style & mask;
}

void FrameSetUserData (FrameId frameId, u32 data) {
    ASSERT(frameId);
    FrameLookup(frameId)->user = data;
}

u32 FrameGetUserData (FrameId frameId) {
    ASSERT(frameId);
    return FrameLookup(frameId)->user;
}

//============================================================================
// Gamepad mode
//============================================================================
void FrameEnableGamepadSupport () {
    s_gamepadSupport = true;
}

bool FrameIsGamepadSupported () {
    return s_gamepadSupport;
}

bool FrameIsGamepadActive () {
    return s_gamepadActive;
}

i32 FrameGetActiveGamepad () {
    return s_gamepadActive ? s_gamepadIndex : -1;
}

void FrameSetGamepadActive (bool active, i32 gamepadIndex) {
    if (!s_gamepadSupport)
        return;
    if (!active)
        gamepadIndex = -1;
    if (active != s_gamepadActive) {
        s_gamepadActive = active;
        if (active)
            FrameTipSetActive(nullptr);
        FrameGamepadOnActiveChanged(active);
    }
    else if (gamepadIndex == s_gamepadIndex)
        return;
    s_gamepadIndex           = gamepadIndex;
    FrameMsgGamepadMode mode = { gamepadIndex, active ? 1u : 0u };
    FrameMsgBroadcast(FRAME_MSG_GAMEPAD_MODE, &mode, nullptr);
}

void FrameStateShutdown () {
    s_gamepadSupport = false;
    s_gamepadActive  = false;
    s_gamepadIndex   = -1;
}

//============================================================================
// Keys and buttons held
//============================================================================
bool FrameIsKeyToggled (unsigned key) {
    return key < FRAME_KEY_MAP_WORDS && EventIsKeyToggled(key);
}

bool FrameIsMouseButtonDown (unsigned button) {
    ASSERT(button < 5);
    return EventIsMouseButtonDown(button);
}

//============================================================================
// Hit tests
//============================================================================
// A handler of the hit-test messages may change the tree, and with it the draw list under the walk: the walk
// then ends, as the routing would find its frames again at the next move. Only a dropped draw order (its stamp
// moved) can give another list; the list is then asked for, as it is built again.
struct DrawListWatch {
    Frame **    frames;
    u32         count;
    const u32 * stamp;
    u32         seen;
};

static DrawListWatch WatchDrawList (Frame ** frames, u32 count) {
    const u32 * stamp = FrameCacheGetOrderStamp();
    return { frames, count, stamp, *stamp };
}

static bool SameDrawList (DrawListWatch * watch) {
    if (*watch->stamp == watch->seen)
        return true;
    u32      nowCount;
    Frame ** now = FrameCacheGetFrames(&nowCount);
    watch->seen  = *watch->stamp;
    return now == watch->frames && nowCount == watch->count;
}

// Frames with every bit of the mouse mask are taken (with hit code 0 in a touch walk), and in a touch walk
// frames with every bit of the touch mask in their touch flags; a touch walk with mouse mask 0 takes no mouse
// targets. Nothing below a modal frame.
static Frame * WalkDrawList (u32 mouseMask, u32 touchMask, const Vec2 & point, u32 * hitCode) {
    ASSERT_TEXT(hitCode, "element");
    *hitCode        = 0;
    u32           count;
    Frame **      frames = FrameCacheGetFrames(&count);
    DrawListWatch watch  = WatchDrawList(frames, count);
    for (u32 i = count; i--;) {
        Frame * frame   = frames[i];
        bool    modal   = (frame->style & FRAME_STYLE_MODAL) != 0;
        bool    asMouse = (!touchMask || mouseMask) && (frame->mouse.m_flags & mouseMask) == mouseMask;
        bool    asTouch = touchMask && (frame->touch.m_flags & touchMask) == touchMask;
        if (asMouse || asTouch) {
            FrameId id   = frame->msg.m_id;
            u32     code = FrameRectHitTest(frame, point);
            if (code && FrameIsValid(id)) {
                *hitCode = asMouse && touchMask ? 0 : code;
                return frame;
            }
            if (!SameDrawList(&watch))
                return nullptr;
        }
        if (modal)
            break;
    }
    return nullptr;
}

Frame * FrameHitTest (u32 mouseMask, const Vec2 & point, u32 * hitCode) {
    return WalkDrawList(mouseMask, 0, point, hitCode);
}

Frame * FrameHitTestTouch (u32 touchMask, u32 mouseMask, const Vec2 & point, u32 * hitCode) {
    ASSERT(touchMask);
    return WalkDrawList(mouseMask, touchMask, point, hitCode);
}

static bool Encloses (const FrameRectF & outer, const FrameRectF & inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

Frame * FrameHitTestNearest (const FrameHitTestNearestParams & params) {
    ASSERT_TEXT(params.hitCode, "element");
    *params.hitCode  = 0;
    Frame *  best    = nullptr;
    FrameId  bestId  = 0;
    float    bestSq  = params.radius * params.radius;
    float    limitSq = bestSq;
    u32           count;
    Frame **      frames = FrameCacheGetFrames(&count);
    DrawListWatch watch  = WatchDrawList(frames, count);
    for (u32 i = count; i--;) {
        Frame * frame = frames[i];
        bool    modal = (frame->style & FRAME_STYLE_MODAL) != 0;
        // A frame behind the best that holds it whole is its background, not a rival.
        bool background = best && Encloses(frame->rect.m_client, best->rect.m_client);
        if (!background && (frame->mouse.m_flags & params.mouseMask) == params.mouseMask) {
            float distanceSq = limitSq;
            u32   code       = FrameRectHitTestNear(frame, params.point, limitSq, &distanceSq);
            if (!SameDrawList(&watch))
                break;
            if (code && (!best || distanceSq < bestSq)) {
                best            = frame;
                bestId          = frame->msg.m_id;
                bestSq          = distanceSq;
                *params.hitCode = code;
            }
        }
        if (modal)
            break;
    }
    if (best && !FrameIsValid(bestId)) {
        *params.hitCode = 0;
        return nullptr;
    }
    return best;
}
