// CtlListPending: a one-column list of fixed-height rows, enough for the drop list until the list lands.
// LEAST STAND-IN: the multi-column list; only insertion, hit test, selection, row count and measure.
#include "Engine/Controls/Ctl.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Controls/CtlInt.h"

#include <stdint.h>

struct CtlListPendingInstance {
    TArray<u32> states { 16 };
    u32         selection = (u32)-1;
};

static CtlListPendingInstance * PendingInstance (const FrameMsgHdr * hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CtlListPendingInstance *)*hdr->param;
}

i32 CtlListProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            return 0;
        case FRAME_MSG_CREATE:
            CtlInstanceCreate<CtlListPendingInstance>(hdr);
            break;
        case FRAME_MSG_DESTROY:
            CtlInstanceDestroy(hdr, PendingInstance(hdr));
            break;
        case FRAME_MSG_MEASURE: {
            i32                      answer  = FrameCallNext(hdr, data, result);
            const FrameMeasureData * measure = (const FrameMeasureData *)data;
            float                    height  = FrameGetFontHeight(hdr->frameId) * PendingInstance(hdr)->states.Count();
            measure->size[0]                 = measure->availWidth;
            measure->size[1] = measure->availHeight > 0 && height > measure->availHeight ? measure->availHeight : height;
            return answer;
        }
        case CTL_LIST_MSG_INSERT_ROW: {
            const CtlListItem * item = (const CtlListItem *)data;
            PendingInstance(hdr)->states.Add(item->state);
            return 0;
        }
        case CTL_LIST_MSG_GET_ROW_COUNT:
            *(u32 *)data = PendingInstance(hdr)->states.Count();
            return 0;
        case CTL_LIST_MSG_GET_SELECTION:
            *(u32 *)data = PendingInstance(hdr)->selection;
            return 0;
        case CTL_LIST_MSG_SELECT:
            PendingInstance(hdr)->selection = (u32)(uintptr_t)data;
            return 0;
        case CTL_LIST_MSG_HIT_TEST: {
            CtlListHitTest * hit = (CtlListHitTest *)data;
            FrameRectInfo    info;
            FrameGetRectInfo(&info, hdr->frameId);
            float row   = (info.height - hit->y) / FrameGetFontHeight(hdr->frameId);
            hit->row    = row >= 0 && row < PendingInstance(hdr)->states.Count() ? (u32)row : (u32)-1;
            hit->column = hit->row == (u32)-1 ? (u32)-1 : 0;
            return 0;
        }
    }
    return FrameCallNext(hdr, data, result);
}
