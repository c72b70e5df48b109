// FrameLayoutBench: the layout pass over 5,000 queued frames in three levels, against a plain loop over a flat array.
// The reference computes the same outer, client and clip rectangles from the same placements, parents first.
#include "Bench.h"
#include "BenchFrame.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrForTest.h"

#include <math.h>
#include <vector>

static const unsigned kTop     = 8;
static const unsigned kMiddle  = 24;     // per top frame
static const unsigned kLeaves  = 25;     // per middle frame
static const unsigned kFrames  = kTop + kTop * kMiddle + kTop * kMiddle * kLeaves;     // 5,000

// A class that hears every message of the pass and answers none.
static i32 Plain (const FrameMsgHdr *, void *, void *) {
    return 0;
}

//============================================================================
// The placements, shared by both sides
//============================================================================
struct Node {
    i32            parent;     // -1: the root
    FramePlacement placement;
    FrameId        id;
    FrameRectF     outer, client, inner;
    bool           clipped;
};

// Every kind of anchoring, so that neither side gets one easy case.
static FramePlacement PlacementFor (unsigned i, float parentW, float parentH) {
    float w = parentW / 8, h = parentH / 8, ox = (float)(i % 7) * w / 2, oy = (float)(i % 5) * h / 2;
    switch (i % 4) {
        case 0: return { 0x2 | 0x4, ox, oy, ox + w, oy + h };
        case 1: return { 0x8 | 0x10, parentW - ox, parentH - oy, parentW - ox - w, parentH - oy - h };
        case 2: return { 0x2 | 0x8 | 0x4 | 0x10, ox, oy, parentW - ox - w, parentH - oy - h };
        default: return { 0, parentW / 2 - ox, parentH / 2 - oy, ox + w - parentW / 2, oy + h - parentH / 2 };
    }
}

static void Axis (u32 flags, u32 low, u32 high, float w0, float w1, float extent, float * e0, float * e1) {
    if ((flags & low) && (flags & high)) {
        *e0 = w0;
        *e1 = fmaxf(extent - w1, w0);
    }
    else if (flags & low) {
        *e0 = w0;
        *e1 = w1;
    }
    else if (flags & high) {
        *e0 = extent - w0;
        *e1 = extent - w1;
    }
    else {
        *e0 = extent / 2 - w0;
        *e1 = extent / 2 + w1;
    }
}

// The clip of a frame: its parent's inner rect snapped outwards to whole pixels (one unit here).
static FrameRectF SnapOut (const FrameRectF & r) {
    return { floorf(r.x0 + 0.01f), floorf(r.y0 + 0.01f), ceilf(r.x1 - 0.01f), ceilf(r.y1 - 0.01f) };
}

// The reference: one pass over the flat array, parents before children.
__attribute__((noinline)) static void PlainLayout (Node * nodes, unsigned count, const FrameRectF & root) {
    for (unsigned i = 0; i < count; ++i) {
        Node &             n  = nodes[i];
        const FrameRectF & pc = n.parent < 0 ? root : nodes[n.parent].client;
        const FrameRectF & pi = n.parent < 0 ? root : nodes[n.parent].inner;
        float              x0, x1, y0, y1;
        Axis(n.placement.flags, 0x2, 0x8, n.placement.x0, n.placement.x1, roundf(pc.x1 - pc.x0), &x0, &x1);
        Axis(n.placement.flags, 0x4, 0x10, n.placement.y0, n.placement.y1, roundf(pc.y1 - pc.y0), &y0, &y1);
        float x = fminf(x0, x1) + pc.x0, y = fminf(y0, y1) + pc.y0;
        n.outer  = { x, y, x + (x1 - fminf(x0, x1)), y + (y1 - fminf(y0, y1)) };
        n.client = n.outer;
        n.inner  = pi;
        FrameRectF clip = SnapOut(pi);
        n.clipped = !(n.outer.x0 <= clip.x1 && clip.x0 <= n.outer.x1 && n.outer.y0 <= clip.y1 && clip.y0 <= n.outer.y1);
    }
}

int main () {
    if (!BenchFrameStart("FrameLayoutBench", true))
        return 1;
    FrameRectF root;
    FrameGetRootRect(&root);

    // Three levels, parents before their children in the array.
    std::vector<Node> nodes;
    nodes.reserve(kFrames);
    auto add = [&](i32 parent, float parentW, float parentH) {
        Node n      = {};
        n.parent    = parent;
        n.placement = PlacementFor((unsigned)nodes.size(), parentW, parentH);
        n.id = FrameCreate(parent < 0 ? 0 : nodes[parent].id, 0, 0, Plain, nullptr, nullptr);
        nodes.push_back(n);
    };
    // Sizes follow the placements, so every parent's client size is known before its children are placed.
    for (unsigned t = 0; t < kTop; ++t)
        add(-1, root.x1, root.y1);
    PlainLayout(nodes.data(), (unsigned)nodes.size(), root);
    for (unsigned t = 0; t < kTop; ++t) {
        for (unsigned m = 0; m < kMiddle; ++m) {
            const FrameRectF & c = nodes[t].client;
            add((i32)t, roundf(c.x1 - c.x0), roundf(c.y1 - c.y0));
        }
    }
    PlainLayout(nodes.data(), (unsigned)nodes.size(), root);
    unsigned middles = (unsigned)nodes.size();
    for (unsigned m = kTop; m < middles; ++m) {
        for (unsigned l = 0; l < kLeaves; ++l) {
            const FrameRectF & c = nodes[m].client;
            add((i32)m, roundf(c.x1 - c.x0), roundf(c.y1 - c.y0));
        }
    }
    for (Node & n : nodes)
        FrameSetPosition(n.id, n.placement);
    FrameLayoutProcess();

    // Each run first queues every frame from nothing, as a change of the metrics does; the pass is timed. A pass
    // takes well under a millisecond: the best of many runs on both sides, so that one interruption on a shared
    // machine does not make the figure.
    const int runs  = 100;
    double    pass  = BenchTimeAfter([] { FrameRelayoutAll(); }, [] { FrameLayoutProcess(); }, runs);
    double    plain = BenchTimeAfter(
        [&] {
            for (Node & n : nodes)
                n.outer = n.client = n.inner = FrameRectF{};
        },
        [&] { PlainLayout(nodes.data(), (unsigned)nodes.size(), root); }, runs);
    BenchKeep(nodes);

    // Both sides computed the same rectangles.
    unsigned mismatches = 0;
    for (const Node & n : nodes) {
        FrameRectInfo info;
        FrameGetRectInfo(&info, n.id);
        const FrameRectF & pc = n.parent < 0 ? root : nodes[n.parent].client;
        if (fabsf(info.x - (n.outer.x0 - pc.x0)) > 0.01f || fabsf(info.y - (n.outer.y0 - pc.y0)) > 0.01f ||
            fabsf(info.width - (n.outer.x1 - n.outer.x0)) > 0.01f ||
            fabsf(info.height - (n.outer.y1 - n.outer.y0)) > 0.01f)
            ++mismatches;
    }
    BenchReport("FrameLayoutProcess, 5,000 queued", pass, "plain loop over a flat array", plain, kFrames);
    printf("goal: ratio within 5: %s\n", pass <= 5.0 * plain ? "met" : "missed");
    printf("checks: %u frames, %u rectangles differ\n", (unsigned)nodes.size(), mismatches);

    BenchFrameStop();
    return 0;
}
