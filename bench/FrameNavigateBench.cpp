// FrameNavigateBench: directional navigation of the gamepad cursor among 500 navigable frames of one window,
// against a brute-force nearest search in the same direction over their rectangles in a flat array.
#include "Bench.h"
#include "BenchFrame.h"

#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameInt.h"

#include <vector>

static const unsigned kColumns     = 25;
static const unsigned kRows        = 20;
static const unsigned kFrames      = kColumns * kRows;
static const unsigned kNavigations = 20000;

static u32 s_now;

static void EndPicture (const EventInfo *, const void *) {
    GrDeviceEndFrame(nullptr);
}

static void Started () {
    EventSetHandler(EVENT_TIMERS_RAN, EndPicture, -1);
}

static void Turn () {
    EventSchedulerIdleProc(++s_now, 1);
}

struct PlainRect {
    float x0, y0, x1, y1;
};

// The same measure as the navigation's: distance along the direction, overlap across it worth a tenth.
static int PlainNearest (const PlainRect * rects, unsigned count, const PlainRect & ref, unsigned direction) {
    int   best = -1;
    float bestDistance = 0, bestOverlap = 0;
    bool  horizontal = direction < 2;
    float extent     = horizontal ? ref.x1 - ref.x0 : ref.y1 - ref.y0;
    float across     = horizontal ? ref.y1 - ref.y0 : ref.x1 - ref.x0;
    for (unsigned i = 0; i < count; ++i) {
        const PlainRect & c = rects[i];
        if (c.x0 == ref.x0 && c.y0 == ref.y0 && c.x1 == ref.x1 && c.y1 == ref.y1)
            continue;
        float d = direction == 0 ? ref.x0 - c.x1 : direction == 1 ? c.x0 - ref.x1 : direction == 2 ? c.y0 - ref.y1
                                                                                                   : ref.y0 - c.y1;
        if (d < 0) {
            if (-d > 0.085f * extent)
                continue;
            d = 0;
        }
        float a = horizontal ? c.y1 - ref.y0 : c.x1 - ref.x0;
        float b = horizontal ? ref.y1 - c.y0 : ref.x1 - c.x0;
        float o = a < b ? a : b;
        if (o > across)
            o = across;
        if (!(o > 0))
            continue;
        if (best < 0 || d < bestDistance + (o - bestOverlap) * 0.1f) {
            best         = (int)i;
            bestDistance = d;
            bestOverlap  = o;
        }
    }
    return best;
}

int main () {
    if (!BenchFrameStart("FrameNavigateBench", true, Started))
        return 1;
    s_now = TimeGetSystemMs();
    i32 size[2] = {1000, 1000};
    EventQueueAppend(EventContextGetMain(), EVENT_WINDOW_RESIZED, size, sizeof(size));
    Turn();
    FrameRectF root;
    FrameGetRootRect(&root);
    float rootW = root.x1 - root.x0, rootH = root.y1 - root.y0;

    FrameEnableGamepadSupport();
    FrameGamepadInitRoot(L"gamepadcursor.tga", {32, 32}, {0, 32}, 16);
    FrameId window = FrameCreate(0, 0, 1, nullptr, nullptr, nullptr);
    FrameSetRect(window, {0, 0}, {rootW, rootH});
    float                w = rootW / kColumns, h = rootH / kRows;
    std::vector<FrameId> frames;
    for (unsigned i = 0; i < kFrames; ++i) {
        FrameId id = FrameCreate(window, 0, (i32)i + 1, nullptr, nullptr, nullptr);
        FrameSetRect(id, {(float)(i % kColumns) * w + 2, (float)(i / kColumns) * h + 2}, {w - 4, h - 4});
        FrameSetGamepadFlags(id, FRAME_GAMEPAD_FOCUS | FRAME_GAMEPAD_NAVIGABLE, 0);
        frames.push_back(id);
    }
    FrameAddGamepadCursorUser(window);
    // A stick at rest: the gamepad is picked up and the cursor shows on the window.
    u32 axis[4] = {0, 0, 0, 0};
    EventQueueAppend(EventContextGetMain(), EVENT_PAD_AXIS, axis, sizeof(axis));
    Turn();
    Turn();
    Turn();

    // From a frame in the middle, right and left in turn.
    FrameId middle = frames[kFrames / 2 + kColumns / 2];
    FrameRectInfo info;
    FrameGetRectInfo(&info, middle);
    FrameGamepadSetCursorPos({info.x + info.width / 2, info.y + info.height / 2});
    Turn();
    Turn();
    if (FrameGetMouseFocus() != middle || !FrameGamepadCursorShown()) {
        printf("FrameNavigateBench: the cursor is not on the middle frame\n");
        BenchFrameStop();
        return 1;
    }
    u32    moved    = 0;
    double navigate = BenchTime([&] {
        for (unsigned i = 0; i < kNavigations; ++i)
            moved += FrameNavigate(i & 1) ? 1 : 0;
    });

    std::vector<PlainRect> rects;
    for (FrameId id : frames) {
        FrameGetRectInfo(&info, id);
        rects.push_back({info.x, info.y, info.x + info.width, info.y + info.height});
    }
    FrameGetRectInfo(&info, middle);
    PlainRect                  ref  = {info.x, info.y, info.x + info.width, info.y + info.height};
    const PlainRect * volatile list = rects.data();
    int                        found = 0;
    double                     plain = BenchTime([&] {
        for (unsigned i = 0; i < kNavigations; ++i)
            found += PlainNearest(list, kFrames, ref, i & 1);
    });
    BenchKeep(found);
    BenchReport("navigation among 500 frames", navigate, "brute-force nearest, 500", plain, kNavigations);
    printf("goal: ratio within 3: %s\n", navigate <= 3.0 * plain ? "met" : "missed");
    printf("checks: %u navigations moved the cursor of %u\n", moved / 5, kNavigations);

    BenchFrameStop();
    return 0;
}
