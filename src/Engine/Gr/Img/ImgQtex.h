// ImgQtex: the client's own compressed texture files (QTEX textures, QTTX terrain textures) and their download expansion.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// The magics as the first little-endian word of a file.
enum : u32 {
    QTEX_MAGIC         = 0x58455451,    // "QTEX"
    QTTX_MAGIC         = 0x58545451,    // "QTTX"
};

// Coder flags of a level record: which coders wrote the level's bit stream.
enum {
    QTEX_CODE_CLEAR    = 0x01,
    QTEX_CODE_ALPHA4   = 0x02,
    QTEX_CODE_ALPHA8   = 0x04,
    QTEX_CODE_COLOR    = 0x08,
    QTEX_CODE_BORDERS  = 0x10,
};

enum {
    QTEX_HEADER_BYTES  = 12,
    QTEX_LEVEL_BYTES   = 8,
    // Terrain texture level 0: 64 x 64 blocks in 2 x 2 tiles whose edge
    // blocks are mirrored copies, not stored.
    QTEX_TERRAIN_DIM   = 256,
    // Sides a loader accepts; beyond this a small run-coded file would make
    // allocations of gigabytes.
    QTEX_MAX_DIM       = 16384,
};
// What the download expansion of one file may allocate: a 4,096 x 4,096
// texture made from its level 0 alone takes about 150 MB.
constexpr u64 QTEX_EXPAND_BUDGET = 256ull << 20;

// Block columns and rows (mod 32) that a terrain level does not store.
#define TERRAIN_BORDERS 0xC0000003u

// Accepts a well-formed file: format (GR_FORMAT_DXT1 to GR_FORMAT_DXTN),
// dims of level 0 and the number of level records present. A file with the
// magic but damaged fields is refused with an error in the log.
bool ImgQtexProbe (const void * bytes, u32 byteCount, unsigned * format, Coord2u * dims, u32 * levelCount);

// Decodes levelCount records of bytes the probe accepted into the levels of
// an image block's level table (ImgMem). palette must be null.
void ImgQtexReadLevels (const void * bytes, u32 byteCount, unsigned format, Coord2u dims, u32 levelCount,
                        void * const * levelTable, u32 * palette);

// Encodes levelCount levels into out, replacing its contents. False for a
// format that is not compressed, a side of 65,536 or more, or no level.
bool ImgQtexWrite (const void * const * levelTable, unsigned format, Coord2u dims, u32 levelCount, u32 magic,
                   TArray<u8> * out);
// The writers of the image file table: the palette is ignored.
bool ImgQtexWriteTexture (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims,
                          u32 levelCount, TArray<u8> * out);
bool ImgQtexWriteTerrain (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims,
                          u32 levelCount, TArray<u8> * out);

// Expands a downloaded file into its full mip chain, written again as QTEX
// into out. Without a holder everything runs in one call. With one, each
// call does one step (decode, widen, one generated level, one level
// converted back) and returns 1, keeping its state in *holder; the last step
// writes the result, clears *holder and returns the writer's result. 0 when
// the file cannot be read (holder cleared).
int ImgQtexExpand (u32 byteCount, const void * bytes, TArray<u8> * out, void ** holder);

//============================================================================
// Block queries and helpers shared with the tests. A half is two 32-bit
// words: a first half (alphas) or a colour half (end points, indices).
//============================================================================
// The alpha pixel 0 of an interpolated alpha half decodes to.
u32  ImgQtexBlockAlpha (const u32 * half);
// Whether the sixteen 3-bit indices of an interpolated alpha half are equal.
bool ImgQtexIsSolidAlpha (const u32 * half);
// The ARGB 8888 colour pixel 0 of a colour half decodes to as a DXT1 block.
u32  ImgQtexBlockColor (const u32 * half);

// Makes an 8-byte colour half of one colour (ImgDxtSolidColorBlock's shape).
typedef void (* ImgQtexSolidProc)(void * block, u32 color, bool threeColorAllowed);
// The colour the colour coder stores for bestColor: starting from it, the
// colour of the solid half made of the last colour, until that gives the
// colour back, and at most four rounds, so a maker that never settles
// cannot hold the writer.
u32 ImgQtexColorToStore (u32 bestColor, bool threeColorAllowed, ImgQtexSolidProc solid);

// Rebuilds the border blocks of a 256 x 256 DXT2 or DXT3 level (4,096
// blocks of four words) as mirrors of their neighbours inside the tiles.
void ImgQtexRebuildBorders (u32 * levelData, u32 blockCount);
