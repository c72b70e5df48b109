// ImeForTest: the Ime module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Os/Win32/Ime/OsCtfInt.h"
#include "Base/Os/Win32/Ime/OsImeImm.h"

//============================================================================
// OsImeImm.h -- the product loads "imm32.dll" and asks the system.
//============================================================================
// Entries used instead of loading the manager (null: load it again).
void OsImeSetImmForTest (const OsImeImmProcs * procs);
// The active layout handle instead of the system's (0: the system's).
void OsImeSetLayoutForTest (u32 hkl);
// The IME file behind every layout (null name: ask the manager); clears the cache.
void OsImeSetIdentityForTest (const char * fileName, u16 major, u16 minor, u32 versionLs,
                              OsImeGetReadingStringProc getReadingString);
// Text services count as available whatever their start-up says.
void OsImeSetTextServicesForTest (bool available);
// GetKeyState replacement (null: the system's).
void OsImeSetKeyStateForTest (SHORT (* proc)(int vk));
// Takes the synthetic key presses of OsImeSendKey and OsImeSendKey2 (the
// virtual key) instead of the system's input (null: the system's).
void OsImeSetKeyPressForTest (void (* proc)(u8 vk));

//============================================================================
// OsCtfInt.h
//============================================================================
// A text store over the window (may be null) as CtfAttachWindow makes it,
// without text services; it becomes the store the edit-control calls reach.
// The caller owns one reference.
CtfTextStore * CtfTestCreateStore (HWND window);
// The UI-element sink over a test's element manager, as if advised; the
// caller owns one reference.
CtfUiSink * CtfTestCreateUiSink (ITfUIElementMgr * elements);
// Forgets the store and the sinks of a test and clears shutting down.
void CtfTestReset ();
