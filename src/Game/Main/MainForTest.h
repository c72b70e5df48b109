// MainForTest: the Main module's test-only interface; only tests and fuzz seams include it (and the module's own definitions).
#pragma once

#include "Game/Main/Main.h"

//============================================================================
// Main.h
//============================================================================
// Lets the next failure be told again.
void MainResetWriteFailureForTest ();
