// ItemNameBench: ItemNameBuild of 10,000 items with three modifiers each (names and description), against
// TextAppendParams composing the same coded strings directly.
#include "Bench.h"

#include "Engine/Text/Text.h"
#include "Game/Item/ItemCli.h"
#include "Game/Item/ItemName.h"

#include <string.h>
#include <vector>

static const unsigned ITEMS = 10000;

static u32 s_seed = 12345;
static u32 Random (u32 n) {
    s_seed = s_seed * 1664525u + 1013904223u;
    return (s_seed >> 8) % n;
}

static u32 Mod (u32 id, u32 a1, u32 a2) {
    return (id << 20) | (a1 << 8) | a2 | 0x80000;
}

struct Item {
    u32 bonus;      // 556: the header's signed value
    u32 armor;      // 528
    u32 energy;     // 523
    u32 code[4];
};

int main () {
    ItemTypeTableInitDefaults();
    ItemTypeTableInitValues();
    TextBuffer base;
    TextBuildIntoParams(&base, 30001, TEXT_PARAM_NUM1, 7u, 0);

    std::vector<Item> items(ITEMS);
    for (Item & item : items) {
        item.bonus   = 1 + Random(30);
        item.armor   = 1 + Random(200);
        item.energy  = 1 + Random(200);
        item.code[0] = Mod(556, item.bonus, 0);
        item.code[1] = Mod(528, 0, item.armor);
        item.code[2] = Mod(523, 0, item.energy);
        item.code[3] = ITEM_CODE_TERMINATOR;
    }

    ItemNameBuilder builder;
    ItemNameBuilderInit(&builder);
    size_t sink = 0;
    double built = BenchTime([&] {
        for (const Item & item : items) {
            const wchar_t * name        = nullptr;
            const wchar_t * single      = nullptr;
            const wchar_t * description = nullptr;
            ItemNameBuild(&builder, base.Data(), 1, 2, 0, 0, 0, 0, 0, 4, item.code, &name, &single, &description);
            sink += (size_t)description[0] + (size_t)name[0] + (size_t)single[0];
        }
    }, 3);

    // The same texts: the names are the base name, the description the
    // header line, then the two effect lines.
    TextBuffer bonusText, armorText, energyText;
    TextBuildInto(&bonusText, 2071);
    TextBuildInto(&armorText, 2372);
    TextBuildInto(&energyText, 2383);
    TextBuffer name, single, header, effects, description;
    double direct = BenchTime([&] {
        for (const Item & item : items) {
            name.Clear();
            TextAppendCoded(&name, base.Data());
            single.Clear();
            TextAppendCoded(&single, base.Data());
            TextBuildIntoParams(&header, 2436, TEXT_PARAM_CODED1, bonusText.Data(), TEXT_PARAM_NUM1, item.bonus, 0);
            TextBuildIntoParams(&effects, 2436, TEXT_PARAM_CODED1, armorText.Data(), TEXT_PARAM_NUM1, item.armor, 0);
            TextAppend(&effects, 2);
            TextAppendParams(&effects, 2430, TEXT_PARAM_CODED1, energyText.Data(), TEXT_PARAM_NUM1, item.energy, 0);
            description.Clear();
            TextAppendCoded(&description, header.Data());
            TextAppend(&description, 2);
            TextAppendCoded(&description, effects.Data());
            sink += (size_t)description[0] + (size_t)name[0] + (size_t)single[0];
        }
    }, 3);
    BenchKeep(sink);

    // The two roads must agree, or the figures compare different work.
    const Item &    last = items.back();
    const wchar_t * desc = nullptr;
    ItemNameBuild(&builder, base.Data(), 1, 2, 0, 0, 0, 0, 0, 4, last.code, nullptr, nullptr, &desc);
    if (!desc || wcscmp(desc, description.Data()) != 0) {
        printf("ItemNameBench: the builder's description differs from the direct one\n");
        return 1;
    }
    ItemNameBuilderDestroy(&builder);

    BenchReport("ItemNameBuild (3 modifiers)", built, "TextAppendParams direct", direct, ITEMS);
    printf("goal: ratio within 3: %s\n", built <= 3.0 * direct ? "met" : "missed");
    return 0;
}
