// CharCli: the character client: the controlled character and what is sent on its behalf.
#pragma once

#include "Base/Rtl/Types.h"

// Sends the character preference blob; false when there is no controlled character.
bool CharCliSavePrefData (unsigned bytes, const void * data);
