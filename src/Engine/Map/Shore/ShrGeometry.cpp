// ShrGeometry: a chain's surf strip inside one cell, its point normals and the wave's shape over a period.
#include "Engine/Map/Shore/ShoreInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <math.h>

// World units per texture pixel across and along the strip.
static const float SHR_TEXEL_UNITS  = 96.0f / 112.0f;
// The strip's 16-bit indices reach this many vertices.
static const unsigned SHR_MAX_VERTICES = 0x10000;

Vec2 ShrPointNormal (const ShrChain & chain, unsigned index) {
    const unsigned count = chain.GetPointCount();
    ASSERT_TEXT(chain.loop || index < count, "loop || index < pointCount");
    const int k   = chain.loop && count < 8 ? 1 : 2;
    Vec2      sum = { 0, 0 };
    for (int s = (int)index - k; s < (int)index + k; ++s) {
        int from = s;
        if (chain.loop)
            from = ((s % (int)count) + (int)count) % (int)count;
        else if (s < 0 || s >= (int)count - 1)
            continue;
        const Vec2 & a = chain.points[(unsigned)from];
        const Vec2 & b = chain.points[((unsigned)from + 1) % count];
        sum.x -= b.y - a.y;
        sum.y += b.x - a.x;
    }
    const float length = sqrtf(sum.x * sum.x + sum.y * sum.y);
    if (length > 0.0f) {
        sum.x /= length;
        sum.y /= length;
    }
    return sum;
}

static bool InCell (const Vec2 & p, const float rect[4]) {
    return rect[0] <= p.x && p.x < rect[2] && rect[1] <= p.y && p.y < rect[3];
}

static void AddVertex (TArray<ShrVertex> * vertices, const Vec2 & p, float z, u32 color, float u, float v) {
    vertices->Add(ShrVertex{ p.x, p.y, z, color, u, v });
}

void ShrBuildStrip (const ShrChain & chain, const float cellRect[4], TArray<ShrVertex> * vertices,
                    TArray<u16> * indices) {
    const unsigned count = chain.GetPointCount();
    ASSERT_TEXT(count >= 2, "pointCount >= 2");
    ASSERT(chain.texDims[0] && chain.texDims[1]);
    vertices->SetCount(0);
    indices->SetCount(0);

    const float width      = (float)chain.texDims[1] * SHR_TEXEL_UNITS;
    const float innerZ     = chain.height - 1.0f;
    const float outerZ     = innerZ * 0.5f;
    const u32   innerColor = (u32)(chain.opacity * 255.0f) << 24 | 0xFFFFFFu;
    const u32   outerColor = 0xFFFFFFu;
    const float uPerUnit   = 112.0f / 96.0f / (float)chain.texDims[0];
    const unsigned segments = chain.loop ? count : count - 1;
    float u = 0.0f;
    bool  cut = false;
    for (unsigned i = 0; i < segments; ++i) {
        const Vec2 & p = chain.points[i];
        if (!InCell(p, cellRect))
            continue;
        const unsigned next = (i + 1) % count;
        const Vec2 &   q    = chain.points[next];
        const bool     last = i + 1 == segments;
        const bool     ends = last || !InCell(q, cellRect);
        // A segment takes two vertices, and its far end two more.
        if (vertices->Count() + 4 > SHR_MAX_VERTICES) {
            cut = true;
            break;
        }
        const u32  base = vertices->Count();
        const Vec2 n    = ShrPointNormal(chain, i);
        AddVertex(vertices, Vec2{ p.x + width * n.x, p.y + width * n.y }, outerZ, outerColor, u, 1.0f);
        AddVertex(vertices, p, innerZ, !chain.loop && i == 0 ? outerColor : innerColor, u, 0.0f);
        const float dx = q.x - p.x;
        const float dy = q.y - p.y;
        u += sqrtf(dx * dx + dy * dy) * uPerUnit;
        const u16 quad[6] = { (u16)base, (u16)(base + 3), (u16)(base + 1),
                              (u16)base, (u16)(base + 2), (u16)(base + 3) };
        indices->Append(quad, 6);
        if (ends) {
            const Vec2 m = ShrPointNormal(chain, chain.loop ? next : i + 1);
            const bool openEnd = !chain.loop && next == count - 1;
            AddVertex(vertices, Vec2{ q.x + width * m.x, q.y + width * m.y }, outerZ, outerColor, u, 1.0f);
            AddVertex(vertices, q, innerZ, openEnd ? outerColor : innerColor, u, 0.0f);
        }
    }
    if (cut) {
        LogPrint(LOG_ERROR, "Shore: a chain of %u points is too long for one cell's strip; cut", count);
        // The last quad waited for vertices that never came.
        if (indices->Count() && (*indices)[indices->Count() - 2] >= vertices->Count())
            indices->SetCount(indices->Count() - 6);
    }

    // Each quad faces up: where its second triangle winds the other way,
    // the two outer vertices trade places.
    for (unsigned t = 3; t + 2 < indices->Count(); t += 6) {
        ShrVertex & a = (*vertices)[(*indices)[t]];
        ShrVertex & b = (*vertices)[(*indices)[t + 1]];
        const ShrVertex & c = (*vertices)[(*indices)[t + 2]];
        const float ax = a.x - b.x, ay = a.y - b.y;
        const float cx = c.x - b.x, cy = c.y - b.y;
        if (ax * cy - ay * cx <= 0.0f) {
            const ShrVertex swap = a;
            a = b;
            b = swap;
        }
    }
}

void ShrWave (double phase, float * alpha, float * lift) {
    const double pi = 3.14159265358979323846;
    if (phase < 0.5) {
        *alpha = (float)(pow(2.0 * phase, 8.0) * 0.4 + 0.5);
        *lift  = (float)sin(phase * pi);
    }
    else {
        *alpha = (float)(cos((phase - 0.5) * pi) * 0.9);
        *lift  = (float)cos((phase - 0.5) * pi / 2.0);
    }
}
