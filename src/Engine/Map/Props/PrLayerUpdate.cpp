// PrLayerUpdate: the props near the camera on the cells the map's visibility sees, gathered once a frame into the draw and reflection lists.
#include "Engine/Map/Props/PrLayerInt.h"

#include "Engine/Map/Map.h"

#include <math.h>

// The visibility level whose blocks are the partition's cells, in a window
// of 400 blocks of two tiles at level 0.
#define PROPS_VIS_LEVEL 3
#define PROPS_VIS_KINDS 2
#define PROPS_VIS_ROWS  (400 >> PROPS_VIS_LEVEL)
#define PROPS_VIS_COLS  (400 >> PROPS_VIS_LEVEL)
#define PROPS_VIS_WORDS ((PROPS_VIS_COLS + 31) / 32)

static inline u32 VisBit (const u32 * grid, u32 col, u32 row) {
    return (grid[row * PROPS_VIS_WORDS + col / 32] >> (col % 32)) & 1;
}

static inline float Clamp (float v, float lo, float hi) {
    // The comparisons also take a position that is no number to the edge.
    if (!(v >= lo))
        return lo;
    if (!(v <= hi))
        return hi;
    return v;
}

// The cells within radius cells of the camera's, clipped to the grid: {x0, y0, x1, y1}, half-open.
static void CameraCells (const CPartition & partition, const Vec3 & camera, u32 radius, u32 cells[4]) {
    const float * rect = partition.GetRect();
    const float   size = (float)(PROPS_PARTITION_TILES * PARTITION_TILE_SIZE);
    const float   x    = Clamp(camera.x, rect[0], rect[2]);
    const float   y    = Clamp(camera.y, rect[1], rect[3]);
    u32           col  = (u32)((x - rect[0]) / size);
    u32           row  = (u32)((rect[3] - y) / size);
    if (col >= partition.GetDimX())
        col = partition.GetDimX() - 1;
    if (row >= partition.GetDimY())
        row = partition.GetDimY() - 1;
    cells[0] = col > radius ? col - radius : 0;
    cells[1] = row > radius ? row - radius : 0;
    cells[2] = partition.GetDimX() - col > radius + 1 ? col + radius + 1 : partition.GetDimX();
    cells[3] = partition.GetDimY() - row > radius + 1 ? row + radius + 1 : partition.GetDimY();
}

static void Gather (PrProps * props, const Vec3 & camera, float farDistance, u32 stamp) {
    CPartition & partition = props->partition;
    if (!partition.GetDimX() || !partition.GetDimY())
        return;
    const float size  = (float)(PROPS_PARTITION_TILES * PARTITION_TILE_SIZE);
    float       reach = props->viewDistance < farDistance ? props->viewDistance : farDistance;
    if (!(reach > 0))
        reach = 0;
    const float cellsOut = ceilf(reach / size);
    const u32   radius   = cellsOut < (float)PARTITION_MAX_DIM ? (u32)cellsOut : PARTITION_MAX_DIM;
    u32         cells[4];
    CameraCells(partition, camera, radius, cells);

    // The visibility window starts on a whole terrain chunk from the map's
    // north-west corner, as the partition's cells do.
    i32 origin[2];
    MapVisGetWindowOrigin(origin);
    const u32 * seen[PROPS_VIS_KINDS];
    for (unsigned kind = 0; kind < PROPS_VIS_KINDS; ++kind)
        seen[kind] = MapVisGetLevelGrid(kind, PROPS_VIS_LEVEL, nullptr);

    for (u32 y = cells[1]; y < cells[3]; ++y) {
        const i32 row = ((i32)(y * PROPS_PARTITION_TILES) - origin[1]) / PROPS_PARTITION_TILES;
        if ((i32)(y * PROPS_PARTITION_TILES) < origin[1] || row >= PROPS_VIS_ROWS)
            continue;
        for (u32 x = cells[0]; x < cells[2]; ++x) {
            CPartition::Cell * cell = partition.GetCell(x, y);
            if (!cell->tags.Head())
                continue;
            const i32 col = ((i32)(x * PROPS_PARTITION_TILES) - origin[0]) / PROPS_PARTITION_TILES;
            if ((i32)(x * PROPS_PARTITION_TILES) < origin[0] || col >= PROPS_VIS_COLS)
                continue;
            const u32 mark = VisBit(seen[0], (u32)col, (u32)row) | VisBit(seen[1], (u32)col, (u32)row) << 1;
            if (!mark)
                continue;
            for (CPartition::Tag * tag = cell->tags.Head(); tag; tag = cell->tags.Next(tag)) {
                IProps::Prop * prop = (IProps::Prop *)tag->object;
                if ((mark & 1) && prop->stamps[0] != stamp) {
                    prop->stamps[0] = stamp;
                    props->listA.Add(prop);
                }
                if ((mark & 2) && prop->stamps[1] != stamp) {
                    prop->stamps[1] = stamp;
                    props->listB.Add(prop);
                }
            }
        }
    }
}

void PrUpdate (PrProps * props, const Vec3 & camera, const Vec3 & target, float farDistance) {
    ASSERT_TEXT(props, "props");
    props->camera         = camera;
    props->toTarget       = Vec3 { target.x - camera.x, target.y - camera.y, target.z - camera.z };
    props->toTargetLength = sqrtf(props->toTarget.x * props->toTarget.x + props->toTarget.y * props->toTarget.y +
                                  props->toTarget.z * props->toTarget.z);
    MathNormalize3(&props->unitToTarget, props->toTarget);

    props->listA.Clear();
    props->listB.Clear();
    const u32 stamp = props->partition.NextQueryStamp();
    Gather(props, camera, farDistance, stamp);
    // A placed "always" prop may have come in through its cell already: it
    // is collected once a frame.
    for (IProps::Prop * prop : props->always) {
        if (prop->stamps[0] != stamp) {
            prop->stamps[0] = stamp;
            props->listA.Add(prop);
        }
        if (prop->stamps[1] != stamp) {
            prop->stamps[1] = stamp;
            props->listB.Add(prop);
        }
    }
}
