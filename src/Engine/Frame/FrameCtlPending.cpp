// FrameCtlPending: PENDING, helper "ctl"'s stand-ins for the frame state faces ("state"), the margins placement ("state") and the focus, key registration and mouse flags ("route"); deleted at merge.
// Minimal versions that behave as those faces do for the controls' tests: no release of roles on destruction,
// no modal stack, no key remap, and no modifier state (a key press carries no modifiers).
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

//============================================================================
// State
//============================================================================
void FrameShow (FrameId frameId, bool show) {
    ASSERT(frameId);
    Frame * frame = FrameLookup(frameId);
    if (!(frame->state & FRAME_STATE_HIDDEN) == show)
        return;
    FrameChangeState(frame, 0, 0, FRAME_STATE_HIDDEN);
    FrameMsgDispatch(frame, FRAME_MSG_SHOW, (void *)(uintptr_t)(show ? 1 : 0), nullptr);
}

void FrameEnable (FrameId frameId, bool enable) {
    ASSERT(frameId);
    Frame * frame = FrameLookup(frameId);
    if (!(frame->state & FRAME_STATE_DISABLED) == enable)
        return;
    FrameChangeState(frame, 0, 0, FRAME_STATE_DISABLED);
    FrameMsgDispatch(frame, FRAME_MSG_ENABLE, (void *)(uintptr_t)(enable ? 1 : 0), nullptr);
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

bool FrameHasMouseFocus (FrameId frameId) {
    ASSERT(frameId);
    return (FrameLookup(frameId)->state & FRAME_STATE_MOUSE_FOCUS) != 0;
}

u32 FrameTestStyles (FrameId frameId, u32 mask) {
    ASSERT(frameId);
    return FrameLookup(frameId)->style & mask;
}

//============================================================================
// Focus
//============================================================================
static FrameId s_focus;

// A destroyed focus is forgotten when its id is asked for: a new frame under the same id lacks the state bit.
FrameId FrameGetFocus () {
    Frame * frame = FrameTryLookup(s_focus);
    return frame && (frame->state & FRAME_STATE_FOCUS) ? s_focus : 0;
}

bool FrameSetFocus (FrameId frameId) {
    FrameId old = FrameGetFocus();
    if (frameId == old)
        return true;
    if (frameId && !FrameIsEffectivelyVisible(FrameLookup(frameId)))
        return false;
    s_focus = 0;
    if (old) {
        FrameChangeState(FrameLookup(old), 0, FRAME_STATE_FOCUS, 0);
        FrameMsgDispatch(FrameLookup(old), FRAME_MSG_FOCUS, (void *)(uintptr_t)0, nullptr);
    }
    if (s_focus || !frameId || !FrameIsValid(frameId))
        return true;
    s_focus = frameId;
    FrameChangeState(FrameLookup(frameId), FRAME_STATE_FOCUS, 0, 0);
    FrameMsgDispatch(FrameLookup(frameId), FRAME_MSG_FOCUS, (void *)(uintptr_t)1, nullptr);
    return true;
}

//============================================================================
// Keys
//============================================================================
struct PendingKeyReg {
    FrameId frameId;
    u32     key;
    u32     flags;
};
static TArray<PendingKeyReg> s_keyRegs;

void FrameRegisterKey (FrameId frameId, u32 key, u32 flags) {
    ASSERT(frameId);
    FrameLookup(frameId);
    for (const PendingKeyReg & reg : s_keyRegs) {
        if (reg.frameId == frameId && reg.key == key && (reg.flags == (flags | 0x40) || (reg.flags & 0x4)))
            return;
    }
    for (unsigned index = s_keyRegs.Count(); (flags & 0x4) && index--;) {
        if (s_keyRegs[index].frameId == frameId && s_keyRegs[index].key == key)
            s_keyRegs.DeleteOrdered(index);
    }
    s_keyRegs.Add({ frameId, key, flags | 0x40 });
}

void FrameUnregisterKey (FrameId frameId, u32 key, u32 flags) {
    ASSERT(frameId);
    for (unsigned index = s_keyRegs.Count(); index--;) {
        const PendingKeyReg & reg = s_keyRegs[index];
        if (reg.frameId == frameId && reg.key == key && (reg.flags & ~0x40u) == (flags & ~0x40u))
            s_keyRegs.DeleteOrdered(index);
    }
}

static bool Eligible (FrameId frameId) {
    Frame * frame = FrameTryLookup(frameId);
    return frame && FrameIsEffectivelyVisible(frame) && FrameIsEffectivelyEnabled(frame);
}

// Whether candidate c (flags fc) beats best b (flags fb) for key k; the later registration stands in for the
// draw order.
static bool Beats (FrameId b, u32 fb, FrameId c, u32 fc, u32 k) {
    if (!Eligible(c))
        return false;
    if (!b || !Eligible(b))
        return true;
    u32 x = fb ^ fc;
    if (k >= 32 && k <= 43 && (x & 0x40))
        return (fc & 0x40) != 0;
    if (x & 0x1)
        return (fc & 0x1) != 0;
    FrameId focus = FrameGetFocus();
    if (b == focus)
        return false;
    if (c == focus)
        return true;
    if (x & 0x4)
        return !(fc & 0x4);
    return true;
}

void FrameKeyDown (u32 key, u32 repeat) {
    const u32 modifiers = 0;
    FrameId   target    = FrameGetFocus();
    u32       flags     = 0;
    for (const PendingKeyReg & reg : s_keyRegs) {
        if (reg.key != key)
            continue;
        if (!(reg.flags & 0x4)) {
            u32 needs = ((reg.flags & 0x2) || key == 0 ? 0x1 : 0) | ((reg.flags & 0x8) || key == 1 ? 0x2 : 0) |
                        ((reg.flags & 0x20) || key == 2 ? 0x4 : 0);
            if (needs != modifiers)
                continue;
        }
        if (Beats(target, flags, reg.frameId, reg.flags, key)) {
            target = reg.frameId;
            flags  = reg.flags;
        }
    }
    if (!target || (repeat && target != FrameGetFocus() && !(flags & 0x10)))
        return;
    FrameMsgKey msg = { key, repeat, modifiers };
    FrameMsgDispatch(FrameLookup(target), FRAME_MSG_KEY_DOWN, &msg, nullptr);
}

//============================================================================
// Mouse flags
//============================================================================
void FrameSetMouseFlags (FrameId frameId, u32 set, u32 clear) {
    ASSERT(frameId);
    Frame * frame       = FrameLookup(frameId);
    frame->mouse.m_flags = set | (frame->mouse.m_flags & ~clear);
}

//============================================================================
// Margins placement
//============================================================================
void FrameMarginsPlace (FrameId frameId, u32 flags, FrameRectF * margins, FrameMarginsParams * params) {
    ASSERT(frameId);
    ASSERT(margins);
    FrameRectF & m = *margins;
    ASSERT_TEXT(m.x1 >= m.x0 && m.y1 >= m.y0, "MathRectIsValid(*margins)");
    FrameMarginsParams zero = {};
    FrameMarginsParams & p  = params ? *params : zero;
    ASSERT(p.inputMask < 64);
    float aw = (p.inputMask & 0x1) ? p.width : m.x1 - m.x0;
    float ah = (p.inputMask & 0x8) ? p.height : m.y1 - m.y0;
    Vec2  measured { 0, 0 };
    bool  fixedW = (flags & FRAME_MARGINS_FILL_WIDTH) || (p.inputMask & 0x1);
    bool  fixedH = (flags & FRAME_MARGINS_FILL_HEIGHT) || (p.inputMask & 0x8);
    if (!(fixedW && fixedH))
        FrameMeasure(frameId, { aw, ah }, &measured);
    float w = (flags & FRAME_MARGINS_FILL_WIDTH) ? m.x1 - m.x0
            : (p.inputMask & 0x1)                ? p.width
            : (p.inputMask & 0x2)                ? fminf(p.width, measured.x)
            : (p.inputMask & 0x4)                ? fmaxf(p.width, measured.x)
                                                 : measured.x;
    float h = (flags & FRAME_MARGINS_FILL_HEIGHT) ? m.y1 - m.y0
            : (p.inputMask & 0x8)                 ? p.height
            : (p.inputMask & 0x10)                ? fminf(p.height, measured.y)
            : (p.inputMask & 0x20)                ? fmaxf(p.height, measured.y)
                                                  : measured.y;
    float x, y;
    if (flags & (FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_LEFT))
        x = m.x0;
    else if (flags & FRAME_MARGINS_RIGHT)
        x = m.x1 - w;
    else if (flags & FRAME_MARGINS_CENTRE)
        x = m.x0 + (m.x1 - m.x0 - w) * 0.5f;
    else
        FATAL("No horizontal placement flags were specified.");
    if (flags & (FRAME_MARGINS_FILL_HEIGHT | FRAME_MARGINS_BOTTOM))
        y = m.y0;
    else if (flags & FRAME_MARGINS_TOP)
        y = m.y1 - h;
    else if (flags & FRAME_MARGINS_CENTRE)
        y = m.y0 + (m.y1 - m.y0 - h) * 0.5f;
    else
        FATAL("No vertical placement flags were specified.");
    FrameSetRect(frameId, { x, y }, { w, h });
    if (flags & FRAME_MARGINS_TAKE_WIDTH) {
        if (flags & FRAME_MARGINS_FILL_WIDTH)
            m.x0 = m.x1 = (m.x0 + m.x1) / 2;
        else {
            ASSERT(flags & (FRAME_MARGINS_LEFT | FRAME_MARGINS_RIGHT));
            if (flags & FRAME_MARGINS_LEFT)
                m.x0 = fminf(m.x0 + w, m.x1);
            if (flags & FRAME_MARGINS_RIGHT)
                m.x1 = fmaxf(m.x1 - w, m.x0);
        }
    }
    if (flags & FRAME_MARGINS_TAKE_HEIGHT) {
        if (flags & FRAME_MARGINS_FILL_HEIGHT)
            m.y0 = m.y1 = (m.y0 + m.y1) / 2;
        else {
            ASSERT(flags & (FRAME_MARGINS_BOTTOM | FRAME_MARGINS_TOP));
            if (flags & FRAME_MARGINS_BOTTOM)
                m.y0 = fminf(m.y0 + h, m.y1);
            if (flags & FRAME_MARGINS_TOP)
                m.y1 = fmaxf(m.y1 - h, m.y0);
        }
    }
    p.outX      = x;
    p.outY      = y;
    p.outWidth  = w;
    p.outHeight = h;
}
