// MainForTest: the Main module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Main/Main.h"

//============================================================================
// Main.h
//============================================================================
// Lets the next failure be told again.
void MainResetWriteFailureForTest ();
