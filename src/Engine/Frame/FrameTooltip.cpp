// FrameTooltip: a frame's tip description and the one tip frame on show, placed next to the hovered owner.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

// The copy area follows the record in the same block.
struct FrameTipRecord {
    u32       style;
    FrameProc proc;
    void *    createParam;
    u32       createBytes;
    u32       anchorFlags;
    u32       alignFlags;
    Vec2      offset;
};

static const u32 TIP_ANCHOR_DEFAULT = 0xC;
static const u32 TIP_ALIGN_DEFAULT  = 0x3;

// The owner whose tooltip is active; null for none.
static Frame * s_active;

static FrameTipRecord * RecordOf (const Frame * frame) {
    return (FrameTipRecord *)frame->tip;
}

static Frame * TipFrame () {
    Frame * root = FrameGetRoot();
    if (!root)
        return nullptr;
    FrameId id = FrameGetChild(root->msg.m_id, FRAME_CODE_TOOLTIP);
    return id ? FrameLookup(id) : nullptr;
}

static void DestroyTip () {
    if (Frame * tip = TipFrame())
        FrameDestroy(tip->msg.m_id);
}

static float AnchorX (u32 flags, const FrameRectF & r) {
    if (flags & 0x2)
        return r.x0;
    if (flags & 0x4)
        return r.x1;
    return (r.x0 + r.x1) / 2;
}
static float AnchorY (u32 flags, const FrameRectF & r) {
    if (flags & 0x1)
        return r.y0;
    if (flags & 0x8)
        return r.y1;
    return (r.y0 + r.y1) / 2;
}
static float AlignX (u32 flags, float x, float w) {
    if (flags & 0x2)
        return x;
    if (flags & 0x4)
        return x - w;
    return x - w / 2;
}
static float AlignY (u32 flags, float y, float h) {
    if (flags & 0x1)
        return y;
    if (flags & 0x8)
        return y - h;
    return y - h / 2;
}

static void ShowActive (Frame * owner) {
    ASSERT_TEXT(owner == s_active, "this == s_active");
    FrameTipRecord * record = RecordOf(owner);
    if (!record || !record->proc)
        return;
    Frame * root = FrameGetRoot();
    ASSERT_TEXT(root, "frame");
    FrameId ownerId = owner->msg.m_id;
    FrameId tipId   = FrameCreate(root->msg.m_id, record->style | FRAME_STYLE_POPUP, FRAME_CODE_TOOLTIP,
                                  record->proc, record->createParam, nullptr);
    // The tip's creation may have run anything, its owner's end included.
    if (!tipId || !FrameIsValid(tipId) || FrameTryLookup(ownerId) != owner || s_active != owner)
        return;
    // The tip never takes the pointer, so hovering it finds what lies beneath.
    FrameSetMouseFlags(tipId, 0, ~0u);
    Vec2 size;
    FrameMeasure(tipId, { 0, 0 }, &size);
    record = RecordOf(owner);
    ASSERT_TEXT(record, "m_tip");
    const FrameRectF & outer = owner->rect.m_outer;
    float x = AlignX(record->alignFlags, AnchorX(record->anchorFlags, outer), size.x) + record->offset.x;
    float y = AlignY(record->alignFlags, AnchorY(record->anchorFlags, outer), size.y) + record->offset.y;
    FrameMoveTo(tipId, { x, y });
}

static void Recreate (Frame * frame) {
    if (s_active != frame)
        return;
    DestroyTip();
    if (s_active == frame)
        ShowActive(frame);
}

void FrameTipSetActive (Frame * owner) {
    if (owner == s_active)
        return;
    if (owner) {
        if (Frame * tip = TipFrame()) {
            for (Frame * walk = owner; walk; walk = FrameRelationParent(walk))
                if (walk == tip)
                    return;
        }
    }
    DestroyTip();
    s_active = owner;
    if (!owner)
        return;
    FrameLookup(owner->msg.m_id);
    ShowActive(owner);
}

void FrameTipTeardown (Frame * frame) {
    if (s_active == frame) {
        s_active = nullptr;
        DestroyTip();
    }
    MemFree(frame->tip);
    frame->tip = nullptr;
}

void FrameSetTooltip (FrameId frameId, u32 style, FrameProc frameProc, void * createParam, u32 createBytes) {
    ASSERT_TEXT(frameProc, "frameProc");
    ASSERT_TEXT(!createBytes || createParam, "!createBytes || createParam");
    Frame *          frame  = FrameLookup(frameId);
    FrameTipRecord * record = RecordOf(frame);
    if (!record || record->createBytes < createBytes) {
        FrameTipRecord * grown = (FrameTipRecord *)MEM_ALLOCZ(sizeof(FrameTipRecord) + createBytes);
        grown->anchorFlags     = record ? record->anchorFlags : TIP_ANCHOR_DEFAULT;
        grown->alignFlags      = record ? record->alignFlags : TIP_ALIGN_DEFAULT;
        grown->offset          = record ? record->offset : Vec2{ 0, 0 };
        MemFree(record);
        frame->tip = record = grown;
    }
    record->style       = style;
    record->proc        = frameProc;
    record->createBytes = createBytes;
    if (createBytes) {
        record->createParam = record + 1;
        memcpy(record->createParam, createParam, createBytes);
    }
    else
        record->createParam = createParam;
    Recreate(frame);
}

void FrameSetTooltipParams (FrameId frameId, u32 anchorFlags, u32 alignFlags, const Vec2 & offset) {
    Frame * frame = FrameLookup(frameId);
    if (!frame->tip)
        frame->tip = MEM_ALLOCZ(sizeof(FrameTipRecord));
    FrameTipRecord * record = RecordOf(frame);
    record->anchorFlags     = anchorFlags;
    record->alignFlags      = alignFlags;
    record->offset          = offset;
    Recreate(frame);
}

void FrameClearTooltip (FrameId frameId) {
    Frame *          frame  = FrameLookup(frameId);
    FrameTipRecord * record = RecordOf(frame);
    if (record) {
        record->style       = 0;
        record->proc        = nullptr;
        record->createParam = nullptr;
        record->createBytes = 0;
    }
    if (s_active == frame)
        DestroyTip();
}

bool FrameHasTooltip (FrameId frameId) {
    FrameTipRecord * record = RecordOf(FrameLookup(frameId));
    return record && record->proc;
}
