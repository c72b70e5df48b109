// ImgMem: image blocks: level arithmetic, allocation, resizing in place, and verification.
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

// Slots hold level addresses, so they are as wide as a pointer here.
static const u32 SLOT_BYTES = sizeof(void *);

static u32 Align4 (u64 offset) {
    return (u32)((offset + 3) & ~(u64)3);
}

static u32 LevelDim (u32 dim, u32 level) {
    return level < 32 && (dim >> level) ? dim >> level : 1;
}

// Level 0 means every level the dims allow, and so does a request above that.
static u32 ClampLevels (Coord2u dims, u32 levels) {
    u32 count = ImgCalcLevelCount(dims);
    return (!levels || levels > count) ? count : levels;
}

static void CheckBlockDims (Coord2u blockDims) {
    ASSERT_TEXT(MathIsPow2(blockDims.x), "MathIsPow2(blockSize.x)");
    ASSERT_TEXT(MathIsPow2(blockDims.y), "MathIsPow2(blockSize.y)");
}

//============================================================================
// Level arithmetic
//============================================================================
u32 ImgCalcLevelCount (Coord2u dims) {
    ASSERT(dims.x);
    ASSERT(dims.y);
    u32      a = dims.x > dims.y ? dims.x : dims.y;
    unsigned h = MathHighBitPos(a);
    // 1.5 times a power of two and more count as the next power of two.
    if (h && !MathIsPow2(a) && (a & (1u << (h - 1))))
        return h + 2;
    return h + 1;
}

static u64 RoundUp (u32 value, u32 multiple) {
    ASSERT(multiple);
    ASSERT(MathIsPow2(multiple));
    return ((u64)value + multiple - 1) & ~(u64)(multiple - 1);
}

u32 ImgCalcLevelSize (u32 bitCount, Coord2u blockDims, Coord2u dims, u32 level) {
    u64 width  = RoundUp(LevelDim(dims.x, level), blockDims.x);
    u64 height = RoundUp(LevelDim(dims.y, level), blockDims.y);
    // Dims near 2^32 overflow 64 bits only beyond any real bit count; the
    // size must fit the 32 bits every caller keeps it in.
    u64 bytes = (width * height * bitCount) >> 3;
    ASSERT_TEXT(bytes <= 0xFFFFFFFF, "levelBytes <= 0xffffffff");
    return (u32)bytes;
}

u32 ImgCalcFormatLevelSize (unsigned format, Coord2u dims, u32 level) {
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    return ImgCalcLevelSize(ImgFmtGetBitCount(format), blockDims, dims, level);
}

//============================================================================
// Image blocks
//============================================================================
void ImgMemCalcSizes (u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels, u32 levelSlots, bool hasPalette,
                      u32 * slotBytes, u32 * paletteBytes, u32 * dataBytes) {
    levels = ClampLevels(dims, levels);
    ASSERT(levelSlots > levels);
    u64 data = 0;
    for (u32 level = 0; level < levels; ++level)
        data = Align4(data + ImgCalcLevelSize(bitCount, blockDims, dims, level));
    u64 slots = (u64)levelSlots * SLOT_BYTES;
    ASSERT_TEXT(slots + IMG_MEM_PALETTE_BYTES + data + IMG_MEM_SLACK_BYTES <= 0xFFFFFFFF,
                "blockBytes <= 0xffffffff");
    *slotBytes    = (u32)slots;
    *paletteBytes = hasPalette ? IMG_MEM_PALETTE_BYTES : 0;
    *dataBytes    = (u32)data;
}

void ImgMemSetLevelPointers (void ** block, u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels,
                             u32 levelSlots, u32 dataOffset) {
    levels = ClampLevels(dims, levels);
    u32 offset = dataOffset;
    for (u32 level = levels; level--;) {
        block[level] = (u8 *)block + offset;
        offset = Align4((u64)offset + ImgCalcLevelSize(bitCount, blockDims, dims, level));
    }
    for (u32 slot = levels; slot < levelSlots; ++slot)
        block[slot] = nullptr;
}

static u32 SlotsFor (u32 levels) {
    // Room for four larger levels in place, and a null slot after the last.
    return levels + IMG_MEM_SPARE_SLOTS > IMG_MEM_MIN_SLOTS ? levels + IMG_MEM_SPARE_SLOTS : (u32)IMG_MEM_MIN_SLOTS;
}

void ** ImgMemAlloc (u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels, u32 ** palette) {
    CheckBlockDims(blockDims);
    levels = ClampLevels(dims, levels);
    ASSERT(levels);
    u32 levelSlots = SlotsFor(levels);
    u32 slotBytes, paletteBytes, dataBytes;
    ImgMemCalcSizes(bitCount, blockDims, dims, levels, levelSlots, palette != nullptr, &slotBytes, &paletteBytes,
                    &dataBytes);
    void ** block = (void **)MemAlloc((size_t)slotBytes + paletteBytes + dataBytes, 0, __FILE__, __LINE__);
    ImgMemSetLevelPointers(block, bitCount, blockDims, dims, levels, levelSlots, slotBytes + paletteBytes);
    if (palette)
        *palette = (u32 *)((u8 *)block + slotBytes);
    return block;
}

void ** ImgMemAllocFormat (unsigned format, Coord2u dims, u32 levels, u32 ** palette) {
    ASSERT(format < GR_FORMATS);
    if (palette && !(ImgFmtClassify(format) & IMG_FMT_PALETTED)) {
        *palette = nullptr;
        palette  = nullptr;
    }
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    return ImgMemAlloc(ImgFmtGetBitCount(format), blockDims, dims, levels, palette);
}

// A face is a slot table and its levels; faces follow each other at a
// pointer-aligned size so that every face's slot table is aligned.
static u32 FaceBytes (u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels, u32 levelSlots, u32 * slotBytes) {
    u32 paletteBytes, dataBytes;
    ImgMemCalcSizes(bitCount, blockDims, dims, levels, levelSlots, false, slotBytes, &paletteBytes, &dataBytes);
    ASSERT(!paletteBytes);
    u64 face = ((u64)*slotBytes + dataBytes + SLOT_BYTES - 1) & ~(u64)(SLOT_BYTES - 1);
    ASSERT_TEXT(face * IMG_MEM_CUBE_FACES + IMG_MEM_SLACK_BYTES <= 0xFFFFFFFF, "blockBytes <= 0xffffffff");
    return (u32)face;
}

void ** ImgMemAllocCube (u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels) {
    CheckBlockDims(blockDims);
    levels = ClampLevels(dims, levels);
    ASSERT(levels);
    u32 levelSlots = SlotsFor(levels);
    u32 slotBytes;
    u32 faceBytes  = FaceBytes(bitCount, blockDims, dims, levels, levelSlots, &slotBytes);
    u32 tableBytes = IMG_MEM_CUBE_FACES * SLOT_BYTES;
    void ** block  = (void **)MemAlloc((size_t)tableBytes + (size_t)faceBytes * IMG_MEM_CUBE_FACES, 0, __FILE__,
                                       __LINE__);
    for (unsigned face = 0; face < IMG_MEM_CUBE_FACES; ++face) {
        void ** faceBlock = (void **)((u8 *)block + tableBytes + face * faceBytes);
        block[face] = faceBlock;
        ImgMemSetLevelPointers(faceBlock, bitCount, blockDims, dims, levels, levelSlots, slotBytes);
    }
    return block;
}

void ** ImgMemAllocCubeFormat (unsigned format, Coord2u dims, u32 levels) {
    ASSERT(format < GR_FORMATS);
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    return ImgMemAllocCube(ImgFmtGetBitCount(format), blockDims, dims, levels);
}

//============================================================================
// Changing the level count
//============================================================================
static u32 LeadingLevels (void * const * block, u32 maxSlots) {
    u32 levels = 0;
    while (levels < maxSlots && block[levels])
        ++levels;
    return levels;
}

void ** ImgMemSetLevels (void ** block, u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels) {
    CheckBlockDims(blockDims);
    levels = ClampLevels(dims, levels);
    // A block always ends its slots with a null one, so the scan stops there.
    u32 prevLevels = LeadingLevels(block, (u32)-1);
    ASSERT(prevLevels);
    if (levels == prevLevels)
        return block;

    // The smallest level lies right after the slot table (these blocks have no palette).
    u32 slots = (u32)(((u8 *)block[prevLevels - 1] - (u8 *)block) / SLOT_BYTES);
    if (slots >= levels + 1) {
        u32 slotBytes, paletteBytes, dataBytes;
        ImgMemCalcSizes(bitCount, blockDims, dims, levels, slots, false, &slotBytes, &paletteBytes, &dataBytes);
        // In place only: the kept levels stay where they are because the
        // smallest comes first; larger ones appear, or fall off, at the end.
        if (MemRealloc(block, (size_t)slotBytes + dataBytes, MEM_INPLACE, __FILE__, __LINE__)) {
            ImgMemSetLevelPointers(block, bitCount, blockDims, dims, levels, slots, slotBytes);
            return block;
        }
    }

    void ** grown = ImgMemAlloc(bitCount, blockDims, dims, levels, nullptr);
    if (levels > prevLevels) {
        u32 added = levels - prevLevels;
        for (u32 level = 0; level < prevLevels; ++level)
            MemCopy(grown[level + added], block[level], ImgCalcLevelSize(bitCount, blockDims, dims, level + added));
    }
    else {
        u32 dropped = prevLevels - levels;
        for (u32 level = 0; level < levels; ++level)
            MemCopy(grown[level], block[level + dropped], ImgCalcLevelSize(bitCount, blockDims, dims, level));
    }
    MemFree(block);
    return grown;
}

void ** ImgMemSetLevelsFormat (void ** block, unsigned format, Coord2u dims, u32 levels) {
    ASSERT(format < GR_FORMATS);
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    return ImgMemSetLevels(block, ImgFmtGetBitCount(format), blockDims, dims, levels);
}

//============================================================================
// Verification: nothing read from the block is trusted, and nothing asserts on it
//============================================================================
// The slot count a block's smallest level implies, or 0 when that address
// cannot belong to a block of this size.
static u32 ImpliedSlots (const void * base, const void * smallest, u32 skipBytes, size_t allocated, u32 levels) {
    uintptr_t from = (uintptr_t)base + skipBytes;
    uintptr_t at   = (uintptr_t)smallest;
    if (at < from || at - from >= allocated || (at - from) % SLOT_BYTES)
        return 0;
    u32 slots = (u32)((at - from) / SLOT_BYTES);
    return slots > levels ? slots : 0;
}

// A face or plain block's level addresses and spare slots against its layout.
static bool LevelsMatch (void * const * slots, u32 slotCount, const u8 * dataStart, u32 bitCount, Coord2u blockDims,
                         Coord2u dims, u32 levels) {
    u64 offset = 0;
    for (u32 level = levels; level--;) {
        if ((const u8 *)slots[level] != dataStart + offset)
            return false;
        offset = Align4(offset + ImgCalcLevelSize(bitCount, blockDims, dims, level));
    }
    for (u32 slot = levels; slot < slotCount; ++slot) {
        if (slots[slot])
            return false;
    }
    return true;
}

bool ImgMemIsValid (const void * block, u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels, bool hasPalette) {
    CheckBlockDims(blockDims);
    if (!block)
        return false;
    levels = ClampLevels(dims, levels);
    size_t allocated = MemSize(block);
    if (allocated <= (size_t)levels * SLOT_BYTES + SLOT_BYTES)
        return false;
    void * const * slotTable = (void * const *)block;
    u32 paletteBytes = hasPalette ? IMG_MEM_PALETTE_BYTES : 0;
    u32 slots = ImpliedSlots(block, slotTable[levels - 1], paletteBytes, allocated, levels);
    if (!slots || (u64)slots * SLOT_BYTES > allocated)
        return false;
    u32 slotBytes, dataBytes, noPalette;
    ImgMemCalcSizes(bitCount, blockDims, dims, levels, slots, false, &slotBytes, &noPalette, &dataBytes);
    u64 required = (u64)slotBytes + paletteBytes + dataBytes;
    if (allocated < required || allocated > required + IMG_MEM_SLACK_BYTES)
        return false;
    return LevelsMatch(slotTable, slots, (const u8 *)block + slotBytes + paletteBytes, bitCount, blockDims, dims,
                       levels);
}

bool ImgMemIsValidFormat (const void * block, unsigned format, Coord2u dims, u32 levels, bool hasPalette) {
    ASSERT(format < GR_FORMATS);
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    hasPalette = hasPalette && (ImgFmtClassify(format) & IMG_FMT_PALETTED);
    return ImgMemIsValid(block, ImgFmtGetBitCount(format), blockDims, dims, levels, hasPalette);
}

bool ImgMemIsValidCube (const void * block, u32 bitCount, Coord2u blockDims, Coord2u dims, u32 levels) {
    CheckBlockDims(blockDims);
    if (!block)
        return false;
    levels = ClampLevels(dims, levels);
    u32    tableBytes = IMG_MEM_CUBE_FACES * SLOT_BYTES;
    size_t allocated  = MemSize(block);
    if (allocated <= (size_t)levels * SLOT_BYTES + tableBytes + SLOT_BYTES)
        return false;
    void * const * faceTable = (void * const *)block;
    // Face 0 sits right after the face table; its smallest level gives the slot count.
    if ((const u8 *)faceTable[0] != (const u8 *)block + tableBytes)
        return false;
    u32 slots = ImpliedSlots(block, ((void * const *)faceTable[0])[levels - 1], tableBytes, allocated, levels);
    if (!slots || (u64)slots * SLOT_BYTES + tableBytes > allocated)
        return false;
    u32 slotBytes;
    u64 faceBytes = FaceBytes(bitCount, blockDims, dims, levels, slots, &slotBytes);
    u64 required  = faceBytes * IMG_MEM_CUBE_FACES + tableBytes;
    if (allocated < required || allocated > required + IMG_MEM_SLACK_BYTES)
        return false;
    for (unsigned face = 0; face < IMG_MEM_CUBE_FACES; ++face) {
        const u8 * faceStart = (const u8 *)block + tableBytes + face * faceBytes;
        if ((const u8 *)faceTable[face] != faceStart)
            return false;
        if (!LevelsMatch((void * const *)faceStart, slots, faceStart + slotBytes, bitCount, blockDims, dims, levels))
            return false;
    }
    return true;
}

bool ImgMemIsValidCubeFormat (const void * block, unsigned format, Coord2u dims, u32 levels) {
    ASSERT(format < GR_FORMATS);
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    return ImgMemIsValidCube(block, ImgFmtGetBitCount(format), blockDims, dims, levels);
}
