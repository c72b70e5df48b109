// ConstForTest: the Const module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Const/Const.h"

//============================================================================
// Const.h
//============================================================================
// TEST SEAMS ONLY: the code-page class and program language the embedded
// texts are chosen by (negative: the system's again).
void         ConstSetLocaleForTest (int charset, int language);
// One cell of the embedded texts, whatever the locale.
const char * ConstTxtEmbGetColumnForTest (unsigned textEmb, unsigned language);
// The weekly rotations' choices at a time in minutes since 2001.
void         ConstCharGetWeeklyChoicesForTest (u32 minutes, u32 * choiceA, u32 * choiceB);
