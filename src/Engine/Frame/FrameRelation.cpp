// FrameRelation: the frame tree: parents, child codes and names, child and depth order, popups, overlays, ancestry.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"

#include <new>
#include <stddef.h>

//============================================================================
// Tables
//============================================================================
// Built on first use: frames are made only after static initialisation.
struct FrameRelTables {
    THashBase m_codeTable;
    THashBase m_nameTable;
    TListBase m_popups;     // activation order: the last is the active popup
    TListBase m_overlays;

    FrameRelTables ()
        : m_codeTable(offsetof(FrameRelation, m_codeLink)),
          m_nameTable(offsetof(FrameRelation, m_nameLink)),
          m_popups(offsetof(FrameRelation, m_popupLink)),
          m_overlays(offsetof(FrameRelation, m_overlayLink)) {
        m_codeTable.HashSetSlotCount(8);
        m_nameTable.HashSetSlotCount(8);
    }
};

static FrameRelTables & Tables () {
    static FrameRelTables s_tables;
    return s_tables;
}

// Keys of two words: the parent's frame id and the code or name hash.
static u32 KeyHash (const FrameRelation * parent, u32 word) {
    u32 key[2] = { parent ? parent->m_frame->msg.m_id : 0, word };
    return HashData(key, sizeof(key));
}

static Frame * FrameOf (const FrameRelation * relation) {
    return relation ? relation->m_frame : nullptr;
}

//============================================================================
// Lists, markers skipped
//============================================================================
static FrameRelation * SkipMarkers (const TListBase & list, FrameRelation * node, bool forward) {
    while (node && !node->m_parent)
        node = (FrameRelation *)(forward ? list.Next(node) : list.Prev(node));
    return node;
}

static FrameRelation * First (const TListBase & list) {
    return SkipMarkers(list, (FrameRelation *)list.Head(), true);
}
static FrameRelation * Last (const TListBase & list) {
    return SkipMarkers(list, (FrameRelation *)list.Tail(), false);
}
static FrameRelation * After (const TListBase & list, const FrameRelation * node) {
    return SkipMarkers(list, (FrameRelation *)list.Next(node), true);
}
static FrameRelation * Before (const TListBase & list, const FrameRelation * node) {
    return SkipMarkers(list, (FrameRelation *)list.Prev(node), false);
}

// Before the first sibling with a greater key: equals keep their order. Found from the far end, so that a frame
// joining a list at the highest key (every new child, at key 0 in a list of 0s) steps over nothing: creating a
// list of thousands of children stays linear.
static void InsertByDepth (FrameRelation * parent, FrameRelation * relation) {
    TListBase &     list   = parent->m_depthList;
    FrameRelation * before = nullptr;
    for (FrameRelation * node = Last(list); node && node->m_depth > relation->m_depth; node = Before(list, node))
        before = node;
    list.Link(relation, LIST_LINK_BEFORE, before);
}

//============================================================================
// Life
//============================================================================
void FrameRelationBuild (Frame * frame, Frame * parent, i32 childCode, const wchar_t * name) {
    FrameRelTables & tables   = Tables();
    FrameRelation *  relation = &frame->relation;
    new (relation) FrameRelation;
    relation->m_childList.SetLinkOffset(offsetof(FrameRelation, m_childLink));
    relation->m_depthList.SetLinkOffset(offsetof(FrameRelation, m_depthLink));
    relation->m_parent   = parent ? &parent->relation : nullptr;
    relation->m_code     = childCode;
    relation->m_nameHash = name ? StrHashI(name) : 0;
    relation->m_depth    = 0;
    relation->m_frame    = frame;
    ASSERT_TEXT(relation->m_parent || !tables.m_codeTable.Head(), "m_keyCode.m_parent || !s_codeTable.Head()");
    if (relation->m_parent) {
        relation->m_parent->m_childList.LinkTail(relation);
        InsertByDepth(relation->m_parent, relation);
    }
    tables.m_codeTable.HashAdd(relation, KeyHash(relation->m_parent, (u32)childCode));
    if (relation->m_nameHash && relation->m_parent &&
        !FrameFindChildByHash(parent, relation->m_nameHash))
        tables.m_nameTable.HashAdd(relation, KeyHash(relation->m_parent, relation->m_nameHash));
}

static bool IsTooltip (const FrameRelation * relation) {
    const FrameRelation * root = &FrameGetRoot()->relation;
    return relation->m_parent == root && relation->m_code == FRAME_CODE_TOOLTIP;
}
static bool IsDrag (const FrameRelation * relation) {
    const FrameRelation * root = &FrameGetRoot()->relation;
    return relation->m_parent == root && relation->m_code == FRAME_CODE_DRAG;
}

// The popup order changed: the render cache's draw order must be built again.
static void ResetDrawOrder () {
    FrameCacheReset();
}

// Steps 2 to 5 of activation, after the active popup was told it lost its place.
static void ActivatePlace (FrameRelation * popup) {
    TListBase & list    = Tables().m_popups;
    bool        changed = false;
    if (IsTooltip(popup)) {
        if (list.Tail() != popup) {
            list.LinkTail(popup);
            changed = true;
        }
    }
    else if (IsDrag(popup)) {
        FrameRelation * last   = (FrameRelation *)list.Tail();
        FrameRelation * before = last ? (FrameRelation *)list.Prev(last) : nullptr;
        if (last && before && before != popup) {
            list.Link(before, LIST_LINK_AFTER, last);
            changed = true;
        }
    }
    else {
        FrameRelation * test = (FrameRelation *)list.Tail();
        ASSERT_TEXT(test, "testNode");
        for (; test; test = (FrameRelation *)list.Prev(test)) {
            if (test != popup && !IsTooltip(test) && !IsDrag(test))
                break;
        }
        if (test && list.Next(test) != popup) {
            list.Link(popup, LIST_LINK_AFTER, test);
            changed = true;
        }
    }
    FrameId id = popup->m_frame->msg.m_id;
    FrameMsgDispatch(popup->m_frame, FRAME_MSG_ACTIVATE, (void *)(uintptr_t)1, nullptr);
    if (changed && FrameIsValid(id))
        ResetDrawOrder();
}

// Step 1 of activation: the active popup, the last, hears it loses its place.
static void DeactivateActive () {
    if (FrameRelation * last = (FrameRelation *)Tables().m_popups.Tail())
        FrameMsgDispatch(last->m_frame, FRAME_MSG_ACTIVATE, (void *)(uintptr_t)0, nullptr);
}

static void Activate (FrameRelation * popup) {
    FrameId id = popup->m_frame->msg.m_id;
    DeactivateActive();
    if (FrameIsValid(id) && popup->m_popupLink.IsLinked())
        ActivatePlace(popup);
}

void FrameRelationClassesInstalled (Frame * frame) {
    bool popup   = (frame->style & FRAME_STYLE_POPUP) != 0;
    bool overlay = (frame->style & FRAME_STYLE_OVERLAY) != 0;
    ASSERT_TEXT(!(popup && overlay), "A frame cannot be both a popup and an overlay.");
    if (popup) {
        // Appended first: the deactivation goes to the new popup itself,
        // which takes no messages yet, so a popup that appears (a tooltip)
        // does not tell the active one (an open list) that it lost its place.
        Tables().m_popups.LinkTail(&frame->relation);
        Activate(&frame->relation);
    }
    else if (overlay) {
        Tables().m_overlays.LinkTail(&frame->relation);
    }
}

void FrameRelationRemoveRoles (Frame * frame) {
    FrameRelation * relation = &frame->relation;
    TListBase &     popups   = Tables().m_popups;
    if (frame->style & FRAME_STYLE_POPUP) {
        ASSERT_TEXT(relation->m_popupLink.IsLinked(), "thisNode");
        if (popups.Tail() == relation) {
            FrameMsgDispatch(frame, FRAME_MSG_ACTIVATE, (void *)(uintptr_t)0, nullptr);
            // The leaving node still counts as the last while the popup below takes its place.
            if (FrameRelation * below = (FrameRelation *)popups.Prev(relation))
                ActivatePlace(below);
        }
        relation->m_popupLink.Unlink();
    }
    if (frame->style & FRAME_STYLE_OVERLAY) {
        ASSERT_TEXT(relation->m_overlayLink.IsLinked(), "thisNode");
        relation->m_overlayLink.Unlink();
    }
}

void FrameRelationTeardown (Frame * frame) {
    FrameRelation * relation = &frame->relation;
    if (relation->m_parent) {
        ASSERT_TEXT(relation->m_childLink.IsLinked(),
                    "!m_keyCode.m_parent || m_keyCode.m_parent->m_childList.IsLinked(this)");
        ASSERT_TEXT(relation->m_depthLink.IsLinked(),
                    "!m_keyCode.m_parent || m_keyCode.m_parent->m_depthList.IsLinked(this)");
    }
    ASSERT_TEXT(!relation->m_overlayLink.IsLinked(), "!s_overlayTable.Find(this)");
    ASSERT_TEXT(!relation->m_popupLink.IsLinked(), "!s_popupTable.Find(this)");
    // A name given up passes to no sibling: the first frame with a name keeps
    // it, and after it nobody holds it.
    relation->~FrameRelation();
}

//============================================================================
// Walks
//============================================================================
Frame * FrameRelationParent (const Frame * frame) {
    return FrameOf(frame->relation.m_parent);
}

Frame * FrameRelationLastChild (const Frame * frame) {
    return FrameOf(Last(frame->relation.m_childList));
}

static Frame * ParentOrRoot (FrameId parent) {
    return parent ? FrameLookup(parent) : FrameGetRoot();
}

FrameId FrameGetChild (FrameId parent, i32 childCode) {
    Frame * parentFrame = ParentOrRoot(parent);
    if (!parentFrame)
        return 0;
    const FrameRelation * key   = &parentFrame->relation;
    FrameRelation *       found = (FrameRelation *)Tables().m_codeTable.FindIf(
        KeyHash(key, (u32)childCode), [key, childCode] (void * node) {
            const FrameRelation * relation = (const FrameRelation *)node;
            return relation->m_parent == key && relation->m_code == childCode;
        });
    return found ? found->m_frame->msg.m_id : 0;
}

Frame * FrameFindChildByHash (Frame * parent, u32 nameHash) {
    const FrameRelation * key = &parent->relation;
    return FrameOf((FrameRelation *)Tables().m_nameTable.FindIf(KeyHash(key, nameHash), [key, nameHash] (void * node) {
        const FrameRelation * relation = (const FrameRelation *)node;
        return relation->m_parent == key && relation->m_nameHash == nameHash;
    }));
}

i32 FrameGetChildCode (FrameId frameId) {
    ASSERT(frameId);
    return FrameLookup(frameId)->relation.m_code;
}

FrameId FrameGetParent (FrameId frameId) {
    ASSERT(frameId);
    Frame * parent = FrameRelationParent(FrameLookup(frameId));
    return parent ? parent->msg.m_id : 0;
}

FrameId FrameGetRelative (FrameId frameId, u32 relation, FrameId from) {
    ASSERT(frameId);
    const FrameRelation * parent  = &FrameLookup(frameId)->relation;
    const FrameRelation * sibling = from ? &FrameLookup(from)->relation : nullptr;
    const TListBase &     child   = parent->m_childList;
    const TListBase &     depth   = parent->m_depthList;
    FrameRelation *       found   = nullptr;
    switch (relation) {
        case FRAME_REL_FIRST_DEPTH: found = First(depth); break;
        case FRAME_REL_FIRST_CHILD: found = First(child); break;
        case FRAME_REL_NEXT_DEPTH:  found = sibling ? After(depth, sibling) : nullptr; break;
        case FRAME_REL_LAST_CHILD:  found = Last(child); break;
        case FRAME_REL_PREV_DEPTH:  found = sibling ? Before(depth, sibling) : nullptr; break;
        case FRAME_REL_NEXT_CHILD:  found = sibling ? After(child, sibling) : nullptr; break;
        case FRAME_REL_PREV_CHILD:  found = sibling ? Before(child, sibling) : nullptr; break;
        case FRAME_REL_LAST_DEPTH:  found = Last(depth); break;
        default: FATAL("No valid case for switch variable 'relation'");
    }
    return found ? found->m_frame->msg.m_id : 0;
}

static FrameId IdOf (const FrameRelation * relation) {
    return relation ? relation->m_frame->msg.m_id : 0;
}

void FrameGetTreeStep (FrameId frameId, bool backward, FrameProc proc, FrameTreeStep * step) {
    ASSERT(frameId);
    ASSERT(step);
    const Frame *         frame    = FrameLookup(frameId);
    const FrameRelation * relation = &frame->relation;
    const FrameRelation * parent   = relation->m_parent;
    if (backward) {
        step->child   = IdOf(Last(relation->m_childList));
        step->sibling = parent ? IdOf(Before(parent->m_childList, relation)) : 0;
    }
    else {
        step->child   = IdOf(First(relation->m_childList));
        step->sibling = parent ? IdOf(After(parent->m_childList, relation)) : 0;
    }
    step->style    = frame->style;
    step->state    = frame->state;
    step->hasClass = false;
    for (const FrameClassEntry & entry : frame->msg.m_classes) {
        if (entry.proc == proc) {
            step->hasClass = true;
            break;
        }
    }
}

Frame * FrameRelationSiblingRelative (const Frame * sibling, u32 relation, bool * layerChanged) {
    ASSERT(sibling);
    ASSERT(layerChanged);
    const FrameRelation * from   = &sibling->relation;
    const FrameRelation * parent = from->m_parent;
    FrameRelation *       found  = nullptr;
    if (parent) {
        switch (relation) {
            case FRAME_REL_NEXT_DEPTH: found = After(parent->m_depthList, from); break;
            case FRAME_REL_PREV_DEPTH: found = Before(parent->m_depthList, from); break;
            case FRAME_REL_NEXT_CHILD: found = After(parent->m_childList, from); break;
            case FRAME_REL_PREV_CHILD: found = Before(parent->m_childList, from); break;
            default: FATAL("No valid case for switch variable 'relation'");
        }
    }
    *layerChanged = found && found->m_depth != from->m_depth;
    return FrameOf(found);
}

void FrameRelationMarkerInit (FrameRelation * marker) {
    ASSERT(marker);
    new (marker) FrameRelation;
    marker->m_parent   = nullptr;
    marker->m_code     = 0;
    marker->m_nameHash = 0;
    marker->m_depth    = 0;
    marker->m_frame    = nullptr;
}

Frame * FrameRelationMarkerStep (Frame * parent, FrameRelation * marker, u32 relation) {
    ASSERT(parent);
    ASSERT(marker);
    ASSERT(!marker->m_parent);
    TListBase &     child = parent->relation.m_childList;
    TListBase &     depth = parent->relation.m_depthList;
    TListBase *     list  = &child;
    FrameRelation * found = nullptr;
    bool            ahead = true;
    switch (relation) {
        case FRAME_REL_FIRST_DEPTH: list = &depth; found = First(depth); break;
        case FRAME_REL_FIRST_CHILD: found = First(child); break;
        case FRAME_REL_NEXT_DEPTH: list = &depth; found = After(depth, marker); break;
        case FRAME_REL_LAST_CHILD: ahead = false; found = Last(child); break;
        case FRAME_REL_PREV_DEPTH: list = &depth; ahead = false; found = Before(depth, marker); break;
        case FRAME_REL_NEXT_CHILD: found = After(child, marker); break;
        case FRAME_REL_PREV_CHILD: ahead = false; found = Before(child, marker); break;
        case FRAME_REL_LAST_DEPTH: list = &depth; ahead = false; found = Last(depth); break;
        default: FATAL("No valid case for switch variable 'relation'");
    }
    TLink * link = list == &child ? &marker->m_childLink : &marker->m_depthLink;
    if (!found) {
        link->Unlink();
        return nullptr;
    }
    list->Link(marker, ahead ? LIST_LINK_AFTER : LIST_LINK_BEFORE, found);
    return found->m_frame;
}

static void Collect (const TListBase & list, TArray<Frame *> * array) {
    ASSERT(array);
    for (FrameRelation * node = (FrameRelation *)list.Head(); node; node = (FrameRelation *)list.Next(node))
        array->Add(node->m_frame);
}

void FrameRelationCollectOverlays (TArray<Frame *> * array) {
    Collect(Tables().m_overlays, array);
}

void FrameRelationCollectPopups (TArray<Frame *> * array) {
    Collect(Tables().m_popups, array);
}

bool FrameRelationInSubtree (const Frame * frame, const Frame * top) {
    for (const FrameRelation * walk = &frame->relation; walk; walk = walk->m_parent) {
        if (walk == &top->relation)
            return true;
    }
    return false;
}

//============================================================================
// Order and depth
//============================================================================
void FrameReorder (FrameId frameId, u32 placement, FrameId sibling) {
    ASSERT(frameId);
    FrameRelation * relation = &FrameLookup(frameId)->relation;
    FrameRelation * parent   = relation->m_parent;
    ASSERT(parent);
    FrameRelation * other = sibling ? &FrameLookup(sibling)->relation : nullptr;
    ASSERT_TEXT(!other || other->m_parent == parent, "!sibling || sibling->relation.GetParent() == parent");
    ASSERT_TEXT(relation != other, "node != existingNode");
    if (placement == FRAME_PLACE_AFTER)
        parent->m_childList.Link(relation, LIST_LINK_AFTER, other);
    else if (placement == FRAME_PLACE_BEFORE)
        parent->m_childList.Link(relation, LIST_LINK_BEFORE, other);
}

void FrameSetDepth (FrameId frameId, i32 depth) {
    ASSERT(frameId);
    FrameRelation * relation = &FrameLookup(frameId)->relation;
    if (relation->m_depth == depth)
        return;
    relation->m_depth = depth;
    if (relation->m_parent) {
        relation->m_depthLink.Unlink();
        InsertByDepth(relation->m_parent, relation);
    }
    ResetDrawOrder();
}

bool FrameIsAncestor (FrameId frameId, FrameId other) {
    ASSERT(frameId);
    const FrameRelation * ancestor = &FrameLookup(frameId)->relation;
    if (!other)
        return false;
    for (const FrameRelation * walk = &FrameLookup(other)->relation; walk; walk = walk->m_parent) {
        if (walk == ancestor)
            return true;
    }
    return false;
}

void FrameActivate (FrameId frameId) {
    ASSERT(frameId);
    Frame * frame = FrameLookup(frameId);
    while (!(frame->style & FRAME_STYLE_POPUP) && frame->relation.m_parent)
        frame = frame->relation.m_parent->m_frame;
    if (frame->style & FRAME_STYLE_POPUP)
        Activate(&frame->relation);
    else
        DeactivateActive();
}

//============================================================================
// Effective state
//============================================================================
bool FrameIsEffectivelyVisible (const Frame * frame) {
    for (const FrameRelation * walk = &frame->relation; walk; walk = walk->m_parent) {
        if (walk->m_frame->state & FRAME_STATE_HIDDEN_MASK)
            return false;
    }
    return true;
}

bool FrameIsEffectivelyEnabled (const Frame * frame) {
    for (const FrameRelation * walk = &frame->relation; walk; walk = walk->m_parent) {
        if (walk->m_frame->state & FRAME_STATE_DISABLED)
            return false;
        if (walk->m_frame->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))
            return true;
    }
    return true;
}
