// BenchDrawItems: the frame of 10,000 box items of 5 vertex formats and 20 materials that the draw-batch
// benchmarks of both back-ends draw, and the graphics core's side of it as the upcall tables answer it.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrFvf.h"

#include <string.h>
#include <vector>

namespace BenchDrawItems {

inline const u32 kItems     = 10000;
inline const u32 kFormats   = 5;
inline const u32 kMaterials = 20;
inline const u32 kFrames    = 4;

inline const u32 kGrFormats[kFormats] = {
    GR_FVF_POSITION | GR_FVF_TEXCOORD0,
    GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0,
    GR_FVF_POSITION | GR_FVF_DIFFUSE,
    GR_FVF_POSITION | GR_FVF_NORMAL,
    GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0,
};

// A box: 8 corners, 12 triangles.
inline const u16       kBoxIndices[36] = { 0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                                           2, 3, 6, 6, 3, 7, 0, 2, 4, 4, 2, 6, 1, 5, 3, 3, 5, 7 };
inline std::vector<u8> s_vertexBytes[kFormats];
inline float           s_bones[kItems][16];

// The graphics core's side, as the upcall tables of both back-ends answer it.
inline void GeosetIndexData (u32, u32 * indexCount, const u16 ** indices, u32 * used) {
    *indexCount = 36;
    *indices    = kBoxIndices;
    *used       = 8;
}
inline void GeosetData (u32 id, u32 * vertexCount, const void ** vertices, u32 * fvf) {
    *vertexCount = 8;
    *vertices    = s_vertexBytes[id - 1].data();
    *fvf         = kGrFormats[id - 1];
}
inline void SetDeviceBit (u32, u32, u32) {}
inline void SubmodelMatrices (u32, u32, u32, const float ** out) {
    static const float plane[4] = { 0, 0, 1, 0 };
    *out                        = plane;
}
inline const float * SubmodelTransforms (u32, u32 submodel, u32 * count, const float ** out) {
    *count = 1;
    *out   = s_bones[submodel];
    return *out;
}
// Direct3D 9's shader names no stage; the stage-based shader of the OpenGL ES side names one layer, empty.
inline void MaterialDataNone (u32, u32 * count, const u32 ** ids) {
    *count = 0;
    *ids   = nullptr;
}
inline void Constants (u32, u32 * count, const float (**constants)[4]) {
    *count     = 0;
    *constants = nullptr;
}
inline void PerfAddCount (u32, u32) {}
inline void Transform (u32, float view[16], float projection[16], Vec3 * eye) {
    static const float v[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 50, 1 };
    static const float p[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0 };
    memcpy(view, v, sizeof(v));
    memcpy(projection, p, sizeof(p));
    *eye = Vec3 { 0, 0, -50 };
}

inline void ServeScene (GrUpcallTable * upcalls, GrUpcall materialData) {
    upcalls->entry[GR_UPCALL_GET_GEOSET_INDEX_DATA]       = (GrUpcall)(void *)GeosetIndexData;
    upcalls->entry[GR_UPCALL_GET_GEOSET_DATA]             = (GrUpcall)(void *)GeosetData;
    upcalls->entry[GR_UPCALL_ID_SET_DEVICE_BIT]           = (GrUpcall)(void *)SetDeviceBit;
    upcalls->entry[GR_UPCALL_GET_SUBMODEL_MATRICES]       = (GrUpcall)(void *)SubmodelMatrices;
    upcalls->entry[GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4] = (GrUpcall)(void *)SubmodelTransforms;
    upcalls->entry[GR_UPCALL_GET_MATERIAL_DATA]           = materialData;
    upcalls->entry[GR_UPCALL_GET_CONSTANTS]               = (GrUpcall)(void *)Constants;
    upcalls->entry[GR_UPCALL_PERF_ADD_COUNT]              = (GrUpcall)(void *)PerfAddCount;
    upcalls->entry[GR_UPCALL_GET_TRANSFORM]               = (GrUpcall)(void *)Transform;
}

// One pass of plain states; the vertex shader is generated from the format.
class BenchShader : public CDx9Shader {
public:
    BenchShader(DxContext * context, u32 id) : CDx9Shader(context, id) {}
    u32 SetPass (u32 pass, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers, u32 * texCoordCount,
                 const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) override {
        if (pass)
            return 0;
        *constMap      = nullptr;
        *stageCount    = 0;
        *stageLayers   = nullptr;
        *texCoordCount = 0;
        *texGen        = nullptr;
        *texTransform  = nullptr;
        *passFlags     = 0;
        return 1;
    }
    u32  GetPassCount () override { return 1; }
    void GetVertexInfo (u32, u32 * vertexShaderId, u32 * keyBits, u32 * texGenCount, const u32 ** texGen) override {
        *vertexShaderId = 0xFFFFFFFF;
        *keyBits        = 1;
        *texGenCount    = 0;
        *texGen         = nullptr;
    }
    bool IsReady () override { return true; }
};

// The batch the graphics core would send: per item its material and draw record, materials round-robin.
inline std::vector<u8> MakeBatch (u32 shaderId) {
    std::vector<u8> bytes;
    bytes.reserve(sizeof(DdiCmdDrawBatch) + sizeof(DdiCmdBatchShader) +
                  kItems * (sizeof(DdiCmdBatchMaterial) + sizeof(DdiCmdBatchDraw)));
    bytes.resize(sizeof(DdiCmdDrawBatch));
    auto append = [&] (const void * rec, size_t size) {
        size_t at = bytes.size();
        bytes.resize(at + size);
        memcpy(bytes.data() + at, rec, size);
    };
    DdiCmdBatchShader shader = { { sizeof(DdiCmdBatchShader), DDI_CMD_BATCH_SHADER }, shaderId, 0 };
    append(&shader, sizeof(shader));
    for (u32 i = 0; i < kItems; ++i) {
        DdiCmdBatchMaterial material = { { sizeof(DdiCmdBatchMaterial), DDI_CMD_BATCH_MATERIAL }, i % kMaterials, 0 };
        append(&material, sizeof(material));
        DdiCmdBatchDraw draw = {};
        draw.hdr             = { sizeof(DdiCmdBatchDraw), DDI_CMD_BATCH_DRAW };
        draw.modelId         = 1;
        draw.submodel        = i;
        draw.geosetId        = i % kFormats + 1;
        draw.transformId     = 1;
        draw.color           = 0xFFFFFFFF;
        draw.run             = 1;
        append(&draw, sizeof(draw));
    }
    DdiCmdDrawBatch * header = (DdiCmdDrawBatch *)bytes.data();
    header->hdr              = { sizeof(DdiCmdDrawBatch), DDI_CMD_DRAW_BATCH };
    header->ambient          = 0;
    header->total            = (u32)bytes.size();
    return bytes;
}

} // namespace BenchDrawItems
