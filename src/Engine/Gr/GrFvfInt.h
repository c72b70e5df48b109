// GrFvfInt: the vertex conversion loop that the registered converters and the field-by-field path share.
#pragma once

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatrix.h"

#include <string.h>

// One loop serves both: called with constant formats it folds to the
// straight-line code of one key, called with variable ones it is the
// field-by-field path, and so the two cannot give different vertices.
// Returns the end of what it wrote.
__attribute__((always_inline)) inline u8 * GrFvfConvertLoop (u8 * dest, const u8 * source, u32 count,
                                                             const GrMatrix * matrices, GrFvf destFvf,
                                                             GrFvf sourceFvf, bool transform) {
    // The source group's byte follows the position.
    const u32 groupOffset = (sourceFvf & GR_FVF_POSITION) ? 12 : 0;
    for (u32 vertex = 0; vertex < count; ++vertex) {
        const float * m = nullptr;
        if (transform) {
            u32 index = (sourceFvf & GR_FVF_GROUP) ? source[groupOffset] : 0;
            m         = &matrices[index].m[0][0];
        }
        float normal[3], tangent[3], bitangent[3];

        auto point = [&](u32 bit, float * out) __attribute__((always_inline)) {
            if (sourceFvf & bit) {
                float v[3];
                memcpy(v, source, 12);
                source += 12;
                if (transform) {
                    float t[3];
                    t[0] = m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + m[3];
                    t[1] = m[4] * v[0] + m[5] * v[1] + m[6] * v[2] + m[7];
                    t[2] = m[8] * v[0] + m[9] * v[1] + m[10] * v[2] + m[11];
                    memcpy(v, t, 12);
                }
                if (out)
                    memcpy(out, v, 12);
                if (destFvf & bit) {
                    memcpy(dest, v, 12);
                    dest += 12;
                }
            }
            else if (destFvf & bit) {
                memset(dest, 0, 12);
                dest += 12;
            }
        };
        auto direction = [&](u32 bit, float * out) __attribute__((always_inline)) {
            if (sourceFvf & bit) {
                float v[3];
                memcpy(v, source, 12);
                source += 12;
                if (transform) {
                    float t[3];
                    t[0] = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
                    t[1] = m[4] * v[0] + m[5] * v[1] + m[6] * v[2];
                    t[2] = m[8] * v[0] + m[9] * v[1] + m[10] * v[2];
                    memcpy(v, t, 12);
                }
                memcpy(out, v, 12);
                if (destFvf & bit) {
                    memcpy(dest, v, 12);
                    dest += 12;
                }
            }
            else if (destFvf & bit) {
                memset(dest, 0, 12);
                dest += 12;
            }
        };
        auto word = [&](u32 bit, u32 bytes) __attribute__((always_inline)) {
            if ((sourceFvf & bit) && (destFvf & bit))
                memcpy(dest, source, bytes);
            else if (destFvf & bit)
                memset(dest, 0, bytes);
            if (sourceFvf & bit)
                source += bytes;
            if (destFvf & bit)
                dest += bytes;
        };

        point(GR_FVF_POSITION, nullptr);
        word(GR_FVF_GROUP, 4);
        direction(GR_FVF_NORMAL, normal);
        word(GR_FVF_DIFFUSE, 4);
        direction(GR_FVF_TANGENT, tangent);
        direction(GR_FVF_BITANGENT, bitangent);

        if ((destFvf & GR_FVF_TANGENT_FRAME) && !(sourceFvf & GR_FVF_TANGENT_FRAME)) {
            const u32 frameParts = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;
            u32       packed[3]  = { 0, 0, 0 };
            if ((sourceFvf & frameParts) == frameParts) {
                const float * vectors[3] = { normal, tangent, bitangent };
                for (u32 i = 0; i < 3; ++i) {
                    // The top mantissa bits of 1.5 + v / 2 are (v + 1) / 2 in
                    // 8 bits: no multiply by 255, no conversion, no clamp.
                    u32 bytes[3];
                    for (u32 c = 0; c < 3; ++c) {
                        float biased = 1.5f + 0.49999952f * vectors[i][c];
                        u32   bits;
                        memcpy(&bits, &biased, 4);
                        bytes[c] = (bits >> 15) & 0xFF;
                    }
                    packed[i] = (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
                }
            }
            memcpy(dest, packed, 12);
            dest += 12;
        }
        else {
            word(GR_FVF_TANGENT_FRAME, 12);
        }

        for (u32 set = 0; set < 8; ++set)
            word(GR_FVF_TEXCOORD0 << set, 8);
    }
    return dest;
}

// A registered converter of one key, its loop compiled for that key.
template <GrFvf DEST, GrFvf SOURCE, u32 TRANSFORM>
class TGrFvfConverter : public CGrFvfConverter {
public:
    TGrFvfConverter () : CGrFvfConverter(DEST, SOURCE, TRANSFORM) {}
    void Convert (u8 * dest, u8 * destTerm, const u8 * source, u32 count,
                  const GrMatrix * matrices) const override {
        dest = GrFvfConvertLoop(dest, source, count, matrices, DEST, SOURCE, TRANSFORM != 0);
        ASSERT(dest == destTerm);
    }
};
