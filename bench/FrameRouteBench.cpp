// FrameRouteBench: a mouse move routed over a draw list of 1,000 frames, and a key routed to its frame among 1,000
// frames with 200 registered keys, against plain programs doing the same work.
// The references: a loop over 1,000 rectangles with the same half-open tests (the clip's, then the rectangle's)
// and one indirect call per rectangle that may change its answer, as message 23 does for each frame the routing
// tries; and a std::unordered_map lookup followed by one virtual call.
#include "Bench.h"
#include "BenchFrame.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrForTest.h"

#include <unordered_map>
#include <vector>

static const unsigned kFrames        = 1000;
static const unsigned kRegistrations = 200;
static const unsigned kMoves         = 20000;   // per turn
static const unsigned kKeys          = 200000;

static u32       s_now;
static u32       s_moved;
static u32       s_keyed;

// As the interface shell does: the picture ends after the render pass.
static void EndPicture (const EventInfo *, const void *) {
    GrDeviceEndFrame(nullptr);
}

static void Started () {
    EventSetHandler(EVENT_TIMERS_RAN, EndPicture, -1);
}

// Counts the routing messages that arrive; everything else goes on.
static i32 Receiver (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_MOUSE_MOVE)
        ++s_moved;
    if (hdr->msgId == FRAME_MSG_KEY_DOWN)
        ++s_keyed;
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// The references
//============================================================================
struct PlainRect {
    float x0, y0, x1, y1;
};

// What the reference asks of each rectangle: point relative to the rectangle, its size, and the code so far.
typedef u32 (*PlainHitProc)(float x, float y, float w, float h, u32 code);
__attribute__((noinline)) static u32 PlainHitAnswer (float, float, float, float, u32 code) {
    return code;
}

struct KeyHandler {
    virtual void OnKey (u32 key, u32 repeat, u32 modifiers) = 0;
    virtual ~KeyHandler () {}
};
struct CountingHandler : KeyHandler {
    u32 count = 0;
    __attribute__((noinline)) void OnKey (u32, u32, u32) override { ++count; }
};

static void Turn () {
    EventSchedulerIdleProc(++s_now, 1);
}

int main () {
    if (!BenchFrameStart("FrameRouteBench", true, Started))
        return 1;
    s_now = TimeGetSystemMs();
    i32 size[2] = {1000, 1000};
    EventQueueAppend(EventContextGetMain(), EVENT_WINDOW_RESIZED, size, sizeof(size));
    Turn();
    float rootW = 0, rootH = 0;
    FrameRectF root;
    FrameGetRootRect(&root);
    rootW = root.x1 - root.x0;
    rootH = root.y1 - root.y0;

    // 1,000 frames in the top half, 40 across; the pointer rests in the empty bottom half, so that every frame is
    // tried before the root answers.
    std::vector<FrameId>   frames;
    std::vector<PlainRect> rects;
    float                  w = rootW / 40, h = rootH / 2 / 25;
    for (unsigned i = 0; i < kFrames; ++i) {
        FrameId id = FrameCreate(0, 0, (i32)i + 1, Receiver, nullptr, nullptr);
        float   x  = (float)(i % 40) * w;
        float   y  = rootH / 2 + (float)(i / 40) * h;
        FrameSetRect(id, {x, y}, {w, h});
        frames.push_back(id);
    }
    Turn();
    for (unsigned i = 0; i < kFrames; ++i) {
        FrameRectInfo info;
        FrameGetRectInfo(&info, frames[i]);
        rects.push_back({info.x, info.y, info.x + info.width, info.y + info.height});
    }
    rects.insert(rects.begin(), PlainRect{root.x0, root.y0, root.x1, root.y1});

    // Moves between two points of the empty half, so that each one is a new position.
    EventMouseRecord moveA = {EVENT_INPUT_BUTTONS, 0, 0.25f, 0.25f, 0, 0};
    EventMouseRecord moveB = {EVENT_INPUT_BUTTONS, 0, 0.26f, 0.25f, 0, 0};
    EventContext *   main  = EventContextGetMain();
    double           route = BenchTime([&] {
        for (unsigned i = 0; i < kMoves; ++i)
            EventQueueAppend(main, EVENT_MOUSE_MOVE, (i & 1) ? &moveB : &moveA, sizeof(moveA));
        Turn();
    });
    u32 routedMoves = s_moved;

    // The reference reads its list and its point afresh for every move, as the routing does. Each rectangle lies
    // in the root's clip and is asked once through a pointer, as each frame is asked with message 23.
    const PlainRect * volatile list      = rects.data();
    static float               s_xs[2]   = {0.25f, 0.26f};
    const float * volatile     xs        = s_xs;
    static PlainHitProc        s_procs[kFrames + 1];
    for (PlainHitProc & proc : s_procs)
        proc = PlainHitAnswer;
    PlainHitProc * volatile    procs     = s_procs;
    const PlainRect            clip      = {root.x0, root.y0, root.x1, root.y1};
    u32                        found     = 0;
    double                     plain     = BenchTime([&] {
        for (unsigned i = 0; i < kMoves; ++i) {
            const PlainRect * rect = list;
            PlainHitProc *    ask  = procs;
            float             x    = xs[i & 1] * rootW, y = 0.25f * rootH;
            for (unsigned r = kFrames + 1; r--;) {
                if (!(x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1))
                    continue;
                const PlainRect & c    = rect[r];
                u32               code = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1 ? 1 : 0;
                if (ask[r](x - c.x0, y - c.y0, c.x1 - c.x0, c.y1 - c.y0, code)) {
                    found += r;
                    break;
                }
            }
        }
    });
    BenchKeep(found);
    BenchReport("mouse move over 1,000 frames", route, "1,000 rect tests + calls", plain, kMoves);
    // Each frame whose clip holds the point is asked with message 23 whether it is hit, as the hit test requires.
    printf("(the routing sends message 23 to each of the 1,000 frames; found %u)\n", found / kMoves);
    printf("goal: ratio within 5: %s\n", route <= 5.0 * plain ? "met" : "missed");

    // 200 registrations: frame i takes key 3 + i % 100, so that every key has two competitors.
    for (unsigned i = 0; i < kRegistrations; ++i)
        FrameRegisterKey(frames[i * 5], 3 + i % 100, 0);
    u32    key   = 3 + 42;
    double keyed = BenchTime([&] {
        for (unsigned i = 0; i < kKeys; ++i) {
            FrameKeyDown(key, 0);
            FrameKeyUp(key);
        }
    });
    u32 routedKeys = s_keyed;

    std::vector<CountingHandler>                 handlers(kFrames);
    std::unordered_map<u32, KeyHandler *>        map;
    for (unsigned i = 0; i < kRegistrations; ++i)
        map[3 + i % 100] = &handlers[i * 5];
    std::unordered_map<u32, KeyHandler *> * volatile table = &map;
    double lookup = BenchTime([&] {
        for (unsigned i = 0; i < kKeys; ++i) {
            auto it = table->find(key);
            if (it != table->end())
                it->second->OnKey(key, 0, 0);
            it = table->find(key);
            if (it != table->end())
                it->second->OnKey(key, 1, 0);
        }
    });
    BenchReport("FrameKeyDown + FrameKeyUp, 200 keys", keyed, "2 x (unordered_map + virtual)", lookup, kKeys);
    printf("goal: ratio within 10: %s\n", keyed <= 10.0 * lookup ? "met" : "missed");
    u32 heard = 0;
    for (const CountingHandler & handler : handlers)
        heard += handler.count;
    printf("checks: %u moves routed, %u keys routed, %u keys heard\n", routedMoves, routedKeys, heard);

    BenchFrameStop();
    return 0;
}
