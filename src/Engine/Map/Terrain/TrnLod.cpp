// TrnLod: the level-of-detail metric and scale, distance levels, box error bytes and the box selection.
#include "Engine/Map/Terrain/TrnLod.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Map/Terrain/TrnBox.h"
#include "Engine/Map/Terrain/TrnTables.h"

#define CHUNK_UNITS      3072.0f
#define CELL_UNITS       96.0f
#define MIN_LOD_SCALE    0.1f

// One factor for every terrain: the fast reciprocal of the scale.
static float s_lodFactor = 1.0f;

// The traversal stack of the box selection, shared by all terrains: the
// selection is not re-entrant. A split box pushes four children on top of
// at most three waiting siblings per level above it.
static u32 s_boxStack[4 * 6];

//============================================================================
// Metric and scale
//============================================================================
void TrnLodSetScale (float scale) {
    // A scale that is no number counts as the smallest too.
    s_lodFactor = MathRecipFast(scale >= MIN_LOD_SCALE ? scale : MIN_LOD_SCALE);
}

float TrnGetLodFactor () {
    return s_lodFactor;
}

float TrnLodMetric (const Vec3 & camera, const Vec3 & point) {
    const float dx = point.x - camera.x, dy = point.y - camera.y, dz = point.z - camera.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // The fast root has no answer for infinities and NaNs: such a point is
    // as far as it gets.
    if (!(d2 <= 3.0e38f))
        return 3.0e38f;
    const float dist = MathSqrt(d2);
    const float k    = MathRecipFast(s_lodFactor * 5000.0f);
    return (d2 * d2 * 1e-13f + dist) * k;
}

unsigned TrnLodLevel (float scaled, unsigned quality) {
    static const float s_thresholds[TRN_LOD_MAX_QUALITY + 1] = {
        1535.69287109375f, 1535.69287109375f, 3071.69287109375f, 3071.69287109375f, 3071.69287109375f,
    };
    if (scaled == 0.0f)
        return 0;
    // A quality the table does not know counts as its highest; a distance
    // beyond any level (or no number) is the last level.
    const float threshold = s_thresholds[quality < TRN_LOD_MAX_QUALITY ? quality : TRN_LOD_MAX_QUALITY];
    float       v         = scaled - threshold;
    if (v < 0.0f)
        v = 0.0f;
    const float steps = v / CHUNK_UNITS;
    if (!(steps < (float)(TRN_LOD_LEVELS - 1)))
        return TRN_LOD_LEVELS - 1;
    return MathCeilPos(steps);
}

//============================================================================
// Box error bytes
//============================================================================
// How far the heights of a box of n cells (world size w) stray from the two
// planes through its corners.
static u8 TrnBoxError (const float * heights, unsigned originX, unsigned originY, unsigned n, float w) {
    const float * row0 = heights + originY * TRN_LOD_WINDOW + originX;
    const float   h00 = row0[0], h10 = row0[n];
    const float   h01 = row0[n * TRN_LOD_WINDOW], h11 = row0[n * TRN_LOD_WINDOW + n];
    const Vec3    p00 = { 0.0f, 0.0f, h00 }, p10 = { w, 0.0f, h10 };
    const Vec3    p01 = { 0.0f, -w, h01 }, p11 = { w, -w, h11 };
    Plane         plane0, plane1;
    PlaneFromPointsFast(&plane0, p00, p10, p01);
    PlaneFromPointsFast(&plane1, p01, p10, p11);

    float sum = 0.0f;
    for (unsigned i = 0; i <= n; ++i) {
        const float * row = row0 + i * TRN_LOD_WINDOW;
        const float   y   = -CELL_UNITS * (float)i;
        for (unsigned j = 0; j <= n; ++j) {
            const Plane & pl = i + j <= n ? plane0 : plane1;
            const float   d  = pl.nx * (CELL_UNITS * (float)j) + pl.ny * y + pl.nz * row[j] + pl.d;
            sum += d * d;
        }
    }
    // Heights that are no number, or so large that their squares overflow,
    // make the roughest box there is rather than reach the rounding.
    if (!(sum <= 3.0e38f))
        return 255;
    const float value = 4.0f * MathSqrt(sum) * MathRecipFast((float)((n + 1) * (n + 1)));
    if (!(value < 255.0f))
        return 255;
    return (u8)MathRoundPos(value);
}

void TrnLodComputeErrors (const float heights[TRN_LOD_WINDOW * TRN_LOD_WINDOW], u8 errors[]) {
    for (unsigned b = 0; b < TRN_TABLE_PARENT_BOXES; ++b) {
        const unsigned n = s_boxSize[b];
        errors[b]        = TrnBoxError(heights, s_boxOrigin[b].x, s_boxOrigin[b].y, n, CELL_UNITS * (float)n);
    }
}

//============================================================================
// Box selection
//============================================================================
// The metric's box size at a metric value: 1 below 1.5, doubling with each
// doubling of the value, beyond a chunk for anything far or no number.
static unsigned MetricBoxSize (float m) {
    const float scaled = m * 0.6666667f;
    if (!(scaled < 64.0f))
        return 128;
    const unsigned k = MathFloorPos(scaled > 0.0f ? scaled : 0.0f);
    return 1u << MathHighBitPos(2 * k + 1);
}

void TrnChunkComputeBoxes (TrnChunkBox * next, const TrnChunkBox * previous, const u8 errors[],
                        const float metrics[4], u32 * edges, bool * changed) {
    const float m00 = metrics[0], m10 = metrics[1], m11 = metrics[2], m01 = metrics[3];

    // Only the box map starts again: the triangle map stays for the
    // triangulation to rewrite.
    next->m_leafCount = 1;
    next->m_signature = 0;
    memset(next->m_boxMap, 0, TRN_BOX_MAP_BYTES);
    next->m_boxMap[0] = 0xFF;
    *edges            = 0;

    unsigned depth      = 0;
    s_boxStack[depth++] = 0;
    while (depth) {
        const unsigned b = s_boxStack[--depth];
        const unsigned s = s_boxSize[b];
        ASSERT_TEXT(s >= 2, "boxSize >= 2");

        const float u = (float)s_boxOrigin[b].x * 0.03125f, v = (float)s_boxOrigin[b].y * 0.03125f;
        const float top    = m00 + u * (m10 - m00);
        const float bottom = m01 + u * (m11 - m01);
        const float m      = top + v * (bottom - top);

        unsigned f = MetricBoxSize(m);
        unsigned c = b;
        if (f >= s)
            f = s;
        else {
            for (unsigned size = s; size > f; size >>= 1)
                c = 4 * c + 1;
        }
        // Smooth ground takes larger boxes than the metric asks for, as long
        // as no child strays from its parent by more than a little.
        while (f < s) {
            const unsigned p = (c - 1) >> 2;
            bool           smooth = true;
            for (unsigned child = c; child < c + 4; ++child) {
                const u32 diff = (u32)errors[p] - (f > 1 ? (u32)errors[child] : 0u);
                if (diff > 6) {
                    smooth = false;
                    break;
                }
            }
            if (!smooth)
                break;
            f *= 2;
            c = p;
        }
        bool split = f < s;
        if (f == s)
            split = errors[b] > TRN_LOD_SPLIT_ERROR;

        if (!split) {
            if (b < TRN_TABLE_PARENT_BOXES && IsBoxSplit(previous, b))
                *edges |= s_boxEdgeMask[b];
            continue;
        }
        if (IsBoxSplit(next, b))
            continue;
        TrnChunkBoxSplit(next, b);
        if (!IsBoxSplit(previous, b))
            *edges |= s_boxEdgeMask[b];
        if (s > 2) {
            ASSERT(depth + 4 <= sizeof(s_boxStack) / sizeof(s_boxStack[0]));
            for (unsigned child = 4 * b + 4; child > 4 * b; --child)
                s_boxStack[depth++] = child;
        }
    }
    *changed = next->m_leafCount != previous->m_leafCount || next->m_signature != previous->m_signature;
}
