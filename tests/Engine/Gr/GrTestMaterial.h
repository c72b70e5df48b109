// GrTestMaterial: materials the core makes from the material files the tests write, with the shader each draws with.
#pragma once

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatFile.h"
#include "Engine/Gr/GrShader.h"

#include <string.h>

#include <string>
#include <vector>

// A material from a file's bytes over textureCount textures, `layers` mapping the passes' layer sources to
// them; null when the core refuses it. *shaderId: the shader it draws with (0 for a refused one).
inline HGrMaterial GrTestMaterialFromFile (const std::string & file, u32 textureCount, const HGrTexture * textures,
                                           const std::vector<i32> & layers, u32 materialFlags, u32 * shaderId) {
    HGrMaterial material = GrMaterialCreateFromData((u32)file.size(), file.data(), textureCount, textures,
                                                    (unsigned)layers.size(), layers.data(), materialFlags);
    *shaderId            = 0;
    if (material) {
        u32 shaderFlags, setId, flags, sortOrder;
        GrMaterialGetDrawInfo(material, shaderId, &shaderFlags, &setId, &flags, &sortOrder);
    }
    return material;
}

// What the core tells the back-ends of a material.
struct GrTestMaterialInfo {
    u32 shaderId, shaderFlags, textureSetId, flags, sortOrder;
};

inline GrTestMaterialInfo GrTestMaterialInfoOf (HGrMaterial material) {
    GrTestMaterialInfo i;
    GrMaterialGetDrawInfo(material, &i.shaderId, &i.shaderFlags, &i.textureSetId, &i.flags, &i.sortOrder);
    return i;
}

// The layer textures a back-end is told of, through its upcall table.
inline u32 GrTestMaterialLayerCount (const GrUpcallTable * upcalls, HGrMaterial material) {
    typedef void (*GetMaterialData)(u32, u32 *, const u32 **);
    GetMaterialData get   = (GetMaterialData)upcalls->entry[GR_UPCALL_GET_MATERIAL_DATA];
    u32             count = 0;
    const u32 *     ids   = nullptr;
    get(GrTestMaterialInfoOf(material).textureSetId, &count, &ids);
    return count;
}

// The material file bytes a material draws with, from its DX9S chunk on;
// empty for a material that draws from no file.
inline std::string GrTestMaterialChunk (const GrUpcallTable * upcalls, HGrMaterial material) {
    typedef const void * (*GetStages)(u32, u32, u32 *, u32 *, u32 *, const i32 **);
    const u32 shaderId = GrTestMaterialInfoOf(material).shaderId;
    if (!GrDdiShaderIsBinary(shaderId))
        return std::string();
    GetStages   get = (GetStages)upcalls->entry[GR_UPCALL_GET_SHADER_STAGES];
    u32         flags, mask, count;
    const i32 * list;
    const u8 *  chunk = (const u8 *)get(shaderId, GR_MATFILE_CHUNK_DX9S, &flags, &mask, &count, &list);
    if (!chunk)
        return std::string();
    u32 size;
    memcpy(&size, chunk + 4, 4);
    return std::string((const char *)chunk, 8 + size);
}
