// CtlDef: the control framework: the default control and dialog classes, the tab order of dialogs and the wheel
// accumulator.
#include "Engine/Controls/Ctl.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"

#include <math.h>

// Modifier bits of a key message.
#define CTL_MODIFIER_SHIFT 0x4u

static bool IsDialog (FrameId frameId) {
    return FrameHasClass(frameId, CtlDefDlgProc);
}

//============================================================================
// Tab order
//============================================================================
enum ETabWalk {
    TAB_GO_ON,
    TAB_ACCEPTED,
    TAB_STOPPED,    // the walk came round to its start
};

struct TabWalk {
    CtlTabStopProc proc;
    void *         user;
    bool           backward;
    u32            first;   // relation of the first child in the walk's direction
    u32            next;    // relation of the next sibling
    FrameId        stop;
};

// Whether the frame's ancestors let it be visible and enabled; each frame of a subtree search works its own out
// from its parent's, which is what FrameIsVisible and FrameIsEnabledInTree find walking up.
struct TabInherited {
    bool visible;
    bool enabled;
};

static TabInherited ChildState (const FrameTreeStep & child, const TabInherited & parent) {
    bool enabled = !(child.state & FRAME_STATE_DISABLED) &&
                   (parent.enabled || (child.style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)));
    return { parent.visible && !(child.state & FRAME_STATE_HIDDEN), enabled };
}

// Children first, then the frame itself. Each frame of the subtree is looked up once, for its state, its class
// and its neighbours together.
static ETabWalk SearchSubtree (const TabWalk & walk, FrameId frameId, const FrameTreeStep & node,
                               const TabInherited & state) {
    if (frameId == walk.stop)
        return TAB_STOPPED;
    for (FrameId child = node.child; child;) {
        FrameTreeStep childNode;
        FrameGetTreeStep(child, walk.backward, CtlDefProc, &childNode);
        ETabWalk found = SearchSubtree(walk, child, childNode, ChildState(childNode, state));
        if (found != TAB_GO_ON)
            return found;
        // A refused candidate changed nothing; the tree is as it was, and the sibling read before is still next.
        child = childNode.sibling;
    }
    if (state.visible && state.enabled && node.hasClass && walk.proc(frameId, walk.user))
        return TAB_ACCEPTED;
    return TAB_GO_ON;
}

static ETabWalk SearchFrom (const TabWalk & walk, FrameId frameId) {
    FrameTreeStep node;
    FrameGetTreeStep(frameId, walk.backward, CtlDefProc, &node);
    return SearchSubtree(walk, frameId, node, { FrameIsVisible(frameId), FrameIsEnabledInTree(frameId) });
}

void CtlDefFindTabStop (FrameId start, u32 flags, CtlTabStopProc proc, void * user) {
    ASSERT(start);
    ASSERT(proc);
    bool    backward = (flags & CTL_TAB_BACKWARD) != 0;
    TabWalk walk     = { proc, user, backward, backward ? (u32)FRAME_REL_LAST_CHILD : (u32)FRAME_REL_FIRST_CHILD,
                         backward ? (u32)FRAME_REL_PREV_CHILD : (u32)FRAME_REL_NEXT_CHILD, 0 };
    if (!(flags & CTL_TAB_SKIP_SUBTREE) && SearchFrom(walk, start) != TAB_GO_ON)
        return;
    walk.stop       = start;
    FrameId current = start;
    for (;;) {
        FrameId parent = FrameGetParent(current);
        if (!parent)
            return;
        FrameId found = FrameGetRelative(parent, walk.next, current);
        while (!found) {
            // Out of the parent's children: a dialog wraps round, anything else is left for its next sibling,
            // without offering the parent itself.
            if (IsDialog(parent)) {
                found = FrameGetRelative(parent, walk.first, 0);
                break;
            }
            current = parent;
            parent  = FrameGetParent(current);
            if (!parent)
                return;
            found = FrameGetRelative(parent, walk.next, current);
        }
        if (!found || found == start)
            return;
        if (SearchFrom(walk, found) != TAB_GO_ON)
            return;
        current = found;
    }
}

u32 CtlDefFocusIfTabStop (FrameId frameId, void *) {
    if (!FrameTestStyles(frameId, CTL_STYLE_TAB_STOP))
        return 0;
    FrameSetFocus(frameId);
    return 1;
}

// The focus goes to the first tab stop of the dialog.
static void FocusFirstTabStop (FrameId dialog) {
    if (FrameId first = FrameGetRelative(dialog, FRAME_REL_FIRST_CHILD, 0))
        CtlDefFindTabStop(first, 0, CtlDefFocusIfTabStop, nullptr);
}

//============================================================================
// Default classes
//============================================================================
i32 CtlDefProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_DRAW_ELEMENT:
            // Element 0 is the control's background: only a skin draws it.
            if (((const FrameDrawElement *)data)->element == 0)
                return 0;
            break;
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = FrameDefProc;
            break;
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(FrameHasClass(hdr->frameId, CtlDefProc), "FrameHasClass(frameId, CtlDefProc)");
            break;
        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyMsg * key = (const FrameKeyMsg *)data;
            if (key->key != KEY_TAB)
                break;
            FrameId dialog = FrameGetParent(hdr->frameId);
            while (dialog && !IsDialog(dialog))
                dialog = FrameGetParent(dialog);
            if (!dialog)
                break;
            if (key->modifiers == 0)
                CtlDefFindTabStop(hdr->frameId, CTL_TAB_SKIP_SUBTREE, CtlDefFocusIfTabStop, nullptr);
            else if (key->modifiers == CTL_MODIFIER_SHIFT)
                CtlDefFindTabStop(hdr->frameId, CTL_TAB_SKIP_SUBTREE | CTL_TAB_BACKWARD, CtlDefFocusIfTabStop,
                                  nullptr);
            if (!FrameIsValid(hdr->frameId))
                return 0;
            break;
        }
        case FRAME_MSG_MOUSE_DOWN:
            if (((const FrameMouseMsg *)data)->button == 0 && (hdr->style & CTL_STYLE_TAB_STOP)) {
                FrameSetFocus(hdr->frameId);
                if (!FrameIsValid(hdr->frameId))
                    return 0;
            }
            break;
    }
    return FrameCallNext(hdr, data, result);
}

// The new enabled state down the subtree, leaving out windows of their own (style 0x20) with everything below.
static void EnableDescendants (FrameId frameId, bool enable) {
    for (FrameId child = FrameGetRelative(frameId, FRAME_REL_FIRST_CHILD, 0); child;) {
        if (!FrameTestStyles(child, FRAME_STYLE_POPUP)) {
            FrameEnable(child, enable);
            if (!FrameIsValid(child) || !FrameIsValid(frameId))
                return;
            EnableDescendants(child, enable);
            if (!FrameIsValid(child) || !FrameIsValid(frameId))
                return;
        }
        child = FrameGetRelative(frameId, FRAME_REL_NEXT_CHILD, child);
    }
}

i32 CtlDefDlgProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_ACTIVATE:
        case FRAME_MSG_MOUSE_DOWN:
            if (hdr->msgId == FRAME_MSG_ACTIVATE && (uintptr_t)data != 1)
                break;
            if (!FrameIsAncestor(id, FrameGetFocus()))
                FocusFirstTabStop(id);
            if (!FrameIsValid(id))
                return 0;
            break;
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(FrameHasClass(id, CtlDefDlgProc), "FrameHasClass(frameId, CtlDefDlgProc)");
            break;
        case FRAME_MSG_ENABLE:
            EnableDescendants(id, (uintptr_t)data != 0);
            if (!FrameIsValid(id))
                return 0;
            break;
        case FRAME_MSG_FOCUS:
            if ((uintptr_t)data == 1) {
                FocusFirstTabStop(id);
                if (!FrameIsValid(id))
                    return 0;
                if (FrameGetFocus() == id)
                    FrameSetFocus(0);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// Wheel accumulator
//============================================================================
void CWheelAccumulator::Init (float step, u8 flags) {
    m_step        = fabsf(step);
    m_flags       = flags;
    m_accumulated = 0.0f;
}

float CWheelAccumulator::Add (float delta) {
    ASSERT(m_step > 0.0f);
    if (delta == 0.0f)
        return 0.0f;
    if ((m_flags & FLAG_RESET_ON_REVERSAL) && ((delta < 0.0f) != (m_accumulated < 0.0f)) && m_accumulated != 0.0f)
        m_accumulated = 0.0f;
    m_accumulated += delta;
    float steps = 0.0f;
    while (m_accumulated >= m_step) {
        m_accumulated -= m_step;
        steps += m_step;
    }
    while (m_accumulated <= -m_step) {
        m_accumulated += m_step;
        steps -= m_step;
    }
    return steps;
}
