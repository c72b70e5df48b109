// AgentGrid: each world's coarse map of agent presence and watch circles, in cells of 2048 units.
#include "Engine/Agent/AgentInt.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

//============================================================================
// Rectangles
//============================================================================
static bool RectIsEmpty (const AgRect & rect) {
    return rect.x1 <= rect.x0 || rect.y1 <= rect.y0;
}

static bool RectEquals (const AgRect & a, const AgRect & b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// A cell number beyond the signed byte a rectangle keeps is held at its end:
// the clamp to the map's dimensions then brings it inside.
static i8 CellOf (float value) {
    if (!(value > -128.0f))
        return -128;
    if (value > 127.0f)
        return 127;
    return (i8)(int)value;
}

AgRect AgMapRectForCircle (const MapPoint & position, float r) {
    AgRect rect;
    rect.x0 = CellOf(ceilf((position.x - r) / (float)CELL_SIZE) - 1.0f);
    rect.y0 = CellOf(ceilf((position.y - r) / (float)CELL_SIZE) - 1.0f);
    rect.x1 = CellOf(floorf((position.x + r) / (float)CELL_SIZE) + 1.0f);
    rect.y1 = CellOf(floorf((position.y + r) / (float)CELL_SIZE) + 1.0f);
    return rect;
}

static i8 ClampCell (i8 value, i8 lo, i8 hi) {
    return value < lo ? lo : value > hi ? hi : value;
}

void AgMapClampRect (const AgMap * map, AgRect * rect) {
    ASSERT(rect->x1 >= rect->x0);
    ASSERT(rect->y1 >= rect->y0);
    const AgRect & dims = map->m_dims;
    rect->x0 = ClampCell(rect->x0, dims.x0, dims.x1);
    rect->x1 = ClampCell(rect->x1, dims.x0, dims.x1);
    rect->y0 = ClampCell(rect->y0, dims.y0, dims.y1);
    rect->y1 = ClampCell(rect->y1, dims.y0, dims.y1);
    ASSERT(rect->x1 >= rect->x0);
    ASSERT(rect->y1 >= rect->y0);
}

static void AssertInside (const AgMap * map, unsigned link, const AgRect & rect) {
    const AgRect & m_dims = map->m_dims;
    ASSERT(link < LINKS);
    ASSERT(rect.x1 >= rect.x0);
    ASSERT(rect.y1 >= rect.y0);
    ASSERT(rect.x0 >= m_dims.x0);
    ASSERT(rect.y0 >= m_dims.y0);
    ASSERT(rect.x1 <= m_dims.x1);
    ASSERT(rect.y1 <= m_dims.y1);
}

static unsigned CellIndex (const AgMap * map, int x, int y) {
    int width = map->m_dims.x1 - map->m_dims.x0;
    return (unsigned)((y - map->m_dims.y0) * width + (x - map->m_dims.x0));
}

//============================================================================
// Cells
//============================================================================
void AgMapSetDims (AgMap * map, const AgRect & dims) {
    ASSERT(dims.x1 >= dims.x0);
    ASSERT(dims.y1 >= dims.y0);
    map->m_dims    = dims;
    unsigned count = (unsigned)((dims.x1 - dims.x0) * (dims.y1 - dims.y0));
    for (unsigned link = 0; link < LINKS; ++link) {
        map->cells[link].SetCountExact(0);
        map->cells[link].SetCountExact(count);
    }
}

void AgMapFree (AgMap * map) {
    for (unsigned link = 0; link < LINKS; ++link)
        map->cells[link].SetCountExact(0);
    map->m_dims = AgRect{ 0, 0, 0, 0 };
}

bool AgMapMove (AgMap * map, unsigned link, AgentId agent, AgRect * stored, const AgRect & rect) {
    ASSERT(link < LINKS);
    AgRect next = rect;
    AgMapClampRect(map, &next);
    // Every empty rectangle is kept as the empty one, whatever the map's
    // dimensions, so that an agent out of every cell compares equal.
    if (RectIsEmpty(next))
        next = AgRect{ 0, 0, 0, 0 };
    if (RectEquals(next, *stored))
        return false;

    // The stored cells are cleared where they overlap the map: a rectangle
    // stored before the world rectangle changed may reach beyond it, and
    // its bits went with the old cells.
    if (!RectIsEmpty(*stored)) {
        AgRect old = *stored;
        if (old.x0 < map->m_dims.x1 && old.y0 < map->m_dims.y1 && old.x1 > map->m_dims.x0 &&
            old.y1 > map->m_dims.y0) {
            AgMapClampRect(map, &old);
            AssertInside(map, link, old);
            for (int y = old.y0; y < old.y1; ++y)
                for (int x = old.x0; x < old.x1; ++x)
                    map->cells[link][CellIndex(map, x, y)].ClearBit(agent);
        }
    }
    if (!RectIsEmpty(next)) {
        AssertInside(map, link, next);
        for (int y = next.y0; y < next.y1; ++y)
            for (int x = next.x0; x < next.x1; ++x)
                map->cells[link][CellIndex(map, x, y)].SetBit(agent);
    }
    *stored = next;
    return true;
}

void AgMapQuery (const AgMap * map, unsigned link, const AgRect & rect, TBitArray * out) {
    ASSERT(link < LINKS);
    out->SetCount(0);
    if (RectIsEmpty(rect))
        return;
    AgRect r = rect;
    AgMapClampRect(map, &r);
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            out->Or(map->cells[link][CellIndex(map, x, y)]);
}

void AgMapCheckPoint (const AgMap * map, const MapPoint & point) {
    const AgRect & m_dims = map->m_dims;
    ASSERT_TEXT(point.x >= m_dims.x0 * CELL_SIZE, "point.position.x >= m_dims.x0 * CELL_SIZE");
    ASSERT_TEXT(point.x <= m_dims.x1 * CELL_SIZE, "point.position.x <= m_dims.x1 * CELL_SIZE");
    ASSERT_TEXT(point.y >= m_dims.y0 * CELL_SIZE, "point.position.y >= m_dims.y0 * CELL_SIZE");
    ASSERT_TEXT(point.y <= m_dims.y1 * CELL_SIZE, "point.position.y <= m_dims.y1 * CELL_SIZE");
}
