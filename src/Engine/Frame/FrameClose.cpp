// FrameClose: the close request, which a frame's classes or its parent may refuse.
// LEAST STAND-IN: the close request alone; the UI frame system brings it with its frames' full life.
#include "Engine/Frame/Frame.h"

#include "Base/Rtl/Assert.h"

int FrameTryClose (FrameRecord * frame) {
    ASSERT(frame);
    // Any handler below may destroy the frame; the kept id tells, and the
    // record must not be touched again once it names nothing.
    u32 id      = frame->id;
    u32 refusal = 0;

    FrameMsgDispatch(frame, FRAME_MSG_CLOSE_QUERY, nullptr, &refusal);
    if (!IdMgrIsValid(id))
        return 1;
    if (refusal)
        return 0;

    FrameMsgNotify(frame, FRAME_NOTIFY_CLOSE_REQUEST, nullptr, &refusal);
    if (!IdMgrIsValid(id))
        return 1;
    if (refusal)
        return 0;

    FrameFreeRecord(frame);
    return 1;
}
