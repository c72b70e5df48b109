// Frame: the user-interface frame system: frames named by ids, their class chains, messages, broadcasts and relations.
// Also the default frame procedure, its quad, the mouse and key routing and the gamepad switch.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrModel.h"

// 0 names no frame; as a parent argument it means the root.
typedef u32 FrameId;

//============================================================================
// Messages
//============================================================================
enum EFrameMsg {
    FRAME_MSG_DRAW_ELEMENT  = 1,    // FrameDrawElement
    FRAME_MSG_ACTIVATE      = 2,    // data: 1 activated, 0 deactivated (the value itself)
    FRAME_MSG_CHAR          = 3,
    FRAME_MSG_CLASS_CREATE  = 4,    // data: FrameClassCreate; to one class
    FRAME_MSG_CLASS_INIT    = 5,    // to a procedure the first time it is installed; frame id 0
    FRAME_MSG_CLASS_TERM    = 6,    // to every installed procedure after the last frame died; frame id 0
    FRAME_MSG_CLOSE         = 7,    // result: u32 word, non-zero refuses the close
    FRAME_MSG_BUILD_CONTENT = 8,    // FrameBuildContent; the layers named are filled now
    FRAME_MSG_CREATE        = 9,    // data: pointer to the class's create param; to one class
    FRAME_MSG_CREATED       = 10,   // after every class, and after notify 2
    FRAME_MSG_DESTROY       = 11,   // to one class
    FRAME_MSG_ENABLE        = 12,
    // The gamepad.
    FRAME_MSG_GAMEPAD_CONNECTED    = 13,   // broadcast, data: pointer to the gamepad index (u32)
    FRAME_MSG_GAMEPAD_DISCONNECTED = 14,   // broadcast, data: pointer to the gamepad index (u32)
    FRAME_MSG_GAMEPAD_ACTION       = 15,   // data: FrameGamepadAction, result: u32 handled
    FRAME_MSG_GAMEPAD_STICK        = 16,   // data: FrameGamepadStick, result: u32 handled
    FRAME_MSG_GAMEPAD_BUTTON_DOWN  = 17,   // data: FrameGamepadButton, result: u32 handled
    FRAME_MSG_GAMEPAD_BUTTON_UP    = 18,
    FRAME_MSG_GAMEPAD_SNAP         = 19,   // data: FrameGamepadSnapQuery, result: FrameGamepadSnapAnswer
    FRAME_MSG_GAMEPAD_DIRECTION    = 20,   // data: FrameGamepadDirection, result: u32 handled
    FRAME_MSG_NC_EXTENTS    = 21,   // result: FrameNcExtents, zeroed by the sender
    FRAME_MSG_HIT_TEST      = 22,   // data: FrameHitTestData in client units
    FRAME_MSG_NC_HIT_TEST   = 23,   // data: FrameHitTestData in outer units
    // Keys and the input method, to the keyboard focus or a registered frame.
    FRAME_MSG_IME_CANDIDATES       = 24,   // data: FrameImeBlock
    FRAME_MSG_IME_CANDIDATES_CLOSE = 25,   // no data
    FRAME_MSG_IME_CANDIDATES_OPEN  = 26,   // data: FrameImeBlock
    FRAME_MSG_IME_STATE            = 27,   // data: {u32, u32} the second and third words of the event
    FRAME_MSG_IME_READING_CLOSE    = 28,   // no data
    FRAME_MSG_IME_READING          = 29,   // data: FrameImeReading
    FRAME_MSG_IME_VALUE            = 30,   // data: {u32, u32, u32}
    FRAME_MSG_IME_COMPOSITION      = 31,   // data: FrameImeComposition
    FRAME_MSG_KEY_DOWN      = 32,   // data: FrameKeyMsg
    FRAME_MSG_FOCUS         = 33,   // data: 1 gained, 0 lost (the value itself)
    FRAME_MSG_KEY_UP        = 34,   // data: FrameKeyMsg, repeat 1 for a real release, 0 when forced
    FRAME_MSG_OPACITY       = 35,   // data: pointer to the effective opacity (float), to frames that apply it
    // The mouse.
    FRAME_MSG_MOUSE_DOWN    = 36,   // data: FrameMouseMsg; notify 5 follows
    FRAME_MSG_MOUSE_FOCUS   = 37,   // data: 1 gained, 0 lost (the value itself)
    FRAME_MSG_DRAG_END      = 38,   // data: FrameDragMsg, to the source
    FRAME_MSG_DRAG_MOVE     = 39,   // data: FrameDragMsg, to the source
    FRAME_MSG_DROP          = 40,   // data: FrameDragMsg, to the target
    FRAME_MSG_DROP_TARGET   = 41,   // data: 1 entered, 0 left (the value itself)
    FRAME_MSG_DRAG_OVER     = 42,   // data: FrameDragMsg, to the target, which writes *accept to take the drop
    FRAME_MSG_NC_ELEMENTS   = 43,   // data: FrameNcElementsMsg: the pressed or hovered non-client element changed
    FRAME_MSG_MOUSE_MOVE    = 44,   // data: FrameMouseMsg
    FRAME_MSG_MOUSE_CAPTURED = 45,  // data: FrameMouseMsg, x and y the raw movement
    FRAME_MSG_MOUSE_UP      = 46,   // data: FrameMouseMsg; over 1 makes it a click
    FRAME_MSG_WHEEL         = 47,   // data: FrameMouseMsg, the button word the amount as a float
    FRAME_MSG_HWHEEL        = 48,
    FRAME_MSG_NOTIFY        = 49,   // to the parent: data FrameNotifyRecord, no result
    FRAME_MSG_NOTIFY_SELF   = 50,   // to the frame itself: data FrameNotifyRecord, result the u32 handled word
    FRAME_MSG_NC_COLLAPSE   = 51,   // data: FrameNcCollapseMsg: the collapse button was released
    FRAME_MSG_PLACED        = 52,   // data: FramePlacedData
    FRAME_MSG_RENDER_3D     = 53,   // data: FrameRender3d
    FRAME_MSG_SHOW          = 54,   // data: 1 shown, 0 hidden (the value itself)
    FRAME_MSG_CLIENT_RESIZED = 55,  // data: FrameClientResizedData
    FRAME_MSG_MEASURE       = 56,   // data: FrameMeasureData
    FRAME_MSG_TEXT_STYLE    = 57,   // the frame's text style changed; no data
    FRAME_MSG_TEXT_DECODED  = 58,   // data: FrameTextDecoded
    FRAME_MSG_TIMER         = 59,   // data: FrameMsgTimer
    // Touch, to the frame that holds the touch.
    FRAME_MSG_TOUCH_ENDED   = 60,   // data: FrameTouchMsg: the touch ended without a release
    FRAME_MSG_TOUCH_DOWN    = 61,   // data: FrameTouchMsg, result: u32, non-zero keeps the touch from the mouse
    FRAME_MSG_TOUCH_MOVE    = 62,   // data: FrameTouchMsg
    FRAME_MSG_TOUCH_UP      = 63,   // data: FrameTouchMsg
    // The user's drags of a window by its title bar and its borders; no data.
    FRAME_MSG_NC_MOVE_BEGIN = 64,
    FRAME_MSG_NC_MOVE_END   = 65,
    FRAME_MSG_NC_SIZE_BEGIN = 66,
    FRAME_MSG_NC_SIZE_END   = 67,
    FRAME_MSG_RENDER        = 68,   // data: FrameMsgRender
    FRAME_MSG_UPDATE        = 69,   // data: FrameMsgUpdate
    FRAME_MSG_GAMEPAD_MODE  = 70,   // data: FrameMsgGamepadMode
    FRAME_MSG_GAMEPAD_CURSOR    = 71,   // data: 1 the gamepad cursor shows, 0 it went (the value itself)
    FRAME_MSG_GAMEPAD_OVERRIDES = 72,   // no data: the gamepad focus's button overrides started or stopped
    FRAME_MSG_GAMEPAD_MODIFIER  = 73,   // data: FrameMsgGamepadModifier
    FRAME_MSG_STATE_WORD    = 74,   // data: {u32 previous, u32 new}: the third word of event 20 changed
    FRAME_MSG_KEY_REMAP     = 75,   // no data: the key remap table was replaced
    FRAME_MSG_FONT_SET      = 76,   // data: {i32 font set, u32 flag}
    FRAME_MSG_CURSOR_SHOW   = 77,   // data: 1 shown, 0 hidden (the value itself)
    FRAME_MSG_MOUSE_FOCUS_CHANGED = 78, // data: {FrameId new, FrameId old or 0}
    FRAME_MSG_NET_EVENT     = 79,   // data: FrameMsgNetEvent
    FRAME_MSG_OSK_DISMISSED = 80,   // no data
    FRAME_MSG_PREPARE       = 81,   // data: pointer to the clamped render seconds (float)
    FRAME_MSG_RENDERED      = 82,   // no data
    FRAME_MSG_METRICS       = 83,   // no data: the display size changed the metrics
    FRAME_MSG_EX            = 84,   // the first of each control's own messages
};

// Broadcasts of the game model and the game UI start here.
#define FRAME_MSG_UI_FIRST 0x10000000u

enum EFrameNotify {
    FRAME_NOTIFY_CLOSE_REQUEST  = 1,
    FRAME_NOTIFY_CREATED        = 2,
    FRAME_NOTIFY_DESTROYING     = 3,
    FRAME_NOTIFY_LAYOUT         = 4,
    FRAME_NOTIFY_MOUSE_DOWN     = 5,
    FRAME_NOTIFY_TOUCH_DOWN     = 6,
    FRAME_NOTIFY_EX             = 7,    // the first id of the controls and the game
};

// Built afresh for every call: a procedure must not keep its address.
struct FrameMsgHdr {
    FrameId  frameId;       // 0 for messages 5 and 6
    u32      msgId;
    void **  param;         // this class's word on this frame: 0 at message 9, cleared again by message 11
    u32      style;
    u32      flags;         // the class entry's flags
    u32      reserved;      // the class entry's index, 0 the bottom class
};

typedef i32 (*FrameProc)(const FrameMsgHdr * hdr, void * data, void * result);

// Messages 49 and 50.
struct FrameNotifyRecord {
    FrameId  childId;
    i32      childCode;
    u32      notifyId;
    void *   data;
    void *   result;
};

// Message 4: the class names its base (null: none), the flags and the create param the base gets,
// and may change the style word.
struct FrameClassCreate {
    FrameId    parentId;
    u32 *      style;
    void *     createParam;
    FrameProc  baseProc;
    u32        baseFlags;
    void *     baseCreateParam;
};

// Message 59: the timer's code and the time it waited, at least its interval.
struct FrameMsgTimer {
    i32   code;
    float elapsed;
};

// Broadcasts of the update and render passes.
struct FrameMsgUpdate {
    float smoothed;
    float raw;
};
struct FrameMsgRender {
    float  smoothed;
    float  raw;
    void * stats;       // the event engine's per-turn record
};
// The data of FrameSendText, its fields in argument order. A text drawn from the record into a layer
// (FrameSetLayerTextEx) may also carry layout parameters and the caller's model array; FrameSendText sends none.
struct FrameTextParams;
struct FrameTextRecord {
    const wchar_t *        text;
    u32                    length;
    float                  x0, y0, x1, y1;
    u32                    words[5];
    FrameTextParams *      params;
    TArray<HGrModel> *     models;
};
// Broadcast 70: the input switched between the gamepad and the mouse.
struct FrameMsgGamepadMode {
    i32 index;      // -1 when the mouse took over
    u32 active;
};
// Broadcast 73: a modifier layer became active or inactive.
struct FrameMsgGamepadModifier {
    u32 layer;
    u32 active;
};
// The first three words of a posted event, and what follows them.
struct FrameMsgNetEvent {
    u32          words[3];
    const void * data;
};

// Message 1.
struct FrameDrawElement {
    u32        element;
    u32        value;
    float      x0, y0, x1, y1;     // y0 the bottom edge
    u32        layer;              // content layer 0 to 9
    HGrModel * model;              // out, may be null
};

// Message 8: rects in client coordinates, the outer one reaching into the non-client area.
struct FrameBuildContent {
    u32   layers;           // bit n: layer n is to be filled
    float width, height;    // the client size
    float x0, y0, x1, y1;   // the client rect, {0, 0, width, height}
    float outerX0, outerY0, outerX1, outerY1;
    u32   pressedElement;   // non-client elements, 0 unless the frame holds the non-client mouse focus
    u32   hoveredElement;
};

// Message 53: the viewport as fractions of the root.
struct FrameRender3d {
    float elapsed;
    float x0, y0, x1, y1;
};

// Set by the frame system around a class's life; no class sets or clears it.
#define CLASS_FLAG_DISPATCHABLE 0x80000000u

//============================================================================
// Styles and states
//============================================================================
enum EFrameStyle {
    FRAME_STYLE_HIDDEN      = 0x1,
    FRAME_STYLE_DISABLED    = 0x2,
    FRAME_STYLE_EPHEMERAL   = 0x8,      // closes when a press lands outside it and its parent
    FRAME_STYLE_MODAL       = 0x10,
    FRAME_STYLE_POPUP       = 0x20,
    FRAME_STYLE_VIEW_3D     = 0x40,
    FRAME_STYLE_FILL        = 0x80,
    FRAME_STYLE_REARRANGE_PARENT = 0x100,
    FRAME_STYLE_REMEASURE_PARENT = 0x200,
    FRAME_STYLE_OVERLAY     = 0x400,
};

enum EFrameState {
    FRAME_STATE_SCROLLED        = 0x1,
    FRAME_STATE_CLIPPED         = 0x2,
    FRAME_STATE_CREATED         = 0x4,
    FRAME_STATE_DESTROYING      = 0x8,
    FRAME_STATE_DISABLED        = 0x10,
    FRAME_STATE_FOCUS           = 0x20,
    FRAME_STATE_MOUSE_FOCUS     = 0x40,
    FRAME_STATE_DROP_TARGET     = 0x80,
    FRAME_STATE_BUILT           = 0x100,
    FRAME_STATE_HIDDEN          = 0x200,
    FRAME_STATE_OWN_OPACITY     = 0x400,
    FRAME_STATE_LAID_OUT        = 0x800,
    FRAME_STATE_NO_RENDER_3D    = 0x1000,
    FRAME_STATE_RELAYOUT        = 0x2000,
    FRAME_STATE_HIDE_WITH_UI    = 0x4000,
    FRAME_STATE_NC_MOVING       = 0x8000,   // the user drags the window by its title bar
    FRAME_STATE_NC_SIZING       = 0x10000,  // the user drags a border or a corner
    FRAME_STATE_TRANSPARENT     = 0x20000,
    FRAME_STATE_HIDDEN_MASK     = 0x20202,
};

// Reserved child codes of the root.
#define FRAME_CODE_TOOLTIP  (-1)
#define FRAME_CODE_DRAG     (-2)

//============================================================================
// Life
//============================================================================
// Once, with the graphics device, on the interactive event context; builds the root (id 1).
void    FrameInitialize (HGrDevice device);
// Destroys every frame; nothing when not initialised.
void    FrameShutdown ();
// The create param reaches the top class with message 9; the name (may be null) is the one form files use.
FrameId FrameCreate (FrameId parent, u32 style, i32 childCode, FrameProc proc, void * createParam,
                     const wchar_t * name);
// A stale id is ignored.
void    FrameDestroy (FrameId frameId);
void    FrameDestroyChildren (FrameId frameId);
// The frame's classes, then its parent, may refuse.
void    FrameClose (FrameId frameId);
bool    FrameIsValid (FrameId frameId);
bool    FrameIsDestroying (FrameId frameId);

//============================================================================
// Messages
//============================================================================
i32  FrameSend (FrameId frameId, u32 msgId, void * data, void * result);
// Any message but 9 and 11, the engine's own among them, to the frame's classes: for a control that hands an
// engine message it heard on to a frame of its own.
i32  FrameDispatch (FrameId frameId, u32 msgId, void * data, void * result);
struct FrameRectF;
// A text with its rect and five words of the receiver's own, as one record (FrameTextRecord) and no result.
i32  FrameSendText (FrameId frameId, u32 msgId, const wchar_t * text, u32 length, const FrameRectF & rect, u32 word1,
                    u32 word2, u32 word3, u32 word4, u32 word5);
i32  FrameCallNext (const FrameMsgHdr * hdr, void * data, void * result);
i32  FrameNotify (FrameId childId, u32 notifyId, void * data, void * result);
// Every frame registered for the id gets it; all share the result.
void FrameBroadcast (u32 msgId, void * data, void * result);
void FrameRegister (FrameId frameId, u32 msgId);
void FrameUnregister (FrameId frameId, u32 msgId);
// Pushes a new top class; returns its index.
i32  FrameAddClass (FrameId frameId, FrameProc proc, u32 flags);
void FrameReplaceClass (FrameId frameId, u32 index, FrameProc proc, u32 flags);
void FrameRemoveTopClass (FrameId frameId, u32 index);
void FrameSetClassFlags (FrameId frameId, FrameProc proc, u32 set, u32 clear);
bool FrameHasClass (FrameId frameId, FrameProc proc);
// The bottom of every control: draws an element as a solid quad of its layer's colour.
i32  FrameDefProc (const FrameMsgHdr * hdr, void * data, void * result);

//============================================================================
// Relations
//============================================================================
enum EFrameRelation {
    FRAME_REL_FIRST_DEPTH   = 0,
    FRAME_REL_FIRST_CHILD   = 1,
    FRAME_REL_NEXT_DEPTH    = 2,
    FRAME_REL_LAST_CHILD    = 3,
    FRAME_REL_PREV_DEPTH    = 4,
    FRAME_REL_NEXT_CHILD    = 5,
    FRAME_REL_PREV_CHILD    = 6,
    FRAME_REL_LAST_DEPTH    = 7,
};
enum EFramePlacement {
    FRAME_PLACE_AFTER   = 0,
    FRAME_PLACE_BEFORE  = 1,
};
// 0 when there is none; of several children of one code, the first created.
FrameId FrameGetChild (FrameId parent, i32 childCode);
i32     FrameGetChildCode (FrameId frameId);
FrameId FrameGetParent (FrameId frameId);
// from: the sibling of the stepping codes 2, 4, 5 and 6.
FrameId FrameGetRelative (FrameId frameId, u32 relation, FrameId from);
// One step of a walk over many frames, from a single look-up of the frame: its first child and its next sibling in
// the child order (its last child and previous sibling when walking backward; 0 where there is none), its style,
// its state bits and whether the given procedure is one of its classes.
struct FrameTreeStep {
    FrameId child;
    FrameId sibling;
    u32     style;
    u32     state;      // EFrameState bits
    bool    hasClass;
};
void    FrameGetTreeStep (FrameId frameId, bool backward, FrameProc proc, FrameTreeStep * step);
void    FrameReorder (FrameId frameId, u32 placement, FrameId sibling);
void    FrameSetDepth (FrameId frameId, i32 depth);
// True when other is the frame or lies below it.
bool    FrameIsAncestor (FrameId frameId, FrameId other);
void    FrameActivate (FrameId frameId);

//============================================================================
// Timers: one-shot, by a caller's code; message 59 when due
//============================================================================
// Several timers may share a code; a restart is a kill and a set.
void FrameSetTimer (FrameId frameId, i32 code, float seconds);
// Every timer of the frame with that code.
void FrameKillTimer (FrameId frameId, i32 code);

//============================================================================
// Geometry and layout: frame units, y growing upwards, rects {left, bottom, right, top}
//============================================================================
struct FrameRectF;

// Placement flags: which parent edges the edge words are measured from; both of an axis stretch, none centres.
enum EFramePlace {
    FRAME_PLACE_FROM_FORM   = 0x1,
    FRAME_PLACE_LEFT        = 0x2,
    FRAME_PLACE_BOTTOM      = 0x4,
    FRAME_PLACE_RIGHT       = 0x8,
    FRAME_PLACE_TOP         = 0x10,
    FRAME_PLACE_CARRIED     = 0x20,
};
struct FramePlacement {
    u32   flags;
    float x0, y0, x1, y1;
};

// Message 21's answer.
struct FrameNcExtents {
    float left, bottom, right, top;
};
// Messages 22 and 23: the point relative to the rect's bottom-left corner; 0 misses, 1 is the client.
struct FrameHitTestData {
    float x, y, width, height;
    u32 * code;
};
struct FramePlacedData {
    float x, y, width, height;      // the outer rect relative to the parent's client origin
    float parentWidth, parentHeight;
};
struct FrameClientResizedData {
    float width, height;            // the client size
    float x0, y0, x1, y1;           // the outer rect relative to the client origin
};
struct FrameMeasureData {
    float   availWidth, availHeight;
    float * size;                   // two floats, preset 0
};
struct FrameRectInfo {
    float x, y;                     // the outer rect relative to the parent's client origin
    float width, height;            // the outer size
    float parentWidth, parentHeight;
};

void  FrameSetPlacement (FrameId frameId, const Vec2 & offset, const Vec2 & size, u32 flags);
// The bottom-left corner in the parent's client area.
void  FrameSetRect (FrameId frameId, const Vec2 & position, const Vec2 & size);
void  FrameMoveTo (FrameId frameId, const Vec2 & position);
void  FrameSetPosition (FrameId frameId, const FramePlacement & placement);
void  FrameGetPosition (FrameId frameId, FramePlacement * placement);
void  FrameSetSize (FrameId frameId, const Vec2 & dims);
void  FrameSetWidth (FrameId frameId, float width);
void  FrameSetHeight (FrameId frameId, float height);
void  FrameSetDefSize (FrameId frameId, i16 width, i16 height);
void  FrameSetSizeHint (FrameId frameId, i16 width, i16 height);
void  FrameGetSize (Vec2 * dims, FrameId frameId);
// Added to every child's position; whole units.
void  FrameSetScrollOffset (FrameId frameId, i32 x, i32 y);
void  FrameInvalidateLayout (FrameId frameId);
void  FrameUpdateLayout (FrameId frameId);
// An available length of 0 or less is unbounded.
void  FrameMeasure (FrameId frameId, const Vec2 & available, Vec2 * size);
void  FrameGetPreferredSize (FrameId frameId, Vec2 * size);
void  FrameGetNonclientExtents (FrameNcExtents * extents, FrameId frameId);
// The inner clip rect.
void  FrameGetRect (FrameRectF * rect, FrameId frameId);
void  FrameGetRootRect (FrameRectF * rect);
void  FrameGetRectInfo (FrameRectInfo * info, FrameId frameId);
// From the source frame's client coordinates to the destination's.
void  FrameMapPoint (FrameId srcFrameId, FrameId dstFrameId, const Vec2 & point, Vec2 * out);
// Client coordinates to -1..1 over the client rect, and back.
void  FrameMapNormalizedPoint (Vec2 * out, FrameId frameId, const Vec2 & point);
void  FrameUnmapNormalizedPoint (Vec2 * out, FrameId frameId, const Vec2 & point);
// A perspective projection over the client rect; flags: what the angle spans (0 the diagonal, 1 the width,
// 2 the height), the angle then given as the diagonal of a 4:3 frame.
void  FrameSetPerspective (FrameId frameId, float fov, float zFar, u32 flags);
// Empties the layout queue, parents first; the render pass runs it before drawing.
void  FrameLayoutProcess ();
// Every frame laid out again from nothing, after the metrics changed.
void  FrameRelayoutAll ();

enum EFrameAnchor {
    FRAME_ANCHOR_ABOVE              = 0x1,
    FRAME_ANCHOR_RIGHT_OF           = 0x2,
    FRAME_ANCHOR_LEFT_OF            = 0x4,
    FRAME_ANCHOR_BELOW              = 0x8,
    FRAME_ANCHOR_GROUP              = 0x10,
    FRAME_ANCHOR_GAP                = 0x20,
    FRAME_ANCHOR_BOTTOM             = 0x40,
    FRAME_ANCHOR_CENTRE             = 0x80,
    FRAME_ANCHOR_LEFT               = 0x100,
    FRAME_ANCHOR_RIGHT              = 0x200,
    FRAME_ANCHOR_TOP                = 0x400,
    FRAME_ANCHOR_FILL               = 0x800,
    FRAME_ANCHOR_FILL_WIDTH         = 0x10000,
    FRAME_ANCHOR_FILL_HEIGHT        = 0x20000,
    FRAME_ANCHOR_MEASURE_NO_HEIGHT  = 0x40000,
    FRAME_ANCHOR_MEASURE_NO_WIDTH   = 0x80000,
    FRAME_ANCHOR_MATCH_SIBLING      = 0x100000,
    FRAME_ANCHOR_MAX_SIBLING        = 0x200000,
    FRAME_ANCHOR_MIN_SIBLING        = 0x400000,
    FRAME_ANCHOR_MAX_SIZE           = 0x800000,
    FRAME_ANCHOR_MIN_SIZE           = 0x1000000,
    FRAME_ANCHOR_OFFSET             = 0x2000000,
    FRAME_ANCHOR_SKIP_HIDDEN        = 0x4000000,
};
// siblingKey: the child code of an earlier item, or -1 for the item just before.
void  FrameLayoutAddAnchor (FrameId frameId, i32 childCode, u32 flags, i32 siblingKey);

//============================================================================
// 2-D models
//============================================================================
struct FrameRectF {
    float x0, y0, x1, y1;
};
struct FrameUv {
    float u, v;
};
// One textured quad, v running against the frame's y.
HGrModel FrameModelCreateQuad (const FrameRectF & rect, const FrameUv & uv0, const FrameUv & uv1,
                               HGrMaterial material);
// Art files: powers of two, at least as wide as high. A rect with x0 > x1 mirrors the art.
HGrModel FrameModelCreateArtPart (const FrameRectF & rect, const wchar_t * artFilename, const Coord2u & artDims,
                                  const FrameUv & partPos, const FrameUv & partSize, i32 texOp, u32 layerFlags);
// borders: left, bottom, right and top widths in art pixels.
HGrModel FrameModelCreateNineGrid (const FrameRectF & rect, const FrameRectF & borders, const wchar_t * artFilename,
                                   const Coord2u & artDims, i32 texOp, u32 layerFlags);
// A dashed outline: bit i of the mask draws unit i of every 32.
HGrModel FrameModelCreateOutline (const FrameRectF & rect, u32 argb, u32 patternMask);
// The material flags of every model the frames draw.
#define FRAME_MATERIAL_FLAGS 0x20003E0u
// The art file's texture is loaded once per name and kept until the flush.
HGrMaterial FrameModelGetArtMaterial (const wchar_t * artFilename, i32 texOp, u32 layerFlags);
void     FrameModelFlushArtCache ();
void     FrameFlushArtCache ();

//============================================================================
// Content layers: models in client coordinates, filled during message 8
//============================================================================
#define FRAME_CONTENT_LAYERS 10
#define FRAME_TEXT_LAYER     6    // where controls draw their texts

enum EFrameFade {
    FRAME_FADE_FLAG_DESTROY     = 0x1,  // the frame is destroyed at the next update after the fade
    FRAME_FADE_FLAG_FOCUS       = 0x2,  // the frame takes the keyboard focus when the fade ends
    FRAME_FADE_FLAG_FROM_SOURCE = 0x4,  // the opacity jumps to the source first
};

// The layer takes duplicates; the caller keeps its models.
void  FrameSetLayerModels (FrameId frameId, u32 count, const HGrModel * models, u32 layer);
// The out models, when asked for, stay the layer's: valid until the layer is rebuilt.
void  FrameSetLayerModel (FrameId frameId, const FrameRectF & rect, HGrMaterial material, const FrameUv & uvSize,
                          const FrameUv & uvOrigin, u32 layer, HGrModel * outModel);
void  FrameSetLayerArt (FrameId frameId, const FrameRectF & rect, const wchar_t * artFilename,
                        const Coord2u & artDims, i32 texOp, u32 layerFlags, u32 layer, HGrModel * outModel);
void  FrameSetLayerArtUv (FrameId frameId, const FrameRectF & rect, const FrameRectF & borders,
                          const wchar_t * artFilename, const Coord2u & artDims, i32 texOp, u32 layerFlags,
                          u32 layer, HGrModel * outModel);
// An empty or inverted rect puts nothing and gives a null model.
void  FrameSetLayerArtPart (FrameId frameId, const FrameRectF & rect, const wchar_t * artFilename,
                            const Coord2u & artDims, const FrameUv & partPos, const FrameUv & partSize, i32 texOp,
                            u32 layerFlags, u32 layer, HGrModel * outModel);
struct FrameOutline {
    FrameId    frameId;
    FrameRectF rect;
    u32        argb;
    u32        patternMask;
    u32        layer;
    HGrModel * outModel;    // may be null
};
void  FrameSetLayerOutline (const FrameOutline & outline);
// Message 1 to the frame: an element drawn into a layer while the frame builds it.
void  FrameNotifyRect (FrameId frameId, u32 element, u32 value, const FrameRectF & rect, u32 layer,
                       HGrModel * outModel);
// Both ask for a rebuild at the next update; nothing is erased at once.
void  FrameClearContent (FrameId frameId);
void  FrameClearContentLayers (FrameId frameId, u32 layerMask);
void  FrameSetOpacity (FrameId frameId, float opacity);
float FrameGetOpacity (FrameId frameId);
// A fade continues from the current opacity.
void  FrameFade (FrameId frameId, float sourceOpacity, float targetOpacity, float seconds, u32 fadeFlags);
// Counted: hidden twice needs showing twice. Frames in FRAME_STATE_HIDE_WITH_UI vanish while hidden.
void  FrameShowUi (bool show);

//============================================================================
// Metrics: frame units against pixels
//============================================================================
struct FramePointF {
    float x, y;
};
// Frame units per screen pixel.
float FrameGetPixelSize ();
void  FrameSetUiScale (i32 scale);
i32   FrameGetUiScale ();
bool  FrameIsUiScaleAuto ();
// Flag bit 0: only the texts change (the fonts stay); bit 1 goes out with broadcast 76.
void  FrameSetFontSet (i32 fontSet, u32 flags);
void  FrameSetTextLevel (i32 level);
void  FrameSetDpiScaling (u32 enable, u32 override);
float FrameSnapUp (float length);
void  FrameSnapPoint (FramePointF * out, const FramePointF & point);
void  FrameSnapRectUp (FrameRectF * out, const FrameRectF & rect);
// The point as a fraction of the root.
void  FrameScalePoint (FramePointF * out, const FramePointF & point);

//============================================================================
// Margins: a dock-like placement of children, one edge at a time, from the free rect
//============================================================================
enum EFrameMargins {
    FRAME_MARGINS_BOTTOM        = 0x1,
    FRAME_MARGINS_CENTRE        = 0x2,     // on each axis that names no edge
    FRAME_MARGINS_LEFT          = 0x4,
    FRAME_MARGINS_RIGHT         = 0x8,
    FRAME_MARGINS_TOP           = 0x10,
    FRAME_MARGINS_FILL_WIDTH    = 0x20,
    FRAME_MARGINS_FILL_HEIGHT   = 0x40,
    FRAME_MARGINS_TAKE_WIDTH    = 0x80,    // the width used leaves the free rect; measuring adds widths
    FRAME_MARGINS_TAKE_HEIGHT   = 0x100,
};
// Which of the caller's lengths bind the frame's size.
enum EFrameMarginsInput {
    FRAME_MARGINS_INPUT_WIDTH       = 0x1,
    FRAME_MARGINS_INPUT_MAX_WIDTH   = 0x2,
    FRAME_MARGINS_INPUT_MIN_WIDTH   = 0x4,
    FRAME_MARGINS_INPUT_HEIGHT      = 0x8,
    FRAME_MARGINS_INPUT_MAX_HEIGHT  = 0x10,
    FRAME_MARGINS_INPUT_MIN_HEIGHT  = 0x20,
};
struct FrameMarginsParams {
    u32   inputMask;
    float width, height;
    // Where the frame went, written by placing and by measuring.
    float outputX, outputY, outputWidth, outputHeight;
};
// margins: the free rect in the parent's client coordinates, narrowed by what the frame takes. params may be null.
void FrameMarginsPlace (FrameId frameId, u32 marginsFlags, FrameRectF * margins, FrameMarginsParams * params);
// As placing, without moving the frame; grows the occupied width and height.
void FrameMarginsMeasure (FrameId frameId, u32 marginsFlags, FrameRectF * margins, Vec2 * occupiedDims,
                          FrameMarginsParams * params);
// Edge flags among bottom, left, right and top; an edge never passes the opposite one.
void FrameMarginsInset (FrameRectF * margins, float distance, u32 marginsFlags);
// Adds what the inset took to the occupied width and height.
void FrameMarginsInsetMeasure (float distance, u32 marginsFlags, FrameRectF * margins, Vec2 * occupiedDims);

//============================================================================
// Frame state: the frame's own settings, and the effective ones walking up the tree
//============================================================================
// Message 54 (12 for FrameEnable) goes out only when the frame's own bit changes.
void FrameShow (FrameId frameId, bool show);
void FrameEnable (FrameId frameId, bool enable);
bool FrameIsShown (FrameId frameId);
bool FrameIsEnabled (FrameId frameId);
// No frame up to the root hidden, clipped away or transparent.
bool FrameIsVisible (FrameId frameId);
// Disabled by no frame up to the nearest popup or overlay.
bool FrameIsEnabledInTree (FrameId frameId);
bool FrameHasFocus (FrameId frameId);
bool FrameHasMouseFocus (FrameId frameId);
// Every frame goes with the interface when it is hidden unless this clears the bit.
void FrameSetHideWithUi (FrameId frameId, bool hideWithUi);
bool FrameIsUiShown ();
void FrameSetOwnOpacity (FrameId frameId, bool ownOpacity);
void FrameEnableRender3d (FrameId frameId, bool enable);
u32  FrameTestStyles (FrameId frameId, u32 mask);
void FrameSetUserData (FrameId frameId, u32 data);
u32  FrameGetUserData (FrameId frameId);

//============================================================================
// Input state
//============================================================================
// Once at start-up; until then the gamepad mode never changes.
void FrameEnableGamepadSupport ();
bool FrameIsGamepadActive ();
// The routing calls it when the input source changes; the index is -1 when inactive.
void FrameSetGamepadActive (bool active, i32 gamepadIndex);
// -1 unless the gamepad mode is active.
i32  FrameGetActiveGamepad ();
bool FrameIsKeyToggled (unsigned key);
bool FrameIsMouseButtonDown (unsigned button);

// The key codes of the platform input layer, 0 to FRAME_KEYS - 1.
#define FRAME_KEYS 117
#define FRAME_KEY_MAP_WORDS FRAME_KEYS
// True while the key is held, as the dispatched events have shown it; true for every key while the gamepad
// cursor is the pointer.
bool FrameIsKeyDown (u32 key);
bool FrameGetKeyState (u32 key);

//============================================================================
// Cursors: the picture follows the frame under the mouse; a frame without
// art shows the arrow, no frame the current system cursor
//============================================================================
// System cursors: 0 the arrow; the others are the product's (the sizing cursors among them).
#define FRAME_CURSORS 6

// Pictures are 32 x 32; the hot spot is the pixel of the picture that sits at the mouse, from the top-left.
void FrameSetCursor (FrameId frameId, u32 cursor);
void FrameSetCursorArt (FrameId frameId, const wchar_t * filename);
// Also puts the art on show at once, whether or not the mouse is over the frame.
void FrameSetCursorArtEx (FrameId frameId, const wchar_t * filename, const Coord2u & hotSpot);
void FrameSetCursorTexture (FrameId frameId, HGrTexture texture);
void FrameSetSystemCursor (u32 cursor, const wchar_t * filename, const Coord2u & hotSpot);
void FrameClearCursor (FrameId frameId);
// Counted: as many shows as hides bring the cursor back.
void FrameShowCursor (bool show);
bool FrameIsCursorShown ();

// The one frame that follows the mouse during drag and drop: a popup child of the root (code FRAME_CODE_DRAG)
// that takes no pointer input. grabOffset: the mouse's position from the frame's bottom-left corner.
FrameId FrameCreateDragFrame (u32 style, FrameProc frameProc, void * createParam, const Vec2 & size,
                              const Vec2 & grabOffset);
void    FrameDestroyDragFrame ();

//============================================================================
// Gamepad: buttons become actions, notices and keys through modifier layers;
// a gamepad cursor and directional navigation while some frame asks for them
//============================================================================
#define GAMEPAD_BUTTON_COUNT        21
#define GAMEPAD_AXIS_COUNT          6
#define OS_GAMEPAD_MODIFIER_COUNT   3
#define FRAME_GAMEPAD_MODIFIER_NONE 0

enum EFrameGamepadFlag {
    FRAME_GAMEPAD_ACTIONS       = 0x1,  // receives actions (message 15)
    FRAME_GAMEPAD_AXES          = 0x2,  // receives stick notices (message 16)
    FRAME_GAMEPAD_BUTTONS       = 0x4,  // receives button notices (messages 17 and 18)
    FRAME_GAMEPAD_FOCUS         = 0x8,  // can be the gamepad focus
    FRAME_GAMEPAD_NAVIGABLE     = 0x10, // a target of directional navigation
    FRAME_GAMEPAD_SNAP          = 0x20, // the cursor snaps onto it
    FRAME_GAMEPAD_GROUP         = 0x40, // bounds directional navigation to its descendants
    FRAME_GAMEPAD_DIRECTIONS    = 0x80, // answers direction requests itself (message 20)
};
// Actions of message 15: confirm, cancel and the four directions.
enum EFrameGamepadAction {
    FRAME_GAMEPAD_ACTION_CONFIRM = 1,
    FRAME_GAMEPAD_ACTION_CANCEL  = 2,
    FRAME_GAMEPAD_ACTION_LEFT    = 3,
    FRAME_GAMEPAD_ACTION_RIGHT   = 4,
    FRAME_GAMEPAD_ACTION_UP      = 5,
    FRAME_GAMEPAD_ACTION_DOWN    = 6,
};
struct FrameGamepadAction {
    u32 gamepad;
    u32 action;
    u32 reserved;   // 0
};
struct FrameGamepadStick {
    u32   gamepad;
    u32   key;      // the active layer's key of the axis
    float x, y;
};
struct FrameGamepadButton {
    u32 gamepad;
    u32 button;
};
// Message 19: the cursor point in the receiver's client units (-1..1 for a 3-D view).
struct FrameGamepadSnapQuery {
    float x, y;
};
#define FRAME_GAMEPAD_NO_SNAP 100000.0f
struct FrameGamepadSnapAnswer {
    FrameId frame;          // a frame inside the receiver to go on in, 0 none
    float   x, y;           // the snap point in the receiver's client units, FRAME_GAMEPAD_NO_SNAP none
    u32     stop;
    u32     ancestorQuery;  // set by the sender: asked for a descendant's point that fell outside it
    u32     flags;          // bit 0: the receiver offers a snap point
};
// Message 20: the cursor point in the receiver's client units and the unit direction.
struct FrameGamepadDirection {
    float x, y;
    float dx, dy;
};
// One button of a layer's map; 0 is no key. A tap or hold key makes the button wait to learn which it is.
struct FrameGamepadButtonKeys {
    u32 key;
    u32 tapKey;
    u32 holdKey;
};
// A layer-0 key that replaces the map's while the frame is the gamepad focus.
struct FrameGamepadOverride {
    u32 button;
    u32 key;
};

void FrameSetGamepadFlags (FrameId frameId, u32 set, u32 clear);
// The frame's notices come before those of frames brought to the front earlier at the same depth.
void FrameGamepadBringToFront (FrameId frameId);
// count 0 clears the overrides.
void FrameInitGamepad (FrameId frameId, u32 count, const FrameGamepadOverride * overrides);
// Added to the distance of directional navigation's candidates, frame units.
void FrameSetGamepadValue (FrameId frameId, float bias);
// layer < OS_GAMEPAD_MODIFIER_COUNT; buttonCount GAMEPAD_BUTTON_COUNT, axisCount GAMEPAD_AXIS_COUNT.
void FrameSetGamepadButtonMap (u32 layer, const FrameGamepadButtonKeys * buttons, u32 buttonCount,
                               const u32 * axisKeys, u32 axisCount);
// count OS_GAMEPAD_MODIFIER_COUNT: entries 1 and 2 are the keys of layers 1 and 2.
void FrameSetGamepadModifierKeys (u32 count, const u32 * keys);
u32  FrameGetGamepadModifierKey (u32 layer);
bool FrameIsGamepadModifierActive (u32 layer);
// With latching a modifier key's press toggles its layer; clearing it drops every layer.
void FrameSetGamepadModifierLatch (bool latch);

// The cursor shows only while some frame uses it (or the switch forces it) and the gamepad is in use.
void FrameAddGamepadCursorUser (FrameId frameId);
void FrameRemoveGamepadCursorUser (FrameId frameId);
void FrameToggleGamepadMode ();
// The cursor's picture (art file, dims and hot spot from its top-left corner, in frame units) and the size of
// the mouse cursor's picture at its bottom-right corner; a null art file removes the cursor.
void FrameGamepadInitRoot (const wchar_t * artFilename, const Vec2 & dims, const Vec2 & hotSpot, float overlaySize);
// The hot spot's point in root frame units.
void FrameGamepadSetCursorPos (const Vec2 & point);
// Negative thresholds and timeouts count as 0; seconds and frame units.
void FrameSetGamepadParams (float flickThreshold, float flickTimeout, float maxSnapArea);
// speed: frame units per millisecond at full deflection; acceleration: its growth per second.
void FrameSetGamepadTuning (float speed, float acceleration);
void FrameSetGamepadDeadzones (float x, float y);

//============================================================================
// Tooltips
//============================================================================
// The tip frame (a popup child of the root, code FRAME_CODE_TOOLTIP) is made while the owner is hovered;
// createBytes 0 keeps the param as given, else it is copied.
void FrameSetTooltip (FrameId frameId, u32 style, FrameProc frameProc, void * createParam, u32 createBytes);
// Anchor flags pick the point on the owner's outer rect: x0 0x2, x1 0x4, else the middle; y0 0x1, y1 0x8, else
// the middle. Alignment flags pick what of the tip sits on it: its left 0x2, right 0x4, else the middle; its
// bottom 0x1, top 0x8, else the middle. Defaults 0xC and 0x3: above and right of the owner.
void FrameSetTooltipParams (FrameId frameId, u32 anchorFlags, u32 alignFlags, const Vec2 & offset);
void FrameClearTooltip (FrameId frameId);
bool FrameHasTooltip (FrameId frameId);

//============================================================================
// Mouse routing
//============================================================================
// Which pointer input a frame takes; a new frame takes the left button and hover.
enum EFrameMouseFlag {
    FRAME_MOUSE_LEFT    = 0x1,
    FRAME_MOUSE_RIGHT   = 0x2,
    FRAME_MOUSE_MIDDLE  = 0x4,
    FRAME_MOUSE_DROP    = 0x8,
    FRAME_MOUSE_HOVER   = 0x10,
    FRAME_MOUSE_WHEEL   = 0x20,
    FRAME_MOUSE_HWHEEL  = 0x40,
};
enum EFrameMouseEventFlag {
    FRAME_MOUSE_DOUBLE_CLICK = 0x1,
    FRAME_MOUSE_FROM_GAMEPAD = 0x2,
    FRAME_MOUSE_FROM_TOUCH   = 0x4,
};
// Messages 36, 44 to 48: x and y from the receiver's client origin in frame units (-1..1 over the client for a
// 3-D view, the raw movement for 45); over: the receiver is the frame under the pointer; buttons: the
// receiver's held buttons.
struct FrameMouseMsg {
    u32   button;       // the wheel's amount as a float for 47 and 48
    u32   flags;
    float x, y;
    u32   over;
    u32   buttons;
    u32   modifiers;
};
// Messages 38 to 42.
struct FrameDragMsg {
    float        x, y;
    u32          value;
    const void * data;
    i32          accepted;  // the source's view: -1 running, 0 refused or cancelled, else taken
    i32 *        accept;    // message 42: the target writes non-zero to take the drop; else null
    u32          modifiers;
    u32          doubleClick;
};
// Drag flags: bit 0 ends the drag on the next press instead of on the release.
#define FRAME_DRAG_END_ON_PRESS 0x1

void    FrameSetMouseFlags (FrameId frameId, u32 set, u32 clear);
u32     FrameGetMouseFlags (FrameId frameId);
FrameId FrameGetMouseFocus ();
// dataBytes 0: the data pointer is kept as given; else the data is copied.
void    FrameBeginDrag (FrameId sourceFrameId, u32 button, u32 dragFlags, u32 dragValue, const void * data,
                        u32 dataBytes);
void    FrameCancelDrag ();
enum EFramePointerMode {
    FRAME_POINTER_MOUSE     = 0,
    FRAME_POINTER_GAMEPAD   = 1,    // the gamepad cursor
    FRAME_POINTER_TOUCH     = 2,
};
u32     FrameGetPointerMode ();

//============================================================================
// Touch routing: each touch stays with the frame it landed on; the first touch on a frame that takes none drives
// the mouse routing as the left button
//============================================================================
enum EFrameTouchFlag {
    FRAME_TOUCH_TAKE        = 0x1,  // the frame takes touches
    FRAME_TOUCH_MULTIPLE    = 0x2,  // and further ones while it holds one
};
// Messages 60 to 63 and notify 6: x and y as for the mouse messages; touchState: the receiver's touch indices
// held, after the change.
struct FrameTouchMsg {
    u32   index;
    u32   reserved;
    float x, y;
    u32   over;
    u32   touchState;
};
// The touch flags become set | (flags & ~clear).
void FrameSetTouchParams (FrameId frameId, u32 set, u32 clear);

//============================================================================
// Non-client parts: title, hot-key label, and the user's drags of a window's title bar and borders
//============================================================================
// The elements a frame's hit-test handlers answer outside the client area (message 23).
enum EFrameNcElement {
    FRAME_NC_NONE           = 0,
    FRAME_NC_CLOSE          = 2,
    FRAME_NC_TOP_LEFT       = 4,
    FRAME_NC_TOP_RIGHT      = 5,
    FRAME_NC_BOTTOM_RIGHT   = 6,
    FRAME_NC_BOTTOM_LEFT    = 7,
    FRAME_NC_TOP            = 8,
    FRAME_NC_RIGHT          = 9,
    FRAME_NC_BOTTOM         = 10,
    FRAME_NC_LEFT           = 11,
    FRAME_NC_CAPTION        = 12,   // moves the window
    FRAME_NC_COLLAPSE       = 13,
};
// Message 43: changed has bit n for each element n that stopped or started being pressed or hovered.
struct FrameNcElementsMsg {
    u32 flags;      // the pointer event's flags, 0 when the frame lost the pointer
    u32 changed;
    u32 pressed;
    u32 hovered;
};
// Message 51.
struct FrameNcCollapseMsg {
    FrameId frameId;
    u32     collapsed;
};
// Coded strings, decoded in the current language; the frame's content is drawn again when the text arrives,
// and the title again when the language changes (FrameSetFontSet).
void            FrameSetTitle (FrameId frameId, const wchar_t * encodedTitle);
void            FrameSetHotkeyText (FrameId frameId, const wchar_t * encodedHotkey);
// The decoded text, null while there is none; valid until the text is set or decoded again.
const wchar_t * FrameGetTitle (FrameId frameId);
const wchar_t * FrameGetHotkeyText (FrameId frameId);

//============================================================================
// Keyboard focus and key routing
//============================================================================
// Messages 32 and 34; message 3 carries the character in the key word.
struct FrameKeyMsg {
    u32 key;
    u32 repeat;
    u32 modifiers;
};
// Messages 24 and 26.
struct FrameImeBlock {
    u32          words[8];
    const void * data;      // words[7] bytes
};
// Message 29.
struct FrameImeReading {
    u32          words[4];
    const void * data;      // words[3] bytes
};
// Message 31.
struct FrameImeComposition {
    u32             words[5];
    const wchar_t * text;
    u32             length;         // characters
    const void *    attributes;     // null when attributeBytes is 0
    u32             attributeBytes;
};
enum EFrameKeyRegister {
    FRAME_KEY_PREFERRED     = 0x1,  // beats a competitor without it
    FRAME_KEY_ALT           = 0x2,  // modifier 0x1 required
    FRAME_KEY_ANY_MODIFIERS = 0x4,  // whatever is held; replaces the frame's other registrations of the key
    FRAME_KEY_CONTROL       = 0x8,  // modifier 0x2 required
    FRAME_KEY_REPEATS       = 0x10, // also the auto-repeats
    FRAME_KEY_SHIFT         = 0x20, // modifier 0x4 required
    FRAME_KEY_REGISTERED    = 0x40, // on every stored registration
};

// False when the frame is not visible.
bool    FrameSetFocus (FrameId frameId);
FrameId FrameGetFocus ();
void    FrameRegisterKey (FrameId frameId, u32 key, u32 flags);
void    FrameUnregisterKey (FrameId frameId, u32 key, u32 flags);
void    FrameUnregisterAllKeys (FrameId frameId);
// The frame hears every character (message 3) before the focus.
void    FrameAddKeyListener (FrameId frameId, u32 flags);
void    FrameRemoveKeyListener (FrameId frameId);
// count: FRAME_KEYS. Entry k is the code key k is routed as; an entry beyond the codes routes the key as itself.
void    FrameSetKeyRemap (unsigned count, const u32 * map);
void    FrameGetKeyRemap (unsigned count, u32 * map);
// From *enumIndex on, the next key remapped to the code; false at the end.
bool    FrameEnumKeysForOsKey (u32 code, u32 * enumIndex, u32 * key);
// The routing of a key with the current modifiers, as the events, the mouse's buttons 3 and 4 and the gamepad
// enter it.
void    FrameKeyDown (u32 key, u32 repeat);
void    FrameKeyUp (u32 key);

//============================================================================
// Fonts
//============================================================================
// The characters first..last (both included) of one glyph file.
struct FrameFontRange {
    u32 first;
    u32 last;
};
// Registers the font of one (font set, size level, font index) slot, once, at interface start-up;
// extents.y is the line height in pixels. Without files the built-in font serves.
void  FrameFontInitialize (u32 fontSet, u32 sizeLevel, u32 fontIndex, u32 flags, Coord2u extents, u32 fileCount,
                           const wchar_t * const * filenames, const FrameFontRange * charRanges, i32 offset);
// Every out pointer may be null; the font is a new handle the caller closes, the height and the
// offset are in frame units.
void  FrameFontGet (u32 fontIndex, HGrFont * font, float * height, u32 * flags, float * offset);
// The interface scale factor of the current selection; always above 0.
float FrameFontGetScale ();
void  FrameFontSetFontSet (i32 fontSet);
void  FrameFontSetUiLevel (i32 level);
void  FrameFontSetTextLevel (i32 level);
// displayScale: at least 1.
void  FrameFontChooseDisplayLevel (float displayScale);
void  FrameFontFlush ();

//============================================================================
// Text
//============================================================================
#define FRAME_TEXT_STYLE_DEFAULT (-1)   // the frame's own style

struct FrameTextStyle {
    u32       font;
    u32       flags;
    u32       color;    // ARGB
    wchar_t * tag;      // may be null
};

enum EFrameTextLayout {
    FRAME_TEXT_CENTER_X     = 0x1,
    FRAME_TEXT_RIGHT        = 0x2,
    FRAME_TEXT_CENTER_Y     = 0x4,
    FRAME_TEXT_BOTTOM       = 0x8,
    FRAME_TEXT_ONE_LINE     = 0x10,
};

enum EFrameTextParam {
    FRAME_TEXT_PARAM_BOUNDS     = 0x1,
    FRAME_TEXT_PARAM_CHARS      = 0x2,
    FRAME_TEXT_PARAM_LINE_DATA  = 0x4,
    FRAME_TEXT_PARAM_PEN        = 0x8,
};

struct FrameTextLine {
    const wchar_t * text;       // the line's first character
    u32             drawn;
    u32             consumed;   // with the break character
    float           x0, y0, x1, y1;
};

// The pen: x from the rect's left edge, y the current line's offset from the rect's top edge.
struct FrameTextParams {
    u8                      flags;      // EFrameTextParam
    FrameRectF *            bounds;
    u32 *                   chars;
    TArray<FrameTextLine> * lineData;
    Vec2 *                  pen;
};

// Message 58.
struct FrameTextDecoded {
    u32             slot;
    const wchar_t * text;       // valid during the message only
};

void                   FrameTextStyleRegister (u32 style, u32 font, u32 flags, u32 color, const wchar_t * tag);
// -1 when no style has the tag (case ignored).
i32                    FrameTextStyleFind (const wchar_t * tag);
const FrameTextStyle * FrameTextStyleGet (u32 style);
void                   FrameSetTextStyle (FrameId frameId, u32 style);
float                  FrameGetFontHeight (FrameId frameId);
float                  FrameTextStyleGetFontHeight (i32 style);

// length: (u32)-1 for up to the 0. style: FRAME_TEXT_STYLE_DEFAULT for the frame's (0 with frame 0). colour
// with alpha 0: the style's. Appends one model per line to models when given.
void FrameTextBuild (FrameId frameId, const wchar_t * text, u32 length, const FrameRectF & rect, u32 layoutFlags,
                     i32 style, u32 renderFlags, u32 color, FrameTextParams * params, TArray<HGrModel> * models);
// The laid-out lines' width and height, 0 and 0 when none.
Vec2 FrameMeasureText (FrameId frameId, const wchar_t * text, u32 length, const FrameRectF & rect, u32 layoutFlags,
                       i32 style, u32 renderFlags, FrameTextParams * params);
// Text models in the frame's style put into a content layer; with models given the caller keeps them.
void FrameSetLayerText (FrameId frameId, const wchar_t * text, u32 length, const FrameRectF & rect, u32 layoutFlags,
                        u32 renderFlags, u32 color, FrameTextParams * params, TArray<HGrModel> * models, u32 layer);
// FrameSetLayerText from a text record (words 1-3: layout flags, rendering flags, colour), always into the
// text layer 6.
void FrameSetLayerTextEx (FrameId frameId, const FrameTextRecord & record);
// The frame gets message 58 with the decoded text; a newer decode for the same slot replaces a pending one.
void FrameDecodeText (FrameId frameId, const wchar_t * codedString, u32 slot);

//============================================================================
// Forms: the designed layout of a window, from form files or from code. A
// form applied to a frame places the children its controls name; a child
// keeps FRAME_PLACE_FROM_FORM in its placement to take the form's place.
//============================================================================
// Placement letters of a control; left and right together stretch the width, bottom and top the height.
enum EFrameFormPlace {
    FRAME_FORM_BOTTOM       = 0x1,          // B: the designed distance to the bottom edge
    FRAME_FORM_LEFT         = 0x2,          // L
    FRAME_FORM_RIGHT        = 0x4,          // R
    FRAME_FORM_TOP          = 0x8,          // T
    FRAME_FORM_SCREEN       = 0x10,         // S: within the root rather than the parent
    FRAME_FORM_CENTER_X     = 0x20,         // H: centred, offset by x
    FRAME_FORM_CENTER_Y     = 0x40,         // V: centred, offset by y
    FRAME_FORM_REGISTERED   = 0x80000000,   // given by code: matched by child code instead of name
};
enum EFrameFormScale {
    FRAME_FORM_SCALE_NONE       = 0,
    FRAME_FORM_SCALE_CONTAIN    = 1,        // the whole form scaled uniformly to fit the area
};
// The registry keeps at most this many controls, of all forms together.
#define FRAME_FORM_CONTROLS_MAX 0xFFFF

struct FrameForm {
    u32 nameHash;           // StrHashI of the name
    u16 defSizeX, defSizeY; // the design size
    u16 firstCtl;
    u16 ctlCount;
    u32 scaleMode;          // EFrameFormScale
};
// A control given by code; only the low 16 bits of each number are kept.
struct FrameFormControl {
    u32 childCode;
    i32 x, y;               // from the form's left and top edges
    u32 w, h;               // 0: the frame keeps its own
    u32 flags;              // EFrameFormPlace
    u32 defWidth, defHeight;
};

// Every section a new form; sections whose name is taken are logged and skipped.
void              FrameLoadFormFile (const wchar_t * filename);
// Applies the form to the frame (0: the root); null when there is none of that name. The record stays valid
// until the next form is added.
const FrameForm * FrameGetForm (FrameId frameId, const wchar_t * formName);
// Adds the form unless one of that name exists, then applies it to the frame (0: the root).
void              FrameFormRegisterControls (FrameId frameId, const wchar_t * formName, const Coord2u & designSize,
                                             u32 controlCount, const FrameFormControl * controls);

//============================================================================
// Image lists: equally sized images numbered from 0 on texture pages, each
// with up to two texture layers combined in one material per page
//============================================================================
typedef HandleRec * HFrameImageList;

// The cells of one art file, row by row; the art is page 0 of layer 0.
HFrameImageList FrameImageListCreate (const wchar_t * artFilename, Coord2u imgDims, Coord2u artDims, u32 imageCount,
                                      u32 pixelFormat, i32 texOp, u32 layerFlags);
// Blank pages of one image each, filled image by image; capacity is a hint only.
HFrameImageList FrameImageListCreateBlank (u32 pixelFormat, i32 texOp, u32 layerFlags, Coord2u imgDims,
                                           u32 capacity);
// One more texture layer (at most two).
void        FrameImageListAddLayer (HFrameImageList list, u32 pixelFormat, i32 texOp, u32 layerFlags);
// The most recently released index, else a new one.
u32         FrameImageListAllocImage (HFrameImageList list);
void        FrameImageListReleaseImage (HFrameImageList list, u32 index);
// The page of the image and the image's position on it in pixels.
u32         FrameImageListGetImagePos (HFrameImageList list, u32 index, Coord2u * pos);
// The page's material, a reference for the caller, and the image's texture coordinates, half a texel inside.
HGrMaterial FrameImageListGetTexCoords (HFrameImageList list, u32 index, FrameUv * texDims, FrameUv * texPos);
// A new ARGB texture, the caller's, of the image with its layers composed, sized to powers of two; the texture
// coordinates span the image's texel centres.
HGrTexture  FrameImageListGetImageRect (HFrameImageList list, u32 index, FrameUv * texDims, FrameUv * texPos);
FrameUv     FrameImageListGetImageDims (HFrameImageList list);
// Writes into the image's cell on layer (flags & 0x2) >> 1; flags & 0x1 passes on to the blit.
void        FrameImageListBlitImage (HFrameImageList list, u32 index, Coord2u offset, HGrTexture source,
                                     const Rect2u & srcRect, u32 value, u32 flags);
void        FrameImageListCopyImage (HFrameImageList list, u32 index, HFrameImageList srcList, u32 srcIndex,
                                     u32 flags);
void        FrameImageListSetImage (HFrameImageList list, u32 index, HGrTexture source, Coord2u srcPos, u32 value,
                                    u32 flags);
// One quad of the image over the rect (snapped to whole pixels) in a content layer, drawn with its page's
// material; the list must have a material for the image's page, that is, something written there.
void        FrameSetLayerImage (FrameId frameId, const FrameRectF & rect, HFrameImageList list, u32 index, u32 layer,
                                HGrModel * outModel);
// The material flags (added to the frame's own) and sort order of the page materials built afterwards.
void        FrameImageListSetCount (HFrameImageList list, u32 materialFlags, u32 sortOrder);
