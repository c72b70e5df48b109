// CtlInstance: the frame procedure template over an object type with virtual handlers and a layout: the object
// lives from the frame's message 9 to its message 11 and lays the children out on messages 55 and 56.
#pragma once

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Controls/Ctl.h"

#include <new>

// The object a CtlInstance frame holds; T derives from it.
class CtlInstanceBase {
public:
    virtual ~CtlInstanceBase () {}
    // T builds its children and its layout nodes here.
    virtual void OnCreate (Ui::CLayout * layout) {}
    // Every message but 4 to 6, 9, 11, 55 and 56; default processing follows.
    virtual void OnMessage (const FrameMsgHdr * hdr, void * data, void * result) {}

    FrameId     m_frameId = 0;
    Ui::CLayout m_layout;
};

template <class T>
class CtlInstance {
public:
    static i32 Proc (const FrameMsgHdr * hdr, void * data, void * result) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: {
                ASSERT_TEXT(!*hdr->param, "!*hdr.param");
                void * memory = MemAlloc(sizeof(T), 0, __FILE__, __LINE__);
                T *    ptr    = new (memory) T();
                *hdr->param   = static_cast<CtlInstanceBase *>(ptr);
                ASSERT_TEXT(Ptr(hdr) == ptr, "Ptr(hdr) == ptr");
                ptr->m_frameId = hdr->frameId;
                ptr->m_layout.SetFrame(hdr->frameId);
                ptr->OnCreate(&ptr->m_layout);
                return FrameCallNext(hdr, data, result);
            }
            case FRAME_MSG_DESTROY: {
                T * ptr = Ptr(hdr);
                ptr->~T();
                MemFree(ptr);
                *hdr->param = nullptr;
                return FrameCallNext(hdr, data, result);
            }
            case FRAME_MSG_CLIENT_RESIZED: {
                const FrameClientResizedData * placed = (const FrameClientResizedData *)data;
                Ptr(hdr)->m_layout.Arrange(FrameRectF { 0, 0, placed->width, placed->height });
                return FrameCallNext(hdr, data, result);
            }
            case FRAME_MSG_MEASURE: {
                i32                      answer  = FrameCallNext(hdr, data, result);
                const FrameMeasureData * measure = (const FrameMeasureData *)data;
                T *                      ptr     = TryPtr(hdr);
                if (!ptr)
                    return answer;
                Vec2 dims;
                ptr->m_layout.Measure(&dims, Vec2 { measure->availWidth, measure->availHeight });
                if (dims.x || dims.y) {
                    measure->size[0] = dims.x;
                    measure->size[1] = dims.y;
                }
                return answer;
            }
            case FRAME_MSG_CLASS_CREATE:
            case FRAME_MSG_CLASS_INIT:
            case FRAME_MSG_CLASS_TERM:
                return FrameCallNext(hdr, data, result);
            default: {
                ASSERT_TEXT(hdr->param == nullptr || *hdr->param != nullptr, "hdr.param == NULL || *hdr.param != NULL");
                if (hdr->param)
                    Ptr(hdr)->OnMessage(hdr, data, result);
                return FrameCallNext(hdr, data, result);
            }
        }
    }

private:
    static T * TryPtr (const FrameMsgHdr * hdr) {
        return hdr->param && *hdr->param ? static_cast<T *>((CtlInstanceBase *)*hdr->param) : nullptr;
    }
    static T * Ptr (const FrameMsgHdr * hdr) {
        T * ptr = TryPtr(hdr);
        ASSERT_TEXT(ptr, "Ptr(hdr)");
        return ptr;
    }
};
