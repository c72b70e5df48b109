// CtlImeWinPending: minimal input-method windows until the real ones arrive: they take the edit's reports and
// show nothing.
#include "Engine/Controls/CtlInt.h"

i32 CtlImeCandProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        ((FrameClassCreate *)data)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == CTL_IME_MSG_REPORT)
        return 0;
    return FrameCallNext(hdr, data, result);
}

i32 CtlImeReadingProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        ((FrameClassCreate *)data)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == CTL_IME_MSG_REPORT)
        return 0;
    return FrameCallNext(hdr, data, result);
}
