// ModelMtlImages: the model runtime's built-in material images and program, made with the test tree's material and shader writers.
// scripts/mdlmat/ModelMtlGen writes them into src/Engine/Model/ModelMtlBuiltin.cpp;
// the suite builds them again here and compares.
#pragma once

#include "../Gr/GrDx9sWriter.h"
#include "../Gr/GrMatFileWriter.h"

#include <string>
#include <vector>

// ps_2_0 that multiplies the layers' textures, as a plain layered material
// modulates its layers: dcl t<n>, dcl_2d s<n>, texld r<n>, mul r0 by each, mov oC0.
inline std::vector<u32> ModelMtlImageTokens (u32 layers) {
    std::vector<u32> t = {0xFFFF0200};
    for (u32 n = 0; n < layers; ++n) {
        t.insert(t.end(), {0x0200001F, 0x80000000, 0xB00F0000 | n});
    }
    for (u32 n = 0; n < layers; ++n)
        t.insert(t.end(), {0x0200001F, 0x90000000, 0xA00F0800 | n});
    for (u32 n = 0; n < layers; ++n)
        t.insert(t.end(), {0x03000042, 0x800F0000 | n, 0xB0E40000 | n, 0xA0E40800 | n});
    for (u32 n = 1; n < layers; ++n)
        t.insert(t.end(), {0x03000005, 0x800F0000, 0x80E40000, 0x80E40000 | n});
    t.insert(t.end(), {0x02000001, 0x800F0800, 0x80E40000, 0x0000FFFF});
    return t;
}

// One material image: the header, fixed-function stages for devices without
// programmable stages, and the shader chunk. `translucent` turns on the
// pass's alpha test; `quality` filters every level linearly.
inline std::string ModelMtlImage (u32 layers, bool translucent, bool quality) {
    MatfHeader header;
    header.textures = (u32)layers;
    header.sortCode = translucent ? 4 : 0;
    std::vector<MatfLayer> stages;
    for (u32 n = 0; n < layers; ++n)
        stages.push_back({n ? 13u : 0u, 0, -1, 0, (i32)n});

    Dx9sChunkDef chunk;
    // D3DSAMP_MAGFILTER 5, MINFILTER 6, MIPFILTER 7; D3DTEXF_LINEAR 2.
    std::vector<u32> block = quality ? std::vector<u32>{(1u << 5) | (1u << 6) | (1u << 7), 2, 2, 2}
                                     : std::vector<u32>{1u << 7, 2};
    Dx9sPassDef pass;
    for (u32 n = 0; n < layers; ++n) {
        chunk.stageDefs.push_back({(i32)n, block});
        pass.stages.push_back(n);
        pass.layerFlags.push_back(0);
        pass.layerSources.push_back(n);
    }
    chunk.programs = {{ModelMtlImageTokens(layers), {}}};
    if (translucent)
        pass.renderBlock = {1u << 15, 0, 1};
    Dx9sTechDef tech;
    tech.name   = quality ? "q" : "m";
    tech.ps     = 0x200;
    tech.passes = {pass};
    chunk.techs = {tech};
    return MatfFile({{"GRMT", MatfGrmt(header)}, {"GRSN", MatfGrsn(stages)}, {"DX9S", Dx9sWrite(chunk)}});
}

// ps_2_0 of the impostor picture: its texture times the quad's colour (c0,
// the item's colour, whose alpha is the quad's share of the fade):
// dcl t0, dcl_2d s0, texld r0, mul r0 by c0, mov oC0.
inline std::vector<u32> ModelMtlImpostorTokens () {
    return {0xFFFF0200,
            0x0200001F, 0x80000000, 0xB00F0000,
            0x0200001F, 0x90000000, 0xA00F0800,
            0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800,
            0x03000005, 0x800F0000, 0x80E40000, 0xA0E40000,
            0x02000001, 0x800F0800, 0x80E40000,
            0x0000FFFF};
}

// The impostor picture's material: one texture whose colour is blended
// over the frame by its alpha (layer operation 7: source alpha, inverse
// source alpha), any size, filtered linearly. The quad's texture transform
// picks the picture's rectangle out of its sheet, so the layer's
// coordinates go through it (generation word 0x8000: set 0, transformed in
// two dimensions).
inline std::string ModelMtlImpostorImage () {
    MatfHeader header;
    header.textures = 1;
    header.sortCode = 4;
    Dx9sChunkDef chunk;
    Dx9sPassDef  pass;
    chunk.stageDefs.push_back({0, {(1u << 5) | (1u << 6), 2, 2}});
    pass.stages.push_back(0);
    pass.layerFlags.push_back(0x8000);
    pass.flags = 0x800;   // the pass takes the model's texture matrices
    pass.layerSources.push_back(0);
    // D3DRS_SRCBLEND 19 = source alpha 5, DESTBLEND 20 = inverse source alpha 6, ALPHABLENDENABLE 27.
    pass.renderBlock = {(1u << 19) | (1u << 20) | (1u << 27), 0, 5, 6, 1};
    chunk.programs = {{ModelMtlImpostorTokens(), {{0x10000, "grModelColor"}}}};
    Dx9sTechDef tech;
    tech.name   = "i";
    tech.ps     = 0x200;
    tech.passes = {pass};
    chunk.techs = {tech};
    return MatfFile({{"GRMT", MatfGrmt(header)}, {"GRSN", MatfGrsn({{7, 0, -1, 0, 0}})}, {"DX9S", Dx9sWrite(chunk)}});
}

// In the order of the runtime's image table: translucent, its quality
// variant, opaque, its quality variant, three layers, the impostor's.
inline std::vector<std::string> ModelMtlImages () {
    return {ModelMtlImage(2, true, false), ModelMtlImage(2, true, true), ModelMtlImage(2, false, false),
            ModelMtlImage(2, false, true), ModelMtlImage(3, true, true), ModelMtlImpostorImage()};
}

// The program for devices that take a program instead of the images: the
// two-layer shader's bytes, with the constants the model runtime names.
inline std::string ModelMtlProgram () {
    std::vector<u32> tokens = ModelMtlImageTokens(2);
    return std::string((const char *)tokens.data(), tokens.size() * 4);
}

inline std::vector<std::string> ModelMtlProgramConstants () {
    return {"ModelTint",    "ModelGlow",   "ModelFade",    "ModelSpecular", "ModelAmbient", "ModelLight0",
            "ModelLight1",  "ModelLight2", "ModelShift",   "ModelScroll",   "ModelTime",    "ModelDetail"};
}
