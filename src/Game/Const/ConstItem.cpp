// ConstItem: books, material colours, colour names, elements, crafting formulas, starter equipment and the texts of item attributes and descriptions.
#include "Game/Const/ConstItemInt.h"

#include "Base/Rtl/Assert.h"

// The tables are game data of the archive's data set (generated source).
static const auto & s_book            = g_constItemBooks;
static const auto & s_materialColor   = g_constItemMaterialColors;
static const auto & s_attributeText   = g_constItemAttributeTexts;
static const auto & s_descriptionText = g_constItemDescriptionTexts;
static const auto & s_element         = g_constItemElements;
static const auto & s_formula         = g_constItemFormulas;
static const auto & s_starterItem     = g_constStarterItems;
static const auto & s_starterSecond   = g_constStarterSeconds;

static const u32 s_colorText[ITEM_COLORS] = {
    2156, 2157, 2158, 2159, 2160, 2161, 2162, 2163, 2164, 2165, 2166, 53231, 53649, 92318,
};

const ConstItemBook * ConstItemGetBook (unsigned book) {
    ASSERT(book < ITEM_BOOKS);
    return &s_book[book];
}

const ConstDyeRecord * ConstItemGetMaterialColor (unsigned color, unsigned material) {
    ASSERT(color < ITEM_COLORS);
    ASSERT(material < ITEM_MATERIALS);
    return &s_materialColor[material][color];
}

u32 ConstItemGetColorText (unsigned color) {
    ASSERT(color < ITEM_COLORS);
    return s_colorText[color];
}

const ConstItemElement * ConstItemGetElement (unsigned element) {
    ASSERT(element < ITEM_ELEMENTS);
    return &s_element[element];
}

const ConstItemFormula * ConstItemGetFormula (unsigned formula) {
    ASSERT(formula < ITEM_FORMULAS);
    return &s_formula[formula];
}

u32 ConstItemGetAttributeText (unsigned attribute) {
    ASSERT(attribute < ITEM_ATTRIBUTES);
    return s_attributeText[attribute];
}

u32 ConstItemGetDescriptionText (unsigned description) {
    ASSERT(description < ITEM_DESCRIPTIONS);
    return s_descriptionText[description];
}

u32 ConstItemGetStarterItem (unsigned chapter, unsigned profession, unsigned type, u32 * second) {
    ASSERT(chapter);
    ASSERT(chapter <= MISSION_CHAPTER_COUNT);
    ASSERT(profession < CHAR_PROFESSIONS);
    ASSERT(type < ITEM_STARTER_TYPES);
    if (second)
        *second = s_starterSecond[chapter - 1][type][profession];
    return s_starterItem[chapter - 1][type][profession];
}
