// GrFvfBench: every registered vertex converter against the field-by-field path on the same vertices.
#include "Bench.h"

#include "Engine/Gr/GrFvf.h"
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

} // namespace

int main () {
    GrMatrix palette[kPalette];
    for (u32 k = 0; k < kPalette; ++k) {
        for (u32 r = 0; r < 3; ++r)
            for (u32 c = 0; c < 4; ++c)
                palette[k].m[r][c] = (r == c ? 1.0f : 0.0f) + 0.01f * (float)((k * 5 + r * 3 + c) % 11);
        palette[k].flags = 1;
    }

    printf("Each registered converter against the field-by-field path, %u vertices (goal: 4x faster)\n",
           kVertices);
    std::vector<u8> source, dest;
    double          fastTotal = 0, genericTotal = 0;
    u32             converters = 0, reached = 0;
    for (const CGrFvfConverter * c = GrFvfConverterFirst(); c; c = GrFvfConverterNext(c)) {
        FillSource(source, c->m_sourceFvf);
        dest.assign((size_t)GrFvfGetVertexSize(c->m_destFvf) * kVertices, 0);
        const bool transform = c->m_transform != 0;
        double     fast      = BenchTime(
            [&] {
                ConvertFvf(dest.data(), 0, c->m_destFvf, source.data(), c->m_sourceFvf, kVertices, palette,
                           transform);
                BenchKeep(dest[dest.size() - 1]);
            },
            3);
        double generic = BenchTime(
            [&] {
                GrFvfConvertGenericForTest(dest.data(), c->m_destFvf, source.data(), c->m_sourceFvf, kVertices,
                                           palette, kPalette, transform);
                BenchKeep(dest[dest.size() - 1]);
            },
            3);
        char name[64];
        snprintf(name, sizeof(name), "0x%X from 0x%X%s", c->m_destFvf, c->m_sourceFvf,
                 transform ? " transform" : "");
        double ratio = fast > 0 ? generic / fast : 0;
        printf("%-34s %7.2f ns/vertex   field-by-field %7.2f ns/vertex   %5.2fx faster%s\n", name,
               fast * 1e9 / kVertices, generic * 1e9 / kVertices, ratio, ratio >= 4.0 ? "" : "  (below goal)");
        fflush(stdout);
        fastTotal += fast;
        genericTotal += generic;
        ++converters;
        reached += ratio >= 4.0;
    }
    printf("All %u converters: %.2f ns/vertex against %.2f ns/vertex field by field, %.2fx faster; "
           "%u of them reach the 4x goal\n",
           converters, fastTotal * 1e9 / ((double)kVertices * converters),
           genericTotal * 1e9 / ((double)kVertices * converters), fastTotal > 0 ? genericTotal / fastTotal : 0,
           reached);
    return 0;
}
