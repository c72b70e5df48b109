// TrnTile: the terrain's tile textures: their files (plain and bloated), the tile set, its atlas and colours.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Services/Riff.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrTex.h"

struct TrnTerrain;
struct TrnTexState;

// A tile texture's full image and its low-resolution cell image.
#define HTILE_TEXEL_CX 256
#define HTILE_TEXEL_CY 256
#define HTILE_LEVELS   9
#define LTILE_TEXEL_CX 128
#define LTILE_TEXEL_CY 128
#define LTILE_LEVELS   4

// Texture levels of a distant chunk, and the most tile textures a terrain has.
#define TILE_LEVELS         4
#define MAP_TILE_MAX_COUNT  63

// The chunk file of a bloated tile texture file, and its trailer.
#define TRN_TILE_RIFF_TYPE      7
#define TRN_TILE_CHUNK_CELLS    1
#define TRN_TILE_CHUNK_COLOR    2
#define TRN_TILE_TRAILER_TAG    0x51545458u

struct TrnTileTrailer {
    u32 offset;     // of the chunk file: the length of the image part
    u32 zero;
    u32 tag;        // TRN_TILE_TRAILER_TAG
};
static_assert(sizeof(TrnTileTrailer) == 12, "tile file trailer");

// One DXT3 block: sixteen 4-bit alphas, two RGB 5:6:5 end points, sixteen 2-bit indices.
struct TrnDxt3Block {
    u8  alpha[8];
    u16 c0, c1;
    u32 indices;
};
static_assert(sizeof(TrnDxt3Block) == 16, "DXT3 block");

// The blocks of cell m at level L start at block m * (8 >> L)^2 of that level.
#define TRN_TILE_CELLS 16

// Quadrant code of a piece: quadrant number, plus this bit when turned by 180 degrees.
#define TRN_TILE_ROTATED 0x8000u
#define TRN_TILE_NO_PIECE 0xFFFFFFFFu

// First and second piece of each cell (corner set).
extern const u32 g_trnTileCells[TRN_TILE_CELLS][2];

//============================================================================
// Tile texture records
//============================================================================
class TrnTileTexture {
public:
    virtual ~TrnTileTexture ();

    wchar_t *   name;
    void **     loRes;          // 128 x 128 DXT3, 4 levels, in cell order
    void **     hiRes;          // 256 x 256 DXT3, 9 levels, until the atlas takes it
    float       atlasU, atlasV; // origin of its atlas slot
    u16         color;          // RGB 5:6:5
    THashLink   m_link;

    const wchar_t * GetString () const { return name; }
};

// Opens nothing: reads the open file (which may be null) and logs a failure.
TrnTileTexture * TrnTileTextureCreate (const wchar_t * name, HFile file);
TrnTileTexture * TrnTileTextureCreateSolid ();

// Fills the record from the file, bloating it and writing the bloated form
// back when it is still plain; false leaves the record opaque white.
bool TrnTexFileLoad (TrnTileTexture * record, HFile file);
// The record opaque white.
void TrnTexFileSolid (TrnTileTexture * record);
// The bloated form of a plain tile texture; the output is emptied first.
bool TrnTexFileBloat (unsigned bytes, const void * data, TArray<u8> * output);
// Chunk 1 (cell image) and chunk 2 (colour) of a 256 x 256 DXT3 image with
// its whole chain.
void TrnTexFileEncode (HRiff riff, void * const * bits);
void TrnTexFileWriteColor (HRiff riff, void * const * bits);
// The colour of the image's 1 x 1 level.
u16  TrnTexFileColor (void * const * bits);

//============================================================================
// Atlas of the high-resolution tile images
//============================================================================
struct TrnTexAtlas {
    HGrTexture  texture;
    float       nextU, nextV;
    Coord2u     m_advTilePos;
    float       blankU, blankV;
    Coord2u     m_tileDims;
    float       slotU, slotV;           // 1 / slots across and down
    float       texelU, texelV;         // 1 / width and height
    float       quadU, quadV;           // quadrant size
    float       quadOrigin[4][2];
    float       blankCentreU, blankCentreV;
};

void TrnTexAtlasInit (TrnTexAtlas * atlas);
// Lays the atlas out for count tile textures (at most MAP_TILE_MAX_COUNT)
// and puts the blank slot first.
void TrnTexAtlasReset (TrnTexAtlas * atlas, unsigned count);
void TrnTexAtlasPlace (TrnTexAtlas * atlas, TrnTileTexture * record);
void TrnTexAtlasClear (TrnTexAtlas * atlas);

//============================================================================
// The tile set
//============================================================================
struct TrnTileSet {
    TrnTexAtlas                         atlas;
    TArray<TrnTileTexture *>            records;    // by tile index
    THash<TrnTileTexture>               byName;
    // What a tile index without a record draws; made with the set.
    TrnTileTexture *                    solid;
};

void TrnTileSetInit (TrnTileSet * set);
void TrnTileSetClear (TrnTileSet * set);
// Fills the set (and the state's colour array) from the terrain's paths.
void TrnTileSetLoad (TrnTexState * state, unsigned count, const wchar_t * const * names);
// The record of a tile index, or the set's solid white one.
const TrnTileTexture * TrnTileSetGet (const TrnTileSet * set, unsigned index);

// The tile colours (RGB 5:6:5 per tile index) the map draws its overview with.
const u16 * TrnTexGetTileColors (TrnTerrain * terrain, unsigned * count);
