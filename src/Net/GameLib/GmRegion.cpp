// GmRegion: which regions may play together and which languages a region's districts use.
#include "Net/GameLib/GmRegion.h"
#include "Base/Rtl/Assert.h"

namespace {

const unsigned REGIONS               = 7;
const unsigned REGION_MULTILINGUAL   = 2;
const unsigned s_regionGroup[REGIONS] = { 0, 0, 0, 0, 0, 5, 6 };
const unsigned s_multilingual[]      = { 0, 2, 3, 4, 5, 9, 10 };
const unsigned s_singleLanguage[]    = { 0 };

} // namespace

bool GmRegionIsCompatible (int region, int other) {
    if ((unsigned)region >= REGIONS)
        return false;
    if (other == GM_REGION_ANY_SHARED)
        return s_regionGroup[region] == 0;
    if ((unsigned)other >= REGIONS)
        return false;
    return s_regionGroup[region] == s_regionGroup[other];
}

unsigned GmRegionGetLanguage (unsigned region, unsigned language) {
    if (region != REGION_MULTILINGUAL)
        return 0;
    for (unsigned known : s_multilingual) {
        if (known == language)
            return language;
    }
    return 0;
}

const unsigned * GmRegionGetDistrictKind (unsigned region, unsigned * count) {
    ASSERT(count);
    if (region == REGION_MULTILINGUAL) {
        *count = arrsize(s_multilingual);
        return s_multilingual;
    }
    *count = arrsize(s_singleLanguage);
    return s_singleLanguage;
}
