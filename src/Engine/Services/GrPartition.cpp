// GrPartition: a regular grid of square cells over the world's x-y plane that finds the objects near a point or rectangle.
#include "Engine/Services/GrPartition.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Math.h"

#include <math.h>
#include <new>

static inline u32 Min32 (u32 a, u32 b) {
    return a < b ? a : b;
}

static inline u32 Max32 (u32 a, u32 b) {
    return a > b ? a : b;
}

static inline void UnpackCells (u32 packed, u32 cells[4]) {
    cells[0] = packed & 0xFF;
    cells[1] = (packed >> 8) & 0xFF;
    cells[2] = (packed >> 16) & 0xFF;
    cells[3] = packed >> 24;
}

//============================================================================
// CPartition
//============================================================================
CPartition::CPartition ()
    : m_created(0),
      m_size(0.0f),
      m_cells(nullptr),
      m_cellCount(0),
      m_recordOffset(0),
      m_found(64),
      m_queryStamp(0) {
    m_dims[0] = m_dims[1] = 0;
    m_clamp[0] = m_clamp[1] = m_clamp[2] = m_clamp[3] = 0;
    m_rect[0] = m_rect[1] = m_rect[2] = m_rect[3] = 0.0f;
    PoolInit(&m_tagPool);
}

CPartition::~CPartition () {
    Clear();
}

CPartition::Cell * CPartition::GetCell (u32 x, u32 y) const {
    ASSERT(x < m_dims[0] && y < m_dims[1]);
    return &m_cells[y * m_dims[0] + x];
}

void CPartition::Create (const float rect[4], u32 chunkTilesXy) {
    ASSERT(MathIsPow2(chunkTilesXy));
    ASSERT(chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY);
    ASSERT(chunkTilesXy < (1 << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS)));

    m_size = (float)(chunkTilesXy * PARTITION_TILE_SIZE);

    if (m_created)
        Destroy();
    else
        m_created = 1;

    for (unsigned i = 0; i < 4; ++i)
        m_rect[i] = rect[i];
    // Divided by the cell size rather than multiplied by its inverse: a
    // world edge on a cell boundary then lands exactly on it whatever the size.
    float dimX = MathRoundF((rect[2] - rect[0]) / m_size);
    float dimY = MathRoundF((rect[3] - rect[1]) / m_size);
    m_dims[0]  = dimX > 0.0f ? (u32)dimX : 0;
    m_dims[1]  = dimY > 0.0f ? (u32)dimY : 0;
    ASSERT_TEXT(m_dims[0] < PARTITION_MAX_DIM, "m_dims.x < 256");
    ASSERT_TEXT(m_dims[1] < PARTITION_MAX_DIM, "m_dims.y < 256");
    m_clamp[0] = 0;
    m_clamp[1] = 0;
    m_clamp[2] = m_dims[0];
    m_clamp[3] = m_dims[1];

    // Every tag is gone, so the cells can be rebuilt from scratch.
    for (u32 i = 0; i < m_cellCount; ++i)
        m_cells[i].~Cell();
    MemFree(m_cells);
    m_cells     = nullptr;
    m_cellCount = m_dims[0] * m_dims[1];
    if (m_cellCount)
        m_cells = (Cell *)MEM_ALLOC(m_cellCount * sizeof(Cell));
    for (u32 y = 0; y < m_dims[1]; ++y) {
        for (u32 x = 0; x < m_dims[0]; ++x) {
            Cell * cell   = new (&m_cells[y * m_dims[0] + x]) Cell;
            cell->rect[0] = rect[0] + (float)x * m_size;
            cell->rect[1] = rect[3] - (float)(y + 1) * m_size;
            cell->rect[2] = rect[0] + (float)(x + 1) * m_size;
            cell->rect[3] = rect[3] - (float)y * m_size;
        }
    }
    m_found.Clear();
}

void CPartition::FreeTag (Tag * tag) {
    tag->~Tag();
    PoolFree(&m_tagPool, tag);
}

void CPartition::ResetRecord (Record * record) {
    record->cells[0] = record->cells[1] = record->cells[2] = record->cells[3] = 0;
}

void CPartition::Destroy () {
    if (!m_created)
        return;
    for (u32 i = 0; i < m_cellCount; ++i) {
        Cell * cell = &m_cells[i];
        while (Tag * tag = cell->tags.Head()) {
            Record * record = GetRecord(tag->object);
            FreeTag(tag);
            ResetRecord(record);
        }
    }
    m_found.Clear();
}

void CPartition::Clear () {
    Destroy();
    m_found.Free();
    for (u32 i = 0; i < m_cellCount; ++i)
        m_cells[i].~Cell();
    MemFree(m_cells);
    m_cells     = nullptr;
    m_cellCount = 0;
    m_dims[0] = m_dims[1] = 0;
    m_clamp[2] = m_clamp[3] = 0;
    PoolFreeAll(&m_tagPool);
    m_created = 0;
}

bool CPartition::CellsOfRect (u32 cells[4], const float rect[4]) const {
    float minX = rect[0] > m_rect[0] ? rect[0] : m_rect[0];
    float minY = rect[1] > m_rect[1] ? rect[1] : m_rect[1];
    float maxX = rect[2] < m_rect[2] ? rect[2] : m_rect[2];
    float maxY = rect[3] < m_rect[3] ? rect[3] : m_rect[3];
    // Written so that NaN edges count as empty.
    if (!(minX < maxX) || !(minY < maxY))
        return false;
    // The grid's dims are rounded, so its last cells may fall short of the
    // world rectangle: clamp, or an edge near the far side would index past them.
    cells[0] = Min32(MathFloorPos((minX - m_rect[0]) / m_size), m_dims[0]);
    cells[1] = Min32(MathFloorPos((m_rect[3] - maxY) / m_size), m_dims[1]);
    cells[2] = Min32(MathCeilPos((maxX - m_rect[0]) / m_size), m_dims[0]);
    cells[3] = Min32(MathCeilPos((m_rect[3] - minY) / m_size), m_dims[1]);
    return cells[0] < cells[2] && cells[1] < cells[3];
}

void CPartition::RectToCells (u32 cells[4], const float rect[4]) const {
    if (!CellsOfRect(cells, rect))
        cells[0] = cells[1] = cells[2] = cells[3] = 0;
}

void CPartition::Query (const u32 cells[4]) {
    ASSERT(m_created);
    u32 x0 = Max32(cells[0], m_clamp[0]);
    u32 y0 = Max32(cells[1], m_clamp[1]);
    u32 x1 = Min32(cells[2], m_clamp[2]);
    u32 y1 = Min32(cells[3], m_clamp[3]);
    m_found.Clear();
    if (x0 >= x1 || y0 >= y1)
        return;
    for (u32 y = y0; y < y1; ++y) {
        Cell * row = &m_cells[y * m_dims[0]];
        for (u32 x = x0; x < x1; ++x) {
            if (!row[x].tags.Empty())
                m_found.Add(&row[x]);
        }
    }
}

void CPartition::AddCells (void * object, u32 packed) {
    u32 cells[4];
    UnpackCells(packed, cells);
    ASSERT(cells[2] <= m_dims[0] && cells[3] <= m_dims[1]);
    Record * record = GetRecord(object);
    for (u32 y = cells[1]; y < cells[3]; ++y) {
        for (u32 x = cells[0]; x < cells[2]; ++x) {
            Tag * tag    = new (PoolAlloc(&m_tagPool, sizeof(Tag), __FILE__)) Tag;
            tag->object  = object;
            tag->x       = (u8)x;
            tag->y       = (u8)y;
            record->tags.LinkTail(tag);
            m_cells[y * m_dims[0] + x].tags.LinkTail(tag);
        }
    }
}

void CPartition::RemoveCells (void * object, u32 packed) {
    u32 cells[4];
    UnpackCells(packed, cells);
    Record * record = GetRecord(object);
    Tag *    next;
    for (Tag * tag = record->tags.Head(); tag; tag = next) {
        next = record->tags.Next(tag);
        if (tag->x >= cells[0] && tag->x < cells[2] && tag->y >= cells[1] && tag->y < cells[3])
            FreeTag(tag);
    }
    if (record->tags.Empty())
        ResetRecord(record);
}

void CPartition::RemoveObject (void * object) {
    Record * record = GetRecord(object);
    while (Tag * tag = record->tags.Head())
        FreeTag(tag);
    ResetRecord(record);
}

u32 CPartition::SetObjectRect (void * object, const float rect[4]) {
    ASSERT(m_created);
    u32 n[4];
    if (!CellsOfRect(n, rect)) {
        RemoveObject(object);
        return 0;
    }

    Record * record = GetRecord(object);
    u32      packed = PartitionPackCells(n[0], n[1], n[2], n[3]);
    u32      o[4]   = { record->cells[0], record->cells[1], record->cells[2], record->cells[3] };
    if (packed == PartitionPackCells(o[0], o[1], o[2], o[3]))
        return packed;

    u32 ix0 = Max32(o[0], n[0]);
    u32 iy0 = Max32(o[1], n[1]);
    u32 ix1 = Min32(o[2], n[2]);
    u32 iy1 = Min32(o[3], n[3]);
    if (ix0 >= ix1 || iy0 >= iy1) {
        if (o[0] < o[2])
            RemoveObject(object);
        AddCells(object, packed);
    }
    else {
        // Only the strips the object leaves or enters change; the cells of
        // the overlap keep their tags (and the object its place in their lists).
        // An old rectangle inside the new one just has no strips to remove.
        if (o[0] < ix0)
            RemoveCells(object, PartitionPackCells(o[0], o[1], ix0, o[3]));
        if (ix1 < o[2])
            RemoveCells(object, PartitionPackCells(ix1, o[1], o[2], o[3]));
        if (o[1] < iy0)
            RemoveCells(object, PartitionPackCells(ix0, o[1], ix1, iy0));
        if (iy1 < o[3])
            RemoveCells(object, PartitionPackCells(ix0, iy1, ix1, o[3]));

        if (n[0] < ix0)
            AddCells(object, PartitionPackCells(n[0], n[1], ix0, n[3]));
        if (ix1 < n[2])
            AddCells(object, PartitionPackCells(ix1, n[1], n[2], n[3]));
        if (n[1] < iy0)
            AddCells(object, PartitionPackCells(ix0, n[1], ix1, iy0));
        if (iy1 < n[3])
            AddCells(object, PartitionPackCells(ix0, iy1, ix1, n[3]));
    }

    for (unsigned i = 0; i < 4; ++i)
        record->cells[i] = (u8)n[i];
    return packed;
}

u32 CPartition::SetObjectCircle (void * object, float x, float y, float radius) {
    float rect[4] = { x - radius, y - radius, x + radius, y + radius };
    return SetObjectRect(object, rect);
}

//============================================================================
// Block windows of the visibility levels
//============================================================================
void CPartitionCellRange (int cells[4], const int origin[2], u32 level) {
    ASSERT(level <= 4);
    int shift = 4 - (int)level;
    int block = 1 << shift;
    int x0    = (cells[0] & (block - 1)) + block * ((cells[0] >> shift) - origin[0] + 12);
    int y0    = (cells[1] & (block - 1)) + block * ((cells[1] >> shift) - origin[1] + 12);
    if (x0 < 0)
        x0 = 0;
    if (y0 < 0)
        y0 = 0;
    cells[2] = cells[2] + x0 - cells[0];
    cells[3] = cells[3] + y0 - cells[1];
    cells[0] = x0;
    cells[1] = y0;
}
