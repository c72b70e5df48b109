// CtlImage: the image control, a texture stretched, fitted or cropped to its frame with optional texture
// transforms, and the image-list control, one image of an image list; both only report the pointer to the parent.
#include "Engine/Controls/Ctl.h"
#include "Engine/Controls/CtlInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTrans.h"

#include <new>

#define CTL_IMG_LAYER       5u
#define CTL_IMG_LAYER_MASK  (1u << CTL_IMG_LAYER)
// Modulates the texture by the vertex colour, as the frames' own quads do.
#define CTL_IMG_TEX_OP      7

//============================================================================
// Image control
//============================================================================
struct CtlImgInstance {
    Vec2                    naturalSize = { 0, 0 };
    FrameRectF              placed      = { 0, 0, 0, 0 };
    HGrTexture              texture     = nullptr;
    FrameUv                 extent      = { 0, 0 };
    FrameUv                 origin      = { 0, 0 };
    TArray<CtlImgTransform> transforms { 4 };
};

static CtlImgInstance * ImgInstance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlImgInstance *)*hdr->param;
}

static void CtlImgApplyTexture (FrameId frameId, CtlImgInstance * inst, const CtlImgTexture * prop) {
    ASSERT_TEXT(prop, "prop");
    if (inst->texture)
        HandleClose(inst->texture);
    inst->texture     = prop->texture ? GrTextureDuplicate(prop->texture) : nullptr;
    inst->extent      = prop->extent;
    inst->origin      = prop->origin;
    inst->naturalSize = prop->naturalSize;
    FrameClearContent(frameId);
    FrameUpdateLayout(frameId);
}

static void CtlImgApplyTransforms (const CtlImgInstance * inst, HGrModel model) {
    for (const CtlImgTransform & t : inst->transforms) {
        GrTransformPush(GR_TRANSFORM_TEXTURE0);
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrTransformMultiplyRows(GR_TRANSFORM_TEXTURE0, t.rows[0], t.rows[1], t.rows[2]);
        GrModelSetTextureTransform(model, t.slot);
        GrTransformPop(GR_TRANSFORM_TEXTURE0, 1);
    }
}

static void ImgDraw (const FrameMsgHdr * hdr, CtlImgInstance * inst, const FrameBuildContent * build) {
    if (!(build->layers & CTL_IMG_LAYER_MASK) || !inst->texture)
        return;
    float      width = build->width, height = build->height;
    FrameRectF quad  = { 0, 0, width, height };
    FrameUv    size  = inst->extent;
    FrameUv    from  = inst->origin;
    inst->placed     = quad;
    bool  cropOrigin = (hdr->style & CTL_IMG_STYLE_CROP_ORIGIN) != 0;
    bool  cropCenter = !cropOrigin && (hdr->style & CTL_IMG_STYLE_CROP_CENTER);
    bool  fit        = !cropOrigin && !cropCenter && (hdr->style & CTL_IMG_STYLE_FIT);
    // A frame or a texture without area keeps the stretch: no aspect to keep.
    bool  aspects    = width > 0 && height > 0 && inst->naturalSize.x > 0 && inst->naturalSize.y > 0;
    if (aspects && (cropOrigin || cropCenter)) {
        float af = width / height, at = inst->naturalSize.x / inst->naturalSize.y;
        Vec2  s  = at >= af ? Vec2 { af / at, 1 } : Vec2 { 1, at / af };
        Vec2  cover = { width / s.x, height / s.y };
        size        = FrameUv { inst->extent.u * s.x, inst->extent.v * s.y };
        if (cropOrigin) {
            inst->placed = FrameRectF { 0, 0, cover.x, cover.y };
        }
        else {
            from = FrameUv { inst->origin.u + inst->extent.u * 0.5f * (1 - s.x),
                             inst->origin.v + inst->extent.v * 0.5f * (1 - s.y) };
            float x0 = (width - cover.x) * 0.5f, y0 = (height - cover.y) * 0.5f;
            inst->placed = FrameRectF { x0, y0, x0 + cover.x, y0 + cover.y };
        }
    }
    else if (aspects && fit) {
        float af = width / height, at = inst->naturalSize.x / inst->naturalSize.y;
        Vec2  s  = at >= af ? Vec2 { 1, af / at } : Vec2 { at / af, 1 };
        float x0 = width * 0.5f * (1 - s.x), y0 = height * 0.5f * (1 - s.y);
        inst->placed = FrameRectF { x0, y0, x0 + width * s.x, y0 + height * s.y };
        quad         = inst->placed;
    }
    const i32   texOp    = CTL_IMG_TEX_OP;
    HGrMaterial material = GrMaterialCreate(1, &inst->texture, &texOp, nullptr, nullptr, nullptr,
                                            FRAME_MATERIAL_FLAGS, 0);
    HGrModel    model    = nullptr;
    FrameSetLayerModel(hdr->frameId, quad, material, size, from, CTL_IMG_LAYER, &model);
    GrMaterialClose(material);
    if (model)
        CtlImgApplyTransforms(inst, model);
}

// The natural size, scaled down uniformly to the offered width, then to the offered height.
static void ImgMeasure (const CtlImgInstance * inst, const FrameMeasureData * measure) {
    Vec2 size = inst->naturalSize;
    if (measure->availWidth > 0 && size.x > measure->availWidth) {
        size.y *= measure->availWidth / size.x;
        size.x  = measure->availWidth;
    }
    if (measure->availHeight > 0 && size.y > measure->availHeight) {
        size.x *= measure->availHeight / size.y;
        size.y  = measure->availHeight;
    }
    measure->size[0] = size.x;
    measure->size[1] = size.y;
}

static void ImgNotify (FrameId frameId, u32 notifyId, void * data) {
    FrameNotify(frameId, notifyId, data, nullptr);
}

i32 CtlImgProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            return 0;

        case FRAME_MSG_CREATE: {
            CtlImgInstance * inst = CtlInstanceCreate<CtlImgInstance>(hdr);
            FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
            if (const CtlImgTexture * prop = data ? *(const CtlImgTexture * const *)data : nullptr)
                CtlImgApplyTexture(id, inst, prop);
            return 0;
        }

        case FRAME_MSG_DESTROY: {
            CtlImgInstance * inst = ImgInstance(hdr);
            if (inst->texture)
                HandleClose(inst->texture);
            CtlInstanceDestroy(hdr, inst);
            return 0;
        }

        case FRAME_MSG_BUILD_CONTENT:
            ImgDraw(hdr, ImgInstance(hdr), (const FrameBuildContent *)data);
            return 0;

        case FRAME_MSG_MOUSE_DOWN:
            ImgNotify(id, CTL_IMG_NOTIFY_MOUSE_DOWN, data);
            return 0;

        case FRAME_MSG_MOUSE_FOCUS:
            ImgNotify(id, CTL_IMG_NOTIFY_MOUSE_FOCUS, data);
            return 0;

        case FRAME_MSG_DRAG_END:
            ImgNotify(id, CTL_IMG_NOTIFY_DRAG_END, data);
            return 0;

        case FRAME_MSG_MEASURE:
            ImgMeasure(ImgInstance(hdr), (const FrameMeasureData *)data);
            return 0;

        case CTL_IMG_MSG_TEX_TO_FRAME: {
            const CtlImgConvert * convert = (const CtlImgConvert *)data;
            ASSERT_TEXT(convert && convert->out, "point");
            const FrameRectF & rect = ImgInstance(hdr)->placed;
            ASSERT_TEXT(rect.x1 > rect.x0 && rect.y1 > rect.y0, "MathRectIsValid(rect)");
            convert->out->x = rect.x0 + convert->x * (rect.x1 - rect.x0);
            convert->out->y = rect.y0 + (1 - convert->y) * (rect.y1 - rect.y0);
            return 0;
        }

        case CTL_IMG_MSG_FRAME_TO_TEX: {
            const CtlImgConvert * convert = (const CtlImgConvert *)data;
            ASSERT_TEXT(convert && convert->out, "point");
            const FrameRectF & rect = ImgInstance(hdr)->placed;
            if (rect.x1 == rect.x0 || rect.y1 == rect.y0) {
                *convert->out = Vec2 { 0, 0 };
                return 0;
            }
            convert->out->x = (convert->x - rect.x0) / (rect.x1 - rect.x0);
            convert->out->y = 1 - (convert->y - rect.y0) / (rect.y1 - rect.y0);
            return 0;
        }

        case CTL_IMG_MSG_SET_TEXTURE:
            CtlImgApplyTexture(id, ImgInstance(hdr), (const CtlImgTexture *)data);
            return 0;

        case CTL_IMG_MSG_SET_TRANSFORMS: {
            const CtlImgTransforms * set  = (const CtlImgTransforms *)data;
            CtlImgInstance *         inst = ImgInstance(hdr);
            ASSERT_TEXT(set && (!set->count || set->transforms), "transforms");
            inst->transforms.Clear();
            inst->transforms.Append(set->transforms, set->count);
            FrameClearContent(id);
            return 0;
        }
    }
    return FrameCallNext(hdr, data, result);
}

void CtlImgSetTexture (FrameId frameId, HGrTexture texture, const Vec2 & naturalSize, const FrameUv & extent,
                       const FrameUv & origin) {
    ASSERT(frameId);
    CtlImgTexture prop = { texture, extent, origin, naturalSize };
    FrameSend(frameId, CTL_IMG_MSG_SET_TEXTURE, &prop, nullptr);
}

//============================================================================
// Image-list control
//============================================================================
struct CtlImageListInstance {
    FrameId         frameId      = 0;
    HFrameImageList m_imageList  = nullptr;
    i32             imageIndex   = -1;
};

static void ListSetImage (FrameId frameId, CtlImageListInstance * inst, const CtlImageListImage * image) {
    ASSERT_TEXT(image && image->imageList, "image.imageList");
    HFrameImageList list = (HFrameImageList)HandleDuplicate(image->imageList);
    if (inst->m_imageList)
        HandleClose(inst->m_imageList);
    inst->m_imageList = list;
    inst->imageIndex  = image->index;
    FrameClearContentLayers(frameId, CTL_IMG_LAYER_MASK);
}

i32 CtlImageListProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId                id   = hdr->frameId;
    CtlImageListInstance * inst = hdr->param ? (CtlImageListInstance *)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            return 0;

        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!inst, "!obj");
            inst          = new (MEM_ALLOC(sizeof(CtlImageListInstance))) CtlImageListInstance();
            inst->frameId = id;
            *hdr->param   = inst;
            FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
            if (const CtlImageListImage * image = data ? *(const CtlImageListImage * const *)data : nullptr)
                ListSetImage(id, inst, image);
            break;

        case FRAME_MSG_DESTROY:
            ASSERT_TEXT(inst, "obj");
            if (inst->m_imageList)
                HandleClose(inst->m_imageList);
            CtlInstanceDestroy(hdr, inst);
            break;

        case FRAME_MSG_BUILD_CONTENT: {
            const FrameBuildContent * build = (const FrameBuildContent *)data;
            if ((build->layers & CTL_IMG_LAYER_MASK) && inst->m_imageList && inst->imageIndex != -1)
                FrameSetLayerImage(id, FrameRectF { 0, 0, build->width, build->height }, inst->m_imageList,
                                   (u32)inst->imageIndex, CTL_IMG_LAYER, nullptr);
            break;
        }

        case FRAME_MSG_MOUSE_DOWN:
            ImgNotify(id, CTL_IMG_NOTIFY_MOUSE_DOWN, data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_MOUSE_FOCUS:
            ImgNotify(id, CTL_IMG_NOTIFY_MOUSE_FOCUS, data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_DRAG_END:
            ImgNotify(id, CTL_IMG_NOTIFY_DRAG_END, data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_MEASURE: {
            const FrameMeasureData * measure = (const FrameMeasureData *)data;
            measure->size[0] = measure->size[1] = 0;
            if (inst->m_imageList && inst->imageIndex != -1) {
                FrameUv dims     = FrameImageListGetImageDims(inst->m_imageList);
                measure->size[0] = dims.u;
                measure->size[1] = dims.v;
            }
            break;
        }

        case CTL_IMAGE_LIST_MSG_GET_IMAGE: {
            CtlImageListImage * image = (CtlImageListImage *)result;
            ASSERT_TEXT(image, "image");
            image->imageList = inst->m_imageList ? (HFrameImageList)HandleDuplicate(inst->m_imageList) : nullptr;
            image->index     = inst->imageIndex;
            break;
        }

        case CTL_IMAGE_LIST_MSG_GET_INDEX:
            ASSERT_TEXT(result, "imageIndex");
            *(i32 *)result = inst->imageIndex;
            break;

        case CTL_IMAGE_LIST_MSG_SET_INDEX:
            ASSERT_TEXT(inst->m_imageList, "m_imageList");
            inst->imageIndex = (i32)(intptr_t)data;
            FrameClearContentLayers(id, CTL_IMG_LAYER_MASK);
            break;

        case CTL_IMAGE_LIST_MSG_SET_IMAGE:
            ListSetImage(id, inst, (const CtlImageListImage *)data);
            break;
    }
    return FrameCallNext(hdr, data, result);
}

void CtlImageListSetImage (FrameId frameId, HFrameImageList imageList, i32 index) {
    ASSERT(frameId);
    CtlImageListImage image = { imageList, index };
    FrameSend(frameId, CTL_IMAGE_LIST_MSG_SET_IMAGE, &image, nullptr);
}
