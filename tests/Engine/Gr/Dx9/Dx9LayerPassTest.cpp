// Dx9LayerPassTest: layered materials of two passes drawn on a square through the graphics core on the real
// Direct3D 9 device, every pixel of the frame read back against the colours worked out from the layers.
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Dx9TestCoreFixture.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace Dx9LayerPassTest {

static const u32 WIDTH = 96, HEIGHT = 96;
static const u32 BACKGROUND = 0xFF102030;

// Colours that survive the solid textures' DXT blocks exactly (5:6:5 ends).
static const u32 RED        = 0xFFFF0000;
static const u32 BLACK      = 0xFF000000;
static const u32 HALF_BLUE  = 0x800000FF;   // blue at alpha 128

struct Point {
    float x, y;
};

// Distance from p to the segment a-b.
static float SegmentDistance (Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    float       t  = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t              = t < 0 ? 0 : t > 1 ? 1 : t;
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return sqrtf(ex * ex + ey * ey);
}

// Distance from p to the nearest of count segments.
static float NearestEdge (Point p, const Point (*edges)[2], int count) {
    float nearest = 1e9f;
    for (int i = 0; i < count; ++i)
        nearest = fminf(nearest, SegmentDistance(p, edges[i][0], edges[i][1]));
    return nearest;
}

// Whether p lies inside the convex quad q (corners in drawing order around it).
static bool InsideQuad (Point p, const Point q[4]) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Point a = q[i], b = q[(i + 1) % 4];
        const float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const int   s = c > 0 ? 1 : -1;
        if (sign && s != sign)
            return false;
        sign = s;
    }
    return true;
}

static bool Near (u32 got, u32 want, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int g = (int)((got >> shift) & 0xFF), w = (int)((want >> shift) & 0xFF);
        if (abs(g - w) > tolerance)
            return false;
    }
    return true;
}

class Dx9LayerPasses : public Dx9TestCoreFixture {
protected:
    Dx9LayerPasses () : Dx9TestCoreFixture(WIDTH, HEIGHT) {}

    HGrTexture Solid (u32 argb) {
        HGrTexture t = GrBuildSolidColorTexture(&argb);
        m_handles.push_back(t);
        return t;
    }

    // Passes of the material's shader as the core plans them for a device of up to 7 records a pass.
    u32 PassCount (HGrMaterial material) {
        u32 shaderId = 0, shaderFlags = 0, textureSet = 0, flags = 0, sort = 0;
        GrMaterialGetDrawInfo(material, &shaderId, &shaderFlags, &textureSet, &flags, &sort);
        u32 counts[8] = {};
        for (u32 pass = 0; pass < 8; ++pass) {
            GrStageRecord records[7];
            u32           passFlags = 0, targets = 0, last = 0;
            counts[pass]            = 7;
            if (!GrDdiGetShaderPassData(shaderId, pass, counts, records, &passFlags, &targets, &last))
                return 0;
            if (last)
                return pass + 1;
        }
        return 0;
    }

    // A square of 400 around the origin in the z = 0 plane, seen straight on, read back; its corners on the
    // frame (pixel units, in the order the square's outline runs) go to corners. Direct3D 9 puts the centre
    // of pixel (x, y) on the whole coordinates (x, y) of the frame.
    std::vector<u32> Draw (HGrMaterial material, Point corners[4]) {
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, (float)WIDTH / HEIGHT,
                               GR_PERSPECTIVE_HORIZONTAL);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3{ 0, 0, -700 }, Vec3{ 0, 0, 0 }, Vec3{ 0, 1, 0 });
        struct Vertex {
            Vec3  p;
            float u, v;
        };
        const Vertex vertices[4] = {
            { { -200, -200, 0 }, 0, 0 }, { { 200, -200, 0 }, 1, 0 }, { { -200, 200, 0 }, 0, 1 }, { { 200, 200, 0 }, 1, 1 },
        };
        const u16 indices[6] = { 0, 2, 1, 2, 3, 1 };
        HGrModel  model      = Model(GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 6, indices, 0), material);
        for (int i = 0; i < 4; ++i) {
            static const int outline[4] = { 0, 1, 3, 2 };
            float            ndc[2];
            GrTransformWorldToScreen(ndc, vertices[outline[i]].p);
            corners[i] = { (ndc[0] + 1.0f) * 0.5f * WIDTH, (1.0f - ndc[1]) * 0.5f * HEIGHT };
        }
        std::vector<u32> frame = DrawFrame(model, BACKGROUND);
        for (u32 & p : frame)
            p |= 0xFF000000;
        return frame;
    }
};

// Layers fill the whole square whether they take two passes or one: a second blended layer of half
// blue over opaque red leaves every pixel of the square half red, half blue, and one black layer that
// multiplies in the same pass leaves it black. Pixels within 1.5 of the outline may be either side's.
TEST_F(Dx9LayerPasses, EveryPixelOfTheSquareShowsTheLayersCombined) {
    const u32 mix = 0xFF000000 | 127u << 16 | 128u;   // red x (1 - 128 / 255) + blue x 128 / 255
    struct Case {
        i32 ops[2];
        u32 colours[2];
        u32 flags[2];
        u32 passes;
        u32 want;
    } cases[] = {
        // Blends by alpha do not chain: the second layer is a pass of its own, blended by its alpha.
        { { GR_TEXOP_BLEND, GR_TEXOP_BLEND }, { RED, HALF_BLUE }, { 0, 0 }, 2, mix },
        // A load then a multiply chain into one pass.
        { { GR_TEXOP_LOAD, GR_TEXOP_MODULATE }, { RED, BLACK }, { 0x180, 0x180 }, 1, BLACK },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "ops " << c.ops[0] << ", " << c.ops[1]);
        HGrTexture  textures[2] = { Solid(c.colours[0]), Solid(c.colours[1]) };
        HGrMaterial material    = GrMaterialCreate(2, textures, c.ops, c.flags, nullptr, nullptr,
                                                   GR_MATERIAL_DISABLE_CULLING, 0);
        m_handles.push_back(material);
        ASSERT_TRUE(GrDeviceValidateMaterial(nullptr, material));
        EXPECT_EQ(c.passes, PassCount(material));
        Point                  quad[4];
        const std::vector<u32> frame      = Draw(material, quad);
        const Point            outline[4][2] = {
            { quad[0], quad[1] }, { quad[1], quad[2] }, { quad[2], quad[3] }, { quad[3], quad[0] },
        };
        u32 wrong = 0;
        for (u32 y = 0; y < HEIGHT; ++y)
            for (u32 x = 0; x < WIDTH; ++x) {
                const Point p = { (float)x, (float)y };
                if (NearestEdge(p, outline, 4) < 1.5f)
                    continue;
                const u32 want = InsideQuad(p, quad) ? c.want : BACKGROUND;
                const u32 got  = frame[y * WIDTH + x];
                if (!Near(got, want, 3) && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << " not " << want;
            }
        EXPECT_EQ(0u, wrong);
    }
}

// A layer flagged to start a new pass draws that pass as a wireframe of the triangles: a black layer that
// multiplies, so flagged over opaque red, blackens the square's outline and the diagonal its two triangles
// share, one line of pixels along each, unbroken, and leaves every other pixel of the square red (the
// terrain's debug display draws its black layer so).
TEST_F(Dx9LayerPasses, ANewPassLayerDrawsTheTrianglesEdgesOnly) {
    struct Case {
        u32 flags[2];
    } cases[] = {
        { { 0, 0x400000 } },
        { { 0x180, 0x400180 } },   // the terrain's: clamped coordinates on both layers
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags[0] << ", " << c.flags[1]);
        const i32   ops[2]      = { GR_TEXOP_LOAD, GR_TEXOP_MODULATE };
        HGrTexture  textures[2] = { Solid(RED), Solid(BLACK) };
        HGrMaterial material    = GrMaterialCreate(2, textures, ops, c.flags, nullptr, nullptr,
                                                   GR_MATERIAL_DISABLE_CULLING, 0);
        m_handles.push_back(material);
        ASSERT_TRUE(GrDeviceValidateMaterial(nullptr, material));
        EXPECT_EQ(2u, PassCount(material));
        Point                  quad[4];
        const std::vector<u32> frame = Draw(material, quad);
        // The outline and the shared edge of the triangles (0, 2, 1) and (2, 3, 1): quad[1] to quad[3].
        const Point edges[5][2] = {
            { quad[0], quad[1] }, { quad[1], quad[2] }, { quad[2], quad[3] }, { quad[3], quad[0] }, { quad[1], quad[3] },
        };

        // A line of one pixel holds every pixel whose centre lies within 0.3 of its edge (the pixel nearest the
        // edge across its run); further than a pixel from every edge the first pass shows alone (or the clear
        // colour); between the two, either.
        u32 wrong = 0;
        for (u32 y = 0; y < HEIGHT; ++y)
            for (u32 x = 0; x < WIDTH; ++x) {
                const Point p       = { (float)x, (float)y };
                const float nearest = NearestEdge(p, edges, 5);
                const u32   got     = frame[y * WIDTH + x];
                const u32   want    = nearest <= 0.3f ? BLACK : InsideQuad(p, quad) ? RED : BACKGROUND;
                const bool  ok      = nearest <= 0.3f || nearest > 1.0f
                                          ? Near(got, want, 3)
                                          : Near(got, BLACK, 3) || Near(got, RED, 3) || Near(got, BACKGROUND, 3);
                if (!ok && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << " not " << want;
            }
        EXPECT_EQ(0u, wrong);

        // Along each edge, a pixel per step: of the pixels whose centres lie within one pixel of the edge's
        // point, one is black, so no line has a gap.
        u32 gaps = 0;
        for (const auto & e : edges) {
            const float length = hypotf(e[1].x - e[0].x, e[1].y - e[0].y);
            for (float t = 2; t < length - 2; t += 1) {
                const Point at = { e[0].x + (e[1].x - e[0].x) * t / length, e[0].y + (e[1].y - e[0].y) * t / length };
                bool        hit = false;
                for (int dy = -1; dy <= 1 && !hit; ++dy)
                    for (int dx = -1; dx <= 1 && !hit; ++dx) {
                        const int px = (int)lroundf(at.x) + dx, py = (int)lroundf(at.y) + dy;
                        hit = px >= 0 && px < (int)WIDTH && py >= 0 && py < (int)HEIGHT &&
                              hypotf(px - at.x, py - at.y) <= 1.0f && Near(frame[py * WIDTH + px], BLACK, 3);
                    }
                if (!hit && gaps++ < 5)
                    ADD_FAILURE() << "no line at " << at.x << ", " << at.y;
            }
        }
        EXPECT_EQ(0u, gaps);
    }
}

} // namespace Dx9LayerPassTest
