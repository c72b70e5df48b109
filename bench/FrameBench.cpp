// FrameBench: a message sent down a chain of three classes, and a broadcast to 1,000 frames, against plain calls.
// The references: three chained virtual calls doing the same work, and a loop over 1,000 function pointers.
#include "Bench.h"
#include "BenchFrame.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrForTest.h"

static const unsigned kSends      = 1000000;
static const unsigned kFrames     = 1000;
static const unsigned kBroadcasts = 2000;
static const u32      kMsg        = FRAME_MSG_EX + 1;
static const u32      kBroadcast  = FRAME_MSG_UI_FIRST + 1;

static u32       s_now;

// A back-end that accepts every command and draws nothing.
//============================================================================
// The frame system's side: each class adds to the result and passes the message on.
//============================================================================
static i32 ClassBottom (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == kMsg)
        *(u32 *)result += 3;
    return FrameCallNext(hdr, data, result);
}
static i32 ClassMiddle (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE)
        ((FrameClassCreate *)data)->baseProc = ClassBottom;
    if (hdr->msgId == kMsg)
        *(u32 *)result += 2;
    return FrameCallNext(hdr, data, result);
}
static i32 ClassTop (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE)
        ((FrameClassCreate *)data)->baseProc = ClassMiddle;
    if (hdr->msgId == kMsg)
        *(u32 *)result += 1;
    return FrameCallNext(hdr, data, result);
}

static i32 Receiver (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == kBroadcast)
        *(u32 *)result += 1;
    return 0;
}

//============================================================================
// The references
//============================================================================
// Each a real call: the compiler may not fold the chain into one body, which no
// message chain could be either.
struct Handler {
    Handler * next = nullptr;
    virtual i32 Handle (u32 msgId, void * data, void * result) = 0;
    virtual ~Handler () {}
};
struct HandlerTop : Handler {
    __attribute__((noinline)) i32 Handle (u32 msgId, void * data, void * result) override {
        *(u32 *)result += 1;
        return next ? next->Handle(msgId, data, result) : 0;
    }
};
struct HandlerMiddle : Handler {
    __attribute__((noinline)) i32 Handle (u32 msgId, void * data, void * result) override {
        *(u32 *)result += 2;
        return next ? next->Handle(msgId, data, result) : 0;
    }
};
struct HandlerBottom : Handler {
    __attribute__((noinline)) i32 Handle (u32 msgId, void * data, void * result) override {
        *(u32 *)result += 3;
        return next ? next->Handle(msgId, data, result) : 0;
    }
};

typedef void (*PlainReceiver)(void * data, void * result);
static void PlainReceive (void * data, void * result) {
    *(u32 *)result += 1;
}

int main () {
    if (!BenchFrameStart("FrameBench", true))
        return 1;
    s_now = TimeGetSystemMs();

    // A message through three classes.
    FrameId chain = FrameCreate(0, 0, 0, ClassTop, nullptr, nullptr);
    u32     sum   = 0;
    double  send  = BenchTime([&] {
        for (unsigned i = 0; i < kSends; ++i)
            FrameSend(chain, kMsg, nullptr, &sum);
    });
    BenchKeep(sum);

    HandlerTop    top;
    HandlerMiddle middle;
    HandlerBottom bottom;
    top.next              = &middle;
    middle.next           = &bottom;
    Handler * volatile first = &top;
    u32     refSum   = 0;
    double  virtuals = BenchTime([&] {
        for (unsigned i = 0; i < kSends; ++i)
            first->Handle(kMsg, nullptr, &refSum);
    });
    BenchKeep(refSum);
    BenchReport("FrameSend, 3 classes + FrameCallNext", send, "3 chained virtual calls", virtuals, kSends);
    printf("goal: ratio within 4: %s\n", send <= 4.0 * virtuals ? "met" : "missed");

    // A broadcast to 1,000 registered frames.
    for (unsigned i = 0; i < kFrames; ++i)
        FrameRegister(FrameCreate(0, 0, (i32)i + 1, Receiver, nullptr, nullptr), kBroadcast);
    u32    heard     = 0;
    double broadcast = BenchTime([&] {
        for (unsigned i = 0; i < kBroadcasts; ++i)
            FrameBroadcast(kBroadcast, nullptr, &heard);
    });
    BenchKeep(heard);

    static PlainReceiver s_receivers[kFrames];
    for (PlainReceiver & receiver : s_receivers)
        receiver = PlainReceive;
    PlainReceiver * volatile receivers = s_receivers;
    u32    plainHeard = 0;
    double plain      = BenchTime([&] {
        for (unsigned i = 0; i < kBroadcasts; ++i)
            for (unsigned f = 0; f < kFrames; ++f)
                receivers[f](nullptr, &plainHeard);
    });
    BenchKeep(plainHeard);
    BenchReport("FrameBroadcast to 1,000 frames", broadcast, "1,000 function pointers", plain, kBroadcasts);
    printf("goal: ratio within 3: %s\n", broadcast <= 3.0 * plain ? "met" : "missed");
    printf("checks: %u %u %u %u\n", sum / 6, refSum / 6, heard / kFrames, plainHeard / kFrames);

    BenchFrameStop();
    return 0;
}
