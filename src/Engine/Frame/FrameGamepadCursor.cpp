// FrameGamepadCursor: the cursor the gamepad drives while some frame uses it: navigation mode, the cursor frame,
// stick movement, the click, the flick detector, snapping and the hover target that becomes the gamepad focus.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrMat.h"

#include <math.h>

#define DOUBLE_CLICK_MS     400
#define STICK_REST          0.01f   // the smoothed stick length at or below which the stick rests
#define STICK_SMOOTHING     55.0f   // per second
#define WHEEL_PER_MS        1.2f
#define HOVER_RADIUS        20.0f
#define CURSOR_DEPTH        0x7fffffff
#define ART_CHARS           260

enum EFlickState {
    FLICK_START,
    FLICK_IDLE,
    FLICK_MOVING,
    FLICK_FLICKED,
};

static TArray<FrameId> s_users;
static Frame *         s_cursorFrame;
static Frame *         s_overlay;
static HGrTexture      s_overlayTexture;
static wchar_t         s_art[ART_CHARS];
static Vec2            s_dims;
static Vec2            s_offset;           // from the hot spot to the cursor frame's bottom-left corner
static float           s_radius;
static float           s_overlaySize;
static Vec2            s_point;            // the hot spot, root units
static bool            s_navMode;
static bool            s_prefer;
static bool            s_forced;
static Vec2            s_left;
static Vec2            s_right;
static float           s_deadzone[2];
static float           s_speed;            // units per ms at full deflection
static float           s_acceleration;     // growth of the speed per second
static float           s_flickThreshold;
static float           s_flickTimeout;     // seconds
static float           s_maxSnapArea;
static float           s_curSpeed;
static bool            s_pendingMove;
static bool            s_movedBySetPos;
static float           s_smoothed;
static u32             s_flickState;
static float           s_flickTimer;
static Vec2            s_flickVector;
static FrameId         s_remembered;
static bool            s_snapPending;
static bool            s_clickDown;
static bool            s_firstClick;       // the last press began a pair
static u32             s_lastClickMs;
static FrameId         s_pendingTarget;
static bool            s_hoverStale;       // a frame was shown or hidden: the hover target is looked up again

static FrameId IdOf (const Frame * frame) {
    return frame ? frame->msg.m_id : 0;
}

static void RootSize (float * width, float * height) {
    FrameGetRootSize(width, height);
    if (*width <= 0)
        *width = 1;
    if (*height <= 0)
        *height = 1;
}

//============================================================================
// Settings
//============================================================================
void FrameSetGamepadParams (float flickThreshold, float flickTimeout, float maxSnapArea) {
    s_flickThreshold = flickThreshold < 0 ? 0 : flickThreshold;
    s_flickTimeout   = flickTimeout < 0 ? 0 : flickTimeout;
    s_maxSnapArea    = maxSnapArea;
}

void FrameSetGamepadTuning (float speed, float acceleration) {
    s_speed        = speed < 0 ? 0 : speed;
    s_acceleration = acceleration < 0 ? 0 : acceleration;
}

void FrameSetGamepadDeadzones (float x, float y) {
    // A dead zone of the whole deflection would divide by zero.
    s_deadzone[0] = x < 0 ? 0 : x > 0.99f ? 0.99f : x;
    s_deadzone[1] = y < 0 ? 0 : y > 0.99f ? 0.99f : y;
}

//============================================================================
// Users and the mode
//============================================================================
const TArray<FrameId> & FrameGamepadCursorGetUsers () {
    return s_users;
}

bool FrameGamepadCursorHasUser () {
    return s_users.Count() != 0;
}

bool FrameGamepadCursorShown () {
    return s_navMode;
}

Vec2 FrameGamepadCursorGetPoint () {
    return s_point;
}

Frame * FrameGamepadCursorGetFrame () {
    return s_cursorFrame;
}

static void MoveCursorFrame () {
    if (s_cursorFrame)
        FrameMoveTo(s_cursorFrame->msg.m_id, {s_point.x + s_offset.x, s_point.y + s_offset.y});
}

static void SendMouseMove () {
    float width, height;
    RootSize(&width, &height);
    s_pendingMove = false;
    FrameMouseSourceMove(FRAME_POINTER_GAMEPAD, s_point.x / width, s_point.y / height);
}

// The frame with the focus flag: the user itself, else its descendant whose client corner lies nearest the
// root's top-left corner.
static void NearestFocusable (Frame * frame, const Vec2 & corner, Frame ** best, float * bestSq) {
    FrameRelation * rel = &frame->relation;
    for (FrameRelation * child = (FrameRelation *)rel->m_childList.Head(); child;
         child = (FrameRelation *)rel->m_childList.Next(child)) {
        Frame * sub = child->m_frame;
        if (!sub)
            continue;
        if (sub->gamepad.m_flags & FRAME_GAMEPAD_FOCUS) {
            float dx = sub->rect.m_client.x0 - corner.x, dy = sub->rect.m_client.y0 - corner.y;
            float sq = dx * dx + dy * dy;
            if (!*best || sq < *bestSq) {
                *best   = sub;
                *bestSq = sq;
            }
        }
        NearestFocusable(sub, corner, best, bestSq);
    }
}

static void TurnOn () {
    FrameId cursorId = s_cursorFrame->msg.m_id;
    FrameShow(cursorId, true);
    FrameGamepadHideMouseCursor();
    FrameMouseSetHover(false);
    FrameMouseSetCursorRadius(s_radius);
    FrameMouseSetPointerMode(FRAME_POINTER_GAMEPAD);
    uintptr_t on = 1;
    FrameMsgBroadcast(FRAME_MSG_GAMEPAD_CURSOR, (void *)on, nullptr);
    if (!s_navMode || !s_users.Count())
        return;
    Frame * user = FrameTryLookup(s_users[s_users.Count() - 1]);
    if (!user)
        return;
    Frame * focus = nullptr;
    if (user->gamepad.m_flags & FRAME_GAMEPAD_FOCUS)
        focus = user;
    else {
        float bestSq = 0;
        NearestFocusable(user, {0, FrameGetRootHeight()}, &focus, &bestSq);
    }
    if (!focus)
        return;
    FrameGamepadSetFocus(focus);
    FrameGamepadCursorMoveOnto(focus);
}

static void TurnOff () {
    FrameGamepadSetFocus(nullptr);
    s_left      = {0, 0};
    s_right     = {0, 0};
    s_curSpeed  = 0;
    s_clickDown = false;
    if (s_cursorFrame)
        FrameShow(s_cursorFrame->msg.m_id, false);
    FrameMouseSetPointerMode(FRAME_POINTER_MOUSE);
    FrameMouseSetHover(true);
    uintptr_t off = 0;
    FrameMsgBroadcast(FRAME_MSG_GAMEPAD_CURSOR, (void *)off, nullptr);
}

void FrameGamepadCursorEvaluate () {
    bool on = s_cursorFrame && s_prefer && FrameIsGamepadActive() && (s_users.Count() || s_forced);
    if (on == s_navMode)
        return;
    s_navMode = on;
    if (on)
        TurnOn();
    else
        TurnOff();
}

void FrameGamepadCursorPrefer (bool prefer) {
    s_prefer = prefer;
    FrameGamepadCursorEvaluate();
}

void FrameAddGamepadCursorUser (FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    Frame * frame = FrameLookup(frameId);
    if (!FrameIsGamepadSupported() || frame->gamepad.m_cursorUser)
        return;
    frame->gamepad.m_cursorUser = 1;
    s_users.Add(frameId);
    s_prefer = true;
    FrameGamepadCursorEvaluate();
}

static bool RemoveUser (Frame * frame) {
    if (!frame->gamepad.m_cursorUser)
        return false;
    frame->gamepad.m_cursorUser = 0;
    FrameId id = frame->msg.m_id;
    for (u32 i = s_users.Count(); i--;) {
        if (s_users[i] == id) {
            s_users.DeleteRange(i, 1);
            break;
        }
    }
    return true;
}

void FrameRemoveGamepadCursorUser (FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    if (RemoveUser(FrameLookup(frameId)))
        FrameGamepadCursorEvaluate();
}

void FrameToggleGamepadMode () {
    if (!FrameIsGamepadSupported())
        return;
    s_forced = !s_forced;
    FrameGamepadCursorEvaluate();
}

//============================================================================
// The cursor frame
//============================================================================
static void BuildCursorContent (FrameId id, const FrameBuildContent * build) {
    if (!(build->layers & 0x10) || !s_art[0])
        return;
    HGrMaterial material = FrameModelGetArtMaterial(s_art, 0, 0);
    FrameSetLayerModel(id, {0, 0, build->width, build->height}, material, {1, 1}, {0, 0}, 4, nullptr);
    HandleClose(material);
}

static void BuildOverlayContent (FrameId id, const FrameBuildContent * build) {
    if (!(build->layers & 0x10) || !s_overlayTexture)
        return;
    i32         texOp    = 0;
    u32         flags    = 0x12;
    HGrMaterial material = GrMaterialCreate(1, &s_overlayTexture, &texOp, &flags, nullptr, nullptr,
                                            FRAME_MATERIAL_FLAGS, 0);
    FrameSetLayerModel(id, {0, 0, build->width, build->height}, material, {1, 1}, {0, 0}, 4, nullptr);
    HandleClose(material);
}

static void PlaceOverlay (float width, float height) {
    if (s_overlay)
        FrameSetRect(s_overlay->msg.m_id, {width - s_overlaySize, height - s_overlaySize},
                     {s_overlaySize, s_overlaySize});
}

static i32 CursorProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_BUILD_CONTENT:
            BuildCursorContent(hdr->frameId, (const FrameBuildContent *)data);
            return 0;
        case FRAME_MSG_CLIENT_RESIZED: {
            const FrameClientResizedData * size = (const FrameClientResizedData *)data;
            PlaceOverlay(size->width, size->height);
            break;
        }
    }
    return FrameCallNext(hdr, data, result);
}

static i32 OverlayProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
        BuildOverlayContent(hdr->frameId, (const FrameBuildContent *)data);
        return 0;
    }
    return FrameCallNext(hdr, data, result);
}

void FrameGamepadCursorSetOverlay (HGrTexture texture) {
    s_overlayTexture = texture;
    if (!s_overlay)
        return;
    FrameId id = s_overlay->msg.m_id;
    FrameClearContent(id);
    FrameShow(id, texture != nullptr);
}

void FrameGamepadInitRoot (const wchar_t * artFilename, const Vec2 & dims, const Vec2 & hotSpot, float overlaySize) {
    if (s_cursorFrame) {
        Frame * old   = s_cursorFrame;
        s_cursorFrame = nullptr;
        s_overlay     = nullptr;
        FrameFreeRecord(old);
    }
    s_art[0] = 0;
    if (!artFilename) {
        FrameGamepadCursorEvaluate();
        return;
    }
    StrCopy(s_art, artFilename, ART_CHARS);
    s_dims        = dims;
    s_offset      = {-hotSpot.x, hotSpot.y - dims.y};
    s_radius      = (dims.x < dims.y ? dims.x : dims.y) * 0.5f;
    s_overlaySize = overlaySize;
    FrameMouseSetCursorRadius(s_radius);

    FrameId id = FrameCreate(0, FRAME_STYLE_OVERLAY | FRAME_STYLE_HIDDEN, 0, CursorProc, nullptr, nullptr);
    FrameSetDepth(id, CURSOR_DEPTH);
    FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
    FrameSetRect(id, {s_point.x + s_offset.x, s_point.y + s_offset.y}, dims);
    FrameId overlayId = FrameCreate(id, FRAME_STYLE_HIDDEN, 0, OverlayProc, nullptr, nullptr);
    FrameSetMouseFlags(overlayId, 0, 0xFFFFFFFFu);
    s_cursorFrame = FrameLookup(id);
    s_overlay     = FrameLookup(overlayId);
    PlaceOverlay(dims.x, dims.y);
    FrameGamepadCursorSetOverlay(FrameCursorGetOverlayTexture());
    // A cursor made while navigating shows at once.
    if (s_navMode)
        FrameShow(id, true);
    FrameGamepadCursorEvaluate();
}

void FrameGamepadSetCursorPos (const Vec2 & point) {
    s_point = point;
    MoveCursorFrame();
    s_movedBySetPos = true;
    if (!s_clickDown)
        s_pendingMove = true;
}

//============================================================================
// Moving onto a frame
//============================================================================
static bool Inside (const FrameRectF & r, const Vec2 & p) {
    return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

static Vec2 ToClient (const Frame * frame, const Vec2 & p) {
    Vec2 q = {p.x - frame->rect.m_client.x0, p.y - frame->rect.m_client.y0};
    if (frame->style & FRAME_STYLE_VIEW_3D) {
        Vec2 normal;
        FrameMapNormalizedPoint(&normal, frame->msg.m_id, q);
        q = normal;
    }
    return q;
}

static Vec2 FromClient (const Frame * frame, const Vec2 & q) {
    Vec2 p = q;
    if (frame->style & FRAME_STYLE_VIEW_3D)
        FrameUnmapNormalizedPoint(&p, frame->msg.m_id, q);
    return {p.x + frame->rect.m_client.x0, p.y + frame->rect.m_client.y0};
}

// Message 19; false when the frame died on it.
static bool AskSnap (Frame * frame, bool ancestorQuery, FrameGamepadSnapAnswer * answer) {
    FrameId               id    = frame->msg.m_id;
    Vec2                  q     = ToClient(frame, s_point);
    FrameGamepadSnapQuery query = {q.x, q.y};
    *answer                     = {0, FRAME_GAMEPAD_NO_SNAP, FRAME_GAMEPAD_NO_SNAP, 0, ancestorQuery ? 1u : 0u, 0};
    FrameMsgDispatch(frame, FRAME_MSG_GAMEPAD_SNAP, &query, answer);
    return FrameIsValid(id);
}

static bool HasPoint (const FrameGamepadSnapAnswer & answer) {
    return answer.x != FRAME_GAMEPAD_NO_SNAP && answer.y != FRAME_GAMEPAD_NO_SNAP;
}

void FrameGamepadCursorMoveOnto (Frame * frame) {
    // A frame may hand the cursor on to one inside it; the chain is bounded by the tree's depth.
    for (u32 guard = 0; frame && guard < 64; ++guard) {
        if (!(frame->state & FRAME_STATE_LAID_OUT)) {
            s_pendingTarget = frame->msg.m_id;
            return;
        }
        s_pendingTarget = 0;
        FrameGamepadSnapAnswer answer;
        if (!AskSnap(frame, false, &answer))
            return;
        if (answer.frame && answer.frame != frame->msg.m_id) {
            Frame * next = FrameTryLookup(answer.frame);
            if (next && FrameRelationInSubtree(next, frame)) {
                frame = next;
                continue;
            }
        }
        const FrameRectF & client = frame->rect.m_client;
        Vec2 p = HasPoint(answer) ? FromClient(frame, {answer.x, answer.y})
                                  : Vec2{(client.x0 + client.x1) * 0.5f, (client.y0 + client.y1) * 0.5f};
        FrameRectF inner = frame->rect.m_inner;
        if (!Inside(inner, p)) {
            bool decided = false;
            for (Frame * up = FrameRelationParent(frame); up && !decided; up = FrameRelationParent(up)) {
                FrameId upId = up->msg.m_id;
                if (!AskSnap(up, true, &answer))
                    return;
                up = FrameLookup(upId);
                if (answer.frame) {
                    if (Frame * named = FrameTryLookup(answer.frame)) {
                        const FrameRectF & r = named->rect.m_client;
                        p       = {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
                        decided = true;
                    }
                }
                else if ((answer.flags & 1) && HasPoint(answer)) {
                    p       = FromClient(up, {answer.x, answer.y});
                    decided = true;
                }
            }
            if (!decided) {
                p.x = p.x < inner.x0 ? inner.x0 : p.x > inner.x1 ? inner.x1 : p.x;
                p.y = p.y < inner.y0 ? inner.y0 : p.y > inner.y1 ? inner.y1 : p.y;
            }
        }
        FrameGamepadSetCursorPos(p);
        return;
    }
}

void FrameGamepadCursorVisibilityChanged () {
    if (s_navMode)
        s_hoverStale = true;
}

void FrameGamepadCursorLaidOut (Frame * frame) {
    if (s_pendingTarget && s_pendingTarget == frame->msg.m_id && s_navMode)
        FrameGamepadCursorMoveOnto(frame);
}

//============================================================================
// Snapping and the hover target
//============================================================================
static Frame * CurrentTarget () {
    if (Frame * target = FrameMouseGetDragTarget())
        return target;
    return FrameTryLookup(FrameGetMouseFocus());
}

static bool TrySnap (Frame * frame) {
    if (!frame || !(frame->gamepad.m_flags & FRAME_GAMEPAD_SNAP) || !(frame->mouse.m_flags & 0x11) ||
        !FrameIsEffectivelyVisible(frame))
        return false;
    const FrameRectF & r = frame->rect.m_client;
    if ((r.x1 - r.x0) * (r.y1 - r.y0) > s_maxSnapArea)
        return false;
    Vec2 before = s_point;
    FrameGamepadCursorMoveOnto(frame);
    return before.x != s_point.x || before.y != s_point.y;
}

static void UpdateHoverTarget () {
    u32     hit   = 0;
    Frame * found = FrameHitTestNearest(FrameHitTestNearestParams{s_point, HOVER_RADIUS, FRAME_MOUSE_HOVER, &hit});
    while (found && !(found->gamepad.m_flags & FRAME_GAMEPAD_FOCUS)) {
        if (found->style & FRAME_STYLE_MODAL) {
            found = nullptr;
            break;
        }
        found = FrameRelationParent(found);
    }
    if (found && found != FrameGamepadGetFocus())
        FrameGamepadSetFocus(found);
}

//============================================================================
// The click
//============================================================================
bool FrameGamepadCursorClickDown () {
    return s_clickDown;
}

void FrameGamepadCursorClick (bool down) {
    float width, height;
    RootSize(&width, &height);
    if (down) {
        if (s_clickDown)
            return;
        s_clickDown  = true;
        u32  now     = FrameGamepadNow();
        bool twice   = s_firstClick && now - s_lastClickMs < DOUBLE_CLICK_MS;
        s_firstClick = !twice;
        s_lastClickMs = now;
        FrameMouseSourceDown(FRAME_POINTER_GAMEPAD, 0, s_point.x / width, s_point.y / height,
                             twice ? FRAME_MOUSE_DOUBLE_CLICK : 0);
        return;
    }
    s_clickDown = false;
    FrameMouseSourceUp(FRAME_POINTER_GAMEPAD, 0, s_point.x / width, s_point.y / height);
    // A move onto a frame during the click waited for the release.
    if (s_movedBySetPos) {
        s_movedBySetPos = false;
        s_pendingMove   = true;
    }
}

//============================================================================
// Sticks, the flick detector and the step
//============================================================================
void FrameGamepadCursorSetStick (u32 axis, float x, float y) {
    // The engine's values are -1..1; anything else from a pad must not fling the cursor.
    x = isfinite(x) ? (x < -1 ? -1 : x > 1 ? 1 : x) : 0;
    y = isfinite(y) ? (y < -1 ? -1 : y > 1 ? 1 : y) : 0;
    if (axis == 0)
        s_left = {x, y};
    else
        s_right = {x, y};
}

static void ChangedTargetSnaps (FrameId target) {
    if (target && target != s_remembered)
        s_snapPending = true;
}

// True when the stick came to rest from a flick that kept its target.
static bool RunFlick (float seconds) {
    float length = sqrtf(s_left.x * s_left.x + s_left.y * s_left.y);
    float weight = STICK_SMOOTHING * seconds;
    s_smoothed += (weight < 1 ? weight : 1) * (length - s_smoothed);
    FrameId target = IdOf(CurrentTarget());
    switch (s_flickState) {
        case FLICK_START:
            s_flickState = FLICK_IDLE;
            ChangedTargetSnaps(target);
            return false;
        case FLICK_IDLE:
            if (s_smoothed > STICK_REST) {
                s_flickTimer = 0;
                s_remembered = target;
                s_flickState = FLICK_MOVING;
            }
            return false;
        case FLICK_MOVING:
            if (s_smoothed <= STICK_REST) {
                s_flickState = FLICK_IDLE;
                ChangedTargetSnaps(target);
                s_remembered = 0;
                return false;
            }
            s_flickTimer += seconds;
            if (s_smoothed > s_flickThreshold) {
                s_flickVector = s_left;
                s_flickState  = FLICK_FLICKED;
            }
            return false;
        default:
            if (s_smoothed <= STICK_REST) {
                s_flickState = FLICK_IDLE;
                ChangedTargetSnaps(target);
                FrameId remembered = s_remembered;
                s_remembered       = 0;
                return s_flickTimer <= s_flickTimeout && (!remembered || remembered == target);
            }
            s_flickTimer += seconds;
            if (s_smoothed > s_flickThreshold)
                s_flickVector = s_left;
            return false;
    }
}

static float DeadZone (float v, float d) {
    float a = fabsf(v);
    if (a <= d)
        return 0;
    return (v < 0 ? -1 : 1) * (a - d) / (1 - d);
}

static void Move (u32 ms) {
    float x  = DeadZone(s_left.x, s_deadzone[0]);
    float y  = DeadZone(s_left.y, s_deadzone[1]);
    float sq = x * x + y * y;
    float l  = sq <= 0.0001f ? 0 : sqrtf(sq);
    float wanted = l * l * l * s_speed;
    if (wanted > s_curSpeed && s_acceleration > 0) {
        float limit = s_curSpeed + s_acceleration * (float)ms / 1000.0f;
        if (wanted > limit)
            wanted = limit;
    }
    s_curSpeed = wanted;
    if (l > 0) {
        float width, height;
        RootSize(&width, &height);
        s_point.x += s_curSpeed * (float)ms * x / l;
        s_point.y += s_curSpeed * (float)ms * y / l;
        s_point.x = s_point.x < 0 ? 0 : s_point.x > width ? width : s_point.x;
        s_point.y = s_point.y < 0 ? 0 : s_point.y > height ? height : s_point.y;
        MoveCursorFrame();
        SendMouseMove();
    }
    else if (s_pendingMove)
        SendMouseMove();
}

void FrameGamepadCursorStep (u32 ms) {
    if (!s_navMode)
        return;
    if (s_hoverStale) {
        s_hoverStale = false;
        UpdateHoverTarget();
    }
    if (RunFlick((float)ms / 1000.0f)) {
        u32 direction = fabsf(s_flickVector.y) > fabsf(s_flickVector.x) ? (s_flickVector.y >= 0 ? 2u : 3u)
                                                                          : (s_flickVector.x >= 0 ? 1u : 0u);
        if (FrameNavigate(direction))
            return;
    }
    if (s_snapPending) {
        s_snapPending = false;
        if (TrySnap(CurrentTarget()))
            return;
    }
    Move(ms);
    if (!s_navMode)
        return;
    if (s_right.x != 0 || s_right.y != 0)
        FrameMouseSourceWheel(FRAME_POINTER_GAMEPAD, s_right.y * (float)ms * WHEEL_PER_MS,
                              s_right.x * (float)ms * WHEEL_PER_MS);
    UpdateHoverTarget();
}

//============================================================================
// Frames that die, start and end
//============================================================================
void FrameGamepadCursorRolesEnd (Frame * frame) {
    if (RemoveUser(frame))
        FrameGamepadCursorEvaluate();
    if (s_pendingTarget == frame->msg.m_id)
        s_pendingTarget = 0;
    if (s_remembered == frame->msg.m_id)
        s_remembered = 0;
    if (frame == s_overlay)
        s_overlay = nullptr;
    if (frame == s_cursorFrame) {
        s_cursorFrame = nullptr;
        s_overlay     = nullptr;
        FrameGamepadCursorEvaluate();
    }
}

void FrameGamepadCursorShutdown () {
    s_users.SetCountExact(0);
    s_cursorFrame    = nullptr;
    s_overlay        = nullptr;
    s_overlayTexture = nullptr;
    s_art[0]         = 0;
    s_point          = {0, 0};
    s_navMode        = false;
    s_prefer         = false;
    s_forced         = false;
    s_left = s_right = {0, 0};
    s_curSpeed       = 0;
    s_pendingMove    = false;
    s_movedBySetPos  = false;
    s_smoothed       = 0;
    s_flickState     = FLICK_START;
    s_flickTimer     = 0;
    s_remembered     = 0;
    s_snapPending    = false;
    s_clickDown      = false;
    s_firstClick     = false;
    s_lastClickMs    = 0;
    s_pendingTarget  = 0;
    s_hoverStale     = false;
}
