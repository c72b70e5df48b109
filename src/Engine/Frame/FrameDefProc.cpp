// FrameDefProc: the frame system's default frame procedure, and the textured quad it and the content layers draw with.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>

#define FRAME_MODEL_TAG         0x66726D65u     // 'frme'
#define FRAME_MODEL_SORT_GROUP  6

// One colour per content layer, for controls that no skin draws.
static const u32 s_layerColor[] = {
    0xff000000, 0xff202020, 0xff808080, 0xffffffff, 0xff808080,
    0xff808080, 0xffffffff, 0xffffffff, 0x20000000, 0x20000000,
};

//============================================================================
// Quad
//============================================================================
struct FrameQuadVertex {
    float x, y, z;
    float u, v;
};

HGrModel FrameModelCreateQuad (const FrameRectF & rect, const FrameUv & uv0, const FrameUv & uv1,
                               HGrMaterial material) {
    // The texture's v runs against the frame's y: the bottom edge takes uv1.v.
    const FrameQuadVertex vertices[4] = {
        { rect.x0, rect.y0, 0.0f, uv0.u, uv1.v },
        { rect.x1, rect.y0, 0.0f, uv1.u, uv1.v },
        { rect.x0, rect.y1, 0.0f, uv0.u, uv0.v },
        { rect.x1, rect.y1, 0.0f, uv1.u, uv0.v },
    };
    static const u16 s_indices[6] = { 0, 2, 1, 1, 2, 3 };
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 6, s_indices, 0);
    ASSERT_TEXT(geoset, "model");
    HGrGeometry geometry = geoset;
    HGrModel    model    = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    HandleClose(geoset);
    ASSERT(model);
    GrModelSetTag(model, FRAME_MODEL_TAG);
    GrModelSetSortGroup(model, FRAME_MODEL_SORT_GROUP);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
    return model;
}

//============================================================================
// Default procedure
//============================================================================
// Up to the next whole pixel; a hundredth of a pixel of rounding noise stays.
static float SnapUp (float value, float pixel) {
    return ceilf(value / pixel - 0.01f) * pixel;
}

static void DrawElement (FrameId frameId, const FrameDrawElement * add) {
    ASSERT(add);
    ASSERT_TEXT(add->layer < arrsize(s_layerColor), "add.layer < arrsize(s_layerColor)");
    float       pixel    = FrameGetPixelSize();
    FrameRectF   rect     = { SnapUp(add->x0, pixel), SnapUp(add->y0, pixel), SnapUp(add->x1, pixel),
                             SnapUp(add->y1, pixel) };
    HGrMaterial material = GrBuildSolidColorMaterial(&s_layerColor[add->layer], FRAME_MATERIAL_FLAGS, 0);
    HGrModel    model    = FrameModelCreateQuad(rect, FrameUv { 0.0f, 0.0f }, FrameUv { 1.0f, 1.0f }, material);
    HandleClose(material);
    if (add->model) {
        *add->model = model;
        return;
    }
    FrameContentSetLayerModels(FrameLookup(frameId), 1, &model, add->layer, true);
}

i32 FrameDefProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_DRAW_ELEMENT) {
        DrawElement(hdr->frameId, (const FrameDrawElement *)data);
        return 0;
    }
    return FrameCallNext(hdr, data, result);
}
