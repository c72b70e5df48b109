// BenchDevice: an interactive property context and a validated null device whose commands the test tree's
// recording back-end takes, for benchmarks of the graphics core's callers outside an event context.
#pragma once

#include "../tests/Engine/Gr/GrTestBackend.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrForTest.h"

#include <stdio.h>

class CBenchDevice {
public:
    explicit CBenchDevice (const char * name) {
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        // Where the event engine counts as running (a program linking the
        // map does), time is read from the context: it gets a clock.
        TimeContextSet(0x01D0000000000000ull, 1);
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        if (!m_device) {
            printf("%s: no device\n", name);
            return;
        }
        GrDeviceSetDefault(m_device);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceValidate(m_device);
    }
    ~CBenchDevice () {
        if (m_device)
            HandleClose(m_device);
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    bool Ok () const { return m_device != nullptr; }
    GrTestBackend::Backend & Backend () { return m_backend; }

private:
    GrTestBackend::Backend m_backend;
    PropContext *          m_context = nullptr;
    HGrDevice              m_device  = nullptr;
};
