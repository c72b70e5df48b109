// GrWindowForTest: the GrWindow module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Engine/Gr/Window/Win32/GrWindow.h"

//============================================================================
// GrWindow.h
//============================================================================
// GrWindowShow leaves the window invisible, so tests do not take the focus.
void GrWindowSetHiddenForTest (bool hidden);
// GrWindowCreate fails as it would on a machine without a usable desktop.
void GrWindowFailCreateForTest (bool fail);
// Replaces the system's sticky-keys setting (null: the system's again): set
// false reads the flags, true writes them; false when the call failed.
typedef bool (*GrWindowStickyKeysProc)(bool set, u32 * flags);
void GrWindowSetStickyKeysForTest (GrWindowStickyKeysProc proc);
// The process that counts as this one when a leftover launcher window is
// found (0: the real one).
void GrWindowSetProcessIdForTest (u32 processId);
// Replaces the system's cursor confinement (null: the system's again): the
// rectangle the cursor is to stay in, null to set it free. The system keeps
// one confinement for the whole desktop, which every other program on it may
// change at any moment, so a test cannot read its window's back from there.
typedef void (*GrWindowClipCursorProc)(const GrWindowRect * rect);
void GrWindowSetClipCursorForTest (GrWindowClipCursorProc proc);
