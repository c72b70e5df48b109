// GrDdiEntry: what every back-end entry keeps: the one calling thread and a context slot per device index.
#pragma once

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

private:
    u32               m_threadId;
    TArray<Context *> m_slots;
};
