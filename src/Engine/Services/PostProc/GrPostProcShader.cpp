// GrPostProcShader: the post-processing pass materials: Direct3D 9 shader tokens written here and wrapped in material files.
#include "Engine/Services/PostProc/GrPostProc.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrMatFile.h"

#include <math.h>
#include <string.h>

// No shader compiler runs in the client: every pass's shaders are written
// token by token from the pass's formula, once, the first time it is drawn.

//============================================================================
// Tokens
//============================================================================
namespace {

enum : u32 {
    RT_TEMP    = 0,
    RT_INPUT   = 1,
    RT_CONST   = 2,
    RT_TEXTURE = 3,    // ps_2_0 texture coordinates
    RT_RASTOUT = 4,
    RT_OUTPUT  = 6,    // vs_2_0 oT#, vs_3_0 o#
    RT_CONSTINT = 7,
    RT_COLOROUT = 8,
    RT_SAMPLER = 10,
};

enum : u32 {
    OP_MOV    = 1,
    OP_ADD    = 2,
    OP_SUB    = 3,
    OP_MAD    = 4,
    OP_MUL    = 5,
    OP_RCP    = 6,
    OP_RSQ    = 7,
    OP_DP3    = 8,
    OP_MIN    = 10,
    OP_MAX    = 11,
    OP_FRC    = 19,
    OP_LRP    = 18,
    OP_REP    = 38,
    OP_ENDREP = 39,
    OP_DCL    = 31,
    OP_POW    = 32,
    OP_CMP    = 88,
    OP_SGE    = 13,
    OP_CRS    = 33,
    OP_NRM    = 36,
    OP_DEF    = 81,
    OP_DEFI   = 48,
    OP_TEXLD  = 66,
    OP_TEXLDL = 95,
    OP_ABS    = 35,
};

enum : u32 {
    MOD_NEG = 1,
    MOD_ABS = 0xB,
};

constexpr u32 Swz (u32 x, u32 y, u32 z, u32 w) {
    return x | y << 2 | z << 4 | w << 6;
}
enum : u32 {
    XYZW = Swz(0, 1, 2, 3),
    XXXX = Swz(0, 0, 0, 0),
    YYYY = Swz(1, 1, 1, 1),
    ZZZZ = Swz(2, 2, 2, 2),
    WWWW = Swz(3, 3, 3, 3),
    XYXY = Swz(0, 1, 0, 1),
    ZWZW = Swz(2, 3, 2, 3),
};

struct Reg {
    u32 type;
    u32 num;
};

inline u32 RegBits (Reg r) {
    return 0x80000000u | (r.num & 0x7FF) | (r.type & 7) << 28 | (r.type & 0x18) << 8;
}

struct PostDst {
    u32 token;
};
struct PostSrc {
    u32 token;
};

inline PostDst D (Reg r, u32 mask = 0xF, bool saturate = false) {
    return {RegBits(r) | mask << 16 | (saturate ? 1u << 20 : 0)};
}
inline PostSrc S (Reg r, u32 swizzle = XYZW, u32 modifier = 0) {
    return {RegBits(r) | swizzle << 16 | modifier << 24};
}
inline PostSrc Neg (Reg r, u32 swizzle = XYZW) {
    return S(r, swizzle, MOD_NEG);
}

inline Reg R (u32 n) { return {RT_TEMP, n}; }
inline Reg C (u32 n) { return {RT_CONST, n}; }

enum : u32 { MX = 1, MY = 2, MZ = 4, MW = 8, MXY = 3, MXYZ = 7, MALL = 15 };

// One shader's tokens, its named constants and its literal registers.
struct PostShader {
    TArray<u32>  tokens;
    const char * names[8];
    u32          nameCount = 0;
    u32          nextConst = 0;
    bool         pixel;
    u32          major;
    bool         started = false;   // a declaration or instruction has been written

    PostShader (bool isPixel, u32 versionMajor) : pixel(isPixel), major(versionMajor) {
        tokens.Add((isPixel ? 0xFFFF0000u : 0xFFFE0000u) | versionMajor << 8);
    }

    void Op (u32 opcode, std::initializer_list<u32> params, u32 control = 0) {
        if (opcode != OP_DEF && opcode != OP_DEFI)
            started = true;
        tokens.Add(opcode | control << 16 | (u32)params.size() << 24);
        for (u32 p : params)
            tokens.Add(p);
    }
    void Op1 (u32 op, PostDst d, PostSrc a) { Op(op, {d.token, a.token}); }
    void Op2 (u32 op, PostDst d, PostSrc a, PostSrc b) { Op(op, {d.token, a.token, b.token}); }
    void Op3 (u32 op, PostDst d, PostSrc a, PostSrc b, PostSrc c) { Op(op, {d.token, a.token, b.token, c.token}); }

    // A named constant of one register, from c0 up in order of first use.
    Reg Named (const char * name) {
        for (u32 i = 0; i < nameCount; ++i)
            if (!strcmp(names[i], name))
                return C(i);
        ASSERT(nameCount < 8);
        ASSERT(nextConst == nameCount);
        names[nameCount] = name;
        nextConst        = ++nameCount;
        return C(nameCount - 1);
    }
    // A literal register after the named ones; name every constant first.
    // Literals come before every declaration and instruction but the other literals.
    Reg Literal (float x, float y, float z, float w) {
        ASSERT(!started);
        Reg reg = C(16 + (nextConst - nameCount));
        ++nextConst;
        u32 bits[4];
        const float value[4] = {x, y, z, w};
        memcpy(bits, value, sizeof(bits));
        Op(OP_DEF, {D(reg).token, bits[0], bits[1], bits[2], bits[3]});
        return reg;
    }
    void Sampler (u32 n) {
        Op(OP_DCL, {0x90000000u, D({RT_SAMPLER, n}).token});
    }
    // A texture coordinate input: t# in 2.0, v# (texcoord usage) in 3.0.
    Reg Coord (u32 n, u32 mask) {
        if (major >= 3) {
            Op(OP_DCL, {0x80000000u | 5 | n << 16, D({RT_INPUT, n}, mask).token});
            return {RT_INPUT, n};
        }
        Op(OP_DCL, {0x80000000u, D({RT_TEXTURE, n}, mask).token});
        return {RT_TEXTURE, n};
    }
    Reg Color () { return {RT_COLOROUT, 0}; }
    void End () { tokens.Add(0x0000FFFF); }
};

//============================================================================
// Vertex shaders: the quad's (x, y) to clip space (2x - 1, 1 - 2y); each
// output coordinate is (x, y) plus half a texel of named dims, which puts
// the quad's pixels on the source's texel centres.
//============================================================================
struct PostCoordOut {
    const char * dims;   // null: (x, y) as they are
};

static void PostVsPosition (PostShader & vs, Reg position, Reg out, Reg scaleBias) {
    // (2x - 1, 1 - 2y): scale (2, -2), bias (-1, 1).
    vs.Op3(OP_MAD, D(out, MXY), S(position, XYXY), S(scaleBias, XYXY), S(scaleBias, ZWZW));
}

static void PostVsBuild (PostShader & vs, u32 coordCount, const PostCoordOut * coords) {
    // Named constants first, then the literals.
    Reg dimsReg[4];
    for (u32 i = 0; i < coordCount; ++i)
        dimsReg[i] = coords[i].dims ? vs.Named(coords[i].dims) : C(0);
    Reg scaleBias = vs.Literal(2, -2, -1, 1);
    Reg zeroOne   = vs.Literal(0, 1, 0.5f, 0);
    bool three    = vs.major >= 3;
    vs.Op(OP_DCL, {0x80000000u, D({RT_INPUT, 0}).token});
    Reg oPos = three ? Reg{RT_OUTPUT, 0} : Reg{RT_RASTOUT, 0};
    if (three) {
        vs.Op(OP_DCL, {0x80000000u, D(oPos).token});
        for (u32 i = 0; i < coordCount; ++i)
            vs.Op(OP_DCL, {0x80000000u | 5 | i << 16, D({RT_OUTPUT, i + 1}, MXY).token});
    }
    Reg v0 = {RT_INPUT, 0};
    PostVsPosition(vs, v0, R(0), scaleBias);
    vs.Op1(OP_MOV, D(oPos, MXY), S(R(0)));
    vs.Op1(OP_MOV, D(oPos, MZ | MW), S(zeroOne, Swz(0, 0, 0, 1)));
    for (u32 i = 0; i < coordCount; ++i) {
        Reg out = three ? Reg{RT_OUTPUT, i + 1} : Reg{RT_OUTPUT, i};
        if (!coords[i].dims) {
            vs.Op1(OP_MOV, D(out, MXY), S(v0, XYXY));
            continue;
        }
        // One constant register per instruction: the dims go through a temporary.
        vs.Op1(OP_MOV, D(R(1)), S(dimsReg[i]));
        vs.Op2(OP_MUL, D(R(1), MXY), S(R(1)), S(zeroOne, ZZZZ));
        vs.Op2(OP_ADD, D(out, MXY), S(R(1)), S(v0));
    }
    vs.End();
}

//============================================================================
// Pixel shaders
//============================================================================
// L709 luma weights.
static Reg PostLuma709 (PostShader & ps) {
    return ps.Literal(0.2125f, 0.7154f, 0.0721f, 0);
}

static void PostPsCopy (PostShader & ps) {
    ps.Named("ScreenDimsInv");
    Reg t0 = ps.Coord(0, MXY);
    ps.Sampler(0);
    ps.Op2(OP_TEXLD, D(R(0)), S(t0), S({RT_SAMPLER, 0}));
    ps.Op1(OP_MOV, D(ps.Color()), S(R(0)));
    ps.End();
}

static void PostPsBlur (PostShader & ps, bool vertical) {
    Reg params  = ps.Named("BlurParams");
    Reg offsets = ps.Literal(-2.24766374f, -0.444671959f, 1.33924365f, 3.0f);
    Reg weights = ps.Literal(0.147913605f, 0.487427473f, 0.328026086f, 0.036632847f);
    Reg t0      = ps.Coord(0, MXY);
    ps.Sampler(0);
    // r1 := the four offsets in texture units along the axis.
    ps.Op2(OP_MUL, D(R(1), MX), S(params, WWWW), S(params, vertical ? YYYY : XXXX));
    ps.Op2(OP_MUL, D(R(1)), S(R(1), XXXX), S(offsets));
    static const u32 kPick[4] = {XXXX, YYYY, ZZZZ, WWWW};
    for (u32 tap = 0; tap < 4; ++tap) {
        ps.Op1(OP_MOV, D(R(2), MXY), S(t0));
        ps.Op2(OP_ADD, D(R(2), vertical ? MY : MX), S(t0), S(R(1), kPick[tap]));
        ps.Op2(OP_TEXLD, D(R(3)), S(R(2)), S({RT_SAMPLER, 0}));
        if (!tap)
            ps.Op2(OP_MUL, D(R(4)), S(R(3)), S(weights, kPick[tap]));
        else
            ps.Op3(OP_MAD, D(R(4)), S(R(3)), S(weights, kPick[tap]), S(R(4)));
    }
    ps.Op1(OP_MOV, D(ps.Color()), S(R(4)));
    ps.End();
}

static void PostPsDownsample (PostShader & ps) {
    Reg dims    = ps.Named("ScreenDimsInv");
    Reg taps    = ps.Literal(1, 3, 0.25f, 0);
    Reg luma    = PostLuma709(ps);
    Reg t0      = ps.Coord(0, MXY);
    ps.Sampler(0);
    static const u32 kTap[4][2] = {{XXXX, XXXX}, {YYYY, XXXX}, {XXXX, YYYY}, {YYYY, YYYY}};
    for (u32 tap = 0; tap < 4; ++tap) {
        ps.Op1(OP_MOV, D(R(1), MX), S(taps, kTap[tap][0]));
        ps.Op1(OP_MOV, D(R(1), MY), S(taps, kTap[tap][1]));
        ps.Op3(OP_MAD, D(R(1), MXY), S(R(1)), S(dims), S(t0));
        ps.Op2(OP_TEXLD, D(R(2)), S(R(1)), S({RT_SAMPLER, 0}));
        if (!tap)
            ps.Op2(OP_MUL, D(R(3)), S(R(2)), S(taps, ZZZZ));
        else
            ps.Op3(OP_MAD, D(R(3)), S(R(2)), S(taps, ZZZZ), S(R(3)));
    }
    ps.Op2(OP_DP3, D(R(4)), S(R(3)), S(luma));
    ps.Op2(OP_MUL, D(ps.Color()), S(R(3)), S(R(4)));
    ps.End();
}

// The 3 x 3 tent: centre 4, edges 2, corners 1, over 16. Each tap is clamped
// into the content rectangle shrunk by `inset` texels, so nothing outside the
// content (stale from an earlier level) bleeds in.
static void PostPsTent (PostShader & ps, float centre, float edge, float corner, float inset, bool luma) {
    Reg viewport = ps.Named("ScreenViewport");
    Reg dims     = ps.Named("ScreenDimsInv");
    Reg k        = ps.Literal(edge, corner, inset, centre);
    Reg w        = ps.Literal(4.0f / 16.0f, 2.0f / 16.0f, 1.0f / 16.0f, 0);
    Reg lumaW    = ps.Literal(0.299f, 0.587f, 0.114f, 0);
    Reg signs    = ps.Literal(-1, 1, 0, 0);
    Reg t0       = ps.Coord(0, MXY);
    ps.Sampler(0);
    // r5.xy: lower clamp, r5.zw: upper clamp.
    ps.Op2(OP_MUL, D(R(0), MXY), S(dims), S(k, ZZZZ));
    ps.Op2(OP_ADD, D(R(5), MXY), S(viewport), S(R(0)));
    ps.Op2(OP_SUB, D(R(5), MZ | MW), S(viewport), S(R(0), Swz(0, 1, 0, 1)));
    // r6: the centre (content-mapped coordinate plus the centre shift).
    ps.Op2(OP_MUL, D(R(0), MXY), S(dims), S(k, WWWW));
    ps.Op2(OP_ADD, D(R(6), MXY), S(t0), S(R(0)));
    // r7.xy: edge step, r7.zw: corner step, in texture units.
    ps.Op2(OP_MUL, D(R(7), MXY), S(dims), S(k, XXXX));
    ps.Op2(OP_MUL, D(R(7), MZ | MW), S(dims, Swz(0, 1, 0, 1)), S(k, YYYY));
    struct Tap {
        float dx, dy;
        u32   weight;   // swizzle of w
        bool  corner;
    };
    static const Tap kTaps[9] = {
        {0, 0, XXXX, false},  {-1, 0, YYYY, false}, {1, 0, YYYY, false},  {0, -1, YYYY, false}, {0, 1, YYYY, false},
        {-1, -1, ZZZZ, true}, {1, -1, ZZZZ, true},  {-1, 1, ZZZZ, true},  {1, 1, ZZZZ, true},
    };
    for (u32 i = 0; i < 9; ++i) {
        const Tap & tap = kTaps[i];
        u32 sx = tap.dx < 0 ? XXXX : (tap.dx > 0 ? YYYY : ZZZZ);
        u32 sy = tap.dy < 0 ? XXXX : (tap.dy > 0 ? YYYY : ZZZZ);
        // r1 := sign pair, r1 := centre + sign * step.
        ps.Op1(OP_MOV, D(R(1), MX), S(signs, sx));
        ps.Op1(OP_MOV, D(R(1), MY), S(signs, sy));
        ps.Op3(OP_MAD, D(R(1), MXY), S(R(1)), S(R(7), tap.corner ? ZWZW : XYXY), S(R(6)));
        ps.Op2(OP_MAX, D(R(1), MXY), S(R(1)), S(R(5)));
        ps.Op2(OP_MIN, D(R(1), MXY), S(R(1)), S(R(5), ZWZW));
        ps.Op2(OP_TEXLD, D(R(2)), S(R(1)), S({RT_SAMPLER, 0}));
        if (!i)
            ps.Op2(OP_MUL, D(R(3)), S(R(2)), S(w, tap.weight));
        else
            ps.Op3(OP_MAD, D(R(3)), S(R(2)), S(w, tap.weight), S(R(3)));
    }
    if (luma) {
        ps.Op2(OP_DP3, D(R(4)), S(R(3)), S(lumaW));
        ps.Op2(OP_MUL, D(ps.Color()), S(R(3)), S(R(4)));
    } else {
        ps.Op1(OP_MOV, D(ps.Color()), S(R(3)));
    }
    ps.End();
}

// Scene in r0, bloom in r1, then the combination into the colour output.
static void PostPsBloom (PostShader & ps, u32 pass) {
    Reg amount = ps.Named("BloomAmount");
    ps.Named("BloomDimsInv");
    ps.Named("ScreenDimsInv");
    Reg saturation = ps.Named("PostProcSaturation");
    Reg tint       = ps.Named("PostProcTintColor");
    Reg tintComp   = ps.Named("PostProcTintColorComp");
    Reg one        = ps.Literal(1, 1, 1, 1);
    Reg luma       = PostLuma709(ps);
    Reg t0         = ps.Coord(0, MXY);
    Reg t1         = ps.Coord(1, MXY);
    ps.Sampler(0);
    ps.Sampler(1);
    ps.Op2(OP_TEXLD, D(R(0)), S(t0), S({RT_SAMPLER, 0}));
    ps.Op2(OP_TEXLD, D(R(1)), S(t1), S({RT_SAMPLER, 1}));
    Reg out = ps.Color();
    switch (pass) {
        case POST_PASS_BLOOM_ADD:
            ps.Op3(OP_MAD, D(out), S(R(1)), S(amount), S(R(0)));
            break;
        case POST_PASS_BLOOM_SCREEN:
            // 1 - (1 - bloom A)(1 - scene)
            ps.Op3(OP_MAD, D(R(2)), Neg(R(1)), S(amount), S(one));
            ps.Op2(OP_SUB, D(R(3)), S(one), S(R(0)));
            ps.Op2(OP_MUL, D(R(2)), S(R(2)), S(R(3)));
            ps.Op2(OP_SUB, D(out), S(one), S(R(2)));
            break;
        case POST_PASS_BLOOM_SATURATE:
            ps.Op1(OP_MOV, D(R(4), MALL, true), S(saturation));
            ps.Op2(OP_DP3, D(R(2)), S(R(0)), S(luma));
            ps.Op3(OP_LRP, D(R(3)), S(R(4)), S(R(0)), S(R(2)));
            ps.Op3(OP_MAD, D(out), S(R(1)), S(amount), S(R(3)));
            break;
        case POST_PASS_BLOOM_TINT:
        case POST_PASS_DISTORT:
            // c := lerp(L, scene, saturation), not clamped
            ps.Op2(OP_DP3, D(R(2)), S(R(0)), S(luma));
            ps.Op3(OP_LRP, D(R(3)), S(saturation), S(R(0)), S(R(2)));
            // m := c tint; k := 1 - (1 - c)(1 - tint)
            ps.Op2(OP_MUL, D(R(4)), S(R(3)), S(tint));
            ps.Op2(OP_SUB, D(R(5)), S(one), S(R(3)));
            ps.Op2(OP_MUL, D(R(5)), S(R(5)), S(tintComp));
            ps.Op2(OP_SUB, D(R(5)), S(one), S(R(5)));
            // g := lerp(m, k, L^2)
            ps.Op2(OP_MUL, D(R(2)), S(R(2)), S(R(2)));
            ps.Op3(OP_LRP, D(R(6)), S(R(2)), S(R(5)), S(R(4)));
            // lerp(c, g, tint amount) + bloom A
            ps.Op3(OP_LRP, D(R(7)), S(tint, WWWW), S(R(6)), S(R(3)));
            ps.Op3(OP_MAD, D(out), S(R(1)), S(amount), S(R(7)));
            break;
        DEFAULT_FATAL(pass);
    }
    ps.End();
}

static void PostPsMotion (PostShader & ps) {
    Reg blur = ps.Named("MotionBlur");
    ps.Named("ScreenDimsInv");
    Reg t0 = ps.Coord(0, MXY);
    ps.Sampler(0);
    // uv (2 - zoom) + (zoom - 1) / 2: a zoom about the centre.
    ps.Op3(OP_MAD, D(R(0), MXY), S(t0), S(blur, YYYY), S(blur, XXXX));
    ps.Op2(OP_TEXLD, D(R(1)), S(R(0)), S({RT_SAMPLER, 0}));
    ps.Op1(OP_MOV, D(R(1), MW), S(blur, WWWW));
    ps.Op1(OP_MOV, D(ps.Color()), S(R(1)));
    ps.End();
}

static void PostPsTransfer (PostShader & ps) {
    Reg amount = ps.Named("TransferAmount");
    ps.Named("ScreenDimsInv");
    Reg zeroOne = ps.Literal(0, 1, 0, 0);
    Reg t0      = ps.Coord(0, MXY);
    ps.Sampler(0);
    ps.Op2(OP_TEXLD, D(R(0)), S(t0), S({RT_SAMPLER, 0}));
    // alpha := 1 - amount occlusion: the destination keeps amount occlusion of itself.
    ps.Op3(OP_MAD, D(R(1), MW), Neg(R(0), XXXX), S(amount), S(zeroOne, YYYY));
    ps.Op1(OP_MOV, D(R(1), MXYZ), S(zeroOne, XXXX));
    ps.Op1(OP_MOV, D(ps.Color()), S(R(1)));
    ps.End();
}

//============================================================================
// Sines for the distortion and the occlusion's per-pixel rotation: the angle
// reduced to [-pi, pi), then an odd polynomial. dst.x := sin(src.x); uses
// the two temporaries after dst.
//============================================================================
struct PostSineConsts {
    Reg reduce;   // 1 / 2pi, 0.5, 2pi, -pi
    Reg poly;     // -1/3!, 1/5!, -1/7!, 1/9!
    Reg poly2;    // -1/11!, 1
};

static PostSineConsts PostSineLiterals (PostShader & s) {
    PostSineConsts k;
    k.reduce = s.Literal(0.159154943f, 0.5f, 6.28318531f, -3.14159265f);
    k.poly   = s.Literal(-1.0f / 6.0f, 1.0f / 120.0f, -1.0f / 5040.0f, 1.0f / 362880.0f);
    k.poly2  = s.Literal(-1.0f / 39916800.0f, 1.0f, 0, 0);
    return k;
}

// dst.c := sin(src.c) for one component c of src (swizzle pick); t, u temporaries.
static void PostSine (PostShader & s, const PostSineConsts & k, u32 dst, u32 dstMask, PostSrc src, u32 t, u32 u) {
    s.Op3(OP_MAD, D(R(t), MX), src, S(k.reduce, XXXX), S(k.reduce, YYYY));
    s.Op1(OP_FRC, D(R(t), MX), S(R(t), XXXX));
    s.Op3(OP_MAD, D(R(t), MX), S(R(t), XXXX), S(k.reduce, ZZZZ), S(k.reduce, WWWW));
    // x^2 in u, then Horner over x^2.
    s.Op2(OP_MUL, D(R(u), MX), S(R(t), XXXX), S(R(t), XXXX));
    s.Op3(OP_MAD, D(R(u), MY), S(R(u), XXXX), S(k.poly2, XXXX), S(k.poly, WWWW));
    s.Op3(OP_MAD, D(R(u), MY), S(R(u), XXXX), S(R(u), YYYY), S(k.poly, ZZZZ));
    s.Op3(OP_MAD, D(R(u), MY), S(R(u), XXXX), S(R(u), YYYY), S(k.poly, YYYY));
    s.Op3(OP_MAD, D(R(u), MY), S(R(u), XXXX), S(R(u), YYYY), S(k.poly, XXXX));
    s.Op3(OP_MAD, D(R(u), MY), S(R(u), XXXX), S(R(u), YYYY), S(k.poly2, YYYY));
    s.Op2(OP_MUL, D(R(dst), dstMask), S(R(u), YYYY), S(R(t), XXXX));
}

//============================================================================
// The distortion's vertex shader, on the 40 x 40 grid
//============================================================================
static void PostVsDistort (PostShader & vs) {
    Reg aft       = vs.Named("DistortAFT");
    Reg dims      = vs.Named("ScreenDimsInv");
    Reg scaleBias = vs.Literal(2, -2, -1, 1);
    Reg misc      = vs.Literal(0.5f, 1.41421356f, 10.0f, 0.125f);
    Reg misc2     = vs.Literal(1.0f, 0.001f, 1.0f / 3.0f, 0);
    PostSineConsts k = PostSineLiterals(vs);
    vs.Op(OP_DCL, {0x80000000u, D({RT_INPUT, 0}).token});
    Reg v0 = {RT_INPUT, 0};
    // r0.xy := d = v - 0.5; r0.z := |d|; r1.xy := n = d / |d|
    vs.Op2(OP_SUB, D(R(0), MXY), S(v0), S(misc, XXXX));
    vs.Op2(OP_MUL, D(R(0), MW), S(R(0), XXXX), S(R(0), XXXX));
    vs.Op3(OP_MAD, D(R(0), MW), S(R(0), YYYY), S(R(0), YYYY), S(R(0), WWWW));
    vs.Op1(OP_RSQ, D(R(0), MZ), S(R(0), WWWW));
    vs.Op2(OP_MUL, D(R(1), MXY), S(R(0)), S(R(0), ZZZZ));
    vs.Op1(OP_RCP, D(R(0), MZ), S(R(0), ZZZZ));
    // r2 := (A, F, T) in a temporary: one constant per instruction.
    vs.Op1(OP_MOV, D(R(2)), S(aft));
    // r3.x := p0 = F |d| + T
    vs.Op3(OP_MAD, D(R(3), MX), S(R(2), YYYY), S(R(0), ZZZZ), S(R(2), ZZZZ));
    // r3.y := dx + dy, r3.z := dy - dx, scaled by sqrt2 F, plus T
    vs.Op2(OP_ADD, D(R(3), MY), S(R(0), XXXX), S(R(0), YYYY));
    vs.Op2(OP_SUB, D(R(3), MZ), S(R(0), YYYY), S(R(0), XXXX));
    vs.Op2(OP_MUL, D(R(4), MX), S(R(2), YYYY), S(misc, YYYY));
    vs.Op3(OP_MAD, D(R(3), MY | MZ), S(R(3)), S(R(4), XXXX), S(R(2), ZZZZ));
    // r5.x, y, z := sin p0, p1, p2
    PostSine(vs, k, 5, MX, S(R(3), XXXX), 6, 7);
    PostSine(vs, k, 5, MY, S(R(3), YYYY), 6, 7);
    PostSine(vs, k, 5, MZ, S(R(3), ZZZZ), 6, 7);
    // offset := A (sin p0 n + sqrt2 sin p1 (1, 1) + sqrt2 sin p2 (-1, 1))
    vs.Op2(OP_MUL, D(R(8), MXY), S(R(1)), S(R(5), XXXX));
    vs.Op2(OP_SUB, D(R(9), MX), S(R(5), YYYY), S(R(5), ZZZZ));
    vs.Op2(OP_ADD, D(R(9), MY), S(R(5), YYYY), S(R(5), ZZZZ));
    vs.Op3(OP_MAD, D(R(8), MXY), S(R(9)), S(misc, YYYY), S(R(8)));
    vs.Op2(OP_MUL, D(R(8), MXY), S(R(8)), S(R(2), XXXX));
    // e := min(10 min(vx, 1 - vx), 1) min(10 min(vy, 1 - vy), 1), 0 below 0.001
    vs.Op2(OP_SUB, D(R(10), MXY), S(misc2, XXXX), S(v0));
    vs.Op2(OP_MIN, D(R(10), MXY), S(R(10)), S(v0));
    vs.Op2(OP_MUL, D(R(10), MXY), S(R(10)), S(misc, ZZZZ));
    vs.Op2(OP_MIN, D(R(10), MXY), S(R(10)), S(misc2, XXXX));
    vs.Op2(OP_MUL, D(R(10), MX), S(R(10), XXXX), S(R(10), YYYY));
    // e >= 0.001 keeps e, else 0 (sge gives 1 or 0).
    vs.Op2(OP_SGE, D(R(10), MY), S(R(10), XXXX), S(misc2, YYYY));
    vs.Op2(OP_MUL, D(R(10), MX), S(R(10), XXXX), S(R(10), YYYY));
    vs.Op2(OP_MUL, D(R(10), MX), S(R(10), XXXX), S(misc2, ZZZZ));
    // position := v + offset e / 3
    vs.Op3(OP_MAD, D(R(11), MXY), S(R(8)), S(R(10), XXXX), S(v0));
    PostVsPosition(vs, R(11), R(12), scaleBias);
    Reg oPos = {RT_RASTOUT, 0};
    vs.Op1(OP_MOV, D(oPos, MXY), S(R(12)));
    vs.Op1(OP_MOV, D(oPos, MZ | MW), S(misc2, Swz(3, 3, 3, 0)));
    // Scene at the undistorted v plus half a texel, bloom at v plus an
    // eighth of a full-size texel.
    vs.Op1(OP_MOV, D(R(13)), S(dims));
    vs.Op3(OP_MAD, D({RT_OUTPUT, 0}, MXY), S(R(13)), S(misc, XXXX), S(v0));
    vs.Op3(OP_MAD, D({RT_OUTPUT, 1}, MXY), S(R(13)), S(misc, WWWW), S(v0));
    vs.End();
}


} // namespace

//============================================================================
// Resample and upsample: coordinates mapped into the source's content rectangle
//============================================================================
static void PostVsContent (PostShader & vs) {
    Reg viewport  = vs.Named("ScreenViewport");
    vs.Named("ScreenDimsInv");
    Reg scaleBias = vs.Literal(2, -2, -1, 1);
    Reg zeroOne   = vs.Literal(0, 1, 0, 0);
    vs.Op(OP_DCL, {0x80000000u, D({RT_INPUT, 0}).token});
    Reg v0   = {RT_INPUT, 0};
    Reg oPos = {RT_RASTOUT, 0};
    PostVsPosition(vs, v0, R(0), scaleBias);
    vs.Op1(OP_MOV, D(oPos, MXY), S(R(0)));
    vs.Op1(OP_MOV, D(oPos, MZ | MW), S(zeroOne, Swz(0, 0, 0, 1)));
    // lerp(viewport.xy, viewport.zw, v)
    vs.Op1(OP_MOV, D(R(1)), S(viewport));
    vs.Op2(OP_SUB, D(R(2), MXY), S(R(1), ZWZW), S(R(1)));
    vs.Op3(OP_MAD, D({RT_OUTPUT, 0}, MXY), S(R(2)), S(v0), S(R(1)));
    vs.End();
}

//============================================================================
// Ambient occlusion (3.0): horizons in 8 directions, 4 steps each
//============================================================================
// dst.xyz := the view position at the coordinate in uv.xy: depth through the
// inverse projection (rows c1 to c4). Temporaries a, b.
static void PostSsaoViewPos (PostShader & ps, u32 dst, u32 uv, u32 a, u32 b, Reg toClip, Reg zero, const Reg rows[4]) {
    ps.Op1(OP_MOV, D(R(a), MZ | MW), S(zero, XXXX));
    ps.Op1(OP_MOV, D(R(a), MXY), S(R(uv)));
    ps.Op2(OP_TEXLDL, D(R(b)), S(R(a)), S({RT_SAMPLER, 0}));
    ps.Op3(OP_MAD, D(R(a), MXY), S(R(uv), XYXY), S(toClip, XYXY), S(toClip, ZWZW));
    ps.Op2(OP_MUL, D(R(a), MZ), S(R(b), XXXX), S(zero, YYYY));
    ps.Op2(OP_MUL, D(R(b)), S(rows[0]), S(R(a), XXXX));
    ps.Op3(OP_MAD, D(R(b)), S(rows[1]), S(R(a), YYYY), S(R(b)));
    ps.Op3(OP_MAD, D(R(b)), S(rows[2]), S(R(a), ZZZZ), S(R(b)));
    ps.Op2(OP_ADD, D(R(b)), S(R(b)), S(rows[3]));
    ps.Op1(OP_RCP, D(R(a), MW), S(R(b), WWWW));
    ps.Op2(OP_MUL, D(R(dst), MXYZ), S(R(b)), S(R(a), WWWW));
}

static void PostPsSsao (PostShader & ps) {
    Reg dims = ps.Named("ScreenDimsInv");
    Reg rows[4] = {ps.Named("ProjInv0"), ps.Named("ProjInv1"), ps.Named("ProjInv2"), ps.Named("ProjInv3")};
    Reg projScale = ps.Named("ProjScale");
    Reg params    = ps.Named("SsaoParams");
    Reg toClip    = ps.Literal(2, -2, -1, 1);
    Reg zero      = ps.Literal(0, 1, 0.125f, 0.5f);
    Reg hash      = ps.Literal(12.9898f, 78.233f, 43758.546875f, 6.28318531f);
    Reg quarter   = ps.Literal(0.25f, 1.57079633f, 0.000001f, 0);
    PostSineConsts k = PostSineLiterals(ps);
    // cos and sin of k pi / 4 for the eight directions.
    Reg turns[8];
    for (u32 d = 0; d < 8; ++d) {
        float a  = 0.785398163f * (float)d;
        turns[d] = ps.Literal(cosf(a), sinf(a), 0, 0);
    }
    Reg loop = {RT_CONSTINT, 0};
    {
        u32 count = 4, start = 0, step = 0, zeroI = 0;
        ps.Op(OP_DEFI, {D(loop).token, count, start, step, zeroI});
    }
    Reg v0 = ps.Coord(0, MXY);
    ps.Sampler(0);

    // r20 := the pixel's coordinate; r0 := P; r1 := P right; r2 := P below.
    ps.Op1(OP_MOV, D(R(20), MXY), S(v0));
    PostSsaoViewPos(ps, 0, 20, 10, 11, toClip, zero, rows);
    ps.Op1(OP_MOV, D(R(21)), S(dims));
    ps.Op2(OP_ADD, D(R(12), MX), S(R(20), XXXX), S(R(21), XXXX));
    ps.Op1(OP_MOV, D(R(12), MY), S(R(20), YYYY));
    PostSsaoViewPos(ps, 1, 12, 10, 11, toClip, zero, rows);
    ps.Op1(OP_MOV, D(R(12), MX), S(R(20), XXXX));
    ps.Op2(OP_ADD, D(R(12), MY), S(R(20), YYYY), S(R(21), YYYY));
    PostSsaoViewPos(ps, 2, 12, 10, 11, toClip, zero, rows);
    // r3 := the normal, turned towards the eye.
    ps.Op2(OP_SUB, D(R(1), MXYZ), S(R(1)), S(R(0)));
    ps.Op2(OP_SUB, D(R(2), MXYZ), S(R(2)), S(R(0)));
    ps.Op2(OP_CRS, D(R(3), MXYZ), S(R(1)), S(R(2)));
    ps.Op1(OP_NRM, D(R(3), MXYZ), S(R(3)));
    ps.Op2(OP_DP3, D(R(4), MX), S(R(3)), S(R(0)));
    ps.Op3(OP_CMP, D(R(3), MXYZ), S(R(4), XXXX), Neg(R(3)), S(R(3)));
    // r5.x := sin(angle bias)
    PostSine(ps, k, 5, MX, S(params, YYYY), 10, 11);
    // r6.xy := (cos, sin) of the per-pixel rotation 2 pi frac(43758.5 sin(dot(uv, (12.9898, 78.233))))
    ps.Op2(OP_MUL, D(R(12), MX), S(R(20), XXXX), S(hash, XXXX));
    ps.Op3(OP_MAD, D(R(12), MX), S(R(20), YYYY), S(hash, YYYY), S(R(12), XXXX));
    PostSine(ps, k, 13, MX, S(R(12), XXXX), 10, 11);
    ps.Op2(OP_MUL, D(R(13), MX), S(R(13), XXXX), S(hash, ZZZZ));
    ps.Op1(OP_FRC, D(R(13), MX), S(R(13), XXXX));
    ps.Op2(OP_MUL, D(R(13), MX), S(R(13), XXXX), S(hash, WWWW));
    PostSine(ps, k, 6, MY, S(R(13), XXXX), 10, 11);
    ps.Op2(OP_ADD, D(R(13), MX), S(R(13), XXXX), S(quarter, YYYY));
    PostSine(ps, k, 6, MX, S(R(13), XXXX), 10, 11);
    // r7.xy := one step in texture units: radius projected at P's depth, over 4 steps.
    ps.Op1(OP_RCP, D(R(7), MZ), S(R(0), ZZZZ));
    ps.Op2(OP_MUL, D(R(7), MZ), S(R(7), ZZZZ), S(params, XXXX));
    ps.Op2(OP_MUL, D(R(7), MZ), S(R(7), ZZZZ), S(zero, WWWW));
    ps.Op2(OP_MUL, D(R(7), MZ), S(R(7), ZZZZ), S(quarter, XXXX));
    ps.Op2(OP_MUL, D(R(7), MX), S(R(7), ZZZZ), S(projScale, XXXX));
    ps.Op2(OP_MUL, D(R(7), MY), S(R(7), ZZZZ), S(projScale, YYYY));
    // r8.x := 1 / radius^2 for the attenuation; r9.x := the sum.
    ps.Op2(OP_MUL, D(R(8), MX), S(params, XXXX), S(params, XXXX));
    ps.Op1(OP_RCP, D(R(8), MX), S(R(8), XXXX));
    ps.Op1(OP_MOV, D(R(9), MX), S(zero, XXXX));
    for (u32 d = 0; d < 8; ++d) {
        // r14.xy := the direction turned by d pi / 4, times the step.
        ps.Op2(OP_MUL, D(R(14), MX), S(R(6), XXXX), S(turns[d], XXXX));
        ps.Op3(OP_MAD, D(R(14), MX), Neg(R(6), YYYY), S(turns[d], YYYY), S(R(14), XXXX));
        ps.Op2(OP_MUL, D(R(14), MY), S(R(6), YYYY), S(turns[d], XXXX));
        ps.Op3(OP_MAD, D(R(14), MY), S(R(6), XXXX), S(turns[d], YYYY), S(R(14), YYYY));
        ps.Op2(OP_MUL, D(R(14), MXY), S(R(14)), S(R(7)));
        ps.Op1(OP_MOV, D(R(15), MXY), S(R(20)));
        ps.Op1(OP_MOV, D(R(16), MX), S(zero, XXXX));
        ps.Op(OP_REP, {S(loop).token});
        ps.Op2(OP_ADD, D(R(15), MXY), S(R(15)), S(R(14)));
        PostSsaoViewPos(ps, 17, 15, 10, 11, toClip, zero, rows);
        // V := S - P; h := N.V / |V| - sin(bias); attenuation 1 - |V|^2 / R^2
        ps.Op2(OP_SUB, D(R(17), MXYZ), S(R(17)), S(R(0)));
        ps.Op2(OP_DP3, D(R(18), MX), S(R(17)), S(R(17)));
        ps.Op2(OP_MAX, D(R(18), MY), S(R(18), XXXX), S(quarter, ZZZZ));
        ps.Op1(OP_RSQ, D(R(18), MY), S(R(18), YYYY));
        ps.Op2(OP_DP3, D(R(18), MZ), S(R(3)), S(R(17)));
        ps.Op3(OP_MAD, D(R(18), MZ, true), S(R(18), ZZZZ), S(R(18), YYYY), Neg(R(5), XXXX));
        ps.Op3(OP_MAD, D(R(18), MW, true), Neg(R(18), XXXX), S(R(8), XXXX), S(zero, YYYY));
        ps.Op2(OP_MUL, D(R(18), MZ), S(R(18), ZZZZ), S(R(18), WWWW));
        ps.Op2(OP_MAX, D(R(16), MX), S(R(16), XXXX), S(R(18), ZZZZ));
        ps.Op(OP_ENDREP, {});
        ps.Op2(OP_ADD, D(R(9), MX), S(R(9), XXXX), S(R(16), XXXX));
    }
    // 1 - clamp((sum / 8) ^ exponent, 0, 1), alpha 1
    ps.Op2(OP_MUL, D(R(9), MX), S(R(9), XXXX), S(zero, ZZZZ));
    ps.Op2(OP_MAX, D(R(9), MX), S(R(9), XXXX), S(quarter, ZZZZ));
    ps.Op2(OP_POW, D(R(9), MX, true), S(R(9), XXXX), S(params, ZZZZ));
    ps.Op2(OP_SUB, D(R(19), MXYZ), S(zero, YYYY), S(R(9), XXXX));
    ps.Op1(OP_MOV, D(R(19), MW), S(zero, YYYY));
    ps.Op1(OP_MOV, D(ps.Color()), S(R(19)));
    ps.End();
}

//============================================================================
// FXAA (3.0): the quality path with five search steps, luma from green.
// Branches are selections (cmp): a finished end stops moving and keeps its luma.
//============================================================================
namespace {

struct PostFxaa {
    PostShader & ps;
    Reg          zero3;    // (12, 0, 1, -0.5)

    // dst.mask := the green of the source at xy of coordinate register `at`.
    void Luma (u32 dst, u32 dstMask, u32 at, u32 swizzle) {
        ps.Op1(OP_MOV, D(R(22), MZ | MW), S(zero3, YYYY));
        ps.Op1(OP_MOV, D(R(22), MXY), S(R(at), swizzle));
        ps.Op2(OP_TEXLDL, D(R(23)), S(R(22)), S({RT_SAMPLER, 0}));
        ps.Op1(OP_MOV, D(R(dst), dstMask), S(R(23), YYYY));
    }
    // dst.mask := the green at the pixel plus offset texels (offset from the xy or zw of a literal).
    void Tap (u32 dst, u32 dstMask, Reg offsets, u32 pick) {
        ps.Op3(OP_MAD, D(R(24), MXY), S(offsets, pick), S(R(20)), S(R(21)));
        Luma(dst, dstMask, 24, XYXY);
    }
};

} // namespace

static void PostPsFxaa (PostShader & ps) {
    Reg dims = ps.Named("ScreenDimsInv");
    Reg k0   = ps.Literal(0.166f, 0.0833f, 0.75f, 0.5f);
    Reg k1   = ps.Literal(2, 1.0f / 12.0f, 3, -2);
    Reg k2   = ps.Literal(1.0f, 1.5f, 2.0f, 4.0f);
    Reg k3   = ps.Literal(12.0f, 0, 1, -0.5f);
    Reg o1   = ps.Literal(0, -1, -1, 0);   // N, W
    Reg o2   = ps.Literal(1, 0, 0, 1);     // E, S
    Reg o3   = ps.Literal(-1, -1, 1, -1);  // NW, NE
    Reg o4   = ps.Literal(-1, 1, 1, 1);    // SW, SE
    Reg k5   = ps.Literal(0.25f, 0, 0, 0);
    Reg v0   = ps.Coord(0, MXY);
    ps.Sampler(0);
    PostFxaa f = {ps, k3};

    ps.Op1(OP_MOV, D(R(20), MXY), S(dims));
    ps.Op1(OP_MOV, D(R(21), MXY), S(v0));
    // r0 := the pixel, alpha its luma; r1 := N, W, E, S; r2 := NW, NE, SW, SE.
    ps.Op1(OP_MOV, D(R(22), MZ | MW), S(k3, YYYY));
    ps.Op1(OP_MOV, D(R(22), MXY), S(R(21)));
    ps.Op2(OP_TEXLDL, D(R(0)), S(R(22)), S({RT_SAMPLER, 0}));
    ps.Op1(OP_MOV, D(R(0), MW), S(R(0), YYYY));
    f.Tap(1, MX, o1, XYXY);
    f.Tap(1, MY, o1, ZWZW);
    f.Tap(1, MZ, o2, XYXY);
    f.Tap(1, MW, o2, ZWZW);
    f.Tap(2, MX, o3, XYXY);
    f.Tap(2, MY, o3, ZWZW);
    f.Tap(2, MZ, o4, XYXY);
    f.Tap(2, MW, o4, ZWZW);
    const PostSrc M = S(R(0), YYYY);

    // r3: max, min, range, threshold; r19.x >= 0: the pixel is on an edge.
    ps.Op2(OP_MAX, D(R(3), MX), S(R(1), XXXX), S(R(1), YYYY));
    ps.Op2(OP_MAX, D(R(3), MX), S(R(3), XXXX), S(R(1), ZZZZ));
    ps.Op2(OP_MAX, D(R(3), MX), S(R(3), XXXX), S(R(1), WWWW));
    ps.Op2(OP_MAX, D(R(3), MX), S(R(3), XXXX), M);
    ps.Op2(OP_MIN, D(R(3), MY), S(R(1), XXXX), S(R(1), YYYY));
    ps.Op2(OP_MIN, D(R(3), MY), S(R(3), YYYY), S(R(1), ZZZZ));
    ps.Op2(OP_MIN, D(R(3), MY), S(R(3), YYYY), S(R(1), WWWW));
    ps.Op2(OP_MIN, D(R(3), MY), S(R(3), YYYY), M);
    ps.Op2(OP_SUB, D(R(3), MZ), S(R(3), XXXX), S(R(3), YYYY));
    ps.Op2(OP_MUL, D(R(3), MW), S(R(3), XXXX), S(k0, XXXX));
    ps.Op2(OP_MAX, D(R(3), MW), S(R(3), WWWW), S(k0, YYYY));
    ps.Op2(OP_SUB, D(R(19), MX), S(R(3), ZZZZ), S(R(3), WWWW));

    // r4: N + S, W + E, 1 / range, their sum.
    ps.Op2(OP_ADD, D(R(4), MX), S(R(1), XXXX), S(R(1), WWWW));
    ps.Op2(OP_ADD, D(R(4), MY), S(R(1), YYYY), S(R(1), ZZZZ));
    ps.Op1(OP_RCP, D(R(4), MZ), S(R(3), ZZZZ));
    ps.Op2(OP_ADD, D(R(4), MW), S(R(4), XXXX), S(R(4), YYYY));
    // r5: edgeHorz1, edgeVert1, edgeHorz2, edgeVert2; r6: NE + SE, NW + NE, NW + SW, SW + SE.
    ps.Op3(OP_MAD, D(R(5), MX), M, S(k1, WWWW), S(R(4), XXXX));
    ps.Op3(OP_MAD, D(R(5), MY), M, S(k1, WWWW), S(R(4), YYYY));
    ps.Op2(OP_ADD, D(R(6), MX), S(R(2), YYYY), S(R(2), WWWW));
    ps.Op2(OP_ADD, D(R(6), MY), S(R(2), XXXX), S(R(2), YYYY));
    ps.Op3(OP_MAD, D(R(5), MZ), S(R(1), ZZZZ), S(k1, WWWW), S(R(6), XXXX));
    ps.Op3(OP_MAD, D(R(5), MW), S(R(1), XXXX), S(k1, WWWW), S(R(6), YYYY));
    ps.Op2(OP_ADD, D(R(6), MZ), S(R(2), XXXX), S(R(2), ZZZZ));
    ps.Op2(OP_ADD, D(R(6), MW), S(R(2), ZZZZ), S(R(2), WWWW));
    // r7: edgeHorz4, edgeVert4, edgeHorz3, edgeVert3.
    ps.Op3(OP_MAD, D(R(7), MX), S(R(5), XXXX, MOD_ABS), S(k1, XXXX), S(R(5), ZZZZ, MOD_ABS));
    ps.Op3(OP_MAD, D(R(7), MY), S(R(5), YYYY, MOD_ABS), S(k1, XXXX), S(R(5), WWWW, MOD_ABS));
    ps.Op3(OP_MAD, D(R(7), MZ), S(R(1), YYYY), S(k1, WWWW), S(R(6), ZZZZ));
    ps.Op3(OP_MAD, D(R(7), MW), S(R(1), WWWW), S(k1, WWWW), S(R(6), WWWW));
    // r8: edgeHorz, edgeVert, the corner sum, horizontal (>= 0).
    ps.Op2(OP_ADD, D(R(8), MX), S(R(7), ZZZZ, MOD_ABS), S(R(7), XXXX));
    ps.Op2(OP_ADD, D(R(8), MY), S(R(7), WWWW, MOD_ABS), S(R(7), YYYY));
    ps.Op2(OP_ADD, D(R(8), MZ), S(R(6), ZZZZ), S(R(6), XXXX));
    ps.Op2(OP_SUB, D(R(8), MW), S(R(8), XXXX), S(R(8), YYYY));
    const PostSrc horz = S(R(8), WWWW);
    // r9: subpixA, lengthSign, the pair across the edge.
    ps.Op3(OP_MAD, D(R(9), MX), S(R(4), WWWW), S(k1, XXXX), S(R(8), ZZZZ));
    ps.Op3(OP_CMP, D(R(9), MY), horz, S(R(20), YYYY), S(R(20), XXXX));
    ps.Op3(OP_CMP, D(R(9), MZ), horz, S(R(1), XXXX), S(R(1), YYYY));
    ps.Op3(OP_CMP, D(R(9), MW), horz, S(R(1), WWWW), S(R(1), ZZZZ));
    // r10: subpixB, gradientN, gradientS, pairN (>= 0); r11: lumaNN, lumaSS, gradient, subpixC.
    ps.Op3(OP_MAD, D(R(10), MX), S(R(9), XXXX), S(k1, YYYY), Neg(R(0), YYYY));
    ps.Op2(OP_SUB, D(R(10), MY), S(R(9), ZZZZ), M);
    ps.Op2(OP_SUB, D(R(10), MZ), S(R(9), WWWW), M);
    ps.Op2(OP_ADD, D(R(11), MX), S(R(9), ZZZZ), M);
    ps.Op2(OP_ADD, D(R(11), MY), S(R(9), WWWW), M);
    ps.Op2(OP_SUB, D(R(10), MW), S(R(10), YYYY, MOD_ABS), S(R(10), ZZZZ, MOD_ABS));
    ps.Op2(OP_MAX, D(R(11), MZ), S(R(10), YYYY, MOD_ABS), S(R(10), ZZZZ, MOD_ABS));
    ps.Op3(OP_CMP, D(R(9), MY), S(R(10), WWWW), Neg(R(9), YYYY), S(R(9), YYYY));
    ps.Op2(OP_MUL, D(R(11), MW, true), S(R(10), XXXX, MOD_ABS), S(R(4), ZZZZ));
    // r13: the step along the edge; r12: posB half a pixel across it.
    ps.Op3(OP_CMP, D(R(13), MX), horz, S(R(20), XXXX), S(k3, YYYY));
    ps.Op3(OP_CMP, D(R(13), MY), horz, S(k3, YYYY), S(R(20), YYYY));
    ps.Op2(OP_MUL, D(R(14), MX), S(R(9), YYYY), S(k0, WWWW));
    ps.Op3(OP_CMP, D(R(14), MY), horz, S(k3, YYYY), S(R(14), XXXX));
    ps.Op3(OP_CMP, D(R(14), MZ), horz, S(R(14), XXXX), S(k3, YYYY));
    ps.Op2(OP_ADD, D(R(12), MXY), S(R(21)), S(R(14), Swz(1, 2, 1, 2)));
    // r15: posN, r16: posP, one step out.
    ps.Op3(OP_MAD, D(R(15), MXY), Neg(R(13)), S(k2, XXXX), S(R(12)));
    ps.Op3(OP_MAD, D(R(16), MXY), S(R(13)), S(k2, XXXX), S(R(12)));
    // r17: subpixD, subpixE, lumaMM, subpixF.
    ps.Op3(OP_MAD, D(R(17), MX), S(R(11), WWWW), S(k1, WWWW), S(k1, ZZZZ));
    ps.Op2(OP_MUL, D(R(17), MY), S(R(11), WWWW), S(R(11), WWWW));
    f.Luma(18, MX, 15, XYXY);
    f.Luma(18, MY, 16, XYXY);
    ps.Op3(OP_CMP, D(R(11), MX), S(R(10), WWWW), S(R(11), XXXX), S(R(11), YYYY));
    ps.Op2(OP_MUL, D(R(11), MZ), S(R(11), ZZZZ), S(k5, XXXX));
    ps.Op3(OP_MAD, D(R(17), MZ), S(R(11), XXXX), S(k3, WWWW), M);
    ps.Op2(OP_MUL, D(R(17), MW), S(R(17), XXXX), S(R(17), YYYY));
    // r18: lumaEndN, lumaEndP, doneN, doneP (>= 0: done).
    ps.Op3(OP_MAD, D(R(18), MX), S(R(11), XXXX), S(k3, WWWW), S(R(18), XXXX));
    ps.Op3(OP_MAD, D(R(18), MY), S(R(11), XXXX), S(k3, WWWW), S(R(18), YYYY));
    ps.Op2(OP_SUB, D(R(18), MZ), S(R(18), XXXX, MOD_ABS), S(R(11), ZZZZ));
    ps.Op2(OP_SUB, D(R(18), MW), S(R(18), YYYY, MOD_ABS), S(R(11), ZZZZ));
    struct Step {
        Reg reg;
        u32 pick;
    };
    const Step kSteps[4] = {{k2, YYYY}, {k2, ZZZZ}, {k2, WWWW}, {k3, XXXX}};
    for (u32 i = 0; i < 4; ++i) {
        if (i) {
            // Sample the ends still moving; a finished end keeps its luma.
            f.Luma(25, MX, 15, XYXY);
            f.Luma(25, MY, 16, XYXY);
            ps.Op3(OP_MAD, D(R(25), MXY), S(R(11), XXXX), S(k3, WWWW), S(R(25)));
            ps.Op3(OP_CMP, D(R(18), MX), S(R(18), ZZZZ), S(R(18), XXXX), S(R(25), XXXX));
            ps.Op3(OP_CMP, D(R(18), MY), S(R(18), WWWW), S(R(18), YYYY), S(R(25), YYYY));
            ps.Op2(OP_SUB, D(R(25), MZ), S(R(18), XXXX, MOD_ABS), S(R(11), ZZZZ));
            ps.Op2(OP_SUB, D(R(25), MW), S(R(18), YYYY, MOD_ABS), S(R(11), ZZZZ));
            ps.Op3(OP_CMP, D(R(18), MZ), S(R(18), ZZZZ), S(R(18), ZZZZ), S(R(25), ZZZZ));
            ps.Op3(OP_CMP, D(R(18), MW), S(R(18), WWWW), S(R(18), WWWW), S(R(25), WWWW));
        }
        ps.Op3(OP_CMP, D(R(26), MX), S(R(18), ZZZZ), S(k3, YYYY), S(kSteps[i].reg, kSteps[i].pick));
        ps.Op3(OP_CMP, D(R(26), MY), S(R(18), WWWW), S(k3, YYYY), S(kSteps[i].reg, kSteps[i].pick));
        ps.Op3(OP_MAD, D(R(15), MXY), Neg(R(13)), S(R(26), XXXX), S(R(15)));
        ps.Op3(OP_MAD, D(R(16), MXY), S(R(13)), S(R(26), YYYY), S(R(16)));
    }
    // r23: dstN, dstP, spanLength, N nearer (< 0).
    ps.Op2(OP_SUB, D(R(24), MXY), S(R(21)), S(R(15)));
    ps.Op3(OP_CMP, D(R(23), MX), horz, S(R(24), XXXX), S(R(24), YYYY));
    ps.Op2(OP_SUB, D(R(24), MXY), S(R(16)), S(R(21)));
    ps.Op3(OP_CMP, D(R(23), MY), horz, S(R(24), XXXX), S(R(24), YYYY));
    ps.Op2(OP_ADD, D(R(23), MZ), S(R(23), XXXX), S(R(23), YYYY));
    ps.Op2(OP_SUB, D(R(23), MW), S(R(23), XXXX), S(R(23), YYYY));
    // r27: end N below 0, end P below 0, lumaMM below 0 (1 or 0); good spans in r28.
    ps.Op3(OP_CMP, D(R(27), MX), S(R(18), XXXX), S(k3, YYYY), S(k3, ZZZZ));
    ps.Op3(OP_CMP, D(R(27), MY), S(R(18), YYYY), S(k3, YYYY), S(k3, ZZZZ));
    ps.Op3(OP_CMP, D(R(27), MZ), S(R(17), ZZZZ), S(k3, YYYY), S(k3, ZZZZ));
    ps.Op2(OP_SUB, D(R(28), MXY), S(R(27)), S(R(27), ZZZZ));
    ps.Op1(OP_ABS, D(R(28), MXY), S(R(28)));
    ps.Op3(OP_CMP, D(R(28), MZ), S(R(23), WWWW), S(R(28), YYYY), S(R(28), XXXX));
    // pixelOffset := 0.5 - min(dstN, dstP) / spanLength, kept on a good span.
    ps.Op2(OP_MIN, D(R(29), MX), S(R(23), XXXX), S(R(23), YYYY));
    ps.Op1(OP_RCP, D(R(29), MY), S(R(23), ZZZZ));
    ps.Op2(OP_MUL, D(R(29), MX), S(R(29), XXXX), S(R(29), YYYY));
    ps.Op2(OP_SUB, D(R(29), MX), S(k0, WWWW), S(R(29), XXXX));
    ps.Op2(OP_MUL, D(R(29), MX), S(R(29), XXXX), S(R(28), ZZZZ));
    // subpixH := subpixF^2 0.75; the larger offset wins.
    ps.Op2(OP_MUL, D(R(29), MZ), S(R(17), WWWW), S(R(17), WWWW));
    ps.Op2(OP_MUL, D(R(29), MZ), S(R(29), ZZZZ), S(k0, ZZZZ));
    ps.Op2(OP_MAX, D(R(29), MX), S(R(29), XXXX), S(R(29), ZZZZ));
    ps.Op2(OP_MUL, D(R(29), MX), S(R(29), XXXX), S(R(9), YYYY));
    ps.Op3(OP_CMP, D(R(30), MX), horz, S(k3, YYYY), S(R(29), XXXX));
    ps.Op3(OP_CMP, D(R(30), MY), horz, S(R(29), XXXX), S(k3, YYYY));
    ps.Op2(OP_ADD, D(R(30), MXY), S(R(21)), S(R(30)));
    ps.Op1(OP_MOV, D(R(30), MZ | MW), S(k3, YYYY));
    ps.Op2(OP_TEXLDL, D(R(31)), S(R(30)), S({RT_SAMPLER, 0}));
    ps.Op1(OP_MOV, D(R(31), MW), M);
    ps.Op3(OP_CMP, D(ps.Color()), S(R(19), XXXX), S(R(31)), S(R(0)));
    ps.End();
}

//============================================================================
// The passes and their material files
//============================================================================
namespace {

enum : u32 { POST_POINT = 1, POST_LINEAR = 2 };
enum : u32 { POST_WRAP = 1, POST_CLAMP = 3 };

struct PostPassInfo {
    u32 slot;
    u32 textures;
    u32 version;      // pixel shader major version
    u32 filter[2];    // per texture
    u32 address;
    u32 blend;        // source alpha over the destination
};

const PostPassInfo kPostPasses[POST_PASSES] = {
    /* bloom add        */ {0, 2, 2, {POST_POINT, POST_LINEAR}, POST_CLAMP, 0},
    /* bloom screen     */ {0, 2, 2, {POST_LINEAR, POST_LINEAR}, POST_CLAMP, 0},
    /* bloom saturate   */ {0, 2, 2, {POST_POINT, POST_LINEAR}, POST_CLAMP, 0},
    /* bloom tint       */ {0, 2, 2, {POST_POINT, POST_LINEAR}, POST_WRAP, 0},
    /* distortion       */ {1, 2, 2, {POST_LINEAR, POST_LINEAR}, POST_WRAP, 0},
    /* blur horizontal  */ {2, 1, 2, {POST_LINEAR}, POST_CLAMP, 0},
    /* blur vertical    */ {3, 1, 2, {POST_LINEAR}, POST_CLAMP, 0},
    /* copy             */ {6, 1, 2, {POST_POINT}, POST_CLAMP, 0},
    /* downsample       */ {8, 1, 2, {POST_LINEAR}, POST_CLAMP, 0},
    /* first resample   */ {8, 1, 2, {POST_LINEAR}, POST_CLAMP, 0},
    /* resample         */ {8, 1, 2, {POST_LINEAR}, POST_CLAMP, 0},
    /* upsample         */ {9, 1, 2, {POST_LINEAR}, POST_CLAMP, 0},
    /* FXAA             */ {10, 1, 3, {POST_LINEAR}, POST_CLAMP, 0},
    /* motion trail     */ {12, 1, 2, {POST_LINEAR}, POST_CLAMP, 1},
    /* transfer         */ {14, 1, 2, {POST_LINEAR}, POST_CLAMP, 1},
    /* occlusion        */ {15, 1, 3, {POST_POINT}, POST_CLAMP, 0},
};

// Little-endian bytes with offset fields counted from the field itself.
struct PostBytes {
    TArray<u8> bytes;

    u32  Pos () const { return bytes.Count(); }
    void U8 (u32 v) { bytes.Add((u8)v); }
    void U16 (u32 v) {
        U8(v);
        U8(v >> 8);
    }
    void U32 (u32 v) {
        U16(v);
        U16(v >> 16);
    }
    void Str (const char * text) {
        for (const char * c = text; *c; ++c)
            U8((u8)*c);
        U8(0);
    }
    void Align () {
        while (bytes.Count() % 4)
            U8(0);
    }
    void Put (u32 at, u32 v) {
        for (u32 i = 0; i < 4; ++i)
            bytes[at + i] = (u8)(v >> (8 * i));
    }
    void Link (u32 field, u32 target) { Put(field, (u32)((i32)target - (i32)field)); }
};

// A shader record: everything it leads to lies inside it, since the
// back-ends hand the record alone to their caches.
void PostShaderRecord (PostBytes & w, const PostShader & shader) {
    u32 rec = w.Pos();
    for (u32 i = 0; i < 7; ++i)
        w.U32(0);
    w.Put(rec + 8, shader.tokens.Count());
    w.Link(rec + 12, w.Pos());
    for (u32 token : shader.tokens)
        w.U32(token);
    w.Put(rec + 16, shader.nameCount);
    if (shader.nameCount) {
        w.Link(rec + 20, w.Pos());
        for (u32 i = 0; i < shader.nameCount; ++i)
            w.U32(i | 1u << 16);
        u32 names = w.Pos();
        w.Link(rec + 24, names);
        for (u32 i = 0; i < shader.nameCount; ++i)
            w.U32(0);
        for (u32 i = 0; i < shader.nameCount; ++i) {
            w.Link(names + 4 * i, w.Pos());
            w.Str(shader.names[i]);
        }
        w.Align();
    }
    w.Put(rec + 4, w.Pos() - rec - 8);
}

void PostBuildShaders (u32 pass, PostShader & vs, PostShader & ps) {
    static const PostCoordOut kScreen[1] = {{"ScreenDimsInv"}};
    static const PostCoordOut kBlur[1]   = {{"BlurParams"}};
    static const PostCoordOut kPlain[1]  = {{nullptr}};
    static const PostCoordOut kBloom[2]  = {{"ScreenDimsInv"}, {"BloomDimsInv"}};
    switch (pass) {
        case POST_PASS_BLOOM_ADD:
        case POST_PASS_BLOOM_SCREEN:
        case POST_PASS_BLOOM_SATURATE:
        case POST_PASS_BLOOM_TINT:
            PostVsBuild(vs, 2, kBloom);
            PostPsBloom(ps, pass);
            break;
        case POST_PASS_DISTORT:
            PostVsDistort(vs);
            PostPsBloom(ps, pass);
            break;
        case POST_PASS_BLUR_H:
        case POST_PASS_BLUR_V:
            PostVsBuild(vs, 1, kBlur);
            PostPsBlur(ps, pass == POST_PASS_BLUR_V);
            break;
        case POST_PASS_COPY:
            PostVsBuild(vs, 1, kScreen);
            PostPsCopy(ps);
            break;
        case POST_PASS_DOWNSAMPLE:
            PostVsBuild(vs, 1, kPlain);
            PostPsDownsample(ps);
            break;
        case POST_PASS_RESAMPLE_FIRST:
        case POST_PASS_RESAMPLE:
            PostVsContent(vs);
            PostPsTent(ps, 1.0f, 1.5f, 1.58975446f, 1.0f, pass == POST_PASS_RESAMPLE_FIRST);
            break;
        case POST_PASS_UPSAMPLE:
            PostVsContent(vs);
            PostPsTent(ps, 0.25f, 1.0f, 1.0f, 0.5f, false);
            break;
        case POST_PASS_FXAA:
            PostVsBuild(vs, 1, kScreen);
            PostPsFxaa(ps);
            break;
        case POST_PASS_MOTION:
            PostVsBuild(vs, 1, kScreen);
            PostPsMotion(ps);
            break;
        case POST_PASS_TRANSFER:
            PostVsBuild(vs, 1, kScreen);
            PostPsTransfer(ps);
            break;
        case POST_PASS_SSAO:
            PostVsBuild(vs, 1, kScreen);
            PostPsSsao(ps);
            break;
        DEFAULT_FATAL(pass);
    }
}

void PostBuildMaterial (u32 pass, PostBytes & file) {
    const PostPassInfo & info = kPostPasses[pass];
    PostShader vs(false, info.version);
    PostShader ps(true, info.version);
    PostBuildShaders(pass, vs, ps);

    // The material header: the textures every quality level reads.
    u32 textureMask = (1u << info.textures) - 1;
    file.U32(GR_MATFILE_MAGIC);
    file.U32(GR_MATFILE_VERSION);
    file.U32(GR_MATFILE_CHUNK_GRMT);
    file.U32(24);
    file.U8(1);
    file.U8(info.textures);
    file.U8(0);
    file.U8(0);
    file.U16(0);
    file.U16(0);
    for (u32 q = 0; q < 4; ++q)
        file.U32(textureMask);

    PostBytes w;
    w.U32(info.textures);
    w.U32(0);
    w.U32(2);   // pixel shader 0, vertex shader 1
    w.U32(0);
    w.U32(1);
    w.U32(0);

    // Stage definitions: texture i at stage i, its sampler states.
    w.Link(4, w.Pos());
    u32 stageTable = w.Pos();
    for (u32 i = 0; i < info.textures; ++i)
        w.U32(0);
    for (u32 i = 0; i < info.textures; ++i) {
        u32 def = w.Pos();
        w.Link(stageTable + 4 * i, def);
        w.U32(i);
        w.U32(6);
        w.U32(0);
        w.Link(def + 8, w.Pos());
        // ADDRESSU, ADDRESSV, MAGFILTER, MINFILTER, MIPFILTER
        w.U32(1u << 1 | 1u << 2 | 1u << 5 | 1u << 6 | 1u << 7);
        w.U32(info.address);
        w.U32(info.address);
        w.U32(info.filter[i]);
        w.U32(info.filter[i]);
        w.U32(0);
    }

    w.Link(12, w.Pos());
    u32 shaderTable = w.Pos();
    w.U32(0);
    w.U32(0);
    w.Link(shaderTable, w.Pos());
    PostShaderRecord(w, ps);
    w.Link(shaderTable + 4, w.Pos());
    PostShaderRecord(w, vs);

    // One pass: render states, the stages, the shaders, no culling.
    u32 passRec = w.Pos();
    w.U32(GR_MATFILE_PASS);
    for (u32 i = 0; i < 12; ++i)
        w.U32(0);
    u32 states = w.Pos();
    w.Link(passRec + 12, states);
    if (info.blend) {
        // SRCBLEND 19, DESTBLEND 20, ALPHABLENDENABLE 27
        w.U32(1u << 19 | 1u << 20 | 1u << 27);
        w.U32(0);
        w.U32(5);   // source alpha
        w.U32(6);   // inverse source alpha
        w.U32(1);
    } else {
        w.U32(0);
        w.U32(0);
    }
    w.Put(passRec + 8, (w.Pos() - states) / 4);
    w.Put(passRec + 16, info.textures);
    w.Link(passRec + 20, w.Pos());
    for (u32 i = 0; i < info.textures; ++i)
        w.U32(i);
    w.Put(passRec + 24, 0);
    w.Put(passRec + 28, 1);

    w.Link(20, w.Pos());
    u32 techTable = w.Pos();
    w.U32(0);
    u32 tech = w.Pos();
    w.Link(techTable, tech);
    w.U32(GR_MATFILE_TECHNIQUE);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(1);
    w.U32(0);
    w.U16(info.version << 8);
    w.U16(info.version << 8);
    u32 passTable = w.Pos();
    w.Link(tech + 20, passTable);
    w.U32(0);
    w.Link(passTable, passRec);
    w.Link(tech + 8, w.Pos());
    w.Str("high");
    w.Align();

    file.U32(GR_MATFILE_CHUNK_DX9S);
    file.U32(w.Pos());
    for (u8 b : w.bytes)
        file.U8(b);
}

PostBytes s_postMaterials[POST_PASSES];

} // namespace

const void * PostProcPassData (u32 pass, u32 * bytes) {
    ASSERT(pass < POST_PASSES);
    PostBytes & file = s_postMaterials[pass];
    if (!file.Pos())
        PostBuildMaterial(pass, file);
    *bytes = file.Pos();
    return file.bytes.Data();
}

u32 PostProcPassSlot (u32 pass) {
    ASSERT(pass < POST_PASSES);
    return kPostPasses[pass].slot;
}

u32 PostProcPassTextureCount (u32 pass) {
    ASSERT(pass < POST_PASSES);
    return kPostPasses[pass].textures;
}
