// TrnData: the terrain record, the data its map manager keeps, and the terrain payload of a map: its two stages, import and bloat.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/TileGrid.h"
#include "Base/Rtl/Types.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnTex.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

struct MapParams;
struct MsProgress;

//============================================================================
// Geometry of the terrain
//============================================================================
#define XY_DIST             96          // world units along one cell side
#define CHUNK_SIZE          32          // cells per chunk side
#define CHUNK_SIZE_LOG2     5
#define TERRAIN_TYPE_CLIENT 0u

// dims.x * dims.y of any terrain at most: the grids' storage is sized from
// it, so nothing larger is ever read or written.
#define TRN_MAX_CELLS       16777216u

//============================================================================
// The payload's sections. Both stages open with the signature and version;
// the Bloated stage frames each section as tag, u32 length, body, the
// Stripped stage as tag, body.
//============================================================================
#define TRN_DATA_SIGNATURE  0x87821134u
#define TRN_DATA_VERSION    17u

enum ETrnDataTag {
    TRN_TAG_HEADER       = 0,
    TRN_TAG_HEIGHTS      = 1,
    TRN_TAG_TILE_INDICES = 2,
    TRN_TAG_VARIATION    = 3,
    TRN_TAG_SHINY        = 3,   // the optional section after the shadows
    TRN_TAG_TILE_TYPES   = 4,
    TRN_TAG_TILE_IDS     = 5,
    TRN_TAG_SHADOWS      = 7,
    TRN_TAG_INTENSITY    = 9,
    TRN_TAG_END          = 255,
};

// The light angle of a header never exceeds a right angle (as a float).
#define TRN_MAX_LIGHT_ANGLE 1.5707964f
// Ambient and diffuse intensities below this reach the texturing raised to it.
#define TRN_MIN_INTENSITY   0.01f

#pragma pack(push, 1)
// The Bloated header section's body.
struct TrnBloatHeader {
    u32   dimsX;            // cells, a multiple of 32
    u32   dimsY;
    float buildRadius;      // world units, not negative
    float lightAngle;       // radians, 0 .. TRN_MAX_LIGHT_ANGLE
    u16   shadowColor;      // RGB 5:6:5
    float ambient;          // 0 .. 2
    float diffuse;          // 0 .. 2
};
static_assert(sizeof(TrnBloatHeader) == 26, "the Bloated terrain header is 26 bytes");

// The Stripped header section's body.
struct TrnStripHeader {
    u32 packed;             // TRN_STRIP_* fields below
    u8  angleStep;          // angle = step * 282.74335 / 45720 radians
    u16 shadowColor;        // RGB 5:6:5
    u8  ambientStep;        // ambient = step * 2 / 255
    u8  diffuseStep;        // diffuse = step * 2 / 255
};
static_assert(sizeof(TrnStripHeader) == 9, "the Stripped terrain header is 9 bytes");

// The optional shiny section's body, the same in both stages.
struct TrnShinyRecord {
    u8    unused;
    float normalScale;
    float shinyHeight;
    float shinyScale;
    float shinyStrength;
};
static_assert(sizeof(TrnShinyRecord) == 17, "the terrain's shiny section is 17 bytes");
#pragma pack(pop)

// The Stripped header's packed word.
#define TRN_STRIP_DIMS_X_SHIFT   24     // dims.x / 32 - 1
#define TRN_STRIP_DIMS_Y_SHIFT   16     // dims.y / 32 - 1
#define TRN_STRIP_XY_DIST_SHIFT  8      // must be XY_DIST
#define TRN_STRIP_MARK_SHIFT     6      // must be TRN_STRIP_MARK
#define TRN_STRIP_MARK           2u
#define TRN_STRIP_RADIUS_MASK    0x3Fu  // build radius in chunks
#define TRN_STRIP_ANGLE_SCALE    (282.74335 / 45720.0)
#define TRN_STRIP_STEP_SCALE     (2.0 / 255.0)

//============================================================================
// The map manager's data: what the payload fills
//============================================================================
// The lowest and highest height of a chunk's 33 x 33 vertices.
struct TrnHeightRange {
    float min;
    float max;
};

// The shadow of each chunk: a 272 x 272-bit map kept run-length coded (its
// run bytes in the shared buffer) and a 32 x 32-bit map of its cells that
// lie wholly in shadow.
#define TRN_SHADOW_BITS       272                   // bits per line, and lines
#define TRN_SHADOW_LINE_BYTES 34
#define TRN_SHADOW_MAP_BYTES  (TRN_SHADOW_BITS * TRN_SHADOW_LINE_BYTES)
#define TRN_SHADOW_CELL_BYTES 128                   // 32 lines of 4 bytes

struct TrnShadowRecord {
    u32 bytes;              // run bytes of the chunk
    u32 offset;             // where they begin in m_shadowData
};

struct TrnShadowStore {
    Coord2u                 chunks;
    TArray<TrnShadowRecord> records;        // chunk order
    TArray<u8>              cells;          // TRN_SHADOW_CELL_BYTES per chunk, chunk order
    TArray<u8>              m_shadowData;   // run bytes of all chunks
};

// Two bits per cell, row-major: dims.x / 4 bytes per line.
struct TrnVariation {
    u32        width;
    u32        height;
    TArray<u8> bits;
};

struct TrnMapMgr {
    Coord2u                dims;
    TileGrid               heights;         // f32 z per vertex, (dims + 1) each way
    TArray<TrnHeightRange> ranges;          // per chunk, chunk order
    TileGrid               tileIndex;       // per vertex, an index into the tile lists
    TArray<u32>            tileIds;         // 7-bit ids, one per tile
    TArray<u8>             tileTypes;       // blend sort key per tile; its count is the tile count
    TileGrid               intensity;       // per vertex, 0 .. 255
    TrnShadowStore         shadows;
    TrnVariation           variation;

    unsigned GetTileCount () const { return tileTypes.Count(); }
};

// Sets dims and makes every grid and list for it, zeroed and empty.
void TrnMapInit (TrnMapMgr * mgr, const Coord2u & dims);
void TrnMapFree (TrnMapMgr * mgr);
// dims.x * dims.y values in chunk-block order into a vertex grid, the last
// column and line repeating the ones before them; false when fewer bytes
// than that remain before end.
bool TrnMapImportFloats (TrnMapMgr * mgr, TileGrid * grid, const u8 ** cursor, const u8 * end);
bool TrnMapImportBytes (TrnMapMgr * mgr, TileGrid * grid, const u8 ** cursor, const u8 * end);
// The height range of each chunk of the rectangle (chunk coordinates, end
// exclusive), over its 33 x 33 vertices.
void TrnMapComputeRanges (TrnMapMgr * mgr, const Rect2u & chunkRect);
void TrnMapSetTileTypes (TrnMapMgr * mgr, unsigned count, const u8 * types);
void TrnMapSetTileIds (TrnMapMgr * mgr, unsigned count, const u32 * ids);
// dims.x * dims.y / 4 bytes, per chunk 32 lines of 8, into the row-major image.
bool TrnMapVariationRead (TrnMapMgr * mgr, const u8 ** cursor, const u8 * end);
// Records of no run data and clear cells for chunks.x * chunks.y chunks.
void TrnMapShadowInit (TrnShadowStore * store, const Coord2u & chunks);
void TrnMapShadowFree (TrnShadowStore * store);
// The shadow records of every chunk between cursor and end (a section's
// body); false when one does not fit.
bool TrnMapShadowRead (TrnShadowStore * store, const u8 ** cursor, const u8 * end);
void TrnMapShadowWrite (const TrnShadowStore * store, TArray<u8> * out);
// Every chunk shares one run list of a map without shadow.
void TrnMapShadowInitEmpty (TrnShadowStore * store);
// The chunk's shadow map: TRN_SHADOW_BITS lines of TRN_SHADOW_LINE_BYTES.
bool TrnMapShadowDecode (const TrnShadowStore * store, const Coord2u & chunk, u8 * out);

//============================================================================
// The terrain record
//============================================================================
// The map rectangle {x0, y0, x1, y1} in world units.
struct TrnRect {
    float x0, y0, x1, y1;
};

struct TrnTerrain {
    u32            type;       // TERRAIN_TYPE_CLIENT
    Coord2u        dims;       // cells
    Coord2u        chunks;     // dims / CHUNK_SIZE
    u32            flags;      // TRN_FLAG_*
    TrnRect        mapRect;
    TrnMapMgr      mapMgr;
    TrnChunkMgr    chunkMgr;
    TrnTaskMgr     taskMgr;
    TrnTexState    texturing;
    TrnUpdateState update;
};

// Terrain flags the map hands over.
#define TRN_FLAG_CLAMP_ZERO   0x01u     // ground below z = 0 counts as z = 0
#define TRN_FLAG_SHINY_PATH   0x08u     // the first dependency path is the shiny texture
#define TRN_FLAG_ALT_MATERIAL 0x20u     // the texturing uses its alternate material data

// A new record with its grids for dims (already checked), the preferences
// applied; the caller fills the grids.
TrnTerrain * TrnRecordCreate (const TrnRect & mapRect, u32 flags, const Coord2u & dims);
// The build radius of the update state: radius / 3072 rounded, at least 3.
void         TrnSetBuildRadius (TrnTerrain * terrain, float radius);

//============================================================================
// Import and bloat (the map rectangle is the parameters' x0, y0, x1, y1)
//============================================================================
// A new client terrain from a Bloated payload, or null (the partial one
// destroyed) at the first bad section. deps: the chunk's dependency paths,
// each NUL-terminated, ended by an empty one.
TrnTerrain * TrnDataImport (const MapParams & rect, u32 flags, unsigned bytes, const void * data,
                            const wchar_t * deps, MsProgress * progress);
// Appends the Bloated payload of a Stripped one to out; false at the first
// bad section, with what was appended left in out.
bool         TrnDataBloat (const MapParams & rect, unsigned bytes, const void * data, MsProgress * progress,
                           TArray<u8> * out);
