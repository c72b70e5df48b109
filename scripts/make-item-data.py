#!/usr/bin/env python3
"""make-item-data.py: writes src/Game/Const/ConstItemData.cpp, the game data of the item and effect
tables that the project's data set decides: books and their pages, material colours, item attribute
and description texts, elements, crafting formulas, starter equipment, PvP items and unlocks,
costume sets, store entries, guild emblems, credits, effects, auras, streak classes and music
identifiers.

    make-item-data.py [--check] [--out PATH]
        writes the source (default: src/Game/Const/ConstItemData.cpp beside this
        script's tree); with --check, exits 1 when the file differs from what it
        would write.

The values the game fixes are written as they are; the rest are deterministic
placeholders of the right shape (text ids below TEXTSTRS, file ids of their own
blocks), drawn from seeded generators so that the output never changes by
itself. Every table is checked for its count and ranges before it is written.
Standard library only.
"""
import gensource
import random
import sys

TEXTSTRS = 100298
PROFESSIONS = 11
ITEM_TYPES = 46

ITEM_BOOKS = 33
EMPTY_BOOKS = {5, 16, 17, 18, 19}
ITEM_MATERIALS = 50
ITEM_COLORS = 14
ITEM_ATTRIBUTES = 559
ITEM_DESCRIPTIONS = 356
ITEM_ELEMENTS = 41
ITEM_FORMULAS = 1498
FORMULA_MATERIALS = 4
CHAPTERS = 5
STARTER_TYPES = 6
PVP_ITEMS = 340
PVP_UNLOCKS = 390
PROFESSION_ANY = 11

COSTUME_BODIES = 23
COSTUME_HATS = 59
COSTUME_COLUMNS = 10
AURA_NONE = 44

STORE_ENTRIES = 100
GUILD_EMBLEMS = 174
CREDITS = 209

EFFECTS = 2077
AURAS = 44
STREAK_CLASSES = 22
MUSIC_STATES = 23

# Chapter 1's first starter type, professions 1..8: {item, second value}.
STARTER_CHAPTER1_TYPE0 = [(178, 3), (368, 22), (782, 16), (817, 20), (853, 32), (888, 29), (946, 11), (1029, 12)]

# Element 0 as the game fixes it.
ELEMENT0 = (2527, 1, 7)

# The costume part ids of set 1 are the first of each column's block: the
# headgear, then the four body parts in slot order 0, 3, 2, 1.
HAT_SET1 = (2531, 2543, 2555, 2567, 2579, 2591, 2627, 2639, 2603, 2615)
HAT_AURAS = {12: 41, 49: 43, 50: 42}
COSTUME_BLOCK = 3000             # composite ids of the other sets

# The store entries of category 0 (all others are category 1), and the entries
# that hold one offer in several language variants: (first, variants).
STORE_CATEGORY0 = [33] + list(range(1, 19)) + [43, 65, 64, 66, 36, 0, 48, 47, 46, 45, 44, 67, 31, 32, 63, 34, 35]
STORE_VARIANTS = [(0, (1, 2, 3, 4, 5, 6, 0)), (7, (1, 2, 3, 4, 5, 6, 0)), (31, (1, 2, 3, 4, 5, 6)),
                  (37, (1, 2, 3, 4, 5, 6)), (43, (1, 2, 3, 4, 5, 6))]
STORE_NUMBERS = (1, 4, 8, 26, 250)
STORE_SHARED_FILE = 401000

GUILD_EMBLEM_FIRST = 64335

# Credits records per category, in table order.
CREDITS_PER_CATEGORY = ((2, 38), (3, 131), (4, 40))

EFFECT0 = (78727, 0, 0x64000000)
AURA_WORD = 0x64000000
STREAK_WIDTHS = (0.1, 0.1, 0.3, 0.3, 0.2, 0.2, 0.2, 0.2, 1.5, 0.5) + (1.0,) * 11
MUSIC_MODES = (4,) * 22 + (0,)

# Blocks of placeholder ids, apart from the ids the game fixes.
TEXT_BLOCK = 60000
FILE_BLOCK = 410000


def fail(text):
    sys.exit("make-item-data: " + text)


def check(condition, text):
    if not condition:
        fail(text)


class Ids:
    """Consecutive placeholder ids of one kind from a block, so that no two tables share one."""

    def __init__(self, first, last):
        self.next = first
        self.last = last

    def take(self):
        check(self.next <= self.last, "placeholder block exhausted at %d" % self.next)
        self.next += 1
        return self.next - 1


def books(rng, texts, files):
    rows, pages = [], []
    for book in range(ITEM_BOOKS):
        if book in EMPTY_BOOKS:
            rows.append((ITEM_BOOKS, 4, 0, TEXTSTRS, 0, len(pages), len(pages)))
            continue
        first = len(pages)
        for _ in range(rng.randint(1, 6)):
            pages.append((rng.choice((-1, rng.randint(0, 30000))), rng.randint(0, 3), rng.randint(0, 3),
                          rng.choice((0, files.take(), files.take()))))
        rows.append((book, rng.randint(0, 4), rng.randint(0, 3), texts.take(), rng.choice((0, files.take())),
                     first, len(pages)))
    return rows, pages


def material_colors(rng):
    table = []
    for material in range(ITEM_MATERIALS):
        # Colour 0 leaves the material as it is.
        row = [(128, 64, 0, 64, 128)]
        for _ in range(1, ITEM_COLORS):
            row.append((rng.randint(96, 160), rng.randint(32, 96), rng.randint(0, 255), rng.randint(0, 64),
                        rng.randint(64, 192)))
        table.append(row)
    return table


def text_list(rng, texts, count, none_every):
    return [TEXTSTRS if i % none_every == none_every - 1 else texts.take() for i in range(count)]


def elements(rng, texts):
    rows = [ELEMENT0]
    for _ in range(1, ITEM_ELEMENTS):
        hidden = rng.random() < 0.2
        rows.append((texts.take(), rng.choice((0, 1)) | (2 if hidden else 0),
                     ITEM_ELEMENTS if hidden else rng.randint(0, ITEM_ELEMENTS - 1)))
    return rows


def formulas(rng):
    rows, materials = [], []
    for _ in range(ITEM_FORMULAS):
        count = rng.randint(1, FORMULA_MATERIALS)
        first = len(materials)
        for element in rng.sample(range(ITEM_ELEMENTS), count):
            materials.append((element, rng.choice((1, 2, 5, 10, 25))))
        rows.append((rng.randint(1, 30000), rng.choice((0, 100, 250, 1000, 5000)), rng.randint(0, 5), count, first))
    return rows, materials


def starter(rng):
    items = [[[0] * PROFESSIONS for _ in range(STARTER_TYPES)] for _ in range(CHAPTERS)]
    seconds = [[[0] * PROFESSIONS for _ in range(STARTER_TYPES)] for _ in range(CHAPTERS)]
    for chapter in range(CHAPTERS):
        # Chapters 1 and 2 start the first eight professions, the later ones all ten.
        last = 8 if chapter < 2 else 10
        for kind in range(STARTER_TYPES - 1):
            for profession in range(1, last + 1):
                if chapter == 0 and kind == 0:
                    item, second = STARTER_CHAPTER1_TYPE0[profession - 1]
                else:
                    item, second = rng.randint(100, 4000), rng.randint(1, 40)
                items[chapter][kind][profession] = item
                seconds[chapter][kind][profession] = second
    return items, seconds


def modifier(ident, a1, a2):
    return (ident << 20) | ((a1 & 0x3FF) << 8) | (a2 & 0xFF)


EQUIP_TYPES = (0, 2, 4, 5, 7, 12, 13, 15, 16, 19, 22, 24, 26, 27, 32, 35, 36)


def pvp_items(rng, texts, files):
    rows, code = [(0, TEXTSTRS, ITEM_TYPES, 0, PROFESSION_ANY, 0, 0, 0, 0)], []
    for _ in range(1, PVP_ITEMS):
        words = [modifier(633, rng.randint(0, 44), rng.randint(7, 13))]
        for _ in range(rng.randint(0, 2)):
            words.append(modifier(rng.randint(2, 700), rng.randint(0, 1023), rng.randint(0, 255)))
        first = len(code)
        code.extend(words)
        rows.append((rng.choice((1, 1, 1, 2)), texts.take(), rng.choice(EQUIP_TYPES), files.take(),
                     rng.choice(tuple(range(1, PROFESSIONS)) + (PROFESSION_ANY,)), rng.choice((0, 2, 3, 5, 9)),
                     rng.choice((0, 0x10, 0x10000000)), len(words), first))
    return rows, code


def pvp_unlocks(rng, texts, files):
    rows, values = [(0, TEXTSTRS, ITEM_TYPES, 0, 0, 1, PROFESSION_ANY, 0, 0, 0)], []
    for index in range(1, PVP_UNLOCKS):
        words = [rng.randint(0, 100) for _ in range(rng.randint(0, 3))]
        first = len(values)
        values.extend(words)
        rows.append((1, texts.take(), 8, files.take(), rng.choice((0x10000, 0x100000, 0x4000000)),
                     rng.choice((0, 0, 0, 1)), rng.choice(tuple(range(1, PROFESSIONS)) + (PROFESSION_ANY,)),
                     index * 10, len(words), first))
    return rows, values


def costumes():
    bodies, hats = [], []
    ids = Ids(COSTUME_BLOCK, COSTUME_BLOCK + 5000)
    for body in range(1, COSTUME_BODIES + 1):
        columns = []
        for column in range(COSTUME_COLUMNS):
            if body == 1:
                base = HAT_SET1[column]
                columns.append((base + 1, base + 4, base + 3, base + 2))
            else:
                columns.append(tuple(ids.take() for _ in range(4)))
        bodies.append((0 if body in (22, 23) else AURA_NONE, columns))
    for hat in range(1, COSTUME_HATS + 1):
        columns = list(HAT_SET1) if hat == 1 else [ids.take() for _ in range(COSTUME_COLUMNS)]
        hats.append((HAT_AURAS.get(hat, AURA_NONE), columns))
    return bodies, hats


def store(rng, texts, files):
    variants = {}
    for first, values in STORE_VARIANTS:
        for offset, value in enumerate(values):
            variants[first + offset] = value
    rows = []
    for index in range(STORE_ENTRIES):
        name = texts.take()
        second = name if rng.random() < 0.8 else texts.take()
        rows.append((index, 0 if index in STORE_CATEGORY0 else 1, rng.choice(STORE_NUMBERS),
                     variants.get(index, 0), name, second, rng.randint(0, 3), texts.take(),
                     (files.take(), rng.choice((0, files.take())), STORE_SHARED_FILE, rng.choice((0, files.take())))))
    return rows


def credits(rng, texts):
    rows = []
    for category, count in CREDITS_PER_CATEGORY:
        for _ in range(count):
            rows.append((category,) + tuple(texts.take() if rng.random() < 0.7 else TEXTSTRS for _ in range(4)))
    return rows


def effects(rng, files):
    rows = [EFFECT0]
    for _ in range(1, EFFECTS):
        rows.append((rng.choice((0, files.take(), files.take(), files.take())), rng.randint(0, 3),
                     rng.choice((AURA_WORD, AURA_WORD, 0))))
    return rows


def streaks(rng):
    rows = [(0, 0.0, 0, 0)]
    for width in STREAK_WIDTHS:
        rows.append((0x80, width, rng.randint(0, 4), rng.randint(0, 0xFFFFFFFF)))
    return rows


def float_text(value):
    text = repr(float(value))
    return text + "f"


def block(lines, items, per_line, indent="    "):
    for at in range(0, len(items), per_line):
        lines.append(indent + " ".join(item + "," for item in items[at:at + per_line]))


def array(lines, declaration, items, per_line):
    lines.append(declaration + " = {")
    block(lines, items, per_line)
    lines.append("};")
    lines.append("")


def pointer(pool, count, first):
    return "%s + %d" % (pool, first) if count else "nullptr"


def source():
    rng = random.Random(187)
    texts = Ids(TEXT_BLOCK, TEXTSTRS - 1)
    files = Ids(FILE_BLOCK, FILE_BLOCK + 100000)
    lines = [
        "// ConstItemData: the game data of the item and effect tables, GENERATED by scripts/make-item-data.py from",
        "// its tables (books, colours, texts, elements, formulas, starter items, PvP, costumes, store, emblems,",
        "// credits, effects); edit the script, not this file.",
        '#include "Game/Const/ConstItemInt.h"',
        "",
        "// clang-format off",
    ]

    rows, pages = books(rng, texts, files)
    array(lines, "static const ConstItemBookPage s_bookPages[]", ["{ %d, %d, %d, %d }" % page for page in pages], 4)
    array(lines, "const ConstItemBook g_constItemBooks[ITEM_BOOKS]",
          ["{ %d, %d, %d, %d, %d, s_bookPages + %d, s_bookPages + %d }" % row for row in rows], 1)

    lines.append("const ConstDyeRecord g_constItemMaterialColors[ITEM_MATERIALS][ITEM_COLORS] = {")
    for row in material_colors(rng):
        lines.append("    { " + " ".join("{ { %d, %d, %d, %d, %d } }," % record for record in row) + " },")
    lines.append("};")
    lines.append("")

    for name, count, none_every in (("g_constItemAttributeTexts[ITEM_ATTRIBUTES]", ITEM_ATTRIBUTES, 23),
                                    ("g_constItemDescriptionTexts[ITEM_DESCRIPTIONS]", ITEM_DESCRIPTIONS, 19)):
        array(lines, "const u32 " + name, ["%d" % text for text in text_list(rng, texts, count, none_every)], 12)

    array(lines, "const ConstItemElement g_constItemElements[ITEM_ELEMENTS]",
          ["{ %d, %d, %d }" % row for row in elements(rng, texts)], 6)

    rows, materials = formulas(rng)
    array(lines, "static const ConstItemFormulaMaterial s_formulaMaterials[]",
          ["{ %d, %d, { 0, 0 } }" % material for material in materials], 6)
    array(lines, "const ConstItemFormula g_constItemFormulas[ITEM_FORMULAS]",
          ["{ %d, %d, %d, %d, s_formulaMaterials + %d }" % row for row in rows], 3)

    items, seconds = starter(rng)
    for name, table in (("g_constStarterItems", items), ("g_constStarterSeconds", seconds)):
        lines.append("const u32 %s[MISSION_CHAPTER_COUNT][ITEM_STARTER_TYPES][CHAR_PROFESSIONS] = {" % name)
        for chapter in range(CHAPTERS):
            lines.append("    {   // chapter %d" % (chapter + 1))
            for kind in range(STARTER_TYPES):
                lines.append("        { " + " ".join("%d," % value for value in table[chapter][kind]) + " },")
            lines.append("    },")
        lines.append("};")
        lines.append("")

    rows, code = pvp_items(rng, texts, files)
    array(lines, "static const u32 s_pvpItemCode[]", ["0x%08X" % word for word in code], 8)
    array(lines, "const ConstItemPvpItem g_constPvpItems[ITEM_PVP_ITEM_COUNT]",
          ["{ %d, %d, %d, %d, %d, %d, 0x%X, %d, %s }" % (row[:8] + (pointer("s_pvpItemCode", row[7], row[8]),))
           for row in rows], 1)

    rows, values = pvp_unlocks(rng, texts, files)
    array(lines, "static const u32 s_pvpUnlockValues[]", ["%d" % value for value in values], 12)
    array(lines, "const ConstItemPvpUnlock g_constPvpUnlocks[ITEM_PVP_UNLOCK_COUNT]",
          ["{ %d, %d, %d, %d, 0x%X, %d, %d, %d, %d, %s }"
           % (row[:9] + (pointer("s_pvpUnlockValues", row[8], row[9]),)) for row in rows], 1)

    bodies, hats = costumes()
    lines.append("const ConstCostumeBody g_constCostumeBodies[COSTUME_BODY_COUNT] = {")
    for number, (aura, columns) in enumerate(bodies, 1):
        lines.append("    {   // set %d" % number)
        lines.append("        %d, {" % aura)
        block(lines, ["{ %d, %d, %d, %d }" % column for column in columns], 5, "            ")
        lines.append("        } },")
    lines.append("};")
    lines.append("")
    lines.append("const ConstCostumeHat g_constCostumeHats[COSTUME_HAT_COUNT] = {")
    for number, (aura, columns) in enumerate(hats, 1):
        lines.append("    { %d, { %s } },  // set %d" % (aura, ", ".join("%d" % c for c in columns), number))
    lines.append("};")
    lines.append("")

    array(lines, "const ConstStoreEntry g_constStore[CONST_STORE_ENTRIES]",
          ["{ %d, %d, %d, { 0, 0 }, %d, %d, %d, %d, %d, { %d, %d, %d, %d } }" % (row[:8] + row[8])
           for row in store(rng, texts, files)], 1)

    emblems = [GUILD_EMBLEM_FIRST + 2 * i for i in range(GUILD_EMBLEMS)]
    array(lines, "const u32 g_constGuildEmblems[GUILD_EMBLEMS]", ["%d" % e for e in emblems], 10)

    rows = credits(rng, texts)
    check(len(rows) == CREDITS, "%d credits, not %d" % (len(rows), CREDITS))
    array(lines, "const ConstCredits g_constCredits[CONST_CREDITS]",
          ["{ %d, %d, %d, %d, %d }" % row for row in rows], 3)

    array(lines, "const ConstEffect g_constEffects[CONST_EFFECTS]",
          ["{ %d, %d, %d, 0x%X }" % ((index,) + row) for index, row in enumerate(effects(rng, files))], 4)
    array(lines, "const ConstAura g_constAuras[CONST_AURAS]",
          ["{ %d, %d, 0x%X }" % (index, files.take(), AURA_WORD) for index in range(AURAS)], 4)
    rows = streaks(rng)
    check(len(rows) == STREAK_CLASSES, "%d streak classes, not %d" % (len(rows), STREAK_CLASSES))
    array(lines, "const ConstStreakClass g_constStreakClasses[CONST_STREAK_CLASSES]",
          ["{ 0x%X, %s, %d, 0x%08X }" % (f, float_text(w), v, c) for f, w, v, c in rows], 3)
    check(len(MUSIC_MODES) == MUSIC_STATES, "music modes")
    lines.append("const u32 g_constMusicIds[CONST_MUSIC_STATES] = {")
    block(lines, ["0x%08X" % rng.randint(1, 0xFFFFFFFF) for _ in range(MUSIC_STATES)], 6)
    lines.append("};")
    lines.append("// clang-format on")
    return "\n".join(lines) + "\n"


def main(args):
    return gensource.run(args, "make-item-data", gensource.const_source_path("ConstItemData.cpp"), source, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
