// ImgPalTest: inverse palettes against a brute-force search written here, and the palette alpha query.
#include "Engine/Gr/Img/ImgPal.h"
#include "Base/Rtl/Types.h"
#include "TestUtil.h"

#include <random>
#include <stdlib.h>
#include <vector>

namespace ImgPalTest {

// 565 widening by bit replication, computed here rather than read from the
// library's table.
u32 Widen5 (u32 v) { return (v << 3) | (v >> 2); }
u32 Widen6 (u32 v) { return (v << 2) | (v >> 4); }

u32 Argb (u32 a, u32 r, u32 g, u32 b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

struct Palette {
    u32 entries[IMG_PAL_ENTRIES];
};

// An inverse palette owned by the test.
struct Inverse {
    explicit Inverse (const Palette & palette) : bytes(ImgPalBuildInverse(palette.entries)) {}
    ~Inverse () { ImgPalFreeInverse(bytes); }
    Inverse (const Inverse &)             = delete;
    Inverse & operator= (const Inverse &) = delete;
    u8 * bytes;
};

Palette Filled (u32 colour) {
    Palette palette;
    for (u32 & entry : palette.entries)
        entry = colour;
    return palette;
}

u32 Rgb565 (u32 r5, u32 g6, u32 b5) {
    return (r5 << 11) | (g6 << 5) | b5;
}

struct PalColour {
    int r, g, b;
};

PalColour ColourOf565 (u32 c) {
    return { (int)Widen5(c >> 11), (int)Widen6((c >> 5) & 63), (int)Widen5(c & 31) };
}

u32 Distance (const PalColour & colour, u32 entry) {
    int dr = colour.r - (int)((entry >> 16) & 255);
    int dg = colour.g - (int)((entry >> 8) & 255);
    int db = colour.b - (int)(entry & 255);
    return (u32)(dr * dr + dg * dg + db * db);
}

bool Within8 (const PalColour & colour, u32 entry) {
    return abs(colour.r - (int)((entry >> 16) & 255)) <= 8 && abs(colour.g - (int)((entry >> 8) & 255)) <= 8
           && abs(colour.b - (int)(entry & 255)) <= 8;
}

bool Opaque (u32 entry) {
    return (entry >> 24) >= 128;
}

// The search cell of a channel value: cells cover 16k to 16k + 31, and the
// value must lie in the middle half of its cell (the ends clamp).
int SearchCell (int v) {
    int k = v / 16 - (v % 16 < 8 ? 1 : 0);
    return k < 0 ? 0 : k > 14 ? 14 : k;
}

bool InCell (int v, int k) {
    return v >= 16 * k && v <= 16 * k + 31;
}

// The entry the search grid gives a colour, by brute force: the nearest of
// the opaque entries inside the colour's cell (the lowest index on a tie);
// with none there, the opaque entry nearest the cell's centre (the highest
// index on a tie).
u32 ReferenceEntry (const Palette & palette, u32 c) {
    PalColour colour = ColourOf565(c);
    int       kr = SearchCell(colour.r), kg = SearchCell(colour.g), kb = SearchCell(colour.b);
    u32       best = 0, bestDist = 0xFFFFFFFF;
    for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e) {
        u32 p = palette.entries[e];
        if (!Opaque(p) || !InCell((p >> 16) & 255, kr) || !InCell((p >> 8) & 255, kg) || !InCell(p & 255, kb))
            continue;
        if (Distance(colour, p) < bestDist) {
            bestDist = Distance(colour, p);
            best     = e;
        }
    }
    if (bestDist != 0xFFFFFFFF)
        return best;
    PalColour centre = { 16 * kr + 16, 16 * kg + 16, 16 * kb + 16 };
    for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e) {
        u32 p = palette.entries[e];
        if (Opaque(p) && Distance(centre, p) <= bestDist) {
            bestDist = Distance(centre, p);
            best     = e;
        }
    }
    return best;
}

// Checks every colour of the inverse palette: it holds the reference
// model's entry, and whenever an entry at the least distance over the whole
// palette lies within 8 of the colour in every channel, the chosen entry is
// at that least distance (the lowest index of those when all lie that
// close). Every chosen entry is opaque.
void ExpectNearest (const Palette & palette, const u8 * inverse, const char * label) {
    u32 wrong = 0;
    for (u32 c = 0; c < 65536 && wrong < 5; ++c) {
        PalColour colour = ColourOf565(c);
        u32       chosen = inverse[c];
        u32       reference = ReferenceEntry(palette, c);
        if (chosen != reference || !Opaque(palette.entries[chosen])) {
            ADD_FAILURE() << label << ": colour 0x" << std::hex << c << std::dec << " maps to entry " << chosen
                          << ", the grid gives " << reference;
            ++wrong;
            continue;
        }
        u32 least = 0xFFFFFFFF, lowestAtLeast = 0;
        for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e) {
            u32 p = palette.entries[e];
            if (Opaque(p) && Distance(colour, p) < least) {
                least         = Distance(colour, p);
                lowestAtLeast = e;
            }
        }
        bool anyClose = false, allClose = true;
        for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e) {
            u32 p = palette.entries[e];
            if (!Opaque(p) || Distance(colour, p) != least)
                continue;
            anyClose |= Within8(colour, p);
            allClose &= Within8(colour, p);
        }
        if (!anyClose)
            continue;
        u32 chosenDist = Distance(colour, palette.entries[chosen]);
        if (chosenDist != least || (allClose && chosen != lowestAtLeast)) {
            ADD_FAILURE() << label << ": colour 0x" << std::hex << c << std::dec << " maps to entry " << chosen
                          << " at distance " << chosenDist << ", expected entry " << lowestAtLeast
                          << " at distance " << least;
            ++wrong;
        }
    }
}

TEST(ImgPalInverse, PureRedEntryTakesRed) {
    Palette palette = Filled(Argb(255, 0, 0, 255));
    for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e)
        palette.entries[e] = Argb(255, 0, e & 0x7F, 255 - (e & 0x3F));
    palette.entries[5] = 0xFFFF0000;
    Inverse inverse(palette);
    EXPECT_EQ(5, inverse.bytes[0xF800]);
}

TEST(ImgPalInverse, EqualEntriesGiveTheLowerIndex) {
    Palette palette = Filled(Argb(255, 0, 0, 0));
    palette.entries[0]   = Argb(255, 255, 255, 255);
    palette.entries[40]  = Argb(255, 0, 255, 0);
    palette.entries[17]  = Argb(255, 0, 255, 0);
    palette.entries[200] = Argb(255, 0, 255, 0);
    Inverse inverse(palette);
    EXPECT_EQ(17, inverse.bytes[Rgb565(0, 63, 0)]);
    EXPECT_EQ(0, inverse.bytes[0xFFFF]);
    // Black fills entries 1 to 255 but for the greens: the first is 1.
    EXPECT_EQ(1, inverse.bytes[0]);
}

TEST(ImgPalInverse, EntriesBelowHalfAlphaAreNeverChosen) {
    Palette palette = Filled(Argb(0, 0, 0, 0));
    palette.entries[3] = Argb(127, 255, 0, 0);       // exactly red but see-through
    palette.entries[4] = Argb(255, 128, 0, 0);
    palette.entries[6] = Argb(128, 0, 0, 255);       // the least opaque alpha
    palette.entries[9] = Argb(0, 0, 0, 255);
    Inverse inverse(palette);
    EXPECT_EQ(4, inverse.bytes[0xF800]);
    EXPECT_EQ(6, inverse.bytes[0x001F]);

    std::mt19937 random(7);
    Palette      mixed;
    for (u32 & entry : mixed.entries)
        entry = random();
    Inverse mixedInverse(mixed);
    for (u32 c = 0; c < IMG_PAL_TRANSPARENT; ++c)
        ASSERT_GE(mixed.entries[mixedInverse.bytes[c]] >> 24, 128u) << "colour " << c;
}

TEST(ImgPalInverse, LeastAlphaByteAndHasAlpha) {
    struct Case {
        const char * name;
        u32          alphas[3][2];       // up to three {index, alpha} changes to an all-255 palette
        u32          least;
        bool         hasAlpha;
    };
    const Case cases[] = {
        { "all opaque", { { 0, 255 }, { 0, 255 }, { 0, 255 } }, 0, false },
        { "entry 200 clear", { { 200, 0 }, { 0, 255 }, { 0, 255 } }, 200, true },
        { "first of two least", { { 90, 3 }, { 40, 3 }, { 10, 4 } }, 40, true },
        { "one step below full", { { 255, 254 }, { 0, 255 }, { 0, 255 } }, 255, true },
    };
    for (const Case & c : cases) {
        Palette palette = Filled(Argb(255, 10, 20, 30));
        for (const auto & change : c.alphas)
            palette.entries[change[0]] = (palette.entries[change[0]] & 0xFFFFFF) | (change[1] << 24);
        Inverse inverse(palette);
        EXPECT_EQ(c.least, inverse.bytes[IMG_PAL_TRANSPARENT]) << c.name;
        EXPECT_EQ(c.hasAlpha, ImgPaletteHasAlpha(palette.entries)) << c.name;
    }
}

// A cell of the search grid without an entry of its own takes the entry
// nearest its centre (128 in every channel for these colours), the later one
// on a tie, even where another entry is nearer to the colour itself.
TEST(ImgPalInverse, EmptyCellTakesTheEntryNearestItsCentre) {
    struct Case {
        u32 lowIndex, highIndex;         // entries 100 below and above the centre in red
        u32 colour;
        u32 expected;
    };
    const u32 nearLow  = Rgb565(15, 32, 16);     // red 123: nearer the low entry
    const u32 nearHigh = Rgb565(16, 32, 16);     // red 132
    const Case cases[] = {
        { 2, 3, nearLow, 3 },
        { 2, 3, nearHigh, 3 },
        { 3, 2, nearLow, 3 },
        { 3, 2, nearHigh, 3 },
    };
    for (const Case & c : cases) {
        Palette palette = Filled(0);
        palette.entries[c.lowIndex]  = Argb(255, 28, 128, 128);
        palette.entries[c.highIndex] = Argb(255, 228, 128, 128);
        Inverse inverse(palette);
        EXPECT_EQ(c.expected, inverse.bytes[c.colour]) << "low " << c.lowIndex << " colour " << c.colour;
    }
}

TEST(ImgPalInverse, NoOpaqueEntryGivesTheLeastAlphaEverywhere) {
    Palette palette;
    for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e)
        palette.entries[e] = Argb(20 + e % 100, e, 255 - e, e / 2);
    palette.entries[77]  = Argb(5, 255, 0, 0);
    palette.entries[150] = Argb(5, 0, 255, 0);
    Inverse inverse(palette);
    EXPECT_EQ(77, inverse.bytes[IMG_PAL_TRANSPARENT]);
    for (u32 c = 0; c < IMG_PAL_TRANSPARENT; ++c)
        ASSERT_EQ(77, inverse.bytes[c]) << "colour " << c;
}

TEST(ImgPalInverse, NearestEntryForEveryColour) {
    std::mt19937 random(1234);
    struct Kind {
        const char * name;
        int          spread;             // random offsets around a few centres; 0 for uniform colours
        u32          centres;
        u32          clearEvery;         // every n-th entry gets alpha below 128 (0: none)
    };
    const Kind kinds[] = {
        { "uniform", 0, 0, 0 },
        { "uniform with clear entries", 0, 0, 3 },
        { "clustered", 12, 6, 0 },
        { "tight clusters with duplicates", 2, 3, 5 },
        { "sparse", 0, 0, 0 },
    };
    for (const Kind & kind : kinds) {
        Palette palette;
        u32     centre[8];
        for (u32 & c : centre)
            c = random() & 0xFFFFFF;
        for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e) {
            u32 alpha = 128 + random() % 128;
            if (kind.clearEvery && e % kind.clearEvery == 0)
                alpha = random() % 128;
            u32 rgb = random() & 0xFFFFFF;
            if (kind.spread) {
                u32 base = centre[random() % kind.centres];
                rgb      = 0;
                for (u32 shift = 0; shift < 24; shift += 8) {
                    int v = (int)((base >> shift) & 255) + (int)(random() % (2 * kind.spread + 1)) - kind.spread;
                    rgb |= (u32)(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
                }
            }
            palette.entries[e] = (alpha << 24) | rgb;
        }
        if (!strcmp(kind.name, "sparse")) {
            // Eight opaque entries leave most cells to the centre rule.
            for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e) {
                if (e % 32)
                    palette.entries[e] &= 0x00FFFFFF;
            }
        }
        Inverse inverse(palette);
        ExpectNearest(palette, inverse.bytes, kind.name);
    }
}

TEST(ImgPalInverse, FreeingNullFails) {
    EXPECT_ASSERTION(ImgPalFreeInverse(nullptr), "inverse");
}

} // namespace ImgPalTest
