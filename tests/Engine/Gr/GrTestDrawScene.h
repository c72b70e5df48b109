// GrTestDrawScene: the upcalls both back-ends' draw tests answer from their scene: every set one triangle of the
// scene's vertices in a format picked by its id, one depth plane, an identity transform per submodel (noting
// each submodel drawn in a batch with the scene's current pass), no material data, the scene's view,
// projection and eye, and its counters; and the draw batches both send.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"

#include <string.h>
#include <vector>

// Scene has indices, vertexBytes, context (with drawInBatch), drawn, currentPass, view, proj, eye and counters;
// *Current is the scene under test and Formats the five formats the set ids cycle through.
template <class Scene, Scene ** Current, const u32 (*Formats)[5]>
struct TGrTestSceneUpcalls {
    static void GeosetIndexData (u32, u32 * indexCount, const u16 ** indices, u32 * usedVertexCount) {
        *indexCount      = 3;
        *indices         = (*Current)->indices;
        *usedVertexCount = 3;
    }

    static void GeosetData (u32 id, u32 * vertexCount, const void ** vertices, u32 * fvf) {
        *vertexCount = 3;
        *vertices    = (*Current)->vertexBytes.data();
        *fvf         = (*Formats)[(id - 1) % 5];
    }

    static void SetDeviceBit (u32, u32, u32) {}

    static void SubmodelMatrices (u32, u32, u32, const float ** out) {
        static const float s_plane[4] = { 0, 0, 1, 0 };
        *out                          = s_plane;
    }

    static const float * SubmodelTransforms (u32, u32 submodel, u32 * count, const float ** out) {
        static const float s_identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
        // The draw asks once per item drawn; the upload may ask before the walk.
        if ((*Current)->context->drawInBatch)
            (*Current)->drawn.push_back({ submodel, (*Current)->currentPass });
        *count = 1;
        *out   = s_identity;
        return s_identity;
    }

    static void MaterialData (u32, u32 * count, const u32 ** ids) {
        *count = 0;
        *ids   = nullptr;
    }

    static void PerfAddCount (u32 counter, u32 amount) { (*Current)->counters[counter] += amount; }

    static void Transform (u32, float view[16], float projection[16], Vec3 * eye) {
        memcpy(view, (*Current)->view, sizeof((*Current)->view));
        memcpy(projection, (*Current)->proj, sizeof((*Current)->proj));
        *eye = Vec3 { (*Current)->eye[0], (*Current)->eye[1], (*Current)->eye[2] };
    }

    // Puts every upcall above in the table; the test serves the constants and model transforms itself.
    static void Serve (GrUpcallTable * table) {
        table->entry[GR_UPCALL_GET_GEOSET_INDEX_DATA]       = (GrUpcall)(void *)GeosetIndexData;
        table->entry[GR_UPCALL_GET_GEOSET_DATA]             = (GrUpcall)(void *)GeosetData;
        table->entry[GR_UPCALL_ID_SET_DEVICE_BIT]           = (GrUpcall)(void *)SetDeviceBit;
        table->entry[GR_UPCALL_GET_SUBMODEL_MATRICES]       = (GrUpcall)(void *)SubmodelMatrices;
        table->entry[GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4] = (GrUpcall)(void *)SubmodelTransforms;
        table->entry[GR_UPCALL_GET_MATERIAL_DATA]           = (GrUpcall)(void *)MaterialData;
        table->entry[GR_UPCALL_PERF_ADD_COUNT]              = (GrUpcall)(void *)PerfAddCount;
        table->entry[GR_UPCALL_GET_TRANSFORM]               = (GrUpcall)(void *)Transform;
    }
};

// Builds a command 21 record with its sub-commands.
class GrTestBatchWriter {
public:
    GrTestBatchWriter() {
        DdiCmdDrawBatch header = {};
        header.hdr             = { sizeof(DdiCmdDrawBatch), DDI_CMD_DRAW_BATCH };
        Append(&header, sizeof(header));
    }
    void Shader (u32 id, u32 flags) {
        DdiCmdBatchShader rec = { { sizeof(DdiCmdBatchShader), DDI_CMD_BATCH_SHADER }, id, flags };
        Append(&rec, sizeof(rec));
    }
    void Material (u32 id) {
        DdiCmdBatchMaterial rec = { { sizeof(DdiCmdBatchMaterial), DDI_CMD_BATCH_MATERIAL }, id, 0.0f };
        Append(&rec, sizeof(rec));
    }
    // Format index 0-4; the submodel index names the item.
    void Draw (u32 submodel, u32 format, u32 group, u32 flags = 0, u32 lightMask = 0, u32 color = 0xFF808080) {
        DdiCmdBatchDraw rec = {};
        rec.hdr             = { sizeof(DdiCmdBatchDraw), DDI_CMD_BATCH_DRAW };
        rec.modelId         = 1;
        rec.submodel        = submodel;
        rec.geosetId        = format + 1;
        rec.transformId     = 1;
        rec.materialFlags   = flags;
        rec.color           = color;
        rec.run             = group;
        rec.lightMask       = lightMask;
        Append(&rec, sizeof(rec));
    }
    const DdiCmdDrawBatch & Cmd () {
        DdiCmdDrawBatch * header = (DdiCmdDrawBatch *)m_bytes.data();
        header->total            = (u32)m_bytes.size();
        return *header;
    }

private:
    void Append (const void * rec, size_t bytes) {
        size_t at = m_bytes.size();
        m_bytes.resize(at + bytes);
        memcpy(m_bytes.data() + at, rec, bytes);
    }
    std::vector<u8> m_bytes;
};
