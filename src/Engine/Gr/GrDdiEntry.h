// GrDdiEntry: what every back-end entry keeps: the one calling thread and a context slot per device index.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrDdi.h"

// The back-end's contexts by device index, and the one thread that may call it.
template <class Context>
class TGrDdiContexts {
public:
    TGrDdiContexts () : m_threadId(0), m_slots(4) {}

    // The first call fixes the thread; another thread's call is fatal. Makes
    // room for the device's slot.
    void Enter (u32 threadId, u32 deviceIndex) {
        if (!m_threadId)
            m_threadId = threadId;
        ASSERT_TEXT(m_threadId == threadId, "s_threadId == threadId");
        if (deviceIndex >= m_slots.Count()) {
            unsigned oldCount = m_slots.Count();
            m_slots.SetCount(deviceIndex + 1);
            for (unsigned i = oldCount; i < m_slots.Count(); ++i)
                m_slots[i] = nullptr;
        }
    }

    Context * Get (u32 deviceIndex) const { return deviceIndex < m_slots.Count() ? m_slots[deviceIndex] : nullptr; }
    void      Set (u32 deviceIndex, Context * context) { m_slots[deviceIndex] = context; }
    unsigned  SlotCount () const { return m_slots.Count(); }

    // Empty trailing slots go, and with the last context the owning thread,
    // so that a later device may be driven from another thread.
    void Trim () {
        unsigned count = m_slots.Count();
        while (count && !m_slots[count - 1])
            --count;
        m_slots.Trim(count);
        if (!count)
            m_threadId = 0;
    }

    typedef DdiResult (*DispatchProc)(u32 deviceIndex, Context * context, const DdiCommand * record, u32 * consumed);

    // The entry's walk of a queue: records laid end to end, each run through dispatch in single precision.
    // A lost device or a refused target is the back-end's own business (it resets later), so those answers
    // read as done; otherwise the last record's answer is the queue's, and no answer stops the walk.
    DdiResult Run (u32 threadId, u32 deviceIndex, u32 bytes, const void * records, DispatchProc dispatch) {
        Enter(threadId, deviceIndex);
        unsigned   precision = FpuSetPrecision(0);
        const u8 * cursor    = (const u8 *)records;
        u32        remaining = bytes;
        DdiResult  result    = DDI_OK;
        while (remaining) {
            u32 consumed = 0;
            // A command may empty or regrow the table: take the slot afresh for each record.
            result = dispatch(deviceIndex, Get(deviceIndex), (const DdiCommand *)cursor, &consumed);
            if (result == DDI_DEVICE_LOST || result == DDI_DRIVER_FAILED)
                result = DDI_OK;
            // A record that covers nothing would be run forever.
            ASSERT_TEXT(consumed >= sizeof(DdiCommand), "consumed >= sizeof(DdiCommand)");
            cursor += consumed;
            remaining -= consumed < remaining ? consumed : remaining;
        }
        FpuSetPrecision(precision);
        return result;
    }

private:
    u32               m_threadId;
    TArray<Context *> m_slots;
};
