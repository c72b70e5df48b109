// GmRegion: which regions may play together and which languages a region's districts use.
#pragma once

#include "Base/Rtl/Types.h"

// `other` GM_REGION_ANY_SHARED stands for any region of the shared group.
#define GM_REGION_ANY_SHARED (-2)

// True when both regions lie in one group (0-4; 5; 6); with
// GM_REGION_ANY_SHARED, when the region lies in the shared group 0-4.
bool             GmRegionIsCompatible (int region, int other);
// The language of a district: the language itself where the region runs
// districts of it, else 0.
unsigned         GmRegionGetLanguage (unsigned region, unsigned language);
// The district languages of a region and their count.
const unsigned * GmRegionGetDistrictKind (unsigned region, unsigned * count);
