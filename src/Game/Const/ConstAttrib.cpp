// ConstAttrib: the 51 attributes with their professions, texts and primary flags, and their order by profession.
#include "Game/Const/ConstInt.h"

#include "Base/Rtl/Assert.h"

struct Attrib {
    u32 profession;             // CHAR_ATTRIB_PROFESSION_NONE: of no profession
    u32 attribId;               // = its index
    u32 nameText;
    u32 descText;
    u32 primary;
};

static const Attrib s_attrib[CHAR_ATTRIBS] = {
    { 5, 0, 2078, 2079, 1 },
    { 5, 1, 2080, 2081, 0 },
    { 5, 2, 2082, 2083, 0 },
    { 5, 3, 2084, 2085, 0 },
    { 4, 4, 2086, 2087, 0 },
    { 4, 5, 2090, 2091, 0 },
    { 4, 6, 2092, 2093, 1 },
    { 4, 7, 2088, 2089, 0 },
    { 6, 8, 2094, 2095, 0 },
    { 6, 9, 2096, 2097, 0 },
    { 6, 10, 2100, 2101, 0 },
    { 6, 11, 2102, 2103, 0 },
    { 6, 12, 2098, 2099, 1 },
    { 3, 13, 2106, 2107, 0 },
    { 3, 14, 2110, 2111, 0 },
    { 3, 15, 2108, 2109, 0 },
    { 3, 16, 2104, 2105, 1 },
    { 1, 17, 2112, 2113, 1 },
    { 1, 18, 2114, 2115, 0 },
    { 1, 19, 2116, 2117, 0 },
    { 1, 20, 2118, 2119, 0 },
    { 1, 21, 2120, 2121, 0 },
    { 2, 22, 2128, 2129, 0 },
    { 2, 23, 2130, 2131, 1 },
    { 2, 24, 2132, 2133, 0 },
    { 2, 25, 2134, 2135, 0 },
    { 11, 26, 2122, 2123, 0 },
    { 11, 27, 2124, 2125, 0 },
    { 11, 28, 2126, 2127, 0 },
    { 7, 29, 2138, 2139, 0 },
    { 7, 30, 2140, 2141, 0 },
    { 7, 31, 2142, 2143, 0 },
    { 8, 32, 2144, 2145, 0 },
    { 8, 33, 2148, 2149, 0 },
    { 8, 34, 2150, 2151, 0 },
    { 7, 35, 2136, 2137, 1 },
    { 8, 36, 2146, 2147, 1 },
    { 9, 37, 36640, 36641, 0 },
    { 9, 38, 34005, 34006, 0 },
    { 9, 39, 36890, 36914, 0 },
    { 9, 40, 36915, 36916, 1 },
    { 10, 41, 36642, 36643, 0 },
    { 10, 42, 36917, 36918, 0 },
    { 10, 43, 36919, 36920, 0 },
    { 10, 44, 36921, 36922, 1 },
    { 11, 45, 71982, 71983, 0 },
    { 11, 46, 100257, 100258, 0 },
    { 11, 47, 100261, 100262, 0 },
    { 11, 48, 100259, 100260, 0 },
    { 11, 49, 100263, 100264, 0 },
    { 11, 50, 100265, 100266, 0 },
};

u32 ConstAttribGetNameText (unsigned index) {
    ASSERT(index < arrsize(s_attrib));
    return s_attrib[index].nameText;
}

u32 ConstAttribGetDescText (unsigned index) {
    ASSERT(index < arrsize(s_attrib));
    return s_attrib[index].descText;
}

u32 ConstAttribGetProfession (unsigned index) {
    ASSERT(index < arrsize(s_attrib));
    return s_attrib[index].profession;
}

bool ConstAttribIsPrimary (unsigned index) {
    ASSERT(index < arrsize(s_attrib));
    return s_attrib[index].primary != 0;
}

//============================================================================
// Order by profession
//============================================================================
static const Attrib * s_attribIndex[CHAR_ATTRIBS];
static bool           s_attribIndexBuilt;

static u32 AttribProfessionKey (const void * record) {
    return ((const Attrib *)record)->profession;
}

void ConstAttribBuildIndex () {
    for (unsigned i = 0; i < CHAR_ATTRIBS; ++i)
        s_attribIndex[i] = &s_attrib[i];
    ConstIndexSort((const void **)s_attribIndex, CHAR_ATTRIBS, AttribProfessionKey);
    s_attribIndexBuilt = true;
}

static u32 AttribIndexProfession (unsigned position) {
    return s_attribIndex[position]->profession;
}

unsigned ConstAttribEnumByProfession (unsigned profession, unsigned * cursor) {
    ASSERT(s_attribIndexBuilt);
    unsigned position = ConstSortedEnum(CHAR_ATTRIBS, AttribIndexProfession, profession, cursor);
    return position < CHAR_ATTRIBS ? s_attribIndex[position]->attribId : CHAR_ATTRIBS;
}
