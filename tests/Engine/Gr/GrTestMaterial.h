// GrTestMaterial: materials the core makes from the material files the tests write, with the shader each draws with.
#pragma once

#include "Engine/Gr/GrMat.h"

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
