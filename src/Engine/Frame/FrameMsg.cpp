// FrameMsg: frame ids and messages: dispatch to a frame's class chain, the next class, notifications, and the chains themselves.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"

//============================================================================
// Id table
//============================================================================
// An entry of m_refArray: null free, FRAME_ID_DEAD destroyed and waiting for
// the next update pass, else the record.
#define FRAME_ID_DEAD ((Frame *)(uintptr_t)-1)

struct FrameIdTable {
    TArray<Frame *> m_refArray;
    TArray<u32>     m_freeStack;
    TArray<u32>     m_pending;
    unsigned        m_live;

    // Index 0 is taken before anything else, so that 0 names no frame and
    // the first frame, the root, gets id 1.
    FrameIdTable () : m_refArray(64), m_freeStack(64), m_pending(64), m_live(0) { m_refArray.Add(nullptr); }
};
static FrameIdTable s_ids;

u32 FrameIdAlloc (Frame * frame) {
    u32 id;
    if (s_ids.m_freeStack.Count()) {
        id = s_ids.m_freeStack[s_ids.m_freeStack.Count() - 1];
        s_ids.m_freeStack.SetCount(s_ids.m_freeStack.Count() - 1);
        s_ids.m_refArray[id] = frame;
    }
    else {
        id = s_ids.m_refArray.Add(frame);
    }
    ++s_ids.m_live;
    return id;
}

void FrameIdRelease (FrameId frameId) {
    ASSERT(frameId && frameId < s_ids.m_refArray.Count());
    s_ids.m_refArray[frameId] = FRAME_ID_DEAD;
    s_ids.m_pending.Add(frameId);
    ASSERT(s_ids.m_live);
    --s_ids.m_live;
}

void FrameIdReleasePending () {
    // With no frame left (the system shut down) the table starts afresh, so
    // a new start numbers its frames as the first did.
    if (!s_ids.m_live) {
        s_ids.m_refArray.SetCount(1);
        s_ids.m_freeStack.SetCount(0);
        s_ids.m_pending.SetCount(0);
        return;
    }
    for (u32 id : s_ids.m_pending) {
        s_ids.m_refArray[id] = nullptr;
        s_ids.m_freeStack.Add(id);
    }
    s_ids.m_pending.SetCount(0);
}

unsigned FrameLiveCount () {
    return s_ids.m_live;
}

// Every message of a frame starts here: kept where the dispatch can inline it.
static inline Frame * TryLookup (FrameId frameId) {
    if (frameId >= s_ids.m_refArray.Count())
        return nullptr;
    // Entry 0 is null: id 0 names no frame.
    Frame * frame = s_ids.m_refArray.Data()[frameId];
    return frame == FRAME_ID_DEAD ? nullptr : frame;
}

Frame * FrameTryLookup (FrameId frameId) {
    return TryLookup(frameId);
}

Frame * FrameLookup (FrameId frameId) {
    Frame * frame = TryLookup(frameId);
    ASSERT_TEXT(frame, "Validate(id)");
    return frame;
}

bool FrameIsValid (FrameId frameId) {
    return TryLookup(frameId) != nullptr;
}


//============================================================================
// Class registry: every procedure installed since the last frame died,
// sorted by address so that a lookup is a bisection.
//============================================================================
static TArray<FrameProc> s_registry(32);

// The index where the procedure is or would be inserted.
static unsigned RegistrySearch (FrameProc proc, bool * found) {
    unsigned low = 0, high = s_registry.Count();
    while (low < high) {
        unsigned mid = (low + high) / 2;
        if ((uintptr_t)s_registry[mid] < (uintptr_t)proc)
            low = mid + 1;
        else
            high = mid;
    }
    *found = low < s_registry.Count() && s_registry[low] == proc;
    return low;
}

// A procedure new to the registry hears message 5 once.
static void RegistryAdd (FrameProc proc) {
    bool     found;
    unsigned index = RegistrySearch(proc, &found);
    if (found)
        return;
    s_registry.Insert(index, proc);
    FrameMsgHdr hdr = { 0, FRAME_MSG_CLASS_INIT, nullptr, 0, 0, 0 };
    proc(&hdr, nullptr, nullptr);
}

void FrameClassesTerminate () {
    // A procedure may create and destroy frames again while it hears its
    // end: the registry is taken whole first.
    TArray<FrameProc> procs(std::move(s_registry));
    s_registry.SetChunk(32);
    for (unsigned index = procs.Count(); index--;) {
        FrameMsgHdr hdr = { 0, FRAME_MSG_CLASS_TERM, nullptr, 0, 0, 0 };
        procs[index](&hdr, nullptr, nullptr);
    }
}

//============================================================================
// Dispatch
//============================================================================
static inline i32 CallEntry (Frame * frame, u32 index, u32 msgId, void * data, void * result) {
    FrameClassEntry & entry = frame->msg.m_classes.Data()[index];
    FrameMsgHdr       hdr   = { frame->msg.m_id, msgId, &entry.param, frame->style, entry.flags, index };
    // The entry may move once the procedure runs (a class added, the frame
    // destroyed): nothing of it is read after the call.
    return entry.proc(&hdr, data, result);
}

i32 FrameMsgDispatch (Frame * frame, u32 msgId, void * data, void * result) {
    ASSERT(msgId != FRAME_MSG_CREATE);
    ASSERT(msgId != FRAME_MSG_DESTROY);
    const FrameClassEntry * classes = frame->msg.m_classes.Data();
    for (unsigned index = frame->msg.m_classes.Count(); index--;) {
        if (classes[index].proc && (classes[index].flags & CLASS_FLAG_DISPATCHABLE))
            return CallEntry(frame, index, msgId, data, result);
    }
    return 0;
}

i32 FrameSend (FrameId frameId, u32 msgId, void * data, void * result) {
    ASSERT(frameId);
    ASSERT(msgId >= FRAME_MSG_EX);
    Frame * frame = TryLookup(frameId);
    ASSERT_TEXT(frame, "Validate(id)");
    return FrameMsgDispatch(frame, msgId, data, result);
}

i32 FrameDispatch (FrameId frameId, u32 msgId, void * data, void * result) {
    ASSERT(frameId);
    Frame * frame = TryLookup(frameId);
    ASSERT_TEXT(frame, "Validate(id)");
    return FrameMsgDispatch(frame, msgId, data, result);
}

i32 FrameSendText (FrameId frameId, u32 msgId, const wchar_t * text, u32 length, const FrameRectF & rect, u32 word1,
                   u32 word2, u32 word3, u32 word4, u32 word5) {
    ASSERT(frameId);
    ASSERT(msgId >= FRAME_MSG_EX);
    ASSERT(text);
    FrameTextRecord record = { text, length, rect.x0, rect.y0, rect.x1, rect.y1, { word1, word2, word3, word4, word5 },
                              nullptr, nullptr };
    return FrameSend(frameId, msgId, &record, nullptr);
}

i32 FrameCallNext (const FrameMsgHdr * hdr, void * data, void * result) {
    ASSERT(hdr);
    if (hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY)
        return 0;
    Frame * frame = TryLookup(hdr->frameId);
    if (!frame)
        return 0;
    ASSERT(hdr->reserved < frame->msg.m_classes.Count());
    FrameClassEntry * classes = frame->msg.m_classes.Data();
    for (unsigned index = hdr->reserved; index--;) {
        if (classes[index].proc) {
            // The caller's header with this entry's param, flags and index.
            FrameMsgHdr next = { hdr->frameId, hdr->msgId, &classes[index].param, hdr->style, classes[index].flags,
                                 index };
            return classes[index].proc(&next, data, result);
        }
    }
    return 0;
}

//============================================================================
// Notifications
//============================================================================
i32 FrameMsgNotify (Frame * frame, u32 notifyId, void * data, void * result) {
    Frame * parent = FrameRelationParent(frame);
    if (!parent)
        return 0;
    FrameId           id      = frame->msg.m_id;
    FrameNotifyRecord record  = { id, frame->msg.m_childCode, notifyId, data, result };
    u32               handled = 0;
    FrameMsgDispatch(frame, FRAME_MSG_NOTIFY_SELF, &record, &handled);
    if (handled || !FrameIsValid(id))
        return 0;
    // A live frame still has its parent: children die before their parents.
    return FrameMsgDispatch(parent, FRAME_MSG_NOTIFY, &record, nullptr);
}

i32 FrameNotify (FrameId childId, u32 notifyId, void * data, void * result) {
    ASSERT(childId);
    ASSERT(notifyId >= FRAME_NOTIFY_EX);
    return FrameMsgNotify(FrameLookup(childId), notifyId, data, result);
}

//============================================================================
// Class chains
//============================================================================
void FrameClassesBuild (Frame * frame, FrameProc proc, void * createParam, TArray<void *> * createParams) {
    TArray<FrameClassEntry> & classes = frame->msg.m_classes;
    FrameClassCreate          record  = { 0, &frame->style, nullptr, nullptr, 0, nullptr };
    if (Frame * parent = FrameRelationParent(frame))
        record.parentId = parent->msg.m_id;
    u32 flags = 0;
    while (proc) {
        RegistryAdd(proc);
        FrameClassEntry entry = { proc, nullptr, flags };
        classes.Add(entry);
        createParams->Add(createParam);

        record.createParam     = createParam;
        record.baseProc        = nullptr;
        record.baseFlags       = 0;
        record.baseCreateParam = createParam;
        FrameMsgHdr hdr        = { 0, FRAME_MSG_CLASS_CREATE, nullptr, 0, 0, 0 };
        proc(&hdr, &record, nullptr);
        ASSERT(!(record.baseFlags & CLASS_FLAG_DISPATCHABLE));
        ASSERT(record.baseProc != proc);
        proc        = record.baseProc;
        flags       = record.baseFlags;
        createParam = record.baseCreateParam;
    }
    // Index 0 is the last base named.
    for (unsigned low = 0, high = classes.Count(); low + 1 < high; ++low, --high) {
        FrameClassEntry entry     = classes[low];
        classes[low]              = classes[high - 1];
        classes[high - 1]         = entry;
        void * param              = (*createParams)[low];
        (*createParams)[low]      = (*createParams)[high - 1];
        (*createParams)[high - 1] = param;
    }
}

bool FrameClassesCreate (Frame * frame, TArray<void *> * createParams) {
    FrameId id = frame->msg.m_id;
    for (unsigned index = 0; index < frame->msg.m_classes.Count(); ++index) {
        FrameClassEntry & entry = frame->msg.m_classes[index];
        FrameMsgHdr       hdr   = { id, FRAME_MSG_CREATE, &entry.param, frame->style, entry.flags, 0 };
        entry.flags |= CLASS_FLAG_DISPATCHABLE;
        entry.proc(&hdr, &(*createParams)[index], nullptr);
        if (!FrameIsValid(id))
            return false;
    }
    return true;
}

void FrameClassesRelease (Frame * frame) {
    TArray<FrameClassEntry> & classes = frame->msg.m_classes;
    for (unsigned index = classes.Count(); index--;) {
        if (index >= classes.Count() || !classes[index].proc)
            continue;
        FrameMsgHdr hdr = { frame->msg.m_id, FRAME_MSG_DESTROY, &classes[index].param, frame->style,
                            classes[index].flags, index };
        classes[index].proc(&hdr, nullptr, nullptr);
        if (index < classes.Count())
            classes[index].flags &= ~CLASS_FLAG_DISPATCHABLE;
    }
    classes.Free();
}

//============================================================================
// Changing a live frame's chain
//============================================================================
// The class at the index becomes proc; the previous one there, if any, hears its end first.
static i32 InstallClass (Frame * frame, u32 index, FrameProc proc, u32 flags) {
    TArray<FrameClassEntry> & classes = frame->msg.m_classes;
    ASSERT(index < classes.Count());
    FrameId id = frame->msg.m_id;
    if (classes[index].proc) {
        FrameMsgHdr hdr = { id, FRAME_MSG_DESTROY, &classes[index].param, frame->style, classes[index].flags, index };
        classes[index].proc(&hdr, nullptr, nullptr);
        if (!FrameIsValid(id))
            return 0;
        classes[index].flags &= ~CLASS_FLAG_DISPATCHABLE;
    }
    ASSERT_TEXT(!classes[index].param, "!m_classes[index].param");
    classes[index].proc  = proc;
    classes[index].flags = flags | CLASS_FLAG_DISPATCHABLE;
    RegistryAdd(proc);
    if (!FrameIsValid(id))
        return 0;

    void *      createParam = nullptr;
    FrameMsgHdr hdr         = { id, FRAME_MSG_CREATE, &classes[index].param, frame->style, classes[index].flags, index };
    i32         answer      = proc(&hdr, &createParam, nullptr);
    if (FrameIsValid(id) && index < classes.Count())
        classes[index].flags |= CLASS_FLAG_DISPATCHABLE;
    return answer;
}

i32 FrameAddClass (FrameId frameId, FrameProc proc, u32 flags) {
    ASSERT(frameId);
    Frame *         frame = FrameLookup(frameId);
    FrameClassEntry entry = { nullptr, nullptr, 0 };
    u32             index = frame->msg.m_classes.Add(entry);
    InstallClass(frame, index, proc, flags);
    return (i32)index;
}

void FrameReplaceClass (FrameId frameId, u32 index, FrameProc proc, u32 flags) {
    ASSERT(frameId);
    Frame * frame = FrameLookup(frameId);
    ASSERT_TEXT(index < frame->msg.m_classes.Count(), "index < m_classes.Count()");
    InstallClass(frame, index, proc, flags);
}

void FrameRemoveTopClass (FrameId frameId, u32 index) {
    ASSERT(frameId);
    Frame * frame = FrameLookup(frameId);
    ASSERT_TEXT(frame->msg.m_classes.Count() && index == frame->msg.m_classes.Count() - 1,
                "index == m_classes.Count() - 1");
    frame->msg.m_classes.SetCount(index);
}

void FrameSetClassFlags (FrameId frameId, FrameProc proc, u32 set, u32 clear) {
    ASSERT(frameId);
    ASSERT_TEXT(proc, "subclassFrameProc");
    ASSERT(!(set & CLASS_FLAG_DISPATCHABLE));
    ASSERT(!(clear & CLASS_FLAG_DISPATCHABLE));
    for (FrameClassEntry & entry : FrameLookup(frameId)->msg.m_classes) {
        if (entry.proc == proc)
            entry.flags = set | (entry.flags & ~clear);
    }
}

bool FrameHasClass (FrameId frameId, FrameProc proc) {
    ASSERT(frameId);
    for (const FrameClassEntry & entry : FrameLookup(frameId)->msg.m_classes) {
        if (entry.proc == proc)
            return true;
    }
    return false;
}
