// Language: the program language, an index 0..10 from the user's locale and later the UI.
#pragma once

// Before the first OsSetLanguage.
#define LANGUAGE_INVALID (-1)

// Values outside 0..10 store 0 (English).
void OsSetLanguage (int language);
// LANGUAGE_INVALID until set.
int  OsGetProgramLanguage ();
