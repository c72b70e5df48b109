// MapVisData: the visibility heights per terrain chunk: the chunk's table checked whole at load, and its decoder.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <math.h>

static const u8       VIS_SIGNATURE[4] = { 'V', 'I', 'S', 'D' };
static const u32      VIS_VERSION      = 0;
static const unsigned VIS_HEADER_BYTES = 16;
static const u32      VIS_NO_HEIGHTS   = 0xFFFFFFFF;
static const unsigned VIS_CELL_HEAD    = 8; // base and scale
static const int      VIS_NO_CODE      = -1;

// A code lowers its slot to its value, z growing downwards: the slot keeps
// the highest surface. Code 0 marks a slot the chunk leaves alone.
static void ApplyCode (MapVisHeight * slots, u32 slot, u32 code, float base, float scale) {
    if (!slots || !code)
        return;
    const float value = (float)code * scale + base;
    if (value < slots[slot].height)
        slots[slot].height = value;
}

// Decodes one chunk's codes into the slots (none: only checks them).
// Decoding never passes the last slot or the data's end; true when the codes
// fill exactly every slot.
static bool DecodeCell (const u8 * data, u32 bytes, u32 offset, MapVisHeight * slots) {
    if (offset > bytes || bytes - offset < VIS_CELL_HEAD)
        return false;
    const float base  = MapReadRaw<float>(data + offset);
    const float scale = MapReadRaw<float>(data + offset + 4);
    const u8 *  p     = data + offset + VIS_CELL_HEAD;
    const u8 *  end   = data + bytes;
    u32         slot  = 0;
    int         prev  = VIS_NO_CODE;
    while (slot < MAP_VIS_HEIGHT_SLOTS) {
        if (p == end)
            return false;
        const u32 code = *p++;
        ApplyCode(slots, slot++, code, base, scale);
        if ((int)code != prev) {
            prev = (int)code;
            continue;
        }
        if (p == end)
            return slot == MAP_VIS_HEIGHT_SLOTS;
        u32        repeat = *p++;
        const bool fits   = repeat <= MAP_VIS_HEIGHT_SLOTS - slot;
        if (!fits)
            repeat = MAP_VIS_HEIGHT_SLOTS - slot;
        for (u32 i = 0; i < repeat; ++i)
            ApplyCode(slots, slot++, code, base, scale);
        if (!fits)
            return false;
        prev = VIS_NO_CODE;
    }
    return true;
}

// The offset table and every chunk's codes: a table the decoder could
// misread is refused whole.
static bool HeightsAreWhole (const u8 * data, u32 bytes, u32 cells) {
    if ((u64)cells * sizeof(u32) > bytes)
        return false;
    for (u32 cell = 0; cell < cells; ++cell) {
        const u32 offset = MapReadRaw<u32>(data + cell * sizeof(u32));
        if (offset != VIS_NO_HEIGHTS && !DecodeCell(data, bytes, offset, nullptr))
            return false;
    }
    return true;
}

MapVisData * MapVisDataImport (const MapParams & params, unsigned bytes, const void * data) {
    if (!data || bytes < VIS_HEADER_BYTES)
        return nullptr;
    const u8 * p = (const u8 *)data;
    if (MemCmp(p, VIS_SIGNATURE, sizeof(VIS_SIGNATURE)) || MapReadRaw<u32>(p + 4) != VIS_VERSION)
        return nullptr;
    const float allowance = MapReadRaw<float>(p + 8);
    const u32   count     = MapReadRaw<u32>(p + 12);
    if (count > bytes - VIS_HEADER_BYTES)
        return nullptr;

    const u32 cellsX = (u32)ceil((params.x1 - params.x0) / MAP_CHUNK_UNITS);
    const u32 cellsY = (u32)ceil((params.y1 - params.y0) / MAP_CHUNK_UNITS);
    if (!HeightsAreWhole(p + VIS_HEADER_BYTES, count, cellsX * cellsY)) {
        LogPrint(LOG_ERROR, "Map visibility heights: damaged height table");
        return nullptr;
    }

    MapVisData * visData = new MapVisData;
    visData->cellsX      = cellsX;
    visData->cellsY      = cellsY;
    visData->heights.Append(p + VIS_HEADER_BYTES, count);
    MapVisSetObjectAllowance(allowance);
    return visData;
}

void MapVisDataFree (MapVisData * visData) {
    ASSERT(visData);
    delete visData;
}

void MapVisDataGetHeights (const MapVisData * visData, const Coord2u & cell, MapVisHeight slots[MAP_VIS_HEIGHT_SLOTS]) {
    ASSERT(visData);
    ASSERT(slots);
    if (cell.x >= visData->cellsX || cell.y >= visData->cellsY)
        return;
    const u8 * data   = visData->heights.Data();
    const u32  offset = MapReadRaw<u32>(data + (cell.y * visData->cellsX + cell.x) * sizeof(u32));
    if (offset == VIS_NO_HEIGHTS)
        return;
    ASSERT(offset < visData->heights.Count());
    DecodeCell(data, visData->heights.Count(), offset, slots);
}
