// GrFvfBench: vertex conversion through a registered converter and through the field-by-field path, against a plain loop.
#include "Bench.h"

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatrix.h"

#include <string.h>
#include <vector>

namespace {

struct SkinnedVertex {  // 0x107
    float pos[3];
    u32   group;
    float normal[3];
    float uv[2];
};
struct PlainVertex {    // 0x105
    float pos[3];
    float normal[3];
    float uv[2];
};

// The reference: what a hand-written skinning loop for these two layouts does.
void PlainSkin (PlainVertex * out, const SkinnedVertex * in, u32 count, const GrMatrix * matrices) {
    for (u32 i = 0; i < count; ++i) {
        const float(*m)[4] = matrices[in[i].group & 0xFF].m;
        const float * p    = in[i].pos;
        const float * n    = in[i].normal;
        for (u32 r = 0; r < 3; ++r) {
            out[i].pos[r]    = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
            out[i].normal[r] = m[r][0] * n[0] + m[r][1] * n[1] + m[r][2] * n[2];
        }
        out[i].uv[0] = in[i].uv[0];
        out[i].uv[1] = in[i].uv[1];
    }
}

} // namespace

int main () {
    const u32                  count = 1000000;
    std::vector<SkinnedVertex> source(count);
    std::vector<PlainVertex>   dest(count);
    GrMatrix                   matrices[4];
    for (u32 k = 0; k < 4; ++k) {
        memset(&matrices[k], 0, sizeof(GrMatrix));
        matrices[k].m[0][0] = matrices[k].m[1][1] = matrices[k].m[2][2] = 1.0f + 0.1f * (float)k;
        matrices[k].m[0][3]                                              = (float)k;
        matrices[k].flags                                                = 2;
    }
    for (u32 i = 0; i < count; ++i) {
        SkinnedVertex & v = source[i];
        v                 = { { (float)i, 1.0f, 2.0f }, i & 3, { 0.0f, 0.0f, 1.0f }, { 0.5f, 0.25f } };
    }

    printf("Converting %u vertices, 0x107 to 0x105 with each vertex's group matrix\n", count);
    double plain = BenchTime([&] {
        PlainSkin(dest.data(), source.data(), count, matrices);
        BenchKeep(dest[count - 1]);
    });
    double fast = BenchTime([&] {
        ConvertFvf(dest.data(), 0, 0x105, source.data(), 0x107, count, matrices, true);
        BenchKeep(dest[count - 1]);
    });
    double generic = BenchTime([&] {
        GrFvfConvertGenericForTest(dest.data(), 0x105, source.data(), 0x107, count, matrices, true);
        BenchKeep(dest[count - 1]);
    });
    BenchReport("registered converter", fast, "plain loop", plain, count);
    BenchReport("field-by-field path", generic, "plain loop", plain, count);
    return 0;
}
