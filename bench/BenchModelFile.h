// BenchModelFile: model files the model benchmarks write where the loader reads them: mesh geometry and one textured material.
#pragma once

#include "Engine/Gr/GrProc.h"
#include "Engine/Model/ModelInt.h"
#include "../tests/Engine/Model/ModelTestFileBytes.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

// The records written as a model file of that name in the working folder;
// false (with a line) when the file form cannot hold them.
inline bool BenchModelServe (const wchar_t * name, const ModelSkeletonData & skel, const ModelFileData & geom) {
    std::string                              bytes;
    std::vector<ModelTestFileBytes::Written> anims;
    if (!ModelTestFileBytes::Write(skel, geom, {}, &bytes, &anims) || !anims.empty()) {
        printf("the benchmark's model records have no file form\n");
        return false;
    }
    FILE * out = _wfopen(name, L"wb");
    if (!out)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    fclose(out);
    return written;
}
inline void BenchModelWithdraw (const wchar_t * name) {
    _wremove(name);
}

// One mesh part's geometry, the same indices at every level of detail.
struct BenchMesh {
    std::vector<float> vertices;   // the vertex format's words
    std::vector<u16>   indices;
    std::vector<u32>   groupCounts, slots;
    ModelMeshGeometry  geometry {};

    BenchMesh ()                    = default;
    BenchMesh (const BenchMesh &)   = delete;
    void operator= (const BenchMesh &) = delete;

    // One vertex in a group of its own for each world slot, so that a pose
    // writes every bone the skeleton has.
    void Grouped (u32 slotCount) {
        for (u32 i = 0; i < slotCount; ++i) {
            const float v[3] = { (float)i, (float)(i & 1), 0 };
            vertices.insert(vertices.end(), v, v + 3);
            u32 group = i;
            float word;
            memcpy(&word, &group, sizeof(word));
            vertices.push_back(word);
            groupCounts.push_back(1);
            slots.push_back(i);
        }
        indices = { 0, 1, 2 };
        Finish(slotCount, GR_FVF_POSITION | GR_FVF_GROUP);
    }
    // A sphere of the given radius above the ground (z from -2r to 0), of
    // rings x rings segments: 2 x rings x rings triangles on slot 0.
    void Sphere (u32 rings, float radius) {
        for (u32 r = 0; r <= rings; ++r)
            for (u32 s = 0; s <= rings; ++s) {
                const float a = 3.14159265f * (float)r / (float)rings, b = 6.2831853f * (float)s / (float)rings;
                vertices.insert(vertices.end(), { radius * sinf(a) * cosf(b), radius * sinf(a) * sinf(b),
                                                  -radius - radius * cosf(a) });
            }
        for (u32 r = 0; r < rings; ++r)
            for (u32 s = 0; s < rings; ++s) {
                const u16 a = (u16)(r * (rings + 1) + s), b = (u16)(a + rings + 1);
                indices.insert(indices.end(), { a, b, (u16)(a + 1), (u16)(a + 1), b, (u16)(b + 1) });
            }
        Finish((rings + 1) * (rings + 1), GR_FVF_POSITION);
    }
    // A tuft of grass: quads upright quads of the given width and height
    // crossing at the origin, lit as the ground is (normals up), each with
    // its texture coordinates.
    void Tuft (u32 quads, float width, float height) {
        for (u32 q = 0; q < quads; ++q) {
            const float a = 3.14159265f * (float)q / (float)quads;
            const float x = 0.5f * width * cosf(a), y = 0.5f * width * sinf(a);
            const float corners[4][8] = { { -x, -y, 0, 0, 0, -1, 0, 1 }, { -x, -y, -height, 0, 0, -1, 0, 0 },
                                          { x, y, 0, 0, 0, -1, 1, 1 }, { x, y, -height, 0, 0, -1, 1, 0 } };
            for (const float * c : corners)
                vertices.insert(vertices.end(), c, c + 8);
            const u16 b = (u16)(4 * q);
            indices.insert(indices.end(), { b, (u16)(b + 1), (u16)(b + 2), (u16)(b + 2), (u16)(b + 1), (u16)(b + 3) });
        }
        Finish(4 * quads, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1));
    }

private:
    void Finish (u32 vertexCount, u32 fvf) {
        geometry.vertexCount = vertexCount;
        geometry.vertexFvf   = fvf;
        geometry.vertices    = vertices.data();
        for (const u16 *& level : geometry.indices)
            level = indices.data();
        geometry.groupCount           = (u32)groupCounts.size();
        geometry.groupTransformCounts = groupCounts.empty() ? nullptr : groupCounts.data();
        geometry.transformIndexCount  = (u32)slots.size();
        geometry.transformIndices     = slots.empty() ? nullptr : slots.data();
    }
};

// A still skeleton: one sequence, one bone at the origin (a file's skeleton
// has at least one), scale 1; the caller sets the bounds.
struct BenchStillSkel {
    ModelSeqRec   seq  = { 0, 0, 0, 100000, 0, {} };
    ModelBone     bone = { Vec3 { 0, 0, 0 }, 0, {}, {}, {} };
    ModelSkeletonData skel = {};

    BenchStillSkel () {
        skel.m_scale     = 1;
        skel.m_seqCount  = 1;
        skel.m_seqs      = &seq;
        skel.m_boneCount = 1;
        skel.m_bones     = &bone;
    }
    BenchStillSkel (const BenchStillSkel &) = delete;
    BenchStillSkel & operator= (const BenchStillSkel &) = delete;
};

// A file's geometry of mesh parts on one mesh, each drawn with the one
// material of one layer of the file's one texture.
struct BenchModelGeom {
    std::vector<ModelMeshPart> parts;
    ModelLayeredMtl            layered { 0, 0, 1, 0, {}, 0 };
    const u32                  selector = 6, zero = 0;
    const i32                  value = 0;
    i32                        op    = 0;
    const wchar_t * const      texPath = L"Skin.tex";
    ModelFileData              geom {};

    BenchModelGeom ()                       = default;
    BenchModelGeom (const BenchModelGeom &) = delete;
    void operator= (const BenchModelGeom &) = delete;

    void Init (const BenchMesh & mesh, u32 partCount, u32 materialFlags = 0, i32 texOp = 0) {
        const u32 n = (u32)mesh.indices.size();
        parts.assign(partCount, ModelMeshPart { &mesh.geometry, 0, 0, { n, n, n }, 0 });
        layered.flags          = materialFlags;
        op                     = texOp;
        geom.m_meshPartCount   = partCount;
        geom.m_meshParts       = parts.data();
        geom.m_texCount        = 1;
        geom.m_texPaths        = &texPath;
        geom.m_layeredMtlCount = 1;
        geom.m_layeredMtls     = &layered;
        geom.m_layerCount      = 1;
        geom.m_layers          = ModelMtlLayers { &selector, &zero, &value, &zero, &value, &op, &zero };
    }
};
