// Composite: the composite data (archive file 13,290) shared by the game's models.
#pragma once

#include "Base/Rtl/Types.h"

#define COMPOSITE_FILE_ID 13290

// When the game starts.
void CompositeLoadData ();
// On quit.
void CompositeReleaseAll ();
bool CompositeIsLoaded ();
