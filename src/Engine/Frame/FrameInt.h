// FrameInt: the frame record and what the files of the frame system share and nobody else sees.
#pragma once

#include "Engine/Frame/Frame.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"

struct Frame;

//============================================================================
// Parts of the record that later work fills. Each keeps its place in the
// record and its build and teardown hooks, so that the order stays visible.
//============================================================================
// The frame's draw level, written when the draw order is built.
struct FrameCachePart {
    u32 m_level;
    u32 m_order;    // the index in the draw order
};
// The darkening behind a modal frame.
struct FrameBackdrop {
    float    m_elapsed;
    HGrModel m_model;       // null until built
    TLink    m_link;        // in the backdrop list while it still fades in
};
// Ten layers of models in client coordinates, the opacity and its fade.
struct FrameContentPart {
    float            m_fadeSeconds;
    float            m_fadeElapsed;
    u32              m_fadeFlags;
    float            m_fadeSource;
    float            m_fadeTarget;
    u32              m_invalidLayers;   // all ones at creation
    FrameBackdrop *  m_backdrop;        // modal frames only
    TArray<HGrModel> m_layers[10];
    u32              m_layerCount;      // highest layer used + 1; never shrinks
    float            m_opacity;
    TLink            m_invalidLink;
    TLink            m_fadeLink;        // fades, later the destroy-after-fade list
    u32              m_rebuildPass;     // the last update pass that rebuilt the frame
};
// The frame's own cursor art (FrameCursor.cpp), null for none: the arrow shows over the frame.
struct FrameCursorArt;
struct FrameCursorPart {
    FrameCursorArt * m_art;
};
// The frame's own control of a form, and the form applied to the frame itself.
#define FRAME_FORM_NONE 0xFFFFFFFFu
struct FrameFormPart {
    i32 m_ctlSpec;      // index of the control in the registry, -1 none
    u32 m_formHash;     // FRAME_FORM_NONE: none
};
// The frame's gamepad flags, its place in the notice list, its cursor use, its layer-0 overrides while it is
// the gamepad focus, and the bias directional navigation gives it.
struct FrameGamepadPart {
    TLink                  m_link;          // in the notice list once brought to the front
    u32                    m_flags;
    u32                    m_cursorUser;
    u32                    m_overrideCount;
    FrameGamepadOverride * m_overrides;     // owned
    float                  m_bias;
};
// The keys routed to the frame and not yet released, and the frame's registrations.
struct FrameKeyPart {
    TListBase m_dispatchList;
    TListBase m_registerList;
};
namespace IFrame {
class CLayoutItem;
}
// The layout items, owned; destroyed last first.
struct FrameAnchorPart {
    TArray<IFrame::CLayoutItem *> m_items;
};
// The buttons pressed on the frame and not yet released, the input it takes, and its capture nodes.
struct FrameMousePart {
    u32       m_buttonState;
    u32       m_flags;
    TListBase m_dispatchList;
};
// Whether the frame has an entry in the non-client part's title table.
struct FrameNonclientPart {
    u32 m_hasTexts;
};
// Absolute rectangles, worked out only by the layout pass.
struct FrameRectPart {
    TLink          m_queueLink;    // in the layout queue
    FramePlacement m_placement;
    FrameRectF     m_client;
    FrameRectF     m_inner;        // bounds the inner content and the children
    // m_inner snapped outwards, the clip of the children: every hit test of every child reads it. Valid while
    // m_snapEpoch is the pixel size's epoch it was snapped in; 0 after m_inner changed.
    FrameRectF     m_innerSnapped;
    u32            m_snapEpoch;
    FrameRectF     m_outer;
    i16            m_sizeHint[2];
    i16            m_defSize[2];   // 0: the form's value for that component
    i32            m_scroll[2];    // pages may be taller than 16 bits hold
};
// The frame's text style, copied from the parent's at creation (0 for the root).
struct FrameTextStylePart {
    u32 m_style;
};
// A frame's one-shot timers. A node whose interval is +infinity is a walk's
// marker, never a timer.
struct FrameTimerNode {
    i32   m_code;
    float m_interval;
    float m_elapsed;
    TLink m_link;
};
struct FrameTimerPart {
    TLink     m_link;       // among the frames that have timers, while the frame has one
    TListBase m_timers;     // FrameTimerNode by m_link, oldest first
    Frame *   m_frame;      // null for a walk's marker
};
// The touch indices the frame holds (bit n for index n), the touches it takes, and its touch nodes.
struct FrameTouchPart {
    u32       m_touchState;
    u32       m_flags;
    TListBase m_dispatchList;
};

//============================================================================
// Message part
//============================================================================
struct FrameClassEntry {
    FrameProc proc;
    void *    param;
    u32       flags;
};

// A link of the broadcast registrations' rings; a ring's own link stands for its ends.
struct FrameRegLink {
    FrameRegLink * prev;
    FrameRegLink * next;
};

struct FrameMsgPart {
    TArray<FrameClassEntry> m_classes;
    i32                     m_childCode;
    FrameId                 m_id;
    FrameRegLink            m_regs;     // the frame's registrations
};

//============================================================================
// Relation part
//============================================================================
// What a walk of the tree reads of every frame (parent, record, children, the link to the next sibling) comes
// first, so that a step touches one or two cache lines of the relation rather than four.
struct FrameRelation {
    FrameRelation * m_parent;       // null for the root and for markers
    Frame *         m_frame;        // null for a marker
    TListBase       m_childList;    // FrameRelation by m_childLink
    TLink           m_childLink;
    i32             m_code;
    u32             m_nameHash;     // 0: no name
    TListBase       m_depthList;    // FrameRelation by m_depthLink
    i32             m_depth;
    TLink           m_depthLink;
    THashLink       m_codeLink;
    THashLink       m_nameLink;
    TLink           m_popupLink;    // in the activation order (style 0x20)
    TLink           m_overlayLink;  // among the overlays (style 0x400)
};

//============================================================================
// The record
//============================================================================
// Every message, every tree walk and every layout step reads the class array and id, the state and style, the
// relation and the rectangles: they lead the record, in that order, so that a frame visited costs a few adjacent
// cache lines instead of one in each corner of a kilobyte.
struct Frame {
    FrameMsgPart        msg;
    u32                 state;
    u32                 style;
    FrameRelation       relation;
    FrameRectPart       rect;
    FrameCachePart      cache;
    FrameContentPart    content;
    FrameCursorPart     cursor;
    FrameFormPart       form;
    FrameGamepadPart    gamepad;
    FrameKeyPart        key;
    FrameAnchorPart     anchor;
    FrameMousePart      mouse;
    FrameNonclientPart  nonclient;
    FrameTextStylePart  textStyle;
    FrameTimerPart      timer;
    void *              tip;
    FrameTouchPart      touch;
    u32                 user;
};

//============================================================================
// Ids and life (FrameLife.cpp)
//============================================================================
// Asserts "Validate(id)" when the id names no live frame.
Frame * FrameLookup (FrameId frameId);
// Null when the id names no live frame.
Frame * FrameTryLookup (FrameId frameId);
u32     FrameIdAlloc (Frame * frame);
void    FrameIdRelease (FrameId frameId);
// Releases the ids of frames destroyed since the last update pass.
void    FrameIdReleasePending ();
unsigned FrameLiveCount ();

Frame * FrameCreateRecord (Frame * parent, u32 style, i32 childCode, FrameProc proc, void * createParam,
                           const wchar_t * name);
// Destroys the frame and its subtree; a handler may destroy it first.
void    FrameFreeRecord (Frame * frame);
// True when the frame is gone.
bool    FrameTryClose (Frame * frame);
// new = toggle ^ (set | (old & ~clear)), then every part that follows the state hears of it.
void    FrameChangeState (Frame * frame, u32 set, u32 clear, u32 toggle);
Frame * FrameGetRoot ();

//============================================================================
// Messages and classes (FrameMsg.cpp)
//============================================================================
i32  FrameMsgDispatch (Frame * frame, u32 msgId, void * data, void * result);
i32  FrameMsgNotify (Frame * frame, u32 notifyId, void * data, void * result);
void FrameMsgBroadcast (u32 msgId, void * data, void * result);
// Creation's class chain: messages 5 and 4, the array reversed; createParams gets each class's param.
void FrameClassesBuild (Frame * frame, FrameProc proc, void * createParam, TArray<void *> * createParams);
// Message 9 to each class from the bottom up; false when a class destroyed the frame.
bool FrameClassesCreate (Frame * frame, TArray<void *> * createParams);
// Message 11 to each class from the top down; the array is freed.
void FrameClassesRelease (Frame * frame);
// Message 6 to every installed procedure, last first; the registry is emptied.
void FrameClassesTerminate ();

// Broadcast registrations (FrameBroadcast.cpp).
void FrameRegsRelease (Frame * frame);

//============================================================================
// Relations (FrameRelation.cpp)
//============================================================================
void    FrameRelationBuild (Frame * frame, Frame * parent, i32 childCode, const wchar_t * name);
// Class-installed hook: popup and overlay entries.
void    FrameRelationClassesInstalled (Frame * frame);
// First step of destruction: popup and overlay entries leave.
void    FrameRelationRemoveRoles (Frame * frame);
void    FrameRelationTeardown (Frame * frame);
Frame * FrameRelationParent (const Frame * frame);
// The last child in child order, or null.
Frame * FrameRelationLastChild (const Frame * frame);
Frame * FrameFindChildByHash (Frame * parent, u32 nameHash);
// The relative of a sibling by a stepping code (2, 4, 5, 6) or null; layerChanged: whether its depth key
// differs from the sibling's.
Frame * FrameRelationSiblingRelative (const Frame * sibling, u32 relation, bool * layerChanged);
// A marker (a relation part of no frame, FrameRelationMarkerInit) walks the parent's children by a relation
// code: the first and last codes start a walk, the stepping codes go on from the marker. The marker stays
// beside the frame returned (after it going forward, before it going backward), so the walk survives handlers
// that destroy or add frames; at the end it leaves the list and null is returned.
void    FrameRelationMarkerInit (FrameRelation * marker);
Frame * FrameRelationMarkerStep (Frame * parent, FrameRelation * marker, u32 relation);
// The overlay frames, or the popup frames in activation order (the active last), appended to the array.
void    FrameRelationCollectOverlays (TArray<Frame *> * array);
void    FrameRelationCollectPopups (TArray<Frame *> * array);
// Whether the frame is the subtree's top or lies below it.
bool    FrameRelationInSubtree (const Frame * frame, const Frame * top);
// Whether no frame from this one up to the root is hidden.
bool    FrameIsEffectivelyVisible (const Frame * frame);
// Walking up, false at a disabled frame; true at the first popup or overlay, or past the root.
bool    FrameIsEffectivelyEnabled (const Frame * frame);

//============================================================================
// Hit tests over the drawn frames (FrameState.cpp): topmost first; nothing drawn
// below a modal frame (style 0x10) is reached. hitCode: 1 the client, others non-client.
//============================================================================
Frame * FrameHitTest (u32 mouseMask, const Vec2 & point, u32 * hitCode);
// The first frame from the top that has every bit of a non-zero mouse mask and is hit (hit code 0), or has every
// bit of the touch mask in its touch flags and is hit (its hit code); nothing below a modal frame.
Frame * FrameHitTestTouch (u32 touchMask, u32 mouseMask, const Vec2 & point, u32 * hitCode);
struct FrameHitTestNearestParams {
    Vec2  point;
    float radius;
    u32   mouseMask;
    u32 * hitCode;
};
// The nearest frame within the radius; of equal distances the higher one.
Frame * FrameHitTestNearest (const FrameHitTestNearestParams & params);

// FrameEnableGamepadSupport was called: until then the gamepad routing does nothing.
bool FrameIsGamepadSupported ();
// Gamepad support and mode back to their state before the first start.
void FrameStateShutdown ();

//============================================================================
// Rectangles and placement (FrameRect.cpp)
//============================================================================
void FrameRectBuild (Frame * frame);
// Creation complete: the parent is told as by a layout change.
void FrameRectCreated (Frame * frame);
// The parent is told (it may be null or dying) and the frame leaves the queue.
void FrameRectTeardown (Frame * frame, Frame * parent);
void FrameRectQueue (Frame * frame);
void FrameRectUpdateLayout (Frame * frame);
Vec2 FrameRectMeasure (Frame * frame, float availWidth, float availHeight);
// The default size, a zero component taken from the form's minimum size.
Vec2 FrameGetDefaultSize (const Frame * frame);
// The parent's inner clip rect snapped outwards, or the root's rect.
FrameRectF FrameRectGetClip (const Frame * frame);
// The pixel size may have changed: every kept snapped clip is snapped again at its next use.
void FrameRectPixelSizeChanged ();
// 0 misses, 1 is the client, other codes as the handlers set them.
u32  FrameRectHitTest (Frame * frame, const Vec2 & point);
u32  FrameRectHitTestNear (Frame * frame, const Vec2 & point, float radiusSq, float * distanceSq);
// The window-drag move: the point is the top-left corner from the parent's left and down from its top.
void FrameRectDragTo (Frame * frame, const Vec2 & point);
Vec2 FrameRectGetDragPoint (const Frame * frame);
// The projection for drawing the frame's content in client units, clipped by its clip rect or its inner clip rect.
void FrameRectSetClipTransform (const Frame * frame);
void FrameRectSetInnerTransform (const Frame * frame);

//============================================================================
// Forms (FrameForm.cpp), for the rectangle code: each gives 0, 0 for a frame without a control
//============================================================================
// parentOrigin: the parent's client top-left, from the screen's left and down from its top; area: the parent's
// client size; both in whole units. The result is the frame's top-left from the area's, y downward.
Vec2 FrameFormGetPosition (const Frame * frame, const Vec2 & parentOrigin, const Vec2 & area, const Vec2 & size);
Vec2 FrameFormGetSize (const Frame * frame, const Vec2 & area);
// The least size of measuring and of user resizing.
Vec2 FrameFormGetDefaultSize (const Frame * frame);
// The design size of the form applied to the frame itself.
Vec2 FrameFormGetDesignSize (const Frame * frame);

//============================================================================
// Anchor layout (FrameAnchor.cpp)
//============================================================================
void FrameAnchorBuild (Frame * frame);
void FrameAnchorTeardown (Frame * frame);
// Places the children in the client size; nothing for an empty layout.
void FrameAnchorArrange (Frame * frame, float width, float height);
// {0, 0} for an empty layout.
Vec2 FrameAnchorMeasure (Frame * frame, float width, float height);

//============================================================================
// Fonts and text (FrameFont.cpp, FrameText.cpp)
//============================================================================
// Cancels the frame's pending decodes, so that message 58 never reaches it once it dies.
void FrameTextStyleTeardown (Frame * frame);
// Lays the text out with the style part's style for FRAME_TEXT_STYLE_DEFAULT (style 0 without a part).
void FrameTextLayout (const FrameTextStylePart * part, const wchar_t * text, u32 length, const FrameRectF & rect,
                      u32 layoutFlags, i32 style, u32 renderFlags, u32 color, FrameTextParams * params,
                      TArray<HGrModel> * models);
// Forget the registered fonts and styles and the selection, as at process start.
void FrameFontResetForTest ();
void FrameTextResetForTest ();

//============================================================================
// Image lists (FrameImage.cpp)
//============================================================================
// At shutdown: every live list's page textures and materials are released.
void FrameImageShutdown ();

//============================================================================
// Content layers (FrameContent.cpp)
//============================================================================
void  FrameContentBuild (Frame * frame);
void  FrameContentClassesInstalled (Frame * frame);
void  FrameContentStateChanged (Frame * frame, u32 changed);
void  FrameContentTeardown (Frame * frame);
// From the rect code: element 0 client and 2 frame resized, 1 client or clip moved, 3 frame moved, 4 the mask.
void  FrameContentOnRectChange (Frame * frame, u32 element, u32 mask);
// adopt: the layer takes over the handles; else it holds duplicates.
void  FrameContentSetLayerModels (Frame * frame, u32 count, const HGrModel * models, u32 layer, bool adopt);
// False at or beyond the frame's layer count; layer 0 brings the backdrop first.
bool  FrameContentGather (Frame * frame, u32 layer, TArray<HGrModel> * buffer);
float FrameContentGetEffectiveOpacity (const Frame * frame);
// The render pass's step: rebuilds, deferred destructions, caret, fades, backdrops.
void  FrameContentUpdate (float elapsed);
void  FrameContentShutdown ();

//============================================================================
// Render cache (FrameCache.cpp)
//============================================================================
void     FrameCacheBuild (Frame * frame);
void     FrameCacheTeardown (Frame * frame);
void     FrameCacheStateChanged (Frame * frame, u32 changed);
// The draw order must be built again (and with it the commands).
void     FrameCacheReset ();
// A layer's models changed: the commands must be built again.
void     FrameCacheDropCommands ();
u32      FrameCacheGetLevel (Frame * frame);
// Whether a is drawn after b; both are drawn.
bool     FrameCacheDrawnAfter (Frame * a, Frame * b);
// The drawn frames, bottom first.
Frame ** FrameCacheGetFrames (u32 * count);
// A count that changes whenever the draw order is dropped (read through the pointer at any time).
const u32 * FrameCacheGetOrderStamp ();
void     FrameCacheRender (float elapsed);
// Snapped outwards to whole pixels.
FrameRectF FrameCacheSnapOut (const FrameRectF & rect);

//============================================================================
// Tooltips (FrameTooltip.cpp)
//============================================================================
// The hovered frame (null for none) becomes the tooltip owner; moving into the tip on show keeps it.
void FrameTipSetActive (Frame * owner);
void FrameTipTeardown (Frame * frame);

//============================================================================
// Cursors (FrameCursor.cpp)
//============================================================================
void FrameCursorBuild (Frame * frame);
void FrameCursorTeardown (Frame * frame);
// Event 5's handler; before the root.
void FrameCursorInitialize ();
// The non-client part's sizing cursors: on show at once while no frame's part is active.
void FrameCursorSelectSystem (u32 cursor);
// The mouse focus changed: its art, the arrow for a frame without, or the current system cursor for none.
void FrameCursorSetActivePart (Frame * frame);
// One more show or hide of the counted visibility.
void FrameCursorShow (bool show);
// Fractions of the root's size; the software cursor and the drag frame follow.
void FrameCursorOnMouseMove (float x, float y);
// The pixel size changed: the software cursor is built again to it.
void FrameCursorOnDisplaySize ();
// The render pass: a changed picture goes to the device before the frames are drawn; the software cursor is
// drawn after them.
void FrameCursorUpdate ();
void FrameCursorRender ();
// The picture for the gamepad cursor's overlay child; null while the art on show has the default look.
HGrTexture FrameCursorGetOverlayTexture ();
// The built-in 32 x 32 arrow, hot spot (0, 0) (FrameCursorArt.cpp).
HGrTexture FrameCursorCreateDefaultPicture ();

//============================================================================
// Timers (FrameTimer.cpp)
//============================================================================
void FrameTimerBuild (Frame * frame);
void FrameTimerTeardown (Frame * frame);
// Advances every frame's timers by the raw frame time; due ones get message 59.
void FrameUpdateTimers (float elapsed);
// Returns the node pool's blocks once no timer is left.
void FrameTimerShutdown ();

//============================================================================
// Metrics (FrameMetrics.cpp)
//============================================================================
// Display size in pixels, DPI factor; broadcasts 83 when the display size changed.
void  FrameComputeMetrics (u32 width, u32 height, float dpiFactor);
// 1.0 with DPI scaling off; else the override, or the window's smaller DPI, over 96.
float FrameGetDpiFactor (u32 dpiX, u32 dpiY);
// The root's logical size in frame units.
void  FrameGetRootSize (float * width, float * height);
float FrameGetRootWidth ();
float FrameGetRootHeight ();
// Back to the values before the first start.
void  FrameMetricsReset ();

//============================================================================
// Mouse routing (FrameMouse.cpp)
//============================================================================
void FrameMouseBuild (Frame * frame);
// Creation ended (the ephemeral role), the frame became disabled or began to die (its roles end), the hidden
// bits changed (the hover is looked up again).
void FrameMouseStateChanged (Frame * frame, u32 changed);
// The frame's classes are gone: whatever role is left ends without messages.
void FrameMouseRolesEnd (Frame * frame);
void FrameMouseTeardown (Frame * frame);
// The hover is to be looked up again at the next render pass.
void FrameMouseInvalidateHover ();
// The render pass's step: the last move is replayed when the hover must be looked up again.
void FrameMouseRefresh (u32 ms);
void FrameMouseInitialize ();
void FrameMouseShutdown ();
// Escape: ends a running drag or closes the ephemeral frame; false when there was neither.
bool FrameMouseEscape ();
// The frame whose non-client part is under the pointer, or null.
Frame * FrameMouseGetNonclientFocus ();
// The touch and gamepad-cursor routings switch the pointer source; what the old source held is released first.
void FrameMouseSetPointerMode (u32 mode);
// Presses, releases, moves and wheel turns of the gamepad cursor and of touch, routed as the mouse's with event
// flag 0x2 or 0x4; nothing unless the mode is the pointer source. x and y 0..1 over the window; a press may add
// the double-click flag.
void FrameMouseSourceDown (u32 mode, u32 button, float x, float y, u32 flags = 0);
void FrameMouseSourceUp (u32 mode, u32 button, float x, float y);
void FrameMouseSourceMove (u32 mode, float x, float y);
void FrameMouseSourceWheel (u32 mode, float vertical, float horizontal);
// The gamepad cursor's radius in frame units: the pointer finds the nearest frame within it.
void FrameMouseSetCursorRadius (float radius);
// Hover off (touch, the gamepad cursor) or back on.
void FrameMouseSetHover (bool on);
// The target of a running drag, or null.
Frame * FrameMouseGetDragTarget ();

// The pointer event the mouse routing builds for every message; x and y 0..1 over the window from its
// bottom-left corner, buttons the buttons held over all frames.
struct FramePointerEvent {
    u32   button;
    u32   flags;
    float x, y;
    u32   buttons;
    u32   modifiers;
};

//============================================================================
// Touch routing (FrameTouch.cpp)
//============================================================================
void    FrameTouchBuild (Frame * frame);
// A frame that begins to die lets go of its touches, each with message 63.
void    FrameTouchStateChanged (Frame * frame, u32 changed);
// The classes are gone: touches taken again while the frame died end without a word.
void    FrameTouchContactsEnd (Frame * frame);
void    FrameTouchTeardown (Frame * frame);
void    FrameTouchInitialize ();
void    FrameTouchShutdown ();

//============================================================================
// Non-client parts (FrameNonClient.cpp)
//============================================================================
void FrameNcBuild (Frame * frame);
// The frame must not hold the non-client focus; its pending decodes end and its texts go.
void FrameNcTeardown (Frame * frame);
void FrameNcInitialize ();
// The mouse routing's non-client focus. Clearing ends a drag under way and sets both elements to 0, telling the
// frame unless it is already past its classes.
void FrameNcSetFocus (Frame * frame);
void FrameNcClearFocus (bool tell);
// The pointer over the holder of the focus; element: the hit code there, 0 when the pointer is over another frame.
void FrameNcOnPress (u32 element, const FramePointerEvent & event);
void FrameNcOnMove (u32 element, const FramePointerEvent & event);
void FrameNcOnRelease (u32 element, const FramePointerEvent & event);
// (0, 0) unless the frame holds the non-client focus.
void FrameNcGetElements (const Frame * frame, u32 * pressed, u32 * hovered);
// The language changed: every title is decoded again.
void FrameNcRedecodeTitles ();
// The system cursor this part selected last.
u32  FrameNcGetCursor ();

//============================================================================
// Key routing (FrameKey.cpp)
//============================================================================
void FrameKeyBuild (Frame * frame);
// Creation ended (the modal stack), the frame became disabled or began to die, the hidden bits changed.
void FrameKeyStateChanged (Frame * frame, u32 changed);
void FrameKeyRolesEnd (Frame * frame);
void FrameKeyTeardown (Frame * frame);
void FrameKeyInitialize ();
void FrameKeyShutdown ();
// The modifier word of the last key event.
u32  FrameKeyGetModifiers ();
// Event 20: the third word is kept and message 27 {w1, w2} goes to the focus; returns the word kept before.
u32  FrameKeySetStateWord (u32 w1, u32 w2);
// Whether the frame may take keys: visible, enabled and, unless it is the focus, inside the top modal frame.
bool FrameKeyIsEligible (const Frame * frame);
// The input-method notices' records read from an event's bytes: false when a count does not fit them.
bool FrameImeReadBlock (const void * data, u32 bytes, FrameImeBlock * msg);
bool FrameImeReadTriple (const void * data, u32 bytes, u32 words[3]);
bool FrameImeReadReading (const void * data, u32 bytes, FrameImeReading * msg);
bool FrameImeReadComposition (const void * data, u32 bytes, FrameImeComposition * msg);

//============================================================================
// Gamepad (FrameGamepad.cpp, FrameGamepadCursor.cpp, FrameNavigate.cpp)
//============================================================================
void FrameGamepadBuild (Frame * frame);
// Creation ended (the modal stack), the layout first completed (a waiting cursor target).
void FrameGamepadStateChanged (Frame * frame, u32 changed);
// The frame dies: the modal stack, the gamepad focus, the cursor user and the waiting target let it go.
void FrameGamepadRolesEnd (Frame * frame);
void FrameGamepadTeardown (Frame * frame);
void FrameGamepadInitialize ();
// The held-button records are freed, the cursor and the settings forgotten.
void FrameGamepadShutdown ();
// The render pass's step: held-button timers, then the cursor.
void FrameGamepadUpdate (u32 ms);
// The gamepad mode switched (FrameSetGamepadActive).
void FrameGamepadOnActiveChanged (bool active);
// Modifier keys; true = consumed (called first by key routing). Also ends gamepad mode 2000 ms after the
// gamepad was last used.
bool FrameGamepadKeyHook (u32 key, bool down);
// A mouse event: true when it is to be dropped (a press or release while the gamepad cursor is the pointer
// and the gamepad was just used); otherwise the mouse takes the input back.
bool FrameGamepadMouseHook (bool button);
// The mouse cursor's art changed; null = the default look (the overlay child hides).
void FrameGamepadCursorSetOverlay (HGrTexture texture);

// Shared by the gamepad's files.
// The frame that holds the gamepad focus; its overrides replace the layer-0 keys.
void    FrameGamepadSetFocus (Frame * frame);
Frame * FrameGamepadGetFocus ();
// The top modal frame of the gamepad's stack, or null.
Frame * FrameGamepadGetModalTop ();
// Hides the mouse cursor once for the gamepad's use; the mouse's next use shows it again.
void    FrameGamepadHideMouseCursor ();
// The gamepad milliseconds clock, driven by the render pass.
u32     FrameGamepadNow ();
bool    FrameGamepadCursorShown ();
bool    FrameGamepadCursorClickDown ();
void    FrameGamepadCursorClick (bool down);
void    FrameGamepadCursorSetStick (u32 axis, float x, float y);
bool    FrameGamepadCursorHasUser ();
// Navigation mode follows the cursor, the preference, the gamepad mode, the users and the switch.
void    FrameGamepadCursorEvaluate ();
void    FrameGamepadCursorPrefer (bool prefer);
void    FrameGamepadCursorStep (u32 ms);
// The cursor's hot spot in root units, and the cursor frame (null when there is none).
Vec2    FrameGamepadCursorGetPoint ();
Frame * FrameGamepadCursorGetFrame ();
// Puts the cursor on the frame's snap point, or waits for the frame's first layout.
void    FrameGamepadCursorMoveOnto (Frame * frame);
// The cursor users, oldest first.
const TArray<FrameId> & FrameGamepadCursorGetUsers ();
void    FrameGamepadCursorRolesEnd (Frame * frame);
void    FrameGamepadCursorLaidOut (Frame * frame);
void    FrameGamepadCursorVisibilityChanged ();
void    FrameGamepadCursorShutdown ();
// Directional navigation: 0 left, 1 right, 2 up, 3 down; true when it moved the cursor or a frame took it.
bool    FrameNavigate (u32 direction);

//============================================================================
// Passes (FramePass.cpp)
//============================================================================
// Starts capture mode in a playback, registers the passes' and the window events' handlers and computes the
// first metrics.
void FramePassInitialize (HGrDevice device);
void FramePassShutdown ();
