// Frame: the user-interface frame system: frame records, classes, messages and broadcasts.
// Also frame ids, notifications and the key map.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Messages
//============================================================================
enum EFrameMsg {
    FRAME_MSG_CLOSE_QUERY   = 7,    // no data; a non-zero result word refuses the close
    FRAME_MSG_CREATE        = 9,    // only the frame system itself sends these two
    FRAME_MSG_DESTROY       = 11,
    FRAME_MSG_CHILD_NOTIFY  = 49,   // to the parent: data FrameNotify, result the notification's result
    FRAME_MSG_NOTIFY        = 50,   // to the frame itself: data FrameNotify, result the u32 handled word
};

// Broadcast message ids start here.
#define FRAME_MSG_UI_FIRST 0x10000000u

enum EFrameNotify {
    FRAME_NOTIFY_CLOSE_REQUEST  = 1,
    FRAME_NOTIFY_DESTROYING     = 3,
};

// What a class procedure receives with every message.
struct FrameMsgHeader {
    u32    frameId;
    u32    msgId;
    void * classData;
    u32    classFlags;
    u32    classIndex;
};

// The data of FRAME_MSG_NOTIFY and FRAME_MSG_CHILD_NOTIFY. Whoever answers
// the notification writes its answer through result.
struct FrameNotify {
    u32          frameId;
    u32          notifyId;
    const void * data;
    void *       result;
};

typedef void (* FrameClassProc)(const FrameMsgHeader * header, const void * data, void * result);

//============================================================================
// Records
//============================================================================
enum EFrameState {
    FRAME_STATE_CREATED     = 0x1,
    FRAME_STATE_DESTROYING  = 0x8,
};

struct FrameStateBits {
    u32 bits;
    bool Test (u32 mask) const { return (bits & mask) != 0; }
    void Set (u32 mask) { bits |= mask; }
    void Clear (u32 mask) { bits &= ~mask; }
};

// Messages go to classes that have this flag.
#define CLASS_FLAG_DISPATCHABLE 0x80000000u

struct FrameClassEntry {
    FrameClassProc proc;
    void *         data;
    u32            flags;
};

struct FrameRecord {
    u32                      id;
    FrameStateBits           state;
    FrameRecord *            parent;
    TArray<FrameRecord *>    children;
    TArray<FrameClassEntry>  classes;   // the last attached is the topmost
};

//============================================================================
// Ids
//============================================================================
// 1 while the id names a live frame, else 0. Id 0 never names one.
u32           IdMgrIsValid (u32 frameId);
// Null when the id names no live frame.
FrameRecord * IdMgrGetFrame (u32 frameId);

//============================================================================
// Life
//============================================================================
// A created frame under the parent (null: a root frame).
FrameRecord * FrameCreate (FrameRecord * parent);
// Appends a class entry; the new entry is the topmost. Returns its index.
unsigned      FrameAttachClass (FrameRecord * frame, FrameClassProc proc, void * data, u32 flags);
// Destroys the frame and its children and frees the record. Reentrant: a
// handler of the destroying notification may free the frame (or its parent)
// itself.
void          FrameFreeRecord (FrameRecord * frame);
// Asks the frame to close: its classes, then its parent, may refuse. 1 when
// the frame is gone (also when a handler destroyed it), 0 when it stays.
int           FrameTryClose (FrameRecord * frame);

//============================================================================
// Messages
//============================================================================
// To the topmost dispatchable class with a procedure; nothing when none.
void FrameMsgDispatch (FrameRecord * frame, u32 msgId, const void * data, void * result);
// Message 50 to the frame, then (unless handled or the frame died) message 49
// to the parent. Nothing for a frame without a parent.
void FrameMsgNotify (FrameRecord * frame, u32 notifyId, const void * data, void * result);

// Frames receive the broadcast message ids they registered for; a freed
// frame is unregistered from all of them.
void FrameRegisterBroadcast (FrameRecord * frame, u32 msgId);
void FrameUnregisterBroadcast (FrameRecord * frame, u32 msgId);
// Dispatches the message (id FRAME_MSG_UI_FIRST or above) with the record to
// every registered frame, in registration order.
void FrameBroadcast (u32 msgId, const void * record, void * result);

//============================================================================
// Input state
//============================================================================
u32  FrameIsGamepadActive ();
void FrameSetGamepadActive (bool active);

#define FRAME_KEY_MAP_WORDS 117
// Replaces the key bindings (count words, at most FRAME_KEY_MAP_WORDS).
void        FrameSetKeyRemap (unsigned count, const u32 * map);
// The bindings and their count (0 before the first FrameSetKeyRemap).
const u32 * FrameGetKeyRemap (unsigned * count);
