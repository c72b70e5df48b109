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
// The parts that later work fills: a hook for each, called in record order
// at creation and in the teardown order at destruction.
//============================================================================
static void FormBuild (Frame * frame) {
    frame->form.m_ctlSpec  = -1;
    frame->form.m_formHash = FRAME_FORM_NONE;
}
static void TextStyleBuild (Frame * frame, Frame * parent) {
    frame->textStyle.m_style = parent ? parent->textStyle.m_style : 0;
}

static void GamepadInstalled (Frame *) {}
static void RectInstalled (Frame *) {}

static void TextStyleStateChanged (Frame *, u32) {}


//============================================================================
// State
//============================================================================
// The bits each part's hook acts on; a hook is called only when one of its bits changed, since the layout pass
// changes a bit of every frame it places (laid out, clipped) and most parts have nothing to do with it.
enum : u32 {
    STATE_HEARD_CACHE   = FRAME_STATE_HIDE_WITH_UI | FRAME_STATE_HIDDEN_MASK,
    STATE_HEARD_CONTENT = FRAME_STATE_FOCUS | FRAME_STATE_HIDDEN_MASK,
    STATE_HEARD_GAMEPAD = FRAME_STATE_CREATED | FRAME_STATE_LAID_OUT | FRAME_STATE_HIDDEN_MASK,
    STATE_HEARD_KEY     = FRAME_STATE_DESTROYING | FRAME_STATE_DISABLED | FRAME_STATE_CREATED | FRAME_STATE_HIDDEN_MASK,
    STATE_HEARD_MOUSE   = FRAME_STATE_DESTROYING | FRAME_STATE_DISABLED | FRAME_STATE_CREATED | FRAME_STATE_HIDDEN_MASK,
    STATE_HEARD_TOUCH   = FRAME_STATE_DESTROYING,
};

void FrameChangeState (Frame * frame, u32 set, u32 clear, u32 toggle) {
    u32 old      = frame->state;
    frame->state = toggle ^ (set | (old & ~clear));
    u32 changed  = old ^ frame->state;
    if (!changed)
        return;
    if (changed & STATE_HEARD_CACHE)
        FrameCacheStateChanged(frame, changed);
    if (changed & STATE_HEARD_CONTENT)
        FrameContentStateChanged(frame, changed);
    if (changed & STATE_HEARD_GAMEPAD)
        FrameGamepadStateChanged(frame, changed);
    if (changed & STATE_HEARD_KEY)
        FrameKeyStateChanged(frame, changed);
    if (changed & STATE_HEARD_MOUSE)
        FrameMouseStateChanged(frame, changed);
    if (changed & STATE_HEARD_TOUCH)
        FrameTouchStateChanged(frame, changed);
    TextStyleStateChanged(frame, changed);
}

//============================================================================
// Building and teardown of a record
//============================================================================
static void BuildParts (Frame * frame, Frame * parent, u32 style, i32 childCode, const wchar_t * name) {
    FrameCacheBuild(frame);
    FrameContentBuild(frame);
    FrameCursorBuild(frame);
    FormBuild(frame);
    FrameGamepadBuild(frame);
    FrameKeyBuild(frame);
    FrameAnchorBuild(frame);
    FrameMouseBuild(frame);
    new (&frame->msg.m_classes) TArray<FrameClassEntry>(21);
    frame->msg.m_childCode = childCode;
    frame->msg.m_id        = FrameIdAlloc(frame);
    frame->msg.m_regs.prev = &frame->msg.m_regs;
    frame->msg.m_regs.next = &frame->msg.m_regs;
    FrameNcBuild(frame);
    FrameRectBuild(frame);
    FrameRelationBuild(frame, parent, childCode, name);
    frame->state = 0x4100;
    frame->style = style;
    TextStyleBuild(frame, parent);
    FrameTimerBuild(frame);
    frame->tip = nullptr;
    FrameTouchBuild(frame);
    frame->user = 0;
}

// Once the class chain is installed and before any message 9.
static void ClassesInstalled (Frame * frame) {
    FrameContentClassesInstalled(frame);
    GamepadInstalled(frame);
    RectInstalled(frame);
    FrameRelationClassesInstalled(frame);
    // Message 9 handlers see the frame as it was asked for.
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
    FrameKeyRolesEnd(frame);
    FrameGamepadRolesEnd(frame);
    FrameMouseRolesEnd(frame);
    FrameTouchContactsEnd(frame);
    FrameTextStyleTeardown(frame);
    FrameTouchTeardown(frame);
    FrameTipTeardown(frame);
    FrameTimerTeardown(frame);
    // The rect part tells the parent, which the relation part forgets.
    Frame * parent = FrameRelationParent(frame);
    FrameRelationTeardown(frame);
    FrameRectTeardown(frame, parent);
    FrameNcTeardown(frame);
    // The message part: the id, the registrations, and the classes' end with the last frame.
    FrameIdRelease(frame->msg.m_id);
    FrameRegsRelease(frame);
    frame->msg.m_classes.~TArray();
    if (!FrameLiveCount())
        FrameClassesTerminate();
    FrameMouseTeardown(frame);
    FrameAnchorTeardown(frame);
    FrameKeyTeardown(frame);
    FrameGamepadTeardown(frame);
    FrameCursorTeardown(frame);
    FrameContentTeardown(frame);
    FrameCacheTeardown(frame);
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
    frame = FrameTryLookup(id);
    if (frame)
        FrameRectCreated(frame);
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

void FrameInitialize (HGrDevice device) {
    ASSERT(!s_initialized);
    ASSERT(device);
    EventGrSetDevice(device);
    FramePassInitialize(device);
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
    FramePassShutdown();
    FrameTimerShutdown();
    FrameContentShutdown();
    FrameModelFlushArtCache();
    FrameGamepadShutdown();
    FrameStateShutdown();
    FrameFontFlush();
    FrameImageShutdown();
    s_initialized = false;
}
