// CtlTabBench: one Tab walk over a dialog of 500 controls (25 boxes of 19 controls each), every control offered and
// refused, against a pre-order walk of the same tree held in a vector with the same tests of control, enabled and
// visible up the parents.
#include "Bench.h"
#include "BenchFrame.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/Ctl.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrForTest.h"

#include <vector>

static const unsigned kBoxes    = 25;
static const unsigned kPerBox   = 19;
static const unsigned kControls = kBoxes * (kPerBox + 1);
static const unsigned kWalks    = 2000;

// Counts the candidates and accepts none, so that the walk goes round the whole dialog.
static u32 Refuse (FrameId, void * user) {
    ++*(u32 *)user;
    return 0;
}

//============================================================================
// The reference: the same tree in pre-order, each node's parent by index.
//============================================================================
struct PlainNode {
    u32 parent;     // index; the dialog is its own parent
    u8  control;
    u8  disabled;
    u8  hidden;
};

typedef u32 (*PlainOffer)(u32 index, void * user);
static u32 PlainRefuse (u32, void * user) {
    ++*(u32 *)user;
    return 0;
}

__attribute__((noinline)) static void PlainWalk (const std::vector<PlainNode> & nodes, PlainOffer offer, void * user) {
    for (u32 i = 1; i < (u32)nodes.size(); ++i) {
        const PlainNode & node = nodes[i];
        if (!node.control)
            continue;
        bool ok = true;
        for (u32 at = i;; at = nodes[at].parent) {
            if (nodes[at].disabled || nodes[at].hidden) {
                ok = false;
                break;
            }
            if (!at)
                break;
        }
        if (ok && offer(i, user))
            return;
    }
}

int main () {
    if (!BenchFrameStart("CtlTabBench", true))
        return 1;

    FrameId                dialog = FrameCreate(0, 0, 0, CtlDefDlgProc, nullptr, nullptr);
    std::vector<PlainNode> nodes;
    nodes.push_back({ 0, 0, 0, 0 });
    for (unsigned b = 0; b < kBoxes; ++b) {
        FrameId box      = FrameCreate(dialog, CTL_STYLE_TAB_STOP, (i32)b, CtlDefProc, nullptr, nullptr);
        u32     boxIndex = (u32)nodes.size();
        nodes.push_back({ 0, 1, 0, 0 });
        for (unsigned c = 0; c < kPerBox; ++c) {
            FrameCreate(box, CTL_STYLE_TAB_STOP, (i32)c, CtlDefProc, nullptr, nullptr);
            nodes.push_back({ boxIndex, 1, 0, 0 });
        }
    }
    FrameId first = FrameGetRelative(dialog, FRAME_REL_FIRST_CHILD, 0);

    u32    offered = 0;
    double tab     = BenchTime([&] {
        for (unsigned i = 0; i < kWalks; ++i)
            CtlDefFindTabStop(first, 0, Refuse, &offered);
    });
    BenchKeep(offered);

    PlainOffer volatile offer     = PlainRefuse;
    u32                 refOffered = 0;
    double              plain      = BenchTime([&] {
        for (unsigned i = 0; i < kWalks; ++i)
            PlainWalk(nodes, offer, &refOffered);
    });
    BenchKeep(refOffered);

    BenchReport("Tab walk, dialog of 500 controls", tab, "pre-order walk of a vector", plain, kWalks);
    printf("goal: ratio within 5: %s\n", tab <= 5.0 * plain ? "met" : "missed");
    printf("checks: %u %u (of %u controls)\n", offered / kWalks / 5, refOffered / kWalks / 5, kControls);

    BenchFrameStop();
    return 0;
}
