// GrFvfBench: every registered vertex converter against the field-by-field path on the same vertices.
#include "Bench.h"

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrMatrix.h"

#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

const u32 kVertices = 1000000;
const u32 kPalette  = 16;

// Components in [-1, 1], group bytes inside the palette.
void FillSource (std::vector<u8> & bytes, GrFvf fvf) {
    u32 size = GrFvfGetVertexSize(fvf);
    bytes.resize((size_t)size * kVertices);
    u32 seed = 12345;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        seed    = seed * 1664525u + 1013904223u;
        float f = (float)(seed >> 8) / 8388608.0f - 1.0f;
        memcpy(&bytes[i], &f, 4);
    }
    if (fvf & GR_FVF_GROUP) {
        for (u32 v = 0; v < kVertices; ++v) {
            u32 group = (v * 7) % kPalette;
            memcpy(&bytes[(size_t)v * size + 12], &group, 4);
        }
    }
}

struct FvfBenchFigures {
    double fast, generic, copy;
};

// Seconds of the converter, of the field-by-field path and of a plain copy
// of the bytes the conversion writes, over the first `count` vertices.
FvfBenchFigures FvfBenchRun (const CGrFvfConverter * c, std::vector<u8> & source, std::vector<u8> & dest,
                             std::vector<u8> & scratch, const GrMatrix * palette, u32 count) {
    const bool      transform = c->m_transform != 0;
    const size_t    destBytes = (size_t)GrFvfGetVertexSize(c->m_destFvf) * count;
    FvfBenchFigures figures;
    figures.fast = BenchTime(
        [&] {
            ConvertFvf(dest.data(), 0, c->m_destFvf, source.data(), c->m_sourceFvf, count, palette, transform);
            BenchKeep(dest[destBytes - 1]);
        },
        3);
    figures.generic = BenchTime(
        [&] {
            GrFvfConvertGenericForTest(dest.data(), c->m_destFvf, source.data(), c->m_sourceFvf, count, palette,
                                       kPalette, transform);
            BenchKeep(dest[destBytes - 1]);
        },
        3);
    figures.copy = BenchTime(
        [&] {
            memcpy(dest.data(), scratch.data(), destBytes);
            BenchKeep(dest[destBytes - 1]);
        },
        3);
    return figures;
}

} // namespace

int main () {
    GrMatrix palette[kPalette];
    for (u32 k = 0; k < kPalette; ++k) {
        for (u32 r = 0; r < 3; ++r)
            for (u32 c = 0; c < 4; ++c)
                palette[k].m[r][c] = (r == c ? 1.0f : 0.0f) + 0.01f * (float)((k * 5 + r * 3 + c) % 11);
        palette[k].flags = 1;
    }

    const u32 cached = 20000;
    printf("Each registered converter against the field-by-field path (goal: 4x faster)\n");
    printf("%u vertices; the copy is a memcpy of the bytes the conversion writes (the memory floor);\n"
           "the last column is the ratio on the first %u vertices, which stay in the cache\n",
           kVertices, cached);
    std::vector<u8> source, dest, scratch;
    double          fastTotal = 0, genericTotal = 0, fastCached = 0, genericCached = 0;
    u32             converters = 0, reached = 0;
    for (const CGrFvfConverter * c = GrFvfConverterFirst(); c; c = GrFvfConverterNext(c)) {
        FillSource(source, c->m_sourceFvf);
        dest.assign((size_t)GrFvfGetVertexSize(c->m_destFvf) * kVertices, 0);
        scratch.assign(dest.size(), 1);
        FvfBenchFigures big   = FvfBenchRun(c, source, dest, scratch, palette, kVertices);
        FvfBenchFigures small = FvfBenchRun(c, source, dest, scratch, palette, cached);
        char            name[64];
        snprintf(name, sizeof(name), "0x%X from 0x%X%s", c->m_destFvf, c->m_sourceFvf,
                 c->m_transform ? " transform" : "");
        double ratio = big.fast > 0 ? big.generic / big.fast : 0;
        printf("%-26s %5.2f ns/vertex  field-by-field %5.2f  copy %5.2f  %5.2fx%s  in cache %5.2fx\n", name,
               big.fast * 1e9 / kVertices, big.generic * 1e9 / kVertices, big.copy * 1e9 / kVertices, ratio,
               ratio >= 4.0 ? "      " : " below", small.fast > 0 ? small.generic / small.fast : 0);
        fflush(stdout);
        fastTotal += big.fast;
        genericTotal += big.generic;
        fastCached += small.fast;
        genericCached += small.generic;
        ++converters;
        reached += ratio >= 4.0;
    }
    printf("All %u converters: %.2f ns/vertex against %.2f ns/vertex field by field, %.2fx faster "
           "(%u reach 4x); in cache %.2fx faster\n",
           converters, fastTotal * 1e9 / ((double)kVertices * converters),
           genericTotal * 1e9 / ((double)kVertices * converters), fastTotal > 0 ? genericTotal / fastTotal : 0, reached,
           fastCached > 0 ? genericCached / fastCached : 0);
    return 0;
}
