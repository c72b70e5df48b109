// ConstItemTest: the item, PvP, costume, store, guild, account-page, licence and credits tables and the store's order by category.
#include "Game/Const/ConstItem.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

//============================================================================
// Items
//============================================================================
TEST(ConstItem, ColorNames) {
    const u32 expected[ITEM_COLORS] = {
        2156, 2157, 2158, 2159, 2160, 2161, 2162, 2163, 2164, 2165, 2166, 53231, 53649, 92318,
    };
    for (unsigned color = 0; color < ITEM_COLORS; ++color)
        EXPECT_EQ(ConstItemGetColorText(color), expected[color]) << color;
    EXPECT_ASSERTION(ConstItemGetColorText(ITEM_COLORS), "color < ITEM_COLORS");
}

// The item-name builder reads these by the ids in modifier words; a text
// outside the string ids would make a coded string the text system refuses.
TEST(ConstItem, AttributeAndDescriptionTextsAreStringIdsOrNone) {
    for (unsigned i = 0; i < ITEM_ATTRIBUTES; ++i)
        EXPECT_LE(ConstItemGetAttributeText(i), TEXTSTRS) << i;
    for (unsigned i = 0; i < ITEM_DESCRIPTIONS; ++i)
        EXPECT_LE(ConstItemGetDescriptionText(i), TEXTSTRS) << i;
    EXPECT_ASSERTION(ConstItemGetAttributeText(ITEM_ATTRIBUTES), "attribute < ITEM_ATTRIBUTES");
    EXPECT_ASSERTION(ConstItemGetDescriptionText(ITEM_DESCRIPTIONS), "description < ITEM_DESCRIPTIONS");
}

TEST(ConstItem, StarterItems) {
    struct Case {
        unsigned chapter, profession, type;
        u32      item, second;
    };
    const Case cases[] = {
        { 1, 1, 0, 178, 3 },
        { 1, 2, 0, 368, 22 },
        { 1, 3, 0, 782, 16 },
        { 1, 4, 0, 817, 20 },
        { 1, 5, 0, 853, 32 },
        { 1, 6, 0, 888, 29 },
        { 1, 7, 0, 946, 11 },
        { 1, 8, 0, 1029, 12 },
        // No profession and the last starter type have none.
        { 1, 0, 0, 0, 0 },
        { 1, 1, 5, 0, 0 },
        { 5, 10, 5, 0, 0 },
    };
    for (const Case & c : cases) {
        u32 second = 0xFFFFFFFF;
        EXPECT_EQ(ConstItemGetStarterItem(c.chapter, c.profession, c.type, &second), c.item)
            << c.chapter << " " << c.profession << " " << c.type;
        EXPECT_EQ(second, c.second) << c.chapter << " " << c.profession << " " << c.type;
        EXPECT_EQ(ConstItemGetStarterItem(c.chapter, c.profession, c.type, nullptr), c.item);
    }
    // Every chapter has the first type for the first professions.
    for (unsigned chapter = 1; chapter <= MISSION_CHAPTER_COUNT; ++chapter)
        EXPECT_NE(ConstItemGetStarterItem(chapter, 1, 0, nullptr), 0u) << chapter;

    EXPECT_ASSERTION(ConstItemGetStarterItem(0, 1, 0, nullptr), "chapter");
    EXPECT_ASSERTION(ConstItemGetStarterItem(MISSION_CHAPTER_COUNT + 1, 1, 0, nullptr),
                     "chapter <= MISSION_CHAPTER_COUNT");
    EXPECT_ASSERTION(ConstItemGetStarterItem(1, CHAR_PROFESSIONS, 0, nullptr), "profession < CHAR_PROFESSIONS");
    EXPECT_ASSERTION(ConstItemGetStarterItem(1, 1, ITEM_STARTER_TYPES, nullptr), "type < ITEM_STARTER_TYPES");
}

// The item client requests each page's file and then the book's own; an
// empty row must give it nothing to request.
TEST(ConstItem, BooksAndTheirPages) {
    for (unsigned book = 0; book < ITEM_BOOKS; ++book) {
        const ConstItemBook * record = ConstItemGetBook(book);
        bool                  empty  = book == 5 || (book >= 16 && book <= 19);
        EXPECT_EQ(record->book, empty ? (u32)ITEM_BOOKS : book) << book;
        ASSERT_LE(record->pageFirst, record->pageEnd) << book;
        if (empty) {
            EXPECT_EQ(record->pageFirst, record->pageEnd) << book;
            EXPECT_EQ(record->fileId, 0u) << book;
            EXPECT_EQ(record->titleText, TEXTSTRS) << book;
            continue;
        }
        EXPECT_LE(record->kind, 4u) << book;
        for (const ConstItemBookPage * page = record->pageFirst; page != record->pageEnd; ++page)
            EXPECT_LE(page->column, 3u) << book;
    }
    EXPECT_ASSERTION(ConstItemGetBook(ITEM_BOOKS), "book < ITEM_BOOKS");
}

TEST(ConstItem, ElementsFormulasAndMaterialColors) {
    const ConstItemElement * element = ConstItemGetElement(0);
    EXPECT_EQ(element->nameText, 2527u);
    EXPECT_EQ(element->flags, 1u);
    EXPECT_EQ(element->displayPosition, 7u);
    EXPECT_ASSERTION(ConstItemGetElement(ITEM_ELEMENTS), "element < ITEM_ELEMENTS");

    // The crafting windows index the element table with every material.
    for (unsigned formula = 0; formula < ITEM_FORMULAS; ++formula) {
        const ConstItemFormula * record = ConstItemGetFormula(formula);
        ASSERT_LE(record->materialCount, (u32)ITEM_FORMULA_MATERIALS) << formula;
        for (unsigned m = 0; m < record->materialCount; ++m)
            EXPECT_LT(record->materials[m].element, (u32)ITEM_ELEMENTS) << formula;
    }
    EXPECT_ASSERTION(ConstItemGetFormula(ITEM_FORMULAS), "formula < ITEM_FORMULAS");

    // Material-major: five bytes per colour, fourteen colours per material.
    const u8 * base = ConstItemGetMaterialColor(0, 0)->b;
    EXPECT_EQ(ConstItemGetMaterialColor(3, 2)->b - base, 2 * 70 + 3 * 5);
    EXPECT_EQ(ConstItemGetMaterialColor(ITEM_COLORS - 1, ITEM_MATERIALS - 1)->b - base,
              ITEM_MATERIALS * ITEM_COLORS * 5 - 5);
    EXPECT_ASSERTION(ConstItemGetMaterialColor(ITEM_COLORS, 0), "color < ITEM_COLORS");
    EXPECT_ASSERTION(ConstItemGetMaterialColor(0, ITEM_MATERIALS), "material < ITEM_MATERIALS");
}

TEST(ConstItem, PvpItemsAndUnlocks) {
    const ConstItemPvpItem * none = ConstItemPvpGetItem(0);
    EXPECT_EQ(none->valid, 0u);
    EXPECT_EQ(none->nameText, TEXTSTRS);
    EXPECT_EQ(none->itemType, 46u);
    EXPECT_EQ(none->profession, (u32)ITEM_PVP_PROFESSION_ANY);
    EXPECT_EQ(none->codeCount, 0u);

    const ConstItemPvpUnlock * noUpgrade = ConstItemPvpGetUnlock(0);
    EXPECT_EQ(noUpgrade->valid, 0u);
    EXPECT_EQ(noUpgrade->nameText, TEXTSTRS);
    EXPECT_EQ(noUpgrade->itemType, 46u);
    EXPECT_EQ(noUpgrade->flags, 1u);
    EXPECT_EQ(noUpgrade->profession, (u32)ITEM_PVP_PROFESSION_ANY);
    EXPECT_EQ(noUpgrade->sortWord, 0u);

    // The tooltips run each real item's code through the name builder.
    for (unsigned i = 1; i < ITEM_PVP_ITEM_COUNT; ++i) {
        const ConstItemPvpItem * item = ConstItemPvpGetItem(i);
        if (!item->valid)
            continue;
        EXPECT_LT(item->itemType, 46u) << i;
        EXPECT_LE(item->profession, (u32)ITEM_PVP_PROFESSION_ANY) << i;
        EXPECT_TRUE(!item->codeCount || item->code) << i;
    }
    for (unsigned i = 1; i < ITEM_PVP_UNLOCK_COUNT; ++i) {
        const ConstItemPvpUnlock * unlock = ConstItemPvpGetUnlock(i);
        if (!unlock->valid)
            continue;
        EXPECT_LE(unlock->profession, (u32)ITEM_PVP_PROFESSION_ANY) << i;
        EXPECT_TRUE(!unlock->valueCount || unlock->values) << i;
    }
    EXPECT_ASSERTION(ConstItemPvpGetItem(ITEM_PVP_ITEM_COUNT), "index < ITEM_PVP_ITEM_COUNT");
    EXPECT_ASSERTION(ConstItemPvpGetUnlock(ITEM_PVP_UNLOCK_COUNT), "unlockIndex < ITEM_PVP_UNLOCK_COUNT");
}

//============================================================================
// Costumes
//============================================================================
TEST(ConstCostume, PartsOfTheFirstSets) {
    struct Case {
        unsigned set, profession;
        u32      parts[COSTUME_BODY_PARTS];
        u32      hat;
    };
    const Case cases[] = {
        { 1, 0, { 2532, 2535, 2534, 2533 }, 2531 },
        { 1, 1, { 2544, 2547, 2546, 2545 }, 2543 },
        { 1, 9, { 2616, 2619, 2618, 2617 }, 2615 },
        // Profession 10 has no column.
        { 1, 10, { 0, 0, 0, 0 }, 0 },
    };
    for (const Case & c : cases) {
        for (unsigned slot = 0; slot < COSTUME_BODY_PARTS; ++slot)
            EXPECT_EQ(ConstCostumeBodyGetPart(c.set, slot, c.profession), c.parts[slot]) << c.profession << " " << slot;
        EXPECT_EQ(ConstCostumeHatGetPart(c.set, c.profession), c.hat) << c.profession;
    }
    const u32 hats[] = { 2531, 2543, 2555, 2567, 2579, 2591, 2627, 2639, 2603, 2615 };
    for (unsigned profession = 0; profession < arrsize(hats); ++profession)
        EXPECT_EQ(ConstCostumeHatGetPart(1, profession), hats[profession]) << profession;
}

TEST(ConstCostume, FindBySlotThreeAndHeadgear) {
    struct Case {
        u32      key;
        unsigned profession;
        unsigned body, hat;
    };
    const Case cases[] = {
        { 2545, 1, 1, 0 },  { 2533, 0, 1, 0 },
        { 2617, 9, 1, 0 },  { 2544, 1, 0, 0 }, // slot 0 of the set: only slot 3 is looked at
        { 2545, 0, 0, 0 },                     // another profession's column
        { 2545, 10, 0, 0 },                    // no column at all
        { 2543, 1, 0, 1 },  { 2615, 9, 0, 1 },
        { 2615, 8, 0, 0 },  { 123456789, 3, 0, 0 },
    };
    for (const Case & c : cases) {
        EXPECT_EQ(ConstCostumeBodyFind(c.key, c.profession), c.body) << c.key << " " << c.profession;
        EXPECT_EQ(ConstCostumeGetForProfession(c.key, c.profession), c.hat) << c.key << " " << c.profession;
    }
    // The composite finds a costume by its part: every set must be the first
    // with its part, or the later one could never be worn.
    for (unsigned profession = 0; profession < 10; ++profession) {
        for (unsigned set = 1; set <= COSTUME_BODY_COUNT; ++set)
            EXPECT_EQ(ConstCostumeBodyFind(ConstCostumeBodyGetPart(set, 3, profession), profession), set);
        for (unsigned set = 1; set <= COSTUME_HAT_COUNT; ++set)
            EXPECT_EQ(ConstCostumeGetForProfession(ConstCostumeHatGetPart(set, profession), profession), set);
    }
}

TEST(ConstCostume, AurasAndBounds) {
    for (unsigned set = 1; set <= COSTUME_BODY_COUNT; ++set)
        EXPECT_EQ(ConstCostumeBodyGetAura(set), set >= 22 ? 0u : (u32)COSTUME_AURA_NONE) << set;
    for (unsigned set = 1; set <= COSTUME_HAT_COUNT; ++set) {
        u32 expected = set == 12 ? 41 : set == 49 ? 43 : set == 50 ? 42 : COSTUME_AURA_NONE;
        EXPECT_EQ(ConstCostumeHatGetAura(set), expected) << set;
    }
    EXPECT_ASSERTION(ConstCostumeBodyGetAura(0), "set - 1 < COSTUME_BODY_COUNT");
    EXPECT_ASSERTION(ConstCostumeBodyGetAura(COSTUME_BODY_COUNT + 1), "set - 1 < COSTUME_BODY_COUNT");
    EXPECT_ASSERTION(ConstCostumeHatGetAura(0), "set - 1 < COSTUME_HAT_COUNT");
    EXPECT_ASSERTION(ConstCostumeHatGetAura(COSTUME_HAT_COUNT + 1), "set - 1 < COSTUME_HAT_COUNT");
    EXPECT_ASSERTION(ConstCostumeBodyGetPart(0, 0, 1), "set - 1 < COSTUME_BODY_COUNT");
    EXPECT_ASSERTION(ConstCostumeBodyGetPart(1, 4, 1), "slot < 4");
    EXPECT_ASSERTION(ConstCostumeBodyGetPart(1, 0, CHAR_PROFESSIONS), "profession < CHAR_PROFESSIONS");
    EXPECT_ASSERTION(ConstCostumeHatGetPart(COSTUME_HAT_COUNT + 1, 1), "set - 1 < COSTUME_HAT_COUNT");
    EXPECT_ASSERTION(ConstCostumeHatGetPart(1, CHAR_PROFESSIONS), "profession < CHAR_PROFESSIONS");
    EXPECT_ASSERTION(ConstCostumeBodyFind(2545, CHAR_PROFESSIONS), "profession < CHAR_PROFESSIONS");
    EXPECT_ASSERTION(ConstCostumeGetForProfession(2543, CHAR_PROFESSIONS), "profession < CHAR_PROFESSIONS");
}

//============================================================================
// Store
//============================================================================
class ConstStoreStartup : public ::testing::Test {
protected:
    void SetUp () override { ConstStartupInit(); }
};

static std::vector<u32> RunIndexes (unsigned category) {
    ConstStoreRun    run = ConstStoreGetCategory(category);
    std::vector<u32> indexes;
    for (const ConstStoreEntry * const * at = run.first; at <= run.last; ++at)
        indexes.push_back((*at)->index);
    return indexes;
}

static std::vector<u32> Range (u32 first, u32 last) {
    std::vector<u32> out;
    for (u32 i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

static std::vector<u32> Join (std::initializer_list<std::vector<u32>> parts) {
    std::vector<u32> out;
    for (const std::vector<u32> & part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The store windows show each category in this order, equal categories as the
// index sort leaves them.
TEST_F(ConstStoreStartup, CategoriesInTheirShownOrder) {
    const std::vector<u32> category0 =
        Join({ { 33 }, Range(1, 18), { 43, 65, 64, 66, 36, 0, 48, 47, 46, 45, 44, 67, 31, 32, 63, 34, 35 } });
    const std::vector<u32> category1 = Join({ { 29, 30, 38, 39, 40, 41, 21, 28, 27, 26, 25, 24, 37, 49, 23 },
                                              Range(51, 62),
                                              { 22, 42, 20, 19, 50 },
                                              Range(68, 99) });
    ASSERT_EQ(category0.size(), 36u);
    ASSERT_EQ(category1.size(), 64u);
    EXPECT_EQ(RunIndexes(0), category0);
    EXPECT_EQ(RunIndexes(1), category1);
    // The runs are positions 0..35 and 36..99 of one index.
    ConstStoreRun first  = ConstStoreGetCategory(0);
    ConstStoreRun second = ConstStoreGetCategory(1);
    EXPECT_EQ(first.last - first.first, 35);
    EXPECT_EQ(second.first, first.last + 1);
    EXPECT_EQ(second.last - second.first, 63);
    EXPECT_ASSERTION(ConstStoreGetCategory(2), "category < s_categories");

    // A second start-up builds the same runs.
    ConstStartupInit();
    EXPECT_EQ(RunIndexes(1), category1);
    EXPECT_ASSERTION(ConstStoreGetCategory(2), "category < s_categories");
}

TEST(ConstStore, EntriesAndLanguageVariants) {
    std::vector<u32> variants(CONST_STORE_ENTRIES, 0);
    for (unsigned first : { 0u, 7u }) {
        for (unsigned i = 0; i < 6; ++i)
            variants[first + i] = i + 1;
    }
    for (unsigned first : { 31u, 37u, 43u }) {
        for (unsigned i = 0; i < 6; ++i)
            variants[first + i] = i + 1;
    }
    u32 sharedFile = ConstStoreGet(0)->files[2];
    for (unsigned i = 0; i < CONST_STORE_ENTRIES; ++i) {
        const ConstStoreEntry * entry = ConstStoreGet(i);
        EXPECT_EQ(entry->index, i);
        EXPECT_EQ(entry->languageVariant, variants[i]) << i;
        EXPECT_LE(entry->category, 1u) << i;
        EXPECT_EQ(entry->files[2], sharedFile) << i;
    }
    EXPECT_ASSERTION(ConstStoreGet(CONST_STORE_ENTRIES), "index < arrsize(s_store)");

    struct Case {
        unsigned kind, language;
        u32      variant;
    };
    const Case cases[] = {
        { 0, 2, 1 }, { 1, 3, 1 }, { 3, 5, 1 }, { 2, 0, 2 }, { 2, 1, 2 },  { 2, 2, 3 },
        { 2, 3, 5 }, { 2, 4, 4 }, { 2, 5, 6 }, { 2, 6, 2 }, { 2, 10, 2 }, { 2, 17, 2 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(ConstStoreGetLanguageVariant(c.kind, c.language), c.variant) << c.kind << " " << c.language;
}

//============================================================================
// Guild
//============================================================================
TEST(ConstGuild, ServiceCosts) {
    const u32 prices[GUILD_SERVICES] = {
        1000, 10000, 100000, 50000, 100000, 100000, 25000, 50000, 100000, 10000, 25000, 10000, 10000, 10000, 10000,
    };
    for (unsigned service = 0; service < GUILD_SERVICES; ++service) {
        u32 gold = 0, second = 7;
        ConstGuildGetServiceCost(service, &gold, &second);
        EXPECT_EQ(gold, prices[service]) << service;
        EXPECT_EQ(second, 0u) << service;
    }
    u32 gold, second;
    EXPECT_ASSERTION(ConstGuildGetServiceCost(GUILD_SERVICES, &gold, &second), "service < GUILD_SERVICES");
}

// Guild records from the server carry these indexes: past the table they
// show the first image.
TEST(ConstGuild, ImagesAndTheirFallback) {
    EXPECT_EQ(ConstGuildGetEmblemCount(), 174u);
    EXPECT_EQ(ConstGuildGetValidEmblemCount(), 172u);
    EXPECT_EQ(ConstGuildGetEmblemFileId(0), 64335u);
    EXPECT_EQ(ConstGuildGetEmblemFileId(1), 64337u);
    EXPECT_NE(ConstGuildGetEmblemFileId(173), ConstGuildGetEmblemFileId(0));
    EXPECT_EQ(ConstGuildGetEmblemFileId(174), ConstGuildGetEmblemFileId(0));
    EXPECT_EQ(ConstGuildGetEmblemFileId(0xFFFFFFFF), ConstGuildGetEmblemFileId(0));

    struct PatternCase {
        unsigned index;
        u32      base, shading;
    };
    const PatternCase patterns[] = {
        { 0, 90043, 170907 }, { 5, 90053, 170917 }, { 6, 91634, 170919 },
        { 8, 91638, 170923 }, { 9, 90043, 170907 }, { 1000, 90043, 170907 },
    };
    EXPECT_EQ(ConstGuildGetPatternCount(), 9u);
    for (const PatternCase & c : patterns) {
        EXPECT_EQ(ConstGuildGetPatternFileIds(c.index)->baseFileId, c.base) << c.index;
        EXPECT_EQ(ConstGuildGetPatternFileIds(c.index)->shadingFileId, c.shading) << c.index;
    }

    struct OverlayCase {
        unsigned index;
        u32      fileId;
    };
    const OverlayCase overlays[] = {
        { 0, 64405 }, { 2, 65794 }, { 15, 65839 }, { 26, 91482 }, { 31, 91648 }, { 32, 64405 }, { 500, 64405 },
    };
    EXPECT_EQ(ConstGuildGetOverlayCount(), 32u);
    for (const OverlayCase & c : overlays)
        EXPECT_EQ(ConstGuildGetPatternOverlayFileId(c.index), c.fileId) << c.index;
}

//============================================================================
// Account pages, licence texts, credits
//============================================================================
TEST(ConstAccountPage, CountriesAndStates) {
    struct Case {
        unsigned     index;
        const char * code;
        u32          name;
    };
    const Case countries[] = { { 0, "AF", 203 }, { 28, "DE", 231 }, { 84, "US", 287 }, { 195, "ZW", 398 } };
    for (const Case & c : countries) {
        EXPECT_STREQ(ConstCountryGetCode(c.index), c.code) << c.index;
        ASSERT_NE(ConstCountryGetName(c.index), nullptr) << c.index;
        EXPECT_EQ(*ConstCountryGetName(c.index), c.name) << c.index;
    }
    const Case states[] = { { 0, "AL", 40400 }, { 5, "CA", 40405 }, { 57, "AE", 40457 }, { 60, "Ot", 40460 } };
    for (const Case & c : states) {
        EXPECT_STREQ(ConstStateGetCode(c.index), c.code) << c.index;
        ASSERT_NE(ConstStateGetName(c.index), nullptr) << c.index;
        EXPECT_EQ(*ConstStateGetName(c.index), c.name) << c.index;
    }
    EXPECT_EQ(ConstCountryGetCode(CONST_COUNTRIES), nullptr);
    EXPECT_EQ(ConstCountryGetName(CONST_COUNTRIES), nullptr);
    EXPECT_EQ(ConstStateGetCode(CONST_STATES), nullptr);
    EXPECT_EQ(ConstStateGetName(CONST_STATES), nullptr);
}

static u32 PathFileId (const ConstArchivePath & path) {
    return (u32)(path[1] - 256) * 65280 + (u32)(path[0] - 256) + 1;
}

TEST(ConstAccountPage, LicenceTextsPerLanguage) {
    // French, German and Spanish have their own; the others read English.
    const u32 files[CONST_EULA_LANGUAGES] = {
        381417, 381417, 381418, 381419, 381417, 381420, 381417, 381417, 381417, 381417, 381417,
    };
    for (unsigned territory = 0; territory < CONST_EULA_TERRITORIES; ++territory) {
        const ConstEula * eula = ConstEulaGet(territory);
        EXPECT_EQ(eula->territory, territory);
        EXPECT_EQ(eula->version, 25u);
        for (unsigned language = 0; language < CONST_EULA_LANGUAGES; ++language) {
            EXPECT_EQ(eula->files[language][2], 0) << territory << " " << language;
            EXPECT_EQ(PathFileId(eula->files[language]), files[language]) << territory << " " << language;
        }
    }
    EXPECT_ASSERTION(ConstEulaGet(CONST_EULA_TERRITORIES), "index < arrsize(s_eula)");
}

static std::vector<const ConstCredits *> Credits (unsigned category) {
    std::vector<const ConstCredits *> records;
    unsigned                          cursor = 0;
    for (unsigned i = 0; i <= CONST_CREDITS; ++i) {
        const ConstCredits * record = ConstCreditsEnum(category, &cursor);
        if (!record)
            break;
        records.push_back(record);
    }
    return records;
}

TEST(ConstCredits, EachCategoryInTableOrder) {
    size_t               total = 0;
    const ConstCredits * next  = nullptr;
    for (unsigned category = 2; category <= 4; ++category) {
        std::vector<const ConstCredits *> records = Credits(category);
        ASSERT_FALSE(records.empty()) << category;
        // Each category continues where the one before ended.
        if (next) {
            EXPECT_EQ(records.front(), next) << category;
        }
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i]->category, category) << i;
            if (i) {
                EXPECT_EQ(records[i], records[i - 1] + 1) << category << " " << i;
            }
        }
        next = records.back() + 1;
        total += records.size();
    }
    EXPECT_EQ(total, (size_t)CONST_CREDITS);
    for (unsigned category : { 0u, 1u, 5u, 100u })
        EXPECT_TRUE(Credits(category).empty()) << category;

    // A finished walk stays finished.
    unsigned cursor = 0;
    while (ConstCreditsEnum(4, &cursor))
        ;
    EXPECT_EQ(cursor, (unsigned)CONST_CREDITS);
    EXPECT_EQ(ConstCreditsEnum(4, &cursor), nullptr);
}

} // namespace
