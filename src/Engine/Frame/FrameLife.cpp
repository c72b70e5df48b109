// FrameLife: the building and teardown of frame records, the close request, and the system's start and end.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EvtGr.h"

#include <new>

static bool    s_initialized;
static Frame * s_root;

Frame * FrameGetRoot () {
    return s_root;
}

bool FrameIsDestroying (FrameId frameId) {
    ASSERT(frameId);
    return (FrameLookup(frameId)->state & FRAME_STATE_DESTROYING) != 0;
}

//============================================================================
// State
//============================================================================
void FrameChangeState (Frame * frame, u32 set, u32 clear, u32 toggle) {
    u32 old      = frame->state;
    frame->state = toggle ^ (set | (old & ~clear));
    u32 changed  = old ^ frame->state;
    if (!changed)
        return;
    // LEAST STAND-IN: nobody follows the state yet; the render cache, content, gamepad, key, mouse and text-style
    // parts hear the new word and the changed bits here, in this order.
    (void)changed;
}

//============================================================================
// Building and teardown of the parts, in record order
//============================================================================
static void BuildParts (Frame * frame, Frame * parent, u32 style, i32 childCode, const wchar_t * name) {
    frame->cache.m_level      = 0;
    frame->content.m_none     = 0;
    frame->cursor.m_none      = 0;
    frame->form.m_control     = -1;
    frame->form.m_form        = -1;
    frame->gamepad.m_none     = 0;
    frame->key.m_none         = 0;
    frame->anchor.m_none      = 0;
    frame->mouse.m_flags      = 0x11;
    new (&frame->msg.m_classes) TArray<FrameClassEntry>(21);
    frame->msg.m_childCode    = childCode;
    frame->msg.m_id           = FrameIdAlloc(frame);
    frame->msg.m_regs.prev    = &frame->msg.m_regs;
    frame->msg.m_regs.next    = &frame->msg.m_regs;
    frame->nonclient.m_parts  = nullptr;
    frame->rect.m_placement   = 1;
    FrameRelationBuild(frame, parent, childCode, name);
    frame->state              = 0x4100;
    frame->style              = style;
    frame->textStyle.m_style  = parent ? parent->textStyle.m_style : nullptr;
    frame->timer.m_none       = 0;
    frame->tip                = nullptr;
    frame->touch.m_none       = 0;
    frame->user               = 0;
}

// Hooks that run once the class chain is installed and before any message 9.
static void ClassesInstalled (Frame * frame) {
    // The content backdrop of a modal frame, the gamepad, key, mouse and rect
    // parts take their roles here in this order when they exist.
    FrameRelationClassesInstalled(frame);
    u32 set = 0;
    if (frame->style & FRAME_STYLE_HIDDEN)
        set |= FRAME_STATE_HIDDEN;
    if (frame->style & FRAME_STYLE_DISABLED)
        set |= FRAME_STATE_DISABLED;
    FrameChangeState(frame, set, 0, 0);
}

static void TeardownParts (Frame * frame) {
    FrameRelationRemoveRoles(frame);
    FrameClassesRelease(frame);
    // The key, gamepad, mouse and touch roles, the text style, the rest of the
    // touch part, the tooltip and the timers are given up here in this order
    // once those parts exist.
    FrameRelationTeardown(frame);
    // The rect part, then the non-client part.
    FrameRegsRelease(frame);
    FrameIdRelease(frame->msg.m_id);
    frame->msg.m_classes.~TArray();
    if (!FrameLiveCount())
        FrameClassesTerminate();
    // The mouse, anchor-layout, key, gamepad, cursor, content and cache parts
    // end here in this order.
}

//============================================================================
// Creation
//============================================================================
// The id is taken before any class runs: a class that destroys its own frame
// while it is created leaves a dead id behind, which the caller tests.
static Frame * CreateRecord (Frame * parent, u32 style, i32 childCode, FrameProc proc, void * createParam,
                             const wchar_t * name, FrameId * outId) {
    Frame * frame = (Frame *)MEM_ALLOC(sizeof(Frame));
    BuildParts(frame, parent, style, childCode, name);
    FrameId id = frame->msg.m_id;
    *outId     = id;

    TArray<void *> createParams(4);
    FrameClassesBuild(frame, proc, createParam, &createParams);
    ClassesInstalled(frame);
    if (!FrameClassesCreate(frame, &createParams))
        return nullptr;
    FrameChangeState(frame, FRAME_STATE_CREATED, 0, 0);

    FrameMsgNotify(frame, FRAME_NOTIFY_CREATED, nullptr, nullptr);
    if (!FrameIsValid(id))
        return nullptr;
    FrameMsgDispatch(frame, FRAME_MSG_CREATED, nullptr, nullptr);
    return FrameTryLookup(id);
}

Frame * FrameCreateRecord (Frame * parent, u32 style, i32 childCode, FrameProc proc, void * createParam,
                           const wchar_t * name) {
    FrameId id;
    return CreateRecord(parent, style, childCode, proc, createParam, name, &id);
}

FrameId FrameCreate (FrameId parent, u32 style, i32 childCode, FrameProc proc, void * createParam,
                     const wchar_t * name) {
    Frame * parentFrame = parent ? FrameLookup(parent) : FrameGetRoot();
    ASSERT_TEXT(parentFrame, "s_codeTable.Head()");
    FrameId id;
    CreateRecord(parentFrame, style, childCode, proc, createParam, name, &id);
    return id;
}

//============================================================================
// Destruction
//============================================================================
void FrameFreeRecord (Frame * frame) {
    ASSERT(frame);
    ASSERT_TEXT(frame->state & FRAME_STATE_CREATED, "frame->state.Test(FRAME_STATE_CREATED)");
    // Every handler below may destroy this frame itself; once its id names
    // nothing the record is gone and must not be touched.
    FrameId id           = frame->msg.m_id;
    bool    wasDestroying = (frame->state & FRAME_STATE_DESTROYING) != 0;
    FrameChangeState(frame, FRAME_STATE_DESTROYING, 0, 0);
    if (!wasDestroying) {
        FrameMsgNotify(frame, FRAME_NOTIFY_DESTROYING, nullptr, nullptr);
        if (!FrameIsValid(id))
            return;
    }
    // Last child first, each subtree whole before the next.
    while (Frame * child = FrameRelationLastChild(frame)) {
        FrameFreeRecord(child);
        if (!FrameIsValid(id))
            return;
    }
    TeardownParts(frame);
    MemFree(frame);
}

void FrameDestroy (FrameId frameId) {
    ASSERT(frameId);
    if (Frame * frame = FrameTryLookup(frameId))
        FrameFreeRecord(frame);
}

void FrameDestroyChildren (FrameId frameId) {
    ASSERT(frameId);
    Frame * frame = FrameTryLookup(frameId);
    while (frame) {
        Frame * child = FrameRelationLastChild(frame);
        if (!child)
            break;
        FrameFreeRecord(child);
        frame = FrameTryLookup(frameId);
    }
}

//============================================================================
// Close request
//============================================================================
bool FrameTryClose (Frame * frame) {
    ASSERT(frame);
    FrameId id     = frame->msg.m_id;
    u32     result = 0;
    FrameMsgDispatch(frame, FRAME_MSG_CLOSE, nullptr, &result);
    if (!FrameIsValid(id))
        return true;
    if (result)
        return false;
    FrameMsgNotify(frame, FRAME_NOTIFY_CLOSE_REQUEST, nullptr, &result);
    if (!FrameIsValid(id))
        return true;
    if (result)
        return false;
    FrameFreeRecord(frame);
    return true;
}

void FrameClose (FrameId frameId) {
    ASSERT(frameId);
    if (Frame * frame = FrameTryLookup(frameId))
        FrameTryClose(frame);
}

//============================================================================
// Start and end
//============================================================================

// LEAST STAND-IN: the update pass only releases the ids of destroyed frames; the frame clock's smoothing and
// broadcast 69 come with the update and render passes, as do the other event handlers.
static void OnUpdate (const EventInfo * info, const void * data) {
    (void)data;
    ASSERT_TEXT(info->bytes == sizeof(u32), "hdr.bytes == sizeof(*data)");
    if (!s_initialized)
        return;
    FrameIdReleasePending();
}

void FrameInitialize (HGrDevice device) {
    ASSERT(!s_initialized);
    ASSERT(device);
    // LEAST STAND-IN: no capture mode; the update and render pass adds the playback's hidden cursor and the
    // "Capture" folder's 640 x 480 pictures here.
    EventGrSetDevice(device);
    EventSetHandler(EVENT_UPDATE, OnUpdate, 0);
    // LEAST STAND-IN: no frame metrics; the metrics compute the root's logical size here.
    s_root = FrameCreateRecord(nullptr, 0, 0, nullptr, nullptr, nullptr);
    ASSERT(s_root);
    s_initialized = true;
}

void FrameShutdown () {
    if (!s_initialized)
        return;
    // The root stays known while it dies: the popup rules look for its tooltip and drag children.
    FrameFreeRecord(s_root);
    s_root = nullptr;
    // No handler runs before the next start that could take a reused id for
    // its old frame: the ids go back now, so that the next root is id 1 again.
    FrameIdReleasePending();
    // LEAST STAND-IN: nothing more to release; the capture buffers, the gamepad state, the art cache, the fonts
    // and the image-list pages are released here in this order when they exist.
    s_initialized = false;
}
