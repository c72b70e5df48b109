// GrPartition: a regular grid of square cells over the world's x-y plane that finds the objects near a point or rectangle.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Types.h"

#include <stddef.h>

// Cell sizes are whole chunks of the map's visibility grid: at least one
// visibility bit wide, and below the coarsest visibility mip.
#define MAP_VIS_TILES_PER_BIT_XY_LOG2 1
#define MAP_VIS_TILES_PER_BIT_XY      (1 << MAP_VIS_TILES_PER_BIT_XY_LOG2)
#define MAP_VIS_MIP_LEVELS            5

// World units per map tile.
#define PARTITION_TILE_SIZE 96

// Cell rectangles are kept as bytes, which a grid of at most 255 cells a side allows.
#define PARTITION_MAX_DIM 256

struct IPartition {
    // One object in one cell; objects covering several cells own one tag per cell.
    struct Tag {
        void * object;
        u8     x;
        u8     y;
        TLink  objectLink;
        TLink  cellLink;
    };

    // Lives inside each object at the partition's record offset. A fresh
    // record is outside every cell and was never collected.
    struct Record {
        Record () : tags((u32)offsetof(Tag, objectLink)), stamp(0xFFFFFFFFu) { cells[0] = cells[1] = cells[2] = cells[3] = 0; }
        TList<Tag> tags;
        u8         cells[4];   // {x0, y0, x1, y1}, half-open; all zero when in no cell
        u32        stamp;      // query stamp of the last query that collected the object
    };

    struct Cell {
        Cell () : tags((u32)offsetof(Tag, cellLink)) {}
        TList<Tag> tags;
        float      rect[4];   // {min x, min y, max x, max y}
    };
};

// A packed cell rectangle: x0 | y0 << 8 | x1 << 16 | y1 << 24.
inline u32 PartitionPackCells (u32 x0, u32 y0, u32 x1, u32 y1) {
    return x0 | y0 << 8 | x1 << 16 | y1 << 24;
}

//============================================================================
// CPartition
//
// Row 0 is the row at the grid's max y; columns run from min x towards max x.
// The owner sets the record offset before entering objects, makes every
// object leave (RemoveObject) before destroying it, and calls Clear before
// deleting the partition.
//============================================================================
class CPartition : public IPartition {
public:
    CPartition ();
    ~CPartition ();
    CPartition (const CPartition &)             = delete;
    CPartition & operator= (const CPartition &) = delete;

    // chunkTilesXy: cell size in map tiles, a power of two from 2 to 32.
    // Creating again first removes every tag.
    void Create (const float rect[4], u32 chunkTilesXy);
    // Removes every tag and resets the records of their objects.
    void Destroy ();
    // Frees the cells, the tags and the found cells (removing any tag left first).
    void Clear ();

    void SetRecordOffset (u32 offset) { m_recordOffset = offset; }
    u32  GetRecordOffset () const { return m_recordOffset; }
    Record * GetRecord (void * object) const { return (Record *)((u8 *)object + m_recordOffset); }

    bool         IsCreated () const { return m_created != 0; }
    u32          GetDimX () const { return m_dims[0]; }
    u32          GetDimY () const { return m_dims[1]; }
    const float * GetRect () const { return m_rect; }
    Cell *       GetCell (u32 x, u32 y) const;

    // The cells a world rectangle covers, clipped to the grid; all zero when it misses.
    void RectToCells (u32 cells[4], const float rect[4]) const;

    // Found cells := the cells of the rectangle (clipped to the grid) holding
    // at least one tag, row by row. The array is reused between queries.
    void                  Query (const u32 cells[4]);
    const TArray<Cell *> & GetFoundCells () const { return m_found; }

    // Starts a collection of the found cells' objects: an object whose record
    // stamp equals the returned value was already collected.
    u32 NextQueryStamp () { return ++m_queryStamp; }
    void SetQueryStamp (u32 stamp) { m_queryStamp = stamp; }

    // Enters the object in exactly the cells the rectangle covers, changing
    // only the cells it enters or leaves; returns the packed cell rectangle
    // (0 when the rectangle misses the grid and the object left it).
    u32 SetObjectRect (void * object, const float rect[4]);
    u32 SetObjectCircle (void * object, float x, float y, float radius);
    void RemoveObject (void * object);

    // One new tag per cell of the packed rectangle.
    void AddCells (void * object, u32 packed);
    // Removes the object's tags in the packed rectangle.
    void RemoveCells (void * object, u32 packed);

private:
    bool CellsOfRect (u32 cells[4], const float rect[4]) const;
    void FreeTag (Tag * tag);
    void ResetRecord (Record * record);

    u32            m_created;
    u32            m_dims[2];
    float          m_size;
    u32            m_clamp[4];
    float          m_rect[4];
    Cell *         m_cells;
    u32            m_cellCount;
    Pool           m_tagPool;
    u32            m_recordOffset;
    TArray<Cell *> m_found;
    u32            m_queryStamp;
};

// Appends every object of the last query's found cells once to `out`.
template <class T>
void PartitionCollect (CPartition * partition, TArray<T *> * out) {
    u32 stamp = partition->NextQueryStamp();
    for (CPartition::Cell * cell : partition->GetFoundCells()) {
        for (CPartition::Tag * tag = cell->tags.Head(); tag; tag = cell->tags.Next(tag)) {
            CPartition::Record * record = partition->GetRecord(tag->object);
            if (record->stamp == stamp)
                continue;
            record->stamp = stamp;
            out->Add((T *)tag->object);
        }
    }
}

// Moves a cell rectangle {x0, y0, x1, y1} into the window of blocks around
// `origin` at a visibility level (0 to 4): a level's blocks are 2^(4 - level)
// cells, the window starts 12 blocks before the origin's block.
void CPartitionCellRange (int cells[4], const int origin[2], u32 level);
