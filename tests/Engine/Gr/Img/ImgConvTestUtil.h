// ImgConvTestUtil: what the converter tests share: the registered converter of a triple and the channel rules.
#pragma once

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgInt.h"

namespace ImgConvTestUtil {

// The registered converter of exactly this triple, found by walking the
// registry so that the two-pass fallback never stands in for a missing row.
inline const CImgBltConverter * Find (unsigned dest, unsigned source, u32 flags) {
    for (const CImgBltConverter * conv = ImgBltFirstConverter(); conv; conv = ImgBltNextConverter(conv))
        if (conv->m_destFormat == dest && conv->m_sourceFormat == source && conv->m_bltFlags == flags)
            return conv;
    return nullptr;
}

// Narrowing 8 bits to n, by its closed form.
inline u32 Dn (u32 bits, u32 a) {
    return ((a + 1) * ((1u << bits) - 1) + 128) >> 8;
}

// Bit replication, the widening of n bits to 8.
inline u32 Up (u32 bits, u32 a) {
    u32 v = a << (8 - bits);
    for (u32 shift = bits; shift < 8; shift += bits)
        v |= v >> bits;
    return v & 0xFF;
}

} // namespace ImgConvTestUtil
