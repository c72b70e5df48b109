// EventForTest: the Event module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"

//============================================================================
// Event.h
//============================================================================
// TEST SEAM ONLY: the main contexts made from now on are bound to this
// worker number (0, the default: to the first worker that runs one), so that
// a test turning the context itself is never raced by the executive's
// workers, which run the idle procedures too.
void EventBindMainForTest (unsigned workerNumber);

//============================================================================
// EventInput.h
//============================================================================
// Clears the translation and the kept state.
void EventInputResetForTest ();
// Replaces the cursor capture calls; null restores the platform's.
void EventInputSetCursorProcsForTest (bool (*capture)(), void (*release)());
// Replaces the gamepad reader; null restores the platform's.
void EventInputSetGamepadProcForTest (bool (*getState)(unsigned index, OsGamepadState * state));
