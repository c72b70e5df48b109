// ShoreFuzz: the map's Shore chunk from untrusted bytes: imported with a dependency list of its own, each chain's strip built in the cells of its first and last points, freed.
#include "FuzzUtil.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/Shore/ShoreInt.h"

#include <math.h>

// Input: one byte, the number of dependency names (below 4; the target's
// own "t0" .. "t3"), then the chunk.
static const wchar_t kNames[] = { 't', '0', 0, 't', '1', 0, 't', '2', 0, 't', '3', 0, 0 };

static void CheckStrip (const ShrChain & chain, const Vec2 & at) {
    const float x0 = floorf(at.x / 3072.0f) * 3072.0f, y0 = floorf(at.y / 3072.0f) * 3072.0f;
    const float cell[4] = { x0, y0, x0 + 3072.0f, y0 + 3072.0f };
    TArray<ShrVertex> vertices;
    TArray<u16>       indices;
    ShrBuildStrip(chain, cell, &vertices, &indices);
    FUZZ_CHECK(vertices.Count() <= 0x10000);
    FUZZ_CHECK(indices.Count() % 6 == 0);
    for (u16 i : indices)
        FUZZ_CHECK(i < vertices.Count());
    for (const ShrVertex & v : vertices)
        FUZZ_CHECK(isfinite(v.x) && isfinite(v.y) && isfinite(v.z) && isfinite(v.u));
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 20)
        return 0;
    const unsigned count = data[0] & 3;
    wchar_t        deps[13];
    for (unsigned i = 0; i < 13; ++i)
        deps[i] = i < count * 3 ? kNames[i] : 0;

    MapParams params = {};
    params.x0 = params.y0 = -30720.0f;
    params.x1 = params.y1 = 30720.0f;
    FuzzBlock  chunk(data + 1, (unsigned)(size - 1));
    ShrShore * shore = ShrDataImport(params, chunk.bytes, chunk.data, deps);
    if (!shore)
        return 0;
    FUZZ_CHECK(count > 0 || !shore->chains.Count());
    for (ShrChain * chain : shore->chains) {
        FUZZ_CHECK(chain->GetPointCount() >= 2);
        FUZZ_CHECK(chain->opacity >= 0.0f && chain->opacity <= 1.0f);
        FUZZ_CHECK(chain->m_texture && chain->m_texture[0] == 't');
        for (const Vec2 & p : chain->points)
            FUZZ_CHECK(p.x >= chain->bounds[0] && p.x <= chain->bounds[2] && p.y >= chain->bounds[1] &&
                       p.y <= chain->bounds[3]);
        chain->texDims[0] = chain->texDims[1] = 128;
        CheckStrip(*chain, chain->points[0]);
        CheckStrip(*chain, chain->points[chain->GetPointCount() - 1]);
    }
    ShrDestroy(shore);
    return 0;
}
