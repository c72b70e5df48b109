// TrnTileFile: tile texture files: bloating a plain DXT3 image into the cell image and colour, and reading both forms.
#include "Engine/Map/Terrain/TrnTile.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <string.h>

// Quadrant number, plus TRN_TILE_ROTATED for a piece turned by 180 degrees;
// the second piece is blended over the first.
const u32 g_trnTileCells[TRN_TILE_CELLS][2] = {
    { 0 | TRN_TILE_ROTATED, 0 },                    // 0
    { 3 | TRN_TILE_ROTATED, TRN_TILE_NO_PIECE },    // 1
    { 1, TRN_TILE_NO_PIECE },                       // 2
    { 0 | TRN_TILE_ROTATED, TRN_TILE_NO_PIECE },    // 3
    { 1 | TRN_TILE_ROTATED, TRN_TILE_NO_PIECE },    // 4
    { 2, TRN_TILE_NO_PIECE },                       // 5
    { 1 | TRN_TILE_ROTATED, 1 },                    // 6
    { 2, 1 },                                       // 7
    { 3, TRN_TILE_NO_PIECE },                       // 8
    { 3 | TRN_TILE_ROTATED, 3 },                    // 9
    { 2 | TRN_TILE_ROTATED, TRN_TILE_NO_PIECE },    // 10
    { 0 | TRN_TILE_ROTATED, 3 },                    // 11
    { 0, TRN_TILE_NO_PIECE },                       // 12
    { 0, 3 | TRN_TILE_ROTATED },                    // 13
    { 0, 1 },                                       // 14
    { 2 | TRN_TILE_ROTATED, 2 },                    // 15
};

static const Coord2u s_hiDims = { HTILE_TEXEL_CX, HTILE_TEXEL_CY };
static const Coord2u s_loDims = { LTILE_TEXEL_CX, LTILE_TEXEL_CY };
static const Coord2u s_pieceDims = { 64, 64 };     // the level the pieces are cut from
#define PIECE_LEVEL     2
#define PIECE_TEXELS    32
#define QUAD_BLOCKS     8

//============================================================================
// Chunk 1: the cell image
//============================================================================
// A block turned by 180 degrees: texel i goes to 15 - i.
static void RotateBlock (TrnDxt3Block * dest, const TrnDxt3Block & source) {
    for (unsigned i = 0; i < 8; ++i) {
        const u8 a    = source.alpha[7 - i];
        dest->alpha[i] = (u8)((a >> 4) | (a << 4));
    }
    dest->c0 = source.c0;
    dest->c1 = source.c1;
    u32 out = 0;
    for (unsigned i = 0; i < 16; ++i)
        out |= ((source.indices >> (2 * i)) & 3) << (2 * (15 - i));
    dest->indices = out;
}

// The 64 x 64 level with each of its four quadrants turned in place.
static void RotateQuadrants (void * const * dest, const void * source) {
    const TrnDxt3Block * in  = (const TrnDxt3Block *)source;
    TrnDxt3Block *       out = (TrnDxt3Block *)dest[0];
    const unsigned       row = 2 * QUAD_BLOCKS;
    for (unsigned q = 0; q < 4; ++q) {
        const unsigned bx = QUAD_BLOCKS * (q % 2), by = QUAD_BLOCKS * (q / 2);
        for (unsigned r = 0; r < QUAD_BLOCKS; ++r)
            for (unsigned c = 0; c < QUAD_BLOCKS; ++c)
                RotateBlock(&out[(by + QUAD_BLOCKS - 1 - r) * row + bx + QUAD_BLOCKS - 1 - c],
                            in[(by + r) * row + bx + c]);
    }
}

// One piece of the 64 x 64 source into the cell at (x, y) of the composed image.
static void PutPiece (void * const * cells, void * const * plain, void * const * rotated, u32 piece, unsigned x,
                      unsigned y, u32 bltFlags) {
    const unsigned        q      = piece & 3;
    const void * const *  source = (piece & TRN_TILE_ROTATED) ? rotated : plain + PIECE_LEVEL;
    const Rect2u          rect   = { PIECE_TEXELS * (q % 2), PIECE_TEXELS * (q / 2), PIECE_TEXELS * (q % 2 + 1),
                                     PIECE_TEXELS * (q / 2 + 1) };
    GrImageBltRect(cells, nullptr, GR_FORMAT_DXT3, Coord2u{ x, y }, s_loDims, source, nullptr, GR_FORMAT_DXT3, rect,
                   s_pieceDims, LTILE_LEVELS, bltFlags);
}

void TrnTexFileEncode (HRiff riff, void * const * bits) {
    ASSERT(riff && bits);
    void ** rotated = GrImageAlloc(GR_FORMAT_DXT3, s_pieceDims, 0, nullptr);
    RotateQuadrants(rotated, bits[PIECE_LEVEL]);
    GrImageBuildMips(rotated, nullptr, GR_FORMAT_DXT3, s_pieceDims, 1, 0, 0.0f);

    void ** composed = GrImageAlloc(GR_FORMAT_DXT3, s_loDims, 0, nullptr);
    for (unsigned m = 0; m < TRN_TILE_CELLS; ++m) {
        const unsigned x = PIECE_TEXELS * (m % 4), y = PIECE_TEXELS * (m / 4);
        PutPiece(composed, bits, rotated, g_trnTileCells[m][0], x, y, 0);
        if (g_trnTileCells[m][1] != TRN_TILE_NO_PIECE)
            PutPiece(composed, bits, rotated, g_trnTileCells[m][1], x, y, GR_BLT_BLEND);
    }

    // Each cell's blocks together, cell after cell, level by level.
    void ** cells = GrImageAlloc(GR_FORMAT_DXT3, s_loDims, LTILE_LEVELS, nullptr);
    for (unsigned level = 0; level < LTILE_LEVELS; ++level) {
        const unsigned       side  = QUAD_BLOCKS >> level;     // blocks per cell side
        const unsigned       pitch = 4 * side;                 // blocks per row of the level
        const TrnDxt3Block * in    = (const TrnDxt3Block *)composed[level];
        TrnDxt3Block *       out   = (TrnDxt3Block *)cells[level];
        for (unsigned m = 0; m < TRN_TILE_CELLS; ++m)
            for (unsigned r = 0; r < side; ++r)
                for (unsigned c = 0; c < side; ++c)
                    *out++ = in[(side * (m / 4) + r) * pitch + side * (m % 4) + c];
    }

    TArray<u8> * data = RiffChunkLockWrite(riff, TRN_TILE_CHUNK_CELLS);
    GrImageEncodeFile(data, L"dds", cells, nullptr, GR_FORMAT_DXT3, s_loDims, LTILE_LEVELS);
    RiffChunkUnlockWrite(riff, TRN_TILE_CHUNK_CELLS);
    GrImageFree(cells);
    GrImageFree(composed);
    GrImageFree(rotated);
}

//============================================================================
// Chunk 2: the colour
//============================================================================
static u32 Widen5 (u32 v) { return v * 8 + v / 4; }
static u32 Widen6 (u32 v) { return v * 4 + v / 16; }

u16 TrnTexFileColor (void * const * bits) {
    ASSERT(bits && bits[HTILE_LEVELS - 1]);
    TrnDxt3Block block;
    memcpy(&block, bits[HTILE_LEVELS - 1], sizeof(block));
    const u32 e[2][3] = {
        { Widen5(block.c0 >> 11), Widen6((block.c0 >> 5) & 63), Widen5(block.c0 & 31) },
        { Widen5(block.c1 >> 11), Widen6((block.c1 >> 5) & 63), Widen5(block.c1 & 31) },
    };
    u32 rgb[3];
    for (unsigned ch = 0; ch < 3; ++ch) {
        const u32 palette[4] = { e[0][ch], e[1][ch], (2 * e[0][ch] + e[1][ch] + 1) / 3,
                                 (e[0][ch] + 2 * e[1][ch] + 1) / 3 };
        rgb[ch] = palette[block.indices & 3];
    }
    const u32 r = (rgb[0] - rgb[0] / 32 + 4) / 8;
    const u32 g = (rgb[1] - rgb[1] / 64 + 2) / 4;
    const u32 b = (rgb[2] - rgb[2] / 32 + 4) / 8;
    return (u16)(r << 11 | g << 5 | b);
}

void TrnTexFileWriteColor (HRiff riff, void * const * bits) {
    ASSERT(riff);
    const u16    color = TrnTexFileColor(bits);
    TArray<u8> * data  = RiffChunkLockWrite(riff, TRN_TILE_CHUNK_COLOR);
    data->Append((const u8 *)&color, sizeof(color));
    RiffChunkUnlockWrite(riff, TRN_TILE_CHUNK_COLOR);
}

//============================================================================
// Bloating
//============================================================================
bool TrnTexFileBloat (unsigned bytes, const void * data, TArray<u8> * output) {
    ASSERT(output);
    output->Clear();
    void **  image  = nullptr;
    unsigned format = 0;
    Coord2u  dims   = {};
    u32      levels = 0;
    if (!data || !GrImageLoadFromMemory(bytes, data, &image, nullptr, &format, &dims, &levels))
        return false;
    if (format != GR_FORMAT_DXT3 || dims.x != HTILE_TEXEL_CX || dims.y != HTILE_TEXEL_CY) {
        GrImageFree(image);
        return false;
    }
    // Level 0 is all that is taken of the file; the chain is built from it.
    void ** full = GrImageAlloc(GR_FORMAT_DXT3, s_hiDims, HTILE_LEVELS, nullptr);
    memcpy(full[0], image[0], ImgCalcFormatLevelSize(GR_FORMAT_DXT3, s_hiDims, 0));
    GrImageFree(image);
    GrImageBuildMips(full, nullptr, GR_FORMAT_DXT3, s_hiDims, 1, HTILE_LEVELS, 0.0f);

    bool ok = GrImageEncodeFile(output, L"qttx", full, nullptr, GR_FORMAT_DXT3, s_hiDims, HTILE_LEVELS);
    if (ok) {
        const u32 offset = output->Count();
        HRiff     riff   = RiffCreate(TRN_TILE_RIFF_TYPE);
        TrnTexFileEncode(riff, full);
        TrnTexFileWriteColor(riff, full);
        RiffSave(riff, output);
        HandleClose(riff);
        const TrnTileTrailer trailer = { offset, 0, TRN_TILE_TRAILER_TAG };
        output->Append((const u8 *)&trailer, sizeof(trailer));
    }
    else {
        output->Clear();
    }
    GrImageFree(full);
    return ok;
}

//============================================================================
// Solid white
//============================================================================
static void FillWhite (void * const * bits, Coord2u dims, u32 levels) {
    TrnDxt3Block white;
    memset(white.alpha, 0xFF, sizeof(white.alpha));
    white.c0      = 0xFFFF;
    white.c1      = 0x0000;
    white.indices = 0;
    for (u32 level = 0; level < levels; ++level) {
        const unsigned  count = ImgCalcFormatLevelSize(GR_FORMAT_DXT3, dims, level) / sizeof(TrnDxt3Block);
        TrnDxt3Block *  out   = (TrnDxt3Block *)bits[level];
        for (unsigned i = 0; i < count; ++i)
            out[i] = white;
    }
}

void TrnTexFileSolid (TrnTileTexture * record) {
    ASSERT(record);
    if (record->loRes)
        GrImageFree(record->loRes);
    if (record->hiRes)
        GrImageFree(record->hiRes);
    // Every cell is the same white, so the cell order needs no shuffling.
    record->loRes = GrImageAlloc(GR_FORMAT_DXT3, s_loDims, LTILE_LEVELS, nullptr);
    FillWhite(record->loRes, s_loDims, LTILE_LEVELS);
    record->hiRes = GrImageAlloc(GR_FORMAT_DXT3, s_hiDims, HTILE_LEVELS, nullptr);
    FillWhite(record->hiRes, s_hiDims, HTILE_LEVELS);
    record->color = 0xFFFF;
}

//============================================================================
// Loading
//============================================================================
static bool HasTrailer (const u8 * data, unsigned bytes, TrnTileTrailer * trailer) {
    if (bytes < sizeof(TrnTileTrailer))
        return false;
    memcpy(trailer, data + bytes - sizeof(TrnTileTrailer), sizeof(*trailer));
    return trailer->tag == TRN_TILE_TRAILER_TAG && !trailer->zero;
}

// Decodes an image and keeps it only at the given format, size and level count.
static void ** DecodeExact (unsigned bytes, const void * data, Coord2u want, u32 wantLevels) {
    void **  bits   = nullptr;
    unsigned format = 0;
    Coord2u  dims   = {};
    u32      levels = 0;
    if (!GrImageLoadFromMemory(bytes, data, &bits, nullptr, &format, &dims, &levels))
        return nullptr;
    if (format != GR_FORMAT_DXT3 || dims.x != want.x || dims.y != want.y || levels != wantLevels) {
        GrImageFree(bits);
        return nullptr;
    }
    return bits;
}

// The bloated bytes into the record; false, with a logged reason for a file
// that arrived damaged, when something does not hold.
static bool ReadBloated (TrnTileTexture * record, const u8 * data, unsigned bytes, const TrnTileTrailer & trailer) {
    wchar_t * name = FileDisplayName(record->name);
    bool      ok   = false;
    void **   lo   = nullptr;
    void **   hi   = nullptr;
    u16       color = 0;
    HRiff     riff = nullptr;
    if (trailer.offset > bytes - sizeof(TrnTileTrailer)) {
        LogPrint(LOG_ERROR, "TrnTile: '%S' has its chunk file at %u of %u bytes", name, trailer.offset, bytes);
        goto done;
    }
    riff = RiffOpenData(RIFF_OPEN_IN_PLACE, bytes - trailer.offset - (unsigned)sizeof(TrnTileTrailer),
                        data + trailer.offset);
    if (!riff)
        goto done;
    {
        unsigned     cellBytes  = 0;
        const void * cellData   = RiffChunkLockRead(riff, TRN_TILE_CHUNK_CELLS, &cellBytes);
        if (cellData) {
            lo = DecodeExact(cellBytes, cellData, s_loDims, LTILE_LEVELS);
            RiffChunkUnlockRead(riff, TRN_TILE_CHUNK_CELLS);
        }
        if (!lo) {
            LogPrint(LOG_ERROR, "TrnTile: '%S' holds no 128 x 128 DXT3 cell image of 4 levels", name);
            goto done;
        }
        unsigned     colorBytes = 0;
        const void * colorData  = RiffChunkLockRead(riff, TRN_TILE_CHUNK_COLOR, &colorBytes);
        if (colorData) {
            if (colorBytes == sizeof(color))
                memcpy(&color, colorData, sizeof(color));
            RiffChunkUnlockRead(riff, TRN_TILE_CHUNK_COLOR);
        }
        if (colorBytes != sizeof(color))
            goto done;
    }
    hi = DecodeExact(bytes, data, s_hiDims, HTILE_LEVELS);
    if (!hi) {
        LogPrint(LOG_ERROR, "TrnTile: '%S' holds no 256 x 256 DXT3 image of 9 levels", name);
        goto done;
    }
    if (record->loRes)
        GrImageFree(record->loRes);
    if (record->hiRes)
        GrImageFree(record->hiRes);
    record->loRes = lo;
    record->hiRes = hi;
    record->color = color;
    lo = hi = nullptr;
    ok = true;
done:
    if (lo)
        GrImageFree(lo);
    if (riff)
        HandleClose(riff);
    MemFree(name);
    return ok;
}

bool TrnTexFileLoad (TrnTileTexture * record, HFile file) {
    ASSERT(record);
    bool ok = false;
    if (file) {
        unsigned       bytes = 0;
        const u8 *     data  = (const u8 *)FileRead(file, &bytes);
        TrnTileTrailer trailer;
        if (data && HasTrailer(data, bytes, &trailer)) {
            ok = ReadBloated(record, data, bytes, trailer);
        }
        else if (data) {
            wchar_t * name = FileDisplayName(record->name);
            LogPrint(LOG_PERF, "Bloating terrain texture: '%S'", name);
            MemFree(name);
            TArray<u8> bloated(256);
            if (TrnTexFileBloat(bytes, data, &bloated)) {
                // Only the archive's own files are rewritten: a path that
                // map data name could point anywhere on the disk.
                if (ExtractArchiveFileId(record->name)) {
                    HFile out = FileOpen(record->name, FILE_OPEN_WRITE, nullptr);
                    if (out) {
                        FileWrite(out, bloated.Data(), bloated.Count());
                        HandleClose(out);
                    }
                }
                HasTrailer(bloated.Data(), bloated.Count(), &trailer);
                ok = ReadBloated(record, bloated.Data(), bloated.Count(), trailer);
            }
        }
        if (data)
            FileReadRelease(file, data);
    }
    if (!ok)
        TrnTexFileSolid(record);
    return ok;
}
