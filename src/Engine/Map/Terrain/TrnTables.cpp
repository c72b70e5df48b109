// TrnTables: the terrain's process-wide tables, filled by one initialiser before the program's main entry.
#include "Engine/Map/Terrain/TrnTables.h"

#include "Base/Rtl/Assert.h"

// Every table lives in this file, beside the initialiser that fills them, so
// that a program reading any of them links the initialiser too.
u16         s_triVerts[TRN_TABLE_TRIS][3];
u32         s_triBase[TRN_TABLE_TRIS];
u8          s_triOnBorder[TRN_TABLE_TRIS];
u8          s_triOrient[TRN_TABLE_TRIS];
u32         s_triSize[TRN_TABLE_TRIS];
TrnBoxCoord s_vertCoord[TRN_TABLE_VERTS];

u32         s_vertLookup[TRN_TABLE_VERTS];
u32         s_boxSize[TRN_TABLE_BOXES];
TrnBoxCoord s_boxOrigin[TRN_TABLE_BOXES];
u32         s_boxNeighbour[TRN_SIDES][TRN_TABLE_BOXES];
u32         s_boxAtEdge[TRN_SIDES][TRN_TABLE_BOXES];
u32         s_boxEdgeMask[TRN_TABLE_BOXES];
u32         s_boxBitOffset[TRN_TABLE_BOXES];
u32         s_boxTris[TRN_TABLE_BOXES][2];
u8          s_boxFirstQuadrant[TRN_TABLE_PARENT_BOXES];
u32         s_boxNext[TRN_TABLE_BOXES];
TrnBoxCoord s_triBoxOrigin[TRN_TABLE_TRIS];

float       s_texCoord[TRN_TABLE_GRID];

u16         g_trnIndexTable[TRN_INDEX_TABLE_COUNT];
TrnQuadPool g_trnQuadPool;
u32         g_trnDivTable[TRN_DIV_TABLE_COUNT];
u16         g_trnPackedA[TRN_PACKED_TABLE_COUNT][4];
u16         g_trnPackedB[TRN_PACKED_TABLE_COUNT][4];
u16         g_trnPackedC[TRN_PACKED_TABLE_COUNT][4];

static void SetLanes (u16 * entry, u32 value) {
    for (unsigned lane = 0; lane < 4; ++lane)
        entry[lane] = (u16)value;
}

static void BuildStartupTables () {
    for (unsigned i = 0; i < TRN_INDEX_TABLE_COUNT; ++i)
        g_trnIndexTable[i] = (u16)i;

    for (unsigned i = 0; i < 4; ++i)
        g_trnQuadPool.entries[i] = 0;
    g_trnQuadPool.count += 4;

    // Grid line k's texture coordinate, half a texel of a 1,024-texel edge in
    // from both ends.
    const float first = 1.0f / 2048.0f, last = 2047.0f / 2048.0f;
    for (unsigned k = 0; k < TRN_TABLE_GRID; ++k)
        s_texCoord[k] = first + (float)k * (1.0f / 32.0f) * (last - first);

    g_trnDivTable[0] = 0;
    for (unsigned i = 1; i < TRN_DIV_TABLE_COUNT; ++i)
        g_trnDivTable[i] = 0x70000u / i;

    SetLanes(g_trnPackedA[0], 1);
    SetLanes(g_trnPackedB[0], 0x8000);
    SetLanes(g_trnPackedC[0], 0);
    for (unsigned i = 1; i < TRN_PACKED_TABLE_COUNT; ++i) {
        const u32 a = 0x30000u / i < 0xFFFFu ? 0x30000u / i : 0xFFFFu;
        SetLanes(g_trnPackedA[i], a);
        SetLanes(g_trnPackedB[i], 0x8000u / a);
        SetLanes(g_trnPackedC[i], i);
    }
}

static void BuildSubdivisionTables () {
    TrnTablesInit3();
    u32 count = 0;
    TrnTableBuild(&count);
    ASSERT(count <= TRN_TABLE_VERTS);
    for (u32 v = 0; v < count; ++v)
        s_vertLookup[s_vertCoord[v].y * TRN_TABLE_GRID + s_vertCoord[v].x] = v;
    TrnTablesInit1();
    TrnTablesInit2();
}

// Static data of this file are complete before any terrain exists: the
// tables above are zero until this runs, and nothing reads them before main.
namespace {
struct TrnTablesStartup {
    TrnTablesStartup () {
        BuildStartupTables();
        BuildSubdivisionTables();
    }
};
}
static TrnTablesStartup s_tablesStartup;
