// GrDdiUpcall: the core's mode and window services as a back-end reaches them, through the upcall table that
// came with its device's creation command.
#pragma once

#include "Engine/Gr/GrDdi.h"

// Through the table rather than by direct calls, so that a back-end driven by another core (the tests' fake
// ones) reaches that core's services. An entry the table lacks reads as absent. Context is a back-end's
// device context: it holds `upcalls` and `deviceIndex`.
namespace GrDdiUpcall {

template <class Context>
GrUpcall Entry (const Context * context, u32 index) {
    return context->upcalls ? context->upcalls->entry[index] : nullptr;
}

// The core's current mode; false when it has none.
template <class Context>
bool GetMode (const Context * context, u32 * mode) {
    typedef bool (*Proc)(u32, u32 *);
    Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MODE);
    return proc && proc(context->deviceIndex, mode);
}

template <class Context>
void SetMode (const Context * context, u32 mode, bool markUpdate) {
    typedef void (*Proc)(u32, u32, bool);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_SET_MODE))
        proc(context->deviceIndex, mode, markUpdate);
}

// A metric of the core's current mode; false when the mode does not set it (or there is no mode).
template <class Context>
bool GetMetric (const Context * context, u32 metric, u32 * value) {
    typedef bool (*Proc)(u32, u32, u32 *);
    Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MODE_METRIC);
    u32  mode;
    return proc && GetMode(context, &mode) && proc(context->deviceIndex, metric, value);
}

template <class Context>
u32 GetMetricOr (const Context * context, u32 metric, u32 absent) {
    u32 value;
    return GetMetric(context, metric, &value) ? value : absent;
}

template <class Context>
void SetMetric (const Context * context, u32 mode, u32 metric, u32 value, bool markUpdate) {
    typedef void (*Proc)(u32, u32, u32, u32, bool);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_SET_MODE_METRIC))
        proc(context->deviceIndex, mode, metric, value, markUpdate);
}

// The word the core keeps with the mode (the parent window handed to the device window), 0 without one.
template <class Context>
u32 GetModeState (const Context * context) {
    typedef u32 (*Proc)(u32);
    Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MODE_STATE);
    return proc ? proc(context->deviceIndex) : 0;
}

template <class Context>
const char * GetTitle (const Context * context, const char * absent) {
    typedef const char * (*Proc)(u32);
    Proc         proc  = (Proc)Entry(context, GR_UPCALL_GET_WINDOW_TITLE);
    const char * title = proc ? proc(context->deviceIndex) : nullptr;
    return title ? title : absent;
}

} // namespace GrDdiUpcall
