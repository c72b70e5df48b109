// ExeTimer: self-scheduling timers whose procedures run one at a time on the "ExeTimer" thread.
#pragma once

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Types.h"

struct ExeTimer;

// Returns the delay in ms until the next call, or EXE_TIMER_STOP to stop the
// timer. Other negative results are a fault: reported once per timer, and
// the timer runs again after EXE_TIMER_NEGATIVE_DELAY_MS.
typedef int (*ExeTimerProc)(void * param);

#define EXE_TIMER_STOP               (-1)
#define EXE_TIMER_NEGATIVE_DELAY_MS  120000

enum {
    // ExeTimerSet: only ever move a queued timer's due time earlier.
    EXE_TIMER_SET_EARLIER = 1,
};

enum {
    // ExeTimerDelete: return only once this timer's procedure is not running.
    EXE_TIMER_DELETE_WAIT = 1,
};

// Creates a timer that first fires after firstDelayMs (EXE_TIMER_STOP:
// created stopped). *timer is written before the timer can fire. context is
// made current on the timer thread while the procedure runs.
void    ExeTimerCreate (ExeTimer ** timer, ExeTimerProc proc, int firstDelayMs, void * param, PropContext * context);

// Sets the timer to fire after ms (EXE_TIMER_STOP: stop it, unless
// EXE_TIMER_SET_EARLIER is given). Callable from the timer's own procedure.
void    ExeTimerSet (ExeTimer * timer, int ms, unsigned flags);

// The timer thread frees the timer; it never fires again once the thread has
// seen the deletion. With EXE_TIMER_DELETE_WAIT the call returns once this
// timer's procedure is not running, except on the timer thread itself, where
// a procedure may delete any timer, its own included, without waiting.
void    ExeTimerDelete (ExeTimer * timer, unsigned flags);

// From the executive's exit routine: stops the timer thread (waiting for it
// up to timeoutMs) and frees deleted timers. A timer still queued, or an
// idle procedure still registered, is fatal.
void    ExeTimerShutdown (unsigned timeoutMs);

// The due time on the executive's ms clock (ExeTimeGetMs); false when the
// timer is not queued (stopped, running or deleted).
bool    ExeTimerGetDue (ExeTimer * timer, u32 * due);
