// ShoreInt: the shore layer's chains, cells and window, shared by the layer's files and its tests.
#pragma once

#include "Engine/Map/Shore/Shore.h"

#include "Engine/Gr/GrMat.h"

// A coastline from the chunk.
struct ShrChain {
    float        frequency;     // waves per second; 0 still
    float        bounds[4];     // x min, y min, x max, y max of the points
    float        height;        // world z
    u32          loop;
    float        opacity;       // 0..1
    u32          texDims[2];    // read from the image on first use; 0 until then
    wchar_t *    m_texture;
    TArray<Vec2> points;

    ShrChain () : frequency(0), bounds(), height(0), loop(0), opacity(0), texDims(), m_texture(nullptr), points(16) {}

    unsigned GetPointCount () const { return points.Count(); }
};

// One 3,072-unit cell of the window: a strip per chain that reaches into it.
struct ShrCell {
    TArray<float> periods;      // seconds per wave, 0 still; one per strip
    HGrModel      front;
    HGrModel      back;

    ShrCell () : periods(4), front(nullptr), back(nullptr) {}
};

#define SHR_CELL_UNITS   3072.0f
#define SHR_GRID_DIMS    11
#define SHR_WINDOW_BELOW 5      // cells of the window before the camera's
#define SHR_WINDOW_ABOVE 4      // and after it

enum : u32 {
    SHR_MATERIAL_FAILED   = 0,  // the two-stage material cannot draw here: one layer instead
    SHR_MATERIAL_UNTESTED = 1,
    SHR_MATERIAL_WORKS    = 2,
};

struct ShrShore {
    TArray<ShrChain *> chains;
    Vec3               camera;
    Coord2u            m_gridDims;
    ShrCell            m_grid[SHR_GRID_DIMS * SHR_GRID_DIMS];
    i32                window[4];      // cells x0, y0, x1, y1, half-open; empty before the first update
    i32                origin[2];      // the window's lower corner: the cell in slot 0
    i32                cellBounds[4];  // the map's cells, half-open
    TArray<ShrChain *> scratch;
    double             time;
    u8                 color[3];       // B, G, R
    Vec3               sunDir;
    float              rect[4];
    u32                materialState;
    TArray<HGrModel>   models;

    ShrShore () : chains(16), camera(), m_gridDims{ SHR_GRID_DIMS, SHR_GRID_DIMS }, window(), origin(),
                  cellBounds(), scratch(16), time(0), color{ 255, 255, 255 }, sunDir(), rect(),
                  materialState(SHR_MATERIAL_UNTESTED), models(16) {}
};

// The strip's vertex: position, colour (ARGB), one coordinate pair.
struct ShrVertex {
    float x, y, z;
    u32   color;
    float u, v;
};
#define SHR_VERTEX_FVF 0x109u
static_assert(sizeof(ShrVertex) == 24, "the vertex format's size");

// The unit normal at point index, from the segments around it.
Vec2 ShrPointNormal (const ShrChain & chain, unsigned index);
// The strip of a chain's segments that start inside the cell rectangle
// {x0, y0, x1, y1}; nothing when none does.
void ShrBuildStrip (const ShrChain & chain, const float cellRect[4], TArray<ShrVertex> * vertices,
                    TArray<u16> * indices);
// The wave's alpha (0..1) and texture lift at a phase 0..1.
void ShrWave (double phase, float * alpha, float * lift);
// The slot of a window cell in the grid.
ShrCell * ShrGetCell (ShrShore * shore, i32 cellX, i32 cellY);
// Releases a cell's models and periods.
void ShrReleaseCell (ShrCell * cell);
