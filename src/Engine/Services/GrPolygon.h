// GrPolygon: point-in-polygon and bounding-circle questions about the map environment's 2-D polygons.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"

// Non-zero winding; the polygon closes from its last point back to its
// first. A point exactly on an edge's line is not counted by that edge.
// Asserts "index < m_count" on an empty polygon.
bool PolygonContainsPoint (float x, float y, const TArray<Vec2> & polygon);

// Centre: the mean of the points; squared radius: the largest squared
// distance from the centre to a point. Asserts "index < m_count" on an empty polygon.
void PolygonGetBoundingCircle (const TArray<Vec2> & polygon, Vec2 * centre, float * radiusSq);
