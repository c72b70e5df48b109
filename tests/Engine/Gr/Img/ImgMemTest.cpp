// ImgMemTest: level arithmetic, image block layout, resizing in place and verification.
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Base/Rtl/Mem.h"
#include "TestUtil.h"

#include <random>
#include <vector>

namespace ImgMemTestNs {

// Slots hold addresses: the figures that assume 4-byte slots scale with the pointer.
const u32 SLOT = sizeof(void *);

u32 Offset (void * block, void * at) {
    return (u32)((u8 *)at - (u8 *)block);
}

TEST(ImgMem, LevelCounts) {
    struct Case {
        u32 x, y, levels;
    };
    const Case cases[] = {
        { 1, 1, 1 }, { 2, 1, 2 }, { 3, 3, 3 }, { 5, 1, 3 }, { 6, 2, 4 }, { 256, 256, 9 }, { 256, 16, 9 },
        { 640, 480, 10 }, { 768, 1, 11 }, { 1023, 1, 11 }, { 0x80000000, 1, 32 }, { 0xC0000000, 1, 33 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(ImgCalcLevelCount({ c.x, c.y }), c.levels) << c.x << " x " << c.y;
    EXPECT_ASSERTION(ImgCalcLevelCount({ 0, 4 }), "dims.x");
    EXPECT_ASSERTION(ImgCalcLevelCount({ 4, 0 }), "dims.y");
}

TEST(ImgMem, LevelSizes) {
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, { 256, 256 }, 0), 262144u);
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, { 256, 256 }, 8), 4u);
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, { 256, 256 }, 40), 4u);      // 1 x 1 below the chain
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_DXT1, { 2, 2 }, 0), 8u);               // one block still
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_DXT5, { 12, 4 }, 0), 48u);
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_RGB888, { 3, 1 }, 0), 9u);
    // 65,536 x 65,536 x 4 bytes does not fit 32 bits: refused, not wrapped.
    EXPECT_ASSERTION(ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, { 65536, 65536 }, 0), "levelBytes <= 0xffffffff");
    EXPECT_ASSERTION(ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, { 65536, 65536 }, 1), "levelBytes <= 0xffffffff");
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, { 65536, 65536 }, 2), 0x40000000u);
    EXPECT_ASSERTION(ImgCalcLevelSize(32, { 3, 1 }, { 4, 4 }, 0), "MathIsPow2(multiple)");
}

TEST(ImgMem, LayoutOf256Square) {
    u32 slotBytes, paletteBytes, dataBytes;
    ImgMemCalcSizes(32, { 1, 1 }, { 256, 256 }, 0, 14, false, &slotBytes, &paletteBytes, &dataBytes);
    EXPECT_EQ(slotBytes, 14 * SLOT);
    EXPECT_EQ(paletteBytes, 0u);
    EXPECT_EQ(dataBytes, 349524u);

    void ** block = ImgMemAllocFormat(GR_FORMAT_ARGB8888, { 256, 256 }, 0, nullptr);
    for (u32 level = 0; level < 9; ++level)
        EXPECT_NE(block[level], nullptr);
    for (u32 slot = 9; slot < 14; ++slot)
        EXPECT_EQ(block[slot], nullptr);
    EXPECT_EQ(Offset(block, block[8]), 14 * SLOT);                 // 56 with 4-byte slots
    EXPECT_EQ(Offset(block, block[0]), 14 * SLOT + 87380);          // 87,436 with 4-byte slots
    EXPECT_EQ(Offset(block, block[7]), 14 * SLOT + 4);
    EXPECT_TRUE(ImgMemIsValidFormat(block, GR_FORMAT_ARGB8888, { 256, 256 }, 9, false));
    EXPECT_TRUE(ImgMemIsValidFormat(block, GR_FORMAT_ARGB8888, { 256, 256 }, 0, false));
    EXPECT_TRUE(ImgMemIsValidFormat(block, GR_FORMAT_ARGB8888, { 256, 256 }, 30, false));
    EXPECT_FALSE(ImgMemIsValidFormat(block, GR_FORMAT_ARGB8888, { 256, 256 }, 8, false));
    EXPECT_FALSE(ImgMemIsValidFormat(block, GR_FORMAT_ARGB8888, { 128, 256 }, 0, false));
    EXPECT_FALSE(ImgMemIsValidFormat(block, GR_FORMAT_RGB565, { 256, 256 }, 0, false));
    MemFree(block);
}

TEST(ImgMem, SmallAndPalettedBlocks) {
    void ** small = ImgMemAllocFormat(GR_FORMAT_ARGB8888, { 4, 4 }, 0, nullptr);
    EXPECT_NE(small[2], nullptr);
    for (u32 slot = 3; slot < 12; ++slot)
        EXPECT_EQ(small[slot], nullptr);
    EXPECT_EQ(Offset(small, small[2]), 12 * SLOT);
    MemFree(small);

    u32 *   palette = nullptr;
    void ** paletted = ImgMemAllocFormat(GR_FORMAT_P8, { 16, 16 }, 0, &palette);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(Offset(paletted, palette), 12 * SLOT);
    EXPECT_EQ(Offset(paletted, paletted[4]), 12 * SLOT + 1024);
    EXPECT_TRUE(ImgMemIsValidFormat(paletted, GR_FORMAT_P8, { 16, 16 }, 0, true));
    EXPECT_FALSE(ImgMemIsValidFormat(paletted, GR_FORMAT_P8, { 16, 16 }, 0, false));
    MemFree(paletted);

    u32 *   none  = (u32 *)&palette;
    void ** plain = ImgMemAllocFormat(GR_FORMAT_ARGB8888, { 16, 16 }, 0, &none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Offset(plain, plain[4]), 12 * SLOT);
    // A palette flag counts only for a paletted format.
    EXPECT_TRUE(ImgMemIsValidFormat(plain, GR_FORMAT_ARGB8888, { 16, 16 }, 0, true));
    MemFree(plain);

    void ** dxt = ImgMemAllocFormat(GR_FORMAT_DXT1, { 2, 2 }, 0, nullptr);
    EXPECT_EQ(Offset(dxt, dxt[0]) - Offset(dxt, dxt[1]), 8u);
    MemFree(dxt);
}

// Filling each level with its own pattern shows whether a resize moved or lost pixels.
void FillLevels (void ** block, unsigned format, Coord2u dims, u32 levels, u32 seed) {
    for (u32 level = 0; level < levels; ++level) {
        u8 * bytes = (u8 *)block[level];
        u32  size  = ImgCalcFormatLevelSize(format, dims, level);
        for (u32 i = 0; i < size; ++i)
            bytes[i] = (u8)(seed + level * 31 + i * 7);
    }
}

bool LevelHolds (void * const * block, u32 level, unsigned format, Coord2u dims, u32 oldLevel, u32 seed) {
    const u8 * bytes = (const u8 *)block[level];
    u32        size  = ImgCalcFormatLevelSize(format, dims, level);
    for (u32 i = 0; i < size; ++i) {
        if (bytes[i] != (u8)(seed + oldLevel * 31 + i * 7))
            return false;
    }
    return true;
}

TEST(ImgMem, DroppingTheTopLevelMovesNoPixel) {
    void ** block = ImgMemAllocFormat(GR_FORMAT_ARGB8888, { 256, 256 }, 0, nullptr);
    FillLevels(block, GR_FORMAT_ARGB8888, { 256, 256 }, 9, 5);
    std::vector<void *> before(block, block + 9);
    void ** after = ImgMemSetLevelsFormat(block, GR_FORMAT_ARGB8888, { 128, 128 }, 8);
    ASSERT_EQ(after, block);            // shrinking is done in place
    for (u32 level = 0; level < 8; ++level) {
        EXPECT_EQ(after[level], before[level + 1]);
        EXPECT_TRUE(LevelHolds(after, level, GR_FORMAT_ARGB8888, { 128, 128 }, level + 1, 5)) << level;
    }
    EXPECT_EQ(after[8], nullptr);
    EXPECT_TRUE(ImgMemIsValidFormat(after, GR_FORMAT_ARGB8888, { 128, 128 }, 8, false));
    MemFree(after);
}

TEST(ImgMem, GrowingKeepsTheLevels) {
    // Growing by up to four levels uses the spare slots; more needs a new block.
    struct Case {
        u32 fromSide, toSide;
    };
    const Case cases[] = { { 16, 32 }, { 16, 256 }, { 4, 1024 }, { 1, 2 } };
    for (const Case & c : cases) {
        Coord2u from   = { c.fromSide, c.fromSide };
        Coord2u to     = { c.toSide, c.toSide };
        u32     levels = ImgCalcLevelCount(from);
        u32     grown  = ImgCalcLevelCount(to);
        void ** block  = ImgMemAllocFormat(GR_FORMAT_RGB565, from, 0, nullptr);
        FillLevels(block, GR_FORMAT_RGB565, from, levels, 9);
        block = ImgMemSetLevelsFormat(block, GR_FORMAT_RGB565, to, 0);
        EXPECT_TRUE(ImgMemIsValidFormat(block, GR_FORMAT_RGB565, to, 0, false)) << c.toSide;
        for (u32 level = 0; level < levels; ++level)
            EXPECT_TRUE(LevelHolds(block, level + grown - levels, GR_FORMAT_RGB565, to, level, 9)) << c.toSide;
        block = ImgMemSetLevelsFormat(block, GR_FORMAT_RGB565, from, levels);
        EXPECT_TRUE(ImgMemIsValidFormat(block, GR_FORMAT_RGB565, from, 0, false));
        for (u32 level = 0; level < levels; ++level)
            EXPECT_TRUE(LevelHolds(block, level, GR_FORMAT_RGB565, from, level, 9)) << c.toSide;
        MemFree(block);
    }
}

// A block built by hand with room after its data: the allocator may pad so much.
void ** PaddedBlock (Coord2u dims, u32 slack) {
    u32 slotBytes, paletteBytes, dataBytes;
    ImgMemCalcSizes(32, { 1, 1 }, dims, 0, 12, false, &slotBytes, &paletteBytes, &dataBytes);
    void ** block = (void **)MemAlloc(slotBytes + dataBytes + slack, 0, __FILE__, __LINE__);
    ImgMemSetLevelPointers(block, 32, { 1, 1 }, dims, 0, 12, slotBytes);
    return block;
}

TEST(ImgMem, SlackUpToAPageVerifies) {
    for (u32 slack : { 0u, 4096u, 4097u }) {
        void ** block = PaddedBlock({ 8, 8 }, slack);
        EXPECT_EQ(ImgMemIsValid(block, 32, { 1, 1 }, { 8, 8 }, 0, false), slack <= 4096) << slack;
        MemFree(block);
    }
}

TEST(ImgMem, DamagedBlocksFailWithoutAsserting) {
    void ** block = ImgMemAllocFormat(GR_FORMAT_ARGB8888, { 8, 8 }, 0, nullptr);
    EXPECT_TRUE(ImgMemIsValidFormat(block, GR_FORMAT_ARGB8888, { 8, 8 }, 0, false));
    EXPECT_FALSE(ImgMemIsValidFormat(nullptr, GR_FORMAT_ARGB8888, { 8, 8 }, 0, false));

    void * saved = block[1];
    block[1] = (u8 *)saved + 4;
    EXPECT_FALSE(ImgMemIsValidFormat(block, GR_FORMAT_ARGB8888, { 8, 8 }, 0, false));
    block[1] = saved;

    block[6] = block[0];                            // a spare slot that is not null
    EXPECT_FALSE(ImgMemIsValidFormat(block, GR_FORMAT_ARGB8888, { 8, 8 }, 0, false));
    block[6] = nullptr;

    saved = block[3];                               // the smallest level's address gives the slot count
    for (uintptr_t bad : { (uintptr_t)0, (uintptr_t)block, (uintptr_t)block - 64, (uintptr_t)block + 1,
                           (uintptr_t)-8, (uintptr_t)block + 0x10000000 }) {
        block[3] = (void *)bad;
        EXPECT_FALSE(ImgMemIsValidFormat(block, GR_FORMAT_ARGB8888, { 8, 8 }, 0, false));
    }
    block[3] = saved;
    EXPECT_TRUE(ImgMemIsValidFormat(block, GR_FORMAT_ARGB8888, { 8, 8 }, 0, false));
    MemFree(block);

    // Random bytes of every size up to a few slots: never valid, never an assertion.
    std::mt19937 random(7);
    for (u32 size = 1; size < 400; size += 3) {
        u8 * junk = (u8 *)MemAlloc(size, 0, __FILE__, __LINE__);
        for (u32 i = 0; i < size; ++i)
            junk[i] = (u8)random();
        EXPECT_FALSE(ImgMemIsValidFormat(junk, GR_FORMAT_ARGB8888, { 4, 4 }, 0, false));
        EXPECT_FALSE(ImgMemIsValidCubeFormat(junk, GR_FORMAT_DXT1, { 4, 4 }, 0));
        MemFree(junk);
    }
}

TEST(ImgMem, CubeBlocks) {
    void ** cube = ImgMemAllocCubeFormat(GR_FORMAT_DXT1, { 16, 16 }, 0);
    u32     tableBytes = 6 * SLOT;
    u32     faceBytes  = Offset(cube, cube[1]) - Offset(cube, cube[0]);
    EXPECT_EQ(Offset(cube, cube[0]), tableBytes);
    for (u32 face = 0; face < 6; ++face) {
        void ** faceSlots = (void **)cube[face];
        EXPECT_EQ(Offset(cube, faceSlots), tableBytes + face * faceBytes);
        EXPECT_EQ(Offset(cube, faceSlots[4]), tableBytes + face * faceBytes + 12 * SLOT);
        EXPECT_EQ(faceSlots[5], nullptr);
    }
    EXPECT_TRUE(ImgMemIsValidCubeFormat(cube, GR_FORMAT_DXT1, { 16, 16 }, 5));
    EXPECT_FALSE(ImgMemIsValidCubeFormat(cube, GR_FORMAT_DXT1, { 32, 32 }, 0));
    EXPECT_FALSE(ImgMemIsValidCubeFormat(cube, GR_FORMAT_DXT5, { 16, 16 }, 0));
    void * saved = ((void **)cube[3])[2];
    ((void **)cube[3])[2] = nullptr;
    EXPECT_FALSE(ImgMemIsValidCubeFormat(cube, GR_FORMAT_DXT1, { 16, 16 }, 0));
    ((void **)cube[3])[2] = saved;
    EXPECT_TRUE(ImgMemIsValidCubeFormat(cube, GR_FORMAT_DXT1, { 16, 16 }, 0));
    MemFree(cube);
    EXPECT_ASSERTION(ImgMemAllocCubeFormat(GR_FORMAT_P8, { 4, 4 }, 0), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
}

TEST(ImgMem, BadArgumentsAreFatal) {
    EXPECT_ASSERTION(ImgMemAlloc(32, { 3, 1 }, { 4, 4 }, 0, nullptr), "MathIsPow2(blockSize.x)");
    EXPECT_ASSERTION(ImgMemAlloc(32, { 1, 0 }, { 4, 4 }, 0, nullptr), "MathIsPow2(blockSize.y)");
    EXPECT_ASSERTION(ImgMemAllocFormat(GR_FORMATS, { 4, 4 }, 0, nullptr), "format < GR_FORMATS");
    u32 a, b, c;
    EXPECT_ASSERTION(ImgMemCalcSizes(32, { 1, 1 }, { 4, 4 }, 3, 3, false, &a, &b, &c), "levelSlots > levels");
    EXPECT_ASSERTION(ImgMemSetLevelsFormat(nullptr, GR_FORMAT_P8, { 4, 4 }, 0),
                     "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
}

} // namespace ImgMemTestNs
