// Dx9ShaderGenLight: the vertex shader generator's lighting (oD0, oD1) and texture-coordinate generation.
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/Dx9/Dx9ShaderGenInt.h"

//============================================================================
// Lighting
//============================================================================
void CShaderGenVertex::DirLights (unsigned count, u32 k) {
    unsigned normal  = NormalWorld();
    unsigned t       = AllocTemp();
    VsSrc    zero    = Literal(0.0f);
    bool     diffuse = (k & SHADER_KEY_DIFFUSE) != 0;
    bool     dual    = (k & SHADER_KEY_DUAL_LIGHTING) != 0;
    // Without the diffuse output, light 0 has nowhere to go.
    for (unsigned i = diffuse ? 0 : 1; i < count; ++i) {
        u32 dir   = AllocConst(SHADER_CONST_LIGHT_DIR_DIR + i, 1);
        u32 color = AllocConst(SHADER_CONST_LIGHT_DIR_DIFFUSE + i, 1);
        Op(VSOP_DP3, t, VSMASK_X, VsS(normal), VsNeg(VsS(dir)));
        if (k & SHADER_KEY_WRAP) {
            VsSrc half = Literal(0.5f);
            Op(VSOP_MAD, t, VSMASK_X, VsS(t, VSSWZ_X), half, half);
            Op(VSOP_MUL, t, VSMASK_X, VsS(t, VSSWZ_X), VsS(t, VSSWZ_X));
        }
        if (k & SHADER_KEY_FACING)
            Op(VSOP_MUL, t, VSMASK_X, VsS(t, VSSWZ_X), VsS(m_temp.facing, VSSWZ_X));
        else
            Op(VSOP_MAX, t, VSMASK_X, VsS(t, VSSWZ_X), zero);
        // With dual lighting, light 0 lights output 0 and the others output 1.
        unsigned acc = dual && i > 0 ? m_temp.lightAccumDual : m_temp.lightAccum;
        ASSERT_TEXT(acc != (unsigned)-1,
                    dual && i > 0 ? "m_temp.lightAccumDual != (unsigned)-1" : "m_temp.lightAccum != (unsigned)-1");
        Op(VSOP_MAD, acc, VSMASK_XYZW, VsS(t, VSSWZ_X), VsS(color), VsS(acc));
    }
    FreeTemp(t);
}

void CShaderGenVertex::PointLights (unsigned count, u32 k) {
    unsigned world  = PosWorld();
    unsigned normal = NormalWorld();
    unsigned s      = AllocTemp();
    unsigned n      = AllocTemp();
    unsigned l      = AllocTemp();
    VsSrc    zero   = Literal(0.0f);
    unsigned outReg = (k & SHADER_KEY_DUAL_LIGHTING) ? m_temp.lightAccumDual : m_temp.lightAccum;
    ASSERT(outReg != (unsigned)-1);
    for (unsigned i = 0; i < count; ++i) {
        u32 pos   = AllocConst(SHADER_CONST_LIGHT_PT_POS + i, 1);
        u32 color = AllocConst(SHADER_CONST_LIGHT_PT_DIFFUSE + i, 1);
        Op(VSOP_ADD, l, VSMASK_XYZW, VsS(pos), VsNeg(VsS(world)));
        Op(VSOP_DP3, l, VSMASK_W, VsS(l), VsS(l));
        Op(VSOP_RSQ, l, VSMASK_W, VsS(l, VSSWZ_W));
        Op(VSOP_MUL, l, VSMASK_XYZ, VsS(l), VsS(l, VSSWZ_W));
        Op(VSOP_DP3, n, VSMASK_XYZW, VsS(normal), VsS(l));
        if (k & SHADER_KEY_FACING)
            Op(VSOP_MUL, n, VSMASK_XYZW, VsS(n), VsS(m_temp.facing, VSSWZ_X));
        else
            Op(VSOP_MAX, n, VSMASK_XYZW, VsS(n), zero);
        // Attenuation X.w / distance, cut off at the range C.w.
        Op(VSOP_MUL, n, VSMASK_XYZW, VsS(n), VsS(l, VSSWZ_W));
        Op(VSOP_RCP, l, VSMASK_W, VsS(l, VSSWZ_W));
        Op(VSOP_MUL, n, VSMASK_XYZW, VsS(n), VsS(pos, VSSWZ_W));
        Op(VSOP_SLT, s, VSMASK_X, VsS(l, VSSWZ_W), VsS(color, VSSWZ_W));
        Op(VSOP_MUL, n, VSMASK_XYZW, VsS(n), VsS(s, VSSWZ_X));
        Op(VSOP_MAD, outReg, VSMASK_XYZW, VsS(n), VsS(color), VsS(outReg));
    }
    FreeTemp(s);
    FreeTemp(n);
    FreeTemp(l);
}

void CShaderGenVertex::Lighting () {
    u32  k       = m_key;
    bool diffuse = (k & SHADER_KEY_DIFFUSE) != 0;
    bool dual    = (k & SHADER_KEY_DUAL_LIGHTING) != 0;
    bool half    = (k & SHADER_KEY_HALF) != 0;
    if (!diffuse && !dual)
        return;

    u32 d0 = VSREG_COLOROUT | 0;
    u32 d1 = VSREG_COLOROUT | 1;
    if (m_format.color) {
        // Pre-lit vertices carry their colour.
        if (diffuse)
            Op(VSOP_MOV, d0, VSMASK_XYZW, VsS(VSREG_INPUT | 5));
        if (dual)
            Op(VSOP_MOV, d1, VSMASK_XYZW, VsS(VSREG_INPUT | 5));
        return;
    }
    if (!m_format.normal && !m_format.packedFrame) {
        if (diffuse)
            Op(VSOP_MOV, d0, VSMASK_XYZW, Literal(1.0f));
        if (dual)
            Op(VSOP_MOV, d1, VSMASK_XYZW, Literal(1.0f));
        return;
    }

    // Facing needs the normal, so pre-lit and unlit formats go without it.
    if (k & SHADER_KEY_FACING) {
        NormalWorld();
        EyeDirWorld();
        Facing();
    }

    u32   ambient = AllocConst(SHADER_CONST_LIGHT_AMBIENT, 1);
    VsSrc zero    = Literal(0.0f);
    ASSERT_TEXT(diffuse || dual, "diffuse || dualLighting");
    if (diffuse)
        m_temp.lightAccum = AllocTemp();
    if (dual)
        m_temp.lightAccumDual = AllocTemp();
    if (diffuse && dual) {
        Op(VSOP_MOV, m_temp.lightAccum, VSMASK_XYZW, zero);
        Op(VSOP_MOV, m_temp.lightAccumDual, VSMASK_XYZW, VsS(ambient));
    }
    else {
        Op(VSOP_MOV, diffuse ? m_temp.lightAccum : m_temp.lightAccumDual, VSMASK_XYZW, VsS(ambient));
    }

    unsigned dirCount = k & SHADER_KEY_DIR_COUNT_MASK;
    unsigned ptCount  = (k & SHADER_KEY_PT_COUNT_MASK) >> SHADER_KEY_PT_COUNT_SHIFT;
    if (dirCount)
        DirLights(dirCount, k);
    if (ptCount)
        PointLights(ptCount, k);

    VsSrc halfLit = half ? Literal(0.5f) : VsSrc{};
    if (!dual) {
        if (half)
            Op(VSOP_MUL, d0, VSMASK_XYZ, VsS(m_temp.lightAccum), halfLit);
        else
            Op(VSOP_MOV, d0, VSMASK_XYZ, VsS(m_temp.lightAccum));
        Op(VSOP_MOV, d0, VSMASK_W, Literal(1.0f));
    }
    else {
        unsigned total = dirCount + ptCount;
        if (diffuse && total != 1) {
            // The negative part of the second accumulator darkens output 0.
            unsigned m = AllocTemp();
            Op(VSOP_MIN, m, VSMASK_XYZW, VsS(m_temp.lightAccumDual), zero);
            if (half) {
                Op(VSOP_ADD, m, VSMASK_XYZW, VsS(m_temp.lightAccum), VsS(m));
                Op(VSOP_MUL, d0, VSMASK_XYZW, VsS(m), halfLit);
            }
            else {
                Op(VSOP_ADD, d0, VSMASK_XYZW, VsS(m_temp.lightAccum), VsS(m));
            }
            FreeTemp(m);
        }
        else if (diffuse) {
            if (half)
                Op(VSOP_MUL, d0, VSMASK_XYZW, VsS(m_temp.lightAccum), halfLit);
            else
                Op(VSOP_MOV, d0, VSMASK_XYZW, VsS(m_temp.lightAccum));
        }
        if (half)
            Op(VSOP_MUL, d1, VSMASK_XYZ, VsS(m_temp.lightAccumDual), halfLit);
        else
            Op(VSOP_MOV, d1, VSMASK_XYZ, VsS(m_temp.lightAccumDual));
        Op(VSOP_MOV, d1, VSMASK_W, Literal(1.0f));
    }

    if (diffuse) {
        FreeTemp(m_temp.lightAccum);
        m_temp.lightAccum = VS_UNSET;
    }
    if (dual) {
        FreeTemp(m_temp.lightAccumDual);
        m_temp.lightAccumDual = VS_UNSET;
    }
}

//============================================================================
// Texture coordinates
//============================================================================
void CShaderGenVertex::TexCoords (unsigned texGenCount, const u32 * texGen) {
    unsigned tex = 0;
    for (unsigned i = 0; i < texGenCount; ++i) {
        u32 w = texGen[i];
        if (w == SHADER_TEXGEN_ZERO) {
            Op(VSOP_MOV, VSREG_TEXOUT | tex, VSMASK_XY, Literal(0.0f));
            ++tex;
            continue;
        }

        unsigned coordIndex = w & SHADER_TEXGEN_INDEX_MASK;
        unsigned space      = (w & SHADER_TEXGEN_SPACE_MASK) >> SHADER_TEXGEN_SPACE_SHIFT;
        bool     four       = (w & SHADER_TEXGEN_FOUR) != 0;
        bool     three      = (w & SHADER_TEXGEN_THREE) != 0;
        bool     toColor    = (w & SHADER_TEXGEN_TO_COLOR) != 0;

        // Only two colour outputs exist: a word that wants a third cannot be
        // drawn as asked, so the build fails like a refused shader.
        if (toColor && m_colorOut >= 2) {
            LogPrint(LOG_ERROR, "Texture coordinate %u wants colour output %u.\n", i, m_colorOut);
            Overflow();
            continue;
        }

        VsSrc    src   = {};
        unsigned owned = VS_UNSET;
        if (coordIndex < 8) {
            if (coordIndex >= m_format.texCount) {
                // The set is not in the vertices: zero, but the output still counts.
                if (toColor)
                    Op(VSOP_MOV, VSREG_COLOROUT | m_colorOut++, VSMASK_XYZW, Literal(0.0f));
                else
                    Op(VSOP_MOV, VSREG_TEXOUT | tex++, VSMASK_XY, Literal(0.0f));
                continue;
            }
            src = VsS(VSREG_INPUT | (7 + coordIndex));
        }
        else if (coordIndex == SHADER_TEXGEN_DEPTH) {
            ASSERT(m_temp.oPos != (unsigned)-1);
            owned = AllocTemp();
            // 1 / w in y, z and w, so that a word asking for more lanes reads no garbage.
            Op(VSOP_RCP, owned, VSMASK_Y | VSMASK_Z | VSMASK_W, VsS(m_temp.oPos, VSSWZ_W));
            Op(VSOP_MUL, owned, VSMASK_X, VsS(m_temp.oPos, VSSWZ_Z), VsS(owned, VSSWZ_Y));
            src = VsS(owned);
        }
        else {
            unsigned reg = VS_UNSET;
            switch (coordIndex) {
                case SHADER_TEXGEN_EYE:
                    three |= space == SHADER_SPACE_TANGENT;
                    reg = space == SHADER_SPACE_TANGENT ? EyeDirTangent()
                        : space == SHADER_SPACE_VIEW    ? EyeDirView()
                        : space == SHADER_SPACE_WORLD   ? EyeDirWorld()
                                                        : VS_UNSET;
                    break;
                case SHADER_TEXGEN_HALF:
                    three = true;
                    reg   = space == SHADER_SPACE_TANGENT ? HalfAngleTangent()
                          : space == SHADER_SPACE_VIEW    ? HalfAngleView()
                          : space == SHADER_SPACE_WORLD   ? HalfAngleWorld()
                                                          : VS_UNSET;
                    break;
                case SHADER_TEXGEN_LIGHT:
                    three = true;
                    reg   = space == SHADER_SPACE_OBJECT  ? LightDirObject()
                          : space == SHADER_SPACE_TANGENT ? LightDirTangent()
                          : space == SHADER_SPACE_WORLD   ? LightDirWorld()
                                                          : VS_UNSET;
                    break;
                case SHADER_TEXGEN_NORMAL:
                    reg = space == SHADER_SPACE_OBJECT  ? m_normal
                        : space == SHADER_SPACE_TANGENT ? NormalTangent()
                        : space == SHADER_SPACE_VIEW    ? NormalView()
                        : space == SHADER_SPACE_WORLD   ? NormalWorld()
                                                        : VS_UNSET;
                    break;
                case SHADER_TEXGEN_POSITION:
                    reg = space <= SHADER_SPACE_TANGENT ? (u32)VSREG_INPUT | 0
                        : space == SHADER_SPACE_VIEW    ? PosView()
                        : space == SHADER_SPACE_WORLD   ? PosWorld()
                                                        : VS_UNSET;
                    break;
                default:
                    // Indices 14 and 15 name nothing; the word comes from
                    // material data, so it gets zero rather than a crash.
                    break;
            }
            if (reg == VS_UNSET) {
                LogPrint(LOG_ERROR, "Unhandled vector / space combination %u, %u.\n", coordIndex, space);
                src = Literal(0.0f);
            }
            else
                src = VsS(reg);
        }

        if (w & SHADER_TEXGEN_REFLECT) {
            u32 n = space == SHADER_SPACE_OBJECT  ? m_normal
                  : space == SHADER_SPACE_TANGENT ? NormalTangent()
                  : space == SHADER_SPACE_VIEW    ? NormalView()
                                                  : NormalWorld();
            // r = 2 (src.n) n - src
            unsigned r = AllocTemp();
            Op(VSOP_DP3, r, VSMASK_XYZW, VsNeg(src), VsS(n));
            Op(VSOP_ADD, r, VSMASK_XYZW, VsS(r), VsS(r));
            Op(VSOP_MAD, r, VSMASK_XYZ, VsNeg(VsS(r)), VsS(n), VsNeg(src));
            if (owned != VS_UNSET)
                FreeTemp(owned);
            src = VsS(owned = r);
        }

        if (w & SHADER_TEXGEN_SPHERE) {
            unsigned r    = AllocTemp();
            VsSrc    half = Literal(0.5f);
            Op(VSOP_MAD, r, VSMASK_X, VsSwz(src, VSSWZ_X), half, half);
            Op(VSOP_MAD, r, VSMASK_Y, VsNeg(VsSwz(src, VSSWZ_Y)), half, half);
            // Lanes read whole later on must hold something.
            if (toColor || (w & SHADER_TEXGEN_TRANSFORM_3D))
                Op(VSOP_MOV, r, VSMASK_ZW, Literal(0.0f));
            if (owned != VS_UNSET)
                FreeTemp(owned);
            src = VsS(owned = r);
            // Only x and y are written: no more may be read.
            three = false;
            four  = false;
        }

        if (w & (SHADER_TEXGEN_TRANSFORM_2D | SHADER_TEXGEN_TRANSFORM_3D)) {
            u32      rows = AllocConst(SHADER_CONST_TEX_TRANS + i, 3);
            VsSrc    one  = Literal(1.0f);
            unsigned p    = AllocTemp();
            unsigned q    = AllocTemp();
            if (w & SHADER_TEXGEN_TRANSFORM_2D) {
                Op(VSOP_MOV, p, VSMASK_XY, src);
                Op(VSOP_MOV, p, VSMASK_ZW, one);
                three = false;
            }
            else {
                Op(VSOP_MOV, p, VSMASK_XYZ, src);
                Op(VSOP_MOV, p, VSMASK_W, one);
            }
            Op(VSOP_DP4, q, VSMASK_X, VsS(p), VsS(rows + 0));
            Op(VSOP_DP4, q, VSMASK_Y, VsS(p), VsS(rows + 1));
            // A colour output reads all four lanes.
            if (three || four || toColor)
                Op(VSOP_DP4, q, VSMASK_ZW, VsS(p), VsS(rows + 2));
            if (owned != VS_UNSET)
                FreeTemp(owned);
            FreeTemp(p);
            src = VsS(owned = q);
        }

        if (toColor) {
            VsSrc value = (w & SHADER_TEXGEN_SWAP) ? VsSwz(src, VSSWZ_WYZX) : src;
            VsSrc half  = Literal(0.5f);
            Op(VSOP_MAD, VSREG_COLOROUT | m_colorOut++, VSMASK_XYZW, value, half, half);
        }
        else {
            u32 mask = four ? VSMASK_XYZW : three ? VSMASK_XYZ : VSMASK_XY;
            Op(VSOP_MOV, VSREG_TEXOUT | tex++, mask, src);
        }
        if (owned != VS_UNSET)
            FreeTemp(owned);
    }
}
