// FrameMargins: dock-like placement of children: each goes against an edge, in the centre or across the free
// rect, and what it used may leave the free rect for the next; measuring adds up what a set of children needs.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

// The first input-mask bit that means nothing.
#define INPUT_ILLEGAL_BIT_FIRST 64u
// The edge bits an inset understands: bottom, left, right and top.
#define EDGE_FLAGS 0x1du

static bool MathRectIsValid (const FrameRectF & rect) {
    return rect.x1 >= rect.x0 && rect.y1 >= rect.y0;
}

// One axis's length: filled, given, bounded by the given one, or measured.
static float AxisLength (bool fill, float free, u32 mask, u32 given, u32 atMost, u32 atLeast, float input,
                         float measured) {
    if (fill)
        return free;
    if (mask & given)
        return input;
    if (mask & atMost)
        return fminf(input, measured);
    if (mask & atLeast)
        return fmaxf(input, measured);
    return measured;
}

// Both modes: where the frame goes and what it takes from the margins.
static void Compute (Frame * frame, u32 flags, FrameRectF * margins, FrameMarginsParams * params) {
    ASSERT_TEXT(MathRectIsValid(*margins), "MathRectIsValid(*margins)");
    ASSERT_TEXT(params->inputMask < INPUT_ILLEGAL_BIT_FIRST, "params->inputMask < INPUT_ILLEGAL_BIT_FIRST");
    FrameRectF & m    = *margins;
    u32          mask = params->inputMask;

    float availWidth  = (mask & FRAME_MARGINS_INPUT_WIDTH) ? params->width : m.x1 - m.x0;
    float availHeight = (mask & FRAME_MARGINS_INPUT_HEIGHT) ? params->height : m.y1 - m.y0;
    bool  fixedWidth  = (flags & FRAME_MARGINS_FILL_WIDTH) || (mask & FRAME_MARGINS_INPUT_WIDTH);
    bool  fixedHeight = (flags & FRAME_MARGINS_FILL_HEIGHT) || (mask & FRAME_MARGINS_INPUT_HEIGHT);
    Vec2  measured    = { 0, 0 };
    if (!fixedWidth || !fixedHeight)
        measured = FrameRectMeasure(frame, availWidth, availHeight);

    float w = AxisLength((flags & FRAME_MARGINS_FILL_WIDTH) != 0, m.x1 - m.x0, mask, FRAME_MARGINS_INPUT_WIDTH,
                         FRAME_MARGINS_INPUT_MAX_WIDTH, FRAME_MARGINS_INPUT_MIN_WIDTH, params->width, measured.x);
    float h = AxisLength((flags & FRAME_MARGINS_FILL_HEIGHT) != 0, m.y1 - m.y0, mask, FRAME_MARGINS_INPUT_HEIGHT,
                         FRAME_MARGINS_INPUT_MAX_HEIGHT, FRAME_MARGINS_INPUT_MIN_HEIGHT, params->height, measured.y);

    float x = 0;
    if (flags & (FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_LEFT))
        x = m.x0;
    else if (flags & FRAME_MARGINS_RIGHT)
        x = m.x1 - w;
    else if (flags & FRAME_MARGINS_CENTRE)
        x = m.x0 + (m.x1 - m.x0 - w) * 0.5f;
    else
        ASSERT_TEXT(false, "No horizontal placement flags were specified.");
    float y = 0;
    if (flags & (FRAME_MARGINS_FILL_HEIGHT | FRAME_MARGINS_BOTTOM))
        y = m.y0;
    else if (flags & FRAME_MARGINS_TOP)
        y = m.y1 - h;
    else if (flags & FRAME_MARGINS_CENTRE)
        y = m.y0 + (m.y1 - m.y0 - h) * 0.5f;
    else
        ASSERT_TEXT(false, "No vertical placement flags were specified.");

    params->outputX      = x;
    params->outputY      = y;
    params->outputWidth  = w;
    params->outputHeight = h;
}

// What the frame used leaves the margins; a filled axis has nothing left but its centre.
static void Take (u32 flags, FrameRectF * margins, float w, float h) {
    FrameRectF & m = *margins;
    if (flags & FRAME_MARGINS_TAKE_WIDTH) {
        if (flags & FRAME_MARGINS_FILL_WIDTH)
            m.x0 = m.x1 = (m.x0 + m.x1) * 0.5f;
        else
            FrameMarginsInset(margins, w, flags & (FRAME_MARGINS_LEFT | FRAME_MARGINS_RIGHT));
    }
    if (flags & FRAME_MARGINS_TAKE_HEIGHT) {
        if (flags & FRAME_MARGINS_FILL_HEIGHT)
            m.y0 = m.y1 = (m.y0 + m.y1) * 0.5f;
        else
            FrameMarginsInset(margins, h, flags & (FRAME_MARGINS_BOTTOM | FRAME_MARGINS_TOP));
    }
}

void FrameMarginsPlace (FrameId frameId, u32 marginsFlags, FrameRectF * margins, FrameMarginsParams * params) {
    ASSERT(frameId);
    ASSERT(margins);
    FrameMarginsParams none = {};
    if (!params)
        params = &none;
    Frame * frame = FrameLookup(frameId);
    Compute(frame, marginsFlags, margins, params);
    // The measure may have run the frame's handlers, which may have destroyed it.
    if (FrameIsValid(frameId))
        FrameSetRect(frameId, Vec2 { params->outputX, params->outputY },
                     Vec2 { params->outputWidth, params->outputHeight });
    Take(marginsFlags, margins, params->outputWidth, params->outputHeight);
}

void FrameMarginsMeasure (FrameId frameId, u32 marginsFlags, FrameRectF * margins, Vec2 * occupiedDims,
                          FrameMarginsParams * params) {
    ASSERT(frameId);
    ASSERT(margins);
    ASSERT(occupiedDims);
    FrameMarginsParams none = {};
    if (!params)
        params = &none;
    Compute(FrameLookup(frameId), marginsFlags, margins, params);
    Take(marginsFlags, margins, params->outputWidth, params->outputHeight);
    float w = params->outputWidth, h = params->outputHeight;
    occupiedDims->x = (marginsFlags & FRAME_MARGINS_TAKE_WIDTH) ? occupiedDims->x + w : fmaxf(occupiedDims->x, w);
    occupiedDims->y = (marginsFlags & FRAME_MARGINS_TAKE_HEIGHT) ? occupiedDims->y + h : fmaxf(occupiedDims->y, h);
}

void FrameMarginsInset (FrameRectF * margins, float distance, u32 marginsFlags) {
    ASSERT(margins);
    ASSERT(marginsFlags & EDGE_FLAGS);
    FrameRectF & m = *margins;
    if (marginsFlags & FRAME_MARGINS_BOTTOM)
        m.y0 = fminf(m.y0 + distance, m.y1);
    if (marginsFlags & FRAME_MARGINS_LEFT)
        m.x0 = fminf(m.x0 + distance, m.x1);
    if (marginsFlags & FRAME_MARGINS_RIGHT)
        m.x1 = fmaxf(m.x1 - distance, m.x0);
    if (marginsFlags & FRAME_MARGINS_TOP)
        m.y1 = fmaxf(m.y1 - distance, m.y0);
}

void FrameMarginsInsetMeasure (float distance, u32 marginsFlags, FrameRectF * margins, Vec2 * occupiedDims) {
    ASSERT(margins);
    ASSERT(occupiedDims);
    FrameRectF before = *margins;
    FrameMarginsInset(margins, distance, marginsFlags);
    occupiedDims->x += (margins->x0 - before.x0) + (before.x1 - margins->x1);
    occupiedDims->y += (margins->y0 - before.y0) + (before.y1 - margins->y1);
}
